// The orbit camera: the eye on its sphere about the recorded centre at chosen progress values, the
// spherical coordinates it reads back, copies and the time-reversed orbit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "actions/CCActionCamera.h"
#include "nodes/CCCamera.h"
#include "nodes/CCNode.h"

namespace {

struct Eye {
    float x, y, z;
};

Eye eyeOf(CCNode* n) {
    Eye e{};
    n->camera()->eyeX(&e.x, &e.y, &e.z);
    return e;
}

class CameraActionTest : public ::testing::Test {
protected:
    AutoreleasePool pool;
};

}  // namespace

TEST_F(CameraActionTest, OrbitPlacesTheEyeAboutTheRecordedCentre) {
    const float z = CCCamera::getZEye();
    struct Case {
        const char* what;
        float radius, dRadius, angleZ, dAngleZ, angleX, dAngleX, t;
        Eye expected;
    };
    const float rad = 0.017453292f;
    const Case cases[] = {
        {"straight above", 1, 0, 0, 0, 0, 0, 0.5f, {0, 0, 1 * z}},
        {"edge-on from +x", 1, 0, 90, 0, 0, 0, 0, {sinf(90 * rad) * 1 * z, 0, cosf(90 * rad) * z}},
        {"progress 1 adds the deltas", 2, 2, 0, 90, 0, 90,
         1, {sinf(90 * rad) * cosf(90 * rad) * 4 * z, sinf(90 * rad) * sinf(90 * rad) * 4 * z, cosf(90 * rad) * 4 * z}},
        {"halfway", 1, 0, 0, 60, 30, 0, 0.5f,
         {sinf(30 * rad) * cosf(30 * rad) * z, sinf(30 * rad) * sinf(30 * rad) * z, cosf(30 * rad) * z}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* n = CCNode::node();
        n->camera()->setCenterX(5, 6, 7);
        auto* orbit = CCOrbitCamera::actionWithDuration(1, c.radius, c.dRadius, c.angleZ, c.dAngleZ, c.angleX, c.dAngleX);
        orbit->startWithTarget(n);
        orbit->update(c.t);
        const Eye e = eyeOf(n);
        EXPECT_FLOAT_EQ(e.x, c.expected.x + 5);
        EXPECT_FLOAT_EQ(e.y, c.expected.y + 6);
        EXPECT_FLOAT_EQ(e.z, c.expected.z + 7);
        EXPECT_TRUE(n->camera()->dirty());
        float cx, cy, cz;
        n->camera()->centerX(&cx, &cy, &cz);
        EXPECT_EQ(cx, 5.f);  // the centre is not touched
    }
}

TEST_F(CameraActionTest, SphericalCoordinatesOfTheCamera) {
    struct Case {
        const char* what;
        Eye eye;
        float radius, zenith, azimuth;
    };
    const float z = CCCamera::getZEye();
    const Case cases[] = {
        {"eye at the centre", {0, 0, 0}, 1.0f, acosf(0), 0},
        {"straight above", {0, 0, 2 * z}, 2, 0, 0},
        {"+x side", {3, 0, 0}, 3 / z, acosf(0), 0},
        {"-x side: pi - asin", {-3, 1, 0}, sqrtf(10) / z, acosf(0), 3.1415927f - asinf(1 / sqrtf(10))},
        {"+y side", {0, 2, 0}, 2 / z, acosf(0), asinf(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCNode* n = CCNode::node();
        n->camera()->setEyeX(c.eye.x, c.eye.y, c.eye.z);
        auto* orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 0, 0, 0);
        orbit->CCActionInterval::startWithTarget(n);  // leaves the eye where it is
        float r = -1, zen = -1, az = -1;
        orbit->sphericalRadius(&r, &zen, &az);
        EXPECT_NEAR(r / c.radius, 1.f, 1e-5f);
        EXPECT_NEAR(zen, c.zenith, 1e-5f);
        EXPECT_NEAR(az, c.azimuth, 1e-5f);
    }
}

TEST_F(CameraActionTest, CopyAndReverse) {
    auto* orbit = CCOrbitCamera::actionWithDuration(2, 1, 0, 0, 90, 0, 0);
    Ref<CCOrbitCamera> copy = Ref<CCOrbitCamera>::adopt(orbit->copy());
    EXPECT_EQ(copy->duration(), 2.f);
    CCNode* a = CCNode::node();
    copy->startWithTarget(a);
    copy->update(1);
    EXPECT_NEAR(eyeOf(a).x, CCCamera::getZEye(), 1e-12f);  // zenith 90: on the +x side

    // The reverse runs the same orbit backwards in time: zenith 90 at its start, 0 at its end.
    CCFiniteTimeAction* reversed = orbit->reverse();
    ASSERT_NE(dynamic_cast<CCReverseTime*>(reversed), nullptr);
    CCNode* b = CCNode::node();
    reversed->startWithTarget(b);
    reversed->update(0);
    EXPECT_NEAR(eyeOf(b).x, CCCamera::getZEye(), 1e-12f);
    reversed->update(1);
    EXPECT_NEAR(eyeOf(b).x, 0, 1e-12f);
    EXPECT_NEAR(eyeOf(b).z, CCCamera::getZEye(), 1e-12f);
}
