// The in-level props (bomb, single-point gun, ball eater) and the good magic balls: how they are
// spawned on the chains and what they set off when cleared.
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"

void GameLayer::didUseProp(NSObject*) {}

int32_t GameLayer::getAInBallMagicEffect() { return 0; }

void GameLayer::findABallAndMakeItMagic(int32_t) {}

void GameLayer::doInBallMagic(ObelNode*, NodeContainer*) {}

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
