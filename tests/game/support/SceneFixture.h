// A scene of the game on the content kit's bundle (or its test bundle): a temporary application home (the
// save record), a headless view of 320 × 480 (or 568) points on the shared director, the archives open, the
// program's routes between scenes, a recording sound sink, one seeded random source, and time stepped in
// exact frames of 1/64 s on the director's own frame loop. Frames are played and drawn draw by draw as ever
// (draw counts stay exact), but the screen's pixels are rasterised only for a `shoot` or after
// `watchScreen()`: most tests read nodes, not pixels, and rasterising was most of their time. Every frame
// clears and redraws the whole screen, so a picture does not depend on the frames before it.
//
//   class T : public scenetest::SceneFixture {};
//   TEST_F(T, X) { start(LoadingScene::sceneToMenuMain());  advance(0.2);  … }
//   class Tall : public scenetest::TallSceneFixture {};   // the 568-point phone
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "TempAppHome.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/Localized.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirectorDisplayLink.h"
#include "flow/GameMenuLayer.h"
#include "flow/GameScene.h"
#include "flow/HelpLifeLayer.h"
#include "platform/AppFolders.h"
#include "platform/ImageIO.h"
#include "play/GameLayer.h"
#include "play/PlayRandom.h"
#include "StartGuides.h"
#include "program/LoadingScene.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/ccRandom.h"

namespace scenetest {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 64;

    virtual float windowHeight() const { return 480; }
    // The content kit's bundle, or its test bundle (its own levels).
    virtual std::string bundleDir() const { return OBEL_CONTENT_BUNDLE_DIR; }

    void SetUp() override {
        CCFileUtils::sharedFileUtils()->setBundlePath(bundleDir());
        platform::setBundleResourcePath(bundleDir());  // the home's scope puts the old one back
        Localized::setLanguages({"en"});
        view.emplace(320, windowHeight());
        ASSERT_TRUE(*view) << "no headless GL view";
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        // The file lookup follows the device the view makes (plain phone or tall phone at scale 1).
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
        ArchiveLoader* loader = ArchiveLoader::singleton();
        ASSERT_TRUE(loader->openArchiveFile(resourceArchivePath("image.ar")));
        ASSERT_TRUE(loader->openArchiveFile(resourceArchivePath("map.ar")));
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        GameDataManager::singleton()->loadAll();  // a fresh record, as the start-up makes it
        ASSERT_NE(save(), nullptr);
        sounds = RecordingSoundSink::sink();
        SoundManager::setSoundSink(sounds.get());
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        LoadingScene::installRoutes();
        random.emplace(7);
        director->setScreenRasterised(false);
        director->runWithScene(CCScene::node());
        frame();  // the first frame has no delta time
    }
    void TearDown() override {
        // The director outlives the test: the next one starts from a watched screen.
        if (director) director->setScreenRasterised(true);
        LoadingScene::removeRoutes();
        playSetStartSeed(std::nullopt);
        view.reset();  // ends the director: the scenes go while the services still exist
        director = nullptr;
        random.reset();
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
        GameDataManager::end();
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        Helper::end();
    }

    GameSaveInfos* save() { return GameDataManager::singleton()->saveInfo(); }
    CCScene* running() const { return director->runningScene(); }

    void frame(double dt = kFrame) {
        now += dt;
        director->mainLoop(now);
    }
    // Whole frames until `seconds` have passed.
    void advance(double seconds, double dt = kFrame) {
        for (double end = now + seconds - 1e-9; now < end;) frame(dt);
    }

    // Replaces the running scene; it enters in the frame this draws (after that frame's timers ran).
    void start(CCScene* scene) {
        director->replaceScene(scene);
        frame();
    }
    // The level scene made running: one frame enters it, the next starts play.
    GameScene* enter(GameScene* s) {
        start(s);
        return s;
    }
    GameScene* play(GameScene* s) {
        enter(s);
        frame();
        // The level comes on after its start guide: a frame sorts the content layer as it would be drawn.
        if (pressStartGuidesOnPlay && obeltest::pressStartGuides(s)) frame();
        return s;
    }

    // The scene's level in play with its chains come in (two seconds) and a score; nil without a level.
    GameLayer* intoPlay(GameScene* s, int32_t score) {
        GameLayer* level = s->gameLayer();
        EXPECT_NE(level, nullptr);
        if (!level) return nullptr;
        level->startLightFinish();
        advance(2.0);
        level->sInfo.basicScore = score;
        return level;
    }

    // Every frame from now on rasterised, for a test that reads the screen's pixels itself.
    void watchScreen() { director->setScreenRasterised(true); }

    // Draws a frame (rasterised) and writes it to OBEL_SCREENSHOT_DIR (or the test's temporary folder).
    platform::Image shoot(const std::string& name) {
        const bool watched = director->screenRasterised();
        director->setScreenRasterised(true);
        view->frame();
        platform::Image img = view->view->readPixels();
        director->setScreenRasterised(watched);
        const char* dir = std::getenv("OBEL_SCREENSHOT_DIR");
        const std::string path = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
        std::string error;
        EXPECT_TRUE(platform::writePNG(path, img, &error)) << error;
        return img;
    }

    // Levels of the first pack whose definition matches.
    template <class Pred>
    std::vector<int> levelsWhere(Pred pred) {
        std::vector<int> out;
        for (int level = 0; level < 25; ++level)
            if (NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, level))
                if (pred(m)) out.push_back(level);
        return out;
    }

    // The level at once in play with a ball at its hole: the revive offer the scene opened, or nil.
    static HelpLifeLayer* ballAtTheHole(GameScene* s) {
        GameLayer* level = s ? s->gameLayer() : nullptr;
        if (!level) return nullptr;
        level->startLightFinish();
        level->gameState = GameLayer::kStatePlay;
        level->huKouTuoXian();
        HelpLifeLayer* offer = nullptr;
        for (NSObject* o : *s->mainContentLayer()->children())
            if (auto* l = dynamic_cast<HelpLifeLayer*>(o)) offer = l;
        return offer;
    }

    static int countWithTag(CCNode* parent, int tag) {
        int n = 0;
        for (NSObject* o : *parent->children())
            if (static_cast<CCNode*>(o)->tag() == tag) ++n;
        return n;
    }
    template <class T>
    static int countOf(CCNode* parent) {
        int n = 0;
        for (NSObject* o : *parent->children())
            if (dynamic_cast<T*>(o)) ++n;
        return n;
    }

    TempAppHome home{OBEL_CONTENT_BUNDLE_DIR};
    std::optional<HeadlessView> view;
    CCDirectorDisplayLink* director = nullptr;
    // Whether `play` answers a level's start guide or goal overlay (tests of the overlays themselves: no).
    bool pressStartGuidesOnPlay = true;
    Ref<RecordingSoundSink> sounds;
    std::optional<ccScopedRandomSource> random;
    AutoreleasePool pool;
    double now = 1.0;
};

class TallSceneFixture : public SceneFixture {
protected:
    float windowHeight() const override { return 568; }
};

// Whether the sprite-frame cache holds a frame of the name.
inline bool hasFrame(const std::string& name) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) != nullptr;
}

}  // namespace scenetest
