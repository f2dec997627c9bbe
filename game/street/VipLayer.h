// The street's VIP screen: the big girl, a cloud with a short text, and a table with four bonus buttons.
// The player picks one of four bonuses that play uses; the choice is saved at once (`setSelectedBonus`) and a
// check mark shows it.
//
//   VipLayer* vip = VipLayer::node();
//   street->addChild(vip);                 // street: a VipLayerParent
//
// The entrance: the girl slides in from the right after 0.2 s, the cloud springs in from the left, the table
// and the buttons rise in 0.3 s; the menus take touches after 0.3 s. Back runs the exit moves and 0.3 s later
// asks the parent for `toMainLayerFromVip`.
//
// Layout (points; tall screens +44 in y): buttons 117 … 120 at (97.75, 199.5), (236.25, 199.75),
// (103.5, 95.25), (224.5, 102.5); check marks at (144.25, 168), (267.75, 175.5), (136.25, 70.5),
// (255.75, 69.5); the table at (160, 109.5); the cloud at (105.75, 312.25); the girl at (238.25, 298.5);
// back at (289.5, 33.5).
#pragma once

#include <cstdint>

#include "math/CGGeometry.h"
#include "nodes/CCLayer.h"

class CCMenu;
class CCMenuItem;
class CCSprite;
class Girl;

// What the VIP screen asks of the scene that hosts it (the street scene).
class VipLayerParent {
public:
    virtual ~VipLayerParent() = default;
    virtual void toMainLayerFromVip() = 0;
};

class VipLayer : public CCLayer {
public:
    static constexpr int kTagTable = 115;
    static constexpr int kTagCloud = 116;
    static constexpr int kTagBonusBase = 117;  // + bonus 0 … 3
    static constexpr int kTagGirl = 121;
    static constexpr int kBonuses = 4;
    static constexpr float kMenuOffTime = 0.3f;
    static constexpr float kLeaveDelay = 0.3f;

    struct Bonus {
        const char* button;
        CGPoint buttonAt;   // 480-point screens; +44 in y on tall ones
        const char* text;
        CGPoint textOffset; // from the cloud's centre
        CGPoint checkAt;    // 480-point screens; +44 in y on tall ones
    };
    static const Bonus kBonus[kBonuses];

    template <class T = VipLayer>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    // A bonus button: saves its bonus and shows it.
    void buttonCallBack(NSObject* sender);
    // The exit moves.
    void outAnimation();
    // The back button.
    void backCallBack();

    // The check mark's place for a bonus on this screen's height.
    static CGPoint checkPosition(int32_t bonus);

    CCMenu* menu1() const { return menu1_; }
    CCMenu* menu2() const { return menu2_; }
    CCSprite* selected() const { return selected_; }
    CCSprite* helpTxt() const { return helpTxt_; }
    CCMenuItem* bonusButton(int32_t bonus) const;
    CCMenuItem* backButton() const { return back_; }
    Girl* girl() const;

private:
    void showBonus(int32_t bonus);

    CCMenu* menu1_ = nullptr;
    CCMenu* menu2_ = nullptr;
    CCSprite* selected_ = nullptr;
    CCSprite* helpTxt_ = nullptr;
    CCMenuItem* back_ = nullptr;
    bool leaving_ = false;
};
