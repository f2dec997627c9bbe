// The gold shop on the content kit's bundle, with the fixed frame clock and touches through the real
// dispatcher: buying records the pack and hands it to the store front, a delivery counts the gold display up
// in one second, closing returns by `backTo` after 0.7 s, and the entrance rolls and digs as laid out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXStatistics/KXStatisticsEngine.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenu.h"
#include "director/CCTouchInput.h"
#include "harness/BotButtons.h"
#include "harness/PlayBot.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "meta/IapLayer.h"
#include "meta/zozedIAPSales.h"
#include "overlay/UIApplication.h"
#include "platform/Analytics.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "platform/StoreChannel.h"

namespace goldshoptest {

// Stands in for the application delegate: the shop makes it the store front's delegate.
class ShopAppDelegate : public NSObject, public UIApplicationDelegate, public zozedIAPSalesDelegate {};

// An opener that logs what the shop tells it, and whether the shop was still its child then.
class LoggingOpener : public CCLayer, public IapLayerOpener {
public:
    void backFromIpaTo(int32_t backTo) override { heard.push_back("backFromIpaTo " + std::to_string(backTo) + held()); }
    void backFromIapLayer() override { heard.push_back("backFromIapLayer" + held()); }
    std::string held() const { return shop && shop->parent() == this ? " (shop still here)" : " (shop gone)"; }
    std::vector<std::string> heard;
    IapLayer* shop = nullptr;
};

std::string productId(int n) { return std::string(IapLayer::kProductPrefix) + std::to_string(n); }

class GoldShop : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        LoadingScene::loadSheet("spack1");
        analytics = std::make_shared<platform::RecordingAnalyticsSink>();
        platform::Analytics::setSink(analytics);
        KXStatisticsEngine::sharedInstance()->start("shop");
        analytics->events.clear();
        appDelegate = obelCreate<ShopAppDelegate>();
        UIApplication::sharedApplication()->setDelegate(appDelegate.get());
        zozedIAPSales::setCallRecorder([this](const std::string& op, const std::string& arg) { frontCalls.emplace_back(op, arg); });
        // A store channel that never answers a login: a purchase ends at the login, and no panel of the
        // stand-in covers the screen for the next tap.
        auto channel = std::make_shared<platform::TestStoreChannel>();
        channel->loginOutcome = platform::TestStoreChannel::LoginOutcome::NoAnswer;
        platform::setStoreChannel(channel);
        opener = obelCreate<LoggingOpener>();
        touches = std::make_unique<menutest::TouchPlayer>(view->view);
    }
    void TearDown() override {
        zozedIAPSales::setCallRecorder({});
        platform::setStoreChannel(nullptr);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        KXStatisticsEngine::purgeSharedInstance();
        platform::Analytics::setSink(nullptr);
        touches.reset();
        opener.reset();
        appDelegate.reset();
        SceneFixture::TearDown();
    }

    // A shop opened with `backTo` on the opener, in a running scene; the frame after it enters.
    IapLayer* open(int32_t backTo) {
        CCScene* scene = CCScene::node();
        if (opener->parent()) opener->removeFromParentAndCleanup(true);
        scene->addChild(opener.get());
        IapLayer* shop = IapLayer::layerWithBackTo(backTo);
        EXPECT_NE(shop, nullptr);
        opener->shop = shop;
        opener->addChild(shop);
        start(scene);  // enters; this frame is every entrance action's first tick (no time passes)
        return shop;
    }
    // A tap at window points (origin bottom left).
    void tap(CGPoint p) { touches->play(menutest::tap(p.x, CCDirector::sharedDirector()->winSize().height - p.y)); }
    std::vector<std::pair<std::string, std::string>> analyticsEvents() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : analytics->events)
            for (const auto& [k, v] : e.parameters) out.emplace_back(e.name + " " + k, v);
        return out;
    }
    static std::string labelText(CCLabelBMFont* l) { return l ? l->string() : std::string("<no label>"); }
    static void deliver(const std::string& id) {
        NSNotificationCenter::defaultCenter()->postNotificationName(IapLayer::kDeliveredNotification,
                                                                     NSString::stringWithString(id));
    }

    std::shared_ptr<platform::RecordingAnalyticsSink> analytics;
    Ref<ShopAppDelegate> appDelegate;
    Ref<LoggingOpener> opener;
    std::vector<std::pair<std::string, std::string>> frontCalls;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

