// The world map: 75 stages in three packs of 25 as dots on a tall picture the player pans and pinches, each
// pack with its textured path strip, its building and three award cups, and the fixed buttons at the right
// edge (forum, user centre, redeem, back). Built from the description "BigMap.txt" and the saved record.
//
//   BigMapLayer* map = BigMapLayer::layerWithIsPass(true, 250);   // nil when the description is unusable
//   scene->addChild(map);
//
// After a stage the map plays its arrival: the gold won flies from the stage's dot to the status bar in up
// to three pieces, each newly earned award of an opened pack plays its cup animation in kind order, and the
// player's marker jumps to the newly opened stage; the steps follow one another as a chain of waits. The
// gold reaches the save in one write, together with the stage's lowered remaining gold, before any
// animation: the flying pieces only count the labels (the dot's and the bar's) along. The view ends on the
// stage played last (following the marker's jump), moved as little as the map's edges allow so that the
// frontier stage, its number and its gold ring stand in the window clear of the fixed buttons and the status
// bar, whatever the window's height.
//
// The path strips are sampled once a process (the first map built, usually the start-up warm-up) and
// re-attached by every later map; their texture (open or locked look) is chosen afresh on every build.
//
// Friends' photos stand right of the stage each has reached, the player's marker left of the highest
// opened stage. A repeated reach notification replaces the friends' photos instead of adding them twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/BigMapDescription.h"
#include "nodes/CCLayer.h"
#include "sprites/CCSprite.h"
#include "support/NSObject.h"

class BigMapLayer_path;
class BubbleMenu;
class BubbleMenuItem;
class CCMenu;
class CCScene;
class FBInfo;
class MapMenu;
class MapStatusLayer;
class NSNotification;
class SliderLayer;

class BigMapLayer : public CCLayer {
public:
    static constexpr const char* kMapFile = "BigMap.txt";
    static constexpr std::size_t kMaxMapFileSize = bigmap::kMaxFileSize;
    static constexpr int kStages = bigmap::kStages;
    static constexpr int kGoldLabelTag = 1988;
    // The sparkle over a newly opened stage's dot, added once the marker's jump has landed there.
    static constexpr int kUnlockedSparkleTag = 1989;
    // A dot's number (over the dot, tagged), drawn above the gold ring the unlock step puts round the frontier
    // dot: the ring goes into the dot between its picture and its number, so the number stays readable.
    static constexpr int kDotNumberTag = 1990;
    static constexpr int kDotRingZ = 0, kDotNumberZ = 1;
    // The room the frontier stage keeps from a corner button and from the window's edges after the arrival.
    static constexpr float kCornerClearance = 4;
    static constexpr int kStatusBarZ = 99, kParticlesZ = 99;
    static constexpr int kCupMenuZ = 1, kFriendPhotoZ = 10, kMyPhotoZ = 11, kAwardZ = 9999;
    static constexpr float kFixedButtonX = 289.5f;
    static constexpr float kTallLift = 44;
    static constexpr int kMaxGoldPieces = 3;
    static constexpr float kGoldPieceGap = 0.5f, kGoldPieceFlight = 0.5f;
    static constexpr float kGlide = 0.5f, kJumpTime = 0.8f, kJumpHeight = 3;
    static constexpr int kJumps = 5;
    static constexpr const char* kAwardTips[3] = {"award0.png", "award1.png", "award2.png"};

    // The scene of the main menu, made by the program (so the map stays below the loading scene).
    static void setMenuMainMaker(std::function<CCScene*()> maker);
    // That scene (nil when no maker is set).
    static CCScene* menuMainScene();

    template <class T = BigMapLayer>
    static T* layerWithIsPass(bool isPass, int32_t gold) {
        return obelCreate<T>([&](T* l) { return l->initWithIsPass(isPass, gold); });
    }
    ~BigMapLayer() override;

    // Reads the description, builds the map and starts the arrival; false (logged once, naming the file and
    // the first problem) when the description is missing or unusable.
    virtual bool initWithIsPass(bool isPass, int32_t gold);
    bool loadJson();
    // Reads the map's description file; false (logged when asked) when it is missing or unusable.
    static bool readDescription(BigMapDescription& out, bool logFailure);
    // Starts decoding, on worker threads, the archive pictures a map built now would load (the status bar's
    // sheets, the backgrounds, the strips, the buildings and dots), so that building it only uploads them.
    // Answers the keys of the decodes started, to drop them by (dropArchivePrefetches) should no map be built.
    static std::vector<std::string> prefetchPictures();
    void initInterFace();
    // An opened stage's item (tagged with its running number, with its number, and its gold label or its
    // stars) or a locked stage's plain sprite.
    CCNode* getDot(int32_t pack, int32_t level);
    BubbleMenuItem* getCupShadow(CCSprite* shadow, const std::string& tipName);

