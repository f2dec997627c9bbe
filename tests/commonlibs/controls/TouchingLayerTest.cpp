#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCTouchingLayer.h"
#include "math/CGGeometry.h"
#include "nodes/CCTouchHandler.h"

namespace touchlayerstest {

std::string touchText(CGPoint p) { return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)); }

std::string tagsText(const KXCTouchingDatas& datas) {
    std::string s = "[";
    for (std::size_t i = 0; i < datas.size(); ++i) s += (i ? "," : "") + std::to_string(datas[i]->tag());
    return s + "]";
}

// Records every hook call as one line; claims the touch (or not) as told.
class RecordingTouchLayer : public KXCTouchingLayer {
public:
    bool didTouchBeginAt(CGPoint p, const KXCTouchingDatas& datas) override {
        events.push_back("begin " + touchText(p) + " " + tagsText(datas));
        if (duringBegin) duringBegin(datas);
        return claims;
    }
    bool didDoubleTapAt(CGPoint p, const KXCTouchingDatas& datas) override {
        events.push_back("double " + touchText(p) + " " + tagsText(datas));
        if (duringBegin) duringBegin(datas);
        return claims;
    }
    void didTouchMoveAt(CGPoint p) override { events.push_back("move " + touchText(p)); }
    void didTouchEndAt(CGPoint p) override { events.push_back("end " + touchText(p)); }
    void didTouchCancellAt(CGPoint p) override { events.push_back("cancel " + touchText(p)); }

    bool claims = true;
    std::function<void(const KXCTouchingDatas&)> duringBegin;
    std::vector<std::string> events;
};

// Records the begin hook and answers as the base layer does (NO), so it claims like a bare touching layer.
class BaseAnswerTouchLayer : public RecordingTouchLayer {
public:
    bool didTouchBeginAt(CGPoint p, const KXCTouchingDatas& datas) override {
        RecordingTouchLayer::didTouchBeginAt(p, datas);
        return KXCTouchingLayer::didTouchBeginAt(p, datas);
    }
    bool didDoubleTapAt(CGPoint p, const KXCTouchingDatas& datas) override {
        RecordingTouchLayer::didDoubleTapAt(p, datas);
        return KXCTouchingLayer::didDoubleTapAt(p, datas);
    }
};

// A targeted handler below the touching layer (priority 10, swallowing) that claims every touch it is
// offered.
class LowerTouchHandler : public CCLayer {
public:
    void registerWithTouchDispatcher() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 10, true);
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        events.push_back("began");
        return true;
    }
    void ccTouchMoved(UITouch*, UIEvent*) override { events.push_back("moved"); }
    void ccTouchEnded(UITouch*, UIEvent*) override { events.push_back("ended"); }
    void ccTouchCancelled(UITouch*, UIEvent*) override { events.push_back("cancelled"); }
    std::vector<std::string> events;
};

class TouchingLayerTest : public ctltest::ControlsFixture {
protected:
    RecordingTouchLayer* addRecorder() {
        auto* layer = KXCTouchingLayer::node<RecordingTouchLayer>();
        scene->addChild(layer);
        return layer;
    }
    static KXCTouchingData* area(float x, float y, float w, float h, int32_t tag) {
        return KXCTouchingData::dataWithHold(CGRectMake(x, y, w, h), nullptr, tag);
    }
};

// Registered at priority 0 and swallowing the touches it claims.
TEST_F(TouchingLayerTest, RegistersAtPriorityZeroSwallowing) {
    auto* layer = addRecorder();
    start();
    auto* handler = dynamic_cast<CCTargetedTouchHandler*>(dispatcher()->findHandler(layer));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), 0);
    EXPECT_TRUE(handler->swallowsTouches());
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FLOAT_EQ(layer->samplingFrequency(), 1.0f / 60.0f);
    EXPECT_EQ(layer->samplingTimestamp(), 0.0);
    EXPECT_EQ(layer->touchingDataCount(), 0u);
}

