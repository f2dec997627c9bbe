// A level in progress as the level controller saves it: its chains, magic balls, bonus drop, gun, timers,
// state, score record and balloons, and its keyed-archive form (the survival file and the street
// hand-over hold it after their headers, which carry the pack and level: the archive does not).
//
//   GameLayerSavePack* pack = level->save();
//   NSData* archive = NSKeyedArchiver::archivedDataWithRootObject(pack);
//   auto* back = dynamic_cast<GameLayerSavePack*>(NSKeyedUnarchiver::unarchiveObjectWithData(archive));
//   GameLayer* again = GameLayer::layerWithOldGame(map, back, true);
//
// Archived under 26 keys, in this order: "k-path1", "k-path2" (nil on a one-path level), "k-magictimer",
// "k-sinfo" (the eleven score numbers, the ninth a float), "key_Balloon_Array" (each live balloon's
// dictionary), "k-magicballs1" and "k-magicballs2" (the unique ids of the magic balls of each chain),
// "k-magicbonus", "k-pointershow", "k-pointershowtime", "k-fastentertime", "k-gunangle", "k-gunstate",
// "k-winpraticleindex1", "k-winparticleindex2", "k-gamestate", "k-addballoontimer",
// "key_have_done_obel_voice_back", "key_IsEasyGameMode", "key_IsShoot", "key_isSendBallSlow",
// "key_sendBallSlowTimer", "key_topCloud" (nil), "key_isGunRotated", "key_gunRotatedTimer",
// "key_SinglePointTimes". The two index keys keep their historical spellings.
//
// Decoding reads the chains first and then finds each magic ball in its chain by id; an id that no ball
// carries is skipped. A record without its first chain, or with a state or gun the level cannot run, is
// refused (the unarchiver answers nil); timers, counters and indices are clamped into what play steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "play/Cloud.h"
#include "play/GameLayer.h"
#include "play/MagicBonus.h"
#include "play/NodeContainer.h"
#include "support/CCArray.h"
#include "support/NSCoder.h"

class GameLayerSavePack : public NSObject, public NSCoding {
public:
    static GameLayerSavePack* pack() { return obelCreate<GameLayerSavePack>(); }

    // The keys of the archive in the order written.
    static const std::vector<std::string>& archiveKeys();

    void encodeWithCoder(NSCoder* coder) override;
    bool initWithCoder(NSCoder* coder) override;

    Ref<NodeContainer> path1;
    Ref<NodeContainer> path2;   // nil on a one-path level
    Ref<CCArray> magicBalls;    // chain balls with good magic or gold
    Ref<MagicBonus> magicBonus; // the bonus drop, or nil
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
    Ref<Cloud> topCloud;  // reserved: stays nil
    bool isGunRotated = false;
    float gunRotatedTimer = 0;
    // The live balloons (encoding asks each for its dictionary) and the dictionaries read back.
    Ref<CCArray> balloonArray;
    Ref<CCArray> balloonInfoArray;
    // The shot ball sliding into a chain when the level was saved, or nil: the archive leaves it out of
    // its chain, while the running chain keeps it. Not archived.
    Ref<ObelNode> insertingBall;
};
