// An effect from a definition with an embedded image, rendered headless mid-flight: repeatable with a
// seeded random source, the same picture batched and self-drawn, and kept as a golden image.
#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "particles/CCParticleBatchNode.h"
#include "support/ccGlobals.h"
#include "ScreenshotFiles.h"

using namespace particletest;

namespace {

constexpr int kW = 160, kH = 160;

class ParticleScreenshotTest : public GLTest {
protected:
    void SetUp() override {
        gl = obeltest::headlessGL(kW, kH);
        ASSERT_TRUE(gl);
        CCDirector::sharedDirector();
        freshBundle("screenshot");
        obeltest::loadOrtho(kW, kH);
    }
    // A fountain: orange sparks thrown up from the bottom centre, falling back under gravity.
    NSMutableDictionary* fountain() {
        NSMutableDictionary* d = effectDictionary();
        d->setObject(num(200), "maxParticles");
        d->setObject(num(80), "sourcePositionx");
        d->setObject(num(20), "sourcePositiony");
        d->setObject(num(90), "angle");
        d->setObject(num(25), "angleVariance");
        d->setObject(num(150), "speed");
        d->setObject(num(30), "speedVariance");
        d->setObject(num(-160), "gravityy");
        d->setObject(num(1.5), "particleLifespan");
        d->setObject(num(0.3), "particleLifespanVariance");
        d->setObject(num(14), "startParticleSize");
        d->setObject(num(6), "finishParticleSize");
        d->setObject(num(1), "startColorRed");
        d->setObject(num(0.6), "startColorGreen");
        d->setObject(num(0.1), "startColorBlue");
        d->setObject(num(0.2), "finishColorRed");
        d->setObject(num(0.2), "finishColorGreen");
        d->setObject(num(1), "finishColorBlue");
        d->setObject(num(0.2), "finishColorAlpha");
        d->setObject(num(770), "blendFuncSource");
        d->setObject(num(1), "blendFuncDestination");  // additive
        d->setObject(str("spark.png"), "textureFileName");
        d->setObject(str(base64Of(gzipOf(discPNG(16, 16)))), "textureImageData");
        return d;
    }
    // Runs the effect 0.75 s from a fixed seed and draws it, alone or in a batch.
    platform::Image render(bool batched) {
        ccScopedRandomSource seeded(20240611);
        NSMutableDictionary* d = fountain();
        auto* s = obelCreate<CCParticleSystemQuad>([&](CCParticleSystemQuad* p) { return p->initWithDictionary(d); });
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        s->setPositionType(kCCPositionTypeGrouped);
        CCParticleBatchNode* batch = nullptr;
        if (batched) {
            batch = CCParticleBatchNode::batchNodeWithTexture(s->texture(), 200);
            batch->addChild(s);
        }
        for (int i = 0; i < 45; ++i) s->update(1.f / 60);
        gl->bindDefaultFramebuffer();
        glViewport(0, 0, kW, kH);
        glClearColor(0.05f, 0.05f, 0.15f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned long calls = ccDrawCallCount;
        if (batch) batch->visit();
        else s->visit();
        EXPECT_EQ(ccDrawCallCount, calls + 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        live = s->particleCount();
        return platform::Image{kW, kH, gl->readPixels()};
    }
    unsigned int live = 0;
};

int litPixels(const platform::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.pixel(x, y)[0] > 100) ++n;
    return n;
}

}  // namespace

TEST_F(ParticleScreenshotTest, AnEffectMidFlight) {
    const platform::Image first = render(false);
    ASSERT_FALSE(first.empty());
    EXPECT_GT(live, 50u);
    EXPECT_LT(live, 200u);
    // Sparks fill the middle of the picture and none reach its top rows; the background stays.
    EXPECT_GT(litPixels(first, 40, 40, 120, 150), 500);
    EXPECT_EQ(litPixels(first, 0, 0, kW, 4), 0);
    EXPECT_EQ(first.pixel(2, kH - 3)[2], 38);  // the clear colour's blue, 0.15 × 255

    const platform::Image again = render(false);
    EXPECT_TRUE(platform::compareImages(again, first, 0).matches()) << "the same seed gives the same picture";
    const platform::Image batched = render(true);
    const platform::ImageDiff diff = platform::compareImages(batched, first, 1);
    EXPECT_TRUE(diff.matches()) << "batched and self-drawn differ: " << diff.describe();

    obeltest::writeShot(first, "particles_midflight.png");
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(first, std::string(OBEL_TEST_DATA_DIR) + "/particles_midflight.png", 3, &message))
        << message;
}
