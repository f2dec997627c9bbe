// The level scene's routing at the end of a level, on the content kit's bundle (its levels 5, 11, 17 and 23
// of each pack are gold-mode levels): one table over mode, pack, level, gold mode, stars and lives with the
// saved fields, the next scene, the lives, the last-failed record, the analytics and the number of save
// writes of each end; the survival win's flying gun and the next level; and the least end layer's routes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/HelpLifeLayer.h"
#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "KXStatistics/KXStatisticsEngine.h"
#include "LevelHarnessFixture.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "app/LevelCounts.h"
#include "app/LastFailedInfo.h"
#include "app/LifeInfo.h"
#include "app/MorvantSettingEngine.h"
#include "app/PropInfo.h"
#include "flow/GameWinFailLayer.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "harness/BotButtons.h"
#include "harness/Harness.h"
#include "harness/PlayBot.h"
#include "map/BigMapScene.h"
#include "map/WorldModeStartLayer.h"
#include "menus/CCMenu.h"
#include "menu/MenuScene.h"
#include "platform/Analytics.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"
#include "play/Ball.h"
#include "street/StreetScene.h"
#include "support/NSDate.h"

namespace {

namespace fs = std::filesystem;

// Remembers the scores sent to leaderboards ("category:score"); every other request succeeds with nothing.
class RoutingLeaderboards : public GameCenterBackend {
public:
    bool hasLocalPlayerClass() const override { return true; }
    bool isLocalPlayerAuthenticated() const override { return true; }
    std::string localPlayerID() const override { return "G:1"; }
    void authenticateLocalPlayer(std::function<void(NSError*)> done) override { done(nullptr); }
    void loadPlayers(const std::vector<std::string>&, std::function<void(NSArray*, NSError*)> done) override {
        done(nullptr, nullptr);
    }
    void loadAchievements(std::function<void(NSArray*, NSError*)> done) override { done(nullptr, nullptr); }
    void resetAchievements(std::function<void(NSError*)> done) override { done(nullptr); }
    void reportAchievement(GKAchievement*, std::function<void(NSError*)> done) override { done(nullptr); }
    void loadCategories(std::function<void(NSArray*, NSArray*, NSError*)> done) override { done(nullptr, nullptr, nullptr); }
    void loadScores(GKLeaderboard*, std::function<void(NSError*)> done) override { done(nullptr); }
    void reportScore(GKScore* score, std::function<void(NSError*)> done) override {
        sent.push_back(score->category + ":" + std::to_string(score->value));
        done(nullptr);
    }
    std::vector<std::string> sent;
};

// Counts the writes of the save file: the atomic writer's temporary of "savezr.dat" stands written.
class SaveWriteCounter {
public:
    SaveWriteCounter() {
        const fs::path save = GameDataManager::savePath(GameDataManager::kSaveFileName);
        const std::string prefix = platform::atomicWriteTemporaryPrefix(GameDataManager::kSaveFileName);
        platform::testing::setAtomicWriteHook([this, folder = save.parent_path(), prefix](const char* stage) {
            if (std::string(stage) != "temporary-written") return;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec))
                if (e.path().filename().string().rfind(prefix, 0) == 0) {
                    ++writes;
                    return;
                }
        });
    }
    ~SaveWriteCounter() { platform::testing::setAtomicWriteHook({}); }
    int writes = 0;
};

std::string routeOf(CCScene* s) {
    char text[160];
    if (auto* l = dynamic_cast<LoadingScene*>(s)) return "loading, " + routeOf(l->nextScene());
    if (auto* m = dynamic_cast<BigMapScene*>(s)) {
        std::snprintf(text, sizeof text, "map pass %d gold %d", m->isPass() ? 1 : 0, m->gold());
        return text;
    }
    if (auto* m = dynamic_cast<MenuScene*>(s)) {
        if (m->mode() == MenuScene::kModeMain) return "main menu";
        auto* u = dynamic_cast<LevelUnlockInfos*>(m->gameSceneObject());
        if (!u) return "level screen";
        std::snprintf(text, sizeof text, "level screen %d-%d opened %d gold %d", u->playedPack(), u->playedLevel(),
                      u->newUnlockLevel(), u->newGetGolds());
        return text;
    }
    if (auto* t = dynamic_cast<StreetScene*>(s)) {
        std::snprintf(text, sizeof text, "street %d%s", t->lastScene(), t->saveData() ? " with data" : "");
        return text;
    }
    if (auto* g = dynamic_cast<GameScene*>(s)) {
        CCNode* end = g->mainContentLayer() ? g->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer) : nullptr;
        // The end screens are one class: the scene's count of ends tells which.
        if (dynamic_cast<GameWinFailLayer*>(end)) return g->winEndings() > 0 ? "end layer won" : "end layer failed";
        return g->gameLayer() ? "level in play" : "level scene";
    }
    return s ? "another scene" : "no scene";
}

std::string analyticsOf(const platform::RecordingAnalyticsSink& sink) {
    std::string out;
    for (const auto& e : sink.events) {
        if (e.kind != platform::RecordingAnalyticsSink::Kind::Event) continue;
        if (!out.empty()) out += "; ";
        out += e.name;
        for (const auto& [k, v] : e.parameters) out += " " + k + "=" + v;
    }
    return out;
}

int32_t livesNow() { return GameDataManager::getProInfo()->lifeInfo()->value(); }

