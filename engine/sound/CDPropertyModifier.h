// Gradual changes of one sound property: a modifier holds a target, a start and an end value and an
// interpolator that maps progress 0..1 to a value on a curve; each subclass knows one property of one
// kind of target (an effect source's gain, pan or pitch, the engine's master gain, a long source's volume).
//
// Usage:
//   Ref<CDSoundEngineFader> f = Ref<CDSoundEngineFader>::adopt(new CDSoundEngineFader());
//   f->init(engine, kCDCurveLinear, engine->masterGain(), 0.0f);
//   f->setStopTargetWhenComplete(true);
//   f->modify(0.5f);   // halfway; modify(1.0f) sets the end value and stops every sound
//
// A fade action steps a modifier once a frame with the audio object as the action's target.
#pragma once

#include <typeinfo>

#include "support/NSObject.h"

enum tCDInterpolationType : int {
    kCDCurveLinear = 0,
    kCDCurveSmoothStep = 1,
    kCDCurveExponential = 2,
};

class CDFloatInterpolator : public NSObject {
public:
    using NSObject::init;
    bool init(int type, float startVal, float endVal);
    // The curve's value for progress t; the end value for any t not below 1; 0 for an unknown curve.
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float v) { _start = v; }
    float end() const { return _end; }
    void setEnd(float v) { _end = v; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int t) { _interpolationType = t; }

private:
    float _start = 0.0f;
    float _end = 0.0f;
    int _interpolationType = kCDCurveLinear;
};

class CDPropertyModifier : public NSObject {
public:
    using NSObject::init;
    // Retains the target.
    bool init(NSObject* theTarget, int type, float startVal, float endVal);

    // Below 1: the curve's value; otherwise the end value, then the target is stopped when asked.
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float v);
    float endValue() const { return _endValue; }
    void setEndValue(float v);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool b) { _stopTargetWhenComplete = b; }
    NSObject* target() const { return _target; }
    CDFloatInterpolator* interpolator() const { return _interpolator; }

    virtual void _setTargetProperty(float newVal) { (void)newVal; }
    virtual float _getTargetProperty() const { return 0.0f; }
    virtual void _stopTarget() {}
    virtual const std::type_info& _allowableType() const { return typeid(NSObject); }

protected:
    Ref<CDFloatInterpolator> _interpolator;
    float _startValue = 0.0f;
    float _endValue = 0.0f;
    Ref<NSObject> _target;
    bool _stopTargetWhenComplete = false;
};

// Gain of a CDSoundSource; stopping stops the source.
class CDSoundSourceFader : public CDPropertyModifier {
public:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() const override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

// Pan of a CDSoundSource.
class CDSoundSourcePanner : public CDPropertyModifier {
public:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() const override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

// Pitch of a CDSoundSource.
class CDSoundSourcePitchBender : public CDPropertyModifier {
public:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() const override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

// Master gain of a CDSoundEngine; stopping stops every sound.
class CDSoundEngineFader : public CDPropertyModifier {
public:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() const override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

// Volume of a CDLongAudioSource; stopping pauses it.
class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() const override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};
