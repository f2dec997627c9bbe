// The prop bar and the prop-pack pop-up on the content bundle: the unlock table by the world-map frontier,
// the badges by stock, a press with and without stock, the lock while a prop or the fire cannon is in use,
// the prop guides, and the pop-up's purchase through the store front (a test store channel) and its close.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ArchivePictures.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "anim/AeAnimation.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/MorvantSettingEngine.h"
#include "app/PropInfo.h"
#include "flow/DaojuLayer.h"
#include "play/GuideTopLayer.h"
#include "flow/WorldLayerBuyPropLayer.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "meta/zozedIAPSales.h"
#include "overlay/UIApplication.h"
#include "platform/StoreChannel.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace {

// The index is the prop kind used all through these tests: 0 bomb, 1 gun, 2 eater.
// PropShopDelegate passes it to addProp3 and saleAsked takes it as the type, so changing the order
// would credit the wrong prop.
const char* const kPropProducts[3] = {"com.quillaby.iphone.quillabyobel8", "com.quillaby.iphone.quillabyobel9",
                                      "com.quillaby.iphone.quillabyobel10"};

// Stands in for the application delegate: grants a delivered prop pack and announces it, as the game's does.
class PropShopDelegate : public NSObject, public UIApplicationDelegate, public zozedIAPSalesDelegate {
public:
    // Stock rises before the notice goes out, so a listener that reads the stock on hearing it
    // finds the new count. An id outside kPropProducts grants nothing but is still announced.
    void sales(zozedIAPSales*, const std::string& id) override {
        for (int k = 0; k < 3; ++k)
            if (id == kPropProducts[k]) GameDataManager::singleton()->addProp3(k);
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_iap_success",
                                                                     NSString::stringWithUTF8String(id.c_str()));
    }
};

// World-map levels of the content whose guide introduces a prop, and one without a guide.
struct GuideLevel {
    // A guide of 0 means that the level has none.
    int pack, level, guide;
};
// For these three, (guide - 5) / 2 gives the kind the guide introduces: 5 gives 0, 7 gives 1 and 9
// gives 2.
constexpr GuideLevel kBombGuideLevel{0, 4, 5}, kGunGuideLevel{0, 12, 7}, kEaterGuideLevel{1, 4, 9};

