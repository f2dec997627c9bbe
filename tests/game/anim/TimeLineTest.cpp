// One track's keyframes turned into engine actions, played on real nodes by the frame loop: positions
// (still, straight, Bézier by the 1.1-point rule), opacity bytes, rotation steps, in- and out-points, loop
// tags, sound tracks and breakpoints.
#include <gtest/gtest.h>

#include <cmath>

#include "AnimTestSupport.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"

using namespace animtest;

namespace {

AeAnimationTimeLine* track(const std::string& json) {
    return AeAnimationTimeLine::timeLineWithDictonary(Value::fromJSONString(json));
}

}  // namespace

TEST_F(AnimFixture, OnePositionKeyframeStandsStill) {
    Ref<AeAnimation> a = play(file({comp(2), layer("a.png", 1, 0, 0, 100, ",\"position\":" + positions({at(0.5, 40, 70)}))}));
    CCNode* n = nodeAt(a, 1);
    ASSERT_TRUE(n);
    for (double t : {0.0, 0.5, 1.0, 2.0}) {
        until(t);
        EXPECT_FLOAT_EQ(n->position().x, 40) << t;
        EXPECT_FLOAT_EQ(n->position().y, 70) << t;
    }
}

// The straight-versus-Bézier rule: both control points within 1.1 points of their keyframe points on
// each axis give a straight move; otherwise a Bézier with the same end and duration.
TEST_F(AnimFixture, StraightOrBezierByTheControlPoints) {
    struct Row {
        const char* what;
        Key first, second;
        bool straight;
    };
    const Row rows[] = {
        {"on their points", at(0, 0, 0), at(1, 100, 0), true},
        {"cp2 of the first 1.1 off", {0, 0, 0, 0, 0, 1.1, -1.1}, at(1, 100, 0), true},
        {"cp1 of the second 1.1 off", at(0, 0, 0), {1, 100, 0, 98.9, 1.1, 100, 0}, true},
        {"cp2 of the first 2 off", {0, 0, 0, 0, 0, 0, 2}, at(1, 100, 0), false},
        {"cp1 of the second 2 off", at(0, 0, 0), {1, 100, 0, 100, 2, 100, 0}, false},
        {"cp1 of the first far off (not used)", {0, 0, 0, 50, 50, 0, 0}, at(1, 100, 0), true},
    };
    for (const Row& r : rows) {
        AeAnimationTimeLine* t = track(layer("a.png", 1, 0, 0, 100, ",\"position\":" + positions({r.first, r.second})));
        CCNode* n = CCSprite::node<CCSprite>();
        auto* seq = dynamic_cast<CCSequence*>(t->action(2, n));
        ASSERT_TRUE(seq) << r.what;
        CCFiniteTimeAction* move = seq->actionAt(1);
        EXPECT_FLOAT_EQ(move->duration(), 1) << r.what;
        if (r.straight) {
            EXPECT_TRUE(dynamic_cast<CCMoveTo*>(move)) << r.what;
        } else {
            EXPECT_TRUE(dynamic_cast<CCBezierTo*>(move)) << r.what;
            EXPECT_FALSE(dynamic_cast<CCMoveTo*>(move)) << r.what;
        }
    }
    // Played, the Bézier leaves the straight line on the way and ends on the same point.
    Ref<AeAnimation> a = play(file({comp(2), layer("a.png", 1, 0, 0, 100, ",\"position\":" +
        positions({{0, 10, 10, 10, 10, 10, 60}, {1, 110, 10, 110, 60, 110, 10}}))}));
    CCNode* n = nodeAt(a, 1);
    until(0.5);
    EXPECT_GT(n->position().y, 30);
    until(1.0);
    EXPECT_NEAR(n->position().x, 110, 1e-3);
    EXPECT_NEAR(n->position().y, 10, 1e-3);
}

