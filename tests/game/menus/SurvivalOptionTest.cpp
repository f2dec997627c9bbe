// The survival options: the sectors of the circular selector at their limits and its radius, dragging and
// releasing through the real touch path, the tall layout, the choices with their 0.31 s delay, and the
// leaderboard with and without Game Center; and the locked notice's close.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KXGameCenter/GameKit.h"
#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "menu/MainMenuLayer.h"
#include "menu/MenuScene.h"
#include "menu/SurvivalOptionLayer.h"
#include "menus/CCMenu.h"
#include "overlay/UIAlertView.h"
#include "street/StreetScene.h"

namespace {

// A hub that records the survival options' routes instead of leaving.
class SurvivalRecordingHub : public MenuScene {
public:
    // Recorded and then really carried out, because the leaderboard tests check that the hide
    // takes the pop-up off the hub and turns the title menu's touches back on.
    void hideSurvivalOption() override {
        routes.push_back("hide");
        MenuScene::hideSurvivalOption();
    }
    // Not passed on to MenuScene, so the hub stays the running scene and a test can go on using
    // its hub and options pointers after the route.
    void toStreetFromMainLayer() override { routes.push_back("street"); }
    void toSurvivalGame(bool continueSaved) override { routes.push_back(continueSaved ? "continue" : "new"); }
    std::vector<std::string> routes;
};

// An opener of the locked notice that counts its answers.
class LockedNoticeOpener : public CCNode, public PopLayerParent {
public:
    void confirm(NSObject* popup) override {
        ++confirms;
        last = popup;
    }
    int confirms = 0;
    // Kept for comparing addresses; the notice may already have left its parent when a test reads
    // this, so it should not be dereferenced.
    NSObject* last = nullptr;
};

// The same set-up serves both window heights. Since the base depends on the template parameter,
// inherited members have to be reached through this-> here.
template <class Base>
class SurvivalBase : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // A failed ASSERT in Base::SetUp() returns from that function alone, so without this check
        // the set-up would go on with a half-built scene.
        if (this->HasFatalFailure()) return;
        setAlertSink(alerts);
        hub = MenuScene::node<SurvivalRecordingHub>();
        this->start(hub);
        // Created by hand rather than through showSurvivalOption(), so the hub does not hold it as
        // its own pop-up. Tests that expect the hide to remove the layer replace it with one the
        // hub has opened.
        options = SurvivalOptionLayer::node();
        ASSERT_NE(options, nullptr);
        hub->addChild(options);
        hub->mainMenuLayer()->menu()->setTouchEnabled(false);  // as the hub opens it
        this->frame();
        player = std::make_unique<menutest::TouchPlayer>(this->view->view);
    }
    void TearDown() override {
        setAlertSink(nullptr);
        // The backend, the shared instance and the presenter outlive a test, so they are put back
        // here. Otherwise the next test would meet this one's fake, or a presenter whose captured
        // locals are gone.
        KXGameCenter::setBackend(nullptr);
        KXGameCenter::purgeSharedInstance();
        SurvivalOptionLayer::setLeaderboardPresenter(nullptr);
        // The player works on the view, so it is released before the base fixture takes its part
        // down.
        player.reset();
        Base::TearDown();
    }
    // The point at `degrees` from the selector's centre, `r` away.
    CGPoint at(float degrees, float r) const {
        // Angles run counter-clockwise from the positive x axis with y upwards: around the centre
        // (158.5, 243), at(90, 60) is (158.5, 303) and at(0, 50) is (208.5, 243).
        const double a = degrees * M_PI / 180;
        const CGPoint c = options->menuCenter();
        return ccp(static_cast<float>(c.x + r * std::cos(a)), static_cast<float>(c.y + r * std::sin(a)));
    }
    // Scene y grows upwards and window y downwards, hence the flip: on a 480-point window scene y
    // 303 is sent as 177. A single event goes out per call, so a test can look at the selection
    // between press, move and release.
    void touch(menutest::WindowEvent::Type type, CGPoint p) { player->play({{type, p.x, this->windowHeight() - p.y}}); }

    SurvivalRecordingHub* hub = nullptr;
    SurvivalOptionLayer* options = nullptr;
    std::unique_ptr<menutest::TouchPlayer> player;
    std::shared_ptr<RecordingAlertSink> alerts = std::make_shared<RecordingAlertSink>();
};

using SurvivalFixture = SurvivalBase<scenetest::SceneFixture>;
using TallSurvivalFixture = SurvivalBase<scenetest::TallSceneFixture>;

