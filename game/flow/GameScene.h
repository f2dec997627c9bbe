// The level scene, in its least form: the initialisers record which level to play; when the scene
// enters it reads the level's paths, loads the ball sheets, starts the level's music and creates the level
// controller in its content layer, with the score bar beside it. The level flow's screens (pause, win,
// fail, second chance, guides) come later; until then a revive offer is declined at once and the end of a
// level is only recorded.
//
//   GameScene* s = GameScene::sceneWithClassic(0, 1);
//   CCDirector::sharedDirector()->runWithScene(s);     // builds the level on entering
//   s->gameLayer();                                    // the controller (nil when the level is unplayable)
#pragma once

#include <cstdint>
#include <string>

#include "flow/WinFailLayerInfos.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "support/CCArray.h"

class GameLayer;
class GameLayerSavePack;
class GameMenuLayer;
class MapReader;

class GameScene : public CCScene {
public:
    enum : int32_t { kModeClassic = 0, kModeSurvivalNew = 1, kModeSurvivalContinue = 2, kModeStreet = 3, kModeWorld = 4 };

    static GameScene* sceneWithClassic(int32_t pack, int32_t level);
    static GameScene* sceneWithWorld(int32_t pack, int32_t level);
    // Any mode at a given level (tools and tests; survival modes play the level as a survival level).
    static GameScene* sceneWithMode(int32_t mode, int32_t pack, int32_t level);

    bool initClassicWithPack(int32_t pack, int32_t level);
    bool initWorldWithPack(int32_t pack, int32_t level);
    bool initSurvival(bool continueSaved);
    bool initWithStreetSavePack(GameLayerSavePack* pack);
    ~GameScene() override;

    void onEnter() override;

    GameMenuLayer* gameMenuLayer() const { return gameMenuLayer_; }
    CCArray* ballClearParticleSet() const { return ballClearParticleSet_; }
    GameLayer* gameLayer() const { return gameLayer_; }
    CCLayer* contentLayer() const { return contentLayer_; }
    MapReader* mapReader() const { return map_; }
    int32_t mode() const { return mode_; }
    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }
    // Why the level could not be built ("" when it was).
    const std::string& loadError() const { return loadError_; }

    // The revive offer (0 second chance, 1 demon). Until the offer's pop-up exists it is refused through
    // the controller's HelpLifeProtocol on the next frame, after the controller has paused itself.
    virtual void doGameHelpLifeWithType(int32_t type);
    // The ends of a level: recorded until the level-end routing exists.
    virtual void doGameWin(WinFailLayerInfos info);
    virtual void doGameFail(WinFailLayerInfos info);
    virtual void gameFailEnding() { ++failEndings_; }
    virtual void gameWinEnding() { ++winEndings_; }
    int32_t failEndings() const { return failEndings_; }
    int32_t winEndings() const { return winEndings_; }
    const WinFailLayerInfos& lastWinFailInfo() const { return lastWinFailInfo_; }

    // The seven ball sheets and the play sheets from "image.ar", and the roll-frame cache.
    static void loadPlaySheets();

private:
    void buildLevel();
    void refuseHelpLife(float dt);

    int32_t mode_ = kModeClassic;
    int32_t pack_ = 0, level_ = 0;
    bool continueSurvival_ = false;
    bool built_ = false;
    Ref<GameLayerSavePack> savePack_;
    Ref<MapReader> map_;
    Ref<CCArray> ballClearParticleSet_;
    CCLayer* contentLayer_ = nullptr;       // a child
    GameMenuLayer* gameMenuLayer_ = nullptr;  // a child
    GameLayer* gameLayer_ = nullptr;          // a child of the content layer
    std::string loadError_;
    int32_t failEndings_ = 0, winEndings_ = 0;
    int32_t helpLifeType_ = 0;
    WinFailLayerInfos lastWinFailInfo_;
};
