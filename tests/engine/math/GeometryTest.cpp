#include <gtest/gtest.h>

#include <cmath>

#include "math/CGGeometry.h"

TEST(Geometry, RectEdgesAndContainment) {
    CGRect r = CGRectMake(10, 20, 30, 40);
    EXPECT_EQ(CGRectGetMinX(r), 10.0f);
    EXPECT_EQ(CGRectGetMidX(r), 25.0f);
    EXPECT_EQ(CGRectGetMaxX(r), 40.0f);
    EXPECT_EQ(CGRectGetMinY(r), 20.0f);
    EXPECT_EQ(CGRectGetMidY(r), 40.0f);
    EXPECT_EQ(CGRectGetMaxY(r), 60.0f);
    CGRect neg = CGRectMake(40, 60, -30, -40);  // same rectangle, drawn from the other corner
    EXPECT_EQ(CGRectGetMinX(neg), 10.0f);
    EXPECT_EQ(CGRectGetMaxY(neg), 60.0f);
    EXPECT_TRUE(CGRectEqualToRect(r, neg));
    struct Case { CGPoint p; bool in; } cases[] = {
        {{10, 20}, true}, {{39.9f, 59.9f}, true}, {{40, 30}, false}, {{20, 60}, false}, {{9.9f, 30}, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(CGRectContainsPoint(r, c.p), c.in) << c.p.x << "," << c.p.y;
        EXPECT_EQ(CGRectContainsPoint(neg, c.p), c.in) << c.p.x << "," << c.p.y;
    }
}

TEST(Geometry, RectIntersection) {
    CGRect a = CGRectMake(0, 0, 10, 10);
    struct Case { CGRect b; bool hit; } cases[] = {
        {CGRectMake(5, 5, 10, 10), true},  {CGRectMake(10, 0, 5, 5), false}, {CGRectMake(-5, -5, 6, 6), true},
        {CGRectMake(2, 2, 1, 1), true},    {CGRectMake(20, 20, 1, 1), false}, {CGRectMake(12, 5, -4, 1), true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(CGRectIntersectsRect(a, c.b), c.hit);
        EXPECT_EQ(CGRectIntersectsRect(c.b, a), c.hit);
    }
    EXPECT_EQ(CGRectUnion(a, CGRectMake(20, -5, 1, 1)), CGRectMake(0, -5, 21, 15));
}

TEST(Geometry, AffineComposition) {
    CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformIdentity, 10, 20);
    t = CGAffineTransformScale(t, 2, 3);  // scale first, then translate
    CGPoint p = CGPointApplyAffineTransform(ccp(1, 1), t);
    EXPECT_EQ(p, ccp(12, 23));
    CGAffineTransform r = CGAffineTransformRotate(CGAffineTransformIdentity, 3.14159265f / 2);
    p = CGPointApplyAffineTransform(ccp(1, 0), r);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    // Concat(t1, t2) applies t1 first.
    CGAffineTransform c = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(5, 0));
    EXPECT_EQ(CGPointApplyAffineTransform(ccp(1, 1), c), ccp(7, 2));
    EXPECT_EQ(CGSizeApplyAffineTransform(CGSizeMake(1, 1), c), CGSizeMake(2, 2));  // translation ignored
}

TEST(Geometry, InvertAndSingular) {
    CGAffineTransform t = CGAffineTransformMake(2, 1, -1, 3, 5, -7);
    CGAffineTransform inv = CGAffineTransformInvert(t);
    CGPoint p = CGPointApplyAffineTransform(CGPointApplyAffineTransform(ccp(3, 4), t), inv);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    CGAffineTransform singular = CGAffineTransformMake(1, 2, 2, 4, 3, 3);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformInvert(CGAffineTransformIdentity)));
}

TEST(Geometry, RectThroughTransformEnclosesCorners) {
    CGRect r = CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), CGAffineTransformMakeTranslation(10, 0));
    EXPECT_EQ(r, CGRectMake(10, 0, 4, 2));
    r = CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), CGAffineTransformMakeRotation(3.14159265f / 2));
    EXPECT_NEAR(r.origin.x, -2.0f, 1e-5f);
    EXPECT_NEAR(r.origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(r.size.width, 2.0f, 1e-5f);
    EXPECT_NEAR(r.size.height, 4.0f, 1e-5f);
}

TEST(Geometry, TextForms) {
    EXPECT_EQ(CGPointFromString("{3, -4.5}"), ccp(3, -4.5f));
    EXPECT_EQ(CGSizeFromString("{64,32}"), CGSizeMake(64, 32));
    EXPECT_EQ(CGRectFromString("{{1,2},{30,40}}"), CGRectMake(1, 2, 30, 40));
    EXPECT_EQ(CGRectFromString(" { {1, 2} , {30, 40} } "), CGRectMake(1, 2, 30, 40));
    for (const char* bad : {"", "{1}", "1,2", "{a,b}", "{{1,2},{3}}"}) {
        EXPECT_EQ(CGPointFromString(bad), CGPointZero) << bad;
        EXPECT_EQ(CGRectFromString(bad), CGRectZero) << bad;
    }
    EXPECT_EQ(NSStringFromCGPoint(ccp(1.5f, 2)), "{1.5, 2}");
    EXPECT_EQ(NSStringFromCGPoint(ccp(-20.48f, 0)), "{-20.48, 0}");
    for (CGPoint p : {ccp(0.1f, -3e-7f), ccp(123456.78f, 1e30f), ccp(-0.0f, 340.48f)})
        EXPECT_EQ(CGPointFromString(NSStringFromCGPoint(p)), p) << NSStringFromCGPoint(p);
}
