// The street's dress-up shop: the big girl on the left, floating; a panel on the right with six part tabs
// and, for the shown tab, a sideways-scrolling block of clothes icons; a price tag and a gold plate between
// them. Tapping an icon tries the part on. An owned part is worn at once (saved); a part not owned shows its
// price, and a second tap asks to buy it for gold (without enough gold the not-enough-gold question leads to
// the gold shop). A share button renders the dressed girl onto a picture and opens the share preview.
//
//   ClothesLayer* shop = ClothesLayer::layerWithGateItem(-1);   // from the street hub
//   street->addChild(shop);                                    // street: a ClothesLayerParent
//
// Opened with a gate item (the key part a level needs), the shop opens the tab holding that part, points a
// hint at its icon and tries it on. It hands control back to its parent (`ClothesLayerParent`) with
// `toMainLayerFromCloth` (back) or `toIpaFrom(1)` (gold shop), 0.3 s after its exit moves begin.
//
// Icons within a tab stand in ascending part id, the first half (rounded up) in the upper row. A purchase
// changes the gold, the worn set and the owned list in memory and writes the save once.
//
// Layout (points; tall screens in brackets or the *Tall constants): girl at (100.75, 150 [194]); panel frame
// "kuangzi--clo.png" at (160.5, 343.75 [387.75]); price tag at (243.5, 214 [258]); gold plate at
// (243, 144.75 [188.75]); icon strips at (40, 282 [326]), 240 × 100; tabs at y 398 [442].
#pragma once

#include <cstdint>
#include <string>

#include "KXControls/KXCUIScrollLayer.h"
#include "ui/PopLayerParent.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"

class BubbleMenu;
class CCArray;
class CCLabelBMFont;
class CCMenu;
class CCMenuItemSprite;
class CCSprite;
class Girl;
class GirlPartInfo;

// What the shop asks of the scene that hosts it (the street scene).
class ClothesLayerParent {
public:
    virtual ~ClothesLayerParent() = default;
    // The back button: leave the shop.
    virtual void toMainLayerFromCloth() = 0;
    // The gold shop, opened from `kind` (1: the dress-up shop).
    virtual void toIpaFrom(int32_t kind) = 0;
};

// The icon strip of one tab: a horizontal scroll layer holding that tab's icon menu.
class ClothesScrolLayer : public KXCUIScrollLayer {
public:
    template <class T = ClothesScrolLayer>
    static T* node() { return obelCreate<T>(); }
    void onFrameUpdate(float dt) override;
};

class ClothesLayer : public CCLayer, public KXCUIScrollLayerDelegate, public PopLayerParent {
public:
    // Children by tag.
    static constexpr int kTagPanel = 159;
    static constexpr int kTagStripBase = 160;  // + part type
    static constexpr int kTagGirl = 161;
    static constexpr int kTagPriceTag = 162;
    static constexpr int kTagGoldPlate = 163;
    static constexpr int kTagShadow = 164;
    static constexpr int kTagParticle = 165;
    // Overlays on an icon's picture.
    static constexpr int kTagHighlight = 15987;
    static constexpr int kTagCheck = 15988;
    static constexpr int kTagShadowOverlay = 15989;
    static constexpr int kTagBuyHint = 15990;
    // Z of the purchase question, the not-enough-gold question, the share preview and the gate hint.
    static constexpr int kZConfirm = 1001;
    static constexpr int kZBuyGold = 1002;
    static constexpr int kZShare = 1000;
    static constexpr int kZGateHint = 1000;

