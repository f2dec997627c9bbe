/*
 * Checks PNG writing and reading, image comparison and golden-file matching on small generated
 * images. pattern() makes the pixels and tempFile() names a file in the system's temporary
 * directory, where a test writes, reads back or damages it and then removes it. The file names are
 * fixed, so a test cannot count on its path being unused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ImageIO.h"

namespace {
namespace fs = std::filesystem;

// Both sides must be at least 2, since the ramps divide by w - 1 and h - 1. Red follows the column
// and green the row, so swapped or shifted rows show up in a comparison.
platform::Image pattern(int w, int h) {
    platform::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>((x + y) & 0xFF);
            // Odd columns are half transparent: a round trip that multiplied colour by alpha would
            // lose low bits and no longer be exact.
            p[3] = static_cast<uint8_t>(x % 2 ? 128 : 255);
        }
    return img;
}

fs::path tempFile(const char* name) { return fs::temp_directory_path() / (std::string("obel_imageio_") + name); }

TEST(ImageIO, PNGRoundTripIsExact) {
    const auto img = pattern(37, 21);
    const auto path = tempFile("roundtrip.png");
    std::string err;
    ASSERT_TRUE(platform::writePNG(path.string(), img, &err)) << err;
    platform::Image back;
    ASSERT_TRUE(platform::readPNG(path.string(), back, &err)) << err;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 21);
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_TRUE(platform::compareImages(back, img, 0).matches());
    fs::remove(path);
}

TEST(ImageIO, MalformedDataIsRefusedWithAMessage) {
    std::string err;
    platform::Image out;
    EXPECT_FALSE(platform::readPNG(tempFile("missing.png").string(), out, &err));
    EXPECT_FALSE(err.empty());
    // The full eight-byte PNG signature, then three bytes: too few even for a chunk's four-byte
    // length.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0};
    // Without this the message left by the missing file would satisfy the next check.
    err.clear();
    EXPECT_FALSE(platform::readPNGFromMemory(junk, sizeof junk, out, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(platform::readPNGFromMemory(nullptr, 0, out, &err));
    EXPECT_FALSE(platform::writePNG(tempFile("empty.png").string(), platform::Image{}, &err));
}

TEST(ImageIO, TruncatedFileIsRefused) {
    const auto path = tempFile("trunc.png");
    ASSERT_TRUE(platform::writePNG(path.string(), pattern(64, 64)));
    const auto size = fs::file_size(path);
    fs::resize_file(path, size / 2);
    platform::Image out;
    std::string err;
    EXPECT_FALSE(platform::readPNG(path.string(), out, &err));
    EXPECT_FALSE(err.empty());
    fs::remove(path);
}

TEST(ImageIO, CompareHonoursThePerChannelTolerance) {
    auto a = pattern(8, 8);
    auto b = a;
    // Green of the pixel at x 5, y 3, byte 117: it goes from 3 * 255 / 7 = 109 to 111. A
    // difference equal to the tolerance still matches, so 2 passes and 1 fails.
    b.rgba[(3 * 8 + 5) * 4 + 1] += 2;
    EXPECT_TRUE(platform::compareImages(a, b, 2).matches());
    auto d = platform::compareImages(a, b, 1);
    EXPECT_FALSE(d.matches());
    EXPECT_EQ(d.differingPixels, 1u);
    EXPECT_EQ(d.maxChannelDelta, 2);
    EXPECT_EQ(d.firstX, 5);
    EXPECT_EQ(d.firstY, 3);
    EXPECT_FALSE(platform::compareImages(a, pattern(8, 9), 255).sameSize);
}

TEST(ImageIO, GoldenMissingFailsUnlessUpdating) {
    const auto path = tempFile("golden_missing.png");
    // A file left by an earlier run would make the golden exist.
    fs::remove(path);
    std::string msg;
    EXPECT_FALSE(platform::matchesGolden(pattern(4, 4), path.string(), 2, &msg));
    EXPECT_NE(msg.find("missing"), std::string::npos);
    ASSERT_TRUE(platform::writePNG(path.string(), pattern(4, 4)));
    EXPECT_TRUE(platform::matchesGolden(pattern(4, 4), path.string(), 0, &msg));
    fs::remove(path);
}

}  // namespace
