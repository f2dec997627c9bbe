/*
 * Counts consecutive login days by comparing local calendar days as text. computTimes does the
 * daily step and changes the record only on a different day, so repeated calls within a day are
 * harmless.
 */
#include "LoginInfo.h"

#include <algorithm>
#include <limits>

#include "MorvantSettingEngine.h"
#include "platform/WallClock.h"

namespace {
std::string localDayOf(const NSDate* date) { return platform::localDayText(date->timeIntervalSince1970()); }
}  // namespace

bool LoginInfo::initFirstLogin() {
    _lastLoginDate = NSDate::date();
    _loginTimes = 1;
    return true;
}

std::string LoginInfo::GetTomorrowDay(const NSDate* date) {
    if (!date) return std::string();
    // Steps the calendar date rather than adding 86400 s, since a day with a clock change lasts 23
    // or 25 hours.
    return platform::dayText(platform::nextDay(platform::localDate(date->timeIntervalSince1970())));
}

int LoginInfo::computTimes() {
    NSDate* now = NSDate::date();
    const std::string today = localDayOf(now);
    if (_lastLoginDate && localDayOf(_lastLoginDate) == today) return 0;
    MorvantSettingEngine::sharedEngine()->setSendFriendsArray(nullptr);
    // Last login Monday: on Tuesday a count of 2 becomes 3, on Wednesday it restarts at 1.
    if (_lastLoginDate && GetTomorrowDay(_lastLoginDate) == today) {
        if (_loginTimes < std::numeric_limits<int32_t>::max()) ++_loginTimes;
    } else {
        _loginTimes = 1;
    }
    _lastLoginDate = now;
    // Only the answer is capped at 8; the stored count goes on.
    return std::min<int32_t>(_loginTimes, 8);
}

void LoginInfo::encodeWithCoder(NSCoder* c) {
    c->encodeObject(_lastLoginDate, "key_Last_Login_Date");
    c->encodeInt32(_loginTimes, "key_Login_Times");
}

bool LoginInfo::initWithCoder(NSCoder* c) {
    _lastLoginDate = c->decodeObjectOfClass<NSDate>("key_Last_Login_Date");
    _loginTimes = c->decodeInt32ForKey("key_Login_Times");
    return true;
}
