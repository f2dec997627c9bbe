/*
 * Runs the revive offer from its opening to the answer it gives its delegate. Opening pauses the
 * music, builds the picture with its menu off and schedules one delayed step, which starts the
 * per-frame countdown and turns the menu on. Save-me goes straight to clickYes when revives are in
 * stock; otherwise it opens a purchase, whose outcome comes back as a notification to
 * clickYesWithNof or iapFailed. A delivery passes through clickYesBefore, which waits before
 * clickYes, and the flags buying_ and answering_ decide which late events still count.
 */
#include "flow/HelpLifeLayer.h"

#include <algorithm>
#include <cstdio>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/PropInfo.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "flow/LevelScreens.h"
#include "play/HelpLifeProtocol.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "particles/CCParticleSystemQuad.h"
#include "support/CCScheduler.h"
#include "support/NSDictionary.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "ui/LabelCountingAction.h"

namespace {

// Without a PropInfo the stock counts as 0, so save-me then takes the purchase path.
int32_t revivesInStock() {
    PropInfo* p = GameDataManager::getProInfo();
    return p ? p->riseAgainCount() : 0;
}

std::string stockText(int32_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "x%d", n);
    return text;
}

}  // namespace

// Covers an offer destroyed without an answer; an answered one has already unregistered in
// removeSelf.
HelpLifeLayer::~HelpLifeLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool HelpLifeLayer::initWithType(int32_t type) {
    if (!TopLayer::init()) return false;
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    centre->addObserver(this, notification_selector(HelpLifeLayer::clickYesWithNof), kPurchaseNotification, nullptr);
    centre->addObserver(this, notification_selector(HelpLifeLayer::iapFailed), kPurchaseFailedNotification, nullptr);
    SoundManager::singleton()->pauseBG();
    type_ = type;
    initImage(type);
    lifeTime_ = 0;
    scheduleOnce(schedule_selector(HelpLifeLayer::startCountDown), kMenuDelay);
    return true;
}

// The type is ignored here: it does not change the look and matters only when the delegate gets it
// back with the answer.
void HelpLifeLayer::initImage(int32_t) {
    animation_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kAnimationFile));
    addChild(animation_->layer());
    NSMutableDictionary* nodes = animation_->spritesDictionary();

    labelCount = CCLabelBMFont::labelWithString(stockText(revivesInStock()), kStockFont);
    countDownLabel_ = CCLabelBMFont::labelWithString("9", kCountDownFont);
    BubbleMenuItem* saveItem = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile(kSaveMeImage), nullptr, [this](NSObject*) { saveMe(); });
    CCMenuItemSprite* close = CCMenuItemSprite::itemWithNormalSprite(CheatSprite::spriteWithFile(kCloseImage), nullptr,
                                                                     [this](NSObject*) { this->close(); });
    saveMeItem_ = saveItem;
    closeItem_ = close;
    if (labelCount) nodes->setObject(labelCount, kStockKey);
    if (countDownLabel_) nodes->setObject(countDownLabel_, kCountDownKey);
    if (saveItem) nodes->setObject(saveItem, kSaveMeKey);
    if (close) nodes->setObject(close, kCloseKey);

    CCArray* items = CCArray::array();
    if (saveItem) items->addObject(saveItem);
    if (close) items->addObject(close);
    menu_ = CCMenu::menuWithArray(items);
    menu_->setPosition(CGPointZero);
    menu_->setEnabled(false);
    animation_->layer()->addChild(menu_, kMenuZ);
    animation_->playWithAutoRemove(false);
}

void HelpLifeLayer::startCountDown(float) {
    scheduleUpdate();
    if (menu_) menu_->setEnabled(true);
}

// The cast drops the fraction, so the 9 gives way to 8 on the first tick: 0.5 s in, 8.5 shows as
// 8, and 0 is reached once more than 8 s have passed. Comparing the text with the label's keeps
// the sound to one per change instead of one per frame.
void HelpLifeLayer::update(float dt) {
    lifeTime_ += dt;
    // The whole seconds left, never below 0 (a long frame could pass the end).
    const int left = std::max(0, static_cast<int>(kCountFrom - lifeTime_));
    char text[16];
    std::snprintf(text, sizeof text, "%d", left);
    if (countDownLabel_ && countDownLabel_->string() != text) {
        SoundManager::singleton()->effect(kCountDownSound);
        countDownLabel_->setString(text);
    }
    if (left == 0) unscheduleUpdate();
}

