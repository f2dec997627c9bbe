/*
 * Implements a boxed number that stores its value twice, as an integer in _i and as a double in
 * _d. The initialisers fill both, so the accessors only choose one, and _kind tells which of them
 * is exact.
 */
#include "support/NSNumber.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <functional>

NSNumber* NSNumber::numberWithBool(bool v) {
    return obelCreate<NSNumber>([&](NSNumber* n) { return n->initWithBool(v); });
}

NSNumber* NSNumber::numberWithLongLong(long long v) {
    return obelCreate<NSNumber>([&](NSNumber* n) { return n->initWithLongLong(v); });
}

NSNumber* NSNumber::numberWithUnsignedLongLong(unsigned long long v) {
    if (v <= static_cast<unsigned long long>(LLONG_MAX)) return numberWithLongLong(static_cast<long long>(v));
    return numberWithDouble(static_cast<double>(v));
}

NSNumber* NSNumber::numberWithDouble(double v) {
    return obelCreate<NSNumber>([&](NSNumber* n) { return n->initWithDouble(v); });
}

bool NSNumber::initWithDouble(double v) {
    _kind = Kind::Real;
    _d = v;
    _i = clampToLongLong(v);
    return true;
}

long long NSNumber::clampToLongLong(double d) {
    if (std::isnan(d)) return 0;
    // The literal rounds to 2^63 as a double, so this catches every value too large for the cast
    // below, which would be undefined.
    if (d >= 9223372036854775807.0) return LLONG_MAX;
    if (d <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(d);
}

int NSNumber::clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int NSNumber::intValue() const {
    // An integer narrows like a C cast would (low 32 bits); a double truncates and saturates.
    if (_kind == Kind::Real) return clampToInt(_i);
    // For example 4294967299 gives 3, while the double 4294967299.0 takes the branch above and
    // gives INT_MAX.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(_i)));
}

long long NSNumber::longLongValue() const { return _i; }

std::string NSNumber::stringValue() const {
    if (_kind != Kind::Real) return std::to_string(_i);
    if (std::isnan(_d)) return "nan";
    if (std::isinf(_d)) return _d > 0 ? "inf" : "-inf";
    char buf[64];
    // Writes the shortest text that reads back as the same double, without a terminator: 0.1 gives
    // "0.1" and 3.0 gives "3".
    auto r = std::to_chars(buf, buf + sizeof buf, _d);
    return std::string(buf, r.ptr);
}

int NSNumber::compare(const NSNumber* other) const {
    if (!other) return 1;
    // Integers are compared through _i because doubles merge neighbours above 2^53:
    // 9007199254740992 and 9007199254740993 share the same _d.
    if (_kind != Kind::Real && other->_kind != Kind::Real) return _i < other->_i ? -1 : (_i > other->_i ? 1 : 0);
    double a = _d, b = other->_d;
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool NSNumber::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* n = dynamic_cast<const NSNumber*>(other);
    if (!n) return false;
    if (_kind == Kind::Real || n->_kind == Kind::Real) return _d == n->_d;
    return _i == n->_i;
}

std::size_t NSNumber::hash() const {
    // Integral doubles hash like the integer they equal.
    if (_kind == Kind::Real && (std::isnan(_d) || std::trunc(_d) != _d || static_cast<double>(_i) != _d))
        return std::hash<double>()(_d);
    // The double 3.0 arrives here with _i equal to 3 and so hashes like the integer 3; 2.5 has
    // already returned above.
    return std::hash<long long>()(_i);
}

NSObject* NSNumber::copy() const {
    auto* n = new NSNumber();
    n->_kind = _kind;
    n->_i = _i;
    n->_d = _d;
    return n;
}
