/*
 * Builds path samples, each a position with a rotation, through the factory or by copying.
 */
#include "play/ObelPointInfo.h"

#include "math/CGGeometry.h"

ObelPointInfo* ObelPointInfo::infoWithPosition(CGPoint position, float angle) {
    return obelCreate<ObelPointInfo>([&](ObelPointInfo* p) {
        p->_position = position;
        p->_angle = angle;
        return true;
    });
}

NSObject* ObelPointInfo::copy() const {
    // Plain new rather than the factory, because the caller owns the copy.
    auto* p = new ObelPointInfo();
    p->_position = _position;
    p->_angle = _angle;
    return p;
}

std::string ObelPointInfo::description() const { return NSStringFromCGPoint(_position); }
