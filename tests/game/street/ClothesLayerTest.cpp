// The dress-up shop on the content kit's bundle with the fixed frame clock and taps through the real
// dispatcher: opening with and without a gate item, trying on, wearing, taking off, the suit's exclusivity,
// buying at and below the price (one save write, the analytics event), the question's close, the icon rows,
// the gate hint's scroll, leaving, and the share picture by the injected hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DressFixture.h"
#include "ScreenshotFiles.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "harness/BotButtons.h"
#include "menus/CCMenu.h"
#include "labels/CCLabelBMFont.h"
#include "meta/IsBuyGoldLayer.h"
#include "meta/SharePreviewLayer.h"
#include "KXUtility/UIImage.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "platform/WallClock.h"
#include "sprites/CCSpriteFrameCache.h"

namespace clothestest {

using dressfixture::WriteCounter;

class ShopTest : public dressfixture::DressFixture {
protected:
    GameSaveInfos* s() { return save(); }
    void own(int32_t id) { GameDataManager::singleton()->ownPart(id); }
    void wear(int32_t slot, int32_t id) { s()->setCurrentWearingClothes(id, slot); }
    CCNode* priceTag() { return shop->getChildByTag(ClothesLayer::kTagPriceTag); }
    ClothesConfirmLayer* question() {
        for (NSObject* o : *shop->children())
            if (auto* q = dynamic_cast<ClothesConfirmLayer*>(o)) return q;
        return nullptr;
    }
    IsBuyGoldLayer* goldQuestion() {
        for (NSObject* o : *shop->children())
            if (auto* q = dynamic_cast<IsBuyGoldLayer*>(o)) return q;
        return nullptr;
    }
    bool menusOn() {
        bool on = shop->tabMenu()->isTouchEnabled() && shop->sysMenu()->isTouchEnabled();
        for (int t = 0; t < ClothesLayer::kTabs; ++t) on = on && shop->iconMenu(t)->isTouchEnabled();
        return on;
    }
    // A record of a new player, on disk and loaded, with the clothes table read.
    void startFromAFreshRecord() {
        GameDataManager::end();
        std::remove(GameDataManager::savePath(GameDataManager::kSaveFileName).c_str());
        GameDataManager::singleton()->loadAll();
        ASSERT_TRUE(loadClothesInfos());
    }
    // The shop opened on no gate item, the tab chosen and the part tapped twice (chosen, then asked to buy):
    // the purchase question it raises.
    ClothesConfirmLayer* askToBuy(int tab, int32_t part) {
        openShop(-1);
        tapTab(tab);
        tapIcon(tab, part);
        tapIcon(tab, part);
        return question();
    }
};

TEST_F(ShopTest, OpeningWithoutAGateItemShowsTabZeroWithTheWornIconCheckedAndNoHint) {
    const int32_t ornament = pricedPartOf(0);
    ASSERT_GE(ornament, 0);
    own(ornament);
    wear(0, ornament);
    openShop(-1);
    EXPECT_EQ(shop->currentTab(), 0);
    EXPECT_EQ(shop->gateHitTab(), -1);
    EXPECT_EQ(shop->gateHint(), nullptr);
    EXPECT_EQ(shop->gateIcon(), nullptr);
    EXPECT_EQ(shop->highLithtItem(), nullptr);
    ASSERT_EQ(shop->chooItem(), shop->iconOf(0, ornament));
    EXPECT_TRUE(hasOverlay(shop->chooItem(), ClothesLayer::kTagCheck));
    EXPECT_FALSE(priceTag()->isVisible());
    // Only tab 0's icons show; an owned icon has no shadow, one not owned has.
    for (int t = 0; t < ClothesLayer::kTabs; ++t) EXPECT_EQ(shop->iconMenu(t)->isVisible(), t == 0) << t;
    EXPECT_FALSE(hasOverlay(shop->iconOf(0, ornament), ClothesLayer::kTagShadowOverlay));
    for (int32_t id : partsOf(0)) {
        if (id != ornament) {
            EXPECT_TRUE(hasOverlay(shop->iconOf(0, id), ClothesLayer::kTagShadowOverlay)) << id;
        }
    }
    EXPECT_EQ(shop->totalGold()->string(), std::to_string(s()->totalGoldCount()));
}

TEST_F(ShopTest, TheMenusTakeNoTouchesDuringTheEntrance) {
    openShop(-1, false);
    advance(ClothesLayer::kEnterTime - 0.05);
    EXPECT_FALSE(menusOn());
    tapTab(3);
    EXPECT_EQ(shop->currentTab(), 0);
    advance(0.1);
    EXPECT_TRUE(menusOn());
    tapTab(3);
    EXPECT_EQ(shop->currentTab(), 3);
    EXPECT_EQ(sounds->effectCount("clothesTab.mp3"), 1);
}

TEST_F(ShopTest, AGatePartNotOwnedOpensItsTabWithHintHighlightPriceAndTryOnAndASecondTapAsksToBuy) {
    const int32_t hair = pricedPartOf(4);
    ASSERT_GE(hair, 0);
    ASSERT_FALSE(GameDataManager::singleton()->isOwnPart(hair));
    openShop(hair, false);
    EXPECT_EQ(shop->currentTab(), 4);
    EXPECT_EQ(shop->gateHitTab(), 4);
    CCMenuItemSprite* icon = shop->iconOf(4, hair);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(shop->gateIcon(), icon);
    EXPECT_EQ(shop->highLithtItem(), icon);
    EXPECT_TRUE(hasOverlay(icon, ClothesLayer::kTagHighlight));
    ASSERT_TRUE(hasOverlay(icon, ClothesLayer::kTagBuyHint));
    EXPECT_TRUE(icon->normalImage()->getChildByTag(ClothesLayer::kTagBuyHint)->isVisible());
    EXPECT_TRUE(priceTag()->isVisible());
    EXPECT_EQ(shop->price()->string(), std::to_string(costOf(4, hair)));
    EXPECT_TRUE(girlShows(shop->girl(), hair));
    EXPECT_NE(s()->clothesCurrentWearing(4), hair);  // a try-on saves nothing
    // The hint fades in after 0.4 s over 0.3 s and stands 44 points below the icon.
    ASSERT_NE(shop->gateHint(), nullptr);
    EXPECT_EQ(shop->gateHint()->opacity(), 0);
    advance(ClothesLayer::kEnterTime + 0.1);
    EXPECT_EQ(shop->gateHint()->opacity(), 255);
    shoot("shop_gate.png");  // the whole screen, for people to look at
    const CGPoint iconOnScreen = icon->parent()->convertToWorldSpace(icon->position());
    EXPECT_NEAR(shop->gateHint()->position().x, iconOnScreen.x, 0.01);
    EXPECT_NEAR(shop->gateHint()->position().y, iconOnScreen.y - 44, 0.01);
    // Another tab hides the hint; coming back shows it again.
    tapTab(0);
    EXPECT_FALSE(shop->gateHint()->isVisible());
    tapTab(4);
    EXPECT_TRUE(shop->gateHint()->isVisible());
    // The tab switch dropped the highlight: a first tap tries on again, the second asks to buy.
    tapIcon(4, hair);
    EXPECT_EQ(question(), nullptr);
    tapIcon(4, hair);
    ClothesConfirmLayer* q = question();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->partID, hair);
    EXPECT_EQ(q->type, 4);
    EXPECT_EQ(q->zOrder(), ClothesLayer::kZConfirm);
    EXPECT_FALSE(shop->tabMenu()->isTouchEnabled());
    EXPECT_FALSE(shop->sysMenu()->isTouchEnabled());
    EXPECT_FALSE(shop->iconMenu(4)->isTouchEnabled());
}