void setLives(int32_t n) {
    GameDataManager::getProInfo()->setLifeInfo(
        obelCreate<LifeInfo>([&](LifeInfo* l) { return l->initWithValue(n, NSDate::date(), false, nullptr); }));
}

class RoutingTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        platform::Analytics::setSink(analytics);
        KXStatisticsEngine::sharedInstance()->start("routing");
        KXGameCenter::setBackend(leaderboards);
    }
    void TearDown() override {
        SceneFixture::TearDown();
        KXStatisticsEngine::purgeSharedInstance();
        platform::Analytics::setSink(nullptr);
        KXGameCenter::purgeSharedInstance();
        KXGameCenter::setBackend(nullptr);
    }

    std::shared_ptr<platform::RecordingAnalyticsSink> analytics = std::make_shared<platform::RecordingAnalyticsSink>();
    std::shared_ptr<RoutingLeaderboards> leaderboards = std::make_shared<RoutingLeaderboards>();
};

// What a case does after the end itself.
// WinNext: the win screen's next, once its star bar has filled.
// FailMap: the fail screen's map.
enum class Then { Nothing, FailMap, NextClassicLevel, WinNext };

struct RoutingCase {
    const char* what;
    int32_t mode, pack, level;
    bool goldMode;  // as the bundle's definitions say (checked)
    bool won;
    int32_t stars, lives;
    Then then;
    // Before.
    int32_t maxWorldBefore, stageFrontierBefore;
    // After.
    std::string route;
    int32_t lastPlay;  // of the pack
    int32_t maxWorld, lastPlayedWorld;
    bool survival;
    int32_t storedStars;     // of the level (absent: 0)
    int32_t goldAdded;       // to the total
    int32_t stageFrontier;   // nm_maxUnlockLevel
    int32_t openedUpTo;      // the last level of the pack open after the end (levels above it stay locked)
    int32_t livesAfter;
    std::string lastFailed;  // "pack level times"
    std::string events;
    int32_t saveWrites;
};

}  // namespace

