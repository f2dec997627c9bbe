// The survival leaderboard's view as an end screen presents it when Game Center is available and its
// player signed in: one view at a time, presented (modally, over the game) by the application's root view
// controller, showing a leaderboard category. Its Done answer tells the screen that presented it
// (`leaderboardViewControllerDidFinish:`), which then dismisses it. The desktop's Game Center is
// unavailable, so only tests (with a fake Game Center backend) present one.
//
//   LeaderboardViewController* v = LeaderboardViewController::controllerWithCategory(board, screen);
//   v->present();                                  // LeaderboardViewController::presented() == v
//   LeaderboardViewController::presented()->done(); // the screen hears it and dismisses the view
#pragma once

#include <string>

#include "support/NSObject.h"

class GameWinFailLayer;

class LeaderboardViewController : public NSObject {
public:
    // The delegate is held weakly: a screen gone before the answer hears nothing.
    static LeaderboardViewController* controllerWithCategory(const std::string& category, GameWinFailLayer* delegate);
    bool initWithCategory(const std::string& category, GameWinFailLayer* delegate);

    const std::string& category() const { return category_; }
    GameWinFailLayer* leaderboardDelegate() const { return delegate_.get(); }

    // Presented by the root view controller (retained until dismissed); another presented view goes first.
    void present();
    // Taken off the screen (nothing when it is not the presented one).
    void dismiss();
    // The view's Done button: the delegate is told.
    void done();
    // The view shown now, or nil.
    static LeaderboardViewController* presented();

private:
    std::string category_;
    WeakRef<GameWinFailLayer> delegate_;
};
