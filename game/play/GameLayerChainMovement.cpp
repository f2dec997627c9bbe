// Chain movement: each chain's main engine pushes it forward from its rearmost ball on the path, its back
// engine pulls it back for a while after a balls-back effect, inertia engines push the part behind a
// cleared gap back for a moment, and fast moves slide the part in front of a same-coloured gap back until
// the gap closes (which may clear balls: a chain reaction). Stepped once per 1/60 s sub-step in the order
// fast moves, back engine, inertia engines, main engine.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "support/NSNotificationCenter.h"

namespace {

// Moves a ball's sprites to the path point at its drawn index (a ball that has just become the core).
void placeAtRealIndex(ObelNode* ball, MapReader* map, int32_t path) {
    if (!map || !ball->body()) return;
    ObelPointInfo* at = map->infoOf(ball->realIndex(), path);
    ball->body()->setPosition(at->position());
    ball->body()->setRotation(at->angle());
    // The shadow takes its place from the sprite, so the sprite has to be moved first.
    if (ball->bodyShadow()) ball->bodyShadow()->updatePosition(ball->body()->position());
}

}  // namespace

int32_t GameLayer::inertiaForce(int32_t n) { return n < 3 ? 25 : 75; }

float GameLayer::inertiaTime(float x) { return x <= 2 ? 0.25f : 0.5f; }

void GameLayer::showEnteredBall(ObelNode* ball) {
    if (ball->postionIndex() == 0 || ball->inGameOverHole()) return;
    if (ball->body()) ball->body()->setVisible(true);
    if (ball->bodyShadow()) ball->bodyShadow()->setVisible(true);
}

void GameLayer::ballReachedHole(NodeContainer* chain, ObelNode* ball) {
    if (isGoToHelpLife()) {
        huKouTuoXian();
    } else {
        doGameFail(chain, ball);
    }
}

// ---- main engine ---------------------------------------------------------------------------------------------

