// Aiming and the gun: touches (a touch on the shooter swaps the ready and next balls, elsewhere it turns
// the gun, a lift fires or uses the special gun), the gun's states and sprites, and the colours of new
// balls. Geometry from the shooter P along the aim d = (cos gunAngle, sin gunAngle): the ready ball at
// P + 27.37 d, the next ball at P − 19.32 d, the big gun's muzzle at P + 46 d; the swap disc has radius
// 25.3. The gun and balls turn by −90 − a degrees, the pointer by 90 − a.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "math/CGPointExtension.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "play/Ball.h"
#include "play/DpxlLayer.h"
#include "play/EruptLayer.h"
#include "play/GameLayer.h"
#include "play/PlayEffects.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/Pointer.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"

namespace {
constexpr float kMuzzleDistance = 46.0f;
// The swap disc, edge included. Touches arrive as floats, so "exactly 25.3" is compared in double with a
// margin far below a touch's resolution.
constexpr double kSwapRadius = 25.3;
constexpr double kSwapMargin = 1e-4;

float degreesOf(float radians) { return radians * 180.0f / GameLayer::kPi; }

// The touch goes from view coordinates to GL coordinates and then into the node's own space, so
// the result can be compared directly with obelPosition and the other positions in that node.
CGPoint aimTouchInNode(CCNode* node, UITouch* touch) {
    return node->convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view())));
}

// A frame showing the whole texture of an archive image ("-hd" at scale 2), or nil.
CCSpriteFrame* archiveFrame(const std::string& name) {
    // The picture name passes through hdFileName and the texture comes by way of the shared cache.
    // A missing image gives nullptr, which showFrame ignores, so callers need no check of their
    // own.
    CCTexture2D* t =
        addArchiveTextureName(CCTextureCache::sharedTextureCache(), hdFileName(name), resourceArchivePath("image.ar"));
    if (!t) return nullptr;
    const CGSize s = t->contentSize();
    return CCSpriteFrame::frameWithTexture(t, CGRectMake(0, 0, s.width, s.height));
}

// A null sprite or frame leaves everything as it was: a picture that can't be found keeps the
// previous frame on the sprite instead of blanking it.
void showFrame(CCSprite* sprite, CCSpriteFrame* frame) {
    if (sprite && frame) sprite->setDisplayFrame(frame);
}

void showFrameNamed(CCSprite* sprite, const char* name) {
    showFrame(sprite, CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }
}  // namespace

// ---- touches -------------------------------------------------------------------------------------------------

namespace {
// Turns the gun, its balls and the pointer towards T.
void aimAt(GameLayer* g, CGPoint t) {
    // gunAngle is in radians, measured from the positive x axis; the length 10 of the reference
    // vector does not matter. A touch straight above P gives gunAngle = pi/2 and a = 90, so the
    // pointer is turned to 0 and the gun to -180. gunAngle must be set before
    // updateGunElementPosition, because the balls are placed along it.
    const CGPoint p = g->mapData ? g->mapData->obelPosition() : CGPointZero;
    g->gunAngle = ccSignedAngleBetween(ccp(10, 0), ccpSub(t, p));
    const float a = degreesOf(g->gunAngle);
    g->setPointerRotation(90.0f - a);
    g->updateGunElementPosition(-90.0f - a);
}

// The distance test includes the edge. A touch 15 across and 20 up is 25 away and counts as a
// swap; one 18 across and 18 up is about 25.46 away and aims instead.
bool inSwapDisc(CGPoint p, CGPoint t) {
    const double dx = static_cast<double>(t.x) - p.x, dy = static_cast<double>(t.y) - p.y;
    return std::sqrt(dx * dx + dy * dy) <= kSwapRadius + kSwapMargin;
}
}  // namespace

