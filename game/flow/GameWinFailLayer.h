// The end screens of a level, one class for three screens: the win screen after a classic or world-map win
// (this file's win half, GameWinFailLayer.cpp), the fail screen after a lost level and the survival fail
// screen after a survival game (GameWinFailLayerFail.cpp). The level scene puts the screen on its content
// layer at z 2 right after the level ends:
//
//   GameWinFailLayer* s = GameWinFailLayer::winLayerWithInfo(info, true);
//   scene->mainContentLayer()->addChild(s, 2, GameScene::kTagEndLayer);
//
// The win screen flies in the level number and the best combo, then (with a star) records a new best score
// in the world-map records, saves it once, tells the friends wrapper, uploads it to the score database and
// asks for the level's condition gift; then it runs the star bar (FillStarLayer), and when the bar posts
// "notification_Fill_Star_Over" shows its second stage: the lives heart, the title, the glow, the particles
// and the buttons. A win without a star ends like a fail (the "-1" heart, map and replay).
//
// A screen built without animation lays out its final state at once: no score block, no star bar, and so
// no second stage.
//
// The score database answers through a weak delegate: a screen destroyed before the answer hears nothing.
// The share button is built but not put in the menu, and the rating alert is answered but never shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/GameDataManager.h"
#include "flow/GameWinFailLayerBase.h"
#include "play/WinFailLayerInfos.h"
#include "app/KXScoredb.h"
#include "overlay/UIAlertView.h"
#include "support/NSArray.h"
#include "support/ccTypes.h"

class BubbleMenuItem;
class CCLabelBMFont;
class CCMenu;
class CCMenuItem;
class CCNode;
class CCSprite;
class FillStarLayer;
class LifeInfo;
class NSData;

class GameWinFailLayer : public GameWinFailLayerBase, public UIAlertViewDelegate, public KXScoredbDelegate {
public:
    static constexpr const char* kBuyLifeNotification = "notification_buy_Life_Product";
    static constexpr const char* kFillStarOverNotification = "notification_Fill_Star_Over";
    // The world map's last stage.
    static constexpr int32_t kLastStage = 75;
    // Layout: tall windows (568 points high) raise the fixed y positions by this much.
    static constexpr float kTallLift = 44;
    static constexpr float kNumberX = 175.39f, kNumberStartX = 405.39f;
    static constexpr float kNumberRise = 46, kNumberStartScale = 3.3f, kNumberFlyTime = 0.4f;
    static constexpr int kBulletinZ = 99;
    static constexpr int kHeartAnimationZ = 10;
    static constexpr int kLifeLayerZ = 10;
    static constexpr float kLifeUpdateInterval = 60;
    // The rating counters' keys: "%@_%@" of the bundle version and these.
    static constexpr const char* kRatingCountKey = "sbcne12589";
    static constexpr const char* kRatingAnswerKey = "sbcnf12512";

    // Pictures, fonts, sounds.
    static constexpr const char* kBackgroundImage = "bj.jpg";
    static constexpr const char* kTallBorderLeft = "add-win-0.png";
    static constexpr const char* kTallBorderRight = "add-win-1.png";
    static constexpr const char* kLevelCaption = "gkh.png";
    static constexpr const char* kComboCaption = "zdlj.png";
    static constexpr const char* kScoreCaption = "wf-benguandefen.png";
    static constexpr const char* kSmallFont = "winsmall.fnt";
    static constexpr const char* kBigFont = "winbig.fnt";
    static constexpr const char* kLivesFont = "clothesTotalGold.fnt";
    static constexpr const char* kHeartImage = "tilizhi_taoxin2.png";
    static constexpr const char* kVipImage = "VIP.png";
    static constexpr const char* kHeartMinusOneFile = "heart-1.json";
    static constexpr const char* kWinTitle = "win.png";
    static constexpr const char* kFailTitle = "shibai.png";
    static constexpr const char* kGlowImage = "gaoguang-.png";
    static constexpr const char* kNextButton = "nexts.png";
    static constexpr const char* kMapButton = "menus.png";
    static constexpr const char* kReplayButton = "replayfail.png";
    static constexpr const char* kShareButton = "xuanyao.png";
    static constexpr const char* kTwoStarParticle = "winflash.plist";
    static constexpr const char* kThreeStarParticle = "winpaper.plist";
    static constexpr const char* kNumberSound = "winfailscorefly.mp3";
    static constexpr const char* kDropSound = "winfaildrop.mp3";
    static constexpr const char* kWinSound = "win.mp3";
    static constexpr const char* kFailSound = "fail.mp3";