// The tests read two logs: storeCalls holds what was asked of the store front, heard holds the
// notices the bar and the pop-up post. Both grow over a whole test, so a test that loops clears
// the one it compares.
class PropBarTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base set-up would
        // otherwise run on into code that needs its scene.
        if (HasFatalFailure()) return;
        GameScene::loadPlaySheets();
        // Entries read as operation, space, argument, which is the form saleAsked searches for.
        // The recorder captures this fixture, so TearDown has to clear it.
        zozedIAPSales::setCallRecorder([this](const std::string& op, const std::string& arg) { storeCalls.push_back(op + " " + arg); });
        channel = std::make_shared<platform::TestStoreChannel>();
        channel->setLoggedIn(true);
        platform::setStoreChannel(channel);
        shop = obelCreate<PropShopDelegate>();
        UIApplication::sharedApplication()->setDelegate(shop.get());
        NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
        // The lambda may copy the name pointer because it points at a string literal, which
        // outlives the loop.
        for (const char* name : {"notification_Use_Prop", "notification_iap_success_second"})
            observers.push_back(c->addObserverForName(name, nullptr, [this, name](NSNotification* n) {
                // A notice with a number as its object is logged with that number, so using the
                // bomb gives "notification_Use_Prop 0". A notice with another object or none is
                // logged by its name alone.
                auto* v = n ? dynamic_cast<NSNumber*>(n->object()) : nullptr;
                heard.push_back(std::string(name) + (v ? " " + std::to_string(v->intValue()) : ""));
            }));
    }
    void TearDown() override {
        // The observers and the recorder hold a pointer to this fixture, so they go before
        // anything else can post to them or call them.
        for (NSObject* o : observers) NSNotificationCenter::defaultCenter()->removeObserver(o);
        zozedIAPSales::setCallRecorder({});
        zozedIAPSales::sharedInstance()->setDelegate(nullptr);
        zozedIAPSales::purgeSharedInstance();
        platform::setStoreChannel(nullptr);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        // The touch player was built on the fixture's view, so it goes before the base class tears
        // down.
        touches.reset();
        SceneFixture::TearDown();
    }

    // Writes straight to the shared prop record. Nothing is clamped here, which lets a test set a
    // stock of -1. A bar that is already showing needs displayBadges before it can be expected to
    // show the new numbers.
    static void setStock(int bombs, int guns, int eaters) {
        PropInfo* p = GameDataManager::getProInfo();
        p->setZhadanCount(bombs);
        p->setJiguangCount(guns);
        p->setChidouqiuCount(eaters);
    }
    // Anything other than 0 or 1 reads the eater's count.
    static int stock(int kind) {
        PropInfo* p = GameDataManager::getProInfo();
        return kind == 0 ? p->zhadanCount() : kind == 1 ? p->jiguangCount() : p->chidouqiuCount();
    }
    // Call this before making a bar, since a bar reads the frontier once, when it is made.
    void setFrontier(int w) { save()->setNm_maxUnlockLevel(w); }
    // A level of the first pack without any guide and without a goal of its own (a classic chain level).
    GuideLevel plainLevel() {
        // An ASSERT cannot be used in a function that returns a value, so an empty list is
        // reported as a failure and level 0 stands in, which keeps front() from being called on an
        // empty vector.
        std::vector<int> levels = levelsWhere([](NewGameModeInfo* m) { return m->guideType() == 0 && m->mode() == 0; });
        EXPECT_FALSE(levels.empty());
        return {0, levels.empty() ? 0 : levels.front(), 0};
    }
    // Matches a whole entry anywhere in the log, so a sale asked for earlier in the same test
    // counts too.
    bool saleAsked(int type) const {
        return std::find(storeCalls.begin(), storeCalls.end(), std::string("sale ") + kPropProducts[type]) != storeCalls.end();
    }

    // A bar of a level on its own on the running scene (no level controller above it).
    DaojuLayer* looseBar(const GuideLevel& l) {
        DaojuLayer* bar = DaojuLayer::layerWithPack(l.pack, l.level);
        running()->addChild(bar, 1);
        return bar;
    }
    // A world-map level in play with its bar on the score bar.
    DaojuLayer* levelBar(const GuideLevel& l) {
        // Sets the member that levelPaused reads, so pause checks mean something only after this
        // call.
        scene = play(GameScene::sceneWithWorld(l.pack, l.level));
        EXPECT_NE(scene->gameLayer(), nullptr);
        scene->gameMenuLayer()->showDaojulan();
        DaojuLayer* bar = scene->gameMenuLayer()->daojuLayer();
        // These 0.35 s count towards the half second after which a guide pauses the level. The
        // guide tests add their own time to them.
        advance(0.35);  // slid in
        return bar;
    }
    // Answers false when no level is in play, so a check for "not paused" proves nothing on a
    // loose bar.
    bool levelPaused() const { return scene && director->scheduler()->isTargetPaused(scene->gameLayer()); }

    // A tap on a node's middle through the real touch path.
    void tapNode(CCNode* node) {
        // Made at the first tap and kept, so the later taps of a test go through the same player.
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        const CGSize s = node->contentSize();
        const CGPoint p = node->convertToWorldSpace(CGPoint(s.width / 2, s.height / 2));
        // World y runs upwards and touch y downwards: in a window 568 high, a world y of 65.25 is
        // tapped at 502.75.
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
    }
    static bool shows(CCNode* node, const char* picture) { return archivepictures::shows(node, picture); }
    // "-" closed, "r" red badge, "gN" green badge with the count N.
    static std::string badges(DaojuLayer* bar) {
        // Wrong pairs get their own marks, so they can never match an expected string: "?" for a
        // count without a badge, "r?" for a red badge with a count, "g?" for a green badge without
        // one. With the frontier at 12 and stocks of 0, 5 and 9 the result is "r,g5,-".
        std::string out;
        for (int k = 0; k < 3; ++k) {
            CCNode* badge = bar->getChildByTag(DaojuLayer::kTagBadgeFirst + k);
            auto* label = dynamic_cast<CCLabelBMFont*>(bar->getChildByTag(DaojuLayer::kTagCountFirst + k));
            if (!badge) out += label ? "?" : "-";
            else if (shows(badge, DaojuLayer::kEmptyBadge)) out += label ? "r?" : "r";
            else if (shows(badge, DaojuLayer::kStockBadge)) out += "g" + (label ? label->string() : std::string("?"));
            else out += "?";
            if (k < 2) out += ",";
        }
        return out;
    }
    // Answers null when no pop-up is open, which is how the tests check that one has closed.
    static WorldLayerBuyPropLayer* popupOf(DaojuLayer* bar) {
        for (NSObject* o : *bar->children())
            if (auto* p = dynamic_cast<WorldLayerBuyPropLayer*>(o)) return p;
        return nullptr;
    }
    // A locked bar has one mask for each of its three buttons, so 3 means locked once and 6 would
    // mean that a second lock had stacked more on top.
    static int masks(DaojuLayer* bar) {
        int n = 0;
        for (NSObject* o : *bar->children())
            if (shows(static_cast<CCNode*>(o), DaojuLayer::kMaskImage)) ++n;
        return n;
    }
    static void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }
    // A delivery of the store front for the last sale.
    void deliverLastSale() {
        for (int i = 0; i < 3; ++i) frame();
    }

    GameScene* scene = nullptr;
    std::shared_ptr<platform::TestStoreChannel> channel;
    Ref<PropShopDelegate> shop;
    std::vector<NSObject*> observers;
    std::vector<std::string> heard;
    std::vector<std::string> storeCalls;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

