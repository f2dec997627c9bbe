// A boxed number: a boolean, a 64-bit integer or a double, with Foundation's conversions between them.
//
// Usage:
//   NSNumber* n = NSNumber::numberWithInt(3);
//   n->floatValue();   // 3.0f
//   NSNumber::numberWithDouble(2.9)->intValue();  // 2 (truncates)
// Equality is by numeric value (1, 1.0 and YES are equal).
#pragma once

#include <cstdint>
#include <string>

#include "support/NSObject.h"

class NSNumber : public NSObject {
public:
    enum class Kind { Bool, Integer, Real };

    static NSNumber* numberWithBool(bool v);
    static NSNumber* numberWithInt(int v) { return numberWithLongLong(v); }
    static NSNumber* numberWithInteger(long v) { return numberWithLongLong(v); }
    static NSNumber* numberWithUnsignedInt(unsigned int v) { return numberWithLongLong(v); }
    static NSNumber* numberWithLongLong(long long v);
    static NSNumber* numberWithUnsignedLongLong(unsigned long long v);  // above 2^63-1 kept as a double
    static NSNumber* numberWithFloat(float v) { return numberWithDouble(static_cast<double>(v)); }
    static NSNumber* numberWithDouble(double v);

    bool initWithBool(bool v) { _kind = Kind::Bool; _i = v ? 1 : 0; _d = _i; return true; }
    bool initWithLongLong(long long v) { _kind = Kind::Integer; _i = v; _d = static_cast<double>(v); return true; }
    bool initWithDouble(double v);

    Kind kind() const { return _kind; }
    bool isReal() const { return _kind == Kind::Real; }

    int intValue() const;
    long integerValue() const { return static_cast<long>(longLongValue()); }
    long long longLongValue() const;
    unsigned int unsignedIntValue() const { return static_cast<unsigned int>(longLongValue()); }
    float floatValue() const { return static_cast<float>(_d); }
    double doubleValue() const { return _d; }
    bool boolValue() const { return _kind == Kind::Real ? _d != 0.0 : _i != 0; }
    std::string stringValue() const;

    // -1, 0 or 1 by numeric value.
    int compare(const NSNumber* other) const;
    bool isEqualToNumber(const NSNumber* other) const { return other && compare(other) == 0; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    NSObject* copy() const override;
    std::string description() const override { return stringValue(); }

    // Saturating double → integer conversions (NaN gives 0), shared with Value.
    static long long clampToLongLong(double d);
    static int clampToInt(long long v);

private:
    Kind _kind = Kind::Integer;
    long long _i = 0;
    double _d = 0.0;
};
