// Insertion: a hit ball is put into its chain at once next to the ball it hit (in front of it, filling the
// room behind it, or taking its place so that it and the balls ahead are pushed), then animated for ten
// fixed steps to its place while the balls ahead make room, 130 tenths a step. Then it acts: a special ball
// does its effect, a plain one sets off touched bad balls or is matched; the gap closing is rebuilt and a
// push that drove the front ball into the hole fails the level (or offers the revive).
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "support/NSNotificationCenter.h"

namespace {
constexpr int32_t kBallInsertStep = 130;  // tenths of a path point a step
// The step count times the step makes up one ball spacing, so the balls ahead have made full room
// when the slide ends.
constexpr int32_t kInsertSteps = kBallSmallIndexSize / kBallInsertStep;

// Gives null when the chain, its map or the point is missing; callers must test the result.
ObelPointInfo* pathInfo(NodeContainer* chain, int32_t index) {
    MapReader* map = chain ? chain->relatedMap() : nullptr;
    return map ? map->infoOf(index, chain->pathName()) : nullptr;
}
}  // namespace

// Moves the shot ball from `bullet` into the chain's list at once and leaves it in
// `insertingBullet`, where `updateInsertingBullet` slides it a step at a time. It does nothing
// without a shot ball, a chain or a hit ball.
void GameLayer::doBulletIntoPath(NodeContainer* chain, ObelNode* hit) {
    if (!bullet || !chain || !hit) return;
    Ref<ObelNode> b = bullet;
    // The placement rule lives in one place: the read index says which side the ball goes to.
    const int32_t at = bulletReadIndexAfterInsertToPath(chain, hit);
    b->setParentPath(hit->parentPath() ? hit->parentPath() : chain);
    // Indices grow towards the hole, and the previous node is the ball ahead. One ball size above
    // the hit ball therefore means linking before it, one below means linking after it. All three
    // indices must shift together with the link.
    if (at == hit->realIndex() + kBallIndexSize) {
        b->setPostionIndexSmall(hit->postionIndexSmall() + kBallSmallIndexSize);
        b->changePositionIndex(hit->postionIndex() + kBallIndexSize);
        b->setRealIndex(hit->realIndex() + kBallIndexSize);
        chain->insertNodeBefore(hit, b);
    } else if (at == hit->realIndex() - kBallIndexSize) {
        b->setPostionIndexSmall(hit->postionIndexSmall() - kBallSmallIndexSize);
        b->changePositionIndex(hit->postionIndex() - kBallIndexSize);
        b->setRealIndex(hit->realIndex() - kBallIndexSize);
        chain->insertNodeAfter(hit, b);
    } else {
        // The ball takes the hit ball's own indices and is linked behind it, so two balls share
        // one place for now. The slide steps then push the hit ball, and whatever it touches
        // ahead, out of the way.
        b->setPostionIndexSmall(hit->postionIndexSmall());
        b->changePositionIndex(hit->postionIndex());
        b->setRealIndex(hit->realIndex());
        chain->insertNodeAfter(hit, b);
    }
    Engine* main = chain->mainEngine();
    // A ball landing right behind the engine's core becomes the core itself, at the same push
    // force. Otherwise it would lie behind the ball from which the engine pushes.
    if (b->previousNode() == main->engineCore()) chain->assignMainEngine(b, main->pushForce());
    if (FastMoveSet* set = chain->findFastMoveSetFromCore(b->nextNode())) set->changeEngine(b);

    insertingBullet = b;
    b->setParentPath(chain);
    b->setInsertActionTimeLeft(kInsertSteps);
    // The start of the slide is recorded once, because each step interpolates from this fixed
    // point and not from the current position.
    if (Ball* body = b->body()) {
        b->setProcessingBulletStartPosition(body->position());
        b->setProcessingBulletStartAngle(body->rotation());
    }
    if (ObelPointInfo* p = pathInfo(chain, b->realIndex())) b->setLastLinePosition(p->position());
    if (BallShadow* s = b->bodyShadow()) s->setVisible(true);
    // Inside a tunnel the sprite must be drawn at the tunnel depth. One covering tunnel is enough
    // to decide it, and only a sprite that is a direct child of this layer is reordered.
    if (Ball* body = b->body()) {
        bool hidden = false;
        if (CCArray* tunnels = mapData ? mapData->shadowOfPath(chain->pathName()) : nullptr)
            for (NSObject* o : *tunnels)
                if (auto* t = dynamic_cast<Shadow*>(o); t && t->needHide(b->realIndex())) {
                    hidden = true;
                    break;
                }
        if (body->parent() == this) reorderChild(body, hidden ? kZBallInTunnel : kZBall);
        if (BallShadow* s = b->bodyShadow()) s->updatePosition(body->position());
    }
    bullet = nullptr;
}