// Turns a button into a word so that a failed comparison prints which choice was hit. A null
// button, as in the gaps and outside the circle, reads "none".
const char* nameOf(SurvivalOptionLayer* o, BubbleMenuItem* b) {
    if (!b) return "none";
    if (b == o->loadGame()) return "continue";
    if (b == o->newGame()) return "new";
    if (b == o->toStreet()) return "street";
    return "other";
}

TEST(SurvivalSectors, TheAngleTableAtItsLimits) {
    using S = SurvivalOptionLayer::Sector;
    struct Case {
        float degrees;
        S want;
    };
    // Limits belong to their sectors: continue is -80 to 30, new game 35 to 150, and street runs
    // from 155 through 180 and -180 to -95. Between them lie two gaps of 5 degrees and one of 15
    // at the bottom. Both 180 and -180 are listed because they are the same direction and must
    // give the same answer.
    const Case cases[] = {
        {-80.01f, S::None}, {-80, S::Continue}, {0, S::Continue}, {30, S::Continue}, {30.01f, S::None},
        {32.5f, S::None},   {34.99f, S::None},  {35, S::NewGame}, {90, S::NewGame},  {150, S::NewGame},
        {150.01f, S::None}, {154.99f, S::None}, {155, S::Street}, {180, S::Street},  {-180, S::Street},
        {-120, S::Street},  {-95, S::Street},   {-94.99f, S::None}, {-90, S::None},  {-85, S::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SurvivalOptionLayer::sectorOfAngle(c.degrees), c.want) << c.degrees;
}

TEST_F(SurvivalFixture, TheButtonUnderAPointFollowsTheSectorsInsideTheCircle) {
    struct Case {
        float degrees, r;
        const char* want;
    };
    const float R = SurvivalOptionLayer::kRadius;
    // These angles stay half a degree or more off the sector limits, because the point goes
    // through cosine and sine and rounding could tip an exact limit either way. The radius is
    // tried 0.01 inside and 0.01 outside the rim.
    const Case cases[] = {
        {0, 50, "continue"},     {29.5f, 60, "continue"}, {-79.5f, 60, "continue"}, {40, 60, "new"},
        {149.5f, 60, "new"},     {32.5f, 60, "none"},     {152.5f, 60, "none"},     {160, 60, "street"},
        {179.9f, 60, "street"},  {-179.9f, 60, "street"}, {-95.5f, 60, "street"},   {-87.5f, 60, "none"},
        {90, R - 0.01f, "new"},  {90, R + 0.01f, "none"}, {0, R - 0.01f, "continue"}, {0, R + 0.01f, "none"},
    };
    // Exact comparison works here because 105.375, 158.5 and 243 have exact binary float values.
    EXPECT_EQ(options->menuR(), 105.375f);
    EXPECT_EQ(options->menuCenter().x, 158.5f);
    EXPECT_EQ(options->menuCenter().y, 243.0f);
    for (const Case& c : cases)
        EXPECT_STREQ(nameOf(options, options->buttonAtPoint(at(c.degrees, c.r))), c.want) << c.degrees << " " << c.r;
}

TEST_F(SurvivalFixture, ReleasingOnAButtonChoosesItAfterTheExit) {
    struct Case {
        float degrees;
        const char* route;
    };
    for (const Case c : {Case{0, "continue"}, Case{90, "new"}, Case{-140, "street"}}) {
        SCOPED_TRACE(c.route);
        // The first round uses the layer from SetUp; later rounds need a new one, since each round
        // ends by removing its own.
        if (!options) {
            options = SurvivalOptionLayer::node();
            hub->addChild(options);
            this->frame();
        }
        hub->routes.clear();
        sounds->clear();
        this->advance(0.8);  // the buttons have come in
        touch(menutest::kDown, at(c.degrees, 60));
        BubbleMenuItem* chosen = options->menuSel();
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->isSelected());
        touch(menutest::kUp, at(c.degrees, 60));
        EXPECT_FALSE(chosen->isSelected());
        EXPECT_TRUE(options->leaving());
        EXPECT_FALSE(options->isTouchEnabled());
        EXPECT_FALSE(options->menu()->isTouchEnabled());
        // The counts run from the clear() above, so they cover the entry, the press and the
        // release together: one of each sound in all.
        EXPECT_EQ(sounds->effectCount("bigmenu.mp3"), 1);
        EXPECT_EQ(sounds->effectCount("bigmenumove.mp3"), 1);
        // The two steps bracket the 0.31 s delay: no route yet at 0.30 s, and exactly one by 0.33
        // s.
        this->advance(0.30);
        EXPECT_TRUE(hub->routes.empty());
        this->advance(0.03);
        EXPECT_EQ(hub->routes, std::vector<std::string>{c.route});
        // The street and game routes are merely recorded, so nothing else takes the layer off.
        // Clearing the pointer makes the next round build a fresh one.
        options->removeFromParentAndCleanup(true);
        options = nullptr;
    }
}

