/*
 * Places ten fluttering heads and a blinking sign before a path's end hole and switches them
 * between hidden and shown. The layer's init sets each head at scale 0 on a point from the map;
 * show() and hide() then hand every head its own delay, so the group moves as a wave.
 * currentState_ makes a repeated call of either do nothing. A head runs its scale actions under
 * one tag, by which hiding ends what showing began.
 */
#include "play/EndHead.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCArray.h"

namespace {
constexpr float kFlutterDelay = 0.05f;
constexpr float kHeadStagger = 0.2f;
}  // namespace

// ---- EndHead ---------------------------------------------------------------------------------------

EndHead::~EndHead() { stopAllActions(); }

bool EndHead::initHead() {
    if (!initWithSpriteFrameName("butterfly_0.png")) return false;
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    std::vector<CCSpriteFrame*> frames;
    // Up through the five pictures and back, 0.5 s a round at 0.05 s each; a frame missing from
    // the cache is skipped, which shortens the round.
    for (int i : {0, 1, 2, 3, 4, 4, 3, 2, 1, 0}) {
        if (CCSpriteFrame* f = cache->spriteFrameByName("butterfly_" + std::to_string(i) + ".png")) frames.push_back(f);
    }
    CCAnimation* animation = CCAnimation::animationWithSpriteFrames(frames, kFlutterDelay);
    if (animation) animation_Forever_ = CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(animation));
    return true;
}

void EndHead::showWithDelay(float delay) {
    if (animation_Forever_) {
        // The one stored action is used for every show, and cocos2d does not accept an action that
        // is already running.
        stopAction(animation_Forever_);
        runAction(animation_Forever_);
    }
    // The delayed start and the pulse it starts share the tag, so one stop by tag ends either.
    CCAction* start = CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCCallBlock::actionWithBlock([this] {
        // One pulse lasts 1.55 s: 0.3 growing, 0.25 at full size, 0.3 shrinking, 0.7 at nothing.
        // The block holds a plain `this`, so it must not outlive the head; the destructor stops
        // all actions.
        CCAction* pulse = CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
            CCScaleTo::actionWithDuration(0.3f, 1.0f), CCDelayTime::actionWithDuration(0.25f),
            CCScaleTo::actionWithDuration(0.3f, 0.0f), CCDelayTime::actionWithDuration(0.7f))));
        pulse->setTag(kTagPulse);
        runAction(pulse);
    }));
    start->setTag(kTagPulse);
    runAction(start);
}

void EndHead::hideWithDelay(float delay) {
    if (animation_Forever_) stopAction(animation_Forever_);
    for (int i = 0; i < 3; ++i) stopActionByTag(kTagPulse);  // the delayed start, the pulse, a hide run
    CCFiniteTimeAction* run;
    // The size is read after the pulse was stopped, so it holds through the delay. A head caught
    // at 0.25 grows for 0.75 × 0.2 = 0.15 s before it shrinks; one still at 0 grows for the full
    // 0.2 s and so shows briefly.
    if (scale() == 1.0f) {
        run = CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCScaleTo::actionWithDuration(0.2f, 0.0f));
    } else {
        run = CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                  CCScaleTo::actionWithDuration((1.0f - scale()) * 0.2f, 1.0f),
                                  CCScaleTo::actionWithDuration(0.2f, 0.0f));
    }
    run->setTag(kTagPulse);
    runAction(run);
}

// ---- EndHeadLayer ----------------------------------------------------------------------------------

int32_t EndHeadLayer::headIndex(int32_t length, int32_t h) {
    // Heads stand 91 points apart, the nearest 182 before the end. With length 2000, head 0 gets
    // 1818 and head 9 gets 2000 − 819 − 182 = 999; head 9 reaches index 0 at length 1001.
    const float index = static_cast<float>(length) - static_cast<float>(h) * (130 * 0.7f) - 130 * 1.4f;
    return static_cast<int32_t>(index);
}

EndHeadLayer::~EndHeadLayer() = default;

bool EndHeadLayer::initHeadLayerWithMap(MapReader* map, int32_t pathName) {
    if (!CCLayer::init() || !map) return false;
    endHeads_ = CCArray::arrayWithCapacity(5);
    actionStack_ = CCArray::array();
    inshadow_ = false;
    const int32_t length = map->lengthOfPath(pathName);
    CCArray* tunnels = map->shadowOfPath(pathName);
    for (int32_t h = 0; h < kHeadCount; ++h) {
        EndHead* head = EndHead::head();
        if (!head) return false;
        const int32_t index = headIndex(length, h);
        ObelPointInfo* info = map->infoOf(index, pathName);
        head->setPosition(info->position());
        head->setRotation(info->angle());
        head->setScale(0);
        addChild(head);
        endHeads_->addObject(head);
        if (tunnels) {
            for (unsigned i = 0; i < tunnels->count(); ++i) {
                auto* s = dynamic_cast<Shadow*>(tunnels->objectAtIndex(i));
                // One head in a hiding range is enough, since the flag speaks for the whole layer.
                if (s && s->needHide(index)) inshadow_ = true;
            }
        }
    }
    endWaring_ = CCSprite::spriteWithSpriteFrameName("endWaring.png");
    if (!endWaring_) return false;
    endWaring_->setScale(2);
    endWaring_->setPosition(pathName == 1 ? map->endHolePosition1() : map->endHolePosition2());
    addChild(endWaring_);
    endWaring_->setVisible(false);
    currentState_ = 1;
    return true;
}

void EndHeadLayer::show() {
    if (currentState_ != 1) return;
    const unsigned n = endHeads_->count();
    // The array was filled from the hole outward, so it is read backward: head 9 starts at 0 s,
    // head 8 at 0.2 s, head 0 at 1.8 s.
    for (unsigned b = 0; b < n; ++b)
        static_cast<EndHead*>(endHeads_->objectAtIndex(n - 1 - b))->showWithDelay(static_cast<float>(b) * kHeadStagger);
    endWaring_->setVisible(true);
    endWaring_->stopActionByTag(kTagWarning);
    endWaring_->runAction(endWarningAction());
    currentState_ = 0;
}

void EndHeadLayer::hide() {
    if (currentState_ != 0) return;
    const unsigned n = endHeads_->count();
    for (unsigned b = 0; b < n; ++b)
        static_cast<EndHead*>(endHeads_->objectAtIndex(n - 1 - b))->hideWithDelay(static_cast<float>(b) * kHeadStagger);
    endWaring_->setVisible(false);
    endWaring_->stopActionByTag(kTagWarning);
    currentState_ = 1;
}

CCAction* EndHeadLayer::endWarningAction() {
    CCAction* blink = CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
        CCSequence::actions(CCFadeTo::actionWithDuration(0.32f, 0), CCFadeTo::actionWithDuration(0.32f, 180))));
    blink->setTag(kTagWarning);
    return blink;
}

void EndHeadLayer::pauseSchedulerAndActions() {
    // In cocos2d this call stops only the node's own timers and actions; heads and sign are direct
    // children, so one level of walking reaches them.
    CCLayer::pauseSchedulerAndActions();
    if (CCArray* kids = children())
        for (unsigned i = 0; i < kids->count(); ++i) static_cast<CCNode*>(kids->objectAtIndex(i))->pauseSchedulerAndActions();
}

void EndHeadLayer::resumeSchedulerAndActions() {
    CCLayer::resumeSchedulerAndActions();
    if (CCArray* kids = children())
        for (unsigned i = 0; i < kids->count(); ++i) static_cast<CCNode*>(kids->objectAtIndex(i))->resumeSchedulerAndActions();
}
