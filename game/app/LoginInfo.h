// The day of the last login and the run of consecutive login days, for the daily reward. Stored by the
// settings engine under "LAST_LOGIN_INFO". Days are compared as local "yyyy-MM-dd" texts of the
// Gregorian calendar (platform/WallClock.h).
#pragma once

#include <cstdint>
#include <string>

#include "support/NSCoder.h"
#include "support/NSDate.h"
#include "support/NSObject.h"

class LoginInfo : public NSObject, public NSCoding {
public:
    static LoginInfo* infoFirstLogin() { return obelCreate<LoginInfo>([](LoginInfo* i) { return i->initFirstLogin(); }); }
    // The last login now, count 1.
    bool initFirstLogin();

    // "yyyy-MM-dd" of the calendar day after the date's local day.
    static std::string GetTomorrowDay(const NSDate* date);
    // 0 when today was counted already; otherwise clears "SEND_FRIEND_ARRAY", counts today (one more after
    // yesterday's login, else 1), and answers the run capped at 8.
    int computTimes();

    NSDate* lastLoginDate_() const { return _lastLoginDate; }
    int32_t loginTimes_() const { return _loginTimes; }

    void encodeWithCoder(NSCoder* coder) override;
    bool initWithCoder(NSCoder* coder) override;

private:
    Ref<NSDate> _lastLoginDate;
    int32_t _loginTimes = 0;
};
