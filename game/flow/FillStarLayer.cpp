/*
 * Draws a score bar with marks and stars, then runs a timed fill that lights them as the counted
 * score passes each threshold. The thresholds are loaded before the nodes are built, because the
 * marks' places and the earned star count come from them. startFill resets the run and schedules
 * updateJinDuTiao, which derives the score, the label, the bar and the stage reached from the
 * elapsed time. A rise of the stage tag LaststarTag_ sets off a star's pop. The tick after the
 * count ends hides the first unearned star and posts the end notice.
 */
#include "flow/FillStarLayer.h"

#include <algorithm>
#include <vector>

#include "actions/CCAction.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/Helper.h"
#include "app/Layout.h"
#include "app/MapDiffcultyReader.h"
#include "app/SoundManager.h"
#include "effects/CCProgressTimer.h"
#include "labels/CCLabelBMFont.h"
#include "particles/CCParticleSystemQuad.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNotificationCenter.h"
#include "ui/ShakeAction.h"

namespace {

// The bar's sound pacing, shared by every bar of the program.
int& fillSoundTicks() {
    static int ticks = 0;
    return ticks;
}

constexpr int kSoundEvery = 5;
constexpr float kBarX = 154.75f, kBarY = 303;
constexpr float kFrameX = 155, kFrameY = 299.25f;
constexpr float kMarkY = 302.75f, kSmallStarY = 293;
constexpr float kLabelX = 175.39f, kLabelY = 188.355f;
constexpr int kShakeCount = 7;
constexpr float kShakeTime = 0.08f, kShakeRadius = 5;

// Seven short shakes, one after the other.
CCFiniteTimeAction* sevenShakes() {
    // Seven steps of 0.08 s make one round of 0.56 s, which runShakeAction repeats.
    std::vector<CCFiniteTimeAction*> shakes;
    for (int i = 0; i < kShakeCount; ++i) shakes.push_back(ShakeAction::shakeActionWithDuration(kShakeTime, kShakeRadius));
    return CCSequence::actionWithArray(shakes);
}

void showFrame(CCNode* node, const char* frame) {
    auto* sprite = dynamic_cast<CCSprite*>(node);
    CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
    // A node of another type, or a frame missing from the cache, leaves the old picture in place.
    if (sprite && f) sprite->setDisplayFrame(f);
}

}  // namespace

FillStarLayer* FillStarLayer::layerWithPack(int32_t pack, int32_t level, int32_t targetScore, bool isAnimation) {
    return obelCreate<FillStarLayer>(
        [&](FillStarLayer* l) { return l->initLayerPack(pack, level, targetScore, isAnimation); });
}

FillStarLayer::~FillStarLayer() = default;

int FillStarLayer::soundTicks() { return fillSoundTicks(); }
void FillStarLayer::resetSoundTicks() { fillSoundTicks() = 0; }

CGPoint FillStarLayer::holePosition(int tag) {
    // Works out the lift itself because this method is static and cannot call the member lift().
    const float lift = isTallScreen() ? 44.0f : 0.0f;
    switch (tag) {
        case kTagStar1: return CGPointMake(86.75f, 355.5f + lift);
        case kTagStar2: return CGPointMake(155.5f, 356 + lift);
        case kTagStar3: return CGPointMake(222.5f, 356 + lift);
        default: return CGPointZero;
    }
}

float FillStarLayer::lift() const { return isTallScreen() ? 44.0f : 0.0f; }

bool FillStarLayer::initLayerPack(int32_t pack, int32_t level, int32_t targetScore, bool isAnimation) {
    if (!CCLayer::init()) return false;
    pack_ = pack;
    level_ = level;
    targetScore_ = targetScore;
    isAnimation_ = isAnimation;
    totalTime_ = isAnimation ? kAnimatedFillTime : kQuickFillTime;
    if (MapDiffcultyInfo* d = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(pack, level))
        if (StarInfo* s = d->starInfo()) {
            oneStarScore_ = s->oneStarScore();
            twoStarScore_ = s->twoStarScore();
            threeStarScore_ = s->threeStarScore();
        }
    // A level without a three-star score has its marks at the bar's start.
    if (threeStarScore_ > 0) {
        // The casts keep the fraction: 3000 of 10000 gives 0.3, where integer division would give
        // 0.
        oneStarPercent_ = static_cast<float>(oneStarScore_) / static_cast<float>(threeStarScore_);
        twoStarPercent_ = static_cast<float>(twoStarScore_) / static_cast<float>(threeStarScore_);
    }
    // The nodes must exist before startFill, which finds the first star by its tag.
    initInterface();
    if (!isAnimation) startFill();
    return true;
}

