// The street scene and its hub: the first layer and the way out for each backTo, the layer switches and
// the gold shop's hand-over, the hub's timing (inert menu, sign exits), its tall layout, the first-visit
// hint, and the purge when the street goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "flow/StreetSavePack.h"
#include "menu/Girl.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"
#include "meta/IapLayer.h"
#include "nodes/CCLayer.h"
#include "program/LoadingScene.h"
#include "street/StreetMainLayer.h"
#include "street/ClothesLayer.h"
#include "street/HouseLayer.h"
#include "street/StreetScene.h"
#include "street/VipLayer.h"

namespace {

// Stand-in content layers that say what they are, and a record of where leaving went.
class NamedStreetLayer : public CCLayer {
public:
    std::string what;
    int32_t gate = -2;
};

// Overrides the factory hooks for the three content layers and the scene replacement, so the
// switching under test is StreetScene's own while the layers stay trivial. The gold shop has no
// hook here, so it is the real IapLayer.
class RoutedStreet : public StreetScene {
public:
    std::vector<Ref<CCScene>> departures;
    // Points at a flag owned by the test, which has to outlive the street. The destructor sets it,
    // which tells a deleted street from one that was merely taken off screen.
    bool* gone = nullptr;
    ~RoutedStreet() override {
        if (gone) *gone = true;
    }

protected:
    CCLayer* named(const std::string& what, int32_t gate = -2) {
        auto* l = obelCreate<NamedStreetLayer>();
        l->what = what;
        l->gate = gate;
        return l;
    }
    CCLayer* makeVipLayer() override { return named("vip"); }
    CCLayer* makeClothesLayer(int32_t gate) override { return named("clothes", gate); }
    CCLayer* makeHouseLayer() override { return named("house"); }
    // Records the scene and does not switch to it, so the street keeps running after it has "left"
    // and its layers can still be examined.
    void replaceWith(CCScene* next) override { departures.emplace_back(next); }
};

// What a shown layer is: "hub", a stand-in's name, "shop", or "".
std::string kindOfLayer(StreetScene* s) {
    CCNode* shown = s->shownLayer();
    if (!shown) return "";
    if (dynamic_cast<StreetMainLayer*>(shown)) return "hub";
    if (auto* n = dynamic_cast<NamedStreetLayer*>(shown)) return n->what;
    if (dynamic_cast<IapLayer*>(shown)) return "shop";
    return "?";
}

// Where a departure leads: "level P-L", "menu M", or "?".
std::string kindOfScene(CCScene* s) {
    if (!s) return "none";
    // A departure may be wrapped in a loading scene, so the scene behind it is the one judged. If
    // there is none, both casts below give null and the result is "?".
    if (auto* loading = dynamic_cast<LoadingScene*>(s)) s = loading->nextScene();
    if (auto* g = dynamic_cast<GameScene*>(s)) {
        // Tested before pack and level are read: a level resumed from the street reads "paused
        // level", not "level 2-7", which keeps it apart from a freshly started one.
        if (g->mode() == GameScene::kModeStreet) return "paused level";
        return "level " + std::to_string(g->pack()) + "-" + std::to_string(g->level());
    }
    if (auto* m = dynamic_cast<MenuScene*>(s)) return "menu " + std::to_string(m->mode());
    return "?";
}

// A won level 2-7 as a level scene hands it over: a level to come back to.
NSData* wonLevelData() {
    WinFailLayerInfos info;
    return StreetSavePack::dataWith(2, 7, 0, StreetSavePack::kKindWon, info, nullptr);
}

class StreetFixture : public scenetest::SceneFixture {
protected:
    void TearDown() override {
        // The touch player was built on the fixture's view, so it goes before the base class tears
        // its own things down.
        touches.reset();
        SceneFixture::TearDown();
    }
    // Puts the street on as the running scene. The data is null by default, which is itself a case
    // for backTo 0: there is then no level to return to.
    RoutedStreet* open(int32_t backTo, NSData* data = nullptr) {
        street = StreetScene::sceneWithLastScene<RoutedStreet>(backTo, data);
        start(street);
        return street;
    }
    // Null while another layer is shown. Coming back makes a new hub, so tests ask again after a
    // switch instead of keeping the old pointer.
    StreetMainLayer* hub() { return street ? street->streetMainLayer() : nullptr; }
    void tapNode(CCNode* node) {
        const CGSize s = node->contentSize();
        const CGPoint p = node->convertToWorldSpace(CGPoint(s.width / 2, s.height / 2));
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        // World y counts up from the bottom and touch y down from the top, hence the flip. On a
        // window 568 high, a node centred at world y 77.5 is touched at 568 - 77.5 = 490.5.
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
    }

