// Figures of particular transitions: the tile grids for the window's shape, the page turn's grid, the
// turning directions of the flips, the fade through a colour that peaks halfway.
#include <gtest/gtest.h>

#include "TransitionsTestSupport.h"
#include "effects/CCGrid.h"
#include "nodes/CCCamera.h"

using namespace transitionstest;

namespace {

class TransitionFigureTest : public TransitionViewTest {
protected:
    void SetUp() override {
        TransitionViewTest::SetUp();
        {
            AutoreleasePool p;
            outgoing = RecordingScene::make("A", nullptr, ccc4(0, 0, 255, 255));
            incoming = RecordingScene::make("B", nullptr, ccc4(0, 255, 0, 255));
            keepIn = incoming;
            keepOut = outgoing;
            director->runWithScene(outgoing);
        }
        frame();
    }
    void TearDown() override {
        director->end();
        TransitionViewTest::TearDown();
    }
    CCTransitionScene* start(const Maker& make, float d) {
        AutoreleasePool p;
        CCTransitionScene* t = make(d, incoming);
        director->replaceScene(t);
        return t;
    }
    static float eyeX(CCScene* s) {
        float x, y, z;
        s->camera()->eyeX(&x, &y, &z);
        return x;
    }
    RecordingScene* outgoing = nullptr;
    RecordingScene* incoming = nullptr;
    Ref<CCScene> keepIn, keepOut;
};

CGSize gridSizeOf(CCNode* n) {
    auto* g = dynamic_cast<CCGridBase*>(n->grid());
    return g ? g->gridSize() : CGSize();
}

}  // namespace

TEST_F(TransitionFigureTest, TileTransitionsUseTwelveRowsAndTheWindowsAspect) {
    // 48 × 32 has the aspect of 480 × 320: 18 × 12 tiles on the outgoing scene.
    for (const char* name : {"TurnOffTiles", "FadeTR", "FadeBL", "FadeUp", "FadeDown"}) {
        SCOPED_TRACE(name);
        for (const auto& [n, make] : allTransitions())
            if (n == name) start(make, 0.3f);
        frame();
        frame();
        EXPECT_EQ(gridSizeOf(outgoing), CGSize(18, 12));
        EXPECT_NE(dynamic_cast<CCTiledGrid3D*>(outgoing->grid()), nullptr);
        while (director->runningScene() != incoming) frame();
        EXPECT_FALSE(dynamic_cast<CCGridBase*>(outgoing->grid())->active());  // stopped after finish
        std::swap(outgoing, incoming);
        incoming->setGrid(nullptr);
    }
}

TEST_F(TransitionFigureTest, SplitTransitionsCarryTheGridThemselves) {
    CCTransitionScene* t = start([](float d, CCScene* s) { return CCTransitionSplitRows::transitionWithDuration(d, s); }, 0.4f);
    frame();
    frame();
    EXPECT_EQ(gridSizeOf(t), CGSize(1, 3));
    EXPECT_EQ(outgoing->grid(), nullptr);
    EXPECT_FALSE(incoming->isVisible());  // hidden until the scenes swap halfway
}

TEST_F(TransitionFigureTest, PageTurnGridOnAWideWindow) {
    start([](float d, CCScene* s) { return CCTransitionPageTurn::transitionWithDuration(d, s, false); }, 0.3f);
    frame();
    frame();
    EXPECT_EQ(gridSizeOf(outgoing), CGSize(16, 12));
    EXPECT_EQ(incoming->grid(), nullptr);
}

TEST(TransitionPageTurnShapeTest, TallAndSquareWindowsTurnTwelveBySixteen) {
    for (CGSize window : {CGSize(32, 48), CGSize(40, 40)}) {
        SCOPED_TRACE(window.width);
        HeadlessView view(window.width, window.height);
        ASSERT_TRUE(view);
        auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        Ref<CCScene> a, b;
        {
            AutoreleasePool p;
            a = CCScene::node();
            b = CCScene::node();
            director->runWithScene(a);
            director->mainLoop(1);
            auto* turn = CCTransitionPageTurn::transitionWithDuration(0.3f, b, true);
            EXPECT_TRUE(turn->isInSceneOnTop());  // backwards: the incoming scene on top
            director->replaceScene(turn);
            director->mainLoop(1.05);
            director->mainLoop(1.1);
        }
        auto* g = dynamic_cast<CCGridBase*>(b->grid());  // backwards: the grid is on the incoming scene
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->gridSize(), CGSize(12, 16));
        EXPECT_TRUE(b->isVisible());
        director->end();
    }
}

