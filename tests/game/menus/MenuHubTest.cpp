// The menu hub: one screen layer by mode, the routes out of the menus, the intro movie before the first
// classic level (the switch after 1 s, the director held only while the movie plays, background and
// foreground during it), the level grid of the saved world in mode 1, and the survival options' opening and
// closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "SceneFixture.h"
#include "menu/Advertising.h"
#include "menu/LevelLayer.h"
#include "menu/MainMenuLayer.h"
#include "menu/MenuScene.h"
#include "menu/SurvivalOptionLayer.h"
#include "menu/WorldLayer.h"
#include "menus/CCMenu.h"
#include "overlay/FFmpegMoviePlayer.h"
#include "overlay/MoviePlayer.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/StreamingPlayer.h"
#include "street/StreetScene.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"

#include <AL/alc.h>

namespace {

// A hub that says when it is freed: the movie's hold on it must end with the movie.
class WatchedHub : public MenuScene {
public:
    // The flag is written from the destructor, so it must outlive the hub. Setting it to false
    // here lets one variable serve a new hub.
    void watch(bool* gone) {
        gone_ = gone;
        *gone = false;
    }
    // A hub that was never given a flag is freed without reporting.
    ~WatchedHub() override {
        if (gone_) *gone_ = true;
    }

private:
    // Borrowed from the test, and null until watch() is called.
    bool* gone_ = nullptr;
};

// Runs the hub with a null movie player, counted ads and a named house. These are partly
// process-wide settings, so TearDown puts them back for the tests that follow.
class HubFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before save() is used.
        if (HasFatalFailure()) return;
        // Has to be set before toGame() makes the movie; the test of the sound track turns it off
        // again to get the decoding player.
        MoviePlayer::setUsesNullPlayer(true);
        // The first hook counts fullscreen ads and the second banners. Both capture this fixture,
        // so TearDown must clear them before it is destroyed.
        setMenuAdvertising({[this] { ++fullscreenAds; }, [this] { ++bannerAds; }});
        save()->setAskInputHouseName(false);  // the house has its name: the first level follows the movie
    }
    void TearDown() override {
        setMenuAdvertising({});
        MoviePlayer::setUsesNullPlayer(false);
        // A test that fails while the movie plays can leave the director paused, which would carry
        // over into the next test.
        if (director->isPaused()) director->resume();
        SceneFixture::TearDown();
    }

    // Returns its argument, so a hub can be made and entered in one expression.
    MenuScene* enterHub(MenuScene* hub) {
        start(hub);
        return hub;
    }
    // A watched hub made running in a pool of its own, so that only its holders keep it.
    MenuScene* enterWatchedHub(bool* gone) {
        {
            // The references left by creation go when this pool closes. By then replaceScene() has
            // been given the hub, and without the inner block an outer pool would keep it alive
            // and the flag would never tell of its release.
            AutoreleasePool pool;
            WatchedHub* h = MenuScene::node<WatchedHub>();
            h->watch(gone);
            director->replaceScene(h);
        }
        frame();
        // The new scene becomes the running one in the frame above, so this is the watched hub.
        return static_cast<MenuScene*>(running());
    }
    // Frames whose autoreleased objects go at the end, so a scene nobody holds is freed.
    void advanceDrained(double seconds) {
        // The pool closes after the frames have run, so it also releases what they autoreleased.
        AutoreleasePool pool;
        advance(seconds);
    }
    // The classic level a loading scene leads to, as "P-L" ("" for anything else).
    static std::string classicOf(CCScene* s) {
        // Follows the loading scene to the game it will open. Pack 3, level 7 gives "3-7"; a scene
        // of another type, no next scene or a game in another mode all end in the empty string.
        auto* loading = dynamic_cast<LoadingScene*>(s);
        auto* game = loading ? dynamic_cast<GameScene*>(loading->nextScene()) : nullptr;
        if (!game || !game->classicMode()) return "";
        return std::to_string(game->pack()) + "-" + std::to_string(game->level());
    }
    static void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }

    int fullscreenAds = 0, bannerAds = 0;
};

