// The frame loop: each frame first does the work of the game state, then the effects that run on the clock
// (aim-line magic, slow shots, spinning gun), then advances play in fixed sub-steps of 1/60 s (the bullet,
// the hit test, the insertion and each chain's engines), and finally stores the aim target that the main
// engines' walks found. The path-speed timer keeps each chain's standard force in step with its progress.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GamePropInfo.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "math/CGPointExtension.h"
#include "particles/CCParticleSystem.h"
#include "play/Ball.h"
#include "play/BallColor.h"
#include "play/BossLayer.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/TimeLayer.h"
#include "sprites/CCAnimate.h"

namespace {

// A frame longer than this (a stall, a debugger) runs no more sub-steps than 5 s of play.
constexpr int kMaxSubSteps = 300;

float degrees(float radians) { return radians * 180.0f / GameLayer::kPi; }

// A null node or one that is no particle system is ignored, so callers pass the result of
// getChildByTag straight in. The short duration makes the emitter stop giving off particles, and
// it removes itself once the living ones are gone. Until then it is still a child and can still be
// found by its tag.
void fadeOutEmitter(CCNode* node) {
    if (auto* p = dynamic_cast<CCParticleSystem*>(node)) {
        p->setDuration(0.1f);
        p->setAutoRemoveOnFinish(true);
    }
}

}  // namespace

// Rounds dt to the nearest number of 1/60 s steps, with no remainder carried to the next frame. A
// dt of 0.04 s gives 2, because it lies 0.0067 from two steps and 0.01 from three. Below half a
// step, for a negative dt and for NaN or infinity, the answer is 0.
int GameLayer::subStepCount(float dt) {
    if (!std::isfinite(dt)) return 0;
    const double t = dt;
    const double h = 1.0 / 60.0;
    if (std::fabs(t) < std::fabs(h - t)) return 0;
    int k = 1;
    while (k < kMaxSubSteps && std::fabs(t - k * h) >= std::fabs((k + 1) * h - t)) ++k;
    return k;
}

// t is the time the spin still has to run, so the gun slows as it nears 0. The result is in
// radians per second, and each band has half the speed of the one before; the last, about 2.09, is
// 120 degrees a second.
float GameLayer::spinningGunSpeed(float t) {
    if (t >= 2.5f) return 33.510322f;
    if (t >= 1.5f) return 16.755161f;
    if (t >= 1.0f) return 8.3775804f;
    if (t >= 0.5f) return 4.1887902f;
    return 2.0943951f;
}

// Distance from (px, py) to the endless line through the first two points, not to the segment
// between them. For the line from (0, 0) to (3, 4) and the point (3, 0), a is -3 and b is 4, so
// the result is 12 / 5 = 2.4. Two equal points take the first shortcut, which keeps the root from
// being a zero divisor.
float GameLayer::distanceFromPointToLine(float x1, float y1, float x2, float y2, float px, float py) {
    if (x1 == x2) return std::fabs(px - x1);
    if (y1 == y2) return std::fabs(py - y1);
    const double a = static_cast<double>(x1) - x2;
    const double b = static_cast<double>(y2) - y1;
    return static_cast<float>(std::fabs(b * (static_cast<double>(px) - x1) + a * (static_cast<double>(py) - y1)) /
                              std::sqrt(a * a + b * b));
}

