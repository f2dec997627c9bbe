// The lives pop-up and the lives counter on the content bundle, with the wall clock and the frame clock
// stepped together (a fixed date; frames of 1/64 s): what each lives state shows, buying one life for 99
// gold at the price's edges, the store products, the reminder switch, the refresh timers (the pop-up's own
// and the counter's), the close, and the places of the pieces on the 480- and 568-point windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ArchivePictures.h"
#include "MenuTouches.h"
#include "ClockedHost.h"
#include "SceneFixture.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/LifeInfo.h"
#include "app/MorvantSettingEngine.h"
#include "app/PropInfo.h"
#include "labels/CCLabelBMFont.h"
#include "math/CGGeometry.h"
#include "menu/CountDownLayer.h"
#include "menu/LifeLayer.h"
#include "menus/CCMenuItem.h"
#include "meta/zozedIAPSales.h"
#include "particles/CCParticleSystem.h"
#include "platform/WallClock.h"
#include "support/NSDate.h"
#include "platform/StoreChannel.h"

namespace {

using livestest::kFrame;

class LivesFixture : public livestest::ClockedHost {
protected:
    void SetUp() override {
        ClockedHost::SetUp();
        zozedIAPSales::setCallRecorder([this](const std::string& op, const std::string& arg) { storeCalls.push_back(op + " " + arg); });
    }
    void TearDown() override {
        zozedIAPSales::setCallRecorder({});
        zozedIAPSales::sharedInstance()->setDelegate(nullptr);
        ClockedHost::TearDown();
    }

    LifeInfo* lives() { return save()->propInfo()->lifeInfo(); }
    void setGold(int32_t gold) { save()->setTotalGoldCount(gold); }



