// One floor of the house: a menu item showing the floor locked (0), ready to open (1) or open (2).
//
//   HouseCell* cell = HouseCell::cellWithState(0, 3);   // floor 3, locked; price 200
//   cell->setDelegate(house);
//   cell->changeToPrepareAfter(0.4f);                    // later: saved as ready, padlock falls off
//
// A tap on a locked floor shows the locked-floor notice; on a ready floor the offer to open it for its
// price; on an open floor nothing. Paying applies the gold and the floor's state together and writes the
// save once. The cell is the pop-ups' opener (`par`); its delegate (the house) hosts them.
#pragma once

#include <cstdint>
#include <string>

#include "app/LevelCounts.h"
#include "ui/PopLayerParent.h"
#include "menus/CCMenuItem.h"
#include "support/CCArray.h"

class CCSprite;

// What a floor asks of the house it stands in.
class HouseCellDelegate {
public:
    virtual ~HouseCellDelegate() = default;
    virtual void lockMenu() = 0;
    virtual void unlockMenu() = 0;
    virtual void showPrepareHelp(int32_t floor) = 0;
    virtual void hidePrepareHelp(int32_t floor) = 0;
    // A point of the house content.
    virtual void addOpenSmoke(CGPoint at) = 0;
    virtual void updateGoldLabel() = 0;
    // Shows a floor's pop-up over the house.
    virtual void addCellPopup(CCNode* popup) = 0;
    // The not-enough-gold question's OK: on to the gold shop.
    virtual void toGoldShopFromCell() = 0;
};

class HouseCell : public CCMenuItemSprite, public PopLayerParent {
public:
    // One floor per classic pack: floor i opens once world i is unlocked ("housestate_%d" of i), and shows
    // "%df-ho.jpg" of i + 2 when open.
    static constexpr int kFloors = kClassicPackCount;
    static constexpr float kCellScale = 1.02f;
    static constexpr float kLockScale = 1.01f;
    static constexpr float kPrepareHelpDelay = 1.6f;
    // Opening: the finished picture after 2 s, the menus back 2 s later.
    static constexpr float kOpenPictureDelay = 2.0f, kOpenUnlockDelay = 2.0f;
    // Pop-ups over the house.
    static constexpr int kPopupZ = 1000;

    static HouseCell* cellWithState(int32_t state, int32_t level) {
        return obelCreate<HouseCell>([&](HouseCell* c) { return c->initWithState(state, level); });
    }
    static int32_t priceOfFloor(int32_t level) { return 50 * level + 50; }
    // "1f-ho.png" for 1, "%df-ho.jpg" of n otherwise (an image of "image.ar").
    static std::string cellImageName(int32_t n);
    static CCSprite* cellImage(int32_t n);

    bool initWithState(int32_t state, int32_t level);
    void cellTouch();
    // 1 from 0: ready; 2 from 1: open. Anything else changes nothing.
    void changeState(int32_t state);
    // After `seconds`: floor saved as ready (state 1), then changeState(1).
    void changeToPrepareAfter(float seconds);

    void confirm(NSObject* popup) override;
    void cancel(NSObject* popup) override;

    int32_t state() const { return state_; }
    int32_t level() const { return level_; }
    int32_t price() const { return price_; }
    HouseCellDelegate* delegate() const { return delegate_; }
    void setDelegate(HouseCellDelegate* delegate) { delegate_ = delegate; }
    // The queued locked-to-ready animation of the picture's parts (empty once run).
    CCArray* prepareActionBundles() const { return prepareActionBundles_; }
    // Parts of the picture, for the screen's tests.
    CCSprite* padlock() const { return padlock_; }
    CCSprite* fix() const { return fix_; }

private:
    CCSprite* buildNormalImage(int32_t state);

    int32_t state_ = 0;
    int32_t level_ = 0;
    int32_t price_ = 50;
    HouseCellDelegate* delegate_ = nullptr;  // not owned
    Ref<CCArray> prepareActionBundles_;
    CCSprite* padlock_ = nullptr;  // children of the normal image
    CCSprite* fix_ = nullptr;
};
