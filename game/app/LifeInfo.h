// Lives: the count, the refill clock (one life every 600 s up to 5) and unlimited periods (7200 s per
// purchase from the first purchase), with the counter and countdown texts the status bars show.
// Archived inside the player's save record (PropInfo's "key_LifeInfo").
//
//   LifeInfo* l = GameDataManager::getProInfo()->lifeInfo();
//   l->comput();                      // brings the counts up to date and rebuilds the texts
//   l->valueString();  l->timeString();   // "4", "09:12"; or "", "1:59:30" while unlimited
//
// "Now" is the platform's wall clock (platform/WallClock.h), so tests set it.
#pragma once

#include <cstdint>
#include <string>

#include "support/NSCoder.h"
#include "support/NSDate.h"
#include "support/NSObject.h"

// Hours, minutes and seconds of a running clock.
class CountDown : public NSObject {
public:
    int32_t hour() const { return _hour; }
    void setHour(int32_t v) { _hour = v; }
    int32_t minute() const { return _minute; }
    void setMinute(int32_t v) { _minute = v; }
    int32_t second() const { return _second; }
    void setSecond(int32_t v) { _second = v; }

private:
    int32_t _hour = 0, _minute = 0, _second = 0;
};

class LifeInfo : public NSObject, public NSCoding {
public:
    static constexpr int kRefillSeconds = 600;
    static constexpr int kRefillCeiling = 5;
    static constexpr int kUnlimitedSeconds = 7200;

    static LifeInfo* infoFirst() { return obelCreate<LifeInfo>([](LifeInfo* l) { return l->initFirst(); }); }

    bool initWithValue(int32_t value, NSDate* startTime, bool isUnLimited, NSDate* unLimitedStartTime);
    // 5 lives, no clocks.
    bool initFirst();

    // Brings the record up to date (refills, the end of an unlimited period) and rebuilds the texts. A
    // refill clock that lies in the future (the wall clock was set back) restarts at now.
    void comput();
    // After decoding: the same refills without texts, keeping the elapsed part of the running interval.
    void computFromMap();
    // When the lives will be full again: nil at 5 or more lives, during an unlimited period, or without a
    // running clock.
    NSDate* computePushDate() const;
    // The countdown from the running clock's elapsed seconds (600, or unlimitedTimes × 7200, minus them).
    void computCountDownWithSecond(int64_t elapsed);
    // "07" for 7, "10" for 10.
    static std::string changeStringIfGreaterThan10(int value);

    void addValue1();
    void addValue5();
    // Nothing while unlimited; at exactly 5 the refill clock starts; never below 0.
    void minusValue();
    // One more unlimited period; the first purchase starts it.
    void setUnlimited();

    int32_t value() const { return _value; }
    void setValue(int32_t v) { _value = v; }
    bool isUnlimited() const { return _isUnlimited; }
    NSDate* startTime() const { return _startTime; }
    NSDate* unLimitedStartTime() const { return _unLimitedStartTime; }
    int32_t unlimitedTimes() const { return _unlimitedTimes; }
    void setUnlimitedTimes(int32_t v) { _unlimitedTimes = v; }
    CountDown* countDown() const { return _countDown; }
    const std::string& valueString() const { return _valueString; }
    const std::string& timeString() const { return _timeString; }

    void encodeWithCoder(NSCoder* coder) override;
    // Reads the five fields (dates of another class read as none), then computFromMap (unless a
    // DecodeAsStored scope is open).
    bool initWithCoder(NSCoder* coder) override;

    // While one lives, decoding keeps the fields as the file holds them: a reader that shows a save (the
    // save dump) must not bring it up to date with its own clock, which is not the game's (a run of the
    // play harness keeps its own calendar). Main thread only.
    class DecodeAsStored {
    public:
        DecodeAsStored();
        ~DecodeAsStored();
        DecodeAsStored(const DecodeAsStored&) = delete;
        DecodeAsStored& operator=(const DecodeAsStored&) = delete;
    };

private:
    // Ends the unlimited period when it is over; answers whether it still runs.
    bool checkUnlimitedEnd(double now);
    int32_t _value = 0;
    Ref<NSDate> _startTime;
    bool _isUnlimited = false;
    Ref<NSDate> _unLimitedStartTime;
    int32_t _unlimitedTimes = 0;
    Ref<CountDown> _countDown;
    std::string _valueString, _timeString;
};