// Returning true claims the touch, so its moves and its lift follow; returning false drops it for
// good. A swap therefore can't turn into a shot, however the finger moves afterwards.
bool GameLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    if (gameState == kStateStartLight) return true;  // the lift ends the start light
    if (gameState == kStateFailRequested || !isGunHavedAppear_) return false;
    const CGPoint t = aimTouchInNode(this, touch);
    const CGPoint p = mapData ? mapData->obelPosition() : CGPointZero;
    if (inSwapDisc(p, t)) {
        // Swapping needs the normal gun and both balls. With a special gun a touch in the disc is
        // simply dropped. Only the start of a touch is tested: a drag that begins outside and ends
        // inside the disc still aims and fires.
        if (gunState != kGunNormal || !readyBullet || !nextBullet) return false;
        SoundManager::singleton()->effect("swapbullet.mp3");
        // Both colours are read before either ball is changed, since otherwise the second ball
        // would get back its own colour. The node and its body are recoloured separately because
        // the body may be absent.
        const int32_t readyColor = readyBullet->color(), nextColor = nextBullet->color();
        readyBullet->setColor(nextColor);
        if (readyBullet->body()) readyBullet->body()->changeColorCore(nextColor);
        nextBullet->setColor(readyColor);
        if (nextBullet->body()) nextBullet->body()->changeColorCore(readyColor);
        if (readyBullet->iSballMagicCanReplace() || nextBullet->iSballMagicCanReplace()) {
            // The ready ball's effect is saved before magicBallOutOfTime is called on it, and the
            // next ball's effect is read before the same call on that one. Changing this order
            // could lose an effect. One ball that allows replacement is enough to exchange both.
            const int32_t readyEffect = readyBullet->magicEffect();
            readyBullet->magicBallOutOfTime();
            readyBullet->addInBallMagicEffect(nextBullet->magicEffect());
            nextBullet->magicBallOutOfTime();
            nextBullet->addInBallMagicEffect(readyEffect);
        }
        pointerChangeColorTo(readyBullet->color());
        char name[32];
        // The swap is already done here, so the picture shows the new ready ball: colour 3 loads
        // replaceBall3.png, while effect 51 loads replaceBall8.png whatever the colour.
        std::snprintf(name, sizeof name, "replaceBall%d.png",
                      readyBullet->magicEffect() == 51 ? 8 : static_cast<int>(readyBullet->color()));
        if (CheatSprite* picture = CheatSprite::spriteWithFile(name)) {
            picture->setPosition(p);
            picture->setScale(0.5f);
            picture->setOpacity(0);
            addChild(picture, kZSwapPicture);
            // The picture starts transparent at half size, grows and fades in over 0.3 s, holds
            // for 0.3 s, fades out over 0.8 s and removes itself after 1.4 s in all. A missing
            // file only skips the picture, as the swap is complete by then.
            picture->runAction(CCSequence::actions(
                CCSpawn::actions(CCFadeIn::actionWithDuration(0.3f), CCScaleTo::actionWithDuration(0.3f, 1.0f)),
                CCDelayTime::actionWithDuration(0.3f), CCFadeOut::actionWithDuration(0.8f),
                CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); })));
        }
        return false;  // a swapping touch never fires
    }
    aimAt(this, t);
    return true;
}

void GameLayer::ccTouchMoved(UITouch* touch, UIEvent*) {
    if (gameState == kStateStartLight) return;
    aimAt(this, aimTouchInNode(this, touch));
}

