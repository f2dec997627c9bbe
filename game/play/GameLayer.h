// The level controller: one instance runs one level in play. It owns the level's map, one chain of balls
// per path with their sprites, the gun with its ready, next and flying balls, the aim pointer, the magic
// balls, the bonus drop, balloons and clouds, the mode overlays (time, boss, fire cannon), the score record
// and the finished-level record. A new game runs a start light along the paths and brings the gun in; a
// restored game plays at once in its saved state. Play then advances in fixed sub-steps of 1/60 s.
//
//   GameLayer* level = GameLayer::layerWithNewGame(map, true);       // state 1, the start light runs
//   contentLayer->addChild(level);                                  // the level scene's content layer
//   ... the director's frames: startLightFinish → state 2 → 2.5 s later state 0 ...
//   GameLayer* again = GameLayer::layerWithOldGame(map, pack, true);  // from a saved level in progress
//
// One class, many files: the operations are grouped by what they do, one source file each, so that the
// parts of play can be read (and replaced) one at a time:
//   GameLayer.cpp                fields, construction, touch registration, teardown
//   GameLayerGenerator.cpp       the chain generator (runs of colours, bad, frozen and time balls)
//   GameLayerSetUp.cpp           new and restored game, map set-up, gun and first balls, start light
//   GameLayerFrameLoop.cpp       `update:`, game states, sub-steps, aim target, path-speed timer
//   GameLayerChainMovement.cpp   main, back, inertia and fast-move engines, empty screen, boss run-out
//   GameLayerEndHoles.cpp        end heads and the end warning
//   GameLayerBalloons.cpp        balloons
//   GameLayerAiming.cpp          touches, gun states, gun sprites and actions, bullet colours
//   GameLayerBulletFlight.cpp    bullet hit test, gap bonus, border, clouds and bonus drop
//   GameLayerInsertion.cpp       putting a hit ball into its chain
//   GameLayerMatching.cpp        groups, removal, scoring, the player's combo
//   GameLayerPointer.cpp         the aim pointer's look from the controller's side
//   GameLayerMagicBonus.cpp      the bonus drop from the controller's side
//   GameLayerClouds.cpp          clouds from the controller's side
//   GameLayerScoreLabels.cpp     clear particles, floating score texts, praise label
//   GameLayerEndOfPlay.cpp       the revive offer, the fail roll and report, the win run, grading and the
//                                finished-level record
//   GameLayerLevelFlow.cpp       the level flow's other operations (props, special balls, boss, guides,
//                                level save), some in their least working form
//
// Messages to absent objects do nothing: `path2`, `endHeadLayer2`, `boss_`, `timescore_`, `eruptLayer_`,
// `pointer`, `pointedNode`, `magicBonus_` may each be nil, and every use checks.
//
// Randomness comes from the engine's one source (`ccRandom`), so a seeded source repeats a level exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/PopLayerParent.h"
#include "play/HelpLifeProtocol.h"
#include "play/WinFailLayerInfos.h"
#include "nodes/CCLayer.h"
#include "play/Balloon.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "support/CCArray.h"
#include "support/NSDate.h"
#include "support/ccTypes.h"

class BallFog;
class BallShadow;
class BossLayer;
class CCAction;
class CCSprite;
class CCSpriteBatchNode;
class DpxlLayer;
class EndHeadLayer;
class EruptLayer;
class GameLayerParent;
class GameLayerSavePack;
class MagicBonus;
class MapReader;
class NewGameModeInfo;
class NSNumber;
class Pointer;
class TimeLayer;

// The level's score record: eleven 32-bit fields in this fixed order (a saved level keeps them as eleven
// numbers).
struct GameScoreInfos {
    int32_t playerCombo = 0;            // clearing shots in a row
    int32_t systemCombo = 0;            // chain reactions after one shot; 1 when the chain has settled
    int32_t throughGapBonus = 0;        // gap bonus of the current shot
    int32_t basicScore = 0;             // the level's score
    int32_t bonusScore = 0;             // bonus added at the end of the level
    int32_t giftShotCount = 0;          // bonus drops hit
    int32_t goldShotCount = 0;          // gold collected in the level
    int32_t customerFeelGoodCount = 0;  // carried for the end screens
    float gameTime = 0;                 // play time in seconds
    int32_t maxPlayerCombo = 0;
    int32_t maxSystemCombo = 0;
};
static_assert(sizeof(GameScoreInfos) == 11 * 4, "eleven 32-bit fields");

