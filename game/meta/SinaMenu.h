// The micro-blog link menu that many screens carry: a one-button menu whose button would open the game's
// micro-blog page in the browser through the maker's redirect service. The menu builds and places that
// button but never makes it a child, so on every screen that adds a SinaMenu nothing shows and nothing
// can be pressed; the screens still add the menu and move it in their entrance and exit animations.
//
//   addChild(SinaMenu::menuWithPosition(3));   // the fail screen's index
//
// Button positions by index (points; on a tall screen 44 higher, except index 5):
//   0 (29.75, 31.75)   1, 3, 5, 7 (71.75, 31.75)   2, 4 (241.75, 31.75)   6 (80.25, 31.75)   8 (200, 31.75)
//   any other index (0, 0).
// The button ("sina.png" of image.ar) plays the second button sound and opens
// <OBEL_MAKER_SERVICE>/ad/redir.php?urlid=6&url=<the page address, percent-escaped> through the URL opener
// (http and https only); without a maker service address nothing is opened.
#pragma once

#include <string>

#include "ui/BubbleMenu.h"

class BubbleMenuItem;

class SinaMenu : public BubbleMenu {
public:
    static constexpr const char* kButtonPicture = "sina.png";
    static constexpr const char* kRedirectPath = "/ad/redir.php?urlid=6&url=";
    // The game's page on the micro-blog.
    static constexpr const char* kPageAddress = "https://weibo.com/quillabyobel";

    static SinaMenu* menuWithPosition(int index) {
        return obelCreate<SinaMenu>([&](SinaMenu* m) { return m->initWithPosition(index); });
    }

    // The menu's own initialiser, then the button (built, placed, not added).
    bool initWithPosition(int index);
    // Empty, as the button's action opens the page by itself.
    void gotoSina() {}

    // The button's position for a screen's index on the current window.
    static CGPoint positionOfIndex(int index);
    // The redirect address of the game's page, or "" when no maker service address is set.
    static std::string redirectAddress();
    // The button's action: the second button sound, then the page in the browser. Answers whether the
    // address was handed on.
    static bool openPage();

    // The button the initialiser built, while it still exists: nothing holds it, so it goes with the
    // autorelease pool that it was made in.
    BubbleMenuItem* builtButton() const;

private:
    WeakRef<NSObject> builtButton_;
};
