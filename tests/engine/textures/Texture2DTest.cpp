/*
 * Creates CCTexture2D objects from raw pixels, decoded images, PVR files and text in a headless GL
 * context, then compares their reported sizes, formats and flags, and often the texels read back,
 * with worked-out values. Two inputs steer an upload besides the picture itself: the device
 * capabilities, which the fixture overrides before each test, and the class-wide default alpha
 * format. Both stay in force for later uploads until they are set again, so the order of these
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "TextureTestSupport.h"
#include "labels/CCFontDefinition.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "support/NSException.h"

using namespace textest;

namespace {

// Members are destroyed in reverse order, so guard goes while the GL context still exists. A
// failed assertion in SetUp keeps the test body from running, so the tests need not check gl
// themselves.
class Texture2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        const CCTextureDeviceCaps caps = deviceCaps();
        ccSetTextureDeviceCapsOverride(&caps);
    }
    // A null image is passed on as it is, which the test for missing images relies on. When the
    // init call fails the result is null.
    CCTexture2D* fromImage(const platform::RasterImage* img, int resolution = 0) {
        return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(img, resolution); });
    }
    std::unique_ptr<platform::GLContext> gl;
    TextureSettingsGuard guard;
};

// The channels are given before any multiplication by alpha. With alpha false the image still has
// 4 bytes a pixel, but it is marked as having no alpha channel, which changes the format chosen
// for its texture and whether that counts as opaque.
std::unique_ptr<platform::RasterImage> solidImage(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                                                  bool alpha = true) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a;
    }
    return platform::RasterImage::fromRGBA(w, h, std::move(px),
                                           alpha ? platform::ImageAlphaInfo::Last : platform::ImageAlphaInfo::None);
}

}  // namespace

// GL takes each row to start at a multiple of the unpack alignment, so the value must divide the
// row length: RGB888 at width 2 has rows of 6 bytes and gets 2. Sides that are not powers of two
// can lower it further: RGB565 at 30 × 20 has rows of 60 bytes and still gets 1, while RGBA8888 of
// that size keeps 4.
TEST_F(Texture2DTest, UnpackAlignmentDividesTheRow) {
    struct Case { CCTexture2DPixelFormat format; unsigned w, h; int alignment; };
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGBA8888, 30, 20, 4},
        {kCCTexture2DPixelFormat_RGB565, 30, 20, 1},
        {kCCTexture2DPixelFormat_RGB565, 32, 16, 4},
        // Power-of-two images whose rows are not a multiple of 4 bytes: 4 would read past the data.
        {kCCTexture2DPixelFormat_A8, 2, 8, 2},
        {kCCTexture2DPixelFormat_A8, 1, 4, 1},
        {kCCTexture2DPixelFormat_RGB565, 1, 8, 2},
        {kCCTexture2DPixelFormat_RGB888, 2, 2, 2},
        {kCCTexture2DPixelFormat_RGB888, 4, 4, 4},
        {kCCTexture2DPixelFormat_AI88, 16, 16, 4},
    };
    for (const auto& c : cases) {
        // Four bytes a pixel are enough for the widest of these formats, so one buffer size serves
        // all the cases.
        std::vector<uint8_t> data(size_t(c.w) * c.h * 4, 0x55);
        CCTexture2D* t = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(data.data(), c.format, c.w, c.h, CGSizeMake(float(c.w), float(c.h)));
        });
        ASSERT_NE(t, nullptr);
        GLint alignment = 0;
        // The alignment is state of the context, not of the texture. It has to be read before
        // another upload changes it.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment) << CCTexture2D::stringForFormat(c.format) << " " << c.w << "x" << c.h;
        EXPECT_EQ(CCTexture2D::unpackAlignmentFor(c.format, c.w, c.h), c.alignment);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_FALSE(t->hasPremultipliedAlpha());
        EXPECT_EQ(t->resolutionType(), 0);
    }
}

// These raise an exception and do not return nil. I8 is among them although a PVR file may hold
// it, and the last value is a bare number cast to the enum.
TEST_F(Texture2DTest, DataFormatsThatCannotBeUploadedRaise) {
    uint8_t data[64] = {};
    for (CCTexture2DPixelFormat f : {kCCTexture2DPixelFormat_I8, kCCTexture2DPixelFormat_PVRTC4,
                                     kCCTexture2DPixelFormat_PVRTC2, static_cast<CCTexture2DPixelFormat>(12)}) {
        // The texture gets its owner before the init call, because that call leaves by an
        // exception.
        Ref<CCTexture2D> t = Ref<CCTexture2D>::adopt(new CCTexture2D());
        EXPECT_THROW(t->initWithData(data, f, 4, 4, CGSizeMake(4, 4)), NSException) << f;
    }
}

// The device capabilities allow sides that are not powers of two, and a row of 100 × 4 = 400 bytes
// needs no padding. So the texture is exactly 100 × 60 and both coordinates end at 1.
TEST_F(Texture2DTest, ImageWithAlphaIsPremultipliedAtItsOwnSize) {
    auto img = solidImage(100, 60, 200, 100, 50, 128);
    CCTexture2D* t = fromImage(img.get(), 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 100u);
    EXPECT_EQ(t->pixelsHigh(), 60u);
    EXPECT_FLOAT_EQ(t->maxS(), 1.f);
    EXPECT_FLOAT_EQ(t->maxT(), 1.f);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(t->resolutionType(), 2);
    EXPECT_EQ(t->contentSizeInPixels(), CGSizeMake(100, 60));
    auto px = readTexture(t->name(), 100, 60);
    EXPECT_NEAR(px[0], 100, 1);  // 200 × 128 / 255
    // 100 × 128 / 255 = 50.2 and 50 × 128 / 255 = 25.1.
    EXPECT_NEAR(px[1], 50, 1);
    EXPECT_NEAR(px[2], 25, 1);
    EXPECT_EQ(px[3], 128);
}

// Premultiplied channels are rounded to the nearest value, not cut down: 200 × 127 / 255 = 99.6 gives 100,
// 254 × 127 / 255 = 126.5 gives 127, 1 × 127 / 255 = 0.498 gives 0.
TEST_F(Texture2DTest, PremultipliedChannelsAreRounded) {
    auto img = solidImage(4, 4, 200, 1, 254, 127);
    CCTexture2D* t = fromImage(img.get());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    auto px = readTexture(t->name(), 4, 4);
    EXPECT_EQ(px[0], 100);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 127);
    EXPECT_EQ(px[3], 127);
    auto opaque = solidImage(4, 4, 200, 1, 254, 255);  // alpha 255 keeps every value
    px = readTexture(fromImage(opaque.get())->name(), 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{200, 1, 254, 255}));
}

// The picture makes a full round trip: encoded as PNG with plain alpha, decoded from a file,
// uploaded and read back.
TEST_F(Texture2DTest, PremultipliedPngFixtureDecodesAndUploadsInPlace) {
    // 3 × 2 PNG: top row red, half-transparent green, clear; bottom row opaque white, blue at 64, black.
    const std::vector<uint8_t> src = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0,
                                      255, 255, 255, 255, 0, 0, 255, 64, 0, 0, 0, 255};
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::RasterImage::encodePNG(3, 2, src.data(), png));
    const std::string path = writeTemp("premul_fixture.png", png);
    auto img = platform::RasterImage::fromFile(path);
    ASSERT_NE(img, nullptr);
    CCTexture2D* t = fromImage(img.get());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->pixelsWide(), 3u);
    auto px = readTexture(t->name(), 3, 2);
    // The rows come back in the order of the picture, top row first. Green 255 at alpha 128
    // becomes 128 and blue 255 at alpha 64 becomes 64; pixels with alpha 255 or 0 keep their
    // values. The comparison allows a difference of one.
    const uint8_t expected[] = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0,
                                255, 255, 255, 255, 0, 0, 64, 64, 0, 0, 0, 255};
    for (size_t i = 0; i < sizeof expected; ++i) EXPECT_NEAR(px[i], expected[i], 1) << "byte " << i;
}

// The default alpha format is only a starting point. An image with alpha takes it, an opaque image
// turns RGBA4444 into RGB565 but leaves RGBA8888 alone, and an alpha-only image ignores it. The
// default set here stays in force until it is changed further down.
TEST_F(Texture2DTest, FormatChoiceAndRowPadding) {
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    auto a100 = solidImage(100, 10, 255, 255, 255, 255);
    auto a101 = solidImage(101, 10, 255, 255, 255, 255);
    CCTexture2D* t100 = fromImage(a100.get());
    CCTexture2D* t101 = fromImage(a101.get());
    ASSERT_TRUE(t100 && t101);
    EXPECT_EQ(t100->pixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(t100->pixelsWide(), 100u);  // 200 bytes: a multiple of 4
    // 101 pixels of 2 bytes make a row of 202 bytes. The next multiple of 4 is 204, which is 102
    // pixels, so maxS stops short of the added column.
    EXPECT_EQ(t101->pixelsWide(), 102u);
    EXPECT_FLOAT_EQ(t101->maxS(), 101.f / 102.f);

    auto opaque = solidImage(20, 10, 255, 0, 0, 255, false);
    CCTexture2D* t565 = fromImage(opaque.get());
    ASSERT_NE(t565, nullptr);
    EXPECT_EQ(t565->pixelFormat(), kCCTexture2DPixelFormat_RGB565);
    EXPECT_FALSE(t565->hasPremultipliedAlpha());
    // The 20 pixels make a row of 40 bytes, so nothing is added. RGB565 stores no alpha, and GL
    // reads it back as 255.
    auto px = readTexture(t565->name(), 20, 10);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 255);

    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    CCTexture2D* t8888 = fromImage(opaque.get());
    EXPECT_EQ(t8888->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(readTexture(t8888->name(), 20, 10)[3], 255);  // opaque images keep an opaque alpha byte

    // Before OS 5 rows are not padded.
    const CCTextureDeviceCaps os4 = deviceCaps(0x04030000);
    ccSetTextureDeviceCapsOverride(&os4);
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    // The same image as above, with the same default format, keeps its row of 202 bytes.
    EXPECT_EQ(fromImage(a101.get())->pixelsWide(), 101u);

    // An alpha-only image becomes A8 (padded to 4 bytes a row on later systems).
    const CCTextureDeviceCaps os6 = deviceCaps();
    ccSetTextureDeviceCapsOverride(&os6);
    // RGBA4444 is still the default here, yet the mask becomes A8. Its row of 5 bytes grows to 8,
    // and at one byte a pixel that is a width of 8. There is no colour to multiply, so the
    // premultiplied flag stays off.
    auto mask = platform::RasterImage::alphaMask(5, 2, std::vector<uint8_t>(10, 200));
    CCTexture2D* a8 = fromImage(mask.get());
    ASSERT_NE(a8, nullptr);
    EXPECT_EQ(a8->pixelFormat(), kCCTexture2DPixelFormat_A8);
    EXPECT_EQ(a8->pixelsWide(), 8u);
    EXPECT_FALSE(a8->hasPremultipliedAlpha());
}

// Each side grows on its own to the next power of two, 100 to 128 and 60 to 64. The coordinates
// shrink to match, so that drawing takes the image and not the clear margin.
TEST_F(Texture2DTest, PowerOfTwoSizesWithoutNPOTSupport) {
    CCTextureDeviceCaps caps = deviceCaps();
    caps.supportsNPOT = false;
    ccSetTextureDeviceCapsOverride(&caps);
    auto img = solidImage(100, 60, 1, 2, 3, 255);
    CCTexture2D* t = fromImage(img.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 128u);
    EXPECT_EQ(t->pixelsHigh(), 64u);
    EXPECT_FLOAT_EQ(t->maxS(), 100.f / 128.f);
    EXPECT_FLOAT_EQ(t->maxT(), 60.f / 64.f);
    // The image sits in the top rows: texel (0, 63) in the last row is cleared.
    auto px = readTexture(t->name(), 128, 64);
    // Texels are read back with 4 bytes each, so the alpha of (x, y) is at (y × 128 + x) × 4 + 3.
    // The first check lies inside the image, the second below its 60 rows and the third to the
    // right of its 100 columns.
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[(63 * 128 + 0) * 4 + 3], 0);
    EXPECT_EQ(px[(0 * 128 + 110) * 4 + 3], 0);
}

// With a limit of 64 each side is checked separately: 65 is refused as a width and as a height,
// and 64 itself is accepted.
TEST_F(Texture2DTest, TooLargeOrMissingImagesGiveNil) {
    const CCTextureDeviceCaps small = deviceCaps(0x06010000, 64);
    ccSetTextureDeviceCapsOverride(&small);
    auto wide = solidImage(65, 10, 0, 0, 0, 255);
    auto tall = solidImage(10, 65, 0, 0, 0, 255);
    auto fits = solidImage(64, 64, 0, 0, 0, 255);
    EXPECT_EQ(fromImage(wide.get()), nullptr);
    EXPECT_EQ(fromImage(tall.get()), nullptr);
    EXPECT_NE(fromImage(fits.get()), nullptr);
    EXPECT_EQ(fromImage(nullptr), nullptr);
}

TEST_F(Texture2DTest, SixteenBitConversionsKeepTheTopBits) {
    struct Case { CCTexture2DPixelFormat format; uint8_t r, g, b, a; uint8_t er, eg, eb, ea; };
    // Expected texels: GL expands n-bit channels by replicating the top bits.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGB5A1, 255, 255, 255, 127, 0, 0, 0, 0},        // alpha below 128: all zero
        {kCCTexture2DPixelFormat_RGB5A1, 255, 0, 0, 128, 132, 0, 0, 255},        // 128 premultiplied → 5 bits 16
        {kCCTexture2DPixelFormat_RGBA4444, 255, 128, 0, 255, 255, 136, 0, 255},  // 128 >> 4 = 8 → 0x88
        {kCCTexture2DPixelFormat_RGB888, 10, 20, 30, 255, 10, 20, 30, 255},
    };
    // The second case in full: 255 at alpha 128 premultiplies to 128, 128 >> 3 = 16 in 5 bits, and
    // GL expands that to (16 << 3) | (16 >> 2) = 132. The single alpha bit is set from 128 upwards
    // and reads back as 255. In the first case alpha 127 clears the colour bits too.
    for (const auto& c : cases) {
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        auto img = solidImage(4, 4, c.r, c.g, c.b, c.a);
        CCTexture2D* t = fromImage(img.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelFormat(), c.format);
        auto px = readTexture(t->name(), 4, 4);
        EXPECT_EQ(px[0], c.er) << t->stringForFormat();
        EXPECT_EQ(px[1], c.eg) << t->stringForFormat();
        EXPECT_EQ(px[2], c.eb) << t->stringForFormat();
        EXPECT_EQ(px[3], c.ea) << t->stringForFormat();
    }
    // AI88 can hold text textures but is no target for an image with colour and alpha, so the init
    // call raises.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_AI88);
    auto img = solidImage(4, 4, 1, 1, 1, 1);
    Ref<CCTexture2D> t = Ref<CCTexture2D>::adopt(new CCTexture2D());
    // The text of the reason is compared, which EXPECT_THROW cannot do. Returning normally must be
    // reported as a failure by hand.
    try {
        t->initWithCGImage(img.get(), 0);
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "Invalid pixel format");
    }
    // A compressed default format is refused the same way, without the padding step dividing by zero.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_PVRTC4);
    Ref<CCTexture2D> t2 = Ref<CCTexture2D>::adopt(new CCTexture2D());
    EXPECT_THROW(t2->initWithCGImage(img.get(), 0), NSException);
}

TEST_F(Texture2DTest, FormatTablesAndDescription) {
    // The table gives 32 for RGB888, although its uploaded rows take 3 bytes a pixel, as the
    // alignment cases show. Row lengths for that format cannot be taken from here.
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_RGB888), 32u);
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_PVRTC2), 2u);
    // An unknown format gives all bits set and not zero, so a caller has to test for that value
    // before calculating with it.
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(static_cast<CCTexture2DPixelFormat>(10)), 0xFFFFFFFFu);
    EXPECT_STREQ(CCTexture2D::stringForFormat(kCCTexture2DPixelFormat_AI88), "AI88");
    EXPECT_STREQ(CCTexture2D::stringForFormat(kCCTexture2DPixelFormat_PVRTC4), "PVRTC4");
    EXPECT_EQ(CCTexture2D::stringForFormat(static_cast<CCTexture2DPixelFormat>(10)), nullptr);
    // Numbers below the first format must be caught as well as those beyond the last.
    EXPECT_EQ(CCTexture2D::stringForFormat(static_cast<CCTexture2DPixelFormat>(-1)), nullptr);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);

    // A width of 30 has rows of 120 bytes, so no column is added and both coordinates print as
    // 1.00.
    auto img = solidImage(30, 20, 1, 2, 3, 255);
    CCTexture2D* t = fromImage(img.get());
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "<CCTexture2D = %p | Name = %u | Dimensions = 30x20 | Pixel format = RGBA8888 | Coordinates = (1.00, 1.00)>",
                  static_cast<void*>(t), t->name());
    EXPECT_EQ(t->description(), expected);
    EXPECT_EQ(t->bitsPerPixelForFormat(), 32u);
}

// The filter that the alias and anti-alias calls choose depends on whether the texture has mipmaps
// at that moment, so the same call is made before and after generateMipmap().
TEST_F(Texture2DTest, TexParametersAndMipmaps) {
    auto img = solidImage(32, 32, 9, 9, 9, 255);
    CCTexture2D* t = fromImage(img.get());
    ASSERT_NE(t, nullptr);
    // GL answers for the bound texture, so each query binds this one first.
    auto minFilter = [&] {
        GLint v = 0;
        glBindTexture(GL_TEXTURE_2D, t->name());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        return v;
    };
    EXPECT_EQ(minFilter(), GL_LINEAR);
    t->setAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_NEAREST);
    // From here on the alias call must pick a filter that uses the mipmaps,
    // GL_NEAREST_MIPMAP_NEAREST in place of GL_NEAREST.
    t->generateMipmap();
    EXPECT_TRUE(t->hasMipmaps());
    t->setAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_NEAREST_MIPMAP_NEAREST);
    t->setAntiAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_LINEAR_MIPMAP_NEAREST);
    // The four values are min filter, mag filter, wrap S and wrap T. In GL ES 2 the repeating wrap
    // modes need sides that are powers of two, which 32 × 32 satisfies.
    t->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT});
    GLint wrapT = 0;
    // No bind comes before this query, so it relies on the texture still being the bound one.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter(), GL_NEAREST);
    EXPECT_EQ(wrapT, GL_MIRRORED_REPEAT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Texture2DTest, PvrFileTexturesTakeTheLoadersName) {
    // 8 × 8 × 4 = 256 bytes plus 64 for the 4 × 4 level give two levels, hence the mipmaps
    // expected below. The version 3 file holds 8 × 4 × 4 = 128 bytes, a single level, with the
    // premultiplied flag set.
    const auto v2 = writeTemp("tex2d_v2.pvr", pvrV2(8, 8, 0x12, 256 + 64));
    const auto v3 = writeTemp("tex2d_v3.pvr", pvrV3(8, 4, 0x61626772, 0x08080808, 1, 2, 128));
    auto load = [](const std::string& p) {
        return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithPVRFile(p); });
    };
    CCTexture2D* a = load(v2);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->name(), 0u);
    EXPECT_EQ(a->pixelsWide(), 8u);
    EXPECT_FLOAT_EQ(a->maxS(), 1.f);
    EXPECT_TRUE(a->hasMipmaps());
    EXPECT_FALSE(a->hasPremultipliedAlpha());  // the class-wide setting
    EXPECT_EQ(a->shaderProgram(), nullptr);
    // A version 2 file does not force an answer about premultiplied alpha, so this setting
    // supplies it. The file is loaded again to see the change in a new texture.
    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    EXPECT_TRUE(load(v2)->hasPremultipliedAlpha());
    CCTexture2D* b = load(v3);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->hasPremultipliedAlpha());  // the file's own flag
    EXPECT_FALSE(b->hasMipmaps());
    EXPECT_EQ(b->contentSizeInPixels(), CGSizeMake(8, 4));
    auto px = readTexture(b->name(), 8, 4);  // the GL name outlived the loader
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(load(::testing::TempDir() + "/none.pvr"), nullptr);
}

TEST_F(Texture2DTest, TextTexturesSizesAndFormats) {
    // A nil (empty) string measures 0 × 0 and becomes a 1 × 1 AI88 texture.
    CCTexture2D* empty = obelCreate<CCTexture2D>([](CCTexture2D* t) { return t->initWithString("", "Arial", 20); });
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pixelFormat(), kCCTexture2DPixelFormat_AI88);
    EXPECT_EQ(empty->pixelsWide(), 1u);
    EXPECT_EQ(empty->pixelsHigh(), 1u);
    EXPECT_EQ(empty->contentSizeInPixels(), CGSizeMake(1, 1));

    // A font that cannot be found gives nil; no other font is put in its place.
    EXPECT_EQ(obelCreate<CCTexture2D>([](CCTexture2D* t) { return t->initWithString("x", "No Such Font", 20); }),
              nullptr);

    CCTexture2D* hello = obelCreate<CCTexture2D>([](CCTexture2D* t) { return t->initWithString("Hello", "Arial", 20); });
    ASSERT_NE(hello, nullptr);
    const CGSize cs = hello->contentSizeInPixels();
    // The exact width depends on the installed font, so it is only bounded from below, and maxS is
    // compared with the measured width instead of a fixed number.
    EXPECT_GT(cs.width, 30.f);
    EXPECT_EQ(hello->pixelsWide(), 64u);  // power of two above the measured width
    EXPECT_FLOAT_EQ(hello->maxS(), cs.width / 64.f);

    // With a box the content size is the box itself, 100 × 30, however small the text is. The
    // texture grows to 128 × 32 around it.
    CCTexture2D* boxed = obelCreate<CCTexture2D>([](CCTexture2D* t) {
        return t->initWithString("Hi", "Arial", 20, CGSizeMake(100, 30), kCCTextAlignmentRight,
                                 kCCVerticalTextAlignmentBottom);
    });
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->pixelsWide(), 128u);
    EXPECT_EQ(boxed->pixelsHigh(), 32u);
    EXPECT_EQ(boxed->contentSizeInPixels(), CGSizeMake(100, 30));
}

TEST_F(Texture2DTest, FontDefinitionStrokeAndShadowPadding) {
    // Stroke size, shadow offset and colours are set in each variant, and only the two switches
    // differ. The plain variant thus shows that values of a switched-off effect add no padding,
    // and that a fill colour alone leaves the format at AI88.
    auto def = [](bool stroke, bool shadow) {
        auto* d = obelCreate<CCFontDefinition>([](CCFontDefinition* d) { return d->initWithFontName("Arial", 20); });
        d->enableStroke(stroke);
        d->setStrokeSize(2.3f);
        d->enableShadow(shadow);
        d->setShadowOffset(CGSizeMake(-5.7f, 2.f));
        d->setFontFillColor(ccc3(255, 0, 0));
        d->setStrokeColor(ccc3(0, 0, 255));
        return d;
    };
    auto make = [](CCFontDefinition* d) {
        return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithString("Hello", d); });
    };
    // The padding is added to the size of the plain texture and not rounded up again: a plain
    // width of 64 gives 67 with the stroke and 69 with the shadow too. On each axis the larger of
    // the two pads counts, so the height grows by max(3, 2) = 3.
    CCTexture2D* plain = make(def(false, false));
    CCTexture2D* stroked = make(def(true, false));
    CCTexture2D* shadowed = make(def(true, true));
    ASSERT_TRUE(plain && stroked && shadowed);
    EXPECT_EQ(plain->pixelFormat(), kCCTexture2DPixelFormat_AI88);
    EXPECT_EQ(stroked->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_FALSE(stroked->hasPremultipliedAlpha());
    EXPECT_EQ(stroked->pixelsWide(), plain->pixelsWide() + 3);  // ceil(2.3)
    EXPECT_EQ(stroked->pixelsHigh(), plain->pixelsHigh() + 3);
    EXPECT_EQ(shadowed->pixelsWide(), plain->pixelsWide() + 5);  // |trunc(−5.7)| beats the stroke pad
    EXPECT_EQ(shadowed->pixelsHigh(), plain->pixelsHigh() + 3);
    EXPECT_EQ(stroked->contentSizeInPixels(), CGSizeMake(float(stroked->pixelsWide()), float(stroked->pixelsHigh())));
    // The coloured texture holds the blue outline.
    auto px = readTexture(stroked->name(), int(stroked->pixelsWide()), int(stroked->pixelsHigh()));
    // Where the outline falls depends on the font, so one strongly blue texel with full alpha
    // anywhere is enough.
    bool blue = false;
    for (size_t i = 0; i < px.size(); i += 4) blue |= px[i + 2] > 200 && px[i + 1] < 30 && px[i + 3] == 255;
    EXPECT_TRUE(blue);

    // The box of 100 × 20 overrides the measured size: the texture is 128 × 32 and the content
    // stays 100 × 20.
    CCFontDefinition* boxed = def(false, false);
    boxed->setDimensions(CGSizeMake(100, 20));
    CCTexture2D* b = make(boxed);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pixelsWide(), 128u);
    EXPECT_EQ(b->pixelsHigh(), 32u);
    EXPECT_EQ(b->contentSizeInPixels(), CGSizeMake(100, 20));
}

// Converting a float to an integer type that cannot hold it is undefined in C++, so NaN, infinity
// and values such as 3e9, which is above the largest 32-bit int, must be refused before any
// conversion.
TEST_F(Texture2DTest, FontDefinitionNumbersAreCheckedBeforeTheyBecomePixels) {
    // Comparisons such as < and > with NaN are false. A check that rejects what lies outside a
    // range lets NaN pass, while one that accepts only what lies inside does not.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // set changes one thing in an otherwise valid definition, and made tells whether a texture
    // must still come out of it.
    struct Case {
        const char* what;
        std::function<void(CCFontDefinition*)> set;
        bool made;
    };
    // The accepted rows matter as much as the refused ones: a NaN stroke does no harm while the
    // stroke is off, a negative shadow offset is a valid direction, and alignment numbers outside
    // the enums do not stop the text from being drawn. The first row shows that the unchanged
    // definition works.
    const Case cases[] = {
        {"plain", [](CCFontDefinition*) {}, true},
        {"NaN box", [&](CCFontDefinition* d) { d->setDimensions(CGSizeMake(nan, 20)); }, false},
        {"negative box", [](CCFontDefinition* d) { d->setDimensions(CGSizeMake(-100, 20)); }, false},
        {"huge box", [](CCFontDefinition* d) { d->setDimensions(CGSizeMake(100, 1e30f)); }, false},
        {"box as large as the device takes", [](CCFontDefinition* d) { d->setDimensions(CGSizeMake(4096, 2)); }, true},
        {"box beyond any texture", [](CCFontDefinition* d) { d->setDimensions(CGSizeMake(16385, 2)); }, false},
        {"NaN stroke", [&](CCFontDefinition* d) { d->enableStroke(true); d->setStrokeSize(nan); }, false},
        {"negative stroke", [](CCFontDefinition* d) { d->enableStroke(true); d->setStrokeSize(-4); }, false},
        {"huge stroke", [](CCFontDefinition* d) { d->enableStroke(true); d->setStrokeSize(3e9f); }, false},
        {"NaN stroke, stroke off", [&](CCFontDefinition* d) { d->setStrokeSize(nan); }, true},
        {"NaN shadow offset", [&](CCFontDefinition* d) { d->enableShadow(true); d->setShadowOffset(CGSizeMake(nan, 2)); }, false},
        {"infinite shadow offset", [&](CCFontDefinition* d) { d->enableShadow(true); d->setShadowOffset(CGSizeMake(2, -inf)); }, false},
        {"huge shadow offset", [](CCFontDefinition* d) { d->enableShadow(true); d->setShadowOffset(CGSizeMake(-3e9f, 2)); }, false},
        {"negative shadow offset", [](CCFontDefinition* d) { d->enableShadow(true); d->setShadowOffset(CGSizeMake(-3, -2)); }, true},
        {"NaN shadow blur", [&](CCFontDefinition* d) { d->enableShadow(true); d->setShadowBlur(nan); }, false},
        {"negative shadow blur", [](CCFontDefinition* d) { d->enableShadow(true); d->setShadowBlur(-1); }, false},
        {"alignments no enumerator names",
         [](CCFontDefinition* d) { d->setVertAlignment(61); d->setAlignment(-3); d->setLineBreakMode(99); }, true},
        {"font size 0", [](CCFontDefinition* d) { d->setFontSize(0); }, false},
        {"font size beyond the largest font", [](CCFontDefinition* d) { d->setFontSize(1 << 30); }, false},
    };
    for (const Case& c : cases) {
        // A pool for each case lets its definition and texture go before the next case, so the
        // texture from the 4096 wide box does not stay until the end of the test.
        AutoreleasePool pool;
        auto* d = obelCreate<CCFontDefinition>([](CCFontDefinition* d) { return d->initWithFontName("Arial", 12); });
        c.set(d);
        CCTexture2D* t = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithString("Hi", d); });
        // Comparing with made covers both directions: a texture that should not exist fails as
        // well as one that is absent.
        EXPECT_EQ(t != nullptr, c.made) << c.what;
    }
    // Float font sizes from labels: NaN, below one and beyond the largest font give no font at all.
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(nan), 0);
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(-3.5f), 0);
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(0.99f), 0);
    // Both ends of the accepted range, 1 and 16384, are included. Fractions are cut off and not
    // rounded, so 20.9 gives 20 and 0.99 above gives 0.
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(1.f), 1);
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(20.9f), 20);
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(16384.f), 16384);
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(16385.f), 0);
    EXPECT_EQ(CCFontDefinition::truncatedFontSize(inf), 0);
    // The init call that takes a float size must refuse the same values, ending in nil and not in
    // an exception.
    for (float size : {nan, inf, -1.f, 0.f, 16385.f, 1e9f})
        EXPECT_EQ(obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithString("x", "Arial", size); }), nullptr)
            << size;
}

// A texture is opaque when its format has no alpha, or when an image without alpha fills it: then drawing
// may leave blending off. Texels padded beyond the image are clear, so a padded texture is not opaque.
TEST_F(Texture2DTest, OpaqueOnlyWhenEveryTexelIs) {
    // 2 × 2 pixels at 4 bytes need 16, so the buffer covers the widest format tried. Its content
    // plays no part: for raw data the format alone decides.
    const uint8_t data[16] = {};
    auto fromData = [&](CCTexture2DPixelFormat format) {
        return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithData(data, format, 2, 2, CGSizeMake(2, 2)); });
    };
    EXPECT_TRUE(fromData(kCCTexture2DPixelFormat_RGB565)->isOpaque());
    EXPECT_TRUE(fromData(kCCTexture2DPixelFormat_RGB888)->isOpaque());
    EXPECT_FALSE(fromData(kCCTexture2DPixelFormat_RGBA8888)->isOpaque());
    EXPECT_FALSE(fromData(kCCTexture2DPixelFormat_RGBA4444)->isOpaque());
    EXPECT_FALSE(fromData(kCCTexture2DPixelFormat_A8)->isOpaque());

    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    auto opaqueImage = solidImage(16, 8, 10, 20, 30, 255, false);
    // The pixels are the same as in opaqueImage, so the different answer comes from the alpha
    // channel the image declares; the pixel values are not searched.
    auto alphaImage = solidImage(16, 8, 10, 20, 30, 255, true);  // all 255, but it has an alpha channel
    CCTexture2D* full = fromImage(opaqueImage.get());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_TRUE(full->isOpaque());
    EXPECT_FALSE(fromImage(alphaImage.get())->isOpaque());

    // Without support for other sizes a width of 12 becomes 16, which leaves four clear columns.
    // opaqueImage is already 16 × 8, so it stays opaque under the same setting.
    CCTextureDeviceCaps caps = deviceCaps();
    caps.supportsNPOT = false;
    ccSetTextureDeviceCapsOverride(&caps);
    auto oddImage = solidImage(12, 8, 10, 20, 30, 255, false);
    CCTexture2D* padded = fromImage(oddImage.get());
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->pixelsWide(), 16u);
    EXPECT_FALSE(padded->isOpaque()) << "padded texels are clear";
    EXPECT_TRUE(fromImage(opaqueImage.get())->isOpaque()) << "a power-of-two image needs no padding";
}