// The height is overridden rather than set inside a test, so tapNode turns its y with the same
// value.
class PropBarTallTest : public PropBarTest {
protected:
    float windowHeight() const override { return 568; }
};

}  // namespace

// ---- the unlock table and the badges ----------------------------------------------------------------------------

TEST_F(PropBarTest, PropsOpenByTheFrontierReadOnceWhenTheBarIsMade) {
    struct Case {
        int frontier;
        const char* open;  // bomb, gun, eater
    };
    // Each threshold is tested from both sides: 3 and 4 for the bomb, 11 and 12 for the gun, 27
    // and 28 for the eater.
    const Case cases[] = {{0, "000"}, {3, "000"}, {4, "100"}, {11, "100"}, {12, "110"}, {27, "110"}, {28, "111"}, {75, "111"}};
    // Every kind has stock, so a closed button can only come from the frontier.
    setStock(2, 2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frontier);
        setFrontier(c.frontier);
        DaojuLayer* bar = looseBar(plainLevel());
        // One digit for each kind, in the order of the expected string. The unlock answer, the
        // enabled state and the picture are gathered apart, so a failure tells which of them
        // disagrees.
        std::string open, enabled, pictures;
        for (int k = 0; k < 3; ++k) {
            open += bar->isUnlockProp(k) ? '1' : '0';
            enabled += bar->itemOfKind(k)->isEnabled() ? '1' : '0';
            pictures += shows(bar->itemOfKind(k)->normalImage(), DaojuLayer::kClosedImage) ? '0' : '1';
        }
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(enabled, c.open);
        EXPECT_EQ(pictures, c.open) << "closed kinds show the closed button";
        // Progress during the level opens nothing more.
        setFrontier(c.frontier + 30);
        // The redraw gives the bar a chance to read the frontier again. In the first case it has
        // gone from 0 to 30, past all three thresholds, yet the bar must still answer "000".
        bar->displayBadges();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(bar->isUnlockProp(k), c.open[k] == '1');
        bar->removeFromParentAndCleanup(true);
    }
    // Kinds outside 0 to 2 are closed however far the frontier has gone.
    EXPECT_FALSE(DaojuLayer::isUnlockPropAt(100, 3));
    EXPECT_FALSE(DaojuLayer::isUnlockPropAt(100, -1));
}

TEST_F(PropBarTest, TwelveOffersTheBombAndTheGunAndShowsTheEaterClosedWithoutABadge) {
    setFrontier(12);
    // The open bomb has no stock and the closed eater has nine, so the result shows that being
    // closed outweighs having stock.
    setStock(0, 5, 9);
    DaojuLayer* bar = looseBar(plainLevel());
    EXPECT_EQ(badges(bar), "r,g5,-");
    EXPECT_FALSE(bar->itemOfKind(2)->isEnabled());
}

