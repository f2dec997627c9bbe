// Level path files for the play tests: JSON built in code or read from the fixtures beside the tests,
// packed with an optional difficulty table into the bundle's "map.ar", read on a window of a chosen height.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "TestBundle.h"
#include "app/ArchiveLoader.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "support/PropertyList.h"
#include "support/Value.h"

namespace playtest {

inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(OBEL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

// A point object of the path file.
inline Value pt(double x, double y) { return Value::dictionary({{"x", x}, {"y", y}}); }

// An anchor list: the unused entry 0, then the given points.
inline Value anchors(std::initializer_list<Value> points) {
    Value list = Value::array({pt(0, 0)});
    for (const Value& p : points) list.append(p);
    return list;
}

// A straight segment chain through the design points (control points at the thirds), as anchor entries.
inline Value straight(std::initializer_list<std::pair<double, double>> through) {
    Value list = Value::array({pt(0, 0)});
    bool first = true;
    std::pair<double, double> prev;
    for (const auto& p : through) {
        if (first) {
            list.append(pt(p.first, p.second));
        } else {
            list.append(pt(prev.first + (p.first - prev.first) / 3, prev.second + (p.second - prev.second) / 3));
            list.append(pt(prev.first + 2 * (p.first - prev.first) / 3, prev.second + 2 * (p.second - prev.second) / 3));
            list.append(pt(p.first, p.second));
        }
        prev = p;
        first = false;
    }
    return list;
}

class PathTest : public ::testing::Test {
protected:
    // Packs "map.ar" with the levels' path files (key "P-L" → JSON text) and the difficulty table, and opens it.
    void packLevels(const std::map<std::string, std::string>& levels, const Value& difficulty = Value()) {
        std::map<std::string, obeltest::Bytes> members;
        for (const auto& [key, json] : levels) members[key + "/" + key + ".txt"] = obeltest::bytesOf(json);
        if (!difficulty.isNull()) members["1.plist"] = PropertyList::write(difficulty, PropertyList::Format::XML);
        bundle.pack("map.ar", members);
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
        MapDiffcultyReader::endSignleton();
    }
    void setWindowHeight(float h) { CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, h)); }
    // Reads (and samples) the level; `sampled` tells whether comput succeeded.
    MapReader* read(int pack, int level, bool* sampled = nullptr) {
        MapReader* m = obelCreate<MapReader>([&](MapReader* r) { return r->initWithPack(pack, level); });
        EXPECT_NE(m, nullptr);
        const bool ok = m->comput();
        if (sampled) *sampled = ok;
        return m;
    }
    MapReader* readJSON(const Value& file, bool* sampled = nullptr, const Value& difficulty = Value()) {
        packLevels({{"0-1", file.toJSONString()}}, difficulty);
        return read(0, 1, sampled);
    }

    void SetUp() override { setWindowHeight(480); }

    obeltest::TestBundle bundle{"paths"};
};

}  // namespace playtest
