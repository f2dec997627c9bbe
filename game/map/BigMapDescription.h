// The world map description "BigMap.txt" and the one check of it that both the game (when it reads the file)
// and the content kit (when it writes and checks the bundle) run, so the two can never disagree.
//
//   std::string error;
//   BigMapDescription map;
//   if (!readBigMapDescription(bytes, length, map, &error)) { log(error); back to the menu; }
//   map.levels[1][3];                      // the dot of pack 1, level 3, in content points
//
// The file: one JSON object with "bg_filenames" (the background pieces' names) and "bg_pos_array" (their
// centres), "path_points_array1" and "path_points_array2" (per strip, the points of its two edges: chains of
// cubic Bézier segments after an unused point 0), "level_points_array" (3 packs of 25 dot points),
// "builds_array" (3 packs of 7 records {"cord": point, "file": name}) and "working_pos". A point is
// {"x": v, "y": v} with numbers or numeric text; every coordinate maps to content points by v × 0.5 − 0.64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ccTypes.h"

class Value;

namespace bigmap {

inline constexpr std::size_t kMaxFileSize = 2u << 20;
// More pictures than a map of this size could ever show is a broken file.
inline constexpr std::size_t kMaxPictures = 1024;
inline constexpr int kPacks = 3, kLevelsPerPack = 25, kBuildsPerPack = 7;
inline constexpr int kStages = kPacks * kLevelsPerPack;
// The shortest strip edge: point 0 and one Bézier segment of four points.
inline constexpr std::size_t kMinEdgePoints = 5;
// The map's extent in content points: every point of the file lies inside it.
inline constexpr float kMapWidth = 480, kMapHeight = 1680;

// A file coordinate in content points.
inline float contentCoordinate(float v) { return v * 0.5f - 0.64f; }

// What is wrong with a decoded description; empty when the map can be built from it. The rules: a JSON
// object; background pieces named (a safe bundle name each) with as many centres as names; three strips per
// edge list, each edge of 3k + 2 points (k ≥ 1) and both edges of a strip of the same length; three packs of
// 25 dots and of 7 build records with named pictures; "working_pos"; every point numeric and inside the map;
// at most kMaxPictures pictures.
std::vector<std::string> descriptionProblems(const Value& map);

}  // namespace bigmap

struct BigMapDescription {
    struct Picture {
        std::string name;  // the image.ar member (before the "-hd" suffix)
        CGPoint position;  // content points
    };
    std::vector<std::string> bgFiles;
    std::vector<CGPoint> bgPositions;            // mapped
    std::vector<std::vector<CGPoint>> edges1;    // per strip, mapped
    std::vector<std::vector<CGPoint>> edges2;
    std::vector<std::vector<CGPoint>> levels;    // [pack][level], mapped
    std::vector<std::vector<Picture>> builds;    // [pack][record index 0–6]
    CGPoint workingPos = CGPointZero;
};

// Reads and checks a description: false (with the first problem) for bytes over kMaxFileSize, text that is
// not JSON, or a description with a problem; `out` is then empty.
bool readBigMapDescription(const uint8_t* bytes, std::size_t length, BigMapDescription& out,
                           std::string* error = nullptr);
