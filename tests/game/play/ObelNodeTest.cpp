// The ball node: neighbour tests, movement along a path in tenths of a path point (whole-point changes,
// clamping at both ends, sprites following, rolling), the spacing correction, freezing, magic effects,
// identities and the archive form.
#include <gtest/gtest.h>

#include <cmath>

#include "ChainTestSupport.h"
#include "app/GamePropInfo.h"
#include "app/MorvantSettingEngine.h"
#include "math/CGPointExtension.h"
#include "play/ObelPointInfo.h"
#include "play/SavedNumbers.h"

using namespace chaintest;

namespace {
constexpr float kRollPerPoint = 360.0f / (26.0f * 3.14159265358979f);
}

// Nearness is judged on the small index, which counts tenths of a path point. The limit is 1300
// tenths, or 130 path points, and it is inclusive: 1300 is near and 1301 is not. The answer has to
// be the same whichever ball asks.
TEST_F(ChainTest, CloseNearAtOneBallApartAndInTheHole) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* a = addBall(chain, 1, 0, false);
    ObelNode* b = addBall(chain, 2, 0, false);
    const struct {
        int32_t small;
        bool close;
    } cases[] = {{0, true}, {1299, true}, {1300, true}, {1301, false}, {-1300, true}, {-1301, false}, {5000, false}};
    for (const auto& c : cases) {
        a->setPostionIndexSmall(20000 + c.small);
        b->setPostionIndexSmall(20000);
        EXPECT_EQ(a->closeNear(b), c.close) << c.small;
        EXPECT_EQ(b->closeNear(a), c.close) << c.small;
        // The distance is signed, own index minus the other's: with a at 18700 and b at 20000, a
        // answers -1300, and closeNear still accepts it.
        EXPECT_EQ(a->smallIndexDistance(b), c.small);
    }
    // The balls are now 70000 tenths apart, far beyond 1300, so a true answer can come from the
    // hole flag alone. The loop raises it on one ball at a time, showing that either ball's flag
    // is enough, and lowers it again so that it can't decide the checks that follow.
    a->setPostionIndexSmall(90000);
    for (ObelNode* inHole : {a, b}) {
        inHole->setInGameOverHole(true);
        EXPECT_TRUE(a->closeNear(b));
        EXPECT_TRUE(b->closeNear(a));
        inHole->setInGameOverHole(false);
    }
    // Extreme positions do not overflow the distance.
    a->setPostionIndexSmall(INT32_MAX);
    // INT32_MAX minus INT32_MIN is 4294967295. Cut to 32 bits that would be -1, which lies within
    // 1300 and would make the two farthest balls neighbours.
    b->setPostionIndexSmall(INT32_MIN);
    EXPECT_FALSE(a->closeNear(b));
}

// The order of the arguments matters. Effect 51 lets a pair of different colours clear when the
// second ball carries it (3 against 4 with 51), but not when the first one does. Equal colours
// clear for 0, 1, 3 and 7, while -1 and 8 don't match even themselves; effect 51 on the second
// ball overrides that for 8.
TEST_F(ChainTest, CanClearByColourOrRainbow) {
    const struct {
        int32_t colorA, effectA, colorB, effectB;
        bool clears;
    } cases[] = {
        {3, 0, 3, 0, true},   {3, 0, 4, 0, false}, {3, 0, 4, 51, true},  {4, 51, 3, 0, false},
        {7, 0, 7, 0, true},   {8, 0, 8, 0, false}, {8, 0, 8, 51, true},  {0, 0, 0, 0, true},
        {-1, 0, -1, 0, false}, {1, 0, 1, 50, true},
    };
    for (const auto& c : cases) {
        ObelNode* a = ObelNode::nodeWithColor(c.colorA, c.colorA);
        ObelNode* b = ObelNode::nodeWithColor(c.colorB, c.colorB);
        a->setMagicEffect(c.effectA);
        b->setMagicEffect(c.effectB);
        EXPECT_EQ(ObelNode::canClear(a, b), c.clears) << c.colorA << "/" << c.effectA << " " << c.colorB << "/" << c.effectB;
    }
}

