/*
 * Decodes a TGA byte block into a malloc'd pixel buffer with the bottom row first and red before
 * blue. The header is read and checked first, then the image ID and colour map are skipped, and
 * the pixels are read either straight or run by run. Every outcome, failure included, comes back
 * as a record whose loadStatus tells the result, and the caller hands it to ccReleaseTGA. Images
 * stored from the top row down are flipped at the end, so users of the pixels see one row order.
 */
#include "tilemaps/TGAlib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/FileRead.h"
#include "platform/RasterImage.h"

namespace {

constexpr std::size_t kTgaHeaderSize = 18;

// Reads bytes in order from a block, as the stream reader it stands for: a read past the end fails.
struct Reader {
    const unsigned char* data;
    std::size_t length;
    std::size_t at = 0;
    bool read(void* out, std::size_t n) {
        // `at` never exceeds `length`, so the subtraction cannot wrap, whereas `at + n` could. A
        // refused read leaves the position where it was.
        if (n > length - at) return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (n > length - at) return false;
        at += n;
        return true;
    }
};

// B, G, R (, A) as stored → R, G, B (, A).
void swapRedBlue(unsigned char* pixel) { std::swap(pixel[0], pixel[2]); }

bool loadRaw(Reader& in, sImageTGA* info, std::size_t bytesPerPixel, std::size_t total) {
    if (!in.read(info->pixels, total)) return false;
    // Pixels of one or two bytes stay as stored.
    if (bytesPerPixel >= 3)
        for (std::size_t i = 0; i < total; i += bytesPerPixel) swapRedBlue(info->pixels + i);
    return true;
}

// Each packet starts with a byte whose low seven bits hold the run length minus one. 0x83 repeats
// the one pixel that follows 4 times; 0x03 is followed by 4 separate pixels. `done` counts pixels,
// not bytes.
bool loadRLE(Reader& in, sImageTGA* info, std::size_t bytesPerPixel, std::size_t pixelCount) {
    // Four bytes hold the deepest pixel decode lets through, 32 bits.
    unsigned char pixel[4];
    std::size_t done = 0;
    while (done < pixelCount) {
        unsigned char header = 0;
        if (!in.read(&header, 1)) return false;
        // A packet longer than the pixels left would write past the image: it is cut at its end.
        const std::size_t run = std::min<std::size_t>((header & 0x7F) + 1u, pixelCount - done);
        if (header & 0x80) {
            if (!in.read(pixel, bytesPerPixel)) return false;
            if (bytesPerPixel >= 3) swapRedBlue(pixel);
            for (std::size_t i = 0; i < run; ++i, ++done)
                std::memcpy(info->pixels + done * bytesPerPixel, pixel, bytesPerPixel);
        } else {
            for (std::size_t i = 0; i < run; ++i, ++done) {
                unsigned char* out = info->pixels + done * bytesPerPixel;
                if (!in.read(out, bytesPerPixel)) return false;
                if (bytesPerPixel >= 3) swapRedBlue(out);
            }
        }
    }
    return true;
}

// Leaves `pixels` null on every failing path and sets loadStatus on every path.
void decode(Reader& in, sImageTGA* info) {
    unsigned char h[kTgaHeaderSize];
    if (!in.read(h, kTgaHeaderSize)) {
        info->loadStatus = TGA_ERROR_READING_FILE;
        return;
    }
    const uint8_t idLength = h[0];
    const uint8_t colourMapType = h[1];
    info->imageType = h[2];
    const uint16_t colourMapLength = platform::readLE16(h + 5);
    const uint8_t colourMapEntryBits = h[7];
    // Read as signed, so a stored size above 32767 turns negative and is refused below with the
    // zero sizes.
    info->pixelWidth = static_cast<int16_t>(platform::readLE16(h + 12));
    info->pixelHeight = static_cast<int16_t>(platform::readLE16(h + 14));
    info->bitsPerPixel = h[16];
    info->topRowFirst = (h[17] & 0x20) ? 1 : 0;

    if (info->imageType == 1) {
        info->loadStatus = TGA_ERROR_INDEXED_COLOR;
        return;
    }
    const bool rle = info->imageType == 10;
    const uint8_t bpp = info->bitsPerPixel;
    // Sizes below 1 and unsupported depths share this status with unknown image types.
    if ((info->imageType != 2 && info->imageType != 3 && !rle) || info->pixelWidth < 1 || info->pixelHeight < 1 ||
        (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) {
        info->loadStatus = TGA_ERROR_COMPRESSED_FILE;
        return;
    }
    const auto width = static_cast<std::size_t>(info->pixelWidth);
    const auto height = static_cast<std::size_t>(info->pixelHeight);
    // Checked before the sizes are multiplied and allocated.
    if (!platform::decodeSizeAllowed(width, height)) {
        info->loadStatus = TGA_ERROR_MEMORY;
        return;
    }
    // The image ID and a colour map (which a true-colour image may carry) lie between the header and the
    // pixels.
    const std::size_t colourMapBytes = colourMapType == 1 ? colourMapLength * ((colourMapEntryBits + 7u) / 8u) : 0;
    if (!in.skip(idLength) || !in.skip(colourMapBytes)) {
        info->loadStatus = TGA_ERROR_READING_FILE;
        return;
    }
    const std::size_t bytesPerPixel = bpp / 8u;
    const std::size_t total = width * height * bytesPerPixel;
    info->pixels = static_cast<unsigned char*>(std::malloc(total));
    if (!info->pixels) {
        info->loadStatus = TGA_ERROR_MEMORY;
        return;
    }
    const bool ok = rle ? loadRLE(in, info, bytesPerPixel, width * height) : loadRaw(in, info, bytesPerPixel, total);
    if (!ok) {
        std::free(info->pixels);
        // Reset so that ccReleaseTGA does not free the buffer a second time.
        info->pixels = nullptr;
        info->loadStatus = TGA_ERROR_READING_FILE;
        return;
    }
    info->loadStatus = TGA_OK;
    if (info->topRowFirst == 1) tgaFlipImage(info);
}

}  // namespace

// Swaps rows from the outside in through one spare row. With 5 rows, 0 trades with 4 and 1 with 3,
// while row 2 stays put.
void tgaFlipImage(sImageTGA* info) {
    if (!info || !info->pixels || info->pixelWidth < 1 || info->pixelHeight < 1) return;
    const std::size_t rowBytes = static_cast<std::size_t>(info->pixelWidth) * (info->bitsPerPixel / 8u);
    const auto height = static_cast<std::size_t>(info->pixelHeight);
    std::vector<unsigned char> row(rowBytes);
    for (std::size_t y = 0; y < height / 2; ++y) {
        unsigned char* a = info->pixels + y * rowBytes;
        unsigned char* b = info->pixels + (height - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    info->topRowFirst = 0;
}

sImageTGA* ccLoadTGAFromMemory(const unsigned char* data, std::size_t length) {
    auto* info = new sImageTGA();
    // A null block counts as empty, so the header read fails and the status is
    // TGA_ERROR_READING_FILE. The pixels are copied out, so the block need not outlive the call.
    Reader in{data, data ? length : 0};
    decode(in, info);
    return info;
}

sImageTGA* ccLoadTGA(const char* path) {
    std::vector<uint8_t> bytes;
    const platform::FileRead r =
        path ? platform::readFile(path, kTGAMaxFileBytes, bytes) : platform::FileRead::Missing;
    if (r == platform::FileRead::Ok) return ccLoadTGAFromMemory(bytes.data(), bytes.size());
    auto* info = new sImageTGA();
    // Too large a file reports TGA_ERROR_MEMORY and a failed read TGA_ERROR_READING_FILE; anything
    // else, a null path included, counts as a file that could not be opened.
    info->loadStatus = r == platform::FileRead::TooLarge ? TGA_ERROR_MEMORY
                       : r == platform::FileRead::Failed ? TGA_ERROR_READING_FILE
                                                         : TGA_ERROR_FILE_OPEN;
    return info;
}

// Frees the buffer with `free` and the record with `delete`, matching how each was made; null is
// accepted.
void ccReleaseTGA(sImageTGA* info) {
    if (!info) return;
    std::free(info->pixels);
    delete info;
}
