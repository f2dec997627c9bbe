// A point in time: seconds since 2001-01-01 00:00:00 UTC (the reference date) as a double.
//
// Usage: `NSDate::date()` (now), `d->timeIntervalSinceNow()`, `d->timeIntervalSince1970()`.
#pragma once

#include "support/NSObject.h"

class NSDate : public NSObject {
public:
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double kTimeIntervalSince1970 = 978307200.0;

    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceReferenceDate(double seconds);
    static NSDate* dateWithTimeIntervalSince1970(double seconds);
    static NSDate* dateWithTimeIntervalSinceNow(double seconds);
    // The current time, in seconds since the reference date.
    static double timeIntervalSinceReferenceDateNow();

    bool initWithTimeIntervalSinceReferenceDate(double seconds) { _t = seconds; return true; }

    double timeIntervalSinceReferenceDate() const { return _t; }
    double timeIntervalSince1970() const { return _t + kTimeIntervalSince1970; }
    double timeIntervalSinceNow() const { return _t - timeIntervalSinceReferenceDateNow(); }
    double timeIntervalSinceDate(const NSDate* other) const { return other ? _t - other->_t : _t; }
    NSDate* dateByAddingTimeInterval(double seconds) const { return dateWithTimeIntervalSinceReferenceDate(_t + seconds); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    NSObject* copy() const override;
    std::string description() const override;

private:
    double _t = 0.0;
};