// Tap counts below 2 go to didTouchBeginAt, 2 and more to didDoubleTapAt, never both; the hook's answer
// claims the touch, so the end that follows reaches the layer.
TEST_F(TouchingLayerTest, TapCountChoosesTheBeginHook) {
    auto* layer = addRecorder();
    layer->registerTouchingData(area(0, 0, 100, 100, 4));
    start();
    const struct {
        unsigned taps;
        const char* hook;
    } cases[] = {{0, "begin"}, {1, "begin"}, {2, "double"}, {3, "double"}};
    double t = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taps);
        layer->events.clear();
        UITouch* touch = makeTouch(40, 60, t, c.taps);
        sendBegan(touch);
        sendEnded(touch, 45, 60, t + 0.1);
        EXPECT_EQ(layer->events, (std::vector<std::string>{std::string(c.hook) + " 40,60 [4]", "end 45,60"}));
        t += 1.0;
    }
}

// With no area under the point the hook still runs, with an empty array.
TEST_F(TouchingLayerTest, NoAreaUnderThePointStillRunsTheHook) {
    auto* layer = addRecorder();
    layer->registerTouchingData(area(0, 0, 10, 10, 1));
    start();
    down(200, 300, 1.0);
    UITouch* second = makeTouch(200, 300, 2.0, 2);
    sendBegan(second);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 200,300 []", "double 200,300 []"}));
}

// Several areas under a point are listed in ascending tag order, whatever the order of registration;
// touchingDataAtPoint answers the first of them.
TEST_F(TouchingLayerTest, AreasUnderAPointInAscendingTagOrder) {
    auto* layer = addRecorder();
    layer->registerTouchingData(area(0, 0, 200, 200, 30));
    layer->registerTouchingData(area(50, 50, 100, 100, -5));
    layer->registerTouchingData(area(90, 90, 10, 10, 12));  // not under (100, 100): its top-right corner
    layer->registerTouchingData(area(0, 0, 320, 480, 7));
    start();
    down(100, 100, 1.0);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 100,100 [-5,7,30]"}));

    KXCTouchingData* first = layer->touchingDataAtPoint(CGPointMake(100, 100));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), -5);
    EXPECT_EQ(tagsText(layer->touchingDatasAtPoint(CGPointMake(95, 95))), "[-5,7,12,30]");
    EXPECT_EQ(tagsText(layer->touchingDatasAtPoint(CGPointMake(250, 100))), "[7]");
    EXPECT_EQ(layer->touchingDataAtPoint(CGPointMake(-1, 100)), nullptr);
    EXPECT_TRUE(layer->touchingDatasAtPoint(CGPointMake(-1, 100)).empty());
}

// A second area under a tag already registered replaces the first: only the later one is found.
TEST_F(TouchingLayerTest, ReRegisteredTagKeepsTheLaterArea) {
    auto* layer = addRecorder();
    KXCTouchingData* earlier = area(0, 0, 50, 50, 3);
    KXCTouchingData* later = area(100, 100, 50, 50, 3);
    layer->registerTouchingData(earlier);
    layer->registerTouchingData(later);
    EXPECT_EQ(layer->touchingDataCount(), 1u);
    EXPECT_EQ(layer->touchingDataAtPoint(CGPointMake(20, 20)), nullptr);
    EXPECT_EQ(layer->touchingDataAtPoint(CGPointMake(120, 120)), later);
    start();
    down(20, 20, 1.0);
    up(20, 20, 1.1);
    down(120, 120, 2.0);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 []", "end 20,20", "begin 120,120 [3]"}));
}