    LifeLayer* openOwn() {
        LifeLayer* l = LifeLayer::layerWithIsRunUpdate(true);
        host->addChild(l, 100);
        step(1);
        return l;
    }
    CountDownLayer* openCounter() {
        CountDownLayer* c = CountDownLayer::node();
        host->addChild(c);
        step(1);
        return c;
    }
    std::vector<std::string> storeCalls;
};

class LivesTallFixture : public LivesFixture {
protected:
    float windowHeight() const override { return 568; }
};

// ---- what each lives state shows ------------------------------------------------------------------------

TEST_F(LivesFixture, TheBuyButtonsGiveWayToTheNoteAboveFourLivesOrDuringAnUnlimitedPeriod) {
    struct Case {
        int32_t count;
        bool unlimited;
        bool note;
        const char* value;
        const char* time;
    };
    const Case cases[] = {
        {3, false, false, "3", "10:00"}, {4, false, false, "4", "10:00"}, {5, false, true, "5", "-- : --"},
        // A sixth life bought with gold is kept: above the ceiling the note shows as well.
        {6, false, true, "6", "-- : --"}, {2, true, true, "", "2:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        setLives(c.count, c.unlimited);
        LifeLayer* l = openOwn();
        EXPECT_EQ(shown(l->menu()), !c.note);
        EXPECT_EQ(shown(l->menu2()), c.note);
        EXPECT_EQ(shown(l->helpSprite()), c.note);
        EXPECT_EQ(shown(l->vip()), c.unlimited);
        EXPECT_EQ(text(l->labelValue()), c.value);
        EXPECT_EQ(text(l->labelTime()), c.time);
        l->removeFromParentAndCleanup(true);
    }
}

// The buy buttons or the note from the pop-up's first frame to its first refresh and after it, at four and at
// exactly five lives, on each road that opens it: its own timer, no timer (as the status bar opens it) and
// the counter's heart (the counter refreshes it only every 0.3 s, so its build must already be right).
TEST_F(LivesFixture, AtFiveLivesTheNoteShowsFromThePopUpsFirstFrameWhoeverOpensIt) {
    enum class Opener { OwnTimer, NoTimer, Counter };
    struct Case {
        const char* name;
        Opener opener;
        int32_t count;
    };
    const Case cases[] = {
        {"own timer, 4", Opener::OwnTimer, 4}, {"own timer, 5", Opener::OwnTimer, 5},
        {"no timer, 4", Opener::NoTimer, 4},   {"no timer, 5", Opener::NoTimer, 5},
        {"counter, 4", Opener::Counter, 4},    {"counter, 5", Opener::Counter, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLives(c.count);
        const bool note = c.count == 5;
        CountDownLayer* counter = nullptr;
        LifeLayer* l = nullptr;
        if (c.opener == Opener::Counter) {
            counter = openCounter();
            step(10);  // the counter's refresh is a third of its way on
            tapNode(counter->itemTaoXin());
            l = counter->openLifeLayer();
        } else {
            l = LifeLayer::layerWithIsRunUpdate(c.opener == Opener::OwnTimer);
            host->addChild(l, 100);
        }
        ASSERT_NE(l, nullptr);
        // Every frame up to and past the first refresh shows the same.
        for (int f = 0; f <= 24; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(shown(l->menu()), !note);
            EXPECT_EQ(shown(l->menu2()), note);
            EXPECT_EQ(shown(l->helpSprite()), note);
            EXPECT_EQ(text(l->labelValue()), std::to_string(c.count));
            step(1);
        }
        if (counter) counter->removeFromParentAndCleanup(true);
        else l->removeFromParentAndCleanup(true);
    }
}

TEST_F(LivesFixture, TheEndOfAnUnlimitedPeriodBringsTheBuyButtonsBackAtTheNextRefresh) {
    setLives(3, true);
    LifeLayer* l = openOwn();
    ASSERT_TRUE(shown(l->vip()));
    // In the last second the period still runs.
    clock.advance(LifeInfo::kUnlimitedSeconds - 1 - kFrame);
    stepSeconds(0.5);
    EXPECT_TRUE(shown(l->vip()));
    EXPECT_EQ(text(l->labelTime()), "0:00:01");
    EXPECT_FALSE(shown(l->menu()));
    stepSeconds(1);
    EXPECT_FALSE(shown(l->vip()));
    EXPECT_TRUE(shown(l->menu()));
    EXPECT_FALSE(shown(l->menu2()));
    EXPECT_FALSE(shown(l->helpSprite()));
    EXPECT_EQ(text(l->labelValue()), "3");
}

// ---- buying one life for 99 gold ------------------------------------------------------------------------

TEST_F(LivesFixture, OneLifeCostsNinetyNineGoldAndNothingHappensWithLess) {
    struct Case {
        int32_t gold;
        bool bought;
    };
    for (const Case c : {Case{98, false}, Case{99, true}, Case{100, true}}) {
        SCOPED_TRACE(c.gold);
        AutoreleasePool round;  // each pop-up goes (and stops listening) before the next round
        setLives(4);
        setGold(c.gold);
        sounds->clear();
        LifeLayer* l = openOwn();
        const int particles = countOf<CCParticleSystem>(l->panel());
        tapNode(l->buyOneItem());
        EXPECT_EQ(lives()->value(), c.bought ? 5 : 4);
        EXPECT_EQ(save()->totalGoldCount(), c.bought ? c.gold - 99 : c.gold);
        EXPECT_EQ(sounds->effectCount("menuClick1.mp3"), 1);
        EXPECT_EQ(sounds->effectCount(LifeLayer::kPurchaseSound), c.bought ? 1 : 0);
        EXPECT_EQ(countOf<CCParticleSystem>(l->panel()), particles + (c.bought ? 1 : 0));
        stepSeconds(1.1);
        EXPECT_EQ(text(l->labelGold()), std::to_string(save()->totalGoldCount()));
        l->removeFromParentAndCleanup(true);
    }
}

TEST_F(LivesFixture, BuyingTheFifthLifeCountsTheGoldDownAndTheNextRefreshShowsTheNote) {
    setLives(4);
    setGold(99);
    LifeLayer* l = openOwn();  // the timer's first frame: it counts from the next one
    EXPECT_EQ(text(l->labelGold()), "99");
    // Half-way between two refreshes (20 frames apart), so the purchase and the refresh are apart.
    step(10);
    sounds->clear();
    tapNode(l->buyOneItem());
    EXPECT_EQ(lives()->value(), 5);
    EXPECT_EQ(save()->totalGoldCount(), 0);
    // The effect plays on the heart's point at once; the labels wait for the refresh.
    EXPECT_EQ(sounds->effectCount("vip_1.mp3"), 1);
    CCParticleSystem* fx = nullptr;
    for (NSObject* o : *l->panel()->children())
        if (auto* p = dynamic_cast<CCParticleSystem*>(o)) fx = p;
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->zOrder(), 100);
    EXPECT_TRUE(CGPointEqualToPoint(fx->position(), l->panelPoint(159.5f, 300)));
    step(9);
    EXPECT_TRUE(shown(l->menu()));
    EXPECT_EQ(text(l->labelValue()), "4");
    step(1);  // the next refresh
    EXPECT_FALSE(shown(l->menu()));
    EXPECT_TRUE(shown(l->helpSprite()));
    EXPECT_EQ(text(l->labelValue()), "5");
    EXPECT_EQ(text(l->labelTime()), "-- : --");
    // The gold label counts 99 → 0 in one second (its first frame starts it), without the counting tick.
    step(22);  // 31/64 s into the count
    const int half = std::stoi(text(l->labelGold()));
    EXPECT_GT(half, 40);
    EXPECT_LT(half, 60);
    step(32);  // 63/64 s in
    EXPECT_EQ(text(l->labelGold()), "1");
    step(1);
    EXPECT_EQ(text(l->labelGold()), "0");
    EXPECT_EQ(sounds->effectCount("winfaillabelCounter.mp3"), 0);
}

// ---- the store, the switch, the close ---------------------------------------------------------------------

TEST_F(LivesFixture, FiveLivesAndUnlimitedLivesGoToTheStoreFrontAndGrantNothingThemselves) {
    setLives(2);
    setGold(5000);
    LifeLayer* l = openOwn();
    tapNode(l->buyFiveItem());
    tapNode(l->buyUnlimitedItem());
    ASSERT_GE(storeCalls.size(), 4u);
    EXPECT_EQ(storeCalls[0].rfind("setDelegate", 0), 0u);
    EXPECT_EQ(storeCalls[1], "sale com.quillaby.iphone.quillabyobel5");
    EXPECT_EQ(storeCalls[2].rfind("setDelegate", 0), 0u);
    EXPECT_EQ(storeCalls[3], "sale com.quillaby.iphone.quillabyobel6");
    EXPECT_EQ(lives()->value(), 2);
    EXPECT_FALSE(lives()->isUnlimited());
    EXPECT_EQ(save()->totalGoldCount(), 5000);
    EXPECT_EQ(sounds->effectCount("menuClick1.mp3"), 2);
}

TEST_F(LivesFixture, TheGoodsOfTheStoreArriveThroughTheNotificationAndShowAtTheNextRefresh) {
    setLives(1);
    LifeLayer* l = openOwn();
    step(5);
    GameDataManager::singleton()->addFiveLife();
    EXPECT_EQ(sounds->effectCount("vip_1.mp3"), 1);
    EXPECT_EQ(text(l->labelValue()), "1");
    step(15);
    EXPECT_EQ(text(l->labelValue()), "6");
    EXPECT_TRUE(shown(l->helpSprite()));
}

TEST_F(LivesFixture, TheReminderSwitchShowsTheStoredStateFirstAndEachTapFlipsIt) {
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        MorvantSettingEngine::sharedEngine()->setBOOL(stored, "is_Full_Push");
        LifeLayer* l = openOwn();
        CCMenuItemToggle* t = l->pushToggle();
        ASSERT_NE(t, nullptr);
        auto showsPicture = [](CCMenuItem* item, const char* file) {
            auto* s = dynamic_cast<CCMenuItemSprite*>(item);
            return s && archivepictures::shows(s->normalImage(), file);
        };
        EXPECT_TRUE(showsPicture(t->selectedItem(), stored ? "ON.png" : "off.png"));
        tapNode(t);
        EXPECT_EQ(MorvantSettingEngine::sharedEngine()->getisFullPush(), !stored);
        EXPECT_TRUE(showsPicture(t->selectedItem(), stored ? "off.png" : "ON.png"));
        tapNode(t);
        EXPECT_EQ(MorvantSettingEngine::sharedEngine()->getisFullPush(), stored);
        l->removeFromParentAndCleanup(true);
    }
}

TEST_F(LivesFixture, TheCloseReplaysTheExitOnThePanelAndThePopUpLeavesWhenItEnds) {
    setLives(5);
    LifeLayer* keep = openOwn();
    Ref<LifeLayer> l(keep);
    sounds->clear();
    const float panelScale = l->panel()->scale();
    tapNode(l->closeItem());
    EXPECT_EQ(sounds->effectCount("menuClick1.mp3"), 1);
    Ref<AeAnimation> exit = AeAnimation::animationWithJsonFile(aeAnimationPath(LifeLayer::kExitFile));
    ASSERT_GT(exit->endPoint(), 0.1f);
    stepSeconds(0.1);
    EXPECT_EQ(l->parent(), host);
    EXPECT_NE(l->panel()->scale(), panelScale);  // the exit moves the entry's panel
    stepSeconds(exit->endPoint() + 0.1);
    EXPECT_EQ(l->parent(), nullptr);
}

// The sound tracks of the entry and of the heart: the panel's pop as it opens, the heart's beat as the heart
// lands, each once; the close replays the exit on the panel's nodes, which plays no sound track, so the close
// is heard as its button alone.
TEST_F(LivesFixture, OpeningSoundsThePanelsPopAndTheHeartsBeatOnce) {
    setLives(3);
    sounds->clear();
    LifeLayer* keep = openOwn();
    Ref<LifeLayer> l(keep);
    EXPECT_EQ(sounds->effectCount("heartbeat.mp3"), 0) << "the beat waits for the heart to land";
    stepSeconds(0.5);
    EXPECT_EQ(sounds->effectCount("startpopup.mp3"), 1);
    EXPECT_EQ(sounds->effectCount("heartbeat.mp3"), 1);
    stepSeconds(2);
    EXPECT_EQ(sounds->effectCount("startpopup.mp3"), 1);
    EXPECT_EQ(sounds->effectCount("heartbeat.mp3"), 1);
    sounds->clear();
    tapNode(l->closeItem());
    stepSeconds(1);
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"menuClick1.mp3"});
}

