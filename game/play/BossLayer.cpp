// The boss of a boss level: its life and anger thresholds, its queue of animation states, its life bar and
// its attacks.
#include "play/BossLayer.h"
#include "play/PlayEffects.h"

#include <algorithm>
#include <cstdio>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "anim/AeAnimation.h"
#include "ui/CheatSprite.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "effects/CCProgressTimer.h"
#include "particles/CCParticleSystemQuad.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"

namespace {

// The boss's files are read by their plain names from the bundle's resource folder.
std::string bossFilePath(const std::string& name) { return CCFileUtils::sharedFileUtils()->bundlePath() + "/" + name; }

}  // namespace

BossLayer* BossLayer::layerWithPack(int32_t pack, int32_t level, CGPoint bossPos) {
    return obelCreate<BossLayer>([&](BossLayer* b) { return b->initBossWithPack(pack, level, bossPos); });
}

BossLayer::~BossLayer() = default;

// The steps depend on each other: type_ is read first because the file names are built from it,
// setBossPos settles bossPos_ before any animation is placed there, and the thresholds need both
// life and angryTimes_. Without a definition for the level, the colour range stays 0 to -1, which
// no colour matches, and life stays 0, so the first updateState unschedules itself.
bool BossLayer::initBossWithPack(int32_t pack, int32_t level, CGPoint bossPos) {
    if (!CCLayer::init()) return false;
    NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    if (m) {
        life_ = totalLife_ = m->bossLife();
        colorStart_ = m->bossColorStart();
        colorEnd_ = m->bossColorEnd();
        type_ = m->bossType();
        // A negative count becomes 0 here, so the divisor angryTimes_ + 1 in initBossAngryArray is
        // at least 1.
        angryTimes_ = std::clamp(m->bossAngryTimes(), 0, kMaxAngryTimes);
        angrySpeed_ = m->bossAngrySpeed();
    }
    bossPos_ = bossPos;
    freezeNumber_ = kFreezeNumber;
    pushForceScale_ = 1;
    setBossPos();
    setBossPosAndhitBossPos();
    initBossAngryArray();
    playNormalAction();
    initInterFace();
    schedule(schedule_selector(BossLayer::updateState));
    return true;
}

// ---- set-up --------------------------------------------------------------------------------------------

void BossLayer::setBossPos() {
    // The normal animation is read only for its size: the boss's place is its centre.
    Ref<AeAnimation> normal = AeAnimation::animationWithJsonFile(bossFilePath(getBossJsonNameWithState(kStateNormal)));
    // Without the animation there is no size to centre by, and the boss keeps the point it was
    // given.
    if (!normal) return;
    const CGSize size = normal->layerSize();
    // Turns the centre into the origin of the animation's layer: a centre of (160, 400) and a size
    // of 100 by 120 give (110, 340). A second call would shift the boss again, so this runs once,
    // before anything is placed at bossPos_.
    bossPos_ = CGPointMake(bossPos_.x - size.width * 0.5f, bossPos_.y - size.height * 0.5f);
}

void BossLayer::setBossPosAndhitBossPos() {
    // The hit animation stands (not playing) at the boss's place; its ball layer marks where cleared balls
    // land.
    Ref<AeAnimation> hit = AeAnimation::animationWithJsonFile(bossFilePath(getBossJsonNameWithState(kStateHit)));
    if (!hit) {
        hitBossPos_ = bossPos_;
        return;
    }
    // The layer must be placed and added before its position is read, because the conversion to
    // window coordinates goes through the layer and its parents.
    hit->layer()->setPosition(bossPos_);
    addChild(hit->layer());
    hitBossPos_ = windowPositionOf(hit, "#1_0.png");
}

// Splits the life into angryTimes_ + 1 equal parts and keeps the inner borders, rounded down, in
// ascending order. A life of 20 with 3 attacks gives 5, 10 and 15; a life of 10 gives 2, 5 and 7.
// With little life, borders can coincide or be 0; a 0 never leads to an attack, since getBossState
// answers dead first.
void BossLayer::initBossAngryArray() {
    bossAngryArray_.clear();
    for (int32_t i = 1; i <= angryTimes_; ++i)
        bossAngryArray_.push_back(static_cast<int32_t>(static_cast<double>(i) / (angryTimes_ + 1) * totalLife_));
}