// The rectangle rule: left and bottom edges in, right and top edges out, an empty rectangle holds nothing.
TEST_F(TouchingLayerTest, RectangleEdges) {
    auto* layer = addRecorder();
    layer->registerTouchingData(area(10, 20, 100, 50, 1));   // x 10 .. 110, y 20 .. 70
    layer->registerTouchingData(area(200, 20, 0, 50, 2));    // no width
    layer->registerTouchingData(area(200, 100, 40, 0, 3));   // no height
    const float below = std::nextafter(10.0f, 0.0f), belowTop = std::nextafter(70.0f, 0.0f);
    const struct {
        float x, y;
        const char* tags;
    } cases[] = {
        {10, 40, "[1]"},            // left edge
        {below, 40, "[]"},          // just left of it
        {109.99f, 40, "[1]"},       // just inside the right edge
        {110, 40, "[]"},            // right edge
        {50, 20, "[1]"},            // bottom edge
        {50, std::nextafter(20.0f, 0.0f), "[]"},
        {50, belowTop, "[1]"},      // just below the top edge
        {50, 70, "[]"},             // top edge
        {10, 20, "[1]"},            // bottom-left corner
        {110, 70, "[]"},            // top-right corner
        {10, 70, "[]"},             // top-left corner
        {110, 20, "[]"},            // bottom-right corner
        {200, 20, "[]"},            // the empty rectangles' own origins
        {200, 40, "[]"},
        {200, 100, "[]"},
        {220, 100, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(tagsText(layer->touchingDatasAtPoint(CGPointMake(c.x, c.y))), c.tags);
        EXPECT_EQ(layer->touchingDataAtPoint(CGPointMake(c.x, c.y)) != nullptr, std::string(c.tags) != "[]");
    }
}

// The very first move after creation is passed on, even when its time stamp lies within the sampling
// interval of the clock's start (the touch time stamps count from the frame clock's start, not from 1970).
TEST_F(TouchingLayerTest, FirstMoveAlwaysPasses) {
    auto* layer = addRecorder();
    start();
    down(10, 10, 0.001);
    move(20, 10, 0.005);
    move(30, 10, 0.010);  // within the interval of the first passed move: dropped
    up(30, 10, 0.012);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 10,10 []", "move 20,10", "end 30,10"}));
    EXPECT_EQ(layer->samplingTimestamp(), 0.005);
}

// A move passes only when more than the interval has passed since the last passed one: at the interval
// and one tick below it the move is dropped, one tick above it passes.
TEST_F(TouchingLayerTest, SamplingIntervalLimits) {
    auto* layer = addRecorder();
    start();
    const double interval = static_cast<double>(1.0f / 60.0f);
    const struct {
        const char* name;
        double after;  // time after the last passed move
        int ticks;     // then moved by this many representable steps of the time stamp
        bool passes;
    } cases[] = {
        {"at", interval, 0, false},
        {"one below", interval, -1, false},
        {"one above", interval, 1, true},
        {"well above", 0.02, 0, true},
        {"well below", 0.01, 0, false},
    };
    double t = 10.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->events.clear();
        double when = t + c.after;
        if (c.ticks) when = std::nextafter(when, c.ticks > 0 ? 1e9 : 0.0);
        UITouch* touch = makeTouch(10, 10, t);
        sendBegan(touch);
        sendMoved(touch, 20, 10, t);  // passes: long after the previous case
        sendMoved(touch, 30, 10, when);
        sendEnded(touch, 30, 10, when);
        std::vector<std::string> expected{"begin 10,10 []", "move 20,10"};
        if (c.passes) expected.push_back("move 30,10");
        expected.push_back("end 30,10");
        EXPECT_EQ(layer->events, expected);
        EXPECT_EQ(layer->samplingTimestamp(), c.passes ? when : t);
        t += 10.0;
    }
}

// A dropped move loses its position: the next passed move carries only the newer point.
TEST_F(TouchingLayerTest, DroppedMoveLosesItsPosition) {
    auto* layer = addRecorder();
    start();
    down(10, 10, 1.0);
    move(20, 10, 1.0);
    move(40, 10, 1.01);   // dropped
    move(60, 10, 1.012);  // dropped
    move(80, 10, 1.02);   // passes
    move(90, 10, 1.03);   // dropped (0.01 after the last passed)
    up(100, 10, 1.031);
    EXPECT_EQ(layer->events,
              (std::vector<std::string>{"begin 10,10 []", "move 20,10", "move 80,10", "end 100,10"}));
}

