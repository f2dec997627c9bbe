// Bad magic balls and the field specials: what a shot touching a bad ball sets off (slow shots, the
// spinning gun, the score loss, the demon), and the boss's fog and freeze attacks.
//
// Every delayed step is an action on the level controller: those keep running while its scheduled
// updates are paused (the demon's offer, the attacks of a boss that paused the level).
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "anim/AeAnimation.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "play/BossLayer.h"
#include "play/GameLayerParent.h"
#include "labels/CCLabelBMFont.h"
#include "particles/CCParticleSystemQuad.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/PlayEffects.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "play/PlayRandom.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

// Whether the ball still lies in the chain (a delayed step must not touch a ball that left it: its
// sprites belong to nobody any more).
bool stillInChain(NodeContainer* chain, const ObelNode* ball) {
    if (!chain || !ball) return false;
    // The walk stops before tailBall(), so the tail itself counts as not in the chain. Balls are
    // compared by pointer, which works only while the caller keeps the ball alive.
    for (ObelNode* n = chain->firstBall(); n != chain->tailBall(); n = n->nextNode())
        if (n == ball) return true;
    return false;
}

}  // namespace

// ---- bad balls ----------------------------------------------------------------------------------------------

bool GameLayer::doInBallBadMagic(ObelNode* ball, NodeContainer*) {
    // A null ball or one without a bad code is left untouched. Of the codes handled below, only 13
    // answers true; the others end the ball's magic and answer false.
    if (!ball || !ObelNode::isBadMagicEffect(ball->magicEffect())) return false;
    switch (ball->magicEffect()) {
        case 13:
            // The ball's own magic ends before hitDemon() walks the chains, because that walk
            // reads each ball's code and writes it back.
            ball->magicBallOutOfTime();
            hitDemon();
            // This stops the layer's scheduled updates but not its actions, so the delayed offer
            // that hitDemon() has just queued still fires.
            CCDirector::sharedDirector()->scheduler()->pauseTarget(this);
            return true;
        case 15:
            makeBallSlow();
            break;
        case 17:
            subScore(ball);
            break;
        case 20:
            makeGunRotate();
            break;
        default:  // 14, 16, 18, 19: the magic just ends
            break;
    }
    ball->magicBallOutOfTime();
    return false;
}

// A second hit while shots are slow sets the timer back to its full length instead of adding to
// it, and the old emitter is removed by tag before a new one goes in.
void GameLayer::makeBallSlow() {
    const CGPoint shooter = mapData ? mapData->obelPosition() : CGPointZero;
    playfx::burstAt(this, "dapaojiansu_play.plist", shooter, kZGun);
    SoundManager::singleton()->effect("slow.mp3");
    isSendBallSlow_ = true;
    sendBallSlowTimer_ = kSlowShotSeconds;
    if (pointerShow) {
        pointerShowTimer = 0;
        pointerShow = false;
        pointerFadeTo(1.0f, 0);
    }
    removeChildByTag(kTagSlowShotEmitter, true);
    if (auto* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("dapaojiansu.plist")) {
        // With an infinite duration the emitter does not end by itself; its tag is what lets later
        // code find and remove it.
        p->setDuration(kCCParticleDurationInfinity);
        p->setPosition(shooter);
        addChild(p, 0, kTagSlowShotEmitter);
    }
}

void GameLayer::makeGunRotate() {
    removeChildByTag(kTagGunRotateEmitter, true);
    isGunRotated_ = true;
    // Set, not added: another hit during a spin restarts the full time. State and timer are set
    // before the particle is loaded, so a missing plist costs only the visual.
    gunRotatedTimer_ = kGunRotateSeconds;
    // The gun is not the player's while it spins; the frame loop gives touches back when it stops.
    setTouchEnabled(false);
    if (auto* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("dapao-round.plist")) {
        p->setPosition(mapData ? mapData->obelPosition() : CGPointZero);
        addChild(p, kZGun, kTagGunRotateEmitter);
    }
    SoundManager::singleton()->effect("xuanzhuan.mp3");
}

