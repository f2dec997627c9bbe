// A picture read through a row reader band by band, as a texture reads it, for the row reader tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/RasterImage.h"

namespace rowbands {

// Every row into `got` (width × height × 4 bytes, filled first with a byte no decode writes everywhere), in
// bands of `band` rows; false when a read fails. The reader counts the rows read after each band.
inline bool readInBands(platform::ImageRowReader& rows, uint32_t band, std::vector<uint8_t>& got,
                        std::string* err = nullptr) {
    got.assign(size_t(rows.width()) * rows.height() * 4, 0xCD);
    for (uint32_t y = 0; y < rows.height(); y += band) {
        const uint32_t n = std::min(band, rows.height() - y);
        if (!rows.readRows(&got[size_t(y) * rows.width() * 4], n, err)) return false;
        EXPECT_EQ(rows.rowsRead(), y + n);
    }
    return true;
}

using Opener = std::unique_ptr<platform::ImageRowReader> (*)(const uint8_t*, size_t, std::string*);

// The file read through `open` in bands of each size gives the whole decode's size, facts and pixels, and no
// row past the last.
inline void expectBandsGiveTheWholeDecode(Opener open, const std::vector<uint8_t>& bytes,
                                          std::initializer_list<uint32_t> bands) {
    std::string err;
    auto whole = platform::RasterImage::fromBytes(bytes.data(), bytes.size(), &err);
    ASSERT_TRUE(whole) << err;
    for (uint32_t band : bands) {
        SCOPED_TRACE("band of " + std::to_string(band));
        auto rows = open(bytes.data(), bytes.size(), &err);
        ASSERT_TRUE(rows) << err;
        EXPECT_EQ(rows->width(), whole->width());
        EXPECT_EQ(rows->height(), whole->height());
        EXPECT_EQ(rows->alphaInfo(), whole->alphaInfo());
        EXPECT_EQ(rows->colorSpace(), whole->colorSpace());
        std::vector<uint8_t> got;
        ASSERT_TRUE(readInBands(*rows, band, got, &err)) << err;
        EXPECT_EQ(got, whole->pixels());
        EXPECT_FALSE(rows->readRows(got.data(), 1)) << "a row past the last";
    }
}

}  // namespace rowbands
