// A level in progress as the level controller saves it: its chains, magic balls, bonus drop, gun, timers,
// state, score record and balloons. The restored-game initialiser reads these fields; the saved file's
// keyed coding belongs to the level-routing code.
//
//   GameLayerSavePack* pack = level->save();
//   GameLayer* again = GameLayer::layerWithOldGame(map, pack, true);
#pragma once

#include <cstdint>

#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "support/CCArray.h"

class GameLayerSavePack : public NSObject {
public:
    static GameLayerSavePack* pack() { return obelCreate<GameLayerSavePack>(); }

    int32_t packNumber = 0, levelNumber = 0;  // the level the pack belongs to
    Ref<NodeContainer> path1;
    Ref<NodeContainer> path2;   // nil on a one-path level
    Ref<CCArray> magicBalls;    // chain balls with good magic or gold
    Ref<NSObject> magicBonus;   // the bonus drop, or nil
    bool pointerShow = false;
    float pointerShowTimer = 0;
    float fastEnterTimer = 0;
    float gunAngle = 0;
    int32_t gunState = 0;
    int32_t singlePointTimes = 0;
    int32_t gameState = 0;
    int32_t winIndex1 = -1, winIndex2 = -1;
    float addBalloonTimer = 0;
    float addInBallMagicEffectTimer = 0;
    GameScoreInfos sInfo;
    bool haveDoneObelVoiceBack = false;
    int32_t isEasyGameMode = 0;
    bool isShoot = false;
    bool isSendBallSlow = false;
    float sendBallSlowTimer = 0;
    bool isGunRotated = false;
    float gunRotatedTimer = 0;
    Ref<CCArray> balloonInfoArray;  // the balloons' saved dictionaries
};
