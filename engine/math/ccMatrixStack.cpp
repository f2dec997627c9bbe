/*
 * Keeps three growable arrays of 4 × 4 matrices and works on the last used element of the one
 * `current` points at. The functions on this shared state run ccMatrixLazyInit first, which gives
 * each stack an identity so that its top can be used without a test. The exceptions are
 * ccMatrixTranslateTop, which does nothing before that, and ccMatrixFreeAll, which returns
 * everything to the uncreated state.
 */
#include "math/ccMatrixStack.h"

#include <cassert>
#include <cstring>

#include "support/SharedInstances.h"

// The top stays null until the first push. An earlier storage pointer is overwritten without being
// freed, so call this only on a new or released stack.
void ccMatrixStackInit(ccMatrixStack* stack) {
    stack->capacity = kCCMatrixStackInitialCapacity;
    stack->count = 0;
    stack->top = nullptr;
    stack->storage = new kmMat4[kCCMatrixStackInitialCapacity];
}

void ccMatrixStackPush(ccMatrixStack* stack, const kmMat4* m) {
    kmMat4 copy = *m;  // m may point into the storage that is about to move
    stack->storage[stack->count] = copy;
    stack->top = &stack->storage[stack->count];
    ++stack->count;
    // Growing after the write keeps count below capacity between calls, which is why the write
    // above needs no bounds test. With capacity 30, the 30th push moves the matrices into room for
    // 80, and top must then leave the deleted array.
    if (stack->count >= stack->capacity) {
        unsigned capacity = stack->capacity + kCCMatrixStackGrowth;
        kmMat4* storage = new kmMat4[capacity];
        std::memcpy(storage, stack->storage, sizeof(kmMat4) * stack->count);
        delete[] stack->storage;
        stack->storage = storage;
        stack->capacity = capacity;
        stack->top = &stack->storage[stack->count - 1];
    }
}

void ccMatrixStackPop(ccMatrixStack* stack) {
    assert(stack->count > 1 && "matrix stack popped below its bottom matrix");
    if (stack->count <= 1) return;
    --stack->count;
    stack->top = &stack->storage[stack->count - 1];
}

void ccMatrixStackRelease(ccMatrixStack* stack) {
    delete[] stack->storage;
    stack->storage = nullptr;
    stack->top = nullptr;
    stack->capacity = 0;
    stack->count = 0;
}

namespace ccMatrixState {
ccMatrixStack modelview, projection, texture;
ccMatrixStack* current = nullptr;
bool initialized = false;
}  // namespace ccMatrixState

using ccMatrixState::current;
using ccMatrixState::initialized;
using ccMatrixState::modelview;
using ccMatrixState::projection;
using ccMatrixState::texture;

namespace {
ccMatrixStack* stackForMode(unsigned mode) {
    switch (mode) {
        case CC_GL_MODELVIEW: return &modelview;
        case CC_GL_PROJECTION: return &projection;
        case CC_GL_TEXTURE: return &texture;
        default: return nullptr;
    }
}
}  // namespace

void ccMatrixLazyInit() {
    if (initialized) return;
    ccMatrixStackInit(&modelview);
    ccMatrixStackInit(&projection);
    ccMatrixStackInit(&texture);
    current = &modelview;
    initialized = true;
    kmMat4 identity;
    mat4SetIdentity(&identity);
    ccMatrixStackPush(&modelview, &identity);
    ccMatrixStackPush(&projection, &identity);
    ccMatrixStackPush(&texture, &identity);
    SharedInstances::registerReset("ccMatrixStack", 0, ccMatrixFreeAll);
}

void ccMatrixSelectMode(unsigned mode) {
    ccMatrixLazyInit();
    if (ccMatrixStack* s = stackForMode(mode)) current = s;
}

void ccMatrixLoadIdentity() {
    ccMatrixLazyInit();
    mat4SetIdentity(current->top);
}

void ccMatrixLoadMatrix(const kmMat4* m) {
    ccMatrixLazyInit();
    mat4Copy(current->top, m);
}

void ccMatrixMultiplyTop(const kmMat4* m) {
    ccMatrixLazyInit();
    // The top can be input and output at once because mat4Multiply collects its result in a local
    // array.
    mat4Multiply(current->top, current->top, m);
}

void ccMatrixMultiplyTopAffine(const CGAffineTransform& t, float z) {
    if (!initialized) ccMatrixLazyInit();
    // Column by column as mat4Multiply sums them: the transform's columns are (a, b, 0, 0), (c, d, 0, 0),
    // (0, 0, 1, 0) and (tx, ty, z, 1). The four rows of a column go together, each lane summing exactly as
    // the scalar products would (no fused multiply-adds), so the figures are the same; column 2 stays.
    typedef float Column __attribute__((vector_size(16)));
    float* m = current->top->mat;
    Column c0, c1, c2, c3;
    // All columns are loaded before any is stored, since each result needs the old c0 and c1.
    // memcpy asks no 16-byte alignment of the float array.
    std::memcpy(&c0, m, sizeof c0);
    std::memcpy(&c1, m + 4, sizeof c1);
    std::memcpy(&c2, m + 8, sizeof c2);
    std::memcpy(&c3, m + 12, sizeof c3);
    const Column r0 = c0 * t.a + c1 * t.b;
    const Column r1 = c0 * t.c + c1 * t.d;
    // With the top a translation by (10, 20), tx = 5, ty = 0 and z = 0, v is (5, 0, 0, 0) and r3
    // becomes (15, 20, 0, 1).
    Column v = c0 * t.tx + c1 * t.ty;
    if (z != 0) v = v + c2 * z;
    const Column r3 = v + c3;
    std::memcpy(m, &r0, sizeof r0);
    std::memcpy(m + 4, &r1, sizeof r1);
    std::memcpy(m + 12, &r3, sizeof r3);
}

void ccMatrixTranslateTop(float x, float y, float z) {
    if (!current) return;
    kmMat4 t;
    mat4MakeTranslation(&t, x, y, z);
    mat4Multiply(current->top, current->top, &t);
}

void ccMatrixGet(unsigned mode, kmMat4* out) {
    ccMatrixLazyInit();
    if (const ccMatrixStack* s = stackForMode(mode)) mat4Copy(out, s->top);
}

void ccMatrixFreeAll() {
    ccMatrixStackRelease(&modelview);
    ccMatrixStackRelease(&projection);
    ccMatrixStackRelease(&texture);
    // A null current turns ccMatrixTranslateTop and ccMatrixPop into no-ops, while the cleared
    // flag sends the other functions back through the lazy creation.
    current = nullptr;
    initialized = false;
}

const ccMatrixStack* ccMatrixStackForMode(unsigned mode) {
    ccMatrixLazyInit();
    return stackForMode(mode);
}