TEST_F(PropBarTest, BadgesAreRedWithoutStockAndGreenWithTheCount) {
    setFrontier(28);
    struct Case {
        int bombs, guns, eaters;
        const char* shown;
    };
    // A stock below zero counts as none: -1 gives the red badge, not a green one with a negative
    // number.
    const Case cases[] = {{0, 0, 0, "r,r,r"}, {1, 0, 2, "g1,r,g2"}, {-1, 12, 1, "r,g12,g1"}};
    for (const Case& c : cases) {
        setStock(c.bombs, c.guns, c.eaters);
        DaojuLayer* bar = looseBar(plainLevel());
        EXPECT_EQ(badges(bar), c.shown);
        // Redrawing replaces the badges rather than adding to them.
        bar->displayBadges();
        // Only a green badge has a count, so the letters g in the expected string give the number
        // of labels. For "g1,r,g2" that is 2, and the bar has 1 + 3 + 2 = 6 children; a redraw
        // that added instead of replacing would make it 11.
        const auto labels = static_cast<unsigned>(std::count(c.shown, c.shown + std::string(c.shown).size(), 'g'));
        EXPECT_EQ(bar->children()->count(), 1u + 3u + labels) << "the menu, three badges and the counts";
        bar->removeFromParentAndCleanup(true);
    }
}

TEST_F(PropBarTallTest, OnATallScreenEveryPieceIsFortyFourHigher) {
    setFrontier(28);
    setStock(1, 0, 1);
    DaojuLayer* bar = looseBar(plainLevel());
    // The 44 is half of the 88 points that a 568-point screen has over a 480-point one. The pieces
    // themselves move up inside the bar, and x stays as it was.
    EXPECT_FLOAT_EQ(bar->itemOfKind(0)->position().y, 21.25f + 44);
    EXPECT_FLOAT_EQ(bar->itemOfKind(1)->position().x, 71.25f);
    EXPECT_FLOAT_EQ(bar->getChildByTag(DaojuLayer::kTagBadgeFirst + 1)->position().y, 9.5f + 44);
    EXPECT_FLOAT_EQ(bar->getChildByTag(DaojuLayer::kTagCountFirst + 2)->position().y, 10.75f + 44);
}

// ---- using a prop ---------------------------------------------------------------------------------------------

TEST_F(PropBarTest, APressWithStockTakesOneLocksTheBarPlaysItsSoundAndPostsTheKind) {
    setFrontier(28);
    setStock(2, 1, 1);
    DaojuLayer* bar = levelBar(plainLevel());
    ASSERT_NE(bar, nullptr);
    tapNode(bar->itemOfKind(0));
    EXPECT_EQ(stock(0), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"notification_Use_Prop 0"}));
    EXPECT_EQ(sounds->effectCount("boom_click.mp3"), 1);
    EXPECT_TRUE(bar->isLocked());
    EXPECT_EQ(masks(bar), 3);
    // The bomb's badge has already gone from 2 to 1 while the bar is locked, so the count does not
    // wait for the prop to end.
    EXPECT_EQ(badges(bar), "g1,g1,g1");
    // A second prop cannot be used before the first is over.
    tapNode(bar->itemOfKind(1));
    // The tap on the gun changed neither its stock nor the log, so a locked bar ignores the press
    // completely instead of keeping it for later.
    EXPECT_EQ(stock(1), 1);
    EXPECT_EQ(heard.size(), 1u);
    // This notice is what opens the bar again; the test posts it in place of the level.
    post("notification_Use_Prop_Over");
    EXPECT_FALSE(bar->isLocked());
    EXPECT_EQ(masks(bar), 0);
    tapNode(bar->itemOfKind(1));
    EXPECT_EQ(stock(1), 0);
    EXPECT_EQ(heard.back(), "notification_Use_Prop 1");
    EXPECT_EQ(sounds->effectCount("lightline_click.mp3"), 1);
    // Using the last gun, from 1 to 0, is still a press with stock. The pop-up belongs to a press
    // that finds none.
    EXPECT_EQ(popupOf(bar), nullptr);
}

TEST_F(PropBarTest, TheFireCannonLocksTheBarAndADoubleLockLeavesNoFrameBehind) {
    setFrontier(28);
    setStock(1, 1, 1);
    DaojuLayer* bar = looseBar(plainLevel());
    post("notification_Erupt_Start");
    EXPECT_TRUE(bar->isLocked());
    // The lock shuts the whole menu to touches, not just single buttons.
    EXPECT_FALSE(bar->menu()->isTouchEnabled());
    post("notification_Erupt_End");
    EXPECT_FALSE(bar->isLocked());
    EXPECT_TRUE(bar->menu()->isTouchEnabled());
    // A prop in use when the cannon starts: one unlock opens the bar without a dimmed button left.
    bar->pressProp(2);
    post("notification_Erupt_Start");
    // Still three masks and not six. If the second lock had added its own, the single unlock below
    // could leave three behind.
    EXPECT_EQ(masks(bar), 3);
    post("notification_Use_Prop_Over");
    EXPECT_EQ(masks(bar), 0);
}