// The aim target of one chain: the ball the aim line points at and its distance from the gun.
class PointedNodeInfo : public NSObject {
public:
    static PointedNodeInfo* info() { return obelCreate<PointedNodeInfo>(); }
    ObelNode* node() const { return node_; }
    void setNode(ObelNode* n) { node_ = n; }
    float distance() const { return distance_; }
    void setDistance(float d) { distance_ = d; }

private:
    ObelNode* node_ = nullptr;  // not owned: the chain holds it
    float distance_ = 0;
};

class GameLayer : public CCLayer, public BalloonRemoveDelegate, public HelpLifeProtocol, public PopLayerParent {
public:
    // Game states.
    enum : int32_t {
        kStatePlay = 0,
        kStateStartLight = 1,
        kStateFastEnter = 2,
        kStateEatBall = 3,
        kStateUnused = 4,
        kStateHelpLife = 5,
        kStateFailRequested = 6,
        kStateFailRoll = 7,
        kStateFailed = 8,
        kStateWon = 9,
        kStateBossRunOut = 10,
        kStateIdle = 11,
    };
    // Gun states.
    enum : int32_t { kGunNormal = 0, kGunBig = 1, kGunSameColor = 2, kGunSinglePoint = 3, kGunErupt = 4 };

    // Drawing order of the layer's own children.
    static constexpr int kZEruptLayer = 0;
    static constexpr int kZEndHeadInTunnel = 0;
    static constexpr int kZShadowBatch = 1;
    static constexpr int kZBallInTunnel = 2;
    static constexpr int kZEndHead = 3;
    static constexpr int kZTunnelPicture = 3;
    static constexpr int kZGunShadow = 3;
    static constexpr int kZGunMask = 3;
    static constexpr int kZPointer = 3;
    static constexpr int kZBall = 5;
    static constexpr int kZStartLight = 5;
    static constexpr int kZFog = 6;
    static constexpr int kZGun = 7;
    static constexpr int kZMagicBonus = 7;
    static constexpr int kZLabel = 7;
    static constexpr int kZCloud = 10;
    static constexpr int kZBalloon = 20;
    static constexpr int kZDpxlLayer = 99;
    static constexpr int kZExtraScore = 99;
    static constexpr int kZBossFlight = 101;  // a cleared ball flying to the boss
    static constexpr int kZSwapPicture = 100;
    static constexpr int kZTimeBossLayer = 100;
    // The first-level guide overlay on the controller, and the tutorial gift of a gift-guide level
    // (480-point layout; 44 points higher on a tall window).
    static constexpr int kZFreshHelpGuide = 100;
    static constexpr int kTagFreshHelpGuide = 9999;
    static constexpr float kTutorialGiftX = 243, kTutorialGiftY = 368;
    static constexpr int kZPlaceholderBall = -1;  // on the gun, during a classic level's gun entry

    // Child tags.
    static constexpr int kTagSlowShotEmitter = 5487;
    static constexpr int kTagGunRotateEmitter = 5488;
    static constexpr int kTagFireEffect = 50;  // on the ready ball's sprite
    static constexpr int kTagPlaceholderReady = 6001;  // on the gun during a classic level's gun entry
    static constexpr int kTagPlaceholderNext = 6002;
    // Action tags.
    static constexpr int kTagEmptyScreenPush = 3999;
    static constexpr int kTagReadyBallMove = 1248;
    static constexpr int kTagGunRecoil = 1249;
    static constexpr int kTagGunSpin = 999;

    // Play units.
    static constexpr int32_t kBallIndexSize = 130;       // path points a ball takes
    static constexpr float kStep = 1.0f / 60.0f;        // one sub-step
    static constexpr float kAimLineReach = 14.5f;       // points from the aim line
    static constexpr float kNoTargetPointerScale = 7.0f;
    // The ready and next balls stand this far from the shooter along the aim (forward and back).
    static constexpr float kReadyBallDistance = 27.37f;
    static constexpr float kNextBallDistance = 19.32f;
    static constexpr float kPi = 3.14159265358979323846f;
    static constexpr int32_t kShadowBatchCapacity = 150;
    static constexpr int32_t kTimeModeBallsPerChain = 500;
    static constexpr int32_t kMaxGoldAttempts = 1001;
    // Caps on counts read from the level definitions: far above real levels (a few hundred balls, a few
    // dozen special balls), low enough that a damaged definition cannot stall set-up.
    static constexpr int32_t kMaxBallsPerChain = 2000;
    static constexpr int32_t kMaxSpecialBalls = 500;

    static GameLayer* layerWithNewGame(MapReader* map, bool classic);
    static GameLayer* layerWithOldGame(MapReader* map, GameLayerSavePack* pack, bool classic);

    GameLayer();
    ~GameLayer() override;

