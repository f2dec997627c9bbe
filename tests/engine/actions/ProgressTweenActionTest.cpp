/*
 * Checks the actions that write a single number, either a timer's percentage or a value stored
 * under a key. Two small targets stand in for real nodes and record what is written to them. Most
 * checks call startWithTarget and then update with a chosen progress. One lets the runner's ticks
 * drive the action, so the exact series of writes can be compared.
 */
#include <gtest/gtest.h>

#include <map>

#include "ActionRunner.h"
#include "actions/CCActionProgressTimer.h"
#include "actions/CCActionTween.h"
#include "actions/CCKeyValueTarget.h"
#include "actions/CCProgressTarget.h"

namespace {
// Only writes through setPercentage reach the log. The tests set value directly to prepare a start
// without leaving an entry.
class Timer : public CCNode, public CCProgressTarget {
public:
    float percentage() const override { return value; }
    void setPercentage(float p) override {
        value = p;
        log.push_back(p);
    }
    float value = 0.f;
    std::vector<float> log;
};
class Props : public NSObject, public CCKeyValueTarget {
public:
    void setValueForKey(const std::string& key, float v) override { values[key] = v; }
    std::map<std::string, float> values;
};
}  // namespace

TEST(ProgressAction, ProgressToStartsWhereTheTimerStandsAndFullMeansEmpty) {
    struct Case {
        float current;
        float half;
    };
    // From 30 the half-way value is 30 + 70/2 = 65. A timer already at 100 is taken as 0, so half
    // way is 50 rather than 100.
    const Case cases[] = {{30.f, 65.f}, {100.f, 50.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Timer* t = CCNode::node<Timer>();
        t->value = c.current;
        CCProgressTo* p = CCProgressTo::actionWithDuration(1.f, 100.f);
        p->startWithTarget(t);
        p->update(0.5f);
        EXPECT_FLOAT_EQ(t->value, c.half);
        p->update(1.f);
        EXPECT_EQ(t->value, 100.f);
    }
    EXPECT_EQ(CCProgressTo::actionWithDuration(1.f, 5.f)->reverse(), nullptr);
}

TEST_F(ActionRunner, ProgressFromToIgnoresTheCurrentValueAndReverses) {
    Timer* t = CCNode::node<Timer>();
    t->onEnter();
    t->value = 42.f;
    t->runAction(CCProgressFromTo::actionWithDuration(1.f, 100.f, 0.f));
    tick(0.f);
    // The first tick writes the given start of 100. The 42 set above must not appear in the log.
    EXPECT_EQ(t->log, std::vector<float>{100.f});
    ticks(2, 0.5f);
    EXPECT_EQ(t->log, (std::vector<float>{100.f, 50.f, 0.f}));
    t->onExit();

    CCProgressFromTo* r = CCProgressFromTo::actionWithDuration(2.f, 20.f, 80.f)->reverse();
    EXPECT_EQ(r->duration(), 2.f);
    Timer* u = CCNode::node<Timer>();
    r->startWithTarget(u);
    r->update(0.f);
    EXPECT_EQ(u->value, 80.f);
    r->update(1.f);
    EXPECT_EQ(u->value, 20.f);
}

TEST(TweenAction, WritesTheKeyedPropertyWithoutReadingIt) {
    Ref<Props> p = Ref<Props>::adopt(new Props());
    // A start read from the target would give 627 at half way instead of 127.5.
    p->values["opacity"] = 999.f;
    CCActionTween* tw = CCActionTween::actionWithDuration(1.f, "opacity", 0.f, 255.f);
    tw->startWithTarget(p);
    tw->update(0.5f);
    EXPECT_EQ(p->values["opacity"], 127.5f);
    tw->update(1.f);
    EXPECT_EQ(p->values["opacity"], 255.f);

    CCActionTween* r = tw->reverse();
    EXPECT_EQ(r->key(), "opacity");
    r->startWithTarget(p);
    r->update(0.25f);
    // The reverse runs from 255 to 0, so a quarter of the way leaves 255 x 0.75.
    EXPECT_FLOAT_EQ(p->values["opacity"], 191.25f);

    Ref<CCActionTween> c = Ref<CCActionTween>::adopt(tw->copy());
    EXPECT_EQ(c->key(), "opacity");
    c->startWithTarget(p);
    c->update(0.f);
    EXPECT_EQ(p->values["opacity"], 0.f);
    // Still one entry, so no write went to another key.
    EXPECT_EQ(p->values.size(), 1u);
}
