// The leaderboard's strip: the library's inertial scroll layer, registered so that the buttons on the
// strip and the strip itself both see a touch. It is a targeted handler at priority -128 that does not
// swallow: a touch it claims still reaches the handlers after it (the give-a-life buttons' menus).
//
//   MyKXCScrollLayer* strip = MyKXCScrollLayer::node<MyKXCScrollLayer>();
//   strip->setDirection(1);
//   strip->setContentSize(board->contentSize());
//   strip->setContentLayer(row);
#pragma once

#include "KXControls/KXCScrollLayer.h"

class MyKXCScrollLayer : public KXCScrollLayer {
public:
    static constexpr int kTouchPriority = -128;

    void registerWithTouchDispatcher() override;
};