TEST_F(PropBarTest, APressWithoutStockOpensThePackPopUpOverThePausedLevelAndTheBadgeFollowsTheDelivery) {
    setFrontier(28);
    setStock(0, 1, 1);
    DaojuLayer* bar = levelBar(plainLevel());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(badges(bar), "r,g1,g1");
    tapNode(bar->itemOfKind(0));
    EXPECT_TRUE(heard.empty()) << "no prop without stock";
    WorldLayerBuyPropLayer* popup = popupOf(bar);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->type(), 0);
    EXPECT_EQ(popup->zOrder(), DaojuLayer::kZBuyPopup);
    EXPECT_TRUE(scene->gameLayer()->isShowBuyProp());
    EXPECT_TRUE(levelPaused());
    // The lock belongs to a prop or cannon in use. Here the level is paused by the pop-up, and the
    // bar itself stays unlocked.
    EXPECT_FALSE(bar->isLocked());
    frame();
    ASSERT_NE(popup->buyItem(), nullptr);
    tapNode(popup->buyItem());
    EXPECT_TRUE(saleAsked(0));
    advance(0.1);
    // The store front is stepped by hand. After this the sale has reached PropShopDelegate, which
    // raises the stock from 0 to 3.
    zozedIAPSales::sharedInstance()->update(0.1f);
    EXPECT_EQ(stock(0), 3);
    EXPECT_EQ(badges(bar), "g3,g1,g1");
    EXPECT_TRUE(popup->isDelivered());
    EXPECT_FALSE(popup->buyItem()->visible());
    // Closing resumes the level and keeps the delivered props.
    Ref<WorldLayerBuyPropLayer> keep(popup);
    advance(0.5);
    tapNode(popup->closeItem());
    // The extra reference above keeps the pop-up alive, so its parent can still be read after it
    // has left the bar.
    EXPECT_EQ(popup->parent(), nullptr);
    // The log holds no use of a prop: buying only adds stock, and the player has to press the
    // button again to spend it.
    EXPECT_EQ(heard, (std::vector<std::string>{"notification_iap_success_second"}));
    EXPECT_FALSE(scene->gameLayer()->isShowBuyProp());
    EXPECT_FALSE(levelPaused());
    EXPECT_EQ(stock(0), 3);
}

// ---- the prop guides --------------------------------------------------------------------------------------------

TEST_F(PropBarTest, AnEaterGuideDisablesTheOthersPausesAfterHalfASecondAndEndsWithTheEatersPress) {
    // With all three kinds open at 28, a disabled button below can only be the guide's doing.
    setFrontier(28);
    setStock(1, 1, 1);
    DaojuLayer* bar = levelBar(kEaterGuideLevel);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isGuide());
    ASSERT_NE(bar->guidelayer(), nullptr);
    EXPECT_FALSE(bar->itemOfKind(0)->isEnabled());
    EXPECT_FALSE(bar->itemOfKind(1)->isEnabled());
    EXPECT_TRUE(bar->itemOfKind(2)->isEnabled());
    EXPECT_NE(bar->itemOfKind(0)->normalImage()->getChildByTag(DaojuLayer::kTagDisabledFrame), nullptr);
    EXPECT_EQ(bar->itemOfKind(2)->normalImage()->getChildByTag(DaojuLayer::kTagDisabledFrame), nullptr);
    // 0.35 s from levelBar and 0.2 s here make 0.55 s, just past the half second.
    advance(0.2);  // 0.55 s since the bar was made
    EXPECT_TRUE(levelPaused());
    EXPECT_TRUE(bar->menu()->isTouchEnabled());
    // The guide's veil swallows touches, but the bar's menu (registered again after it) takes its own.
    tapNode(bar->itemOfKind(2));
    EXPECT_EQ(heard, (std::vector<std::string>{"notification_Use_Prop 2"}));
    EXPECT_FALSE(bar->isGuide());
    EXPECT_EQ(bar->guidelayer(), nullptr);
    EXPECT_FALSE(levelPaused());
    EXPECT_TRUE(bar->itemOfKind(0)->isEnabled());
    EXPECT_EQ(bar->itemOfKind(0)->normalImage()->getChildByTag(DaojuLayer::kTagDisabledFrame), nullptr);
    // The finished guide is on record as reached, so a later bar for a guide of 9 or lower shows
    // none.
    EXPECT_EQ(MorvantSettingEngine::sharedEngine()->getReachGuideType(), 9);
}

