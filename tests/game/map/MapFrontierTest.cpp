// The frontier stage (the highest opened one) at the end of the world map's arrival, on the content bundle
// with frames of 1/64 s, at the 480- and 568-point profiles: its number drawn over the gold ring the unlock
// step puts round its dot (by the drawing order and by the pixels); the stage, its number and its ring clear
// of the fixed buttons and the status bar and inside the window for frontiers across the map (the first,
// by the left and right edges, in the middle, across a pack's change, the last), after the marker's jump,
// from the menu, after an award and with the stage played last far away; and each dot's stars its own
// stage's, for two stages whose pack and level are each other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "map/MapStatusLayer.h"
#include "math/CGGeometry.h"
#include "menus/CCMenu.h"
#include "meta/RequestLayer.h"
#include "sprites/CCSprite.h"
#include "ui/CheatSprite.h"

namespace {

// A node's own rectangle as the window shows it.
CGRect frontierWindowBox(CCNode* node) {
    const CGSize s = node->contentSize();
    return CGRectApplyAffineTransform(CGRectMake(0, 0, s.width, s.height), node->nodeToWorldTransform());
}

std::string frontierRectText(CGRect r) {
    std::ostringstream out;
    out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " × " << r.size.height << ")";
    return out.str();
}

bool frontierShown(CCNode* node) {
    for (CCNode* n = node; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

// The nodes below `node` (itself included) in the order the engine draws them: by z, then by arrival, the
// children below 0 before their parent.
void frontierDrawOrder(CCNode* node, std::vector<CCNode*>& out) {
    std::vector<CCNode*> children;
    if (node->children())
        for (NSObject* o : *node->children()) children.push_back(static_cast<CCNode*>(o));
    std::stable_sort(children.begin(), children.end(), [](CCNode* a, CCNode* b) {
        return a->zOrder() != b->zOrder() ? a->zOrder() < b->zOrder() : a->orderOfArrival() < b->orderOfArrival();
    });
    std::size_t i = 0;
    for (; i < children.size() && children[i]->zOrder() < 0; ++i) frontierDrawOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) frontierDrawOrder(children[i], out);
}

// The first node below `node` that passes `pred`.
CCNode* frontierFind(CCNode* node, const std::function<bool(CCNode*)>& pred) {
    if (!node) return nullptr;
    if (pred(node)) return node;
    if (node->children())
        for (NSObject* o : *node->children())
            if (CCNode* found = frontierFind(static_cast<CCNode*>(o), pred)) return found;
    return nullptr;
}

}  // namespace

template <class Base>
class FrontierFixture : public Base {
protected:
    // The gold ring's sprite on the map (nil before the unlock step): the picture "ditu_dian.png".
    CCSprite* ring(BigMapLayer* map) {
        CCSprite* picture = CheatSprite::spriteWithFile("ditu_dian.png");
        EXPECT_NE(picture->texture(), nullptr);
        return static_cast<CCSprite*>(frontierFind(map, [picture](CCNode* n) {
            auto* s = dynamic_cast<CCSprite*>(n);
            return s && s != picture && s->texture() == picture->texture() &&
                   CGRectEqualToRect(s->textureRect(), picture->textureRect());
        }));
    }
    static CCNode* dot(BigMapLayer* map, int32_t n) { return map->dots()[static_cast<std::size_t>(n - 1)]; }
    static CCLabelBMFont* number(BigMapLayer* map, int32_t n) {
        return Base::childLabel(dot(map, n), std::to_string(n));
    }
    // The map after its arrival: the gold, the awards, the glide, the jump and the ring have all played.
    BigMapLayer* arrived(bool pass) {
        BigMapLayer* map = this->showMap(pass, 0);
        if (map) this->advance(map->arrivalDelay() + 3.5);
        return map;
    }
    // The frontier as the window shows it: its dot, its number and its ring.
    CGRect frontier(BigMapLayer* map, int32_t n) {
        CGRect r = frontierWindowBox(dot(map, n));
        if (CCLabelBMFont* label = number(map, n)) r = CGRectUnion(r, frontierWindowBox(label));
        if (CCSprite* gold = ring(map)) r = CGRectUnion(r, frontierWindowBox(gold));
        return r;
    }
    // What stands fixed in the window's corners: the column of the fixed buttons shown (no gap between two of
    // them is room for the frontier), and every picture and button of the status bar (its friend-request
    // list aside, which is empty).
    static std::vector<std::pair<std::string, CGRect>> corners(BigMapLayer* map) {
        std::vector<std::pair<std::string, CGRect>> out;
        std::vector<CGRect> buttons;
        for (NSObject* o : *map->backMenu()->children())
            if (auto* item = dynamic_cast<CCMenuItem*>(o); item && frontierShown(item)) buttons.push_back(frontierWindowBox(item));
        EXPECT_GE(buttons.size(), 3u) << "the forum, user centre and back buttons at least";
        if (!buttons.empty()) {
            CGRect column = buttons[0];
            for (const CGRect& b : buttons) column = CGRectUnion(column, b);
            out.emplace_back("column of fixed buttons at " + frontierRectText(column), column);
        }
        std::function<void(CCNode*)> walk = [&](CCNode* n) {
            if (dynamic_cast<RequestLayer*>(n) || !n->isVisible()) return;
            if ((dynamic_cast<CCMenuItem*>(n) || dynamic_cast<CCSprite*>(n)) && n->contentSize().width > 0)
                out.emplace_back("status bar part at " + frontierRectText(frontierWindowBox(n)), frontierWindowBox(n));
            if (n->children())
                for (NSObject* o : *n->children()) walk(static_cast<CCNode*>(o));
        };
        walk(map->mapStatusLayer());
        return out;
    }