    // The three screens.
    static GameWinFailLayer* winLayerWithInfo(const WinFailLayerInfos& info, bool animation);
    static GameWinFailLayer* failLayerWithInfo(const WinFailLayerInfos& info, bool animation);
    static GameWinFailLayer* surviveFailLayerWithInfo(const WinFailLayerInfos& info, bool animation);

    ~GameWinFailLayer() override;

    // "%d:%02d" of minutes and seconds (minutes not limited to two digits).
    static std::string stringFromSecond(int seconds);
    // A star pop on a node after a delay (no screen calls it).
    void star(CCNode* node, float delay, bool show, float pitch);
    void particleStar1();
    void particleStar2();
    void particleStar3();

    bool initWinLayerWithInfo(WinFailLayerInfos info, bool animation);
    // The second stage of the win screen, when the star bar has filled.
    void didFillStarOver();
    // Whether the level's pack already holds a combo or all-stars award.
    bool isGetAchievement();
    // Whether this win opens the next world stage; raises (and saves) the frontier when it does.
    bool isPass();
    // Every 60 s once the heart exists: the lives count brought up to date.
    void update(float dt) override;
    // On "notification_buy_Life_Product": the badge while lives are unlimited, the count otherwise.
    void updateLife();
    // The rating alert's answer (the alert itself is never shown).
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    bool initFailLayerWithInfo(WinFailLayerInfos info, bool animation);
    bool initSurviveFailLayerWithInfo(WinFailLayerInfos info, bool animation);
    // The leaderboard view has closed: the menu works again.
    void leaderboardViewControllerDidFinish(NSObject* viewController);

    // The stage start pop-up of a stage, then a world-map status bar, both on this screen.
    void addStartLayerWithPack(int32_t pack, int32_t level);
    // The lives heart leaves with the screen's other pieces (next, replay): the heart and, when it came
    // from its animation, the animation's counts too.
    void hideHeart();
    // The score database's answer to the upload.
    void didReciveScores(NSData* reply) override;

    // The buttons' actions.
    void doNext();     // win with a star
    void doMap();      // win without a star and the fail screens
    void doReplay();   // win without a star and the fail screen

    // The state, for the screens' owners and tests.
    CCMenu* menu() const { return menu_; }
    CCSprite* vip() const { return vip_; }
    CCLabelBMFont* labelValue() const { return labelValue_; }
    CCSprite* taoxin() const { return taoxin_; }
    bool isAnimation() const { return isAnimation_; }
    // Whether this is the win screen (with or without a star), not one of the fail screens.
    bool isWinScreen() const { return isWinScreen_; }
    const WinFailLayerInfos& info() const { return info_; }
    FillStarLayer* fillStarLayer() const { return fillStarLayer_; }
    bool isScorePostServer() const { return isScorePostServer_; }
    NSArray* passInfoArray() const { return passInfoArray_; }
    bool passFlag() const { return isPass_; }
    bool achievementFlag() const { return isGetAchievement_; }
    // The share button (built, not in the menu) and the micro-blog menu, once made.
    BubbleMenuItem* shareItem() const { return shareItem_; }
    CCNode* sinaMenu() const { return sinaMenu_; }
    // The score-database client of the upload while it lives (it lives until its answer is delivered).
    KXScoredb* uploadClient() const;
    // The heart's "-1" animation layer while one is shown (a win without a star, or a fail).
    CCNode* heartAnimationLayer() const { return heartAnimationLayer_; }