PointedNodeInfo* GameLayer::updateMainEngine(NodeContainer* chain) {
    // The core moves first and each ball ahead is then placed from the one behind it, so the walk
    // has to run from the rear to the front. A chain without balls gives null; one whose core is
    // missing, removed, a sentinel or in another chain does not move and gives the target as it
    // was set up.
    if (!hasBalls(chain)) return nullptr;
    PointedNodeInfo* target = PointedNodeInfo::info();
    target->setDistance(2.0f * CCDirector::sharedDirector()->winSize().height);
    Engine* engine = chain->mainEngine();
    const int32_t force = engine->pushForce();
    ObelNode* core = engine->engineCore();
    if (!core || chain->isSentinel(core) || core->parentPath() != chain || core->haveRemoveFromPath()) return target;

    if (core->updatePositionIndex(force, false, insertingBullet) == 1) ballReachedHole(chain, core);
    showEnteredBall(core);
    offerAimTarget(target, core);

    // The pushed part moves; beyond the first gap the balls ahead are only marked.
    bool touching = true;
    for (ObelNode* p = core;;) {
        ObelNode* s = p->previousNode();
        if (!s || s == chain->headBall() || s->inGameOverHole()) break;
        // The push passes on only while balls touch; after the first gap touching stays false, so
        // even balls that touch each other farther ahead stay put. The fail roll moves them
        // whatever the gaps.
        if ((touching && s->closeNear(p)) || gameState == kStateFailRoll) {
            if (s->align() == 1) {
                // This ball was out of the push and has just been caught up. It is set one force
                // short of its place because the update below adds the force: with p at 1000 after
                // its move and a force of 20, it starts from 980 plus one spacing and ends exactly
                // one spacing ahead of p.
                s->setPostionIndexSmall(p->postionIndexSmall() + kBallSmallIndexSize - force);
                s->setAlign(0);
                if (s != insertingBullet && p != insertingBullet) SoundManager::singleton()->ballHitBallEffect();
            }
            if (s->updatePositionIndex(force, gameState != kStateFailRoll, insertingBullet) == 1 && !insertingBullet)
                ballReachedHole(chain, s);
        } else {
            s->setAlign(1);
            touching = false;
        }
        showEnteredBall(s);
        offerAimTarget(target, s);
        p = s;
    }

    // Waiting balls enter one spacing behind the core once it has moved one ball into the path (up to 51
    // a step during the fail roll).
    const int32_t path = chain->pathName();
    if (gameState == kStateFailRoll) {
        // Each ball let in becomes the new core, and the next is measured from it. A core at 3.5
        // spacings lets in three balls, at 2.5, 1.5 and 0.5; the last is under one spacing, which
        // ends the loop.
        for (int32_t i = 0; core->nextNode() != chain->tailBall(); ++i) {
            if (core->postionIndex() < kBallIndexSize || i > 50) break;
            const int32_t a = core->postionIndexSmall();
            const int32_t b = core->postionIndex();
            ObelNode* n = core->nextNode();
            chain->assignMainEngine(n, force);
            n->setPostionIndexSmall(a - kBallSmallIndexSize);
            n->changePositionIndex(b - kBallIndexSize);
            n->setRealIndex(b - kBallIndexSize);
            placeAtRealIndex(n, mapData, path);
            core = n;
        }
    } else if (core->nextNode() != chain->tailBall() && core->postionIndex() >= kBallIndexSize) {
        const int32_t a = core->postionIndexSmall();
        const int32_t b = core->postionIndex();
        ObelNode* n = core->nextNode();
        chain->assignMainEngine(n, force);
        // A core just past the entry gets the new ball exactly one spacing behind it: at 1.2
        // spacings the ball enters at 0.2. Beyond 1.5 spacings the ball starts at 0 instead, which
        // leaves a gap for the push to close.
        if (static_cast<float>(b) <= static_cast<float>(kBallIndexSize) * 1.5f) {
            n->setPostionIndexSmall(a - kBallSmallIndexSize);
            n->changePositionIndex(b - kBallIndexSize);
            n->setRealIndex(b - kBallIndexSize);
        } else {
            n->setPostionIndexSmall(0);
            n->changePositionIndex(0);
            n->setRealIndex(0);
        }
        placeAtRealIndex(n, mapData, path);
        // The last ball to enter sets off the highlight over the whole chain and the pull back 0.7
        // s later. The flag is shared by both chains, so the first one to bring in its last ball
        // uses it up.
        if (n == chain->lastBall() && !haveDoneObelVoiceBack) {
            haveDoneObelVoiceBack = true;
            for (ObelNode* b2 = chain->lastBall(); b2 != chain->headBall(); b2 = b2->previousNode())
                if (b2->body()) b2->body()->doObelVoiceBackHighlight();
            SoundManager::singleton()->effect("obelvoiceback.mp3");
            runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.7f),
                                          CCCallFunc::actionWithTarget(this, callfunc_selector(GameLayer::moveBackward))));
        }
        if (n->magicTag() == 1 && addBalloonTimer >= 0) addBalloonTimer = 10;
    }
    if (chain->mainEngineIsSlowResume()) chain->updateSlowResume();
    return target;
}

// The fast push is left alone for 1.5 s, falls in a straight line for one second and gives way to
// the standard push at 2.5 s. At 2.0 s f is 0.5, so a fast push of 100 and a standard push of 20
// give 60.
void GameLayer::stepFastEnter(float dt) {
    fastEnterTimer += dt;
    if (fastEnterTimer >= 2.5f) {
        gameState = kStatePlay;
        if (path1) path1->changeMainEnginePushForceToStandard();
        if (path2) path2->changeMainEnginePushForceToStandard();
    } else if (fastEnterTimer >= 1.5f) {
        const float f = 1.0f - (fastEnterTimer - 1.5f);
        for (NodeContainer* chain : {path1.get(), path2.get()}) {
            if (!chain) continue;
            const float s = static_cast<float>(chain->standardMainEnginePushForce());
            const float e = static_cast<float>(chain->fastEnterPushForce());
            chain->changeMainEnginePushForce(static_cast<int32_t>(s + f * (e - s)));
        }
    }
}

