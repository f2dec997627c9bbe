// The revive offer on the content bundle, with frames of 1/64 s and taps through the real dispatcher: the
// buttons' first 1.2 s, the countdown from 9 to 0 (where the offer keeps waiting), save-me with revives in
// stock (no purchase), a purchase of three through the store front on the test store channel with the
// application delegate's delivery (the stock counts x0 … x3 in 0.5 s, the answer 2.0 s later), a failed
// purchase (the countdown starts again at 9), the close, the notices after the pop-up, and the level
// scene opening it over a level for both kinds of offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "app/PropInfo.h"
#include "flow/HelpLifeLayer.h"
#include "play/HelpLifeProtocol.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/StoreUnavailablePanel.h"
#include "meta/zozedIAPSales.h"
#include "overlay/UIApplication.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/StoreChannel.h"
#include "program/AppDelegate.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

namespace {

const std::string kReviveProduct7 = "com.quillaby.iphone.quillabyobel7";

// The controller's side of the offer, written down.
class ReviveAnswers : public HelpLifeProtocol {
public:
    void didClickYesWithType(int32_t type) override { heard.push_back("yes " + std::to_string(type)); }
    void didClickNoWithType(int32_t type) override { heard.push_back("no " + std::to_string(type)); }
    std::vector<std::string> heard;
};

class ReviveOffer : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        zozedIAPSales::setCallRecorder([this](const std::string& op, const std::string& arg) {
            if (op == "sale") sales.push_back(arg);
        });
        channel = std::make_shared<platform::TestStoreChannel>();
        channel->setLoggedIn(true, "test-player");
        platform::setStoreChannel(channel);
        app = obelCreate<AppDelegate>();
        UIApplication::sharedApplication()->setDelegate(app.get());
        host = CCScene::node();
        start(host);
        touches = std::make_unique<menutest::TouchPlayer>(view->view);
    }
    void TearDown() override {
        touches.reset();
        zozedIAPSales::setCallRecorder({});
        zozedIAPSales::sharedInstance()->setDelegate(nullptr);
        platform::setStoreChannel(nullptr);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        app.reset();
        SceneFixture::TearDown();
    }

    void setRevives(int32_t n) { save()->propInfo()->setRiseAgainCount(n); }
    int32_t revives() { return save()->propInfo()->riseAgainCount(); }

    // The offer opened over the host scene; the frame it enters in has passed.
    HelpLifeLayer* open(int32_t type = 0) {
        offer = HelpLifeLayer::layerWithType(type);
        offer->setDelegate(&answers);
        host->addChild(offer.get(), 4);
        frame();
        return offer.get();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A tap on a button's middle (window points, y up).
    void tap(CCNode* node) {
        const CGSize s = node->contentSize();
        const CGPoint p = node->convertToWorldSpace(CGPoint(s.width / 2, s.height / 2));
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
    }
    static void post(const char* name, const std::string& product) {
        NSNotificationCenter::defaultCenter()->postNotificationName(name, NSString::stringWithString(product));
    }
    std::string countdown() const { return offer && offer->countDownLabel() ? offer->countDownLabel()->string() : "<none>"; }
    std::string stock() const { return offer && offer->stockLabel() ? offer->stockLabel()->string() : "<none>"; }
    long countdownSounds() const {
        const auto e = sounds->effects();
        return std::count(e.begin(), e.end(), std::string(HelpLifeLayer::kCountDownSound));
    }
    bool shown() const { return offer && offer->parent() == host; }

    // The buttons come on in the frame the 1.2 s have passed: a timer counts from the frame after the one
    // it starts in, so 78 frames of 1/64 s after opening. The countdown's first tick is the frame after.
    static constexpr int kMenuOnFrames = 78;
    // Opened, with `ticks` ticks of the countdown behind it.
    HelpLifeLayer* openCounted(int ticks, int32_t type = 0) {
        HelpLifeLayer* l = open(type);
        frames(kMenuOnFrames - 1 + ticks);
        return l;
    }

    std::shared_ptr<platform::TestStoreChannel> channel;
    Ref<AppDelegate> app;
    CCScene* host = nullptr;
    Ref<HelpLifeLayer> offer;
    ReviveAnswers answers;
    std::vector<std::string> sales;
    std::unique_ptr<menutest::TouchPlayer> touches;
    ScopedEnv noServer{"OBEL_GAME_SERVER", std::nullopt};
};

