// Tunnels: the index ranges that hide balls and protect them from shots, and how tunnel ends snap to path
// samples and pair into tunnels while a path is sampled.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayTestSupport.h"
#include "math/CGPointExtension.h"
#include "play/Shadow.h"
#include "support/CCArray.h"

using namespace playtest;

TEST(ShadowTest, HidingAndProtectionBoundsAreStrict) {
    AutoreleasePool pool;
    Shadow* s = Shadow::shadowStart(1000, 2000);
    const struct {
        int32_t index;
        bool hide, lock;
    } cases[] = {{739, false, false},  {740, false, false}, {741, true, false},   {999, true, false},
                 {1000, true, false},  {1001, true, true},  {1500, true, true},   {1999, true, true},
                 {2000, true, false},  {2001, true, false}, {2259, true, false},  {2260, false, false},
                 {2261, false, false}, {-5, false, false},  {INT32_MAX, false, false}, {INT32_MIN, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(s->needHide(c.index), c.hide) << c.index;
        EXPECT_EQ(s->needLockTouch(c.index), c.lock) << c.index;
    }
    EXPECT_EQ(s->description(), "[1000 2000]");
}

TEST(ShadowTest, AReversedTunnelProtectsNothingButStillHides) {
    AutoreleasePool pool;
    Shadow* s = Shadow::shadowStart(1000, 900);
    for (int32_t i = 600; i < 1300; ++i) ASSERT_FALSE(s->needLockTouch(i)) << i;
    EXPECT_FALSE(s->needHide(740));
    EXPECT_TRUE(s->needHide(741));
    EXPECT_TRUE(s->needHide(1159));
    EXPECT_FALSE(s->needHide(1160));
    // The hidden range closes as the exit falls 519 (for whole indices) or more before the entrance.
    EXPECT_TRUE(Shadow::shadowStart(1000, 482)->needHide(741));
    for (int32_t i = 0; i < 2000; ++i) ASSERT_FALSE(Shadow::shadowStart(1000, 481)->needHide(i)) << i;
}

TEST(ShadowPointInfoTest, SnapsToTheNearestSampleAndTheLaterOnATie) {
    AutoreleasePool pool;
    for (float h : {480.0f, 568.0f}) {
        CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, h));
        ShadowPointInfo* end = ShadowPointInfo::infoWithPosition(ccp(10, 10));
        EXPECT_EQ(end->index(), 0);
        EXPECT_EQ(end->distance(), h * 100);
    }
    ShadowPointInfo* end = ShadowPointInfo::infoWithPosition(ccp(10, 10));
    end->offerSample(0, ccp(20, 10));  // 10 away
    EXPECT_EQ(end->index(), 0);
    EXPECT_EQ(end->distance(), 10.0f);
    end->offerSample(1, ccp(10, 25));  // farther: kept at 0
    EXPECT_EQ(end->index(), 0);
    end->offerSample(2, ccp(0, 10));  // as near: the later sample wins
    EXPECT_EQ(end->index(), 2);
    end->offerSample(3, ccp(10, 13));
    EXPECT_EQ(end->index(), 3);
    EXPECT_EQ(end->distance(), 3.0f);
}

TEST_F(PathTest, TunnelEndsSnapWhileSamplingAndPairUp) {
    // A straight path from x = 100 to 610 (design); tunnel ends beside it, three of them on path 1.
    const Value file = Value::dictionary({
        {"anchor_points1", straight({{100, 500}, {610, 500}})},
        {"shadow_start_end_points", Value::array({pt(200, 530), pt(400, 470), pt(500, 600)})},
    });
    bool ok = false;
    MapReader* m = readJSON(file, &ok);
    ASSERT_TRUE(ok);
    CCArray* ends = m->shadowStartEndPositions1();
    ASSERT_EQ(ends->count(), 3u);
    // Each end holds the sample nearest to it.
    for (NSObject* o : *ends) {
        auto* end = static_cast<ShadowPointInfo*>(o);
        const float d = ccPointDistance(end->position(), m->infoOf(end->index(), 1)->position());
        EXPECT_FLOAT_EQ(end->distance(), d);
        for (int32_t i = 0; i < m->lengthOfPath(1); i += 7)
            ASSERT_GE(ccPointDistance(end->position(), m->infoOf(i, 1)->position()), d) << i;
    }
    // Three ends make one tunnel from the first two; the third is ignored.
    CCArray* tunnels = m->shadowOfPath(1);
    ASSERT_EQ(tunnels->count(), 1u);
    auto* t = static_cast<Shadow*>(tunnels->objectAtIndex(0));
    EXPECT_EQ(t->start(), static_cast<ShadowPointInfo*>(ends->objectAtIndex(0))->index());
    EXPECT_EQ(t->end(), static_cast<ShadowPointInfo*>(ends->objectAtIndex(1))->index());
    EXPECT_LT(t->start(), t->end());
    EXPECT_FALSE(m->inShadow(1, t->start()));
    EXPECT_TRUE(m->inShadow(1, t->start() + 1));
    EXPECT_TRUE(m->inShadow(1, t->end() - 1));
    EXPECT_FALSE(m->inShadow(1, t->end()));
    EXPECT_FALSE(m->inShadow(2, t->start() + 1)) << "path 2 has no tunnels";
}

