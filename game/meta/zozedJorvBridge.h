// The game's side of the store channel (platform/StoreChannel.h): its start-up configuration, its own
// pages, and the channel's answers turned into notifications of the default centre, one name per kind
// (the result object of a payment answer is a zozedJorvResult).
//
//   zozedJorvBridge::initiosjbJorv();   // configure and register; answers are posted from now on
//   zozedJorvBridge::showCenter();      // the channel's user-centre page
//
// The application key and the platform key are settings, OBEL_STORE_APP_KEY and OBEL_STORE_PLATFORM_KEY,
// whose defaults are the values the game has always shipped with; neither is ever logged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/StoreChannel.h"
#include "support/NSObject.h"

// What a payment notification carries: the service's code (absent when it sent none) and, as its object,
// the order serial.
class zozedJorvResult : public NSObject {
public:
    static zozedJorvResult* resultWith(const platform::StoreResult& result);

    bool hasCode() const { return _result.code.has_value(); }
    int64_t code() const { return _result.code.value_or(0); }
    const std::string& object() const { return _result.object; }

private:
    platform::StoreResult _result;
};

class zozedJorvBridge {
public:
    static constexpr const char* kAppId = "95032";
    static constexpr const char* kPlatformAppId = "0931";
    static constexpr const char* kAppName = "quillaby";
    static constexpr const char* kChannelId = "3";
    static constexpr int kOrientations = 6;  // portrait and upside-down portrait

    // The notification names, in the order of platform::StoreEvent.
    static const std::array<const char*, platform::kStoreEventCount>& notificationNames();
    static const char* notificationName(platform::StoreEvent event);

    static std::string appKey();
    static std::string platformKey();
    static platform::StoreConfiguration configuration();

    // Configures and registers the game with the channel, has its answers posted as notifications, and
    // gives the stand-in its "not available" page.
    static void initiosjbJorv();
    static void login();
    static void showCenter();
    static void showForum();
    static void openUrl(const std::string&) {}
};
