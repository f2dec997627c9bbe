// PNGs read band by band: the same pixels and facts as the whole decode for every colour type the game's
// files use, any band size; interlaced files, non-PNG bytes and refused headers are not opened; a read past
// the last row or into corrupt data fails and stays failed.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PngBytes.h"
#include "RowBands.h"
#include "platform/RasterImage.h"

using namespace platform;

namespace {

struct PngSpec {
    const char* name;
    uint8_t colorType;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    uint8_t depth;
    bool transparencyChunk;
};

uint32_t channelsOf(uint8_t colorType) {
    switch (colorType) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
    }
}

// A PNG chunk by chunk, rows unfiltered, samples from a pattern that changes with row and column.
std::vector<uint8_t> makePNG(uint32_t w, uint32_t h, const PngSpec& s, uint8_t interlace = 0, size_t cutIdat = 0) {
    std::vector<uint8_t> out = pngbytes::start(w, h, s.depth, s.colorType, interlace);
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) { pngbytes::appendChunk(out, type, data); };
    if (s.colorType == 3) {
        std::vector<uint8_t> plte;
        for (int i = 0; i < 16; ++i) plte.insert(plte.end(), {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5)});
        chunk("PLTE", plte);
    }
    if (s.transparencyChunk) {
        if (s.colorType == 3) {
            std::vector<uint8_t> trns;
            for (int i = 0; i < 16; ++i) trns.push_back(uint8_t(i * 17));
            chunk("tRNS", trns);
        } else if (s.colorType == 2) {
            chunk("tRNS", {0, 7, 0, 14, 0, 21});
        }
    }
    const uint32_t bytesPerSample = s.depth / 8;
    const uint32_t rowBytes = w * channelsOf(s.colorType) * bytesPerSample;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (uint32_t i = 0; i < rowBytes; ++i)
            raw.push_back(s.colorType == 3 ? uint8_t((i + y) % 16) : uint8_t(i * 7 + y * 13));
    }
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> idat(len);
    compress(idat.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
    idat.resize(len);
    if (cutIdat) idat.resize(idat.size() > cutIdat ? idat.size() - cutIdat : 1);
    chunk("IDAT", idat);
    if (!cutIdat) chunk("IEND", {});
    return out;
}

const PngSpec kKinds[] = {
    {"RGBA", 6, 8, false},       {"RGB", 2, 8, false},         {"RGB with a transparent colour", 2, 8, true},
    {"grey", 0, 8, false},       {"grey and alpha", 4, 8, false}, {"palette", 3, 8, false},
    {"palette with alpha", 3, 8, true}, {"16-bit RGBA", 6, 16, false},
};

}  // namespace

TEST(PngRowReader, BandsOfAnySizeGiveTheWholeDecodesPixelsAndFacts) {
    for (const PngSpec& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        rowbands::expectBandsGiveTheWholeDecode(&ImageRowReader::openPNG, makePNG(13, 7, kind), {1u, 3u, 7u});
    }
}

TEST(PngRowReader, ARequestForMoreRowsThanAreLeftFailsAndTheReaderStaysFailed) {
    const std::vector<uint8_t> png = makePNG(4, 5, kKinds[0]);
    auto rows = ImageRowReader::openPNG(png.data(), png.size());
    ASSERT_TRUE(rows);
    std::vector<uint8_t> band(4 * 4 * 6);
    ASSERT_TRUE(rows->readRows(band.data(), 2));
    EXPECT_FALSE(rows->readRows(band.data(), 4)) << "4 rows asked, 3 left";
    EXPECT_FALSE(rows->readRows(band.data(), 1)) << "after a failure";
    auto again = ImageRowReader::openPNG(png.data(), png.size());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->readRows(band.data(), 5)) << "exactly the rows there are";
    EXPECT_FALSE(again->readRows(band.data(), 1));
}

// A request for more rows than are left is refused before any row is decoded: the caller's buffer keeps every
// byte (one row more than there are, and all of them again after the last).
TEST(PngRowReader, ARefusedRequestWritesNothingIntoTheBuffer) {
    const std::vector<uint8_t> png = makePNG(4, 5, kKinds[0]);
    struct Case {
        uint32_t first, asked;
    };
    for (const Case c : {Case{2, 4}, Case{4, 2}, Case{5, 1}, Case{0, 6}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.asked));
        auto rows = ImageRowReader::openPNG(png.data(), png.size());
        ASSERT_TRUE(rows);
        std::vector<uint8_t> band(4 * 4 * 6, 0xAB);
        if (c.first > 0) {
            ASSERT_TRUE(rows->readRows(band.data(), c.first));
        }
        std::fill(band.begin(), band.end(), 0xAB);
        EXPECT_FALSE(rows->readRows(band.data(), c.asked));
        EXPECT_TRUE(std::all_of(band.begin(), band.end(), [](uint8_t b) { return b == 0xAB; })) << "rows were decoded";
    }
}

TEST(PngRowReader, CorruptOrTruncatedPixelDataFailsWhereTheWholeDecodeFails) {
    const std::vector<uint8_t> cut = makePNG(64, 64, kKinds[0], 0, 40);
    EXPECT_FALSE(RasterImage::fromBytes(cut.data(), cut.size()));
    auto rows = ImageRowReader::openPNG(cut.data(), cut.size());
    ASSERT_TRUE(rows) << "the header is whole";
    std::vector<uint8_t> band(64 * 4 * 8);
    bool failed = false;
    std::string err;
    for (int b = 0; b < 8 && !failed; ++b) failed = !rows->readRows(band.data(), 8, &err);
    EXPECT_TRUE(failed);
    EXPECT_NE(err.find("PNG"), std::string::npos) << err;
    EXPECT_FALSE(rows->readRows(band.data(), 1));
}

TEST(PngRowReader, WhatItDoesNotOpen) {
    std::string err;
    const std::vector<uint8_t> interlaced = makePNG(8, 8, kKinds[0], 1);
    EXPECT_FALSE(ImageRowReader::openPNG(interlaced.data(), interlaced.size(), &err));
    EXPECT_NE(err.find("interlaced"), std::string::npos) << err;

    const uint8_t notPng[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
    EXPECT_FALSE(ImageRowReader::openPNG(notPng, sizeof notPng));
    EXPECT_FALSE(ImageRowReader::openPNG(nullptr, 0));

    // A header beyond the side limit, and one whose data could not hold its pixels.
    const std::vector<uint8_t> wide = makePNG(kMaxDecodeSide + 1, 1, kKinds[0]);
    EXPECT_FALSE(ImageRowReader::openPNG(wide.data(), wide.size()));
    // A small file whose header declares 4000 × 4000 pixels (64 MB: its data could hold at most 0.1 MB).
    std::vector<uint8_t> big = makePNG(4, 4, kKinds[0]);
    const uint8_t side[4] = {0, 0, 0x0F, 0xA0};
    std::copy(side, side + 4, big.begin() + 16);
    std::copy(side, side + 4, big.begin() + 20);
    const uLong crc = crc32(0, big.data() + 12, 17);
    for (int i = 0; i < 4; ++i) big[29 + i] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_FALSE(RasterImage::fromBytes(big.data(), big.size()));
    EXPECT_FALSE(ImageRowReader::openPNG(big.data(), big.size(), &err));
    EXPECT_NE(err.find("too short"), std::string::npos) << err;
}
