// The level controller's side of a boss level: the reaction to the boss's anger by its kind, the anger
// push, the cleared balls that fly to the boss, and the boss's death that leads to the run-out.
#include <functional>

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "anim/AeAnimation.h"
#include "director/CCDirector.h"
#include "play/BossLayer.h"
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"

namespace {

constexpr float kBossPushHold = 0.5f;      // the anger push holds the first chain this long
constexpr int32_t kBossSlowResume = 60;    // updates of the main engines' slow resume after the push
constexpr float kFlightExtra = 0.3f;       // a flight lasts its delay plus this
constexpr float kFlightEaseRate = 1.5f;
constexpr float kFlightScale = 0.5f;
constexpr float kFlightTurn = 360.0f;

bool isSpecialBullet(int32_t code) { return code >= 50 && code <= 54; }

}  // namespace

void GameLayer::bossAngryWithType(NSObject*) {
    if (!boss_) return;
    switch (boss_->type()) {
        case 1:
            makeGunRotate();
            pushBallForBoss();
            break;
        case 2:
            makeBallSlow();
            pushBallForBoss();
            break;
        case 3:
            pauseGame(true);
            makeAnyBallFog();  // resumes the level when the fog has settled
            break;
        case 4:
            pauseGame(true);
            makeAnyBallFreeze();  // resumes the level when the balls have frozen
            break;
        case 5:
            addCloudWithPos(boss_->cloudPos());
            pushBallForBoss();
            break;
        default:
            break;
    }
}

void GameLayer::pauseGame(bool pause) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    if (pause) {
        if (scheduler) scheduler->pauseTarget(this);
        setTouchEnabled(false);
        return;
    }
    if (scheduler) scheduler->resumeTarget(this);
    // An attack that ends after the level was decided gives no touches back and pushes nothing.
    if (gameIsOver()) return;
    setTouchEnabled(true);
    pushBallForBoss();
}

void GameLayer::pushBallForBoss() {
    if (gameIsOver()) return;  // the run-out drives the chains itself
    releaseChainsToPush(kBossSlowResume);
    if (!boss_ || boss_->angrySpeed() < 1 || !path1) return;
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_stop_backward_animation", nullptr);
    path1->changeMainEnginePushForce(boss_->angrySpeed());
    path1->lockMainEngine();
    // Half a second later the chain takes its force again, which also ends its slow resume.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kBossPushHold), CCCallBlock::actionWithBlock([this] {
                                      if (!path1) return;
                                      path1->unLockMainEngine();
                                      path1->changeMainEnginePushForce(path1->mainEngine()->pushForce());
                                  })));
}

void GameLayer::hitBossActionWithBall(CCSprite* sprite, int32_t magicEff, int32_t color, float delayTime) {
    if (!sprite) return;
    if (!boss_ || !boss_->isEffectColor(color) || isSpecialBullet(magicEff)) {
        sprite->removeFromParent();
        return;
    }
    if (sprite->parent() == this) reorderChild(sprite, kZBossFlight);
    ccBezierConfig curve;
    curve.controlPoint_1 = sprite->position();
    curve.controlPoint_2 = boss_->obelPosition();
    curve.endPosition = boss_->hitBossPos();
    const float t = delayTime + kFlightExtra;
    auto* flight = static_cast<CCActionInterval*>(CCSpawn::actions(CCBezierTo::actionWithDuration(t, curve),
                                                                   CCScaleTo::actionWithDuration(t, kFlightScale),
                                                                   CCRotateBy::actionWithDuration(t, kFlightTurn)));
    // The landing finds its controller through the sprite and asks for the boss then: a boss that died
    // while the ball flew is hit no more.
    sprite->runAction(CCSequence::actions(CCEaseIn::actionWithAction(flight, kFlightEaseRate),
                                          CCCallBlockN::actionWithBlock([color](CCNode* s) {
                                              Ref<CCNode> keep = s;
                                              auto* level = dynamic_cast<GameLayer*>(s->parent());
                                              s->removeFromParent();
                                              if (level) level->landBossHit(color);
                                          })));
}

void GameLayer::landBossHit(int32_t color) {
    // A level already lost or won is not turned into the boss's run-out by a ball still in the air.
    if (!boss_ || gameIsOver() || gameState == kStateFailRequested || gameState == kStateFailed) return;
    if (boss_->hitWithColor(color)) bossDied();
}

void GameLayer::bossDied() {
    boss_ = nullptr;  // the boss layer stays on screen with its death animation
    gameState = kStateIdle;
    winBossTimer_ = 0;
    isPushOver_ = true;
    setTouchEnabled(false);
    gunAndBulletDisappear();
    Ref<AeAnimation> extra = AeAnimation::animationWithJsonFile(aeAnimationPath("ewaijiafen.json"));
    float end = 0;
    if (extra) {
        addChild(extra->layer(), kZExtraScore);
        extra->playWithAutoRemove(true);
        end = extra->endPoint();
    }
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(end), CCCallBlock::actionWithBlock([this] {
                                      if (gameState == kStateIdle) gameState = kStateBossRunOut;
                                  })));
}
