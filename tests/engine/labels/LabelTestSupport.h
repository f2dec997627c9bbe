// Shared helpers of the label tests: a bundle folder per test, files written into it, a small bitmap
// font with known metrics (descriptor and page image made here).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScaleGuard.h"
#include "platform/ImageIO.h"
#include "support/CCFileUtils.h"

namespace labeltest {

// A fresh bundle folder for the test, set as the file lookup's bundle.
inline std::string bundle(const std::string& name) {
    const std::string dir = ::testing::TempDir() + "/labels_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CCFileUtils::sharedFileUtils()->setBundlePath(dir);
    return dir;
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A white page image of w × h pixels.
inline void writePage(const std::string& path, int w = 64, int h = 32) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    platform::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    ASSERT_TRUE(platform::writePNG(path, img));
}

// Pixels: line height 20. "A" 10 wide, advance 10; "B" 10 wide, advance 12, one pixel right of the pen;
// "C" 10 wide, advance 10; "W" 14 wide, advance 12 (narrower than its ink); space: no ink, advance 5.
// Kerning "A" then "B": -2.
inline const char* kTestFont =
    "info face=\"Test\" size=20 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
    "spacing=1,1\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"test.png\"\n"
    "chars count=5\n"
    "char id=65   x=0     y=0     width=10    height=16    xoffset=0     yoffset=2     xadvance=10    page=0  chnl=0\n"
    "char id=66   x=10    y=0     width=10    height=16    xoffset=1     yoffset=2     xadvance=12    page=0  chnl=0\n"
    "char id=67   x=20    y=0     width=10    height=16    xoffset=0     yoffset=2     xadvance=10    page=0  chnl=0\n"
    "char id=87   x=30    y=0     width=14    height=16    xoffset=0     yoffset=2     xadvance=12    page=0  chnl=0\n"
    "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=5     page=0  chnl=0\n"
    "kernings count=1\n"
    "kerning first=65  second=66  amount=-2\n";

// The test font without its space glyph.
inline std::string testFontWithoutSpace() {
    std::string text = kTestFont;
    const auto at = text.find("char id=32");
    text.erase(at, text.find('\n', at) + 1 - at);
    return text;
}

// Writes the test font as <dir>/<name>.fnt with its page "test.png".
inline void writeTestFont(const std::string& dir, const std::string& name = "test.fnt",
                          const std::string& text = kTestFont) {
    writeFile(dir + "/" + name, text);
    if (!std::filesystem::exists(dir + "/test.png")) writePage(dir + "/test.png");
}

using obeltest::ScaleGuard;

}  // namespace labeltest
