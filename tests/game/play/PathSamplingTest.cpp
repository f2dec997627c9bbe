// Level path files read and sampled into path points: the screen mapping, the per-segment sampling rules,
// angles, borders, the positions of the level, golden samples of fixture levels, and levels that cannot be
// played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PlayTestSupport.h"
#include "actions/CCActionCatmullRom.h"
#include "play/Bezier.h"
#include "play/Shadow.h"
#include "support/CCArray.h"
#include "support/NSData.h"
#include "support/NSValue.h"

using namespace playtest;

namespace {

// FNV-1a over the bit patterns of every sample's position and angle: any change of any sample shows.
uint64_t sampleHash(MapReader* m, int path) {
    // The starting value is part of the golden figures further down: a different one would change
    // them all without a single sample having moved.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        uint32_t bits;
        // Copying the bits, instead of comparing values, makes even 0 and -0 count as different.
        std::memcpy(&bits, &f, 4);
        // The bytes are taken from the lowest up by shifting, so the result doesn't depend on the
        // byte order of the machine.
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    // For a path without samples the loop does nothing and the starting value comes back. Two
    // empty paths would thus compare equal, which is why callers check the length first.
    for (int32_t i = 0; i < m->lengthOfPath(path); ++i) {
        ObelPointInfo* p = m->infoOf(i, path);
        mix(p->position().x);
        mix(p->position().y);
        mix(p->angle());
    }
    return h;
}

// Design units onto a window 480 high: scaled by 0.47, then shifted. x = 100 gives 47 - 20.48 =
// 26.52, and y = 500 gives 235 - 0.64 = 234.36. Lengths are scaled only, so 10 design units are
// 4.7 points.
float mappedX(double x) { return static_cast<float>(x) * 0.47f - 20.48f; }
float mappedY(double y) { return static_cast<float>(y) * 0.47f - 0.64f; }

}  // namespace

TEST(MapDesignPoint, OntoBothWindowHeights) {
    EXPECT_EQ(MapReader::mapDesignPoint(ccp(0, 0), 480), ccp(-20.48f, -0.64f));
    EXPECT_EQ(MapReader::mapDesignPoint(ccp(0, 0), 568), ccp(-20.48f, 43.36f));
    const CGPoint far480 = MapReader::mapDesignPoint(ccp(768, 1024), 480);
    EXPECT_FLOAT_EQ(far480.x, 340.48f);
    EXPECT_FLOAT_EQ(far480.y, 480.64f);
    const CGPoint far568 = MapReader::mapDesignPoint(ccp(768, 1024), 568);
    EXPECT_FLOAT_EQ(far568.y, 524.64f);
    // Only a height of exactly 568 is a tall screen.
    EXPECT_EQ(MapReader::mapDesignPoint(ccp(0, 0), 567.9f).y, -0.64f);
    EXPECT_EQ(MapReader::mapDesignPoint(ccp(0, 0), 1024).y, -0.64f);
}

TEST_F(PathTest, PositionsAreMappedByTheWindowHeight) {
    const Value file = Value::dictionary({{"path_count", 1},
                                          {"anchor_points1", straight({{100, 500}, {600, 500}})},
                                          {"obel_pos", pt(0, 0)},
                                          {"boss_pos", pt(768, 1024)},
                                          {"base_pos", Value::dictionary({{"x", "100"}, {"y", "200.5"}})},
                                          {"end_pos1", pt(600, 500)},
                                          {"gift_points", Value::array({pt(10, 20), pt(30, 40)})}});
    packLevels({{"0-1", file.toJSONString()}});
    for (float h : {480.0f, 568.0f}) {
        // The height has to be set before the level is read, because the reader maps the positions
        // while reading and returns them already mapped.
        setWindowHeight(h);
        MapReader* m = read(0, 1);
        EXPECT_EQ(m->obelPosition(), MapReader::mapDesignPoint(ccp(0, 0), h));
        EXPECT_EQ(m->bossPos(), MapReader::mapDesignPoint(ccp(768, 1024), h));
        EXPECT_EQ(m->basePos(), MapReader::mapDesignPoint(ccp(100, 200.5f), h));
        EXPECT_EQ(m->endHolePosition1(), MapReader::mapDesignPoint(ccp(600, 500), h));
        // A position the file doesn't give stays at (0, 0). It isn't mapped, which would make it
        // (-20.48, -0.64).
        EXPECT_EQ(m->endHolePosition2(), CGPointZero);
        ASSERT_EQ(m->gifts()->count(), 2u);
        EXPECT_EQ(static_cast<NSValue*>(m->gifts()->objectAtIndex(1))->CGPointValue(),
                  MapReader::mapDesignPoint(ccp(30, 40), h));
        // Entry 1 holds the first point passed to straight(), since entry 0 comes before it and
        // takes no part in the curve.
        EXPECT_EQ(m->anchorPoints1()->getControlPointAtIndex(1), MapReader::mapDesignPoint(ccp(100, 500), h));
        EXPECT_EQ(m->packNumber(), 0);
        EXPECT_EQ(m->levelNumber(), 1);
        EXPECT_EQ(m->overlayMax(), 0.705f);
    }
}

