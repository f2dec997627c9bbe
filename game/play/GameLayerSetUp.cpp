// Setting a level up: a new game builds its chains with the generator, places gold, fog, demon and time
// balls and the tunnel pictures, places the gun (at once, or with the entry animation of classic levels)
// and runs the start light; a restored game takes its chains and state from the saved level and rebuilds
// only the sprites. Both end by handing over to the frame loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/LastFailedInfo.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "play/GameLayerSavePack.h"
#include "play/GameLayerParent.h"
#include "math/CGPointExtension.h"
#include "particles/CCParticleSystemQuad.h"
#include "play/Ball.h"
#include "play/BossLayer.h"
#include "play/EruptLayer.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/TimeLayer.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteBatchNode.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/ccUtils.h"

namespace {

// A quarter turn: gunPoint then puts the ready ball straight above the gun.
constexpr float kTutorialGunAngle = 1.5707964f;
// Counted in twelfths of the path, as in setupMapWithPack: on a path of length 6000 it gives a
// push force of 175.
constexpr float kTutorialFastPart = 0.35f;

float setUpDegrees(float radians) { return radians * 180.0f / GameLayer::kPi; }

std::string rollFrameZero(int32_t color) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d_0.png", color);
    return buf;
}

std::string format(const char* f, int a, int b, int c, int d, int e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
    return buf;
}

}  // namespace

// ---- new game ---------------------------------------------------------------------------------------------

// Shared by the new and the restored game: the batch that draws every ball shadow in one call, the level's
// map and its mode record (answered for the caller's further reads). The balls' glows and flashes are
// drawn after the run of balls they belong to (the layer gathers them), so a chain takes a draw call for
// its balls and one for its glows rather than two for every glowing ball.
NewGameModeInfo* GameLayer::addShadowBatchAndReadMap(MapReader* map) {
    setGathersPutOffDraws(true);
    CCSpriteFrame* shadowFrame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("shadow.png");
    // Sprites in a batch must share its texture, so the batch is made from the very sheet that
    // holds the shadow frame.
    if (shadowFrame) shadowBatch = CCSpriteBatchNode::batchNodeWithTexture(shadowFrame->texture(), kShadowBatchCapacity);
    if (shadowBatch) {
        shadowBatch->setPosition(CGPointZero);
        addChild(shadowBatch, kZShadowBatch);
    }
    mapData = map;
    NewGameModeInfo* mode = map ? map->newGameModeInfo() : nullptr;
    // Stays 0 without a map or a mode record. Both set-up methods call this early, because the
    // extra layers, the ball count and the time balls depend on the mode.
    newGameMode_ = mode ? mode->mode() : 0;
    return mode;
}

