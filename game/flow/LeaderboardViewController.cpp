/*
 * Keeps the view on show in one retaining slot and routes its Done answer to the end screen.
 * present fills the slot, and done leaves emptying it to the delegate, or calls dismiss itself
 * when the delegate is gone.
 */
#include "flow/LeaderboardViewController.h"

#include "flow/GameWinFailLayer.h"

namespace {
Ref<LeaderboardViewController>& presentedSlot() {
    static Ref<LeaderboardViewController> slot;
    return slot;
}
}  // namespace

LeaderboardViewController* LeaderboardViewController::controllerWithCategory(const std::string& category,
                                                                             GameWinFailLayer* delegate) {
    return obelCreate<LeaderboardViewController>(
        [&](LeaderboardViewController* v) { return v->initWithCategory(category, delegate); });
}

bool LeaderboardViewController::initWithCategory(const std::string& category, GameWinFailLayer* delegate) {
    category_ = category;
    delegate_ = delegate;
    return true;
}

void LeaderboardViewController::present() { presentedSlot() = this; }

// The comparison protects a newer view: dismissing one already replaced leaves the slot alone.
// Emptying the slot may release the last reference, so nothing follows it.
void LeaderboardViewController::dismiss() {
    if (presentedSlot().get() == this) presentedSlot() = nullptr;
}

void LeaderboardViewController::done() {
    // Kept alive through the answer: the delegate dismisses it.
    Ref<LeaderboardViewController> self(this);
    if (GameWinFailLayer* d = delegate_.get())
        d->leaderboardViewControllerDidFinish(this);
    else
        dismiss();
}

LeaderboardViewController* LeaderboardViewController::presented() { return presentedSlot().get(); }