TEST_F(RoutingTest, EachEndChangesItsFieldsAndGoesItsWay) {
    // The last classic pack, and the running number of its last level.
    constexpr int32_t kRoutingLastPack = kClassicPackCount - 1;
    const std::string kRoutingTop = std::to_string(kClassicLevelCount);
    // The record: 47 s of play and 12345 points report "40" and "12000"; 30 gold.
    const std::string win75 = "Other_Data Win_Level=75; Game_Time 75=40; Star_Count 75=3; Game_Score 75=12000";
    const std::vector<RoutingCase> cases = {
        {"classic, last level of pack 2: the win screen opens stage 75 and its next goes to the map", 0, 2, 24, false,
         true, 3, 5, Then::WinNext, 1, 1, "loading, map pass 1 gold 0", 23, 3, 3, false, 3, 30, 75, 24, 5, "-1 -1 1",
         win75, 1},
        {"classic, last level of the last pack (9): survival on, the world after it opened, the last pack the last played", 0,
         kRoutingLastPack, 24, false, true, 2, 5, Then::Nothing, kRoutingLastPack, 1, "end layer won", 23, kRoutingLastPack + 1,
         kRoutingLastPack, true, 2, 30, 75, 24, 5, "-1 -1 1",
         "Other_Data Win_Level=" + kRoutingTop + "; Game_Time " + kRoutingTop + "=40; Star_Count " + kRoutingTop +
             "=2; Game_Score " + kRoutingTop + "=12000",
         1},
        {"classic, a level of pack 0 opens the next", 0, 0, 3, false, true, 2, 5, Then::NextClassicLevel, 0, 1,
         "loading, level screen 0-3 opened 4 gold 0", 3, 0, 0, false, 2, 30, 5, 4, 5, "-1 -1 1",
         "Other_Data Win_Level=4; Game_Time 4=40; Star_Count 4=2; Game_Score 4=12000", 1},
        {"classic, 0 stars still opens the next level", 0, 0, 3, false, true, 0, 5, Then::Nothing, 0, 1,
         "end layer won", 3, 0, 0, false, 0, 30, 1, 4, 5, "-1 -1 1",
         "Other_Data Win_Level=4; Game_Time 4=40; Star_Count 4=0; Game_Score 4=12000", 1},
        {"classic gold mode opens two levels and goes to the map", 0, 0, 5, true, true, 3, 5, Then::Nothing, 0, 1,
         "loading, map pass 1 gold 0", 5, 0, 0, false, 0, 0, 7, 7, 5, "-1 -1 1", "", 1},
        {"classic gold mode, level 23 opens 24 only", 0, 0, 23, true, true, 3, 5, Then::Nothing, 0, 1,
         "loading, map pass 1 gold 0", 23, 0, 0, false, 0, 0, 25, 24, 5, "-1 -1 1", "", 1},
        {"classic fail of a pack's first level stores -1", 0, 1, 0, false, false, 0, 5, Then::FailMap, 1, 1,
         "loading, level screen", -1, 1, 0, false, 0, 0, 1, 0, 4, "1 0 1",
         "Other_Data Failed_Level=26; Star_Count 26=0", 1},
        {"classic fail with the last life", 0, 0, 3, false, false, 0, 1, Then::Nothing, 0, 1, "end layer failed", 2, 0, 0,
         false, 0, 0, 1, 0, 0, "0 3 1", "Other_Data Failed_Level=4; Star_Count 4=0", 1},
        {"classic gold-mode fail: the map, no life, no record", 0, 0, 11, true, false, 0, 5, Then::Nothing, 0, 1,
         "loading, map pass 0 gold 0", 10, 0, 0, false, 0, 0, 1, 0, 5, "-1 -1 1", "", 1},
        {"world stage 74 (gold mode) at the frontier opens 75", 4, 2, 23, true, true, 3, 5, Then::Nothing, 0, 74,
         "loading, map pass 1 gold 30", -1, 0, 0, false, 0, 0, 75, 0, 5, "-1 -1 1",
         "Other_Data Win_Level=74; Game_Time 74=40; Star_Count 74=3; Game_Score 74=12000", 1},
        {"world stage 75 at the frontier stays 75", 4, 2, 24, false, true, 3, 5, Then::WinNext, 0, 75,
         "loading, map pass 1 gold 0", -1, 0, 0, false, 0, 0, 75, 0, 5, "-1 -1 1", win75, 1},
        {"world stage below the frontier opens nothing: next offers the next stage on the win screen", 4, 0, 2, false,
         true, 1, 5, Then::WinNext, 0, 10, "end layer won", -1, 0, 0, false, 0, 0, 10, 0, 5, "-1 -1 1",
         "Other_Data Win_Level=3; Game_Time 3=40; Star_Count 3=1; Game_Score 3=12000", 1},
        {"world fail", 4, 0, 2, false, false, 0, 3, Then::FailMap, 0, 10, "loading, map pass 0 gold 0", 1, 0, 0,
         false, 0, 0, 10, 0, 2, "0 2 1", "Other_Data Failed_Level=3; Star_Count 3=0", 1},
        {"survival fail: leaderboard, no life, no events", 1, 0, 2, false, false, 0, 5, Then::Nothing, 0, 1,
         "end layer failed", -1, 0, 0, false, 0, 0, 1, 0, 5, "-1 -1 1", "", 0},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(NewGameModeReader::isGoldModeWithPack(c.pack, c.level), c.goldMode) << "the bundle's definitions changed";
        // A new player's record each time.
        GameDataManager::end();
        std::error_code ignored;
        fs::remove(GameDataManager::savePath(GameDataManager::kSaveFileName), ignored);
        GameDataManager::singleton()->loadAll();
        GameSaveInfos* s = save();
        s->setMaxUnlockWorld(c.maxWorldBefore);
        s->setNm_maxUnlockLevel(c.stageFrontierBefore);
        s->lastPlayedWorld = 0;
        setLives(c.lives);
        MorvantSettingEngine::sharedEngine()->setLastfailedinfoOriginalWithPack(0, 0);
        const bool survival = c.mode == GameScene::kModeSurvivalNew;
        if (survival) {
            std::string e;
            ASSERT_TRUE(platform::writeFileAtomically(GameScene::survivalFilePath(), "12345678", 8, 0600, &e)) << e;
        }
        GameScene* scene = play(GameScene::sceneWithMode(c.mode, c.pack, c.level));
        ASSERT_NE(scene->gameLayer(), nullptr);
        const int32_t goldBefore = s->totalGoldCount();
        analytics->events.clear();
        leaderboards->sent.clear();

        WinFailLayerInfos info;
        info.star = c.stars;
        info.gameTime = 47;
        info.score = 12345;
        info.gold = 30;
        info.pack = c.pack;
        info.level = c.level;
        SaveWriteCounter counter;
        if (c.won)
            scene->doGameWin(info);
        else
            scene->doGameFail(info);
        frame();
        // A starred win is saved once, with the win screen's record, when the screen's score block has run.
        if (c.won && dynamic_cast<GameWinFailLayer*>(scene->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer)))
            advance(1.6);
        if (c.then == Then::WinNext) {
            auto* screen = dynamic_cast<GameWinFailLayer*>(scene->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer));
            ASSERT_NE(screen, nullptr);
            advance(3.5);
            ASSERT_NE(screen->menu(), nullptr) << "the next button comes when the star bar has filled";
            screen->doNext();
            frame();
        } else if (c.then == Then::FailMap) {
            auto* screen = dynamic_cast<GameWinFailLayer*>(scene->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer));
            ASSERT_NE(screen, nullptr);
            screen->doMap();
            frame();
        } else if (c.then == Then::NextClassicLevel) {
            scene->toNextClassicLevel();
            frame();
        }
        EXPECT_EQ(routeOf(running()), c.route);
        EXPECT_EQ(counter.writes, c.saveWrites);
        EXPECT_EQ(s->lastPlayLevelOf(c.pack), c.lastPlay);
        EXPECT_EQ(s->maxUnlockWorld(), c.maxWorld);
        EXPECT_EQ(s->lastPlayedWorld, c.lastPlayedWorld);
        EXPECT_EQ(s->survialUnlock(), c.survival);
        NSNumber* stars = GameDataManager::singleton()->getStarLevelInfoWithPack(c.pack, c.level);
        EXPECT_EQ(stars ? stars->intValue() : 0, c.storedStars);
        EXPECT_EQ(s->totalGoldCount() - goldBefore, c.goldAdded);
        EXPECT_EQ(s->nm_maxUnlockLevel(), c.stageFrontier);
        if (c.mode == GameScene::kModeClassic && c.won && c.level < 24) {
            for (int32_t l = c.level + 1; l <= 24; ++l)
                EXPECT_EQ(s->levelIsLockPack(c.pack, l), l > c.openedUpTo) << "level " << l;
            ASSERT_NE(scene->tempLevelUnlockInfos(), nullptr);
            EXPECT_EQ(scene->tempLevelUnlockInfos()->newUnlockLevel(), c.openedUpTo);
            EXPECT_EQ(scene->tempLevelUnlockInfos()->newGetGolds(), c.goldMode ? info.gold : 0);
        } else {
            EXPECT_EQ(scene->tempLevelUnlockInfos(), nullptr);
        }
        EXPECT_EQ(livesNow(), c.livesAfter);
        LastFailedInfo* last = MorvantSettingEngine::sharedEngine()->getLastFailedInfo();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(std::to_string(last->pack_()) + " " + std::to_string(last->level_()) + " " + std::to_string(last->times_()),
                  c.lastFailed);
        EXPECT_EQ(analyticsOf(*analytics), c.events);
        if (survival) {
            EXPECT_EQ(leaderboards->sent, std::vector<std::string>{std::string(GameScene::kSurvivalLeaderboard) + ":12345"});
            EXPECT_FALSE(fs::exists(GameScene::survivalFilePath()));
        } else {
            EXPECT_TRUE(leaderboards->sent.empty());
        }
        start(CCScene::node());
    }
}