// Builds a fresh level in a fixed order: mode and layers, then flags and empty lists, then the
// chains, then the gun. The flags must be set before setupMapWithPack, which reads some of them.
// The method ends with the start light running, and startLightFinish begins play.
bool GameLayer::initNewGameWithMapData(MapReader* map, bool classic) {
    if (!CCLayer::init()) return false;
    const int32_t pack = map ? map->packNumber() : 0;
    const int32_t level = map ? map->levelNumber() : 0;

    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    // This drops the cache's own hold on the background pictures; a texture that a sprite still
    // uses lives on until that sprite goes.
    for (const char* name : {"bg1.jpg", "bg1-hd.jpg", "bg2.jpg", "bg2-hd.jpg", "bg3.jpg", "bg3-hd.jpg"})
        textures->removeTextureForKey(name);

    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, notification_selector(GameLayer::updateScoreDidFinished),
                        "notification_update_score_finished", nullptr);
    center->addObserver(this, notification_selector(GameLayer::didUseProp), "notification_Use_Prop", nullptr);
    center->addObserver(this, notification_selector(GameLayer::eruptStartNotification), "notification_Erupt_Start",
                        nullptr);
    center->addObserver(this, notification_selector(GameLayer::bossAngryWithType), "notification_Boss_Angry",
                        nullptr);

    if (GameSaveInfos* saved = GameDataManager::singleton()->saveInfo()) {
        // Stored as one running number from 1, at 25 levels a pack: pack 2, level 3 gives 3 + 50 +
        // 1 = 54.
        saved->setNm_lastSeletedLevel(level + pack * 25 + 1);
        GameDataManager::singleton()->saveAll();
    }
    isShowBuyProp_ = false;
    isGunHavedAppear_ = false;

    addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), hdFileName("donghua.plist"),
                        hdFileName("donghua.png"), resourceArchivePath("image.ar"));

    NewGameModeInfo* mode = addShadowBatchAndReadMap(map);
    cloudArray_ = CCArray::arrayWithCapacity(5);

    SoundManager::singleton()->playBGWithPack(pack, level);

    // At most one of the two layers exists, by mode. The boss needs a map for its place, so mode 3
    // without a map gets none.
    if (newGameMode_ == 2) {
        if (TimeLayer* t = TimeLayer::layerWithPack(pack, level)) {
            t->setPosition(CGPointZero);
            addChild(t, kZTimeBossLayer);
            timescore_ = t;
        }
    } else if (newGameMode_ == 3 && map) {
        if (BossLayer* b = BossLayer::layerWithPack(pack, level, map->bossPos())) {
            b->setPosition(CGPointZero);
            addChild(b, kZTimeBossLayer);
            boss_ = b;
            b->setObelPosition(map->obelPosition());
        }
    }
    if (EruptLayer* e = EruptLayer::layerWithPack(pack, level, map ? map->basePos() : CGPointZero)) {
        addChild(e, kZEruptLayer);
        eruptLayer_ = e;
    }

    guideType_ = mode ? mode->guideType() : 0;
    isShoot_ = false;
    // startLightFinish acts only in this state, so it has to be set before the light can end.
    gameState = kStateStartLight;
    isClassicMode_ = classic;
    setTouchEnabled(true);

    // Type 6 hangs a cloud 100 points above the gun's place. Types 3 and 5 mark balls instead, and
    // wait for the chains in addFogTimeDemonProp.
    if (mode && mode->badBallType() == 6 && map)
        addCloudWithPos(ccpAdd(map->obelPosition(), CGPointMake(0, 100)));

    isUsedHelpLife_ = false;
    pointerShow = false;
    haveDoneObelVoiceBack = false;
    freshHelpClearProcessing = false;
    setFreshHelpBulletAndBall = false;

    gunAngle = randomUnit() * 2.0f * kPi;
    winIndex1 = winIndex2 = -1;

    balloonArray_ = CCArray::arrayWithCapacity(20);
    // Must exist before setupMapWithPack, because findABallAndMakeItGold adds to it.
    magicBalls = CCArray::arrayWithCapacity(5);
    isEasyGameMode_ = 0;
    // Easy mode depends on the record of the last failed level, and applies to classic levels that
    // are not gold levels.
    if (classic && !NewGameModeReader::isGoldModeWithPack(pack, level)) {
        if (LastFailedInfo* failed = MorvantSettingEngine::sharedEngine()->getLastFailedInfo())
            isEasyGameMode_ = failed->isEasyModeWithPack(pack, level) ? 1 : 0;
    }
    // The first classic level is the guided one. The flag changes the chain's push force, the
    // colours of the first two gun balls and the help started after the light, so it is set before
    // any of them is made.
    if (classic && pack == 0 && level == 0) {
        setFreshHelpBulletAndBall = true;
        gunAngle = kTutorialGunAngle;
    }

    setupMapWithPack(pack, level);
    // A classic level gets its gun later, from startLightFinish, with the entry animation.
    if (!classic) initFirstBulletAndGun();

    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.5f),
                                  CCCallBlock::actionWithBlock([] { SoundManager::singleton()->effect("levelStart.mp3"); })));

    // An index of 1 or more is a running light and -1 a finished one. A one-path level starts its
    // second index at -1, so the end test in updateStartMovingLight does not wait for it.
    startIndex1 = 1;
    startIndex2 = path2 ? 1 : -1;
    startLightTimer = 0;
    schedule(schedule_selector(GameLayer::updateStartMovingLight));
    return true;
}

// ---- restored game -----------------------------------------------------------------------------------------

