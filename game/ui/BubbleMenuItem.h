// The game's buttons.
//
// BubbleMenuItem: a sprite item whose normal image shrinks by `rate` (0.08 when 0) while pressed and
// moves by half the shrink, so it stays centred, and that tells a delegate of each press and release.
// Made with the sprite item constructors, usually without a selected image:
//   BubbleMenuItem* ok = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(okSprite, nullptr, block);
//
// BubbleMenuItemRect: an invisible item with a settable touch size, hit by the game's menus over
// `rect()` (its position and anchor point with that size, in the menu's space):
//   auto* hot = BubbleMenuItemRect::itemWithBlock<BubbleMenuItemRect>(block);
//   hot->setSize(CGSizeMake(120, 60)); hot->setPosition(ccp(100, 40));
#pragma once

#include <string>
#include <vector>

#include "menus/CCMenuItem.h"

class BubbleMenuItem;

class BubbleMenuItemDelegate {
public:
    virtual ~BubbleMenuItemDelegate() = default;
    // Both optional.
    virtual void bubbleMenuItemSelect(BubbleMenuItem* item) { (void)item; }
    virtual void bubbleMenuItemUnselect(BubbleMenuItem* item) { (void)item; }
};

class BubbleMenuItem : public CCMenuItemSprite {
public:
    static constexpr float kDefaultRate = 0.08f;

    // The pressed look, then the sprite item's own selection.
    void selected() override;
    // The pressed look undone, then the sprite item's own unselection.
    void unselected() override;

    BubbleMenuItemDelegate* delegate() const { return delegate_; }
    void setDelegate(BubbleMenuItemDelegate* delegate) { delegate_ = delegate; }
    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }
    // The animation layer the button stands in for ("#ksjm-ks.png"; empty for a button made by hand), set by
    // AeAnimation::setMenuItemWithFileName: the play harness's bot knows some buttons by it.
    const std::string& holderName() const { return holderName_; }
    void setHolderName(const std::string& name) { holderName_ = name; }

private:
    // One scaled node as the press left it, so the release can give back the exact former values.
    struct Pressed {
        const CCNode* node;
        float scaleX, scaleY;          // before the press
        float pressedX, pressedY;      // after it
    };
    float effectiveRate();
    void restoreScale(CCNode* node, float factor);

    BubbleMenuItemDelegate* delegate_ = nullptr;
    float rate_ = 0;
    std::string holderName_;
    // What the last press changed; the release restores a value only when nothing else changed it since,
    // and otherwise divides it back.
    std::vector<Pressed> pressed_;
    CGPoint positionBefore_ = CGPointZero, positionPressed_ = CGPointZero;
    bool hasPressed_ = false;
};

class BubbleMenuItemRect : public CCMenuItem {
public:
    void setSize(CGSize size) { touchSize_ = size; }
    CGSize touchSize() const { return touchSize_; }
    // (x − w·ax, y − h·ay, w, h) from the position, anchor point and touch size, in the parent's space.
    CGRect rect() override;

private:
    CGSize touchSize_ = CGSizeZero;
};
