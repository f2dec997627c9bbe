// The level's pictures: the background of every classic level and its tunnel pictures, drawn from the
// level the generator made (its tracks, end holes and tunnel places).
#pragma once

#include "Art.h"
#include "LevelGen.h"

namespace content {

// The level background ("P-L/P-L.jpg"), 320 × 480 points, with the level's tracks drawn in.
Picture drawLevelBackground(const Level& level, int scale);
// Tunnel picture k of the level.
Picture drawTunnelPicture(const Level& level, int k, int scale);

}  // namespace content