TEST_F(GoldShop, EachButtonRecordsItsPackAndHandsItToTheStoreFrontWithTheApplicationDelegate) {
    struct Case {
        int32_t type;
        int product;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 4}}) {
        SCOPED_TRACE(c.type);
        analytics->events.clear();
        frontCalls.clear();
        opener->removeAllChildrenWithCleanup(true);
        IapLayer* shop = open(IapLayer::kBackToMapStatus);
        advance(1.7);  // the entrance is over: the promoted sign stands on its place
        CCMenuItem* button = shop->packButton(c.type);
        ASSERT_NE(button, nullptr);
        tap(button->parent()->convertToWorldSpace(button->position()));
        const std::vector<std::pair<std::string, std::string>> recorded = {{"Other_Data Buy_Gold", productId(c.product)}};
        EXPECT_EQ(analyticsEvents(), recorded);
        const std::vector<std::pair<std::string, std::string>> calls = {{"setDelegate", appDelegate->className()},
                                                                         {"sale", productId(c.product)}};
        EXPECT_EQ(frontCalls, calls);
        // The shop stays open with its buttons usable.
        EXPECT_EQ(shop->parent(), opener.get());
        EXPECT_TRUE(shop->iapMenu()->isTouchEnabled());
        EXPECT_TRUE(shop->iapMenu2()->isTouchEnabled());
        EXPECT_TRUE(shop->menu()->isTouchEnabled());
    }
}

TEST_F(GoldShop, PackTypesOutsideTheFourBuyNothing) {
    IapLayer* shop = open(IapLayer::kBackToMapStatus);
    for (int32_t type : {-1, 4}) shop->addConfirm(type);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(frontCalls.empty());
    EXPECT_TRUE(shop->iapMenu()->isTouchEnabled());
}

TEST_F(GoldShop, ADeliveredProductThreeCountsTheDisplayUpByItsGoldInOneSecond) {
    const int32_t old = 1234;
    save()->setTotalGoldCount(old);
    IapLayer* shop = open(IapLayer::kBackToMapStatus);
    advance(1.0);
    ASSERT_EQ(labelText(shop->totalGold()), "1,234");
    // The delivery adds the gold first, then posts.
    save()->setTotalGoldCount(old + 273388);
    deliver(productId(3));
    frame();  // the count's first tick
    EXPECT_EQ(labelText(shop->totalGold()), "1,234");
    advance(0.5);
    EXPECT_EQ(labelText(shop->totalGold()), Helper::singleton()->stringWithComma(old + 273388 / 2));
    advance(0.5 - kFrame);
    EXPECT_NE(labelText(shop->totalGold()), "274,622");  // one frame short of the second
    frame();
    EXPECT_EQ(labelText(shop->totalGold()), "274,622");
    const std::vector<std::pair<std::string, std::string>> recorded = {{"Other_Data Buy_Gold_Success", productId(3)}};
    EXPECT_EQ(analyticsEvents(), recorded);
}

TEST_F(GoldShop, EachDeliveryCountsByThePacksGoldAndAnyOtherProductByNothing) {
    struct Case {
        std::string id;
        int32_t gold;
    };
    const std::vector<Case> cases = {{productId(1), 2000},   {productId(2), 11358}, {productId(3), 273388},
                                     {productId(4), 4288},   {productId(5), 0},     {productId(0), 0},
                                     {"com.quillaby.iphone.quillabyobel", 0},       {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IapLayer::goldOfProduct(c.id), c.gold);
        opener->removeAllChildrenWithCleanup(true);
        save()->setTotalGoldCount(500000);
        IapLayer* shop = open(IapLayer::kBackToMapStatus);
        deliver(c.id);
        frame();
        EXPECT_EQ(labelText(shop->totalGold()), Helper::singleton()->stringWithComma(500000 - c.gold));
        advance(1.0);
        EXPECT_EQ(labelText(shop->totalGold()), "500,000");
    }
}

TEST_F(GoldShop, ANotificationWithoutAnIdentifierCountsByNothingAndRecordsAnEmptyProduct) {
    save()->setTotalGoldCount(77);
    IapLayer* shop = open(IapLayer::kBackToMapStatus);
    NSNotificationCenter::defaultCenter()->postNotificationName(IapLayer::kDeliveredNotification, nullptr);
    advance(1.1);
    EXPECT_EQ(labelText(shop->totalGold()), "77");
    const std::vector<std::pair<std::string, std::string>> recorded = {{"Other_Data Buy_Gold_Success", ""}};
    EXPECT_EQ(analyticsEvents(), recorded);
}

