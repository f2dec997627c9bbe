// The level flow's operations of the level controller (props, special balls, the boss, the fail, revive
// and win runs, guides and the level save), in their least working form: the fail rolls the chains into
// their holes and ends the level, the revive offer is asked of the level scene, the win stops play, the
// balls-back effect pulls both chains back, and a level in progress can be saved and restored. The other
// operations do nothing until the level-flow code gives them their effects.
#include <algorithm>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "flow/GameLayerSavePack.h"
#include "flow/GameScene.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"

void GameLayer::updateScoreDidFinished(NSObject*) {}

void GameLayer::didUseProp(NSObject*) {}

void GameLayer::bossAngryWithType(NSObject*) {}

void GameLayer::doStartUpClearHelp() {}

void GameLayer::undoStartUpClearHelp() { freshHelpClearProcessing = false; }

void GameLayer::removeFalseBallsAndAllowTouch() {
    if (readyBullet && readyBullet->body()) readyBullet->body()->setVisible(true);
    if (nextBullet && nextBullet->body()) nextBullet->body()->setVisible(true);
    if (gun) {
        gun->removeChildByTag(kTagPlaceholderReady, true);
        gun->removeChildByTag(kTagPlaceholderNext, true);
    }
    setTouchEnabled(true);
}

int32_t GameLayer::getAInBallMagicEffect() { return 0; }

void GameLayer::findABallAndMakeItMagic(int32_t) {}

void GameLayer::doInBallMagic(ObelNode*, NodeContainer*) {}

bool GameLayer::doInBallBadMagic(ObelNode*, NodeContainer*) { return false; }

void GameLayer::magicEffectActive(int32_t, CGPoint) {}

void GameLayer::refreshColor() {}

void GameLayer::bigGun(float angle) {
    bigGun(angle, path1);
    if (path2) bigGun(angle, path2);
}

void GameLayer::bigGun(float, NodeContainer*) {}

void GameLayer::clearSameColor(int32_t color) {
    clearSameColor(color, path1);
    if (path2) clearSameColor(color, path2);
}

void GameLayer::clearSameColor(int32_t, NodeContainer*) {}

void GameLayer::bomb(ObelNode* center, bool isBig, bool isResetFastMoves) {
    if (center) bomb(center, center->parentPath(), isBig, isResetFastMoves);
}

void GameLayer::bomb(ObelNode*, NodeContainer*, bool, bool) {}

void GameLayer::eatBall(ObelNode*) {}

void GameLayer::eatBallOver() {
    eatBallNode_ = nullptr;
    eatBallTimes_ = 0;
    eatBallTimer_ = 0;
    gameState = kStatePlay;
}

void GameLayer::printer(ObelNode*, NodeContainer*) {}

void GameLayer::moveBackward() {
    ballsBack(path1);
    if (path2) ballsBack(path2);
}

void GameLayer::ballsBack(NodeContainer* chain) {
    if (!chain) return;
    setTouchEnabled(false);
    chain->activeObelEngine();
}

void GameLayer::hitBossActionWithBall(CCSprite* sprite, int32_t, int32_t, float) {
    if (sprite) sprite->removeFromParent();
}

void GameLayer::magicBonus(int32_t, int32_t, int32_t, CGPoint, int32_t) {}

bool GameLayer::isGoToHelpLife() const { return gameState == kStatePlay && isClassicMode_ && !isUsedHelpLife_; }

void GameLayer::huKouTuoXian() {
    isUsedHelpLife_ = true;
    if (path1) path1->changeMainEnginePushForce(0);
    if (path2) path2->changeMainEnginePushForce(0);
    setTouchEnabled(false);
    gameState = kStateHelpLife;
    if (auto* scene = dynamic_cast<GameScene*>(parent() ? parent()->parent() : nullptr)) scene->doGameHelpLifeWithType(0);
    pauseSchedulerAndActions();
}

