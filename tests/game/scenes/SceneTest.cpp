// The level scene: its modes and layer stack, the start of play, pause and resume, replays, the survival
// file, a level that cannot be played, and the random source's start.
#include <filesystem>
#include <fstream>
#include <functional>

#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "flow/GamePauseLayer.h"
#include "menu/MenuScene.h"
#include "play/MapReader.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSDictionary.h"

using scenetest::SceneFixture;

namespace {
// Builds whole level scenes, runs them frame by frame through the director and looks at what is
// left in the node tree, the sound sink and the survival file. Tests use enter() to see a scene
// before play is set up and play() when they need the controller and the score bar. Tables of
// cases hold functions that make the scenes, so a scene is built when its turn comes. The survival
// file and the start seed outlive a single scene, so the tests that use them set them first.
class SceneTest : public SceneFixture {
protected:
    // Looked up afresh on each call, so after a replay it gives the new background. A test that
    // compares old with new has to hold the old one in a Ref beforehand.
    CCNode* background(GameScene* s) { return s->mainContentLayer()->getChildByTag(GameScene::kTagBackground); }
    // Reads the file whole and unconverted. A file that cannot be opened gives an empty vector, so
    // callers check the size before they slice it.
    std::vector<uint8_t> survivalBytes() {
        std::ifstream in(GameScene::survivalFilePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Tells whether the menu node is still attached, which stays true while it fades after a
    // resume or a replay. It does not tell whether the level itself is running.
    bool pausedMenuShows(GameScene* s) { return s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu) != nullptr; }
};
}  // namespace

TEST_F(SceneTest, EachModeBuildsItsLayerStack) {
    struct Case {
        const char* name;
        // A function rather than a ready scene: making a scene restarts the random source, so the
        // scenes must be made one at a time inside the loop and not together when the table is
        // filled.
        std::function<GameScene*()> make;
        int mode, pack, level;
        bool classic;
    };
    // World stages count as classic here; survival is the one mode in the table whose scene,
    // controller and bar must all report false.
    const Case cases[] = {
        {"classic", [] { return GameScene::sceneWithClassic(0, 1); }, GameScene::kModeClassic, 0, 1, true},
        {"new survival", [] { return GameScene::sceneWithSurvival(false); }, GameScene::kModeSurvivalNew, 0, 0, false},
        {"world", [] { return GameScene::sceneWithWorld(0, 2); }, GameScene::kModeWorld, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* s = play(c.make());
        EXPECT_EQ(s->mode(), c.mode);
        EXPECT_EQ(s->pack(), c.pack);
        EXPECT_EQ(s->level(), c.level);
        EXPECT_EQ(s->classicMode(), c.classic);
        ASSERT_NE(s->mainContentLayer(), nullptr);
        EXPECT_EQ(s->children()->objectAtIndex(0), s->mainContentLayer());
        EXPECT_EQ(s->mainContentLayer()->zOrder(), 0);
        CCArray* content = s->mainContentLayer()->children();
        // Stops the test before the fixed indexes below could reach past the end of the array.
        ASSERT_EQ(content->count(), 3u);
        // Background first, then the controller (both at z 0), then the score bar at z 1.
        auto* bg = dynamic_cast<CCSprite*>(content->objectAtIndex(0));
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->tag(), GameScene::kTagBackground);
        EXPECT_EQ(bg->zOrder(), 0);
        EXPECT_NE(bg->texture(), nullptr);
        // The middle of a 320 by 480 window: 320 / 2 = 160 and 480 / 2 = 240.
        EXPECT_EQ(bg->position(), ccp(160, 240));
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_EQ(content->objectAtIndex(2), s->gameMenuLayer()) << "the bar is drawn above the controller";
        EXPECT_EQ(s->gameLayer()->parent(), s->mainContentLayer());
        EXPECT_EQ(s->gameLayer()->zOrder(), 0);
        ASSERT_NE(s->gameMenuLayer(), nullptr);
        EXPECT_EQ(s->gameMenuLayer()->zOrder(), 1);
        EXPECT_EQ(s->gameLayer()->isClassicMode(), c.classic);
        EXPECT_EQ(s->gameMenuLayer()->isClassicMode(), c.classic);
        // The clear particles: c2 then c3, as dictionaries the play code may change.
        ASSERT_NE(s->ballClearParticleSet(), nullptr);
        ASSERT_EQ(s->ballClearParticleSet()->count(), 2u);
        // The cast gives null for a plain NSDictionary, so this fails if the particle settings are
        // handed on in a form that cannot be changed.
        for (NSObject* o : *s->ballClearParticleSet()) EXPECT_NE(dynamic_cast<NSMutableDictionary*>(o), nullptr);
        CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* f : {"pao.png", "pause.png", "1_0.png", "7_119.png"}) EXPECT_NE(frames->spriteFrameByName(f), nullptr) << f;
        // Compares pointers: the scene and the controller must share one map reader, not hold two
        // readers of the same level.
        EXPECT_EQ(s->mapReader(), s->gameLayer()->mapData.get());
        EXPECT_EQ(sounds->music(), "commonCustoms_bg.mp3") << "the level's music";
    }
}