namespace {
// A design coordinate (a float, written exactly into the file) that maps exactly onto `screen`, or NaN.
float designFor(float screen, bool isX) {
    const double guess = isX ? (static_cast<double>(screen) + 20.48) / 0.47 : (static_cast<double>(screen) + 0.64) / 0.47;
    float f = static_cast<float>(guess);
    for (int i = 0; i < 16; ++i) f = std::nextafter(f, -INFINITY);
    for (int i = 0; i < 32; ++i, f = std::nextafter(f, INFINITY)) {
        const CGPoint p = MapReader::mapDesignPoint(ccp(f, f), 480);
        if ((isX ? p.x : p.y) == screen) return f;
    }
    return NAN;
}
}  // namespace

TEST_F(PathTest, AnEndHalfwayBetweenTwoSamplesSnapsToTheLater) {
    // On a level straight path the samples lie one step apart; an end exactly above the midpoint of two
    // samples is equally far from both.
    const Value path = straight({{100, 500}, {610, 500}});
    bool ok = false;
    MapReader* probe = readJSON(Value::dictionary({{"anchor_points1", path}}), &ok);
    ASSERT_TRUE(ok);
    int32_t k = -1;
    float dx = 0, dy = 0;
    for (int32_t i = 10; i < probe->lengthOfPath(1) - 1 && k < 0; ++i) {
        const CGPoint a = probe->infoOf(i, 1)->position(), b = probe->infoOf(i + 1, 1)->position();
        const CGPoint mid = ccp((a.x + b.x) / 2, a.y + 3);
        if (a.y != b.y || ccPointDistance(mid, a) != ccPointDistance(mid, b)) continue;
        dx = designFor(mid.x, true);
        dy = designFor(mid.y, false);
        if (!std::isnan(dx) && !std::isnan(dy)) k = i;
    }
    ASSERT_GE(k, 0) << "no tie reachable from design units";
    MapReader* m = readJSON(
        Value::dictionary({{"anchor_points1", path}, {"shadow_start_end_points", Value::array({pt(dx, dy), pt(dx, dy)})}}), &ok);
    ASSERT_TRUE(ok);
    auto* end = static_cast<ShadowPointInfo*>(m->shadowStartEndPositions1()->objectAtIndex(0));
    ASSERT_EQ(end->position(), ccp((probe->infoOf(k, 1)->position().x + probe->infoOf(k + 1, 1)->position().x) / 2,
                                   probe->infoOf(k, 1)->position().y + 3));
    EXPECT_EQ(end->index(), k + 1);
}

TEST_F(PathTest, WithoutTunnelKeysNothingIsHiddenOrProtected) {
    packLevels({{"0-1", fixture("level_two_paths.txt")}});
    bool ok = false;
    MapReader* two = read(0, 1, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(two->shadowOfPath(1)->count(), 1u);
    EXPECT_EQ(two->shadowOfPath(2)->count(), 1u);
    EXPECT_EQ(two->shadowPicCount(), 2);

    MapReader* plain = readJSON(Value::dictionary({{"anchor_points1", straight({{100, 500}, {610, 500}})}}), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(plain->shadowOfPath(1)->count(), 0u);
    EXPECT_EQ(plain->shadowStartEndPositions1()->count(), 0u);
    EXPECT_EQ(plain->shadowPicCount(), 0);
    for (int32_t i = -1; i <= plain->lengthOfPath(1); ++i) ASSERT_FALSE(plain->inShadow(1, i));
}