// Three taps on one icon of a worn part, by part type: what is worn and checked after each.
TEST_F(ShopTest, RepeatedTapsOnTheWornPartTakeOffOnlyWhatCanComeOff) {
    struct Case {
        int32_t type;
        bool removable;
    };
    for (const Case c : {Case{3, true}, Case{0, true}, Case{1, false}, Case{4, false}}) {
        SCOPED_TRACE(c.type);
        const int32_t def = GameSaveInfos::defaultIDOfPart(c.type);
        int32_t part = c.removable ? pricedPartOf(c.type) : def;
        ASSERT_GE(part, 0);
        own(part);
        wear(c.type, part);
        openShop(-1);
        tapTab(c.type);
        CCMenuItemSprite* icon = shop->iconOf(c.type, part);
        ASSERT_EQ(shop->chooItem(), icon);
        tapIcon(c.type, part);  // first tap: worn again, highlighted
        EXPECT_EQ(shop->highLithtItem(), icon);
        EXPECT_EQ(s()->clothesCurrentWearing(c.type), part);
        {
            WriteCounter writes;
            tapIcon(c.type, part);  // second tap
            EXPECT_EQ(s()->clothesCurrentWearing(c.type), c.removable ? def : part);
            EXPECT_EQ(shop->chooItem(), c.removable ? nullptr : icon);
            EXPECT_EQ(hasOverlay(icon, ClothesLayer::kTagCheck), !c.removable);
            EXPECT_EQ(girlShows(shop->girl(), part), !c.removable);
            EXPECT_GE(writes.count, 1);  // saved
        }
        EXPECT_EQ(shop->highLithtItem(), icon);  // the highlight stays for the next tap
        tapIcon(c.type, part);  // third tap: on again
        EXPECT_EQ(s()->clothesCurrentWearing(c.type), part);
        EXPECT_EQ(shop->chooItem(), icon);
        EXPECT_TRUE(girlShows(shop->girl(), part));
    }
}

