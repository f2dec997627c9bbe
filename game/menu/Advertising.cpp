/*
 * Holds one shared set of advertising callbacks and forwards the menu screens' requests to it.
 */
#include "menu/Advertising.h"

#include <utility>

namespace {
MenuAdvertising& menuAdvertisingHooks() {
    // Built on first use, so hooks can be set even during static initialisation.
    static MenuAdvertising hooks;
    return hooks;
}
}  // namespace

void setMenuAdvertising(MenuAdvertising hooks) { menuAdvertisingHooks() = std::move(hooks); }

void menuShowFullscreenAd() {
    if (const auto& f = menuAdvertisingHooks().showFullscreenAd) f();
}

void menuEnableBannerAd() {
    if (const auto& f = menuAdvertisingHooks().enableBannerAd) f();
}
