// Lays screenshots out on one picture, in rows of COLUMNS, each shrunk by a whole factor (a box filter) on
// a dark ground, so a run's screens can be looked at side by side.
//
//   contactsheet OUT.png COLUMNS SHRINK IN.png...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ImageIO.h"

namespace {

// Turns a list of PNG files into one picture. Shrinking happens as the files are read, so the
// full-size pictures are not kept, and the largest shrunk width and height seen set one cell size
// for the whole sheet. The sheet can therefore be sized only after the last input is read; it is
// then filled with the ground colour and the pictures are copied over it in argument order. Bad
// arguments end the program with 2, a file that cannot be read or written with 1.
int wholeArgument(const char* text, int lo, int hi) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return -1;
    return static_cast<int>(v);
}

// The picture shrunk by `k` in both directions, each pixel the mean of its k × k block.
platform::Image shrink(const platform::Image& in, int k) {
    // Division drops what does not fill a whole block: 323 pixels at k = 4 give 80 columns, and
    // the last 3 pixels are not read.
    platform::Image out;
    out.width = in.width / k;
    out.height = in.height / k;
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) sum += in.pixel(x * k + dx, y * k + dy)[c];
                // Half the block's area is added before dividing, so the mean rounds to nearest: a
                // sum of 10 at k = 2 gives (10 + 2) / 4 = 3.
                out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<uint8_t>((sum + k * k / 2) / (k * k));
            }
    return out;
}

}  // namespace

constexpr const char* kUsage = "usage: contactsheet OUT.png COLUMNS SHRINK IN.png...\n";

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0) {
            std::fprintf(stderr, "contactsheet: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    // Five counts the program's own name and at least one input, so the column count below is at
    // least 1 and can be divided by.
    if (argc < 5) {
        std::fprintf(stderr, "contactsheet: too few arguments\n%s", kUsage);
        return 2;
    }
    const int columns = wholeArgument(argv[2], 1, 64), k = wholeArgument(argv[3], 1, 16);
    if (columns < 0 || k < 0) {
        std::fprintf(stderr, "contactsheet: COLUMNS is 1 to 64 and SHRINK 1 to 16\n%s", kUsage);
        return 2;
    }
    std::vector<platform::Image> shots;
    int cellW = 0, cellH = 0;
    for (int i = 4; i < argc; ++i) {
        platform::Image in;
        std::string error;
        if (!platform::readPNG(argv[i], in, &error)) {
            std::fprintf(stderr, "contactsheet: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        shots.push_back(shrink(in, k));
        cellW = std::max(cellW, shots.back().width);
        cellH = std::max(cellH, shots.back().height);
    }
    constexpr int kGap = 8;
    // Fewer pictures than COLUMNS narrow the sheet. Rows round up: 7 pictures in 3 columns give (7
    // + 2) / 3 = 3.
    const int n = static_cast<int>(shots.size()), cols = std::min(columns, n), rows = (n + cols - 1) / cols;
    platform::Image sheet;
    sheet.width = kGap + cols * (cellW + kGap);
    sheet.height = kGap + rows * (cellH + kGap);
    sheet.rgba.resize(static_cast<std::size_t>(sheet.width) * sheet.height * 4);
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = 24, sheet.rgba[i + 1] = 24, sheet.rgba[i + 2] = 28, sheet.rgba[i + 3] = 255;
    }
    for (int i = 0; i < n; ++i) {
        const platform::Image& s = shots[static_cast<std::size_t>(i)];
        // With 3 columns and cells of 80 × 120, picture 4 stands in column 1 of row 1, at x = 8 +
        // 88 = 96 and y = 8 + 128 = 136. A picture smaller than its cell leaves ground to its
        // right and below.
        const int ox = kGap + (i % cols) * (cellW + kGap), oy = kGap + (i / cols) * (cellH + kGap);
        for (int y = 0; y < s.height; ++y)
            std::copy_n(s.pixel(0, y), static_cast<std::size_t>(s.width) * 4,
                        sheet.rgba.begin() + (static_cast<std::ptrdiff_t>(oy + y) * sheet.width + ox) * 4);
    }
    std::string error;
    if (!platform::writePNG(argv[1], sheet, &error)) {
        std::fprintf(stderr, "contactsheet: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