    // ---- construction and teardown (GameLayer.cpp, GameLayerSetUp.cpp) ----
    virtual bool initNewGameWithMapData(MapReader* map, bool classic);
    virtual bool initOldGameWithMapData(MapReader* map, GameLayerSavePack* pack, bool classic);
    // A targeted handler at priority 0 that does not swallow.
    void registerWithTouchDispatcher() override;
    void onExit() override;

    // ---- chain generator (GameLayerGenerator.cpp) ----
    void createBallsFor(NodeContainer* chain, int32_t number, int32_t pack, int32_t level);
    int32_t conventBadBallType() const;

    // ---- set-up (GameLayerSetUp.cpp) ----
    void setupMapWithPack(int32_t pack, int32_t level);
    ObelNode* addNewNodeToList(NodeContainer* chain, int32_t color, int32_t color2);
    bool findABallAndMakeItGold();
    void addFogTimeDemonProp();
    // n boundaries of equal parts of the shorter chain (autoreleased NSNumbers), nil for n ≤ 0.
    CCArray* getDivisionArray(int32_t n);
    void initFirstBulletAndGun();
    void initFirstBulletAndGunSpecialForClassicMode();
    void updateStartMovingLight(float dt);
    virtual void startLightFinish();
    // The "-iphone5" variant ("name-iphone5.json") of an animation file on a window 568 points high.
    static std::string iphone5FileName(const std::string& name);

    // ---- frame loop (GameLayerFrameLoop.cpp) ----
    void update(float dt) override;
    void updatePathSpeed(float dt);
    // The scale the path-speed timer passes to the chains: trunc(boss factor × the start props' speed scale).
    int32_t pathSpeedScale() const;
    static float distanceFromPointToLine(float x1, float y1, float x2, float y2, float px, float py);
    // How many 1/60 s sub-steps a frame of dt seconds runs: round(60 × dt), halves up, none below 1/120 s.
    static int subStepCount(float dt);
    // The turning speed of the spinning gun (radians a second) with t seconds left.
    static float spinningGunSpeed(float t);

    // ---- chain movement (GameLayerChainMovement.cpp) ----
    PointedNodeInfo* updateMainEngine(NodeContainer* chain);
    void updateFastMoves(NodeContainer* chain);
    void updateObelEnginePath(NodeContainer* chain, float dt);
    bool updateInertiaEngine(Engine* engine, NodeContainer* chain, float dt);
    void resetFastMoves(NodeContainer* chain);
    static int32_t inertiaForce(int32_t n);
    static float inertiaTime(float x);
    void pushBallInWhenScreenEmpty(float dt);
    // The balls-back effect switches touches off while it pulls the chains back, and its back engine's end
    // switches them on. The effect can also end without that end: the empty-screen push stops the engines, a
    // chain that empties stops stepping its engine, a revive's push takes over, the level is decided. Once a
    // frame, a hold with no back engine left running ends and touches come back on while the level is in
    // play (not under the spinning gun, which holds them itself); a decided level ends the hold and keeps
    // the touches it set.
    bool ballsBackHoldsTouches() const { return ballsBackHoldsTouches_; }
    // Whether a chain with balls has its back engine on and time left.
    bool backEngineRunning() const;
    void endBallsBackHold();
    // Whether "ball_back.mp3" has played for the path's boss run-out; kept for the life of the program.
    static bool ballBackPlayed(int32_t path);
    static void resetBallBackFlags();

    // ---- end holes (GameLayerEndHoles.cpp) ----
    virtual void showEndHeads(int32_t path);
    virtual void hideEndHeads(int32_t path);
    void playEndWaringSound(float dt);
    // Makes the end-head layers of both paths (the first step of placing the gun).
    void addEndHeadLayers();

    // ---- balloons (GameLayerBalloons.cpp) ----
    virtual void addBalloonWithArray(CCArray* saved);
    void didBalloonRemove(Balloon* balloon) override;

    // ---- aiming and gun (GameLayerAiming.cpp) ----
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void prime();
    void updateGunElementPosition(float rotation);
    CCAction* gunBackMoveAction();
    CCAction* gunAppearAction();
    CCAction* gunDisappearAction();
    CCAction* gunRotatedAction();
    int32_t bulletColor();
    bool bulletColorInPath(int32_t color);
    ObelNode* randomNodeInScreen();
    void turnGunWithType(int32_t state);
    void changeGunStateNormal();
    void eruptStart();
    void addEruptTimes();
    void changeBulletDisPlay();
    void addFireEffect();
    void removeFireEffect();
    void replaceDpxlAe();
    void setGunVisible(DpxlLayer* layer);
    virtual void findAndHighlightSameColorClearBalls();
    void removeallSameColorClearEffect();

