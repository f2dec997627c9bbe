// The content kit's bundle (build/content/bundle, made by the default build) as the bundle of a test, with a
// temporary application home, a headless view of 320 × 480 points on the shared director, the play sheets
// "pack0" and "pack1" in the sprite-frame cache, a recording sound sink, and time stepped in exact frames.
//
//   class MyTest : public obeltest::ContentFixture {};
//   TEST_F(MyTest, X) { scene()->addChild(node);  advance(0.5);  EXPECT_EQ(sounds->effectCount("a.mp3"), 1); }
//
// Needs OBEL_CONTENT_BUNDLE_DIR (set for the test folders that ask for it in tests/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HeadlessView.h"
#include "TempAppHome.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirectorDisplayLink.h"
#include "nodes/CCScene.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/SharedInstances.h"
#include "support/ccRandom.h"

namespace obeltest {

class ContentFixture : public ::testing::Test {
protected:
    // Frames of 1/64 s: exact in binary, so the scheduler's sums are exact.
    static constexpr double kFrame = 1.0 / 64;

    void SetUp() override {
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
        ASSERT_TRUE(view) << "no headless GL view";
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        ArchiveLoader* loader = ArchiveLoader::singleton();
        ASSERT_TRUE(loader->openArchiveFile(resourceArchivePath("image.ar")));
        ASSERT_TRUE(loader->openArchiveFile(resourceArchivePath("map.ar")));
        for (const char* sheet : {"pack0", "pack1", "donghua"})
            addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), std::string(sheet) + ".plist",
                                std::string(sheet) + ".png", resourceArchivePath("image.ar"));
        sounds = RecordingSoundSink::sink();
        SoundManager::setSoundSink(sounds.get());
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        _scene = CCScene::node();
        view.frame(_scene);
        frame();  // the first frame has no delta time
    }
    void TearDown() override {
        ccResetRandomSource();
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
        GameDataManager::end();
    }

    CCScene* scene() const { return _scene; }
    void frame(double dt = kFrame) {
        now += dt;
        director->mainLoop(now);
    }
    // Whole frames of `dt` until `seconds` have passed.
    void advance(double seconds, double dt = kFrame) {
        for (double end = now + seconds - 1e-9; now < end;) frame(dt);
    }

    TempAppHome home{OBEL_CONTENT_BUNDLE_DIR};
    HeadlessView view{320, 480};
    CCDirectorDisplayLink* director = nullptr;
    Ref<RecordingSoundSink> sounds;
    AutoreleasePool pool;
    double now = 1.0;

private:
    CCScene* _scene = nullptr;
};

}  // namespace obeltest
