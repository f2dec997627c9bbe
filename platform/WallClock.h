// The wall clock and the local calendar: what the game reads as "now" (lives refill, login days) and
// which calendar day a moment falls on. Tests replace both.
//
//   double t = platform::wallClockNow();              // seconds since 1970-01-01 00:00:00 UTC
//   platform::localDayText(t);                        // "2026-12-14" in the local time zone
//   {
//       platform::ScopedWallClock clock(1.7e9);       // a manual clock from this moment
//       clock.advance(600);                           // ten minutes later
//       platform::ScopedTimeZoneOffset zone(8 * 3600); // UTC+8 without daylight saving
//   }
//
// The default clock is the system's real-time clock, and the default zone the process's local one (TZ).
// Main thread only, like the game code that reads them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Seconds since the Unix epoch, with fractions.
double wallClockNow();
// Installs a clock (an empty function restores the system's).
void setWallClock(std::function<double()> now);

// A fixed offset from UTC in seconds replacing the local zone (nullopt restores the local zone).
void setTimeZoneOffset(std::optional<int> secondsEastOfUTC);
// The offset of the local zone at that moment (the fixed one when set).
int localUTCOffset(double unixSeconds);

// A day of the Gregorian calendar.
struct CivilDate {
    int year = 1970;
    int month = 1;  // 1 … 12
    int day = 1;    // 1 … 31
    bool operator==(const CivilDate&) const = default;
};
// The local calendar day of a moment.
CivilDate localDate(double unixSeconds);
// The day after (month and year ends, leap years).
CivilDate nextDay(const CivilDate& date);
// "yyyy-MM-dd".
std::string dayText(const CivilDate& date);
std::string localDayText(double unixSeconds);

// A manual clock for a scope; the previous clock comes back afterwards.
class ScopedWallClock {
public:
    explicit ScopedWallClock(double start);
    ~ScopedWallClock();
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;
    void set(double t) { *_now = t; }
    void advance(double seconds) { *_now += seconds; }
    double now() const { return *_now; }

private:
    std::shared_ptr<double> _now;
    std::function<double()> _saved;
};

// A fixed time-zone offset for a scope.
class ScopedTimeZoneOffset {
public:
    explicit ScopedTimeZoneOffset(int secondsEastOfUTC);
    ~ScopedTimeZoneOffset();
    ScopedTimeZoneOffset(const ScopedTimeZoneOffset&) = delete;
    ScopedTimeZoneOffset& operator=(const ScopedTimeZoneOffset&) = delete;

private:
    std::optional<int> _saved;
};

}  // namespace platform