void GameLayer::ccTouchEnded(UITouch* touch, UIEvent*) {
    // The touch that ends the start light is used up here, so it neither aims nor fires.
    if (gameState == kStateStartLight) {
        startLightFinish();
        return;
    }
    const CGPoint t = aimTouchInNode(this, touch);
    const CGPoint p = mapData ? mapData->obelPosition() : CGPointZero;
    if (freshHelpClearProcessing) {
        // The tutorial waits for a shot into the gap between chain 1's first two balls.
        if (!path1 || path1->length() < 2 || !mapData) return;
        ObelNode* first = path1->firstBall();
        ObelNode* second = first->nextNode();
        // The window is narrowed by 65 index steps at each end to keep the shot clear of both
        // balls. With the balls at indexes 400 and 700, the edges are the path points 465 and 635.
        const CGPoint a = mapData->infoOf(first->postionIndex() + 65, 1)->position();
        const CGPoint b = mapData->infoOf(second->postionIndex() - 65, 1)->position();
        const float angleA = ccSignedAngleBetween(ccp(10, 0), ccpSub(a, p));
        const float angleT = ccSignedAngleBetween(ccp(10, 0), ccpSub(t, p));
        const float angleB = ccSignedAngleBetween(ccp(10, 0), ccpSub(b, p));
        // The three angles are compared as plain numbers, so the gap must not lie across the
        // direction where the signed angle jumps from pi to -pi. A lift outside the window returns
        // without a shot and the tutorial goes on waiting.
        if (!(angleB <= angleT && angleT <= angleA)) return;
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.9f),
                                      CCCallFunc::actionWithTarget(this, callfunc_selector(GameLayer::undoStartUpClearHelp))));
    }
    // One shot at a time: while a ball is flying or being inserted into a chain, a lift does
    // nothing more and the gun keeps its last aim.
    if (bullet || insertingBullet) return;
    aimAt(this, t);
    sInfo.throughGapBonus = 0;
    isShoot_ = true;

    // This direction serves the big gun. The ball cases work it out again from gunAngle, because a
    // spinning gun replaces the angle after this line.
    const CGPoint d = ccp(std::cos(gunAngle), std::sin(gunAngle));
    switch (gunState) {
    case kGunNormal:
    case kGunErupt: {
        if (!readyBullet) return;
        // The shot must take the ready ball before prime() runs, since prime() puts the next ball
        // in readyBullet.
        bullet = readyBullet.get();
        // Speed is 8 normally and 2.4 under the slow effect. A normal gun with its pointer showing
        // shoots at 24, which overrides the slow speed too.
        float speed = isSendBallSlow_ ? 2.4f : 8.0f;
        if (pointerShow && gunState == kGunNormal) speed = 24.0f;
        // While the gun is spinning the aim is ignored and a random angle is stored in gunAngle
        // itself, so the speed, the ball's rotation, the recoil and the refill in prime() all
        // agree with it.
        if (isGunRotated_) gunAngle = randomUnit() * 2 * kPi;
        bullet->setBulletSpeed(ccpMult(ccp(std::cos(gunAngle), std::sin(gunAngle)), speed));
        if (bullet->body()) bullet->body()->setRotation(90.0f - degreesOf(gunAngle));
        prime();
        // This comes after prime() because addEruptTimes dresses the ready ball, which must by now
        // be the new one and not the ball just fired.
        if (isErupt_) addEruptTimes();
        // gunBackMoveAction is called once per node, as a running action belongs to a single
        // target. The new ready ball is left out because it is already on its way to the muzzle
        // side through the move started in prime().
        for (CCNode* n : {static_cast<CCNode*>(gun), static_cast<CCNode*>(gunMask), static_cast<CCNode*>(gunShadow),
                          static_cast<CCNode*>(nextBullet ? nextBullet->body() : nullptr)})
            if (n) n->runAction(gunBackMoveAction());
        SoundManager::singleton()->effect(isSendBallSlow_ ? "slow2.mp3" : "bulletleave.mp3");
        break;
    }
    case kGunBig: {
        SoundManager::singleton()->effect("biggun.mp3");
        const CGPoint muzzle = ccpAdd(p, ccpMult(d, kMuzzleDistance));
        const float a = degreesOf(gunAngle);
        for (int i = 1; i <= 3; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "effbiggun%d.plist", i);
            if (auto* fx = playfx::glowingAfterNeighbours(CCParticleSystem::particleWithFile<CCParticleSystemQuad>(file))) {
                fx->setPosition(muzzle);
                // Particle angles run counterclockwise from the x axis, so the aim in degrees is
                // used as it is, unlike node rotations, which run clockwise.
                fx->setAngle(a);
                fx->setAutoRemoveOnFinish(true);
                addChild(fx, kZLabel);
            }
        }
        if (CCSprite* wave = CCSprite::spriteWithFile("bigGunWave.png")) {
            wave->setPosition(muzzle);
            wave->setAnchorPoint(ccp(0.5f, 0));
            wave->setRotation(-90.0f - a);
            wave->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
            playfx::glowingAfterNeighbours(wave);
            addChild(wave, kZLabel);
            const float reach = CCDirector::sharedDirector()->winSize().height / 1.5f;
            // The wave travels two thirds of the window height along the aim, for example 320
            // points in a window 480 high. Growing ends after 0.3 s and moving after 0.4 s, so
            // removal waits for the move.
            wave->runAction(CCSequence::actions(
                CCSpawn::actions(CCMoveBy::actionWithDuration(0.4f, ccpMult(d, reach)), CCScaleTo::actionWithDuration(0.3f, 6.0f)),
                CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); })));
        }
        setPointerScaleY(7.0f);
        changeGunStateNormal();
        bigGun(gunAngle);
        break;
    }
    case kGunSameColor: {
        if (!pointedNode) return;  // waits for a target
        // The colour is copied before the gun is reset, so the clearing does not depend on
        // pointedNode still being set afterwards.
        const int32_t color = pointedNode->color();
        changeGunStateNormal();
        clearSameColor(color);
        break;
    }
    case kGunSinglePoint: {
        if (!pointedNode) return;
        SoundManager::singleton()->effect("singlePoint.mp3");
        singlePointTimes_ += 1;
        // singlePointTimes_ starts at 0 when this gun is taken up. The fifth shot raises it to 5,
        // and 5 - 1 >= 4 brings back the normal gun, so one use gives five shots. Lifts without a
        // target are not counted.
        if (singlePointTimes_ - 1 >= 4) changeGunStateNormal();
        // The local Ref keeps the target alive while it is being removed, even if pointedNode
        // changes during the call.
        Ref<ObelNode> target = pointedNode;
        removeSingleNode(target, target->parentPath(), 6);
        break;
    }
    default:
        break;
    }
}

