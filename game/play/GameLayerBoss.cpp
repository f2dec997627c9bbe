// The level controller's side of a boss level: the boss's anger by kind and the cleared balls that
// fly to the boss.
#include "director/CCDirector.h"
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"

void GameLayer::bossAngryWithType(NSObject*) {}

void GameLayer::hitBossActionWithBall(CCSprite* sprite, int32_t, int32_t, float) {
    if (sprite) sprite->removeFromParent();
}

void GameLayer::pauseGame(bool pause) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    if (pause) {
        scheduler->pauseTarget(this);
        setTouchEnabled(false);
    } else {
        scheduler->resumeTarget(this);
        setTouchEnabled(true);
    }
}
