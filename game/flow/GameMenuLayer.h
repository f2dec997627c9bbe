// The level's score bar: the level number, the score counted up (or down) to each new value in nine
// ticks of 0.05 s, a progress bar with star marks lit as the score passes the level's one-, two- and
// three-star scores (classic and world-map levels that are not gold-mode levels only), and the pause
// button. It follows the level controller's score notifications, tells it once when an end-of-level
// score has been reached, and pauses the level when the application goes to the background. The level
// number and the score each keep their own place, whatever their widths: a label too wide for its place is
// drawn smaller.
//
//   GameMenuLayer* bar = GameMenuLayer::layerWithPack(0, 3, true);
//   content->addChild(bar, 1);              // the level scene's content layer: the bar finds the scene
//   post "notification_update_score_bar_display" 1000   // counts to 1000 in 0.45 s
//
// Tags: star marks 100, 200, 300 and their pointers 400, 500; the start-up tutorial overlay 789; the
// tutorial shade 11600.
#pragma once

#include <cstdint>

#include "ui/PopLayerParent.h"
#include "nodes/CCLayer.h"
#include "play/GuideTopLayer.h"
#include "flow/DaojuLayer.h"
#include "play/GameLayerParent.h"

class BubbleMenuItem;
class CCLabelBMFont;
class CCProgressTimer;
class DaojuLayer;
class GameLayer;

// The level scene the score bar stands in (as its content layer's child): its level controller, the pause
// it opens, and the ends of the start-up and VIP guides.
class GameMenuLayerParent {
public:
    virtual GameLayer* gameLayer() const = 0;
    virtual void doGamePause() = 0;
    virtual void doFreshHelpStartUpResume() = 0;
    virtual void doCleanVipGuide() = 0;

protected:
    ~GameMenuLayerParent() = default;
};

class GameMenuLayer : public CCLayer,
                      public PopLayerParent,
                      public LevelScoreBar,
                      public GuideTopLayerParent,
                      public DaojuLayerParent {
public:
    enum : int32_t {
        kTagOneStar = 100,
        kTagTwoStar = 200,
        kTagThreeStar = 300,
        kTagOneStarPointer = 400,
        kTagTwoStarPointer = 500,
        kTagFreshHelpStartUp = 789,
        // The gift guide: it takes every touch but the one towards the gift, so no pause menu opens under it.
        kTagHitVipGuide = 790,
        kTagConfirmedHelp = 11598,
        kTagFreshHelpShade = 11600,
    };
    static constexpr float kTickInterval = 0.05f;
    static constexpr float kCountTime = 0.45f;

    static GameMenuLayer* layerWithPack(int32_t pack, int32_t level, bool classicMode);
    // Where a star mark or pointer of `size` (as shown, scale included) wanted at `wanted` goes: moved the
    // least so that it lies between the bar's ends `barLeft`…`barRight` and between `bottom` and `top` (the
    // bar's panel and the window: a mark at 0 % or 100 % would stick out of the bar and, below it, out of
    // the screen or under the tall screen's bottom border).
    static CGPoint markPlace(CGPoint wanted, CGSize size, float barLeft, float barRight, float bottom, float top);
    virtual bool initWithPack(int32_t pack, int32_t level, bool classicMode);
    ~GameMenuLayer() override;
    void onExit() override;

    // Target and shown score at once; the marks follow on the next tick.
    void forceSetBarScore(int32_t score);

    // Observers: "notification_update_score_bar_display", "…_win", "…_failed" (an NSNumber score) and
    // "notification_app_enter_background".
    void updateScore(NSObject* notification);
    void updateScoreWhenWin(NSObject* notification);
    void updateScoreWhenFailed(NSObject* notification);
    void appEnterBackGround(NSObject* notification);
    // The counting tick, every 0.05 s.
    void updateBarScore(float dt);

    // Freezes (YES) or thaws the bar, its direct children and the sound; the pause button follows.
    void pause(bool paused) override;
    // The pause button: asks the level scene to pause when it has a level controller.
    void pauseCallBack(NSObject* sender);

    // Tutorial entries of the level controller's guides and the tutorial overlay.
    void showFreshHelpStartUp() override;
    void showHitVipGuide() override;
    void cleanReplaceGun() override;
    void cleanHitVipGuide() override;
    void freshHelpStartUpProcessEnd() override { processingFreshHelp = false; }
    void showFreshHelpCustomer();
    void confirm(NSObject* popup) override;
    // Brings in the prop bar of the level: from half a window width to the left to (0, 0) in 0.3 s, at z 1
    // (once; a second call leaves the bar as it is).
    void showDaojulan() override;
    static constexpr float kDaojulanSlideSeconds = 0.3f;
    DaojuLayer* daojuLayer() const { return daojuLayer_; }

    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }
    CCLabelBMFont* barScore() const { return barScore_; }
    CCLabelBMFont* levelLabel() const { return levelLabel_; }
    BubbleMenuItem* pauseButton() const { return pauseButton_; }
    CCProgressTimer* scoreProgressBar() const { return scoreProgressBar_; }
    int32_t oneStarScore() const { return oneStarScore_; }
    int32_t twoStarScore() const { return twoStarScore_; }
    int32_t threeStarScore() const { return threeStarScore_; }
    float currentBarScore() const { return currentBarScore_; }
    float targetBarScore() const { return targetBarScore_; }
    float dBarScore() const { return dBarScore_; }
    bool isClassicMode() const { return isClassicMode_; }
    int32_t laststarTag() const { return LaststarTag_; }
    bool isOver() const { return isOver_; }
    bool hasPost() const { return hasPost_; }

    bool processingFreshHelp = false;  // the start-up tutorial overlay is up

private:
    void setEndScore(NSObject* notification, bool win);
    void setTarget(float score);
    void showScoreText();
    // Fits the level number and the score into their places (see GameMenuLayer.cpp).
    void layOutLabels();
    void lightMarkWithTag(int32_t tag);
    void unlightMarkWithTag(int32_t tag);
    GameMenuLayerParent* scene() const;
    // The level controller of the scene the bar stands in, for the prop bar (nil off a level scene).
    GameLayer* gameLayer() const override;

    int32_t pack_ = 0, level_ = 0;
    CCLabelBMFont* barScore_ = nullptr;           // a child
    CCLabelBMFont* levelLabel_ = nullptr;         // a child
    BubbleMenuItem* pauseButton_ = nullptr;       // in the child menu
    CCProgressTimer* scoreProgressBar_ = nullptr;  // a child, or none
    int32_t oneStarScore_ = 0, twoStarScore_ = 0, threeStarScore_ = 0;
    float oneStarPercent_ = 0, TwoStarPercent_ = 0;
    float currentBarScore_ = 0, targetBarScore_ = 0, dBarScore_ = 0;
    bool isClassicMode_ = false;
    bool isGoldMode_ = false;
    bool setARed_ = false;
    int32_t LaststarTag_ = 0;
    bool isOver_ = false, isWin_ = false, hasPost_ = false, isAdd_ = true;
    DaojuLayer* daojuLayer_ = nullptr;  // a child once shown
};
