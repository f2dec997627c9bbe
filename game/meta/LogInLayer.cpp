/*
 * Builds a reward pop-up by replacing the placeholders of a keyframe animation with day tiles,
 * then pays the current day's gold on a tap. The clamped day number divides the tiles into ticked
 * ones before it, a highlighted one for it and plain ones after it. The gold texts must be
 * formatted before the tiles that read them are built, and the holders are filled before playback
 * starts. Collecting hands the same sprites to a second animation, or closes the layer at once
 * when there is none.
 */
#include "meta/LogInLayer.h"

#include <algorithm>

#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "sprites/CCSprite.h"

LogInLayer* LogInLayer::layerWithTimes(int times) {
    return obelCreate<LogInLayer>([&](LogInLayer* l) { return l->initWithTimes(times); });
}

LogInLayer::~LogInLayer() = default;

bool LogInLayer::initWithTimes(int times) {
    if (!TopLayer::init()) return false;
    // The rest of the class indexes the gold table with times_ - 1, so the range is enforced here:
    // 0 becomes 1 and 12 becomes 8.
    times_ = std::clamp(times, 1, kDays);
    for (int d = 1; d <= kDays; ++d) rewardsArray_[d - 1] = Helper::singleton()->stringWithComma(kGold[d - 1]);
    setIsTouchEnabled(true);
    initInterface();
    return true;
}

std::string LogInLayer::rewardText(int day) const {
    return day >= 1 && day <= kDays ? rewardsArray_[day - 1] : std::string();
}

std::string LogInLayer::getKeyWithIndex(int day) { return "#" + std::to_string(day); }

void LogInLayer::initInterface() {
    ae_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kEntryFile));
    // Initialisation still succeeds without the entry animation; the layer then has neither tiles
    // nor a button.
    if (!ae_) return;
    addChild(ae_->layer());
    setAlreadyReceivingSprite();
    setTodaySprite();
    setUnclaimedSprite();
    setMenuItem();
    ae_->playWithAutoRemove(false);
}

void LogInLayer::setAlreadyReceivingSprite() {
    // Stops short of the current day: times_ 3 ticks days 1 and 2, and times_ 1 ticks none.
    for (int d = 1; d < times_; ++d) {
        CheatSprite* tile = CheatSprite::spriteWithFile(kCollectedImage);
        if (!tile) continue;
        if (CheatSprite* tick = CheatSprite::spriteWithFile(kTickImage)) {
            const CGSize s = tile->contentSize();
            tick->setPosition(ccp(s.width / 2, s.height / 2));
            tile->addChild(tick);
        }
        ae_->replaceSpriteWithFileName(tile, getKeyWithIndex(d));
    }
}

void LogInLayer::setTodaySprite() {
    CheatSprite* tile = CheatSprite::spriteWithFile(kTodayImage);
    if (!tile) return;
    addGoldToSprite(tile, times_);
    ae_->replaceSpriteWithFileName(tile, getKeyWithIndex(times_));
}

void LogInLayer::setUnclaimedSprite() {
    // On day 8 the loop starts at 9 and makes no tile.
    for (int d = times_ + 1; d <= kDays; ++d) {
        CheatSprite* tile = CheatSprite::spriteWithFile(kComingImage);
        if (!tile) continue;
        addGoldToSprite(tile, d);
        ae_->replaceSpriteWithFileName(tile, getKeyWithIndex(d));
    }
}

void LogInLayer::addGoldToSprite(CCNode* sprite, int day) {
    if (!sprite || day < 1 || day > kDays) return;
    const CGSize s = sprite->contentSize();
    if (CheatSprite* coin = CheatSprite::spriteWithFile(kCoinImage)) {
        // Both positions are fractions of the tile's size, with the coin above the text: on a 100
        // × 100 tile they are (50, 68) and (50, 30).
        coin->setPosition(ccp(0.5f * s.width, 0.68f * s.height));
        sprite->addChild(coin);
    }
    if (CCLabelBMFont* gold = CCLabelBMFont::labelWithString(rewardsArray_[day - 1], kGoldFont)) {
        gold->setScale(kGoldScale);
        gold->setPosition(ccp(0.5f * s.width, 0.3f * s.height));
        sprite->addChild(gold);
    }
}

void LogInLayer::setMenuItem() {
    button_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kButtonImage), nullptr,
                                                                   [this](NSObject*) { collect(); });
    if (!button_) return;
    ae_->replaceSpriteWithFileName(button_, kButtonHolder);
    CCMenu* menu = CCMenu::menuWithArray(nullptr);
    menu->addChild(button_);
    menu->setPosition(CGPointZero);
    // The cast gives null both for a missing track and for an object that is not a node, so either
    // case takes the fallback.
    if (auto* panel = dynamic_cast<CCNode*>(ae_->spritesDictionary()->objectForKey(aeIndexKey(kPanelTrack))))
        panel->addChild(menu);
    else
        ae_->layer()->addChild(menu);  // a file without the panel: the button still collects
}

void LogInLayer::collect() {
    // The exit animation runs for a while with the button still on screen: only the first tap pays.
    if (collected_) return;
    collected_ = true;
    if (button_) button_->setIsEnabled(false);
    // Day 3 pays kGold[2], which is 318; the clamp in initWithTimes keeps this index within the
    // table.
    GameDataManager::singleton()->addGold(kGold[times_ - 1]);
    Ref<AeAnimation> exit = AeAnimation::animationWithJsonFile(aeAnimationPath(kExitFile));
    if (exit && ae_) {
        exit->playWithAutoRemoveWithSprites(true, this, ae_->spritesDictionary());
    } else {
        // With no exit animation to end the pop-up, it has to remove itself; the gold has been
        // added by then.
        removeFromParentAndCleanup(true);
    }
}