// A classic win keeps the better of the stored star record and its own: a stored record better than the
// win, equal to it, worse, or none. Pack and level differ, so a record kept under the wrong key shows.
TEST_F(RoutingTest, AClassicWinKeepsTheBetterStarRecord) {
    struct Case {
        int32_t stored;  // -1: no record
        int32_t won;
        int32_t kept;    // -1: still no record
    };
    const int32_t pack = 1, level = 3;
    ASSERT_FALSE(NewGameModeReader::isGoldModeWithPack(pack, level));
    const Case cases[] = {
        {-1, 1, 1}, {-1, 0, -1}, {3, 1, 3}, {3, 2, 3}, {2, 2, 2}, {1, 3, 3}, {0, 1, 1}, {2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", won " << c.won);
        NSMutableDictionary* stars = NSMutableDictionary::dictionary();
        if (c.stored >= 0) stars->setObject(NSNumber::numberWithInt(c.stored), GameSaveInfos::levelStarInfosKey(pack, level));
        save()->setLevelStarInfos(stars);
        GameScene* scene = play(GameScene::sceneWithClassic(pack, level));
        ASSERT_NE(scene->gameLayer(), nullptr);
        WinFailLayerInfos info;
        info.star = c.won;
        info.score = 1000;
        info.pack = pack;
        info.level = level;
        scene->doGameWin(info);
        advance(1.6);  // the win screen's score block has run
        NSNumber* kept = GameDataManager::singleton()->getStarLevelInfoWithPack(pack, level);
        EXPECT_EQ(kept ? kept->intValue() : -1, c.kept);
        EXPECT_EQ(GameDataManager::singleton()->getStarLevelInfoWithPack(level, pack), nullptr) << "no record under 3-1";
        start(CCScene::node());
    }
}

TEST_F(RoutingTest, ASecondFailOfTheSameLevelCountsOnAndAnotherLevelStartsAgain) {
    struct Case {
        int32_t level;
        const char* after;
    };
    MorvantSettingEngine::sharedEngine()->setLastFailedInfo(LastFailedInfo::infoWithLastFailedPack(0, 3));
    for (const Case& c : {Case{3, "0 3 2"}, Case{3, "0 3 3"}, Case{4, "0 4 1"}}) {
        GameScene* scene = play(GameScene::sceneWithClassic(0, c.level));
        WinFailLayerInfos info;
        info.pack = 0;
        info.level = c.level;
        scene->doGameFail(info);
        LastFailedInfo* last = MorvantSettingEngine::sharedEngine()->getLastFailedInfo();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(std::to_string(last->pack_()) + " " + std::to_string(last->level_()) + " " + std::to_string(last->times_()),
                  c.after);
        start(CCScene::node());
    }
}

// The classic win leaves the level 1.2 s under the win screen, then takes its controller, bar and picture.
TEST_F(RoutingTest, AClassicWinRemovesTheLevelAfterItsDelayUnderTheWinScreen) {
    GameScene* scene = play(GameScene::sceneWithClassic(0, 3));
    WinFailLayerInfos info;
    info.star = 2;
    info.score = 5000;
    info.gold = 13;
    info.pack = 0;
    info.level = 3;
    scene->doGameWin(info);
    CCLayer* content = scene->mainContentLayer();
    auto* end = dynamic_cast<GameWinFailLayer*>(content->getChildByTag(GameScene::kTagEndLayer));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->zOrder(), 2);
    EXPECT_EQ(end->info(), info);
    EXPECT_TRUE(end->isAnimation());
    advance(1.1);
    EXPECT_NE(scene->gameLayer(), nullptr);
    EXPECT_NE(content->getChildByTag(GameScene::kTagBackground), nullptr);
    advance(0.2);
    EXPECT_EQ(scene->gameLayer(), nullptr);
    EXPECT_EQ(scene->gameMenuLayer(), nullptr);
    EXPECT_EQ(content->getChildByTag(GameScene::kTagBackground), nullptr);
    EXPECT_EQ(content->children()->count(), 1u);
    EXPECT_EQ(running(), scene);
}