    // ---- bullet flight (GameLayerBulletFlight.cpp) ----
    virtual void updateBullet(float stepped, NodeContainer* chain);
    void gapBonus(int32_t gap);
    int32_t bulletReadIndexAfterInsertToPath(NodeContainer* chain, ObelNode* hit);
    virtual void checkGameBorderAndMagicBonus();

    // ---- insertion (GameLayerInsertion.cpp) ----
    void doBulletIntoPath(NodeContainer* chain, ObelNode* hit);
    bool processBulletInsertAction(ObelNode* ball, NodeContainer* chain);
    virtual void updateInsertingBullet();

    // ---- matching, removal and scoring (GameLayerMatching.cpp) ----
    virtual bool checkAndDoClear(ObelNode* start, ObelNode* mustHave, NodeContainer* chain, ObelNode* inertiaCore,
                                 int32_t reason);
    virtual void removeNodes(CCArray* balls, NodeContainer* chain, int32_t reason);
    void removeSingleNode(ObelNode* ball, NodeContainer* chain, int32_t reason);
    void resetPlayerCombo();
    // The sulk voice's count of combo endings lives as long as the program; tests start it again.
    static void resetSulkCount();

    // ---- aim pointer, controller's side (GameLayerPointer.cpp) ----
    // Makes the pointer at the shooter, turned to the aim, invisible (opacity 0).
    virtual void addPointer();
    // Stretches the pointer to reach a target at this distance from the gun (scale = distance / height).
    virtual void pointerStretchTo(float distance);
    // The pointer's vertical scale.
    virtual void setPointerScaleY(float scale);
    // Turns the pointer to the aim (sprite rotation in degrees).
    virtual void setPointerRotation(float degrees);
    // Tints the arrow with a ball colour.
    virtual void pointerChangeColorTo(int32_t color);
    // Stops the pointer's actions and fades it to the opacity.
    virtual void pointerFadeTo(float duration, uint8_t opacity);

    // ---- bonus drop, controller's side (GameLayerMagicBonus.cpp) ----
    virtual void createMagicBonus(float dt = 0);
    // One frame of the drop's life in play; the drop leaves when its time is up.
    void updateMagicBonusLife(float dt);
    // The drop of a saved level, shown at once (retained).
    void restoreMagicBonus(NSObject* saved);
    // Lets go of the drop (nil afterwards).
    void releaseMagicBonus();
    MagicBonus* magicBonusDrop() const { return magicBonus_; }

    // ---- clouds (GameLayerClouds.cpp) ----
    virtual void addCloudWithPos(CGPoint position);

    // ---- score labels and clear effects (GameLayerScoreLabels.cpp) ----
    virtual void ballClearAt(CGPoint place, int32_t color);
    virtual void clearLabelSet(int32_t score, int32_t combo, int32_t throughGap, CCArray* magics, CGPoint place,
                               int32_t color);
    CCAction* labelAction(float delay);
    CCAction* labelChildAction(float delay);
    CCAction* bigLabelAction();
    virtual void showAmazingLabel();
    static CGPoint inScreenPoint(CGPoint point, CGSize size);
    // How far a floating element rises during its life (labelAction).
    static constexpr float kLabelRise = 16.1f;
    // `point` moved the least so that `box` (relative to the point) lies inside the window from the start
    // to the end of a rise of `rise` points; a box larger than the window is centred on that axis.
    static CGPoint insideWindow(CGPoint point, CGRect box, float rise);
    // Moves a floating element (with the number it carries) inside the window for its whole rise.
    static void keepFloatingInWindow(CCNode* node);