// ---- back and inertia engines ----------------------------------------------------------------------------------

void GameLayer::pullBackBehind(NodeContainer* chain, ObelNode* start, int32_t force, bool withWave, bool) {
    // The caller has already moved start; each ball towards the rear is then placed from the one
    // ahead of it. This mirrors updateMainEngine: balls behind the first gap are only marked, here
    // with 2, so that a pull that reaches them later sets them in line.
    Engine* main = chain->mainEngine();
    bool touching = true;
    int32_t i = 0;
    // The walk ends at the main engine's core; it also stops at the rear sentinel, so a core that is not in
    // the chain cannot send it past the end.
    for (ObelNode* p = start; p != main->engineCore();) {
        ObelNode* d = p->nextNode();
        if (!d || d == chain->tailBall()) break;
        if (touching && d->closeNear(p)) {
            if (d->align() == 2) {
                // Set one force too far forward, since the update below takes the force off again
                // and leaves the ball one spacing behind p.
                d->setPostionIndexSmall(p->postionIndexSmall() + force - kBallSmallIndexSize);
                d->setAlign(0);
                if (withWave) SoundManager::singleton()->ballHitBallEffect();
            }
            d->deUpdatePositionIndex(force, true, insertingBullet);
            // The pull has reached the core, so the main engine must not push against it.
            if (d == main->engineCore()) chain->changeMainEnginePushForce(0);
        } else {
            d->setAlign(2);
            touching = false;
        }
        // effBckcurrent grows by one about every 0.06 s, so the animation runs along the chain
        // ball by ball from start towards the rear.
        if (withWave && i == effBckcurrent && p->body()) p->body()->doBackwardAnimation();
        p = d;
        ++i;
    }
}

// A core pulled back to index 0 is off the path, so the ball ahead takes over with the same force,
// and the old core becomes a waiting ball that updateMainEngine lets in again. With no ball ahead
// the core stays.
void GameLayer::moveMainEngineForwardIfPulledOff(NodeContainer* chain) {
    Engine* main = chain->mainEngine();
    ObelNode* core = main->engineCore();
    if (!core || chain->isSentinel(core) || core->postionIndex() != 0) return;
    ObelNode* ahead = core->previousNode();
    if (ahead && ahead != chain->headBall()) chain->assignMainEngine(ahead, main->pushForce());
}

void GameLayer::updateObelEnginePath(NodeContainer* chain, float dt) {
    if (!hasBalls(chain) || gameState == kStateFailRoll) return;
    Engine* back = chain->obelEngine();
    ObelNode* first = chain->firstBall();
    back->setEngineCore(first);
    const int32_t force = back->pushForce();
    // A force of 0 means no pull is running. While a fast move holds the front ball the pull
    // waits, and since its life time is not counted down either, it loses nothing.
    if (force == 0 || chain->isFastMovesEngineCore(first)) return;

    effBcktimer += dt;
    if (effBcktimer >= 0.06f) {
        effBcktimer = 0;
        effBckcurrent += 1;
    }
    Engine* main = chain->mainEngine();
    first->deUpdatePositionIndex(force, false, insertingBullet);
    if (first == main->engineCore()) {
        chain->changeMainEnginePushForce(0);
    } else {
        pullBackBehind(chain, first, force, true, false);
    }
    moveMainEngineForwardIfPulledOff(chain);

    back->setLifeTime(back->lifeTime() - dt);
    // The end reaches beyond this chain: both main engines are unlocked, while only this chain's
    // back engine stops and its push returns over 60 updates, one second at 1/60 s a step. With
    // the hold flag cleared here, endBallsBackHold has nothing left to do.
    if (back->lifeTime() <= 0) {
        setTouchEnabled(true);
        ballsBackHoldsTouches_ = false;
        back->setLifeTime(0);
        effBckcurrent = 0;
        effBcktimer = 0;
        if (path1) path1->unLockMainEngine();
        if (path2) path2->unLockMainEngine();
        chain->stopObelEngine();
        chain->slowChangeMainEnginePush(60);
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_stop_backward_animation", nullptr);
    }
}