// A replay started before the finished level went keeps the new level's parts when the delay ends.
TEST_F(RoutingTest, AReplayBeforeTheDelayKeepsTheNewLevel) {
    GameScene* scene = play(GameScene::sceneWithWorld(0, 2));
    WinFailLayerInfos info;
    info.star = 1;
    info.pack = 0;
    info.level = 2;
    GameLayer* old = scene->gameLayer();
    scene->doGameWin(info);
    CCNode* end = scene->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer);
    ASSERT_NE(end, nullptr);
    advance(0.5);
    // The end screen and what is left of the finished level go; the level starts again on its picture.
    end->removeFromParentAndCleanup(true);
    old->removeFromParentAndCleanup(true);
    if (CCNode* bar = scene->gameMenuLayer()) bar->removeFromParentAndCleanup(true);
    scene->doReplayWithBackGround(true);
    GameLayer* fresh = scene->gameLayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(old->parent(), nullptr);
    advance(1.0);
    EXPECT_EQ(scene->gameLayer(), fresh);
    EXPECT_EQ(fresh->parent(), scene->mainContentLayer());
    EXPECT_NE(scene->mainContentLayer()->getChildByTag(GameScene::kTagBackground), nullptr);
    EXPECT_NE(scene->gameMenuLayer(), nullptr);
}

// The harness's simple player knows the fail screens' replay, not their map or leaderboard, so it replays.
TEST_F(RoutingTest, TheSimplePlayerKnowsTheFailScreensReplayButNotTheirMap) {
    GameScene::loadPlaySheets();  // the screens' buttons are frames of the play sheets
    WinFailLayerInfos info;
    for (bool survival : {false, true}) {
        SCOPED_TRACE(survival ? "survival" : "fail");
        GameWinFailLayer* screen = survival ? GameWinFailLayer::surviveFailLayerWithInfo(info, false)
                                            : GameWinFailLayer::failLayerWithInfo(info, false);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->menu(), nullptr);
        CCArray* items = screen->menu()->children();
        ASSERT_EQ(items->count(), survival ? 3u : 2u);
        // In order: map, replay (and the leaderboard).
        EXPECT_EQ(harness::botButtonRowFor(static_cast<CCMenuItem*>(items->objectAtIndex(0))), nullptr);
        const harness::BotButtonRow* replay = harness::botButtonRowFor(static_cast<CCMenuItem*>(items->objectAtIndex(1)));
        ASSERT_NE(replay, nullptr);
        EXPECT_EQ(replay->meaning, harness::ButtonMeaning::Replay);
        if (survival) {
            EXPECT_EQ(harness::botButtonRowFor(static_cast<CCMenuItem*>(items->objectAtIndex(2))), nullptr);
        }
    }
}

// The survival order's ends, won through the scene: the level before the last goes to the last, the last
// goes round to the first (never past the order's end), and "sur.sv" names it.
TEST_F(RoutingTest, ASurvivalWinAtTheLastLevelOfTheOrderGoesRoundToTheFirst) {
    struct Case {
        int32_t pack, level, nextPack, nextLevel;
    };
    for (const Case c : {Case{2, 16, 3, 24}, Case{3, 24, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.pack) + "-" + std::to_string(c.level));
        GameScene* scene = play(GameScene::sceneWithMode(GameScene::kModeSurvivalNew, c.pack, c.level));
        ASSERT_NE(scene->gameLayer(), nullptr);
        ASSERT_EQ(scene->pack(), c.pack);
        ASSERT_EQ(scene->level(), c.level);
        WinFailLayerInfos info;
        info.star = 1;
        info.score = 100;
        info.pack = c.pack;
        info.level = c.level;
        scene->doGameWin(info);
        EXPECT_EQ(scene->pack(), c.nextPack);
        EXPECT_EQ(scene->level(), c.nextLevel);
        ASSERT_NE(scene->gameLayer(), nullptr);
        EXPECT_EQ(scene->gameLayer()->mapData->packNumber(), c.nextPack);
        EXPECT_EQ(scene->gameLayer()->mapData->levelNumber(), c.nextLevel);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(platform::readFile(GameScene::survivalFilePath(), 1 << 20, bytes), platform::FileRead::Ok);
        int32_t storedPack = -1, storedLevel = -1;
        ASSERT_TRUE(GameScene::readSurvivalHeader(bytes.data(), bytes.size(), &storedPack, &storedLevel));
        EXPECT_EQ(storedPack, c.nextPack);
        EXPECT_EQ(storedLevel, c.nextLevel);
        advance(2);
        start(CCScene::node());
    }
}