TEST_F(PathTest, AStraightSegmentIsCutIntoEqualStepsInside) {
    // 510 design units across: 239.7 points, floor(239.7 / 0.2) = 1198 steps, 1197 samples between the ends.
    bool ok = false;
    MapReader* m = readJSON(Value::dictionary({{"anchor_points1", straight({{100, 500}, {610, 500}})}}), &ok);
    ASSERT_TRUE(ok) << m->loadError();
    // One sample fewer than there are steps, because neither end of the segment becomes a sample.
    // The count is exact, as indices into the path are stored elsewhere and must keep their
    // meaning.
    ASSERT_EQ(m->lengthOfPath(1), 1197);
    // The step is the whole length divided by the rounded count, 239.7 / 1198 ≈ 0.20008 points. It
    // is slightly longer than 0.2, so that the steps fill the segment evenly.
    const float step = (mappedX(610) - mappedX(100)) / 1198.0f;
    // The first sample lies one step after the start, the last one step before the end.
    EXPECT_NEAR(m->infoOf(0, 1)->position().x, mappedX(100) + step, 1e-3);
    EXPECT_NEAR(m->infoOf(1196, 1)->position().x, mappedX(610) - step, 1e-3);
    EXPECT_NEAR(m->infoOf(598, 1)->position().x - m->infoOf(597, 1)->position().x, step, 1e-3);
    for (int32_t i = 0; i < m->lengthOfPath(1); ++i) {
        EXPECT_FLOAT_EQ(m->infoOf(i, 1)->position().y, mappedY(500));
        // Drawn left to right, every sample has the same angle: tangent 0 (taken as ≥ 0), offset +90.
        ASSERT_EQ(m->infoOf(i, 1)->angle(), 90.0f) << i;
    }
}