// Ends and cancels are never sampled: both pass right after a passed move, and they leave the sampling
// time stamp alone.
TEST_F(TouchingLayerTest, EndsAndCancelsPassRightAfterAMove) {
    auto* layer = addRecorder();
    start();
    down(10, 10, 1.0);
    move(20, 10, 1.0);
    up(25, 10, 1.0);
    down(10, 50, 2.0);
    move(20, 50, 2.0);
    cancel(25, 50, 2.001);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 10,10 []", "move 20,10", "end 25,10", "begin 10,50 []",
                                                       "move 20,50", "cancel 25,50"}));
    EXPECT_EQ(layer->samplingTimestamp(), 2.0);
}

// One sampling time stamp serves every touch of the layer and is not reset when a touch begins: a new
// touch's first move within the interval of an earlier touch's passed move is dropped, and so is a move of
// a second finger down at the same time.
TEST_F(TouchingLayerTest, SamplingIsSharedByTouches) {
    auto* layer = addRecorder();
    start();
    down(10, 10, 1.0);
    move(20, 10, 1.0);
    up(20, 10, 1.002);
    down(100, 100, 1.005);
    move(110, 100, 1.010);  // dropped: 0.01 after the first touch's move
    move(120, 100, 1.020);  // passes
    up(120, 100, 1.021);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 10,10 []", "move 20,10", "end 20,10", "begin 100,100 []",
                                                       "move 120,100", "end 120,100"}));

    layer->events.clear();
    down(10, 200, 3.0, 1);
    down(200, 200, 3.0, 2);
    move(20, 200, 3.0, 1);    // passes
    move(210, 200, 3.01, 2);  // dropped: the other finger's move passed 0.01 before
    move(220, 200, 3.02, 2);  // passes
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 10,200 []", "begin 200,200 []", "move 20,200",
                                                       "move 220,200"}));
}

