#include "platform/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

std::function<double()>& clockFunction() {
    static std::function<double()> f;
    return f;
}
std::optional<int>& zoneOffset() {
    static std::optional<int> o;
    return o;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
CivilDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    CivilDate c;
    c.year = static_cast<int>(y + (m <= 2));
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    return c;
}

// Whole seconds of a moment, kept inside a range every calendar function can take.
long long wholeSeconds(double t) {
    if (!std::isfinite(t)) return 0;
    if (t > 1e13) return 10000000000000LL;
    if (t < -1e13) return -10000000000000LL;
    return static_cast<long long>(std::floor(t));
}

}  // namespace

double wallClockNow() {
    if (clockFunction()) return clockFunction()();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void setWallClock(std::function<double()> now) { clockFunction() = std::move(now); }

void setTimeZoneOffset(std::optional<int> secondsEastOfUTC) { zoneOffset() = secondsEastOfUTC; }

int localUTCOffset(double unixSeconds) {
    if (zoneOffset()) return *zoneOffset();
    const time_t t = static_cast<time_t>(wholeSeconds(unixSeconds));
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

CivilDate localDate(double unixSeconds) {
    const long long s = wholeSeconds(unixSeconds) + localUTCOffset(unixSeconds);
    long long days = s / 86400;
    if (s % 86400 < 0) --days;
    return civilFromDays(days);
}

CivilDate nextDay(const CivilDate& date) {
    return civilFromDays(daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) + 1);
}

std::string dayText(const CivilDate& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

std::string localDayText(double unixSeconds) { return dayText(localDate(unixSeconds)); }

ScopedWallClock::ScopedWallClock(double start) : _now(std::make_shared<double>(start)), _saved(clockFunction()) {
    std::shared_ptr<double> now = _now;
    setWallClock([now] { return *now; });
}
ScopedWallClock::~ScopedWallClock() { setWallClock(std::move(_saved)); }

ScopedTimeZoneOffset::ScopedTimeZoneOffset(int secondsEastOfUTC) : _saved(zoneOffset()) {
    setTimeZoneOffset(secondsEastOfUTC);
}
ScopedTimeZoneOffset::~ScopedTimeZoneOffset() { setTimeZoneOffset(_saved); }

}  // namespace platform