TEST_F(LivesFixture, APopUpOpenedBoughtFromAndClosedLeavesNoObjectBehind) {
    setLives(3);
    setGold(1000);
    CountDownLayer* c = openCounter();
    auto round = [&] {
        AutoreleasePool calls;
        c->addLifeLayer();
        step(40);
        LifeLayer* l = c->openLifeLayer();
        ASSERT_NE(l, nullptr);
        tapNode(l->buyOneItem());
        step(10);
        tapNode(l->closeItem());
        stepSeconds(1.5);
        EXPECT_EQ(c->openLifeLayer(), nullptr);
    };
    // The first rounds fill the caches (pictures, the effect's file, fonts) and bring the lives to the
    // ceiling, where the record keeps no refill clock; from then on a round is the same every time.
    round();
    round();
    const long before = NSObject::liveObjectCount();
    round();
    step(2);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

TEST_F(LivesFixture, TheAskFriendsButtonsAreMadeButOfferedNowhere) {
    LifeLayer* l = openOwn();
    for (int which : {0, 1}) {
        BubbleMenuItem* ask = l->askFriendItem(which);
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->parent(), nullptr);
        sounds->clear();
        ask->activate();
        EXPECT_EQ(sounds->effectCount("menuClick1.mp3"), 1);
    }
}

