// Score labels and clear effects: the stack's timing, names left out, the combo's place, the chain-reaction
// combo, the ice burst's sound, and the scene's clear-particle dictionaries.
#include <algorithm>

#include "ShootingTestSupport.h"
#include "StartGuides.h"
#include "flow/GameScene.h"
#include "labels/CCLabelBMFont.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

using shoottest::ShootTest;

class LabelsTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        startLevel(0, 1);
    }
    // The layer's children added by `f`, in order.
    template <class F>
    std::vector<CCNode*> added(F f) {
        std::set<CCNode*> before;
        for (NSObject* o : *layer->children()) before.insert(static_cast<CCNode*>(o));
        f();
        std::vector<CCNode*> out;
        for (NSObject* o : *layer->children())
            if (!before.count(static_cast<CCNode*>(o))) out.push_back(static_cast<CCNode*>(o));
        return out;
    }
    static CCArray* codes(std::initializer_list<int> list) {
        CCArray* a = CCArray::array();
        for (int c : list) a->addObject(NSNumber::numberWithInt(c));
        return a;
    }
    // The time (from now) each node first shows (opacity above 0), frame by frame for `seconds`.
    std::vector<double> firstShown(const std::vector<CCNode*>& nodes, double seconds) {
        std::vector<double> at(nodes.size(), -1);
        const double start = now;
        std::vector<Ref<CCNode>> keep(nodes.begin(), nodes.end());
        for (double end = now + seconds; now < end;) {
            frame();
            for (size_t i = 0; i < nodes.size(); ++i) {
                auto* rgba = dynamic_cast<CCRGBAProtocol*>(nodes[i]);
                if (at[i] < 0 && rgba && rgba->opacity() > 0) at[i] = now - start;
            }
        }
        return at;
    }
};

TEST_F(LabelsTest, FiveElementsStartAtZeroAndEvery028Seconds) {
    std::vector<CCNode*> elements =
        added([&] { layer->clearLabelSet(130, 6, 560, codes({5, 9}), ccp(160, 240), 3); });
    ASSERT_EQ(elements.size(), 5u);  // two names, the combo, the score, the gap bonus
    for (CCNode* e : elements) EXPECT_EQ(e->zOrder(), GameLayer::kZLabel);
    const std::vector<double> shown = firstShown(elements, 1.5);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(shown[i], 0.28 * static_cast<double>(i), 2.5 * kFrame) << i;
    // Each is gone 0.96 s after it shows (and has risen by 16.1 points).
    advance(1.2);
    for (CCNode* e : elements) EXPECT_EQ(e->parent(), nullptr);
}

TEST_F(LabelsTest, GoldAndExtraTimeBallsShowNoNameAndAddNoDelay) {
    std::vector<CCNode*> elements = added([&] { layer->clearLabelSet(50, 0, 0, codes({48, 24, 5}), ccp(160, 240), 2); });
    ASSERT_EQ(elements.size(), 2u);  // one name and the score
    const std::vector<double> shown = firstShown(elements, 0.6);
    EXPECT_NEAR(shown[0], 0, 2.5 * kFrame);
    EXPECT_NEAR(shown[1], 0.28, 2.5 * kFrame);
}

TEST_F(LabelsTest, ACombatNearTheLeftEdgeMovesTheComboAndTheScoreTo322OrWhereTheyAreWhole) {
    std::vector<CCNode*> e = added([&] { layer->clearLabelSet(130, 5, 0, nullptr, ccp(40, 200), 1); });
    ASSERT_EQ(e.size(), 2u);
    // Both go to 32.2; an element that would still be cut there by the window's left edge stands just
    // inside it (the 70-point combo picture at 35).
    ASSERT_GT(e[0]->contentSize().width / 2, 32.2f);
    EXPECT_FLOAT_EQ(e[0]->position().x, e[0]->contentSize().width / 2);
    EXPECT_FLOAT_EQ(e[1]->position().x, std::max(32.2f, e[1]->contentSize().width / 2));
    EXPECT_FLOAT_EQ(e[1]->position().y, 200);
    // Near the right edge: the window width less 73.6.
    e = added([&] { layer->clearLabelSet(130, 5, 0, nullptr, ccp(260, 200), 1); });
    EXPECT_FLOAT_EQ(e[0]->position().x, 320 - 73.6f);
    // In the middle it stays.
    e = added([&] { layer->clearLabelSet(130, 5, 0, nullptr, ccp(100, 200), 1); });
    EXPECT_FLOAT_EQ(e[0]->position().x, 100);
}

