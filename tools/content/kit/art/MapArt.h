// The world map's pictures: the painted landscape cut into the background pieces of "BigMap.txt", the three
// packs' buildings, the award cups (won, their shadows, their tips and the cups the award animation shows),
// the path textures, the stage dots and their stars, and the map's fixed buttons.
#pragma once

#include "art/Art.h"

#include <string>
#include <vector>

namespace content {

// The picture for one of the map's names at a scale; false for any other name.
bool drawMapArt(const std::string& name, int width, int height, int scale, Picture* out);

// Every name `drawMapArt` draws.
const std::vector<std::string>& mapArtNames();

// The path textures: "bigmap_path0.png" is the locked look, "bigmap_path1.png" … "bigmap_path3.png" the open
// looks of packs 0 … 2. The game maps each short quad of a strip onto u from 0.1 to 0.9 of the texture
// (along the path) and v from 0.1 to 0.9 (across it, edge 1 to edge 2), and repeats the texture.
inline constexpr double kPathTexLow = 0.1, kPathTexHigh = 0.9;

}  // namespace content
