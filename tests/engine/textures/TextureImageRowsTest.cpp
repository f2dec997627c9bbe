// A decoded image drawn into a texture's bitmap: premultiplied exactly (each colour × alpha ÷ 255, rounded to
// the nearest) for every colour and alpha, opaque images with alpha 255, every byte of the bitmap written
// (nothing relies on a cleared buffer), the part the image does not cover clear, and the same bytes whether
// the bitmap is a buffer of its own or the image's own pixels. A texture made from an image it may use up
// is the texture made from a copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TextureTestSupport.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"

using namespace textest;

namespace {

// Every colour value against every alpha: pixel (c, a) is (c, 255 − c, c ÷ 2, a).
std::vector<uint8_t> everyColourAndAlpha() {
    std::vector<uint8_t> px(256 * 256 * 4);
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) {
            uint8_t* p = &px[(a * 256 + c) * 4];
            p[0] = uint8_t(c);
            p[1] = uint8_t(255 - c);
            p[2] = uint8_t(c / 2);
            p[3] = uint8_t(a);
        }
    return px;
}

uint8_t premultiplied(unsigned colour, unsigned alpha) { return uint8_t((colour * alpha + 127) / 255); }

TEST(TextureImageRows, EveryColourAndAlphaIsPremultipliedRoundedToTheNearest) {
    const std::vector<uint8_t> src = everyColourAndAlpha();
    std::vector<uint8_t> bitmap(src.size(), 0xAB);
    CCTexture2D::drawImageRows(src.data(), 256, 256, bitmap.data(), 256, 256, true, true);
    std::vector<uint8_t> inPlace = src;
    CCTexture2D::drawImageRows(inPlace.data(), 256, 256, inPlace.data(), 256, 256, true, true);
    int wrong = 0;
    for (size_t i = 0; i < src.size(); i += 4) {
        const unsigned a = src[i + 3];
        const uint8_t expected[4] = {premultiplied(src[i], a), premultiplied(src[i + 1], a),
                                     premultiplied(src[i + 2], a), uint8_t(a)};
        for (int k = 0; k < 4; ++k)
            if (bitmap[i + k] != expected[k] && ++wrong <= 5)
                ADD_FAILURE() << "colour " << int(src[i + k]) << " alpha " << a << ": " << int(bitmap[i + k])
                              << " instead of " << int(expected[k]);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(inPlace, bitmap) << "converted where they are, the pixels differ from a copy";
}

TEST(TextureImageRows, AnImageWithoutAlphaBecomesOpaqueWithItsColoursKept) {
    const std::vector<uint8_t> src = everyColourAndAlpha();
    std::vector<uint8_t> bitmap(src.size(), 0xAB);
    CCTexture2D::drawImageRows(src.data(), 256, 256, bitmap.data(), 256, 256, true, false);
    for (size_t i = 0; i < src.size(); i += 4) {
        ASSERT_EQ(bitmap[i], src[i]);
        ASSERT_EQ(bitmap[i + 1], src[i + 1]);
        ASSERT_EQ(bitmap[i + 2], src[i + 2]);
        ASSERT_EQ(bitmap[i + 3], 0xFF);
    }
}

// A 3 × 2 image in a 5 × 4 bitmap (as without support for sizes other than powers of two), in both kinds
// of bitmap: the image at the top left, every other byte cleared although the buffer held something else.
TEST(TextureImageRows, TheBitmapBeyondTheImageIsClearedWhateverItHeld) {
    const std::vector<uint8_t> src = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0,
                                      1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  51};
    std::vector<uint8_t> rgba(5 * 4 * 4, 0xAB);
    CCTexture2D::drawImageRows(src.data(), 3, 2, rgba.data(), 5, 4, true, true);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            for (int k = 0; k < 4; ++k) {
                const uint8_t got = rgba[(y * 5 + x) * 4 + k];
                if (x < 3 && y < 2) {
                    const uint8_t* s = &src[(y * 3 + x) * 4];
                    EXPECT_EQ(got, k == 3 ? s[3] : premultiplied(s[k], s[3])) << x << "," << y << "/" << k;
                } else {
                    EXPECT_EQ(got, 0) << x << "," << y << "/" << k;
                }
            }
    std::vector<uint8_t> alpha(5 * 4, 0xAB);
    CCTexture2D::drawImageRows(src.data(), 3, 2, alpha.data(), 5, 4, false, false);
    EXPECT_EQ(alpha, (std::vector<uint8_t>{255, 128, 0, 0, 0, 255, 255, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

class TextureFromImageUsedUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        const CCTextureDeviceCaps caps = deviceCaps();
        ccSetTextureDeviceCapsOverride(&caps);
    }
    std::unique_ptr<platform::GLContext> gl;
    TextureSettingsGuard guard;
};

std::unique_ptr<platform::RasterImage> gradient(uint32_t w, uint32_t h, bool alpha) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 13);
    return platform::RasterImage::fromRGBA(w, h, std::move(px),
                                           alpha ? platform::ImageAlphaInfo::Last : platform::ImageAlphaInfo::None);
}

// Sizes and formats where the image's pixels can be the bitmap (RGBA8888 at the image's size) and where they
// cannot (rows padded for RGBA4444, a power-of-two texture): the same texture in every case.
TEST_F(TextureFromImageUsedUpTest, GivesTheTextureACopyGives) {
    struct Case {
        uint32_t w, h;
        bool alpha, npot;
        CCTexture2DPixelFormat format;
    };
    const Case cases[] = {{37, 23, true, true, kCCTexture2DPixelFormat_RGBA8888},
                          {37, 23, false, true, kCCTexture2DPixelFormat_RGBA8888},
                          {101, 9, true, true, kCCTexture2DPixelFormat_RGBA4444},
                          {37, 23, true, false, kCCTexture2DPixelFormat_RGBA8888}};
    for (const Case& c : cases) {
        CCTextureDeviceCaps caps = deviceCaps();
        caps.supportsNPOT = c.npot;
        ccSetTextureDeviceCapsOverride(&caps);
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        const auto copied = gradient(c.w, c.h, c.alpha);
        CCTexture2D* fromCopy =
            obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(copied.get(), 3); });
        CCTexture2D* usedUp = obelCreate<CCTexture2D>(
            [&](CCTexture2D* t) { return t->initWithCGImage(gradient(c.w, c.h, c.alpha), 3); });
        ASSERT_TRUE(fromCopy && usedUp);
        const char* what = CCTexture2D::stringForFormat(c.format);
        EXPECT_EQ(usedUp->pixelsWide(), fromCopy->pixelsWide()) << what;
        EXPECT_EQ(usedUp->pixelsHigh(), fromCopy->pixelsHigh()) << what;
        EXPECT_EQ(usedUp->pixelFormat(), fromCopy->pixelFormat()) << what;
        EXPECT_EQ(usedUp->hasPremultipliedAlpha(), c.alpha) << what;
        EXPECT_EQ(usedUp->isOpaque(), fromCopy->isOpaque()) << what;
        EXPECT_EQ(usedUp->resolutionType(), 3);
        const int w = int(fromCopy->pixelsWide()), h = int(fromCopy->pixelsHigh());
        EXPECT_EQ(readTexture(usedUp->name(), w, h), readTexture(fromCopy->name(), w, h)) << what;
    }
    EXPECT_EQ(obelCreate<CCTexture2D>(
                  [](CCTexture2D* t) { return t->initWithCGImage(std::unique_ptr<platform::RasterImage>(), 0); }),
              nullptr);
}

}  // namespace
