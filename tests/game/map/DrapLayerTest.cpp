// The arithmetic of the gesture-driven map layer: the allowed rectangle, the pinch between 1 and 2 that slides
// the position towards the origin when zooming out, and the pan at 0.7 of the translation.
#include <gtest/gtest.h>

#include "MapTestSupport.h"
#include "map/BigMapDrapLayer.h"
#include "math/CGGeometry.h"

namespace {

class DrapLayer : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        layer = BigMapDrapLayer::node();
        ASSERT_NE(layer, nullptr);
    }
    BigMapDrapLayer* layer = nullptr;
};

TEST_F(DrapLayer, StartsAtScale1WithNothingAllowed) {
    EXPECT_EQ(layer->lastScale(), 1);
    EXPECT_EQ(layer->size().width, 0);
    EXPECT_TRUE(CGRectEqualToRect(layer->allowRect(), CGRectZero));
    // Before the first pinch a pan moves nothing.
    layer->handlePanFrom(BigMapDrapLayer::kStateBegan, CGPointZero);
    layer->handlePanFrom(BigMapDrapLayer::kStateChanged, CGPointMake(-10, 10));
    EXPECT_EQ(layer->position().x, 0);
    EXPECT_EQ(layer->position().y, 0);
}

TEST_F(DrapLayer, TheAllowedRectangleIsTheLayersSizeBelowTheOrigin) {
    // The window-sized layer: (0 − 320, 0 − 480, 320, 480).
    CGRect r = layer->rectOfPositionAllow();
    EXPECT_FLOAT_EQ(r.origin.x, -320);
    EXPECT_FLOAT_EQ(r.origin.y, -480);
    EXPECT_FLOAT_EQ(r.size.width, 320);
    EXPECT_FLOAT_EQ(r.size.height, 480);
    layer->setScale(2);
    r = layer->rectOfPositionAllow();
    EXPECT_FLOAT_EQ(r.origin.x, -640);
    EXPECT_FLOAT_EQ(r.size.height, 960);
}

TEST_F(DrapLayer, APinchScalesWithin1And2) {
    struct Row {
        float recognizer, scale;
    };
    layer->handlePinchFrom(BigMapDrapLayer::kStateBegan, 1.5f);
    EXPECT_FLOAT_EQ(layer->scale(), 1.5f);
    EXPECT_FLOAT_EQ(layer->allowRect().origin.x, -320);  // taken before the scale changed
    // Later steps add the recognizer's scale to the scale at the start, less 1.
    for (const Row r : {Row{2.0f, 2.0f}, Row{2.5f, 2.0f}, Row{1.25f, 1.25f}, Row{0.5f, 1.0f}, Row{1.0f, 1.0f}}) {
        layer->handlePinchFrom(BigMapDrapLayer::kStateChanged, r.recognizer);
        EXPECT_FLOAT_EQ(layer->scale(), r.scale) << r.recognizer;
        EXPECT_FLOAT_EQ(layer->lastScale(), 1);
    }
}

TEST_F(DrapLayer, ZoomingOutSlidesThePositionTowardsTheOrigin) {
    layer->setScale(2);
    layer->setPosition(CGPointMake(-200, -300));
    layer->handlePinchFrom(BigMapDrapLayer::kStateBegan, 0.5f);  // 2 − 1 + 0.5 = 1.5: half way back to 1
    EXPECT_FLOAT_EQ(layer->lastScale(), 2);
    EXPECT_FLOAT_EQ(layer->scale(), 1.5f);
    EXPECT_FLOAT_EQ(layer->position().x, -100);
    EXPECT_FLOAT_EQ(layer->position().y, -150);
    // All the way to 1 would put it on the origin, the allowed rectangle's far corner, which is outside it:
    // the position stays.
    layer->handlePinchFrom(BigMapDrapLayer::kStateChanged, 0.0f);
    EXPECT_FLOAT_EQ(layer->scale(), 1);
    EXPECT_FLOAT_EQ(layer->position().x, -100);
    EXPECT_FLOAT_EQ(layer->position().y, -150);
    // Zooming in never moves it.
    layer->handlePinchFrom(BigMapDrapLayer::kStateBegan, 1.5f);
    EXPECT_FLOAT_EQ(layer->position().x, -100);
}

TEST_F(DrapLayer, APanMovesBy07OfTheTranslationInsideTheAllowedRectangle) {
    layer->handlePinchFrom(BigMapDrapLayer::kStateBegan, 1.0f);  // allows (−320 … 0) × (−480 … 0)
    layer->setPosition(CGPointMake(-100, -100));
    layer->handlePanFrom(BigMapDrapLayer::kStateBegan, CGPointMake(5, 5));
    EXPECT_FLOAT_EQ(layer->lastPosition().x, -100);
    // The view's y points down: a translation down moves the layer down.
    layer->handlePanFrom(BigMapDrapLayer::kStateChanged, CGPointMake(-10, 20));
    EXPECT_FLOAT_EQ(layer->position().x, -107);
    EXPECT_FLOAT_EQ(layer->position().y, -114);
    // From the pan's start, not from the last step; outside the rectangle nothing moves.
    layer->handlePanFrom(BigMapDrapLayer::kStateChanged, CGPointMake(-20, 0));
    EXPECT_FLOAT_EQ(layer->position().x, -114);
    EXPECT_FLOAT_EQ(layer->position().y, -100);
    layer->handlePanFrom(BigMapDrapLayer::kStateChanged, CGPointMake(200, 0));  // x 40: outside
    EXPECT_FLOAT_EQ(layer->position().x, -114);
    layer->handlePanFrom(3, CGPointMake(-20, 0));  // an ended recognizer: nothing
    EXPECT_FLOAT_EQ(layer->position().x, -114);
}

}  // namespace