// The survival win keeps the scene: the gun flies with its two balls, the next survival level starts with
// the run's totals and its score on the bar, and "sur.sv" names the new level.
TEST_F(RoutingTest, ASurvivalWinFliesTheGunIntoTheNextLevelWithTheRunsTotals) {
    GameScene* scene = play(GameScene::sceneWithSurvival(false));
    ASSERT_NE(scene->gameLayer(), nullptr);
    const int32_t oldPack = scene->pack(), oldLevel = scene->level();
    int32_t nextPack = oldPack, nextLevel = oldLevel;
    GameDataManager::singleton()->goToNextSurvialLevel(nextPack, nextLevel);
    ASSERT_FALSE(nextPack == oldPack && nextLevel == oldLevel);
    WinFailLayerInfos info;
    info.star = 2;
    info.bonusScore = 120;
    info.gameTime = 33;
    info.vipGifts = 2;
    info.maxCombo = 5;
    info.maxSysCombo = 4;
    info.gold = 17;
    info.score = 4321;
    info.pack = oldPack;
    info.level = oldLevel;
    info.readyColor = 3;
    info.nextColor = 5;
    info.gunAngle = 0.6f;
    info.gunPosition = CGPointMake(150, 80);
    analytics->events.clear();
    scene->doGameWin(info);

    auto* gun = dynamic_cast<CCSprite*>(scene->getChildByTag(GameScene::kTagFlyingGun));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->zOrder(), 3);
    EXPECT_EQ(gun->position().x, 150);
    EXPECT_EQ(gun->position().y, 80);
    ASSERT_EQ(gun->children()->count(), 4u);
    auto child = [&](uint32_t i) { return static_cast<CCNode*>(gun->children()->objectAtIndex(i)); };
    const float r = -0.6f * 180.0f / static_cast<float>(M_PI) - 90.0f;
    auto* mask = dynamic_cast<CCSprite*>(child(0));
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->isFrameDisplayed(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("pao2.png")));
    const CGSize m = mask->contentSize();
    ASSERT_GT(m.width, 0);
    EXPECT_FLOAT_EQ(mask->anchorPoint().x, 0.345f / m.width + 0.5f);
    EXPECT_FLOAT_EQ(mask->anchorPoint().y, 26.91f / m.height + 0.5f);
    EXPECT_FLOAT_EQ(mask->rotation(), r);
    auto* next = dynamic_cast<Ball*>(child(1));
    auto* ready = dynamic_cast<Ball*>(child(2));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(next->ballColor(), 5);
    EXPECT_EQ(ready->ballColor(), 3);
    EXPECT_NEAR(next->position().x, std::cos(0.6f) * -19.32f, 1e-4);
    EXPECT_NEAR(next->position().y, std::sin(0.6f) * -19.32f, 1e-4);
    EXPECT_NEAR(ready->position().x, std::cos(0.6f) * 27.37f, 1e-4);
    EXPECT_NEAR(ready->position().y, std::sin(0.6f) * 27.37f, 1e-4);
    auto* barrel = dynamic_cast<CCSprite*>(child(3));
    ASSERT_NE(barrel, nullptr);
    EXPECT_TRUE(barrel->isFrameDisplayed(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("pao.png")));
    EXPECT_EQ(barrel->zOrder(), 3);
    EXPECT_FLOAT_EQ(barrel->rotation(), r);

    // The next level is in place under the old picture, hidden until the gun is at its largest.
    EXPECT_EQ(scene->pack(), nextPack);
    EXPECT_EQ(scene->level(), nextLevel);
    EXPECT_NE(scene->getChildByTag(GameScene::kTagOldBackground), nullptr);
    EXPECT_FALSE(scene->mainContentLayer()->isVisible());
    ASSERT_NE(scene->gameLayer(), nullptr);
    EXPECT_EQ(scene->gameLayer()->mapData->packNumber(), nextPack);
    EXPECT_EQ(scene->gameLayer()->mapData->levelNumber(), nextLevel);
    EXPECT_FALSE(scene->gameLayer()->isClassicMode());
    const GameScoreInfos& s = scene->gameLayer()->sInfo;
    EXPECT_EQ(s.basicScore, 4321);
    EXPECT_EQ(s.bonusScore, 120);
    EXPECT_EQ(s.maxPlayerCombo, 5);
    EXPECT_EQ(s.gameTime, 33.0f);
    EXPECT_EQ(s.giftShotCount, 2);
    EXPECT_EQ(s.goldShotCount, 17);
    ASSERT_NE(scene->gameMenuLayer(), nullptr);
    EXPECT_EQ(scene->gameMenuLayer()->zOrder(), 1);
    EXPECT_EQ(scene->gameMenuLayer()->currentBarScore(), 4321.0f);
    EXPECT_EQ(scene->gameMenuLayer()->targetBarScore(), 4321.0f);
    // "sur.sv" holds the new level.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(platform::readFile(GameScene::survivalFilePath(), 1 << 20, bytes), platform::FileRead::Ok);
    int32_t storedPack = -1, storedLevel = -1;
    ASSERT_TRUE(GameScene::readSurvivalHeader(bytes.data(), bytes.size(), &storedPack, &storedLevel));
    EXPECT_EQ(storedPack, nextPack);
    EXPECT_EQ(storedLevel, nextLevel);
    EXPECT_EQ(analyticsOf(*analytics), "") << "survival sends no event";

    // Out at ten times the size, then the new level shows and the gun flies to its shooter and goes.
    advance(0.72);
    EXPECT_NEAR(gun->scale(), 10.0f, 0.5f);
    EXPECT_TRUE(scene->mainContentLayer()->isVisible());
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagOldBackground), nullptr);
    advance(0.66);
    const CGPoint shooter = scene->gameLayer()->mapData->obelPosition();
    EXPECT_NEAR(gun->position().x, shooter.x, 6.0f);
    EXPECT_NEAR(gun->position().y, shooter.y, 6.0f);
    advance(0.1);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagFlyingGun), nullptr);
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(scene->gameMenuLayer()->currentBarScore(), 4321.0f);
}

