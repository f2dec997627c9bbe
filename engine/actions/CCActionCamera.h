// Camera actions: interval actions that move the CCCamera of their target node. CCOrbitCamera puts the
// camera's eye on a sphere about the centre recorded at start; radius, zenith and azimuth each run
// linearly from a start value by a delta (angles in degrees, the radius in units of CCCamera::getZEye()).
//
//   scene->runAction(CCOrbitCamera::actionWithDuration(0.5f, 1, 0, 0, 90, 0, 0));   // turn edge-on
#pragma once

#include "actions/CCActionInterval.h"

class CCActionCamera : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCActionCamera)
    // Records the target camera's centre, eye and up vector.
    void startWithTarget(NSObject* target) override;
    // The same action with the progress reversed.
    CCFiniteTimeAction* reverse() const override;

protected:
    float _centerXOrig = 0, _centerYOrig = 0, _centerZOrig = 0;
    float _eyeXOrig = 0, _eyeYOrig = 0, _eyeZOrig = 0;
    float _upXOrig = 0, _upYOrig = 0, _upZOrig = 0;
};

class CCOrbitCamera : public CCActionCamera {
public:
    CC_ACTION_CLASS(CCOrbitCamera)
    template <class T = CCOrbitCamera>
    static T* actionWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
        return obelCreate<T>([&](T* o) {
            return o->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
        });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);
    CCOrbitCamera* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // The target camera's eye about its centre: radius (in getZEye units), zenith and azimuth (radians).
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

private:
    float _radius = 0, _deltaRadius = 0;
    float _angleZ = 0, _deltaAngleZ = 0;
    float _angleX = 0, _deltaAngleX = 0;
    float _radZ = 0, _radDeltaZ = 0;
    float _radX = 0, _radDeltaX = 0;
};