// ---- the gun and its balls -----------------------------------------------------------------------------------

void GameLayer::prime() {
    // readyBullet takes the ball before nextBullet lets go of it, so it keeps an owner throughout.
    // From an empty gun, one call fills only the next place; a second call moves that ball up and
    // fills both.
    readyBullet = nextBullet.get();
    nextBullet = nullptr;
    if (readyBullet) {
        if (Ball* body = readyBullet->body()) {
            CCAction* move = CCMoveTo::actionWithDuration(0.35f, gunPoint(kReadyBallDistance));
            // The tag lets updateGunElementPosition stop this move when the player aims again
            // within the 0.35 s.
            move->setTag(kTagReadyBallMove);
            body->runAction(move);
            if (BallShadow* s = readyBullet->bodyShadow()) s->updatePosition(body->position());
        }
        pointerChangeColorTo(readyBullet->color());
    }
    const int32_t color = bulletColor();
    nextBullet = makeGunBall(color, gunPoint(-kNextBallDistance), gunRotationDegrees(), true);
}

void GameLayer::updateGunElementPosition(float rotation) {
    const CGPoint g = mapData ? mapData->obelPosition() : CGPointZero;
    Ball* ready = readyBullet ? readyBullet->body() : nullptr;
    Ball* next = nextBullet ? nextBullet->body() : nullptr;
    // Running recoils and the ready ball's move are stopped before anything is placed, because
    // they would go on setting positions based on the old aim. The positions set below are
    // absolute, so a recoil cut off halfway leaves no offset.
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
    // The rotation argument only turns the sprites; the places come from gunAngle through
    // gunPoint. Callers must update gunAngle first, or the balls will sit on the old aim line.
    if (ready) ready->setPosition(gunPoint(kReadyBallDistance));
    if (next) next->setPosition(gunPoint(-kNextBallDistance));
}

CCAction* GameLayer::gunBackMoveAction() {
    const CGPoint d = CGPointMake(std::cos(gunAngle), std::sin(gunAngle));
    // The direction is fixed when the action is made, so the two moves cancel out exactly. At
    // angle 0 the node goes 2.76 left and then 2.76 right, in 0.1 s.
    CCAction* a = CCSequence::actions(CCMoveBy::actionWithDuration(0.05f, CGPointMake(-2.76f * d.x, -2.76f * d.y)),
                                      CCMoveBy::actionWithDuration(0.05f, CGPointMake(2.76f * d.x, 2.76f * d.y)));
    a->setTag(kTagGunRecoil);
    return a;
}

