// Bullet flight: each fixed step the flying ball is tested against each chain, from the front ball back to
// the main engine's core (the first ball within 26.0 points that has entered the path, outside a tunnel, takes
// it in); the gaps it passes earn a gap bonus; it may leave the window, pass through a cloud (which recolours
// a plain ball) or hit the bonus drop (within 28.2 points), which spends it.
#include <algorithm>

#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "play/Ball.h"
#include "play/Cloud.h"
#include "play/EruptLayer.h"
#include "play/GameLayer.h"
#include "play/MagicBonus.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {
constexpr float kHitDistance = 26.0f;

CGPoint pathPoint(NodeContainer* chain, int32_t index) {
    MapReader* map = chain ? chain->relatedMap() : nullptr;
    return map ? map->infoOf(index, chain->pathName())->position() : CGPointZero;
}
}  // namespace

// The walk runs from the front ball towards the rear and ends after the core, since the balls
// behind it are still waiting to enter. Each ball is tested for a hit and then the gap behind it
// for a passage, so one step can record a gap and still hit a ball farther back.
void GameLayer::updateBullet(float, NodeContainer* chain) {
    if (!bullet || !bullet->body() || !hasBalls(chain)) return;
    ObelNode* core = chain->mainEngine()->engineCore();
    if (!core || core == chain->headBall()) return;  // nothing is pushed
    const CGPoint at = bullet->body()->position();
    for (ObelNode* q = chain->firstBall(); q != chain->tailBall(); q = q->nextNode()) {
        if (q->body() && q->postionIndex() != 0 && ccPointDistance(q->body()->position(), at) <= kHitDistance) {
            // A place below index 1 or inside a tunnel is refused, but the walk goes on, so a
            // neighbouring ball within reach can still take the bullet.
            const int32_t r = bulletReadIndexAfterInsertToPath(chain, q);
            if (r >= 1 && !(mapData && mapData->inShadow(chain->pathName(), r))) {
                SoundManager::singleton()->bulletHitBallEffect();
                // Landing on a ball that borders the last gap recorded is no shot through it, so
                // that bonus is taken back.
                if (q == gapBorder1 || q == gapBorder2) sInfo.throughGapBonus = 0;
                doBulletIntoPath(chain, q);
                gapBorder1 = nullptr;
                gapBorder2 = nullptr;
                return;
            }
        }
        ObelNode* b = q->nextNode();
        if (q != core && b != chain->tailBall() && !q->closeNear(b)) {
            // The gap is sampled one ball spacing at a time, without the places of its two border
            // balls. With q four spacings ahead of b, the points at 1, 2 and 3 spacings are tested
            // and gapBonus gets three spacings; a gap under two spacings has no sample.
            for (int32_t k = b->realIndex() + kBallIndexSize; k <= q->realIndex() - kBallIndexSize; k += kBallIndexSize) {
                if (ccPointDistance(pathPoint(chain, k), at) <= kHitDistance) {
                    gapBorder1 = q;
                    gapBorder2 = b;
                    gapBonus(q->realIndex() - b->realIndex() - kBallIndexSize);
                    break;
                }
            }
        }
        if (q == core) break;
    }
}

// A narrower gap pays more: a width of 1 ball gives 560, 3 gives 400, 7 gives 80, and from 8 on
// the floor of 10 holds. Only the highest value is kept, so the same gap found again in later
// steps does not add up.
void GameLayer::gapBonus(int32_t gap) {
    const int32_t n = gap / kBallIndexSize;
    const int32_t value = std::max(10, 560 - 40 * static_cast<int32_t>(2 * (n - 1)));
    if (value >= sInfo.throughGapBonus) sInfo.throughGapBonus = value;
}

