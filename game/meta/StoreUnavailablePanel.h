// The stand-in store channel's login "page": a small panel on the overlay saying that the store is not
// available on this platform. It is modal while it shows; a touch anywhere closes it (its cross in the
// corner is where a player looks for that), and the closing is told to whoever showed it.
//
//   StoreUnavailablePanel::show([] { /* the page closed */ });
//   StoreUnavailablePanel::showing();   // the panel on the overlay, or nil
#pragma once

#include <functional>
#include <string>

#include "overlay/UIView.h"

class StoreUnavailablePanel : public UIView {
public:
    static constexpr const char* kMessage = "The store is not available on this platform.";
    static constexpr float kWidth = 240, kHeight = 110;

    // Shows a panel (one at a time: while one shows, another show only replaces its closing function).
    static StoreUnavailablePanel* show(std::function<void()> closed);
    static StoreUnavailablePanel* showing();

    bool isModal() const override { return true; }
    bool touchBegan(const CGPoint&) override { return true; }
    void touchEnded(const CGPoint&) override { close(); }
    void touchCancelled() override {}

    const std::string& message() const;
    // Takes the panel away and tells the closing function once.
    void close();

private:
    bool build();

    std::function<void()> _closed;
    UILabel* _label = nullptr;  // a subview
};