// ---- the timers -------------------------------------------------------------------------------------------

TEST_F(LivesFixture, APopUpBuiltWithYesRefreshesItselfEveryThreeTenthsOfASecondAndOneBuiltWithNoNever) {
    for (bool own : {true, false}) {
        SCOPED_TRACE(own);
        setLives(4);
        LifeLayer* l = LifeLayer::layerWithIsRunUpdate(own);
        host->addChild(l);
        EXPECT_EQ(l->isRunUpdate(), own);
        EXPECT_EQ(text(l->labelValue()), "4");  // the one refresh of the build
        step(1);  // the timer's first frame only starts it
        lives()->setValue(5);
        step(19);  // 0.3 s is 19.2 frames: not yet
        EXPECT_EQ(text(l->labelValue()), "4");
        step(1);
        EXPECT_EQ(text(l->labelValue()), own ? "5" : "4");
        stepSeconds(2);
        EXPECT_EQ(text(l->labelValue()), own ? "5" : "4");
        EXPECT_EQ(shown(l->helpSprite()), own);
        l->removeFromParentAndCleanup(true);
    }
}

TEST_F(LivesFixture, TheCounterOpensThePopUpWithoutItsTimerAndRefreshesItWithinThreeTenthsOfASecond) {
    setLives(4);
    setGold(99);
    CountDownLayer* c = openCounter();
    EXPECT_EQ(c->openLifeLayer(), nullptr);
    c->addLifeLayer();
    LifeLayer* l = c->openLifeLayer();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->tag(), 1856);
    EXPECT_EQ(l->zOrder(), 10);
    EXPECT_FALSE(l->isRunUpdate());
    step(3);
    tapNode(l->buyOneItem());
    EXPECT_EQ(lives()->value(), 5);
    EXPECT_EQ(text(l->labelValue()), "4");
    int frames = 0;
    while (text(l->labelValue()) == "4" && frames < 64) step(1), ++frames;
    EXPECT_LE(frames * kFrame, 0.3 + kFrame);
    EXPECT_EQ(text(l->labelValue()), "5");
    EXPECT_EQ(text(l->labelTime()), "-- : --");
    EXPECT_FALSE(shown(l->menu()));
    EXPECT_TRUE(shown(l->menu2()));
    EXPECT_TRUE(shown(l->helpSprite()));
    EXPECT_EQ(text(c->labelValue()), "5");
    EXPECT_EQ(text(c->labelTime()), "-- : --");
    // Its labels follow the countdown that only the counter refreshes: a life lost starts the clock.
    GameDataManager::singleton()->minusLife();
    stepSeconds(0.4);
    EXPECT_EQ(text(l->labelTime()), "10:00");
    stepSeconds(2);
    EXPECT_EQ(text(l->labelTime()), "09:58");
    EXPECT_EQ(text(c->labelTime()), "09:58");
    EXPECT_TRUE(shown(l->menu()));
    EXPECT_FALSE(shown(l->helpSprite()));
}

