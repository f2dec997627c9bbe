// The world map description "BigMap.txt": background pieces, three path strips, 3 × 25 stage dots, 3 × 7
// building and cup records and "working_pos", all in file units (twice the content points, mapped by
// v × 0.5 − 0.64). Shared by the generator, the checker and the map picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "draw/Picture.h"
#include "map/BigMapDescription.h"
#include "support/Value.h"

namespace content {

inline constexpr const char* kBigMapFile = "BigMap.txt";
// The map in content points: background pieces of kMapPieceW × kMapPieceH stacked from the bottom.
inline constexpr int kMapPieces = 4, kMapPieceW = 480, kMapPieceH = 420;
inline constexpr int kMapPacks = 3, kMapLevels = 25, kMapBuilds = 7;
// The game reads the same file with the same rules (one check, bigmap::descriptionProblems).
static_assert(kMapPieceW == bigmap::kMapWidth && kMapPieceH * kMapPieces == bigmap::kMapHeight);
static_assert(kMapPacks == bigmap::kPacks && kMapLevels == bigmap::kLevelsPerPack && kMapBuilds == bigmap::kBuildsPerPack);

// The image.ar names the description uses: the background pieces, then the building and cup pictures.
std::vector<std::string> bigMapPieceNames();
std::vector<std::string> bigMapBuildNames();
// The description.
Value bigMap();
// The file's JSON text (keys in a fixed order).
std::string bigMapJSON();

// What is wrong with a description (empty when it is complete): the game's own check of the file, so the
// kit and the game never disagree (arrays and counts, strip edges of 3k + 2 points, every point numeric and
// inside the map's content, pictures named).
std::vector<std::string> bigMapProblems(const Value& map);

// A file point in content points.
inline double mapContent(double v) { return v * 0.5 - 0.64; }

// The map drawn from a description and the pictures (looked up by name): pieces, strips as bands,
// buildings and cups, and the dots, at 1 pixel a content point.
Picture drawBigMap(const Value& map, const std::function<Picture(const std::string&)>& picture);

}  // namespace content
