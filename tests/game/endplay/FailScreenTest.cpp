// The fail screens: the lost level's screen (holes, title, the heart losing a life, six rows, the counting
// score, map and replay) and the survival game's (its rows, replay under the screen, the leaderboard), as
// the level scene shows them after a fail, driven by taps through the real touch path and a fixed clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KXGameCenter/GameKit.h"
#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "flow/GameWinFailLayer.h"
#include "flow/LeaderboardViewController.h"
#include "director/CCTouchInput.h"
#include "harness/BotButtons.h"
#include "harness/PlayBot.h"
#include "harness/ScriptedInput.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapScene.h"
#include "map/WorldModeStartLayer.h"
#include "menu/LifeLayer.h"
#include "menus/CCMenu.h"
#include "overlay/UIAlertView.h"
#include "sprites/CCSprite.h"
#include "support/NSDate.h"

namespace {

void failScreenSetLives(int32_t n, bool unlimited) {
    LifeInfo* lives = obelCreate<LifeInfo>([&](LifeInfo* l) {
        return l->initWithValue(n, NSDate::date(), unlimited, unlimited ? NSDate::date() : nullptr);
    });
    if (unlimited) lives->setUnlimitedTimes(1);  // one period, running from now
    GameDataManager::getProInfo()->setLifeInfo(lives);
}

WinFailLayerInfos failScreenRecord() {
    WinFailLayerInfos info;
    info.star = 0;
    info.score = 12345;
    info.gold = 77;  // a lost level shows 0 whatever it collected
    info.gameTime = 75;
    info.maxCombo = 9;
    info.maxSysCombo = 6;
    info.vipGifts = 4;
    info.pack = 0;
    info.level = 3;
    return info;
}

// The screen's number labels by their y (rounded to a tenth of a point).
std::map<int, CCLabelBMFont*> failScreenLabels(CCNode* screen) {
    std::map<int, CCLabelBMFont*> out;
    for (NSObject* o : *screen->children())
        if (auto* l = dynamic_cast<CCLabelBMFont*>(o)) out[static_cast<int>(l->position().y * 10 + 0.5f)] = l;
    return out;
}

int failScreenSpritesNamed(CCNode* screen, const std::string& frame) {
    int n = 0;
    for (NSObject* o : *screen->children())
        if (auto* s = dynamic_cast<CCSprite*>(o))
            if (CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
                f && s->isFrameDisplayed(f))
                ++n;
    return n;
}

class FailScreenTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        alerts = std::make_shared<RecordingAlertSink>();
        setAlertSink(alerts);
    }
    void TearDown() override {
        setAlertSink(nullptr);
        if (LeaderboardViewController* v = LeaderboardViewController::presented()) v->dismiss();
        KXGameCenter::purgeSharedInstance();
        KXGameCenter::setBackend(nullptr);
        touches.reset();
        SceneFixture::TearDown();
    }
    void tap(CGPoint p) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
        frame();
    }
    // A level of the mode played and lost: the screen the scene puts up.
    GameWinFailLayer* lose(int32_t mode, const WinFailLayerInfos& info) {
        scene = play(GameScene::sceneWithMode(mode, info.pack, info.level));
        EXPECT_NE(scene->gameLayer(), nullptr);
        scene->doGameFail(info);
        frame();
        return dynamic_cast<GameWinFailLayer*>(scene->mainContentLayer()->getChildByTag(GameScene::kTagEndLayer));
    }
    // Survival level 2 lost, the screen's buttons in (3.5 s), and its leaderboard button tapped.
    GameWinFailLayer* tapLeaderboardOnSurvivalFail() {
        WinFailLayerInfos info = failScreenRecord();
        info.level = 2;
        GameWinFailLayer* screen = lose(GameScene::kModeSurvivalNew, info);
        if (!screen) return nullptr;
        advance(3.5);
        tap(CGPointMake(71.75f, 31.75f));
        return screen;
    }
    // Frames [from, to) with the bot's touches fed in before each; stops after the frame in which `done`
    // held once the touches were in, and gives that frame's number (-1 when it never held).
    long botFramesUntil(harness::PlayBot& bot, CCTouchInput& input, long from, long to,
                        const std::function<bool()>& done) {
        for (long f = from; f < to; ++f) {
            for (const platform::WindowEvent& e : bot.step(running(), f)) input.handlePointer(e);
            const bool held = done();
            frame();
            if (held) return f;
        }
        return -1;
    }

    GameScene* scene = nullptr;
    std::shared_ptr<RecordingAlertSink> alerts;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

}  // namespace

