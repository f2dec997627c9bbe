// The engine's TGA reader: uncompressed true-colour (type 2) and grey (type 3) images and run-length
// true-colour images (type 10), 8, 16, 24 or 32 bits a pixel, into an `sImageTGA` record.
//
//   sImageTGA* tga = ccLoadTGA(path);               // never throws; nil only when the record cannot be made
//   if (tga->loadStatus == TGA_OK) { … tga->pixels, bottom row first, colours in R, G, B (, A) order … }
//   ccReleaseTGA(tga);
//
// The file is outside data: only a regular file of at most kTGAMaxFileBytes is read, the image ID and
// colour-map fields are skipped by their declared lengths, sizes below 1 and pixel counts beyond the
// decoder limit are refused before allocating, a truncated file is a read error (never a success with
// missing pixels), and a run-length packet longer than the pixels left is cut at the end of the image.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

struct sImageTGA {
    int32_t loadStatus = TGA_OK;
    uint8_t imageType = 0;
    uint8_t bitsPerPixel = 0;
    int16_t pixelWidth = 0;
    int16_t pixelHeight = 0;
    // width × height × (bits per pixel / 8) bytes, malloc'd; null unless loadStatus is TGA_OK.
    unsigned char* pixels = nullptr;
    int32_t topRowFirst = 0;
};

// A TGA file is at most this large: the largest image the decoder takes at 32 bits, plus its headers.
constexpr std::size_t kTGAMaxFileBytes = 72u << 20;

sImageTGA* ccLoadTGA(const char* path);
// The same from bytes already in memory.
sImageTGA* ccLoadTGAFromMemory(const unsigned char* data, std::size_t length);
void ccReleaseTGA(sImageTGA* info);
// Reverses the order of the rows in place and clears topRowFirst.
void tgaFlipImage(sImageTGA* info);