CCAction* GameLayer::gunAppearAction() {
    // The scale steps swing around 1 with shrinking size and end at exactly 1. They last 2 x 0.16
    // + 5 x 0.12 = 0.92 s, the same as the turn; keep the two equal when changing either.
    auto* scales = CCSequence::actions(
        CCScaleTo::actionWithDuration(0.16f, 1.3f), CCScaleTo::actionWithDuration(0.16f, 0.8f),
        CCScaleTo::actionWithDuration(0.12f, 1.1f), CCScaleTo::actionWithDuration(0.12f, 0.9f),
        CCScaleTo::actionWithDuration(0.12f, 1.05f), CCScaleTo::actionWithDuration(0.12f, 0.95f),
        CCScaleTo::actionWithDuration(0.12f, 1.0f));
    auto* turn = CCEaseExponentialOut::actionWithAction(CCRotateBy::actionWithDuration(0.92f, 480.0f));
    return CCSpawn::actions(scales, turn);
}

CCAction* GameLayer::gunDisappearAction() {
    // The scales add up to 0.33 s, matching the turn, and end at 0, so the gun has to be scaled up
    // again before it can be seen.
    auto* scales = CCSequence::actions(CCScaleTo::actionWithDuration(0.07f, 0.95f), CCScaleTo::actionWithDuration(0.07f, 1.1f),
                                       CCScaleTo::actionWithDuration(0.07f, 0.8f), CCScaleTo::actionWithDuration(0.12f, 0.0f));
    return CCSpawn::actions(scales, CCRotateBy::actionWithDuration(0.33f, -480.0f));
}

CCAction* GameLayer::gunRotatedAction() {
    // Five one-second turns, each smaller than the one before, make the spin slow down: 1040
    // degrees over 5 s. The tag allows it to be found and stopped early.
    CCAction* a = CCSequence::actions(CCRotateBy::actionWithDuration(1, 350), CCRotateBy::actionWithDuration(1, 270),
                                      CCRotateBy::actionWithDuration(1, 210), CCRotateBy::actionWithDuration(1, 140),
                                      CCRotateBy::actionWithDuration(1, 70));
    a->setTag(kTagGunSpin);
    return a;
}

// ---- colours of new balls ------------------------------------------------------------------------------------

ObelNode* GameLayer::randomNodeInScreen() {
    NodeContainer* chain = path1;
    if (path2 && randomUnit() <= 0.5f) chain = path2;
    // An empty chosen chain gives nullptr even when the other chain has balls; bulletColor handles
    // that with its own fallbacks.
    if (!hasBalls(chain)) return nullptr;
    const int32_t n = chain->length();
    // The number of steps is limited by the chain's length or by 50, so new colours come from near
    // the front. A length of 10 allows at most 10 steps, a length of 200 at most 50.
    const int32_t k = static_cast<int32_t>(n < 51 ? randomInt() % (n + 1) : randomInt() % 51);
    ObelNode* core = chain->mainEngine()->engineCore();
    ObelNode* b = chain->firstBall();
    for (int32_t i = 0; i < k; ++i) {
        // The walk never goes past the engine's core ball. If the core is the fourth ball and k is
        // 20, the fourth ball is returned. Reaching tailBall, which only marks the end, gives
        // nullptr.
        if (b == core) return b;
        b = b->nextNode();
        if (b == chain->tailBall()) return nullptr;
    }
    return b;
}

// New balls take the colour of a ball in play. When the random pick finds none, the first ball of
// path1 is used, then that of path2, and colour 3 when neither chain has balls.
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
        // The colour is compared before the core test, so the core ball itself still counts while
        // the balls after it do not. This is the same stretch of chain that randomNodeInScreen
        // picks from.
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode()) {
            if (b->color() == color) return true;
            if (b == core) break;
        }
    }
    return false;
}

// ---- gun states ----------------------------------------------------------------------------------------------

