// The matrix multiply and the model-view push/multiply/pop done once per node per frame.
#include <benchmark/benchmark.h>

#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"

static void BM_mat4Multiply(benchmark::State& state) {
    kmMat4 a, b;
    mat4MakePerspective(&a, 60, 1.5f, 0.1f, 1500);
    mat4MakeTranslation(&b, 3, 4, 5);
    for (auto _ : state) {
        // The product goes back into its own left operand, so each multiply depends on the one
        // before and cannot be hoisted out of the loop.
        mat4Multiply(&a, &a, &b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_mat4Multiply);

static void BM_nodeVisitMatrices(benchmark::State& state) {
    kmMat4 node;
    ccAffineToMat4(CGAffineTransform{0.9f, 0.1f, -0.1f, 0.9f, 12, 34}, &node);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    for (auto _ : state) {
        ccMatrixPush();
        ccMatrixMultiplyTop(&node);
        // Push and pop balance within each pass, so the stack is no deeper after many iterations
        // than after one.
        ccMatrixPop();
    }
    ccMatrixFreeAll();
}
BENCHMARK(BM_nodeVisitMatrices);

static void BM_mat4Invert(benchmark::State& state) {
    kmMat4 m, out;
    mat4MakePerspective(&m, 60, 1.5f, 0.1f, 1500);
    m.mat[15] = 1;
    // The input stays fixed and the result goes to a separate matrix, so each pass inverts the
    // same values.
    for (auto _ : state) benchmark::DoNotOptimize(mat4Invert(&out, &m));
}
BENCHMARK(BM_mat4Invert);
