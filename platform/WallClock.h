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

// Zones of the system's tz database ($TZDIR, else /usr/share/zoneinfo). `name` is a database name such as
// "Asia/Shanghai" or "UTC": letters, digits, '_', '-', '+', parts joined by '/', none of them "." or "..".
// True when the database holds a compiled zone of that name.
bool timeZoneExists(const std::string& name, std::string* error = nullptr);
// Makes the named zone the process's local one (TZ, so the system log's times follow it too); false with a
// message, and nothing changed, when the database does not hold it. `restoreLocalTimeZone` puts back the
// zone the process had before the first change.
bool setLocalTimeZone(const std::string& name, std::string* error);
void restoreLocalTimeZone();
// The moment of a civil time of the local zone (the fixed offset when set). A time that a zone's clock
// change skips or repeats answers the reading with the offset in force just after the change.
double momentOfLocalTime(int year, int month, int day, int hour, int minute, int second);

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