void BossLayer::initInterFace() {
    bossXuetiaoAe_ = AeAnimation::animationWithJsonFile(bossFilePath("bossXueTiao.json"));
    if (!bossXuetiaoAe_) return;
    const bool tall = CCDirector::sharedDirector()->winSize().height == 568.0f;
    CCLayer* panel = bossXuetiaoAe_->layer();
    panel->setPosition(CGPointMake(22, tall ? 18 : 0));
    addChild(panel, 0, kTagLifeBar);

    // The bar is kept in xueTiao_ as well as in the panel, because hitWithColor sets its
    // percentage after each counted hit.
    xueTiao_ = CCProgressTimer::progressWithSprite(CheatSprite::spriteWithFile("boss_xuetiao_s.png"));
    if (xueTiao_) {
        xueTiao_->setType(kCCProgressTimerTypeBar);
        xueTiao_->setPercentage(100);
        xueTiao_->setMidpoint(CGPointMake(0, 0));
        xueTiao_->setBarChangeRate(CGPointMake(1, 0));  // shrinks towards the left
        bossXuetiaoAe_->replaceSpriteWithFileName(xueTiao_, "boss_xuetiao_s.png");
    }
    char name[48];
    std::snprintf(name, sizeof name, "boss_tubiao%d.png", type_);
    // The holder layer has the image's own name with "#" in front: kind 3 puts "boss_tubiao3.png"
    // in the place of "#boss_tubiao3.png".
    bossXuetiaoAe_->replaceSpriteWithFileName(CheatSprite::spriteWithFile(name), std::string("#") + name);
    // Fills the holders from 1 up with the boss's colours. For colours 2 to 4, "2_0.png" goes to
    // holder 1, "3_0.png" to holder 2 and "4_0.png" to holder 3. A wider range stops after
    // kMaxColors balls.
    for (int32_t u = 1; u <= kMaxColors && colorStart_ + u - 1 <= colorEnd_; ++u) {
        char frame[24], holder[40];
        std::snprintf(frame, sizeof frame, "%d_0.png", colorStart_ + u - 1);
        std::snprintf(holder, sizeof holder, "#bossxiaochu_qiu%d.png", u);
        if (CCSprite* ball = CCSprite::spriteWithSpriteFrameName(frame)) bossXuetiaoAe_->replaceSpriteWithFileName(ball, holder);
    }
    bossXuetiaoAe_->playWithAutoRemove(false);
}

// Kind 3 in its attack state gives "boss3_4.json".
std::string BossLayer::getBossJsonNameWithState(int32_t state) const {
    char name[32];
    std::snprintf(name, sizeof name, "boss%d_%d.json", type_, state);
    return name;
}

// ---- hits and states -----------------------------------------------------------------------------------

bool BossLayer::hitWithColor(int32_t color) {
    // Once the boss is dead, further balls still flying to it end here, so its death is reported
    // by one hit only.
    if (!isEffectColor(color) || state_ == kStateDead) return false;
    --life_;
    if (xueTiao_)
        xueTiao_->setPercentage(totalLife_ > 0 ? static_cast<float>(life_) * 100.0f / static_cast<float>(totalLife_) : 0.0f);
    const int32_t s = getBossState();
    switch (s) {
        case kStateDead:
            playDeadAction();
            return true;
        case kStateCharge:
        case kStateAttack:
            // Charges and attacks are queued even while another animation must not be interrupted;
            // updateState starts them when it may be replaced.
            addStateToArray(s);
            break;
        default:
            // A hit during a charge or an attack is not shown.
            if ((state_ == kStateNormal || state_ == kStateHit) && isComplete_) addStateToArray(kStateHit);
            break;
    }
    return false;
}

// The first threshold that matches decides, and they are in ascending order. With thresholds 5, 10
// and 15, a hit that leaves 16 charges and one that leaves 15 attacks. Where thresholds lie side
// by side, such as 1 and 2, a life of 2 matches the charge of threshold 1 before the attack of
// threshold 2.
int32_t BossLayer::getBossState() const {
    if (life_ < 1) return kStateDead;
    for (int32_t t : bossAngryArray_) {
        if (life_ == t) return kStateAttack;
        if (life_ == t + 1) return kStateCharge;
    }
    return kStateHit;
}

void BossLayer::updateState(float) {
    if (life_ <= 0 || state_ == kStateDead) {
        unschedule(schedule_selector(BossLayer::updateState));
        return;
    }
    if (stateArray_.empty()) {
        // nextState_ is 1 only after a hit or an attack has run to its end. A finished charge
        // leaves it at 3, so the boss stays in the charge pose until the next state is queued.
        if (isComplete_ && nextState_ == 1) playNormalAction();
        return;
    }
    if (!isComplete_) return;
    const int32_t s = stateArray_.front();
    nextState_ = s;
    // s is a copy of the front entry, which std::remove needs, as it overwrites the entries while
    // it compares. A queue of 2, 2, 4 becomes 4, so several quick hits show as one.
    stateArray_.erase(std::remove(stateArray_.begin(), stateArray_.end(), s), stateArray_.end());
    switch (s) {
        case kStateHit: playBeAttackedAction(); break;
        case kStateCharge: playXuliAction(); break;
        case kStateAttack: playAttackAction(); break;
        default: break;
    }
}

