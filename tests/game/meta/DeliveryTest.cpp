// Purchase delivery: the goods of each product, the one save write, the notifications, the purchase gift
// asked for after every purchase, and gold that saturates instead of wrapping.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DeliveryFixture.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "meta/BulletinLoadingLayer.h"
#include "support/CCArray.h"

namespace delivery {

using Heard = std::vector<std::pair<std::string, std::string>>;

// Hands product ids straight to the delegate's sales method and checks what each leaves in the
// record, the save file, the notifications and the running scene. goodsOf flattens a record into a
// comparable value, so the live record and the one read back from disk meet the same expectation.
// Where writes are counted after a reset to kStart, the counter is created after that reset,
// because the reset itself saves. Gift layers pile up on the scene from one sale to the next, so
// loops compare their number with the one before the sale.
std::string product(int n) { return "com.quillaby.iphone.quillabyobel" + std::to_string(n); }

// The purchase-gift layers on the running scene, by gift name.
std::vector<std::string> giftLayers(CCScene* scene) {
    std::vector<std::string> gifts;
    // A missing scene or a scene without a child list gives an empty result, so callers need no
    // check of their own.
    if (CCArray* children = scene ? scene->children() : nullptr)
        for (NSObject* child : *children)
            if (auto* layer = dynamic_cast<BulletinLoadingLayer*>(child)) gifts.push_back(layer->conditionGift());
    return gifts;
}

// What a purchase can change, read from a record.
struct Goods {
    int32_t gold = 0, lives = 0, riseAgain = 0, bombs = 0, guns = 0, eaters = 0;
    bool unlimited = false;
    // Compares all the fields, so a sale that also touches some other good fails the case.
    bool operator==(const Goods&) const = default;
};
// The values are placed by position, so their order must follow the fields of Goods: zhadan fills
// bombs, jiguang guns and chidouqiu eaters.
Goods goodsOf(const GameSaveInfos* s) {
    PropInfo* p = s->propInfo();
    return {s->totalGoldCount(), p->lifeInfo()->value(), p->riseAgainCount(), p->zhadanCount(),
            p->jiguangCount(),   p->chidouqiuCount(),     p->lifeInfo()->isUnlimited()};
}
// GoogleTest picks this up to print both sides of a failed comparison.
std::ostream& operator<<(std::ostream& o, const Goods& g) {
    return o << "{gold " << g.gold << ", lives " << g.lives << ", rise " << g.riseAgain << ", props " << g.bombs
             << "/" << g.guns << "/" << g.eaters << (g.unlimited ? ", unlimited" : "") << "}";
}

// A known starting point: 500 gold, 1 life, 2 rise-again charges, 1 of each prop, no unlimited period.
// (An unlimited period, once bought, stays: the case that buys one runs last.)
void setStartingGoods(GameSaveInfos* s) {
    PropInfo* p = s->propInfo();
    p->lifeInfo()->setValue(1);
    p->setRiseAgainCount(2);
    p->setZhadanCount(1);
    p->setJiguangCount(1);
    p->setChidouqiuCount(1);
    // Gold comes last so that its save also carries the goods set above.
    s->setTotalGoldCount(500);  // saves
}
// Must mirror setStartingGoods. The assertion ahead of a sale catches the two drifting apart.
const Goods kStart{500, 1, 2, 1, 1, 1, false};

class Delivery : public deliveryfixture::AppDelegateFixture {};

TEST_F(Delivery, ProductTwoAddsExactlyItsGoldSavesOnceAndAsksForThePurchaseGift) {
    setStartingGoods(save());
    ASSERT_EQ(goodsOf(save()), kStart);
    // Created after the reset, so the count covers the sale alone.
    deliveryfixture::SaveWrites writes;
    app->sales(nullptr, product(2));
    EXPECT_EQ(save()->totalGoldCount(), 500 + 11358);
    EXPECT_EQ(writes.count(), 1) << "gold and its saves must reach the file in one write";
    Ref<GameSaveInfos> saved = savedRecord();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->totalGoldCount(), 500 + 11358);
    EXPECT_EQ(notes->heard, (Heard{{"notification_iap_success", product(2)}}));
    EXPECT_EQ(giftLayers(runningScene()), std::vector<std::string>{"chong600"});
}