void GameLayer::update(float dt) {
    // A level decided in its state step keeps the touches it set; the hold ends with it.
    if (!stepGameState(dt)) {
        endBallsBackHold();
        return;
    }
    // The clock effects get the true frame time, once, even when the frame is too short for a
    // sub-step.
    stepClockEffects(dt);
    endBallsBackHold();

    // Holds the target of the latest sub-step that found one. It is applied once after the loop,
    // so highlight and pointer change at most once a frame.
    PointedNodeInfo* target = nullptr;
    const int steps = subStepCount(dt);
    for (int k = 1; k <= steps; ++k) {
        CCNode* slowEmitter = getChildByTag(kTagSlowShotEmitter);
        if (bullet) {
            if (Ball* body = bullet->body()) {
                // bulletSpeed is the way covered in one sub-step, not in one second. The shadow
                // and the slow-shot emitter follow here so that they stay with the ball.
                body->setPosition(ccpAdd(body->position(), bullet->bulletSpeed()));
                if (bullet->bodyShadow()) bullet->bodyShadow()->updatePosition(body->position());
                if (slowEmitter) slowEmitter->setPosition(body->position());
            }
        } else if (slowEmitter && readyBullet && readyBullet->body()) {
            // With no shot in flight the slow-shot emitter waits on the loaded ball and takes its
            // colour. Zero variances keep the particles at exactly that colour, and the 0 to 255
            // channels are scaled to the 0 to 1 that particles use.
            slowEmitter->setPosition(readyBullet->body()->position());
            if (auto* p = dynamic_cast<CCParticleSystem*>(slowEmitter)) {
                const ccColor3B c = ballColor3B(readyBullet->color());
                const ccColor4F f = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
                const ccColor4F none = {0, 0, 0, 0};
                p->setStartColor(f);
                p->setEndColor(f);
                p->setStartColorVar(none);
                p->setEndColorVar(none);
            }
        }
        // Play time of this frame already done before this sub-step: 0 for the first, 1/60 s for
        // the second.
        const float stepped = static_cast<float>(k - 1) / 60.0f;
        updateBullet(stepped, path1);
        if (path2) updateBullet(stepped, path2);
        checkGameBorderAndMagicBonus();
        if (insertingBullet) updateInsertingBullet();
        // A win met during the sub-step ends the frame before the chains move again. The next
        // frame's state step then starts the win run.
        if (gameState == kStateWon) return;

        PointedNodeInfo* target1 = nullptr;
        PointedNodeInfo* target2 = nullptr;
        if (hasBalls(path1) && !stepChain(path1, &target1)) return;
        bool stop = false;
        // A stop on path 2 only leaves the loop, so a target already found, path 1's of this
        // sub-step included, is still applied below. A stop on path 1 ends the whole frame.
        if (path2 && hasBalls(path2) && !stepChain(path2, &target2)) stop = true;
        PointedNodeInfo* here = target1;
        // The ball nearer to the gun wins across both paths; at equal distance path 1 keeps it.
        if (target2 && (!target1 || target2->distance() < target1->distance())) here = target2;
        if (here) target = here;
        if (stop) break;
    }
    if (target) applyAimTarget(target);
}

// One sub-step of one chain: fast moves, then the path engine, the inertia engines and last the
// main engine, whose walk yields the aim target. Returns false, with the target left untouched,
// when the level stands as won after the fast moves. The caller makes sure the chain has balls.
bool GameLayer::stepChain(NodeContainer* chain, PointedNodeInfo** target) {
    updateFastMoves(chain);
    if (gameState == kStateWon) {
        return false;
    }
    updateObelEnginePath(chain, kStep);
    CCArray* ended = CCArray::array();
    // The walk uses a copy of the engine list, and finished engines are taken out together
    // afterwards, so the list can change without upsetting the loop.
    Ref<CCArray> engines = CCArray::arrayWithArray(chain->inertiaEngines());
    for (NSObject* o : *engines) {
        auto* e = static_cast<Engine*>(o);
        if (updateInertiaEngine(e, chain, kStep)) ended->addObject(e);
    }
    if (ended->count() > 0) chain->cleanInertiaEngines(ended);
    *target = updateMainEngine(chain);
    return true;
}

void GameLayer::applyAimTarget(PointedNodeInfo* target) {
    if (target->node() == pointedNode) return;
    // The old ball must lose its highlight before pointedNode is overwritten, since no other
    // reference to it is kept here.
    if (pointedNode && pointedNode->body()) pointedNode->body()->unhighLight();
    pointedNode = target->node();
    if (pointedNode) {
        pointerStretchTo(target->distance());
        if (pointerShow && (gunState == kGunNormal || gunState == kGunSinglePoint) && pointedNode->body())
            pointedNode->body()->highLight();
    } else {
        setPointerScaleY(kNoTargetPointerScale);
    }
    if (gunState == kGunSameColor) findAndHighlightSameColorClearBalls();
}