TEST(FailScreenTime, MinutesAndTwoDigitSecondsWithoutALimitOnTheMinutes) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{75, "1:15"}, {5, "0:05"}, {3600, "60:00"}, {0, "0:00"}, {59, "0:59"},
                 {60, "1:00"}, {61, "1:01"}, {5999, "99:59"}, {6000, "100:00"}, {-5, "0:00"}};
    for (const auto& c : cases) EXPECT_EQ(GameWinFailLayer::stringFromSecond(c.seconds), c.text) << c.seconds;
}

TEST_F(FailScreenTest, TheRowsFlyInTheGoldReadsZeroAndTheScoreCountsFromThreePointOne) {
    failScreenSetLives(3, false);
    GameWinFailLayer* screen = lose(GameScene::kModeClassic, failScreenRecord());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isAnimation());
    EXPECT_EQ(sounds->effectCount("fail.mp3"), 1);
    EXPECT_EQ(sounds->effectCount("winfaildrop.mp3"), 0);
    advance(0.45);
    EXPECT_EQ(sounds->effectCount("winfaildrop.mp3"), 1);
    // Every number has landed by 3.1 s; the score label is still hidden, reading "0".
    advance(3.0 - 0.45);
    std::map<int, CCLabelBMFont*> rows = failScreenLabels(screen);
    const std::map<int, std::string> expected = {
        {2589, "4"}, {2254, "1:15"}, {1919, "6"}, {1584, "9"}, {1249, "0"}, {879, "0"}};
    for (const auto& [y, text] : expected) {
        ASSERT_EQ(rows.count(y), 1u) << "no number at y " << y / 10.0;
        EXPECT_EQ(rows[y]->string(), text) << y;
        EXPECT_FLOAT_EQ(rows[y]->position().x, GameWinFailLayer::kNumberX);
        EXPECT_FLOAT_EQ(rows[y]->scale(), 1.0f);
    }
    EXPECT_EQ(sounds->effectCount("winfailscorefly.mp3"), 5) << "one landing sound a number";
    CCLabelBMFont* score = rows[879];
    EXPECT_FALSE(score->isVisible());
    advance(0.15);  // 3.15 s
    EXPECT_TRUE(score->isVisible());
    advance(1.0);   // 4.15 s
    EXPECT_EQ(score->string(), "12,345");
    // The buttons come in from 4.1 s; the menu holds map and replay.
    ASSERT_NE(screen->menu(), nullptr);
    EXPECT_EQ(screen->menu()->children()->count(), 2u);
    EXPECT_EQ(failScreenSpritesNamed(screen, "keng.png"), 3);
}

TEST_F(FailScreenTest, TheHeartLosesALifeUnlessLivesAreUnlimited) {
    failScreenSetLives(3, false);
    GameWinFailLayer* screen = lose(GameScene::kModeClassic, failScreenRecord());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->heartAnimationLayer(), nullptr) << "the -1 animation";
    ASSERT_NE(screen->labelValue(), nullptr);
    EXPECT_EQ(screen->labelValue()->string(), "2") << "the fail took one of three";
    ASSERT_NE(screen->vip(), nullptr);
    EXPECT_FALSE(screen->vip()->isVisible());

    start(CCScene::node());
    failScreenSetLives(5, true);
    screen = lose(GameScene::kModeClassic, failScreenRecord());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->heartAnimationLayer(), nullptr) << "no -1 with unlimited lives";
    ASSERT_NE(screen->taoxin(), nullptr);
    EXPECT_EQ(screen->taoxin()->parent(), screen);
    ASSERT_NE(screen->vip(), nullptr);
    EXPECT_TRUE(screen->vip()->isVisible());
    ASSERT_NE(screen->labelValue(), nullptr);
    EXPECT_FALSE(screen->labelValue()->isVisible());
}