TEST_F(ShopTest, ASuitTakesOffOrnamentAndGarmentAndAnOrnamentOrGarmentTakesOffTheSuit) {
    const int32_t suit = pricedPartOf(2), ornament = pricedPartOf(0);
    std::vector<int32_t> garments = partsOf(1);
    ASSERT_GE(suit, 0);
    ASSERT_GE(ornament, 0);
    ASSERT_GE(garments.size(), 2u);
    const int32_t garment = garments.back();
    for (int32_t id : {suit, ornament, garment}) own(id);
    wear(0, ornament);
    wear(1, garment);
    openShop(-1);
    tapTab(2);
    tapIcon(2, suit);
    EXPECT_EQ(s()->clothesCurrentWearing(2), suit);
    EXPECT_EQ(s()->clothesCurrentWearing(1), GameSaveInfos::defaultIDOfPart(1));
    EXPECT_EQ(s()->clothesCurrentWearing(0), GameSaveInfos::defaultIDOfPart(0));
    // With the suit on, the ornament and garment tabs check nothing.
    tapTab(1);
    EXPECT_EQ(shop->chooItem(), nullptr);
    tapTab(0);
    EXPECT_EQ(shop->chooItem(), nullptr);
    tapIcon(0, ornament);
    EXPECT_EQ(s()->clothesCurrentWearing(0), ornament);
    EXPECT_EQ(s()->clothesCurrentWearing(2), -1);
    // And a garment takes off a suit too.
    wear(2, suit);
    tapTab(1);
    tapIcon(1, garment);
    EXPECT_EQ(s()->clothesCurrentWearing(1), garment);
    EXPECT_EQ(s()->clothesCurrentWearing(2), -1);
    EXPECT_EQ(s()->clothesCurrentWearing(0), ornament);
}

TEST_F(ShopTest, BuyingAtAndBelowThePrice) {
    const int32_t part = pricedPartOf(3);
    ASSERT_GE(part, 0);
    const int32_t cost = costOf(3, part);
    struct Case {
        int32_t gold;
        bool bought;
    };
    for (const Case c : {Case{cost, true}, Case{cost - 1, false}, Case{cost + 1, true}}) {
        SCOPED_TRACE(c.gold);
        ASSERT_NO_FATAL_FAILURE(startFromAFreshRecord());
        ASSERT_FALSE(GameDataManager::singleton()->isOwnPart(part));
        s()->setTotalGoldCount(c.gold);
        analytics->events.clear();
        ClothesConfirmLayer* q = askToBuy(3, part);
        ASSERT_NE(q, nullptr);
        const int drops = sounds->effectCount("streetgolddrop.mp3");
        WriteCounter writes;
        tapOn(q->okButton());
        EXPECT_EQ(question(), nullptr);
        CCMenuItemSprite* icon = shop->iconOf(3, part);
        if (c.bought) {
            EXPECT_EQ(writes.count, 1);  // gold, worn part and ownership in one write
            EXPECT_EQ(s()->totalGoldCount(), c.gold - cost);
            EXPECT_TRUE(GameDataManager::singleton()->isOwnPart(part));
            EXPECT_EQ(s()->clothesCurrentWearing(3), part);
            EXPECT_EQ(shop->chooItem(), icon);
            EXPECT_TRUE(hasOverlay(icon, ClothesLayer::kTagCheck));
            EXPECT_FALSE(hasOverlay(icon, ClothesLayer::kTagBuyHint));
            EXPECT_FALSE(priceTag()->isVisible());
            EXPECT_EQ(shop->totalGold()->string(), std::to_string(c.gold - cost));
            EXPECT_TRUE(menusOn());
            EXPECT_EQ(sounds->effectCount("streetgolddrop.mp3"), drops + 1);
            const std::vector<std::pair<std::string, std::string>> recorded = {{"Other_Data Buy_Clothes", std::to_string(part)}};
            EXPECT_EQ(analyticsEvents(), recorded);
            EXPECT_EQ(goldQuestion(), nullptr);
            // The record on disk holds the purchase.
            GameDataManager::end();
            GameDataManager::singleton()->loadAll();
            EXPECT_TRUE(GameDataManager::singleton()->isOwnPart(part));
            EXPECT_EQ(s()->totalGoldCount(), c.gold - cost);
            EXPECT_EQ(s()->clothesCurrentWearing(3), part);
            ASSERT_TRUE(loadClothesInfos());
        } else {
            EXPECT_EQ(writes.count, 0);
            EXPECT_EQ(s()->totalGoldCount(), c.gold);
            EXPECT_FALSE(GameDataManager::singleton()->isOwnPart(part));
            EXPECT_EQ(s()->clothesCurrentWearing(3), -1);
            EXPECT_EQ(shop->highLithtItem(), nullptr);
            EXPECT_FALSE(hasOverlay(icon, ClothesLayer::kTagHighlight));
            IsBuyGoldLayer* ask = goldQuestion();
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->zOrder(), ClothesLayer::kZBuyGold);
            EXPECT_FALSE(menusOn());
            EXPECT_TRUE(analyticsEvents().empty());
            // The gold question's close gives the menus back; its OK leads to the gold shop.
            tapOn(ask->closeButton());
            EXPECT_TRUE(menusOn());
            EXPECT_TRUE(street->calls.empty());
        }
    }
}

