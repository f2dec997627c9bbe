// The stretchable-sprite initialisers of CCSprite (they live in the common library).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "HeadlessGL.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"

namespace {

// 21 × 21: the corners red (top left), green (top right), blue (bottom left), white (bottom right), the
// middle column and row (index 10) black, with a yellow centre pixel.
std::vector<uint8_t> ninePart() {
    // Four bytes a pixel, rows from the top without padding: the centre pixel (10, 10) starts at
    // byte (10 * 21 + 10) * 4 = 880.
    std::vector<uint8_t> px(21 * 21 * 4, 255);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            uint8_t* p = &px[(y * 21 + x) * 4];
            uint8_t r = 0, g = 0, b = 0;
            // The centre is tested before the middle column and row. It lies on both, so in the
            // other order it would come out black.
            if (x == 10 && y == 10) r = g = 255;
            else if (x == 10 || y == 10) r = g = b = 0;
            else if (y < 10) (x < 10 ? r : g) = 255;
            else if (x < 10) b = 255;
            else r = g = b = 255;
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return px;
}

class StretchableSprite : public ::testing::Test {
protected:
    // The GL context comes first, since shaders and textures can be created only while a context
    // is current. The scale is set to 1 so that points and pixels are the same number in the tests
    // that do not change it.
    void SetUp() override {
        gl = obeltest::headlessGL(100, 40);
        ASSERT_TRUE(gl);
        CCDirector::sharedDirector();
        CCShaderCache::sharedShaderCache();
        oldScale = ccContentScale;
        ccContentScale = 1;
        image.image = platform::RasterImage::fromRGBA(21, 21, ninePart());
        ASSERT_NE(image.image, nullptr);
        // Caps of 10 leave column 10 and row 10 as the part that stretches, and 21 - 10 - 1 = 10
        // pixels for the right and bottom parts. All four corners are therefore 10 × 10.
        image.leftCapWidth = 10;
        image.topCapHeight = 10;
    }
    // ccContentScale is global, so a test that raises it to 2 would otherwise change the ones
    // after it.
    void TearDown() override { ccContentScale = oldScale; }
    // Draws the sprite at the lower left of a 100 × 40 view and reads the picture back.
    platform::Image draw(CCSprite* s) {
        // Selects the target explicitly, so the drawing does not depend on which framebuffer
        // earlier work left bound.
        gl->bindDefaultFramebuffer();
        glViewport(0, 0, 100, 40);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        kmMat4 ortho;
        // One unit is one pixel, with y growing upwards from the bottom edge.
        mat4MakeOrthographic(&ortho, 0, 100, 0, 40, -1, 1);
        ccMatrixSelectMode(CC_GL_PROJECTION);
        ccMatrixLoadMatrix(&ortho);
        // The model-view stack stays selected, at identity, for visit(). Otherwise the sprite's
        // own transform would be applied to whatever matrix was left there.
        ccMatrixSelectMode(CC_GL_MODELVIEW);
        ccMatrixLoadIdentity();
        s->setAnchorPoint(CGPointZero);
        s->setPosition(CGPointZero);
        s->visit();
        return platform::Image{100, 40, gl->readPixels()};
    }
    // Rows count from the top of the picture here, while the sprite is placed from the bottom.
    // Alpha is not compared.
    static void expectRGB(const platform::Image& img, int x, int yFromTop, int r, int g, int b, const char* what) {
        const uint8_t* p = img.pixel(x, yFromTop);
        EXPECT_EQ(p[0], r) << what << " at " << x << "," << yFromTop;
        EXPECT_EQ(p[1], g) << what << " at " << x << "," << yFromTop;
        EXPECT_EQ(p[2], b) << what << " at " << x << "," << yFromTop;
    }

    // Declared before image and so destroyed after it.
    std::unique_ptr<platform::GLContext> gl;
    CCStretchableImage image;
    // Starts at 1 because TearDown() runs even when SetUp() stops at its first assertion, before
    // the real value has been saved.
    float oldScale = 1;
};

}  // namespace

TEST_F(StretchableSprite, CornersStayAndTheMiddleStretches) {
    auto s = Ref<CCSprite>::adopt(new CCSprite());
    // The string is the key under which the finished texture is cached, as the last check of this
    // test shows.
    ASSERT_TRUE(s->initWithStretchableImage(image, "nine", CGSizeMake(100, 40)));
    EXPECT_EQ(s->contentSize().width, 100);
    EXPECT_EQ(s->contentSize().height, 40);
    EXPECT_NE(s->shaderProgram(), nullptr);  // the sprite's own initialiser ran
    const platform::Image img = draw(s);
    // 10-pixel corners, copied as they are.
    expectRGB(img, 0, 0, 255, 0, 0, "top-left corner");
    // Pixel 9 is the last one inside the cap; the stretched column begins at 10.
    expectRGB(img, 9, 9, 255, 0, 0, "top-left corner, inner pixel");
    expectRGB(img, 90, 0, 0, 255, 0, "top-right corner");
    expectRGB(img, 99, 9, 0, 255, 0, "top-right corner, last pixel");
    expectRGB(img, 0, 30, 0, 0, 255, "bottom-left corner");
    expectRGB(img, 99, 39, 255, 255, 255, "bottom-right corner");
    // The middle column is 80 wide, the middle row 20 high, the centre yellow.
    expectRGB(img, 10, 0, 0, 0, 0, "middle column starts at 10");
    // The right cap takes the last 10 of the 100 columns, 90 to 99, so the stretched part ends at
    // 89. In the same way the bottom cap starts at row 30 and the middle row ends at 29.
    expectRGB(img, 89, 5, 0, 0, 0, "middle column ends at 89");
    expectRGB(img, 5, 10, 0, 0, 0, "middle row starts at 10");
    expectRGB(img, 5, 29, 0, 0, 0, "middle row ends at 29");
    expectRGB(img, 10, 10, 255, 255, 0, "centre");
    expectRGB(img, 89, 29, 255, 255, 0, "centre, far corner");
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("nine"), s->texture());
}