TEST_F(FailScreenTest, BuiltWithoutAnimationEverythingStandsInPlaceAtOnceAndNothingPlays) {
    failScreenSetLives(3, false);
    start(CCScene::node());
    sounds->clear();
    GameWinFailLayer* screen = GameWinFailLayer::failLayerWithInfo(failScreenRecord(), false);
    ASSERT_NE(screen, nullptr);
    running()->addChild(screen);
    frame();
    EXPECT_FALSE(screen->isAnimation());
    int captions = 0;
    for (NSObject* o : *screen->children()) {
        auto* node = static_cast<CCNode*>(o);
        EXPECT_TRUE(node->isVisible());
        // The heart losing its life is a keyframe animation whatever the flag; its layer runs its sound track.
        if (node == screen->heartAnimationLayer()) continue;
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << "nothing moves in";
        if (dynamic_cast<CCSprite*>(node) && node->position().x < 130 && node->position().y < 270) ++captions;
    }
    EXPECT_EQ(captions, 6);
    std::map<int, CCLabelBMFont*> rows = failScreenLabels(screen);
    ASSERT_EQ(rows.count(879), 1u);
    EXPECT_EQ(rows[879]->string(), "12,345");
    ASSERT_EQ(rows.count(1249), 1u);
    EXPECT_EQ(rows[1249]->string(), "0");
    ASSERT_NE(screen->menu(), nullptr);
    for (NSObject* o : *screen->menu()->children()) {
        auto* item = static_cast<CCNode*>(o);
        EXPECT_TRUE(item->position().y > 30 && item->position().y < 35) << "buttons on their places";
    }
    ASSERT_NE(screen->heartAnimationLayer(), nullptr);
    advance(5);
    // A screen built without animation plays no sound of its own: only the heart's loss is heard, once.
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"lifelost.mp3"});
}

// The stage start the replay opens is the one the program's route makes (not one set here): an end screen's,
// whose close leaves for the world map behind a loading screen, on either of its panels.
TEST_F(FailScreenTest, TheStageStartOfTheReplayIsTheEndScreensAndItsCloseGoesToTheMap) {
    for (const bool propPanel : {false, true}) {
        SCOPED_TRACE(propPanel ? "prop panel" : "target panel");
        failScreenSetLives(3, false);
        GameWinFailLayer* screen = lose(GameScene::kModeClassic, failScreenRecord());
        ASSERT_NE(screen, nullptr);
        advance(5);
        tap(CGPointMake(289.5f, 33.5f));
        WorldModeStartLayer* start = nullptr;
        for (NSObject* o : *screen->children())
            if (auto* w = dynamic_cast<WorldModeStartLayer*>(o)) start = w;
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->location(), WorldModeStartLayer::kLocationEndScreen);
        EXPECT_EQ(start->pack(), 0);
        EXPECT_EQ(start->level(), 3);
        Ref<WorldModeStartLayer> keep(start);
        advance(1);
        if (propPanel) {
            ASSERT_NE(start->targetStartButton(), nullptr);
            start->targetStartButton()->activate();
            advance(1);
            ASSERT_NE(start->propCloseButton(), nullptr);
            start->propCloseButton()->activate();
        } else {
            ASSERT_NE(start->targetCloseButton(), nullptr);
            start->targetCloseButton()->activate();
        }
        frame();
        auto* loading = dynamic_cast<LoadingScene*>(running());
        ASSERT_NE(loading, nullptr) << "still on the level scene";
        EXPECT_NE(dynamic_cast<BigMapScene*>(loading->nextScene()), nullptr);
        start = nullptr;
        keep.reset();
        director->replaceScene(CCScene::node());
        frame();
    }
}