    struct Record {
        const char* name;
        int32_t frontier, last;
        bool pass;
        bool award;  // the frontier's pack has a combo award to show
    };

    void frontierStandsClear() {
        const Record records[] = {
            {"a fresh player", 1, 1, false, false},
            {"the first win", 2, 1, true, false},
            {"two wins, back from the menu", 3, 2, false, false},
            {"two wins, on from the win", 3, 2, true, false},
            {"by the right edge, from the menu", 4, 3, false, false},
            {"the right corner, on from the win", 5, 4, true, false},
            {"the right corner, from the menu", 5, 5, false, false},
            {"above the right corner", 6, 5, true, false},
            {"by the left edge", 10, 9, true, false},
            {"by the left edge, from the menu", 11, 10, false, false},
            {"by the right edge, higher up", 15, 14, true, false},
            {"the stage played last far below", 24, 1, false, false},
            {"into the second pack", 26, 25, true, false},
            {"in the middle of the map", 38, 37, true, false},
            {"in the middle, from the menu", 40, 40, false, false},
            {"after an award", 3, 2, true, true},
            {"after an award, from the menu", 3, 2, false, true},
            {"after an award, the stage played last far below", 24, 1, false, true},
            {"the last stage", 75, 74, true, false},
            {"the last stage won again", 75, 75, true, false},
            {"the last stage, from the menu", 75, 75, false, false},
            {"the last stage, the first played last", 75, 1, false, false},
        };
        const CGSize win = CCDirector::sharedDirector()->winSize();
        const CGRect window = CGRectMake(0, 0, win.width, win.height);
        for (const Record& r : records) {
            SCOPED_TRACE(std::string(r.name) + ": frontier " + std::to_string(r.frontier) + ", played last " +
                         std::to_string(r.last) + (r.pass ? ", passed" : ""));
            this->save()->setNm_maxUnlockLevel(r.frontier);
            this->save()->setNm_lastSeletedLevel(r.last);
            const int32_t pack = (r.frontier - 1) / 25;
            for (int32_t p = 0; p < 3; ++p) this->save()->getAchievementWithPack(p)->isCombo = p == pack && r.award ? 1 : 0;
            BigMapLayer* map = arrived(r.pass);
            ASSERT_NE(map, nullptr);
            if (r.award) {
                EXPECT_EQ(map->playedAwards().size(), 1u) << "the award played before the unlock step";
            }
            ASSERT_NE(ring(map), nullptr) << "the unlock step put the ring round the frontier";
            const CGRect at = frontier(map, r.frontier);
            EXPECT_TRUE(CGRectContainsRect(window, at)) << "the frontier at " << frontierRectText(at);
            for (const auto& [what, corner] : corners(map))
                EXPECT_FALSE(CGRectIntersectsRect(at, corner)) << "the frontier at " << frontierRectText(at) << " under the " << what;
        }
    }

