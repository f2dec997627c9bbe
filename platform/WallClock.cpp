/*
 * Converts between seconds since 1970 and local calendar days, with a replaceable clock and zone.
 * The offset from UTC is added before a moment is split into days, and one pair of integer
 * conversions does the calendar work. The replacements live in function-local statics without a
 * lock; the scoped classes save the current one and put it back, so scopes must end in reverse
 * order. A named zone instead changes TZ for the whole process.
 */
#include "platform/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/Environment.h"
#include "platform/FileRead.h"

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
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 ×
    // 146097 + 135080 - 719468 is 0.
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
    // Leap days are taken off before dividing by 365. On an era's last day, 146096, this gives
    // 146096 - 100 + 4 - 1 = 145999, so year 399; without the last term it would be 400.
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
    // NaN and infinities count as 0. The limits must come before the cast, since converting a
    // double that long long cannot hold is undefined.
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
    // A fixed offset of 0 wins too: the test is whether one is set, not its value.
    if (zoneOffset()) return *zoneOffset();
    const time_t t = static_cast<time_t>(wholeSeconds(unixSeconds));
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

bool timeZoneExists(const std::string& name, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    if (name.empty() || name.size() > 128 || name.front() == '/' || name.back() == '/')
        return fail("'" + name + "' is no zone name");
    std::size_t partStart = 0;
    // Runs one step past the end so that the last part is checked like the others; a doubled slash
    // shows up as an empty part.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return fail("'" + name + "' is no zone name");
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '+' || c == '.'))
            return fail("'" + name + "' is no zone name");
    }
    const std::string dir = envOr("TZDIR", "/usr/share/zoneinfo");
    std::vector<uint8_t> bytes;
    const FileRead r = readFile(dir + "/" + name, 1u << 20, bytes);
    // The length is tested before the bytes are indexed; 44 is the size of a TZif header.
    if (r != FileRead::Ok || bytes.size() < 44 || bytes[0] != 'T' || bytes[1] != 'Z' || bytes[2] != 'i' || bytes[3] != 'f')
        return fail("unknown time zone '" + name + "' (not in the tz database at " + dir + ")");
    return true;
}

namespace {
struct SavedZone {
    bool saved = false;
    bool had = false;
    std::string value;
};
SavedZone& savedZone() {
    static SavedZone z;
    return z;
}
}  // namespace

bool setLocalTimeZone(const std::string& name, std::string* error) {
    if (!timeZoneExists(name, error)) return false;
    SavedZone& z = savedZone();
    // A second change must not overwrite the value to restore. The text is copied because setenv
    // may invalidate what getenv returned.
    if (!z.saved) {
        const char* tz = std::getenv("TZ");
        z = {true, tz != nullptr, tz ? tz : ""};
    }
    ::setenv("TZ", (":" + name).c_str(), 1);
    ::tzset();
    return true;
}

void restoreLocalTimeZone() {
    SavedZone& z = savedZone();
    if (!z.saved) return;
    if (z.had) ::setenv("TZ", z.value.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    z = {};
}

double momentOfLocalTime(int year, int month, int day, int hour, int minute, int second) {
    const double asUTC = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) * 86400.0 +
                         hour * 3600.0 + minute * 60.0 + second;
    // The offset at the reading taken as UTC is close; the offset at the moment it gives settles it.
    const double guess = asUTC - localUTCOffset(asUTC);
    // With a zone going from +1 to +2 hours at 01:00 UTC, the reading 01:30 first gets +2, so the
    // guess is 23:30 UTC the day before; the offset there is +1, which gives 00:30 UTC.
    return asUTC - localUTCOffset(guess);
}

CivilDate localDate(double unixSeconds) {
    const long long s = wholeSeconds(unixSeconds) + localUTCOffset(unixSeconds);
    long long days = s / 86400;
    // Division truncates toward zero, so a moment before 1970 needs one day less: -1 gives day 0
    // with remainder -1, hence 1969-12-31.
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
    // The installed function shares ownership of the value, so a copy of it that outlives this
    // object still reads valid memory.
    std::shared_ptr<double> now = _now;
    setWallClock([now] { return *now; });
}
ScopedWallClock::~ScopedWallClock() { setWallClock(std::move(_saved)); }

ScopedTimeZoneOffset::ScopedTimeZoneOffset(int secondsEastOfUTC) : _saved(zoneOffset()) {
    setTimeZoneOffset(secondsEastOfUTC);
}
ScopedTimeZoneOffset::~ScopedTimeZoneOffset() { setTimeZoneOffset(_saved); }

}  // namespace platform
