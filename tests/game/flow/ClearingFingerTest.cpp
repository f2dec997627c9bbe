// The first stage's clearing step on the content bundle, at the 480- and 568-point profiles, reached through
// frames of many lengths: steady rates from 24 to 90 a second, uneven frames and long stalls. Play advances in
// whole steps of 1/60 s a frame, so how far the chain has come when the step begins (3 s after the start
// light) depends on the frames before it; wherever it stands, the guide's second finger taps the gap between
// the two lit balls, and a tap there (through the real touch path) ends the step. Also the guide's fingers
// themselves: those of the page it shows, each answering where it taps, moved or not.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "math/CGPointExtension.h"
#include "play/Ball.h"
#include "play/GuideTopLayer.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelPointInfo.h"

namespace {

// A way of stepping frames: the length of frame i (from 0).
struct ClearingClock {
    const char* name;
    std::function<double(int)> frame;
};

const ClearingClock kClearingClocks[] = {
    {"60 frames a second", [](int) { return 1.0 / 60; }},
    {"45 frames a second", [](int) { return 1.0 / 45; }},
    {"30 frames a second", [](int) { return 1.0 / 30; }},
    {"24 frames a second", [](int) { return 1.0 / 24; }},
    {"90 frames a second", [](int) { return 1.0 / 90; }},
    {"uneven frames", [](int i) {
         static const double kLengths[] = {1.0 / 60, 1.0 / 30, 1.0 / 45, 1.0 / 120, 0.05, 1.0 / 40, 1.0 / 75};
         return kLengths[i % 7];
     }},
    {"a stall of 0.4 s every 50 frames", [](int i) { return i % 50 == 49 ? 0.4 : 1.0 / 60; }},
};

// The in-level guide's node of the track of `file` that comes `nth` (from 0) in the page.
CCNode* clearingTrackNode(GuideTopLayer* guide, const std::string& file, int nth) {
    if (!guide || !guide->page()) return nullptr;
    for (const Ref<AeAnimationTimeLine>& t : guide->page()->listTimeLines())
        if (t->fileName() == file && nth-- == 0)
            return dynamic_cast<CCNode*>(guide->page()->spritesDictionary()->objectForKey(aeIndexKey(t->index())));
    return nullptr;
}

}  // namespace

template <class Base>
class ClearingFingerFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        GameScene::loadPlaySheets();
    }
    // A tap in window points (origin lower left) through the real touch path.
    void tapAt(CGPoint p) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(this->view->view);
        touches->play(menutest::tap(p.x, this->windowHeight() - p.y));
    }
    static GuideTopLayer* clearingGuide(GameLayer* level) {
        auto* g = level ? dynamic_cast<GuideTopLayer*>(level->getChildByTag(GameLayer::kTagFreshHelpGuide)) : nullptr;
        return g && g->type() == 1 ? g : nullptr;
    }
    static int shadedBalls(GameLayer* level) {
        int n = 0;
        for (NodeContainer* chain : {level->path1.get(), level->path2.get()}) {
            if (!chain || chain->length() == 0) continue;
            for (ObelNode* b = chain->firstBall(); b && !chain->isSentinel(b); b = b->nextNode())
                if (b->body() && b->body()->getChildByTag(Ball::kTagHelpShadow)) ++n;
        }
        return n;
    }

    void fingerTapsTheGap() {
        for (const ClearingClock& clock : kClearingClocks) {
            SCOPED_TRACE(clock.name);
            GameScene* scene = this->play(GameScene::sceneWithWorld(0, 0));
            int i = 0;
            // The step comes 3 s after the start light, within 12 s whatever the frames.
            for (double t = 0; t < 12 && !clearingGuide(scene->gameLayer()); t += clock.frame(i), ++i) this->frame(clock.frame(i));
            GameLayer* level = scene->gameLayer();
            GuideTopLayer* guide = clearingGuide(level);
            ASSERT_NE(guide, nullptr) << "the clearing step began";
            ASSERT_GE(level->path1->length(), 2);
            // Where the two lit balls meet: the middle of their centres.
            auto litGap = [level] {
                ObelNode* first = level->path1->firstBall();
                ObelNode* second = first->nextNode();
                const CGPoint a = first->body()->parent()->convertToWorldSpace(first->body()->position());
                const CGPoint b = second->body()->parent()->convertToWorldSpace(second->body()->position());
                return ccpMidpoint(a, b);
            };
            const CGPoint atStart = litGap();
            // Two seconds of the step as the frames come: the chain stands still while it waits.
            for (double t = 0; t < 2; t += clock.frame(i), ++i) this->frame(clock.frame(i));
            ASSERT_EQ(clearingGuide(level), guide);
            const CGPoint gap = litGap();
            EXPECT_LT(ccPointDistance(atStart, gap), 0.5f) << "the chain stands while the step waits";
            // Where the second finger taps: its ripple, which spreads at the tap's place and does not travel.
            CCNode* ripple = clearingTrackNode(guide, "xsjc_tap.png", 1);
            ASSERT_NE(ripple, nullptr) << "the page's second finger";
            const CGPoint tap = ripple->parent()->convertToWorldSpace(ripple->position());
            EXPECT_LT(ccPointDistance(tap, gap), 4.0f) << "the finger taps (" << tap.x << ", " << tap.y << "), the lit balls meet at ("
                                                  << gap.x << ", " << gap.y << ")";
            // A tap there is the shot the step waits for: 0.9 s later the shades are gone and the guide too.
            const int shaded = shadedBalls(level);
            ASSERT_GT(shaded, 10) << "the step stands";
            tapAt(tap);
            this->advance(1.2);
            EXPECT_EQ(shadedBalls(level), 0) << "the shot ended the step";
            EXPECT_EQ(clearingGuide(level), nullptr);
            scene = nullptr;
            this->start(CCScene::node());
        }
    }

    std::unique_ptr<menutest::TouchPlayer> touches;
};