    static constexpr int kTabs = 6;
    static constexpr float kTabY = 398.0f;
    static constexpr float kTabX[kTabs] = {62.75f, 103.75f, 137.25f, 174.25f, 215.75f, 255.25f};
    static constexpr float kTabW = 34.4f, kTabH = 26.66f;
    static constexpr float kStripX = 40.0f, kStripY = 282.0f, kStripW = 240.0f, kStripH = 100.0f;
    static constexpr float kIconMenuY = 30.0f;        // the icon menus' y (−14 on tall screens)
    static constexpr float kIconX0 = 30.0f, kIconDX = 45.15f;
    static constexpr float kIconUpperY = 170.0f, kIconLowerY = 125.0f;
    static constexpr float kGirlX = 100.75f, kGirlY = 150.0f, kShadowY = 73.89f;
    static constexpr float kPriceX = 243.5f, kPriceY = 214.0f;
    static constexpr float kGoldX = 243.0f, kGoldY = 144.75f;
    static constexpr float kHintLimitX = 240.0f;      // a gate hint right of this scrolls its strip
    static constexpr float kEnterTime = 0.7f;         // touches off while entering
    static constexpr float kLeaveDelay = 0.3f;
    // The share picture: side, the girl's place, the logo's place; day from 6:00 to 17:59 local time.
    static constexpr float kShareSide = 320.0f;
    static constexpr float kShareGirlX = 160.0f, kShareGirlY = 120.0f;
    static constexpr float kShareLogoX = 245.25f, kShareLogoY = 288.75f;
    static constexpr int kDayFromHour = 6, kDayToHour = 17;
    static constexpr const char* kShareDay = "wbfxbj_bt.png";
    static constexpr const char* kShareNight = "wbfxbj_ws.png";
    static constexpr const char* kShareLogo = "wbfx_logo.png";

    static ClothesLayer* layerWithGateItem(int32_t gateItem) {
        return obelCreate<ClothesLayer>([&](ClothesLayer* l) { return l->initWithGateItem(gateItem); });
    }

    ClothesLayer();
    ~ClothesLayer() override;

    // Builds the screen; `gateItem` is a part id, or -1 for none.
    virtual bool initWithGateItem(int32_t gateItem);

    // The sheet frame of the tab marker for a part type ("toushi-clo.png" for an unknown one).
    static const char* tabName(int32_t partType);
    // Shows tab `partType` (nothing when it is shown already).
    void switchTab(int32_t partType);
    // Try on, wear, take off or ask to buy.
    void iconCallBack(NSObject* sender);
    // Keeps the worn set consistent after slot `partType` changed (saves each change).
    void fixGirlPartInfoKeep(int32_t partType);
    // Places the gate hint 44 points below the gate icon wherever its strip is scrolled.
    void moveGateHint();
    // The exit moves.
    void outAnimation();
    // The back, buy-gold and share buttons.
    void backCallBack();
    void buyGoldCallBack();
    void shareCallBack();
    // The purchase question's answers.
    void confirmBuy(class ClothesConfirmLayer* question);
    void closeBuy(class ClothesConfirmLayer* question);

    // KXCUIScrollLayerDelegate: both move the gate hint.
    void scrollLayerRollingWillBegin(KXCUIScrollLayer* layer) override;
    void scrollLayerRollingDidEnd(KXCUIScrollLayer* layer) override;
    // PopLayerParent (the not-enough-gold question): OK leaves for the gold shop, cancel turns touches on.
    void confirm(NSObject* popup) override;
    void cancel(NSObject* popup) override;

    // Touches of the tab menu, the system menu and every icon menu.
    void setMenusEnabled(bool on);
    // The screen's own touches. The share preview switches them on again when it closes: the menus, off
    // while the picture is made and shown, come back with them.
    void setTouchEnabled(bool enabled) override;

    // The share picture's background for a local hour (0 … 23).
    static const char* shareBackgroundForHour(int hour);
    // The local hour of the wall clock (platform/WallClock.h, which tests replace).
    static int localHourNow();
    // How far a gate hint at `hintX` scrolls its strip to the left (0 when it stands at x ≤ 240).
    static float gateScroll(float hintX);
    // The background the last share picture was drawn on ("" before the first).
    const std::string& shareBackground() const { return shareBackground_; }
    // Makes the share picture now (the clock's local hour) and opens the preview; returns the preview.
    CCNode* makeSharePicture();

