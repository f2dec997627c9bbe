// The level controller's side of a boss level: the boss's anger by kind and the cleared balls that
// fly to the boss.
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "sprites/CCSprite.h"

void GameLayer::bossAngryWithType(NSObject*) {}

void GameLayer::hitBossActionWithBall(CCSprite* sprite, int32_t, int32_t, float) {
    if (sprite) sprite->removeFromParent();
}