// Keeps in target the nearest ball that lies on the aim line, when called for one ball after
// another. A second point, 10 points from the gun along gunAngle, gives the line its direction.
void GameLayer::offerAimTarget(PointedNodeInfo* target, ObelNode* ball) const {
    if (!target || !ball || !ball->body() || !mapData) return;
    const CGPoint g = mapData->obelPosition();
    const CGPoint a = CGPointMake(g.x + 10.0f * std::cos(gunAngle), g.y + 10.0f * std::sin(gunAngle));
    const CGPoint b = ball->body()->position();
    if (distanceFromPointToLine(g.x, g.y, a.x, a.y, b.x, b.y) > kAimLineReach) return;
    const float fromGun = ccPointDistance(b, g);
    // A ball counts as ahead when it is nearer to the second point than to the gun, which means
    // more than 5 points along the aim. One 3 points straight ahead is 7 from that point and is
    // passed over.
    if (!(fromGun > ccPointDistance(b, a))) return;  // behind the gun
    if (!target->node() || fromGun < target->distance()) {
        target->setNode(ball);
        target->setDistance(fromGun);
    }
}

// ---- game states ---------------------------------------------------------------------------------------------

bool GameLayer::chainRolledIn(const NodeContainer* chain) const {
    // An empty chain has no last ball to roll in; it counts as rolled in, so the roll can end.
    if (!chain || chain->length() == 0) return true;
    // doGameFail sets this flag on a ball before it checks for a running roll, so balls arriving
    // later are marked too.
    return chain->lastBall()->inGameOverHole();
}

// Does the work of the current state and tells update whether the frame goes on. True lets the
// sub-steps run, which the fail roll needs to bring the chains in; false leaves bullet and chains
// still.
bool GameLayer::stepGameState(float dt) {
    switch (gameState) {
        case kStatePlay:
            return stepPlay(dt);
        case kStateStartLight:
        case kStateUnused:
        case kStateHelpLife:
            return true;
        case kStateFastEnter:
            stepFastEnter(dt);
            return true;
        case kStateEatBall:
            return stepEatBall(dt);
        case kStateFailRequested:
            // The first call starts the roll on both chains, with path 1's ball count setting the
            // force. The second then finds the roll state and returns.
            doGameFail(path1, nullptr);
            if (path2) doGameFail(path2, nullptr);
            return true;
        case kStateFailRoll:
            gameFailTimer += dt;
            if (chainRolledIn(path1) && (!path2 || chainRolledIn(path2))) {
                // The report is left to the next frame's step, where didBallIntoFailHole stops
                // this layer's timers and so runs just once from here.
                gameState = kStateFailed;
                return false;
            }
            return true;
        case kStateFailed:
            didBallIntoFailHole();
            return false;
        case kStateWon:
            // The timers must be cleared first: gameWinEffect schedules updateWinEffect, and
            // clearing afterwards would cancel it and leave the win run unfinished.
            unscheduleAllSelectors();
            gameWinEffect();
            return false;
        case kStateBossRunOut:
            stepBossRunOut(dt);
            return false;
        case kStateIdle:
            return false;
        default:
            return true;
    }
}