    // ---- end of play (GameLayerEndOfPlay.cpp) ----
    // Tags and order of the win run.
    static constexpr int kTagWinLabelAction = 99;  // the action that ends the letters' time
    static constexpr int kZEndLetter = 20;
    static constexpr int kZTimeUp = 99;
    static constexpr float kWinTickInterval = 0.03f;
    static constexpr float kWinLettersTime = 2.5f;
    static constexpr int32_t kWinSparkleScore = 100;  // run-bonus points a ball length of path left gives
    static constexpr int32_t kTimeBonusPerSecond = 20;
    // YES in play on a classic or world-map level while no revive offer is open.
    bool isGoToHelpLife() const;
    // Opens the revive offer: both chains stop, touches off, state 5, the scene asked, the controller's
    // timers paused (its actions go on).
    virtual void huKouTuoXian();
    // HelpLifeProtocol: the revive offer's answer.
    void didClickYesWithType(int32_t type) override;
    void didClickNoWithType(int32_t type) override;
    // A ball reached the hole (nil: the refused offer): the fail roll starts once.
    virtual void doGameFail(NodeContainer* chain, ObelNode* ball);
    // The fail roll's force for a chain of this many balls: trunc(balls × 1300 / 120), 750 below 500.
    static int32_t failRollForce(int32_t balls);
    // Every ball is in the hole: the fail is reported to the scene 0.3 s later.
    virtual void didBallIntoFailHole();
    // The win run: bonuses, sparkles along the emptied paths, the letters or the time-up animation.
    virtual void gameWinEffect();
    // One tick of the win run (every 0.03 s); the last one grades the level and fills the record.
    void updateWinEffect(float dt);
    CCAction* endLableAction1();
    CCAction* endLableAction2();
    // Hides the aim line and the balls and lets the gun vanish.
    virtual void gunAndBulletDisappear();
    // The score bar finished counting the end score (object: its win flag).
    void updateScoreDidFinished(NSObject* notification);
    // The run bonus of one path emptied at this path position: a sparkle's points per whole ball length
    // of path left in front of it (0 for an index of 0 or less).
    static int32_t runBonus(int32_t pathLength, int32_t winIndex);
    // The time bonus for whole seconds played against the level's bonus time (may be negative).
    static int32_t timeBonus(float gameTime, int32_t bonusGameTime);
    // Stars for a score against the level's thresholds (0 to 3).
    static int32_t starsForScore(int32_t score, int32_t one, int32_t two, int32_t three);
    // The gold the stars add: 8, 5, 3 or 0.
    static int32_t starGold(int32_t stars);