    RoutedStreet* street = nullptr;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

class TallStreetFixture : public StreetFixture {
protected:
    float windowHeight() const override { return 568; }
};

// ---- backTo: first layer and way out ----------------------------------------------------------------------

struct BackToCase {
    int32_t backTo;
    bool withLevel;          // the hand-over data of a won level 2-7
    const char* firstLayer;  // what shows after entering
    const char* leaving;     // where leaving (the first layer's own close) goes
};

class StreetBackToTest : public StreetFixture, public ::testing::WithParamInterface<BackToCase> {};

TEST_P(StreetBackToTest, FirstLayerAndWayOut) {
    const BackToCase c = GetParam();
    open(c.backTo, c.withLevel ? wonLevelData() : nullptr);
    EXPECT_EQ(kindOfLayer(street), c.firstLayer);
    // Entering must not already have left, or the single departure counted below could come from
    // the wrong step.
    EXPECT_TRUE(street->departures.empty());
    const std::string first = c.firstLayer;
    // Each first layer is closed by its own call. For the clothes and the house that is the same
    // call which elsewhere returns to the hub; here backTo turns it into a way out of the street.
    if (first == "hub") street->back();
    else if (first == "clothes") street->toMainLayerFromCloth();
    else street->toMainLayerFromHouse();
    ASSERT_EQ(street->departures.size(), 1u);
    EXPECT_EQ(kindOfScene(street->departures[0]), c.leaving);
}

// For example, the row with backTo 2 opens on the clothes, calls toMainLayerFromCloth and must
// have recorded one MenuScene of mode 1. Only backTo 0 needs hand-over data, since it resumes a
// level.
INSTANTIATE_TEST_SUITE_P(Table, StreetBackToTest,
                         ::testing::Values(BackToCase{0, true, "hub", "paused level"}, BackToCase{1, false, "hub", "menu 0"},
                                           BackToCase{2, false, "clothes", "menu 1"},
                                           BackToCase{3, false, "house", "level 0-0"},
                                           BackToCase{4, false, "house", "menu 2"}));

TEST_F(StreetFixture, APausedLevelWithoutDataGoesToTheMenuOnEntering) {
    open(0);
    ASSERT_EQ(street->departures.size(), 1u);
    EXPECT_EQ(kindOfScene(street->departures[0]), "menu 0");
    // The street leaves before it builds a layer, so nothing is shown, not even the hub.
    EXPECT_EQ(street->shownLayer(), nullptr);
}

TEST_F(StreetFixture, HandOverDataHoldingNoLevelGoesToTheMenuOnEntering) {
    // The data is present but holds no usable level, so a check for null alone would not be enough
    // to send the street to the menu.
    const uint8_t junk[16] = {9, 0, 0, 0, 99, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
    open(0, NSData::dataWithBytes(junk, sizeof junk));
    ASSERT_EQ(street->departures.size(), 1u);
    EXPECT_EQ(kindOfScene(street->departures[0]), "menu 0");
}

// 5 is one past the values in the table above. The hub still opens, but there is no scene for
// leaving, so back() hands nothing to replaceWith.
TEST_F(StreetFixture, AnUnknownBackToStaysInTheStreet) {
    open(5);
    EXPECT_EQ(kindOfLayer(street), "hub");
    street->back();
    EXPECT_TRUE(street->departures.empty());
    EXPECT_EQ(street->sceneForLeaving(), nullptr);
}

TEST_F(StreetFixture, TheLevelGridsGateItemOpensTheShopAndComesBackFromTheGoldShop) {
    open(2, StreetScene::gateItemData(23));
    auto* shop = dynamic_cast<NamedStreetLayer*>(street->shownLayer());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->gate, 23);
    EXPECT_FALSE(scenetest::hasFrame("dg-vip.png")) << "a street opened on the shop loads no house sheet";
    EXPECT_TRUE(scenetest::hasFrame("zbt.png"));
    street->toIpaFrom(StreetScene::kFromClothes);
    EXPECT_EQ(street->clothesLayer(), nullptr);
    EXPECT_EQ(kindOfLayer(street), "shop");
    // The first clothes layer was dropped when the gold shop opened, so the 23 checked below has
    // to come from the street, which keeps the gate item and passes it to the next layer.
    street->backFromIpaTo(StreetScene::kFromClothes);
    shop = dynamic_cast<NamedStreetLayer*>(street->shownLayer());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->gate, 23) << "back from the gold shop the gate item still holds";
    EXPECT_EQ(street->iapLayer(), nullptr);
}

TEST_F(StreetFixture, GateItemDataReadsBackAndOtherDataIsNoItem) {
    for (int32_t item : {-1, 0, 17, 1234567})
        EXPECT_EQ(StreetScene::gateItemOf(StreetScene::gateItemData(item)), item);
    // One byte less and one byte more than the four of an int32_t. The first four of the five
    // bytes would read as a number, so getting -1 shows that the length has to match exactly.
    const uint8_t three[3] = {1, 0, 0}, five[5] = {1, 0, 0, 0, 0};
    EXPECT_EQ(StreetScene::gateItemOf(NSData::dataWithBytes(three, 3)), -1);
    EXPECT_EQ(StreetScene::gateItemOf(NSData::dataWithBytes(five, 5)), -1);
    EXPECT_EQ(StreetScene::gateItemOf(nullptr), -1);
}

// ---- switching between layers -----------------------------------------------------------------------------

TEST_F(StreetFixture, EachLayerComesBackToANewHubOutsideItsOwnBackTo) {
    // With backTo 1 only the hub leads out of the street, so closing the VIP, clothes or house
    // layer comes back to a hub. With backTo 3 the same house call would depart.
    open(1);
    StreetMainLayer* first = hub();
    ASSERT_NE(first, nullptr);
    street->toVip();
    EXPECT_EQ(kindOfLayer(street), "vip");
    EXPECT_EQ(street->streetMainLayer(), nullptr);
    // Counts the nodes under the scene as well: a cleared pointer alone would not show that the
    // old hub was really taken out of the tree.
    EXPECT_EQ(scenetest::SceneFixture::countOf<StreetMainLayer>(street), 0);
    street->toMainLayerFromVip();
    EXPECT_EQ(kindOfLayer(street), "hub");
    street->toClothes();
    auto* shop = dynamic_cast<NamedStreetLayer*>(street->shownLayer());
    ASSERT_NE(shop, nullptr);
    // Opened from the hub there is no gate item, so the layer is given -1.
    EXPECT_EQ(shop->gate, -1);
    street->toMainLayerFromCloth();
    EXPECT_EQ(kindOfLayer(street), "hub");
    street->toHouse();
    EXPECT_EQ(kindOfLayer(street), "house");
    street->toMainLayerFromHouse();
    EXPECT_EQ(kindOfLayer(street), "hub");
    EXPECT_TRUE(street->departures.empty());
    EXPECT_EQ(scenetest::SceneFixture::countOf<CCLayer>(street), 1) << "one content layer at a time";
}

TEST_F(StreetFixture, TheGoldShopReplacesTheLayerItWasOpenedFromAndAStrangeKindLeavesTheBackground) {
    open(3);
    street->toIpaFrom(StreetScene::kFromHouse);
    EXPECT_EQ(street->houseLayer(), nullptr);
    ASSERT_NE(street->iapLayer(), nullptr);
    street->backFromIpaTo(StreetScene::kFromHouse);
    EXPECT_EQ(kindOfLayer(street), "house");
    street->toIpaFrom(7);  // no layer of that kind: the house stays beside the shop
    EXPECT_NE(street->houseLayer(), nullptr);
    street->backFromIpaTo(7);
    EXPECT_EQ(street->iapLayer(), nullptr);
    // An unknown kind brings no layer back, but closing the shop must not take the tagged
    // background with it.
    EXPECT_NE(street->getChildByTag(StreetScene::kTagBackground), nullptr);
}

// ---- the hub ----------------------------------------------------------------------------------------------

TEST_F(StreetFixture, TheHubMenuIsInertForItsFirstSecond) {
    open(1);
    advance(0.95);  // the signs are in (0.3 s delay + 0.7 s slide is not over for the house sign yet)
    tapNode(hub()->vipSign());
    // Longer than the switch delay, so if the early tap had been accepted the VIP layer would be
    // showing by now.
    advance(0.7);
    EXPECT_EQ(kindOfLayer(street), "hub");
    EXPECT_FALSE(hub()->leaving());
    EXPECT_EQ(sounds->effectCount(StreetMainLayer::kSignSound), 0);
    advance(0.1);  // past 1 s (and the slide) now
    tapNode(hub()->vipSign());
    EXPECT_EQ(sounds->effectCount(StreetMainLayer::kSignSound), 1);
    // The two steps bracket the delay: 0.05 s before it the hub must still be there, and 0.05 s
    // after it the VIP layer must have replaced it.
    advance(StreetMainLayer::kSwitchDelay - 0.05);
    EXPECT_EQ(kindOfLayer(street), "hub") << "the switch waits for the exit";
    advance(0.1);
    EXPECT_EQ(kindOfLayer(street), "vip");
}

TEST_F(StreetFixture, ASignTappedDuringAnotherSignsExitDoesNothing) {
    open(1);
    advance(1.2);
    tapNode(hub()->houseSign());
    advance(0.1);
    // The VIP sign is still in place (its exit waits 0.2 s) but the menu takes no touches.
    tapNode(hub()->vipSign());
    // Long enough for either sign's switch to finish. A second accepted tap would show up as the
    // VIP layer or as a second sign sound.
    advance(1.0);
    EXPECT_EQ(kindOfLayer(street), "house");
    EXPECT_EQ(sounds->effectCount(StreetMainLayer::kSignSound), 1);
}

struct HubButtonCase {
    const char* name;
    int button;  // 0 back, 1 gold shop
    // For the back button this is still "hub", because the departure is only recorded and the
    // street stays as it was.
    const char* layer;     // shown after the switch
    int departures;
};

class StreetHubButtonTest : public StreetFixture, public ::testing::WithParamInterface<HubButtonCase> {};

TEST_P(StreetHubButtonTest, BackAndGoldShopPlayTheSecondSoundAndSwitchAfterTheExit) {
    const HubButtonCase c = GetParam();
    // Opened from a won level so that the back button has a paused level to resume.
    open(0, wonLevelData());
    advance(1.1);
    tapNode(c.button == 0 ? hub()->backItem() : hub()->goldItem());
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 1);
    EXPECT_EQ(sounds->effectCount(StreetMainLayer::kSignSound), 0);
    EXPECT_TRUE(hub()->leaving());
    advance(StreetMainLayer::kSwitchDelay + 0.05);
    EXPECT_EQ(kindOfLayer(street), c.layer);
    ASSERT_EQ(static_cast<int>(street->departures.size()), c.departures);
    if (c.departures) {
        EXPECT_EQ(kindOfScene(street->departures[0]), "paused level") << "back resumes the paused level";
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, StreetHubButtonTest,
                         ::testing::Values(HubButtonCase{"back", 0, "hub", 1}, HubButtonCase{"gold", 1, "shop", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreetFixture, TheExitSendsTheSignsBackAndTheTitleUp) {
    open(1);
    advance(1.5);
    StreetMainLayer* h = hub();
    for (int i = 0; i < 3; ++i) {
        CCNode* sign = i == 0 ? h->clothesSign() : i == 1 ? h->vipSign() : h->houseSign();
        EXPECT_NEAR(sign->position().x, StreetMainLayer::signTarget(i, false).x, 0.01);
    }
    EXPECT_NEAR(h->title()->position().y, 320.75, 0.01);
    // Called directly, not through a tap, so that the exit moves are measured without asking for a
    // switch to another layer.
    h->outAnimation();
    advance(0.65);
    for (int i = 0; i < 3; ++i) {
        CCNode* sign = i == 0 ? h->clothesSign() : i == 1 ? h->vipSign() : h->houseSign();
        // Signs leave to the right by one and a half of their own widths: one 100 wide ends 150 to
        // the right of its resting place. The title rises by 2.5 of its heights, so at 40 high it
        // ends at 420.75.
        EXPECT_NEAR(sign->position().x, StreetMainLayer::signTarget(i, false).x + 1.5 * sign->contentSize().width, 0.01);
    }
    EXPECT_NEAR(h->title()->position().y, 320.75 + 2.5 * h->title()->contentSize().height, 0.01);
}

// Every place of the hub at rest on both windows.
TEST_F(StreetFixture, HubPlacesOnThePhone) {
    open(1);
    advance(1.5);
    StreetMainLayer* h = hub();
    EXPECT_NEAR(h->title()->position().y, 320.75, 0.01);
    EXPECT_NEAR(h->clothesSign()->position().y, 229.5, 0.01);
    EXPECT_NEAR(h->vipSign()->position().y, 171.5, 0.01);
    EXPECT_NEAR(h->houseSign()->position().y, 114.25, 0.01);
    EXPECT_NEAR(h->backItem()->position().y, 33.5, 0.01);
    EXPECT_NEAR(h->goldItem()->position().x, 34.25, 0.01);
    EXPECT_EQ(street->childrenCount(), 2u) << "the background and the hub, no border art";
}

// The tall window has 88 points more than the 480 of the phone. The title moves up by all of it,
// to 408.75, and the rows by half, so the clothes sign goes from 229.5 to 273.5.
TEST_F(TallStreetFixture, OnATallWindowTheRowsStand44HigherAndTheTitle88) {
    open(1);
    advance(1.5);
    StreetMainLayer* h = hub();
    EXPECT_NEAR(h->title()->position().y, 320.75 + 88, 0.01);
    EXPECT_NEAR(h->clothesSign()->position().y, 229.5 + 44, 0.01);
    EXPECT_NEAR(h->vipSign()->position().y, 171.5 + 44, 0.01);
    EXPECT_NEAR(h->houseSign()->position().y, 114.25 + 44, 0.01);
    EXPECT_NEAR(h->backItem()->position().y, 33.5 + 44, 0.01);
    EXPECT_NEAR(h->goldItem()->position().y, 33.5 + 44, 0.01);
    EXPECT_EQ(street->childrenCount(), 4u) << "the background, two border pictures and the hub";
}

TEST_F(StreetFixture, TheFirstVisitHintShowsOnlyUntilTheDressUpSignWasUsed) {
    // Set before the street opens, because the hub decides on the hint when it is made.
    save()->freshToClothes = true;
    open(1);
    CCSprite* hint = hub()->hint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hub()->getChildByTag(StreetMainLayer::kTagHint), hint);
    EXPECT_EQ(hint->opacity(), 0);
    advance(StreetMainLayer::kHintDelay + StreetMainLayer::kHintFadeTime + 0.05);
    EXPECT_EQ(hint->opacity(), 255);
    // The VIP sign does not clear it.
    tapNode(hub()->vipSign());
    // The VIP switch has happened by now, so the flag was left alone by the whole exit and not
    // just by the tap.
    advance(0.7);
    EXPECT_TRUE(save()->freshToClothes);
    street->toMainLayerFromVip();
    ASSERT_NE(hub()->hint(), nullptr);
    // The new hub has its own inert first second, so the wait is needed again before its signs
    // take a tap.
    advance(1.1);
    tapNode(hub()->clothesSign());
    EXPECT_TRUE(save()->freshToClothes) << "cleared when the switch comes";
    advance(0.7);
    EXPECT_FALSE(save()->freshToClothes);
    EXPECT_EQ(kindOfLayer(street), "clothes");
    street->toMainLayerFromCloth();
    // The cleared flag takes effect with the next hub, which is built without the hint: neither
    // the accessor nor the tag finds one.
    EXPECT_EQ(hub()->hint(), nullptr);
    EXPECT_EQ(hub()->getChildByTag(StreetMainLayer::kTagHint), nullptr);
}

TEST_F(StreetFixture, LeavingTheStreetDropsItsUnusedSpriteFrames) {
    open(1);
    advance(0.1);
    EXPECT_TRUE(scenetest::hasFrame("biaoti-sm.png"));
    EXPECT_TRUE(scenetest::hasFrame("dg-vip.png"));
    bool gone = false;
    street->gone = &gone;
    // The scene is about to be deleted, so the fixture's pointer is cleared first and hub() can't
    // reach into it.
    street = nullptr;
    start(CCScene::node());
    frame();
    // The frame lets the new scene take over, and draining the pool releases the references still
    // waiting there. Until both are done the old street may be alive.
    pool.drain();
    // Stops here if the street still lives, since its sprites would keep their frames in use and
    // the two checks below would say nothing about the purge.
    ASSERT_TRUE(gone);
    EXPECT_FALSE(scenetest::hasFrame("biaoti-sm.png"));
    EXPECT_FALSE(scenetest::hasFrame("dg-vip.png"));
}

// ---- with the real content layers ------------------------------------------------------------------------

// The street as the game makes it; only its departures are recorded.
class DepartingStreet : public StreetScene {
public:
    std::vector<Ref<CCScene>> departures;

protected:
    void replaceWith(CCScene* next) override { departures.emplace_back(next); }
};

class RealStreetLayersTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The clothes archive and the clothes table are loaded before a street opens. A failure
        // here is fatal, so the test body is not run without them.
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath(kClothesArchiveName)));
        ASSERT_TRUE(loadClothesInfos());
    }
    DepartingStreet* openReal(int32_t backTo, NSData* data = nullptr) {
        DepartingStreet* s = StreetScene::sceneWithLastScene<DepartingStreet>(backTo, data);
        start(s);
        return s;
    }
};

