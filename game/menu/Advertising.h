// The advertising hooks of the menu screens. The program hands in its view controller's hooks (which show
// nothing in this build); the screens call these. Without hooks the calls do nothing.
//
//   setMenuAdvertising({[vc] { vc->showFullscreenAd(); }, [vc] { vc->enableBannerAd(); }});
//   menuShowFullscreenAd();
#pragma once

#include <functional>

struct MenuAdvertising {
    std::function<void()> showFullscreenAd;
    std::function<void()> enableBannerAd;
};

void setMenuAdvertising(MenuAdvertising hooks);
void menuShowFullscreenAd();
void menuEnableBannerAd();
