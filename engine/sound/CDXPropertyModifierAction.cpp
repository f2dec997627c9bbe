/*
 * Fades a level over time through a modifier, and gives up once something else changes that level.
 * The fade helpers wrap a target in a fader that starts from its current level, then hand it to an
 * action run by the shared action manager. Starting the action records the property, and each
 * update checks that record before it modifies and records again.
 */
#include "sound/CDXPropertyModifierAction.h"

#include "actions/CCActionManager.h"
#include "sound/CDAudioManager.h"
#include "sound/CDSoundEngine.h"

bool CDXPropertyModifierAction::initWithDuration(float t, CDPropertyModifier* modifier) {
    if (!CCActionInterval::initWithDuration(t)) return false;
    _modifier = modifier;
    return true;
}

void CDXPropertyModifierAction::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    _lastSetValue = _modifier ? _modifier->_getTargetProperty() : 0.0f;
}

// The copy shares this action's modifier; its recorded value is set only when it starts.
CDXPropertyModifierAction* CDXPropertyModifierAction::copy() const {
    CDXPropertyModifierAction* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _modifier);
    return c;
}

void CDXPropertyModifierAction::update(float t) {
    if (!_modifier) return;
    // Exact comparison works because the record is read back from the target, not computed, so
    // rounding there is no false alarm. If the last step left 0.6 and a caller sets 0.9, the fade
    // ends and 0.9 stays.
    if (_modifier->_getTargetProperty() != _lastSetValue) {
        // Something else changed the property since our last step: give up the fade.
        if (CCActionManager* m = CCActionManager::sharedManager()) m->removeAction(this);
        return;
    }
    _modifier->modify(t);
    _lastSetValue = _modifier->_getTargetProperty();
}

namespace {
template <class Fader>
void startFade(NSObject* target, float from, float t, float endVal, int curve, bool shouldStop) {
    CCActionManager* manager = CCActionManager::sharedManager();
    if (!target || !manager) return;
    auto* fader = new Fader();
    fader->init(target, curve, from, endVal);
    fader->setStopTargetWhenComplete(shouldStop);
    CDXPropertyModifierAction* action = CDXPropertyModifierAction::actionWithDuration(t, fader);
    fader->release();  // the action keeps it
    manager->addAction(action, target, false);
}
}  // namespace

void CDXPropertyModifierAction::fadeSoundEffects(float t, float endVal, int curve, bool shouldStop) {
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    // Fades the master gain, so one fade covers the engine's sounds together.
    if (engine) startFade<CDSoundEngineFader>(engine, engine->masterGain(), t, endVal, curve, shouldStop);
}

void CDXPropertyModifierAction::fadeSoundEffect(float t, float endVal, int curve, bool shouldStop,
                                                CDSoundSource* effect) {
    if (effect) startFade<CDSoundSourceFader>(effect, effect->gain(), t, endVal, curve, shouldStop);
}

void CDXPropertyModifierAction::fadeBackgroundMusic(float t, float endVal, int curve, bool shouldStop) {
    CDLongAudioSource* music = CDAudioManager::sharedManager()->audioSourceForChannel(0);
    if (music) startFade<CDLongAudioSourceFader>(music, music->volume(), t, endVal, curve, shouldStop);
}
