// Feeds arbitrary bytes to the world-map description reader ("BigMap.txt") and its one check: the reader
// accepts exactly what the check (the content kit's too) finds nothing wrong with; an accepted description
// has three packs of 25 dots and 7 named records, three strips of two equal edges of 3k + 2 points, and every
// point finite and inside the map; a refusal leaves nothing behind. The strips of an accepted description are
// then built as the map builds them (sampled and cut into quads), and every vertex is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzGL.h"
#include "actions/CCActionCatmullRom.h"
#include "map/BigMapDescription.h"
#include "map/BigMapLayer_path.h"
#include "support/CCFileUtils.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"
#include "support/Value.h"

namespace {

void checkPoint(CGPoint p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    if (p.x < 0 || p.x > bigmap::kMapWidth || p.y < 0 || p.y > bigmap::kMapHeight) std::abort();
}

void checkDescription(const BigMapDescription& d) {
    if (d.bgFiles.empty() || d.bgFiles.size() != d.bgPositions.size()) std::abort();
    for (const std::string& name : d.bgFiles)
        if (!CCFileUtils::isSafeDataName(name)) std::abort();
    for (CGPoint p : d.bgPositions) checkPoint(p);
    if (d.levels.size() != static_cast<std::size_t>(bigmap::kPacks)) std::abort();
    for (const auto& pack : d.levels) {
        if (pack.size() != static_cast<std::size_t>(bigmap::kLevelsPerPack)) std::abort();
        for (CGPoint p : pack) checkPoint(p);
    }
    if (d.builds.size() != static_cast<std::size_t>(bigmap::kPacks)) std::abort();
    for (const auto& pack : d.builds) {
        if (pack.size() != static_cast<std::size_t>(bigmap::kBuildsPerPack)) std::abort();
        for (const auto& r : pack) {
            if (!CCFileUtils::isSafeDataName(r.name)) std::abort();
            checkPoint(r.position);
        }
    }
    if (d.edges1.size() != static_cast<std::size_t>(bigmap::kPacks) || d.edges2.size() != d.edges1.size()) std::abort();
    for (std::size_t s = 0; s < d.edges1.size(); ++s) {
        if (d.edges1[s].size() != d.edges2[s].size()) std::abort();
        if (d.edges1[s].size() < bigmap::kMinEdgePoints || d.edges1[s].size() % 3 != 2) std::abort();
        for (CGPoint p : d.edges1[s]) checkPoint(p);
        for (CGPoint p : d.edges2[s]) checkPoint(p);
    }
    checkPoint(d.workingPos);
}

CCPointArray* pointArrayOf(const std::vector<CGPoint>& edge) {
    CCPointArray* a = CCPointArray::arrayWithCapacity(30);
    for (const CGPoint& p : edge) a->addControlPoint(p);
    return a;
}

void buildStrips(const BigMapDescription& d) {
    if (!fuzzgl::madeContext()) return;
    for (std::size_t s = 0; s < d.edges1.size(); ++s) {
        BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(static_cast<int>(s), pointArrayOf(d.edges1[s]),
                                                                     pointArrayOf(d.edges2[s]), s > 0);
        if (!strip) std::abort();
        for (const CGPoint& v : strip->bezierVertices())
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        BigMapDescription d;
        std::string error;
        const bool ok = readBigMapDescription(data, size, d, &error);
        if (ok) {
            checkDescription(d);
            buildStrips(d);
        } else if (error.empty() || !d.bgFiles.empty() || !d.levels.empty() || !d.edges1.empty()) {
            std::abort();
        }
        // The game's reader and the kit's check agree on every input the size cap lets through.
        if (size <= bigmap::kMaxFileSize) {
            bool parsed = false;
            const Value map = Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(data), size), &parsed);
            if (parsed && ok != bigmap::descriptionProblems(map).empty()) std::abort();
            if (!parsed && ok) std::abort();
        }
    }
    SharedInstances::resetAll();
    return 0;
}