void BossLayer::angry() {
    if (type_ == 0 && life_ > 0) return;
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_Boss_Angry", nullptr);
}

void BossLayer::setCompleteYes(float seconds, bool isSetNormal) {
    CCAction* done = playfx::afterSeconds(seconds, [this, isSetNormal] {
        isComplete_ = true;
        if (isSetNormal) nextState_ = 1;
    });
    // The tag lets startAnimation cancel this action when another animation takes over first.
    done->setTag(kTagComplete);
    runAction(done);
}

float BossLayer::lifeBarPercent() const { return xueTiao_ ? xueTiao_->percentage() : 100.0f; }

// ---- the animations ------------------------------------------------------------------------------------

AeAnimation* BossLayer::startAnimation(int32_t state) {
    // The end of the animation replaced no longer counts: a hit's end must not cut a charge short.
    stopActionByTag(kTagComplete);
    if (currentAE_) currentAE_->removeAndCleanup(true);
    currentAE_ = AeAnimation::animationWithJsonFile(bossFilePath(getBossJsonNameWithState(state)));
    // The state changes even when no animation was made, so hits and the queue go on working from
    // state_.
    state_ = state;
    if (!currentAE_) return nullptr;
    currentAE_->layer()->setPosition(bossPos_);
    addChild(currentAE_->layer());
    currentAE_->playWithAutoRemove(false);
    return currentAE_;
}

void BossLayer::playNormalAction() {
    startAnimation(kStateNormal);
    isComplete_ = true;
    // Clears the 1 that brought updateState here; otherwise the normal animation would start
    // afresh on every frame.
    nextState_ = 0;
}

void BossLayer::playBeAttackedAction() {
    AeAnimation* a = startAnimation(kStateHit);
    // A hit may be replaced at once, so the next hit restarts it and a queued charge need not wait
    // for its end. The timed action below only adds the return to normal.
    isComplete_ = true;
    setCompleteYes(a ? a->endPoint() : 0.0f, true);
    // The frame of the life bar stretches to 1.2 times its height and back, 0.2 s in all.
    if (CCNode* frame = bossXuetiaoAe_ ? bossXuetiaoAe_->getSpriteWithFilename("moshilan.png") : nullptr) {
        frame->runAction(CCSequence::actions(CCScaleTo::actionWithDuration(0.1f, 1.0f, 1.2f),
                                             CCScaleTo::actionWithDuration(0.1f, 1.0f, 1.0f)));
    }
}

// Until kChargeHold has passed, hits cost life but cannot change the animation. The false leaves
// out the return to normal: the charge stays in view until the attack follows.
void BossLayer::playXuliAction() {
    startAnimation(kStateCharge);
    isComplete_ = false;
    setCompleteYes(kChargeHold, false);
}

void BossLayer::playAttackAction() {
    AeAnimation* a = startAnimation(kStateAttack);
    isComplete_ = false;
    const float end = a ? a->endPoint() : 0.0f;
    setCompleteYes(end, true);
    // Read before the anger is posted, so that cloudPos_ is already set for whoever reacts to it.
    if (type_ == 5) cloudPos_ = windowPositionOf(a, "#im24_0.png");
    switch (type_) {
        // These kinds post their anger at the start. The attack animation and state_ are already
        // in place, which replaceFog requires if an observer calls it from the notification.
        case 3:
        case 4:
            angry();
            break;
        case 2:
            // This timer does not get kTagComplete, so startAnimation does not stop it when
            // another animation begins.
            runAction(playfx::afterSeconds(kShellWait, [this] { fireShell(); }));
            break;
        default:
            runAction(playfx::afterSeconds(end, [this] { angry(); }));
            break;
    }
}