TEST_F(GoldShop, AClosedShopNoLongerHearsDeliveries) {
    {
        AutoreleasePool inner;
        IapLayer* shop = open(IapLayer::kBackToMapStatus);
        shop->close();
        advance(0.8);
        EXPECT_EQ(opener->childrenCount(), 0u);
    }
    frame();
    deliver(productId(2));  // the shop is freed: nothing hears it
    EXPECT_TRUE(analytics->events.empty());
}

TEST_F(GoldShop, TheBackButtonReturnsByBackToAfterSevenTenthsOfASecond) {
    struct Case {
        int32_t backTo;
        std::vector<std::string> heard;
        bool removesItself;
    };
    const std::vector<Case> cases = {
        {0, {"backFromIpaTo 0 (shop still here)"}, false},
        {1, {"backFromIpaTo 1 (shop still here)"}, false},
        {2, {"backFromIpaTo 2 (shop still here)"}, false},
        {3, {"backFromIapLayer (shop still here)"}, true},
        {4, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backTo);
        opener->removeAllChildrenWithCleanup(true);
        opener->heard.clear();
        Ref<IapLayer> shop(open(c.backTo));
        advance(2.0);
        tap(shop->backButton()->parent()->convertToWorldSpace(shop->backButton()->position()));
        ASSERT_TRUE(shop->isClosing());
        EXPECT_FALSE(shop->menu()->isTouchEnabled());
        EXPECT_FALSE(shop->iapMenu()->isTouchEnabled());
        EXPECT_FALSE(shop->iapMenu2()->isTouchEnabled());
        frame();       // the closing's first tick: no time has passed for it
        frame(0.69);
        EXPECT_EQ(shop->parent(), opener.get()) << "gone at 0.69 s";
        EXPECT_TRUE(opener->heard.empty());
        frame(0.01);   // 0.7 s
        EXPECT_EQ(opener->heard, c.heard);
        EXPECT_EQ(shop->parent() == nullptr, c.removesItself);
    }
}

TEST_F(GoldShop, AShopOnAParentThatIsNoOpenerStillGoesAway) {
    CCScene* scene = CCScene::node();
    Ref<IapLayer> shop(IapLayer::layerWithBackTo(IapLayer::kBackToStreet));
    scene->addChild(shop.get());
    start(scene);
    shop->close();
    shop->close();  // a second press changes nothing
    advance(0.75);
    EXPECT_EQ(shop->parent(), nullptr);
}

TEST_F(GoldShop, TheContainerRollsInTurningBackByFiveHundredFortyOverPiDegrees) {
    IapLayer* shop = open(IapLayer::kBackToMapStatus);
    const float wheelWidth = shop->wheel()->contentSize().width;
    ASSERT_GT(wheelWidth, 0);
    EXPECT_FLOAT_EQ(IapLayer::kRollDegrees, static_cast<float>(540.0 / M_PI));
    EXPECT_FLOAT_EQ(shop->container()->rotation(), static_cast<float>(540.0 / M_PI));
    EXPECT_FLOAT_EQ(shop->container()->position().x, 1.5f * wheelWidth);
    EXPECT_FLOAT_EQ(shop->wheel()->position().x, 160.5f + 1.5f * wheelWidth);
    frame();  // the roll's first tick
    frame(0.35);
    // Half-way: moved and turned back by half, together.
    EXPECT_NEAR(shop->container()->rotation(), 540.0 / M_PI / 2, 0.01);
    EXPECT_NEAR(shop->container()->position().x, 0.75 * wheelWidth, 0.01);
    frame(0.35);
    EXPECT_NEAR(shop->container()->rotation(), 0, 1e-3);
    EXPECT_NEAR(shop->container()->position().x, 0, 1e-3);
    EXPECT_NEAR(shop->wheel()->position().x, 160.5, 1e-3);
    EXPECT_NEAR(shop->wheel()->position().y, 209.25, 1e-3);
    // Closing rolls on to the left by the same turn.
    shop->close();
    frame();
    advance(0.7);
    EXPECT_NEAR(shop->container()->rotation(), -540.0 / M_PI, 0.01);
    EXPECT_NEAR(shop->container()->position().x, -1.5 * wheelWidth, 0.01);
}