// A new level's music starts once, when play is set up: the scene stops the menu's music as it starts and
// the level controller starts the level's own (the scene used to start it too, a frame before).
TEST_F(SceneTest, ANewLevelsMusicStartsOnceWhenPlayIsSetUp) {
    struct Case {
        const char* name;
        std::function<GameScene*()> make;
    };
    const Case cases[] = {
        {"classic after its start page", [] { return GameScene::sceneWithClassic(0, 1); }},
        {"new survival", [] { return GameScene::sceneWithSurvival(false); }},
        {"world stage without a start page", [] { return GameScene::sceneWithWorld(0, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager::singleton()->playBG();  // the menus' music
        // Cleared after playBG(), so that the menus' own start is not among the requests counted
        // below.
        sounds->clear();
        GameScene* s = enter(c.make());
        EXPECT_EQ(sounds->music(), "") << "the menus' music stops as the level scene starts";
        EXPECT_EQ(sounds->musicStarts("commonCustoms_bg.mp3"), 0);
        frame();
        // The same steps serve levels with a start page and levels without one; the half second
        // that follows gives play time to be set up once the guides are pressed.
        obeltest::pressStartGuides(s);
        advance(0.5);
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_EQ(sounds->musicStarts("commonCustoms_bg.mp3"), 1);
        EXPECT_EQ(sounds->music(), "commonCustoms_bg.mp3");
        int starts = 0;
        // The comparison adds 1 for a music request of any file and 0 for other kinds. Since the
        // level's own music was counted once above, a total of 1 leaves no room for another tune.
        for (const RecordingSoundSink::Request& r : sounds->requests()) starts += r.kind == RecordingSoundSink::Kind::Music;
        EXPECT_EQ(starts, 1) << "no other music starts";
    }
}

TEST_F(SceneTest, ALevelWithoutStartPropsStartsPlayOnTheNextFrameWithoutAnOverlay) {
    // The kit's levels have tutorial types 1 (no gift points) and 2 (gift points): guide kind 2.
    const std::vector<int> levels = levelsWhere([](NewGameModeInfo* m) { return m->guideType() == 1 || m->guideType() == 2; });
    ASSERT_FALSE(levels.empty());
    // Indexed directly by guide type, so it has three places for types 1 and 2; place 0 stays
    // unused.
    bool typeSeen[3] = {};
    for (int level : levels) {
        const int type = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, level)->guideType();
        // Plays the first level found of each type and skips the rest: with types 1, 1, 2 the
        // second level is passed over.
        if (typeSeen[type]) continue;
        typeSeen[type] = true;
        SCOPED_TRACE(level);
        GameScene* s = enter(GameScene::sceneWithClassic(0, level));
        // enter() stops before the start delay has run out, so the bar and the background exist
        // while the controller does not. The single frame() below is what brings it.
        EXPECT_EQ(s->gameLayer(), nullptr) << "play starts after the start delay";
        EXPECT_NE(s->gameMenuLayer(), nullptr);
        EXPECT_NE(background(s), nullptr);
        frame();
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_EQ(s->gameLayer()->gameState, GameLayer::kStateStartLight);
        // The one child is the content layer; a tutorial or goal page would be a second child of
        // the scene.
        EXPECT_EQ(s->children()->count(), 1u) << "no tutorial or goal overlay";
    }
    // Without these two checks the loop would also pass when the levels cover just one of the
    // types.
    EXPECT_TRUE(typeSeen[1]);
    EXPECT_TRUE(typeSeen[2]);
}

TEST_F(SceneTest, PauseIsIgnoredDuringTheStartUpTutorialAndTheReviveOffer) {
    struct Case {
        const char* name;
        // Brings a freshly started level into the situation under test, either by setting the
        // controller's state directly or through the bar's tutorial calls.
        std::function<void(GameScene*)> setUp;
        bool pauses;
    };
    const Case cases[] = {
        {"start-up tutorial", [](GameScene* s) { s->gameMenuLayer()->showFreshHelpStartUp(); }, false},
        {"revive offer open", [](GameScene* s) { s->gameLayer()->gameState = GameLayer::kStateHelpLife; }, false},
        {"revive refused", [](GameScene* s) { s->gameLayer()->gameState = GameLayer::kStateFailRequested; }, false},
        {"eating ball", [](GameScene* s) { s->gameLayer()->gameState = GameLayer::kStateEatBall; }, true},
        {"fail roll", [](GameScene* s) { s->gameLayer()->gameState = GameLayer::kStateFailRoll; }, true},
        {"play", [](GameScene* s) { s->gameLayer()->gameState = GameLayer::kStatePlay; }, true},
        {"tutorial closed", [](GameScene* s) {
             s->gameMenuLayer()->showFreshHelpStartUp();
             // Closes the tutorial opened on the line before. Pausing must work again afterwards,
             // which shows that the refusal lasts no longer than the tutorial.
             s->gameMenuLayer()->cleanReplaceGun();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that a state forced by one case cannot decide the outcome
        // of the next.
        GameScene* s = play(GameScene::sceneWithClassic(0, 1));
        c.setUp(s);
        s->doGamePause();
        // The menu, the hidden controller and the disabled pause button must change together; a
        // refused pause leaves the level visible and the button usable.
        EXPECT_EQ(pausedMenuShows(s), c.pauses);
        EXPECT_EQ(s->gameLayer()->isVisible(), !c.pauses);
        EXPECT_EQ(s->gameMenuLayer()->pauseButton()->isEnabled(), !c.pauses);
        if (c.pauses) {
            CCNode* menu = s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu);
            EXPECT_NE(dynamic_cast<GamePauseLayer*>(menu), nullptr);
            EXPECT_EQ(menu->zOrder(), 1);
            EXPECT_FALSE(s->gameLayer()->isTouchEnabled());
            // The music is turned down to nothing, not checked as stopped; the resume test expects
            // the volume back at 1.
            EXPECT_EQ(sounds->musicVolume(), 0.0f);
        }
    }
}

TEST_F(SceneTest, PausingASurvivalLevelRewritesTheSurvivalFileAndOthersWriteNothing) {
    struct Case {
        const char* name;
        std::function<GameScene*()> make;
        bool writes;
    };
    const Case cases[] = {
        {"classic", [] { return GameScene::sceneWithClassic(0, 3); }, false},
        {"world", [] { return GameScene::sceneWithWorld(0, 3); }, false},
        {"survival", [] { return GameScene::sceneWithMode(GameScene::kModeSurvivalNew, 0, 3); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case or test left, since haveSurvivalData() below would
        // otherwise report an old file as written by this pause.
        GameScene::cleanSurvivalData();
        GameScene* s = play(c.make());
        // An older file of another level is replaced, not appended to.
        if (c.writes) std::ofstream(GameScene::survivalFilePath(), std::ios::binary) << "an older survival game";
        s->gameLayer()->gameState = GameLayer::kStatePlay;
        s->doGamePause();
        ASSERT_TRUE(pausedMenuShows(s));
        EXPECT_EQ(GameScene::haveSurvivalData(), c.writes);
        if (c.writes) {
            // The level's pack and level, then its record's archive.
            const std::vector<uint8_t> bytes = survivalBytes();
            // More than the eight header bytes must be there, so a file without the record fails
            // here; the check also keeps the slice below within the vector.
            ASSERT_GT(bytes.size(), 8u);
            // Two 32-bit numbers with the lowest byte first: pack 0 is 0, 0, 0, 0 and level 3 is
            // 3, 0, 0, 0. Had the new data been appended, the file would still begin with the
            // older text.
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 0, 3, 0, 0, 0}));
        }
    }
}

// Resuming happens in two stages: the controller is visible and takes touches straight away, while
// the pause button stays disabled until the menu has gone, a quarter of a second later.
TEST_F(SceneTest, ResumeStartsTheControllerAtOnceAndTheBarAfterTheFade) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    GameLayer* level = s->gameLayer();
    level->startLightFinish();
    level->gameState = GameLayer::kStatePlay;
    s->doGamePause();
    // Taken after the pause, so that the half second advanced next must add nothing to the game
    // time.
    const float frozenTime = level->sInfo.gameTime;
    advance(0.5);
    EXPECT_EQ(level->sInfo.gameTime, frozenTime);
    s->doGameResume();
    EXPECT_TRUE(level->isVisible());
    EXPECT_TRUE(level->isTouchEnabled());
    EXPECT_FALSE(s->gameMenuLayer()->pauseButton()->isEnabled()) << "the bar waits for the menu's fade";
    // Half of the 0.25-second fade: the menu must still be there now and be gone after the second
    // half.
    advance(0.125);
    EXPECT_TRUE(pausedMenuShows(s));
    EXPECT_FALSE(s->gameMenuLayer()->pauseButton()->isEnabled());
    advance(0.125);
    EXPECT_FALSE(pausedMenuShows(s));
    EXPECT_TRUE(s->gameMenuLayer()->pauseButton()->isEnabled());
    EXPECT_EQ(sounds->musicVolume(), 1.0f);
}

TEST_F(SceneTest, APauseReplayOfAClassicLevelKeepsTheBackground) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    // The Refs keep the old nodes alive after they are detached. Their parents can then still be
    // asked for, and a new node cannot take an old one's address and pass for the same object.
    Ref<GameLayer> oldLevel = s->gameLayer();
    Ref<GameMenuLayer> oldBar = s->gameMenuLayer();
    Ref<CCNode> oldBackground = background(s);
    s->doGamePause();
    s->doReplayInPauseView();
    // The controller is dropped inside the replay call itself, so between here and the end of the
    // fade the scene has no game layer and callers must expect null.
    EXPECT_EQ(s->gameLayer(), nullptr);
    EXPECT_EQ(oldLevel->parent(), nullptr) << "the controller goes at once";
    advance(0.125);
    EXPECT_TRUE(pausedMenuShows(s));
    EXPECT_EQ(oldBar->parent(), s->mainContentLayer()) << "the old bar stays while the menu fades";
    advance(0.125);
    EXPECT_FALSE(pausedMenuShows(s));
    ASSERT_NE(s->gameLayer(), nullptr);
    EXPECT_NE(s->gameLayer(), oldLevel.get());
    EXPECT_NE(s->gameMenuLayer(), oldBar.get());
    EXPECT_EQ(oldBar->parent(), nullptr);
    // The same object, not just an equal one: a classic replay from the pause menu starts the same
    // level again, so its background stays attached.
    EXPECT_EQ(background(s), oldBackground.get());
    EXPECT_EQ(countOf<GameLayer>(s->mainContentLayer()), 1);
    EXPECT_EQ(countOf<GameMenuLayer>(s->mainContentLayer()), 1);
    EXPECT_TRUE(s->gameLayer()->isClassicMode());
}

