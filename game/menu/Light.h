// A light of the title screens that blinks at random: while `canBlink` is on it waits `delay` seconds, then
// flickers for 15 to 30 frames at random opacities up to 127, comes back to 127, draws its next wait
// uniformly from 3 to 9 s and, one time in two, plays "light1.mp3" (a big light) or "light2.mp3". The first
// blink starts on the first frame with `canBlink` on. No screen creates it.
//
//   Light* l = obelCreate<Light>();  l->setCanBlink(true);  title->addChild(l);
#pragma once

#include <cstdint>

#include "sprites/CCSprite.h"

class Light : public CCSprite {
public:
    static constexpr int32_t kMinFlicker = 15, kMaxFlicker = 30;
    static constexpr float kMinWait = 3, kMaxWait = 9;
    static constexpr uint8_t kRestOpacity = 127;
    static constexpr const char* kBigSound = "light1.mp3";
    static constexpr const char* kSmallSound = "light2.mp3";

    bool init() override;
    // One frame of the blinking.
    void updateBlink(float dt);

    bool canBlink() const { return canBlink_; }
    void setCanBlink(bool on) { canBlink_ = on; }
    bool bigLight() const { return bigLight_; }
    void setBigLight(bool on) { bigLight_ = on; }
    bool inBlink() const { return inBlink_; }
    float timer() const { return timer_; }
    float delay() const { return delay_; }
    int32_t smallTimer() const { return smallTimer_; }
    int32_t smallDelay() const { return smallDelay_; }

private:
    static int32_t randomFlicker();

    float timer_ = 0, delay_ = 0;
    int32_t smallTimer_ = 0, smallDelay_ = 0;
    bool canBlink_ = false, inBlink_ = false, bigLight_ = false;
};