// A bare touching layer claims nothing: a handler below it still gets the whole touch, and the layer's
// move and end hooks never run. A layer that claims swallows the touch from that handler.
TEST_F(TouchingLayerTest, BareLayerClaimsNothing) {
    auto* lower = CCLayer::node<LowerTouchHandler>();
    lower->setTouchEnabled(true);
    scene->addChild(lower);
    auto* bare = KXCTouchingLayer::node();
    scene->addChild(bare);
    auto* recorder = KXCTouchingLayer::node<BaseAnswerTouchLayer>();
    recorder->registerTouchingData(area(0, 0, 320, 480, 1));
    scene->addChild(recorder);
    start();
    ASSERT_NE(dispatcher()->findHandler(bare), nullptr);
    down(50, 50, 1.0);
    move(60, 50, 1.1);
    up(70, 50, 1.2);
    down(50, 50, 5.0);  // long after the first: a single tap again
    cancel(50, 50, 5.1);
    UITouch* doubleTap = makeTouch(50, 50, 9.0, 2);  // the double-tap hook answers NO as well
    sendBegan(doubleTap);
    sendEnded(doubleTap, 50, 50, 9.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin 50,50 [1]", "begin 50,50 [1]", "double 50,50 [1]"}));
    EXPECT_EQ(lower->events,
              (std::vector<std::string>{"began", "moved", "ended", "began", "cancelled", "began", "ended"}));

    auto* claimer = addRecorder();
    lower->events.clear();
    down(50, 50, 13.0);
    move(60, 50, 13.1);
    up(70, 50, 13.2);
    EXPECT_EQ(claimer->events, (std::vector<std::string>{"begin 50,50 []", "move 60,50", "end 70,50"}));
    EXPECT_TRUE(lower->events.empty());
}

// Unregistering by tag removes that area only (an unknown tag changes nothing; a negative tag is reached
// through its unsigned form); resetTouching removes them all.
TEST_F(TouchingLayerTest, UnregisterAndReset) {
    auto* layer = addRecorder();
    layer->registerTouchingData(area(0, 0, 100, 100, 1));
    layer->registerTouchingData(area(0, 0, 100, 100, 2));
    layer->registerTouchingData(area(0, 0, 100, 100, -4));
    layer->registerTouchingData(nullptr);
    EXPECT_EQ(layer->touchingDataCount(), 3u);
    layer->unregisterTouchingDataByTag(2);
    layer->unregisterTouchingDataByTag(99);
    EXPECT_EQ(tagsText(layer->touchingDatasAtPoint(CGPointMake(50, 50))), "[-4,1]");
    layer->unregisterTouchingDataByTag(static_cast<unsigned>(-4));
    EXPECT_EQ(tagsText(layer->touchingDatasAtPoint(CGPointMake(50, 50))), "[1]");
    layer->resetTouching();
    EXPECT_EQ(layer->touchingDataCount(), 0u);
    start();
    down(50, 50, 1.0);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 50,50 []"}));
}

// The areas handed to a hook stay alive for the call, even when the hook unregisters them (and they had
// no other owner); their payloads with them.
TEST_F(TouchingLayerTest, HookMayUnregisterAreasDuringTheCall) {
    auto* layer = addRecorder();
    NSObject* payload = nullptr;
    {
        AutoreleasePool inner;  // the areas end up owned by the layer alone
        payload = obelCreate<NSObject>();
        payload->retain();
        layer->registerTouchingData(KXCTouchingData::dataWithHold(CGRectMake(0, 0, 100, 100), payload, 1));
        layer->registerTouchingData(area(0, 0, 100, 100, 2));
    }
    EXPECT_EQ(payload->retainCount(), 2u);  // ours and the area's
    std::vector<std::string> seen;
    layer->duringBegin = [&](const KXCTouchingDatas& datas) {
        layer->unregisterTouchingDataByTag(1);
        layer->resetTouching();
        for (const auto& d : datas)
            seen.push_back(std::to_string(d->tag()) + " " + std::to_string(std::lround(d->hold().size.width)) +
                           (d->data() == payload ? " payload" : ""));
    };
    start();
    down(50, 50, 1.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 100 payload", "2 100"}));
    EXPECT_EQ(layer->touchingDataCount(), 0u);
    EXPECT_EQ(payload->retainCount(), 1u);  // the area is gone and released its payload
    payload->release();
}

// An area retains its payload and releases the old one when it is replaced.
TEST_F(TouchingLayerTest, AreaOwnsItsPayload) {
    AutoreleasePool inner;
    NSObject* first = obelCreate<NSObject>();
    NSObject* second = obelCreate<NSObject>();
    const unsigned firstCount = first->retainCount(), secondCount = second->retainCount();
    KXCTouchingData* d = KXCTouchingData::dataWithHold(CGRectMake(1, 2, 3, 4), first, 9);
    EXPECT_EQ(first->retainCount(), firstCount + 1);
    d->setData(second);
    EXPECT_EQ(first->retainCount(), firstCount);
    EXPECT_EQ(second->retainCount(), secondCount + 1);
    EXPECT_EQ(d->data(), second);
    EXPECT_EQ(d->tag(), 9);
    EXPECT_TRUE(CGRectEqualToRect(d->hold(), CGRectMake(1, 2, 3, 4)));
    d->setTag(10);
    d->setHold(CGRectMake(5, 6, 7, 8));
    EXPECT_EQ(d->tag(), 10);
    EXPECT_TRUE(CGRectEqualToRect(d->hold(), CGRectMake(5, 6, 7, 8)));
}

// The areas and the sampling time stamp survive leaving the stage and entering it again.
TEST_F(TouchingLayerTest, AreasAndSamplingSurviveExitAndReentry) {
    auto* layer = addRecorder();
    layer->registerTouchingData(area(0, 0, 100, 100, 5));
    start();
    down(50, 50, 0.99);
    move(60, 50, 1.0);
    up(60, 50, 1.001);
    Ref<RecordingTouchLayer> keep(layer);
    layer->removeFromParentAndCleanup(false);
    EXPECT_EQ(dispatcher()->findHandler(layer), nullptr);
    scene->addChild(layer);
    EXPECT_NE(dispatcher()->findHandler(layer), nullptr);
    EXPECT_EQ(layer->touchingDataCount(), 1u);
    EXPECT_EQ(layer->samplingTimestamp(), 1.0);
    layer->events.clear();
    down(20, 20, 1.003);
    move(30, 20, 1.01);  // dropped: within the interval of the move before leaving
    up(30, 20, 1.02);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 20,20 [5]", "end 30,20"}));
}

}  // namespace touchlayerstest
