// The house's vertical strip: the library's physics scroll layer, registered at priority -128 (not
// swallowing) so the floors' menu on the strip and the strip itself both hear a touch.
//
//   HouseScrolLayer* strip = KXCUIScrollLayer::node<HouseScrolLayer>();
//   strip->setDirection(2);
//   strip->setContentLayer(house);
#pragma once

#include "KXControls/KXCUIScrollLayer.h"

class HouseScrolLayer : public KXCUIScrollLayer {
public:
    static constexpr int kTouchPriority = -128;

    void registerWithTouchDispatcher() override;
    // The library's frame step, unchanged.
    void onFrameUpdate(float dt) override;
};
