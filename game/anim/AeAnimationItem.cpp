/*
 * Reads keyframe records from parsed JSON and bounds their numbers before any action is built from
 * them. Each kind first lets the base read the duration, then reads its own "value"; floats pass
 * through finite, while opacity and the integer lists keep the int as read.
 */
#include "anim/AeAnimationItem.h"

#include <algorithm>
#include <cmath>

float AeAnimationItem::finite(const Value& v) {
    const double d = v.doubleValue();
    // This test has to come before the clamp, since clamping leaves NaN as it is.
    if (!std::isfinite(d)) return 0.f;
    // Within float range, so the narrowing below stays finite.
    return static_cast<float>(std::clamp(d, -1e30, 1e30));
}

void AeAnimationItem::initWithDictionary(const Value& dict) {
    const float d = finite(dict["duration"]);
    // A duration of -2 becomes 0 and one of 100000 becomes 86400.
    duration_ = d > 0.f ? std::min(d, kMaxDuration) : 0.f;
}

namespace {
CGPoint pointOf(const Value& v, float (*conv)(const Value&)) { return ccp(conv(v["x"]), conv(v["y"])); }
}  // namespace

void AeAnimationPositionItem::initWithDictionary(const Value& dict) {
    AeAnimationItem::initWithDictionary(dict);
    const Value& v = dict["value"];
    startPos_ = pointOf(v["startpos"], finite);
    cPos1_ = pointOf(v["cp1"], finite);
    cPos2_ = pointOf(v["cp2"], finite);
}

void AeAnimationAnchorItem::initWithDictionary(const Value& dict) {
    AeAnimationItem::initWithDictionary(dict);
    const Value& v = dict["value"];
    anchorX_ = finite(v["x"]);
    anchorY_ = finite(v["y"]);
}

void AeAnimationOpacityItem::initWithDictionary(const Value& dict) {
    AeAnimationItem::initWithDictionary(dict);
    // Kept as the file's percentage, even outside 0 to 100; byteOpacity does the limiting.
    opacityValue_ = dict["value"].intValue();
}

uint8_t AeAnimationOpacityItem::byteOpacity() const {
    // The product in integers (64-bit: any int fits), the division in floating point, then truncation.
    const double b = std::trunc(static_cast<double>(static_cast<int64_t>(opacityValue_) * 255) / 100.0);
    // 50 gives 127.5 and so 127; 120 gives 306, cut to 255; -10 gives -25, raised to 0. Clamping
    // before the cast matters because converting an out-of-range double to a byte is undefined.
    return static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
}

void AeAnimationScaleItem::initWithDictionary(const Value& dict) {
    AeAnimationItem::initWithDictionary(dict);
    const Value& v = dict["value"];
    scaleX_ = finite(v["x"]);
    scaleY_ = finite(v["y"]);
}

void AeAnimationSkewItem::initWithDictionary(const Value& dict) {
    AeAnimationItem::initWithDictionary(dict);
    const Value& v = dict["value"];
    skewX_ = finite(v["x"]);
    skewY_ = finite(v["y"]);
}

void AeAnimationIntItem::initWithDictionary(const Value& dict) {
    AeAnimationItem::initWithDictionary(dict);
    value_ = dict["value"].intValue();
}