bool GameLayer::initOldGameWithMapData(MapReader* map, GameLayerSavePack* pack, bool classic) {
    if (!CCLayer::init() || !pack) return false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The erupt and boss notifications are not observed, since a restored game creates neither of
    // those layers.
    center->addObserver(this, notification_selector(GameLayer::updateScoreDidFinished),
                        "notification_update_score_finished", nullptr);
    center->addObserver(this, notification_selector(GameLayer::didUseProp), "notification_Use_Prop", nullptr);

    NewGameModeInfo* mode = addShadowBatchAndReadMap(map);
    guideType_ = mode ? mode->guideType() : 0;
    cloudArray_ = CCArray::arrayWithCapacity(5);
    magicBalls = CCArray::arrayWithCapacity(5);

    haveDoneObelVoiceBack = pack->haveDoneObelVoiceBack;
    gameState = pack->gameState;
    pointerShow = pack->pointerShow;
    pointerShowTimer = pack->pointerShowTimer;
    fastEnterTimer = pack->fastEnterTimer;
    sInfo = pack->sInfo;
    winIndex1 = pack->winIndex1;
    winIndex2 = pack->winIndex2;
    addInBallMagicEffectTimer = pack->addInBallMagicEffectTimer;
    // Decoding already turns NaN into 0, but a pack handed over without decoding has not passed
    // that check. A NaN here would spread through gunPoint into the places of both gun balls.
    gunAngle = std::isfinite(pack->gunAngle) ? pack->gunAngle : 0.0f;
    gunState = pack->gunState;
    gameTimer = NSDate::date();
    addBalloonTimer = pack->addBalloonTimer;
    isShoot_ = pack->isShoot;
    isEasyGameMode_ = classic ? pack->isEasyGameMode : 0;
    isSendBallSlow_ = pack->isSendBallSlow;
    sendBallSlowTimer_ = pack->sendBallSlowTimer;
    balloonArray_ = CCArray::arrayWithCapacity(20);
    // The balloons come from the decoded dictionaries. A pack that was not read from an archive
    // has none and restores no balloons.
    addBalloonWithArray(pack->balloonInfoArray ? pack->balloonInfoArray.get() : CCArray::array());
    isGunRotated_ = pack->isGunRotated;
    gunRotatedTimer_ = pack->gunRotatedTimer;
    isClassicMode_ = classic;

    // The layer takes the pack's own container, not a copy. The pack's magic balls are therefore
    // the same nodes as in this chain, and playing on changes the pack's chain too.
    path1 = pack->path1 ? pack->path1.get() : NodeContainer::container();
    path1->setPathName(1);
    path1->setRelatedMap(map);
    rebuildChainSprites(path1);
    // The map decides the number of paths, not the pack: a second chain is ignored on a one-path
    // map, and a missing one is replaced by an empty container on a two-path map.
    if (map && map->pathCount() == 2) {
        path2 = pack->path2 ? pack->path2.get() : NodeContainer::container();
        path2->setPathName(2);
        path2->setRelatedMap(map);
        rebuildChainSprites(path2);
    }
    addTunnelPictures(map ? map->packNumber() : 0, map ? map->levelNumber() : 0);

    initFirstBulletAndGun();
    schedulePlay();
    // Applied once initFirstBulletAndGun has made the gun it turns.
    turnGunWithType(gunState);
    singlePointTimes_ = pack->singlePointTimes;

    // In other states touch is not switched on here, and the bonus, the magic effects and the
    // pointer are not brought back.
    if (gameState == kStatePlay || gameState == kStateFastEnter) {
        setTouchEnabled(true);
        restoreMagicBonus(pack->magicBonus);
        if (pack->magicBalls) {
            for (NSObject* o : *pack->magicBalls) {
                auto* ball = dynamic_cast<ObelNode*>(o);
                if (!ball) continue;
                magicBalls->addObject(ball);
                // Puts the ball's saved effect on again, now that rebuildChainSprites has given
                // the ball a new sprite.
                ball->addInBallMagicEffect(ball->magicEffect());
            }
        }
        // The pointer takes the colour of the new ready ball, so this has to follow
        // initFirstBulletAndGun.
        if (pointerShow && readyBullet) {
            pointerChangeColorTo(readyBullet->color());
            pointerFadeTo(1.0f, 255);
        }
        // The bonus interval starts over: the first call comes a full 20 s after the restore,
        // however much had passed before the save.
        if (map && map->gifts() && map->gifts()->count() > 0)
            schedule(schedule_selector(GameLayer::createMagicBonus), 20.0f);
        resetFastMoves(path1);
        if (path2) resetFastMoves(path2);
    }
    // Comes last so that it overrides the touch enabling above while the gun is rotated.
    if (isGunRotated_) setTouchEnabled(false);
    return true;
}

// Gives each ball of a restored chain its sprite, effects and shadow, walking from the first ball
// to the tail node, which ends the walk and gets no sprite. A ball whose sprite cannot be made is
// left without the rest, since those steps need the body.
void GameLayer::rebuildChainSprites(NodeContainer* chain) {
    for (ObelNode* n = chain->firstBall(); n != chain->tailBall(); n = n->nextNode()) {
        // The parent path also decides under which chain's key a magic ball is saved next time.
        n->setParentPath(chain);
        ObelPointInfo* at = mapData ? mapData->infoOf(n->postionIndex(), chain->pathName()) : nullptr;
        Ball* body = Ball::ballWithColor(n->color());
        if (!body) continue;
        if (at) {
            body->setPosition(at->position());
            body->setRotation(at->angle());
        }
        addChild(body, kZBall);
        n->setBody(body);
        // Good magic is not handled here; initOldGameWithMapData puts it back from the pack's
        // magic ball list.
        n->addBadMagicEffect(n->magicEffect());
        if (n->isHaveFog()) addFogToBall(n, true);
        if (n->isFreeze()) body->addIceSprite();
        // The sprite was added at the normal ball level and changes level if its index lies in a
        // tunnel.
        reorderChild(body, tunnelHides(chain->pathName(), n->realIndex()) ? kZBallInTunnel : kZBall);
        BallShadow* shadow = BallShadow::ballShadow();
        if (shadow) {
            shadow->updatePosition(body->position());
            if (shadowBatch) shadowBatch->addChild(shadow);
            n->setBodyShadow(shadow);
        }
    }
}

