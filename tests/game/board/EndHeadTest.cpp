// End heads and the warning sign: where the heads stand, idempotent show and hide, the hide run of a head
// caught between sizes, the sign's blink.
#include "BoardTestSupport.h"
#include "play/EndHead.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "support/CCArray.h"

using boardtest::BoardTest;

namespace {
// Follows an EndHeadLayer from its placement on a level's path to its show and hide runs. The path
// must be sampled first, which level() does, because the layer takes the places of its heads and
// of the sign from the map. Adding the layer to the scene and calling show() starts staggered
// actions on the heads and a blink on the sign, and hide() replaces them with one closing run per
// head. The tests read scale, opacity and the number of running actions at chosen times.
EndHead* headAt(EndHeadLayer* l, unsigned i) { return static_cast<EndHead*>(l->endHeads()->objectAtIndex(i)); }
}  // namespace

TEST(EndHeadIndex, TenHeadsOnATwoThousandSamplePath) {
    // Head 0 stands 182 points before the end and each further head 91 points earlier. On 2000
    // points that gives 2000 - 182 = 1818 for head 0 and 1818 - 9 * 91 = 999 for head 9.
    const int32_t expected[] = {1818, 1727, 1636, 1545, 1454, 1363, 1272, 1181, 1090, 999};
    for (int h = 0; h < EndHeadLayer::kHeadCount; ++h) EXPECT_EQ(EndHeadLayer::headIndex(2000, h), expected[h]) << h;
    // Single precision and truncation: 1.4 balls is 182 path points, 0.7 ball 91.
    EXPECT_EQ(EndHeadLayer::headIndex(183, 0), 1);
    // 182 points is the shortest path on which head 0 still has a valid index.
    EXPECT_EQ(EndHeadLayer::headIndex(182, 0), 0);
}

class EndHeadTest : public BoardTest {};

TEST_F(EndHeadTest, HeadsStandOnTheirSamplesHiddenAndTheSignOnTheHole) {
    MapReader* map = level(0, 1);
    EndHeadLayer* layer = EndHeadLayer::layerWithMap(map, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->endHeads()->count(), 10u);
    const int32_t length = map->lengthOfPath(1);
    for (unsigned h = 0; h < 10; ++h) {
        // The expected place is looked up in the map with the same path number that the layer was
        // given, so a head put on another path or sample would show up.
        ObelPointInfo* info = map->infoOf(EndHeadLayer::headIndex(length, static_cast<int32_t>(h)), 1);
        EXPECT_EQ(headAt(layer, h)->position(), info->position()) << h;
        EXPECT_EQ(headAt(layer, h)->rotation(), info->angle()) << h;
        EXPECT_EQ(headAt(layer, h)->scale(), 0.0f);
    }
    EXPECT_EQ(layer->endWaring()->position(), map->endHolePosition1());
    EXPECT_EQ(layer->endWaring()->scale(), 2.0f);
    EXPECT_FALSE(layer->endWaring()->visible());
    // State 1 means hidden and 0 means shown. A new layer starts hidden, so the first show() has
    // work to do.
    EXPECT_EQ(layer->currentState(), 1);
    EXPECT_FALSE(layer->inshadow());
}

TEST_F(EndHeadTest, AHeadInATunnelPutsTheLayerInShadow) {
    // Level 0-13's tunnel lies near the end of its path exactly when a head's index is hidden by it.
    MapReader* map = level(0, 13);
    EndHeadLayer* layer = EndHeadLayer::layerWithMap(map, 1);
    ASSERT_NE(layer, nullptr);
    bool hidden = false;
    // The array may be null for a path without tunnels, in which case the expected answer stays
    // false.
    CCArray* tunnels = map->shadowOfPath(1);
    for (int h = 0; h < 10; ++h)
        for (unsigned i = 0; tunnels && i < tunnels->count(); ++i)
            hidden |= static_cast<Shadow*>(tunnels->objectAtIndex(i))->needHide(EndHeadLayer::headIndex(map->lengthOfPath(1), h));
    EXPECT_EQ(layer->inshadow(), hidden);
}

TEST_F(EndHeadTest, ShowAndHideTwiceDoNothingMore) {
    EndHeadLayer* layer = EndHeadLayer::layerWithMap(level(0, 1), 1);
    scene()->addChild(layer);
    layer->show();
    EXPECT_EQ(layer->currentState(), 0);
    EXPECT_TRUE(layer->endWaring()->visible());
    std::vector<unsigned> running;
    // The counts after the first show() are kept as the baseline. A second show() that started the
    // actions again would raise them.
    for (unsigned h = 0; h < 10; ++h) running.push_back(headAt(layer, h)->numberOfRunningActions());
    EXPECT_EQ(running[0], 2u);  // the flutter and the delayed pulse
    layer->show();
    for (unsigned h = 0; h < 10; ++h) EXPECT_EQ(headAt(layer, h)->numberOfRunningActions(), running[h]) << h;
    EXPECT_EQ(layer->endWaring()->numberOfRunningActions(), 1u);

    layer->hide();
    EXPECT_EQ(layer->currentState(), 1);
    EXPECT_FALSE(layer->endWaring()->visible());
    EXPECT_EQ(layer->endWaring()->numberOfRunningActions(), 0u);
    // The hide run has to replace the flutter and the pulse and not join them. If they kept
    // running, they would go on changing the scale while the head shrinks.
    for (unsigned h = 0; h < 10; ++h) EXPECT_EQ(headAt(layer, h)->numberOfRunningActions(), 1u) << h;  // the hide run
    layer->hide();
    for (unsigned h = 0; h < 10; ++h) EXPECT_EQ(headAt(layer, h)->numberOfRunningActions(), 1u) << h;
}

