// A bundle folder of the game's own for one test process: plain files, packed archives and images made in
// code, with the engine's file lookup pointed at it. Removed when the object goes.
//
//   obeltest::TestBundle bundle("archives");
//   bundle.pack("image.ar", {{"a.png", obeltest::pngBytes(4, 4, {255, 0, 0, 255})}});
//   bundle.writeFile("new.plist", bytes);
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ArchivePacker.h"
#include "platform/RasterImage.h"
#include "support/CCFileUtils.h"

namespace obeltest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A PNG of one colour.
inline Bytes pngBytes(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
    Bytes out;
    EXPECT_TRUE(platform::RasterImage::encodePNG(w, h, px.data(), out));
    return out;
}

// The archive bytes of the members, as our packer writes them.
inline Bytes archiveBytes(const std::map<std::string, Bytes>& members) {
    ArchivePacker packer;
    for (const auto& [name, bytes] : members) EXPECT_TRUE(packer.addMember(name, bytes)) << name;
    std::string error;
    Bytes out = packer.archiveBytes(&error);
    EXPECT_FALSE(out.empty()) << error;
    return out;
}

class TestBundle {
public:
    explicit TestBundle(const std::string& name)
        : _dir(::testing::TempDir() + "/" + name + "_bundle_" + std::to_string(::getpid())) {
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        CCFileUtils::sharedFileUtils()->setBundlePath(_dir);
    }
    ~TestBundle() {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;

    const std::string& dir() const { return _dir; }
    std::string path(const std::string& relative) const { return _dir + "/" + relative; }

    std::string writeFile(const std::string& relative, const Bytes& bytes) const {
        const std::string p = path(relative);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    // Packs the members into the archive `relative` of the bundle and answers its path.
    std::string pack(const std::string& relative, const std::map<std::string, Bytes>& members) const {
        return writeFile(relative, archiveBytes(members));
    }

private:
    std::string _dir;
};

}  // namespace obeltest
