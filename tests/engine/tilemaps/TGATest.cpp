/*
 * Feeds TGA files built in memory to the loader and compares the status and the decoded pixels.
 * The tests put a header and hand-written pixel bytes together, pass them through load(), and
 * compare pixelsOf() with the expected RGB string. Together they cover raw and run-length data,
 * row order, skipped ID and colour-map bytes, damaged input and loading by path. A failed load
 * still returns a structure, so the status has to be checked before the pixels are used.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TileMapTestSupport.h"
#include "tilemaps/TGAlib.h"

using namespace tmtest;

namespace {

// Lets unique_ptr free the structure through the library's own release function, so an assertion
// that leaves a test early does not leak the image.
struct TGADeleter {
    void operator()(sImageTGA* t) const { ccReleaseTGA(t); }
};
using TGA = std::unique_ptr<sImageTGA, TGADeleter>;

// Callers pass temporary strings and read the pixels after those are gone, so the loaded image
// must hold its own copy of the pixels.
TGA load(const std::string& bytes) {
    return TGA(ccLoadTGAFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// TGA stores a pixel as blue, green, red. Arguments are given in RGB order here and in rgb(), so
// the input and the expected output of a test can use the same numbers.
std::string bgr(uint8_t r, uint8_t g, uint8_t b) { return {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)}; }

// The length comes from the loaded fields, for example 2 × 2 × 24 / 8 = 12 bytes. Call it only
// after a successful load, as `pixels` is null otherwise.
std::string pixelsOf(const sImageTGA* t) {
    const size_t n = static_cast<size_t>(t->pixelWidth) * t->pixelHeight * (t->bitsPerPixel / 8);
    return std::string(reinterpret_cast<const char*>(t->pixels), n);
}

std::string rgb(uint8_t r, uint8_t g, uint8_t b) { return {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)}; }

}  // namespace

TEST(TGA, RawTrueColourBecomesRGBWithTheBottomRowFirst) {
    // Stored bottom row first (descriptor 0): rows stay, blue and red swap.
    const std::string bottomFirst = tgaHeader(2, 2, 2, 24) + bgr(1, 2, 3) + bgr(4, 5, 6) + bgr(7, 8, 9) + bgr(10, 11, 12);
    TGA a = load(bottomFirst);
    ASSERT_EQ(a->loadStatus, TGA_OK);
    EXPECT_EQ(a->pixelWidth, 2);
    EXPECT_EQ(a->bitsPerPixel, 24);
    EXPECT_EQ(a->topRowFirst, 0);
    EXPECT_EQ(pixelsOf(a.get()), rgb(1, 2, 3) + rgb(4, 5, 6) + rgb(7, 8, 9) + rgb(10, 11, 12));

    // Descriptor bit 5: stored top row first, reversed on loading.
    const std::string topFirst =
        tgaHeader(2, 2, 3, 24, 0x20) + bgr(1, 1, 1) + bgr(2, 2, 2) + bgr(3, 3, 3) + bgr(4, 4, 4) + bgr(5, 5, 5) + bgr(6, 6, 6);
    TGA b = load(topFirst);
    ASSERT_EQ(b->loadStatus, TGA_OK);
    // The flag is 0 after loading, although the file had its top row first, because it describes
    // the rows as they now lie in memory. The three rows come out in the order 5 6, 3 4, 1 2.
    EXPECT_EQ(b->topRowFirst, 0);
    EXPECT_EQ(pixelsOf(b.get()), rgb(5, 5, 5) + rgb(6, 6, 6) + rgb(3, 3, 3) + rgb(4, 4, 4) + rgb(1, 1, 1) + rgb(2, 2, 2));
}

TEST(TGA, ThirtyTwoBitKeepsAlphaAndGreyIsCopied) {
    // The fourth byte, 0x80, is the alpha; only blue and red change places around it.
    TGA a = load(tgaHeader(2, 1, 1, 32) + bgr(10, 20, 30) + std::string(1, '\x80'));
    ASSERT_EQ(a->loadStatus, TGA_OK);
    EXPECT_EQ(pixelsOf(a.get()), rgb(10, 20, 30) + std::string(1, '\x80'));
    TGA g = load(tgaHeader(3, 3, 1, 8) + std::string("\x01\x02\x03", 3));
    ASSERT_EQ(g->loadStatus, TGA_OK);
    EXPECT_EQ(pixelsOf(g.get()), std::string("\x01\x02\x03", 3));
}

TEST(TGA, RunLengthPacketsRepeatOrCopyPixels) {
    // 0x83: one pixel four times; 0x01: two stored pixels.
    const std::string rle = tgaHeader(10, 6, 1, 24) + "\x83" + bgr(9, 8, 7) + "\x01" + bgr(1, 2, 3) + bgr(4, 5, 6);
    TGA t = load(rle);
    ASSERT_EQ(t->loadStatus, TGA_OK);
    EXPECT_EQ(pixelsOf(t.get()), rgb(9, 8, 7) + rgb(9, 8, 7) + rgb(9, 8, 7) + rgb(9, 8, 7) + rgb(1, 2, 3) + rgb(4, 5, 6));
}

TEST(TGA, AnOverlongRunIsCutAtTheEndOfTheImage) {
    // 0xFF asks for 128 copies of a 2 × 1 image: the two pixels are filled and nothing beyond.
    TGA t = load(tgaHeader(10, 2, 1, 24) + "\xFF" + bgr(5, 6, 7));
    ASSERT_EQ(t->loadStatus, TGA_OK);
    EXPECT_EQ(pixelsOf(t.get()), rgb(5, 6, 7) + rgb(5, 6, 7));
    // A raw packet of 3 where 1 pixel is left: the third stored pixel is not read into the image.
    TGA u = load(tgaHeader(10, 2, 1, 24) + "\x80" + bgr(1, 1, 1) + "\x02" + bgr(2, 2, 2) + bgr(3, 3, 3) + bgr(4, 4, 4));
    ASSERT_EQ(u->loadStatus, TGA_OK);
    EXPECT_EQ(pixelsOf(u.get()), rgb(1, 1, 1) + rgb(2, 2, 2));
}

TEST(TGA, TheImageIDAndAColourMapAreSkipped) {
    const std::string withId = tgaHeader(2, 1, 1, 24, 0, 5) + "hello" + bgr(1, 2, 3);
    TGA a = load(withId);
    ASSERT_EQ(a->loadStatus, TGA_OK);
    // A skip that stopped short would take letters of "hello" for colour values, so the pixel
    // comparison also proves the length of the skip.
    EXPECT_EQ(pixelsOf(a.get()), rgb(1, 2, 3));
    // A true-colour image that carries a colour map of 2 entries of 24 bits.
    const std::string withMap = tgaHeader(2, 1, 1, 24, 0, 1, 1, 2, 24) + "I" + std::string(6, 'M') + bgr(4, 5, 6);
    // One ID byte and 2 × 3 = 6 map bytes lie between the header and the pixel, and both have to
    // be passed over.
    TGA b = load(withMap);
    ASSERT_EQ(b->loadStatus, TGA_OK);
    EXPECT_EQ(pixelsOf(b.get()), rgb(4, 5, 6));
}

// One damaged or unsupported file with the status it must give; `what` names the case in a failure
// message.
struct StatusCase {
    const char* what;
    std::string bytes;
    int status;
};

TEST(TGA, BadFilesReportTheirStatusAndKeepNoPixels) {
    // Sizes are read as signed 16-bit numbers, so 0xFFFF is −1 and 0x8000 is −32768. The 0x7FFF ×
    // 0x7FFF case would need about 4.3 GB at 4 bytes a pixel; it reports the memory status and not
    // a reading error, so the size is judged before the absent data is.
    const std::vector<StatusCase> cases = {
        {"colour-mapped", tgaHeader(1, 1, 1, 8) + "x", TGA_ERROR_INDEXED_COLOR},
        {"type 9", tgaHeader(9, 1, 1, 8) + "x", TGA_ERROR_COMPRESSED_FILE},
        {"type 0", tgaHeader(0, 1, 1, 24), TGA_ERROR_COMPRESSED_FILE},
        {"negative width", tgaHeader(2, 0xFFFF, 1, 24), TGA_ERROR_COMPRESSED_FILE},
        {"negative height", tgaHeader(2, 1, 0x8000, 24), TGA_ERROR_COMPRESSED_FILE},
        {"zero width", tgaHeader(2, 0, 4, 24), TGA_ERROR_COMPRESSED_FILE},
        {"12 bits", tgaHeader(2, 1, 1, 12) + "xx", TGA_ERROR_COMPRESSED_FILE},
        {"0 bits", tgaHeader(10, 4, 4, 0) + "\x80", TGA_ERROR_COMPRESSED_FILE},
        {"beyond the decoder limit", tgaHeader(2, 0x7FFF, 0x7FFF, 32), TGA_ERROR_MEMORY},
        {"short header", tgaHeader(2, 1, 1, 24).substr(0, 17), TGA_ERROR_READING_FILE},
        {"truncated raw data", tgaHeader(2, 2, 2, 24) + bgr(1, 1, 1), TGA_ERROR_READING_FILE},
        {"truncated run-length data", tgaHeader(10, 4, 1, 24) + "\x81" + bgr(1, 1, 1), TGA_ERROR_READING_FILE},
        {"run-length pixel cut", tgaHeader(10, 1, 1, 24) + "\x80" + "\x01", TGA_ERROR_READING_FILE},
        {"ID longer than the file", tgaHeader(2, 1, 1, 24, 0, 200) + "abc", TGA_ERROR_READING_FILE},
    };
    for (const auto& c : cases) {
        TGA t = load(c.bytes);
        // A null result would crash the checks below, so this one ends the test and names the
        // case.
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->loadStatus, c.status) << c.what;
        EXPECT_EQ(t->pixels, nullptr) << c.what;
    }
    // Exactly enough data, and one byte short, for a 2 × 2 image.
    EXPECT_EQ(load(tgaHeader(2, 2, 2, 24) + std::string(12, 'a'))->loadStatus, TGA_OK);
    // 2 × 2 pixels of 3 bytes need 12 bytes; with 11 the load must fail and not return a partly
    // filled image.
    EXPECT_EQ(load(tgaHeader(2, 2, 2, 24) + std::string(11, 'a'))->loadStatus, TGA_ERROR_READING_FILE);
}

TEST(TGA, FilesAreOnlyReadWhenTheyAreRegular) {
    const std::string dir = tempDir("tga_files");
    writeFile(dir + "/ok.tga", tgaHeader(2, 1, 1, 24) + bgr(1, 2, 3));
    TGA ok(ccLoadTGA((dir + "/ok.tga").c_str()));
    EXPECT_EQ(ok->loadStatus, TGA_OK);
    EXPECT_EQ(TGA(ccLoadTGA((dir + "/none.tga").c_str()))->loadStatus, TGA_ERROR_FILE_OPEN);
    EXPECT_EQ(TGA(ccLoadTGA(dir.c_str()))->loadStatus, TGA_ERROR_FILE_OPEN);
    // This device can be opened and read without end, so a successful open is not enough: the
    // loader has to refuse what is not a regular file.
    EXPECT_EQ(TGA(ccLoadTGA("/dev/zero"))->loadStatus, TGA_ERROR_FILE_OPEN);
    EXPECT_EQ(TGA(ccLoadTGA(nullptr))->loadStatus, TGA_ERROR_FILE_OPEN);
    // Releasing null must be harmless, as with free().
    ccReleaseTGA(nullptr);
}
