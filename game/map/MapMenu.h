// The menu of the world map's dots: it tells a tap on a dot from a drag of the map. A handler of whole
// touch sets at -128 (so it hears every event before the map's SliderLayer at 0); while a dot is pressed
// `isPass` is NO and the slider holds still. Leaving the dot, or a second finger, ends the press for good:
// coming back onto the dot does not press it again and lifting the finger activates nothing, while the
// slider pans (or pinches) from then on.
//
//   MapMenu* dots = MapMenu::node();
//   dots->addChild(dotItem);                 // opened dots are items; locked dots plain sprites (never hit)
//   slider->contentLayer()->addChild(dots);  slider->setCanTouchMenu(dots);
//
// "The event's touches" are all fingers down (MapTouches), since each event carries one pointer.
#pragma once

#include "ui/BubbleMenu.h"
#include "map/MapTouches.h"

class MapMenu : public BubbleMenu {
public:
    template <class T = MapMenu>
    static T* node() { return obelCreate<T>(); }

    bool init() override;
    // A standard handler at -128 (kTouchPriority).
    void registerWithTouchDispatcher() override;

    // The item under the touch (visible, enabled, its active area in its own space), the highest z order
    // winning and the earlier item a tie; nil when none.
    CCMenuItem* itemForTouch(UITouch* touch) { return BubbleMenu::itemForTouch(touch); }
    // NO while exactly one finger is down. Otherwise the press ends (the item unselected and forgotten, the
    // state waiting, `isPass` YES) and the answer is YES.
    bool isBreak(UIEvent* event);

    void ccTouchesBegan(NSSet* touches, UIEvent* event) override;
    void ccTouchesMoved(NSSet* touches, UIEvent* event) override;
    void ccTouchesEnded(NSSet* touches, UIEvent* event) override;
    void ccTouchesCancelled(NSSet* touches, UIEvent* event) override;
    // A press that is still on when the menu leaves the stage ends without activating, and the slider is
    // free again.
    void onExit() override;

    // YES when no dot is being pressed, so the map may move.
    bool isPass() const { return isPass_; }
    // The fingers down as the menu counts them.
    std::size_t fingerCount() const { return fingers_.count(); }

private:
    void endPress();

    bool isPass_ = true;
    MapTouches fingers_;
};
