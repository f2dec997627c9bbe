// PNG and JPEG decoders on arbitrary bytes: failure is an answer, never a crash or a huge allocation. The
// band reader, where it opens, agrees with the whole decode: the same facts, and the same pixels when every
// band is read, or a failure where the whole decode fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/RasterImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto img = platform::RasterImage::fromBytes(data, size);
    if (img) {
        if (img->pixels().size() != static_cast<size_t>(img->width()) * img->height() * 4) std::abort();
        if (!platform::decodeSizeAllowed(img->width(), img->height())) std::abort();
    }
    auto rows = platform::ImageRowReader::open(data, size);
    if (!rows) return 0;
    if (!platform::decodeSizeAllowed(rows->width(), rows->height())) std::abort();
    if (img && (img->width() != rows->width() || img->height() != rows->height() ||
                img->alphaInfo() != rows->alphaInfo() || img->colorSpace() != rows->colorSpace()))
        std::abort();
    // Bands of 7 rows, as a texture reads them (with another band size).
    const size_t rowBytes = static_cast<size_t>(rows->width()) * 4;
    std::vector<uint8_t> band(rowBytes * 7);
    bool whole = true;
    for (uint32_t y = 0; y < rows->height() && whole; y += 7) {
        const uint32_t n = std::min<uint32_t>(7, rows->height() - y);
        whole = rows->readRows(band.data(), n);
        if (whole && img &&
            !std::equal(band.begin(), band.begin() + static_cast<long>(n * rowBytes),
                        img->pixels().begin() + static_cast<long>(y * rowBytes)))
            std::abort();
    }
    if (whole != (img != nullptr)) std::abort();
    return 0;
}