TEST_F(PathTest, ShortSegmentsGiveNoneOrOneSample) {
    // A long first segment, then one short segment of the given screen length.
    const double startX = 100, y = 500, endX = 300;
    // The tail is wanted in screen points but the file holds design units, so the length is
    // divided by the 0.47 that the mapping will multiply by.
    auto withTail = [&](double screenLength) {
        const double designLength = screenLength / 0.47;
        return Value::dictionary({{"anchor_points1", straight({{startX, y}, {endX, y}, {endX + designLength, y}})}});
    };
    bool ok = false;
    MapReader* base = readJSON(Value::dictionary({{"anchor_points1", straight({{startX, y}, {endX, y}})}}), &ok);
    ASSERT_TRUE(ok);
    const int32_t baseCount = base->lengthOfPath(1);
    ASSERT_GT(baseCount, 100);

    // These lengths give 0.1 / 0.2 = 0, 0.3 / 0.2 = 1 and 0.39 / 0.2 = 1 steps after rounding
    // down. A single step has no point between its ends, so nothing is added and the path keeps
    // the samples of the long segment.
    for (double shortLength : {0.1, 0.3, 0.39}) {
        MapReader* m = readJSON(withTail(shortLength), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(m->lengthOfPath(1), baseCount) << shortLength;
    }
    // 0.5 points: two steps, one sample at half the segment.
    MapReader* m = readJSON(withTail(0.5), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(m->lengthOfPath(1), baseCount + 1);
    // The added sample follows straight after those of the long segment, at index baseCount. Two
    // steps across 0.5 points put it 0.25 past the joint, and the joint itself isn't sampled.
    EXPECT_NEAR(m->infoOf(baseCount, 1)->position().x, mappedX(endX) + 0.25f, 1e-3);
    // A path of one short segment gives no samples at all: it cannot be played.
    MapReader* alone = readJSON(Value::dictionary({{"anchor_points1", straight({{startX, y}, {startX + 0.39 / 0.47, y}})}}), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(alone->lengthOfPath(1), 0);
    EXPECT_NE(alone->loadError().find("no samples"), std::string::npos) << alone->loadError();
}

// The curve runs from entry 1, so moving entry 0 from its usual place to (700, 20) must leave
// every bit of every sample as it was. The length is checked first because two empty paths would
// also have equal hashes.
TEST_F(PathTest, AnchorEntryZeroHasNoEffect) {
    Value a = Value::dictionary({{"anchor_points1", straight({{100, 900}, {600, 800}, {200, 300}})}});
    Value b = a;
    Value list = a["anchor_points1"];
    list.mutableArray()[0] = pt(700, 20);
    b.set("anchor_points1", list);
    packLevels({{"0-1", a.toJSONString()}, {"0-2", b.toJSONString()}});
    MapReader* ma = read(0, 1);
    MapReader* mb = read(0, 2);
    ASSERT_GT(ma->lengthOfPath(1), 0);
    EXPECT_EQ(sampleHash(ma, 1), sampleHash(mb, 1));
}

TEST_F(PathTest, TheAngleOffsetFollowsTheFirstSampleAndTheBase) {
    // The offset depends on the signs of the tangent and the base together. Down right and up left
    // both have a tangent of +45, but their bases differ, giving 45 + 90 = 135 and 45 - 90 = -45.
    const struct {
        const char* what;
        std::pair<double, double> from, to;
        float angle;
    } cases[] = {
        // Up and to the right: tangent −45 (negative) and a base of −90 (entry 1 below entry 4): offset +90.
        {"up right", {100, 100}, {500, 500}, 45.0f},
        // Down and to the right: tangent +45, base +90: offset +90.
        {"down right", {100, 500}, {500, 100}, 135.0f},
        // Up and to the left: tangent +45, base −90: offset −90.
        {"up left", {500, 100}, {100, 500}, -45.0f},
        // Right to left, level: tangent −0 (taken as ≥ 0), base +90.
        {"leftwards", {500, 300}, {100, 300}, 90.0f},
    };
    for (const auto& c : cases) {
        bool ok = false;
        MapReader* m = readJSON(Value::dictionary({{"anchor_points1", straight({c.from, c.to})}}), &ok);
        ASSERT_TRUE(ok) << c.what;
        // The offset is chosen once, from the first sample, and then used for the whole path. On a
        // straight line the first and last angles are therefore the same.
        EXPECT_NEAR(m->infoOf(0, 1)->angle(), c.angle, 1e-3) << c.what;
        EXPECT_NEAR(m->infoOf(m->lengthOfPath(1) - 1, 1)->angle(), c.angle, 1e-3) << c.what;
    }
}

TEST_F(PathTest, TheFirstSampleIsNeverTurnedByHalfATurn) {
    // A segment that starts almost vertically: the tangent's arctangent sits near ±90, where the unwrapping
    // acts, yet the first kept sample is compared with the angle at its own parameter.
    const Value file = Value::dictionary({{"anchor_points1", anchors({pt(300, 100), pt(300.5, 400), pt(600, 700), pt(700, 700)})}});
    bool ok = false;
    MapReader* m = readJSON(file, &ok);
    ASSERT_TRUE(ok);
    const auto& A = m->anchorPoints1()->controlPoints();
    // Repeats the sampler's own arithmetic with the same mix of float and double, since the final
    // comparison is exact. The number of steps is the length over 0.2, rounded down, and the first
    // sample sits at parameter 1 / count.
    const double L = bezierArcLength(A[1].x, A[1].y, A[2].x, A[2].y, A[3].x, A[3].y, A[4].x, A[4].y, 1.0f);
    const int count = static_cast<int>(std::floor(static_cast<float>(L) / 0.2f));
    const float first = static_cast<float>(
        bezierTangentAngle(A[1].x, A[1].y, A[2].x, A[2].y, A[3].x, A[3].y, A[4].x, A[4].y, 1.0f / count) * 180.0 / M_PI);
    // Entry 1 lies below entry 4: base −90; the first angle is negative, so the offset is +90.
    ASSERT_LT(first, 0.0f);
    EXPECT_EQ(m->infoOf(0, 1)->angle(), first + 90.0f);
}

TEST_F(PathTest, AReversedPathTurnsEveryAngleByExactlyHalfATurn) {
    const std::string json = fixture("level_one_path.txt");
    const Value difficulty =
        Value::dictionary({{"0-2", Value::dictionary({{"key_path1_reverse", true}, {"key_path2_reverse", true}})}});
    // Both levels hold the same path file and differ only in the difficulty entry, so any
    // difference between them comes from the reverse flags.
    packLevels({{"0-1", json}, {"0-2", json}}, difficulty);
    MapReader* normal = read(0, 1);
    MapReader* reversed = read(0, 2);
    EXPECT_FALSE(normal->reverse1());
    EXPECT_TRUE(reversed->reverse1());
    EXPECT_FALSE(reversed->reverse2()) << "a one-path level ignores the flag of path 2";
    ASSERT_EQ(normal->lengthOfPath(1), reversed->lengthOfPath(1));
    ASSERT_GT(normal->lengthOfPath(1), 0);
    for (int32_t i = 0; i < normal->lengthOfPath(1); ++i) {
        ASSERT_EQ(normal->infoOf(i, 1)->position(), reversed->infoOf(i, 1)->position()) << i;
        // The half turn is simply added, not brought back into a range. An angle of 95.78 becomes
        // 275.78, and code that reads angles has to accept values above 180.
        ASSERT_EQ(reversed->infoOf(i, 1)->angle(), normal->infoOf(i, 1)->angle() + 180.0f) << i;
    }
}

TEST_F(PathTest, OnATwoPathLevelEachPathTurnsByItsOwnReverseFlag) {
    const std::string json = fixture("level_two_paths.txt");
    const struct {
        const char* level;
        bool reverse1, reverse2;
    } cases[] = {{"0-2", true, false}, {"0-3", false, true}, {"0-4", true, true}};
    Value difficulty = Value::dictionary();
    for (const auto& c : cases)
        difficulty.set(c.level, Value::dictionary({{"key_path1_reverse", c.reverse1}, {"key_path2_reverse", c.reverse2}}));
    packLevels({{"0-1", json}, {"0-2", json}, {"0-3", json}, {"0-4", json}}, difficulty);
    MapReader* normal = read(0, 1);
    // The first level has no difficulty entry and serves as the unturned reference. With fewer
    // than two paths the flag of path 2 would be ignored and the cases would show nothing.
    ASSERT_EQ(normal->pathCount(), 2);
    for (int level = 2; level <= 4; ++level) {
        // The table starts at level 2, so level 2 uses entry 0 and level 4 uses entry 2.
        const auto& c = cases[level - 2];
        SCOPED_TRACE(c.level);
        MapReader* m = read(0, level);
        EXPECT_EQ(m->reverse1(), c.reverse1);
        EXPECT_EQ(m->reverse2(), c.reverse2);
        for (int path : {1, 2}) {
            // Each path is turned by its own flag alone. In the first case path 1 gains 180
            // degrees while path 2 must match the reference exactly.
            const float turn = (path == 1 ? c.reverse1 : c.reverse2) ? 180.0f : 0.0f;
            ASSERT_EQ(m->lengthOfPath(path), normal->lengthOfPath(path)) << path;
            ASSERT_GT(m->lengthOfPath(path), 0) << path;
            for (int32_t i = 0; i < m->lengthOfPath(path); ++i) {
                ASSERT_EQ(m->infoOf(i, path)->position(), normal->infoOf(i, path)->position()) << path << ": " << i;
                ASSERT_EQ(m->infoOf(i, path)->angle(), normal->infoOf(i, path)->angle() + turn) << path << ": " << i;
            }
        }
    }
}

TEST_F(PathTest, InfoOfClampsToCopiesOfTheBorders) {
    packLevels({{"0-1", fixture("level_two_paths.txt")}});
    bool ok = false;
    MapReader* m = read(0, 1, &ok);
    ASSERT_TRUE(ok) << m->loadError();
    for (int path : {1, 2}) {
        const int32_t n = m->lengthOfPath(path);
        ASSERT_GT(n, 0);
        // Index -1 lies just before the samples and n just after them. Both answer with a border
        // point that has the position and angle of the nearest sample.
        ObelPointInfo* start = m->infoOf(-1, path);
        ObelPointInfo* end = m->infoOf(n, path);
        EXPECT_NE(start, m->infoOf(0, path)) << "a copy, not the sample";
        EXPECT_EQ(start->position(), m->infoOf(0, path)->position());
        EXPECT_EQ(start->angle(), m->infoOf(0, path)->angle());
        // The pointers are compared, not the values: any index below 0 gives one and the same
        // border object, and any index from n up gives the other. No new point is made per call.
        EXPECT_EQ(m->infoOf(INT32_MIN, path), start);
        EXPECT_EQ(end->position(), m->infoOf(n - 1, path)->position());
        EXPECT_EQ(m->infoOf(INT32_MAX, path), end);
        EXPECT_EQ(m->infoOf(n - 1, path), m->infoOf(n - 1, path));
        // Changing a sample does not change its border.
        m->infoOf(0, path)->setAngle(1234);
        EXPECT_NE(start->angle(), 1234.0f);
    }
    // Any path number but 1 reads path 2.
    for (int other : {0, 2, 3, -1}) {
        EXPECT_EQ(m->lengthOfPath(other), m->lengthOfPath(2)) << other;
        EXPECT_EQ(m->infoOf(5, other), m->infoOf(5, 2)) << other;
        EXPECT_EQ(m->shadowOfPath(other), m->shadowOfPath(2)) << other;
    }
}

TEST_F(PathTest, OnePathLevelsSampleOnlyPathOne) {
    // The file describes a complete second path, and the difficulty even reverses it, but its path
    // count is 1. The count alone decides whether path 2 is sampled, given an end position and
    // allowed to turn.
    Value file = Value::dictionary({{"path_count", 1},
                                    {"anchor_points1", straight({{100, 500}, {600, 500}})},
                                    {"anchor_points2", straight({{100, 200}, {600, 200}})},
                                    {"end_pos2", pt(600, 200)}});
    const Value difficulty = Value::dictionary({{"0-1", Value::dictionary({{"key_path2_reverse", 1}})}});
    bool ok = false;
    MapReader* m = readJSON(file, &ok, difficulty);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->pathCount(), 1);
    EXPECT_EQ(m->lengthOfPath(2), 0);
    // Entry 0 plus the four control points of one segment. The anchors are kept although no
    // samples are made from them.
    EXPECT_EQ(m->anchorPoints2()->count(), 5u) << "read all the same";
    EXPECT_EQ(m->endHolePosition2(), CGPointZero);
    EXPECT_FALSE(m->reverse2());
    // Path 2 has no samples: its points answer (0, 0) rather than failing.
    EXPECT_EQ(m->infoOf(0, 2)->position(), CGPointZero);
    EXPECT_EQ(m->infoOf(-1, 2)->angle(), 0.0f);
    // Any path count other than 2 means one path.
    file.set("path_count", 3);
    m = readJSON(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->lengthOfPath(2), 0);
}

TEST_F(PathTest, NumbersMayBeGivenAsText) {
    Value numbers = Value::dictionary({{"path_count", 2},
                                       {"anchor_points1", straight({{100, 500}, {600, 450}})},
                                       {"anchor_points2", straight({{100, 200}, {600, 250}})}});
    Value texts = Value::dictionary({{"path_count", "2"}});
    for (const char* key : {"anchor_points1", "anchor_points2"}) {
        Value list = Value::array();
        // Each coordinate is written out as text and has to be read back to the very same float,
        // since the hashes below compare bits.
        for (const Value& p : numbers[key].asArray())
            list.append(Value::dictionary({{"x", p["x"].stringValue()}, {"y", p["y"].stringValue()}}));
        texts.set(key, list);
    }
    packLevels({{"0-1", numbers.toJSONString()}, {"0-2", texts.toJSONString()}});
    MapReader* a = read(0, 1);
    MapReader* b = read(0, 2);
    EXPECT_EQ(b->pathCount(), 2);
    for (int path : {1, 2}) {
        ASSERT_GT(a->lengthOfPath(path), 0);
        EXPECT_EQ(sampleHash(a, path), sampleHash(b, path)) << path;
    }
}

TEST_F(PathTest, NewtonSearchStopsAfterTwentySteps) {
    // A far target on a bent segment: the iteration overshoots and creeps back by a third per step.
    const float P[8] = {0, 0, 100, 300, 200, -300, 300, 0};
    // The same search with the number of steps given by the caller, so that the built-in limit can
    // be compared with its neighbours.
    auto steps = [&](int n) { return bezierParameterForLengthSteps(P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], 0.5f, 1e7f, n); };
    const double twenty = bezierParameterForLength(P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], 0.5f, 1e7f);
    // The target of 1e7 is far longer than the curve, so the search can't settle and each further
    // step changes the result. Being equal after 20 steps, but not after 19 or 21, pins the limit
    // to exactly 20.
    EXPECT_EQ(twenty, steps(20));
    EXPECT_NE(twenty, steps(19));
    EXPECT_NE(twenty, steps(21));
    // A reachable target converges well before: more steps change nothing.
    const double L = bezierArcLength(P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], 1.0f);
    const double half = bezierParameterForLength(P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], 0.5f, static_cast<float>(L / 2));
    // Allowing 100 steps changes nothing, which shows that the search had settled on its own
    // before reaching the limit.
    EXPECT_EQ(half, bezierParameterForLengthSteps(P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], 0.5f,
                                                  static_cast<float>(L / 2), 100));
    EXPECT_NEAR(bezierArcLength(P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], static_cast<float>(half)), L / 2, 1e-2);
}

