// The cannon-transform overlay: the short animation "bianshenpao.json" that turns the gun into the fire
// cannon, with the gun's ball and the next ball (frames "%d_0.png" of their colours) in place of its
// layers "#1_0.png_2" and "#1_0.png_0". A transparent pop-up: it swallows every touch while it stands.
//
//   DpxlLayer* d = DpxlLayer::layerWithBulletColor(ready, next);
//   controller->addChild(d, 99);   // centred on the shooter, turned with the gun
//   … remove it after d->delayTime() seconds (the animation's end point)
#pragma once

#include <cstdint>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"

class DpxlLayer : public TopLayer {
public:
    static DpxlLayer* layerWithBulletColor(int32_t bulletColor, int32_t readyColor);
    bool initWithBulletColor(int32_t bulletColor, int32_t readyColor);
    // Seconds the transform takes: the animation's end point (0 for a missing file).
    float delayTime() const { return delayTime_; }
    int32_t bulletColor() const { return bulletColor_; }
    int32_t readyColor() const { return readyColor_; }
    AeAnimation* animation() const { return animation_; }

private:
    int32_t bulletColor_ = 0;
    int32_t readyColor_ = 0;
    float delayTime_ = 0;
    Ref<AeAnimation> animation_;
};
