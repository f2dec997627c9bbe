// PNG files and golden-image comparison for screenshots and tests.
//
//   platform::Image img{w, h, rgbaTopRowFirst};
//   platform::writePNG("shot.png", img);
//   platform::Image back; std::string err;
//   if (!platform::readPNG("shot.png", back, &err)) ...
//   auto diff = platform::compareImages(actual, expected, 2);   // ±2 per channel
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// 8-bit RGBA pixels, top row first, not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Largest side accepted when reading; bigger files, and images of more than kMaxDecodePixels
// (RasterImage.h), are refused rather than allocated.
constexpr int kMaxImageSide = 16384;

// Writes through platform::writeOutputFile (SafeFile.h): a target that is not a regular file is refused
// and a failed write leaves the file that was there untouched.
bool writePNG(const std::string& path, const Image& image, std::string* error = nullptr);
// The PNG bytes of an image.
bool encodePNG(const Image& image, std::vector<uint8_t>& out, std::string* error = nullptr);
// Reads any PNG (palette, grey, 16-bit, interlaced…) converted to 8-bit RGBA. Malformed or
// oversized data answers false with a message.
bool readPNG(const std::string& path, Image& out, std::string* error = nullptr);
bool readPNGFromMemory(const void* data, size_t size, Image& out, std::string* error = nullptr);

struct ImageDiff {
    bool sameSize = false;
    size_t differingPixels = 0;  // pixels with any channel beyond the tolerance
    int maxChannelDelta = 0;
    int firstX = -1, firstY = -1;  // first differing pixel, top-left origin
    bool matches() const { return sameSize && differingPixels == 0; }
    std::string describe() const;
};
ImageDiff compareImages(const Image& actual, const Image& expected, int tolerance);

// The picture shrunk by a whole divisor, each pixel the mean of a divisor × divisor box (a remainder at the
// right or bottom edge is dropped): the thumbnails golden pictures are kept at.
Image boxThumbnail(const Image& full, int divisor);

// Compares with the PNG at `goldenPath`. When the file is missing and OBEL_UPDATE_GOLDEN=1, writes
// it and answers true. On a mismatch the actual image is written to the working folder as
// "<name>.actual.png".
bool matchesGolden(const Image& actual, const std::string& goldenPath, int tolerance, std::string* message = nullptr);

}  // namespace platform
