// The countdown of a time-limit level: a dial with the minutes and seconds left, a warning animation in the
// last 5 seconds, and the answer that the time is up, which ends the level.
//
//   TimeLayer* t = TimeLayer::layerWithPack(pack, level);     // on mode-2 levels, z 100 on the controller
//   int32_t over = t->updateRemainSecondAndReturnIsOver(dt, score);   // each frame of play
//   // 0: time remains (or not a time-limit level); 1: up with the one-star score reached; 2: up below it
//   t->addRemainSecond();                                      // an extra-time ball: +3 s
//
// The dial animation "xianshi.json" carries a radial progress timer in place of its layer "biaopan_h.png"
// and the label (font "shijia_xsms.fnt") in place of "#shijianweizhi". A total of 0 (or a level missing
// from the definitions) ends at the first frame that takes the time below 0; the dial then shows 0 %.
#pragma once

#include <cstdint>
#include <string>

#include "anim/AeAnimation.h"
#include "effects/CCProgressTimer.h"
#include "labels/CCLabelBMFont.h"
#include "nodes/CCLayer.h"

class TimeLayer : public CCLayer {
public:
    static constexpr int32_t kTimeLimitMode = 2;
    static constexpr float kWarningSeconds = 5.0f;
    static constexpr float kExtraSeconds = 3.0f;
    static constexpr int kTagTimeOverEmitter = 8765;
    // The warning's animation: a red veil over the screen's edges, flashing.
    static constexpr const char* kWarningFile = "danger-1x-t.json";
    static constexpr const char* kWarningVeil = "danger_kuang.png";
    // The warning's z on the level's content layer: the score bar's, added after it, so drawn over it (and
    // under the pause menu and the end screens that come later or higher).
    static constexpr int kWarningZ = 1;

    static TimeLayer* layerWithPack(int32_t pack, int32_t level);
    bool initTimeWithPack(int32_t pack, int32_t level);

    // Counts dt off the time left and redraws; 0 while time remains or outside the time-limit mode, else
    // 1 (score at or above the level's one-star score) or 2 (below it).
    int32_t updateRemainSecondAndReturnIsOver(float dt, int32_t score);
    // +3 s; the time left may pass the total.
    void addRemainSecond();
    // Redraws the label ("m:ss", "0:00" at t ≤ 0) and the dial (t ÷ total; 0 % without a total).
    void setTimeLabel();
    // "0%d" below 10, else "%d".
    static std::string changeStringIfGreaterThan10(int32_t seconds);
    // The label's text for t seconds left.
    static std::string timeText(float seconds);
    // The end test and the warning: see updateRemainSecondAndReturnIsOver.
    int32_t playEffAndReturnIsOver(int32_t score);
    // Pauses the music and plays kWarningFile (its "-iphone5" twin on a 568-point window, whose veil is
    // stretched to that height) over the whole screen: on the countdown's grandparent (the level's content
    // layer) at kWarningZ, above the score bar, or on the countdown when it has no grandparent. The flag
    // clears after the animation's end point, so the warning repeats while less than 5 s remain. Nothing
    // here resumes the music.
    void playTimeIsOverAction();
    // Where the warning's layer goes (see playTimeIsOverAction).
    CCNode* warningHost();
    // The last warning's layer while it is on screen (nullptr before the first).
    CCNode* warningVeil() const { return warningVeil_ && warningVeil_->parent() ? warningVeil_.get() : nullptr; }
    // Takes a warning that flashes on the content layer away with the countdown.
    void onExit() override;
    // Ends the emitter tagged 8765 of the layer, if any.
    void stopTimeOverAction();

    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }
    int32_t mode() const { return mode_; }
    float totalSecond() const { return totalSecond_; }
    float remainSecond() const { return reMainSecond_; }
    void setRemainSecond(float s) { reMainSecond_ = s; }
    bool isPlayTimeOverEff() const { return isPlayTimeOverEff_; }
    // How many warnings have started since the countdown began.
    int32_t warningsPlayed() const { return warningsPlayed_; }
    // The label's current text (also when the font could not be read).
    const std::string& timeString() const { return timeString_; }
    // The dial's current percentage.
    float dialPercentage() const { return dialPercentage_; }
    CCProgressTimer* downTimeSprite() const { return downTimeSprite_; }
    CCLabelBMFont* timeLabel() const { return timeLabel_; }
    AeAnimation* dialAnimation() const { return animation_; }

private:
    int32_t pack_ = 0, level_ = 0;
    int32_t mode_ = 0;
    float totalSecond_ = 0;
    float reMainSecond_ = 0;
    Ref<CCProgressTimer> downTimeSprite_;
    Ref<CCLabelBMFont> timeLabel_;
    bool isPlayTimeOverEff_ = false;
    Ref<AeAnimation> animation_;
    Ref<CCNode> warningVeil_;
    std::string timeString_;
    float dialPercentage_ = 0;
    int32_t warningsPlayed_ = 0;
};
