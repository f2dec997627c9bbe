// The survival options pop-up over the title menu: a circular selector with three big buttons (new game,
// continue the saved game, the candy street) chosen by the direction of the finger from the selector's
// centre, and the leaderboard and back buttons in the lower corners.
//
//   scene->addChild(SurvivalOptionLayer::node());   // the hub's showSurvivalOption
//
// The big buttons are children of the layer, not of a menu: the layer's own targeted touch handler
// (priority 0, not swallowing, claiming every touch) selects the button of the finger's sector and activates
// it on release. Any choice moves every button out and acts 0.31 s later through the parent hub. Positions
// are of the 480-point layout; on a 568-point window the centre and every button stand 44 points higher.
//
// Without Game Center (always on Linux) the leaderboard shows the "sorry" alert and the pop-up closes. With
// it, the leaderboard view is shown by the presenter the program hands in; when that view closes the pop-up
// closes too and the title menu takes touches again (the buttons have moved out by then, so a pop-up left
// open would be dead).
//
// `CannotPlaySurvialLayer` is the small notice that survival mode is still locked; its close button answers
// its opener through `confirm`. No screen opens either pop-up yet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/PopLayerParent.h"
#include "menu/MenuLayerParents.h"
#include "nodes/CCLayer.h"

class BubbleMenuItem;
class CCMenu;
class UITouch;
class UIEvent;

class SurvivalOptionLayer : public CCLayerColor {
public:
    enum : int32_t { kTagLeaderboard = 1159, kTagBack = 1160 };
    static constexpr float kRadius = 105.375f;
    static constexpr float kCentreX = 158.5f, kCentreY = 243.0f, kTallRise = 44.0f;
    static constexpr float kActionDelay = 0.31f;
    static constexpr unsigned char kShade = 155;
    static constexpr const char* kLeaderboardCategory = "com.quillaby.iphone.quillabyobel.leaderboard";
    static constexpr const char* kMoveSound = "bigmenumove.mp3";
    static constexpr const char* kChooseSound = "bigmenu.mp3";
    static constexpr const char* kSorryTitle = "抱歉";
    static constexpr const char* kSorryMessage = "无法登陆排行榜";
    static constexpr const char* kSorryButton = "确认";

    // Which big button a sector holds.
    enum class Sector { None, Continue, NewGame, Street };
    // The sector of an angle in degrees from the rightward direction, counter-clockwise positive:
    // [−80, 30] continue, [35, 150] new game, [155, 180] and [−180, −95] street, the gaps none.
    static Sector sectorOfAngle(float degrees);

    // Shows the leaderboard view of `category` over the game; the view calls the layer's
    // `leaderboardViewControllerDidFinish` when it closes. Without a presenter the view closes at once.
    using LeaderboardPresenter = std::function<void(SurvivalOptionLayer* layer, const std::string& category)>;
    static void setLeaderboardPresenter(LeaderboardPresenter presenter);

    static SurvivalOptionLayer* node() { return obelCreate<SurvivalOptionLayer>(); }
    bool init() override;

    // The action of all five buttons.
    void buttonCallback(NSObject* sender);
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;
    void onExit() override;
    // The leaderboard view closed: the pop-up closes and the title menu takes touches again.
    void leaderboardViewControllerDidFinish();

    // The big button under a point of the layer's space: nil outside the circle (farther than kRadius
    // from the centre) and in the gaps between sectors.
    BubbleMenuItem* buttonAtPoint(CGPoint point) const;

    BubbleMenuItem* newGame() const { return newGame_; }
    BubbleMenuItem* loadGame() const { return loadGame_; }
    BubbleMenuItem* toStreet() const { return toStreet_; }
    BubbleMenuItem* leaderboardButton() const { return leaderboard_; }
    BubbleMenuItem* backButton() const { return back_; }
    CCMenu* menu() const { return menu_; }
    CGPoint menuCenter() const { return menuCenter_; }
    float menuR() const { return menuR_; }
    BubbleMenuItem* menuSel() const { return menuSel_; }
    // Whether a choice was made (the buttons are on their way out).
    bool leaving() const { return leaving_; }

private:
    // One big button: its picture, its caption (on the normal picture, at its centre plus the offset).
    BubbleMenuItem* makeButton(const char* picture, const char* caption, CGPoint captionOffset, int32_t tag);
    void select(BubbleMenuItem* item);
    // Sends `step` to the parent hub after kActionDelay.
    void afterDelay(std::function<void()> step);

    BubbleMenuItem* newGame_ = nullptr;  // children of the layer
    BubbleMenuItem* loadGame_ = nullptr;
    BubbleMenuItem* toStreet_ = nullptr;
    BubbleMenuItem* leaderboard_ = nullptr;  // in menu_
    BubbleMenuItem* back_ = nullptr;
    CCMenu* menu_ = nullptr;
    CGPoint menuCenter_ = {kCentreX, kCentreY};
    float menuR_ = kRadius;
    BubbleMenuItem* menuSel_ = nullptr;
    bool leaving_ = false;
    // Exit points of the five buttons, by the order of `buttons()`.
    CGPoint exits_[5] = {};
    float exitTimes_[5] = {};
};

class CannotPlaySurvialLayer : public CCLayerColor {
public:
    static constexpr unsigned char kShade = 155;

    static CannotPlaySurvialLayer* node() { return obelCreate<CannotPlaySurvialLayer>(); }
    bool init() override;
    // The close button: the pop-up leaves and `par` hears `confirm` with it.
    void cbComfirm(NSObject* sender = nullptr);

    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = PopLayerParentRef(par); }
    BubbleMenuItem* closeButton() const { return close_; }

private:
    PopLayerParentRef par_;
    BubbleMenuItem* close_ = nullptr;  // in a child menu
};
