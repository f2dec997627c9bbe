// Self-drawn sprites that follow one another with the same texture, blend function and program go to GL as
// one draw call. A sprite's draw appends its quad, moved into eye space by the current model-view matrix;
// the quads wait until something else is about to touch GL and are then drawn together, in the order they
// came, with the projection they were appended under.
//
//   ccQuadBatchScope scope;                  // CCNode::visit opens one; the outermost one flushes on exit
//   if (!ccQuadBatchAppend(program, texture->name(), blend.src, blend.dst, quad)) drawAlone();
//   ccQuadBatchFlush();                      // before any GL call that is not one of the state functions
//
// Who must flush: every drawing routine flushes before its first GL call (the state functions of
// ccGLStateCache.h flush by themselves, so drawing that goes through them first is safe); code that binds
// a framebuffer, clears, reads pixels back or changes stencil, depth, scissor or viewport state inside a
// visit flushes first as well. Outside any visit an appended quad is drawn at once, so a lone sprite's
// draw() still draws before it returns.
//
// Pixels: a batch of one quad is drawn exactly as a lone sprite draws (its own model-view in the
// matrix, a strip of four vertices); longer batches carry eye-space vertices, which may differ from the
// lone drawing by the rasteriser's rounding.
//
// Drawing order: a quad joins the last waiting batch of its kind even when batches of other kinds began after
// it, as long as it may be drawn before all of their quads without changing a pixel: it covers none of them
// (their boxes in the eye's x and y more than a point apart, under a flat projection), or both it and they
// only add to the target (destination factor GL_ONE, source factor GL_ONE or GL_SRC_ALPHA, as clear sparks
// use: the same sums in any order). So the pictures of a screen that alternate between two sheets (a map's
// dots and their numbers, particles of two textures) take two draw calls. Otherwise the quad starts a batch
// after the others. At most 16 batches wait; one more draws the oldest. A quad of no area is not drawn.
//
// Other drawables that are quads hand them in too: small batch nodes (a label's glyphs) and progress timers.
//
// Less work a fragment, the same pixels: a batch whose quads are all opaque white is drawn with the
// texture-only program (no multiply by the vertex colour, which is 1); one that also has an opaque texture
// and blends "over" (source alpha or one, one minus source alpha) is drawn with blending off.
#pragma once

#include <cstdint>

#include "support/ccTypes.h"

class CCGLProgram;

// Appends one sprite quad (positions in the current model-view's space) to a waiting batch of the same
// texture, blend function, program and projection (see "Drawing order"), or to a new one. Answers
// false, appending nothing, when the quad cannot be batched (a program other than the built-in sprite
// program, a model-view that is not affine, batching switched off): the caller then draws it itself.
// `opaqueTexture`: every texel of the texture is opaque (CCTexture2D::isOpaque).
bool ccQuadBatchAppend(CCGLProgram* program, unsigned texture, unsigned blendSrc, unsigned blendDst,
                       const ccV3F_C4B_T2F_Quad& quad, bool opaqueTexture = false);
// Whether quads of this program, under the current model-view, would be taken (what ccQuadBatchAppend's
// answer depends on, for drawing that appends several quads or none).
bool ccQuadBatchTakes(CCGLProgram* program);
// Draws the pending quads (one draw call a batch, counted in ccDrawCallCount); nothing when none wait.
void ccQuadBatchFlush();
// Whether all four vertex colours of the quad are opaque white; the program that draws such quads with the
// same pixels for less (the texture-only built-in in place of the sprites' program, else `program`).
bool ccQuadIsOpaqueWhite(const ccV3F_C4B_T2F_Quad& quad);
CCGLProgram* ccProgramForOpaqueWhiteQuads(CCGLProgram* program);

// Quads and batches waiting to be drawn, and whether a waiting batch uses `program` (test and
// uniform-cache seams).
unsigned ccQuadBatchPendingQuads();
unsigned ccQuadBatchPendingBatches();
bool ccQuadBatchUsesProgram(const CCGLProgram* program);
// Benchmarks: while a sink is set, a batch goes to it (its quads' eye-space vertices, four a quad, in drawing
// order) in place of GL and counts no draw call; nullptr puts GL back. So the engine's own work of a frame can
// be timed apart from the driver's. Flushes first.
using ccQuadBatchSink = void (*)(const ccV3F_C4B_T2F* vertices, unsigned quads);
void ccQuadBatchSetSink(ccQuadBatchSink sink);
// On by default; off, every sprite draws alone (the engine as it was, for comparisons). Flushes first.
void ccQuadBatchSetEnabled(bool enabled);
bool ccQuadBatchIsEnabled();

// Points the position, texture-coordinate and colour attributes at interleaved sprite vertices (client
// memory, no buffer bound): the one layout a lone sprite and a batch both draw from.
void ccPointSpriteAttributesAt(const ccV3F_C4B_T2F* vertices);

// The most quads one draw call takes (16-bit indices).
constexpr unsigned kCCQuadBatchCapacity = 4096;

// Marks a visit in progress: quads may wait while one is open; the outermost scope flushes when it ends.
struct ccQuadBatchScope {
    ccQuadBatchScope();
    ~ccQuadBatchScope();
    ccQuadBatchScope(const ccQuadBatchScope&) = delete;
    ccQuadBatchScope& operator=(const ccQuadBatchScope&) = delete;
};
