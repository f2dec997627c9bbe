/*
 * Checks what CCConfiguration reports about the GL implementation, the system version and the
 * device. The GL tests first make a small headless context, because limits and extension names can
 * only be queried while a context is current. Version packing is a plain function of a string and
 * needs no context. The device cases set a profile and the global ccContentScale, read the
 * resulting number, and the fixture then puts the scale back to 1 for later tests.
 */
#include <gtest/gtest.h>

#include "director/CCConfiguration.h"
#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "support/ccGlobals.h"

namespace {

// Can return null, so callers assert on it first. The caller must hold the pointer for as long as
// it makes GL calls.
std::unique_ptr<platform::GLContext> headless() {
    platform::GLContextOptions o;
    o.width = 4;
    o.height = 4;
    o.headless = true;
    return platform::GLContext::create(o);
}

TEST(Configuration, ReadsTheRealGLValuesOnTheFirstQuestion) {
    auto gl = headless();
    ASSERT_TRUE(gl);
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    GLint maxSize = 0, units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_EQ(conf->maxTextureSize(), maxSize);
    EXPECT_GT(conf->maxTextureSize(), 0);
    EXPECT_EQ(conf->maxTextureUnits(), units);
    EXPECT_TRUE(conf->supportsNPOT());
    // Mesa's software rasteriser: no PVRTC, no APPLE extensions, but framebuffer discard.
    EXPECT_FALSE(conf->supportsPVRTC());
    EXPECT_FALSE(conf->supportsBGRA8888());
    EXPECT_FALSE(conf->supportsShareableVAO());
    EXPECT_TRUE(conf->supportsDiscardFramebuffer());
    EXPECT_EQ(conf->maxSamplesAllowed(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // no limit asked for without its extension
}

TEST(Configuration, ExtensionNamesMatchWholeWordsOnly) {
    auto gl = headless();
    ASSERT_TRUE(gl);
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    // Read again explicitly, so that the answers below belong to this test's context whatever ran
    // before it.
    conf->getOpenGLvariables();
    EXPECT_TRUE(conf->checkForGLExtension("GL_OES_vertex_array_object"));
    EXPECT_TRUE(conf->checkForGLExtension("GL_EXT_discard_framebuffer"));
    EXPECT_FALSE(conf->checkForGLExtension("GL_OES_vertex_array"));  // a prefix only
    EXPECT_FALSE(conf->checkForGLExtension("OES_vertex_array_object"));  // a suffix only
    // Every string contains the empty one, so a bare substring search would say yes here.
    EXPECT_FALSE(conf->checkForGLExtension(""));
    EXPECT_FALSE(conf->checkForGLExtension("GL_IMG_texture_compression_pvrtc"));
}

TEST(Configuration, OSVersionPacksOneByteAComponent) {
    EXPECT_EQ(CCConfiguration::packOSVersion("7.0"), 0x07000000u);
    // The first component takes the top byte: 6 << 24 | 1 << 16 | 3 << 8 = 0x06010300. Missing
    // components count as zero.
    EXPECT_EQ(CCConfiguration::packOSVersion("6.1.3"), 0x06010300u);
    EXPECT_EQ(CCConfiguration::packOSVersion("6.1.0"), 0x06010000u);
    EXPECT_EQ(CCConfiguration::packOSVersion("5"), 0x05000000u);
    EXPECT_EQ(CCConfiguration::packOSVersion("1.2.3.4.5"), 0x01020304u);  // components past four are ignored
    EXPECT_EQ(CCConfiguration::packOSVersion(""), 0u);
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->OSVersion(), 0x06010000u);  // every profile runs 6.1.0
}

// The scale is separate from the profile because a @2x device can run at scale 1: "phone@2x" then
// gives 0, like "phone", and gives 1 only at scale 2.
struct DeviceCase {
    const char* profile;
    float contentScale;
    int expected;
};
class RunningDevice : public ::testing::TestWithParam<DeviceCase> {
protected:
    void TearDown() override { ccContentScale = 1; }
};

TEST_P(RunningDevice, FollowsProfileAndContentScale) {
    const auto& c = GetParam();
    platform::ScopedDeviceProfile p(c.profile);
    ccContentScale = c.contentScale;
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->runningDevice(), c.expected);
}

// In these rows the result is twice the family (phone 0, tall 1, tablet 2) plus one at scale 2:
// "tall@2x" at 2 gives 2 × 1 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(Table, RunningDevice,
                         ::testing::Values(DeviceCase{"phone", 1, 0}, DeviceCase{"phone@2x", 1, 0},
                                           DeviceCase{"phone@2x", 2, 1}, DeviceCase{"tall", 1, 2},
                                           DeviceCase{"tall@2x", 1, 2}, DeviceCase{"tall@2x", 2, 3},
                                           DeviceCase{"tablet", 1, 4}, DeviceCase{"tablet@2x", 2, 5}));

}  // namespace
