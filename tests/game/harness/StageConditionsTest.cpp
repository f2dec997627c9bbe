// The harness's conditions on the stage, in process and at exact frames: a node of a class (and tag) on the
// running scene or the overlay, a notification posted, an alert showing, as --until and as --shot-on; the
// overlay in node-tree dumps and pictures; the stall check at its limit (and its reset by every kind of
// change); the class-name check that warns of a name no class has. Frame n is the n-th call of
// afterFrame: what happens before it (in the director's frame or before) belongs to frame n.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "TempAppHome.h"
#include "app/LevelCounts.h"
#include "harness/Harness.h"
#include "harness/HarnessOptions.h"
#include "harness/NodeTreeDump.h"
#include "harness/StageWatch.h"
#include "map/BigMapDescription.h"
#include "actions/CCActionInstant.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "overlay/UIView.h"
#include "platform/ImageIO.h"
#include "platform/SystemAlert.h"
#include "harness/LaunchOptions.h"
#include "support/NSNotificationCenter.h"

namespace {

// A layer class of the test's own, found by its runtime name.
class StandInOfferLayer : public CCLayer {};

LaunchParse parseStageArgs(std::vector<std::string> args, LaunchOptions& o, std::string* error = nullptr) {
    args.insert(args.begin(), "obel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// A headless view with a plain scene and a harness on the fixed clock of 1/60 s; `run` draws frames, calling
// `during(n)` before frame n is drawn, until the harness stops the run (answers its last frame) or `limit`.
class StageRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        scene = CCScene::node();
        view.frame(scene);
        options.fixedClock = true;
        options.stallSeconds = 0;
    }
    void TearDown() override {
        if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->removeAllChildrenWithCleanup(true);
        platform::setAlertPresenter(nullptr);
    }
    // What the run printed is kept in `printed`.
    long run(long limit, const std::function<void(long)>& during = {}) {
        harness = std::make_unique<harness::Harness>(options, nullptr);
        harness->installSinks();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        long stoppedAt = -1;
        for (long n = 1; n <= limit && stoppedAt < 0; ++n) {
            if (during) during(n);
            view.frame();
            if (!harness->afterFrame(view.view)) stoppedAt = n;
        }
        printed = ::testing::internal::GetCapturedStdout();
        printed += ::testing::internal::GetCapturedStderr();
        return stoppedAt;
    }
    // What the run and its end printed.
    std::string finish() {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        status = harness->finish(view.view);
        harness->uninstallSinks();
        const std::string out = ::testing::internal::GetCapturedStdout();
        return printed + out + ::testing::internal::GetCapturedStderr();
    }
    static harness::Condition condition(const std::string& text) {
        harness::Condition c;
        EXPECT_TRUE(harness::parseCondition(text, c)) << text;
        return c;
    }

    HeadlessView view{320, 480};
    AutoreleasePool pool;
    CCScene* scene = nullptr;
    harness::HarnessOptions options;
    std::unique_ptr<harness::Harness> harness;
    int status = -1;
    std::string printed;
};

}  // namespace