TEST_F(EndHeadTest, TheFarthestHeadStartsFirstAndTheNearestLast) {
    EndHeadLayer* layer = EndHeadLayer::layerWithMap(level(0, 1), 1);
    scene()->addChild(layer);
    // Head h waits (9 - h) * 0.2 s, so head 9 starts at once, head 8 after 0.2 s and head 0 after
    // 1.8 s. The checks fall at 0.15, 0.25, 1.75 and 1.85 s, on either side of those starts.
    layer->show();
    advance(0.15);
    EXPECT_GT(headAt(layer, 9)->scale(), 0.0f);  // delay 0
    EXPECT_EQ(headAt(layer, 8)->scale(), 0.0f);  // delay 0.2
    advance(0.1);
    EXPECT_GT(headAt(layer, 8)->scale(), 0.0f);
    advance(1.5);                                // t = 1.75
    EXPECT_EQ(headAt(layer, 0)->scale(), 0.0f);  // delay 1.8
    advance(0.1);
    EXPECT_GT(headAt(layer, 0)->scale(), 0.0f);
}

TEST_F(EndHeadTest, AHeadCaughtGrowingGrowsBackBeforeItShrinks) {
    EndHead* head = EndHead::head();
    scene()->addChild(head);
    head->setScale(0);
    head->showWithDelay(0);
    advance(0.125);  // the pulse has grown it part of the way
    const float caught = head->scale();
    // The rest of the test needs a size strictly between hidden and full. Otherwise the run that
    // first grows back would not be tested.
    ASSERT_GT(caught, 0.0f);
    ASSERT_LT(caught, 1.0f);
    head->hideWithDelay(0.25);
    advance(0.25);
    EXPECT_NEAR(head->scale(), caught, 0.02f);  // waits out its delay
    // Growing back takes a share of 0.2 s that matches the missing size: a head caught at 0.6
    // needs 0.4 * 0.2 = 0.08 s.
    advance((1 - caught) * 0.2 + kFrame);       // actions start a frame late
    EXPECT_NEAR(head->scale(), 1.0f, 0.1f);     // back to full size
    EXPECT_GT(head->scale(), caught + 0.5f);
    // The shrink from full size to 0 takes another 0.2 s.
    advance(0.2 + kFrame);
    EXPECT_EQ(head->scale(), 0.0f);
    EXPECT_EQ(head->numberOfRunningActions(), 0u);  // no flutter, no pulse left

    // At exactly 1 it shrinks at once after its delay.
    head->setScale(1);
    head->hideWithDelay(0.25);
    // 0.1 s into the 0.2 s shrink leaves half the size. A growing step placed before it would
    // leave the head larger than that.
    advance(0.25 + 0.1);
    EXPECT_NEAR(head->scale(), 0.5f, 0.05f);
}

TEST_F(EndHeadTest, TheSignBlinksBetween180And0Every032Seconds) {
    EndHeadLayer* layer = EndHeadLayer::layerWithMap(level(0, 1), 1);
    scene()->addChild(layer);
    CCSprite* sign = layer->endWaring();
    // Puts the sign at the top of its blink, so that the first leg runs the full way from 180 down
    // to 0.
    sign->setOpacity(180);
    layer->show();
    frame();
    advance(0.32 - kFrame);
    // The blink moves 180 / 0.32 = 562.5 opacity steps a second, so a tolerance of 12 allows for a
    // timing error of about 0.02 s.
    EXPECT_LE(sign->opacity(), 12);
    advance(0.32);
    EXPECT_GE(sign->opacity(), 168);
    advance(0.16);
    // Half of the next leg down: 180 - 562.5 * 0.16 = 90.
    EXPECT_NEAR(sign->opacity(), 90, 12);
    ASSERT_NE(sign->getActionByTag(EndHeadLayer::kTagWarning), nullptr);
}

TEST_F(EndHeadTest, PausingTheLayerFreezesItsHeads) {
    EndHeadLayer* layer = EndHeadLayer::layerWithMap(level(0, 1), 1);
    scene()->addChild(layer);
    layer->show();
    advance(0.1);
    const float s = headAt(layer, 9)->scale();
    // The heads run their own actions, so pausing has to reach the children of the layer as well
    // as the layer itself.
    layer->pauseSchedulerAndActions();
    advance(0.3);
    EXPECT_EQ(headAt(layer, 9)->scale(), s);
    layer->resumeSchedulerAndActions();
    // Growth must go on from the stored size after resuming, so a short step is enough to see the
    // head get larger.
    advance(0.1);
    EXPECT_GT(headAt(layer, 9)->scale(), s);
}