TEST_F(StretchableSprite, TheFileFormSharesOneTexturePerFileAndSize) {
    const std::string dir = (std::filesystem::path(::testing::TempDir()) / "stretch").string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(platform::writePNG(dir + "/button.png", platform::Image{21, 21, ninePart()}));
    // The cache key, spelled out below, holds the target size with two decimals and the path, but
    // not the caps. So a and b share a texture although their caps are 10.9 and 10, while c, 60
    // wide, gets its own.
    CCSprite* a = CCSprite::spriteWithFile(dir + "/button.png", CGSizeMake(100, 40), 10.9f, 10);
    CCSprite* b = CCSprite::spriteWithFile(dir + "/button.png", CGSizeMake(100, 40), 10, 10);
    CCSprite* c = CCSprite::spriteWithFile(dir + "/button.png", CGSizeMake(60, 40), 10, 10);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_NE(a->texture(), c->texture());
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey("100.00-40.00-" + dir + "/button.png"), nullptr);
    // A file that cannot be found gives a null pointer, not an empty sprite.
    EXPECT_EQ(CCSprite::spriteWithFile(dir + "/none.png", CGSizeMake(10, 10), 1, 1), nullptr);
}

TEST_F(StretchableSprite, BeforeSystemFourTheScaleIsOne) {
    // Both the screen and the picture are at scale 2 throughout, so the system version alone
    // decides the outcome: a 50-point target becomes 50 pixels on 3.1.3 and 50 * 2 = 100 pixels on
    // 4.0.0.
    ccContentScale = 2;
    image.scale = 2;
    platform::DeviceProfile old = platform::currentProfile();
    old.systemVersion = "3.1.3";
    {
        // Kept in its own block so that this profile ends before the next one is put in place.
        platform::ScopedDeviceProfile profile(old);
        auto s = Ref<CCSprite>::adopt(new CCSprite());
        ASSERT_TRUE(s->initWithStretchableImage(image, "old", CGSizeMake(50, 20)));
        EXPECT_EQ(s->texture()->pixelsWide(), 50u);  // not 100
    }
    old.systemVersion = "4.0.0";
    platform::ScopedDeviceProfile profile(old);
    image.leftCapWidth = 5;  // 10 pixels at scale 2
    image.topCapHeight = 5;
    auto s = Ref<CCSprite>::adopt(new CCSprite());
    // Uses a different key from the first sprite, so the texture cached under "old" cannot be
    // handed back for this one.
    ASSERT_TRUE(s->initWithStretchableImage(image, "new", CGSizeMake(50, 20)));
    EXPECT_EQ(s->texture()->contentSizeInPixels().width, 100);
    // The size in points stays as asked: 100 pixels over a scale of 2.
    EXPECT_EQ(s->contentSize().width, 50);
}

TEST_F(StretchableSprite, NarrowTargetsAndBadCapsAreHandled) {
    // Narrower than both caps: no middle, the right column drawn over the left.
    auto narrow = Ref<CCSprite>::adopt(new CCSprite());
    // Two 10-pixel columns in a width of 12 overlap on pixels 2 to 9. The checks below therefore
    // look at the outermost pixels, 0 and 11, which belong to one column each.
    ASSERT_TRUE(narrow->initWithStretchableImage(image, "narrow", CGSizeMake(12, 12)));
    const platform::Image img = draw(narrow);
    // The sprite's top row is the view's row 28.
    expectRGB(img, 11, 28, 0, 255, 0, "the right column's last pixel");
    expectRGB(img, 0, 28, 255, 0, 0, "the left column's first pixel");
    expectRGB(img, 0, 39, 0, 0, 255, "the bottom row's first pixel");

    struct Bad {
        int left, top;
        CGSize size;
    };
    // A cap of 21 is as large as the picture and leaves no pixel to stretch. NaN needs its own
    // case because it compares false with everything, so a plain test for width <= 0 lets it
    // through. The last size is far too large to allocate: 1e9 * 1e9 pixels.
    for (const Bad& bad : {Bad{21, 10, CGSizeMake(50, 50)}, Bad{10, 21, CGSizeMake(50, 50)}, Bad{-1, 10, CGSizeMake(50, 50)},
                           Bad{10, 10, CGSizeMake(0, 50)}, Bad{10, 10, CGSizeMake(-5, 50)},
                           Bad{10, 10, CGSizeMake(NAN, 50)}, Bad{10, 10, CGSizeMake(1e9f, 1e9f)}}) {
        // Works on a copy, so the fixture's picture keeps its good caps for the checks after the
        // loop.
        CCStretchableImage i = image;
        i.leftCapWidth = bad.left;
        i.topCapHeight = bad.top;
        auto s = Ref<CCSprite>::adopt(new CCSprite());
        EXPECT_FALSE(s->initWithStretchableImage(i, "bad", bad.size)) << bad.left << " " << bad.top;
    }
    // A default-made stretchable image holds no picture and must be refused. The two initialisers
    // after it are expected to answer false too, the first of them even though it is given the
    // fixture's valid picture.
    CCStretchableImage none;
    auto s = Ref<CCSprite>::adopt(new CCSprite());
    EXPECT_FALSE(s->initWithStretchableImage(none, "none", CGSizeMake(10, 10)));
    EXPECT_FALSE(s->initWithResizableImage(image));
    EXPECT_FALSE(s->initWithFile("button.png", 1, 1, 1, 1));
}