void GameLayer::addFogToBall(ObelNode* ball, bool placed) {
    BallFog* fog = BallFog::ballFog();
    if (!fog) return;
    // The fog sprite drifts in its own "im18.json" animation, put in the animation's node "2" and played
    // without removal; the animation's layer sits at the fog's drawing level and removing the fog removes
    // it. Without the file (or its node) the layer still holds the sprite, standing still.
    Ref<AeAnimation> drift = AeAnimation::animationWithJsonFile(aeAnimationPath("im18.json"));
    CCNode* holder = drift ? static_cast<CCNode*>(drift->layer()) : nullptr;
    if (!holder) holder = CCNode::node();
    addChild(holder, kZFog);
    if (drift) {
        drift->spritesDictionary()->setObject(fog, aeIndexKey(kFogAnimationNode));
        drift->playWithAutoRemove(false);
    }
    if (!fog->parent()) holder->addChild(fog);
    // A restored ball is already on the path, so its fog is shown at once. Set-up passes false,
    // and the fog starts hidden because the chain has not rolled in yet.
    if (placed && ball->body()) {
        fog->updatePosition(ball->body()->position());
    } else {
        fog->setVisible(false);
    }
    ball->addFog(fog);
}

// ---- map set-up --------------------------------------------------------------------------------------------

void GameLayer::setupMapWithPack(int32_t pack, int32_t level) {
    // Ids start over before the first ball is made. Saves name magic balls by these ids, so
    // resetting them once balls exist could give two balls the same id.
    ObelNode::resetUniqueIDs();
    MapDiffcultyInfo* d = mapData ? mapData->mapDiffcultyInfo() : nullptr;
    const bool twoPaths = mapData && mapData->pathCount() == 2;

    int32_t count = newGameMode_ == 2 ? kTimeModeBallsPerChain : (d ? d->total_balls() : 0);
    // Two paths share the count and the fraction is dropped: 121 balls give 60 on each path.
    if (twoPaths) count = static_cast<int32_t>(static_cast<float>(count) * 0.5f);
    count = std::clamp(count, 0, kMaxBallsPerChain);

    int32_t gold = 0;
    if (NewGameModeReader::isGoldModeWithPack(pack, level)) {
        GameSaveInfos* saved = GameDataManager::singleton()->saveInfo();
        const float left = saved ? static_cast<float>(saved->specialLevelGold(pack, level)) : 0.0f;
        // One gold ball stands for 10 of the remaining gold, rounded up: 95 left gives 10 balls.
        // 1000 left would give 100, which is cut to 40 in packs 0 to 2 and to 80 after them.
        const float balls = std::ceil(left / 10.0f);
        const int32_t cap = pack > 2 ? 80 : 40;
        // Compared as floats before the cast, so a huge remainder meets the cap and is not
        // converted to an int.
        gold = balls >= static_cast<float>(cap) ? cap : (balls > 0 ? static_cast<int32_t>(balls) : 0);
    }

    float share = d ? d->fast_part() : 0.0f;
    if (setFreshHelpBulletAndBall) share = kTutorialFastPart;
    if (!(share >= 0.0f)) share = 0.0f;  // NaN or negative: no fast entry
    share = std::min(share, 12.0f);      // at most one path length a step

    for (int32_t p = 1; p <= (twoPaths ? 2 : 1); ++p) {
        NodeContainer* chain = NodeContainer::container();
        // The path name and map are set before the chain is filled, because addNewNodeToList looks
        // up sprite places by the path name.
        chain->setPathName(p);
        chain->setRelatedMap(mapData);
        if (p == 1) {
            path1 = chain;
        } else {
            path2 = chain;
        }
        createBallsFor(chain, count, pack, level);
        const float length = static_cast<float>(mapData ? mapData->lengthOfPath(p) : 0);
        // The share counts twelfths of the path: length 6000 with a share of 3 gives 1500, and the
        // largest share, 12, gives the full 6000.
        chain->setFastEnterPushForce(static_cast<int32_t>(length * share / 12.0f));
        // The first ball gets the push, so this has to wait until the chain has been filled.
        chain->assignMainEngine(chain->firstBall(), chain->fastEnterPushForce());
    }

    if (gold > 0) {
        int32_t placed = 0;
        // A try fails when it hits a ball that already has an effect, so tries are counted apart
        // from successes. A short chain may end with fewer gold balls than asked for, but the loop
        // ends.
        for (int32_t calls = 0; placed < gold && calls < kMaxGoldAttempts; ++calls)
            if (findABallAndMakeItGold()) ++placed;
    }
    addFogTimeDemonProp();
    addTunnelPictures(pack, level);
}