class TallReviveOffer : public ReviveOffer {
protected:
    float windowHeight() const override { return 568; }
};

}  // namespace

TEST_F(ReviveOffer, TheButtonsAreInertForTheFirstPointTwoSeconds) {
    struct Case {
        const char* button;
        int framesBeforeTap;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"close", kMenuOnFrames - 1, {}},
        {"close", kMenuOnFrames, {"no 0"}},
        {"save-me", kMenuOnFrames - 1, {}},
        {"save-me", kMenuOnFrames, {"yes 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.framesBeforeTap) + " frames");
        setRevives(2);
        answers.heard.clear();
        HelpLifeLayer* l = open();
        frames(c.framesBeforeTap - 1);
        EXPECT_EQ(countdown(), "9") << "the countdown has not started";
        tap(std::string(c.button) == "close" ? l->closeItem() : l->saveMeItem());
        EXPECT_EQ(answers.heard, c.heard);
        EXPECT_EQ(shown(), c.heard.empty());
        if (shown()) offer->removeSelf();
        offer.reset();
    }
}

TEST_F(ReviveOffer, TheCountdownTicksEachSecondToZeroAndTheOfferKeepsWaiting) {
    HelpLifeLayer* l = openCounted(0);
    EXPECT_TRUE(l->menu()->enabled());
    EXPECT_EQ(countdown(), "9");
    EXPECT_EQ(countdownSounds(), 0);
    frame();  // the first tick: 9 − 1/64 shows 8
    EXPECT_EQ(countdown(), "8");
    EXPECT_EQ(countdownSounds(), 1);
    // At exactly 1 s it still reads 8; one tick later 7.
    frames(63);
    EXPECT_EQ(countdown(), "8");
    frame();
    EXPECT_EQ(countdown(), "7");
    EXPECT_EQ(countdownSounds(), 2);
    // At exactly 8 s it reads 1; one tick later 0.
    frames(512 - 65);
    EXPECT_EQ(countdown(), "1");
    frame();
    EXPECT_EQ(countdown(), "0");
    EXPECT_EQ(countdownSounds(), 9) << "one sound for each change, 8 down to 0";
    const float stopped = l->lifeTime();
    frames(5 * 64);
    EXPECT_EQ(countdown(), "0");
    EXPECT_EQ(l->lifeTime(), stopped) << "the countdown stopped";
    EXPECT_EQ(countdownSounds(), 9);
    EXPECT_TRUE(shown()) << "the offer waits for an answer";
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_TRUE(l->menu()->enabled());
}

TEST_F(ReviveOffer, WithRevivesInStockSaveMeAnswersYesAtOnceAndBuysNothing) {
    for (const int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        setRevives(2);
        answers.heard.clear();
        sales.clear();
        sounds->clear();
        HelpLifeLayer* l = openCounted(1, type);
        EXPECT_EQ(stock(), "x2");
        tap(l->saveMeItem());
        EXPECT_EQ(answers.heard, std::vector<std::string>{"yes " + std::to_string(type)});
        EXPECT_TRUE(sales.empty());
        EXPECT_FALSE(shown());
        const auto e = sounds->effects();
        EXPECT_NE(std::find(e.begin(), e.end(), std::string(HelpLifeLayer::kReviveSound)), e.end());
        EXPECT_EQ(revives(), 2) << "the pop-up itself takes none: the controller does";
        offer.reset();
    }
}

TEST_F(ReviveOffer, ABoughtPackCountsTheStockUpAndAnswersYesTwoSecondsLater) {
    setRevives(0);
    channel->payments.push_back({true, 0, 0.25, true});  // answered a quarter of a second after the payment
    HelpLifeLayer* l = openCounted(10, 1);
    tap(l->saveMeItem());
    EXPECT_EQ(sales, std::vector<std::string>{kReviveProduct7});
    EXPECT_TRUE(l->isBuying());
    // While the purchase is open the countdown stands still.
    const float waited = l->lifeTime();
    int framesToDelivery = 0;
    while (revives() == 0 && framesToDelivery < 64) {
        EXPECT_EQ(l->lifeTime(), waited);
        frame();
        ++framesToDelivery;
    }
    ASSERT_EQ(revives(), 3) << "three revives delivered";
    EXPECT_GE(framesToDelivery, 16);
    EXPECT_FALSE(l->isBuying());
    EXPECT_FALSE(l->menu()->enabled()) << "no touch after the purchase";
    tap(l->closeItem());
    EXPECT_TRUE(answers.heard.empty()) << "the close is off too";
    // The stock counts x0, x1, x2, x3 over the count's 0.5 s (32 frames, from the frame after it starts),
    // and the effect plays beside it.
    std::vector<std::string> shownStock{stock()};
    for (int i = 0; i < 32; ++i) {
        frame();
        if (shownStock.back() != stock()) shownStock.push_back(stock());
    }
    EXPECT_EQ(shownStock, (std::vector<std::string>{"x0", "x1", "x2"}));
    frame();
    if (shownStock.back() != stock()) shownStock.push_back(stock());
    EXPECT_EQ(shownStock, (std::vector<std::string>{"x0", "x1", "x2", "x3"}));
    int effects = 0;
    for (NSObject* o : *l->stockLabel()->parent()->children())
        if (dynamic_cast<CCParticleSystemQuad*>(o)) ++effects;
    EXPECT_EQ(effects, 1);
    // The answer 2.0 s (128 frames, from the frame after the delivery) after the delivery.
    frames(128 - 33);
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_TRUE(shown());
    frame();
    EXPECT_EQ(answers.heard, std::vector<std::string>{"yes 1"});
    EXPECT_FALSE(shown());
    EXPECT_EQ(revives(), 3) << "the pop-up itself takes none: the controller does";
    // A replayed delivery notice after the answer reaches nobody.
    post(HelpLifeLayer::kPurchaseNotification, kReviveProduct7);
    frames(3 * 64);
    EXPECT_EQ(answers.heard.size(), 1u);
}

TEST_F(ReviveOffer, APurchaseDeliveredTwiceAnswersYesOnce) {
    // The second notice in the same frame as the first, a frame later, and half a second later: one answer,
    // one count-up, one effect.
    for (int framesBetween : {0, 1, 32}) {
        SCOPED_TRACE(framesBetween);
        setRevives(0);
        answers.heard.clear();
        HelpLifeLayer* l = openCounted(1);
        post(HelpLifeLayer::kPurchaseNotification, kReviveProduct7);
        frames(framesBetween);
        post(HelpLifeLayer::kPurchaseNotification, kReviveProduct7);
        if (framesBetween == 0) {
            int effects = 0;
            for (NSObject* o : *l->stockLabel()->parent()->children())
                if (dynamic_cast<CCParticleSystemQuad*>(o)) ++effects;
            EXPECT_EQ(effects, 1);
        }
        frames(3 * 64);
        EXPECT_EQ(answers.heard, std::vector<std::string>{"yes 0"});
        EXPECT_FALSE(shown());
        offer.reset();
    }
}

TEST_F(ReviveOffer, AFailedPurchaseRestartsTheCountdownAtNine) {
    struct Case {
        const char* when;
        int ticksBefore;
        const char* shownBefore;
    };
    for (const Case c : {Case{"at 6", 3 * 64, "6"}, Case{"after the end", 9 * 64, "0"}}) {
        SCOPED_TRACE(c.when);
        setRevives(0);
        answers.heard.clear();
        channel->payments.push_back({false, 1, 0.25, true});
        HelpLifeLayer* l = openCounted(c.ticksBefore);
        EXPECT_EQ(countdown(), c.shownBefore);
        tap(l->saveMeItem());
        ASSERT_TRUE(l->isBuying());
        for (int i = 0; i < 64 && l->isBuying(); ++i) frame();
        ASSERT_FALSE(l->isBuying()) << "the failure answered";
        EXPECT_EQ(revives(), 0);
        // The countdown starts again at 9 and runs: at most one tick has passed in the failure's frame.
        const float t0 = l->lifeTime();
        EXPECT_LE(t0, 1.0f / 64);
        EXPECT_EQ(countdown(), t0 == 0 ? "9" : "8");
        frames(static_cast<int>((1.0f - t0) * 64));
        EXPECT_EQ(countdown(), "8");
        frame();
        EXPECT_EQ(countdown(), "7");
        EXPECT_TRUE(answers.heard.empty());
        // The player can still close.
        tap(l->closeItem());
        EXPECT_EQ(answers.heard, std::vector<std::string>{"no 0"});
        offer.reset();
    }
}

// A purchase that finds nobody logged in to the store asks the channel to log in and stops there (the
// player buys again). When that login is refused, or its page (the stand-in's "store is not available"
// panel) closes with nobody logged in, the countdown starts again at 9, as after a failed purchase; while
// the panel shows it stands still.
TEST_F(ReviveOffer, TheStoresNotAvailableAnswerRestartsTheCountdownAtNine) {
    struct Case {
        const char* what;
        bool standin;  // the stand-in channel and its panel; else the test channel refusing the login
    };
    for (const Case c : {Case{"the stand-in's panel closed", true}, Case{"the login refused", false}}) {
        SCOPED_TRACE(c.what);
        ScopedEnv defaultChannel("OBEL_STORE_CHANNEL", std::nullopt);
        zozedIAPSales::purgeSharedInstance();
        if (c.standin) {
            platform::setStoreChannel(nullptr);  // the default: the stand-in
        } else {
            channel->setLoggedIn(false);
            channel->loginOutcome = platform::TestStoreChannel::LoginOutcome::Fails;
            platform::setStoreChannel(channel);
        }
        zozedIAPSales::sharedInstance();  // registers the game with the channel (the stand-in's panel)
        setRevives(0);
        answers.heard.clear();
        sales.clear();
        HelpLifeLayer* l = openCounted(3 * 64);
        EXPECT_EQ(countdown(), "6");
        tap(l->saveMeItem());
        EXPECT_EQ(sales, std::vector<std::string>{kReviveProduct7});
        if (c.standin) {
            StoreUnavailablePanel* panel = StoreUnavailablePanel::showing();
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(l->isBuying());
            frames(2 * 64);
            EXPECT_EQ(countdown(), "6") << "the countdown stands still while the panel shows";
            panel->touchBegan(CGPointMake(160, 240));
            panel->touchEnded(CGPointMake(160, 240));
            EXPECT_EQ(StoreUnavailablePanel::showing(), nullptr);
        }
        ASSERT_FALSE(l->isBuying()) << "the answer came";
        EXPECT_EQ(l->lifeTime(), 0.0f);
        EXPECT_EQ(countdown(), "9");
        // It runs again (its first tick comes with the next frames): 8 for a second, then 7.
        for (int i = 0; i < 2 && l->lifeTime() == 0; ++i) frame();
        const float t0 = l->lifeTime();
        ASSERT_GT(t0, 0.0f);
        ASSERT_LE(t0, 1.0f / 64);
        EXPECT_EQ(countdown(), "8");
        frames(static_cast<int>((1.0f - t0) * 64));
        EXPECT_EQ(countdown(), "8");
        frame();
        EXPECT_EQ(countdown(), "7");
        EXPECT_EQ(revives(), 0);
        EXPECT_TRUE(answers.heard.empty());
        // The player can buy again or close.
        tap(l->closeItem());
        EXPECT_EQ(answers.heard, std::vector<std::string>{"no 0"});
        offer.reset();
        zozedIAPSales::purgeSharedInstance();
        platform::setStoreChannel(channel);
    }
}

TEST_F(ReviveOffer, OnlyTheRevivePackAnswersAndTheNoticesStopWithThePopUp) {
    setRevives(0);
    HelpLifeLayer* l = openCounted(1);
    // Another product's delivery, or one without an identifier, changes nothing.
    post(HelpLifeLayer::kPurchaseNotification, "com.quillaby.iphone.quillabyobel8");
    NSNotificationCenter::defaultCenter()->postNotificationName(HelpLifeLayer::kPurchaseNotification, nullptr);
    frames(3 * 64);
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_EQ(stock(), "x0");
    EXPECT_TRUE(l->menu()->enabled());
    // Closed: the pop-up is gone, and later notices reach nothing of it (it is still alive here).
    tap(l->closeItem());
    EXPECT_EQ(answers.heard, std::vector<std::string>{"no 0"});
    ASSERT_FALSE(shown());
    const std::string before = countdown();
    post(HelpLifeLayer::kPurchaseNotification, kReviveProduct7);
    post(HelpLifeLayer::kPurchaseFailedNotification, "");
    frames(4 * 64);
    EXPECT_EQ(answers.heard, std::vector<std::string>{"no 0"});
    EXPECT_EQ(stock(), "x0");
    EXPECT_EQ(countdown(), before);
}

TEST_F(TallReviveOffer, TheOfferStandsFortyFourPointsHigherOnATallWindow) {
    setRevives(1);
    HelpLifeLayer* l = openCounted(1);
    EXPECT_FLOAT_EQ(l->saveMeItem()->position().y, 170 + 44);
    EXPECT_FLOAT_EQ(l->closeItem()->position().y, 347 + 44);
    tap(l->saveMeItem());
    EXPECT_EQ(answers.heard, std::vector<std::string>{"yes 0"});
}

// ---- the offer in the level scene ------------------------------------------------------------------------

namespace {
class ReviveInLevel : public scenetest::SceneFixture {
protected:
    HelpLifeLayer* offerOn(GameScene* s) {
        for (NSObject* o : *s->mainContentLayer()->children())
            if (auto* l = dynamic_cast<HelpLifeLayer*>(o)) return l;
        return nullptr;
    }
};
}  // namespace

TEST_F(ReviveInLevel, BothKindsOfOfferOpenThePopUpOverTheLevelAnsweringTheController) {
    for (const int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        GameScene* s = play(GameScene::sceneWithClassic(0, 1));
        GameLayer* level = s->gameLayer();
        s->doGameHelpLifeWithType(type);
        HelpLifeLayer* l = offerOn(s);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->zOrder(), GameScene::kZHelpLife);
        EXPECT_EQ(l->type(), type);
        EXPECT_EQ(l->delegate(), static_cast<HelpLifeProtocol*>(level));
    }
}