void GameLayer::subScore(ObelNode* ball) {
    // The subtraction comes first because the notification carries the new total, not the amount
    // lost.
    sInfo.basicScore -= kBadScoreLoss;
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_update_score_bar_display",
                                                                NSNumber::numberWithInt(sInfo.basicScore));
    runSubScoreAction(ball);
    SoundManager::singleton()->effect("subScore.mp3");
}

void GameLayer::runSubScoreAction(ObelNode* ball) {
    char text[24];
    std::snprintf(text, sizeof text, "-%d", kBadScoreLoss);
    CCLabelBMFont* label = CCLabelBMFont::labelWithString(text, "combo1.fnt");
    if (!label) return;
    // The position must be set before keepFloatingInWindow(), which has nothing else here to work
    // from. A ball without a body puts the label at the origin first.
    label->setPosition(ball && ball->body() ? ball->body()->position() : CGPointZero);
    keepFloatingInWindow(label);
    // The label starts fully transparent, so it depends on labelAction() to become visible.
    label->setOpacity(0);
    addChild(label, kZLabel);
    label->runAction(labelAction(0));
}

// ---- the demon ----------------------------------------------------------------------------------------------

void GameLayer::hitDemon() {
    SoundManager::singleton()->effect("evilly_ball.mp3");
    hitDemon(path1);
    if (path2) hitDemon(path2);
    // The scene is looked up when the delay ends, not now, and the offer is skipped if there is
    // none by then.
    runAction(playfx::afterSeconds(kDemonOfferDelay, [this] {
        if (GameLayerParent* scene = levelScene()) scene->doGameHelpLifeWithType(1);
    }));
}

void GameLayer::hitDemon(NodeContainer* chain) {
    if (!hasBalls(chain)) return;
    // With balls A, B, C and then the core, the loop changes A and B and stops at C, whose next
    // node is the core. Without an engine the core is null, and the walk ends at the tail or at a
    // node with no successor.
    ObelNode* core = chain->mainEngine() ? chain->mainEngine()->engineCore() : nullptr;
    // From the first ball up to the ball just before the core: each shows the demon but keeps its code,
    // which the exorcism puts back.
    for (ObelNode* n = chain->firstBall(); n != chain->tailBall() && n != core && n->nextNode() != core;
         n = n->nextNode()) {
        // The code is saved before the next two calls, which work on the ball's magic, and
        // restored after them, so that 13 is shown without staying as the stored code.
        const int32_t code = n->magicEffect();
        n->magicBallOutOfTime();
        n->addInBallMagicEffect(13);
        n->setMagicEffect(code);
    }
}

// ---- the boss's attacks -------------------------------------------------------------------------------------

NodeContainer* GameLayer::randomPath() {
    // The random draw happens only when a second path exists; a level with one path uses up no
    // number from the generator.
    if (path2 && playUniform() < 0.5f) return path2;
    return path1;
}

// Returns an index, not a count: five leading balls on screen give 4, and -1 means there are none.
// Only the unbroken run from the first ball counts, so balls that come back on screen after a gap
// are ignored.
int32_t GameLayer::getMaxIndexInScreen(NodeContainer* chain) {
    if (!hasBalls(chain)) return -1;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    ObelNode* core = chain->mainEngine() ? chain->mainEngine()->engineCore() : nullptr;
    int32_t last = -1;
    for (ObelNode* n = chain->firstBall(); n != chain->tailBall() && n != core; n = n->nextNode()) {
        Ball* body = n->body();
        if (!body) break;
        const CGPoint p = body->position();
        // Balls exactly on the edge count as inside. Because the whole test is negated, a NaN
        // coordinate also ends the run.
        if (!(p.x >= 0 && p.x <= win.width && p.y >= 0 && p.y <= win.height)) break;
        ++last;
    }
    return last;
}

// One cover per full 15 in the index m, at most 5: 14 gives 0, 44 gives 2, and 75 or more gives 5.
int32_t GameLayer::fogCoverCount(int32_t m) {
    if (m < 15) return 0;
    if (m >= 75) return 5;
    return m / 15;
}