// The whole index is the small index divided by 10, rounded down. Steps of 5 give small indices 5,
// 10, 15, 20 and whole indices 0, 1, 1, 2, so the sprite has somewhere new to go on even steps
// only. The chain holds a single ball, so the correction has no neighbour and the drawn index
// equals the whole one.
TEST_F(ChainTest, StepsOfFiveTenthsMoveTheSpriteEverySecondStep) {
    MapReader* map = straightMap();
    NodeContainer* chain = chainOn(map);
    ObelNode* n = addBall(chain, 2, 0);
    n->setPostionIndexSmall(0);
    // A place off the path makes the first odd step meaningful: if that step redrew the sprite, it
    // would jump from here to a sample and the comparison with last would fail.
    n->body()->setPosition(ccp(-50, -50));
    CGPoint last = n->body()->position();
    for (int step = 1; step <= 8; ++step) {
        EXPECT_EQ(n->updatePositionIndex(5, true, nullptr), 0);
        EXPECT_EQ(n->postionIndexSmall(), step * 5);
        EXPECT_EQ(n->postionIndex(), step / 2) << step;
        EXPECT_EQ(n->realIndex(), step / 2);
        if (step % 2 == 1) {
            EXPECT_EQ(n->body()->position(), last) << "odd step " << step;
        } else {
            const CGPoint p = map->infoOf(step / 2, 1)->position();
            EXPECT_EQ(n->body()->position(), p) << step;
            // The shadow lies 5 points from the ball, on the line leading away from (0, 480). For
            // a ball at (30, 440) the difference is (30, -40), its unit vector (0.6, -0.8), and
            // the shadow falls at (33, 436).
            EXPECT_EQ(n->bodyShadow()->position(), ccpAdd(p, ccpMult(ccVectorNormalized(ccpSub(p, ccp(0, 480))), 5)));
            last = p;
        }
    }
    // A step of zero is allowed: it answers 0 and leaves the small index at the 8 × 5 = 40 reached
    // by the loop.
    EXPECT_EQ(n->updatePositionIndex(0, true, nullptr), 0);
    EXPECT_EQ(n->postionIndexSmall(), 40);
}

TEST_F(ChainTest, TheSpriteRollsByTheDistanceTravelled) {
    MapReader* map = straightMap();
    NodeContainer* chain = chainOn(map);
    ObelNode* n = addBall(chain, 2, 100);
    // Pins the body to sample 100, so that the distance it rolls over is exactly the d worked out
    // below.
    n->body()->setPosition(map->infoOf(100, 1)->position());
    ASSERT_EQ(n->updatePositionIndex(100, false, nullptr), 0);  // 10 path points
    const float d = ccPointDistance(map->infoOf(100, 1)->position(), map->infoOf(110, 1)->position());
    EXPECT_NEAR(n->body()->currentRotate(), d * kRollPerPoint, 1e-3);
    // Two turns are kept apart: rotation() follows the angle of the path at the sample, while
    // currentRotate() adds up the rolling.
    EXPECT_EQ(n->body()->rotation(), map->infoOf(110, 1)->angle());
    // Going back over the same 10 path points unrolls the ball by the same amount, back to 0.
    ASSERT_EQ(n->deUpdatePositionIndex(100, false, nullptr), 0);
    EXPECT_NEAR(n->body()->currentRotate(), 0.0f, 1e-3);
    // Half the distance further back would take the roll below zero, so it wraps into the turn
    // below 360. If d were 2 points, half of it would be 1 point and the result 360 - 4.41 =
    // 355.59 degrees. Halving d relies on the samples of a straight path being evenly spaced.
    ASSERT_EQ(n->deUpdatePositionIndex(50, false, nullptr), 0);
    EXPECT_NEAR(n->body()->currentRotate(), 360.0f - d / 2 * kRollPerPoint, 2e-3);
}

TEST_F(ChainTest, AForwardStepAtTheEndClampsAndAnswersOne) {
    MapReader* map = straightMap();
    // Samples are numbered from 0, so the last valid index is one less than the length.
    const int32_t end = map->lengthOfPath(1) - 1;
    NodeContainer* chain = chainOn(map);
    const struct {
        int32_t to;  // the whole path point the step reaches
        int32_t result;
    } cases[] = {{end - 1, 0}, {end, 1}, {end + 1, 1}, {end + 50, 1}};
    for (const auto& c : cases) {
        ObelNode* n = addBall(chain, 1, end - 3);
        // The odd 7 tenths tell the two outcomes apart. A step of 20 reaches (end - 1) × 10 + 7
        // and keeps the 7. A step of 30 reaches end × 10 + 7, which counts as arrival, and the
        // small index is cut to end × 10.
        n->setPostionIndexSmall((end - 3) * 10 + 7);
        const CGPoint before = n->body()->position();
        EXPECT_EQ(n->updatePositionIndex((c.to - (end - 3)) * 10, false, nullptr), c.result) << c.to;
        // Only the drawn index is held at the end. The whole index goes on to the point the step
        // reached, so after the longest step it reads end + 50 while realIndex reads end.
        EXPECT_EQ(n->postionIndex(), c.to);
        if (c.result == 1) {
            EXPECT_EQ(n->realIndex(), end);
            EXPECT_EQ(n->postionIndexSmall(), c.to * 10);  // rounded down to the whole point
            EXPECT_EQ(n->body()->position(), before);     // the sprites stay
        } else {
            EXPECT_EQ(n->realIndex(), c.to);
            EXPECT_EQ(n->postionIndexSmall(), c.to * 10 + 7);
        }
    }
    // A drawn index already at the end counts too.
    ObelNode* n = addBall(chain, 1, end - 10);
    // The drawn index can run ahead of the whole one because of spacing corrections. Here the
    // whole index is ten points short of the end, yet one more point takes the drawn index to it
    // and the step answers 1.
    n->setRealIndex(end - 1);
    EXPECT_EQ(n->updatePositionIndex(10, false, nullptr), 1);
    EXPECT_EQ(n->realIndex(), end);
    EXPECT_EQ(n->postionIndex(), end - 9);
    // The boss run-out ends 1001 points earlier and answers 2.
    const int32_t bossEnd = map->lengthOfPath(1) - 1001;
    // Starting two points short, the first step reaches bossEnd - 1 and answers 0. The second
    // reaches bossEnd itself, which already counts as the end.
    ObelNode* boss = addBall(chain, 1, bossEnd - 2);
    EXPECT_EQ(boss->updateWinBossPositionIndex(10, false, nullptr), 0);
    EXPECT_EQ(boss->updateWinBossPositionIndex(10, false, nullptr), 2);
    EXPECT_EQ(boss->realIndex(), bossEnd);
}