bool GameLayer::stepPlay(float dt) {
    // Time up (1 or 2, by the one-star score) starts the end run; the stars are counted there.
    if (newGameMode_ == 2 && timescore_ && timescore_->updateRemainSecondAndReturnIsOver(dt, sInfo.basicScore) != 0) {
        gameState = kStateWon;
        return false;
    }

    // The timer counts up here only while negative, so the value set after a balloon is a waiting
    // time: a next time of 20 gives -20, which takes 20 s to reach zero. Adding a balloon needs a
    // value of at least 1.
    if (addBalloonTimer < 0) addBalloonTimer += dt;
    if (addBalloonTimer >= 1) {
        MapDiffcultyInfo* d = mapData ? mapData->mapDiffcultyInfo() : nullptr;
        AddBalloonInfo* balloons = d ? d->addBalloonInfo() : nullptr;
        if (balloons && balloons->isAddBalloon()) addBalloonWithArray(nullptr);
        addBalloonTimer = -static_cast<float>(balloons ? balloons->add_Balloon_Next_Time() : 0);
    }

    updateMagicBonusLife(dt);

    addInBallMagicEffectTimer += dt;
    if (path1 && addInBallMagicEffectTimer > path1->addMagicEffectTime() && gameState == kStatePlay) {
        // The timer restarts before the effect is chosen, so a code 11 refused for a chain of
        // fewer than 10 balls still costs the whole interval.
        addInBallMagicEffectTimer = 0;
        const int32_t code = getAInBallMagicEffect();
        if (!(code == 11 && path1->length() < 10)) findABallAndMakeItMagic(code);
    }

    if (magicBalls && magicBalls->count() > 0) {
        const bool goldLevel =
            mapData && NewGameModeReader::isGoldModeWithPack(mapData->packNumber(), mapData->levelNumber());
        CCArray* ended = CCArray::array();
        // Expired balls are gathered and removed after the walk over a copy, so magicBalls does
        // not change under the loop.
        Ref<CCArray> balls = CCArray::arrayWithArray(magicBalls);
        for (NSObject* o : *balls) {
            auto* ball = static_cast<ObelNode*>(o);
            // On a gold level, effect 48 skips its countdown and so does not expire here.
            if (goldLevel && ball->magicEffect() == 48) continue;
            if (ball->magicEffect() == 11) {
                // Effect 11 swaps the ball's two colours every 3 s: 2 and 5 become 5 and 2, then
                // change back. The body is repainted after the swap, so picture and matching
                // colour agree.
                ball->setChangeColorTimer(ball->changeColorTimer() - dt);
                if (ball->changeColorTimer() <= 0) {
                    ball->setChangeColorTimer(3.0f);
                    const int32_t c = ball->color();
                    ball->setColor(ball->color2());
                    ball->setColor2(c);
                    if (ball->body()) ball->body()->changeColor(ball->color(), 0);
                }
            }
            ball->setMagicEffectTimer(ball->magicEffectTimer() - dt);
            if (ball->magicEffectTimer() <= 0) {
                ended->addObject(ball);
                ball->magicBallOutOfTime();
            }
        }
        for (NSObject* o : *ended) magicBalls->removeObject(o);
    }

    if (path1 && path1->magicIsEffectMainEnginePushForce()) path1->updateMagicEffect(dt);
    if (path2 && path2->magicIsEffectMainEnginePushForce()) path2->updateMagicEffect(dt);

    pushBallInWhenScreenEmpty(dt);
    return true;
}

// Takes one step at most every 0.2 s and always returns false, so the chains stand still
// meanwhile. The run ends at the tail ball, when the eater has no chain or next ball, or after 8
// steps.
bool GameLayer::stepEatBall(float dt) {
    if (eatBallClosing_) return false;  // the run has ended: its closing animation plays
    eatBallTimer_ += dt;
    if (eatBallTimer_ < 0.2f) return false;
    NodeContainer* chain = eatBallNode_ ? eatBallNode_->parentPath() : nullptr;
    ObelNode* n = eatBallNode_ ? eatBallNode_->nextNode() : nullptr;
    if (!chain || !n || n == chain->tailBall()) {
        eatBallOver();
        return false;
    }
    eatBallTimes_ += 1;
    eatBallTimer_ = 0;
    if (Ball* body = eatBallNode_->body()) {
        body->stopAllActions();
        if (body->magicAnimationAction()) body->runAction(body->magicAnimationAction());
    }
    Ball* eater = eatBallNode_->body();
    Ball* next = n->body();
    // Across a gap wider than 33.8 points the eater moves on without eating, yet the step still
    // counts towards the 8.
    if (eater && next && ccPointDistance(eater->position(), next->position()) > 33.8f) {
        eatBallNode_->eatBallMoveToNextNode(nullptr);
    } else {
        eatBallNode_->eatBallMoveToNextNode(n);
        char name[32];
        std::snprintf(name, sizeof name, "eatc%d.mp3", static_cast<int>(randomInt() % 5) + 1);
        SoundManager::singleton()->effect(name);
        // The eaten ball is removed last, because the move before it still takes n as its goal.
        removeSingleNode(n, chain, 5);
    }
    if (eatBallTimes_ >= 8) eatBallOver();
    return false;
}

