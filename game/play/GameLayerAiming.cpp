// Aiming and the gun: touches, the gun's states and sprites, and the colours of new balls. Least form
// until shooting exists: a touch during the start light ends it (a lift), other touches are not taken;
// the gun's sprites follow the aim; new balls take a colour still on the board.
#include <algorithm>
#include <cmath>

#include "actions/CCActionEase.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

bool GameLayer::ccTouchBegan(UITouch*, UIEvent*) { return gameState == kStateStartLight; }

void GameLayer::ccTouchMoved(UITouch*, UIEvent*) {}

void GameLayer::ccTouchEnded(UITouch*, UIEvent*) {
    if (gameState == kStateStartLight) startLightFinish();
}

void GameLayer::prime() {}

void GameLayer::updateGunElementPosition(float rotation) {
    const CGPoint g = mapData ? mapData->obelPosition() : CGPointZero;
    const CGPoint d = CGPointMake(std::cos(gunAngle), std::sin(gunAngle));
    Ball* ready = readyBullet ? readyBullet->body() : nullptr;
    Ball* next = nextBullet ? nextBullet->body() : nullptr;
    for (CCNode* n : {static_cast<CCNode*>(gun), static_cast<CCNode*>(gunMask), static_cast<CCNode*>(gunShadow),
                      static_cast<CCNode*>(next)})
        if (n) n->stopActionByTag(kTagGunRecoil);
    if (ready) ready->stopActionByTag(kTagReadyBallMove);
    for (CCNode* n : {static_cast<CCNode*>(gun), static_cast<CCNode*>(gunShadow), static_cast<CCNode*>(gunMask),
                      static_cast<CCNode*>(ready), static_cast<CCNode*>(next)})
        if (n) n->setRotation(rotation);
    if (gun) gun->setPosition(g);
    if (gunMask) gunMask->setPosition(g);
    if (gunShadow && gun) gunShadow->updatePosition(gun->position());
    if (ready) ready->setPosition(CGPointMake(g.x + 27.37f * d.x, g.y + 27.37f * d.y));
    if (next) next->setPosition(CGPointMake(g.x - 19.32f * d.x, g.y - 19.32f * d.y));
}

CCAction* GameLayer::gunBackMoveAction() {
    const CGPoint d = CGPointMake(std::cos(gunAngle), std::sin(gunAngle));
    CCAction* a = CCSequence::actions(CCMoveBy::actionWithDuration(0.05f, CGPointMake(-2.76f * d.x, -2.76f * d.y)),
                                      CCMoveBy::actionWithDuration(0.05f, CGPointMake(2.76f * d.x, 2.76f * d.y)));
    a->setTag(kTagGunRecoil);
    return a;
}

CCAction* GameLayer::gunAppearAction() {
    auto* scales = CCSequence::actions(
        CCScaleTo::actionWithDuration(0.16f, 1.3f), CCScaleTo::actionWithDuration(0.16f, 0.8f),
        CCScaleTo::actionWithDuration(0.12f, 1.1f), CCScaleTo::actionWithDuration(0.12f, 0.9f),
        CCScaleTo::actionWithDuration(0.12f, 1.05f), CCScaleTo::actionWithDuration(0.12f, 0.95f),
        CCScaleTo::actionWithDuration(0.12f, 1.0f));
    auto* turn = CCEaseExponentialOut::actionWithAction(CCRotateBy::actionWithDuration(0.92f, 480.0f));
    return CCSpawn::actions(scales, turn);
}

CCAction* GameLayer::gunDisappearAction() {
    auto* scales = CCSequence::actions(CCScaleTo::actionWithDuration(0.07f, 0.95f), CCScaleTo::actionWithDuration(0.07f, 1.1f),
                                       CCScaleTo::actionWithDuration(0.07f, 0.8f), CCScaleTo::actionWithDuration(0.12f, 0.0f));
    return CCSpawn::actions(scales, CCRotateBy::actionWithDuration(0.33f, -480.0f));
}

CCAction* GameLayer::gunRotatedAction() {
    CCAction* a = CCSequence::actions(CCRotateBy::actionWithDuration(1, 350), CCRotateBy::actionWithDuration(1, 270),
                                      CCRotateBy::actionWithDuration(1, 210), CCRotateBy::actionWithDuration(1, 140),
                                      CCRotateBy::actionWithDuration(1, 70));
    a->setTag(kTagGunSpin);
    return a;
}

ObelNode* GameLayer::randomNodeInScreen() {
    NodeContainer* chain = path1;
    if (path2 && randomUnit() <= 0.5f) chain = path2;
    if (!hasBalls(chain)) return nullptr;
    const int32_t n = chain->length();
    const int32_t k = static_cast<int32_t>(n < 51 ? randomInt() % (n + 1) : randomInt() % 51);
    ObelNode* core = chain->mainEngine()->engineCore();
    ObelNode* b = chain->firstBall();
    for (int32_t i = 0; i < k; ++i) {
        if (b == core) return b;
        b = b->nextNode();
        if (b == chain->tailBall()) return nullptr;
    }
    return b;
}

int32_t GameLayer::bulletColor() {
    if (ObelNode* b = randomNodeInScreen()) return b->color();
    if (hasBalls(path1)) return path1->firstBall()->color();
    if (hasBalls(path2)) return path2->firstBall()->color();
    return 3;
}

bool GameLayer::bulletColorInPath(int32_t color) {
    for (NodeContainer* chain : {path1.get(), path2.get()}) {
        if (!hasBalls(chain)) continue;
        ObelNode* core = chain->mainEngine()->engineCore();
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode()) {
            if (b->color() == color) return true;
            if (b == core) break;
        }
    }
    return false;
}

void GameLayer::turnGunWithType(int32_t state) {
    if (state == kGunNormal) return;
    changeGunStateNormal();
    gunState = state;
    pointerShow = true;
    pointerShowTimer = 0;
}

void GameLayer::changeGunStateNormal() {
    gunState = kGunNormal;
    pointerShowTimer = 0;
    pointerShow = false;
}

void GameLayer::eruptStart() {
    turnGunWithType(kGunErupt);
    changeBulletDisPlay();
}

void GameLayer::addEruptTimes() {}

void GameLayer::changeBulletDisPlay() {}

void GameLayer::addFireEffect() {}

void GameLayer::removeFireEffect() {}

void GameLayer::replaceDpxlAe() {}

void GameLayer::setGunVisible(DpxlLayer*) {}

void GameLayer::findAndHighlightSameColorClearBalls() {}

void GameLayer::removeallSameColorClearEffect() {}