TEST_F(TransitionFigureTest, FlipTurningDirections) {
    struct Case {
        const char* what;
        Maker make;
        float outEyeSign;  // the out scene's eye x when it has turned edge-on
        float inEyeSign;   // the in scene's eye x when it is shown, edge-on
    };
    const Case cases[] = {
        {"flipX orientation 0: out 0 → -90, in 90 → 0", oriented<CCTransitionFlipX>(0), -1, 1},
        {"flipX orientation 1: out 0 → 90, in 270 → 360", oriented<CCTransitionFlipX>(1), 1, -1},
        {"zoom flipX orientation 1", oriented<CCTransitionZoomFlipX>(1), 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.make, 0.4f);
        float outEye = 0, inEye = 0;
        bool inShown = false;
        for (int i = 0; i < 100 && director->runningScene() != incoming; ++i) {
            frame(0.02);
            // Until the hand-over resets both cameras.
            if (outgoing->isVisible() && !incoming->isVisible()) outEye = eyeX(outgoing);
            if (!inShown && incoming->isVisible() && !outgoing->isVisible()) {
                inShown = true;
                inEye = eyeX(incoming);
            }
        }
        EXPECT_TRUE(inShown);
        EXPECT_GT(outEye * c.outEyeSign, 0.9f * CCCamera::getZEye());
        EXPECT_GT(inEye * c.inEyeSign, 0.9f * CCCamera::getZEye());
        std::swap(outgoing, incoming);
    }
}

TEST_F(TransitionFigureTest, FadeThroughRedPeaksHalfway) {
    CCTransitionScene* t =
        start([](float d, CCScene* s) { return CCTransitionFade::transitionWithDuration(d, s, ccc3(255, 0, 0)); }, 1.0f);
    frame(0.05);  // the transition enters; its fade starts at progress 0
    auto* layer = dynamic_cast<CCLayerColor*>(t->getChildByTag(kSceneFade));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->color(), ccc3(255, 0, 0));
    float elapsed = 0, peakAt = -1;
    int peak = -1;
    bool sawRed = false;
    while (director->runningScene() != incoming && elapsed < 2) {
        frame(0.05);
        elapsed += 0.05f;
        if (director->runningScene() != t) break;
        const int opacity = layer->opacity();
        if (opacity > peak) {
            peak = opacity;
            peakAt = elapsed;
        }
        const auto img = shot();
        const uint8_t* p = img.pixel(24, 16);
        if (p[0] > 235 && p[1] < 20 && p[2] < 20) sawRed = true;
        // Before the peak the outgoing (blue) scene is under the red, after it the incoming (green).
        if (elapsed < 0.45f) {
            EXPECT_TRUE(outgoing->isVisible() && !incoming->isVisible());
        }
        if (elapsed > 0.55f && elapsed < 0.95f) {
            EXPECT_TRUE(incoming->isVisible() && !outgoing->isVisible());
        }
    }
    // The frame that crosses halfway ends the fade-in and starts the fade-out by a step.
    EXPECT_GE(peak, 245);
    EXPECT_NEAR(peakAt, 0.5f, 0.051f);
    EXPECT_TRUE(sawRed);
}

TEST_F(TransitionFigureTest, PlainFadeIsBlack) {
    CCTransitionFade* black = CCTransitionFade::transitionWithDuration(1, incoming);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->color(), ccc4(0, 0, 0, 0));
    CCTransitionFade* red = CCTransitionFade::transitionWithDuration(1, incoming, ccc3(255, 0, 0));
    EXPECT_EQ(red->color(), ccc4(255, 0, 0, 0));
}

TEST_F(TransitionFigureTest, ProgressPictureStandsInForTheOutgoingScene) {
    CCTransitionScene* t = start(
        [](float d, CCScene* s) { return CCTransitionProgressHorizontal::transitionWithDuration(d, s); }, 0.4f);
    frame();
    EXPECT_FALSE(outgoing->isVisible());  // its picture is wiped, the real scene hidden
    ASSERT_NE(t->getChildByTag(kCCSceneRadial), nullptr);
    EXPECT_EQ(t->getChildByTag(kCCSceneRadial)->zOrder(), 2);
    // In-out keeps both real scenes and grows the incoming picture.
    while (director->runningScene() != incoming) frame();
    std::swap(outgoing, incoming);
    start([](float d, CCScene* s) { return CCTransitionProgressInOut::transitionWithDuration(d, s); }, 0.4f);
    frame();
    EXPECT_TRUE(outgoing->isVisible());
    EXPECT_TRUE(incoming->isVisible());
}

TEST_F(TransitionFigureTest, CrossFadePicturesCoverTheWindow) {
    start([](float d, CCScene* s) { return CCTransitionCrossFade::transitionWithDuration(d, s); }, 1.0f);
    frame(0.05);
    // The out picture (blue) over the in picture (green, added): the whole window, corners included.
    const platform::Image first = shot();
    for (auto [x, y] : {std::pair{1, 1}, {46, 1}, {24, 16}, {1, 30}, {46, 30}}) {
        const uint8_t* p = first.pixel(x, y);
        EXPECT_LT(p[0], 10) << x << "," << y;
        EXPECT_GT(p[2], 245) << x << "," << y;
    }
    for (int i = 0; i < 10; ++i) frame(0.05);  // about halfway: both colours show everywhere
    const platform::Image half = shot();
    const uint8_t* centre = half.pixel(24, 16);
    EXPECT_GT(centre[1], 50);
    EXPECT_GT(centre[2], 50);
    for (auto [x, y] : {std::pair{1, 1}, {46, 30}, {46, 1}, {1, 30}})
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(half.pixel(x, y)[c], centre[c], 2) << x << "," << y;
}
