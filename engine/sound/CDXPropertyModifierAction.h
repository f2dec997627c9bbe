// Sound fades as interval actions: the director's action manager steps a property modifier once a
// frame, with the audio object itself as the action's target.
//
// Usage:
//   CDXPropertyModifierAction::fadeBackgroundMusic(2.0f, 0.0f, kCDCurveLinear, true);  // fade out, pause
//   CDXPropertyModifierAction::fadeSoundEffects(0.5f, 1.0f, kCDCurveSmoothStep, false);
//   CDXPropertyModifierAction::fadeSoundEffect(1.0f, 0.0f, kCDCurveExponential, true, source);
//
// A fade abandons itself (removing itself from the action manager, changing nothing) at the first step
// after something else changed its property. Fades pause with the director.
#pragma once

#include "actions/CCActionInterval.h"
#include "sound/CDPropertyModifier.h"

class CDSoundSource;

class CDXPropertyModifierAction : public CCActionInterval {
public:
    CC_ACTION_CLASS(CDXPropertyModifierAction)

    template <class T = CDXPropertyModifierAction>
    static T* actionWithDuration(float t, CDPropertyModifier* modifier) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(t, modifier); });
    }
    using CCActionInterval::initWithDuration;
    // Keeps the modifier (releasing one held before).
    bool initWithDuration(float t, CDPropertyModifier* modifier);

    void startWithTarget(NSObject* target) override;
    // The same duration and the same modifier object (shared).
    CDXPropertyModifierAction* copy() const override;
    void update(float t) override;

    CDPropertyModifier* modifier() const { return _modifier; }
    float lastSetValue() const { return _lastSetValue; }

    // The master gain of the shared audio manager's sound engine, from its current value.
    static void fadeSoundEffects(float t, float endVal, int curve, bool shouldStop);
    // The gain of one effect source, from its current value.
    static void fadeSoundEffect(float t, float endVal, int curve, bool shouldStop, CDSoundSource* effect);
    // The volume of the background music (channel 0), from its current value.
    static void fadeBackgroundMusic(float t, float endVal, int curve, bool shouldStop);

protected:
    Ref<CDPropertyModifier> _modifier;
    float _lastSetValue = 0.0f;
};
