// A decoded image drawn into a texture's bitmap: premultiplied exactly (each colour × alpha ÷ 255, rounded to
// the nearest) for every colour and alpha, opaque images with alpha 255, every byte of the bitmap written
// (nothing relies on a cleared buffer), the part the image does not cover clear, and the same bytes whether
// the bitmap is a buffer of its own or the image's own pixels. A texture made from an image it may use up
// is the texture made from a copy.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "JpegBytes.h"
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

// An RGB PNG (no alpha) of the gradient's colours, rows unfiltered.
std::vector<uint8_t> opaquePNG(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(out, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
    };
    std::vector<uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (uint32_t i = 0; i < w * 3; ++i) raw.push_back(uint8_t(i * 5 + y * 11));
    }
    uLongf len = compressBound(uLong(raw.size()));
    std::vector<uint8_t> idat(len);
    compress(idat.data(), &len, raw.data(), uLong(raw.size()));
    idat.resize(len);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

// A texture made band by band (resolution type 3) against the one of the whole decode: the same size,
// content size, format (RGBA8888), flags (premultiplied with alpha, opaque without) and texels.
void expectTheTextureOfTheWholeDecode(CCTexture2D& banded, CCTexture2D& whole, bool alpha) {
    EXPECT_EQ(banded.pixelsWide(), whole.pixelsWide());
    EXPECT_EQ(banded.pixelsHigh(), whole.pixelsHigh());
    EXPECT_EQ(banded.contentSizeInPixels().width, whole.contentSizeInPixels().width);
    EXPECT_EQ(banded.contentSizeInPixels().height, whole.contentSizeInPixels().height);
    EXPECT_EQ(banded.pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(banded.pixelFormat(), whole.pixelFormat());
    EXPECT_EQ(banded.hasPremultipliedAlpha(), alpha);
    EXPECT_EQ(banded.hasPremultipliedAlpha(), whole.hasPremultipliedAlpha());
    EXPECT_EQ(banded.isOpaque(), !alpha);
    EXPECT_EQ(banded.isOpaque(), whole.isOpaque());
    EXPECT_EQ(banded.resolutionType(), 3);
    const int w = int(whole.pixelsWide()), h = int(whole.pixelsHigh());
    EXPECT_EQ(readTexture(banded.name(), w, h), readTexture(whole.name(), w, h));
}

// A PNG uploaded band by band gives the texture its whole decode gives: the same texels (premultiplied or
// opaque), size, format and flags, for heights below, at and above one band and not a multiple of it.
TEST_F(TextureFromImageUsedUpTest, APngUploadedInBandsIsTheTextureOfItsWholeDecode) {
    struct Case {
        uint32_t w, h;
        bool alpha;
    };
    for (const Case c : {Case{37, 5, true}, Case{37, 32, true}, Case{37, 33, true}, Case{64, 97, true},
                         Case{19, 70, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.alpha ? " alpha" : " opaque"));
        std::vector<uint8_t> png;
        if (c.alpha) {
            const auto img = gradient(c.w, c.h, true);
            ASSERT_TRUE(platform::RasterImage::encodePNG(c.w, c.h, img->pixels().data(), png));
        } else {
            png = opaquePNG(c.w, c.h);
        }
        auto rows = platform::ImageRowReader::openPNG(png.data(), png.size());
        ASSERT_TRUE(rows);
        ASSERT_TRUE(CCTexture2D::takesImageRows(*rows));
        CCTexture2D* banded = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*rows, 3); });
        CCTexture2D* whole = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithCGImage(platform::RasterImage::fromBytes(png.data(), png.size()), 3);
        });
        ASSERT_TRUE(banded && whole);
        expectTheTextureOfTheWholeDecode(*banded, *whole, c.alpha);
        EXPECT_FALSE(banded->initWithImageRows(*rows, 0)) << "a reader already read";
    }
}

// A JPEG (grey or colour, opaque) uploaded band by band gives the texture its whole decode gives, for heights
// below, at and above one band and not a multiple of it; a cut one gives no texture, as decoded whole.
TEST_F(TextureFromImageUsedUpTest, AJpegUploadedInBandsIsTheTextureOfItsWholeDecode) {
    for (const auto colours : {jpegbytes::Colours::RGB, jpegbytes::Colours::Grey}) {
        for (const uint32_t h : {5u, 31u, 32u, 33u, 97u}) {
            const bool grey = colours == jpegbytes::Colours::Grey;
            SCOPED_TRACE(std::string(grey ? "grey" : "RGB") + " of height " + std::to_string(h));
            jpegbytes::Spec spec;
            spec.width = 37;
            spec.height = h;
            spec.colours = colours;
            const std::vector<uint8_t> jpg = jpegbytes::encode(spec);
            auto rows = platform::ImageRowReader::open(jpg.data(), jpg.size());
            ASSERT_TRUE(rows);
            ASSERT_TRUE(CCTexture2D::takesImageRows(*rows));
            CCTexture2D* banded =
                obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*rows, 3); });
            CCTexture2D* whole = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
                return t->initWithCGImage(platform::RasterImage::fromBytes(jpg.data(), jpg.size()), 3);
            });
            ASSERT_TRUE(banded && whole);
            expectTheTextureOfTheWholeDecode(*banded, *whole, false);
        }
    }
    jpegbytes::Spec spec;
    spec.width = 37;
    spec.height = 97;
    std::vector<uint8_t> cut = jpegbytes::encode(spec);
    cut.resize(cut.size() / 2);
    ASSERT_FALSE(platform::RasterImage::fromBytes(cut.data(), cut.size()));
    auto cutRows = platform::ImageRowReader::open(cut.data(), cut.size());
    ASSERT_TRUE(cutRows) << "the header is whole";
    EXPECT_EQ(obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*cutRows, 0); }), nullptr);
}