TEST_F(SceneTest, AnEndScreenReplayBuildsANewBackgroundAndLeavesExactlyOne) {
    struct Case {
        const char* name;
        std::function<GameScene*()> make;
        // A classic replay stays on its level, 0-1, while a survival run that ended on 0-3 goes
        // back to 0-0.
        int pack, level;  // where the replay starts
    };
    const Case cases[] = {
        {"classic", [] { return GameScene::sceneWithClassic(0, 1); }, 0, 1},
        {"survival", [] { return GameScene::sceneWithMode(GameScene::kModeSurvivalNew, 0, 3); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* s = play(c.make());
        Ref<CCNode> oldBackground = background(s);
        // The end of the level took the controller and the bar away.
        s->gameLayer()->removeFromParentAndCleanup(true);
        s->gameMenuLayer()->removeFromParentAndCleanup(true);
        // Unlike the replay from the pause menu, this one has no fade to wait for: the new layers
        // are checked straight after the call, with no frame in between.
        s->doReplayWithBackGround(true);
        EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagBackground), 1);
        EXPECT_NE(background(s), oldBackground.get());
        EXPECT_EQ(oldBackground->parent(), nullptr);
        EXPECT_EQ(s->pack(), c.pack);
        EXPECT_EQ(s->level(), c.level);
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_EQ(s->gameLayer()->mapData->levelNumber(), c.level);
        EXPECT_EQ(s->gameMenuLayer()->parent(), s->mainContentLayer());
        EXPECT_EQ(s->gameMenuLayer()->zOrder(), 1);
        // Background below the controller, the bar above it.
        EXPECT_EQ(s->mainContentLayer()->children()->objectAtIndex(0), background(s));
        EXPECT_EQ(s->mainContentLayer()->children()->count(), 3u);
    }
}