TEST_F(SurvivalFixture, DraggingIntoTheGapAndReleasingThereDoesNothing) {
    touch(menutest::kDown, at(10, 60));
    EXPECT_EQ(options->menuSel(), options->loadGame());
    EXPECT_TRUE(options->loadGame()->isSelected());
    // The selection follows the finger: 32.5 degrees is in the gap between 30 and 35, so the
    // button pressed at 10 degrees is let go.
    touch(menutest::kMove, at(32.5f, 60));
    EXPECT_EQ(options->menuSel(), nullptr);
    EXPECT_FALSE(options->loadGame()->isSelected());
    touch(menutest::kMove, at(40, 60));
    EXPECT_EQ(options->menuSel(), options->newGame());
    touch(menutest::kMove, at(33, 60));
    EXPECT_FALSE(options->newGame()->isSelected());
    touch(menutest::kUp, at(33, 60));
    EXPECT_FALSE(options->leaving());
    // Longer than the 0.31 s delay, so a choice wrongly started by the release would show up as a
    // route.
    this->advance(0.5);
    EXPECT_TRUE(hub->routes.empty());
    EXPECT_TRUE(options->isTouchEnabled());
}

TEST_F(SurvivalFixture, ReleasingOutsideTheCircleDoesNothingEvenAfterStartingOnAButton) {
    const float R = SurvivalOptionLayer::kRadius;
    // Started outside: claimed, nothing selected.
    touch(menutest::kDown, at(0, R + 0.5f));
    EXPECT_EQ(options->menuSel(), nullptr);
    touch(menutest::kUp, at(0, R + 0.5f));
    // Started on a button and dragged out.
    touch(menutest::kDown, at(90, 60));
    EXPECT_EQ(options->menuSel(), options->newGame());
    // Same angle, half a point beyond the rim: the distance alone must drop the selection.
    touch(menutest::kMove, at(90, R + 0.5f));
    EXPECT_EQ(options->menuSel(), nullptr);
    EXPECT_FALSE(options->newGame()->isSelected());
    touch(menutest::kUp, at(90, R + 0.5f));
    this->advance(0.5);
    EXPECT_FALSE(options->leaving());
    EXPECT_TRUE(hub->routes.empty());
}

TEST_F(SurvivalFixture, BackClosesAfterTheExitAndReenablesTheTitleMenu) {
    this->advance(0.8);
    options->backButton()->activate();
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 1);
    this->advance(0.30);
    EXPECT_TRUE(hub->routes.empty());
    this->advance(0.03);
    EXPECT_EQ(hub->routes, std::vector<std::string>{"hide"});
}

TEST_F(SurvivalFixture, WithoutGameCenterTheLeaderboardShowsTheSorryAlertAndCloses) {
    // The hub's pop-up, so that the hide takes it off.
    options->removeFromParentAndCleanup(true);
    options = nullptr;
    // An ofstream does not create missing folders. The stream below is a temporary, so the file is
    // closed and on disk before the hub is asked for the pop-up.
    std::filesystem::create_directories(std::filesystem::path(GameScene::survivalFilePath()).parent_path());
    std::ofstream(GameScene::survivalFilePath()) << "x";
    hub->showSurvivalOption();
    options = hub->survivalOptLayer();
    ASSERT_NE(options, nullptr);
    this->advance(0.8);
    // Without this the test could pass through the other branch, where no alert is shown.
    ASSERT_FALSE(KXGameCenter::isGameCenterAvailable());
    options->leaderboardButton()->activate();
    // Fatal, because the next lines index the first alert. The alert comes up at once, while the
    // closing still waits for its delay.
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].title, "抱歉");
    EXPECT_EQ(alerts->shown[0].message, "无法登陆排行榜");
    EXPECT_EQ(alerts->shown[0].buttons, std::vector<std::string>{"确认"});
    this->advance(0.30);
    EXPECT_EQ(hub->survivalOptLayer(), options);
    this->advance(0.03);
    EXPECT_EQ(hub->routes, std::vector<std::string>{"hide"});
    // After the hide the fixture's options pointer may refer to a released layer, so it must not
    // be used from here on.
    EXPECT_EQ(hub->survivalOptLayer(), nullptr);
    EXPECT_TRUE(hub->mainMenuLayer()->menu()->isTouchEnabled());
    std::filesystem::remove(GameScene::survivalFilePath());
}