void GameLayer::addTunnelPictures(int32_t pack, int32_t level) {
    if (!mapData || !mapData->shadowPicPositions()) return;
    // The smaller of the declared count and the stored positions is used, so a map that declares
    // too many pictures does not read past its position list.
    const int32_t n = std::min<int32_t>(mapData->shadowPicCount(),
                                        static_cast<int32_t>(mapData->shadowPicPositions()->count()));
    const std::string mapAr = resourceArchivePath("map.ar");
    for (int32_t i = 0; i < n; ++i) {
        // Pack 2, level 7, picture 0 is "2-7/2-7-0.png" in the map archive. A picture that is not
        // found is skipped and the others are still placed.
        CCSprite* s = spriteWithArchName(hdFileName(format("%d-%d/%d-%d-%d.png", pack, level, pack, level, i)), mapAr);
        if (!s) continue;
        s->setPosition(mapData->shadowPicPositions()->getControlPointAtIndex(i));
        addChild(s, kZTunnelPicture);
    }
}

// Makes a ball, appends it to the chain and gives it a sprite and a shadow. Without a chain the
// bare node is returned, with no parent, sprite or shadow.
ObelNode* GameLayer::addNewNodeToList(NodeContainer* chain, int32_t color, int32_t color2) {
    ObelNode* n = ObelNode::nodeWithColor(color, color2);
    if (!n || !chain) return n;
    n->setParentPath(chain);
    // Inserted before postionIndex is read, so the sprite is placed by the index the ball has in
    // its chain.
    chain->insertNodeToTail(n);
    if (Ball* body = Ball::ballWithColor(color)) {
        if (mapData) {
            ObelPointInfo* at = mapData->infoOf(n->postionIndex(), chain->pathName());
            body->setPosition(at->position());
            body->setRotation(at->angle());
        }
        addChild(body, kZBall);
        n->setBody(body);
        // Ball and shadow start hidden: during set-up the chain has yet to roll in.
        body->setVisible(false);
        if (BallShadow* shadow = BallShadow::ballShadow()) {
            shadow->updatePosition(body->position());
            if (shadowBatch) shadowBatch->addChild(shadow);
            n->setBodyShadow(shadow);
            shadow->setVisible(false);
        }
    }
    return n;
}

// Makes one attempt and reports whether a ball turned gold; setupMapWithPack repeats it. With two
// paths, each is picked about half the time.
bool GameLayer::findABallAndMakeItGold() {
    NodeContainer* chain = path1;
    if (path2 && randomUnit() <= 0.5f) chain = path2;
    if (!chain || chain->length() == 0) return false;
    // The draw covers 0 up to and including the length. An index without a ball counts as a failed
    // attempt.
    const int32_t n = static_cast<int32_t>(randomInt() % (chain->length() + 1));
    ObelNode* ball = chain->nodeAtIndex(n);
    if (!ball || ball->magicEffect() != 0) return false;
    ball->addInBallMagicEffect(48);
    // Listed here as well, so that the ball is among the magic balls of a save.
    magicBalls->addObject(ball);
    return true;
}

// Answers the last index of each of n equal parts: length 100 with n = 4 gives 25, 50, 75 and 99,
// the last one held to length - 1. The shorter chain sets the length, so the bounds fit both
// chains. With more parts than balls the step is 0, and the bounds stop growing.
CCArray* GameLayer::getDivisionArray(int32_t n) {
    if (n <= 0 || !path1) return nullptr;
    int32_t length = path1->length();
    if (path2) length = std::min(length, path2->length());
    const int32_t step = length / n;
    CCArray* out = CCArray::arrayWithCapacity(static_cast<unsigned int>(std::min(n, kMaxSpecialBalls)));
    for (int32_t i = 1; i <= n; ++i)
        out->addObject(NSNumber::numberWithInt(std::min(length - 1, step * i)));
    return out;
}

