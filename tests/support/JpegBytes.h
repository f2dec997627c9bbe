// JPEG files made in code for the image tests: grey, RGB or CMYK samples from a function of column, row and
// channel, baseline, progressive or with a scan script of the test's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>  // after <cstddef> and <cstdio>: it uses size_t and FILE without including them

namespace jpegbytes {

enum class Colours { Grey, RGB, CMYK };

struct Spec {
    uint32_t width = 16, height = 16;
    Colours colours = Colours::RGB;
    int quality = 95;  // below 0: the library's default
    bool progressive = false;
    // Scans of the test's own (sequential ones with a component each, or a progressive script).
    const std::vector<jpeg_scan_info>* scans = nullptr;
};

using Sample = std::function<uint8_t(uint32_t x, uint32_t y, uint32_t channel)>;

// A sample that changes with column, row and channel.
inline uint8_t pattern(uint32_t x, uint32_t y, uint32_t c) { return static_cast<uint8_t>(x * 9 + y * 5 + c * 70); }

inline std::vector<uint8_t> encode(const Spec& s, const Sample& sample = pattern) {
    const int channels = s.colours == Colours::Grey ? 1 : (s.colours == Colours::RGB ? 3 : 4);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &buf, &len);
    c.image_width = s.width;
    c.image_height = s.height;
    c.input_components = channels;
    c.in_color_space = channels == 1 ? JCS_GRAYSCALE : (channels == 3 ? JCS_RGB : JCS_CMYK);
    jpeg_set_defaults(&c);
    if (s.quality >= 0) jpeg_set_quality(&c, s.quality, TRUE);
    if (s.progressive) jpeg_simple_progression(&c);
    if (s.scans) {
        c.scan_info = s.scans->data();
        c.num_scans = static_cast<int>(s.scans->size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(s.width) * channels);
    while (c.next_scanline < s.height) {
        for (uint32_t x = 0; x < s.width; ++x)
            for (int k = 0; k < channels; ++k) row[x * channels + k] = sample(x, c.next_scanline, uint32_t(k));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buf, buf + len);
    std::free(buf);
    return out;
}

// A 16 × 16 grey progressive file with exactly `scans` scans (2 … 694): the DC scan, then the AC
// coefficients in single-coefficient scans, each sent a few bits at a time when more scans are wanted.
inline std::vector<uint8_t> progressiveWithScans(int scans) {
    std::vector<jpeg_scan_info> script;
    auto scan = [&](int ss, int se, int ah, int al) { script.push_back({1, {0}, ss, se, ah, al}); };
    scan(0, 0, 0, 0);
    const int ac = scans - 1;
    if (ac <= 63) {
        for (int k = 1; k < ac; ++k) scan(k, k, 0, 0);
        scan(ac, 63, 0, 0);
    } else {
        int extra = ac - 63;
        for (int k = 1; k <= 63; ++k) {
            const int bits = extra < 10 ? extra : 10;  // 10: the deepest successive approximation allowed
            extra -= bits;
            scan(k, k, 0, bits);
            for (int a = bits; a > 0; --a) scan(k, k, a, a - 1);
        }
    }
    Spec s;
    s.colours = Colours::Grey;
    s.quality = -1;
    s.scans = &script;
    return encode(s, [](uint32_t x, uint32_t y, uint32_t) { return static_cast<uint8_t>(x * 13 + y * 7); });
}

// The offset of the frame header's height field (width two bytes after it), or 0 without one.
inline size_t frameSizeOffset(const std::vector<uint8_t>& jpg) {
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC1 || jpg[i + 1] == 0xC2)) return i + 5;
    return 0;
}

// The same bytes with the frame header declaring another size.
inline std::vector<uint8_t> withDeclaredSize(std::vector<uint8_t> jpg, uint32_t width, uint32_t height) {
    const size_t at = frameSizeOffset(jpg);
    if (at == 0) return {};
    jpg[at] = static_cast<uint8_t>(height >> 8);
    jpg[at + 1] = static_cast<uint8_t>(height);
    jpg[at + 2] = static_cast<uint8_t>(width >> 8);
    jpg[at + 3] = static_cast<uint8_t>(width);
    return jpg;
}

}  // namespace jpegbytes