// Landing exactly on 0 counts as past the start: 500 - 499 leaves 1 and answers 0, while 500 - 500
// answers 3. Larger amounts stop at 0 instead of going negative. The whole index rounds down, so
// 505 - 6 = 499 falls to point 49.
TEST_F(ChainTest, ABackwardStepPastTheStartAnswersThree) {
    NodeContainer* chain = chainOn(straightMap());
    const struct {
        int32_t small, amount, result, small2, index2;
    } cases[] = {{500, 499, 0, 1, 0}, {500, 500, 3, 0, 0}, {500, 501, 3, 0, 0}, {500, 100000, 3, 0, 0},
                 {505, 5, 0, 500, 50}, {505, 6, 0, 499, 49}, {500, 0, 0, 500, 50}};
    for (const auto& c : cases) {
        ObelNode* n = addBall(chain, 1, c.small / 10);
        n->setPostionIndexSmall(c.small);
        n->setRealIndex(c.small / 10 + 3);  // a correction collected earlier
        EXPECT_EQ(n->deUpdatePositionIndex(c.amount, false, nullptr), c.result) << c.small << " - " << c.amount;
        EXPECT_EQ(n->postionIndexSmall(), c.small2);
        EXPECT_EQ(n->postionIndex(), c.index2);
        // A step that stays on the path carries the earlier correction of 3 along with the whole
        // index. Reaching the start drops it, so that the drawn index is 0 as well.
        if (c.result == 3) { EXPECT_EQ(n->realIndex(), 0); }
        else EXPECT_EQ(n->realIndex(), c.index2 + 3);
    }
}

// Taking 3 from 505 leaves 502, still on path point 50. An ordinary forward step within a point
// leaves the sprite where it is, but the fast backward move redraws it. The second call takes away
// exactly what is left and must bring all three indices to 0.
TEST_F(ChainTest, FastMoveBackwardUpdatesEvenWithinAPathPoint) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* n = addBall(chain, 1, 50);
    n->setPostionIndexSmall(505);
    n->body()->setPosition(ccp(-1, -1));
    n->fastMoveDeUpdatePositionIndex(3, true, nullptr);
    EXPECT_EQ(n->postionIndexSmall(), 502);
    EXPECT_EQ(n->postionIndex(), 50);
    EXPECT_EQ(n->body()->position(), chain->relatedMap()->infoOf(50, 1)->position());  // the sprite steps anyway
    n->fastMoveDeUpdatePositionIndex(502, true, nullptr);
    EXPECT_EQ(n->postionIndexSmall(), 0);
    EXPECT_EQ(n->postionIndex(), 0);
    EXPECT_EQ(n->realIndex(), 0);
}

// A ball passed as its own third argument is in the middle of being inserted, with an animation in
// charge of its body. The step must therefore leave the body at (7, 7) and shift the animation's
// start by the way the path moved, from sample 100 to 102. Otherwise the animation would begin
// from a point the chain has left behind.
TEST_F(ChainTest, TheInsertingBulletMovesOnlyItsAnimationReference) {
    MapReader* map = straightMap();
    NodeContainer* chain = chainOn(map);
    ObelNode* n = addBall(chain, 1, 100);
    n->setLastLinePosition(map->infoOf(100, 1)->position());
    n->setProcessingBulletStartPosition(ccp(10, 10));
    n->body()->setPosition(ccp(7, 7));
    ASSERT_EQ(n->updatePositionIndex(20, true, n), 0);
    const CGPoint moved = ccpSub(map->infoOf(102, 1)->position(), map->infoOf(100, 1)->position());
    EXPECT_EQ(n->processingBulletStartPosition(), ccpAdd(ccp(10, 10), moved));
    EXPECT_EQ(n->lastLinePosition(), map->infoOf(102, 1)->position());
    EXPECT_EQ(n->body()->position(), ccp(7, 7));
}

