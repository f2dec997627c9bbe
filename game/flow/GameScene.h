// The level scene: one level played in one of five modes (0 classic level, 1 new survival run, 2 survival
// run resumed from "sur.sv", 3 back from the street, 4 world-map stage). On entering it loads the play
// sheets, the ball frames and the clear particles, then builds its content layer: the level's background
// (tag 11259), the level controller and the score bar (z 1). It starts play after the start-up overlays,
// pauses under the pause menu (tag 125) and resumes, replays a level, and hosts the revive offer.
//
//   GameScene* s = GameScene::sceneWithClassic(0, 1);
//   CCDirector::sharedDirector()->replaceScene(s);   // the controller comes on the frame after entering
//   s->gameLayer(); s->gameMenuLayer();
//
// The level controller, the score bar and the pause menu reach the scene as the parent of their parent (the
// content layer), each through the interface of its own (GameLayerParent, GameMenuLayerParent, GamePauseLayerParent).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "play/GameLayerSavePack.h"
#include "flow/GameMenuLayer.h"
#include "flow/GamePauseLayer.h"
#include "flow/GameWinFailLayerBase.h"
#include "flow/HintLayer.h"
#include "flow/ShowPropLayer.h"
#include "play/WinFailLayerInfos.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "play/GuideTopLayer.h"
#include "play/GameLayerParent.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "support/CCArray.h"
#include "support/NSData.h"
#include "app/GameSaveInfos.h"

