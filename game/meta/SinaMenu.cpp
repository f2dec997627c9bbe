/*
 * Places a button by screen index and opens a web page through a redirect address when the
 * button's action runs. The initialiser only builds and places the button; the address is put
 * together at each press, so a service address set later still counts. The action and its helpers
 * are static and use no menu state.
 */
#include "meta/SinaMenu.h"

#include "KXUtility/NSString+KXCategories.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "app/SoundManager.h"
#include "platform/HTTP.h"
#include "platform/SystemLog.h"
#include "platform/URLOpener.h"

CGPoint SinaMenu::positionOfIndex(int index) {
    constexpr float y = 31.75f;
    // On a tall screen index 3 gives (71.75, 75.75) instead of (71.75, 31.75), while index 5 skips
    // the shift.
    switch (index) {
        case 0: return iphone5Point(29.75f, y);
        case 1:
        case 3:
        case 7: return iphone5Point(71.75f, y);
        case 2:
        case 4: return iphone5Point(241.75f, y);
        case 5: return ccp(71.75f, y);  // the house keeps it low on both heights
        case 6: return iphone5Point(80.25f, y);
        case 8: return iphone5Point(200.0f, y);
        default: return ccp(0, 0);
    }
}

std::string SinaMenu::redirectAddress() {
    // The page address is itself a query value, so it is escaped to keep its own reserved
    // characters out of the outer address.
    return platform::addressUnder(platform::httpSettings().makerServiceBase,
                                  std::string(kRedirectPath) + NSString_KXURLEncodingDecoding::URLEncodedString(kPageAddress));
}

bool SinaMenu::openPage() {
    SoundManager::singleton()->menuClick2();
    const std::string address = redirectAddress();
    if (address.empty()) {
        platform::systemLog("micro-blog page: no maker service address (OBEL_MAKER_SERVICE); nothing opened");
        return false;
    }
    return platform::openURL(address);
}

bool SinaMenu::initWithPosition(int index) {
    if (!BubbleMenu::init()) return false;
    // The action captures nothing, so it holds no pointer to the menu.
    BubbleMenuItem* button = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile(kButtonPicture), nullptr, [](NSObject*) { openPage(); });
    if (button) button->setPosition(positionOfIndex(index));
    builtButton_ = button;  // watched, not held: the menu never shows it
    return true;
}

BubbleMenuItem* SinaMenu::builtButton() const { return static_cast<BubbleMenuItem*>(builtButton_.get()); }