// Survival starts over at level 0 instead of repeating level 3, so the picture has to change with
// it, where a classic replay from the same menu keeps its background.
TEST_F(SceneTest, ASurvivalPauseReplayStartsTheFirstLevelOnItsOwnBackground) {
    GameScene* s = play(GameScene::sceneWithMode(GameScene::kModeSurvivalNew, 0, 3));
    Ref<CCNode> oldBackground = background(s);
    s->doGamePause();
    s->doReplayInPauseView();
    advance(0.25);
    EXPECT_EQ(s->level(), 0);
    EXPECT_FALSE(s->gameLayer()->isClassicMode());
    EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagBackground), 1);
    EXPECT_NE(background(s), oldBackground.get());
}

TEST_F(SceneTest, TheBackgroundTextureLeavesTheCacheWithTheScene) {
    // The cache key joins the picture's high-resolution name with the path of its archive; both
    // parts must match what the scene loaded, or the first lookup below finds nothing.
    const std::string key = archiveTextureKey(hdFileName("0-1/0-1.jpg"), resourceArchivePath("map.ar"));
    {
        // Drained at the end of the block, so that autoreleased references from building the scene
        // do not keep it, and with it the texture, alive past the change of scene.
        AutoreleasePool inner;
        play(GameScene::sceneWithClassic(0, 1));
    }
    // Shows that the key is right and the texture was cached; without this, the null expected at
    // the end would prove nothing.
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey(key), nullptr);
    director->replaceScene(CCScene::node());
    frame();
    frame();
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(key), nullptr);
}

