// The pause menu over a paused level: a dark veil, a bottom row (sound and music switches, continue, the
// micro-blog menu) and three large buttons on a circle in the middle (help, back to the map, replay) that
// the layer itself picks by the finger's direction from the circle's centre. Every button but the
// switches lets everything fly out before its action runs; leaving or replaying a classic or world-map
// level after the first shot costs a life.
//
//   content->addChild(GamePauseLayer::layerWithPack(pack, level), 1, GameScene::kTagPauseMenu);
//
// Its touch handler stands at priority 0 and does not swallow: a touch the bottom menu (at -128) leaves
// reaches the picker and also whatever lies below.
#pragma once

#include <cstdint>

#include "ui/PopLayerParent.h"
#include "nodes/CCLayer.h"
#include "support/NSObject.h"

class BubbleMenuItem;
class CCMenu;
class CCMenuItemToggle;
class CCNode;
class GameLayer;
struct WinFailLayerInfos;

// The level scene the pause menu stands in (as its content layer's child): the level it pauses, and where
// each button leads (on with the level, the level again, the map, the street).
class GamePauseLayerParent {
public:
    virtual GameLayer* gameLayer() const = 0;
    virtual void doGameResume() = 0;
    virtual void doReplayInPauseView() = 0;
    virtual void toNextWorldLevelWithIsWin(bool win, int32_t gold) = 0;
    virtual void toStreet(int32_t kind, const WinFailLayerInfos& info) = 0;

protected:
    ~GamePauseLayerParent() = default;
};

class GamePauseLayer : public CCLayerColor, public PopLayerParent {
public:
    enum : int32_t {
        kTagSound = 1158,
        kTagMusic = 1159,
        kTagContinue = 1160,
        kTagMap = 1161,
        kTagStreet = 1162,  // the street route; no button carries it
        kTagHelp = 1163,
        kTagSina = 1164,
        kTagReplay = 1165,
    };
    static constexpr int kTouchPriority = 0;
    static constexpr float kMenuR = 105.375f;
    static constexpr uint8_t kVeilAlpha = 155;
    // Delays between the fly-out and the action.
    static constexpr float kLeaveDelay = 0.34f;
    static constexpr float kReplayDelay = 0.45f;
    static constexpr const char* kMoveSound = "bigmenumove.mp3";
    static constexpr const char* kChoiceSound = "bigmenu.mp3";

    static GamePauseLayer* layerWithPack(int32_t pack, int32_t level);
    virtual bool initWithPack(int32_t pack, int32_t level);

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void onExit() override;

    // The circle button for a point of the layer's space: nil outside the circle and in the gaps.
    BubbleMenuItem* circleButtonAt(CGPoint p) const;
    // The sector of a signed angle in degrees from (10, 0): kTagHelp, kTagMap, kTagReplay, or 0 for a gap.
    static int32_t sectorOfAngle(float degrees);

    // The switches' action: the sound switch (1158) or the music one; index 1 off, index 0 on (then a click).
    void soundMusicCallBack(NSObject* sender);
    // The map and replay buttons: the life rule first, then `buttonCallback`.
    void exit(NSObject* sender);
    // Continue and help; the last step of map, street and replay (by the sender's tag).
    void buttonCallback(NSObject* sender);
    // Touches off and every element flies out.
    void lockMenuAndOutAnimation();
    // The help pages closed: touches back on.
    void confirm(NSObject* popup) override;

    // Whether leaving this level now costs a life (lives not unlimited, a shot fired, a classic or
    // world-map level that is not gold-mode).
    bool leavingCostsLife() const;

    BubbleMenuItem* toMenu() const { return toMenu_; }
    BubbleMenuItem* toHelp() const { return toHelp_; }
    BubbleMenuItem* toStreet() const { return toStreet_; }
    CCMenu* menu() const { return menu_; }
    CCMenuItemToggle* soundToggle() const { return sound_; }
    CCMenuItemToggle* musicToggle() const { return music_; }
    BubbleMenuItem* continueButton() const { return continue_; }
    BubbleMenuItem* menuSel() const { return menuSel_; }
    CGPoint menuCenter() const { return menuCenter_; }
    float menuR() const { return menuR_; }
    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }

private:
    // The level scene (nil while the menu stands elsewhere) and its level controller.
    GamePauseLayerParent* scene() const;
    GameLayer* gameLayer() const;
    // Runs the action on the scene after the delay (a sequence on this layer).
    void later(float delay, void (GamePauseLayer::*step)());
    void resumeLevel();
    void replayLevel();
    void leaveToMap();
    void leaveToStreet();
    void setTouchesOn(bool on);

    // Children of the layer (which holds them); plain links.
    BubbleMenuItem* toMenu_ = nullptr;
    BubbleMenuItem* toHelp_ = nullptr;
    BubbleMenuItem* toStreet_ = nullptr;
    CCMenu* menu_ = nullptr;
    CGPoint menuCenter_;
    float menuR_ = kMenuR;
    BubbleMenuItem* menuSel_ = nullptr;
    int32_t pack_ = 0, level_ = 0;

    CCMenuItemToggle* sound_ = nullptr;
    CCMenuItemToggle* music_ = nullptr;
    BubbleMenuItem* continue_ = nullptr;
    CCNode* sina_ = nullptr;
};
