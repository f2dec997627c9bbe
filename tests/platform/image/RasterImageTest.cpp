#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <jpeglib.h>

#include "platform/RasterImage.h"

using namespace platform;

namespace {

std::vector<uint8_t> makeRGBA(uint32_t w, uint32_t h, uint8_t alpha) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 50);
            p[2] = static_cast<uint8_t>(200 - x);
            p[3] = alpha == 0 ? static_cast<uint8_t>((x + y) * 30) : alpha;
        }
    return px;
}

std::vector<uint8_t> makeJPEG(uint32_t w, uint32_t h, bool gray) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &buf, &len);
    c.image_width = w;
    c.image_height = h;
    c.input_components = gray ? 1 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(w * (gray ? 1 : 3));
    while (c.next_scanline < h) {
        for (uint32_t x = 0; x < row.size(); ++x) row[x] = gray ? 128 : (x % 3 == 0 ? 250 : 10);  // red
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buf, buf + len);
    jpeg_destroy_compress(&c);
    free(buf);
    return out;
}

}  // namespace

TEST(ImageDecode, PngWithAlphaKeepsPixelsAndAlphaFacts) {
    const auto src = makeRGBA(5, 3, 0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(RasterImage::encodePNG(5, 3, src.data(), png));
    auto img = RasterImage::fromBytes(png.data(), png.size());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 5u);
    EXPECT_EQ(img->height(), 3u);
    EXPECT_TRUE(img->hasAlpha());
    EXPECT_EQ(img->alphaInfo(), ImageAlphaInfo::Last);
    EXPECT_EQ(img->colorSpace(), ImageColorSpace::RGB);
    EXPECT_EQ(img->pixels(), src);  // straight alpha, top row first, exact
}

TEST(ImageDecode, FileRoundTripAndMissingFile) {
    const auto src = makeRGBA(4, 4, 255);
    const std::string path = ::testing::TempDir() + "/img_roundtrip.png";
    ASSERT_TRUE(RasterImage::writePNG(path, 4, 4, src.data()));
    auto img = RasterImage::fromFile(path);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixels(), src);
    std::string err;
    EXPECT_EQ(RasterImage::fromFile(path + ".missing", &err), nullptr);
    EXPECT_FALSE(err.empty());
}

TEST(ImageDecode, OpaqueJpegColourAndGrey) {
    auto rgb = makeJPEG(16, 8, false);
    auto img = RasterImage::fromBytes(rgb.data(), rgb.size());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 16u);
    EXPECT_FALSE(img->hasAlpha());
    EXPECT_EQ(img->colorSpace(), ImageColorSpace::RGB);
    const auto& p = img->pixels();
    EXPECT_NEAR(p[0], 250, 6);
    EXPECT_NEAR(p[1], 10, 6);
    EXPECT_EQ(p[3], 255);

    auto grey = makeJPEG(8, 8, true);
    auto g = RasterImage::fromBytes(grey.data(), grey.size());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->colorSpace(), ImageColorSpace::Gray);
    EXPECT_TRUE(g->hasColorSpace());
    EXPECT_NEAR(g->pixels()[0], 128, 3);
    EXPECT_EQ(g->pixels()[0], g->pixels()[2]);
}

TEST(ImageDecode, AlphaMaskHasNoColourSpace) {
    auto mask = RasterImage::alphaMask(2, 2, {0, 64, 128, 255});
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->hasColorSpace());
    EXPECT_TRUE(mask->hasAlpha());
    EXPECT_EQ(mask->pixels()[4 * 3 + 3], 255);
}

TEST(ImageDecode, BrokenInputAnswersFailure) {
    const auto src = makeRGBA(32, 32, 0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(RasterImage::encodePNG(32, 32, src.data(), png));
    auto jpg = makeJPEG(32, 32, false);

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png truncated in the header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"png truncated in the data", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"jpeg truncated", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2)},
        {"jpeg header only", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 3)},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
    };
    auto corrupt = png;
    corrupt[40] ^= 0xFF;  // inside the first chunk after the header: CRC mismatch
    cases.push_back({"png corrupt", corrupt});
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(RasterImage::fromBytes(c.bytes.data(), c.bytes.size(), &err), nullptr) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
    EXPECT_EQ(RasterImage::fromBytes(nullptr, 10), nullptr);
}

TEST(ImageDecode, AbsurdSizesAreRefusedBeforeAllocating) {
    EXPECT_FALSE(decodeSizeAllowed(0, 10));
    EXPECT_FALSE(decodeSizeAllowed(16385, 1));
    EXPECT_FALSE(decodeSizeAllowed(16384, 16384));  // 1 GiB of RGBA
    EXPECT_TRUE(decodeSizeAllowed(8192, 8192));
    // A PNG header claiming 16000 × 16000 (1 GiB of RGBA): patch the size of a real file and fix its CRC.
    const auto src = makeRGBA(2, 2, 255);
    std::vector<uint8_t> png;
    ASSERT_TRUE(RasterImage::encodePNG(2, 2, src.data(), png));
    auto put32 = [&](size_t at, uint32_t v) {
        png[at] = v >> 24; png[at + 1] = v >> 16; png[at + 2] = v >> 8; png[at + 3] = v;
    };
    put32(16, 16000);
    put32(20, 16000);
    uint32_t crc = 0xFFFFFFFFu;  // CRC-32 of "IHDR" + 13 data bytes
    for (size_t i = 12; i < 12 + 17; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, crc ^ 0xFFFFFFFFu);
    std::string err;
    EXPECT_EQ(RasterImage::fromBytes(png.data(), png.size(), &err), nullptr);
    EXPECT_NE(err.find("limit"), std::string::npos) << err;
    EXPECT_EQ(RasterImage::fromRGBA(0, 0, {}), nullptr);
    EXPECT_EQ(RasterImage::fromRGBA(2, 2, std::vector<uint8_t>(3)), nullptr);
}