void GameLayer::addFogTimeDemonProp() {
    NewGameModeInfo* mode = mapData ? mapData->newGameModeInfo() : nullptr;
    if (!mode || !path1) return;
    auto randomChain = [&]() -> NodeContainer* {
        if (path2 && (randomInt() & 1)) return path2;
        return path1;
    };
    // Picks one ball per part of the chains, from just after the previous boundary up to this one. A
    // boundary below its lower bound (more parts than balls) is skipped: no part lies there.
    auto eachPart = [&](int32_t number, const std::function<void(ObelNode*)>& mark) {
        CCArray* bounds = getDivisionArray(std::min(number, kMaxSpecialBalls));
        if (!bounds) return;
        // Starts at 1, so index 0 is not picked for fog or demon balls.
        int32_t lower = 1;
        for (NSObject* o : *bounds) {
            const int32_t b = static_cast<NSNumber*>(o)->intValue();
            if (b < lower) continue;
            NodeContainer* chain = randomChain();
            // Draws from lower to b inclusive: bounds 25 and 50 give 1..25, then 26..50. The check
            // above keeps the divisor at 1 or more.
            const int32_t k = lower + static_cast<int32_t>(randomInt() % (b + 1 - lower));
            if (ObelNode* ball = chain->nodeAtIndex(k)) mark(ball);
            lower = b + 1;
        }
    };
    if (mode->badBallType() == 3 && mode->fog_Number() > 0)
        eachPart(mode->fog_Number(), [&](ObelNode* ball) {
            if (!ball->isHaveFog()) addFogToBall(ball, false);
        });
    if (mode->badBallType() == 5 && mode->demon_Number() > 0)
        eachPart(mode->demon_Number(), [](ObelNode* ball) { ball->addInBallMagicEffect(13); });
    if (newGameMode_ == 2 && mode->timePropNumber() >= 1) {
        const int32_t times = std::min(mode->timePropNumber(), kMaxSpecialBalls);
        // Time balls are drawn from the whole chain, index 0 included, not one per part. Two draws
        // can hit the same ball, so fewer balls than `times` may be marked.
        for (int32_t i = 0; i < times; ++i) {
            NodeContainer* chain = randomChain();
            if (chain->length() == 0) continue;
            if (ObelNode* ball = chain->nodeAtIndex(static_cast<int32_t>(randomInt() % chain->length())))
                ball->addInBallMagicEffect(24);
        }
    }
}

// ---- gun and first balls -------------------------------------------------------------------------------------

CGPoint GameLayer::gunPoint(float distance) const {
    const CGPoint g = mapData ? mapData->obelPosition() : CGPointZero;
    return CGPointMake(g.x + distance * std::cos(gunAngle), g.y + distance * std::sin(gunAngle));
}

// Sprites turn clockwise in degrees, while gunAngle runs counterclockwise in radians. Angle 0
// gives -90 and a quarter turn gives -180, which suits a gun picture drawn pointing down.
float GameLayer::gunRotationDegrees() const { return -90.0f - setUpDegrees(gunAngle); }

// Makes a ball for the gun, which belongs to no chain. The second colour is a random 1 to 4. The
// shadow starts hidden even if the ball is visible.
ObelNode* GameLayer::makeGunBall(int32_t color, CGPoint at, float rotation, bool visible) {
    ObelNode* n = ObelNode::nodeWithColor(color, static_cast<int32_t>(randomInt() % 4) + 1);
    if (!n) return nullptr;
    if (Ball* body = Ball::ballWithColor(color)) {
        body->setPosition(at);
        body->setRotation(rotation);
        body->setVisible(visible);
        addChild(body, kZBall);
        n->setBody(body);
        if (BallShadow* shadow = BallShadow::ballShadow()) {
            shadow->updatePosition(at);
            shadow->setVisible(false);
            if (shadowBatch) shadowBatch->addChild(shadow);
            n->setBodyShadow(shadow);
        }
    }
    return n;
}

