/*
 * Boxes a CGPoint so that it can live in object collections, comparing and hashing it by its two
 * coordinates.
 */
#include "support/NSValue.h"

#include <functional>

#include "math/CGGeometry.h"

NSValue* NSValue::valueWithCGPoint(CGPoint point) {
    return obelCreate<NSValue>([&](NSValue* v) {
        v->_point = point;
        return true;
    });
}

bool NSValue::isEqual(const NSObject* other) const {
    auto* v = dynamic_cast<const NSValue*>(other);
    return v && v->_point.x == _point.x && v->_point.y == _point.y;
}

std::size_t NSValue::hash() const {
    // Multiplying by 31 makes the order count, so (1, 2) and (2, 1) normally hash apart.
    return std::hash<float>()(_point.x) * 31u + std::hash<float>()(_point.y);
}

NSObject* NSValue::copy() const {
    auto* v = new NSValue();
    v->_point = _point;
    return v;
}

std::string NSValue::description() const { return NSStringFromCGPoint(_point); }
