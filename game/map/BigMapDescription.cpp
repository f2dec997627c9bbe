/*
 * Decodes the map file into plain vectors of names and content points. The text is parsed once,
 * the decoded value is checked as a whole, and just a description without problems is copied out,
 * so the copying code needs no tests of its own. Checking and copying share the same point
 * conversion, which keeps the range that was tested equal to the coordinates that are stored.
 */
#include "map/BigMapDescription.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

#include "support/CCFileUtils.h"
#include "support/Value.h"

namespace {

// A coordinate as a number or as text that is wholly one finite number within a float's range.
bool mapNumber(const Value& v, float& out) {
    double d = 0;
    if (v.isInteger() || v.isReal()) {
        d = v.doubleValue();
    } else if (v.isString()) {
        const std::string& s = v.asString();
        const char* begin = s.data();
        const char* end = s.data() + s.size();
        while (begin < end && *begin == ' ') ++begin;
        // std::from_chars takes neither leading spaces nor a plus sign, so both are stepped over
        // by hand: " +12.5" reads as 12.5, and a lone "+" leaves nothing and is refused.
        if (begin < end && *begin == '+') ++begin;
        const auto r = std::from_chars(begin, end, d);
        // The end test refuses text with anything behind the number, such as "12px" or "12 ".
        if (r.ec != std::errc() || r.ptr != end || begin == end) return false;
    } else {
        return false;
    }
    // std::from_chars accepts "inf" and "nan", hence the finite test; the FLT_MAX test keeps the
    // narrowing to float within range.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// Leaves `out` untouched unless both coordinates are good. A file value of 100 becomes 100 × 0.5 −
// 0.64 = 49.36.
bool mapPoint(const Value& v, CGPoint& out) {
    float x = 0, y = 0;
    if (!v.isDictionary() || !mapNumber(v["x"], x) || !mapNumber(v["y"], y)) return false;
    out = CGPointMake(bigmap::contentCoordinate(x), bigmap::contentCoordinate(y));
    return true;
}

bool mapName(const Value& v) {
    return v.isString() && !v.asString().empty() && CCFileUtils::isSafeDataName(v.asString());
}

}  // namespace

namespace bigmap {

// Gathers problems instead of stopping at the first. readBigMapDescription reports the front one,
// so the order of the checks below decides which message a broken file gives.
std::vector<std::string> descriptionProblems(const Value& map) {
    std::vector<std::string> out;
    if (!map.isDictionary()) return {"not a JSON object"};
    // A malformed point gives one message and skips the range test. The range holds after
    // conversion: a file x of 0 becomes −0.64 and is outside, while values from about 1.28 to
    // 961.28 fit the 480-point width.
    auto point = [&](const Value& v, const std::string& what) {
        CGPoint p;
        if (!mapPoint(v, p)) return out.push_back(what + " is not a point of two numbers");
        if (!(p.x >= 0 && p.x <= kMapWidth && p.y >= 0 && p.y <= kMapHeight)) out.push_back(what + " lies outside the map");
    };
    std::size_t pictures = 0;

    const Value& files = map["bg_filenames"];
    const Value& centres = map["bg_pos_array"];
    if (!files.isArray() || files.size() == 0) out.push_back("no background pieces");
    if (!centres.isArray() || files.size() != centres.size()) out.push_back("bg_filenames and bg_pos_array differ in length");
    if (files.isArray()) {
        pictures += files.size();
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!mapName(files[i])) out.push_back("background piece " + std::to_string(i) + " has no usable name");
    }
    if (centres.isArray())
        for (std::size_t i = 0; i < centres.size(); ++i) point(centres[i], "background centre " + std::to_string(i));

    for (const char* key : {"path_points_array1", "path_points_array2"}) {
        const Value& strips = map[key];
        if (!strips.isArray() || strips.size() != static_cast<std::size_t>(kPacks)) {
            out.push_back(std::string(key) + " does not hold 3 strips");
            continue;
        }
        for (std::size_t s = 0; s < strips.size(); ++s) {
            const Value& edge = strips[s];
            // An edge that is not an array counts as 0 points, so it gets the length message and
            // the point loop is skipped.
            const std::size_t n = edge.isArray() ? edge.size() : 0;
            // Point 0 plus k segments that share their end points makes 3k + 2: 5 and 8 pass, 6
            // and 7 do not. The minimum is tested apart because 2 points would pass the remainder
            // test.
            if (n < kMinEdgePoints || n % 3 != 2)
                out.push_back(std::string(key) + "[" + std::to_string(s) + "] has " + std::to_string(n) +
                              " points, not 3k + 2 (k ≥ 1)");
            for (std::size_t i = 0; i < n; ++i)
                point(edge[i], std::string(key) + "[" + std::to_string(s) + "] point " + std::to_string(i));
        }
    }
    const Value& first = map["path_points_array1"];
    const Value& second = map["path_points_array2"];
    if (first.isArray() && second.isArray() && first.size() == second.size())
        for (std::size_t s = 0; s < first.size(); ++s)
            if (first[s].size() != second[s].size()) out.push_back("the two edges of strip " + std::to_string(s) + " differ in length");