    // ---- level flow (GameLayerLevelFlow.cpp) ----
    void didUseProp(NSObject* notification);
    void bossAngryWithType(NSObject* notification);
    // YES: the controller's scheduled updates pause (its actions go on) and touches go off; NO: they resume,
    // touches come back on while the level is still in play, and the anger push follows (GameLayerBoss.cpp).
    virtual void pauseGame(bool pause);
    // The anger push: both chains' back engines stop and their main engines resume slowly; with the boss's
    // push force the first chain is pushed at it for 0.5 s.
    virtual void pushBallForBoss();
    // Back effects end; both chains' main engines, unlocked, resume their push over `updates` updates.
    void releaseChainsToPush(int32_t updates);
    // A cleared ball's flight reached the boss: the boss met then (none after its death) takes the hit.
    virtual void landBossHit(int32_t color);
    // The boss died: the level goes idle while the extra score shows, then runs out (state 10).
    virtual void bossDied();
    // The bad-magic operations a boss's anger calls (GameLayerBadMagic.cpp).
    virtual void makeGunRotate();
    virtual void makeBallSlow();
    virtual void makeAnyBallFog();
    virtual void makeAnyBallFreeze();
    void eruptStartNotification(NSObject*) { eruptStart(); }
    virtual void doStartUpClearHelp();
    virtual void undoStartUpClearHelp();
    // The clearing step's guide shows the swap at the gun and then the shot into the gap between chain 1's
    // two lit balls: its second finger (kClearingShotFinger) taps the gap where the stopped chain stands, since
    // how far the chain came before the step depends on the frames before it (play advances in whole steps
    // of 1/60 s a frame, whatever the frame's length).
    static constexpr std::size_t kClearingShotFinger = 1;
    // The gap: the path point half-way between chain 1's first two balls, in this layer's space; nullopt
    // without two balls.
    std::optional<CGPoint> clearingGap() const;
    virtual void removeFalseBallsAndAllowTouch();
    // Lets the start light run again (`isGuideing_` holds it back). Nothing in the level flow sets the flag
    // or calls this; it is the guides' way to end the hold.
    void setIsGuideingNo() { isGuideing_ = false; }
    virtual int32_t getAInBallMagicEffect();
    virtual void findABallAndMakeItMagic(int32_t code);
    virtual void doInBallMagic(ObelNode* ball, NodeContainer* chain);
    virtual bool doInBallBadMagic(ObelNode* ball, NodeContainer* chain);
    // ---- bad magic and field specials (GameLayerBadMagic.cpp; makeBallSlow (kSlowShotSeconds),
    // makeGunRotate (kGunRotateSeconds, touches off), makeAnyBallFog and makeAnyBallFreeze (each resumes the
    // level the boss paused) are declared with the boss's operations) ----
    virtual void subScore(ObelNode* ball);  // the basic score falls by kBadScoreLoss (may go below 0)
    virtual void runSubScoreAction(ObelNode* ball);
    // The demon's grip on both chains (updates paused), then the type-1 revive offer after kDemonOfferDelay.
    virtual void hitDemon();
    virtual void hitDemon(NodeContainer* chain);
    virtual NodeContainer* randomPath();
    // The index of the last ball of the chain's leading run whose sprites lie in the window (the core ends
    // the run); -1 when there is none.
    virtual int32_t getMaxIndexInScreen(NodeContainer* chain);
    // How many balls a fog attack covers for the last on-screen index m, and the index range of cover k
    // (1-based) among them.
    static int32_t fogCoverCount(int32_t m);
    static void fogCoverRange(int32_t m, int32_t k, int32_t* low, int32_t* high);
    // The boss's attack animation for a fog attack of `count` covers: its fog pieces' window positions and
    // its length in seconds (false, nothing given, without a boss or its animation).
    virtual bool bossFogPieces(int32_t count, std::vector<CGPoint>* positions, float* length);
    virtual void addFog(BallFog* fog, ObelNode* ball, float delay);
    virtual void moveFog(BallFog* fog, ObelNode* ball);
    virtual void addAe(ObelNode* ball);
    static constexpr float kSlowShotSeconds = 10.0f;
    static constexpr float kGunRotateSeconds = 5.0f;
    static constexpr int32_t kBadScoreLoss = 1000;
    static constexpr float kDemonOfferDelay = 1.0f;
    static constexpr float kFogFlight = 0.3f;           // a fog piece's flight to its ball
    static constexpr float kFogNoBallResume = 0.5f;     // the fog attack's resume when no ball is on screen
    static constexpr float kFreezeParticleStart = 1.34f;
    static constexpr float kFreezeParticleFlight = 0.8f;
    static constexpr float kFreezeAfterParticle = 1.3f;  // balls freeze and play resumes this long later
    static constexpr float kFreezeOneBallResume = 0.5f;
    // The animation nodes the fog sprite ("im18.json") and the cloud and its top ("im24.json") go in.
    static constexpr int kFogAnimationNode = 2;
    static constexpr int kCloudAnimationNode = 3;
    static constexpr int kCloudTopAnimationNode = 2;
    virtual void magicEffectActive(int32_t code, CGPoint position);
    virtual void refreshColor();
    virtual void bigGun(float angle);
    virtual void bigGun(float angle, NodeContainer* chain);
    virtual void clearSameColor(int32_t color);
    virtual void clearSameColor(int32_t color, NodeContainer* chain);
    virtual void bomb(ObelNode* center, bool isBig, bool isResetFastMoves);
    virtual void bomb(ObelNode* center, NodeContainer* chain, bool isBig, bool isResetFastMoves);
    virtual void eatBall(ObelNode* eater);
    virtual void eatBallOver();
    virtual void printer(ObelNode* ball, NodeContainer* chain);
    // ---- props and good magic balls (GameLayerProps.cpp) ----
    // The aim line for 20 s of normal-gun time; it also ends a running slow-shot effect.
    virtual void startPointerShow();
    virtual void refreshColor(NodeContainer* chain);
    virtual void moveSlow();
    virtual void moveFaster();
    virtual void moveStop();
    virtual void ballsSlow(NodeContainer* chain);
    virtual void ballsFaster(NodeContainer* chain);
    virtual void ballsStop(NodeContainer* chain);
    // A speed effect on one chain: its main force ramps to `force` over 60 updates and stays `seconds`.
    virtual void ballSpeedAction(int32_t force, float seconds, NodeContainer* chain);
    virtual void bombAt(CGPoint point);
    virtual void firebombAt(CGPoint point);
    virtual void sameColorClearAt(CGPoint point);
    virtual void goldEffect(CGPoint point);
    virtual void printerJumpFrom(int32_t index, int32_t path);
    static constexpr float kBigBombRadius = 92.0f;
    static constexpr float kSmallBombRadius = 73.6f;
    static constexpr double kBigGunCone = 0.5235987755982988;  // 30 degrees either side of the aim
    static constexpr float kEatBallStep = 0.2f;
    static constexpr float kEatBallReach = 33.8f;
    static constexpr int32_t kEatBallMaxSteps = 8;
    // One run of a colour refresh's new sequence; `forced` when ten redraws still gave the previous colour.
    struct ColorRun {
        int32_t color = 0;
        int32_t length = 0;
        bool forced = false;
    };
    // The runs of a new colour sequence for a level of the pack, holding at least `balls` colours.
    static std::vector<ColorRun> colorRefreshRuns(int32_t pack, int32_t balls);
    virtual void moveBackward();
    virtual void ballsBack(NodeContainer* chain);
    // The revive's push back: "back.mp3", then each chain's back engine at the revive's force.
    virtual void moveBackwardForHelpLife();
    virtual void ballBackForHelpLife(NodeContainer* chain);
    // Ends the demon look of both chains' balls (each keeps its own code, its timer restarted).
    virtual void exorcismDemon();
    virtual void exorcismDemon(NodeContainer* chain);
    virtual void hitBossActionWithBall(CCSprite* sprite, int32_t magicEff, int32_t color, float delayTime);
    virtual void magicBonus(int32_t kind, int32_t score, int32_t gold, CGPoint position, int32_t bulletColor);
    bool gameIsOver() const;
    virtual bool updateMainEngineForWinBoss(NodeContainer* chain);
    // The saved level in progress (autoreleased).
    virtual GameLayerSavePack* save();
    // The level held under the pause menu: play time brought up to date, touches off, the controller's and
    // its direct children's timers and actions stopped; `resume` starts them again.
    virtual void pause();
    virtual void resume();
    // A pop-up opened over play (the prop pack, the guides' pop-ups) closed: play goes on.
    void confirm(NSObject* popup) override;

