// The keyframe records of an animation track: one per element of a keyframe list of the file. The base
// reads "duration" (seconds from the previous keyframe of the same list); each kind reads its "value".
//
//   AeAnimationOpacityItem op;
//   op.initWithDictionary(Value::fromJSONString(R"({"duration": 0.5, "value": 50})"));
//   op.opacityValue();   // 50
//
// Records are plain values owned by their track. Missing keys read as 0; a duration that is not a finite
// number at or above 0 reads as 0, and one beyond a day is cut to a day, so that no action built from a
// file runs backwards, for ever or with a NaN clock.
#pragma once

#include "support/Value.h"
#include "support/ccTypes.h"

class AeAnimationItem {
public:
    static constexpr float kMaxDuration = 86400.f;

    virtual ~AeAnimationItem() = default;
    // Reads "duration"; subclasses then read "value".
    virtual void initWithDictionary(const Value& dict);
    float duration() const { return duration_; }

    // A float of the file made safe to compute with (NaN and infinities read as 0, the rest kept within
    // ±1e30 so that sums and products stay finite).
    static float finite(const Value& v);

private:
    float duration_ = 0;
};

class AeAnimationPositionItem : public AeAnimationItem {
public:
    void initWithDictionary(const Value& dict) override;
    CGPoint startPos() const { return startPos_; }
    CGPoint cPos1() const { return cPos1_; }
    CGPoint cPos2() const { return cPos2_; }

private:
    CGPoint startPos_ = CGPointZero, cPos1_ = CGPointZero, cPos2_ = CGPointZero;
};

class AeAnimationAnchorItem : public AeAnimationItem {
public:
    void initWithDictionary(const Value& dict) override;
    float anchorX() const { return anchorX_; }
    float anchorY() const { return anchorY_; }

private:
    float anchorX_ = 0, anchorY_ = 0;
};

class AeAnimationOpacityItem : public AeAnimationItem {
public:
    void initWithDictionary(const Value& dict) override;
    int opacityValue() const { return opacityValue_; }
    // The byte opacity: ⌊value × 255 / 100⌋ truncated toward zero, kept within 0 … 255.
    uint8_t byteOpacity() const;

private:
    int opacityValue_ = 0;
};

class AeAnimationScaleItem : public AeAnimationItem {
public:
    void initWithDictionary(const Value& dict) override;
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }

private:
    float scaleX_ = 0, scaleY_ = 0;
};

class AeAnimationSkewItem : public AeAnimationItem {
public:
    void initWithDictionary(const Value& dict) override;
    float skewX() const { return skewX_; }
    float skewY() const { return skewY_; }

private:
    float skewX_ = 0, skewY_ = 0;
};

// The three integer lists: camera X (kept, no effect), rotation (the file's "rotate") and camera Z.
class AeAnimationIntItem : public AeAnimationItem {
public:
    void initWithDictionary(const Value& dict) override;
    int value() const { return value_; }

private:
    int value_ = 0;
};

class AeAnimationCameraXItem : public AeAnimationIntItem {};
class AeAnimationCameraYItem : public AeAnimationIntItem {};
class AeAnimationCameraZItem : public AeAnimationIntItem {};