TEST_F(AnimFixture, ACurvedMoveLeavesOnTheLastPointsOutgoingControlAndArrivesOnTheNextPointsIncoming) {
    // From (10, 10) to (110, 20): the first control point is the earlier keyframe's cp2, the second the
    // later keyframe's cp1; the earlier keyframe's cp1 and the later one's cp2 take no part. All four
    // differ, so a control point taken from the wrong place, or the two swapped, moves the node elsewhere
    // at a quarter and at three quarters of the way.
    const Key from = {0, 10, 10, -300, 400, 10, 90};
    const Key to = {1, 110, 20, 60, -50, 500, -500};
    Ref<AeAnimation> a = play(file({comp(2), layer("a.png", 1, 0, 0, 100, ",\"position\":" + positions({from, to}))}));
    CCNode* n = nodeAt(a, 1);
    ASSERT_TRUE(n);
    auto bezier = [](float p0, float c1, float c2, float p3, float t) {
        return (1 - t) * (1 - t) * (1 - t) * p0 + 3 * t * (1 - t) * (1 - t) * c1 + 3 * t * t * (1 - t) * c2 + t * t * t * p3;
    };
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
        until(t);
        EXPECT_NEAR(n->position().x, bezier(10, 10, 60, 110, t), 1e-3) << t;
        EXPECT_NEAR(n->position().y, bezier(10, 90, -50, 20, t), 1e-3) << t;
    }
}

TEST_F(AnimFixture, OpacityBytesAtEachKeyframe) {
    const std::pair<int, int> bytes[] = {{0, 0}, {33, 84}, {50, 127}, {100, 255}, {-5, 0}, {101, 255}, {1, 2}};
    for (const auto& [percent, byte] : bytes) {
        AeAnimationOpacityItem item;
        item.initWithDictionary(Value::fromJSONString("{\"value\":" + std::to_string(percent) + "}"));
        EXPECT_EQ(item.byteOpacity(), byte) << percent;
    }
    Ref<AeAnimation> a = play(file({comp(3), layer("a.png", 1, 0, 0, 100, ",\"opacity\":" +
        numbers({{0.5, 0}, {0.5, 33}, {0.5, 50}, {0.5, 100}}))}));
    auto* s = dynamic_cast<CCSprite*>(nodeAt(a, 1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->opacity(), 0);  // record 0 at once
    const std::pair<double, int> expected[] = {{0.5, 0}, {1.0, 84}, {1.5, 127}, {2.0, 255}};
    for (const auto& [t, byte] : expected) {
        until(t);
        EXPECT_EQ(s->opacity(), byte) << t;
    }
}

TEST_F(AnimFixture, RotationToTheFirstThenByTheDifferences) {
    Ref<AeAnimation> a = play(file({comp(3), layer("a.png", 1, 0, 0, 100, ",\"rotate\":" +
        numbers({{0.5, 10}, {1, 30}, {1, 20}}))}));
    CCNode* n = nodeAt(a, 1);
    EXPECT_FLOAT_EQ(n->rotation(), 10);  // the state at time 0
    const std::pair<double, float> expected[] = {{0.5, 10}, {1.0, 20}, {1.5, 30}, {2.0, 25}, {2.5, 20}, {3.0, 20}};
    for (const auto& [t, degrees] : expected) {
        until(t);
        EXPECT_NEAR(n->rotation(), degrees, 1e-3) << t;
    }
}

// Visibility by in-point and out-point against the end time 2: at the start, at 1, just before the end
// and after it.
TEST_F(AnimFixture, InPointAndOutPointRules) {
    struct Row {
        double in, out;
        bool start, mid, late, after;
    };
    const Row rows[] = {
        {0.001, 100, true, true, true, true},      // in-point at or below 0.001: visible from the start
        {0.0011, 100, false, true, true, true},    // just above: shown after it
        {0.5, 1.5, false, true, false, false},     // shown at 0.5, hidden at 1.5
        {2.0, 100, false, false, false, false},    // in-point at the end: never shown
        {3.0, 100, false, false, false, false},    // beyond the end: never shown
        {0, 2.0, true, true, true, true},          // out-point at the end: never hidden
        {0, 1.9, true, true, false, false},        // just before the end: hidden then
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "in " << r.in << " out " << r.out);
        Ref<AeAnimation> a = play(file({comp(2), layer("a.png", 1, 0, r.in, r.out)}));
        CCNode* n = nodeAt(a, 1);
        EXPECT_EQ(n->isVisible(), r.start);
        until(1.0);
        EXPECT_EQ(n->isVisible(), r.mid);
        until(1.95);
        EXPECT_EQ(n->isVisible(), r.late);
        until(3.0);
        EXPECT_EQ(n->isVisible(), r.after);
        a->removeAndCleanup(true);
    }
}

