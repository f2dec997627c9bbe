// The range check of the numbers a saved level holds. A restored chain, its balls, a bonus drop, a cloud
// and a balloon come from a file that may be damaged or hostile, and play steps their timers, counters,
// forces and positions with plain int32 and float arithmetic: every such number is checked here against
// the range play can step without overflow before it reaches play. A number is clamped when a value at the
// edge of its range keeps the level playable (a timer, a force), and the piece is refused when no value
// would mean the same (a cloud's hits left, a drop's kind). Codes and identities (colours, magic effects,
// the path name, a ball's id) are compared, never stepped, and any value is safe for them.
//
//   using namespace savedNumbers;
//   force = clampedInt(c, "k-obelpushf", -kMaxForce, kMaxForce);
//   float t = clampedSeconds(c, "k-magictimer", 0, kMaxSeconds);
//   if (!intInRange(c, "key_disappear_Need_Times", 1, 3, &left)) return false;   // refused
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "support/NSCoder.h"

namespace savedNumbers {

// Positions on a path, in path points: the longest path a level may have.
constexpr int32_t kMaxPathIndex = 100000;
// A force moves a ball by that many tenths of a path point a step: never more than a whole path.
constexpr int32_t kMaxForce = kMaxPathIndex * 10;
// Steps of a ramp of the main force (play makes ramps of 60 steps).
constexpr int32_t kMaxRampSteps = 3600;
// Seconds of any timer (a bad magic effect runs 100000 s, that is for good).
constexpr float kMaxSeconds = 1.0e6f;
// Hits a frozen ball still needs (play freezes a ball for one hit).
constexpr int32_t kMaxHits = 1000;
// A point of the screen, in points either way (far off any screen, well inside float precision).
constexpr float kMaxCoordinate = 100000.0f;

// The one rule: a number lies in [lo, hi]. Not a number lies nowhere.
template <class T>
constexpr bool within(T v, T lo, T hi) {
    return v >= lo && v <= hi;
}

// The integer stored under the key, clamped into [lo, hi] (a missing key reads 0 before clamping).
inline int32_t clampedInt(NSCoder* c, std::string_view key, int32_t lo, int32_t hi) {
    const int64_t v = c->decodeInt64ForKey(key);
    return within<int64_t>(v, lo, hi) ? static_cast<int32_t>(v) : (v < lo ? lo : hi);
}

// Seconds stored under the key, clamped into [lo, hi]; what is not a finite number reads as 0 first.
inline float clampedSeconds(NSCoder* c, std::string_view key, float lo, float hi) {
    double v = c->decodeDoubleForKey(key);
    if (!std::isfinite(v)) v = 0;
    return within<double>(v, lo, hi) ? static_cast<float>(v) : (v < lo ? lo : hi);
}

// Whether the integer stored under the key lies in [lo, hi]; `*out` takes it only when it does.
inline bool intInRange(NSCoder* c, std::string_view key, int32_t lo, int32_t hi, int32_t* out) {
    const int64_t v = c->decodeInt64ForKey(key);
    if (!within<int64_t>(v, lo, hi)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

}  // namespace savedNumbers