TEST_F(Delivery, EveryProductGrantsItsGoodsAndAnnouncesThemItsOwnWay) {
    const std::string iap = "notification_iap_success", life = "notification_buy_Life_Product";
    struct Case {
        int product;
        Goods after;
        std::vector<std::string> notifications;
    };
    // Each row is the starting goods plus one grant: product 5 takes lives from 1 to 6, product 7
    // takes rise-again from 2 to 5, and products 8 to 10 take one prop from 1 to 4. Product 6
    // leaves the life count at 1 and sets the flag.
    const Case cases[] = {
        {1, {500 + 2000, 1, 2, 1, 1, 1, false}, {iap}},
        {2, {500 + 11358, 1, 2, 1, 1, 1, false}, {iap}},
        {3, {500 + 273388, 1, 2, 1, 1, 1, false}, {iap}},
        {4, {500 + 4288, 1, 2, 1, 1, 1, false}, {iap}},
        {5, {500, 6, 2, 1, 1, 1, false}, {life}},
        {7, {500, 1, 5, 1, 1, 1, false}, {iap}},
        {8, {500, 1, 2, 4, 1, 1, false}, {iap}},
        {9, {500, 1, 2, 1, 4, 1, false}, {iap}},
        {10, {500, 1, 2, 1, 1, 4, false}, {iap}},
        {6, {500, 1, 2, 1, 1, 1, true}, {life}},  // last: the unlimited period stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("product " + std::to_string(c.product));
        setStartingGoods(save());
        ASSERT_EQ(goodsOf(save()), kStart);
        // One listener serves the whole loop, so what it heard from the previous product has to go
        // first.
        notes->heard.clear();
        const std::size_t giftsBefore = giftLayers(runningScene()).size();
        deliveryfixture::SaveWrites writes;
        app->sales(nullptr, product(c.product));
        EXPECT_EQ(goodsOf(save()), c.after);
        EXPECT_EQ(writes.count(), 1);
        Ref<GameSaveInfos> saved = savedRecord();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(goodsOf(saved.get()), c.after) << "the file lags behind the record";
        std::vector<std::string> names;
        for (const auto& [name, object] : notes->heard) {
            names.push_back(name);
            // The product id is expected with the purchase notification; the life notification's
            // object is left unchecked.
            if (name == iap) {
                EXPECT_EQ(object, product(c.product)) << "the purchase notification names the product";
            }
        }
        EXPECT_EQ(names, c.notifications);
        EXPECT_EQ(giftLayers(runningScene()).size(), giftsBefore + 1);
    }
}

TEST_F(Delivery, ProductSixAnnouncesLivesAndNotAPurchase) {
    app->sales(nullptr, product(6));
    EXPECT_TRUE(save()->propInfo()->lifeInfo()->isUnlimited());
    ASSERT_EQ(notes->heard.size(), 1u);
    EXPECT_EQ(notes->heard[0].first, "notification_buy_Life_Product");
}

TEST_F(Delivery, AnUnknownProductGrantsNothingAndStillAsksForTheGift) {
    setStartingGoods(save());
    // Numbers just outside the range, extra characters, spaces, other case and a leading zero: an
    // id must match as a whole, not by prefix or by its number.
    const std::string unknown[] = {product(0), product(11), product(10) + "0", "com.quillaby.iphone.quillabyobel",
                                   product(1) + " ", " " + product(1), "COM.QUILLABY.IPHONE.QUILLABYOBEL1",
                                   "com.quillaby.iphone.quillabyobel01", ""};
    std::size_t gifts = giftLayers(runningScene()).size();
    for (const std::string& id : unknown) {
        SCOPED_TRACE("'" + id + "'");
        deliveryfixture::SaveWrites writes;
        app->sales(nullptr, id);
        EXPECT_EQ(goodsOf(save()), kStart);
        EXPECT_EQ(writes.count(), 0);
        EXPECT_TRUE(notes->heard.empty());
        // The layers of earlier ids stay on the scene, so the expected number grows by one with
        // each id.
        EXPECT_EQ(giftLayers(runningScene()).size(), ++gifts);
    }
    EXPECT_EQ(giftLayers(runningScene()), std::vector<std::string>(gifts, "chong600"));
}

TEST_F(Delivery, GoldSaturatesAtTheInt32Maximum) {
    struct Case {
        int product;
        int32_t before, after;
    };
    // Product 1 adds 2000, so INT_MAX - 2001 ends at INT_MAX - 1. In the last row a plain sum
    // would give -5 + 11358 = 11353; the expected 11358 shows the start taken as 0.
    const Case cases[] = {
        {1, INT_MAX - 2001, INT_MAX - 1},  // one below the limit after the grant
        {1, INT_MAX - 2000, INT_MAX},      // lands on it
        {1, INT_MAX - 1999, INT_MAX},      // one past it: held at the limit
        {1, INT_MAX, INT_MAX},
        {3, INT_MAX - 1, INT_MAX},
        {2, -5, 11358},  // a damaged save's negative purse counts as empty: the gold never goes below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("product " + std::to_string(c.product) + " on " + std::to_string(c.before));
        save()->setTotalGoldCount(c.before);
        app->sales(nullptr, product(c.product));
        EXPECT_EQ(save()->totalGoldCount(), c.after);
        Ref<GameSaveInfos> saved = savedRecord();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->totalGoldCount(), c.after);
    }
}

TEST_F(Delivery, WithoutARunningSceneThePurchaseIsStillGranted) {
    // Ending the director leaves no running scene for a gift layer to stand on. The grant and its
    // notification must not depend on one.
    CCDirector::sharedDirector()->end();
    ASSERT_EQ(runningScene(), nullptr);
    // This case does not reset the goods, so the grant is measured against whatever gold the fresh
    // record holds.
    const int32_t before = save()->totalGoldCount();
    app->sales(nullptr, product(4));
    EXPECT_EQ(save()->totalGoldCount(), before + 4288);
    ASSERT_EQ(notes->heard.size(), 1u);
    EXPECT_EQ(notes->heard[0].first, "notification_iap_success");
}

}  // namespace delivery