TEST_F(PropBarTest, TheLevelWaitsForTheGuidedPropNotForAnother) {
    setFrontier(28);
    setStock(1, 1, 1);
    DaojuLayer* bar = levelBar(kGunGuideLevel);
    ASSERT_NE(bar, nullptr);
    // 0.35 s and 0.3 s make 0.65 s, so the guide's pause has begun.
    advance(0.3);
    ASSERT_TRUE(levelPaused());
    // Kind 2 does not match guide 7, whose kind is (7 - 5) / 2 = 1, so the call must leave both
    // the pause and the guide as they are.
    bar->resumeGameLayerWithPropType(2);  // not the gun
    EXPECT_TRUE(levelPaused());
    EXPECT_TRUE(bar->isGuide());
    EXPECT_FALSE(bar->itemOfKind(0)->isEnabled()) << "guide 7 disables the bomb";
    EXPECT_TRUE(bar->itemOfKind(2)->isEnabled());
    // The guided kind ends the guide and the pause together.
    bar->resumeGameLayerWithPropType(1);
    EXPECT_FALSE(levelPaused());
    EXPECT_FALSE(bar->isGuide());
}

TEST_F(PropBarTest, AGuideShowsOnlyWhileTheHighestGuideReachedIsBelowTheLevels) {
    setFrontier(28);
    struct Case {
        long reach;  // raised before the bar is made (the reached guide never goes down)
        GuideLevel level;
        bool guide;
    };
    // In order: showing a guide records its type as reached.
    const Case cases[] = {
        {0, kBombGuideLevel, true},  {0, kBombGuideLevel, false}, {4, kGunGuideLevel, true},
        {7, kBombGuideLevel, false}, {7, kGunGuideLevel, false},  {8, kEaterGuideLevel, true},
        {9, kEaterGuideLevel, false}, {9, plainLevel(), false}, {9, {0, 2, 2}, false},
    };
    // The rows depend on each other. The first leaves 5 as the guide reached, so the second, which
    // asks for 0, still has 5 and shows nothing, as 5 is not below 5. The third asks for 4 and
    // also keeps 5, which is below 7, so the gun's guide shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reach) + " guide " + std::to_string(c.level.guide));
        MorvantSettingEngine::sharedEngine()->setReachGuideType(c.reach);
        DaojuLayer* bar = looseBar(c.level);
        EXPECT_EQ(bar->guideType(), c.level.guide);
        EXPECT_EQ(bar->isGuide(), c.guide);
        EXPECT_EQ(bar->guidelayer() != nullptr, c.guide);
        int disabled = 0;
        for (int k = 0; k < 3; ++k) disabled += bar->itemOfKind(k)->isEnabled() ? 0 : 1;
        // A guide disables the kinds that come before its own: none for the bomb, one for the gun,
        // two for the eater. Without a guide no button is disabled, since the frontier has opened
        // them all.
        EXPECT_EQ(disabled, c.guide ? (c.level.guide - 5) / 2 : 0);
        bar->removeFromParentAndCleanup(true);
    }
}

TEST_F(PropBarTest, AGuideForAPropStillClosedIsNotShownSoPlayIsNeverHeld) {
    // One below the bomb's threshold of 4. A guide shown here would pause the level and wait for a
    // button that cannot be pressed.
    setFrontier(3);
    setStock(1, 1, 1);
    DaojuLayer* bar = levelBar(kBombGuideLevel);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isGuide());
    EXPECT_EQ(bar->guidelayer(), nullptr);
    // With the 0.35 s of levelBar this is 0.95 s, well past the moment a guide would have paused
    // the level.
    advance(0.6);
    EXPECT_FALSE(levelPaused());
}

// ---- the prop-pack pop-up -------------------------------------------------------------------------------------

