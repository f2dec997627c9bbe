// The street hub: a title and three big signs (dress-up shop, VIP bonus, house) that slide in from the
// right, a back button, a gold-shop button, the micro-blog menu and, until the dress-up shop was visited
// once, a hint pointing at the dress-up sign.
//
//   scene->addChild(StreetMainLayer::node());   // the parent is the StreetScene the buttons call back
//
// The menu takes no touches for the first kMenuLockTime, so the signs cannot be pressed while they slide
// in, and none again from the moment a button starts the exit: a sign tapped during another sign's exit
// does nothing. A pressed button plays the exit, and kSwitchDelay later the scene switches.
// Positions are on the 320-point-wide layout; on a 568-point window every row stands 44 points higher and
// the title 88.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"
#include "support/ccTypes.h"

class CCMenu;
class CCMenuItem;
class CCSprite;
class SinaMenu;

// The scene hosting the street's hub: the ways its signs and buttons lead.
class StreetMainLayerParent {
public:
    virtual void back() = 0;
    virtual void toVip() = 0;
    virtual void toClothes() = 0;
    virtual void toHouse() = 0;
    virtual void toIpaFrom(int32_t kind) = 0;

protected:
    ~StreetMainLayerParent() = default;
};

class StreetMainLayer : public CCLayer {
public:
    enum : int32_t { kTagTitle = 1156, kTagClothes = 1157, kTagVip = 1158, kTagHouse = 1159, kTagHint = 1160 };
    static constexpr float kMenuLockTime = 1.0f;
    static constexpr float kSwitchDelay = 0.6f;
    static constexpr float kSlideTime = 0.7f, kSlidePeriod = 0.9f;
    static constexpr float kOutTime = 0.3f;
    static constexpr float kHintMove = 4.0f, kHintMoveTime = 0.5f, kHintDelay = 0.6f, kHintFadeTime = 0.6f;
    static constexpr float kHintOutTime = 0.2f;
    static constexpr float kTallRise = 44.0f;
    static constexpr const char* kSignSound = "streetSub.mp3";
    // The sign delays: dress-up, VIP, house.
    static constexpr float kSignDelay[3] = {0.1f, 0.2f, 0.3f};

    template <class T = StreetMainLayer>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    // A sign pressed (the item carries the sign's tag): the exit, the sign sound, and after kSwitchDelay the
    // scene's toClothes (clearing the first-visit flag first), toVip or toHouse. Another tag gets the exit
    // and the sound only.
    void buttonCallBack(CCMenuItem* item);
    void backCallBack();
    void goldShopCallBack();
    // The exit: the title back up, the signs back out, the hint faded, the menu off.
    void outAnimation();

    CCMenu* menu() const { return menu_; }
    SinaMenu* sinaMenu() const { return sinaMenu_; }
    CCNode* title() const { return getChildByTag(kTagTitle); }
    CCMenuItem* backItem() const { return back_; }
    CCMenuItem* goldItem() const { return gold_; }
    CCMenuItem* clothesSign() const { return signs_[0]; }
    CCMenuItem* vipSign() const { return signs_[1]; }
    CCMenuItem* houseSign() const { return signs_[2]; }
    CCSprite* hint() const { return hint_; }
    bool leaving() const { return leaving_; }

    // The layout (window points) by window height.
    static CGPoint titleTarget(bool tall) { return ccp(77.75f, tall ? 408.75f : 320.75f); }
    static CGPoint signTarget(int sign, bool tall);
    static CGPoint backPosition(bool tall) { return ccp(289.5f, 33.5f + (tall ? kTallRise : 0)); }
    static CGPoint goldPosition(bool tall) { return ccp(34.25f, 33.5f + (tall ? kTallRise : 0)); }
    static CGPoint hintPosition(bool tall) { return ccp(113.75f, 230.25f + (tall ? kTallRise : 0)); }

private:
    CCMenuItem* makeSign(const char* picture, const char* words, CGPoint wordsAt, const char* thing, CGPoint thingAt,
                         int32_t tag);
    StreetMainLayerParent* street() const;
    // After kSwitchDelay, `step` on the scene (while this layer is still its child).
    void later(void (*step)(StreetMainLayerParent*));

    CCMenu* menu_ = nullptr;
    SinaMenu* sinaMenu_ = nullptr;
    CCMenuItem* back_ = nullptr;
    CCMenuItem* gold_ = nullptr;
    CCMenuItem* signs_[3] = {};
    CGPoint signStarts_[3] = {};
    CCSprite* hint_ = nullptr;
    bool leaving_ = false;
};