// Pairs of samples on a straight path whose distance is within 0.004 of a target: the path is made of
// segments of several lengths, so the sample steps vary and many distances occur.
static bool findPair(MapReader* map, float target, int32_t* behind, int32_t* ahead) {
    const int32_t len = map->lengthOfPath(1);
    // The margin of 400 at the end leaves room for the shifted index j + forward to be read later
    // without running into the border. With steps of 0.2 to 0.3 points, 80 samples ahead is 16 to
    // 24 points and 149 ahead at least 29.8, which takes in the targets from 24 to 28.
    for (int32_t i = 10; i < len - 400; ++i)
        for (int32_t j = i + 80; j < i + 150; ++j) {
            const float d = ccPointDistance(map->infoOf(i, 1)->position(), map->infoOf(j, 1)->position());
            // The tolerance must stay below 0.005. The accepted band around 26 is 0.705 wide on
            // each side, so its edges are 25.295 and 26.705, just 0.005 from the cases 25.3 and
            // 26.7. A looser search could return a pair on the wrong side of an edge.
            if (std::fabs(d - target) < 0.004f) {
                *behind = i;
                *ahead = j;
                return true;
            }
        }
    return false;
}

TEST_F(ChainTest, FindBestFixAcceptsWithinTheOverlayAndShiftsBeyond) {
    // Segment lengths in design units of 1.3 to 4.1 window points: steps between 0.2 and 0.3 points.
    std::initializer_list<std::pair<double, double>> through = {
        {100, 500}, {103, 500}, {108, 500}, {111.5, 500}, {116, 500}, {119, 500}, {124.7, 500}, {128, 500},
        {131.3, 500}, {136, 500}, {140.2, 500}, {145, 500}, {148.3, 500}, {153, 500}, {156.1, 500},
        {161, 500}, {164.4, 500}, {169, 500}, {172.9, 500}, {177, 500}, {180.5, 500}, {185.2, 500},
        {188, 500}, {193, 500}, {196.6, 500}, {201, 500}, {204.8, 500}, {209.9, 500}, {213, 500},
        {218, 500}, {221.7, 500}, {226, 500}, {229.2, 500}, {234, 500}, {237.5, 500}, {242, 500},
        {245.3, 500}, {250, 500}, {253.9, 500}, {258, 500}, {400, 500}};
    bool ok = false;
    MapReader* map = readJSON(Value::dictionary({{"anchor_points1", straight(through)}}), &ok);
    ASSERT_TRUE(ok);
    NodeContainer* chain = chainOn(map);
    const struct {
        float distance;
        bool shifts;
    } cases[] = {{25.3f, false}, {26.7f, false}, {26.0f, false}, {25.2f, true}, {26.8f, true}, {24.0f, true}, {28.0f, true}};
    for (const auto& c : cases) {
        int32_t i = 0, j = 0;
        ASSERT_TRUE(findPair(map, c.distance, &i, &j)) << c.distance;
        ObelNode* rear = addBall(chain, 1, i, false);
        ObelNode* front = addBall(chain, 1, j, false);
        // The front ball corrects against the ball behind, the rear one against the ball ahead.
        const int32_t forward = front->findBestFix(true, rear);
        // The same gap is judged from both ends, so the two answers must have opposite signs: at
        // 24 points the front ball gets a positive shift and the rear one a negative shift.
        const int32_t backward = rear->findBestFix(false, front);
        if (!c.shifts) {
            EXPECT_EQ(forward, 0) << c.distance;
            EXPECT_EQ(backward, 0) << c.distance;
            continue;
        }
        // Too close: the front moves ahead and the rear back; too far: the other way.
        const int sign = c.distance < 26 ? 1 : -1;
        EXPECT_EQ(forward > 0 ? 1 : -1, sign) << c.distance << " " << forward;
        EXPECT_EQ(backward > 0 ? 1 : -1, -sign) << c.distance << " " << backward;
        // One correction moves at most 6 samples. With steps of up to 0.3 points that is 1.8
        // points at most, so a gap that is 2 points off is narrowed, not closed, by a single call.
        // That is why the check below asks for progress and not for 26 exactly.
        EXPECT_LE(std::abs(forward), 6);
        // The shift brings the distance nearer 26 points.
        const float fixed = ccPointDistance(map->infoOf(j + forward, 1)->position(), map->infoOf(i, 1)->position());
        EXPECT_LT(std::fabs(fixed - 26), std::fabs(c.distance - 26)) << c.distance;
    }
}