void BossLayer::fireShell() {
    // The shell leaves the boss's hat and flies to the shooter; the anger lands with it.
    const CGPoint from = windowPositionOf(currentAE_, "boss_maozi_s.png");
    if (auto* shell = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("bosspaodan.plist")) {
        shell->setDuration(kShellLife);
        shell->setAutoRemoveOnFinish(true);
        shell->setPosition(from);
        addChild(shell);
        shell->runAction(CCMoveTo::actionWithDuration(kShellFlight, obelPosition_));
    }
    // The anger hangs on a timer of this layer and not on the shell, so it comes even when the
    // particle file gives no shell. It falls 1.1 + 0.6 = 1.7 s after the attack began.
    runAction(playfx::afterSeconds(kShellFlight, [this] {
        angry();
        if (auto* burst = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("bossdapao.plist")) {
            burst->setAutoRemoveOnFinish(true);
            burst->setPosition(obelPosition_);
            addChild(burst);
        }
    }));
}

void BossLayer::playDeadAction() {
    // The death animation plays on; nothing of the boss refers to it any more.
    stateArray_.clear();
    startAnimation(kStateDead);
    // Drops only the reference; the layer remains a child and plays on. From here replaceFog
    // answers false and getIcePListPos (0, 0).
    currentAE_ = nullptr;
    unschedule(schedule_selector(BossLayer::updateState));
}

// ---- the fog attack ------------------------------------------------------------------------------------

std::string BossLayer::fogPieceName(int32_t i) {
    char name[24];
    std::snprintf(name, sizeof name, "boss_wu%d.png", i);
    return name;
}

// A count of 2 leaves pieces 1 and 2 visible and hides 3 to 5. The positions of hidden pieces are
// given too, so that index i - 1 always belongs to piece i.
bool BossLayer::replaceFog(int32_t count, FogPieces* out) {
    if (!currentAE_ || state_ != kStateAttack) return false;
    FogPieces pieces;
    pieces.length = currentAE_->endPoint();
    for (int32_t i = 1; i <= kFogPieces; ++i) {
        const std::string name = fogPieceName(i);
        CCNode* piece = currentAE_->getSpriteWithFilename(name);
        pieces.positions.push_back(piece ? windowPositionOf(currentAE_, name) : hitBossPos_);
        if (piece && i > count) piece->setVisible(false);
    }
    if (out) *out = std::move(pieces);
    return true;
}

// ---- operations no state uses ---------------------------------------------------------------------------

namespace {

// The pattern must hold exactly one %d, because it is handed to snprintf as the format.
std::string bossImageName(const char* pattern, int n) {
    char name[40];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The frames of the images pattern % first … last that exist, as one animation (nil when none does).
CCAnimation* bossImageAnimation(const char* pattern, int first, int last, float delay) {
    std::vector<CCSpriteFrame*> frames;
    for (int i = first; i <= last; ++i)
        if (CCSpriteFrame* f = CheatSprite::frameWithFile(bossImageName(pattern, i))) frames.push_back(f);
    return frames.empty() ? nullptr : CCAnimation::animationWithSpriteFrames(frames, delay);
}

}  // namespace

CGPoint BossLayer::getIcePListPos() const {
    CCNode* body = currentAE_ ? currentAE_->getSpriteWithFilename("boss2_body.png") : nullptr;
    if (!body) return CGPointZero;
    return body->convertToWorldSpace(currentAE_->getPositionWithFileName("#lizi2|bd_b2"));
}

// With all 20 images present the animation lasts 1 s; each one missing shortens it by 0.05 s.
CCAnimation* BossLayer::playDeadDonghua() const { return bossImageAnimation("boss-back-2-%d.png", 2, 21, 0.05f); }

CCSprite* BossLayer::playZhidanDonghua() {
    CCSprite* shell = CheatSprite::spriteWithFile("boss-zd_0.png");
    shell->setPosition(CGPointMake(200, 880));
    addChild(shell, kZShell);
    // One round of the 30 images takes 1 s, as long as the flight, so the shell goes through them
    // about once.
    if (CCAnimation* turning = bossImageAnimation("boss-zd_%d.png", 1, 30, 1.0f / 30.0f))
        shell->runAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(turning)));
    ccBezierConfig curve;
    curve.controlPoint_1 = CGPointMake(600, 700);
    curve.controlPoint_2 = CGPointMake(300, 500);
    // The target is taken at launch: a later setObelPosition does not bend the flight.
    curve.endPosition = obelPosition_;
    shell->runActionAndRemoveFromParent(CCBezierTo::actionWithDuration(1.0f, curve));
    return shell;
}

// ---- helpers -------------------------------------------------------------------------------------------

CGPoint BossLayer::windowPositionOf(AeAnimation* animation, const std::string& layerName) const {
    // With no animation to ask, the boss's own place stands in, so callers need no check of their
    // own.
    if (!animation || !animation->layer()) return bossPos_;
    return animation->layer()->convertToWorldSpace(animation->getPositionWithFileName(layerName));
}
