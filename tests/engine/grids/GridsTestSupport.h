// Shared helpers of the grid tests: a headless view attached to the director (grids render through
// framebuffers and read the window size), a texture of a chosen size, exception checks by name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "director/CCDirector.h"
#include "effects/CCGrid.h"
#include "nodes/CCScene.h"
#include "render/CCTexture2D.h"
#include "support/CCScheduler.h"
#include "support/NSException.h"

namespace gridstest {

class GridViewTest : public ::testing::Test {
protected:
    explicit GridViewTest(float w = 48, float h = 32) : view(w, h) {}
    void SetUp() override { ASSERT_TRUE(view); }
    void TearDown() override {
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        pool.drain();
    }
    // A w × h pixel texture whose content is `content` pixels (the rest of it unused).
    static CCTexture2D* texture(unsigned w, unsigned h, CGSize content) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
        return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, w, h, content);
        });
    }

    HeadlessView view;
    AutoreleasePool pool;
};

// Runs f and answers the name and reason of the NSException it raised ("" when none).
template <class F>
std::string raisedBy(F f) {
    try {
        f();
    } catch (const NSException& e) {
        return e.name() + " / " + e.reason();
    }
    return "";
}

inline ::testing::AssertionResult vertexIs(const ccVertex3F& v, float x, float y, float z, float tol = 1e-4f) {
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "vertex (" << v.x << ", " << v.y << ", " << v.z << ") is not (" << x
                                         << ", " << y << ", " << z << ")";
}

}  // namespace gridstest