// Splits the indexes into one range per cover, with k counted from 1. For m = 47 there are 3
// covers and s = 15, giving 0-15, 16-30 and 31-45; the remainder, 46 and 47, is not picked. The
// ranges don't overlap, so no ball is drawn twice.
void GameLayer::fogCoverRange(int32_t m, int32_t k, int32_t* low, int32_t* high) {
    const int32_t a = fogCoverCount(m);
    const int32_t s = a > 0 ? m / a : 0;
    *low = k <= 1 ? 0 : (k - 1) * s + 1;
    *high = k * s;
}

// The outputs are written only on success, so callers must initialise them first.
bool GameLayer::bossFogPieces(int32_t count, std::vector<CGPoint>* positions, float* length) {
    BossLayer::FogPieces pieces;
    if (!boss_ || !boss_->replaceFog(count, &pieces)) return false;
    *positions = pieces.positions;
    *length = pieces.length;
    return true;
}

void GameLayer::makeAnyBallFog() {
    NodeContainer* chain = randomPath();
    const int32_t m = getMaxIndexInScreen(chain);
    std::vector<CGPoint> positions;
    float length = 0;
    if (m < 0) {
        // The boss is still told of zero pieces, and the level still resumes, only after a fixed
        // delay instead of the animation's length.
        bossFogPieces(0, &positions, &length);
        runAction(playfx::afterSeconds(kFogNoBallResume, [this] { pauseGame(false); }));
        return;
    }
    std::vector<ObelNode*> chosen;
    const int32_t a = fogCoverCount(m);
    for (int32_t k = 1; k <= a; ++k) {
        int32_t low = 0, high = 0;
        fogCoverRange(m, k, &low, &high);
        // For the range 16-30 the modulus is 15, so a draw of 37 gives 16 + 7 = 23.
        const int32_t index = low + playRand() % (high - low + 1);
        ObelNode* ball = chain->nodeAtIndex(index);
        // A ball that already has fog is dropped without a redraw, so the count passed to the boss
        // can be lower than fogCoverCount(), even 0.
        if (ball && !ball->isHaveFog()) chosen.push_back(ball);
    }
    const int32_t count = static_cast<int32_t>(chosen.size());
    // The length drives every delay below, including the one that resumes the level, so a failed
    // call or a NaN, infinite or negative value is replaced by 0.
    if (!bossFogPieces(count, &positions, &length) || !std::isfinite(length) || length < 0) length = 0;
    for (int32_t i = 0; i < count; ++i) {
        BallFog* fog = BallFog::ballFog();
        if (!fog) continue;
        // Without the attack animation's piece the cover starts where cleared balls hit the boss.
        CGPoint from = boss_ ? boss_->hitBossPos() : (chosen[i]->body() ? chosen[i]->body()->position() : CGPointZero);
        if (i < static_cast<int32_t>(positions.size())) from = positions[i];
        // Scale 0 hides the cover until addFog() gives it half size at the end of its delay.
        fog->setScale(0);
        fog->setPosition(from);
        addChild(fog, 100);
        addFog(fog, chosen[i], length);
    }
    // Waiting for the delay plus the flight matches the path through addFog() and moveFog(), so
    // play resumes about when the covers land. This also runs when no ball was chosen.
    runAction(playfx::afterSeconds(length + kFogFlight, [this] { pauseGame(false); }));
}

void GameLayer::addFog(BallFog* fog, ObelNode* ball, float delay) {
    // The reference keeps the ball alive through the delay. The fog can be captured as a plain
    // pointer because the action runs on the fog itself.
    Ref<ObelNode> kept(ball);
    fog->runAction(playfx::afterSeconds(delay, [this, fog, kept] {
        fog->setScale(0.5f);
        moveFog(fog, kept);
    }));
}