TEST_F(FailScreenTest, ReplayWithoutALifeOpensTheLivesPopUpAndTheScreenKeepsWorking) {
    failScreenSetLives(1, false);  // the fail takes the last one
    GameWinFailLayer* screen = lose(GameScene::kModeClassic, failScreenRecord());
    ASSERT_NE(screen, nullptr);
    advance(5);
    tap(CGPointMake(289.5f, 33.5f));
    EXPECT_EQ(countOf<LifeLayer>(screen), 1);
    EXPECT_EQ(countOf<WorldModeStartLayer>(screen), 0);
    EXPECT_TRUE(screen->menu()->enabled());

    // With a life back, replay opens the stage start pop-up of the same level and the screen's menu goes off.
    for (NSObject* o : *screen->children())
        if (dynamic_cast<LifeLayer*>(o)) static_cast<CCNode*>(o)->removeFromParentAndCleanup(true);
    failScreenSetLives(2, false);
    frame();
    tap(CGPointMake(289.5f, 33.5f));
    EXPECT_EQ(countOf<WorldModeStartLayer>(screen), 1);
    EXPECT_FALSE(screen->menu()->enabled());
    EXPECT_FALSE(screen->taoxin()->isVisible());
    // The heart's counts stand beside it in its animation: they leave with it, no count stays over the pop-up.
    ASSERT_NE(screen->heartAnimationLayer(), nullptr);
    ASSERT_NE(screen->labelValue(), nullptr);
    bool drawn = true;
    for (CCNode* n = screen->labelValue(); n; n = n->parent()) drawn = drawn && n->isVisible();
    EXPECT_FALSE(drawn) << "the heart's count " << screen->labelValue()->string() << " is still drawn";
}

TEST_F(FailScreenTest, TheSurvivalReplayStartsANewGameUnderTheScreenAndTheScreenLeavesOneSecondLater) {
    WinFailLayerInfos info = failScreenRecord();
    info.level = 2;
    GameWinFailLayer* screen = lose(GameScene::kModeSurvivalNew, info);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(sounds->effectCount("surivalfail.mp3"), 1);
    EXPECT_EQ(sounds->effectCount("fail.mp3"), 0);
    EXPECT_EQ(screen->heartAnimationLayer(), nullptr);
    EXPECT_EQ(screen->taoxin(), nullptr) << "no lives heart on the survival screen";
    ASSERT_NE(screen->menu(), nullptr);
    EXPECT_EQ(screen->menu()->children()->count(), 3u);
    EXPECT_EQ(scene->gameLayer(), nullptr);
    advance(3.4);  // 3.4 s: the score has counted and the buttons are in
    std::map<int, CCLabelBMFont*> rows = failScreenLabels(screen);
    const std::map<int, std::string> expected = {{2229, "1:15"}, {1894, "4"}, {1559, "9"}, {1174, "12,345"}};
    for (const auto& [y, text] : expected) {
        ASSERT_EQ(rows.count(y), 1u) << "no number at y " << y / 10.0;
        EXPECT_EQ(rows[y]->string(), text) << y;
    }
    Ref<GameWinFailLayer> kept(screen);
    tap(CGPointMake(289.5f, 33.5f));
    ASSERT_NE(scene->gameLayer(), nullptr) << "the new game is there at once";
    EXPECT_LT(scene->gameLayer()->zOrder(), screen->zOrder()) << "under the screen";
    EXPECT_EQ(screen->parent(), scene->mainContentLayer());
    EXPECT_FALSE(screen->menu()->enabled());
    advance(0.95);
    EXPECT_EQ(screen->parent(), scene->mainContentLayer()) << "still there just before 1.0 s";
    advance(0.1);
    EXPECT_EQ(screen->parent(), nullptr) << "gone after 1.0 s";
    EXPECT_NE(scene->gameLayer(), nullptr);
}

TEST_F(FailScreenTest, WithoutGameCenterTheLeaderboardShowsTheSorryAlertAndTheMenuKeepsWorking) {
    GameWinFailLayer* screen = tapLeaderboardOnSurvivalFail();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].title, "抱歉");
    EXPECT_EQ(alerts->shown[0].message, "无法登陆排行榜");
    EXPECT_EQ(alerts->shown[0].buttons, std::vector<std::string>{"确认"});
    EXPECT_EQ(LeaderboardViewController::presented(), nullptr);
    EXPECT_TRUE(screen->menu()->enabled());
    ASSERT_TRUE(alerts->press(0, 0));
    frame();
    // The screen still answers: the map leaves the level scene.
    tap(CGPointMake(29.75f, 31.5f));
    frame();
    EXPECT_FALSE(screen->menu()->enabled());
    EXPECT_NE(running(), scene);
}