bool GameLayer::backEngineRunning() const {
    for (const NodeContainer* chain : {path1.get(), path2.get()}) {
        // A chain without balls does not step its back engine (it could never end).
        if (!hasBalls(chain)) continue;
        const Engine* back = chain->obelEngine();
        if (back && back->pushForce() != 0 && back->lifeTime() > 0) return true;
    }
    return false;
}

void GameLayer::endBallsBackHold() {
    // Gives the touches back when the pull did not run out in updateObelEnginePath, for example
    // because its chain has no balls left. A decided level drops the hold but gets no touches, and
    // neither does one whose gun is turned.
    if (!ballsBackHoldsTouches_) return;
    const bool decided = gameIsOver() || gameState == kStateFailed;
    if (!decided && backEngineRunning()) return;
    ballsBackHoldsTouches_ = false;
    if (!decided && (gameState == kStatePlay || gameState == kStateFastEnter) && !isGunRotated_) setTouchEnabled(true);
}

bool GameLayer::updateInertiaEngine(Engine* engine, NodeContainer* chain, float dt) {
    // True tells the caller that the engine is done, because its time has run out or its core is
    // gone. Unlike the back engine's, its life time runs on while a fast move holds the core, so
    // that part of the push is lost.
    ObelNode* core = engine->engineCore();
    const bool removed = !core || core->haveRemoveFromPath() || chain->isSentinel(core);
    if (!removed && !chain->isFastMovesEngineCore(core)) {
        const int32_t force = engine->pushForce();
        Engine* main = chain->mainEngine();
        core->deUpdatePositionIndex(force, false, insertingBullet);
        if (core == main->engineCore()) {
            chain->changeMainEnginePushForce(0);
        } else {
            pullBackBehind(chain, core, force, false, true);
        }
        moveMainEngineForwardIfPulledOff(chain);
    }
    engine->setLifeTime(engine->lifeTime() - dt);
    if (engine->lifeTime() <= 0) {
        chain->slowChangeMainEnginePush(60);
        return true;
    }
    return removed;
}

// ---- fast moves ----------------------------------------------------------------------------------------------