void GameLayer::moveFog(BallFog* fog, ObelNode* ball) {
    // The target is read once, at launch, so the piece does not follow a ball that moves during
    // the flight. Without a body it stays where it is and only grows.
    const CGPoint to = ball && ball->body() ? ball->body()->position() : fog->position();
    Ref<ObelNode> kept(ball);
    fog->runAction(CCSequence::actions(
        CCSpawn::actions(CCMoveTo::actionWithDuration(kFogFlight, to), CCScaleTo::actionWithDuration(kFogFlight, 1.0f)),
        CCCallBlockN::actionWithBlock([this, kept](CCNode* piece) {
            // The ball may have left its chain, or have got fog, while the piece flew.
            if (kept && kept->body() && !kept->isHaveFog() && stillInChain(kept->parentPath(), kept)) addAe(kept);
            // The flying piece goes away whether or not the ball took the fog; any lasting cover
            // comes from addAe().
            piece->removeFromParentAndCleanup(true);
        })));
}

void GameLayer::addAe(ObelNode* ball) { addFogToBall(ball, true); }

void GameLayer::makeAnyBallFreeze() {
    NodeContainer* chain = randomPath();
    const int32_t m = getMaxIndexInScreen(chain);
    // With no ball on screen m is -1 and the code below still works: count becomes -1, the loop
    // does nothing, and the last step resumes the level.
    if (m == 0) {
        // A single ball on screen: nothing to freeze, but the level was paused for the attack and nothing
        // else would resume it.
        runAction(playfx::afterSeconds(kFreezeOneBallResume, [this] { pauseGame(false); }));
        return;
    }
    const int32_t n = boss_ ? boss_->freezeNumber() : 8;
    int32_t count = m, start = 0;
    // With m = 20 and n = 8, start falls in 0-12, so the last index reached is 12 + 7 = 19. When n
    // is not below m, indexes 0 to m - 1 are taken.
    if (n < m) {
        count = n;
        start = playRand() % (m - n + 1);
    }
    // The position within the chosen run that the particle flies to: a count of 8 gives 4, a count
    // of 5 gives 3.
    const int32_t mid = static_cast<int32_t>(std::ceil(count * 0.5));
    Ref<NodeContainer> path(chain);
    runAction(playfx::afterSeconds(kFreezeParticleStart, [this, path, count, start, mid] {
        // Indexes become balls only when this step fires, as the chain may have changed since the
        // choice. From here on the references hold those same balls, whatever their index becomes.
        std::vector<Ref<ObelNode>> balls;
        for (int32_t i = 0; i < count; ++i) {
            ObelNode* ball = path ? path->nodeAtIndex(start + i) : nullptr;
            if (!ball) continue;
            balls.emplace_back(ball);
            // Every ball found is collected for freezing, but only the middle one draws the
            // particle, so a missing body or plist does not stop the freeze.
            if (i != mid || !ball->body()) continue;
            if (auto* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("bd_b2.plist")) {
                p->setDuration(kFreezeParticleFlight);
                p->setAutoRemoveOnFinish(true);
                p->setPosition(boss_ ? boss_->hitBossPos() : (mapData ? mapData->obelPosition() : CGPointZero));
                addChild(p, 101);
                const CGPoint to = ball->body()->position();
                p->runAction(CCSequence::actions(CCMoveTo::actionWithDuration(kFreezeParticleFlight, to),
                                                 CCCallBlockN::actionWithBlock([](CCNode* self) {
                                                     // The burst is added to the parent, not to the
                                                     // flying particle, because that one removes itself
                                                     // when it finishes and would take the burst with it.
                                                     if (CCNode* parent = self->parent()) {
                                                         if (auto* burst =
                                                                 CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(
                                                                     "bingdong_boss_play.plist")) {
                                                             burst->setDuration(0.5f);
                                                             burst->setAutoRemoveOnFinish(true);
                                                             burst->setPosition(self->position());
                                                             parent->addChild(burst, 101);
                                                         }
                                                     }
                                                 })));
            }
        }
        // Freezing waits for the particle, and balls that left the chain meanwhile are skipped.
        // The level resumes here even if no ball was frozen.
        runAction(playfx::afterSeconds(kFreezeAfterParticle, [this, path, balls] {
            for (const Ref<ObelNode>& ball : balls)
                if (stillInChain(path, ball)) ball->setBallFreeze();
            pauseGame(false);
        }));
    }));
}
