/*
 * Sets up the platform's store channel for the game and turns its answers into notifications.
 * initiosjbJorv has to run first: it supplies the page presenter, the configuration and the
 * listener, and then registers. From then on the listener looks up a name by the event's number
 * and posts it with the result wrapped in an object. The login and page calls only pass a request
 * on and return nothing, so callers learn the outcome by observing the notifications.
 */
#include "meta/zozedJorvBridge.h"

#include "meta/StoreUnavailablePanel.h"
#include "platform/Environment.h"
#include "support/NSNotificationCenter.h"

namespace {
// The values the game shipped with; deployments set their own.
constexpr const char* kDefaultStoreAppKey = "Pq7hRnGa2LmWsKd9VbTy3JcXf6NuHe4Z";
constexpr const char* kDefaultStorePlatformKey = "q3fmwpa8nhk2vzr5tgc9xuj4dlbe6oys";
}  // namespace

zozedJorvResult* zozedJorvResult::resultWith(const platform::StoreResult& result) {
    zozedJorvResult* r = obelCreate<zozedJorvResult>();
    if (r) r->_result = result;
    return r;
}

const std::array<const char*, platform::kStoreEventCount>& zozedJorvBridge::notificationNames() {
    // An entry's position is the event's numeric value, so a new event needs its name at the
    // matching place: value 4 gives "obel_store_payment_succeeded". With fewer names than
    // kStoreEventCount this still compiles, and the last entries are null.
    static const std::array<const char*, platform::kStoreEventCount> names = {
        "obel_store_init_succeeded",   "obel_store_init_failed",         "obel_store_login_succeeded",
        "obel_store_login_failed",     "obel_store_payment_succeeded",   "obel_store_payment_failed",
        "obel_store_logout_succeeded", "obel_store_page_closed",         "obel_store_left_game_help",
        "obel_store_left_settings",    "obel_store_user_portrait_changed", "obel_store_user_info_changed",
        "obel_store_user_improved_account", "obel_store_keyboard_needs_dismiss",
    };
    return names;
}

const char* zozedJorvBridge::notificationName(platform::StoreEvent event) {
    return notificationNames()[static_cast<std::size_t>(event)];
}

std::string zozedJorvBridge::appKey() { return platform::envOr("OBEL_STORE_APP_KEY", kDefaultStoreAppKey); }
std::string zozedJorvBridge::platformKey() {
    return platform::envOr("OBEL_STORE_PLATFORM_KEY", kDefaultStorePlatformKey);
}

platform::StoreConfiguration zozedJorvBridge::configuration() {
    platform::StoreConfiguration c;
    c.appId = kAppId;
    c.appKey = appKey();
    c.platformAppId = kPlatformAppId;
    c.platformKey = platformKey();
    c.appName = kAppName;
    c.clearAutoLoginAfterLogout = false;
    c.channelId = kChannelId;
    c.orientations = kOrientations;
    return c;
}

void zozedJorvBridge::initiosjbJorv() {
    platform::StandinStoreChannel::setLoginPagePresenter([](std::function<void()> closed) {
        StoreUnavailablePanel::show(std::move(closed));
    });
    platform::StoreChannel& channel = platform::storeChannel();
    channel.configure(configuration());
    // The listener goes in before registerApp, so an answer that arrives during registration is
    // posted too.
    channel.setListener([](platform::StoreEvent event, const platform::StoreResult& result) {
        NSNotificationCenter::defaultCenter()->postNotificationName(notificationName(event),
                                                                    zozedJorvResult::resultWith(result));
    });
    channel.registerApp();
}

void zozedJorvBridge::login() { platform::storeChannel().login(); }
void zozedJorvBridge::showCenter() { platform::storeChannel().showUserCenter(); }
void zozedJorvBridge::showForum() { platform::storeChannel().showForum(); }