// The bullet goes ahead of the hit ball or behind it, whichever neighbouring path point is nearer,
// and a tie goes behind. Without a hit ball the result is 0, which updateBullet refuses.
int32_t GameLayer::bulletReadIndexAfterInsertToPath(NodeContainer* chain, ObelNode* hit) {
    if (!hit || !bullet || !bullet->body()) return hit ? hit->realIndex() : 0;
    NodeContainer* own = hit->parentPath() ? hit->parentPath() : chain;
    const CGPoint a = pathPoint(own, hit->realIndex() - kBallIndexSize);
    const CGPoint b = pathPoint(own, hit->realIndex() + kBallIndexSize);
    const CGPoint at = bullet->body()->position();
    if (ccPointDistance(at, a) > ccPointDistance(at, b)) return hit->realIndex() + kBallIndexSize;
    ObelNode* behind = hit->nextNode();
    const bool isCore = chain && hit == chain->mainEngine()->engineCore();
    // A place behind needs two free spacings. With the hit ball at 10 spacings and the next at 9,
    // the bullet takes 10 itself; with the next at 7 it takes 9. Balls behind the core are not on
    // the path yet, so they do not count.
    if (!isCore && behind &&
        hit->postionIndex() - behind->postionIndex() < 2 * kBallIndexSize)
        return hit->realIndex();
    return hit->realIndex() - kBallIndexSize;
}

void GameLayer::checkGameBorderAndMagicBonus() {
    if (!bullet) return;
    Ball* body = bullet->body();
    const CGPoint at = body ? body->position() : CGPointZero;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // Reads the bullet when called, so it has to run before the bullet is let go.
    auto propOver = [this] {
        if (bullet->isBallMagicBuy())
            NSNotificationCenter::defaultCenter()->postNotificationName("notification_Use_Prop_Over", nullptr);
    };

    if (!CGRectContainsPoint(CGRectMake(0, 0, win.width, win.height), at)) {
        resetPlayerCombo();
        propOver();
        if (body) body->removeFromParent();
        if (bullet->bodyShadow()) bullet->bodyShadow()->removeFromParent();
        bullet->setBody(nullptr);
        bullet->setBodyShadow(nullptr);
        bullet = nullptr;
        if (eruptLayer_) eruptLayer_->eruptOver();
        return;
    }

    if (cloudArray_ && cloudArray_->count() > 0 && bullet->magicEffect() == 0) {
        for (NSObject* o : *cloudArray_) {
            auto* cloud = static_cast<Cloud*>(o);
            const CGSize s = cloud->contentSize();
            const CGPoint c = cloud->position();
            // A cloud of the bullet's own colour is passed over. After a recolouring the two
            // match, so flying on through the same cloud does not count against it again.
            if (cloud->cloudColor() == bullet->color() ||
                !CGRectContainsPoint(CGRectMake(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height), at))
                continue;
            SoundManager::singleton()->effect("wow_jiu.mp3");
            if (body) body->changeColorCore(cloud->cloudColor());
            bullet->setColor(cloud->cloudColor());
            // Holds the cloud through its removal from the array; the loop must end after that,
            // since the array it walks has changed.
            Ref<Cloud> keep = cloud;
            if (cloud->minusCloundDisappearTimes()) cloudArray_->removeObject(cloud);
            break;  // one cloud a step
        }
    }

    if (magicBonus_ && magicBonus_->hit(at)) {
        if (eruptLayer_) eruptLayer_->eruptOver();
        propOver();
        const int32_t kind = magicBonus_->name();
        int32_t score = 0, gold = 0;
        if (kind <= 3) {
            sInfo.giftShotCount += 1;
            sInfo.goldShotCount += 10;
            sInfo.basicScore += 200;
            NSNotificationCenter::defaultCenter()->postNotificationName("notification_update_score_bar_display",
                                                                        NSNumber::numberWithInt(sInfo.basicScore));
            score = 200;
            gold = 10;
        }
        // The bonus is still asked for its position and effect after this, so releaseMagicBonus
        // has to come last.
        magicBonus_->remove(true, isClassicMode_);
        magicBonus(kind, score, isClassicMode_ ? gold : 0, magicBonus_->corePosition(), bullet->color());
        if (kind <= 3) {
            findABallAndMakeItMagic(magicBonus_->convertToEffect());
        } else if (kind == 4) {
            refreshColor();
        } else if (kind == 6) {
            turnGunWithType(kGunBig);
        } else if (kind == 5) {
            changeGunStateNormal();
            if (readyBullet) readyBullet->addInBallMagicEffect(51);
        }
        releaseMagicBonus();
        if (body) body->removeFromParent();
        if (bullet->bodyShadow()) bullet->bodyShadow()->removeFromParent();
        bullet->setBody(nullptr);
        bullet->setBodyShadow(nullptr);
        bullet = nullptr;
    }
}