TEST_F(LivesFixture, TheCounterRefreshesItselfAndItsPopUpEveryThreeTenthsOfASecond) {
    setLives(5);
    CountDownLayer* c = openCounter();  // the timer's first frame only starts it
    c->addLifeLayer();
    LifeLayer* l = c->openLifeLayer();
    ASSERT_NE(l, nullptr);
    for (int32_t value : {4, 2}) {
        SCOPED_TRACE(value);
        const std::string before = text(c->labelValue());
        lives()->setValue(value);
        step(19);  // 0.3 s is 19.2 frames: not yet
        EXPECT_EQ(text(c->labelValue()), before);
        EXPECT_EQ(text(l->labelValue()), before);
        step(1);
        EXPECT_EQ(text(c->labelValue()), std::to_string(value));
        EXPECT_EQ(text(l->labelValue()), std::to_string(value));
    }
}

TEST_F(LivesFixture, TheCounterShowsTheBadgeDuringAnUnlimitedPeriodOnItselfAndOnThePopUp) {
    setLives(0, true);
    CountDownLayer* c = openCounter();
    c->addLifeLayer();
    LifeLayer* l = c->openLifeLayer();
    stepSeconds(0.4);
    EXPECT_TRUE(shown(c->spriteVip()));
    EXPECT_TRUE(shown(l->vip()));
    EXPECT_EQ(text(c->labelValue()), "");
    EXPECT_EQ(text(l->labelValue()), "");
    EXPECT_FALSE(shown(l->menu()));
}

TEST_F(LivesFixture, FullLivesReadAsDashesOnTheCounter) {
    setLives(5);
    CountDownLayer* c = openCounter();
    EXPECT_EQ(text(c->labelTime()), "-- : --");
    EXPECT_EQ(text(c->labelValue()), "5");
    EXPECT_FALSE(shown(c->spriteVip()));
}

TEST(LivesCounterText, ALeadingZeroBelowTen) {
    const std::pair<int, const char*> cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {12, "12"}};
    for (const auto& [n, s] : cases) EXPECT_EQ(CountDownLayer::changeStringIfGreaterThan10(n), s) << n;
}

// ---- places -----------------------------------------------------------------------------------------------

void expectPoint(CGPoint got, float x, float y, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-3) << what;
    EXPECT_NEAR(got.y, y, 1e-3) << what;
}

