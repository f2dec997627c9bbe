// The prop bar at the lower left of the level screen: the bomb (kind 0), the single-point gun (1) and the
// ball eater (2), each with a badge of how many the player owns. A press takes one prop from the save and
// posts "notification_Use_Prop" with the kind; with none left it pauses the level and opens the prop-pack
// pop-up instead. Props open one by one with the player's progress on the world map (read once, when the
// bar is made). While a prop or the fire cannon is in use the bar is locked under dark frames; the level
// controller's "notification_Use_Prop_Over" and the charge bar's "notification_Erupt_End" open it again.
// On a level whose guide introduces a prop (guide types 5, 7, 9) the bar points at that prop's button,
// disables the others and stops play until the prop is used.
//
//   DaojuLayer* bar = DaojuLayer::layerWithPack(pack, level);
//   scoreBar->addChild(bar, 1);      // the score bar (child of the level scene's content layer) holds it
//
// Tags: badges 1, 2, 3 and count labels 4, 5, 6 by kind; a disabled button's frame 50 on its image.
#pragma once

#include <array>
#include <cstdint>

#include "flow/WorldLayerBuyPropLayer.h"
#include "nodes/CCLayer.h"

class BubbleMenuItem;
class CCMenu;
class CCSprite;
class GameLayer;
class GuideTopLayer;

// The score bar the prop bar stands in: the level controller it pauses while a prop is aimed or bought and
// resumes after (nil when the bar stands on no level).
class DaojuLayerParent {
public:
    virtual GameLayer* gameLayer() const = 0;

protected:
    ~DaojuLayerParent() = default;
};

class DaojuLayer : public CCLayer, public WorldLayerBuyPropLayerParent {
public:
    enum : int32_t { kKindBomb = 0, kKindGun = 1, kKindEater = 2, kKindCount = 3 };
    static constexpr int32_t kTagBadgeFirst = 1, kTagCountFirst = 4, kTagDisabledFrame = 50;
    static constexpr int kZMask = 3;
    static constexpr int kZBuyPopup = 3;
    static constexpr float kGuidePauseDelay = 0.5f;
    static constexpr const char* kUseProp = "notification_Use_Prop";
    static constexpr const char* kUsePropOver = "notification_Use_Prop_Over";
    static constexpr const char* kEruptStart = "notification_Erupt_Start";
    static constexpr const char* kEruptEnd = "notification_Erupt_End";
    static constexpr const char* kIapSuccess = "notification_iap_success";
    static constexpr const char* kMaskImage = "hei_kuang.png";
    static constexpr const char* kClosedImage = "wjs1_kuang.png";
    static constexpr const char* kEmptyBadge = "hongj1_sfdjl.png";
    static constexpr const char* kStockBadge = "lvquan1_sfdjl.png";
    static constexpr const char* kCountFont = "daojushu_stdjl.fnt";

    static DaojuLayer* layerWithPack(int32_t pack, int32_t level) {
        return obelCreate<DaojuLayer>([&](DaojuLayer* l) { return l->initDaojulan(pack, level); });
    }
    // Whether a kind is open at a world-map frontier w: none up to 3, the bomb from 4, the gun from 12,
    // the eater from 28.
    static bool isUnlockPropAt(int32_t worldnum, int32_t kind);
    // The guide type that points at a kind's button (5, 7, 9), and back (−1 for none).
    static int32_t guideTypeOfKind(int32_t kind);
    static int32_t kindOfGuideType(int32_t guideType);

    // Reads the frontier, builds the buttons, draws the badges, starts the prop guide when due and hears
    // the prop, eruption and purchase notices.
    bool initDaojulan(int32_t pack, int32_t level);
    ~DaojuLayer() override;

    void initInterface();
    void displayBadges();
    bool isUnlockProp(int32_t kind) const { return isUnlockPropAt(worldnum_, kind); }
    // Takes one prop of the kind from the save (which saves); false when none was left.
    bool getOneProp(int32_t kind);
    // Pauses the level, marks it as showing the pop-up and opens the prop-pack pop-up of the kind at z 3.
    void buyProp(int32_t kind);
    // A press on an open button.
    void pressProp(int32_t kind);
    void setMenuTouchNotEnabled();
    void setMenuTouchEnabled();
    void addPropFromNoti(NSObject* notification);
    void initGuideWithPack(int32_t pack, int32_t level);
    void setOtherMenuItemEnable(bool enable);
    void setMenuItemEnable(bool enable, BubbleMenuItem* item);
    void resumeGameLayerWithPropType(int32_t kind);

    // Notification forms of the lock switches.
    void lockFromNoti(NSObject*) { setMenuTouchNotEnabled(); }
    void unlockFromNoti(NSObject*) { setMenuTouchEnabled(); }

    BubbleMenuItem* itemOfKind(int32_t kind) const;
    CCMenu* menu() const { return menu_; }
    GuideTopLayer* guidelayer() const { return guidelayer_; }
    int32_t guideType() const { return guideType_; }
    bool isGuide() const { return isGuide_; }
    int32_t worldnum() const { return worldnum_; }
    bool isLocked() const { return timerMask_[0] != nullptr; }
    bool isShowBuyProp() const { return isShowBuyProp_; }
    void setIsShowBuyProp(bool b) { isShowBuyProp_ = b; }
    // The prop-pack pop-up closed: the level it paused resumes and is no longer marked as showing it.
    void didCloseBuyProp() override;

private:
    // The level controller of the score bar the bar is in (none off a level's score bar).
    GameLayer* gameLayer() const;
    void removeGuideLayer();

    std::array<CCSprite*, kKindCount> timerMask_{};  // children while locked
    CCMenu* menu_ = nullptr;                           // a child
    GuideTopLayer* guidelayer_ = nullptr;              // a child while a guide shows
    int32_t guideType_ = 0;
    bool isGuide_ = false;
    int32_t worldnum_ = 0;
    BubbleMenuItem* itemZD_ = nullptr;  // in the menu
    BubbleMenuItem* itemJG_ = nullptr;
    BubbleMenuItem* itemCD_ = nullptr;
    bool isShowBuyProp_ = false;
};
