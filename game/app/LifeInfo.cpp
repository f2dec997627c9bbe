/*
 * Keeps the lives from stored start times rather than a ticking timer: each update compares now
 * with the refill or unlimited start and works out what has passed. comput does this for a live
 * record and rebuilds the texts, computFromMap does it once after decoding. A null refill start
 * means no refill is running, so code that fills or spends lives must clear or set it along with
 * the count. Sums are done in 64 bits and saturated, because decoded counts can be any int32.
 */
#include "LifeInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>


namespace {

double nowSeconds() { return NSDate::timeIntervalSinceReferenceDateNow(); }

// Counts the open DecodeAsStored scopes, so nested ones work: decoding updates records again only
// when the last has closed.
int gDecodeAsStored = 0;

// Whole seconds of an elapsed time, checked before the conversion (dates come from files).
int64_t wholeSeconds(double seconds) {
    // NaN and infinity count as 0, and the clamp keeps the value inside int64, because converting
    // an out-of-range double is undefined.
    if (!std::isfinite(seconds)) return 0;
    constexpr double kLimit = 4e18;
    return static_cast<int64_t>(std::clamp(seconds, -kLimit, kLimit));
}

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool LifeInfo::initWithValue(int32_t value, NSDate* startTime, bool isUnLimited, NSDate* unLimitedStartTime) {
    _value = value;
    _startTime = startTime;
    _isUnlimited = isUnLimited;
    _unLimitedStartTime = unLimitedStartTime;
    _unlimitedTimes = 0;
    _countDown = obelCreate<CountDown>();
    return true;
}

bool LifeInfo::initFirst() { return initWithValue(kRefillCeiling, nullptr, false, nullptr); }

bool LifeInfo::checkUnlimitedEnd(double now) {
    if (!_isUnlimited) return false;
    // A missing start counts as infinitely long ago, which ends the period. With two purchases the
    // period runs while elapsed is below 14400 s.
    const double elapsed = _unLimitedStartTime ? now - _unLimitedStartTime->timeIntervalSinceReferenceDate()
                                               : std::numeric_limits<double>::infinity();
    // A period whose start cannot be read (NaN) is over as well.
    if (!(elapsed < static_cast<double>(_unlimitedTimes) * kUnlimitedSeconds)) {
        _isUnlimited = false;
        _unLimitedStartTime = nullptr;
        _unlimitedTimes = 0;
        return false;
    }
    return true;
}

void LifeInfo::comput() {
    const double now = nowSeconds();
    if (_isUnlimited) {
        if (checkUnlimitedEnd(now))
            computCountDownWithSecond(wholeSeconds(now - _unLimitedStartTime->timeIntervalSinceReferenceDate()));
    } else if (_value <= kRefillCeiling - 1) {
        // The -1 for a missing clock sends that case into the same restart as a clock in the
        // future; the negated test catches NaN too.
        double elapsed = _startTime ? now - _startTime->timeIntervalSinceReferenceDate() : -1.0;
        if (!(elapsed >= 0.0)) {
            // No clock although lives are missing, or a clock in the future (the wall clock was set back):
            // the refill starts at now.
            _startTime = NSDate::dateWithTimeIntervalSinceReferenceDate(now);
            elapsed = 0.0;
        }
        const int64_t whole = wholeSeconds(elapsed);
        if (elapsed >= kRefillSeconds) {
            // The cap applies before narrowing: 3 lives and 1250 s give 3 + 2 = 5, and 4 lives
            // with the same time also stop at 5.
            _value = saturate(std::min<int64_t>(int64_t(_value) + whole / kRefillSeconds, kRefillCeiling));
            _startTime = nullptr;
            if (_value < kRefillCeiling) {
                _startTime = NSDate::dateWithTimeIntervalSinceReferenceDate(now);
                computCountDownWithSecond(0);
            }
        } else {
            computCountDownWithSecond(whole % kRefillSeconds);
        }
    }
    // The flag is tested again because checkUnlimitedEnd may have cleared it above; the texts then
    // take the ordinary form.
    if (_isUnlimited) {
        _valueString.clear();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d:%s:%s", _countDown->hour(), changeStringIfGreaterThan10(_countDown->minute()).c_str(),
                      changeStringIfGreaterThan10(_countDown->second()).c_str());
        _timeString = buf;
    } else {
        _valueString = std::to_string(_value);
        _timeString = _value > kRefillCeiling - 1 ? "-- : --"
                                                  : changeStringIfGreaterThan10(_countDown->minute()) + ":" +
                                                        changeStringIfGreaterThan10(_countDown->second());
    }
}