void HelpLifeLayer::saveMe() {
    SoundManager::singleton()->menuClick();
    if (answering_) return;
    if (revivesInStock() != 0) {
        clickYes();
        return;
    }
    // The flag and the pause come before the store call, so that a failure reported from inside
    // that call finds buying_ set and can resume the countdown.
    buying_ = true;
    // The countdown stands still until the purchase answers.
    CCDirector::sharedDirector()->scheduler()->pauseTarget(this);
    if (const auto& buy = levelScreens().buy) buy(kReviveProduct);
}

// The product is compared by its characters, not by pointer, and a notice without a string object
// is ignored. buying_ is not consulted, so a delivery of the pack counts even if this offer did
// not ask for it.
void HelpLifeLayer::clickYesWithNof(NSObject* notification) {
    auto* note = dynamic_cast<NSNotification*>(notification);
    auto* id = note ? dynamic_cast<NSString*>(note->object()) : nullptr;
    if (!id || std::string(id->UTF8String()) != kReviveProduct) return;
    clickYesBefore();
}

void HelpLifeLayer::iapFailed(NSObject*) {
    // Only a purchase this offer asked for restarts it; the answer may already be on its way.
    if (!buying_ || answering_) return;
    buying_ = false;
    // The clock goes back together with the label; with the old time kept, the next tick would
    // replace the 9 with the old remainder.
    lifeTime_ = 0;
    if (countDownLabel_) countDownLabel_->setString("9");
    // The countdown may have stopped at 0 before the purchase: it runs again from 9.
    unscheduleUpdate();
    scheduleUpdate();
    CCDirector::sharedDirector()->scheduler()->resumeTarget(this);
}

void HelpLifeLayer::clickYesBefore() {
    // One answer: a second delivery notice (a replayed payment) changes nothing.
    if (answering_) return;
    answering_ = true;
    buying_ = false;
    // close() does not look at answering_, so it is the disabled menu that holds back a No while
    // the Yes is waiting.
    if (menu_) menu_->setEnabled(false);
    if (labelCount) {
        LabelCountingAction* count = LabelCountingAction::actionWithDuration(kStockCountSeconds, 0, kPackSize);
        count->setIsAddX();
        labelCount->stopAllActions();
        labelCount->runAction(count);
        particle = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(kPurchaseEffect);
        if (particle && labelCount->parent()) {
            particle->setAutoRemoveOnFinish(true);
            // The effect becomes a sibling of the label, so the label's position is valid for it
            // unchanged.
            particle->setPosition(labelCount->position());
            labelCount->parent()->addChild(particle);
        }
    }
    // The 2.0 s wait outlasts the 0.5 s count, so the new stock is fully shown first. The wait is
    // an action of this layer, so removal with clean-up cancels it and the block cannot run on a
    // layer that is gone.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kAnswerDelay),
                                  CCCallBlock::actionWithBlock([this] { clickYes(); })));
}

// Reached directly from saveMe with stock in hand, or from the delayed step after a delivery. The
// stock is not reduced here; the delegate only learns the type.
void HelpLifeLayer::clickYes() {
    SoundManager* sound = SoundManager::singleton();
    sound->effect(kReviveSound);
    sound->resumeBG();
    Ref<HelpLifeLayer> keep(this);  // the delegate may take the scene's parts away
    if (delegate_) delegate_->didClickYesWithType(type_);
    removeSelf();
}

void HelpLifeLayer::close() {
    SoundManager::singleton()->menuClick();
    clickNo();
}

// Holds itself through the delegate call for the same reason as clickYes, since removeSelf still
// needs the object. Unlike clickYes, it leaves the background music paused.
void HelpLifeLayer::clickNo() {
    Ref<HelpLifeLayer> keep(this);
    if (delegate_) delegate_->didClickNoWithType(type_);
    removeSelf();
}

// Unregistering first means a late purchase notice cannot reach an answered offer that something
// else still holds.
void HelpLifeLayer::removeSelf() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    removeFromParentAndCleanup(true);
}