TEST_F(HubFixture, EachModeShowsExactlyOneScreenLayerOnEntering) {
    struct Case {
        const char* name;
        std::function<MenuScene*()> make;
        bool title, worlds, levels;
    };
    // The hubs are made by functions so that each one is built inside its own round, not all three
    // up front.
    const Case cases[] = {
        {"init", [] { return MenuScene::node(); }, true, false, false},
        {"initForGameScene", [] { return MenuScene::sceneForGameScene(nullptr); }, false, false, true},
        {"initForWorldEndBackFromHouse", [] { return MenuScene::sceneForWorldEndBackFromHouse(); }, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScene* hub = c.make();
        // The child array may still be null before the first child is added.
        EXPECT_EQ(hub->children() ? hub->children()->count() : 0u, 0u);  // nothing before entering
        enterHub(hub);
        EXPECT_EQ(hub->mainMenuLayer() != nullptr, c.title);
        EXPECT_EQ(hub->worldLayer() != nullptr, c.worlds);
        EXPECT_EQ(hub->levelLayer() != nullptr, c.levels);
        // The accessors alone would miss a layer that was dropped from its pointer but is still
        // attached, so the children are counted as well.
        EXPECT_EQ(countOf<MainMenuLayer>(hub) + countOf<WorldLayer>(hub) + countOf<LevelLayer>(hub), 1);
        // A second entry (back from a pushed scene) does not add another screen.
        hub->onExit();
        hub->onEnter();
        EXPECT_EQ(countOf<MainMenuLayer>(hub) + countOf<WorldLayer>(hub) + countOf<LevelLayer>(hub), 1);
    }
}

TEST_F(HubFixture, SwitchingScreensKeepsOneLayerAtATime) {
    MenuScene* hub = enterHub(MenuScene::node());
    hub->toWorldFromMainMenu();
    EXPECT_EQ(hub->mainMenuLayer(), nullptr);
    ASSERT_NE(hub->worldLayer(), nullptr);
    hub->toLevelFromWorld(4);
    EXPECT_EQ(hub->worldLayer(), nullptr);
    ASSERT_NE(hub->levelLayer(), nullptr);
    // The world picked on the map is handed on as it is, and there is no play record because no
    // level was played.
    EXPECT_EQ(hub->levelLayer()->worldID(), 4);
    EXPECT_EQ(hub->levelLayer()->uinfos(), nullptr);
    hub->toWorldFromLevel();
    EXPECT_EQ(hub->levelLayer(), nullptr);
    ASSERT_NE(hub->worldLayer(), nullptr);
    // The steps before may have shown ads too, so only the difference made by this route is
    // checked.
    const int adsBefore = fullscreenAds;
    hub->toMainMenuFromWorld();
    EXPECT_EQ(fullscreenAds, adsBefore + 1);
    EXPECT_NE(hub->mainMenuLayer(), nullptr);
    EXPECT_EQ(countOf<MainMenuLayer>(hub) + countOf<WorldLayer>(hub) + countOf<LevelLayer>(hub), 1);
}

TEST_F(HubFixture, TheGridOfTheSavedWorldWithoutARecordHasNoAnimationsAndAdsOnlyPastTheFirstWorld) {
    struct Case {
        int32_t world;
        int ads;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{7, 1}}) {
        SCOPED_TRACE(c.world);
        // The counters belong to the fixture and would add up over the rounds.
        fullscreenAds = bannerAds = 0;
        save()->lastPlayedWorld = c.world;
        MenuScene* hub = MenuScene::sceneForGameScene(nullptr);
        enterHub(hub);
        ASSERT_NE(hub->levelLayer(), nullptr);
        EXPECT_EQ(hub->levelLayer()->worldID(), c.world);
        EXPECT_EQ(hub->levelLayer()->uinfos(), nullptr);
        EXPECT_EQ(hub->gameSceneObject(), nullptr);
        // World 0 expects no ads, worlds 1 and 7 one of each kind.
        EXPECT_EQ(fullscreenAds, c.ads);
        EXPECT_EQ(bannerAds, c.ads);
    }
}

