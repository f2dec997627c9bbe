// An interval action that counts a number label from `start` to `end`, ticking "winfaillabelCounter.mp3"
// through the sound manager when it starts and whenever the shown number changes (at most once a frame).
//
//   label->runAction(LabelCountingAction::actionWithDuration(1.f, 0, 12345));      // "0" … "12,345"
//   auto* x = LabelCountingAction::actionWithDuration(0.5f, 0, 3, false);          // silent
//   x->setIsAddX();                                                                // "x0" … "x3"
//
// The value is (int)(float)(start + addon × t) in single precision, so counts beyond 2^24 may stop a few
// units short of `end`. The target is a label (anything with setString); another target only counts.
#pragma once

#include <string>

#include "actions/CCActionInterval.h"

class LabelCountingAction : public CCActionInterval {
public:
    CC_ACTION_CLASS(LabelCountingAction)
    static constexpr const char* kTickSound = "winfaillabelCounter.mp3";

    static LabelCountingAction* actionWithDuration(float duration, int start, int end);
    static LabelCountingAction* actionWithDuration(float duration, int start, int end, bool playSound);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, int start, int end);

    LabelCountingAction* copy() const override;
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

    // Shows "x%d" instead of the number with thousands separators.
    void setIsAddX() { isAddX_ = true; }
    // The text for `current`.
    std::string getString() const;

    int start() const { return start_; }
    int end() const { return end_; }
    int addon() const { return addon_; }
    int current() const { return current_; }
    bool isPlaySound() const { return isPlaySound_; }
    void setIsPlaySound(bool play) { isPlaySound_ = play; }

private:
    void tick();

    int start_ = 0;
    int end_ = 0;
    int addon_ = 0;
    int current_ = 0;
    bool isPlaySound_ = true;
    bool isAddX_ = false;
};