TEST_F(ChainTest, AStepWithFixCorrectsAgainstTheBallBehindButNotTheTailOrTheBullet) {
    MapReader* map = straightMap();
    NodeContainer* chain = chainOn(map);
    ObelNode* front = addBall(chain, 1, 200);
    ObelNode* rear = addBall(chain, 1, 100);  // about 20 to 30 points behind: far from 26 points or not
    const float d = ccPointDistance(map->infoOf(201, 1)->position(), map->infoOf(100, 1)->position());
    const int32_t expected = std::fabs(d - 26) <= 0.705f ? 0 : 1;  // only the sign matters below
    // The correction changes the drawn index alone. The whole index must come out as exactly 201,
    // whatever shift the distance to the ball behind calls for.
    ASSERT_EQ(front->updatePositionIndex(10, true, nullptr), 0);
    if (expected) { EXPECT_NE(front->realIndex(), 201); }
    EXPECT_EQ(front->postionIndex(), 201);
    // The rearmost ball has the tail sentinel behind it, and a ball being inserted takes no part.
    ASSERT_EQ(rear->updatePositionIndex(10, true, nullptr), 0);
    EXPECT_EQ(rear->realIndex(), 101);
    // After its step the ball is 11 samples from the one behind, only a few points and far too
    // close. A correction would certainly show in realIndex, so 301 proves that a neighbour named
    // as the ball being inserted is left out.
    ObelNode* lone = addBall(chain, 1, 300);
    ObelNode* behindLone = addBall(chain, 1, 290);
    ASSERT_EQ(lone->updatePositionIndex(10, true, behindLone), 0);
    EXPECT_EQ(lone->realIndex(), 301);
}

// Being frozen shows in several places that have to change together: the flag, the count of hits
// needed, effect code 23, the overlay on the body and whether the ball can be removed. One hit
// takes the count from 1 to 0 and undoes them all, while freezing again doesn't add to the count.
TEST_F(ChainTest, FreezingAndThawing) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* n = addBall(chain, 4, 10);
    EXPECT_TRUE(n->isCanBeRemove());
    n->setBallFreeze();
    EXPECT_TRUE(n->isFreeze());
    EXPECT_EQ(n->unFreezeNeedTimes(), 1);
    EXPECT_EQ(n->magicEffect(), 23);
    EXPECT_FALSE(n->isCanBeRemove());
    EXPECT_TRUE(n->body()->haveInBallMagicEffect());  // the overlay's art is the ball tests' business
    n->setBallFreeze();  // already frozen: unchanged
    EXPECT_EQ(n->unFreezeNeedTimes(), 1);
    n->unFreezeBallOneTimes();
    EXPECT_FALSE(n->isFreeze());
    EXPECT_EQ(n->unFreezeNeedTimes(), 0);
    EXPECT_EQ(n->magicEffect(), 0);
    EXPECT_TRUE(n->isCanBeRemove());
    EXPECT_FALSE(n->body()->haveInBallMagicEffect());
    EXPECT_EQ(n->body()->getChildByTag(Ball::kTagIceOverlay), nullptr);
    n->unFreezeBallOneTimes();  // not frozen: nothing
    EXPECT_EQ(n->magicEffect(), 0);
}

// The code picks the duration. Codes 13, 14 and 20 get 100000, and the bad range is bracketed by
// 12 and 21, which get the ordinary time. Code 11 also starts a colour timer of 3.
TEST_F(ChainTest, MagicEffectTimers) {
    const struct {
        int32_t code;
        float timer, swap;
        bool bad;
    } cases[] = {{1, obelMagicEffectTime(), 0, false},  {11, obelMagicEffectTime(), 3, false},
                 {12, obelMagicEffectTime(), 0, false}, {13, 100000, 0, true},
                 {20, 100000, 0, true},                 {21, obelMagicEffectTime(), 0, false},
                 {51, obelMagicEffectTime(), 0, false}};
    for (const auto& c : cases) {
        ObelNode* n = ObelNode::nodeWithColor(2, 5);
        n->addInBallMagicEffect(c.code);
        EXPECT_EQ(n->magicEffect(), c.code);
        EXPECT_EQ(n->magicEffectTimer(), c.timer) << c.code;
        EXPECT_EQ(n->changeColorTimer(), c.swap) << c.code;
        EXPECT_EQ(n->isBadMagicInBall(), c.bad);
        // The second entry point takes bad codes only: 13 is stored, while 12 is ignored and
        // leaves the effect at 0.
        ObelNode* m = ObelNode::nodeWithColor(2, 5);
        m->addBadMagicEffect(c.code);
        EXPECT_EQ(m->magicEffect(), c.bad ? c.code : 0) << c.code;
    }
    // The start props decide the time: 20 s, 25 s with the longer-magic prop.
    EXPECT_EQ(obelMagicEffectTime(), 20.0f);
    // The prop sits in the shared engine, so it reaches balls created afterwards anywhere in the
    // process and has to be switched off again below. It lengthens the ordinary time to 25 but
    // leaves the 100000 of code 14 alone.
    MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsAddExistTime(true);
    ObelNode* longer = ObelNode::nodeWithColor(2, 5);
    longer->addInBallMagicEffect(3);
    EXPECT_EQ(longer->magicEffectTimer(), 25.0f);
    longer->addInBallMagicEffect(14);
    EXPECT_EQ(longer->magicEffectTimer(), 100000.0f);
    MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsAddExistTime(false);

    ObelNode* n = ObelNode::nodeWithColor(2, 5);
    n->addInBallMagicEffect(0);
    EXPECT_EQ(n->magicEffect(), 0);
    EXPECT_EQ(n->magicEffectTimer(), 0);
    n->addInBallMagicEffect(5);
    n->magicBallOutOfTime();
    EXPECT_EQ(n->magicEffect(), 0);
    const struct {
        int32_t code;
        bool replace, buy, pointer;
    } kinds[] = {{49, false, false, false}, {50, true, false, false}, {53, true, true, false}, {54, true, true, false},
                 {55, false, false, false}, {6, false, false, true},  {9, false, false, true},  {7, false, false, false}};
    for (const auto& k : kinds) {
        // Setting the code directly starts no timers, so only the sorting of codes is exercised.
        // The values on either side show the edges: 50, 53 and 54 can be replaced but 49 and 55
        // can't, and 50 isn't among the bought ones.
        n->setMagicEffect(k.code);
        EXPECT_EQ(n->iSballMagicCanReplace(), k.replace) << k.code;
        EXPECT_EQ(n->isBallMagicBuy(), k.buy) << k.code;
        EXPECT_EQ(n->isPointerEff(), k.pointer) << k.code;
    }
}