class GameScene : public CCScene,
                  public GameLayerParent,
                  public GuideTopLayerParent,
                  public GameMenuLayerParent,
                  public GamePauseLayerParent,
                  public GameWinFailLayerParent {
public:
    enum : int32_t { kModeClassic = 0, kModeSurvivalNew = 1, kModeSurvivalContinue = 2, kModeStreet = 3, kModeWorld = 4 };
    enum : int32_t { kTagBackground = 11259, kTagPauseMenu = 125, kTagFreshHelpStartUp = 789 };
    static constexpr const char* kSurvivalFile = "sur.sv";

    static GameScene* sceneWithClassic(int32_t pack, int32_t level);
    static GameScene* sceneWithWorld(int32_t pack, int32_t level);
    static GameScene* sceneWithSurvival(bool resume);
    static GameScene* sceneWithStreetSavePack(NSData* data);
    // Any mode at a given level (tools and tests: a survival mode plays that level as a survival level).
    static GameScene* sceneWithMode(int32_t mode, int32_t pack, int32_t level);

    // The classic, world and survival initialisers start the random source anew (see playSeedAtLevelStart).
    bool initClassicWithPack(int32_t pack, int32_t level);
    bool initWorldWithPack(int32_t pack, int32_t level);
    bool initSurvival(bool resume);
    bool initWithStreetSavePack(NSData* data);
    ~GameScene() override;

    void onEnter() override;
    void onExit() override;

    // ---- start ----
    void startGame();
    void gameStartNew();
    void gameStartSurvivalLoad();
    void gameStartBackFromStreet();
    void initParticleCache();
    void setupBackgroundWithMap(MapReader* map);
    // A tutorial or goal overlay hands the map back: the level controller for a new game on it.
    void didClickGuideWithMap(MapReader* map) override;
    // The level-goal overlay while it is shown (z 4), and the start-prop display until the start delay ends.
    HintLayer* hintLayer() const { return hintLayer_; }
    ShowPropLayer* showPropLayer() const { return showPropLayer_; }
    // The z of the start tutorial overlay (GuideTopLayer) on the scene.
    static constexpr int kZStartGuide = 30;
    static constexpr int kZHintLayer = 4;

    // ---- during play ----
    void doGamePause() override;
    void doGameResume() override;
    void doReplayInPauseView() override;
    void doReplayWithBackGround(bool withBackground) override;
    // The revive offer (0 second chance, 1 demon): the HelpLifeLayer pop-up on the content layer at z 4,
    // answering the level controller, which has paused itself.
    void doGameHelpLifeWithType(int32_t type) override;
    static constexpr int kZHelpLife = 4;
    void doFreshHelpStartUpResume() override;
    void doCleanVipGuide() override;
    // The controller's hand-over of a finished level: the level-end hook hears it first (whatever
    // doGameWin / doGameFail then do, and wherever they route), then doGameWin or doGameFail.
    void handOverWin(const WinFailLayerInfos& info) override;
    void handOverFail(const WinFailLayerInfos& info) override;
    // Who hears every level scene's hand-over (the play harness): the scene, whether it was won and the
    // finished-level record. One hook at a time; empty: none.
    using LevelEndHook = std::function<void(GameScene* scene, bool won, const WinFailLayerInfos& info)>;
    static void setLevelEndHook(LevelEndHook hook);
    // The ends of a level: counted and recorded, then routed by the mode (what the result changes and where
    // it goes next).
    virtual void doGameWin(WinFailLayerInfos info);
    virtual void doGameFail(WinFailLayerInfos info);
    virtual void gameFailEnding() { ++failEndings_; }
    virtual void gameWinEnding() { ++winEndings_; }
    int32_t failEndings() const { return failEndings_; }
    int32_t winEndings() const { return winEndings_; }
    const WinFailLayerInfos& lastWinFailInfo() const { return lastWinFailInfo_; }

    // ---- level-end routing ----
    // What the end of a level leads to, made by the program (the loading scene) and handed in so this scene
    // stays below it: the world map (pass flag, gold), the level screen (the unlock record or nil), the
    // main menu, the street through the loading scene and the street given to the director directly
    // (where to return to, the hand-over data). A departure whose maker is missing is logged and stays.
    struct Routes {
        std::function<CCScene*(bool pass, int32_t gold)> bigMap;
        std::function<CCScene*(NSObject* unlockInfos)> menuClassicBack;
        std::function<CCScene*()> menuMain;
        std::function<CCScene*(int32_t lastScene, NSData* data)> streetLoading;
        std::function<CCScene*(int32_t lastScene, NSData* data)> streetDirect;
    };
    static void setRoutes(Routes routes);
    enum : int32_t { kTagEndLayer = 3390, kTagFlyingGun = 3391, kTagOldBackground = 3392 };
    static constexpr const char* kSurvivalLeaderboard = "com.quillaby.iphone.quillabyobel.leaderboard";
    // Opens the next world-map stage when a win reached the frontier, then the world map.
    void toNextWorldLevelWithIsWin(bool win, int32_t gold) override;
    void toNextWorldLevelWithIsWin(bool win) { toNextWorldLevelWithIsWin(win, 0); }
    void toNextWorldLevelWithIsPass(bool pass, int32_t gold) override;
    void toMenuForWinFail() override;
    void toMenuForPause();
    void toNextClassicLevel();
    void toStreet(int32_t kind, const WinFailLayerInfos& info) override;
    // Made by a classic win that is not a pack's last level; nil otherwise.
    LevelUnlockInfos* tempLevelUnlockInfos() const { return tempLevelUnlockInfos_; }

    // ---- the survival file and order ----
    // Writes "sur.sv" for the survival level in play: its pack and level (little-endian int32), then the
    // keyed archive of the level's record, replacing the file atomically; false when not written.
    // (Without a level in play nothing is written.)
    bool doSurvialGameSave();
    void toSurvialFirstLevel();
    void toSurvialNextLevel();
    int32_t getSurvialLevelFromPack(int32_t pack, int32_t level) const;
    // The level a survival file names: its first 8 bytes, pack and level (little-endian). False when the
    // bytes are fewer or name no level (packs 0 to kClassicPackCount − 1, levels 0 to kLevelsPerClassicPack − 1).
    static bool readSurvivalHeader(const uint8_t* bytes, std::size_t length, int32_t* pack, int32_t* level);
    // The street hand-over's first 16 bytes: pack, level, mode and kind (little-endian). False when the
    // bytes are fewer, name no level, or hold a mode other than 0, 1, 2 or 4.
    struct StreetHeader {
        int32_t pack = 0, level = 0, mode = 0, kind = 0;
    };
    static bool readStreetHeader(const uint8_t* bytes, std::size_t length, StreetHeader* out);
    // A whole survival file: the header, a level of the survival order, and an archive that decodes to a
    // level record. False (with the reason in `why`) when any of these is missing.
    static bool readSurvivalFile(const uint8_t* bytes, std::size_t length, int32_t* pack, int32_t* level,
                                 Ref<GameLayerSavePack>* save, std::string* why = nullptr);
    // The street hand-over data of this level (see StreetSavePack.h): kind 0 the level in progress (the
    // header alone without one), 1 won and 2 failed with the record, other kinds the header alone.
    NSData* streetSave(int32_t kind, const WinFailLayerInfos& info);
    static std::string survivalFilePath();
    static bool haveSurvivalData();
    static void cleanSurvivalData();

    // ---- accessors ----
    GameLayer* gameLayer() const override { return gameLayer_; }
    GameMenuLayer* gameMenuLayer() const { return gameMenuLayer_; }
    LevelScoreBar* levelScoreBar() const override { return gameMenuLayer(); }
    CCLayer* mainContentLayer() const { return mainContentLayer_; }
    CCLayer* contentLayer() const { return mainContentLayer_; }
    CCArray* ballClearParticleSet() const override { return ballClearParticleSet_; }
    void setBallClearParticleSet(CCArray* set) { ballClearParticleSet_ = set; }
    // The map of the level in play (the controller's).
    MapReader* mapReader() const;
    int32_t mode() const { return mode_; }
    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }
    int32_t newMode() const { return newMode_; }
    int32_t survialLevel() const { return 0; }
    // The classic flag given to the controller and the score bar.
    bool classicMode() const;
    // Why the level could not be built ("" when it was).
    const std::string& loadError() const { return loadError_; }

    // The seven ball sheets and the play sheets from "image.ar", and the ball-frame cache.
    static void loadPlaySheets();

    // Where a level that cannot be played goes: the menu hub's scene, made by the application. Without a
    // maker the scene stays empty with the reason in `loadError`.
    static void setMenuHubSceneMaker(std::function<CCScene*()> maker);