TEST_F(LabelsTest, AChainReactionComboOfThreeShowsItsPictureWithX3) {
    std::vector<CCNode*> e = added([&] { layer->clearLabelSet(230, -3, 0, nullptr, ccp(160, 200), 4); });
    ASSERT_EQ(e.size(), 2u);
    auto* picture = dynamic_cast<CCSprite*>(e[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->texture(), CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("zh4.png")->texture());
    ASSERT_EQ(picture->children()->count(), 1u);
    auto* number = dynamic_cast<CCLabelBMFont*>(picture->children()->objectAtIndex(0));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->string(), "x3");
    EXPECT_EQ(number->anchorPoint(), ccp(0, 0.5f));
    EXPECT_FLOAT_EQ(number->position().x, 15.1156f + picture->contentSize().width / 2);
    auto* score = dynamic_cast<CCLabelBMFont*>(e[1]);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->string(), "+230");
}

TEST_F(LabelsTest, InScreenPointKeepsABoxInsideTheWindow) {
    struct Case { float x, w, expected; };
    const Case cases[] = {{46, 92, 46}, {45.9f, 92, 46}, {100, 92, 100}, {274, 92, 274}, {274.1f, 92, 274}, {-10, 138, 69}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GameLayer::inScreenPoint(ccp(c.x, 7), CGSizeMake(c.w, 36.8f)).x, c.expected) << c.x;
    EXPECT_EQ(GameLayer::inScreenPoint(ccp(10, 7), CGSizeMake(92, 36.8f)).y, 7.0f);
}

// A floating element's box in the layer's space at its start: its own content and the number it carries.
static CGRect floatingBoxOf(CCNode* n) {
    CGRect box = n->boundingBox();
    const CGPoint origin = box.origin;
    if (CCArray* kids = n->children())
        for (NSObject* o : *kids) box = CGRectUnion(box, CGRectOffset(static_cast<CCNode*>(o)->boundingBox(), origin.x, origin.y));
    return box;
}

TEST_F(LabelsTest, InsideWindowMovesABoxTheLeastToKeepItAndItsRiseInside) {
    // A 70 × 22 box centred on the point, rising 16.1 points, in the 320 × 480 window.
    const CGRect box = CGRectMake(-35, -11, 70, 22);
    struct Case { float x, y, ex, ey; };
    const Case cases[] = {
        {160, 240, 160, 240},              // inside: stays
        {35, 240, 35, 240},                // left edge exactly at 0: stays
        {34.9f, 240, 35, 240},             // one tenth over: moved in
        {5, 240, 35, 240},                 // a ball at the left edge
        {285, 240, 285, 240},              // right edge exactly at the window's
        {285.1f, 240, 285, 240},           // one tenth over
        {318, 240, 285, 240},              // a ball at the right edge
        {160, 480 - 11 - 16.1f, 160, 480 - 11 - 16.1f},  // top after the rise exactly at the window's top
        {160, 470, 160, 480 - 11 - 16.1f}, // a ball at the top: the risen box ends at the top
        {160, 11, 160, 11},                // bottom exactly at 0
        {160, 2, 160, 11},                 // below
        {2, 478, 35, 480 - 11 - 16.1f},    // a corner: both axes
    };
    for (const Case& c : cases) {
        const CGPoint p = GameLayer::insideWindow(ccp(c.x, c.y), box, GameLayer::kLabelRise);
        EXPECT_NEAR(p.x, c.ex, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.ey, 1e-4) << c.x << "," << c.y;
    }
    // A box wider than the window is centred on it.
    EXPECT_FLOAT_EQ(GameLayer::insideWindow(ccp(20, 240), CGRectMake(-200, -11, 400, 22), 0).x, 160);
    // A box off its point (a number to the right of a picture) is kept whole.
    EXPECT_FLOAT_EQ(GameLayer::insideWindow(ccp(300, 240), CGRectMake(-35, -11, 90, 22), 0).x, 320 - 55);
}

