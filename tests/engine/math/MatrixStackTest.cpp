/*
 * Exercises a growable matrix stack at two levels: a plain record that the caller initialises,
 * pushes to, pops from and releases, and the process-wide stacks reached through a mode. The
 * second group shares state, because the selected mode and the stack contents outlive a single
 * test, so the order of select, load and free calls matters. Reading a stack by its mode sets it
 * up with one identity matrix, whereas a pop or a translation does not. Results are read back
 * through ccMatrixGet and compared with matrices built separately.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MatrixBits.h"
#include "math/CGGeometry.h"
#include "math/ccMatrixStack.h"

namespace {
kmMat4 identity() {
    kmMat4 m;
    return *mat4SetIdentity(&m);
}
kmMat4 translation(float x, float y, float z) {
    kmMat4 m;
    return *mat4MakeTranslation(&m, x, y, z);
}
}  // namespace

TEST(MatrixStackRecord, FortyPushesGrowToEightyAndKeepEveryMatrix) {
    ccMatrixStack s;
    ccMatrixStackInit(&s);
    EXPECT_EQ(s.capacity, 30u);
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.top, nullptr);
    for (int i = 0; i < 40; ++i) {
        kmMat4 m = translation(float(i), 0, 0);
        ccMatrixStackPush(&s, &m);
        // Growth comes with the push that fills the last slot, not with the one that finds no
        // room: after 29 pushes the capacity is still 30, after the 30th it is 80, and 40 pushes
        // need no second step.
        EXPECT_EQ(s.capacity, i + 1 < 30 ? 30u : 80u) << "after push " << i + 1;
        EXPECT_EQ(s.top, &s.storage[i]);
    }
    EXPECT_EQ(s.count, 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(s.storage[i].mat[12], float(i)) << i;
    // The loop ends at i = 1, so 39 pops leave the first matrix in place and the release below
    // works on a stack that is not empty.
    for (int i = 39; i > 0; --i) {
        EXPECT_EQ(s.top->mat[12], float(i));
        ccMatrixStackPop(&s);
    }
    EXPECT_EQ(s.count, 1u);
    ccMatrixStackRelease(&s);
    EXPECT_EQ(s.storage, nullptr);
    EXPECT_EQ(s.capacity, 0u);
}

TEST(MatrixStackRecord, PushingItsOwnTopAcrossGrowthCopiesTheValue) {
    ccMatrixStack s;
    ccMatrixStackInit(&s);
    kmMat4 t = translation(7, 8, 9);
    ccMatrixStackPush(&s, &t);
    // The argument points into the storage that a growing push may move, so the value must survive
    // the growth at the 30th matrix. A copy taken from the old place too late would show up as a
    // slot that differs from t.
    for (int i = 0; i < 60; ++i) ccMatrixStackPush(&s, s.top);
    EXPECT_EQ(s.count, 61u);
    for (unsigned i = 0; i < s.count; ++i) EXPECT_TRUE(sameBits(s.storage[i], t)) << i;
    ccMatrixStackRelease(&s);
}

TEST(MatrixStacks, LazyInitGivesOneIdentityPerStack) {
    // Starts as something other than the identity, so the comparison proves that the read wrote
    // it.
    kmMat4 out = translation(1, 1, 1);
    ccMatrixGet(CC_GL_PROJECTION, &out);
    EXPECT_TRUE(sameBits(out, identity()));
    for (unsigned mode : {CC_GL_MODELVIEW, CC_GL_PROJECTION, CC_GL_TEXTURE}) {
        const ccMatrixStack* s = ccMatrixStackForMode(mode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->count, 1u);
        EXPECT_EQ(s->capacity, 30u);
    }
    kmMat4 untouched = translation(3, 3, 3);
    // A mode that belongs to none of the three stacks leaves the output as the caller set it.
    ccMatrixGet(0x1703, &untouched);
    EXPECT_EQ(untouched.mat[12], 3.0f);
}

TEST(MatrixStacks, SelectModeRoutesOperationsAndIgnoresUnknownModes) {
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixSelectMode(0x1703);  // keeps projection
    kmMat4 t = translation(4, 5, 6);
    // The result equals t bit for bit only because the projection top is still the identity here.
    ccMatrixMultiplyTop(&t);
    kmMat4 proj, mv;
    ccMatrixGet(CC_GL_PROJECTION, &proj);
    ccMatrixGet(CC_GL_MODELVIEW, &mv);
    EXPECT_TRUE(sameBits(proj, t));
    EXPECT_TRUE(sameBits(mv, identity()));
    ccMatrixLoadIdentity();
    ccMatrixGet(CC_GL_PROJECTION, &proj);
    EXPECT_TRUE(sameBits(proj, identity()));
    ccMatrixLoadMatrix(&t);
    ccMatrixGet(CC_GL_PROJECTION, &proj);
    EXPECT_TRUE(sameBits(proj, t));
}

TEST(MatrixStacks, PushTranslatePopRestoresTheTopExactly) {
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    kmMat4 base = translation(0.1f, 0.2f, 0.3f);
    ccMatrixLoadMatrix(&base);
    ccMatrixPush();
    // The push duplicated the top, so the offset adds to base: 0.1 + 10 = 10.1. The pop goes back
    // to the stored matrix, where undoing the translation by arithmetic could leave a rounding
    // error.
    ccMatrixTranslateTop(10, 20, 0);
    kmMat4 top;
    ccMatrixGet(CC_GL_MODELVIEW, &top);
    EXPECT_FLOAT_EQ(top.mat[12], 10.1f);
    EXPECT_FLOAT_EQ(top.mat[13], 20.2f);
    ccMatrixPop();
    ccMatrixGet(CC_GL_MODELVIEW, &top);
    EXPECT_TRUE(sameBits(top, base));
}

TEST(MatrixStacks, FreeAllStartsAfresh) {
    kmMat4 t = translation(1, 2, 3);
    ccMatrixSelectMode(CC_GL_TEXTURE);
    // Two matrices deep with a changed top, so both the count and the contents show whether
    // freeing started over.
    ccMatrixPush();
    ccMatrixLoadMatrix(&t);
    ccMatrixFreeAll();
    EXPECT_EQ(ccMatrixStackForMode(CC_GL_TEXTURE)->count, 1u);
    kmMat4 out;
    ccMatrixGet(CC_GL_TEXTURE, &out);
    EXPECT_TRUE(sameBits(out, identity()));
    ccMatrixTranslateTop(5, 0, 0);  // model-view is current again
    ccMatrixGet(CC_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 5.0f);
}

TEST(MatrixStacks, PopAndTranslateBeforeAnyUseDoNothing) {
    ccMatrixFreeAll();
    ccMatrixPop();
    // Had this taken effect on a stack set up on the spot, element 12 would read 1 below instead
    // of 0.
    ccMatrixTranslateTop(1, 2, 3);
    kmMat4 out;
    ccMatrixGet(CC_GL_MODELVIEW, &out);
    EXPECT_TRUE(sameBits(out, identity()));
}

#ifdef NDEBUG
TEST(MatrixStacks, PopAtTheBottomKeepsTheIdentity) {
    kmMat4 out;
    // This read sets up the stack, so the pops meet a single bottom matrix and not an unused
    // stack.
    ccMatrixGet(CC_GL_MODELVIEW, &out);
    ccMatrixPop();
    ccMatrixPop();
    const ccMatrixStack* s = ccMatrixStackForMode(CC_GL_MODELVIEW);
    EXPECT_EQ(s->count, 1u);
    EXPECT_EQ(s->top, &s->storage[0]);
    ccMatrixGet(CC_GL_MODELVIEW, &out);
    EXPECT_TRUE(sameBits(out, identity()));
    ccMatrixPush();  // the stack still works afterwards
    EXPECT_EQ(s->count, 2u);
}
#else
TEST(MatrixStacksDeathTest, PopAtTheBottomAssertsInDebugBuilds) {
    // This style runs the test binary again for the child process, so the statement begins with
    // unused stacks and needs its own ccMatrixGet before the pop.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            kmMat4 out;
            ccMatrixGet(CC_GL_MODELVIEW, &out);
            ccMatrixPop();
        },
        "bottom matrix");
}
#endif

// A node's transform multiplied in by its shortcut gives the figures the general product gives (as values: a
// zero may differ in sign), for tops with every element in use and transforms with rotation, skew, flips and
// a z translation or none.
TEST(MatrixStacks, AnAffineTransformMultipliesInAsItsFourByFourForm) {
    struct Case {
        CGAffineTransform t;
        float z;
    };
    const Case cases[] = {
        {CGAffineTransformIdentity, 0},
        {CGAffineTransformMake(1, 0, 0, 1, 12.5f, -3.25f), 0},
        {CGAffineTransformMake(0.8660254f, -0.5f, 0.5f, 0.8660254f, 100, 7), 0},
        {CGAffineTransformMake(-1.5f, 0.25f, 0.75f, 2, -40, 0.125f), 3.5f},
        {CGAffineTransformMake(0, 1, -1, 0, 0, 0), -2},
    };
    kmMat4 perspective;
    // An integer plus a half is never zero, so every element takes part in the product: i = 0
    // gives -2.5, i = 1 gives 4.5, i = 2 gives 0.5.
    for (int i = 0; i < 16; ++i) perspective.mat[i] = 0.5f + static_cast<float>(i * 7 % 11) - 3.0f;
    const kmMat4 tops[] = {identity(), translation(-8, 16, 0.5f), perspective};
    for (const kmMat4& top : tops)
        for (const Case& c : cases) {
            ccMatrixSelectMode(CC_GL_MODELVIEW);
            ccMatrixLoadMatrix(&top);
            kmMat4 m;
            ccAffineToMat4(c.t, &m);
            // The affine form has no z offset and converts to 0 here, so the general route gets it
            // by hand while the shortcut takes it as an argument.
            m.mat[14] = c.z;
            ccMatrixMultiplyTop(&m);
            kmMat4 general, shortcut;
            ccMatrixGet(CC_GL_MODELVIEW, &general);
            // Both routes must start from the same top, and the first one has just overwritten it.
            ccMatrixLoadMatrix(&top);
            ccMatrixMultiplyTopAffine(c.t, c.z);
            ccMatrixGet(CC_GL_MODELVIEW, &shortcut);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(shortcut.mat[i], general.mat[i]) << "element " << i << ", z " << c.z << ", tx " << c.t.tx;
        }
    ccMatrixLoadIdentity();
}
