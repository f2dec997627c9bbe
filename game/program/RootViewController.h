// The game's view controller class: portrait only, no status bar, and the advertising hooks that screens
// call through the application delegate's `viewController`; this build shows no advertising, so every
// hook does nothing.
#pragma once

#include <cstdint>

#include "overlay/UIWindow.h"

class RootViewController : public UIViewController {
public:
    bool prefersStatusBarHidden() const override { return true; }
    // Portrait (1) and portrait upside down (2).
    bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const override;
    void willRotateToInterfaceOrientation(int32_t orientation, double duration) override {
        (void)orientation, (void)duration;
    }

    // Advertising hooks: nothing in this build.
    virtual void addADView() {}
    virtual void enableBannerAd() {}
    virtual void disableBannerAd() {}
    virtual void showFullscreenAd() {}
    virtual void closeFullscreenAd() {}
};
