/*
 * Keeps a stack of integer pixel boxes and mirrors its top into the GL scissor state. Point
 * rectangles are scaled to pixels first and then take the same path as pixel ones. Each entry is
 * stored already cut to the one below it, so a pop only reapplies the new top. The stack changes
 * with or without a view; GL is touched only when there is one.
 */
#include "render/ccScissor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "director/CCDirector.h"
#include "platform/GL.h"
#include "render/ccQuadBatch.h"
#include "support/ccGlobals.h"

namespace {

struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The boxes in force, outermost first (main thread only, like all drawing).
std::vector<ScissorBox>& scissorStack() {
    static std::vector<ScissorBox> stack;
    return stack;
}

bool scissorHasGL() { return CCDirector::hasSharedDirector() && CCDirector::sharedDirector()->view() != nullptr; }

// Rounds toward zero (20.6 gives 20, -0.5 gives 0); NaN and infinities give 0. The clamp keeps the
// cast defined and lets an origin plus a size, at most 2e9, still fit a 32-bit int.
int scissorTruncate(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

void scissorApply(const ScissorBox& b) {
    glScissor(b.x, b.y, b.width, b.height);
    glEnable(GL_SCISSOR_TEST);
}

}  // namespace

CGRect ccScissorPixelsOfPoints(const CGRect& points) {
    // The viewport spans the window's pixels and the projection its points, so this ratio is the
    // mapping every drawn point went through (the content scale when both are known).
    float sx = ccContentScale, sy = ccContentScale;
    if (CCDirector::hasSharedDirector()) {
        const CCDirector* d = CCDirector::sharedDirector();
        const CGSize pt = d->winSize(), px = d->winSizeInPixels();
        // All four sizes must be positive, which also rules out dividing by zero; otherwise the
        // content scale stands. With 960 pixels over 480 points sx is 2, so x = 10.3 becomes 20.
        if (pt.width > 0 && pt.height > 0 && px.width > 0 && px.height > 0) {
            sx = px.width / pt.width;
            sy = px.height / pt.height;
        }
    }
    const CGRect r = CGRectStandardize(points);
    return CGRectMake(static_cast<float>(scissorTruncate(r.origin.x * sx)),
                      static_cast<float>(scissorTruncate(r.origin.y * sy)),
                      static_cast<float>(scissorTruncate(r.size.width * sx)),
                      static_cast<float>(scissorTruncate(r.size.height * sy)));
}

void ccScissorPushPoints(const CGRect& points) { ccScissorPushPixels(ccScissorPixelsOfPoints(points)); }

void ccScissorPushPixels(const CGRect& pixels) {
    // A negative size becomes 0 here, since glScissor rejects negative ones.
    ScissorBox b{scissorTruncate(pixels.origin.x), scissorTruncate(pixels.origin.y),
                 std::max(0, scissorTruncate(pixels.size.width)), std::max(0, scissorTruncate(pixels.size.height))};
    auto& stack = scissorStack();
    if (!stack.empty()) {
        const ScissorBox& o = stack.back();
        const int left = std::max(b.x, o.x), bottom = std::max(b.y, o.y);
        const int right = std::min(b.x + b.width, o.x + o.width), top = std::min(b.y + b.height, o.y + o.height);
        // Outer x 10, width 100 and inner x 50, width 100 give left 50, right 110, width 60. Boxes
        // that miss each other would give a negative size, hence the floor at 0.
        b = ScissorBox{left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
    }
    stack.push_back(b);
    if (!scissorHasGL()) return;
    ccQuadBatchFlush();  // quads appended before the clip are drawn without it
    scissorApply(b);
}

void ccScissorPop() {
    auto& stack = scissorStack();
    // An unmatched pop returns before the flush, leaving waiting quads and GL state alone.
    if (stack.empty()) return;
    stack.pop_back();
    if (!scissorHasGL()) return;
    ccQuadBatchFlush();  // quads appended inside the clip are drawn with it
    if (stack.empty())
        glDisable(GL_SCISSOR_TEST);
    else
        scissorApply(stack.back());
}

unsigned ccScissorDepth() { return static_cast<unsigned>(scissorStack().size()); }

CGRect ccScissorCurrentPixels() {
    const auto& stack = scissorStack();
    if (stack.empty()) return CGRectZero;
    const ScissorBox& b = stack.back();
    return CGRectMake(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                      static_cast<float>(b.height));
}