// The owned-parts list one below and at its limit: the last place takes the purchase; a full list takes
// nothing (no gold, no write, not owned, not worn) and the shop goes on.
TEST_F(ShopTest, APurchaseThatCannotBeRecordedTakesNothing) {
    const int32_t part = pricedPartOf(3);
    ASSERT_GE(part, 0);
    const int32_t cost = costOf(3, part);
    for (const std::size_t owned : {GameSaveInfos::kMaxOwnParts - 1, GameSaveInfos::kMaxOwnParts}) {
        SCOPED_TRACE(owned);
        ASSERT_NO_FATAL_FAILURE(startFromAFreshRecord());
        CCArray* parts = CCArray::arrayWithCapacity(static_cast<uint32_t>(owned));
        for (std::size_t i = 0; i < owned; ++i) parts->addObject(NSNumber::numberWithInt(static_cast<int>(5000 + i)));
        s()->setOwnParts(parts);
        s()->setTotalGoldCount(cost + 5);
        ASSERT_TRUE(GameDataManager::singleton()->saveAll());
        analytics->events.clear();
        ClothesConfirmLayer* q = askToBuy(3, part);
        ASSERT_NE(q, nullptr);
        const int drops = sounds->effectCount("streetgolddrop.mp3");
        WriteCounter writes;
        tapOn(q->okButton());
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(goldQuestion(), nullptr);
        EXPECT_TRUE(menusOn());
        const bool room = owned < GameSaveInfos::kMaxOwnParts;
        EXPECT_EQ(GameDataManager::singleton()->isOwnPart(part), room);
        EXPECT_EQ(s()->ownParts()->count(), GameSaveInfos::kMaxOwnParts);
        if (room) {
            EXPECT_EQ(writes.count, 1);
            EXPECT_EQ(s()->totalGoldCount(), 5);
            EXPECT_EQ(s()->clothesCurrentWearing(3), part);
            EXPECT_EQ(sounds->effectCount("streetgolddrop.mp3"), drops + 1);
            continue;
        }
        EXPECT_EQ(writes.count, 0);
        EXPECT_EQ(s()->totalGoldCount(), cost + 5);
        EXPECT_EQ(s()->clothesCurrentWearing(3), -1);
        EXPECT_EQ(sounds->effectCount("streetgolddrop.mp3"), drops);
        EXPECT_TRUE(analyticsEvents().empty());
        EXPECT_EQ(shop->highLithtItem(), nullptr);
        EXPECT_FALSE(priceTag()->isVisible());
        EXPECT_EQ(shop->totalGold()->string(), std::to_string(cost + 5));
        // The file agrees: the gold is there and the part is not.
        GameDataManager::end();
        GameDataManager::singleton()->loadAll();
        EXPECT_EQ(s()->totalGoldCount(), cost + 5);
        EXPECT_FALSE(GameDataManager::singleton()->isOwnPart(part));
        EXPECT_EQ(s()->clothesCurrentWearing(3), -1);
        ASSERT_TRUE(loadClothesInfos());
    }
}

TEST_F(ShopTest, TheGoldQuestionsOkLeadsToTheGoldShopAfterTheExit) {
    const int32_t part = pricedPartOf(3);
    s()->setTotalGoldCount(0);
    ClothesConfirmLayer* q = askToBuy(3, part);
    ASSERT_NE(q, nullptr);
    tapOn(q->okButton());
    ASSERT_NE(goldQuestion(), nullptr);
    tapOn(goldQuestion()->okButton());
    advance(ClothesLayer::kLeaveDelay - 0.05);
    EXPECT_TRUE(street->calls.empty());
    advance(0.1);
    EXPECT_EQ(street->calls, std::vector<std::string>{"toIpaFrom 1"});
}