void expectPanelPlaces(LifeLayer* l, float screenLift) {
    const CGSize p = l->panel()->contentSize();
    ASSERT_GT(p.width, 0);
    // The panel's centre stands for (160.25, 222.5) of the layout.
    expectPoint(l->panel()->position(), 160.25f, 222.5f + screenLift, "panel");
    expectPoint(l->panelPoint(160.25f, 222.5f), p.width / 2, p.height / 2, "the centre");
    expectPoint(l->closeItem()->position(), p.width / 2 + 131.75f, p.height / 2 + 133.5f, "close");
    expectPoint(l->pushToggle()->position(), p.width / 2 + 89.0f, p.height / 2 + 52.0f, "switch");
    expectPoint(l->buyOneItem()->position(), p.width / 2 + 0.25f, p.height / 2 - 17.25f, "one life");
    expectPoint(l->buyFiveItem()->position(), p.width / 2 + 0.25f, p.height / 2 - 53.5f, "five lives");
    expectPoint(l->buyUnlimitedItem()->position(), p.width / 2 + 0.25f, p.height / 2 - 89.75f, "unlimited");
    expectPoint(l->helpSprite()->position(), p.width / 2 + 1.0f, p.height / 2 - 34.25f, "note");
    expectPoint(l->labelTime()->position(), p.width / 2 - 85.25f, p.height / 2 + 49.25f, "countdown");
    expectPoint(l->labelGold()->position(), p.width / 2 - 30.25f, p.height / 2 - 157.5f, "gold");
    EXPECT_FLOAT_EQ(l->labelGold()->anchorPoint().x, 0);
    // The heart's animation layer lies where the screen's origin falls on the panel, so the heart
    // stands at its screen point.
    ASSERT_NE(l->heartAnimation(), nullptr);
    expectPoint(l->heartAnimation()->layer()->position(), p.width / 2 - 160.25f, p.height / 2 - 222.5f - screenLift,
                "heart layer");
    EXPECT_EQ(l->heartAnimation()->layer()->zOrder(), 10);
    const CGPoint heartOnPanel = l->panel()->convertToNodeSpace(l->heart()->convertToWorldSpace(CGPointZero));
    const CGSize h = l->heart()->contentSize();
    expectPoint(CGPoint(heartOnPanel.x + h.width / 2, heartOnPanel.y + h.height / 2), p.width / 2 - 0.75f,
                p.height / 2 + 77.5f, "heart");
    expectPoint(l->labelValue()->position(), 0.45f * h.width, 0.5f * h.height, "count");
    EXPECT_FLOAT_EQ(l->labelValue()->scale(), 1.5f);
    expectPoint(l->vip()->position(), 0.47f * h.width, 0.6f * h.height, "badge");
}

TEST_F(LivesFixture, ThePanelsPiecesStandAtTheirScreenPointsOnThe480PointWindow) {
    LifeLayer* l = openOwn();
    stepSeconds(1);  // the entry has ended
    expectPanelPlaces(l, 0);
}

TEST_F(LivesTallFixture, ThePanelsPiecesKeepTheirPanelPlacesOnThe568PointWindow) {
    LifeLayer* l = openOwn();
    stepSeconds(1);
    expectPanelPlaces(l, 44);
}

TEST_F(LivesFixture, TheCounterStandsInTheTopLeftCorner) {
    CountDownLayer* c = openCounter();
    expectPoint(c->itemTaoXin()->position(), 29.2f, 394, "heart");
    expectPoint(c->labelTime()->position(), 28.5f, 413, "countdown");
    EXPECT_FLOAT_EQ(c->labelTime()->scale(), 0.5f);
    const CGSize h = c->itemTaoXin()->contentSize();
    expectPoint(c->labelValue()->position(), 0.4f * h.width, 0.6f * h.height, "count");
    expectPoint(c->spriteVip()->position(), 0.47f * h.width, 0.6f * h.height, "badge");
    EXPECT_FLOAT_EQ(c->spriteVip()->scale(), 0.5f);
}

TEST_F(LivesTallFixture, TheCounterIsFortyFourPointsHigherOnATallWindow) {
    CountDownLayer* c = openCounter();
    expectPoint(c->itemTaoXin()->position(), 29.2f, 438, "heart");
    expectPoint(c->labelTime()->position(), 28.5f, 457, "countdown");
}

TEST_F(LivesFixture, TappingTheCountersHeartOpensThePopUpAndItsVeilKeepsTheHeartFromASecondOne) {
    CountDownLayer* c = openCounter();
    tapNode(c->itemTaoXin());
    ASSERT_NE(c->openLifeLayer(), nullptr);
    step(2);
    tapNode(c->itemTaoXin());
    EXPECT_EQ(countWithTag(c, LifeLayer::kOpenedTag), 1);
}

}  // namespace