TEST_F(RealStreetLayersTest, TheShopOpenedByTheLevelGridClosesBackToTheLevelGrid) {
    // Item -1 still makes a data object, so this is the level grid opening the shop with no
    // particular item.
    DepartingStreet* s = openReal(2, StreetScene::gateItemData(-1));
    auto* shop = dynamic_cast<ClothesLayer*>(s->shownLayer());
    ASSERT_NE(shop, nullptr);
    advance(1.0);
    shop->backCallBack();
    // The layer's back has an exit of its own, so the departure is looked for after a wait and not
    // straight after the call.
    advance(1.0);
    ASSERT_EQ(s->departures.size(), 1u);
    EXPECT_EQ(kindOfScene(s->departures[0]), "menu 1");
}

TEST_F(RealStreetLayersTest, TheVipScreensBackComesToANewHub) {
    DepartingStreet* s = openReal(1);
    s->toVip();
    auto* vip = dynamic_cast<VipLayer*>(s->shownLayer());
    ASSERT_NE(vip, nullptr);
    advance(0.5);
    vip->backCallBack();
    advance(0.5);
    // With backTo 1 the VIP screen's back is a switch inside the street: a hub is there again, the
    // VIP layer is gone and no departure was recorded.
    EXPECT_NE(s->streetMainLayer(), nullptr);
    EXPECT_EQ(s->vipLayer(), nullptr);
    EXPECT_TRUE(s->departures.empty());
}

TEST_F(RealStreetLayersTest, TheHouseAfterTheIntroLeadsIntoTheFirstClassicLevel) {
    DepartingStreet* s = openReal(3);
    ASSERT_NE(dynamic_cast<HouseLayer*>(s->shownLayer()), nullptr);
    // The counterpart of the street opened on the shop, which leaves this sheet out: the frames
    // loaded depend on which layer the street opens with.
    EXPECT_TRUE(scenetest::hasFrame("dg-vip.png")) << "the house sheet is loaded";
    s->toMainLayerFromHouse();
    ASSERT_EQ(s->departures.size(), 1u);
    EXPECT_EQ(kindOfScene(s->departures[0]), "level 0-0");
}

}  // namespace
