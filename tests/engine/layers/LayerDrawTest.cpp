#include <gtest/gtest.h>

#include "HeadlessView.h"
#include "nodes/CCLayer.h"
#include "support/ccGlobals.h"

TEST(LayerDraw, HalfTransparentRedOverBlackReadsBackHalfRed) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 128)));
    hv.frame(scene);
    unsigned long before = ccDrawCallCount;
    hv.frame();
    EXPECT_EQ(ccDrawCallCount - before, 1u);
    const uint8_t* p = hv.pixel(16, 16);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
}

TEST(LayerDraw, GradientRunsFromTopColourToBottomColour) {
    HeadlessView hv(32, 64);
    ASSERT_TRUE(hv);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255)));
    hv.frame(scene);
    const uint8_t* top = hv.pixel(16, 0);
    EXPECT_GT(top[0], 240);
    EXPECT_LT(top[2], 15);
    const uint8_t* bottom = hv.pixel(16, 63);
    EXPECT_LT(bottom[0], 15);
    EXPECT_GT(bottom[2], 240);
}

TEST(LayerDraw, SizedLayerCoversOnlyItsRectangle) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    CCScene* scene = CCScene::node();
    CCLayerColor* l = CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 8, 8);
    l->setPosition(ccp(4, 4));  // lower-left corner in GL coordinates
    scene->addChild(l);
    hv.frame(scene);
    EXPECT_EQ(hv.pixel(8, 32 - 8)[1], 255);  // inside (view y counts from the top)
    EXPECT_EQ(hv.pixel(20, 32 - 8)[1], 0);   // right of it
    EXPECT_EQ(hv.pixel(8, 32 - 20)[1], 0);   // above it
}