// The ways out the pause menu and the end screens use.
TEST_F(RoutingTest, TheWaysOutGoWhereTheirModeSays) {
    struct Case {
        const char* what;
        int32_t mode, level;
        std::function<void(GameScene*)> go;
        std::string route;
    };
    WinFailLayerInfos record;
    record.star = 1;
    const std::vector<Case> cases = {
        {"menu after an end, classic", 0, 3, [](GameScene* g) { g->toMenuForWinFail(); }, "loading, level screen"},
        {"menu after an end, world", 4, 3, [](GameScene* g) { g->toMenuForWinFail(); }, "loading, map pass 0 gold 0"},
        {"menu from the pause, classic", 0, 3, [](GameScene* g) { g->toMenuForPause(); }, "loading, level screen"},
        {"menu from the pause, survival", 1, 3, [](GameScene* g) { g->toMenuForPause(); }, "loading, main menu"},
        {"next classic level after level 24: the street", 0, 24, [](GameScene* g) { g->toNextClassicLevel(); }, "street 4"},
        {"next classic level after level 23: the level screen", 0, 23, [](GameScene* g) { g->toNextClassicLevel(); },
         "loading, level screen"},
        {"next classic level after level 22: the level screen", 0, 22, [](GameScene* g) { g->toNextClassicLevel(); },
         "loading, level screen"},
        {"the map with a pass flag", 4, 3, [](GameScene* g) { g->toNextWorldLevelWithIsPass(true, 9); },
         "loading, map pass 1 gold 9"},
        {"the pause menu's map: no stage opened", 4, 3, [](GameScene* g) { g->toNextWorldLevelWithIsWin(false, 0); },
         "loading, map pass 0 gold 0"},
        {"the street trip", 0, 3, [&](GameScene* g) { g->toStreet(1, record); }, "loading, street 0 with data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save()->setOtherInfo("lastpllv_0", NSNumber::numberWithInt(9));
        GameScene* scene = play(GameScene::sceneWithMode(c.mode, 0, c.level));
        c.go(scene);
        frame();
        EXPECT_EQ(routeOf(running()), c.route);
        if (std::string(c.what) == "menu from the pause, classic") {
            EXPECT_EQ(save()->lastPlayLevelOf(0), 2);
        }
        if (std::string(c.what) == "the street trip") {
            auto* street = dynamic_cast<StreetScene*>(static_cast<LoadingScene*>(running())->nextScene());
            ASSERT_NE(street, nullptr);
            ASSERT_EQ(street->saveData()->length(), 76u);
            GameScene::StreetHeader h;
            ASSERT_TRUE(GameScene::readStreetHeader(street->saveData()->bytes(), 76, &h));
            EXPECT_EQ(h.kind, 1);
            WinFailLayerInfos back;
            ASSERT_TRUE(WinFailLayerInfos::readBytes(street->saveData()->bytes() + 16, 60, &back));
            EXPECT_EQ(back, record);
        }
        if (c.mode == GameScene::kModeSurvivalNew) {
            EXPECT_TRUE(GameScene::haveSurvivalData());
        }
        start(CCScene::node());
    }
}

// The simple player on the end screen of a real end. After a win it waits for the win screen's next (once the
// star bar has filled), which goes to the world map with the stage the win opened; after a fail it waits for
// the fail screen's buttons and replays, which opens the stage start pop-up over the screen.
TEST_F(RoutingTest, TheSimplePlayerTakesNextAfterAWinAndTheReplayAfterAFail) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "win" : "fail");
        GameScene* scene = play(GameScene::sceneWithClassic(0, 3));
        GameLayer* finished = scene->gameLayer();
        ASSERT_NE(finished, nullptr);
        WinFailLayerInfos info;
        info.star = won ? 1 : 0;
        info.pack = 0;
        info.level = 3;
        if (won)
            scene->handOverWin(info);
        else
            scene->handOverFail(info);
        CCTouchInput input(view->view);
        harness::PlayBot bot;
        bot.setSecondsPerFrame(kFrame);
        // The bot's tap: the press, the release on the next frame, then the route it took.
        long pressedAt = -1;
        const long frames = won ? 64 * 7 : 64 * 6;
        for (long f = 0; f < frames && (pressedAt < 0 || f < pressedAt + 4); ++f) {
            for (const platform::WindowEvent& e : bot.step(running(), f)) input.handlePointer(e);
            if (pressedAt < 0 && bot.presses() > 0) pressedAt = f;
            frame();
        }
        EXPECT_EQ(bot.presses(), 1);
        if (won) {
            // A score of 0 fills the bar at once: next comes right after the score block at 1.5 s.
            EXPECT_GE(pressedAt, 96) << "not before the second stage";
            EXPECT_EQ(routeOf(running()), "loading, map pass 1 gold 0");
        } else {
            // The buttons come in from 4.1 s.
            EXPECT_GE(pressedAt, static_cast<long>(4.1 * 64)) << "not before the buttons";
            EXPECT_EQ(routeOf(running()), "end layer failed");
            auto* screen = dynamic_cast<GameWinFailLayer*>(scene->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(countOf<WorldModeStartLayer>(screen), 1);
        }
        start(CCScene::node());
    }
}