void FillStarLayer::initInterface() {
    const float up = lift();
    CCSprite* frame = CCSprite::spriteWithSpriteFrameName(kFrameImage);
    frame->setPosition(CGPointMake(kFrameX, kFrameY + up));
    addChild(frame);

    CCSprite* barSprite = CCSprite::spriteWithFile(kBarImage);
    // A missing picture is replaced by an empty sprite, so the width can be read and the timer
    // still gets a sprite.
    if (!barSprite) barSprite = obelCreate<CCSprite>();
    const float barWidth = barSprite->contentSize().width;
    jindutiao_ = CCProgressTimer::progressWithSprite(barSprite);
    if (jindutiao_) {
        jindutiao_->setType(kCCProgressTimerTypeBar);
        // A midpoint at x 0 with a change rate of (1, 0) makes the bar grow from its left edge to
        // the right at full height.
        jindutiao_->setMidpoint(CGPointMake(0, 0));
        jindutiao_->setBarChangeRate(CGPointMake(1, 0));
        jindutiao_->setPercentage(0);
        jindutiao_->setPosition(CGPointMake(kBarX, kBarY + up));
        addChild(jindutiao_);
    }
    // The bar is centred on kBarX, so its left edge lies half a width before it. A width of 200
    // gives 54.75, and a one-star share of 0.3 then puts that mark at 54.75 + 60 = 114.75.
    const float left = kBarX - barWidth / 2;

    auto place = [this](const char* image, CGPoint at, int z, int tag) {
        CCSprite* s = CCSprite::spriteWithSpriteFrameName(image);
        s->setPosition(at);
        addChild(s, z, tag);
        return s;
    };
    const float oneX = left + oneStarPercent_ * barWidth, twoX = left + twoStarPercent_ * barWidth;
    place(kOneStarMarkImage, CGPointMake(oneX, kMarkY + up), 1, kTagOneStarMark);
    place(kSmallStarImage, CGPointMake(oneX, kSmallStarY + up), 1, kTagSmallStar1);
    place(kTwoStarMarkImage, CGPointMake(twoX, kMarkY + up), 1, kTagTwoStarMark);
    place(kSmallStarImage, CGPointMake(twoX, kSmallStarY + up), 1, kTagSmallStar2);
    place(kSmallStarImage, CGPointMake(left + barWidth, kSmallStarY + up), 1, kTagSmallStar3);
    for (int tag : {kTagStar1, kTagStar2, kTagStar3}) {
        CCSprite* hole = CCSprite::spriteWithSpriteFrameName(kHoleImage);
        hole->setPosition(holePosition(tag));
        // Holes get no tag, so a lookup by star tag finds the star and not its hole.
        addChild(hole);
    }
    // The stars start at scale 0 and stay unseen until a wobble or a pop scales them up.
    for (int tag : {kTagStar1, kTagStar2, kTagStar3}) place(kStarImage, holePosition(tag), 1, tag)->setScale(0);

    labelScore_ = CCLabelBMFont::labelWithString("0", kScoreFont);
    if (labelScore_) {
        // Anchored at the left middle, so the number grows to the right as digits are added and
        // its start stays put.
        labelScore_->setAnchorPoint(CGPointMake(0, 0.5f));
        labelScore_->setPosition(CGPointMake(kLabelX, kLabelY + up));
        labelScore_->setVisible(!isAnimation_);
        addChild(labelScore_);
    }

    // Tested from the top down, so the highest threshold met wins: with 3000, 6000 and 10000 a
    // score of 7000 earns 2. When all thresholds are 0, a score of 0 earns 3, in line with the
    // full bar that updateJinDuTiao shows then.
    if (targetScore_ >= threeStarScore_)
        starCount_ = 3;
    else if (targetScore_ >= twoStarScore_)
        starCount_ = 2;
    else if (targetScore_ >= oneStarScore_)
        starCount_ = 1;
    else
        starCount_ = 0;
}

void FillStarLayer::startFill() {
    runShakeAction(getChildByTag(kTagStar1));
    timer_ = 0;
    currentScore_ = 0;
    LaststarTag_ = 0;
    isOver_ = false;
    if (labelScore_) labelScore_->setVisible(true);
    // Unscheduled first, so a second startFill does not leave the tick registered twice.
    unschedule(schedule_selector(FillStarLayer::updateJinDuTiao));
    schedule(schedule_selector(FillStarLayer::updateJinDuTiao));
}

