// The gift-request list's scroll layer: the library's physics scroll layer listening at priority -128
// without swallowing, so that the list's own buttons and the list itself hear a touch the scroll layer
// also follows.
//
//   MyScrollLayer* list = MyScrollLayer::node<MyScrollLayer>();
//   list->setDirection(2);   // vertical
#pragma once

#include "KXControls/KXCUIScrollLayer.h"

class MyScrollLayer : public KXCUIScrollLayer {
public:
    static constexpr int kTouchPriority = -128;

    // Targeted at -128, not swallowing.
    void registerWithTouchDispatcher() override;
};
