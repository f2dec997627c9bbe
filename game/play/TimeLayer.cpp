// The countdown of a time-limit level.
#include "play/TimeLayer.h"

#include <cmath>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "particles/CCParticleSystem.h"

TimeLayer* TimeLayer::layerWithPack(int32_t pack, int32_t level) {
    return obelCreate<TimeLayer>([&](TimeLayer* t) { return t->initTimeWithPack(pack, level); });
}

bool TimeLayer::initTimeWithPack(int32_t pack, int32_t level) {
    if (!CCLayer::init()) return false;
    pack_ = pack;
    level_ = level;
    NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    mode_ = m ? m->mode() : 0;
    const float total = m ? m->time() : 0.0f;
    totalSecond_ = std::isfinite(total) && total > 0 ? total : 0.0f;  // a damaged time reads as none
    reMainSecond_ = totalSecond_;

    animation_ = AeAnimation::animationWithJsonFile(aeAnimationPath("xianshi.json"));
    if (animation_) {
        addChild(animation_->layer());
        if (isTallScreen()) animation_->layer()->setPosition(ccp(0, -25));
    }
    if (CCSprite* face = CheatSprite::spriteWithFile("biaopan_h.png")) {
        downTimeSprite_ = CCProgressTimer::progressWithSprite(face);
        if (animation_ && downTimeSprite_) animation_->replaceSpriteWithFileName(downTimeSprite_, "biaopan_h.png");
    }
    timeLabel_ = CCLabelBMFont::labelWithString("", "shijia_xsms.fnt");
    if (animation_ && timeLabel_) animation_->replaceSpriteWithFileName(timeLabel_, "#shijianweizhi");
    setTimeLabel();
    isPlayTimeOverEff_ = false;
    if (animation_) animation_->playWithAutoRemove(false);
    return true;
}

std::string TimeLayer::changeStringIfGreaterThan10(int32_t seconds) {
    return (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

std::string TimeLayer::timeText(float seconds) {
    // Not above 0 (NaN included): the time is up.
    if (!(seconds > 0)) return "0:" + changeStringIfGreaterThan10(0);
    // Far beyond any level's time the minutes stop growing rather than overflow.
    const float t = std::min(seconds, 1.0e6f);
    const int32_t whole = static_cast<int32_t>(t);
    return std::to_string(whole / 60) + ":" + changeStringIfGreaterThan10(whole % 60);
}

void TimeLayer::setTimeLabel() {
    timeString_ = timeText(reMainSecond_);
    if (timeLabel_) timeLabel_->setString(timeString_);
    // Without a total the dial is empty rather than t ÷ 0; past the total (extra time) it may pass 100 %.
    const float t = reMainSecond_ > 0 ? reMainSecond_ : 0.0f;
    dialPercentage_ = totalSecond_ > 0 ? t / totalSecond_ * 100.0f : 0.0f;
    if (downTimeSprite_) downTimeSprite_->setPercentage(dialPercentage_);
}

int32_t TimeLayer::updateRemainSecondAndReturnIsOver(float dt, int32_t score) {
    if (mode_ != kTimeLimitMode) return 0;
    if (std::isfinite(dt)) reMainSecond_ -= dt;
    setTimeLabel();
    return playEffAndReturnIsOver(score);
}

int32_t TimeLayer::playEffAndReturnIsOver(int32_t score) {
    if (reMainSecond_ < 0) {
        MapDiffcultyInfo* d = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(pack_, level_);
        StarInfo* stars = d ? d->starInfo() : nullptr;
        const int32_t oneStar = stars ? stars->oneStarScore() : 0;
        return score < oneStar ? 2 : 1;
    }
    if (reMainSecond_ < kWarningSeconds && !isPlayTimeOverEff_) playTimeIsOverAction();
    return 0;
}

void TimeLayer::playTimeIsOverAction() {
    SoundManager::singleton()->pauseBG();
    isPlayTimeOverEff_ = true;
    ++warningsPlayed_;
    float length = 0;
    if (Ref<AeAnimation> warning = AeAnimation::animationWithJsonFile(aeAnimationPath(kWarningFile))) {
        CCNode* host = warningHost();
        host->addChild(warning->layer(), host == this ? 0 : kWarningZ);
        warningVeil_ = warning->layer();
        warning->playWithAutoRemove(true);
        length = warning->endPoint();
    }
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(length),
                                  CCCallBlock::actionWithBlock([this] { isPlayTimeOverEff_ = false; })));
}

CCNode* TimeLayer::warningHost() {
    // The countdown sits on the level controller, and the controller beside the score bar on the level's
    // content layer; the bar's bands (the whole bar at the bottom, and the navy bands above and below the
    // play area of a 568-point screen) are drawn over the controller. The veil runs round the whole
    // screen, so it goes on the content layer over the bar. A countdown on its own keeps it.
    CCNode* controller = parent();
    CCNode* content = controller ? controller->parent() : nullptr;
    return content ? content : this;
}

void TimeLayer::onExit() {
    // A veil on the content layer leaves with the countdown (the level's end removes the controller while
    // a warning may still flash).
    if (warningVeil_ && warningVeil_->parent() && warningVeil_->parent() != this) warningVeil_->removeFromParentAndCleanup(true);
    warningVeil_ = nullptr;
    CCLayer::onExit();
}

void TimeLayer::addRemainSecond() {
    reMainSecond_ += kExtraSeconds;
    setTimeLabel();
}

void TimeLayer::stopTimeOverAction() {
    auto* emitter = dynamic_cast<CCParticleSystem*>(getChildByTag(kTagTimeOverEmitter));
    if (!emitter) return;
    emitter->setDuration(0.1f);
    emitter->setAutoRemoveOnFinish(true);
}