    int32_t currentTab() const { return currentTab_; }
    CCMenuItemSprite* highLithtItem() const { return highLithtItem_; }
    CCMenuItemSprite* chooItem() const { return chooItem_; }
    BubbleMenu* tabMenu() const { return tabMenu_; }
    CCMenu* sysMenu() const { return sysMenu_; }
    CCArray* iconMenus() const { return iconMenus_.get(); }
    BubbleMenu* iconMenu(int32_t partType) const;
    ClothesScrolLayer* strip(int32_t partType) const;
    // The icon of a part in tab `partType`, or nil.
    CCMenuItemSprite* iconOf(int32_t partType, int32_t partId) const;
    CCLabelBMFont* price() const { return price_; }
    CCLabelBMFont* totalGold() const { return totalGold_; }
    CCSprite* gateHint() const { return gateHint_; }
    int32_t gateHitTab() const { return gateHitTab_; }
    CCMenuItemSprite* gateIcon() const { return _gateIcon; }
    Girl* girl() const;
    CCSprite* tabMarker() const { return tabMarker_; }
    CCMenuItem* backButton() const { return back_; }
    CCMenuItem* buyGoldButton() const { return buyGold_; }
    CCMenuItem* shareButton() const { return share_; }

private:
    void wearOwned(CCMenuItemSprite* icon, int32_t type, int32_t partId);
    void moveCheckTo(CCMenuItemSprite* icon);
    void leave(bool toGoldShop);
    void drawSharePicture();
    ClothesLayerParent* host() const;

    int32_t currentTab_ = 0;
    CCMenuItemSprite* highLithtItem_ = nullptr;  // icons are held by their menus
    CCMenuItemSprite* chooItem_ = nullptr;
    BubbleMenu* tabMenu_ = nullptr;
    CCMenu* sysMenu_ = nullptr;
    Ref<CCArray> iconMenus_;
    CCLabelBMFont* price_ = nullptr;
    CCLabelBMFont* totalGold_ = nullptr;
    CCSprite* gateHint_ = nullptr;
    int32_t gateHitTab_ = -1;
    CCMenuItemSprite* _gateIcon = nullptr;
    CCSprite* tabMarker_ = nullptr;
    CCMenuItem* back_ = nullptr;
    CCMenuItem* buyGold_ = nullptr;
    CCMenuItem* share_ = nullptr;
    bool leaving_ = false;
    bool sharing_ = false;
    std::string shareBackground_;
};

// The purchase question over the shop: a box, a title, OK and a close cross, on a black veil (alpha 155).
class ClothesConfirmLayer : public CCLayerColor {
public:
    static constexpr float kBoxX = 160.25f, kBoxY = 233.25f;
    static constexpr float kTitleX = 160.75f, kTitleY = 261.5f;
    static constexpr float kOkX = 120.0f, kCloseX = 198.75f, kButtonY = 217.5f;

    static ClothesConfirmLayer* layerWithPart(int32_t partId, int32_t type, ClothesLayer* shop) {
        return obelCreate<ClothesConfirmLayer>(
            [&](ClothesConfirmLayer* l) { return l->initWithPart(partId, type, shop); });
    }
    bool initWithPart(int32_t partId, int32_t type, ClothesLayer* shop);

    int32_t partID = 0;
    int32_t type = 0;

    CCMenuItem* okButton() const { return ok_; }
    CCMenuItem* closeButton() const { return close_; }

private:
    CCMenuItem* ok_ = nullptr;
    CCMenuItem* close_ = nullptr;
};

// The icon overlays (on the icon's normal picture, centred).
// On: the pulsing highlight, with the buy hint when `withHint`; off: both removed.
void highLight(CCMenuItemSprite* icon, bool on, bool withHint);
// The worn check mark (removes the buy hint when put on).
void choose(CCMenuItemSprite* icon, bool on);
// YES: the not-owned shadow; NO: the shadow off and a short light flash.
void shadow(CCMenuItemSprite* icon, bool on);