TEST_F(AnimFixture, ScaleLoopRepeatsOnlyTheScale) {
    // Scale over 1 s, rotation to 0 then by 90 over 1 s: "[scale.loop]" restarts the scale alone,
    // "[all.loop]" restarts both (the rotation goes back to 0 and turns again).
    const std::string kinds = ",\"scale\":" + pairs({{0, 1, 1}, {1, 2, 2}}) + ",\"rotate\":" + numbers({{0, 0}, {1, 90}});
    Ref<AeAnimation> a = play(file({comp(5), layer("a.png", 1, 0, 0, 100, kinds + ",\"comment\":\"[scale.loop]\""),
                                    layer("b.png", 2, 0, 0, 100, kinds + ",\"comment\":\"[all.loop]\"")}));
    CCNode* scaleLoop = nodeAt(a, 1);
    CCNode* allLoop = nodeAt(a, 2);
    until(1.5);
    EXPECT_NEAR(scaleLoop->scaleX(), 1.5, 0.02);
    EXPECT_NEAR(allLoop->scaleX(), 1.5, 0.02);
    EXPECT_FLOAT_EQ(scaleLoop->rotation(), 90);
    EXPECT_NEAR(allLoop->rotation(), 45, 1);
    until(4.25);
    EXPECT_NEAR(scaleLoop->scaleX(), 1.25, 0.02);
    EXPECT_FLOAT_EQ(scaleLoop->rotation(), 90);
    EXPECT_NEAR(allLoop->rotation(), 22.5, 1);
}

TEST_F(AnimFixture, SoundTrackPlaysAtItsInPointAndLoops) {
    rec->setClock([this] { return now; });
    const double start = now;  // the play call; the first frame after it starts the actions
    Ref<AeAnimation> a = play(file({comp(2), layer("loop.mp3", 1, 0, 0.5, 2, ",\"comment\":\"[sound.loop]\""),
                                    layer("once.aac", 2, 0, 0.5, 2)}));
    EXPECT_FALSE(nodeAt(a, 1));
    frame();
    until(6.6);
    std::vector<double> loops, once;
    for (const auto& r : rec->requests()) {
        if (r.name == "loop.mp3") loops.push_back(r.time - start - kFrame);
        if (r.name == "once.aac") once.push_back(r.time - start - kFrame);
    }
    ASSERT_EQ(loops.size(), 4u);
    for (std::size_t i = 0; i < loops.size(); ++i) EXPECT_NEAR(loops[i], 0.5 + 2.0 * i, kFrame + 1e-9) << i;
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 0.5, kFrame + 1e-9);
}

TEST(AnimTrack, KindsByFileName) {
    struct Row {
        const char* name;
        bool sound, particle;
    };
    const Row rows[] = {
        {"hit.mp3", true, false},        {"a.mp3.png", true, false},  {"x.aac.json", true, false},
        {"a.png", false, false},         {"#lizi2|build0_1.plist", false, true},
        {"a.plist.png", false, false},   {"#ksjm-x", false, false},   {"", false, false},
    };
    for (const Row& r : rows) {
        Ref<AeAnimationTimeLine> t = track(std::string("{\"filename\":\"") + r.name + "\",\"position\":" +
                                           positions({at(0, 1, 2)}) + "}");
        EXPECT_EQ(t->isSound(), r.sound) << r.name;
        EXPECT_EQ(t->isParticle(), r.particle) << r.name;
        // Sound tracks read no keyframes.
        EXPECT_EQ(t->listPosition().size(), r.sound ? 0u : 1u) << r.name;
    }
    EXPECT_EQ(track("{\"filename\":\"#lizi2|build0_1.plist\"}")->getNoPrefixFilename(), "build0_1.plist");
    EXPECT_EQ(track("{\"filename\":\"a.plist\"}")->getNoPrefixFilename(), "");
}