TEST(HarnessStageOptions, NodeNotificationAndAlertConditionsAtTheirLimits) {
    struct Case {
        std::string text;
        bool ok;
        std::string nodeClass;
        bool anyTag;
        int32_t tag;
    };
    const std::vector<Case> cases = {
        {"node=HelpLifeLayer", true, "HelpLifeLayer", true, 0},
        {"node=HelpLifeLayer#3", true, "HelpLifeLayer", false, 3},
        {"node=CCSprite#-1", true, "CCSprite", false, -1},
        {"node=A_1#2147483647", true, "A_1", false, 2147483647},
        {"node=A#-2147483648", true, "A", false, -2147483647 - 1},
        {"node=A#2147483648", false, "", true, 0},
        {"node=A#", false, "", true, 0},
        {"node=A#x", false, "", true, 0},
        {"node=A#1#2", false, "", true, 0},
        {"node=1A", false, "", true, 0},
        {"node=#3", false, "", true, 0},
        {"node=", false, "", true, 0},
        {"node=a::B", false, "", true, 0},
        {"node=Menu Layer", false, "", true, 0},
        {"notification=notification_update_score_bar_display_win", true, "", true, 0},
        {"notification=UIApplicationDidBecomeActiveNotification", true, "", true, 0},
        {"notification=", false, "", true, 0},
        {"notification=a b", false, "", true, 0},
        {"alert", true, "", true, 0},
        {"alert=1", false, "", true, 0},
        {"alerts", false, "", true, 0},
    };
    for (const Case& c : cases) {
        harness::Condition out;
        ASSERT_EQ(harness::parseCondition(c.text, out), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(out.nodeClass, c.nodeClass) << c.text;
        EXPECT_EQ(out.anyTag, c.anyTag) << c.text;
        EXPECT_EQ(out.tag, c.tag) << c.text;
    }
    harness::Condition n;
    ASSERT_TRUE(harness::parseCondition("notification=game.over-1", n));
    EXPECT_EQ(n.kind, harness::Condition::Kind::Notification);
    EXPECT_EQ(n.notification, "game.over-1");
    ASSERT_TRUE(harness::parseCondition("alert", n));
    EXPECT_EQ(n.kind, harness::Condition::Kind::Alert);
    // end: a win or a fail.
    ASSERT_TRUE(harness::parseCondition("end", n));
    EXPECT_EQ(n.kind, harness::Condition::Kind::End);
    EXPECT_TRUE(n.anyEnd);
    ASSERT_TRUE(harness::parseCondition("end=win", n));
    EXPECT_FALSE(n.anyEnd);
    EXPECT_FALSE(harness::parseCondition("end=", n));
    EXPECT_FALSE(harness::parseCondition("ends", n));
}

TEST(HarnessStageOptions, ShotOnTakesEveryStageConditionAndStallTakesSeconds) {
    LaunchOptions o;
    std::string error;
    ASSERT_EQ(parseStageArgs({"--shot-on", "node=HelpLifeLayer:offer.png", "--shot-on", "node=CCSprite#-4:s.png",
                              "--shot-on", "notification=n_x:n.png", "--shot-on", "alert:a.png", "--shot-on",
                              "state=9:c.png", "--until", "node=StandInOfferLayer#2", "--stall", "2.5"},
                             o, &error),
              LaunchParse::Run)
        << error;
    const auto& shots = o.harness.stateShots;
    ASSERT_EQ(shots.size(), 5u);
    using K = harness::Condition::Kind;
    EXPECT_EQ(shots[0].on.kind, K::Node);
    EXPECT_EQ(shots[0].on.nodeClass, "HelpLifeLayer");
    EXPECT_EQ(shots[0].file, "offer.png");
    EXPECT_EQ(shots[1].on.tag, -4);
    EXPECT_EQ(shots[2].on.notification, "n_x");
    EXPECT_EQ(shots[3].on.kind, K::Alert);
    EXPECT_EQ(shots[3].file, "a.png");
    EXPECT_EQ(shots[4].on.kind, K::State);
    EXPECT_EQ(shots[4].state, 9);
    EXPECT_EQ(o.harness.until.kind, K::Node);
    EXPECT_FALSE(o.harness.until.anyTag);
    EXPECT_EQ(o.harness.until.tag, 2);
    EXPECT_DOUBLE_EQ(o.harness.stallSeconds, 2.5);
    LaunchOptions d;
    ASSERT_EQ(parseStageArgs({"--headless"}, d), LaunchParse::Run);
    EXPECT_DOUBLE_EQ(d.harness.stallSeconds, 20);
    LaunchOptions off;
    ASSERT_EQ(parseStageArgs({"--stall", "0"}, off), LaunchParse::Run);
    EXPECT_DOUBLE_EQ(off.harness.stallSeconds, 0);

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--shot-on", "node=HelpLifeLayer"}, {"--shot-on", "node=:a.png"}, {"--shot-on", "alert"},
             {"--shot-on", "alert:"}, {"--shot-on", "end=win:a.png"}, {"--shot-on", "level-frames=3:a.png"},
             {"--until", "node=A#"}, {"--until", "notification="}, {"--stall", "-1"}, {"--stall", "x"},
             {"--stall", "1e3"}, {"--stall"}}) {
        LaunchOptions b;
        std::string e;
        EXPECT_EQ(parseStageArgs(bad, b, &e), LaunchParse::Error) << bad[0] << " " << bad.back();
        EXPECT_FALSE(e.empty()) << bad[0];
    }
}

