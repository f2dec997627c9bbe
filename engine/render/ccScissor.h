// Clipping a subtree's drawing to a rectangle of the window with the GL scissor test, nestable.
//
//   ccScissorScope clip(CGRectMake(x, y, w, h));   // GL points, origin at the window's lower left
//   ... visit the children ...                      // drawn only inside the box (and any outer box)
//   // the scope's end restores the outer box, or switches the test off when there is none
//
// Sprites wait in the quad batcher until something else touches GL, so a quad appended before the clip
// could otherwise be drawn under it (or one appended inside it after it): pushing and popping flush the
// waiting quads first.
//
// Points become framebuffer pixels through the director's own mapping, the one the viewport and the
// projection use: the window size in pixels over the window size in points (the content scale). The
// framebuffer always holds the whole picture; a desktop window that scales or letter-boxes it does so
// when it presents the frame, so the box needs no correction for it. Pixel boxes are truncated to whole
// pixels (origin and size each). A box pushed inside another is intersected with it; an empty
// intersection draws nothing. Without a GL view (the director running headless without drawing) the
// calls only keep the stack.
#pragma once

#include "math/CGGeometry.h"

// Framebuffer pixels of a rectangle in GL points, truncated to whole pixels.
CGRect ccScissorPixelsOfPoints(const CGRect& points);
// Clips to `points` within the box in force (flushes the waiting quads first).
void ccScissorPushPoints(const CGRect& points);
// The same with a box already in framebuffer pixels.
void ccScissorPushPixels(const CGRect& pixels);
// Ends the innermost clip: the outer box again, or no clipping (flushes first). Unbalanced pops are
// ignored.
void ccScissorPop();
// How many clips are in force, and the innermost box in pixels (zero rectangle when none).
unsigned ccScissorDepth();
CGRect ccScissorCurrentPixels();

struct ccScissorScope {
    explicit ccScissorScope(const CGRect& points) { ccScissorPushPoints(points); }
    ~ccScissorScope() { ccScissorPop(); }
    ccScissorScope(const ccScissorScope&) = delete;
    ccScissorScope& operator=(const ccScissorScope&) = delete;
};