// Pictures that are not uploaded as they are (a 16-bit format, a power-of-two texture) are decoded whole; a
// PNG whose pixel data is cut gives no texture.
TEST_F(TextureFromImageUsedUpTest, BandsOnlyForPicturesUploadedAsTheyAreAndWhole) {
    const auto img = gradient(37, 23, true);
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::RasterImage::encodePNG(37, 23, img->pixels().data(), png));
    auto rows = platform::ImageRowReader::openPNG(png.data(), png.size());
    ASSERT_TRUE(rows);
    EXPECT_TRUE(CCTexture2D::takesImageRows(*rows));
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_FALSE(CCTexture2D::takesImageRows(*rows));
    EXPECT_EQ(obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*rows, 0); }), nullptr);
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    CCTextureDeviceCaps caps = deviceCaps();
    caps.supportsNPOT = false;
    ccSetTextureDeviceCapsOverride(&caps);
    EXPECT_FALSE(CCTexture2D::takesImageRows(*rows));
    caps.supportsNPOT = true;
    caps.maxTextureSize = 36;
    ccSetTextureDeviceCapsOverride(&caps);
    EXPECT_FALSE(CCTexture2D::takesImageRows(*rows)) << "wider than the largest texture";
    caps.maxTextureSize = 37;
    ccSetTextureDeviceCapsOverride(&caps);
    EXPECT_TRUE(CCTexture2D::takesImageRows(*rows)) << "exactly the largest texture";

    std::vector<uint8_t> cut = png;
    cut.resize(cut.size() - 30);
    auto cutRows = platform::ImageRowReader::openPNG(cut.data(), cut.size());
    ASSERT_TRUE(cutRows);
    EXPECT_EQ(obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*cutRows, 0); }), nullptr);
}

// The bands are uploaded as they are read, 4 bytes a pixel, so only a texture of format RGBA8888 takes them.
// Under each format the textures can be given by default (a picture with alpha gets it; an opaque one gets
// RGBA8888 when that is the default, else RGB565), at a width no format pads (64 pixels: every row a multiple
// of 4 bytes), a PNG with alpha, an opaque PNG and a grey JPEG go the band road exactly when their texture is
// RGBA8888. Refused, the road makes no texture, and the whole decode gives the texture its own format.
TEST_F(TextureFromImageUsedUpTest, BandsOnlyForATextureOfFourBytesAPixelUnderEveryDefaultFormat) {
    constexpr uint32_t kW = 64, kH = 40;
    const auto img = gradient(kW, kH, true);
    std::vector<uint8_t> alphaPng;
    ASSERT_TRUE(platform::RasterImage::encodePNG(kW, kH, img->pixels().data(), alphaPng));
    const std::vector<uint8_t> plainPng = opaquePNG(kW, kH);
    jpegbytes::Spec spec;
    spec.width = kW;
    spec.height = kH;
    spec.colours = jpegbytes::Colours::Grey;
    const std::vector<uint8_t> greyJpeg = jpegbytes::encode(spec);
    struct Picture {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool alpha;
    };
    const Picture pictures[] = {{"PNG with alpha", &alphaPng, true},
                                {"opaque PNG", &plainPng, false},
                                {"grey JPEG", &greyJpeg, false}};
    const CCTexture2DPixelFormat formats[] = {
        kCCTexture2DPixelFormat_RGBA8888, kCCTexture2DPixelFormat_RGB888,   kCCTexture2DPixelFormat_RGB565,
        kCCTexture2DPixelFormat_A8,       kCCTexture2DPixelFormat_I8,       kCCTexture2DPixelFormat_AI88,
        kCCTexture2DPixelFormat_RGBA4444, kCCTexture2DPixelFormat_RGB5A1,   kCCTexture2DPixelFormat_PVRTC4,
        kCCTexture2DPixelFormat_PVRTC2};
    for (const CCTexture2DPixelFormat format : formats) {
        CCTexture2D::setDefaultAlphaPixelFormat(format);
        for (const Picture& picture : pictures) {
            SCOPED_TRACE(std::string(picture.name) + " under " + CCTexture2D::stringForFormat(format));
            const CCTexture2DPixelFormat given = picture.alpha || format == kCCTexture2DPixelFormat_RGBA8888
                                                     ? format
                                                     : kCCTexture2DPixelFormat_RGB565;
            const bool banded = given == kCCTexture2DPixelFormat_RGBA8888;
            auto rows = platform::ImageRowReader::open(picture.bytes->data(), picture.bytes->size());
            ASSERT_TRUE(rows);
            EXPECT_EQ(CCTexture2D::takesImageRows(*rows), banded);
            CCTexture2D* fromBands =
                obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*rows, 0); });
            EXPECT_EQ(fromBands != nullptr, banded);
            if (fromBands) {
                EXPECT_EQ(fromBands->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
                EXPECT_EQ(fromBands->pixelsWide(), kW);
                EXPECT_EQ(fromBands->pixelsHigh(), kH);
            }
            EXPECT_EQ(rows->rowsRead(), banded ? kH : 0u) << "a refused picture's rows are left unread";
            // The whole decode draws into 4 or 1 bytes a pixel and converts to the 16- and 24-bit formats.
            const bool wholeDecodes =
                given == kCCTexture2DPixelFormat_RGBA8888 || given == kCCTexture2DPixelFormat_RGB888 ||
                given == kCCTexture2DPixelFormat_RGB565 || given == kCCTexture2DPixelFormat_RGBA4444 ||
                given == kCCTexture2DPixelFormat_RGB5A1 || given == kCCTexture2DPixelFormat_A8;
            if (!wholeDecodes) continue;
            const std::vector<uint8_t>& bytes = *picture.bytes;
            CCTexture2D* whole = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
                return t->initWithCGImage(platform::RasterImage::fromBytes(bytes.data(), bytes.size()), 0);
            });
            ASSERT_NE(whole, nullptr);
            EXPECT_EQ(whole->pixelFormat(), given);
        }
    }
}

