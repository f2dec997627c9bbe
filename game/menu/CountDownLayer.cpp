/*
 * Shows the life countdown and a heart button carrying the life count, both refreshed from the
 * shared LifeInfo on a timer. Each tick recomputes the lives, then writes the same strings to this
 * layer and to the life pop-up while it is open. The pop-up is found by its tag among this layer's
 * children, so it must be added here under that tag.
 */
#include "menu/CountDownLayer.h"

#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/Layout.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "labels/CCLabelBMFont.h"
#include "menu/LifeLayer.h"
#include "menus/CCMenu.h"

bool CountDownLayer::init() {
    if (!CCLayer::init()) return false;
    CCSprite* time = CheatSprite::spriteWithFile(kTimeImage);
    time->setPosition(iphone5Point(kTimeX, kTimeY));
    addChild(time);
    labelTime_ = CCLabelBMFont::labelWithString("", kFont);
    labelTime_->setPosition(time->position());
    labelTime_->setScale(kCountdownScale);
    addChild(labelTime_);

    CCSprite* heart = CheatSprite::spriteWithFile(kHeartImage);
    itemTaoXin_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(heart, nullptr,
                                                                       [this](NSObject*) { openLifeLayerFromHeart(); });
    itemTaoXin_->setPosition(iphone5Point(kHeartX, kHeartY));
    const CGSize size = itemTaoXin_->contentSize();
    labelValue_ = CCLabelBMFont::labelWithString("", kFont);
    // The label is a child of the heart, so its place is a fraction of the heart's size, not a
    // screen point.
    labelValue_->setPosition(CGPoint(kCountAtX * size.width, kCountAtY * size.height));
    itemTaoXin_->addChild(labelValue_);
    spriteVip_ = CheatSprite::spriteWithFile("VIP.png");
    spriteVip_->setPosition(CGPoint(kBadgeAtX * size.width, kBadgeAtY * size.height));
    spriteVip_->setScale(kBadgeScale);
    spriteVip_->setVisible(GameDataManager::singleton()->isLifeUnlimited());
    itemTaoXin_->addChild(spriteVip_, 1);
    CCMenu* menu = CCMenu::menuWithItems({itemTaoXin_});
    menu->setPosition(CGPointZero);
    addChild(menu);

    // Fills the empty labels now rather than after the first interval. It must follow the creation
    // of the labels and badge, which update uses unchecked.
    update(0);
    schedule(schedule_selector(CountDownLayer::update), kUpdateInterval);
    return true;
}

void CountDownLayer::openLifeLayerFromHeart() {
    addChild(LifeLayer::layerWithIsRunUpdate(false), 10, LifeLayer::kOpenedTag);
}

void CountDownLayer::addLifeLayer() {
    // Goes through the button, so a call from code takes the same path as a tap.
    if (itemTaoXin_) itemTaoXin_->activate();
}

LifeLayer* CountDownLayer::openLifeLayer() const { return dynamic_cast<LifeLayer*>(getChildByTag(LifeLayer::kOpenedTag)); }

std::string CountDownLayer::changeStringIfGreaterThan10(int value) { return LifeInfo::changeStringIfGreaterThan10(value); }

void CountDownLayer::update(float) {
    PropInfo* props = GameDataManager::getProInfo();
    LifeInfo* l = props ? props->lifeInfo() : nullptr;
    // Without a life record the labels keep their last text.
    if (!l) return;
    // Must run before the value and time are read below, or they would show the previous state.
    l->comput();
    const bool unlimited = GameDataManager::singleton()->isLifeUnlimited();
    spriteVip_->setVisible(unlimited);
    labelValue_->setString(l->valueString());
    labelTime_->setString(l->timeString());
    if (LifeLayer* popUp = openLifeLayer()) {
        if (popUp->labelValue()) popUp->labelValue()->setString(l->valueString());
        if (popUp->labelTime()) popUp->labelTime()->setString(l->timeString());
        if (popUp->vip()) popUp->vip()->setVisible(spriteVip_->visible());
        // For whole lives this means the ceiling is reached: with a ceiling of 5, 5 passes and 4
        // does not. Unlimited life counts as full at any value.
        popUp->showFullLives(l->value() > LifeInfo::kRefillCeiling - 1 || l->isUnlimited());
    }
}
