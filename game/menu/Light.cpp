/*
 * Runs a two-state blink, one step a frame: a wait that adds up seconds, then a flicker that
 * counts frames.
 */
#include "menu/Light.h"

#include "app/SoundManager.h"
#include "support/ccRandom.h"

int32_t Light::randomFlicker() { return kMinFlicker + static_cast<int32_t>(ccRandom() % (kMaxFlicker - kMinFlicker + 1)); }

bool Light::init() {
    if (!CCSprite::init()) return false;
    schedule(schedule_selector(Light::updateBlink));
    canBlink_ = inBlink_ = bigLight_ = false;
    smallDelay_ = randomFlicker();
    timer_ = delay_ = 0;
    return true;
}

void Light::updateBlink(float dt) {
    // Switching off in mid-flicker freezes the opacity and both counters; switching on again
    // carries on from there.
    if (!canBlink_) return;
    if (!inBlink_) {
        timer_ += dt;
        if (timer_ >= delay_) {
            inBlink_ = true;
            smallTimer_ = 0;
            smallDelay_ = randomFlicker();
        }
        return;
    }
    ++smallTimer_;
    setOpacity(static_cast<uint8_t>(ccRandom() % (kRestOpacity + 1)));
    if (smallTimer_ < smallDelay_) return;
    setOpacity(kRestOpacity);
    // A draw of 500000 gives 3 + 6 × 0.5 = 6 s.
    delay_ = kMinWait + (kMaxWait - kMinWait) * static_cast<float>(ccRandom() % 1000000) / 1000000.0f;
    timer_ = 0;
    inBlink_ = false;
    if (ccRandom() % 2 == 0) SoundManager::singleton()->effect(bigLight_ ? kBigSound : kSmallSound);
}