TEST_F(ChainTest, IdentitiesAreUniqueAndStayAboveRestoredOnes) {
    ObelNode* a = ObelNode::nodeWithColor(1, 1);
    ObelNode* b = ObelNode::nodeWithColor(1, 1);
    EXPECT_NE(a->uniqueID(), b->uniqueID());
    b->setMagicTag(0);
    // A restored ball with a high id: later balls are drawn above it.
    ObelNode* high = ObelNode::nodeWithColor(1, 1);
    NSData* d = NSKeyedArchiver::archivedDataWithRootObject(high);
    // Rewinds the counter below the archived id. Without this the next id would be higher anyway,
    // and the comparison below would prove nothing about restoring.
    ObelNode::resetUniqueIDs();
    ObelNode* restored = dynamic_cast<ObelNode*>(NSKeyedUnarchiver::unarchiveObjectWithData(d));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->uniqueID(), high->uniqueID());
    EXPECT_GT(ObelNode::nodeWithColor(1, 1)->uniqueID(), high->uniqueID());
    EXPECT_NE(a->description().find(" 0]"), std::string::npos);
}

TEST_F(ChainTest, ARestoredIdAtOrAboveTheNextOneMovesTheNextOnePastIt) {
    // Four new balls hand out 1 to 4, so 5 is the next id. A restored ball below it changes nothing; one
    // at it or above moves the next id one past it (without overflow at the top of the range).
    const struct {
        int32_t restored, next;
    } cases[] = {{3, 5}, {4, 5}, {5, 6}, {6, 7}, {1000, 1001}, {INT32_MAX - 1, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restored);
        // Each case needs the counter back at its start, since the id restored in the case before
        // has moved it. The loop after it then confirms that ids 1 to 4 are used up.
        ObelNode::resetUniqueIDs();
        for (int32_t id = 1; id <= 4; ++id) ASSERT_EQ(ObelNode::nodeWithColor(1, 1)->uniqueID(), id);
        KeyCoder coder;
        // Just two keys are given. Keys absent from the archive don't make the restore fail.
        coder.ints = {{"k-color", 2}, {"k-uniqueid", c.restored}};
        Ref<ObelNode> back = Ref<ObelNode>::adopt(new ObelNode());
        ASSERT_TRUE(back->initWithCoder(&coder));
        EXPECT_EQ(back->uniqueID(), c.restored);
        EXPECT_EQ(ObelNode::nodeWithColor(1, 1)->uniqueID(), c.next);
    }
}