TEST_F(LabelsTest, EveryLabelOfAClearAtTheWindowsEdgesStaysInsideForItsWholeRise) {
    const CGSize win = director->winSize();
    const CGPoint places[] = {ccp(3, 240), ccp(win.width - 3, 240), ccp(160, win.height - 4), ccp(160, 3),
                              ccp(2, win.height - 2), ccp(win.width - 1, 1)};
    for (const CGPoint at : places) {
        std::vector<CCNode*> e =
            added([&] { layer->clearLabelSet(30, 6, 560, codes({5, 9}), at, 3); });
        ASSERT_EQ(e.size(), 5u);
        for (CCNode* n : e) {
            const CGRect b = floatingBoxOf(n);
            EXPECT_GE(CGRectGetMinX(b), -1e-3) << at.x << "," << at.y;
            EXPECT_LE(CGRectGetMaxX(b), win.width + 1e-3) << at.x << "," << at.y;
            EXPECT_GE(CGRectGetMinY(b), -1e-3) << at.x << "," << at.y;
            EXPECT_LE(CGRectGetMaxY(b) + GameLayer::kLabelRise, win.height + 1e-3) << at.x << "," << at.y;
        }
        // The bonus drop's texts too.
        e = added([&] { layer->magicBonus(5, 30, 10, at, 2); });
        ASSERT_EQ(e.size(), 3u);
        for (CCNode* n : e) {
            const CGRect b = floatingBoxOf(n);
            EXPECT_GE(CGRectGetMinX(b), -1e-3) << at.x << "," << at.y;
            EXPECT_LE(CGRectGetMaxX(b), win.width + 1e-3) << at.x << "," << at.y;
            EXPECT_GE(CGRectGetMinY(b), -1e-3) << at.x << "," << at.y;
            EXPECT_LE(CGRectGetMaxY(b) + GameLayer::kLabelRise, win.height + 1e-3) << at.x << "," << at.y;
        }
        advance(2.0);
    }
    // Away from the edges the places are the ones given.
    std::vector<CCNode*> e = added([&] { layer->clearLabelSet(30, 0, 0, nullptr, ccp(160, 200), 3); });
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->position(), ccp(160, 200));
}

TEST_F(LabelsTest, ThePraiseLabelCheersAndGrows) {
    std::vector<CCNode*> e = added([&] { layer->showAmazingLabel(); });
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->position(), ccp(160, 240));
    int cheers = 0;
    for (int i = 0; i <= 12; ++i) cheers += sounds->effectCount("happy" + std::to_string(i) + ".mp3");
    EXPECT_EQ(cheers, 1);
    advance(1.1);
    EXPECT_EQ(e[0]->parent(), nullptr);
}

TEST_F(ShootTest, ClearParticlesTakeTheirTexturesAndTheSceneKeepsTheLastColour) {
    GameScene* gameScene = GameScene::sceneWithMode(GameScene::kModeClassic, 0, 1);
    director->replaceScene(gameScene);
    frame();
    frame();
    obeltest::pressStartGuides(gameScene);
    GameLayer* level = gameScene->gameLayer();
    ASSERT_NE(level, nullptr);
    // The scene read "c2.plist" and "c3.plist" when it entered.
    CCArray* set = gameScene->ballClearParticleSet();
    ASSERT_EQ(set->count(), 2u);
    auto texture = [&](unsigned k) {
        auto* s = dynamic_cast<NSString*>(static_cast<NSDictionary*>(set->objectAtIndex(k))->objectForKey("textureFileName"));
        return s ? s->str() : std::string();
    };
    const std::string first = texture(0);
    const unsigned before = level->children()->count();
    level->ballClearAt(ccp(100, 100), 5);
    EXPECT_EQ(level->children()->count(), before + 2);
    EXPECT_EQ(texture(1), "c1-5.png");
    EXPECT_EQ(texture(0), first);  // the first dictionary keeps its own
    EXPECT_EQ(sounds->effectCount("boom.mp3"), 0);
    level->ballClearAt(ccp(100, 100), 8);
    EXPECT_EQ(texture(1), "c1-8.png");
    EXPECT_EQ(sounds->effectCount("boom.mp3"), 1);
}