void FillStarLayer::updateJinDuTiao(float dt) {
    if (isOver_) {
        // Stopping the tick makes this ending run once. The method returns right after the post,
        // so it touches no member once observers have run.
        unschedule(schedule_selector(FillStarLayer::updateJinDuTiao));
        runStarHideAction();
        NSNotificationCenter::defaultCenter()->postNotificationName(kFillStarOverNotification, nullptr);
        return;
    }
    timer_ += dt;
    // Single precision, limited to the target before the conversion (a late tick runs past the end).
    const float reached = timer_ / totalTime_ * static_cast<float>(targetScore_);
    // With a target of 7000 over 3 s, 1.5 s gives 3500; a late tick at 3.02 s would give about
    // 7046 and takes 7000 itself. A target of 0 is reached on the first tick.
    currentScore_ = reached >= static_cast<float>(targetScore_) ? targetScore_ : static_cast<int32_t>(reached);
    if (currentScore_ >= targetScore_) isOver_ = true;

    if (labelScore_) labelScore_->setString(Helper::singleton()->stringWithComma(currentScore_));

    int& ticks = fillSoundTicks();
    // The sound plays at 0 and the count restarts at 1, so it next plays when the count is 5, five
    // ticks later.
    if (ticks % kSoundEvery == 0) {
        SoundManager::singleton()->effect(kFillSound);
        ticks = 0;
    }
    ++ticks;

    // Without a three-star score the fraction is 1, which fills the bar and reaches the third
    // stage on the first tick.
    const float f = threeStarScore_ > 0 ? static_cast<float>(currentScore_) / static_cast<float>(threeStarScore_) : 1.0f;
    if (jindutiao_) jindutiao_->setPercentage(100 * f);

    // Tested from the highest stage down. The third stage has no threshold mark, so mark stays 0
    // there.
    int mark = 0, star = 0, small = 0;
    if (f >= 1) {
        star = kTagStar3, small = kTagSmallStar3;
    } else if (f >= twoStarPercent_) {
        mark = kTagTwoStarMark, star = kTagStar2, small = kTagSmallStar2;
    } else if (f >= oneStarPercent_) {
        mark = kTagOneStarMark, star = kTagStar1, small = kTagSmallStar1;
    }
    // Most ticks stay within a stage and end here, including those before the first threshold,
    // where both values are 0.
    if (small == LaststarTag_) return;
    if (small > LaststarTag_) {
        CCNode* smallStar = getChildByTag(small);
        showFrame(smallStar, kSmallStarPassedImage);
        if (mark) showFrame(getChildByTag(mark), kPassedMarkImage);
        // Star tags lie 100 apart, so 1000 leads to 1100; the third star has no successor.
        CCNode* next = star < kTagStar3 ? getChildByTag(star + 100) : nullptr;
        // The small star's tag sets the pitch: 100, 200 and 300 give 1.1, 1.2 and 1.3.
        runStarShowAction(getChildByTag(star), static_cast<float>(small) / 1000.0f + 1.0f, next);
        if (auto* burst = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(kPassParticle)) {
            if (smallStar) burst->setPosition(smallStar->position());
            // One step above the small star, so the burst is drawn over it.
            addChild(burst, (smallStar ? smallStar->zOrder() : 1) + 1);
        }
    }
    LaststarTag_ = small;
}

void FillStarLayer::runShakeAction(CCNode* node) {
    // isOver_ is set before the stage check of the same tick, so a star won on the last tick does
    // not start the next one wobbling.
    if (isOver_ || !node) return;
    CCAction* shake = CCRepeatForever::actionWithAction(sevenShakes());
    shake->setTag(kShakeActionTag);
    node->runAction(shake);
    // The shake and this scale cycle run side by side and never end by themselves; the show and
    // hide methods stop them with stopAllActions.
    CCAction* breathe = CCRepeatForever::actionWithAction(
        CCSequence::actions(CCScaleTo::actionWithDuration(0.1f, 0.45f), CCScaleTo::actionWithDuration(0.4f, 0.6f)));
    breathe->setTag(kScaleActionTag);
    node->runAction(breathe);
}

void FillStarLayer::runStarShowAction(CCNode* node, float pitch, CCNode* nextStar) {
    if (!node) return;
    // The endless wobble would go on changing the scale against the pop below.
    node->stopAllActions();
    // The shake may have been stopped off its centre, so the star is put back on its hole.
    node->setPosition(holePosition(node->tag()));
    // Starts at 0.45, overshoots to 1.5 and settles at full size after 0.52 s.
    node->runAction(CCSequence::actions(
        {CCCallBlock::actionWithBlock([pitch] { SoundManager::singleton()->effect(kShowSound, pitch); }),
         CCScaleTo::actionWithDuration(0, 0.45f), CCScaleTo::actionWithDuration(0.1f, 0.6f),
         CCScaleTo::actionWithDuration(0.12f, 1.5f), CCScaleTo::actionWithDuration(0.1f, 0.8f),
         CCScaleTo::actionWithDuration(0.1f, 1.1f), CCScaleTo::actionWithDuration(0.1f, 1.0f)}));
    if (nextStar) runShakeAction(nextStar);
}

void FillStarLayer::runStarHideAction() {
    if (starCount_ == 3) return;
    // The earned count picks the first star not earned: 1 gives tag 1100, the second star. With 3
    // the tag would be 1300, which no star has, hence the return above.
    CCNode* star = getChildByTag(kTagStar1 + 100 * starCount_);
    if (!star) return;
    star->stopAllActions();
    // Swells briefly to 0.9, then shrinks to 0, so the star is gone after 0.38 s and only its hole
    // is left.
    star->runAction(CCSequence::actions(
        {CCCallBlock::actionWithBlock([] { SoundManager::singleton()->effect(kHideSound); }),
         CCScaleTo::actionWithDuration(0, 0.45f), CCScaleTo::actionWithDuration(0.1f, 0.6f),
         CCScaleTo::actionWithDuration(0.12f, 0.9f), CCScaleTo::actionWithDuration(0.16f, 0.0f)}));
}