// A texture asked to take the bands of a reader that has given rows already refuses at once and stays the
// texture it was: its size and its texels untouched.
TEST_F(TextureFromImageUsedUpTest, AReaderThatHasGivenRowsLeavesAnExistingTextureAsItWas) {
    const auto small = gradient(37, 5, true);
    std::vector<uint8_t> smallPng, bigPng;
    ASSERT_TRUE(platform::RasterImage::encodePNG(37, 5, small->pixels().data(), smallPng));
    const auto big = gradient(64, 97, true);
    ASSERT_TRUE(platform::RasterImage::encodePNG(64, 97, big->pixels().data(), bigPng));
    auto smallRows = platform::ImageRowReader::openPNG(smallPng.data(), smallPng.size());
    ASSERT_TRUE(smallRows);
    CCTexture2D* texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*smallRows, 0); });
    ASSERT_NE(texture, nullptr);
    const unsigned name = texture->name();
    for (const uint32_t given : {1u, 32u, 97u}) {
        SCOPED_TRACE(given);
        auto bigRows = platform::ImageRowReader::openPNG(bigPng.data(), bigPng.size());
        ASSERT_TRUE(bigRows);
        std::vector<uint8_t> rows(size_t(64) * 4 * given);
        ASSERT_TRUE(bigRows->readRows(rows.data(), given));
        EXPECT_FALSE(texture->initWithImageRows(*bigRows, 0));
        EXPECT_EQ(texture->pixelsWide(), 37u);
        EXPECT_EQ(texture->pixelsHigh(), 5u);
        EXPECT_EQ(texture->name(), name);
    }
}

// A device without NPOT textures takes bands only of a picture whose width and height are both powers of two;
// the largest texture bounds the height as it bounds the width (at the limit and one past it, each side).
TEST_F(TextureFromImageUsedUpTest, BandsNeedBothSidesOfThePictureToFitTheTexture) {
    struct Case {
        uint32_t w, h;
        bool npot;
        int32_t maxSize;
        bool takes;
    };
    const Case cases[] = {
        {64, 32, false, 4096, true},  {64, 37, false, 4096, false}, {37, 64, false, 4096, false},
        {64, 64, false, 4096, true},  {64, 37, true, 4096, true},   {23, 37, true, 37, true},
        {23, 37, true, 36, false},    {37, 23, true, 36, false},    {23, 23, true, 23, true},
    };
    CCTextureDeviceCaps caps = deviceCaps();  // outlives the override
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.npot ? " npot" : " no npot") + " max " +
                     std::to_string(c.maxSize));
        const auto img = gradient(c.w, c.h, true);
        std::vector<uint8_t> png;
        ASSERT_TRUE(platform::RasterImage::encodePNG(c.w, c.h, img->pixels().data(), png));
        auto rows = platform::ImageRowReader::openPNG(png.data(), png.size());
        ASSERT_TRUE(rows);
        caps.supportsNPOT = c.npot;
        caps.maxTextureSize = c.maxSize;
        ccSetTextureDeviceCapsOverride(&caps);
        EXPECT_EQ(CCTexture2D::takesImageRows(*rows), c.takes);
        CCTexture2D* banded = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*rows, 0); });
        EXPECT_EQ(banded != nullptr, c.takes);
        if (banded) {
            EXPECT_EQ(banded->pixelsWide(), c.w);
            EXPECT_EQ(banded->pixelsHigh(), c.h);
        }
    }
}

}  // namespace
