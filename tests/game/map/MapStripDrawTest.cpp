// Drawing the map's path strips headless: a band along the path with a checker texture (against a golden
// thumbnail), and sprites batched before and after a strip keeping their places in the drawing order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "map/BigMapLayer_path.h"
#include "nodes/CCLayer.h"
#include "platform/ImageIO.h"
#include "play/Bezier.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"

namespace {

constexpr int kStripThumbDivisor = 4;
constexpr int kStripThumbTolerance = 12;

// A 32 × 32 texture: one colour, or two in squares of 8 pixels.
CCTexture2D* textureOf(ccColor3B a, ccColor3B b) {
    std::vector<uint8_t> px(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const ccColor3B c = ((x / 8) + (y / 8)) % 2 ? b : a;
            uint8_t* p = &px[(y * 32 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CGSizeMake(32, 32));
    });
}

class StripPictures : public scenetest::SceneFixture {
protected:
    // The pixel at a GL point (origin lower left) of the last picture.
    const uint8_t* at(const platform::Image& img, float x, float y) const {
        return img.pixel(static_cast<int>(x), static_cast<int>(windowHeight() - y));
    }
    static bool near(const uint8_t* p, ccColor3B c, int tolerance = 24) {
        return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
    }
    CCSprite* square(CCTexture2D* t, CGPoint centre) {
        CCSprite* s = CCSprite::spriteWithTexture(t);
        s->setScale(40.0f / 32);
        s->setPosition(centre);
        return s;
    }
};

const ccColor3B kGround = {46, 92, 70};
const ccColor3B kInk = {40, 30, 90};
const ccColor3B kSand = {240, 190, 90};

TEST_F(StripPictures, ACheckerStripShowsABandAlongItsPath) {
    // Two segments of an S-shaped path across the window; edge 2 is edge 1 raised by 44 points.
    const std::vector<CGPoint> path = {{0, 0},     {20, 200},  {90, 120},  {130, 320},
                                       {170, 240}, {210, 160}, {260, 330}, {300, 260}};
    CCPointArray* e1 = CCPointArray::arrayWithCapacity(30);
    CCPointArray* e2 = CCPointArray::arrayWithCapacity(30);
    for (const CGPoint& p : path) {
        e1->addControlPoint(p);
        e2->addControlPoint(CGPointMake(p.x, p.y + 44));
    }
    BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(0, e1, e2, false);
    ASSERT_NE(strip, nullptr);
    strip->setStripeTexture(textureOf(kSand, kInk));
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(kGround.r, kGround.g, kGround.b, 255)));
    scene->addChild(strip);
    start(scene);
    const unsigned long before = ccDrawCallCount;
    const platform::Image img = shoot("map_strip_checker.png");
    EXPECT_GE(ccDrawCallCount - before, 2u);

    // Between the edges along the path: both colours of the checker nearby; away from it the ground.
    const double l1 = bezierArcLength(20, 200, 90, 120, 130, 320, 170, 240, 1.0f);
    for (float share = 0.1f; share < 0.95f; share += 0.1f) {
        SCOPED_TRACE(share);
        const CGPoint p = bezierPointAtLength(20, 200, 90, 120, 130, 320, 170, 240, share, static_cast<float>(l1));
        EXPECT_FALSE(near(at(img, p.x, p.y + 22), kGround));
        bool sand = false, ink = false;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const uint8_t* px = at(img, p.x + dx, p.y + 22 + dy);
                sand = sand || near(px, kSand, 40);
                ink = ink || near(px, kInk, 40);
            }
        EXPECT_TRUE(sand && ink);
    }
    EXPECT_TRUE(near(at(img, 160, 30), kGround));
    EXPECT_TRUE(near(at(img, 160, 450), kGround));
    EXPECT_TRUE(near(at(img, 10, 222), kGround));  // before the first sample

    const platform::Image small = platform::boxThumbnail(img, kStripThumbDivisor);
    ASSERT_EQ(small.width, 320 / kStripThumbDivisor);
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(small, std::string(OBEL_TEST_DATA_DIR) + "/map_strip_checker.png",
                                        kStripThumbTolerance, &message))
        << message;
}

TEST_F(StripPictures, SpritesBatchedBeforeAndAfterAStripKeepTheirPlaces) {
    const ccColor3B red = {220, 40, 40}, green = {40, 200, 60}, blue = {40, 70, 230};
    CCTexture2D* redTexture = textureOf(red, red);
    CCTexture2D* blueTexture = textureOf(blue, blue);
    // A straight band from x 60 to 260 between y 230 and 270.
    BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(
        0, mapparts::edgeOf({{0, 0}, {50, 230}, {120, 230}, {190, 230}, {270, 230}}),
        mapparts::edgeOf({{0, 0}, {50, 270}, {120, 270}, {190, 270}, {270, 270}}), false);
    strip->setStripeTexture(textureOf(green, green));
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255)), -1);
    // Two red squares (one batch) under the band, the band, two blue squares (one batch) over it.
    scene->addChild(square(redTexture, CGPointMake(100, 240)), 0);
    scene->addChild(square(redTexture, CGPointMake(150, 215)), 0);
    scene->addChild(strip, 1);
    scene->addChild(square(blueTexture, CGPointMake(220, 250)), 2);
    scene->addChild(square(blueTexture, CGPointMake(240, 290)), 2);
    start(scene);
    unsigned long before = ccDrawCallCount;
    const platform::Image img = shoot("map_strip_order.png");
    const unsigned long withStrip = ccDrawCallCount - before;

    EXPECT_TRUE(near(at(img, 100, 250), green));  // red under the band
    EXPECT_TRUE(near(at(img, 100, 224), red));    // red below the band
    EXPECT_TRUE(near(at(img, 150, 240), green));  // the second red square under the band
    EXPECT_TRUE(near(at(img, 160, 260), green));  // the band alone
    EXPECT_TRUE(near(at(img, 220, 250), blue));   // blue over the band
    EXPECT_TRUE(near(at(img, 240, 280), blue));   // the second blue square
    EXPECT_TRUE(near(at(img, 30, 400), ccc3(0, 0, 0)));

    // The band is one draw call of its own; the squares stay two batches around it.
    strip->setVisible(false);
    before = ccDrawCallCount;
    view->frame();
    EXPECT_EQ(withStrip - (ccDrawCallCount - before), 1u);
}

TEST_F(StripPictures, AStripWithoutAPictureDrawsNothing) {
    BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(
        0, mapparts::edgeOf({{0, 0}, {50, 230}, {120, 230}, {190, 230}, {270, 230}}),
        mapparts::edgeOf({{0, 0}, {50, 270}, {120, 270}, {190, 270}, {270, 270}}), false);
    strip->setStripeTexture(nullptr);
    EXPECT_EQ(strip->texture(), nullptr);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255)), -1);
    scene->addChild(strip);
    start(scene);
    const platform::Image img = shoot("map_strip_none.png");
    EXPECT_TRUE(near(at(img, 160, 250), ccc3(0, 0, 0)));
}

}  // namespace