TEST_F(ChainTest, ARestoredBallKeepsItsRecordAndStartsItsInsertionAgain) {
    ObelNode* n = ObelNode::nodeWithColor(3, 6);
    n->setMagicTag(4);
    n->setMagicEffect(11);
    // The three indices get values that don't follow from one another: the drawn index 1239 is
    // five ahead of 1234. If two keys were swapped or one index derived from another, the
    // comparison would show it.
    n->setPostionIndexSmall(12345);
    n->changePositionIndex(1234);
    n->setRealIndex(1239);
    n->setMagicEffectTimer(7.25f);
    n->setChangeColorTimer(1.5f);
    n->addFog(nullptr);
    // These three values are set away from their starting state because they must not survive the
    // archive. The restored ball is on its path, out of the hole, and has all 10 of its insertion
    // time ahead instead of the 2 left.
    n->setHaveRemoveFromPath(true);
    n->setInGameOverHole(true);
    n->setInsertActionTimeLeft(2);
    // Freezing replaces effect 11 with 23, which is why 23 is expected after the round trip, while
    // the timers set earlier are kept.
    n->setBallFreeze();
    ObelNode* back = roundTrip<ObelNode>(n);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->uniqueID(), n->uniqueID());
    EXPECT_EQ(back->magicTag(), 4);
    EXPECT_EQ(back->color(), 3);
    EXPECT_EQ(back->color2(), 6);
    EXPECT_EQ(back->magicEffect(), 23);
    EXPECT_EQ(back->postionIndexSmall(), 12345);
    EXPECT_EQ(back->postionIndex(), 1234);
    EXPECT_EQ(back->realIndex(), 1239);
    EXPECT_EQ(back->magicEffectTimer(), 7.25f);
    EXPECT_EQ(back->changeColorTimer(), 1.5f);
    EXPECT_TRUE(back->isHaveFog());
    EXPECT_TRUE(back->isFreeze());
    EXPECT_EQ(back->unFreezeNeedTimes(), 1);
    EXPECT_FALSE(back->haveRemoveFromPath());
    EXPECT_FALSE(back->inGameOverHole());
    EXPECT_EQ(back->insertActionTimeLeft(), 10);
    // The sprite isn't archived, so a restored ball has no body until one is made. Thawing it in
    // that state must still work.
    EXPECT_EQ(back->body(), nullptr);
    back->unFreezeBallOneTimes();
    EXPECT_FALSE(back->isFreeze());
}

TEST_F(ChainTest, ARestoredFrozenBallNeedsTheHitsLeftWhenSavedAndBadNumbersAreTamed) {
    // Written by hand as a save would carry it, with indices and a timer no game writes.
    KeyCoder c;
    c.ints = {{"k-color", 2}, {"key_UnFreezeNeedTimes", 2}, {"k-magiceffect", 23}, {"k-position", -40},
              {"k-positionsmall", INT32_MAX}, {"k-positionreal", INT32_MIN}};
    c.bools = {{"key_IsFreeze", true}};
    c.floats = {{"k-magictimer", NAN}, {"k-changecolortimer", INFINITY}};
    Ref<ObelNode> back = Ref<ObelNode>::adopt(new ObelNode());
    ASSERT_TRUE(back->initWithCoder(&c));
    EXPECT_TRUE(back->isFreeze());
    back->unFreezeBallOneTimes();
    EXPECT_TRUE(back->isFreeze());
    EXPECT_EQ(back->unFreezeNeedTimes(), 1);
    back->unFreezeBallOneTimes();
    EXPECT_FALSE(back->isFreeze());
    EXPECT_EQ(back->postionIndex(), 0);
    EXPECT_EQ(back->realIndex(), 0);
    EXPECT_EQ(back->postionIndexSmall(), ObelNode::kMaxArchivedPathIndex * 10);
    EXPECT_EQ(back->magicEffectTimer(), 0.0f);
    EXPECT_EQ(back->changeColorTimer(), 0.0f);
    // On its path the indices come within the samples, and the next step clamps at the end.
    NodeContainer* chain = NodeContainer::container();
    // The ball joins the chain before the map is set, as when a save is loaded. At this point its
    // small index is still the archive maximum, and it has to be brought within the path once the
    // samples are known.
    chain->insertNodeToTail(back);
    back->setParentPath(chain);
    MapReader* map = straightMap();
    chain->setRelatedMap(map);
    const int32_t end = map->lengthOfPath(1) - 1;
    // The highest small index that still belongs to the last sample is end × 10 + 9, so any tenth
    // within that point is accepted.
    EXPECT_LE(back->postionIndexSmall(), end * 10 + 9);
    EXPECT_EQ(back->updatePositionIndex(10, true, nullptr), 1);
    EXPECT_EQ(back->realIndex(), end);
}