TEST_F(GoldShop, TheShovelsTwoActionsBothRunSoItDigsTheSignUpAndGoesBack) {
    // Opened from the street: the opener takes the shop away itself, so the closing runs to its end here.
    IapLayer* shop = open(IapLayer::kBackToStreet);
    const CGPoint start = shop->shovelStart(), place = IapLayer::shovelPlace();
    ASSERT_GT(shop->cha()->contentSize().height, 0);
    EXPECT_EQ(shop->cha()->numberOfRunningActions(), 2u);
    EXPECT_FLOAT_EQ(shop->cha()->position().y, start.y);
    advance(0.6);
    EXPECT_NEAR(shop->cha()->position().y, start.y, 1e-3);  // still waiting
    advance(0.6);  // 1.2 s: sprung up (the elastic still swings a little), the way back not begun
    EXPECT_NEAR(shop->cha()->position().y, place.y, 3);
    EXPECT_NEAR(shop->iapMenu2()->position().y, 0, 3);
    advance(0.5);  // 1.7 s: both done
    EXPECT_EQ(shop->cha()->numberOfRunningActions(), 0u);
    EXPECT_NEAR(shop->cha()->position().y, start.y, 1.5);
    EXPECT_NEAR(shop->cha()->position().x, 163.5, 1e-3);
    EXPECT_FLOAT_EQ(shop->iapMenu2()->position().y, 0);  // the sign stays up
    // Closing: up again and, overlapping, back down; the sign sinks after 0.5 s.
    shop->close();
    EXPECT_EQ(shop->cha()->numberOfRunningActions(), 2u);
    frame();
    advance(0.5);
    EXPECT_GT(shop->cha()->position().y, start.y + 0.5 * (place.y - start.y));
    EXPECT_NEAR(shop->iapMenu2()->position().y, 0, 1e-3);
    advance(0.45);
    EXPECT_NEAR(shop->cha()->position().y, start.y, 1.5);
    EXPECT_NEAR(shop->iapMenu2()->position().y, shop->promotedStart().y, 1e-3);
}

TEST_F(GoldShop, TheBotKnowsOnlyTheBackButtonAndClosesTheShopWithIt) {
    IapLayer* shop = open(IapLayer::kBackToMapStatus);
    advance(1.7);
    const harness::BotButtonRow* row = nullptr;
    EXPECT_EQ(harness::PlayBot::findButton(running(), &row), shop->backButton());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Close);
    for (int32_t type = 0; type < IapLayer::kPackCount; ++type)
        EXPECT_EQ(harness::botButtonRowFor(shop->packButton(type)), nullptr) << "the bot never buys";
    harness::PlayBot bot;
    bot.setSecondsPerFrame(kFrame);
    CCTouchInput input(view->view);
    for (long f = 0; f < 90 && opener->childrenCount() > 0; ++f) {
        for (const platform::WindowEvent& e : bot.step(running(), f)) input.handlePointer(e);
        frame();
    }
    EXPECT_EQ(opener->childrenCount(), 0u);
    EXPECT_GE(bot.presses(), 1);  // presses while the shop rolls out find its menus switched off
    EXPECT_TRUE(frontCalls.empty());
}

class GoldShopTall : public scenetest::TallSceneFixture {};

TEST_F(GoldShopTall, EveryPlaceIsFortyFourPointsHigherOnTheTallWindow) {
    LoadingScene::loadSheet("spack1");
    CCScene* scene = CCScene::node();
    IapLayer* shop = IapLayer::layerWithBackTo(IapLayer::kBackToMapStatus);
    scene->addChild(shop);
    start(scene);
    advance(1.7);
    EXPECT_NEAR(shop->wheel()->position().y, 253.25, 1e-3);
    EXPECT_NEAR(shop->cloud()->position().y, 385.25, 1e-3);
    EXPECT_NEAR(shop->title()->position().y, 393.25, 1e-3);
    EXPECT_NEAR(shop->totalGold()->position().y, 330.165, 1e-3);
    EXPECT_NEAR(shop->packButton(0)->position().y, 285.75, 1e-3);
    EXPECT_NEAR(shop->packButton(2)->position().y, 285.75 - 2 * 43.1375, 1e-3);
    EXPECT_NEAR(shop->packButton(3)->position().y, 137.75, 1e-3);
    EXPECT_NEAR(shop->backButton()->position().y, 77.5, 1e-3);
    EXPECT_NEAR(shop->shovelStart().y, 45.25 - 1.2 * shop->cha()->contentSize().height, 1e-3);
}

}  // namespace goldshoptest