private:
    bool initWithMode(int32_t mode, int32_t pack, int32_t level);
    MapReader* newMap(int32_t pack, int32_t level);
    void addGameLayerWithMap(MapReader* map, bool classic);
    void addGameMenuLayer(bool classic);
    void startNewGameAt(int32_t pack, int32_t level);
    // The stored level brought back: its map and background, the score bar at its score, the controller
    // from the record. False when its map cannot be played (the scene then leaves for the menu hub).
    bool restoreLevel(int32_t pack, int32_t level, GameLayerSavePack* save, bool classic);
    void startNewSurvivalRun(const std::string& reason, bool keepFileAside);
    void startAfterDelay(float dt);
    void leaveForMenuHub(const std::string& reason);
    // The routing's steps (GameSceneRouting.cpp).
    void winClassic(const WinFailLayerInfos& info);
    void winWorld(const WinFailLayerInfos& info);
    void winSurvival(const WinFailLayerInfos& info);
    void failClassicOrWorld(const WinFailLayerInfos& info);
    void failSurvival(const WinFailLayerInfos& info);
    void removeLevelParts(bool withBackground);
    void showEndLayer(const WinFailLayerInfos& info, bool won);
    void removeLevelPartsLater();
    void recordEndAnalytics(const WinFailLayerInfos& info, bool won);
    void depart(CCScene* next, const char* where);

    int32_t mode_ = kModeClassic;
    int32_t pack_ = 0, level_ = 0;
    int32_t newMode_ = 0;
    Ref<CCLayer> mainContentLayer_;
    Ref<GameLayer> gameLayer_;          // a child of the content layer while in play
    Ref<GameMenuLayer> gameMenuLayer_;  // a child of the content layer
    Ref<CCArray> ballClearParticleSet_;
    Ref<NSData> streetBackData_;
    Ref<MapReader> startMap_;  // the new game's map until play starts
    Ref<HintLayer> hintLayer_;          // while the goal overlay is shown
    Ref<ShowPropLayer> showPropLayer_;  // until the start delay ends
    std::string loadError_;
    int32_t failEndings_ = 0, winEndings_ = 0;
    WinFailLayerInfos lastWinFailInfo_;
    Ref<LevelUnlockInfos> tempLevelUnlockInfos_;
};