TEST_F(PropBarTest, EachPopUpSellsItsOwnProductFromItsOwnPanel) {
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        // Without this the last pass would fail: type 2 checks that product 0 was not asked for,
        // and the first pass had asked for it.
        storeCalls.clear();
        WorldLayerBuyPropLayer* p = WorldLayerBuyPropLayer::layerWithPropType(type);
        ASSERT_NE(p, nullptr);
        running()->addChild(p, 3);
        frame();
        ASSERT_NE(p->ae(), nullptr);
        EXPECT_EQ(p->ae()->getSpriteWithFilename(WorldLayerBuyPropLayer::kCloseHolder), p->closeItem());
        // The button's parent is the menu, and the menu's parent is the panel.
        EXPECT_EQ(p->closeItem()->parent()->parent(), p->ae()->getSpriteWithFilename(WorldLayerBuyPropLayer::kPanelNode))
            << "the menu stands on the panel";
        tapNode(p->buyItem());
        EXPECT_TRUE(saleAsked(type));
        EXPECT_FALSE(saleAsked((type + 1) % 3));
        p->removeFromParentAndCleanup(true);
        zozedIAPSales::sharedInstance()->dismiss();
    }
    // Only types 0 to 2 have a product; for others the factory answers null, so callers must check
    // the result.
    EXPECT_EQ(WorldLayerBuyPropLayer::layerWithPropType(3), nullptr);
    EXPECT_EQ(WorldLayerBuyPropLayer::layerWithPropType(-1), nullptr);
}

TEST_F(PropBarTest, ASuccessNoticeForAnotherProductLeavesThePopUpAsItWas) {
    WorldLayerBuyPropLayer* p = WorldLayerBuyPropLayer::layerWithPropType(0);
    running()->addChild(p, 3);
    frame();
    // The confirmation is added as a child, so the number of children shows whether it has been
    // played.
    const unsigned children = p->children()->count();
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    // Posted directly, without the delegate, so no stock changes. The four notices carry another
    // pack's id, an id outside the table, no object and a number, so the pop-up has to check the
    // kind of object before comparing it.
    c->postNotificationName("notification_iap_success", NSString::stringWithUTF8String(kPropProducts[1]));
    c->postNotificationName("notification_iap_success", NSString::stringWithUTF8String("com.quillaby.iphone.quillabyobel80"));
    c->postNotificationName("notification_iap_success", nullptr);
    c->postNotificationName("notification_iap_success", NSNumber::numberWithInt(8));
    EXPECT_FALSE(p->isDelivered());
    EXPECT_TRUE(p->buyItem()->visible());
    EXPECT_EQ(p->children()->count(), children);
    c->postNotificationName("notification_iap_success", NSString::stringWithUTF8String(kPropProducts[0]));
    EXPECT_TRUE(p->isDelivered());
    EXPECT_FALSE(p->buyItem()->visible());
    EXPECT_EQ(p->children()->count(), children + 1) << "the confirmation";
    // A repeated notice for the same product must not add a second confirmation.
    c->postNotificationName("notification_iap_success", NSString::stringWithUTF8String(kPropProducts[0]));
    EXPECT_EQ(p->children()->count(), children + 1) << "played once";
}

TEST_F(PropBarTest, ClosingBeforeOrAfterBuyingResumesTheLevelTheSameWay) {
    for (bool bought : {false, true}) {
        SCOPED_TRACE(bought ? "after buying" : "before buying");
        // The log lasts through both passes; left as it was, the second would hold two closing
        // notices and not the one expected.
        heard.clear();
        setFrontier(28);
        setStock(0, 0, 0);
        DaojuLayer* bar = levelBar(plainLevel());
        ASSERT_NE(bar, nullptr);
        bar->pressProp(2);
        WorldLayerBuyPropLayer* popup = popupOf(bar);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(levelPaused());
        // Calls the delegate directly, leaving out the store channel: the stock goes from 0 to 3
        // and the success notice reaches the open pop-up. The first argument may be null because
        // the delegate never uses it.
        if (bought) shop->sales(nullptr, kPropProducts[2]);
        popup->close();
        EXPECT_EQ(popupOf(bar), nullptr);
        // The same single notice comes with and without a purchase, so it tells that the pop-up
        // has closed, not that anything was bought.
        EXPECT_EQ(heard, (std::vector<std::string>{"notification_iap_success_second"}));
        EXPECT_FALSE(levelPaused());
        EXPECT_FALSE(scene->gameLayer()->isShowBuyProp());
        EXPECT_EQ(stock(2), bought ? 3 : 0);
        EXPECT_EQ(badges(bar), bought ? "r,r,g3" : "r,r,r");
    }
}
