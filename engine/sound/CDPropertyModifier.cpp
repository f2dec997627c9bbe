/*
 * Moves one audio property along a curve as a caller feeds in progress from 0 to 1.
 * CDPropertyModifier::modify() asks its interpolator for the value and passes it to the virtual
 * setter, where each subclass casts the target to its own kind and writes one property. Start and
 * end are held both in the modifier and in the interpolator. init() must run before modify() and
 * the value setters, because it creates the interpolator.
 */
#include "sound/CDPropertyModifier.h"

#include <cmath>

#include "sound/CDAudioManager.h"
#include "sound/CDSoundEngine.h"

// ---------------------------------------------------------------------------------------------------------
// CDFloatInterpolator

bool CDFloatInterpolator::init(int type, float startVal, float endVal) {
    _start = startVal;
    _end = endVal;
    _interpolationType = type;
    return true;
}

float CDFloatInterpolator::interpolate(float t) const {
    // The negated test also sends a NaN progress to the end value.
    if (!(t < 1.0f)) return _end;
    switch (_interpolationType) {
        case kCDCurveLinear:
            return _start + (_end - _start) * t;
        case kCDCurveSmoothStep: {
            float tt = t * t;
            // Eases in and out: t = 0.25 gives 0.0625 * 2.5 = 0.15625 of the way, and t = 0.5
            // gives exactly half.
            double factor = tt * (3.0 - 2.0 * t);
            return static_cast<float>(_start + (_end - _start) * factor);
        }
        case kCDCurveExponential:
            if (_end > _start) {
                // At t = 0 the formula below gives 2^-10 - 0.001, slightly below zero, so the
                // start value is returned directly. At t = 0.5 a rise from 0 to 1 has reached only
                // about 0.030.
                if (t == 0.0f) return _start;
                return static_cast<float>(_start + (powf(2.0f, 10.0f * (t - 1.0f)) - 0.001) * (_end - _start));
            }
            // A fall drops quickly at first: from 1 to 0, t = 0.5 already gives about 0.031. Equal
            // start and end values come here too and give that value.
            return _start + (_end - _start) * (1.0f - powf(2.0f, -10.0f * t));
        default:
            return 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------------------
// CDPropertyModifier

bool CDPropertyModifier::init(NSObject* theTarget, int type, float startVal, float endVal) {
    _target = theTarget;
    _startValue = startVal;
    _endValue = endVal;
    auto* interp = new CDFloatInterpolator();
    interp->init(type, startVal, endVal);
    _interpolator = Ref<CDFloatInterpolator>::adopt(interp);
    // init() clears this flag, so setStopTargetWhenComplete() has to be called after it.
    _stopTargetWhenComplete = false;
    return true;
}

void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
    } else {
        // The stored end value is set exactly, before any stop, whatever the curve had reached.
        _setTargetProperty(_endValue);
        if (_stopTargetWhenComplete) _stopTarget();
    }
}

void CDPropertyModifier::setStartValue(float v) {
    _startValue = v;
    _interpolator->setStart(v);
}

// Both copies must change together: modify() reads the interpolator's below 1 and this one from 1
// on.
void CDPropertyModifier::setEndValue(float v) {
    _endValue = v;
    _interpolator->setEnd(v);
}

int CDPropertyModifier::interpolationType() const { return _interpolator->interpolationType(); }
void CDPropertyModifier::setInterpolationType(int type) { _interpolator->setInterpolationType(type); }

// ---------------------------------------------------------------------------------------------------------
// The five properties

namespace {
// Null for a missing target or one of another kind, which turns the setters and stops below into
// no-ops and makes the getters answer 0.
template <class T>
T* as(const Ref<NSObject>& target) {
    return dynamic_cast<T*>(target.get());
}
}  // namespace

void CDSoundSourceFader::_setTargetProperty(float v) {
    if (auto* s = as<CDSoundSource>(_target)) s->setGain(v);
}
float CDSoundSourceFader::_getTargetProperty() const {
    auto* s = as<CDSoundSource>(_target);
    return s ? s->gain() : 0.0f;
}
void CDSoundSourceFader::_stopTarget() {
    if (auto* s = as<CDSoundSource>(_target)) s->stop();
}
const std::type_info& CDSoundSourceFader::_allowableType() const { return typeid(CDSoundSource); }

void CDSoundSourcePanner::_setTargetProperty(float v) {
    if (auto* s = as<CDSoundSource>(_target)) s->setPan(v);
}
float CDSoundSourcePanner::_getTargetProperty() const {
    auto* s = as<CDSoundSource>(_target);
    return s ? s->pan() : 0.0f;
}
void CDSoundSourcePanner::_stopTarget() {
    if (auto* s = as<CDSoundSource>(_target)) s->stop();
}
const std::type_info& CDSoundSourcePanner::_allowableType() const { return typeid(CDSoundSource); }

void CDSoundSourcePitchBender::_setTargetProperty(float v) {
    if (auto* s = as<CDSoundSource>(_target)) s->setPitch(v);
}
float CDSoundSourcePitchBender::_getTargetProperty() const {
    auto* s = as<CDSoundSource>(_target);
    return s ? s->pitch() : 0.0f;
}
void CDSoundSourcePitchBender::_stopTarget() {
    if (auto* s = as<CDSoundSource>(_target)) s->stop();
}
const std::type_info& CDSoundSourcePitchBender::_allowableType() const { return typeid(CDSoundSource); }

void CDSoundEngineFader::_setTargetProperty(float v) {
    if (auto* e = as<CDSoundEngine>(_target)) e->setMasterGain(v);
}
float CDSoundEngineFader::_getTargetProperty() const {
    auto* e = as<CDSoundEngine>(_target);
    return e ? e->masterGain() : 0.0f;
}
void CDSoundEngineFader::_stopTarget() {
    if (auto* e = as<CDSoundEngine>(_target)) e->stopAllSounds();
}
const std::type_info& CDSoundEngineFader::_allowableType() const { return typeid(CDSoundEngine); }

void CDLongAudioSourceFader::_setTargetProperty(float v) {
    if (auto* s = as<CDLongAudioSource>(_target)) s->setVolume(v);
}
float CDLongAudioSourceFader::_getTargetProperty() const {
    auto* s = as<CDLongAudioSource>(_target);
    return s ? s->volume() : 0.0f;
}
void CDLongAudioSourceFader::_stopTarget() {
    if (auto* s = as<CDLongAudioSource>(_target)) s->pause();
}
const std::type_info& CDLongAudioSourceFader::_allowableType() const { return typeid(CDLongAudioSource); }
