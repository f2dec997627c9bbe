// Feeds arbitrary bytes to the particle definition reader, as a property list in memory and as a file
// in a bundle folder, and runs whatever system it makes for a few frames, drawing it. A headless GL
// context is made once, so the quad buffers and an embedded image's texture are real. No input may
// crash, hang, read or write out of bounds, convert an out-of-range float or allocate without bound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzGL.h"
#include "FuzzScratchFile.h"
#include "director/CCDirector.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GLContext.h"
#include "render/CCTextureCache.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"
#include "support/ccRandom.h"

namespace {

// A bundle folder of this process, removed when it ends.
struct ParticleBundle : fuzzfile::Folder {
    ParticleBundle() : Folder("fuzz_particle") { std::filesystem::create_directories(dir + "/fx"); }
};
const std::string& particleBundle() {
    static const ParticleBundle b;
    return b.dir;
}

void run(CCParticleSystemQuad* s) {
    if (!s) return;
    for (int i = 0; i < 12; ++i) s->update(1.f / 30);
    s->visit();
    s->setTotalParticles(s->totalParticles() / 2 + 1);
    s->update(1.f / 30);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzgl::madeContext()) return 0;
    {
        AutoreleasePool pool;
        ccScopedRandomSource seeded(size);
        CCFileUtils::sharedFileUtils()->setBundlePath(particleBundle());
        if (auto* dict = dynamic_cast<NSDictionary*>(PropertyList::objectWithBytes(data, size))) {
            run(obelCreate<CCParticleSystemQuad>([&](CCParticleSystemQuad* p) { return p->initWithDictionary(dict, "fx"); }));
        }
        const std::string path = particleBundle() + "/fx/input.plist";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
            run(CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("fx/input.plist"));
        }
    }
    // Systems that never ran stay scheduled (a node and its scheduler hold each other until cleanup):
    // drop every schedule before the shared instances go.
    CCDirector::sharedDirector()->scheduler()->unscheduleAll();
    SharedInstances::resetAll();
    return 0;
}
