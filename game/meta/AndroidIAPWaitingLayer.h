// The veil the store front shows while a payment runs: the turning "ddh.png" in the middle, the
// "paytimeout_tip" text, and a close button in the top-right corner that takes the layer away (the
// payment goes on; its answer still completes it). Payments of the sandbox channel carry a visible
// "sandbox" mark, so a demonstration is never mistaken for a real purchase.
//
//   AndroidIAPWaitingLayer* w = AndroidIAPWaitingLayer::node<AndroidIAPWaitingLayer>();
//   w->setSandboxMark(true);
//   CCDirector::sharedDirector()->runningScene()->addChild(w);
#pragma once

#include "ui/TopLayer.h"

class CCMenuItem;
class CCSprite;

class AndroidIAPWaitingLayer : public TopLayer {
public:
    static constexpr int kSandboxMarkTag = 7301;
    static constexpr const char* kSpinnerPicture = "ddh.png";
    static constexpr const char* kClosePicture = "x_locksur-m.png";
    static constexpr const char* kTipKey = "paytimeout_tip";

    bool init() override;

    void setSandboxMark(bool shown);
    bool hasSandboxMark() const;
    CCSprite* spinner() const { return _spinner; }
    CCMenuItem* closeButton() const { return _close; }
    // The close button's action: removes the layer with clean-up.
    void closePressed();

private:
    CCSprite* _spinner = nullptr;  // children
    CCMenuItem* _close = nullptr;
};
