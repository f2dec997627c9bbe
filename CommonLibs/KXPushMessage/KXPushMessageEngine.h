// Messages the game server pushes into the game: at each activation `update` asks the server's
// push-message interface for the current message, waits the delay the reply names (on the overlay's
// clock) and shows it in an alert with one button per entry; a button with an address opens it.
//
//   KXPushMessageEngine::sharedInstance()->update();   // returns at once
//
// The request goes to the game server's address setting + "/ios/pushmessage/api.php" with the query values
// URL-encoded; with no address set or no device UUID nothing is asked. The reply is outside data, read by
// `parseReply`: a property list (XML or binary) whose root is a dictionary; "title" and "message" must be
// text when present, button entries that are no dictionary or have no text title are skipped, texts are
// cut to 4,096 bytes and at most 8 buttons are kept, the delay is clamped to 0 … 24 hours (negative or NaN:
// at once). A reply without buttons gets one close button. Only http and https addresses are opened,
// through the platform's opener.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KXUtility/KXRemoteData.h"
#include "overlay/UIAlertView.h"
#include "support/NSObject.h"

// A message read from a reply: the alert's attachment.
class KXPushMessage : public NSObject {
public:
    struct Button {
        std::string title;
        std::optional<std::string> url;
    };
    double delay = 0;
    std::optional<std::string> title;
    std::optional<std::string> message;
    std::vector<Button> buttons;
};

class KXPushMessageEngine : public NSObject, public KXRemoteDataDelegate, public UIAlertViewDelegate {
public:
    static KXPushMessageEngine* sharedInstance();
    static void purgeSharedInstance();
    ~KXPushMessageEngine() override;

    // The request address, none when the game server's address or the device UUID is missing.
    static std::optional<std::string> requestAddress();
    // Asks the server for the present message. The scheduler's per-frame update(float) stays reachable
    // beside it (the engine is never scheduled, so that one does nothing).
    using NSObject::update;
    void update();

    // KXRemoteDataDelegate.
    bool respondsToDidLoadData() const override { return true; }
    bool respondsToDidFailLoadWithError() const override { return true; }
    void remote(KXRemoteData* remote, NSData* didLoadData) override;
    void remote(KXRemoteData* remote, NSError* didFailLoadWithError) override;

    // Parses and schedules the message.
    void show(NSData* data);
    // Shows the message in an alert.
    void didFireTimer(KXPushMessage* message);
    // UIAlertViewDelegate.
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    // The reply's message (autoreleased), or nil with the reason (logged at level 2 by `show`).
    static KXPushMessage* parseReply(const uint8_t* bytes, std::size_t length, std::string* reason = nullptr);

    static constexpr double kMaxDelay = 24 * 3600;
    static constexpr std::size_t kMaxText = 4096;
    static constexpr std::size_t kMaxButtons = 8;
    static constexpr const char* kCloseButtonTitle = "OK";

private:
    // The loads in flight, held until their answer: an engine that goes first (the program quits while the
    // server is slow) tells them to forget it and lets go of them, and the worker frees each when it ends.
    std::vector<Ref<KXRemoteData>> _loaders;
    void forget(KXRemoteData* remote);
};