// Puts the gun and its two balls in place at once, for restored and non-classic games. It reads
// gunAngle and mapData, so both must be set by then.
void GameLayer::initFirstBulletAndGun() {
    const CGPoint g = mapData ? mapData->obelPosition() : CGPointZero;
    const float r = gunRotationDegrees();
    addEndHeadLayers();

    addGunShadowAndMask(g, r, false);
    addPointer();
    gun = CCSprite::spriteWithSpriteFrameName("pao.png");
    if (gun) {
        gun->setPosition(g);
        gun->setRotation(r);
        addChild(gun, kZGun);
    }
    const int32_t readyColor = setFreshHelpBulletAndBall && hasBalls(path1) ? path1->firstBall()->color() : bulletColor();
    readyBullet = makeGunBall(readyColor, gunPoint(kReadyBallDistance), r, true);
    const int32_t nextColor = setFreshHelpBulletAndBall ? 2 : bulletColor();
    // The negative distance puts the waiting ball behind the gun, opposite the ready one.
    nextBullet = makeGunBall(nextColor, gunPoint(-kNextBallDistance), r, true);
    // There is no entry animation here, so the gun counts as present straight away; the classic
    // variant sets this when its animation ends.
    isGunHavedAppear_ = true;
}

// The classic entry. The real gun balls are made at their final places but hidden, while pictures
// fixed to the gun grow and turn with it. After 0.92 s removeFalseBallsAndAllowTouch is called to
// end the entry.
void GameLayer::initFirstBulletAndGunSpecialForClassicMode() {
    const CGPoint g = mapData ? mapData->obelPosition() : CGPointZero;
    addEndHeadLayers();
    addPointer();
    const float plain = gunRotationDegrees();
    // In the guided level the ready ball has colour 2 and the next one the colour of the chain's
    // first ball, the reverse of initFirstBulletAndGun.
    const int32_t readyColor = setFreshHelpBulletAndBall ? 2 : bulletColor();
    readyBullet = makeGunBall(readyColor, gunPoint(kReadyBallDistance), plain, false);
    const int32_t nextColor = setFreshHelpBulletAndBall && hasBalls(path1) ? path1->firstBall()->color() : bulletColor();
    nextBullet = makeGunBall(nextColor, gunPoint(-kNextBallDistance), plain, false);

    // The gun turns in by 480 setUpDegrees while it grows.
    const float r = -setUpDegrees(gunAngle + 8.3775804f) - 90.0f;
    gun = CCSprite::spriteWithSpriteFrameName("pao.png");
    if (gun) {
        gun->setPosition(g);
        gun->setRotation(r);
        gun->setScale(0);
        addChild(gun, kZGun);
        gun->runAction(CCSequence::actions(static_cast<CCFiniteTimeAction*>(gunAppearAction()),
                                           CCCallBlock::actionWithBlock([this] { isGunHavedAppear_ = true; })));
        // Uses the colours of the hidden balls, so nothing changes in colour when they take over.
        putBallPicturesOnGun(readyColor, nextColor);
    }
    // Runs on the layer and not on the gun, so it still happens when the gun picture is missing.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.92f),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(GameLayer::removeFalseBallsAndAllowTouch))));
    addGunShadowAndMask(g, r, true);
}

void GameLayer::putBallPicturesOnGun(int32_t readyColor, int32_t nextColor) {
    if (!gun) return;
    // In the gun's own (unrotated) frame, so the pictures turn with it.
    gun->removeChildByTag(kTagPlaceholderReady, true);
    gun->removeChildByTag(kTagPlaceholderNext, true);
    const CGSize s = gun->contentSize();
    if (CCSprite* ready = CCSprite::spriteWithSpriteFrameName(rollFrameZero(readyColor))) {
        // The unturned gun points down, so the ready ball lies below its middle and the next ball
        // above it.
        ready->setPosition(CGPointMake(s.width / 2, s.height / 2 - kReadyBallDistance));
        gun->addChild(ready, kZPlaceholderBall, kTagPlaceholderReady);
    }
    if (CCSprite* next = CCSprite::spriteWithSpriteFrameName(rollFrameZero(nextColor))) {
        next->setPosition(CGPointMake(s.width / 2, s.height / 2 + kNextBallDistance));
        gun->addChild(next, kZPlaceholderBall, kTagPlaceholderNext);
    }
}

// The gun's shadow and the mask over its base, at the gun's place and turn; `growing` makes them grow in
// with the gun.
void GameLayer::addGunShadowAndMask(CGPoint g, float r, bool growing) {
    gunShadow = BallShadow::gunShadow();
    if (gunShadow) {
        gunShadow->updatePosition(g);
        gunShadow->setRotation(r);
        if (growing) gunShadow->setScale(0);
        addChild(gunShadow, kZGunShadow);
        if (growing) gunShadow->runAction(gunAppearAction());
    }
    gunMask = CCSprite::spriteWithSpriteFrameName("pao2.png");
    if (gunMask) {
        const CGSize s = gunMask->contentSize();
        gunMask->setPosition(g);
        // The pivot lies a fixed number of points from the picture's middle, and an anchor is a
        // fraction of the size. A 100 by 100 picture gets (0.50345, 0.7691). An empty size is left
        // out to avoid dividing by zero.
        if (s.width > 0 && s.height > 0) gunMask->setAnchorPoint(CGPointMake(0.345f / s.width + 0.5f, 26.91f / s.height + 0.5f));
        gunMask->setRotation(r);
        if (growing) gunMask->setScale(0);
        addChild(gunMask, kZGunMask);
        if (growing) gunMask->runAction(gunAppearAction());
    }
}