void GameLayer::stepClockEffects(float dt) {
    // The aim-line and slow-shot times run down only while the gun is in its normal state; in
    // another state the remaining time is kept.
    if (pointerShow && gunState == kGunNormal) {
        pointerShowTimer -= dt;
        if (pointerShowTimer <= 0) {
            pointerShowTimer = 0;
            pointerShow = false;
            pointerFadeTo(1.0f, 0);
        }
    }
    if (isSendBallSlow_) {
        CCNode* emitter = getChildByTag(kTagSlowShotEmitter);
        if (emitter && bullet && bullet->body()) emitter->setPosition(bullet->body()->position());
        if (gunState == kGunNormal) {
            sendBallSlowTimer_ -= dt;
            if (sendBallSlowTimer_ <= 0) {
                sendBallSlowTimer_ = 0;
                isSendBallSlow_ = false;
                fadeOutEmitter(emitter);
            }
        }
    }
    if (isGunRotated_) {
        // The time is reduced before the speed is looked up, so the last frame, at or below zero,
        // turns at the slowest speed.
        gunRotatedTimer_ -= dt;
        gunAngle += dt * spinningGunSpeed(gunRotatedTimer_);
        // gunAngle is in radians, counterclockwise from the x axis, while node rotation is in
        // degrees and clockwise. A gun pointing straight up, at 90 degrees, gives the pointer 0
        // and the gun parts -180.
        setPointerRotation(90.0f - degrees(gunAngle));
        updateGunElementPosition(-90.0f - degrees(gunAngle));
        if (gunRotatedTimer_ <= 0) {
            isGunRotated_ = false;
            gunRotatedTimer_ = 0;
            fadeOutEmitter(getChildByTag(kTagGunRotateEmitter));
            // Touches come back only when the spin has run out.
            setTouchEnabled(true);
        }
    }
}

// ---- path speed ----------------------------------------------------------------------------------------------

int32_t GameLayer::pathSpeedScale() const {
    // Outside mode 3, or without a boss, the factor is 1 and the prop scale alone counts. The cast
    // drops the fraction: 2 times 1.5 gives 3, but 1 times 1.5 gives 1.
    const int32_t k = newGameMode_ == 3 && boss_ ? boss_->pushForceScale() : 1;
    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    const float product = static_cast<float>(k) * (props ? props->speedScale() : 1.0f);
    // The prop scale is a stored setting: a damaged value must not overflow the cast.
    return std::isfinite(product) ? static_cast<int32_t>(std::clamp(product, -1000.0f, 1000.0f)) : 1;
}

// Outside normal play the forces and end heads are left as they are, so this timer cannot
// overwrite the force set for the fail roll.
void GameLayer::updatePathSpeed(float) {
    if (gameState != kStatePlay || freshHelpClearProcessing) return;
    const int32_t scale = pathSpeedScale();
    for (int32_t p = 1; p <= 2; ++p) {
        NodeContainer* chain = chainOfPath(p);
        if (!chain) continue;
        if (chain->length() > 0) {
            chain->updateStandardMainEnginePushForce(isEasyGameMode_ != 0, scale);
            // The warning zone is the last 1235 index units before the path's last index. On a
            // path of length 5000 it starts at 4999 - 1235 = 3764.
            const float end = static_cast<float>(mapData ? mapData->lengthOfPath(p) - 1 : 0) - 9.5f * 130.0f;
            if (static_cast<float>(chain->firstBall()->realIndex()) >= end) {
                showEndHeads(p);
            } else {
                hideEndHeads(p);
            }
        } else {
            // An empty chain has no first ball to measure, so its end heads are simply hidden.
            hideEndHeads(p);
        }
    }
}
