// A title of the title screens drawn into a render texture: a wipe uncovers it from the left, a light
// sweeps across it, then its back light breathes between opacity 150 and 255. Every position is in pixels
// (sizes are multiplied by the content scale factor). No screen creates it.
//
//   Title* t = obelCreate<Title>();  screen->addChild(t);
//
// Blend functions: the mask replaces what is under it (one, zero); the title picture keeps only what the
// mask covers (destination alpha, zero); the light adds itself where the title is (destination alpha, one).
#pragma once

#include <cstdint>

#include "effects/CCRenderTexture.h"

class CCSprite;

class Title : public CCRenderTexture {
public:
    static constexpr float kWipeSpeed = 800.875f;      // pixels a second
    static constexpr float kSweepSpeed = 711.8908f;    // pixels a second
    static constexpr uint8_t kBreathLow = 150, kBreathHigh = 255;
    static constexpr float kBackDrop = 5.16f, kTitleRise = 18.49f;
    static constexpr float kSweepAngle = 30;

    bool init() override;
    ~Title() override;
    void update(float dt) override;

    int32_t step() const { return step_; }
    int32_t blinkAdd() const { return blinkAdd_; }
    // The picture's size in pixels (the back light's).
    float pixelsWide() const { return w_; }
    float pixelsHigh() const { return h_; }
    CCSprite* mask() const { return mask_; }
    CCSprite* highLight() const { return highLight_; }
    CCSprite* bghighlight() const { return bghighlight_; }

private:
    void redraw(std::initializer_list<CCSprite*> sprites);

    CCSprite* bg_ = nullptr;  // the six sprites are held by the title
    CCSprite* bghighlight_ = nullptr;
    CCSprite* label_ = nullptr;
    CCSprite* mask_ = nullptr;
    CCSprite* highLight_ = nullptr;
    CCSprite* mixSprite_ = nullptr;
    int32_t step_ = 0;
    int32_t blinkAdd_ = 0;
    float w_ = 0, h_ = 0;
};
