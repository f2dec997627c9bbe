// The library's physics scroll layer listening at priority -128 without swallowing, so the buttons on it
// and the layer itself both hear a touch the layer also follows: the house's vertical strip of floors and
// the gift-request list.
//
//   NonSwallowingScrollLayer* strip = KXCUIScrollLayer::node<NonSwallowingScrollLayer>();
//   strip->setDirection(2);   // vertical
//   strip->setContentLayer(house);
#pragma once

#include "KXControls/KXCUIScrollLayer.h"

class NonSwallowingScrollLayer : public KXCUIScrollLayer {
public:
    static constexpr int kTouchPriority = -128;

    // Targeted at kTouchPriority, not swallowing.
    void registerWithTouchDispatcher() override;
};
