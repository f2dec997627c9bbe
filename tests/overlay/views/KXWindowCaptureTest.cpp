/*
 * Captures the window in the middle of a frame and checks that sprites drawn earlier in that frame
 * are in the picture. Three red sprites share one texture, and a last node takes the shot from its
 * own draw, so the capture has to include quads that are still waiting in the batch. The pixels
 * are then read at the sprite centres and at one empty spot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HeadlessView.h"
#include "KXUIImageExtention.h"
#include "KXUtility/UIImage.h"
#include "nodes/CCScene.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCSprite.h"

namespace {

// Captures the window from inside its own drawing, after the sprites before it were only batched.
class CaptureDuringDraw : public CCNode {
public:
    void draw() override { shot = UIImage_KXUIImageExtention::imageFormCurrentWindow(); }
    Ref<UIImage> shot;
};

TEST(KXWindowCapture, ShowsEverySpriteBatchedBeforeIt) {
    HeadlessView view(320, 480);
    ASSERT_TRUE(view);
    std::vector<uint8_t> red(16 * 16 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    auto* tex = new CCTexture2D();
    ASSERT_TRUE(tex->initWithData(red.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16)));
    CCScene* scene = CCScene::node();
    const CGPoint at[3] = {{40, 40}, {160, 240}, {280, 440}};  // GL points, y up
    for (const CGPoint& p : at) {
        CCSprite* s = CCSprite::spriteWithTexture(tex);
        s->setPosition(p);
        scene->addChild(s);
    }
    // The sprites hold the texture from here on. In the same way the scene holds the capture node
    // below, so its pointer stays valid after its release.
    tex->release();
    auto* capture = new CaptureDuringDraw();
    capture->init();
    // Z order 10 draws the capture node after the sprites, which are at 0.
    scene->addChild(capture, 10);
    capture->release();
    view.frame(scene);
    ASSERT_NE(capture->shot.get(), nullptr);
    const platform::RasterImage* img = capture->shot->image();
    ASSERT_EQ(img->width(), 320u);
    ASSERT_EQ(img->height(), 480u);
    EXPECT_FLOAT_EQ(capture->shot->scale(), 1);
    for (const CGPoint& p : at) {
        // The picture is upright: row 0 is the top of the window.
        const uint32_t x = uint32_t(p.x), y = uint32_t(480 - p.y);
        // Four bytes a pixel, 320 pixels a row: the point (40, 40) is in row 440 and starts at
        // byte (440 × 320 + 40) × 4 = 563360.
        const uint8_t* px = img->pixels().data() + (std::size_t(y) * 320 + x) * 4;
        EXPECT_GT(px[0], 200) << p.x << "," << p.y;
        EXPECT_LT(px[1], 40);
    }
    const uint8_t* empty = img->pixels().data() + (std::size_t(100) * 320 + 100) * 4;
    EXPECT_LT(empty[0], 40);
}

}  // namespace