// Returns true once the slide is over. The call that finds the count at zero refills it and moves
// nothing, so the ball acts one call after its last movement. A null ball counts as finished.
bool GameLayer::processBulletInsertAction(ObelNode* ball, NodeContainer* chain) {
    if (!ball) return true;
    const int32_t left = ball->insertActionTimeLeft();
    if (left <= 0) {
        ball->setInsertActionTimeLeft(kInsertSteps);
        return true;
    }
    // With ten steps, 10 left gives about 0.62 and 1 left about 0.96: the first step covers more
    // than half the way, the rest go evenly.
    const float f = 1.0f - static_cast<float>(left) / 26.0f;
    NodeContainer* own = ball->parentPath() ? ball->parentPath() : chain;
    if (Ball* body = ball->body(); body && own) {
        // The target is looked up anew each step from the current index. Without a path point the
        // ball stays at its start position and angle.
        ObelPointInfo* target = pathInfo(own, ball->realIndex());
        const CGPoint s = ball->processingBulletStartPosition();
        const CGPoint t = target ? target->position() : s;
        const float a0 = ball->processingBulletStartAngle();
        const float a1 = target ? target->angle() : a0;
        body->setPosition(CGPointMake(s.x + f * (t.x - s.x), s.y + f * (t.y - s.y)));
        body->setRotation(a0 + f * (a1 - a0));
        if (BallShadow* shadow = ball->bodyShadow()) shadow->updatePosition(body->position());
        // Code 53, the ball eater, is turned by the ball behind it instead, which overrides the
        // angle just set. The tail sentinel is no ball and is left out.
        if (ball->magicEffect() == 53) {
            ObelNode* behind = ball->nextNode();
            if (behind && behind != own->tailBall() && behind->body())
                body->setRotationForEatBallWithPoint1(body->position(), behind->body()->position());
        }
    }
    ball->setInsertActionTimeLeft(left - 1);
    return false;
}

// Runs the slide, then the ball's effect or match, then the check for the hole. The local
// references keep ball and chain alive while an effect may clear the members.
void GameLayer::updateInsertingBullet() {
    if (!insertingBullet) return;
    Ref<ObelNode> b = insertingBullet;
    Ref<NodeContainer> chain = b->parentPath();
    if (!chain) {
        insertingBullet = nullptr;
        return;
    }
    if (!processBulletInsertAction(b, chain)) {
        if (b.get() == chain->firstBall()) return;
        ObelNode* x = b;
        bool first = true;
        // Walks forward from the inserted ball. The first pass only refreshes that ball with a
        // zero step; each later pass pushes one ball ahead and then measures from it, so the push
        // travels along touching balls until a gap absorbs it.
        while (x->previousNode() != chain->headBall() && !x->previousNode()->inGameOverHole()) {
            if (first) {
                b->updatePositionIndex(0, true, b);
                first = false;
            } else {
                ObelNode* y = x->previousNode();
                // A ball already a full ball size ahead has room, so it and everything beyond it
                // stay put. This also ends the walk at once for a ball that was placed behind the
                // hit one.
                if (y->postionIndex() >= x->postionIndex() + kBallIndexSize) break;
                y->updatePositionIndex(kBallInsertStep, gameState != kStateFailRoll, b);
                x = y;
            }
            if (x == chain->firstBall()) break;
        }
        return;
    }

    const int32_t effect = b->magicEffect();
    switch (effect) {
    case 50:
        printer(b, chain);
        break;
    case 52:
    case 54:
        if (effect == 54) NSNotificationCenter::defaultCenter()->postNotificationName("notification_Use_Prop_Over", nullptr);
        bomb(b, false, true);
        break;
    case 53:
        eatBall(b);
        break;
    default: {
        bool bad = false, takenOver = false;
        ObelNode* ahead = b->previousNode();
        // Only a plain ball (code 0) sets off a neighbour's bad magic, and the neighbour must
        // touch it.
        if (ahead != chain->headBall() && ahead->closeNear(b) && ahead->postionIndex() != 0 && effect == 0) {
            // Asked before the effect runs, since the effect may change the ball.
            bad = ahead->isBadMagicInBall();
            takenOver = doInBallBadMagic(ahead, chain);
        }
        ObelNode* behind = b->nextNode();
        // When the ball ahead has taken over, the one behind is not set off as well.
        if (!takenOver && behind != chain->tailBall() && behind->closeNear(b) && behind->postionIndex() != 0 &&
            effect == 0) {
            if (!bad) bad = behind->isBadMagicInBall();
            doInBallBadMagic(behind, chain);
        }
        // Touching a bad ball ends the combo and skips matching altogether; otherwise the combo
        // ends only when no group was cleared.
        if (bad) {
            resetPlayerCombo();
        } else if (!checkAndDoClear(b, nullptr, chain, nullptr, 0)) {
            resetPlayerCombo();
        }
        break;
    }
    }
    resetFastMoves(chain);
    insertingBullet = nullptr;

    // The match may have emptied the chain, so the balls are tested for again. On a path of 1000
    // points the limit is 999, and either index of the front ball reaching it is enough.
    if (hasBalls(chain) && mapData) {
        const int32_t last = mapData->lengthOfPath(chain->pathName()) - 1;
        ObelNode* front = chain->firstBall();
        if (front->realIndex() >= last || front->postionIndex() >= last) ballReachedHole(chain, front);
    }
}