TEST_F(ReviveInLevel, AStockedReviveSavesTheLevelAndTheCloseRollsTheChainIn) {
    struct Case {
        bool saveMe;
        int32_t stateAfter;
        int32_t revivesAfter;
    };
    for (const Case c : {Case{true, GameLayer::kStatePlay, 1}, Case{false, GameLayer::kStateFailRoll, 2}}) {
        SCOPED_TRACE(c.saveMe);
        save()->propInfo()->setRiseAgainCount(2);
        GameScene* s = play(GameScene::sceneWithClassic(0, 1));
        GameLayer* level = s->gameLayer();
        level->startLightFinish();
        level->gameState = GameLayer::kStatePlay;
        level->huKouTuoXian();
        EXPECT_EQ(level->gameState, GameLayer::kStateHelpLife);
        HelpLifeLayer* l = offerOn(s);
        ASSERT_NE(l, nullptr);
        // The offer waits: frames pass and the level stays in the offer.
        advance(2.0);
        EXPECT_EQ(level->gameState, GameLayer::kStateHelpLife);
        menutest::TouchPlayer touch(view->view);
        CCNode* button = c.saveMe ? l->saveMeItem() : l->closeItem();
        const CGSize size = button->contentSize();
        const CGPoint p = button->convertToWorldSpace(CGPoint(size.width / 2, size.height / 2));
        touch.play(menutest::tap(p.x, 480 - p.y));
        frame();
        EXPECT_EQ(offerOn(s), nullptr);
        EXPECT_EQ(level->gameState, c.stateAfter);
        EXPECT_EQ(save()->propInfo()->riseAgainCount(), c.revivesAfter);
    }
}