TEST(HarnessStageOptions, ClassNamesAreLookedUpInTheProgram) {
    EXPECT_TRUE(harness::programHasClass("CCNode"));
    EXPECT_TRUE(harness::programHasClass("GameScene"));
    for (const char* overlay : {"HintLayer", "GuideTopLayer", "ShowPropLayer", "FreshHelp"})
        EXPECT_TRUE(harness::programHasClass(overlay)) << "the level's overlays: " << overlay;
    EXPECT_TRUE(harness::programHasClass("UIAlertView"));
    EXPECT_TRUE(harness::programHasClass("AlertPresenter")) << "a class in a namespace";
    EXPECT_TRUE(harness::programHasClass("StandInOfferLayer")) << "a class of an unnamed namespace";
    EXPECT_FALSE(harness::programHasClass("NoClassGoesByThisNameQz"));
    EXPECT_FALSE(harness::programHasClass("harness")) << "a namespace is no class";
    EXPECT_FALSE(harness::programHasClass("ameScene")) << "the end of a name";
    EXPECT_FALSE(harness::programHasClass("CCNod")) << "the start of a name";
}

// A node added at frame n is seen at frame n: before frame n the condition is not met, at frame n it is.
TEST_F(StageRun, ANodeConditionIsMetInTheFrameTheNodeComes) {
    struct Case {
        const char* until;
        std::function<void(CCScene*)> add;
    };
    const long at = 7;
    const std::vector<Case> cases = {
        {"node=StandInOfferLayer", [](CCScene* s) { s->addChild(obelCreate<StandInOfferLayer>()); }},
        // Deep in the tree, by tag: a node of the class with another tag does not count.
        {"node=StandInOfferLayer#5",
         [](CCScene* s) {
             CCNode* holder = CCNode::node();
             s->addChild(holder);
             holder->addChild(obelCreate<StandInOfferLayer>(), 0, 5);
         }},
        // On the overlay.
        {"node=StandInOfferLayer",
         [](CCScene*) { OverlayRoot::sharedOverlay()->addChild(obelCreate<StandInOfferLayer>()); }},
        {"node=UIView", [](CCScene*) { OverlayRoot::sharedOverlay()->addSubview(UIView::viewWithFrame(CGRectMake(0, 0, 10, 10))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.until);
        scene = CCScene::node();
        view.frame(scene);
        // A node of the class with another tag from the start.
        scene->addChild(obelCreate<StandInOfferLayer>(), 0, 4);
        options.until = condition(c.until);
        if (!options.until.anyTag) {
            EXPECT_EQ(run(at, [&](long n) { if (n == at) c.add(scene); }), at);
        } else {
            scene->removeAllChildrenWithCleanup(true);
            EXPECT_EQ(run(at + 5, [&](long n) { if (n == at) c.add(scene); }), at);
        }
        EXPECT_TRUE(harness->conditionMet());
        EXPECT_EQ(harness->frame(), at);
        finish();
        EXPECT_EQ(status, 0);
        TearDown();
    }
}

// A node the run never shows: the run ends unmet, a failure naming the condition.
TEST_F(StageRun, ANodeThatNeverComesFailsTheRun) {
    options.until = condition("node=StandInOfferLayer#9");
    scene->addChild(obelCreate<StandInOfferLayer>(), 0, 8);
    EXPECT_EQ(run(30), -1);
    const std::string out = finish();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("the run ended before the --until condition (node StandInOfferLayer#9)"), std::string::npos) << out;
}

// A notification posted inside frame n (before the frame's drawing or during it) counts from frame n; one
// of another name never.
TEST_F(StageRun, ANotificationCountsFromTheFrameItWasPostedIn) {
    options.until = condition("notification=stage_test_posted");
    EXPECT_EQ(run(20, [](long n) {
                  NSNotificationCenter::defaultCenter()->postNotificationName("stage_test_other", nullptr);
                  if (n == 11) NSNotificationCenter::defaultCenter()->postNotificationName("stage_test_posted", nullptr);
              }),
              11);
    // Posted from inside the director's frame: an action of the scene steps in the frame it was run before.
    long postedIn = -1;
    EXPECT_EQ(run(20, [&](long n) {
                  if (n != 6) return;
                  scene->runAction(CCCallBlock::actionWithBlock([&] {
                      postedIn = harness->frame() + 1;
                      NSNotificationCenter::defaultCenter()->postNotificationName("stage_test_posted", nullptr);
                  }));
              }),
              6);
    EXPECT_EQ(postedIn, 6);
}

// An alert presented in frame n (recorded, as harness runs keep them) or shown on the overlay.
TEST_F(StageRun, AnAlertCountsFromTheFrameItShows) {
    options.until = condition("alert");
    EXPECT_EQ(run(20, [](long n) {
                  if (n == 9) platform::showAlert({"Title", "Text", "Cancel", {"OK"}, nullptr});
              }),
              9);
    // The platform's alert is drawn on the overlay and stays until answered: answer it before the next run.
    for (UIView* v : OverlayRoot::sharedOverlay()->subviews())
        if (auto* alert = dynamic_cast<UIAlertView*>(v)) alert->dismissWithClickedButtonIndex(0, false);
    ASSERT_FALSE(OverlayRoot::sharedOverlay()->isModalShowing());
    EXPECT_EQ(run(20, [](long n) {
                  if (n == 12) UIAlertView::alertWithTitle("Title", "Text", nullptr, "OK", {})->show();
              }),
              12);
    EXPECT_EQ(run(20), 1) << "the alert still shows";
}

// --shot-on with a node of the overlay: the picture holds the overlay's view, and --dump-tree lists the
// running scene, then the overlay root and what it shows.
TEST_F(StageRun, PicturesAndDumpsHoldTheOverlay) {
    TempAppHome home;
    const std::string shot = home.root() + "/offer.png", tree = home.root() + "/tree.txt";
    options.stateShots.push_back({0, shot, "", condition("node=UIView#31")});
    options.dumps.push_back({0.05, tree});  // frame 4
    options.until = condition("time=0.1");
    CCLayerColor* floor = CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255));
    scene->addChild(floor);
    EXPECT_EQ(run(10, [](long n) {
                  if (n != 3) return;
                  UIView* box = UIView::viewWithFrame(CGRectMake(100, 200, 60, 40));
                  box->setTag(31);
                  box->setBackgroundColor(ccc4(255, 0, 0, 255));
                  OverlayRoot::sharedOverlay()->addSubview(box);
              }),
              7);
    const std::string out = finish();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("frame 3 (0.033s) written to " + shot), std::string::npos) << out;
    platform::Image img;
    std::string error;
    ASSERT_TRUE(platform::readPNG(shot, img, &error)) << error;
    // Inside the view's frame (from the top left) the overlay's red; beside it the scene's blue.
    const uint8_t* inside = img.pixel(130, 220);
    EXPECT_GT(inside[0], 200);
    EXPECT_LT(inside[2], 60);
    const uint8_t* outside = img.pixel(40, 220);
    EXPECT_LT(outside[0], 60);
    EXPECT_GT(outside[2], 200);
    const std::string text = slurp(tree);
    const std::size_t sceneLine = text.find("CCScene tag="), overlayLine = text.find("\nOverlayRoot tag="),
                      viewLine = text.find("\n  UIView tag=31 ");
    EXPECT_EQ(sceneLine, 0u) << text;
    ASSERT_NE(overlayLine, std::string::npos) << text;
    ASSERT_NE(viewLine, std::string::npos) << text;
    EXPECT_LT(text.find("CCLayerColor"), overlayLine) << text;
    EXPECT_LT(overlayLine, viewLine) << text;
}

