// One sample of a level path: where a ball centred on it is drawn and the rotation its sprite gets
// (degrees, clockwise).
#pragma once

#include <string>

#include "support/NSObject.h"
#include "support/ccTypes.h"

class ObelPointInfo : public NSObject {
public:
    static ObelPointInfo* infoWithPosition(CGPoint position, float angle);

    CGPoint position() const { return _position; }
    void setPosition(CGPoint p) { _position = p; }
    float angle() const { return _angle; }
    void setAngle(float a) { _angle = a; }

    // A new point of the same class with the same position and angle (the caller owns it).
    NSObject* copy() const override;
    // The position as the platform writes a point: "{x, y}".
    std::string description() const override;

private:
    CGPoint _position;
    float _angle = 0;
};