TEST_F(ShopTest, ClosingTheQuestionKeepsTheTryOnUntilTheNextTabSwitch) {
    const int32_t part = pricedPartOf(3);
    ASSERT_NE(askToBuy(3, part), nullptr);
    tapOn(question()->closeButton());
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(menusOn());
    EXPECT_TRUE(girlShows(shop->girl(), part));
    EXPECT_EQ(shop->highLithtItem(), shop->iconOf(3, part));
    EXPECT_TRUE(priceTag()->isVisible());
    EXPECT_EQ(s()->clothesCurrentWearing(3), -1);
    tapTab(0);
    EXPECT_FALSE(girlShows(shop->girl(), part));
    EXPECT_EQ(shop->highLithtItem(), nullptr);
    EXPECT_FALSE(priceTag()->isVisible());
}

// A purchase the owner refuses for a full list ends the try-on: the girl is dressed again in what she wore
// (an owned pair of glasses, not the defaults), its icon keeps the check mark, and nothing is written.
TEST_F(ShopTest, APurchaseRefusedForAFullListPutsBackWhatTheGirlWore) {
    const std::vector<int32_t> glasses = partsOf(3);
    const int32_t part = pricedPartOf(3);
    ASSERT_GE(part, 0);
    const auto worn = std::find_if(glasses.begin(), glasses.end(), [&](int32_t id) { return id != part; });
    ASSERT_NE(worn, glasses.end()) << "a second pair of glasses to wear";
    ASSERT_NO_FATAL_FAILURE(startFromAFreshRecord());
    CCArray* parts = CCArray::arrayWithCapacity(static_cast<uint32_t>(GameSaveInfos::kMaxOwnParts));
    parts->addObject(NSNumber::numberWithInt(*worn));
    for (std::size_t i = 1; i < GameSaveInfos::kMaxOwnParts; ++i) parts->addObject(NSNumber::numberWithInt(static_cast<int>(5000 + i)));
    s()->setOwnParts(parts);
    wear(3, *worn);
    s()->setTotalGoldCount(costOf(3, part) + 5);
    ASSERT_TRUE(GameDataManager::singleton()->saveAll());
    ClothesConfirmLayer* q = askToBuy(3, part);
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(girlShows(shop->girl(), part)) << "tried on";
    ASSERT_FALSE(girlShows(shop->girl(), *worn));
    WriteCounter writes;
    tapOn(q->okButton());
    EXPECT_FALSE(GameDataManager::singleton()->isOwnPart(part));
    EXPECT_FALSE(girlShows(shop->girl(), part)) << "the try-on ended";
    EXPECT_TRUE(girlShows(shop->girl(), *worn)) << "she wears what she wore";
    EXPECT_EQ(s()->clothesCurrentWearing(3), *worn);
    EXPECT_EQ(shop->chooItem(), shop->iconOf(3, *worn));
    EXPECT_TRUE(hasOverlay(shop->iconOf(3, *worn), ClothesLayer::kTagCheck));
    EXPECT_FALSE(hasOverlay(shop->iconOf(3, part), ClothesLayer::kTagHighlight));
    EXPECT_EQ(writes.count, 0);
}

// Too little gold: the gold question comes instead, nothing is worn in the record, and the girl keeps the
// part tried on (as the question's close keeps it) until the next tab switch redraws her from the record.
TEST_F(ShopTest, APurchaseRefusedForTooLittleGoldKeepsTheTryOnUntilTheNextTabSwitch) {
    const int32_t part = pricedPartOf(3);
    ASSERT_GE(part, 0);
    s()->setTotalGoldCount(costOf(3, part) - 1);
    ClothesConfirmLayer* q = askToBuy(3, part);
    ASSERT_NE(q, nullptr);
    tapOn(q->okButton());
    ASSERT_NE(goldQuestion(), nullptr);
    tapOn(goldQuestion()->closeButton());
    EXPECT_EQ(s()->clothesCurrentWearing(3), -1);
    EXPECT_EQ(shop->highLithtItem(), nullptr);
    EXPECT_TRUE(girlShows(shop->girl(), part));
    tapTab(0);
    EXPECT_FALSE(girlShows(shop->girl(), part));
}