TEST_F(HubFixture, TheRecordOfTheLastPlayGoesToTheGrid) {
    // The test keeps its own reference, so the record outlives the handover and the pointers can
    // be compared.
    Ref<LevelUnlockInfos> record(obelCreate<LevelUnlockInfos>());
    MenuScene* hub = MenuScene::sceneForGameScene(record.get());
    EXPECT_EQ(hub->gameSceneObject(), record.get());
    enterHub(hub);
    ASSERT_NE(hub->levelLayer(), nullptr);
    EXPECT_EQ(hub->levelLayer()->uinfos(), record.get());
    EXPECT_EQ(hub->gameSceneObject(), nullptr);  // the grid holds it now
}

TEST_F(HubFixture, LevelsOtherThanTheFirstGoStraightToTheLoadingScene) {
    struct Case {
        int32_t pack, level;
    };
    // The first two cases differ from 0-0 in one number each, so a check of the pack or the level
    // alone would be caught.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{3, 7}, Case{9, 24}}) {
        const std::string want = std::to_string(c.pack) + "-" + std::to_string(c.level);
        SCOPED_TRACE(want);
        MenuScene* hub = enterHub(MenuScene::node());
        hub->toGame(c.pack, c.level);
        EXPECT_EQ(hub->movie(), nullptr);
        // The running scene changes with the next frame, not inside toGame().
        frame();
        EXPECT_EQ(classicOf(running()), want);
        EXPECT_FALSE(director->isPaused());
    }
}

TEST_F(HubFixture, TheFirstLevelAlwaysPlaysTheMovieAndSwitchesAfterOneSecond) {
    // The second round shows that the movie is not shown just once: it plays for every start of
    // the first level.
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        bool gone = false;
        MenuScene* hub = enterWatchedHub(&gone);
        // All later steps aim at a time counted from here, so rounding to whole frames does not
        // build up.
        const double t0 = now;
        hub->toGame(0, 0);
        ASSERT_NE(hub->movie(), nullptr);
        EXPECT_EQ(hub->movie()->controlStyle(), MPMovieControlStyleNone);
        EXPECT_FALSE(hub->movie()->shouldAutoplay());
        EXPECT_NE(hub->movie()->view()->parent(), nullptr);  // on the overlay
        EXPECT_EQ(hub->movie()->path(), std::string(OBEL_CONTENT_BUNDLE_DIR) + "/start.mov");
        // The checks at 0.98 and 1.05 s enclose the switch at 1 s: before it the hub is still
        // running, after it the level is shown with the director held.
        advanceDrained(0.98);
        EXPECT_EQ(running(), hub);
        EXPECT_FALSE(director->isPaused());
        advanceDrained(t0 + 1.05 - now);
        EXPECT_TRUE(director->isPaused());
        EXPECT_EQ(classicOf(running()), "0-0");
        // Fatal on purpose: hub is a plain pointer to a scene that no longer runs, and the next
        // line reads from it.
        ASSERT_FALSE(gone);  // the movie holds the hub
        EXPECT_TRUE(hub->pausedForMovie());
        // The kit's movie lasts 2 s: its end lets the level go on and lets go of the hub.
        advanceDrained(t0 + 1.9 - now);
        EXPECT_TRUE(director->isPaused());
        EXPECT_FALSE(gone);
        // The movie's end lies between the checks at 1.9 and 2.2 s, and both the pause and the
        // hold on the hub must end there.
        advanceDrained(t0 + 2.2 - now);
        EXPECT_FALSE(director->isPaused());
        EXPECT_TRUE(gone);
    }
}