// The stall check: a stage that stays the same for the stall time fails the run at exactly that frame,
// with what was on screen and the tree; every kind of change starts the time again.
TEST_F(StageRun, AStageThatStaysTheSameForTheStallTimeFailsTheRun) {
    options.stallSeconds = 1;  // 60 frames
    struct Case {
        const char* what;
        long changeAt;  // 0: no change
        std::function<void(CCScene*)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, {}},
        {"a node added", 30, [](CCScene* s) { s->addChild(CCNode::node()); }},
        {"a node removed", 30, [](CCScene* s) { s->removeChildByTag(77, true); }},
        {"the overlay", 30,
         [](CCScene*) { OverlayRoot::sharedOverlay()->addSubview(UIView::viewWithFrame(CGRectMake(0, 0, 5, 5))); }},
        {"another scene", 30, [](CCScene*) { CCDirector::sharedDirector()->replaceScene(CCScene::node()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene = CCScene::node();
        scene->addChild(CCNode::node(), 0, 77);
        view.frame(scene);
        // The signature is first taken at frame 1; unchanged for 60 frames of 1/60 s at frame 61.
        const long expected = c.changeAt ? c.changeAt + 60 : 61;
        EXPECT_EQ(run(200, [&](long n) { if (n == c.changeAt) c.change(scene); }), expected);
        EXPECT_TRUE(harness->stalled());
        const std::string out = finish();
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find("harness: stalled: nothing changed for 1.000s (frames " + std::to_string(expected - 60) +
                           " to " + std::to_string(expected) + "): scene CCScene, state -1, overlay "),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("harness: the stage at frame " + std::to_string(expected) + ":\nCCScene tag="), std::string::npos)
            << out;
        TearDown();
    }
}

TEST_F(StageRun, NoStallCheckWhenOffOrOffTheFixedClockOrWhenTheConditionComesFirst) {
    options.stallSeconds = 0;
    EXPECT_EQ(run(200), -1);
    EXPECT_FALSE(harness->stalled());
    options.stallSeconds = 1;
    options.fixedClock = false;
    EXPECT_EQ(run(200), -1);
    options.fixedClock = true;
    options.until = condition("time=1");  // frame 61, the stall's frame: the condition wins
    EXPECT_EQ(run(200), 61);
    EXPECT_TRUE(harness->conditionMet());
    EXPECT_FALSE(harness->stalled());
    finish();
    EXPECT_EQ(status, 0);
}

// The soak reports a level that stalls and goes on with the next one.
TEST_F(StageRun, TheSoakLeavesAStalledLevelForTheNext) {
    options.soakMinutes = 60;
    options.bot = true;
    options.stallSeconds = 0.5;  // 30 frames
    std::vector<int32_t> levels;
    harness = std::make_unique<harness::Harness>(options, [&](const harness::StartTarget& t) -> CCScene* {
        levels.push_back(t.level);
        return CCScene::node();  // a screen that never changes
    });
    harness->installSinks();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::string error;
    ASSERT_TRUE(harness->afterLaunch(&error)) << error;
    for (long n = 1; n <= 100; ++n) {
        view.frame();
        harness->afterFrame(view.view);
    }
    const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    harness->uninstallSinks();
    // Level 1 from frame 1 (the new scene enters in it), stalled at 31; level 2 from 32 (its first frame, a
    // change), stalled at 62; level 3 from 63, stalled at 93; level 4.
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, 3, 4})) << out;
    EXPECT_EQ(harness->soakStalls(), 3) << out;
    EXPECT_EQ(harness->soakLevels(), 0) << out;
    EXPECT_NE(out.find("harness: soak: level 0-1 stalled\n"), std::string::npos) << out;
    EXPECT_NE(out.find("harness: soak: level 0-3 stalled\n"), std::string::npos) << out;
    EXPECT_FALSE(harness->stalled()) << "a soak is not failed by a stall";
}