    // A hash of every chain ball's path, position in tenths of a path point, colour and magic effect (FNV-1a,
    // 64 bits): equal after the same frames from the same seed, whatever the build.
    uint64_t determinismHash() const;

    // ---- read-only properties ----
    bool isClassicMode() const { return isClassicMode_; }
    bool isShoot() const { return isShoot_; }
    bool isShowBuyProp() const { return isShowBuyProp_; }
    void setIsShowBuyProp(bool b) { isShowBuyProp_ = b; }
    int32_t newGameMode() const { return newGameMode_; }
    int32_t guideType() const { return guideType_; }
    bool isEasyGameMode() const { return isEasyGameMode_ != 0; }
    const WinFailLayerInfos& wfLayerInfos() const { return wfLayerInfos_; }

    // ---- fields, in declaration order; object fields are owned unless marked ----
    Ref<CCSpriteBatchNode> shadowBatch;  // every ball shadow, drawn in one call
    Ref<MapReader> mapData;
    Ref<NodeContainer> path1;
    Ref<NodeContainer> path2;  // nil on a one-path level
    Ref<ObelNode> nextBullet;
    Ref<ObelNode> readyBullet;
    Ref<ObelNode> bullet;            // the ball in flight
    ObelNode* insertingBullet = nullptr;  // not owned: its chain holds it
    CCSprite* gun = nullptr;                // not owned: a child
    CCSprite* gunMask = nullptr;            // not owned: a child
    EndHeadLayer* endHeadLayer1 = nullptr;  // not owned: a child
    EndHeadLayer* endHeadLayer2 = nullptr;  // not owned: a child; nil on a one-path level
    BallShadow* gunShadow = nullptr;        // not owned: a child
    ObelNode* pointedNode = nullptr;        // not owned: the aim target
    Pointer* pointer = nullptr;             // not owned: a child
    bool pointerShow = false;
    float pointerShowTimer = 0;
    float fastEnterTimer = 0;

protected:
    // Owned: one reference, taken by `restoreMagicBonus` or `createMagicBonus`, given back by
    // `releaseMagicBonus` (GameLayerMagicBonus.cpp, where the drop's class is known).
    MagicBonus* magicBonus_ = nullptr;

public:
    float addInBallMagicEffectTimer = 0;
    float addBalloonTimer = 0;
    float gunAngle = 0;
    Ref<CCArray> magicBalls;
    int32_t gunState = kGunNormal;
    Ref<CCArray> balloonArray_;
    int32_t startIndex1 = 1, startIndex2 = -1;
    float startLightTimer = 0;
    int32_t winIndex1 = -1, winIndex2 = -1;
    bool winLabelEffectsDone = false;
    bool haveDoneObelVoiceBack = false;
    Ref<NSDate> gameTimer;
    float effBcktimer = 0;
    int32_t effBckcurrent = 0;

protected:
    bool ballsBackHoldsTouches_ = false;  // the balls-back effect switched touches off

public:

protected:
    bool isClassicMode_ = false;

public:
    float playingEndWarningSoundTimer = 0;
    bool setFreshHelpBulletAndBall = false;
    bool freshHelpClearProcessing = false;
    ObelNode* gapBorder1 = nullptr;  // not owned
    ObelNode* gapBorder2 = nullptr;  // not owned
    float gameFailTimer = 0;
    int32_t isEasyGameMode_ = 0;

protected:
    bool isShoot_ = false;

public:
    bool isUsedHelpLife_ = false;
    Ref<CCArray> cloudArray_;
    BossLayer* boss_ = nullptr;       // not owned: a child
    TimeLayer* timescore_ = nullptr;  // not owned: a child
    int32_t newGameMode_ = 0;
    bool isErupt_ = false;
    EruptLayer* eruptLayer_ = nullptr;  // not owned: a child; only in a new game
    bool isSendBallSlow_ = false;
    float sendBallSlowTimer_ = 0;
    bool isGunRotated_ = false;
    float gunRotatedTimer_ = 0;
    int32_t singlePointTimes_ = 0;
    ObelNode* eatBallNode_ = nullptr;  // not owned
    float eatBallTimer_ = 0;
    int32_t eatBallTimes_ = 0;
    bool eatBallClosing_ = false;  // the eater's closing animation runs
    int32_t guideType_ = 0;
    bool isGuideing_ = false;
    float winBossTimer_ = 0;
    bool isPushOver_ = false;
    bool isGunHavedAppear_ = false;

protected:
    bool isShowBuyProp_ = false;

public:
    int32_t gameState = kStateStartLight;
    GameScoreInfos sInfo;

protected:
    WinFailLayerInfos wfLayerInfos_;
    // The win record is complete (the win run ended); the score bar's finished notification counts only
    // then, and only once.
    bool winRecordDone_ = false;
    bool winReported_ = false;