    // The arrival (durations in seconds, as the steps take them).
    float playGetGold();
    std::vector<int32_t> getGoldArray() const { return goldPieces(gold_); }
    void goldMoveActionWithGold(int32_t gold, CGPoint worldPoint);
    float playAchievementWithType(int32_t kind, CGPoint contentPoint, float delay);
    void changAnchorPointWith(CGPoint contentPoint);
    void unLockNewLevelWithUseTime(float delay);
    // The frontier stage (the highest opened one) as the window shows it with the content where it stands now:
    // its dot, its number and the ring the unlock step puts round it.
    CGRect frontierRect() const;
    // The corner buttons as the window shows them: the column of the fixed buttons shown at the right edge and
    // the status bar's band across the top.
    std::vector<CGRect> cornerRects() const;
    // The content position nearest `position`, within the slider's limits, at which the frontier stage stands
    // inside the window clear of every corner button; `position` itself when it already does (or none does).
    // The arrival ends there.
    CGPoint clearOfCorners(CGPoint position) const;
    // The ring round the frontier dot once the unlock step has put it there (nil before).
    CCNode* frontierRing() const { return frontierRing_; }

    // Friends' photos.
    void initFaceFriendes(NSObject* notification = nullptr);
    void getMyPhotoSucceed(FBInfo* record);
    void getFriendPhotoSucceed(CCNode* photo, int32_t reached);
    // A framed photo of the record's picture on top of the marker; nothing for nil or a record without one.
    void replaceMyPhoto(FBInfo* record);
    CGPoint getPhotoPosition(CGPoint dot, bool isMe) const;
    void replacePhotoWithNof(NSObject* notification);

    // The pieces of a gold amount: ceil(gold / 100) of them (at most 3, none below 1), equal but the last.
    static std::vector<int32_t> goldPieces(int32_t gold);
    // The dot index of a running number: min(n, 75) − 1, at least 0.
    static int32_t stageIndex(int32_t runningNumber);
    // The time of the gold flight for a burst of `burst` seconds and `pieces` pieces.
    static float goldFlightTime(float burst, int32_t pieces) { return 2 * burst + kGoldPieceGap * pieces + 0.2f; }

    // The process-wide strips (empty until the first map is built); forgetting them makes the next map
    // sample them again.
    static BigMapLayer_path* sharedStrip(std::size_t i);
    static std::size_t sharedStripCount();
    static void forgetSharedStrips();

    bool isPass() const { return isPass_; }
    int32_t gold() const { return gold_; }
    const BigMapDescription& mapDescription() const { return description_; }
    SliderLayer* draglayer() const { return draglayer_; }
    CCNode* content() const;
    MapMenu* dotmenu() const { return dotmenu_; }
    BubbleMenu* cupMenu() const { return cupMenu_; }
    CCMenu* backMenu() const { return backMenu_; }
    MapStatusLayer* mapStatusLayer() const { return mapStatusLayer_; }
    BubbleMenuItem* redeemCode() const { return redeemCode_; }
    BubbleMenuItem* backButton() const { return backButton_; }
    BubbleMenuItem* forumButton() const { return forumButton_; }
    BubbleMenuItem* centerButton() const { return centerButton_; }
    // Every dot, locked ones included, by running number − 1.
    const std::vector<CCNode*>& dots() const { return dotArray_; }
    CCSprite* myPhotoSprite() const { return myPhotoSprite_; }
    // One entry per friends-list record (nil for a friend without a stage to stand beside).
    const std::vector<CCNode*>& photos() const { return photoArray_; }
    // The arrival's total wait before the unlock step.
    float arrivalDelay() const { return arrivalDelay_; }
    // The award animations the build started, as (pack, kind), in order.
    const std::vector<std::pair<int32_t, int32_t>>& playedAwards() const { return playedAwards_; }
    // The gold of the pieces that have not reached the bar yet.
    int32_t goldInFlight() const { return goldInFlight_; }

private:
    void addBackgrounds();
    void addFixedButtons();
    void addStrips();
    void addDots();
    void addCups();
    void runArrival();
    void tapDot(int32_t pack, int32_t level);
    CGPoint dotPoint(int32_t runningNumber) const;
    CGPoint limitedCentre() const;
    void setTouches(bool on);
    void centreAt(CGPoint contentPoint);

    BigMapDescription description_;
    bool isPass_ = false;
    int32_t gold_ = 0;
    float arrivalDelay_ = 0;
    int32_t goldInFlight_ = 0;
    // Owned by the node tree.
    SliderLayer* draglayer_ = nullptr;
    MapStatusLayer* mapStatusLayer_ = nullptr;
    CCMenu* backMenu_ = nullptr;
    MapMenu* dotmenu_ = nullptr;
    BubbleMenu* cupMenu_ = nullptr;
    BubbleMenuItem* redeemCode_ = nullptr;
    BubbleMenuItem* backButton_ = nullptr;
    BubbleMenuItem* forumButton_ = nullptr;
    BubbleMenuItem* centerButton_ = nullptr;
    CCSprite* myPhotoSprite_ = nullptr;
    CCNode* frontierRing_ = nullptr;
    std::vector<CCNode*> dotArray_;
    // Friends' photos are kept alive here too, since a replacement swaps them in and out of the tree.
    std::vector<CCNode*> photoArray_;
    std::vector<Ref<CCNode>> photoRefs_;
    std::vector<std::pair<int32_t, int32_t>> playedAwards_;
    // The description's image records as sprites, by pack and record index.
    std::vector<std::vector<Ref<CCSprite>>> buildArray_;
};
