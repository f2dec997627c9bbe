#include "math/ccMatrixStack.h"

#include <cassert>
#include <cstring>

#include "support/SharedInstances.h"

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

namespace {
ccMatrixStack modelview, projection, texture;
ccMatrixStack* current = nullptr;
bool initialized = false;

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

void ccMatrixPush() {
    ccMatrixLazyInit();
    ccMatrixStackPush(current, current->top);
}

void ccMatrixPop() {
    if (!current) return;
    ccMatrixStackPop(current);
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
    mat4Multiply(current->top, current->top, m);
}

void ccMatrixMultiplyTopAffine(const CGAffineTransform& t, float z) {
    ccMatrixLazyInit();
    // Column by column as mat4Multiply sums them: the transform's columns are (a, b, 0, 0), (c, d, 0, 0),
    // (0, 0, 1, 0) and (tx, ty, z, 1).
    float* m = current->top->mat;
    float r[16];
    for (int i = 0; i < 4; ++i) {
        const float m0 = m[i], m4 = m[4 + i], m8 = m[8 + i], m12 = m[12 + i];
        r[i] = m0 * t.a + m4 * t.b;
        r[4 + i] = m0 * t.c + m4 * t.d;
        r[8 + i] = m8;
        float v = m0 * t.tx + m4 * t.ty;
        if (z != 0) v = v + m8 * z;
        r[12 + i] = v + m12;
    }
    std::memcpy(m, r, sizeof r);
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
    current = nullptr;
    initialized = false;
}

const ccMatrixStack* ccMatrixStackForMode(unsigned mode) {
    ccMatrixLazyInit();
    return stackForMode(mode);
}
