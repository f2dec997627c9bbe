// The content checks' pictures of the running game: an animation played by the real director to its end,
// the screen read back and shrunk into a cell of a sheet.
//
//   CCScene* scene = CCScene::node();
//   scene->addChild(a->layer());
//   std::optional<Picture> cell = content::playAndGrab(scene, a, view, &now, 80, 120, content::Shrink::Average);
#pragma once

#include <optional>

#include "draw/Picture.h"
#include "platform/ImageIO.h"

class AeAnimation;
class CCGLView;
class CCScene;

namespace content {

// How a screenshot shrinks into a cell: by whole factors, the screen's size over the cell's on each side
// (what is left over at the right and bottom is not read).
enum class Shrink {
    Average,  // each pixel the mean of its block, rounded down
    Sample,   // each pixel the top-left one of its block
};
// The shot as an opaque w × h picture; nothing when the shot is smaller than the cell on either side.
std::optional<Picture> shrinkShot(const platform::Image& shot, int w, int h, Shrink how);

// Shows `scene` (which holds the animation's layer) on the director, plays the animation from `*now` to its
// end (at most 5 seconds) and 0.2 seconds more at 30 frames a second, moving `*now` on, and answers the
// screen shrunk into a w × h cell.
std::optional<Picture> playAndGrab(CCScene* scene, AeAnimation* animation, CCGLView* view, double* now, int w, int h,
                                   Shrink how);

}  // namespace content