void GameLayer::doGameFail(NodeContainer* chain, ObelNode* ball) {
    if (ball) {
        if (ball->inGameOverHole()) return;
        if (ball->body()) ball->body()->setVisible(false);
        if (ball->bodyShadow()) ball->bodyShadow()->setVisible(false);
        if (ball->bodyFog()) ball->bodyFog()->setVisible(false);
        ball->setInGameOverHole(true);
    }
    if (gameState == kStateFailRoll) return;
    gameState = kStateFailRoll;
    setTouchEnabled(false);
    hideEndHeads(1);
    hideEndHeads(2);
    for (NodeContainer* c : {path1.get(), path2.get()}) {
        if (!c) continue;
        c->unLockMainEngine();
        // The roll's force comes from the failing chain's ball count.
        const int32_t count = chain ? chain->length() : c->length();
        int32_t force = static_cast<int32_t>(static_cast<float>(count) * 1300.0f / 120.0f);
        if (force < 500) force = 750;
        c->changeMainEnginePushForce(force);
        c->lockMainEngine();
    }
    SoundManager::singleton()->startFailRoll();
}

void GameLayer::didBallIntoFailHole() {
    SoundManager::singleton()->endFailRoll();
    unscheduleAllSelectors();
    auto* scene = dynamic_cast<GameScene*>(parent() ? parent()->parent() : nullptr);
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.3f), CCCallBlock::actionWithBlock([scene] {
                                      if (scene) scene->gameFailEnding();
                                  })));
}

void GameLayer::gameWinEffect() {
    winLabelEffectsDone = true;
    if (auto* scene = dynamic_cast<GameScene*>(parent() ? parent()->parent() : nullptr)) scene->gameWinEnding();
}

bool GameLayer::updateMainEngineForWinBoss(NodeContainer* chain) {
    if (!hasBalls(chain)) return true;
    Engine* engine = chain->mainEngine();
    ObelNode* core = engine->engineCore();
    if (!core || chain->isSentinel(core)) return true;
    const int32_t force = engine->pushForce();
    bool done = core->updateWinBossPositionIndex(force, false, nullptr) == 2;
    for (ObelNode* p = core, *s = core->previousNode(); s != chain->headBall(); p = s, s = s->previousNode()) {
        if (!s->closeNear(p)) break;
        if (s->updateWinBossPositionIndex(force, true, nullptr) == 2) done = true;
    }
    return done;
}

GameLayerSavePack* GameLayer::save() {
    GameLayerSavePack* pack = GameLayerSavePack::pack();
    pack->packNumber = mapData ? mapData->packNumber() : 0;
    pack->levelNumber = mapData ? mapData->levelNumber() : 0;
    pack->path1 = path1;
    pack->path2 = path2;
    pack->magicBalls = magicBalls ? CCArray::arrayWithArray(magicBalls) : CCArray::array();
    pack->pointerShow = pointerShow;
    pack->pointerShowTimer = pointerShowTimer;
    pack->fastEnterTimer = fastEnterTimer;
    pack->gunAngle = gunAngle;
    pack->gunState = gunState;
    pack->singlePointTimes = singlePointTimes_;
    pack->gameState = gameState == kStateStartLight ? kStateFastEnter : gameState;
    pack->winIndex1 = winIndex1;
    pack->winIndex2 = winIndex2;
    pack->addBalloonTimer = addBalloonTimer;
    pack->addInBallMagicEffectTimer = addInBallMagicEffectTimer;
    pack->sInfo = sInfo;
    pack->haveDoneObelVoiceBack = haveDoneObelVoiceBack;
    pack->isEasyGameMode = isEasyGameMode_;
    pack->isShoot = isShoot_;
    pack->isSendBallSlow = isSendBallSlow_;
    pack->sendBallSlowTimer = sendBallSlowTimer_;
    pack->isGunRotated = isGunRotated_;
    pack->gunRotatedTimer = gunRotatedTimer_;
    pack->balloonInfoArray = CCArray::array();
    return pack;
}