void GameLayer::turnGunWithType(int32_t state) {
    if (state == kGunNormal) return;
    // The old gun is put away first so that its ending steps run, such as stopping the laser
    // sound. It also clears pointerShow and the pointer's opacity, so it must come before the new
    // state is set up.
    changeGunStateNormal();
    if (state < kGunBig || state > kGunErupt) return;  // a damaged saved state: the normal gun
    gunState = state;
    pointerShow = true;
    pointerShowTimer = 0;
    if (pointer) pointer->stopAllActions();
    Ball* ready = readyBullet ? readyBullet->body() : nullptr;
    if (ready) ready->setVisible(false);
    switch (state) {
    case kGunBig:
        showFrameNamed(gun, "sandanpao.png");
        showFrameNamed(gunMask, "sandanpao2.png");
        if (pointer) pointer->setType(2);
        break;
    case kGunSameColor:
        SoundManager::singleton()->startSameColorClear();
        showFrameNamed(gun, "jiguangpao.png");
        showFrameNamed(gunMask, "jiguangpao2.png");
        if (pointer) {
            // changeGunStateNormal left the pointer at opacity 0, so it is faded in here. The fade
            // has to start after stopAllActions above, which would cancel it.
            pointer->runAction(CCFadeTo::actionWithDuration(0.3f, 255));
            pointer->setType(1);
        }
        break;
    case kGunSinglePoint:
        showFrameNamed(gun, "jiguangpao.png");
        showFrameNamed(gunMask, "jiguangpao2.png");
        if (pointer) {
            pointer->runAction(CCFadeTo::actionWithDuration(0.3f, 255));
            pointer->setType(3);
        }
        singlePointTimes_ = 0;
        break;
    case kGunErupt:
        showFrame(gun, archiveFrame("dpxl_dapao.png"));
        showFrame(gunMask, archiveFrame("dpxl_dapao2.png"));
        // Unlike the other special guns, this one fires the ready ball, so the ball hidden above
        // is shown again and given effect 52. isErupt_ makes each later shot call addEruptTimes.
        if (ready) ready->setVisible(true);
        if (readyBullet) readyBullet->addInBallMagicEffect(52);
        isErupt_ = true;
        addFireEffect();
        replaceDpxlAe();
        break;
    }
}

void GameLayer::changeGunStateNormal() {
    // The state being left decides what has to be ended, so this switch must run before gunState
    // is overwritten. Calling it with the normal gun is allowed: it skips to the common reset,
    // which also ends the ready ball's effect.
    switch (gunState) {
    case kGunErupt:
        post("notification_Erupt_End");
        if (eruptLayer_) eruptLayer_->makeItEruptOver();
        isErupt_ = false;
        removeFireEffect();
        break;
    case kGunSinglePoint:
        post("notification_Use_Prop_Over");
        break;
    case kGunSameColor:
        SoundManager::singleton()->endSameColorClear();
        removeallSameColorClearEffect();
        break;
    default:
        break;
    }
    gunState = kGunNormal;
    showFrameNamed(gun, "pao.png");
    showFrameNamed(gunMask, "pao2.png");
    if (readyBullet) {
        if (readyBullet->body()) readyBullet->body()->setVisible(true);
        readyBullet->magicBallOutOfTime();
    }
    pointerShowTimer = 0;
    pointerShow = false;
    if (pointer) {
        pointer->setOpacity(0);
        // Stopping the actions keeps a fade still running from making the pointer visible again
        // after the opacity is set to 0.
        pointer->stopAllActions();
        pointer->setType(0);
    }
}

// ---- the fire cannon -----------------------------------------------------------------------------------------

void GameLayer::eruptStart() {
    turnGunWithType(kGunErupt);
    // The fireball picture is put on last, after the state change has dressed the ball with its
    // effect and fire. Only the sprite's frame changes; the ball keeps its colour.
    changeBulletDisPlay();
}

void GameLayer::addEruptTimes() {
    // A true result means the fire cannon is used up, and the gun returns to normal. Otherwise the
    // effect, picture and fire are put on the new ready ball, since all three belong to a single
    // ball and left with the one just fired.
    if (eruptLayer_ && eruptLayer_->addEruptTimes()) {
        changeGunStateNormal();
        return;
    }
    if (readyBullet) readyBullet->addInBallMagicEffect(52);
    changeBulletDisPlay();
    addFireEffect();
}