TEST_F(SceneTest, ALevelThatCannotBePlayedGoesBackToTheMenuHub) {
    CCScene* hub = nullptr;
    GameScene::setMenuHubSceneMaker([&] {
        hub = CCScene::node();
        return hub;
    });
    // Making the scene still succeeds for a level outside the levels: the error is kept in
    // loadError(), no bar is built, and the change to the hub comes with the next frame.
    GameScene* s = enter(GameScene::sceneWithClassic(9, 40));
    EXPECT_FALSE(s->loadError().empty());
    EXPECT_EQ(s->gameMenuLayer(), nullptr);
    frame();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(director->runningScene(), hub);
}

// Through the way the program hands in (not one set here): the hub is the main menu behind a loading screen,
// for a level outside the levels and for a saved record that names no level.
TEST_F(SceneTest, ALevelThatCannotBePlayedGoesToTheMainMenuThroughTheProgramsRoute) {
    // Four 32-bit numbers, lowest byte first: pack 0, level 2, mode 4 (world) and 0. The header is
    // valid, but the level's record that should come after it is absent.
    const uint8_t world[16] = {0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::function<GameScene*()> make;
    };
    const Case cases[] = {
        {"classic 9-40", [] { return GameScene::sceneWithClassic(9, 40); }},
        {"world 0-99", [] { return GameScene::sceneWithWorld(0, 99); }},
        {"a street record without its level",
         [&] { return GameScene::sceneWithStreetSavePack(NSData::dataWithBytes(world, sizeof world)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameScene* s = enter(c.make());
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->loadError().empty());
        frame();
        // The running scene is the loading screen; the menu is found as the scene it will go to
        // next.
        auto* loading = dynamic_cast<LoadingScene*>(director->runningScene());
        ASSERT_NE(loading, nullptr) << "still on the level scene";
        auto* menu = dynamic_cast<MenuScene*>(loading->nextScene());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->mode(), MenuScene::kModeMain);
        // Leaves an empty scene running, so that the next case does not begin on this one's
        // loading screen.
        director->replaceScene(CCScene::node());
        frame();
    }
}

TEST_F(SceneTest, TheLevelInitialisersStartTheRandomSource) {
    // A fixed start seed: every level scene starts the same sequence.
    playSetStartSeed(99);
    Ref<GameScene> a = GameScene::sceneWithClassic(0, 1);
    const long first = ccRandom();
    Ref<GameScene> b = GameScene::sceneWithSurvival(false);
    EXPECT_EQ(ccRandom(), first);
    Ref<GameScene> c = GameScene::sceneWithWorld(0, 1);
    EXPECT_EQ(ccRandom(), first);
    // The street's initialiser does not.
    Ref<GameScene> d = GameScene::sceneWithStreetSavePack(nullptr);
    // The first number was already drawn after the world scene, so with no restart this is a later
    // one of the same sequence. The check relies on it being different from the first.
    EXPECT_NE(ccRandom(), first);
    // Without a start seed a source a test installed keeps its own sequence.
    playSetStartSeed(std::nullopt);
    // A twin of the source installed on the next line, with the same seed 5. The two agree at the
    // end only if making the scene neither restarted the source nor drew from it.
    ccRandomSequence expected(5);
    ccScopedRandomSource mine(5);
    Ref<GameScene> e = GameScene::sceneWithClassic(0, 1);
    EXPECT_EQ(ccRandom(), expected());
}

TEST_F(SceneTest, SavedLevelHeadersOutsideTheLevelsAreRefused) {
    // Writes each number as four bytes, lowest first: 3 becomes 3, 0, 0, 0 and -1 becomes four
    // bytes of 255. The unsigned cast makes the shifts work on the plain bit pattern of negative
    // numbers.
    auto le = [](std::initializer_list<int32_t> words) {
        std::vector<uint8_t> b;
        for (int32_t w : words)
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
        return b;
    };
    // One byte short of a street header's sixteen. The survival reader needs just the first eight
    // and still accepts it as pack 1, level 2.
    std::vector<uint8_t> fifteen = le({1, 2, 0, 0});
    fifteen.resize(15);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool survival, street;
    };
    // The survival reader judges pack and level alone, so it accepts modes 3 and 5, which the
    // street reader refuses; of the modes tried, that one takes 0 and 4. The limits are built from
    // the level constants, so they follow a change in the number of levels.
    const Case cases[] = {
        {"empty", {}, false, false},
        {"seven bytes", {0, 0, 0, 0, 3, 0, 0}, false, false},
        {"the last pack's last level", le({kClassicPackCount - 1, kLevelsPerClassicPack - 1}), true, false},
        {"one pack past the last", le({kClassicPackCount, 0}), false, false},
        {"one level past the last", le({0, kLevelsPerClassicPack}), false, false},
        {"negative level", le({0, -1}), false, false},
        {"fifteen bytes", fifteen, true, false},
        {"street classic", le({1, 2, 0, 0}), true, true},
        {"street world", le({1, 2, 4, 1}), true, true},
        {"street at the last pack's last level", le({kClassicPackCount - 1, kLevelsPerClassicPack - 1, 0, 0}), true, true},
        {"street one pack past the last", le({kClassicPackCount, 0, 0, 0}), false, false},
        {"street one level past the last", le({0, kLevelsPerClassicPack, 4, 0}), false, false},
        {"street mode 3", le({1, 2, 3, 0}), true, false},
        {"street mode 5", le({1, 2, 5, 0}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t pack = -1, level = -1;
        EXPECT_EQ(GameScene::readSurvivalHeader(c.bytes.data(), c.bytes.size(), &pack, &level), c.survival);
        GameScene::StreetHeader h;
        EXPECT_EQ(GameScene::readStreetHeader(c.bytes.data(), c.bytes.size(), &h), c.street);
    }
}

TEST_F(SceneTest, ADamagedSurvivalFileStartsANewRunAndAStoredOneItsLevel) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int pack, level, mode;
    };
    // Three kinds of damage: too few bytes for a header, a pack (40) that does not exist, and a
    // valid header with no record after it. Each must end in a new run at 0-0.
    const Case cases[] = {
        {"short", {1, 0, 0}, 0, 0, GameScene::kModeSurvivalNew},
        {"no level", {40, 0, 0, 0, 1, 0, 0, 0}, 0, 0, GameScene::kModeSurvivalNew},
        {"the first level without its record", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, GameScene::kModeSurvivalNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the stream, so the bytes are on disk before the scene reads
            // them.
            std::ofstream out(GameScene::survivalFilePath(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        GameScene* s = play(GameScene::sceneWithSurvival(true));
        EXPECT_EQ(s->mode(), c.mode);
        EXPECT_EQ(s->pack(), c.pack);
        EXPECT_EQ(s->level(), c.level);
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_FALSE(s->gameLayer()->isClassicMode());
        EXPECT_FALSE(GameScene::haveSurvivalData()) << "a damaged file is moved out of the way";
    }
    // A level in the survival order other than the first, paused, resumes there.
    int32_t pack = 0, level = 0;
    // Moves pack and level on from 0-0 in place, so the test follows the survival order instead of
    // naming a level of its own.
    GameDataManager::singleton()->goToNextSurvialLevel(pack, level);
    GameScene* paused = play(GameScene::sceneWithMode(GameScene::kModeSurvivalNew, pack, level));
    paused->gameLayer()->gameState = GameLayer::kStatePlay;
    // Pausing writes the file that the next scene reads, so the stored run comes from the game's
    // own writer and not from bytes made up here.
    paused->doGamePause();
    ASSERT_TRUE(GameScene::haveSurvivalData());
    GameScene* s = play(GameScene::sceneWithSurvival(true));
    EXPECT_EQ(s->mode(), GameScene::kModeSurvivalContinue);
    EXPECT_EQ(s->pack(), pack);
    EXPECT_EQ(s->level(), level);
}

TEST_F(SceneTest, BackFromTheStreetHeadersWithoutTheirLevelOrRecordGoToTheMenu) {
    // A level in play needs its record, an end screen its 60-byte record: the header alone is bad data.
    CCScene* hub = nullptr;
    GameScene::setMenuHubSceneMaker([&] { return hub = CCScene::node(); });
    const uint8_t world[16] = {0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    GameScene* s = enter(GameScene::sceneWithStreetSavePack(NSData::dataWithBytes(world, sizeof world)));
    EXPECT_FALSE(s->loadError().empty());
    EXPECT_EQ(s->gameLayer(), nullptr);
    frame();
    EXPECT_EQ(director->runningScene(), hub);
    // Reset so that the second part cannot pass on the first part's hub; the maker has to run
    // again.
    hub = nullptr;
    // The last number is 1, which marks an end screen; the third is 0, the classic mode.
    const uint8_t endScreen[16] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    s = enter(GameScene::sceneWithStreetSavePack(NSData::dataWithBytes(endScreen, sizeof endScreen)));
    EXPECT_FALSE(s->loadError().empty());
    frame();
    EXPECT_EQ(director->runningScene(), hub);
}

// The test bundle's level 0-3 is the one-colour "win" level without its background pictures in "map.ar".
namespace {
// Holds the whole check, so that the tall-window fixture below can run the same steps by changing
// nothing but the height.
class PlainBackgroundTest : public SceneFixture {
protected:
    std::string bundleDir() const override { return OBEL_CONTENT_TEST_BUNDLE_DIR; }

    // The level's background: a plain layer filling the window, first in the content layer at z 0.
    CCLayerColor* plainBackground(GameScene* s) {
        CCNode* bg = s->mainContentLayer()->getChildByTag(GameScene::kTagBackground);
        EXPECT_NE(bg, nullptr);
        EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagBackground), 1);
        auto* plain = dynamic_cast<CCLayerColor*>(bg);
        EXPECT_NE(plain, nullptr) << "a plain layer, not a sprite without a picture";
        // Fatal assertions cannot be used in a function that returns a value, so a wrong
        // background is reported above and handed back as null; the first caller asserts on it
        // before going on.
        if (!plain) return nullptr;
        EXPECT_EQ(s->mainContentLayer()->children()->objectAtIndex(0), plain);
        EXPECT_EQ(plain->zOrder(), 0);
        EXPECT_EQ(plain->position(), ccp(0, 0));
        EXPECT_EQ(plain->contentSize(), CCDirector::sharedDirector()->winSize());
        EXPECT_EQ(plain->opacity(), 255);
        return plain;
    }
    // Every pixel of the window drawn with the level's controller and score bar hidden has the plain colour.
    void expectOnlyThePlainColour(GameScene* s, CCLayerColor* plain) {
        // Paused, so that drawing a frame by hand moves nothing. The layers are shown again and
        // the director resumed before the first fatal check, so a failure does not leave the scene
        // hidden or paused.
        director->pause();
        s->gameLayer()->setVisible(false);
        s->gameMenuLayer()->setVisible(false);
        watchScreen();
        director->drawScene();
        const platform::Image img = view->view->readPixels();
        s->gameLayer()->setVisible(true);
        s->gameMenuLayer()->setVisible(true);
        director->resume();
        ASSERT_EQ(img.height, static_cast<int>(windowHeight()));
        const ccColor3B c = plain->color();
        EXPECT_GT(c.r + c.g + c.b, 0) << "not the empty black of a missing picture";
        int off = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // With 5 bits a channel has 31 steps of about 8 each: a value of 100 is stored as
                // step 12 and read back as about 99. Hence the allowance of 8 below.
                const uint8_t* p = img.pixel(x, y);
                // The view keeps 5 or 6 bits a channel.
                if (std::abs(p[0] - c.r) > 8 || std::abs(p[1] - c.g) > 8 || std::abs(p[2] - c.b) > 8) ++off;
            }
        EXPECT_EQ(off, 0) << "the plain background covers the whole window";
    }
    void playsOnAPlainBackground() {
        // Checks the premise first: a missing archive entry gives data of length 0. If the fixture
        // gained this picture, the rest would test the ordinary background.
        ASSERT_EQ(ArchiveLoader::singleton()->getData(hdFileName("0-3/0-3.jpg"), resourceArchivePath("map.ar"))->length(), 0u)
            << "the fixture level has no picture";
        ::testing::internal::CaptureStderr();
        GameScene* s = play(GameScene::sceneWithClassic(0, 3));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("the background \"0-3/0-3.jpg\" cannot be shown: a plain one instead"), std::string::npos) << log;
        // A missing picture is reported in the log alone. It must not count as a load error, which
        // would send the player to the menu.
        EXPECT_TRUE(s->loadError().empty()) << s->loadError();
        EXPECT_EQ(director->runningScene(), s);
        CCLayerColor* plain = plainBackground(s);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(s->gameLayer(), nullptr);
        ASSERT_NE(s->gameMenuLayer(), nullptr);
        EXPECT_EQ(s->mainContentLayer()->children()->count(), 3u);
        EXPECT_EQ(s->gameMenuLayer()->zOrder(), 1);
        expectOnlyThePlainColour(s, plain);
        // Play starts and the chain rolls in.
        Ref<GameLayer> level = s->gameLayer();  // held, so that the replay's controller is told apart
        level->startLightFinish();
        advance(3.0);
        EXPECT_EQ(level->gameState, GameLayer::kStatePlay);
        // Guards firstBall() on the next line against an empty chain; an index above 0 then shows
        // that the chain has moved along its path.
        ASSERT_GT(level->path1->length(), 0);
        EXPECT_GT(level->path1->firstBall()->realIndex(), 0);
        // An end-screen replay builds the plain background again, still one; the old one has no texture to
        // take out of the cache.
        Ref<CCNode> old = plain;
        s->gameLayer()->removeFromParentAndCleanup(true);  // the end of the level took them away
        s->gameMenuLayer()->removeFromParentAndCleanup(true);
        s->doReplayWithBackGround(true);
        frame();
        CCLayerColor* again = plainBackground(s);
        EXPECT_NE(again, old.get());
        EXPECT_EQ(old->parent(), nullptr);
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_NE(s->gameLayer(), level.get());
        EXPECT_EQ(s->mainContentLayer()->children()->count(), 3u);
        // Leaves the level as well, since that is when a background's texture is taken out of the
        // cache, and a plain layer has none. The frames let the change of scene happen.
        director->replaceScene(CCScene::node());
        frame();
        frame();
    }
};
// On a 568-point window the plain layer must fill the greater height too: its size is compared
// with the window's and the pixels of all 568 rows are checked.
class TallPlainBackgroundTest : public PlainBackgroundTest {
protected:
    float windowHeight() const override { return 568; }
};
}  // namespace

TEST_F(PlainBackgroundTest, ALevelWithoutItsPictureIsPlayedOnAPlainBackground) { playsOnAPlainBackground(); }

TEST_F(TallPlainBackgroundTest, ALevelWithoutItsPictureIsPlayedOnAPlainBackgroundOnATallWindow) {
    playsOnAPlainBackground();
}