// ---- start light --------------------------------------------------------------------------------------------

void GameLayer::updateStartMovingLight(float dt) {
    if (isGuideing_) return;
    // Taken before the step, so the sound below uses path 1's index from the start of this frame.
    const int32_t before1 = startIndex1;
    auto advance = [&](int32_t& index, int32_t path) {
        if (index < 1) return;
        index += kBallIndexSize / 3;
        // The index is tested before infoOf uses it. Past the end it becomes -1, and the check at
        // the top then skips this path in later frames.
        if (!mapData || index > mapData->lengthOfPath(path)) {
            index = -1;
            return;
        }
        auto* light = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("StartLight.plist");
        if (!light) return;
        light->setAutoRemoveOnFinish(true);
        light->setPosition(mapData->infoOf(index, path)->position());
        addChild(light, kZStartLight);
        if (tunnelHides(path, index)) reorderChild(light, kZBallInTunnel);
    };
    advance(startIndex1, 1);
    if (path2) advance(startIndex2, 2);
    if (startIndex1 < 0 && startIndex2 < 0) {
        startLightFinish();
        return;
    }
    startLightTimer += dt;
    // Limits the sound to one about every 0.19 s: at 60 frames a second it plays on every twelfth
    // frame.
    if (startLightTimer >= 0.19f) {
        startLightTimer = 0;
        float length = static_cast<float>(mapData ? mapData->lengthOfPath(1) : 1);
        float index = static_cast<float>(before1);
        // The longer path sets the value, since its light runs last. startIndex2 cannot be -1
        // here: both lights take equal steps, so once the longer path 2 has ended, path 1 has too,
        // and the method has returned above.
        if (path2 && mapData && mapData->lengthOfPath(2) > mapData->lengthOfPath(1)) {
            length = static_cast<float>(mapData->lengthOfPath(2));
            index = static_cast<float>(startIndex2);
        }
        // The second argument falls from nearly 1.0 at the start to 0.5 at the end of the path;
        // index 1500 of 3000 gives 0.75.
        if (length > 0) SoundManager::singleton()->effect("startlight.mp3", 1.0f - 0.5f * index / length);
    }
}

// The schedules that new and restored games share. The path speed is updated 20 times a second;
// the other two run every frame.
void GameLayer::schedulePlay() {
    scheduleUpdate();
    schedule(schedule_selector(GameLayer::updatePathSpeed), 0.05f);
    schedule(schedule_selector(GameLayer::playEndWaringSound));
}

// Moves a new level from the start light to the fast entry. The state changes here, so a second
// call returns at the first line and the gun is not built twice.
void GameLayer::startLightFinish() {
    if (gameState != kStateStartLight) return;  // the light's end and a touch in the same frame
    if (isClassicMode_) {
        initFirstBulletAndGunSpecialForClassicMode();
    } else {
        // A classic level leaves touch to removeFalseBallsAndAllowTouch, once its gun has grown
        // in.
        setTouchEnabled(true);
    }
    SoundManager::singleton()->effect("startgunappear.mp3");
    gameState = kStateFastEnter;
    // Needed when a touch ends the light early: otherwise it would keep moving during play.
    unschedule(schedule_selector(GameLayer::updateStartMovingLight));
    schedulePlay();
    SoundManager::singleton()->effect("rollin.mp3");
    gameTimer = NSDate::date();
    // A map without gifts gets no bonus schedule; with gifts, the first call comes 20 s from now.
    if (mapData && mapData->gifts() && mapData->gifts()->count() > 0)
        schedule(schedule_selector(GameLayer::createMagicBonus), 20.0f);
    // The guided level starts its help 3 s after the chain begins to roll in.
    if (setFreshHelpBulletAndBall)
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(3.0f),
                                      CCCallFunc::actionWithTarget(this, callfunc_selector(GameLayer::doStartUpClearHelp))));
    if (GameLayerParent* scene = levelScene())
        if (LevelScoreBar* menu = scene->levelScoreBar()) menu->showDaojulan();
}

// The leading :: picks the free function. Without it the name would mean this method, which would
// call itself without end.
std::string GameLayer::iphone5FileName(const std::string& name) { return ::iphone5FileName(name); }