void GameLayer::updateFastMoves(NodeContainer* chain) {
    if (!hasBalls(chain)) return;
    bool closed = false;
    CCArray* dropped = CCArray::array();
    // The walk uses a copy, so a change to the chain's own list during a clear does not disturb
    // it.
    Ref<CCArray> moves = CCArray::arrayWithArray(chain->fastMoves());
    for (NSObject* o : *moves) {
        auto* move = static_cast<FastMoveSet*>(o);
        ObelNode* tail = move->hiterAndTail();
        ObelNode* head = move->engineAndHead();
        // An earlier clear in this same step may have taken out an end of this move.
        if (!tail || !head || tail->haveRemoveFromPath() || head->haveRemoveFromPath()) continue;
        move->addPushForce();
        const int32_t force = move->fastEngine()->pushForce();
        // The rear ball of the sliding part moves first, and the balls ahead of it follow one by
        // one up to the head.
        tail->fastMoveDeUpdatePositionIndex(force, false, insertingBullet);
        if (tail != head) {
            for (ObelNode* b = tail->previousNode(); b && !chain->isSentinel(b); b = b->previousNode()) {
                b->fastMoveDeUpdatePositionIndex(force, true, insertingBullet);
                if (b == head) break;
            }
        }
        ObelNode* behind = tail->nextNode();
        if (!behind || behind == chain->tailBall()) {
            dropped->addObject(move);
            continue;
        }
        if (tail->closeNear(behind)) {
            closed = true;
            if (checkAndDoClear(behind, tail, chain, head, 1)) {
                // The counter stands at 1 before the first reaction, so the maximum is taken
                // before the step up: three clears in a row record 1, 2 and 3 and leave the
                // counter at 4.
                sInfo.maxSystemCombo = std::max(sInfo.maxSystemCombo, sInfo.systemCombo);
                sInfo.systemCombo += 1;
            } else {
                SoundManager::singleton()->ballHitBallEffect();
                if (sInfo.systemCombo > 2) showAmazingLabel();
                sInfo.systemCombo = 1;
            }
        } else if (tail->color() != behind->color()) {
            dropped->addObject(move);
        }
    }
    // A closed gap changes the sliding parts themselves, so all moves are built anew; otherwise
    // only the dropped ones go, after the walk.
    if (closed) {
        resetFastMoves(chain);
    } else if (dropped->count() > 0) {
        chain->removeFastMoveSets(dropped);
    }
}

void GameLayer::resetFastMoves(NodeContainer* chain) {
    if (!chain) return;
    // The old moves are kept until the end, so that a gap still open can take over their push.
    Ref<CCArray> old = CCArray::arrayWithArray(chain->fastMoves());
    chain->removeAllFastMoveSet();
    if (gameState < kStatePlay || gameState > kStateFailRoll || !hasBalls(chain)) return;

    ObelNode* core = chain->mainEngine()->engineCore();
    ObelNode* first = chain->firstBall();
    bool made = false;
    if (first != core) {
        ObelNode* head = first;
        // head is the front ball of the touching part being walked, and s ends as its rear ball.
        // With balls at 9, 8, 7 and then 4 spacings, the gap is found with s at 7 and head at 9;
        // if the colours at 7 and 4 match, those three slide back together over a distance of 3
        // spacings.
        for (ObelNode* s = first; s != core && !chain->isSentinel(s); s = s->nextNode()) {
            ObelNode* n = s->nextNode();
            if (!n || n == chain->tailBall()) break;
            if (s->closeNear(n)) continue;
            if (s->color() == n->color()) {
                const int32_t distance = s->postionIndex() - n->postionIndex();
                FastMoveSet* set = nullptr;
                // A move next to the bullet being inserted starts fresh. Any other is matched to
                // its old self by its rear ball and keeps its push, so a rebuild does not stop a
                // slide under way.
                if (s == insertingBullet || n == insertingBullet) {
                    set = FastMoveSet::setWithHiter(s, head, distance);
                } else {
                    int32_t zeroTimes = 0, pushForce = 0;
                    for (NSObject* o : *old) {
                        auto* was = static_cast<FastMoveSet*>(o);
                        if (was->hiterAndTail() != s) continue;
                        zeroTimes = was->zeroPuchForceTimes();
                        pushForce = was->fastEngine()->pushForce();
                        break;
                    }
                    set = FastMoveSet::setWithHiter(s, head, distance, zeroTimes, pushForce);
                }
                if (set) {
                    set->setGap(std::abs(distance));
                    chain->addNewFastMoveSet(set);
                    made = true;
                }
            }
            head = n;
        }
    }
    // With a move still open another reaction can follow, so the run counter is left as it is.
    if (made) return;
    // The chain has settled: the run of chain reactions ends.
    if (sInfo.systemCombo > 2) showAmazingLabel();
    sInfo.systemCombo = 1;
}

// ---- empty screen and boss run-out -------------------------------------------------------------------------------

