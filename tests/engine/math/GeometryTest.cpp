/*
 * Checks the rectangle and affine transform functions and the text forms of points, sizes and
 * rectangles. Results that floats hold exactly are compared exactly; those that pass through a
 * rotation or an inversion get a small tolerance. The text tests parse good and bad input, and
 * also print values and parse them back, which must restore the same numbers.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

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
    // The lower edges belong to the rectangle and the upper ones do not: (10, 20) is in, while x =
    // 40 or y = 60 is out. Rectangles side by side therefore never share a point.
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
    // Touching is no hit: the one starting at x = 10 only meets the edge of a. The one with width
    // -4 covers 8 to 12 and so overlaps.
    struct Case { CGRect b; bool hit; } cases[] = {
        {CGRectMake(5, 5, 10, 10), true},  {CGRectMake(10, 0, 5, 5), false}, {CGRectMake(-5, -5, 6, 6), true},
        {CGRectMake(2, 2, 1, 1), true},    {CGRectMake(20, 20, 1, 1), false}, {CGRectMake(12, 5, -4, 1), true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(CGRectIntersectsRect(a, c.b), c.hit);
        // The answer must not depend on the order of the arguments.
        EXPECT_EQ(CGRectIntersectsRect(c.b, a), c.hit);
    }
    // x runs from 0 to 21 and y from -5 to 10, which gives the size 21 by 15.
    EXPECT_EQ(CGRectUnion(a, CGRectMake(20, -5, 1, 1)), CGRectMake(0, -5, 21, 15));
}

TEST(Geometry, AffineComposition) {
    CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformIdentity, 10, 20);
    t = CGAffineTransformScale(t, 2, 3);  // scale first, then translate
    CGPoint p = CGPointApplyAffineTransform(ccp(1, 1), t);
    // (1, 1) is scaled to (2, 3), then moved by (10, 20).
    EXPECT_EQ(p, ccp(12, 23));
    // A positive quarter turn takes the x axis to the y axis. The float angle is not exactly π/2,
    // hence the tolerance.
    CGAffineTransform r = CGAffineTransformRotate(CGAffineTransformIdentity, 3.14159265f / 2);
    p = CGPointApplyAffineTransform(ccp(1, 0), r);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    // Concat(t1, t2) applies t1 first.
    CGAffineTransform c = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(5, 0));
    // (1, 1) becomes (2, 2), then (7, 2); the opposite order would give (12, 2).
    EXPECT_EQ(CGPointApplyAffineTransform(ccp(1, 1), c), ccp(7, 2));
    EXPECT_EQ(CGSizeApplyAffineTransform(CGSizeMake(1, 1), c), CGSizeMake(2, 2));  // translation ignored
}

TEST(Geometry, InvertAndSingular) {
    // The determinant is 2 × 3 - 1 × (-1) = 7, so an inverse exists. (3, 4) goes to (7, 8) and
    // must come back.
    CGAffineTransform t = CGAffineTransformMake(2, 1, -1, 3, 5, -7);
    CGAffineTransform inv = CGAffineTransformInvert(t);
    CGPoint p = CGPointApplyAffineTransform(CGPointApplyAffineTransform(ccp(3, 4), t), inv);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    // 1 × 4 - 2 × 2 = 0, so there is no inverse, and the input comes back unchanged instead of a
    // division by zero.
    CGAffineTransform singular = CGAffineTransformMake(1, 2, 2, 4, 3, 3);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformInvert(CGAffineTransformIdentity)));
}

TEST(Geometry, RectThroughTransformEnclosesCorners) {
    CGRect r = CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), CGAffineTransformMakeTranslation(10, 0));
    EXPECT_EQ(r, CGRectMake(10, 0, 4, 2));
    // The corners turn to (0, 0), (0, 4), (-2, 0) and (-2, 4); the result is the upright box
    // around them.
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
    // Malformed text yields zero from both parsers, which a caller cannot tell from a real zero;
    // CGPointReadFromString reports success separately.
    for (const char* bad : {"", "{1}", "1,2", "{a,b}", "{{1,2},{3}}"}) {
        EXPECT_EQ(CGPointFromString(bad), CGPointZero) << bad;
        EXPECT_EQ(CGRectFromString(bad), CGRectZero) << bad;
    }
    EXPECT_EQ(NSStringFromCGPoint(ccp(1.5f, 2)), "{1.5, 2}");
    EXPECT_EQ(NSStringFromCGPoint(ccp(-20.48f, 0)), "{-20.48, 0}");
    // Tiny, huge and fractional values must survive printing and parsing without losing a bit of
    // precision that comparison would notice.
    for (CGPoint p : {ccp(0.1f, -3e-7f), ccp(123456.78f, 1e30f), ccp(-0.0f, 340.48f)})
        EXPECT_EQ(CGPointFromString(NSStringFromCGPoint(p)), p) << NSStringFromCGPoint(p);
    EXPECT_EQ(CGPointFromString("{+2, +3}"), ccp(2, 3));
}

TEST(Geometry, CheckedPointText) {
    struct Case {
        const char* text;
        bool ok;
        CGPoint p;
    };
    // The entire text has to be one point: spaces around the parts are fine, but a trailing
    // character, a missing brace or comma, hexadecimal, and values that are not finite floats are
    // refused.
    const Case cases[] = {
        {"{1.5, -2}", true, ccp(1.5f, -2)},
        {" { 100 ,-60 } ", true, ccp(100, -60)},
        {"{+2,3e1}", true, ccp(2, 30)},
        {"{1, 2}x", false, {}},
        {"{1, 2", false, {}},
        {"{1 2}", false, {}},
        {"{1, nan}", false, {}},
        {"{inf, 1}", false, {}},
        {"{1e39, 1}", false, {}},  // beyond a float
        {"{0x10, 1}", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // The start value (7, 7) shows whether a failed read wrote to its output.
        CGPoint p = ccp(7, 7);
        EXPECT_EQ(CGPointReadFromString(c.text, &p), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(p, c.p) << c.text;
        else EXPECT_EQ(p, ccp(7, 7)) << c.text;  // left alone
    }
    // A NUL inside the text ends nothing early: the whole text must be the point.
    EXPECT_FALSE(CGPointReadFromString(std::string("{1, 2}\0junk", 11), nullptr));
    // A null output is allowed, so the function can serve as a pure check.
    EXPECT_TRUE(CGPointReadFromString("{3, 4}", nullptr));
    for (CGPoint p : {ccp(0.1f, -3e-7f), ccp(123456.78f, 1e30f), ccp(100, -60)}) {
        CGPoint back;
        ASSERT_TRUE(CGPointReadFromString(NSStringFromCGPoint(p), &back));
        EXPECT_EQ(back, p);
    }
}

TEST(Geometry, PointTextIgnoresTheProgramsLocale) {
    // A locale with a decimal comma, when the system has one: the text form keeps its point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    // The second locale is tried only if the first is not installed; if neither is, the checks
    // still run in the current one.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    CGPoint p;
    EXPECT_TRUE(CGPointReadFromString("{1.5, 2.25}", &p));
    EXPECT_EQ(p, ccp(1.5f, 2.25f));
    EXPECT_EQ(CGPointFromString("{1.5, 2.25}"), ccp(1.5f, 2.25f));
    EXPECT_EQ(NSStringFromCGPoint(ccp(1.5f, 2.25f)), "{1.5, 2.25}");
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // are EXPECT, not ASSERT, so a failure still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the C locale only";
}
