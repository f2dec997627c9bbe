// Fixtures of the tile-map tests, all made in code: TMX documents with base64, zlib or gzip layer data,
// tile-set pictures, TGA files, and a temporary folder per test.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "director/CCDirector.h"
#include "platform/ImageIO.h"
#include "render/CCShaderCache.h"
#include "render/CCTextureCache.h"
#include "support/SharedInstances.h"

namespace tmtest {

inline std::string tempDir(const std::string& name) {
    const std::string dir = (std::filesystem::path(::testing::TempDir()) / ("tilemaps_" + name)).lexically_normal().string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A temporary folder named for the running test.
inline std::string testDir() { return tempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

// A headless GL context of w × h pixels with the director and the shader and texture caches in place, and
// a temporary folder for the test's files.
class GLFixture : public ::testing::Test {
protected:
    void startGL(int w = 64, int h = 64) {
        gl = obeltest::headlessGL(w, h);
        ASSERT_TRUE(gl);
        CCDirector::sharedDirector();
        CCShaderCache::sharedShaderCache();
        CCTextureCache::sharedTextureCache();
        dir = testDir();
    }

    std::unique_ptr<platform::GLContext> gl;
    std::string dir;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Little-endian 32-bit cells.
inline std::string cells(const std::vector<uint32_t>& gids) {
    std::string out;
    for (uint32_t g : gids)
        for (int b = 0; b < 4; ++b) out += static_cast<char>((g >> (8 * b)) & 0xFF);
    return out;
}

// zlib (windowBits 15) or gzip (windowBits 31) stream of the bytes.
inline std::string deflateBytes(const std::string& bytes, bool gzip) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, static_cast<uLong>(bytes.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

enum class Encoding { Base64, Zlib, Gzip };

// A <data> element holding the GIDs.
inline std::string dataElement(const std::vector<uint32_t>& gids, Encoding e) {
    const std::string raw = cells(gids);
    switch (e) {
        case Encoding::Base64: return "<data encoding=\"base64\">\n  " + base64(raw) + "\n</data>";
        case Encoding::Zlib:
            return "<data encoding=\"base64\" compression=\"zlib\">" + base64(deflateBytes(raw, false)) + "</data>";
        case Encoding::Gzip:
            return "<data encoding=\"base64\" compression=\"gzip\">" + base64(deflateBytes(raw, true)) + "</data>";
    }
    return "";
}

inline std::string layerElement(const std::string& name, int w, int h, const std::vector<uint32_t>& gids,
                                 Encoding e = Encoding::Base64, const std::string& extra = "") {
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" +
           extra + ">" + dataElement(gids, e) + "</layer>";
}

inline std::string mapDocument(const std::string& orientation, int w, int h, int tw, int th, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" +
           std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\">\n" + body + "\n</map>\n";
}

inline std::string tilesetElement(const std::string& name, int firstgid, int tw, int th, const std::string& image,
                                   const std::string& extra = "") {
    return "<tileset name=\"" + name + "\" firstgid=\"" + std::to_string(firstgid) + "\" tilewidth=\"" +
           std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\"" + extra + "><image source=\"" + image +
           "\"/></tileset>";
}

// A tile-set picture of `columns` × `rows` tiles of tw × th pixels; tile i has the colour of `colour(i)`,
// a 1-pixel black frame, and a white dot in its top-left corner (so flips and turns show).
inline platform::Image tilesetPicture(int columns, int rows, int tw, int th) {
    platform::Image img;
    img.width = columns * tw;
    img.height = rows * th;
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 255);
    static const uint8_t palette[8][3] = {{220, 40, 40},  {40, 180, 60},  {50, 90, 220},  {230, 200, 40},
                                          {160, 60, 200}, {40, 200, 200}, {240, 130, 30}, {120, 120, 120}};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int tile = (y / th) * columns + x / tw;
            const int lx = x % tw, ly = y % th;
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            const bool frame = lx == 0 || ly == 0 || lx == tw - 1 || ly == th - 1;
            const bool dot = lx >= 2 && lx < 2 + tw / 4 && ly >= 2 && ly < 2 + th / 4;
            for (int c = 0; c < 3; ++c) p[c] = frame ? 0 : dot ? 255 : palette[tile % 8][c];
            p[3] = 255;
        }
    return img;
}

inline bool writeTilesetPNG(const std::string& path, int columns, int rows, int tw, int th) {
    return platform::writePNG(path, tilesetPicture(columns, rows, tw, th));
}

// An uncompressed TGA header.
inline std::string tgaHeader(uint8_t type, int w, int h, uint8_t bpp, uint8_t descriptor = 0, uint8_t idLength = 0,
                             uint8_t colourMapType = 0, uint16_t colourMapLength = 0, uint8_t colourMapBits = 0) {
    std::string hdr(18, '\0');
    hdr[0] = static_cast<char>(idLength);
    hdr[1] = static_cast<char>(colourMapType);
    hdr[2] = static_cast<char>(type);
    hdr[5] = static_cast<char>(colourMapLength & 0xFF);
    hdr[6] = static_cast<char>(colourMapLength >> 8);
    hdr[7] = static_cast<char>(colourMapBits);
    hdr[12] = static_cast<char>(w & 0xFF);
    hdr[13] = static_cast<char>((w >> 8) & 0xFF);
    hdr[14] = static_cast<char>(h & 0xFF);
    hdr[15] = static_cast<char>((h >> 8) & 0xFF);
    hdr[16] = static_cast<char>(bpp);
    hdr[17] = static_cast<char>(descriptor);
    return hdr;
}

// A 24-bit map TGA with the given red values of cells (x, y) at index x + y × w, row 0 being the bottom
// row (stored first, as without descriptor bit 5); green and blue are 0.
inline std::string mapTGA(int w, int h, std::initializer_list<uint8_t> redByCell) {
    std::vector<uint8_t> red(redByCell);
    std::string out = tgaHeader(2, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            out += '\0';  // B
            out += '\0';  // G
            out += static_cast<char>(red[static_cast<size_t>(y) * w + x]);  // R
        }
    return out;
}

}  // namespace tmtest
