// Feeds arbitrary bytes to the keyframe animation player as an animation file in a bundle folder whose
// "image.ar" holds the images "a.png" and "b.png": the file is read, its nodes are built, a holder is
// filled and a button made, every track is played in a running scene for three seconds of frames and
// drawn, and the file is replayed as an exit on its own nodes. No input may crash, hang, recurse without
// bound, loop the node tree or convert an out-of-range number.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzGL.h"
#include "FuzzScratchFile.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveLoader.h"
#include "app/ArchivePacker.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GLContext.h"
#include "platform/RasterImage.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"
#include "support/ccRandom.h"

namespace {

std::vector<uint8_t> png(uint32_t w, uint32_t h, uint8_t r) {
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255), out;
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = r;
    platform::RasterImage::encodePNG(w, h, px.data(), out);
    return out;
}

// A bundle folder of this process with its image.ar, removed when it ends.
struct AnimBundle : fuzzfile::Folder {
    AnimBundle() : Folder("fuzz_anim") {
        ArchivePacker packer;
        packer.addMember("a.png", png(8, 8, 255));
        packer.addMember("b.png", png(4, 6, 0));
        std::string error;
        const std::vector<uint8_t> bytes = packer.archiveBytes(&error);
        if (std::FILE* f = std::fopen((dir + "/image.ar").c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
};
const std::string& animBundle() {
    static const AnimBundle b;
    return b.dir;
}

// Frames of a quarter second (loops and end times are crossed quickly), drawn every fourth frame.
void frames(CCScene* scene, int n) {
    CCScheduler* s = CCDirector::sharedDirector()->scheduler();
    for (int i = 0; i < n; ++i) {
        s->update(0.25f);
        if (i % 4 == 3) scene->visit();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzgl::madeContext() || size > (256u << 10)) return 0;
    {
        AutoreleasePool pool;
        ccScopedRandomSource seeded(size);
        CCFileUtils::sharedFileUtils()->setBundlePath(animBundle());
        ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar"));
        SoundManager::setSoundSink(RecordingSoundSink::sink());
        const std::string path = animBundle() + "/input.json";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        Ref<AeAnimation> a = AeAnimation::animationWithJsonFile(path);
        if (a) {
            CCScene* scene = CCScene::node();
            scene->onEnter();
            scene->addChild(a->layer());
            // Fill the first holder and make a button of the second, whatever they are named.
            std::vector<std::string> names = a->getFileListArray();
            if (!names.empty()) a->replaceSpriteWithFileName(CCSprite::node<CCSprite>(), names.front());
            if (names.size() > 1) a->setMenuItemWithFileName(CCSprite::node<CCSprite>(), names[1], nullptr);
            a->playWithAutoRemove(size % 2 == 0);
            frames(scene, 12);
            Ref<AeAnimation> exit = AeAnimation::animationWithJsonFile(path);
            if (exit) exit->playWithAutoRemoveWithSprites(true, a->layer(), a->spritesDictionary());
            frames(scene, 4);
            a->removeAndCleanup(true);
            scene->onExit();
            scene->cleanup();
        }
    }
    CCDirector::sharedDirector()->scheduler()->unscheduleAll();
    SoundManager::end();
    ArchiveLoader::end();
    SharedInstances::resetAll();
    return 0;
}
