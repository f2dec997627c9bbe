/*
 * Moves a single ball along its path and keeps its sprites, effects and archive in step with it.
 * The position is held three times: in tenths of a path point, as the whole index derived from
 * that, and as a real index that also carries small spacing corrections and decides where the ball
 * is drawn. A step changes the tenths first, passes any change of whole index on to the real
 * index, corrects the distance to a neighbour if asked, and then places the sprites. Points,
 * angles and tunnels come from the map of the parent chain, so a ball without a chain or map has
 * path length 0 and sits at the zero point. Ids come from one counter shared by all balls.
 */
#include "play/ObelNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "math/CGPointExtension.h"
#include "play/Ball.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "support/CCArray.h"
#include "support/NSKeyedArchiver.h"

namespace {
const bool g_obelNodeRegistered = [] {
    NSKeyedArchiver::registerClass<ObelNode>("ObelNode", {"DoublyLinkedListNode"});
    return true;
}();

// The next identity of this level; a restored ball pushes it above its own.
int32_t g_nextUniqueID = 1;

// Both the centre distance that findBestFix aims for and the size used to turn distance into
// rolling.
constexpr float kBallDiameter = 26.0f;
constexpr float kPi = 3.14159265358979323846f;

// Sums are formed in 64 bits and brought back here, so an extreme index stops at the int32 limit
// instead of overflowing.
int32_t saturateIndex(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

}  // namespace

ObelNode* ObelNode::nodeWithColor(int32_t color, int32_t color2) {
    return obelCreate<ObelNode>([&](ObelNode* n) { return n->initWithColor(color, color2); });
}

ObelNode::~ObelNode() = default;

// Call it only when no ball of an earlier level is still in use, or ids will repeat.
void ObelNode::resetUniqueIDs() { g_nextUniqueID = 1; }

bool ObelNode::initWithColor(int32_t color, int32_t color2) {
    if (!NSObject::init()) return false;
    color_ = color;
    color2_ = color2;
    haveRemoveFromPath_ = false;
    inGameOverHole_ = false;
    isFreeze_ = false;
    unFreezeNeedTimes_ = 0;
    insertActionTimeLeft_ = 10;
    uniqueID_ = g_nextUniqueID;
    // At the int32 limit the counter stays put, so later balls share that id instead of
    // overflowing.
    if (g_nextUniqueID < std::numeric_limits<int32_t>::max()) ++g_nextUniqueID;
    return true;
}

bool ObelNode::initWithCoder(NSCoder* c) {
    if (!NSObject::init() || !c) return false;
    using namespace savedNumbers;
    magicTag_ = c->decodeInt32ForKey("k-magictag");
    color_ = c->decodeInt32ForKey("k-color");
    color2_ = c->decodeInt32ForKey("k-color-2");
    magicEffect_ = c->decodeInt32ForKey("k-magiceffect");
    // Positions from a file: kept within what a path can hold, so later steps cannot overflow.
    postionIndex_ = clampedInt(c, "k-position", 0, kMaxPathIndex);
    postionIndexSmall_ = clampedInt(c, "k-positionsmall", 0, kMaxPathIndex * 10);
    realIndex_ = clampedInt(c, "k-positionreal", 0, kMaxPathIndex);
    magicEffectTimer_ = clampedSeconds(c, "k-magictimer", 0, kMaxSeconds);
    changeColorTimer_ = clampedSeconds(c, "k-changecolortimer", 0, kMaxSeconds);
    uniqueID_ = c->decodeInt32ForKey("k-uniqueid");
    // Keeps new ids clear of restored ones: with the counter at 5, a restored id of 57 makes the
    // next new ball 58.
    if (uniqueID_ >= g_nextUniqueID)
        g_nextUniqueID = uniqueID_ < std::numeric_limits<int32_t>::max() ? uniqueID_ + 1 : uniqueID_;
    isHaveFog_ = c->decodeBoolForKey("key_IsFog");
    isFreeze_ = c->decodeBoolForKey("key_IsFreeze");
    unFreezeNeedTimes_ = clampedInt(c, "key_UnFreezeNeedTimes", 0, kMaxHits);
    haveRemoveFromPath_ = false;
    inGameOverHole_ = false;
    insertActionTimeLeft_ = 10;
    return true;
}

// The parent chain, the sprites and the removal, hole and insertion states are not written;
// initWithCoder gives the last three their starting values, and the chain sets itself as parent
// again.
void ObelNode::encodeWithCoder(NSCoder* c) {
    if (!c) return;
    c->encodeInt32(magicTag_, "k-magictag");
    c->encodeInt32(color_, "k-color");
    c->encodeInt32(color2_, "k-color-2");
    c->encodeInt32(magicEffect_, "k-magiceffect");
    c->encodeInt32(postionIndex_, "k-position");
    c->encodeInt32(postionIndexSmall_, "k-positionsmall");
    c->encodeInt32(realIndex_, "k-positionreal");
    c->encodeFloat(magicEffectTimer_, "k-magictimer");
    c->encodeFloat(changeColorTimer_, "k-changecolortimer");
    c->encodeInt32(uniqueID_, "k-uniqueid");
    c->encodeBool(isHaveFog_, "key_IsFog");
    c->encodeBool(isFreeze_, "key_IsFreeze");
    c->encodeInt32(unFreezeNeedTimes_, "key_UnFreezeNeedTimes");
}

// For a length of 100 the indices end at 99 and the tenths at 999, which still divide down to 99.
// A length of 0 puts the ball at the start.
void ObelNode::clampToPath(int32_t length) {
    const int32_t end = std::max(0, length - 1);
    postionIndex_ = std::clamp(postionIndex_, 0, end);
    realIndex_ = std::clamp(realIndex_, 0, end);
    postionIndexSmall_ = std::clamp(postionIndexSmall_, 0, end * 10 + 9);
}

// --- Neighbours -------------------------------------------------------------------------------------

ObelNode* ObelNode::nextNode() const { return static_cast<ObelNode*>(next()); }
ObelNode* ObelNode::previousNode() const { return static_cast<ObelNode*>(previous()); }

// Positive when this ball is further along the path than the other.
int32_t ObelNode::smallIndexDistance(const ObelNode* other) const {
    return saturateIndex(static_cast<int64_t>(postionIndexSmall_) - other->postionIndexSmall_);
}

// The limit itself still counts as touching. A ball in the end hole is near to any other, so walks
// over touching balls do not break off there.
bool ObelNode::closeNear(const ObelNode* other) const {
    if (inGameOverHole_ || other->inGameOverHole_) return true;
    const int64_t d = static_cast<int64_t>(postionIndexSmall_) - other->postionIndexSmall_;
    return (d < 0 ? -d : d) < kBallSmallIndexSize + 1;
}

// The order of arguments matters: effect 51 counts only on b. The unsigned cast turns a negative
// colour into a huge number, so one comparison limits the match to colours 0 to 7.
bool ObelNode::canClear(const ObelNode* a, const ObelNode* b) {
    if (b->magicEffect_ == 51) return true;
    return a->color_ == b->color_ && static_cast<uint32_t>(a->color_) <= 7;
}

// --- Freezing and fog -----------------------------------------------------------------------------------

void ObelNode::setBallFreeze() {
    // A second freeze must not reset the count of hits still needed.
    if (isFreeze_) return;
    isFreeze_ = true;
    unFreezeNeedTimes_ = 1;
    // Replaces whatever effect the ball had; thawing sets 0 and does not bring the old one back.
    magicEffect_ = 23;
    if (body_) body_->addIceSprite();
}

// A count of 3 goes to 2, then 1, and the third call thaws the ball.
void ObelNode::unFreezeBallOneTimes() {
    if (!isFreeze_) return;
    if (unFreezeNeedTimes_ <= 1) {
        unFreezeNeedTimes_ = 0;
        if (body_) body_->removeIceSprite();
        magicEffect_ = 0;
        isFreeze_ = false;
    } else {
        --unFreezeNeedTimes_;
    }
}

void ObelNode::addFog(BallFog* fog) {
    bodyFog_ = fog;
    isHaveFog_ = true;
}

void ObelNode::removeFog() {
    if (!bodyFog_) return;
    // The fog sprite sits in its own animation layer; that layer goes.
    CCNode* holder = bodyFog_->parent();
    // The holder was fetched first, because after this line the sprite can no longer be asked for
    // its parent.
    bodyFog_ = nullptr;
    isHaveFog_ = false;
    if (holder) holder->removeFromParentAndCleanup(true);
}

// --- Magic effects ----------------------------------------------------------------------------------------

void ObelNode::addBadMagicEffect(int32_t code) {
    if (isBadMagicEffect(code)) addInBallMagicEffect(code);
}

// Code 0 means no effect and is ignored; clearing one is the work of magicBallOutOfTime.
void ObelNode::addInBallMagicEffect(int32_t code) {
    if (code == 0) return;
    magicEffect_ = code;
    magicEffectTimer_ = obelMagicEffectTime();
    if (code == 11) changeColorTimer_ = 3.0f;
    // Must follow the normal time, which it replaces: 100000 seconds is more than 27 hours, so in
    // play a bad effect does not run out by itself.
    if (isBadMagicEffect(code)) magicEffectTimer_ = 100000.0f;
    if (body_) body_->addInBallMagicEffect(code);
}

void ObelNode::magicBallOutOfTime() {
    magicEffect_ = 0;
    if (body_) body_->magicBallOutOfTime();
}

// --- Path access ------------------------------------------------------------------------------------------

int32_t ObelNode::pathLength() const {
    // Without a path the length is 0, which the stepping methods turn into an end at index 0.
    if (!parentPath_ || !parentPath_->relatedMap()) return 0;
    return parentPath_->relatedMap()->lengthOfPath(parentPath_->pathName());
}

float ObelNode::overlayMax() const {
    if (!parentPath_ || !parentPath_->relatedMap()) return 0.705f;
    return parentPath_->relatedMap()->overlayMax();
}

CGPoint ObelNode::pointAt(int32_t index) const {
    if (!parentPath_ || !parentPath_->relatedMap()) return CGPointZero;
    return parentPath_->relatedMap()->infoOf(index, parentPath_->pathName())->position();
}

// --- Movement ---------------------------------------------------------------------------------------------

namespace {
// A neighbour that takes part in spacing: a ball of the chain, not a sentinel or the ball being inserted.
bool isSpacingNeighbour(const ObelNode* self, const DoublyLinkedListNode* n, const ObelNode* insertingBullet) {
    // Sentinels have no meaningful place on the path, and the ball being inserted is still on its
    // way, so correcting against either would shift this ball wrongly.
    if (!n || n == insertingBullet) return false;
    const NodeContainer* chain = self->parentPath();
    return !chain || !chain->isSentinel(n);
}
}  // namespace

// Shared forward step; returns atEnd when the ball reaches end, otherwise 0. Example: tenths 118
// plus 35 make 153, so the whole index goes from 11 to 15 and the real index rises by 4 as well.
int32_t ObelNode::forwardStep(int32_t d, bool fix, ObelNode* insertingBullet, int32_t end, int32_t atEnd) {
    if (d == 0) return 0;
    postionIndexSmall_ = saturateIndex(static_cast<int64_t>(postionIndexSmall_) + d);
    const int32_t n = postionIndexSmall_ / 10;
    // Within the same path point only the tenths have changed, so the sprites can stay where they
    // are.
    if (n == postionIndex_) return 0;
    realIndex_ = saturateIndex(static_cast<int64_t>(realIndex_) + n - postionIndex_);
    postionIndex_ = n;
    // Either index may get there first, since corrections let the real index drift from the whole
    // one. The sprites are not moved on this return.
    if (postionIndex_ >= end || realIndex_ >= end) {
        realIndex_ = end;
        postionIndexSmall_ = saturateIndex(static_cast<int64_t>(postionIndex_) * 10);
        return atEnd;
    }
    // Moving forward, the spacing is measured against the ball behind.
    if (fix && isSpacingNeighbour(this, next(), insertingBullet))
        realIndex_ = saturateIndex(static_cast<int64_t>(realIndex_) + findBestFix(true, nextNode()));
    placeSprites(insertingBullet, 1.0f);
    return 0;
}

// The end is the last point of the path, reported as 1.
int32_t ObelNode::updatePositionIndex(int32_t amount, bool fix, ObelNode* insertingBullet) {
    return forwardStep(amount, fix, insertingBullet, std::max(0, pathLength() - 1), 1);
}

// Stops 1000 points short of the last one and reports 2: a path of 3000 points ends at 1999 here.
// Paths of 1001 points or fewer end at 0.
int32_t ObelNode::updateWinBossPositionIndex(int32_t amount, bool fix, ObelNode* insertingBullet) {
    return forwardStep(amount, fix, insertingBullet, std::max(0, pathLength() - 1001), 2);
}

// Steps back by d tenths: 118 less 35 leaves 83, so the whole index drops from 11 to 8. Reaching
// the start sets all three positions to 0 and returns 3, without moving the sprites.
int32_t ObelNode::deUpdatePositionIndex(int32_t d, bool fix, ObelNode* insertingBullet) {
    if (d == 0) return 0;
    if (d >= postionIndexSmall_) {
        postionIndexSmall_ = postionIndex_ = realIndex_ = 0;
        return 3;
    }
    postionIndexSmall_ = saturateIndex(static_cast<int64_t>(postionIndexSmall_) - d);
    const int32_t n = postionIndexSmall_ / 10;
    if (n == postionIndex_) return 0;
    realIndex_ = saturateIndex(static_cast<int64_t>(realIndex_) + n - postionIndex_);
    postionIndex_ = n;
    // Moving back, the ball ahead is the one to keep distance from; the correction may not push
    // the index below 0.
    if (fix && isSpacingNeighbour(this, previous(), insertingBullet))
        realIndex_ = std::max(0, saturateIndex(static_cast<int64_t>(realIndex_) + findBestFix(false, previousNode())));
    placeSprites(insertingBullet, -1.0f);
    return 0;
}

// The fast move's group is stepped from the rear forward, so the ball behind has already moved and a
// correction against it never finds a better spacing on a path that does not fold back: no correction.
void ObelNode::fastMoveDeUpdatePositionIndex(int32_t d, bool /*fix*/, ObelNode* insertingBullet) {
    if (d == 0) return;
    if (d >= postionIndexSmall_) {
        postionIndexSmall_ = postionIndex_ = realIndex_ = 0;
        return;
    }
    postionIndexSmall_ = saturateIndex(static_cast<int64_t>(postionIndexSmall_) - d);
    // Unlike the other steps, this one does not stop when the whole index is unchanged; the
    // sprites are then placed again at the same point.
    const int32_t n = postionIndexSmall_ / 10;
    realIndex_ = saturateIndex(static_cast<int64_t>(realIndex_) + n - postionIndex_);
    postionIndex_ = n;
    placeSprites(insertingBullet, -1.0f);
}

void ObelNode::placeSprites(ObelNode* insertingBullet, float rollSign) {
    const CGPoint p = pointAt(realIndex_);
    float angle = 0;
    if (parentPath_ && parentPath_->relatedMap())
        angle = parentPath_->relatedMap()->infoOf(realIndex_, parentPath_->pathName())->angle();
    if (this == insertingBullet) {
        // The sprite belongs to the insertion animation: only its reference moves with the path.
        processingBulletStartPosition_ = ccpAdd(processingBulletStartPosition_, ccpSub(p, lastLinePosition_));
        lastLinePosition_ = p;
    } else if (body_) {
        // The old position must be read before the sprite moves, since the rolling depends on the
        // distance between the two.
        const CGPoint old = body_->position();
        body_->setPosition(p);
        if (bodyShadow_) bodyShadow_->updatePosition(p);
        body_->setRotation(angle);
        if (bodyFog_) bodyFog_->setPosition(body_->position());
        // A full turn takes the ball's circumference, about 81.7 units, so moving 8.17 rolls it by
        // about 36 degrees, forward or back by the sign.
        body_->roll(rollSign * ccPointDistance(old, p) * 360.0f / (kBallDiameter * kPi));
    }
    if (bodyFog_) bodyFog_->setVisible(true);
    applyTunnelOrder();
}

// Draws the ball at order 2 inside a tunnel and at 5 outside. A path with no tunnels leaves the
// order as it is.
void ObelNode::applyTunnelOrder() {
    if (!body_ || !body_->parent() || !parentPath_ || !parentPath_->relatedMap()) return;
    CCArray* tunnels = parentPath_->relatedMap()->shadowOfPath(parentPath_->pathName());
    if (!tunnels) return;
    for (NSObject* o : *tunnels) {
        if (static_cast<Shadow*>(o)->needHide(realIndex_)) {
            body_->parent()->reorderChild(body_, 2);
            // Stops at the first tunnel that hides the ball; going on would let the next one raise
            // it to 5 again.
            return;
        }
        body_->parent()->reorderChild(body_, 5);
    }
}

// With a ball given, takes over all three of its positions; with nil, moves back by one ball size,
// not past the start.
void ObelNode::eatBallMoveToNextNode(ObelNode* o) {
    if (o) {
        postionIndexSmall_ = o->postionIndexSmall_;
        postionIndex_ = o->postionIndex_;
        realIndex_ = o->realIndex_;
    } else {
        postionIndexSmall_ = std::max(0, postionIndexSmall_ - kBallSmallIndexSize);
        const int32_t n = postionIndexSmall_ / 10;
        realIndex_ = std::max(0, realIndex_ + n - postionIndex_);
        postionIndex_ = n;
    }
    const CGPoint p = pointAt(realIndex_);
    if (body_) {
        // Needs the position before the move, so it comes ahead of setPosition.
        body_->setRotationForEatBallWithPoint1(body_->position(), p);
        body_->setPosition(p);
        if (bodyShadow_) bodyShadow_->updatePosition(p);
        if (parentPath_ && parentPath_->relatedMap())
            body_->setRotation(parentPath_->relatedMap()->infoOf(realIndex_, parentPath_->pathName())->angle());
        if (bodyFog_) bodyFog_->setPosition(body_->position());
    }
    applyTunnelOrder();
}

// Returns the change to the real index, from -6 to 6, that brings the straight distance to o
// nearest to one ball diameter among the places tried. Deviations up to overlayMax are left alone,
// so the balls do not jitter. It only computes; the caller applies the result.
int32_t ObelNode::findBestFix(bool behind, ObelNode* o) const {
    const CGPoint P = pointAt(o->realIndex_);
    const CGPoint S = pointAt(realIndex_);
    const float m = ccPointDistance(S, P) - kBallDiameter;
    if (std::fabs(m) <= overlayMax()) return 0;
    int32_t lo, hi;
    // Too close to a ball behind, or too far from one ahead, calls for a move forward; the other
    // two cases call for a move back.
    const bool forward = behind ? m < 0 : m > 0;
    if (forward) {
        lo = 0;
        hi = 6;
    } else {
        lo = -6;
        hi = 0;
    }
    float err = std::fabs(m);
    int32_t best = 0;
    bool second = false;
    // A halving search that allows one miss. Forward, it tries 3 first; if that helps it tries 1,
    // and if 1 is no better than 3 it tries 2 and returns 2 or 3. If 3 does not help it tries 5,
    // and a second miss returns 0.
    for (;;) {
        const int32_t mid = (lo + hi) / 2;
        const float e = std::fabs(ccPointDistance(pointAt(saturateIndex(static_cast<int64_t>(realIndex_) + mid)), P) - kBallDiameter);
        if (e < err) {
            err = e;
            best = mid;
            // After a gain it looks at lower offsets; each round either lowers hi or uses up the
            // one miss, so the loop ends.
            hi = mid - 1;
            if (lo > hi) return mid;
        } else {
            if (second) return best;
            second = true;
            lo = mid + 1;
            if (!(mid < hi)) return best;
        }
    }
}

std::string ObelNode::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%p %d]", static_cast<const void*>(this), magicTag_);
    return buf;
}
