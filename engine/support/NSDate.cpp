/*
 * Creates, compares and prints dates, with the other factories reducing their input to seconds
 * since 2001 and passing it to dateWithTimeIntervalSinceReferenceDate.
 */
#include "support/NSDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

#include "platform/WallClock.h"

NSDate* NSDate::date() { return dateWithTimeIntervalSinceReferenceDate(timeIntervalSinceReferenceDateNow()); }

NSDate* NSDate::dateWithTimeIntervalSinceReferenceDate(double seconds) {
    return obelCreate<NSDate>([&](NSDate* d) { return d->initWithTimeIntervalSinceReferenceDate(seconds); });
}

NSDate* NSDate::dateWithTimeIntervalSince1970(double seconds) {
    return dateWithTimeIntervalSinceReferenceDate(seconds - kTimeIntervalSince1970);
}

NSDate* NSDate::dateWithTimeIntervalSinceNow(double seconds) {
    return dateWithTimeIntervalSinceReferenceDate(timeIntervalSinceReferenceDateNow() + seconds);
}

double NSDate::timeIntervalSinceReferenceDateNow() {
    // Through the platform's wall clock, so tests can set "now".
    return platform::wallClockNow() - kTimeIntervalSince1970;
}

bool NSDate::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* d = dynamic_cast<const NSDate*>(other);
    // NaN does not equal itself, so a date holding NaN matches only through the pointer test
    // above.
    return d && d->_t == _t;
}

std::size_t NSDate::hash() const { return std::hash<double>()(_t); }

NSObject* NSDate::copy() const {
    auto* d = new NSDate();
    d->_t = _t;
    return d;
}

std::string NSDate::description() const {
    // Rounds down instead of truncating, so half a second before 1970 (-0.5) becomes -1 and prints
    // as 23:59:59 of the day before.
    double unix = std::floor(timeIntervalSince1970());
    // Written as a negated test so that NaN fails it too; the bound keeps the cast in range for a
    // 64-bit time_t.
    if (!(std::fabs(unix) < 1e15)) return "<invalid date>";
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "<invalid date>";
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}