TEST_F(HubFixture, AnUnnamedHouseLeadsToTheStreetsHouse) {
    struct Case {
        bool ask;
        const char* want;
    };
    // Both cases go through the same movie and the same 1 s wait; only the scene behind them
    // differs.
    for (const Case c : {Case{true, "street 3"}, Case{false, "0-0"}}) {
        SCOPED_TRACE(c.ask);
        save()->setAskInputHouseName(c.ask);
        Ref<MenuScene> hub(enterHub(MenuScene::node()));
        hub->toGame(0, 0);
        advance(1.05);
        auto* street = dynamic_cast<StreetScene*>(running());
        // Puts either outcome into one string, so a wrong route shows in the failure message by
        // name.
        const std::string got = street ? "street " + std::to_string(street->lastScene()) : classicOf(running());
        EXPECT_EQ(got, c.want);
        // 1.05 plus 1.2 s is past the 2 s of the movie, so its end must have released the director
        // here too.
        advance(1.2);
        EXPECT_FALSE(director->isPaused());
    }
}

TEST_F(HubFixture, AMovieThatEndsBeforeTheSwitchLeavesTheDirectorRunning) {
    bool gone = false;
    MenuScene* hub = enterWatchedHub(&gone);
    hub->toGame(0, 0);
    advanceDrained(0.5);
    ASSERT_NE(hub->movie(), nullptr);
    // Ends the movie at about 0.5 s, before the switch; the hub gets to know of it by the next
    // frame.
    hub->movie()->stop();
    frame();
    EXPECT_EQ(hub->movie(), nullptr);
    EXPECT_FALSE(hub->pausedForMovie());
    EXPECT_EQ(running(), hub);  // the switch still comes at 1 s
    // Brings the time to about 1.1 s, past the switch. With the movie gone, nothing would resume
    // the director later, so the switch must not pause it.
    advanceDrained(0.6);
    EXPECT_EQ(classicOf(running()), "0-0");
    EXPECT_FALSE(director->isPaused());
    advanceDrained(2.0 / 64);
    EXPECT_TRUE(gone);
}

TEST_F(HubFixture, AMovieThatCannotBeOpenedCountsAsFinished) {
    const std::string bundle = CCFileUtils::sharedFileUtils()->bundlePath();
    // The process number keeps test runs going on side by side out of each other's directory.
    const std::string empty = ::testing::TempDir() + "/hub_no_movie_" + std::to_string(::getpid());
    std::filesystem::create_directories(empty);
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "switch before its notice" : "notice first");
        // The hub is looked at after it has been replaced, so the test needs a reference of its
        // own.
        Ref<MenuScene> hub(enterHub(MenuScene::node()));
        CCFileUtils::sharedFileUtils()->setBundlePath(empty);
        hub->toGame(0, 0);
        // The bundle path is empty only during toGame(), so that just the movie is not found and
        // the level after it still gets its files.
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
        if (early) {
            hub->backToNext();  // as if the 1 s had passed before the failure was told
            EXPECT_EQ(hub->movie(), nullptr);
            EXPECT_FALSE(director->isPaused());
            frame();
            EXPECT_EQ(classicOf(running()), "0-0");
            // Runs past the regular 1 s as well, so that a late failure notice cannot leave the
            // director held.
            advance(1.1);
        } else {
            advance(1.1);
            EXPECT_EQ(classicOf(running()), "0-0");
        }
        EXPECT_FALSE(director->isPaused());
        EXPECT_EQ(hub->movie(), nullptr);
    }
}