TEST_F(FailScreenTest, WithASignedInPlayerTheLeaderboardViewSwitchesTheMenuOffUntilItCloses) {
    auto gameCenter = std::make_shared<FakeGameCenterBackend>();
    gameCenter->available = true;
    gameCenter->authenticated = true;
    KXGameCenter::setBackend(gameCenter);
    ASSERT_TRUE(KXGameCenter::isGameCenterAvailable());
    GameWinFailLayer* screen = tapLeaderboardOnSurvivalFail();
    ASSERT_NE(screen, nullptr);
    LeaderboardViewController* board = LeaderboardViewController::presented();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->category(), GameScene::kSurvivalLeaderboard);
    EXPECT_EQ(board->leaderboardDelegate(), screen);
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_FALSE(screen->menu()->enabled());
    tap(CGPointMake(289.5f, 33.5f));
    EXPECT_EQ(scene->gameLayer(), nullptr) << "replay does nothing while the board is up";

    board->done();
    EXPECT_EQ(LeaderboardViewController::presented(), nullptr);
    EXPECT_TRUE(screen->menu()->enabled());
    tap(CGPointMake(289.5f, 33.5f));
    EXPECT_NE(scene->gameLayer(), nullptr) << "the menu answers again";

    // Signed out: the alert again.
    gameCenter->authenticated = false;
    advance(1.1);  // the survival screen has gone with its replay; a new one for the next check
    screen = tapLeaderboardOnSurvivalFail();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(LeaderboardViewController::presented(), nullptr);
    EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(FailScreenTest, ABoardAnsweringAfterItsScreenIsGoneReachesNothing) {
    WinFailLayerInfos info = failScreenRecord();
    Ref<LeaderboardViewController> board;
    {
        GameWinFailLayer* screen = GameWinFailLayer::surviveFailLayerWithInfo(info, false);
        ASSERT_NE(screen, nullptr);
        board = LeaderboardViewController::controllerWithCategory(GameScene::kSurvivalLeaderboard, screen);
        board->present();
    }
    pool.drain();
    EXPECT_EQ(board->leaderboardDelegate(), nullptr);
    board->done();  // no screen to tell: the view just goes
    EXPECT_EQ(LeaderboardViewController::presented(), nullptr);
}

// The simple player on the survival fail screen: it answers the leaderboard's alert by its known button at
// once, then takes the replay, which starts a new survival game.
TEST_F(FailScreenTest, TheSimplePlayerAnswersTheSorryAlertAndReplaysTheSurvivalGame) {
    GameWinFailLayer* screen = tapLeaderboardOnSurvivalFail();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(alerts->shown.size(), 1u);
    ASSERT_NE(harness::showingAlert(), nullptr);
    const harness::BotButtonRow* row = harness::botButtonRowForAlertButton("确认");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Confirm);
    EXPECT_EQ(harness::botButtonRowForAlertButton("确定"), nullptr);

    CCTouchInput input(view->view);
    harness::PlayBot bot;
    bot.setSecondsPerFrame(kFrame);
    std::vector<std::string> reports;
    bot.setReporter([&](const std::string& line) { reports.push_back(line); });
    const long answeredAt = botFramesUntil(bot, input, 0, 64, [] { return !harness::showingAlert(); });
    ASSERT_GE(answeredAt, 0) << "the alert was answered";
    EXPECT_LT(answeredAt, 3 * 12) << "well before the bot's patience with unknown pop-ups";
    EXPECT_EQ(bot.popUpsLeft(), 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "answered the alert \"抱歉\": button 0 \"确认\"");
    // Then the replay: a new survival game under the screen.
    botFramesUntil(bot, input, 64, 64 * 3, [&] { return scene->gameLayer() != nullptr; });
    EXPECT_NE(scene->gameLayer(), nullptr);
}