TEST_F(SurvivalFixture, WithGameCenterTheLeaderboardViewShowsAndItsCloseClosesThePopUp) {
    auto fake = std::make_shared<FakeGameCenterBackend>();
    fake->available = true;
    fake->authenticated = true;
    KXGameCenter::setBackend(fake);
    // Drops an instance made before the fake was set, so that sharedInstance() starts again with
    // the fake as its backend.
    KXGameCenter::purgeSharedInstance();
    ASSERT_TRUE(KXGameCenter::isGameCenterAvailable());
    ASSERT_TRUE(KXGameCenter::sharedInstance()->isLocalUserAuthenticated());
    std::vector<std::string> shownBoards;
    SurvivalOptionLayer* shownFor = nullptr;
    // Captures this test's locals by reference, so it may run only while the test body does;
    // TearDown removes it.
    SurvivalOptionLayer::setLeaderboardPresenter([&](SurvivalOptionLayer* l, const std::string& category) {
        shownFor = l;
        shownBoards.push_back(category);
    });
    options->removeFromParentAndCleanup(true);
    std::filesystem::create_directories(std::filesystem::path(GameScene::survivalFilePath()).parent_path());
    std::ofstream(GameScene::survivalFilePath()) << "x";
    hub->showSurvivalOption();
    options = hub->survivalOptLayer();
    ASSERT_NE(options, nullptr);
    this->advance(0.8);
    options->leaderboardButton()->activate();
    EXPECT_EQ(shownBoards, std::vector<std::string>{"com.quillaby.iphone.quillabyobel.leaderboard"});
    EXPECT_EQ(shownFor, options);
    EXPECT_TRUE(alerts->shown.empty());
    this->advance(1.0);
    EXPECT_EQ(hub->survivalOptLayer(), options);  // the view is up: nothing closes by itself
    EXPECT_TRUE(hub->routes.empty());
    // The presenter merely records, so no real view exists to report its closing. The hide must
    // follow immediately, without the 0.31 s wait.
    options->leaderboardViewControllerDidFinish();
    EXPECT_EQ(hub->routes, std::vector<std::string>{"hide"});
    EXPECT_EQ(hub->survivalOptLayer(), nullptr);
    EXPECT_TRUE(hub->mainMenuLayer()->menu()->isTouchEnabled());
    std::filesystem::remove(GameScene::survivalFilePath());
}

TEST_F(TallSurvivalFixture, OnATallWindowTheCentreAndTheButtonsStand44PointsHigher) {
    EXPECT_EQ(options->menuCenter().x, 158.5f);
    // 243 + 44, where 44 is half of the 88 points a 568-point window has over a 480-point one.
    EXPECT_EQ(options->menuCenter().y, 287.0f);
    this->advance(2.0);  // the elastic entries have settled
    struct Case {
        BubbleMenuItem* item;
        float x, y;
    };
    const Case cases[] = {{options->leaderboardButton(), 34.25f, 77.5f},
                          {options->backButton(), 289.5f, 77.5f},
                          {options->newGame(), 164, 336.25f},
                          {options->loadGame(), 210.75f, 266.5f},
                          {options->toStreet(), 112.25f, 267.25f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.item->position().x, c.x, 0.01) << c.x;
        EXPECT_NEAR(c.item->position().y, c.y, 0.01) << c.x;
    }
    // Straight below the centre is the gap between street and continue; on the 480 centre it would be 44
    // points higher.
    EXPECT_STREQ(nameOf(options, options->buttonAtPoint(ccp(158.5f, 287 - 100))), "none");
    // 100 right and 20 down is about -11 degrees at a distance of about 102, inside both the
    // continue sector and the 105.375 radius.
    EXPECT_STREQ(nameOf(options, options->buttonAtPoint(ccp(158.5f + 100, 287 - 20))), "continue");
}

TEST_F(SurvivalFixture, TheLockedNoticeClosesAndAnswersItsOpener) {
    LockedNoticeOpener* opener = obelCreate<LockedNoticeOpener>();
    hub->addChild(opener);
    CannotPlaySurvialLayer* notice = CannotPlaySurvialLayer::node();
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->closeButton(), nullptr);
    EXPECT_NEAR(notice->closeButton()->position().x, 275.25f, 0.001);
    EXPECT_NEAR(notice->closeButton()->position().y, 254.5f, 0.001);
    // The opener is set before the notice can be closed, as it is the one that receives confirm().
    notice->setPar(opener);
    opener->addChild(notice);
    notice->closeButton()->activate();
    EXPECT_EQ(opener->confirms, 1);
    EXPECT_EQ(opener->last, notice);
    // The opener's confirm() removes nothing, so the notice has to have left through its own
    // closing.
    EXPECT_EQ(countOf<CannotPlaySurvialLayer>(opener), 0);
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 1);
}

}  // namespace