TEST(AnimTrack, BreakpointsFromTheCompositionOpacityKeys) {
    EXPECT_TRUE(track(comp(2, numbers({{0.3, 100}})))->listBreakpoints().empty());
    EXPECT_TRUE(track(comp(2))->listBreakpoints().empty());
    const std::vector<float> two = track(comp(2, numbers({{0.3, 100}, {0.7, 0}, {1.25, 50}})))->listBreakpoints();
    EXPECT_EQ(two, (std::vector<float>{0.7f, 1.25f}));
    // A layer's opacity keys are not breakpoints.
    EXPECT_TRUE(track(layer("a.png", 1, 0, 0, 1, ",\"opacity\":" + numbers({{0.3, 1}, {0.7, 0}})))->listBreakpoints().empty());
}

// Keyframe keys that are not arrays read as empty lists, elements that are not objects are skipped, and
// a kind without records leaves the node's property as it was.
TEST(AnimTrack, MalformedKeyframesReadAsEmpty) {
    Ref<AeAnimationTimeLine> t = track(R"({"filename":"a.png","position":{"x":1},"scale":"big","opacity":7,
        "rotate":[1, "two", null, [3], {"duration":1,"value":45}],"anchor_pt":[{"value":{"x":"0.25","y":true}}],
        "inpoint":"1e999","outpoint":-3,"index":1e20,"parent":"7z"})");
    EXPECT_TRUE(t->listPosition().empty());
    EXPECT_TRUE(t->listScale().empty());
    EXPECT_TRUE(t->listOpacity().empty());
    ASSERT_EQ(t->listCameraY().size(), 1u);
    EXPECT_EQ(t->listCameraY()[0].value(), 45);
    ASSERT_EQ(t->listAnchor().size(), 1u);
    EXPECT_FLOAT_EQ(t->listAnchor()[0].anchorX(), 0.25f);
    EXPECT_FLOAT_EQ(t->listAnchor()[0].anchorY(), 1.f);
    EXPECT_EQ(t->inPoint(), 0.f);  // not finite: 0
    EXPECT_EQ(t->index(), INT32_MAX);
    EXPECT_EQ(t->parent(), 7);
    CCNode* n = CCNode::node();
    n->setPosition(ccp(3, 4));
    n->setScale(2);
    t->initSprite(n);
    EXPECT_EQ(n->position().x, 0);  // no position record: (0, 0)
    EXPECT_EQ(n->scaleX(), 2);      // no scale record: unchanged
    EXPECT_EQ(n->rotation(), 45);
    // Durations that are negative or not numbers read as 0; one beyond a day is cut to a day.
    AeAnimationItem item;
    for (const char* d : {"-1", "\"x\"", "null", "1e300"}) {
        item.initWithDictionary(Value::fromJSONString(std::string("{\"duration\":") + d + "}"));
        EXPECT_TRUE(item.duration() == 0 || item.duration() == AeAnimationItem::kMaxDuration) << d;
    }
    item.initWithDictionary(Value::fromJSONString("{\"duration\":1e9}"));
    EXPECT_EQ(item.duration(), AeAnimationItem::kMaxDuration);
}

TEST(AnimTrack, LongListsAreCappedAndPlayWithoutDeepRecursion) {
    std::string keys = "[";
    for (std::size_t i = 0; i < AeAnimationTimeLine::kMaxKeyframes + 10; ++i)
        keys += std::string(i ? "," : "") + "{\"duration\":0.001,\"value\":" + std::to_string(i % 360) + "}";
    keys += "]";
    Ref<AeAnimationTimeLine> t = track("{\"filename\":\"a.png\",\"rotate\":" + keys + "}");
    EXPECT_EQ(t->listCameraY().size(), AeAnimationTimeLine::kMaxKeyframes);
    CCNode* n = CCNode::node();
    n->onEnter();
    n->runAction(t->action(100, n));
    for (int i = 0; i < 300; ++i) CCDirector::sharedDirector()->scheduler()->update(1.f / 64);
    n->onExit();
    // 4096 steps of 1 ms: all done after 4.1 s, the last key 4095 % 360 = 135 (the sum of the differences).
    EXPECT_NEAR(n->rotation(), 135, 1e-2);
}
