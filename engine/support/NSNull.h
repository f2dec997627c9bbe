// The object that stands for "nothing" inside collections, which cannot hold nil.
//
// Usage: `array->addObject(NSNull::null());`  `if (dynamic_cast<NSNull*>(obj)) …`
// The shared instance lives until the shared instances are reset; any NSNull equals any other.
#pragma once

#include "support/NSObject.h"

class NSNull : public NSObject {
public:
    static NSNull* null();

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return 0x4e554c4c; }
    NSObject* copy() const override;
    std::string description() const override { return "<null>"; }
};
