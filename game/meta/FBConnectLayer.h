// The connecting spinner: the picture "ddh.png" turning a full turn a second at the layer's origin while
// the social network's login runs. It gives up 45 s after it starts: the spinner goes and
// "notification_connect_timeout" is posted once (no object). The layer itself stays until its opener
// removes it (the opener positions it).
//
//   FBConnectLayer* wait = FBConnectLayer::node<FBConnectLayer>();
//   screen->addChild(wait, 0, 99);
//
// The time counts on the scheduler's clock from the first frame the layer runs.
#pragma once

#include "nodes/CCLayer.h"

class CCSprite;

class FBConnectLayer : public CCLayer {
public:
    static constexpr const char* kNotificationConnectTimeout = "notification_connect_timeout";
    static constexpr float kTimeOutSeconds = 45;
    static constexpr float kTurnSeconds = 1;

    // The spinner, then the wait that ends in didFailed.
    bool init() override;
    // The spinner, turning for ever.
    void initInterface();
    // Removes the spinner and posts the time-out.
    void didFailed();

    CCSprite* loadCircle() const { return loadCircle_; }

private:
    CCSprite* loadCircle_ = nullptr;  // a child while it turns
};
