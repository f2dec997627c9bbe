// The three process-wide matrix stacks (model-view, projection, texture) that drawing reads its
// transforms from, selected with the GL matrix-mode numbers. Main thread only.
//
//   ccMatrixSelectMode(CC_GL_MODELVIEW);
//   ccMatrixPush();
//   ccMatrixMultiplyTop(&nodeTransform);     // top = top × m
//   ... draw ...
//   ccMatrixPop();                            // every pop matches an earlier push
//
// The state is created on first use (one identity on each stack, model-view current) and released by
// ccMatrixFreeAll; the next use starts afresh. Popping the bottom matrix is a caller error: it asserts in
// debug builds and otherwise leaves the stack alone.
#pragma once

#include "math/kmMat4.h"

constexpr unsigned CC_GL_MODELVIEW = 0x1700;
constexpr unsigned CC_GL_PROJECTION = 0x1701;
constexpr unsigned CC_GL_TEXTURE = 0x1702;

constexpr unsigned kCCMatrixStackInitialCapacity = 30;
constexpr unsigned kCCMatrixStackGrowth = 50;

struct ccMatrixStack {
    unsigned capacity = 0;
    unsigned count = 0;
    kmMat4* top = nullptr;
    kmMat4* storage = nullptr;
};

void ccMatrixStackInit(ccMatrixStack* stack);
// Copies `m` above the top; grows by 50 when the push fills the storage.
void ccMatrixStackPush(ccMatrixStack* stack, const kmMat4* m);
// Keeps the bottom matrix: a pop on a stack of one (or none) asserts in debug and does nothing.
void ccMatrixStackPop(ccMatrixStack* stack);
void ccMatrixStackRelease(ccMatrixStack* stack);

void ccMatrixLazyInit();
// CC_GL_MODELVIEW, CC_GL_PROJECTION or CC_GL_TEXTURE; any other value keeps the current stack.
void ccMatrixSelectMode(unsigned mode);

// The process-wide state behind the functions here; read through them (the inline ones below are what every
// node's visit and every sprite's quad pay, so they skip the calls).
namespace ccMatrixState {
extern ccMatrixStack modelview, projection, texture;
extern ccMatrixStack* current;
extern bool initialized;
}  // namespace ccMatrixState

// Pushes a copy of the current top.
inline void ccMatrixPush() {
    if (!ccMatrixState::initialized) ccMatrixLazyInit();
    ccMatrixStack* s = ccMatrixState::current;
    // Room for the copy with a slot to spare: the push that fills the storage grows it (ccMatrixStackPush).
    if (s->count + 1 < s->capacity) {
        s->storage[s->count] = *s->top;
        s->top = &s->storage[s->count];
        ++s->count;
    } else {
        ccMatrixStackPush(s, s->top);
    }
}
// Does not create the state; a pop before any other use does nothing.
inline void ccMatrixPop() {
    ccMatrixStack* s = ccMatrixState::current;
    if (!s) return;
    if (s->count > 1) {
        --s->count;
        s->top = &s->storage[s->count - 1];
    } else {
        ccMatrixStackPop(s);  // below the bottom: refused there
    }
}
// The top of the model-view and of the projection stack (after the lazy creation).
inline const kmMat4& ccMatrixModelViewTop() {
    if (!ccMatrixState::initialized) ccMatrixLazyInit();
    return *ccMatrixState::modelview.top;
}
inline const kmMat4& ccMatrixProjectionTop() {
    if (!ccMatrixState::initialized) ccMatrixLazyInit();
    return *ccMatrixState::projection.top;
}
void ccMatrixLoadIdentity();
void ccMatrixLoadMatrix(const kmMat4* m);
// top = top × m.
void ccMatrixMultiplyTop(const kmMat4* m);
// top = top × the 4 × 4 form of the affine transform t with `z` as its z translation (ccAffineToMat4, then
// element 14 = z): the products ccMatrixMultiplyTop forms, less the terms that the transform's zeros and
// ones decide (so a figure may differ only in the sign of a zero). What a node's transform costs each visit.
void ccMatrixMultiplyTopAffine(const CGAffineTransform& t, float z);
// top = top × translation; does not create the state (nothing happens before any other use).
void ccMatrixTranslateTop(float x, float y, float z);
// Copies the top of the stack of `mode` into out; another mode leaves out unwritten.
void ccMatrixGet(unsigned mode, kmMat4* out);
void ccMatrixFreeAll();

// The stack of a mode after the lazy creation, or nullptr for another mode value.
const ccMatrixStack* ccMatrixStackForMode(unsigned mode);
