/*
 * Checks the easing actions, which bend the progress that an inner action receives. Most tests
 * wrap a Recorder, push one progress value through the ease and read back the number the Recorder
 * got, so they need neither a node nor a clock. Tables of Case structs pair factories with
 * expected numbers, and a loop runs each row under its own trace name. Further tests look at what
 * reverse() and copy() carry over, such as rate, order and period. The last test runs an ease on a
 * real node through the ActionRunner fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>

#include "ActionRunner.h"
#include "ActionTestSupport.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionTransform.h"

namespace {
// The value an ease passes to its inner action at progress t.
float passed(CCActionEase* e, float t) {
    // The ease must wrap a Recorder. With another inner action the cast gives null, and the return
    // below would read through it.
    auto* inner = dynamic_cast<Recorder*>(e->inner());
    e->startWithTarget(nullptr);
    // Calling update() directly bypasses the timekeeping of step(), so t reaches the curve as
    // given. Since the ease is started afresh on each call, the same ease can be passed in twice;
    // back() then picks the newest value.
    e->update(t);
    return inner->progress.back();
}
// The duration has no effect on what passed() returns, because passed() hands over progress and
// not seconds.
Recorder* rec(float d = 1.f) { return Recorder::actionWithDuration(d); }
}  // namespace

TEST(Ease, CurveSpotValues) {
    struct Case {
        const char* name;
        // A factory rather than a finished action: the ease is built in the loop just before use,
        // around a new Recorder whose list holds no values from another row.
        std::function<CCActionEase*()> make;
        float t;
        float value;
        // Largest accepted difference; 0 asks for an exact match.
        float tol;
    };
    // The mirrored curves can be checked against each other by hand. Bounce out gives 0.765625 at
    // 0.5, so bounce in gives 1 - 0.765625 = 0.234375, and bounce in-out at 0.25 gives half of
    // that, 0.1171875. Elastic out reaches 1.25 at 0.1, so elastic in gives 1 - 1.25 = -0.25 at
    // 0.9. Results below 0 or above 1 are therefore legal for the back and elastic families, and
    // inner actions must cope with them. The exponential rows at 0 and 1 demand exact ends,
    // although 2^-10 is not 0.
    const Case cases[] = {
        {"in rate 2", [] { return CCEaseIn::actionWithAction(rec(), 2.f); }, 0.5f, 0.25f, 0},
        {"out rate 2", [] { return CCEaseOut::actionWithAction(rec(), 2.f); }, 0.25f, 0.5f, 0},
        {"in-out rate 2 low", [] { return CCEaseInOut::actionWithAction(rec(), 2.f); }, 0.25f, 0.125f, 0},
        {"in-out rate 2 high", [] { return CCEaseInOut::actionWithAction(rec(), 2.f); }, 0.75f, 0.875f, 0},
        {"exp in 0", [] { return CCEaseExponentialIn::actionWithAction(rec()); }, 0.f, 0.f, 0},
        {"exp in 1", [] { return CCEaseExponentialIn::actionWithAction(rec()); }, 1.f, 1.f, 0},
        {"exp in 0.5", [] { return CCEaseExponentialIn::actionWithAction(rec()); }, 0.5f, 0.03125f, 0},
        {"exp out 0", [] { return CCEaseExponentialOut::actionWithAction(rec()); }, 0.f, 0.f, 0},
        {"exp out 1", [] { return CCEaseExponentialOut::actionWithAction(rec()); }, 1.f, 1.f, 0},
        {"exp out 0.5", [] { return CCEaseExponentialOut::actionWithAction(rec()); }, 0.5f, 0.96875f, 0},
        {"exp in-out 0.25", [] { return CCEaseExponentialInOut::actionWithAction(rec()); }, 0.25f, 0.015625f, 0},
        {"exp in-out 0.75", [] { return CCEaseExponentialInOut::actionWithAction(rec()); }, 0.75f, 0.984375f, 0},
        {"exp in-out 0", [] { return CCEaseExponentialInOut::actionWithAction(rec()); }, 0.f, 0.f, 0},
        {"sine in 1", [] { return CCEaseSineIn::actionWithAction(rec()); }, 1.f, 1.f, 1e-6f},
        {"sine out 0.5", [] { return CCEaseSineOut::actionWithAction(rec()); }, 0.5f, 0.70710677f, 1e-6f},
        {"sine in-out 0.5", [] { return CCEaseSineInOut::actionWithAction(rec()); }, 0.5f, 0.5f, 1e-6f},
        {"back in 0.5", [] { return CCEaseBackIn::actionWithAction(rec()); }, 0.5f, -0.0876975f, 1e-7f},
        {"back in 1", [] { return CCEaseBackIn::actionWithAction(rec()); }, 1.f, 1.f, 0},
        {"back out 0.5", [] { return CCEaseBackOut::actionWithAction(rec()); }, 0.5f, 1.0876975f, 1e-6f},
        {"back out 0", [] { return CCEaseBackOut::actionWithAction(rec()); }, 0.f, 0.f, 0},
        {"back in-out 0.5", [] { return CCEaseBackInOut::actionWithAction(rec()); }, 0.5f, 0.5f, 1e-6f},
        {"back in-out 1", [] { return CCEaseBackInOut::actionWithAction(rec()); }, 1.f, 1.f, 0},
        {"elastic out 0", [] { return CCEaseElasticOut::actionWithAction(rec()); }, 0.f, 0.f, 0},
        {"elastic out 1", [] { return CCEaseElasticOut::actionWithAction(rec()); }, 1.f, 1.f, 0},
        {"elastic out 0.1", [] { return CCEaseElasticOut::actionWithAction(rec()); }, 0.1f, 1.25f, 1e-5f},
        {"elastic in 0.9", [] { return CCEaseElasticIn::actionWithAction(rec()); }, 0.9f, -0.25f, 1e-5f},
        {"elastic in-out 0.5", [] { return CCEaseElasticInOut::actionWithAction(rec(), 0.3f); }, 0.5f, 0.5f, 1e-5f},  // sin(-pi/2) x 0.5 + 1
        {"elastic in-out 0.75", [] { return CCEaseElasticInOut::actionWithAction(rec(), 0.3f); }, 0.75f, 1.0078125f, 1e-5f},
        {"bounce out 0.5", [] { return CCEaseBounceOut::actionWithAction(rec()); }, 0.5f, 0.765625f, 1e-6f},
        {"bounce out 0.2", [] { return CCEaseBounceOut::actionWithAction(rec()); }, 0.2f, 0.3025f, 1e-6f},
        {"bounce out 0.8", [] { return CCEaseBounceOut::actionWithAction(rec()); }, 0.8f, 0.94000006f, 1e-5f},
        {"bounce out 0.95", [] { return CCEaseBounceOut::actionWithAction(rec()); }, 0.95f, 0.98452926f, 1e-5f},
        {"bounce in 0.5", [] { return CCEaseBounceIn::actionWithAction(rec()); }, 0.5f, 0.234375f, 1e-6f},
        {"bounce in-out 0.25", [] { return CCEaseBounceInOut::actionWithAction(rec()); }, 0.25f, 0.1171875f, 1e-6f},
        {"bounce in-out 0.75", [] { return CCEaseBounceInOut::actionWithAction(rec()); }, 0.75f, 0.8828125f, 1e-6f},
        {"poly in 0.5", [] { return CCEasePolynomialIn::actionWithAction(rec()); }, 0.5f, 0.015625f, 0},
        {"poly out 0.5 order 6", [] { return CCEasePolynomialOut::actionWithAction(rec()); }, 0.5f, 0.984375f, 0},
        {"poly in-out 0.25", [] { return CCEasePolynomialInOut::actionWithAction(rec()); }, 0.25f, 0.0078125f, 1e-6f},
        {"poly in-out 0.75", [] { return CCEasePolynomialInOut::actionWithAction(rec()); }, 0.75f, 0.9921875f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float v = passed(c.make(), c.t);
        // Zero tolerance needs its own branch so that rows with exact results, such as 0.5 squared
        // = 0.25, cannot drift by even one float step.
        if (c.tol == 0)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_NEAR(v, c.value, c.tol);
    }
}

// The order is the exponent of the curve and can change after creation. At 0.5 the out curve gives
// 1 - 0.5^order, so order 3 yields 1 - 0.125 = 0.875 and order 2 yields 1 - 0.25 = 0.75. Using one
// odd and one even order matters: a negative base raised to an even power loses its sign, so a
// formula that suits one kind can fail for the other.
TEST(Ease, PolynomialOrderAndInflection) {
    struct Case {
        unsigned order;
        float out;
    };
    const Case cases[] = {{3, 0.875f}, {2, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        CCEasePolynomialOut* e = CCEasePolynomialOut::actionWithAction(rec());
        // Set before the curve is evaluated, so the value below proves that update() reads the
        // current order and not the default.
        e->setPolynomialOrder(c.order);
        EXPECT_EQ(e->polynomialOrder(), c.order);
        EXPECT_FLOAT_EQ(passed(e, 0.5f), c.out);
        CCEasePolynomialInOut* io = CCEasePolynomialInOut::actionWithAction(rec());
        io->setPolynomialOrder(c.order);
        EXPECT_NEAR(passed(io, 0.5f), 0.5f, 1e-6f);  // the halves meet in the middle
    }
    // No order is set here, so the reverse must carry the default of 6.
    CCEasePolynomialIn* in6 = CCEasePolynomialIn::actionWithAction(rec());
    auto* r = dynamic_cast<CCEasePolynomialOut*>(in6->reverse());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->polynomialOrder(), 6u);
    // The change comes after the first reverse() was made. A second reverse() has to pick up 3,
    // which shows that the order is read at the time of the call.
    in6->setPolynomialOrder(3);
    auto* r3 = dynamic_cast<CCEasePolynomialOut*>(in6->reverse());
    ASSERT_NE(r3, nullptr);
    EXPECT_EQ(r3->polynomialOrder(), 3u);
}

// A period of 0 is accepted at creation and replaced lazily, the first time the curve between the
// ends is computed. The order of calls is therefore the point of this test: read the period, pass
// an end value, read it again, then pass a middle value.
TEST(Ease, ElasticPeriodZeroIsReplacedNotDividedBy) {
    struct Case {
        const char* name;
        std::function<CCEaseElastic*()> make;
        // The period expected once the curve has been evaluated. In-out uses 0.3 x 1.5, which as a
        // float is 0.45000002.
        float stored;
    };
    const Case cases[] = {
        {"in", [] { return CCEaseElasticIn::actionWithAction(rec(), 0.f); }, 0.3f},
        {"out", [] { return CCEaseElasticOut::actionWithAction(rec(), 0.f); }, 0.3f},
        {"in-out", [] { return CCEaseElasticInOut::actionWithAction(rec(), 0.f); }, 0.45000002f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCEaseElastic* e = c.make();
        EXPECT_EQ(e->period(), 0.f);
        EXPECT_EQ(passed(e, 0.f), 0.f);
        EXPECT_EQ(e->period(), 0.f);  // the ends do not evaluate the curve
        // A middle value reaches the formula that divides by the period. Without the replacement
        // the result would not be a finite number.
        float v = passed(e, 0.4f);
        EXPECT_TRUE(std::isfinite(v));
        // The replacement is written back into the action, so period() no longer returns the 0 it
        // was created with.
        EXPECT_EQ(e->period(), c.stored);
    }
    // The base class defaults to 0.3 as well, but it has no curve direction to swap, so its
    // reverse() gives null and callers must check for that.
    EXPECT_EQ(CCEaseElastic::actionWithAction(rec())->period(), 0.3f);
    EXPECT_EQ(CCEaseElastic::actionWithAction(rec())->reverse(), nullptr);
}

// Reversing swaps in and out, while the in-out kinds in the table stay in their own class. The
// exact dynamic class is compared, so a subclass or a shared base would not pass.
TEST(Ease, Reverses) {
    struct Case {
        const char* name;
        std::function<CCActionEase*()> make;
        // Held by reference because std::type_info cannot be copied; the objects that typeid
        // returns live until the program ends.
        const std::type_info& reverseClass;
    };
    const Case cases[] = {
        {"exp in", [] { return CCEaseExponentialIn::actionWithAction(rec()); }, typeid(CCEaseExponentialOut)},
        {"exp out", [] { return CCEaseExponentialOut::actionWithAction(rec()); }, typeid(CCEaseExponentialIn)},
        {"exp in-out", [] { return CCEaseExponentialInOut::actionWithAction(rec()); }, typeid(CCEaseExponentialInOut)},
        {"sine in", [] { return CCEaseSineIn::actionWithAction(rec()); }, typeid(CCEaseSineOut)},
        {"sine out", [] { return CCEaseSineOut::actionWithAction(rec()); }, typeid(CCEaseSineIn)},
        {"back in", [] { return CCEaseBackIn::actionWithAction(rec()); }, typeid(CCEaseBackOut)},
        {"back out", [] { return CCEaseBackOut::actionWithAction(rec()); }, typeid(CCEaseBackIn)},
        {"bounce in", [] { return CCEaseBounceIn::actionWithAction(rec()); }, typeid(CCEaseBounceOut)},
        {"bounce out", [] { return CCEaseBounceOut::actionWithAction(rec()); }, typeid(CCEaseBounceIn)},
        {"bounce in-out", [] { return CCEaseBounceInOut::actionWithAction(rec()); }, typeid(CCEaseBounceInOut)},
        {"elastic in", [] { return CCEaseElasticIn::actionWithAction(rec(), 0.5f); }, typeid(CCEaseElasticOut)},
        {"elastic out", [] { return CCEaseElasticOut::actionWithAction(rec(), 0.5f); }, typeid(CCEaseElasticIn)},
        {"elastic in-out", [] { return CCEaseElasticInOut::actionWithAction(rec(), 0.5f); }, typeid(CCEaseElasticInOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCFiniteTimeAction* r = c.make()->reverse();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(classOf(*r), c.reverseClass);
        // Just the elastic rows enter this branch. They were built with 0.5, which differs from
        // the default 0.3, so a reverse that forgot the period would be noticed.
        if (auto* el = dynamic_cast<CCEaseElastic*>(r)) {
            EXPECT_EQ(el->period(), 0.5f);
        }
    }
    // The rate eases reverse differently: ease-in stays an ease-in and takes the inverse rate,
    // here 1 / 2 = 0.5. The inner move is reversed too and keeps its 2 seconds.
    CCEaseIn* in = CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(2.f, ccp(10, 0)), 2.f);
    auto* rin = dynamic_cast<CCEaseIn*>(in->reverse());
    ASSERT_NE(rin, nullptr);
    EXPECT_EQ(rin->rate(), 0.5f);
    EXPECT_EQ(rin->duration(), 2.f);
    ASSERT_NE(dynamic_cast<CCMoveBy*>(rin->inner()), nullptr);
    // In-out is symmetric, so its reverse keeps rate 3 and does not turn it into 1/3.
    auto* rio = dynamic_cast<CCEaseInOut*>(CCEaseInOut::actionWithAction(rec(), 3.f)->reverse());
    ASSERT_NE(rio, nullptr);
    EXPECT_EQ(rio->rate(), 3.f);
}

TEST_F(ActionRunner, AnEaseAroundAMoveHasItsDurationAndEndsAtTheTarget) {
    CCEaseIn* e = CCEaseIn::actionWithAction(CCMoveTo::actionWithDuration(2.f, ccp(100, 0)), 2.f);
    EXPECT_EQ(e->duration(), 2.f);
    node->runAction(e);
    // The first step of an interval action drops its dt and sets progress 0. The tick of 1 second
    // that follows is thus the first to count, giving 1 / 2 = 0.5.
    tick(0.f);
    tick(1.f);
    EXPECT_FLOAT_EQ(node->position().x, 25.f);  // progress 0.5 → 0.25
    // The first of these two ticks completes the 2 seconds; the second confirms that the finished
    // action leaves the node alone.
    ticks(2, 1.f);
    EXPECT_EQ(node->position(), ccp(100, 0));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // copy() returns a reference that the caller owns, and adopt() takes it over without another
    // retain. The period of 0.7 is not the default, so the copy must really have taken it along.
    auto c = adopt(CCEaseElasticOut::actionWithAction(rec(), 0.7f)->copy());
    EXPECT_EQ(classOf(*c), typeid(CCEaseElasticOut));
    EXPECT_EQ(dynamic_cast<CCEaseElastic*>(c.get())->period(), 0.7f);
    auto cr = adopt(CCEaseOut::actionWithAction(rec(), 4.f)->copy());
    EXPECT_EQ(dynamic_cast<CCEaseRateAction*>(cr.get())->rate(), 4.f);
}