namespace {

// The play harness over the level scene's own routing on the test bundle's level 0-2, its chain pushed
// into the hole as soon as play can start.
class RoutingHarnessRuns : public scenetest::LevelHarnessFixture {
protected:
    // The level scene of a classic, world or new survival start.
    harness::Harness& makeHarness(harness::HarnessOptions o) {
        return LevelHarnessFixture::makeHarness(o, [](const harness::StartTarget& t) -> CCScene* {
            switch (t.kind) {
                case harness::StartKind::World: return GameScene::sceneWithWorld(t.pack, t.level);
                case harness::StartKind::Survival: return GameScene::sceneWithSurvival(false);
                default: return GameScene::sceneWithClassic(t.pack, t.level);
            }
        });
    }
    bool step() {
        if (auto* s = dynamic_cast<GameScene*>(running()); s && s->mainContentLayer()) {
            // The revive offer opened in the last step is refused through its pop-up.
            for (NSObject* o : *s->mainContentLayer()->children())
                if (auto* offer = dynamic_cast<HelpLifeLayer*>(o)) {
                    offer->clickNo();
                    break;
                }
        }
        if (auto* s = dynamic_cast<GameScene*>(running()); s && s->gameLayer() && s->gameLayer() != pushed) {
            pushed = s->gameLayer();
            pushIntoHole(pushed);
        }
        frame();
        return runHarness->afterFrame(view->view);
    }

    GameLayer* pushed = nullptr;
};

}  // namespace

TEST_F(RoutingHarnessRuns, EndAndTheRecordLineHoldWhenTheSceneRoutesToItsEndLayer) {
    harness::HarnessOptions o;
    ASSERT_TRUE(harness::parseCondition("end=fail", o.until));
    harness::Harness& h = makeHarness(o);
    long frames = 0;
    while (frames < 6000 && step()) ++frames;
    ASSERT_TRUE(h.conditionMet()) << "no fail was handed over in " << frames << " frames";
    EXPECT_EQ(h.failEndings(), 1);
    EXPECT_EQ(h.lastRecord().level, 2);
    EXPECT_EQ(routeOf(running()), "end layer failed");
    const std::string out = finishOutput();
    EXPECT_EQ(finishStatus, 0) << out;
    EXPECT_NE(out.find("harness: endings won 0, failed 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" level 0-2 colours "), std::string::npos) << out;
}

// A soak goes on past the end layers with the next level of its start's kind, a second after the last
// one's end: classic levels after a classic start (the default), world stages after a world start.
class RoutingSoakStarts : public RoutingHarnessRuns, public ::testing::WithParamInterface<harness::StartKind> {};

TEST_P(RoutingSoakStarts, TheSoakGoesOnPastTheEndLayersWithTheNextLevelOfItsStartsKind) {
    const harness::StartKind kind = GetParam();
    harness::HarnessOptions o;
    o.soakMinutes = 60;
    o.bot = true;
    if (kind == harness::StartKind::World) o.start = {.kind = harness::StartKind::World, .level = 2};
    harness::Harness& h = makeHarness(o);
    for (long frames = 0; frames < 12000 && h.soakLevels() < 2; ++frames) step();
    EXPECT_EQ(h.soakLevels(), 2);
    EXPECT_EQ(startedLevels, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(startedKinds, (std::vector<harness::StartKind>{kind, kind}));
    const std::string out = finishOutput();
    EXPECT_NE(out.find("harness: soak done: levels 2 (won 0, failed 2), stalls 0,"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoutingSoakStarts,
                         ::testing::Values(harness::StartKind::Classic, harness::StartKind::World),
                         [](const auto& info) {
                             return std::string(info.param == harness::StartKind::World ? "World" : "Classic");
                         });

// A soak from a survival start follows the game: a won level goes on in the same scene with the next
// level of the survival order (the soak starts nothing), and a lost game is followed by a new one.
TEST_F(RoutingHarnessRuns, TheSoakFollowsASurvivalGameAndStartsANewOneWhenItIsLost) {
    harness::HarnessOptions o;
    o.soakMinutes = 60;
    o.bot = true;
    o.start = {.kind = harness::StartKind::Survival};
    harness::Harness& h = makeHarness(o);
    // The first level is left alone (not pushed into its hole) and its win handed over.
    GameScene* scene = nullptr;
    for (long frames = 0; frames < 60 && !(scene && scene->gameLayer()); ++frames) {
        frame();
        ASSERT_TRUE(runHarness->afterFrame(view->view));
        scene = dynamic_cast<GameScene*>(running());
    }
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->gameLayer(), nullptr);
    pushed = scene->gameLayer();
    WinFailLayerInfos info;
    info.pack = scene->pack();
    info.level = scene->level();
    info.score = 1000;
    info.readyColor = 1;
    info.nextColor = 2;
    scene->handOverWin(info);
    ASSERT_NE(scene->gameLayer(), nullptr);
    ASSERT_NE(scene->gameLayer(), pushed);
    ASSERT_FALSE(scene->pack() == info.pack && scene->level() == info.level);
    // The next level plays in the same scene and is lost (the revive offer refused).
    long frames = 0;
    for (; frames < 12000 && h.soakLevels() < 2; ++frames) {
        ASSERT_EQ(running(), scene) << "the soak left the survival game after its win, at frame " << frames;
        step();
    }
    EXPECT_EQ(h.soakLevels(), 2);
    EXPECT_EQ(startedKinds, std::vector<harness::StartKind>{harness::StartKind::Survival});
    // A second later, a new survival game.
    for (long more = 0; more < 600 && startedKinds.size() < 2; ++more) step();
    EXPECT_EQ(startedKinds, (std::vector<harness::StartKind>{harness::StartKind::Survival, harness::StartKind::Survival}));
    const std::string out = finishOutput();
    EXPECT_NE(out.find("harness: soak done: levels 2 (won 1, failed 1), stalls 0,"), std::string::npos) << out;
}
