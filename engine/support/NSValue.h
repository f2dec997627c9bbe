// A boxed geometry value, the way the platform keeps points in object collections.
//
// Usage:
//   array->addObject(NSValue::valueWithCGPoint(ccp(10, 20)));
//   CGPoint p = static_cast<NSValue*>(array->objectAtIndex(0))->CGPointValue();
// Equality is by value; the description is the point's text form "{x, y}".
#pragma once

#include <string>

#include "support/NSObject.h"
#include "support/ccTypes.h"

class NSValue : public NSObject {
public:
    static NSValue* valueWithCGPoint(CGPoint point);

    CGPoint CGPointValue() const { return _point; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    NSObject* copy() const override;
    std::string description() const override;

private:
    CGPoint _point;
};