    const Value& levels = map["level_points_array"];
    if (!levels.isArray() || levels.size() != static_cast<std::size_t>(kPacks)) {
        out.push_back("level_points_array does not hold 3 packs");
    } else {
        for (std::size_t p = 0; p < levels.size(); ++p) {
            if (!levels[p].isArray() || levels[p].size() != static_cast<std::size_t>(kLevelsPerPack)) {
                out.push_back("pack " + std::to_string(p) + " does not hold 25 dots");
                continue;
            }
            for (std::size_t l = 0; l < levels[p].size(); ++l)
                point(levels[p][l], "dot " + std::to_string(p) + "-" + std::to_string(l));
        }
    }

    const Value& builds = map["builds_array"];
    if (!builds.isArray() || builds.size() != static_cast<std::size_t>(kPacks)) {
        out.push_back("builds_array does not hold 3 packs");
    } else {
        for (std::size_t p = 0; p < builds.size(); ++p) {
            if (!builds[p].isArray() || builds[p].size() != static_cast<std::size_t>(kBuildsPerPack)) {
                out.push_back("pack " + std::to_string(p) + " does not hold 7 build records");
                continue;
            }
            pictures += builds[p].size();
            for (std::size_t k = 0; k < builds[p].size(); ++k) {
                const std::string what = "build record " + std::to_string(p) + "/" + std::to_string(k);
                point(builds[p][k]["cord"], what);
                if (!mapName(builds[p][k]["file"])) out.push_back(what + " has no usable file name");
            }
        }
    }
    point(map["working_pos"], "working_pos");
    // Background pieces and build records count towards the limit, strips do not. Three full packs
    // use 21, which leaves 1003 for the background.
    if (pictures > kMaxPictures) out.push_back("more than " + std::to_string(kMaxPictures) + " pictures");
    return out;
}

}  // namespace bigmap

bool readBigMapDescription(const uint8_t* bytes, std::size_t length, BigMapDescription& out, std::string* error) {
    out = BigMapDescription{};
    auto fail = [&](const std::string& why) {
        out = BigMapDescription{};
        if (error) *error = why;
        return false;
    };
    if (length > bigmap::kMaxFileSize) return fail("too large");
    bool ok = false;
    // A null pointer is read as empty text whatever length is given with it.
    const Value map = Value::fromJSONString(
        std::string_view(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? length : 0), &ok);
    if (!ok) return fail("not JSON");
    const std::vector<std::string> problems = bigmap::descriptionProblems(map);
    if (!problems.empty()) return fail(problems.front());

    // Checked above: every read below finds what it expects.
    auto pointOf = [](const Value& v) {
        // The checks ran on this same mapPoint, so its answer needs no test here and the zero
        // start value does not survive.
        CGPoint p = CGPointZero;
        mapPoint(v, p);
        return p;
    };
    for (std::size_t i = 0; i < map["bg_filenames"].size(); ++i) {
        out.bgFiles.push_back(map["bg_filenames"][i].asString());
        out.bgPositions.push_back(pointOf(map["bg_pos_array"][i]));
    }
    // Keeps point 0 of each edge although no curve uses it, so the indices and the 3k + 2 length
    // stay those of the file.
    auto edges = [&](const Value& strips, std::vector<std::vector<CGPoint>>& into) {
        for (std::size_t s = 0; s < strips.size(); ++s) {
            std::vector<CGPoint> edge;
            for (std::size_t i = 0; i < strips[s].size(); ++i) edge.push_back(pointOf(strips[s][i]));
            into.push_back(std::move(edge));
        }
    };
    edges(map["path_points_array1"], out.edges1);
    edges(map["path_points_array2"], out.edges2);
    const Value& levels = map["level_points_array"];
    for (std::size_t p = 0; p < levels.size(); ++p) {
        std::vector<CGPoint> pack;
        for (std::size_t l = 0; l < levels[p].size(); ++l) pack.push_back(pointOf(levels[p][l]));
        out.levels.push_back(std::move(pack));
    }
    const Value& builds = map["builds_array"];
    for (std::size_t p = 0; p < builds.size(); ++p) {
        std::vector<BigMapDescription::Picture> pack;
        for (std::size_t k = 0; k < builds[p].size(); ++k)
            pack.push_back({builds[p][k]["file"].asString(), pointOf(builds[p][k]["cord"])});
        out.builds.push_back(std::move(pack));
    }
    out.workingPos = pointOf(map["working_pos"]);
    return true;
}