void GameLayer::changeBulletDisPlay() {
    if (readyBullet && readyBullet->body()) showFrame(readyBullet->body(), archiveFrame("dpxl_huoqiu.png"));
}

void GameLayer::addFireEffect() {
    Ball* ready = readyBullet ? readyBullet->body() : nullptr;
    if (!ready) return;
    // Any earlier fire is removed first, so a ball carries at most one however often this is
    // called.
    ready->removeChildByTag(kTagFireEffect, true);
    if (auto* fire = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("paodan_fire.plist")) {
        const CGSize s = ready->contentSize();
        // A child's position counts from its parent's lower left corner, so half the size is the
        // ball's centre. As a child, the fire moves along with the ball after it is shot.
        fire->setPosition(ccp(s.width / 2, s.height / 2));
        ready->addChild(fire, 0, kTagFireEffect);
    }
}

void GameLayer::removeFireEffect() {
    // This reaches only the ball now in the gun. A ball already fired keeps its fire.
    if (readyBullet && readyBullet->body()) readyBullet->body()->removeChildByTag(kTagFireEffect, true);
}

void GameLayer::replaceDpxlAe() {
    Ball* ready = readyBullet ? readyBullet->body() : nullptr;
    Ball* next = nextBullet ? nextBullet->body() : nullptr;
    for (CCNode* n : {static_cast<CCNode*>(gun), static_cast<CCNode*>(gunMask), static_cast<CCNode*>(ready),
                      static_cast<CCNode*>(next), static_cast<CCNode*>(gunShadow)})
        if (n) n->setVisible(false);
    DpxlLayer* layer = DpxlLayer::layerWithBulletColor(readyBullet ? readyBullet->color() : 0,
                                                       nextBullet ? nextBullet->color() : 0);
    if (!layer) return;
    // A layer ignores its anchor point when positioned unless told otherwise. With this off and
    // the anchor at the middle, the animation is centred on the shooter.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(ccp(0.5f, 0.5f));
    layer->setPosition(mapData ? mapData->obelPosition() : CGPointZero);
    layer->setRotation(gunRotationDegrees());
    addChild(layer, kZDpxlLayer);
    setGunVisible(layer);
}

void GameLayer::setGunVisible(DpxlLayer* layer) {
    if (!layer) return;
    // The Ref is captured by the block and keeps the layer alive until the delay is over.
    Ref<DpxlLayer> keep = layer;
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(layer->delayTime()), CCCallBlock::actionWithBlock([this, keep] {
        // The layer is removed before the game-over test, so it goes away in either case; after a
        // lost or finished game the gun and balls stay hidden.
        keep->removeFromParent();
        if (gameIsOver()) return;
        // The balls are looked up again when the delay ends, because the ones held at the start
        // may have been swapped or fired by then.
        Ball* ready = readyBullet ? readyBullet->body() : nullptr;
        Ball* next = nextBullet ? nextBullet->body() : nullptr;
        for (CCNode* n : {static_cast<CCNode*>(gun), static_cast<CCNode*>(gunMask), static_cast<CCNode*>(ready),
                          static_cast<CCNode*>(next), static_cast<CCNode*>(gunShadow)})
            if (n) n->setVisible(true);
    })));
}

// ---- the laser's marking -------------------------------------------------------------------------------------

void GameLayer::findAndHighlightSameColorClearBalls() {
    for (NodeContainer* chain : {path1.get(), path2.get()}) {
        if (!chain) continue;
        // Each body gets a call with true or false, so moving to a target of another colour also
        // clears the old marks, and no target clears them all. The walk runs to the end of the
        // chain and does not stop at the core.
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode())
            if (Ball* body = b->body())
                body->sameColorClearSelectedEffect(pointedNode && b->color() == pointedNode->color());
    }
}

// The marks are cleared without looking at pointedNode, so this works even when the target is
// already gone.
void GameLayer::removeallSameColorClearEffect() {
    for (NodeContainer* chain : {path1.get(), path2.get()}) {
        if (!chain) continue;
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode())
            if (Ball* body = b->body()) body->sameColorClearSelectedEffect(false);
    }
}
