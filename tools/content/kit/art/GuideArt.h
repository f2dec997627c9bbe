// The pictures of the level's start overlays and tutorials: the guide page's panel ("xsjc.png") and its OK
// button, the in-level guides' tapping finger and its ripple ("xsjc_hand.png", "xsjc_tap.png"), one
// illustration per guide page ("xsjc_t{type}.png", drawn over the panel or, for the prop guides,
// as a card pointing down at the prop bar), the level-goal pictures ("ggtj_pic{mode}.png"), the bosses, the
// start props and their glow, and the help bubble's corners and one-pixel edges ("freshhelpbg1..5.png").
// No picture carries a word: each explains its guide by what it shows.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for a guide or goal name at a scale; false when the name is not one of these.
bool drawGuideArt(const std::string& name, int width, int height, int scale, Picture* out);

// The help bubble's fill and rim: the game fills the bubble's middle with kBubbleFill, so the corner and
// edge pictures use the same colour inside their rim.
inline constexpr uint8_t kBubbleFill[3] = {255, 247, 153};
inline constexpr uint8_t kBubbleRim[3] = {57, 15, 0};

// The bad-ball page's illustration ("xsjc_t16.png", 208 × 92 points, y down) leaves two places on its chain
// for the game's holders 7 and 8 (the bad ball's face): their centres.
inline constexpr double kBadBallHolderX[2] = {70, 142};
inline constexpr double kBadBallHolderY = 50;

// A start prop's picture ("kajm_djxz_{prop}.png") keeps the lower part of its height, this share, for the
// coin and the price the prop panel writes there (the coin's top stands at 0.39 of the height).
inline constexpr double kPropPriceBand = 0.4;

}  // namespace content