class ClearingFingerTest : public ClearingFingerFixture<scenetest::SceneFixture> {};
class TallClearingFingerTest : public ClearingFingerFixture<scenetest::TallSceneFixture> {};

TEST_F(ClearingFingerTest, TheSecondFingerTapsTheGapBetweenTheLitBallsWhateverTheFrames) { fingerTapsTheGap(); }
TEST_F(TallClearingFingerTest, TheSecondFingerTapsTheGapBetweenTheLitBallsWhateverTheFrames) { fingerTapsTheGap(); }

// A guide's fingers are those of the page it shows now: a page put up over an earlier one (as a guide's
// next page is) answers its own fingers, never the earlier page's, in its own order; and a finger made to tap
// elsewhere answers the new place while the others keep the page's.
TEST_F(ClearingFingerTest, AGuidesFingersAreThoseOfItsPageAndTapWhereTheyAreSet) {
    struct Case {
        const char* what;
        int32_t first, second;  // the guide types whose pages come one after the other
        std::size_t fingers;    // of the second page
    };
    const Case cases[] = {
        {"one finger, then two", 2, 1, 2},
        {"two fingers, then one", 1, 2, 1},
        {"two fingers, then none", 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCScene* holder = CCScene::node();
        start(holder);
        GuideTopLayer* guide = GuideTopLayer::normalGuideWithType(c.first);
        ASSERT_NE(guide, nullptr);
        holder->addChild(guide);
        ASSERT_TRUE(guide->fingerTap(0)) << "the first page has a finger";
        guide->setType(c.second);
        guide->initInterfaceForNormal();
        frame();
        // Where the page's own ripples stand: each finger taps at its ripple (which does not travel).
        auto rippleAt = [guide](std::size_t n) {
            CCNode* ripple = clearingTrackNode(guide, GuideTopLayer::kRippleImage, static_cast<int>(n));
            return ripple ? std::optional<CGPoint>(guide->convertToNodeSpace(ripple->parent()->convertToWorldSpace(ripple->position())))
                          : std::nullopt;
        };
        for (std::size_t n = 0; n <= c.fingers; ++n) {
            SCOPED_TRACE(n);
            const std::optional<CGPoint> tap = guide->fingerTap(n), ripple = rippleAt(n);
            ASSERT_EQ(tap.has_value(), n < c.fingers);
            ASSERT_EQ(ripple.has_value(), n < c.fingers);
            if (tap) {
                EXPECT_LT(ccPointDistance(*tap, *ripple), 0.5f);
            }
        }
        EXPECT_FALSE(guide->setFingerTap(c.fingers, CGPointMake(100, 100))) << "no finger past the page's";
        if (c.fingers == 0) continue;
        // The last finger set to tap elsewhere: it answers there, its ripple stands there, the others stay.
        const std::size_t moved = c.fingers - 1;
        const std::optional<CGPoint> before = guide->fingerTap(moved);
        const CGPoint there = CGPointMake(before->x + 37, before->y - 53);
        std::vector<CGPoint> others;
        for (std::size_t n = 0; n < moved; ++n) others.push_back(*guide->fingerTap(n));
        ASSERT_TRUE(guide->setFingerTap(moved, there));
        frame();
        ASSERT_TRUE(guide->fingerTap(moved));
        EXPECT_LT(ccPointDistance(*guide->fingerTap(moved), there), 0.5f);
        EXPECT_LT(ccPointDistance(*rippleAt(moved), there), 0.5f);
        for (std::size_t n = 0; n < moved; ++n) {
            EXPECT_LT(ccPointDistance(*guide->fingerTap(n), others[n]), 0.5f);
        }
        // Set again: the place it answers is the latest.
        const CGPoint again = CGPointMake(there.x - 90, there.y + 20);
        ASSERT_TRUE(guide->setFingerTap(moved, again));
        EXPECT_LT(ccPointDistance(*guide->fingerTap(moved), again), 0.5f);
        start(CCScene::node());
    }
}
