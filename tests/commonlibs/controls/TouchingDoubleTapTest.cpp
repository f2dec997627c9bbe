#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCTouchingLayer.h"

// Double taps through the whole road: pointer events → the view's touch input, which counts the taps →
// the director's dispatcher → the touching layer's hooks.
namespace tablesdoubletap {

class TapRecordingLayer : public KXCTouchingLayer {
public:
    bool didTouchBeginAt(CGPoint p, const KXCTouchingDatas& datas) override {
        events.push_back("begin " + text(p, datas));
        return true;
    }
    bool didDoubleTapAt(CGPoint p, const KXCTouchingDatas& datas) override {
        events.push_back("double " + text(p, datas));
        return true;
    }
    void didTouchEndAt(CGPoint) override { events.push_back("end"); }
    static std::string text(CGPoint p, const KXCTouchingDatas& datas) {
        std::string s = std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + " [";
        for (const auto& d : datas) s += std::to_string(d->tag()) + ";";
        return s + "]";
    }
    std::vector<std::string> events;
};

class TouchingDoubleTap : public ctltest::ControlsFixture {
protected:
    TapRecordingLayer* addLayer() {
        auto* layer = KXCTouchingLayer::node<TapRecordingLayer>();
        layer->registerTouchingData(KXCTouchingData::dataWithHold(CGRectMake(50, 50, 200, 200), nullptr, 7));
        scene->addChild(layer);  // on a running scene it enters at once
        if (!_started) start();
        _started = true;
        return layer;
    }
    void tap(float x, float y, double t) {
        down(x, y, t);
        up(x, y, t + 0.05);
    }

private:
    bool _started = false;
};

TEST_F(TouchingDoubleTap, TwoQuickTapsAreABeginThenADoubleTap) {
    TapRecordingLayer* layer = addLayer();
    tap(100, 100, 1.0);
    tap(104, 98, 1.2);
    tap(102, 102, 1.4);  // a third tap is a double tap again, never a begin
    EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 100,100 [7;]", "end", "double 104,98 [7;]", "end",
                                                       "double 102,102 [7;]", "end"}));
}

TEST_F(TouchingDoubleTap, TapsFarApartInTimeOrPlaceAreTwoBegins) {
    struct Case {
        const char* name;
        float x, y;
        double t;
        std::string second;
    };
    const Case cases[] = {
        {"0.5 s after the release", 100, 100, 1.55, "begin 100,100 [7;]"},
        {"60 points away", 160, 100, 1.2, "begin 160,100 [7;]"},
        {"outside every area, 200 points away", 300, 100, 1.2, "begin 300,100 []"},
    };
    double base = 0;  // each case ten seconds after the last, so no series runs on from one to the next
    for (const Case& c : cases) {
        base += 10;
        TapRecordingLayer* layer = addLayer();
        tap(100, 100, base + 1.0);
        tap(c.x, c.y, base + c.t);
        EXPECT_EQ(layer->events, (std::vector<std::string>{"begin 100,100 [7;]", "end", c.second, "end"})) << c.name;
        layer->removeFromParentAndCleanup(true);
    }
}

}  // namespace tablesdoubletap