// A bought part is worn in the record and keeps the worn set whole: a suit takes off the ornament and the
// garment (back to their defaults), an ornament or a garment takes off the suit, glasses take off nothing.
// The file holds the same set.
TEST_F(ShopTest, ABoughtPartKeepsTheWornSetWhole) {
    struct Case {
        const char* what;
        int32_t type;                       // of the part bought
        std::vector<int32_t> wornTypes;     // worn before (an owned part of each), besides the defaults
        std::vector<int32_t> defaultsAfter; // slots back to their defaults after the purchase
    };
    const Case cases[] = {
        {"a suit over an ornament and a garment", 2, {0, 1}, {0, 1}},
        {"a garment over a suit", 1, {2}, {2}},
        {"an ornament over a suit", 0, {2}, {2}},
        {"glasses over an ornament and a garment", 3, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startFromAFreshRecord());
        const int32_t part = pricedPartOf(c.type);
        ASSERT_GE(part, 0);
        std::map<int32_t, int32_t> before;  // slot → worn part
        for (int32_t t : c.wornTypes) {
            const std::vector<int32_t> ids = partsOf(t);
            const auto other = std::find_if(ids.rbegin(), ids.rend(), [&](int32_t id) { return id != part && id != GameSaveInfos::defaultIDOfPart(t); });
            ASSERT_NE(other, ids.rend()) << "a part of type " << t << " to wear";
            own(*other);
            wear(t, *other);
            before[t] = *other;
        }
        s()->setTotalGoldCount(costOf(c.type, part));
        ClothesConfirmLayer* q = askToBuy(c.type, part);
        ASSERT_NE(q, nullptr);
        tapOn(q->okButton());
        ASSERT_TRUE(GameDataManager::singleton()->isOwnPart(part));
        auto expectWorn = [&](GameSaveInfos* record) {
            EXPECT_EQ(record->clothesCurrentWearing(c.type), part);
            for (const auto& [slot, id] : before) {
                const bool off = std::count(c.defaultsAfter.begin(), c.defaultsAfter.end(), slot) > 0;
                EXPECT_EQ(record->clothesCurrentWearing(slot), off ? GameSaveInfos::defaultIDOfPart(slot) : id) << "slot " << slot;
            }
            for (int32_t slot : c.defaultsAfter) EXPECT_EQ(record->clothesCurrentWearing(slot), GameSaveInfos::defaultIDOfPart(slot)) << "slot " << slot;
        };
        expectWorn(s());
        GameDataManager::end();
        GameDataManager::singleton()->loadAll();
        expectWorn(s());
        ASSERT_TRUE(loadClothesInfos());
    }
}

// A record that holds no parts list at all (written before the list existed) buys its first part: the list
// is made with that part, the gold is spent, the part is worn, in one write the file agrees with.
TEST_F(ShopTest, ARecordWithoutAPartsListBuysItsFirstPart) {
    const int32_t part = pricedPartOf(3);
    ASSERT_GE(part, 0);
    const int32_t cost = costOf(3, part);
    ASSERT_NO_FATAL_FAILURE(startFromAFreshRecord());
    s()->setOwnParts(nullptr);
    s()->setTotalGoldCount(cost + 7);
    ASSERT_TRUE(GameDataManager::singleton()->saveAll());
    ClothesConfirmLayer* q = askToBuy(3, part);
    ASSERT_NE(q, nullptr);
    WriteCounter writes;
    tapOn(q->okButton());
    EXPECT_EQ(goldQuestion(), nullptr);
    EXPECT_EQ(writes.count, 1);
    ASSERT_NE(s()->ownParts(), nullptr);
    EXPECT_EQ(s()->ownParts()->count(), 1u);
    EXPECT_TRUE(GameDataManager::singleton()->isOwnPart(part));
    EXPECT_EQ(s()->totalGoldCount(), 7);
    EXPECT_EQ(s()->clothesCurrentWearing(3), part);
    EXPECT_EQ(shop->chooItem(), shop->iconOf(3, part));
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    EXPECT_TRUE(GameDataManager::singleton()->isOwnPart(part));
    EXPECT_EQ(s()->totalGoldCount(), 7);
    ASSERT_TRUE(loadClothesInfos());
}

// A catalogue of the defaults and n glasses 100 … 100 + n − 1 (listed in falling order).
std::string glassesCatalogue(int n) {
    std::string json = R"([{"id": 0, "type": 1, "cost": 0, "pieces": [{"z": 1, "x": 100, "y": 200}]},
        {"id": 3, "type": 4, "cost": 0, "pieces": [{"z": 2, "x": 100, "y": 400}]},
        {"id": 2, "type": 5, "cost": 0, "pieces": [{"z": 3, "x": 100, "y": 450}]})";
    for (int i = n - 1; i >= 0; --i)
        json += R"(, {"id": )" + std::to_string(100 + i) + R"(, "type": 3, "cost": 10, "pieces": [{"z": 4, "x": 100, "y": 440}]})";
    return json + "]";
}