TEST_F(ChainTest, ARestoredBallsTimersAndHitsLeftAreKeptToTheirRange) {
    using namespace savedNumbers;
    const struct {
        const char* key;
        int64_t stored;
        int32_t expected;
    } hits[] = {
        {"key_UnFreezeNeedTimes", kMaxHits, kMaxHits},
        {"key_UnFreezeNeedTimes", kMaxHits + 1, kMaxHits},
        {"key_UnFreezeNeedTimes", -1, 0},
        {"key_UnFreezeNeedTimes", -2147483649LL, 0},
        {"k-positionsmall", kMaxPathIndex * 10 + 1, kMaxPathIndex * 10},
        {"k-position", kMaxPathIndex + 1, kMaxPathIndex},
        {"k-positionreal", -1, 0},
    };
    // The stored numbers are 64 bits wide on purpose. -2147483649 is one below the 32-bit range
    // and would turn into 2147483647 if cut short, giving the maximum instead of 0. It must be
    // limited before it is narrowed.
    for (const auto& t : hits) {
        SCOPED_TRACE(std::string(t.key) + " = " + std::to_string(t.stored));
        KeyCoder c;
        c.ints = {{"k-color", 2}, {t.key, t.stored}};
        c.bools = {{"key_IsFreeze", true}};
        Ref<ObelNode> back = Ref<ObelNode>::adopt(new ObelNode());
        ASSERT_TRUE(back->initWithCoder(&c));
        const std::string key = t.key;
        const int32_t got = key == "key_UnFreezeNeedTimes" ? back->unFreezeNeedTimes()
                            : key == "k-positionsmall"     ? back->postionIndexSmall()
                            : key == "k-position"          ? back->postionIndex()
                                                           : back->realIndex();
        EXPECT_EQ(got, t.expected);
        back->unFreezeBallOneTimes();  // counts down without overflow from any restored count
    }
    const struct {
        const char* key;
        double stored;
        float expected;
    } timers[] = {
        {"k-magictimer", -3.0, 0.0f},          {"k-magictimer", 100000.0, 100000.0f},
        {"k-magictimer", kMaxSeconds, kMaxSeconds}, {"k-magictimer", 1.0e7, kMaxSeconds},
        {"k-changecolortimer", -1.0e30, 0.0f}, {"k-changecolortimer", 1.5, 1.5f},
        {"k-changecolortimer", 1.0e30, kMaxSeconds},
    };
    // Finite values go to the nearest end of the range: -3 to 0 and 1e30 to kMaxSeconds. Infinity
    // is treated differently, as not a number of seconds at all, and gives 0. The range has to
    // include 100000, the time that bad effects get.
    for (const auto& t : timers) {
        SCOPED_TRACE(std::string(t.key) + " = " + std::to_string(t.stored));
        KeyCoder c;
        c.floats = {{t.key, t.stored}};
        Ref<ObelNode> back = Ref<ObelNode>::adopt(new ObelNode());
        ASSERT_TRUE(back->initWithCoder(&c));
        EXPECT_EQ(std::string(t.key) == "k-magictimer" ? back->magicEffectTimer() : back->changeColorTimer(), t.expected);
    }
}

TEST_F(ChainTest, TheBallEaterTakesTheNextBallsPlaceOrStepsOneBallBack) {
    MapReader* map = straightMap();
    NodeContainer* chain = chainOn(map);
    ObelNode* eater = addBall(chain, 1, 600);
    ObelNode* other = addBall(chain, 2, 470);
    // The drawn index differs from the whole one, so the eater must take both: 470 and 472. Its
    // sprite is placed by the drawn index.
    other->setRealIndex(472);
    eater->eatBallMoveToNextNode(other);
    EXPECT_EQ(eater->postionIndex(), 470);
    EXPECT_EQ(eater->realIndex(), 472);
    EXPECT_EQ(eater->body()->position(), map->infoOf(472, 1)->position());
    // With no next ball the eater goes back by 1300 tenths, the width closeNear uses for one ball.
    // The small index falls from 4700 to 3400, the whole index to 340, and the drawn index by the
    // same 130 points from 472 to 342.
    eater->eatBallMoveToNextNode(nullptr);
    EXPECT_EQ(eater->postionIndexSmall(), 4700 - 1300);
    EXPECT_EQ(eater->postionIndex(), 340);
    EXPECT_EQ(eater->realIndex(), 342);
}

TEST_F(ChainTest, FogFollowsAndGoesWithItsLayer) {
    MapReader* map = straightMap();
    NodeContainer* chain = chainOn(map);
    ObelNode* n = addBall(chain, 1, 100);
    CCNode* layer = CCNode::node();
    CCNode* scene = CCNode::node();
    scene->addChild(layer);
    BallFog* fogSprite = CCSprite::spriteWithTexture<BallFog>(obeltest::quadrantTexture(4, 4));
    layer->addChild(fogSprite);
    n->addFog(fogSprite);
    // Hidden first, so that the step has to show the fog as well as move it to the body.
    fogSprite->setVisible(false);
    ASSERT_EQ(n->updatePositionIndex(10, false, nullptr), 0);
    EXPECT_TRUE(fogSprite->isVisible());
    EXPECT_EQ(fogSprite->position(), n->body()->position());
    // Removing the fog takes its parent layer out of the scene, not just the sprite, so anything
    // else placed on that layer would go with it.
    n->removeFog();
    EXPECT_FALSE(n->isHaveFog());
    EXPECT_EQ(n->bodyFog(), nullptr);
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_EQ(scene->children() ? scene->children()->count() : 0u, 0u);
}