// Simpson's rule uses the speed at the start, middle and end. For the quarter circle at the end,
// the speeds are 3 × 55.228 = 165.684 at both ends and about 153.554 in the middle, so the
// estimate is (165.684 + 4 × 153.554 + 165.684) / 6 ≈ 157.597.
TEST(BezierFunctions, KnownValues) {
    // A straight segment with control points at the thirds runs at constant speed: Simpson's rule is exact.
    EXPECT_NEAR(bezierArcLength(0, 0, 10, 0, 20, 0, 30, 0, 1.0f), 30.0, 1e-9);
    EXPECT_NEAR(bezierArcLength(0, 0, 10, 0, 20, 0, 30, 0, 0.5f), 15.0, 1e-9);
    EXPECT_EQ(bezierArcLength(0, 0, 10, 0, 20, 0, 30, 0, 0.0f), 0.0);
    // Half of the given length of 30 is 15, and on a segment run at constant speed that is the
    // point at x = 15.
    const CGPoint mid = bezierPointAtLength(0, 0, 10, 0, 20, 0, 30, 0, 0.5f, 30.0f);
    EXPECT_NEAR(mid.x, 15.0f, 1e-5);
    EXPECT_EQ(mid.y, 0.0f);
    // The tangent angle is −atan(slope): rising to the right is negative.
    EXPECT_NEAR(bezierTangentAngle(0, 0, 1, 1, 2, 2, 3, 3, 0.5f), -M_PI / 4, 1e-6);
    EXPECT_NEAR(bezierTangentAngle(0, 0, 1, -1, 2, -2, 3, -3, 0.5f), M_PI / 4, 1e-6);
    EXPECT_NEAR(bezierTangentAngle(0, 0, 0, 1, 0, 2, 0, 3, 0.3f), -M_PI / 2, 1e-6);  // vertical: atan(+inf)
    // Simpson with one parabola is not the true length of a bent segment (kept: saved indices depend on it).
    // A quarter circle of radius 100 is 157.08 long; one parabola estimates 157.597.
    EXPECT_NEAR(bezierArcLength(100, 0, 100, 55.228f, 55.228f, 100, 0, 100, 1.0f), 157.597, 1e-3);
}