void LifeInfo::computFromMap() {
    const double now = nowSeconds();
    if (_startTime) {
        const double elapsed = now - _startTime->timeIntervalSinceReferenceDate();
        if (!(elapsed >= 0.0)) {
            _startTime = NSDate::dateWithTimeIntervalSinceReferenceDate(now);  // the wall clock was set back
        } else if (elapsed >= kRefillSeconds) {
            const int64_t whole = wholeSeconds(elapsed);
            const int32_t n = saturate(std::min<int64_t>(int64_t(_value) + whole / kRefillSeconds, kRefillCeiling));
            // A count above the ceiling, such as 8 after a bonus, survives here: n is capped at 5
            // and the larger value wins.
            _value = std::max(n, _value);
            _startTime = nullptr;
            // Only the remainder stays on the clock: 1 life and 1500 s give 3 lives and a start
            // 300 s before now.
            if (_value < kRefillCeiling)
                _startTime = NSDate::dateWithTimeIntervalSinceReferenceDate(now - static_cast<double>(whole % kRefillSeconds));
        }
    }
    // Called for its effect of clearing an expired period; the answer is not needed here.
    checkUnlimitedEnd(now);
}

NSDate* LifeInfo::computePushDate() const {
    if (_value > kRefillCeiling - 1 || _isUnlimited || !_startTime) return nullptr;
    // Each missing life adds 600 s to the running start: at 3 lives the date is start + 1200 s.
    // The subtraction is 64-bit because a stored count may be very negative.
    return _startTime->dateByAddingTimeInterval(static_cast<double>(kRefillCeiling - int64_t(_value)) * kRefillSeconds);
}

void LifeInfo::computCountDownWithSecond(int64_t elapsed) {
    // The product needs 64 bits, as a large stored number of periods times 7200 would overflow
    // int32. For a refill, 48 s elapsed leaves 552 s, so 0 h, 9 min, 12 s.
    const int64_t total = _isUnlimited ? int64_t(_unlimitedTimes) * kUnlimitedSeconds : kRefillSeconds;
    const int64_t remaining = total - elapsed;
    _countDown->setHour(saturate(remaining / 3600));
    _countDown->setMinute(saturate((remaining % 3600) / 60));
    _countDown->setSecond(saturate(remaining % 60));
}

std::string LifeInfo::changeStringIfGreaterThan10(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

void LifeInfo::addValue1() {
    _value = saturate(int64_t(_value) + 1);
    // Below the ceiling the clock is left running, so the part of the interval already waited
    // still counts towards the next life.
    if (_value >= kRefillCeiling) _startTime = nullptr;
}

void LifeInfo::addValue5() {
    _value = saturate(int64_t(_value) + 5);
    _startTime = nullptr;
}

void LifeInfo::minusValue() {
    if (_isUnlimited) return;
    // Only the step from 5 to 4 starts the clock. Below 5 it must not restart, or each spent life
    // would throw away the waiting so far; from 6 to 5 nothing needs refilling yet.
    if (_value == kRefillCeiling) _startTime = NSDate::date();
    _value = _value > 0 ? _value - 1 : 0;  // a damaged save may hold any negative count
}

void LifeInfo::setUnlimited() {
    _isUnlimited = true;
    // Later purchases keep the first start and only raise the count, so a second one lengthens the
    // running period from 7200 to 14400 s.
    if (_unlimitedTimes == 0) _unLimitedStartTime = NSDate::date();
    _unlimitedTimes = saturate(int64_t(_unlimitedTimes) + 1);
}

void LifeInfo::encodeWithCoder(NSCoder* c) {
    c->encodeInt32(_value, "key_value");
    c->encodeObject(_startTime, "start_Time");
    c->encodeBool(_isUnlimited, "is_Unlimited");
    c->encodeObject(_unLimitedStartTime, "key_unLimited_Start_Time");
    c->encodeInt32(_unlimitedTimes, "key_unLimited_Times");
}

bool LifeInfo::initWithCoder(NSCoder* c) {
    _value = c->decodeInt32ForKey("key_value");
    _startTime = c->decodeObjectOfClass<NSDate>("start_Time");
    _isUnlimited = c->decodeBoolForKey("is_Unlimited");
    _unLimitedStartTime = c->decodeObjectOfClass<NSDate>("key_unLimited_Start_Time");
    _unlimitedTimes = c->decodeInt32ForKey("key_unLimited_Times");
    _countDown = obelCreate<CountDown>();
    // Must come last, since it works on the fields decoded above.
    if (gDecodeAsStored == 0) computFromMap();
    return true;
}

LifeInfo::DecodeAsStored::DecodeAsStored() { ++gDecodeAsStored; }
LifeInfo::DecodeAsStored::~DecodeAsStored() { --gDecodeAsStored; }