TEST_F(HubFixture, BackgroundAndForegroundPauseTheMovieAndResumeAtTheStoredTime) {
    Ref<MenuScene> hub(enterHub(MenuScene::node()));
    hub->toGame(0, 0);
    advance(0.5);
    MoviePlayer* movie = hub->movie();
    ASSERT_NE(movie, nullptr);
    post(MenuScene::kEnterBackgroundNotification);
    EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStatePaused);
    // The stored time is where the picture stood when the notice came, within about 0.03 s.
    EXPECT_NEAR(hub->moviePlayedTime(), 0.5, 2.0 / 64);
    EXPECT_DOUBLE_EQ(hub->moviePlayedTime(), movie->playableDuration());
    advance(3);  // in the background the movie does not run out
    ASSERT_EQ(hub->movie(), movie);
    EXPECT_TRUE(director->isPaused());
    post(MenuScene::kEnterForegroundNotification);
    EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStatePlaying);
    // The movie goes on from the stored 0.5 s, not from the 3.5 s that passed on the clock.
    EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), hub->moviePlayedTime());
    // 0.5 plus 1.4 is 1.9 s, still inside the 2 s movie; the next 0.2 s take it to 2.1 and over
    // its end.
    advance(1.4);
    EXPECT_NE(hub->movie(), nullptr);
    advance(0.2);
    EXPECT_EQ(hub->movie(), nullptr);
    EXPECT_FALSE(director->isPaused());
    // After the movie the notices no longer reach the hub.
    post(MenuScene::kEnterBackgroundNotification);
    EXPECT_FALSE(director->isPaused());
}

// The decoding player: the picture and the sound track resume together at the stored time.
TEST_F(HubFixture, AResumedMovieBringsItsSoundToThePicturesTime) {
    MoviePlayer::setUsesNullPlayer(false);
    // Loopback mode and the manual drive let the test pace the sound along with its own frames,
    // without a worker thread running beside it.
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    ALCcontext* ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    // Kept so that the context found here can be made current again at the end.
    ALCcontext* before = alcGetCurrentContext();
    alcMakeContextCurrent(ctx);
    // Opened only to learn the track's sample rate, which turns seconds into frames below.
    platform::AudioStreamDecoder track;
    ASSERT_TRUE(track.open(std::string(OBEL_CONTENT_BUNDLE_DIR) + "/start.mov")) << track.error();
    const double rate = track.sampleRate();
    track.close();
    {
        // The inner block lets go of the hub before the audio context is closed.
        Ref<MenuScene> hub(enterHub(MenuScene::node()));
        hub->toGame(0, 0);
        auto* decoding = dynamic_cast<FFmpegMoviePlayer*>(hub->movie());
        ASSERT_NE(decoding, nullptr);
        platform::StreamingPlayer* sound = decoding->soundPlayer();
        ASSERT_NE(sound, nullptr);
        advance(0.75);
        post(MenuScene::kEnterBackgroundNotification);
        const double stored = hub->moviePlayedTime();
        EXPECT_GT(stored, 0.5);
        EXPECT_FALSE(sound->isPlaying());
        advance(0.5);
        post(MenuScene::kEnterForegroundNotification);
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_DOUBLE_EQ(decoding->currentPlaybackTime(), stored);
        const double frames = static_cast<double>(sound->framesPlayed());
        // The sound must stand at the picture's time, with one frame allowed for rounding below
        // and 0.05 s above. At 44100 frames per second and a stored time of 0.75 s this would be
        // from 33074 up to 35280.
        EXPECT_GE(frames, stored * rate - 1);
        EXPECT_LT(frames, stored * rate + 0.05 * rate);
        // Stops the movie and its sound while their audio context is still open.
        hub->movie()->stop();
        frame();
        EXPECT_EQ(hub->movie(), nullptr);
    }
    // The order matters: a context should no longer be current when it is closed. The drive and
    // the output mode are process-wide and are set back afterwards.
    alcMakeContextCurrent(before);
    platform::closeAudioOutput(ctx);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Worker);
    platform::setAudioOutputMode(platform::AudioOutputMode::Default);
}