TEST_F(PathTest, FixtureLevelsSampleToGoldenPoints) {
    // Golden figures of our fixture levels. Saved games keep path indices, so these must not change with
    // the compiler, the optimisation level or the sanitizer build.
    packLevels({{"0-1", fixture("level_one_path.txt")}, {"0-2", fixture("level_two_paths.txt")}});
    bool ok = false;
    MapReader* one = read(0, 1, &ok);
    ASSERT_TRUE(ok) << one->loadError();
    // The length is compared before the hash, because it says more when it fails: a changed count
    // means the segments were cut differently, while a changed hash alone means that samples
    // moved.
    EXPECT_EQ(one->lengthOfPath(1), 6388);
    EXPECT_EQ(sampleHash(one, 1), 0x792fb2006da54d28ull);
    // The hash only tells that something changed. These samples from the start, early part and
    // later part of the path show where, and by how much.
    const struct {
        int32_t index;
        float x, y, angle;
    } points[] = {
        {0, 22.0190372f, 464.639832f, 95.7839279f},
        {1000, 221.514465f, 450.188263f, 96.575264f},
        {5000, 244.257538f, 227.687302f, 96.7586212f},
    };
    for (const auto& p : points) {
        // Compared without tolerance. Nine significant digits are enough to name one float
        // exactly, so the figures above are the stored values and not roundings of them.
        EXPECT_EQ(one->infoOf(p.index, 1)->position(), ccp(p.x, p.y)) << p.index;
        EXPECT_EQ(one->infoOf(p.index, 1)->angle(), p.angle) << p.index;
    }
    MapReader* two = read(0, 2, &ok);
    ASSERT_TRUE(ok) << two->loadError();
    EXPECT_EQ(two->pathCount(), 2);
    EXPECT_EQ(two->lengthOfPath(1), 3171);
    EXPECT_EQ(two->lengthOfPath(2), 3137);
    EXPECT_EQ(sampleHash(two, 1), 0x6d625c78b4895e58ull);
    EXPECT_EQ(sampleHash(two, 2), 0x0e8edd3cffdd73eaull);
}