    // The rating counters' full keys for the bundle's version.
    static std::string ratingCountKey();
    static std::string ratingAnswerKey();

protected:
    // ---- pieces shared by the three screens (positions: app/Layout.h's Y for tall windows) ----
    // The scene this screen stands in (the parent of its parent), or nullptr.
    GameWinFailLayerParent* levelScene() const;
    // "bj.jpg" with the tall-screen borders and the entry (animated); with `queueExit` a 1.0 s fade-out is
    // queued for it and for each border.
    CCSprite* addBackground(bool queueExit);
    // A caption (sprite frame) shown after `shownAfter` with a 0.4 s fade-in (at once when not animated);
    // its exit: the delay, then a move by four of its widths to the left in 0.25 s.
    CCSprite* addCaption(const char* frame, CGPoint position, float shownAfter, float exitDelay);
    // A number in "winsmall.fnt" flying in from `startX` (46 higher, scale 3.3) after `startsAfter`, then
    // running `onLanding`; placed at once when not animated. Its exit: the delay, then a move by four widths
    // of the score caption to the right in 0.25 s.
    CCLabelBMFont* addFlyingNumber(const std::string& text, CGPoint position, float startX, float startsAfter,
                                   float exitDelay, std::function<void()> onLanding);
    // The exit move of the numbers (four widths of the score caption).
    static float numberExitDistance();
    // A title dropping in after 0.4 s ("winfaildrop.mp3"), with the glow child when `glowOffset` is given
    // (relative to the title's centre). Its exit: back up by five of its heights in 0.4 s.
    CCSprite* addTitle(const char* frame, CGPoint position, const CGPoint* glowOffset);
    // The lives heart with its badge and count (the static one).
    void addStaticHeart();
    // The heart losing a life: the "-1" keyframe animation (lives + 1, "-1", lives).
    void addHeartMinusOne(int32_t lives);
    // A button from a sprite frame with its action.
    BubbleMenuItem* makeButton(const char* frame, CGPoint position, std::function<void()> action);
    // The elastic entrance of a button (from four of its heights lower, after `delay`) and its queued exit
    // (delay 0.35 s, then down by `exitDrop` in 0.1 s).
    void enterButton(CCNode* button, float delay, float exitDrop);
    // The micro-blog menu with its entrance from (0, −200) and its exit back there.
    CCNode* addSinaMenu(int index, float delay);
    // The screen's menu, holding `items`, at (0, 0).
    CCMenu* addMenu(std::initializer_list<CCMenuItem*> items);
    // Schedules the lives count's refresh.
    void scheduleLifeUpdate();

    CCMenu* menu_ = nullptr;            // children of the screen (or of its heart)
    CCSprite* vip_ = nullptr;
    CCLabelBMFont* labelValue_ = nullptr;
    CCSprite* taoxin_ = nullptr;
    bool isAnimation_ = false;
    bool isWinScreen_ = false;
    WinFailLayerInfos info_;
    FillStarLayer* fillStarLayer_ = nullptr;
    bool isScorePostServer_ = false;
    Ref<NSArray> passInfoArray_;
    bool isPass_ = false;
    bool isGetAchievement_ = false;

private:
    // What the win and the fail sides both write: the running number of a level (the world map's stage
    // number), a number as text, and the player's lives brought up to date (nil without a record).
    static int32_t globalLevel(int32_t pack, int32_t level);
    static std::string decimal(int32_t v);
    static LifeInfo* currentLives();

    void didFillStarOverFromNoti(NSObject* notification);
    void updateLifeFromNoti(NSObject* notification);
    // The score block of an animated win (at 1.5 s) on a copy of the record.
    void scoreBlock(WinFailLayerInfos info);
    // The rating counters' first use, with "win.mp3".
    void ratingCounterBlock();

    BubbleMenuItem* shareItem_ = nullptr;  // held by the layer's share holder below
    Ref<BubbleMenuItem> shareHolder_;
    CCNode* sinaMenu_ = nullptr;
    WeakRef<KXScoredb> uploadClient_;
    // One save for a win: opened when the screen is built for a starred animated win and closed when its
    // score block has run (or the screen goes first), so the frontier, the record and the awards reach
    // the file together.
    std::unique_ptr<GameDataManager::Transaction> winSave_;
    CCNode* heartAnimationLayer_ = nullptr;
    bool secondStageShown_ = false;
    CCSprite* background_ = nullptr;  // a child, while the screen lives
};
