/*
 * Counts a number over time and writes it to a label. Starting fixes the difference and resets the
 * count, each update derives the value afresh from the elapsed fraction, so rounding does not
 * build up, and a tick sounds when the whole number differs from the last one.
 */
#include "ui/LabelCountingAction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Helper.h"
#include "app/SoundManager.h"
#include "labels/CCLabelProtocol.h"

LabelCountingAction* LabelCountingAction::actionWithDuration(float duration, int start, int end) {
    return obelCreate<LabelCountingAction>([&](LabelCountingAction* a) { return a->initWithDuration(duration, start, end); });
}

LabelCountingAction* LabelCountingAction::actionWithDuration(float duration, int start, int end, bool playSound) {
    LabelCountingAction* a = actionWithDuration(duration, start, end);
    // Set after the initialiser, which turns the sound on; copy restores both flags after it for
    // the same reason.
    if (a) a->isPlaySound_ = playSound;
    return a;
}

bool LabelCountingAction::initWithDuration(float duration, int start, int end) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    start_ = start;
    end_ = end;
    current_ = start;
    isPlaySound_ = true;
    isAddX_ = false;
    return true;
}

LabelCountingAction* LabelCountingAction::copy() const {
    LabelCountingAction* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, start_, end_);
    c->isPlaySound_ = isPlaySound_;
    c->isAddX_ = isAddX_;
    return c;
}

void LabelCountingAction::tick() {
    if (isPlaySound_) SoundManager::singleton()->effect(kTickSound);
}

void LabelCountingAction::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // The difference of two ints can leave the int range; it is kept at its edge.
    addon_ = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(end_) - start_, INT32_MIN, INT32_MAX));
    // Resetting here lets the same action run again from its start value. The label's text is
    // first written by update, not here.
    current_ = start_;
    tick();
}

void LabelCountingAction::update(float t) {
    const int before = current_;
    // Counting from 10 to 0, addon is -10, so t = 0.25 gives 7.5, and the cast cuts it to 7.
    const float value = static_cast<float>(start_) + static_cast<float>(addon_) * t;
    // 2^31 as a float is outside int: the float is kept within range before the truncating cast.
    current_ = std::isfinite(value) ? static_cast<int>(std::clamp(value, -2147483648.f, 2147483520.f)) : end_;
    if (auto* label = dynamic_cast<CCLabelProtocol*>(target())) label->setString(getString());
    if (current_ != before) tick();
}

std::string LabelCountingAction::getString() const {
    if (isAddX_) {
        char buf[16];
        // The longest text, "x-2147483648", takes 12 characters and the terminator, which fits the
        // 16 bytes.
        std::snprintf(buf, sizeof buf, "x%d", current_);
        return buf;
    }
    return Helper::singleton()->stringWithComma(current_);
}