TEST_F(PathTest, LevelsThatCannotBePlayedAreRefusedCleanly) {
    const Value good = straight({{100, 500}, {600, 500}});
    Value tooMany = Value::array();
    // Counting up to and including the cap gives one entry too many. The x values repeat every 50
    // entries, which keeps the coordinates small, so the number of anchors is the only thing out
    // of range.
    for (uint32_t i = 0; i <= MapReader::kMaxAnchorPoints; ++i) tooMany.append(pt(100 + i % 50, 500));
    Value manyEnds = Value::array();
    for (uint32_t i = 0; i <= MapReader::kMaxTunnelEndsPerPath; ++i) manyEnds.append(pt(200, 500));

    // Each reason names the check that catches the file first. Broken JSON reads as a file without
    // anchors, so it ends in the count check, while an empty file is caught before that.
    // Coordinates of 1e30 still fit a float and are refused for length; 1e300 doesn't fit and
    // leaves no samples.
    const struct {
        const char* what;
        std::string json;
        const char* reason;
    } cases[] = {
        // Entry 0 counts: four entries hold no whole segment.
        {"four anchor points", Value::dictionary({{"anchor_points1", anchors({pt(100, 500), pt(200, 500), pt(300, 500)})}}).toJSONString(), "fewer than five"},
        {"three anchor points", Value::dictionary({{"anchor_points1", anchors({pt(100, 500), pt(200, 500)})}}).toJSONString(), "fewer than five"},
        {"no anchor key", "{\"path_count\": 1}", "fewer than five"},
        {"anchors of the wrong kind", "{\"anchor_points1\": \"1,2,3\"}", "fewer than five"},
        {"malformed JSON", "{\"anchor_points1\": [ {\"x\": 1,", "fewer than five"},
        {"a JSON array", "[1, 2, 3]", "fewer than five"},
        {"an empty file", "", "missing or empty"},
        {"two paths claimed, one given", Value::dictionary({{"path_count", 2}, {"anchor_points1", good}}).toJSONString(), "path 2 has fewer"},
        {"more anchors than a path may have", Value::dictionary({{"anchor_points1", tooMany}}).toJSONString(), "more anchor points"},
        {"huge coordinates", Value::dictionary({{"anchor_points1", straight({{-1e30, 0}, {1e30, 0}})}}).toJSONString(), "longer than"},
        {"coordinates beyond a float", Value::dictionary({{"anchor_points1", straight({{-1e300, 0}, {1e300, 0}})}}).toJSONString(), "no samples"},
        {"a path too long to sample", Value::dictionary({{"anchor_points1", straight({{0, 0}, {50000, 0}, {0, 0}})}}).toJSONString(), "longer than"},
        {"absurd tunnel ends", Value::dictionary({{"anchor_points1", good}, {"shadow_start_end_points", manyEnds}}).toJSONString(), "tunnel ends"},
    };
    for (const auto& c : cases) {
        // The level is packed anew under the same name for each case, and read() hands back a
        // reader even when the level is refused. Its points must still answer, with finite
        // positions and borders that exist.
        packLevels({{"0-1", c.json}});
        bool ok = true;
        MapReader* m = read(0, 1, &ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(m->loadError().find(c.reason), std::string::npos) << c.what << ": " << m->loadError();
        // Nothing reads outside the samples.
        EXPECT_TRUE(std::isfinite(m->infoOf(0, 1)->position().x)) << c.what;
        EXPECT_NE(m->infoOf(-1, 1), nullptr) << c.what;
        EXPECT_NE(m->infoOf(1 << 30, 1), nullptr) << c.what;
        EXPECT_FALSE(m->inShadow(1, 10)) << c.what;
    }
    // A missing path file (no member, or no archive) is a level that cannot be played.
    bool ok = true;
    MapReader* missing = read(3, 7, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(missing->loadError().find("path file is missing or empty"), std::string::npos) << missing->loadError();
    EXPECT_EQ(missing->lengthOfPath(1), 0);
    EXPECT_EQ(missing->infoOf(0, 1)->position(), CGPointZero);
    // Closes the archive, for the second way a path file can be absent. Reading still gives a
    // reader object, and its comput() answers false.
    ArchiveLoader::end();
    EXPECT_FALSE(read(0, 1)->comput());
}

TEST_F(PathTest, EachPathMayHoldAnchorsUpToTheCapAndNotOneMore) {
    // Straight segments of 10 design units (4.7 points, 23 samples each) along a line: the cap's worth of
    // anchors samples well within the sample limit. Entry 0 counts towards the cap.
    auto alongALine = [](uint32_t entries, double y) {
        Value list = Value::array({pt(0, 0), pt(0, y)});
        for (uint32_t i = 2; i < entries; ++i) {
            // Entries from 2 on come in threes, one group per segment. Entry 2 is third 1 of
            // segment 0 at x = 3.33, entry 3 is at 6.67, and entry 4 is at 10, where the next
            // segment begins. Control points at the thirds make the curve run at constant speed.
            const uint32_t segment = (i - 2) / 3, third = (i - 2) % 3 + 1;
            list.append(pt(10.0 * segment + 10.0 * third / 3.0, y));
        }
        return list;
    };
    constexpr uint32_t kCap = MapReader::kMaxAnchorPoints;
    // The case at the cap relies on this number: 3002 is entry 0, the starting point and 3 × 1000
    // further entries, so the path ends on a whole segment. Another cap would need the figures
    // here worked out again.
    static_assert(kCap == 3002);
    const Value good = straight({{100, 200}, {600, 200}});
    const struct {
        const char* what;
        // A count of 0 means that the path isn't the one under examination and gets the short
        // ordinary segment instead.
        uint32_t count1, count2;
        bool accepted;
    } cases[] = {
        {"path 1 at the cap", kCap, 0, true},
        {"path 1 one above", kCap + 1, 0, false},
        {"path 2 at the cap", 0, kCap, true},
        {"path 2 one above", 0, kCap + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Value file = Value::dictionary({{"path_count", 2},
                                        {"anchor_points1", c.count1 ? alongALine(c.count1, 500) : good},
                                        {"anchor_points2", c.count2 ? alongALine(c.count2, 300) : good}});
        bool ok = false;
        MapReader* m = readJSON(file, &ok);
        EXPECT_EQ(ok, c.accepted) << m->loadError();
        if (c.accepted) {
            const uint32_t held = c.count1 ? m->anchorPoints1()->count() : m->anchorPoints2()->count();
            EXPECT_EQ(held, kCap);
            // A thousand segments with more than 20 samples each must all have been sampled, so
            // the cap's worth of anchors isn't just stored but used.
            EXPECT_GT(m->lengthOfPath(c.count1 ? 1 : 2), 10000);
        } else {
            EXPECT_NE(m->loadError().find("more anchor points"), std::string::npos) << m->loadError();
            // Holds also when it is path 2 that has too many anchors: a refused level keeps no
            // samples of path 1, although that path was fine by itself.
            EXPECT_EQ(m->lengthOfPath(1), 0);
        }
    }
}

TEST_F(PathTest, ExtraMarksOfAPathFileAreHarmless) {
    // Negative coordinates sample like any others; a lying picture count is held to the positions given.
    const Value file = Value::dictionary({{"anchor_points1", straight({{-300, -200}, {-100, -200}})},
                                          {"shadow_count", 1000000},
                                          {"shadow_points", Value::array({pt(1, 2), pt(3, 4)})},
                                          {"gift_points", "none"}});
    bool ok = false;
    MapReader* m = readJSON(file, &ok);
    EXPECT_TRUE(ok) << m->loadError();
    // The segment is 200 design units long, or 94 points, which makes about 470 steps of 0.2.
    // Lying outside the window costs no samples.
    EXPECT_GT(m->lengthOfPath(1), 400);
    // The count claimed by the file is limited to the positions it gives, so 1000000 becomes 2 and
    // a loop over the pictures stays within the list.
    EXPECT_EQ(m->shadowPicCount(), 2);
    EXPECT_EQ(m->shadowPicPositions()->getControlPointAtIndex(1), MapReader::mapDesignPoint(ccp(3, 4), 480));
    // Text in place of a list gives an empty array and not a null one, so callers can ask for its
    // count.
    EXPECT_EQ(m->gifts()->count(), 0u);
    // A negative count is raised to 0, and giving no positions at all is fine too.
    m = readJSON(Value::dictionary({{"anchor_points1", straight({{100, 100}, {300, 300}})}, {"shadow_count", -5}}), &ok);
    EXPECT_EQ(m->shadowPicCount(), 0);
}

TEST_F(PathTest, ReadingARefusedPathFileLeavesNothingBehind) {
    // Taken before the pool is opened, so that everything made while reading is counted against
    // it.
    const long before = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        // The first level has enough entries to pass for a path, but they are bare numbers instead
        // of points. The second is a good level, which shows that a refusal doesn't spoil the next
        // read.
        packLevels({{"0-1", "{\"anchor_points1\": [1, 2, 3, 4, 5, 6]}"}, {"0-2", fixture("level_one_path.txt")}});
        bool ok = true;
        read(0, 1, &ok);
        EXPECT_FALSE(ok);
        read(0, 2, &ok);
        EXPECT_TRUE(ok);
    }
    // The archive and both difficulty readers outlive the pool, because they are held by shared
    // instances. They have to be ended before counting, or their objects would look like leaks.
    ArchiveLoader::end();
    MapDiffcultyReader::endSignleton();
    NewGameModeReader::endSignleton();
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}