TEST_F(ShopTest, IconsStandInAscendingIdsTheFirstHalfRoundedUpInTheUpperRow) {
    struct Case {
        int n, upper;
    };
    for (const Case c : {Case{7, 4}, Case{6, 3}, Case{1, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.n);
        useCatalogue(glassesCatalogue(c.n));
        openShop(-1);
        for (int k = 0; k < c.n; ++k) {
            CCMenuItemSprite* icon = shop->iconOf(3, 100 + k);
            ASSERT_NE(icon, nullptr) << k;
            const bool top = k < c.upper;
            const int column = top ? k : k - c.upper;
            EXPECT_NEAR(icon->position().x, 30 + 45.15 * column, 1e-3) << k;
            EXPECT_FLOAT_EQ(icon->position().y, top ? 170.0f : 125.0f) << k;
        }
    }
    // The rows stand at screen y 354 and 309, the first column at x 70.
    CCMenuItemSprite* first = shop->iconOf(3, 100);
    const CGPoint p = first->parent()->convertToWorldSpace(first->position());
    EXPECT_NEAR(p.x, 70, 0.01);
    EXPECT_NEAR(p.y, 354, 0.01);
    CCMenuItemSprite* second = shop->iconOf(3, 101);
    EXPECT_NEAR(second->parent()->convertToWorldSpace(second->position()).y, 309, 0.01);
}

TEST_F(ShopTest, AGateHintRightOfTheStripScrollsItLeftByTheOverhang) {
    struct Case {
        float hintX, scroll;
    };
    for (const Case c : {Case{300, 60}, Case{240, 0}, Case{241, 1}, Case{239, 0}, Case{100, 0}})
        EXPECT_FLOAT_EQ(ClothesLayer::gateScroll(c.hintX), c.scroll) << c.hintX;
    // Twelve glasses: the sixth (column 5, x 255.75) hints at 295.75 and scrolls its strip 55.75 points.
    useCatalogue(glassesCatalogue(12));
    openShop(105, false);
    ClothesScrolLayer* strip = shop->strip(3);
    ASSERT_NE(strip, nullptr);
    EXPECT_NEAR(strip->currentContentPosition().x, -55.75, 1e-3);
    advance(0.5);
    CCMenuItemSprite* icon = shop->iconOf(3, 105);
    EXPECT_NEAR(icon->parent()->convertToWorldSpace(icon->position()).x, 240, 0.01);
    EXPECT_NEAR(shop->gateHint()->position().x, 240, 0.01);
    // The first column does not scroll.
    openShop(100, false);
    EXPECT_FLOAT_EQ(shop->strip(3)->currentContentPosition().x, 0);
}

TEST_F(ShopTest, BackLeavesAfterTheExitMovesAndTheMenusGoOff) {
    openShop(-1);
    tapOn(shop->backButton());
    EXPECT_FALSE(menusOn());
    advance(ClothesLayer::kLeaveDelay - 0.05);
    EXPECT_TRUE(street->calls.empty());
    advance(0.1);
    EXPECT_EQ(street->calls, std::vector<std::string>{"toMainLayerFromCloth"});
}

TEST_F(ShopTest, TheGoldButtonLeavesForTheGoldShop) {
    openShop(-1);
    tapOn(shop->buyGoldButton());
    advance(ClothesLayer::kLeaveDelay + 0.05);
    EXPECT_EQ(street->calls, std::vector<std::string>{"toIpaFrom 1"});
}

// The play harness's bot leaves the shop by its back and answers the purchase question.
TEST_F(ShopTest, TheBotKnowsTheBackButtonAndTheQuestionsAnswers) {
    const int32_t part = pricedPartOf(3);
    ASSERT_NE(askToBuy(3, part), nullptr);
    struct Case {
        CCMenuItem* button;
        harness::ButtonMeaning meaning;
    };
    for (const Case c : {Case{shop->backButton(), harness::ButtonMeaning::Close}, Case{question()->okButton(), harness::ButtonMeaning::Confirm},
                         Case{question()->closeButton(), harness::ButtonMeaning::Close}}) {
        const harness::BotButtonRow* row = harness::botButtonRowFor(c.button);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->meaning, c.meaning) << row->name;
    }
}

