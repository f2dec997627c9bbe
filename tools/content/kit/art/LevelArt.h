// The level's pictures: the background of every classic level (a scene per pack with the path bed, the
// entrances and the end holes of the level's tracks), its tunnel pictures, the tall-screen bands above and
// below the level ("add-game-0.png", "add-game-1.png") and the cloud ("im19_1.png", tinted by the game,
// and its untinted top "im19_0.png"). All of them are drawn from the level the generator made, so the same
// level gives the same pixels.
#pragma once

#include <string>
#include <vector>

#include "art/Art.h"
#include "levels/LevelGen.h"

namespace content {

// The level background ("P-L/P-L.jpg"), 320 × 480 points: the pack's scene, and along every path a
// recessed bed lit from the top left, an entrance at its start and a dark pit at its end. No text.
Picture drawLevelBackground(const Level& level, int scale);
// Tunnel picture k of the level, at the size the generator gives: a cover over the track between the
// tunnel's two ends, opaque over the track, clear elsewhere, in the pack's material.
Picture drawTunnelPicture(const Level& level, int k, int scale);

// Draws the level picture of a manifest name ("add-game-0.png", "add-game-1.png", "im19_0.png",
// "im19_1.png") at its points size and scale into *out; false for other names.
bool drawLevelArt(const std::string& name, int width, int height, int scale, Picture* out);

// Where the game shows a level's pictures, in the background's points (320 × 480, y down): the dense
// track of path `path` (a point about every 1.5 points from its start to its end hole), and the centre of
// tunnel picture k. Tests use them to look at the pictures where the game puts them.
struct PicturePoint {
    double x = 0, y = 0;
};
std::vector<PicturePoint> levelTrack(const Level& level, int path);
PicturePoint tunnelCentre(const Level& level, int k);

// The number of packs with a scene of their own.
constexpr int kLevelScenes = 10;

}  // namespace content