    void numberOverRing() {
        this->save()->setNm_maxUnlockLevel(3);
        this->save()->setNm_lastSeletedLevel(3);
        BigMapLayer* map = arrived(false);
        ASSERT_NE(map, nullptr);
        CCSprite* gold = ring(map);
        CCLabelBMFont* label = number(map, 3);
        ASSERT_NE(gold, nullptr);
        ASSERT_NE(label, nullptr);
        // The ring's top runs where the number stands: which is drawn last matters.
        ASSERT_TRUE(CGRectIntersectsRect(frontierWindowBox(gold), frontierWindowBox(label)));
        std::vector<CCNode*> order;
        frontierDrawOrder(this->running(), order);
        const auto ringAt = std::find(order.begin(), order.end(), gold);
        const auto numberAt = std::find(order.begin(), order.end(), label);
        const auto dotAt = std::find(order.begin(), order.end(), dot(map, 3));
        ASSERT_NE(ringAt, order.end());
        ASSERT_NE(numberAt, order.end());
        EXPECT_LT(dotAt - order.begin(), ringAt - order.begin()) << "the ring lies over the dot";
        EXPECT_LT(ringAt - order.begin(), numberAt - order.begin()) << "the number is drawn over the ring";

        // By the pixels: where the number's own glyphs cover the map (the number shown against hidden, the ring
        // hidden in both), the picture with the ring shows the glyphs unchanged.
        const CGRect box = frontierWindowBox(label);
        const platform::Image withRing = this->shoot("map_frontier_number.png");
        gold->setVisible(false);
        const platform::Image noRing = this->shoot("map_frontier_number_no_ring.png");
        label->setVisible(false);
        const platform::Image bare = this->shoot("map_frontier_number_bare.png");
        gold->setVisible(true);
        label->setVisible(true);
        const int x0 = std::max(0, static_cast<int>(box.origin.x)), x1 = std::min(withRing.width, static_cast<int>(CGRectGetMaxX(box)) + 1);
        const int top = withRing.height - static_cast<int>(CGRectGetMaxY(box)) - 1;
        const int y0 = std::max(0, top), y1 = std::min(withRing.height, withRing.height - static_cast<int>(box.origin.y) + 1);
        auto delta = [](const uint8_t* a, const uint8_t* b) {
            return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
        };
        // The glyphs' inside: pixels the number changes, with their four neighbours changed too (at a glyph's
        // soft edge what lies under it shows through).
        auto inGlyph = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < bare.width && y < bare.height && delta(noRing.pixel(x, y), bare.pixel(x, y)) >= 64;
        };
        int glyph = 0, kept = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (!inGlyph(x, y) || !inGlyph(x - 1, y) || !inGlyph(x + 1, y) || !inGlyph(x, y - 1) || !inGlyph(x, y + 1)) continue;
                ++glyph;
                if (delta(withRing.pixel(x, y), noRing.pixel(x, y)) <= 16) ++kept;
            }
        ASSERT_GE(glyph, 6) << "the number shows on the map";
        EXPECT_GE(kept * 10, glyph * 9) << kept << " of the number's " << glyph << " pixels unchanged by the ring";
    }
};

class MapFrontierTest : public FrontierFixture<maptest::MapFixture> {};
class TallMapFrontierTest : public FrontierFixture<maptest::TallMapFixture> {};

TEST_F(MapFrontierTest, TheFrontiersNumberIsDrawnOverItsGoldRing) { numberOverRing(); }
TEST_F(TallMapFrontierTest, TheFrontiersNumberIsDrawnOverItsGoldRing) { numberOverRing(); }

TEST_F(MapFrontierTest, TheArrivalEndsWithTheFrontierClearOfTheCornerButtons) { frontierStandsClear(); }
TEST_F(TallMapFrontierTest, TheArrivalEndsWithTheFrontierClearOfTheCornerButtons) { frontierStandsClear(); }

// Each dot shows the stars of its own stage: two common stages whose pack and level are each other's, one
// with three stars and one with one.
TEST_F(MapFrontierTest, EachDotShowsItsOwnStagesStars) {
    int32_t a = -1;  // the lower-numbered of the two, as pack × 25 + level with pack < level
    for (int32_t pack = 0; pack < 3 && a < 0; ++pack)
        for (int32_t level = pack + 1; level < 3 && a < 0; ++level)
            if (!NewGameModeReader::isGoldModeWithPack(pack, level) && !NewGameModeReader::isGoldModeWithPack(level, pack))
                a = pack * 25 + level;
    ASSERT_GE(a, 0) << "two common stages whose pack and level swap";
    const int32_t pack = a / 25, level = a % 25;
    save()->setNm_maxUnlockLevel(75);
    setStars(pack, level, 3);
    setStars(level, pack, 1);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    auto stars = [&](int32_t p, int32_t l) {
        std::vector<bool> out;
        auto* item = dynamic_cast<CCMenuItemSprite*>(map->dots()[static_cast<std::size_t>(p * 25 + l)]);
        if (item && item->normalImage() && item->normalImage()->children())
            for (NSObject* o : *item->normalImage()->children())
                if (auto* s = dynamic_cast<CCSprite*>(o)) out.push_back(s->visible());
        return out;
    };
    EXPECT_EQ(stars(pack, level), (std::vector<bool>{true, true, true})) << pack << "-" << level;
    EXPECT_EQ(stars(level, pack), (std::vector<bool>{true, false, false})) << level << "-" << pack;
}