TEST_F(ShopTest, TheTabMarkerNamesByPartType) {
    const std::vector<std::pair<int, std::string>> names = {{0, "toushi-clo.png"}, {1, "fuzhuang-clo.png"}, {2, "zhengtao-clo.png"},
                                                            {3, "yanjing-clo.png"}, {4, "faxing-clo.png"}, {5, "lian-clo.png"},
                                                            {6, "toushi-clo.png"}, {-1, "toushi-clo.png"}};
    for (const auto& [t, name] : names) EXPECT_EQ(ClothesLayer::tabName(t), name) << t;
}

// The share picture by the local hour of the injected clock.
TEST_F(ShopTest, TheSharePictureTakesTheDayBackgroundFromSixToSeventeenOClock) {
    const std::vector<std::pair<int, const char*>> hours = {{5, "wbfxbj_ws.png"}, {6, "wbfxbj_bt.png"}, {17, "wbfxbj_bt.png"},
                                                            {18, "wbfxbj_ws.png"}, {0, "wbfxbj_ws.png"}, {23, "wbfxbj_ws.png"}};
    for (const auto& [h, name] : hours) EXPECT_STREQ(ClothesLayer::shareBackgroundForHour(h), name) << h;
    platform::ScopedTimeZoneOffset zone(8 * 3600);
    for (int h : {0, 5, 6, 17, 18, 23}) {
        platform::ScopedWallClock clock(platform::momentOfLocalTime(2026, 12, 16, h, 59, 59));
        EXPECT_EQ(ClothesLayer::localHourNow(), h);
    }
}

TEST_F(ShopTest, TheShareButtonDrawsTheDressedGirlOnTheDayOrNightBackground) {
    platform::ScopedTimeZoneOffset zone(8 * 3600);
    struct Case {
        int hour;
        const char* background;
        const char* shot;
    };
    std::vector<std::vector<uint8_t>> pictures;
    for (const Case c : {Case{10, "wbfxbj_bt.png", "share_day.png"}, Case{22, "wbfxbj_ws.png", "share_night.png"}}) {
        SCOPED_TRACE(c.hour);
        platform::ScopedWallClock clock(platform::momentOfLocalTime(2026, 12, 16, c.hour, 0, 0));
        const int32_t part = pricedPartOf(3);
        openShop(-1);
        tapTab(3);
        tapIcon(3, part);  // a try-on the picture must not show
        tapOn(shop->shareButton());
        EXPECT_EQ(shop->highLithtItem(), nullptr);
        EXPECT_FALSE(girlShows(shop->girl(), part));
        EXPECT_EQ(sounds->effectCount("shutter.mp3"), c.hour == 10 ? 1 : 2);
        advance(0.35);
        EXPECT_EQ(childrenOf<SharePreviewLayer>(shop), 0);
        advance(0.1);
        ASSERT_EQ(childrenOf<SharePreviewLayer>(shop), 1);
        EXPECT_EQ(shop->shareBackground(), c.background);
        SharePreviewLayer* preview = nullptr;
        for (NSObject* o : *shop->children())
            if (auto* p = dynamic_cast<SharePreviewLayer*>(o)) preview = p;
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->zOrder(), ClothesLayer::kZShare);
        ASSERT_NE(preview->image(), nullptr);
        const platform::RasterImage* img = preview->image()->image();
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width(), 320u);
        EXPECT_EQ(img->height(), 320u);
        platform::RasterImage::writePNG(obeltest::shotPath(c.shot), img->width(), img->height(), img->pixels().data());
        // The picture's thumbnail matches its golden one.
        platform::Image full;
        full.width = static_cast<int>(img->width());
        full.height = static_cast<int>(img->height());
        full.rgba = img->pixels();
        std::string message;
        const std::string golden = std::string(OBEL_TEST_DATA_DIR) + "/dress/" + c.shot;
        EXPECT_TRUE(platform::matchesGolden(platform::boxThumbnail(full, 4), golden, 12, &message)) << golden << ": " << message;
        pictures.push_back(img->pixels());
        // The menus stay off under the preview and come back when it closes.
        EXPECT_FALSE(menusOn());
        tapOn(preview->button(SharePreviewLayer::kBack));
        advance(SharePreviewLayer::kActDelay + 0.05);
        EXPECT_EQ(childrenOf<SharePreviewLayer>(shop), 0);
        EXPECT_TRUE(menusOn());
    }
    // Day and night differ in the sky (the top rows).
    ASSERT_EQ(pictures.size(), 2u);
    int differentTop = 0;
    for (std::size_t i = 0; i < 320u * 40u * 4u; i += 4)
        if (std::abs(pictures[0][i] - pictures[1][i]) + std::abs(pictures[0][i + 2] - pictures[1][i + 2]) > 60) ++differentTop;
    EXPECT_GT(differentTop, 320 * 40 / 2);
}

}  // namespace clothestest
