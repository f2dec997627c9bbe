/*
 * Moves the camera of a target node over time. Starting an action records the camera's centre, eye
 * and up vector, and the orbit then computes each eye position from that recorded centre, so it
 * has to be started before it is updated. A target that is not a node, or whose camera is null, is
 * passed over without an error.
 */
#include "actions/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "nodes/CCCamera.h"
#include "nodes/CCNode.h"
#include "math/ccAngles.h"

namespace {

CCCamera* cameraOf(NSObject* target) {
    auto* node = dynamic_cast<CCNode*>(target);
    return node ? node->camera() : nullptr;
}
}  // namespace

void CCActionCamera::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (CCCamera* camera = cameraOf(target)) {
        camera->centerX(&_centerXOrig, &_centerYOrig, &_centerZOrig);
        camera->eyeX(&_eyeXOrig, &_eyeYOrig, &_eyeZOrig);
        camera->upX(&_upXOrig, &_upYOrig, &_upZOrig);
    }
}

CCFiniteTimeAction* CCActionCamera::reverse() const {
    // Hands over this object itself, not a copy; the cast is there because reverse() is const.
    return CCReverseTime::actionWithAction(const_cast<CCActionCamera*>(this));
}

bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
    if (!CCActionInterval::initWithDuration(t)) return false;
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // Only the deltas are converted here; the start angles follow in startWithTarget, so update
    // works purely in radians.
    _radDeltaZ = _deltaAngleZ * kCCDegreesToRadians;
    _radDeltaX = _deltaAngleX * kCCDegreesToRadians;
    return true;
}

CCOrbitCamera* CCOrbitCamera::copy() const {
    CCOrbitCamera* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
    return c;
}

void CCOrbitCamera::startWithTarget(NSObject* target) {
    CCActionCamera::startWithTarget(target);
    _radZ = _angleZ * kCCDegreesToRadians;
    _radX = _angleX * kCCDegreesToRadians;
}

void CCOrbitCamera::update(float t) {
    CCCamera* camera = cameraOf(_target);
    if (!camera) return;
    // With radius 1, angleZ 0, deltaAngleZ 90 and the rest 0, t = 0.5 gives za = 45 degrees: the
    // eye sits about 0.71 * getZEye() from the centre along both x and z.
    const float r = (_radius + _deltaRadius * t) * CCCamera::getZEye();
    const float za = _radZ + _radDeltaZ * t;
    const float xa = _radX + _radDeltaX * t;
    const float i = sinf(za) * cosf(xa) * r + _centerXOrig;
    const float j = sinf(za) * sinf(xa) * r + _centerYOrig;
    const float k = cosf(za) * r + _centerZOrig;
    camera->setEyeX(i, j, k);
}

void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) const {
    CCCamera* camera = cameraOf(_target);
    float ex = 0, ey = 0, ez = 0, cx = 0, cy = 0, cz = 0;
    if (camera) {
        camera->eyeX(&ex, &ey, &ez);
        camera->centerX(&cx, &cy, &cz);
    }
    const float x = ex - cx, y = ey - cy, z = ez - cz;
    float r = sqrtf(x * x + y * y + z * z);
    float s = sqrtf(x * x + y * y);
    // An eye on the z axis through the centre has s = 0; epsilon avoids 0 / 0 and the azimuth
    // becomes 0.
    if (s == 0.0f) s = FLT_EPSILON;
    if (r == 0.0f) r = FLT_EPSILON;
    if (zenith) *zenith = acosf(z / r);
    // asinf only covers -90 to 90 degrees, so a negative x is mirrored about pi: x = -1, y = 0
    // gives pi.
    if (azimuth) {
        *azimuth = x < 0 ? 3.1415927f - asinf(y / s) : asinf(y / s);
    }
    if (newRadius) *newRadius = r / CCCamera::getZEye();
}
