// The content kit's bundle with a headless view of 320 × `height` points on the shared director, the
// archives open, a temporary application home (the save record), a recording sound sink, and time stepped
// in exact frames of 1/64 s on the director's own frame loop.
//
//   class T : public scenetest::SceneFixture {};
//   TEST_F(T, X) { start(LoadingScene::sceneToMenuMain());  advance(0.2);  … }
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HeadlessView.h"
#include "TempAppHome.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Localized.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirectorDisplayLink.h"
#include "platform/ImageIO.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

namespace scenetest {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 64;

    explicit SceneFixture(float height = 480) : view(320, height) {}

    void SetUp() override {
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
        Localized::setLanguages({"en"});
        ASSERT_TRUE(view) << "no headless GL view";
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        ArchiveLoader* loader = ArchiveLoader::singleton();
        ASSERT_TRUE(loader->openArchiveFile(resourceArchivePath("image.ar")));
        ASSERT_TRUE(loader->openArchiveFile(resourceArchivePath("map.ar")));
        GameDataManager::singleton()->loadAll();  // a fresh record, as the start-up makes it
        ASSERT_NE(save(), nullptr);
        sounds = RecordingSoundSink::sink();
        SoundManager::setSoundSink(sounds.get());
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        view.frame(CCScene::node());
        frame();  // the first frame of the loop has no delta time
    }
    void TearDown() override {
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
        GameDataManager::end();
    }

    GameSaveInfos* save() { return GameDataManager::singleton()->saveInfo(); }
    CCScene* running() const { return director->runningScene(); }

    // Replaces the running scene; it enters in the frame this draws (after that frame's timers ran).
    void start(CCScene* scene) {
        director->replaceScene(scene);
        frame();
    }
    void frame(double dt = kFrame) {
        now += dt;
        director->mainLoop(now);
    }
    // Whole frames until `seconds` have passed.
    void advance(double seconds) {
        for (double end = now + seconds - 1e-9; now < end;) frame();
    }

    // Draws a frame and writes it to OBEL_SCREENSHOT_DIR (or the test's temporary folder).
    platform::Image shoot(const std::string& name) {
        view.frame();
        platform::Image img = view.view->readPixels();
        const char* dir = std::getenv("OBEL_SCREENSHOT_DIR");
        const std::string path = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
        std::string error;
        EXPECT_TRUE(platform::writePNG(path, img, &error)) << error;
        return img;
    }

    TempAppHome home{OBEL_CONTENT_BUNDLE_DIR};
    HeadlessView view;
    CCDirectorDisplayLink* director = nullptr;
    Ref<RecordingSoundSink> sounds;
    AutoreleasePool pool;
    double now = 1.0;
};

class TallSceneFixture : public SceneFixture {
protected:
    TallSceneFixture() : SceneFixture(568) {}
};

// Whether the sprite-frame cache holds a frame of the name.
inline bool hasFrame(const std::string& name) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) != nullptr;
}

}  // namespace scenetest