TEST_F(HubFixture, HidingTheSurvivalOptionsWithoutThemOnlyReenablesTheTitleMenu) {
    MenuScene* hub = enterHub(MenuScene::node());
    ASSERT_NE(hub->mainMenuLayer(), nullptr);
    CCMenu* menu = hub->mainMenuLayer()->menu();
    // Switched off by hand, as opening the options would do, so that switching it on again can be
    // seen.
    menu->setTouchEnabled(false);
    const unsigned children = hub->children()->count();
    hub->hideSurvivalOption();
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_EQ(hub->children()->count(), children);
    EXPECT_EQ(hub->survivalOptLayer(), nullptr);
    EXPECT_EQ(running(), hub);
}

TEST_F(HubFixture, SurvivalOptionsOpenOnlyOverASavedSurvivalGame) {
    const std::string saved = GameScene::survivalFilePath();
    // A save left by an earlier run would open the options instead of starting a new game.
    std::filesystem::remove(saved);
    {
        MenuScene* hub = enterHub(MenuScene::node());
        hub->showSurvivalOption();
        EXPECT_EQ(hub->survivalOptLayer(), nullptr);
        frame();
        auto* loading = dynamic_cast<LoadingScene*>(running());
        ASSERT_NE(loading, nullptr);
        auto* game = dynamic_cast<GameScene*>(loading->nextScene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->mode(), 1);  // a new survival game
    }
    std::filesystem::create_directories(std::filesystem::path(saved).parent_path());
    // The content is no real save: a file at that path is enough for the options to open.
    std::ofstream(saved) << "x";
    MenuScene* hub = enterHub(MenuScene::node());
    hub->showSurvivalOption();
    ASSERT_NE(hub->survivalOptLayer(), nullptr);
    EXPECT_EQ(hub->survivalOptLayer()->parent(), hub);
    EXPECT_FALSE(hub->mainMenuLayer()->menu()->isTouchEnabled());
    hub->hideSurvivalOption();
    EXPECT_EQ(hub->survivalOptLayer(), nullptr);
    EXPECT_EQ(countOf<SurvivalOptionLayer>(hub), 0);
    EXPECT_TRUE(hub->mainMenuLayer()->menu()->isTouchEnabled());
    // Removed again so that later tests do not find a saved game.
    std::filesystem::remove(saved);
}

// The level grid's clothes gate reaches the street through the route the program installs, at the gate of
// the item it names; the grid's plain street sign opens no gate.
TEST_F(HubFixture, TheLevelGridsClothesGateOpensTheStreetAtThatItem) {
    struct Case {
        std::optional<int32_t> item;
        int32_t gate;  // the street's gate item (-1: none)
    };
    // Item 0 is a real gate, so "no gate" needs a value of its own: the call without an item gives
    // -1, not 0.
    for (const Case c : {Case{23, 23}, Case{0, 0}, Case{std::nullopt, -1}}) {
        SCOPED_TRACE(c.gate);
        MenuScene* hub = enterHub(MenuScene::node());
        if (c.item) hub->toStreetFromLevelSel(*c.item);
        else hub->toStreetFromLevelSel();
        frame();
        auto* street = dynamic_cast<StreetScene*>(running());
        ASSERT_NE(street, nullptr);
        EXPECT_EQ(street->lastScene(), MenuScene::kStreetFromLevels);
        EXPECT_EQ(street->gateItem(), c.gate);
        // An empty scene takes the street's place, so the next round does not start from the
        // street.
        start(CCScene::node());
    }
}

TEST_F(HubFixture, TheTitleMenusPlayLeadsToTheWorldMap) {
    MenuScene* hub = enterHub(MenuScene::node());
    ASSERT_NE(hub->playItem(), nullptr);
    hub->playItem()->activate();
    frame();
    auto* loading = dynamic_cast<LoadingScene*>(running());
    ASSERT_NE(loading, nullptr);
    // Compares the function the loading scene will run, which tells the world map from other
    // targets without loading it.
    EXPECT_EQ(loading->loadResFunc(), &LoadingScene::loadBigMapRes);
    EXPECT_EQ(sounds->effectCount("menuClick1.mp3"), 1);
}

}  // namespace