    // ---- helpers shared by the files ----
    // A uniform draw in [0, 1): random() / 2^31 of the engine's source.
    static float randomUnit();
    // A uniform integer 0 … 2^31 − 1 of the engine's source (the Parts' rand()).
    static long randomInt();
    // The chains in path order (path 2 may be nil).
    NodeContainer* chainOfPath(int32_t path) const { return path == 1 ? path1.get() : path2.get(); }
    bool hasBalls(const NodeContainer* chain) const { return chain && chain->length() > 0; }
    // Whether a tunnel of the chain's path hides the index.
    bool tunnelHides(int32_t path, int32_t index) const;
    // The steps of `update:` by game state; false ends the frame.
    bool stepGameState(float dt);
    bool stepPlay(float dt);
    bool stepEatBall(float dt);
    void stepFastEnter(float dt);
    void stepBossRunOut(float dt);
    void stepClockEffects(float dt);
    // One chain's part of a sub-step; false when the state became 9 after its fast moves.
    bool stepChain(NodeContainer* chain, PointedNodeInfo** target);
    void applyAimTarget(PointedNodeInfo* target);
    // Offers a ball to the aim test of the chain's target.
    void offerAimTarget(PointedNodeInfo* target, ObelNode* ball) const;
    // The revive offer or the fail, for a ball that reached the end of its path.
    void ballReachedHole(NodeContainer* chain, ObelNode* ball);
    // Shows a ball's body and shadow once it has entered the path.
    static void showEnteredBall(ObelNode* ball);
    // The walk of the back and inertia engines behind a ball moving backward (steps 6 and 7).
    void pullBackBehind(NodeContainer* chain, ObelNode* start, int32_t force, bool withWave, bool stopAtTail);
    void moveMainEngineForwardIfPulledOff(NodeContainer* chain);
    NewGameModeInfo* addShadowBatchAndReadMap(MapReader* map);
    void addGunShadowAndMask(CGPoint g, float r, bool growing);
    // Gives a ball its fog sprite (and, when the animation player exists, its fog animation).
    void addFogToBall(ObelNode* ball, bool placed);
    // Rebuilds a restored chain's sprites.
    void rebuildChainSprites(NodeContainer* chain);
    void addTunnelPictures(int32_t pack, int32_t level);
    void schedulePlay();
    // The ready and next balls with their sprites at the gun.
    ObelNode* makeGunBall(int32_t color, CGPoint at, float rotation, bool visible);
    CGPoint gunPoint(float distance) const;
    float gunRotationDegrees() const;
    // Colour ranges and run weights the generator reads, checked (see GameLayerGenerator.cpp).
    struct GeneratorInputs;
    GeneratorInputs generatorInputs() const;
    void appendTutorialBalls(NodeContainer* chain);
    // Forgets the target ball's highlight when it leaves.
    void forgetBall(ObelNode* ball);

    // The level scene holding the controller (its content layer's parent), nil elsewhere (GameLayerEndOfPlay.cpp).
    GameLayerParent* levelScene() const;
    // Pictures of the two balls' colours on the gun, where the ready and next balls stand (the classic
    // gun entry and the end of a classic win).
    void putBallPicturesOnGun(int32_t readyColor, int32_t nextColor);
    // The four end letters.
    void showEndLetters();
    // The win record's grading and report (the last tick of the win run).
    void finishWinRun();

    // The fail roll's last ball test of one chain (an empty chain counts as rolled in).
    bool chainRolledIn(const NodeContainer* chain) const;

    static bool ballBackFlags_[2];
};
