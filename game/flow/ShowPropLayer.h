// The start-prop display: over a dark veil (black, alpha 150), the start props the player chose for this
// level fly in as the animation "gmdj_show.json" ("-iphone5" twin on a tall screen). The chosen props fill
// its slots in their order (add exist time, cannon charge, slow balls, big bomb, only up, more of one
// colour): one prop takes slot 1, two props slots 2 and 3, three props slots 1, 2 and 3. Each slot shows the
// prop's picture in place of "#kajm_djxz_zqpp<slot>.png" and a glow in place of "#tilizhi_guang<slot>.png".
// The level scene waits `waitTime` seconds (the animation's length, 0 when nothing was shown) before it
// goes on, then removes the display.
//
//   ShowPropLayer* show = ShowPropLayer::node();   // reads MorvantSettingEngine's gamePropInfo
//   scene->addChild(show);  delay = show->waitTime();
#pragma once

#include <cstdint>

#include "anim/AeAnimation.h"
#include "nodes/CCLayer.h"
#include "support/NSArray.h"

class CCSprite;

class ShowPropLayer : public CCLayerColor {
public:
    static constexpr uint8_t kVeilAlpha = 150;
    static constexpr int kPropCount = 6;

    static ShowPropLayer* node() { return obelCreate<ShowPropLayer>(); }
    bool init() override;
    void initInterface();

    // The picture of prop 1 to 6 (an archive sprite); any other index gives a sprite without an image.
    static CCSprite* getSpriteWithIndex(int index);
    // The slot the first chosen prop takes: 2 when exactly two are chosen, else 1.
    static int firstSlotForCount(int selectCount) { return selectCount == 2 ? 2 : 1; }

    float waitTime() const { return waitTime_; }
    int32_t selectCount() const { return selectCount_; }
    // The animation as played (its nodes by holder name: getSpriteWithFilename).
    AeAnimation* animation() const { return animation_; }

private:
    Ref<NSArray> propArray_;  // six boolean numbers
    int32_t selectCount_ = 0;
    float waitTime_ = 0;
    Ref<AeAnimation> animation_;
};