// Any back effect ends and both chains go back to their main engines, unlocked, which resume their push
// slowly over `updates` updates.
void GameLayer::releaseChainsToPush(int32_t updates) {
    effBckcurrent = 0;
    effBcktimer = 0;
    for (NodeContainer* chain : {path1.get(), path2.get()}) {
        if (!chain) continue;
        chain->unLockMainEngine();
        chain->stopObelEngine();
        // backEngineRunning needs life time left, so zeroing it lets endBallsBackHold end the hold
        // on touches.
        chain->obelEngine()->setLifeTime(0);
        chain->slowChangeMainEnginePush(updates);
    }
}

void GameLayer::pushBallInWhenScreenEmpty(float) {
    if (!hasBalls(path1) || !mapData) return;
    ObelNode* first = path1->firstBall();
    if (!first->body()) return;
    // The first ball leads the chain, so when it is within 20 points of the start of path 1, the
    // rest of that chain is no farther in.
    if (!ccPointsNearlyEqual(first->body()->position(), mapData->infoOf(0, 1)->position(), 20.0f)) return;
    // The tagged wait marks a push in progress, so calls during its 0.3 s do not start another.
    if (getActionByTag(kTagEmptyScreenPush)) return;

    releaseChainsToPush(60);
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_stop_backward_animation", nullptr);
    path1->changeMainEnginePushForce(100);
    path1->lockMainEngine();
    CCAction* wait = CCSequence::actions(CCDelayTime::actionWithDuration(0.3f), CCCallBlock::actionWithBlock([this] {
                                             if (!path1) return;
                                             path1->unLockMainEngine();
                                             const int32_t force = path1->mainEngine()->pushForce();
                                             path1->changeMainEnginePushForce(force);
                                             if (path2) {
                                                 path2->unLockMainEngine();
                                                 path2->changeMainEnginePushForce(force);
                                             }
                                         }));
    wait->setTag(kTagEmptyScreenPush);
    runAction(wait);
}

void GameLayer::stepBossRunOut(float dt) {
    setTouchEnabled(false);
    winBossTimer_ += dt;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // Each step takes at most one ball from each chain. isPushOver_ is shared: once one chain has
    // to rush on, popping stops for both until updateMainEngineForWinBoss reports a rush done.
    for (int32_t p = 1; p <= 2; ++p) {
        NodeContainer* chain = chainOfPath(p);
        if (!hasBalls(chain)) continue;
        // The ball to pop is the first one: a tunnel over it (wherever the core is) makes the chain rush on.
        ObelNode* front = chain->firstBall();
        const bool hidden = tunnelHides(p, front->realIndex());
        const bool inside =
            front->body() && CGRectContainsPoint(CGRectMake(0, 0, win.width, win.height), front->body()->position());
        if (!hidden && inside && isPushOver_) {
            const float length = static_cast<float>(mapData ? mapData->lengthOfPath(p) : 0);
            const float at = static_cast<float>(front->realIndex());
            removeSingleNode(front, chain, 7);
            // The second argument rises from 1.0 for a ball at the end of the path to 1.5 at its
            // start, with 1.25 halfway. Without a length nothing is played, which also avoids a
            // division by zero. The index was read before the ball was removed.
            if (length > 0) SoundManager::singleton()->effect("endstar.mp3", 1.0f + 0.5f * (length - at) / length);
            winBossTimer_ = 0;
        } else {
            isPushOver_ = false;
            chain->unLockMainEngine();
            chain->changeMainEnginePushForce(2000);
            const bool done = updateMainEngineForWinBoss(chain);
            // One flag for each chain lets the sound play once a rush; it is cleared when the rush
            // is done.
            bool& played = ballBackFlags_[p - 1];
            if (!played) {
                SoundManager::singleton()->effect("ball_back.mp3");
                played = true;
            }
            if (done) {
                played = false;
                isPushOver_ = true;
            }
        }
    }
    if (!hasBalls(path1) && !hasBalls(path2)) gameState = kStateWon;
}