// A soak goes round its pack: after the pack's last level it starts again at level 1 and never asks for the
// level after the last (which no bundle holds). Every level stalls here, so each is left for the next.
class SoakRound : public StageRun, public ::testing::WithParamInterface<harness::StartKind> {};

TEST_P(SoakRound, TheSoakGoesFromThePacksLastLevelBackToLevelOne) {
    const bool world = GetParam() == harness::StartKind::World;
    const int32_t pack = world ? bigmap::kPacks - 1 : 3;
    const int32_t last = (world ? bigmap::kLevelsPerPack : kLevelsPerClassicPack) - 1;
    options.soakMinutes = 60;
    options.bot = true;
    options.stallSeconds = 0.5;  // 30 frames
    options.start = {.kind = GetParam(), .pack = pack, .level = 1};
    std::vector<std::pair<int32_t, int32_t>> asked;
    harness = std::make_unique<harness::Harness>(options, [&](const harness::StartTarget& t) -> CCScene* {
        asked.push_back({t.pack, t.level});
        return CCScene::node();  // a screen that never changes
    });
    harness->installSinks();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::string error;
    ASSERT_TRUE(harness->afterLaunch(&error)) << error;
    // Level 1 from frame 1, each next one when the one before stalls, 31 frames later: levels 1 to the last,
    // then 1 and 2 again, the next asked for at frame 31 × (last + 2).
    for (long n = 1; n < 31 * (last + 2); ++n) {
        view.frame();
        harness->afterFrame(view.view);
    }
    const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    harness->uninstallSinks();
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t level = 1; level <= last; ++level) expected.push_back({pack, level});
    expected.push_back({pack, 1});
    expected.push_back({pack, 2});
    EXPECT_EQ(asked, expected) << out;
    const std::string lastStall = "harness: soak: level " + std::to_string(pack) + "-" + std::to_string(last) + " stalled\n";
    EXPECT_NE(out.find(lastStall), std::string::npos) << out;
    EXPECT_EQ(out.find(std::to_string(pack) + "-" + std::to_string(last + 1)), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(ClassicAndWorld, SoakRound,
                         ::testing::Values(harness::StartKind::Classic, harness::StartKind::World));
