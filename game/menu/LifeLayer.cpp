/*
 * Builds the pop-up that shows the player's lives, the countdown and the gold, and sells more
 * lives. `initBackGround` hangs the pieces on the panel sprite `bg`, normally taken from the entry
 * animation; `update` then fills the labels and switches between buy buttons and note, so it has
 * to run after the build. Buying for gold goes through `GameDataManager`, the other two offers
 * through the store, and a purchase notification sets off the effect on the heart. Closing plays
 * an exit animation on the nodes the entry animation brought in.
 */
#include "menu/LifeLayer.h"

#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/Layout.h"
#include "app/LifeInfo.h"
#include "app/MorvantSettingEngine.h"
#include "app/PropInfo.h"
#include "app/SoundManager.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/ShareWeixin.h"
#include "meta/zozedIAPSales.h"
#include "particles/CCParticleSystemQuad.h"
#include "support/NSNotificationCenter.h"
#include "ui/LabelCountingAction.h"

namespace {

// The screen points of the pop-up's pieces on the 480-point layout.
constexpr CGPoint kDecorationPoint{248.5f, 291.5f};
constexpr CGPoint kCountdownPoint{75.0f, 271.75f};
constexpr CGPoint kGoldFramePoint{161.0f, 65.0f};
constexpr CGPoint kGoldLabelPoint{130.0f, 65.0f};
// The buy buttons form one column with steps of 36.25 points: 205.25, 169, 132.75.
constexpr CGPoint kBuyOnePoint{160.5f, 205.25f};
constexpr CGPoint kBuyFivePoint{160.5f, 169.0f};
constexpr CGPoint kBuyUnlimitedPoint{160.5f, 132.75f};
constexpr CGPoint kClosePoint{292.0f, 356.0f};
constexpr CGPoint kPushPoint{249.25f, 274.5f};
// Lies within the button column, which works because `showFullLives` shows either the note or the
// buttons.
constexpr CGPoint kNotePoint{161.25f, 188.25f};
// Places on the heart, as fractions of its size.
constexpr float kLifeCountAtX = 0.45f, kLifeCountAtY = 0.5f, kCountScale = 1.5f;
constexpr float kLifeBadgeAtX = 0.47f, kLifeBadgeAtY = 0.6f;
constexpr float kLifeCountdownScale = 0.5f;

// Reads as 0 while there is no save data, so the label still gets a number.
int32_t totalGold() {
    GameSaveInfos* s = GameDataManager::singleton()->saveInfo();
    return s ? s->totalGoldCount() : 0;
}

LifeInfo* lifeInfo() {
    PropInfo* p = GameDataManager::getProInfo();
    return p ? p->lifeInfo() : nullptr;
}

// An item without an action: it serves as one face of the reminder switch, and the switch itself
// handles the tap.
CCMenuItemSprite* pictureItem(const char* file) {
    return CCMenuItemSprite::itemWithNormalSprite(CheatSprite::spriteWithFile(file), nullptr);
}

}  // namespace

// Undoes the registration from `initBackGround`; otherwise a later purchase notification could
// reach a destroyed layer.
LifeLayer::~LifeLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// The direct `update(0)` fills the labels, which are built empty, before the first frame. Without
// `isRunUpdate` nothing is scheduled here and that one refresh is all the layer arranges for
// itself.
bool LifeLayer::initWithIsRunUpdate(bool isRunUpdate) {
    if (!TopLayer::init()) return false;
    isRunUpdate_ = isRunUpdate;
    initBackGround();
    update(0);
    if (isRunUpdate) schedule(schedule_selector(LifeLayer::update), kUpdateInterval);
    return true;
}

// Turns a point of the screen layout into the panel's own coordinates by keeping its offset from
// the panel's centre. On a panel 300 wide, a point 10 right of `kPanelCentreX` becomes x = 150 +
// 10 = 160. It reads `bg`, so call it once the panel exists; before that the result is the bare
// offset.
CGPoint LifeLayer::panelPoint(float x, float y) const {
    const CGSize size = bg ? bg->contentSize() : CGSizeZero;
    return CGPoint(size.width / 2 + (x - kPanelCentreX), size.height / 2 + (y - kPanelCentreY));
}

void LifeLayer::initBackGround() {
    NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(LifeLayer::playParticle),
                                                       GameDataManager::kBuyLifeNotification, nullptr);
    entry_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kEntryFile));
    // A missing node and a node that isn't a sprite both give null here and lead to the
    // stand-alone panel.
    bg = entry_ ? dynamic_cast<CCSprite*>(entry_->getSpriteWithFilename(kPanelImage)) : nullptr;
    if (!bg) {
        // An entry animation without its panel: the panel stands alone at its place, so the pop-up still
        // shows and closes.
        bg = CheatSprite::spriteWithFile(kPanelImage);
        bg->setPosition(iphone5Point(kPanelCentreX, kPanelCentreY));
        addChild(bg);
    }
    const CGSize panelSize = bg->contentSize();
    auto place = [&](CCNode* node, CGPoint p) {
        node->setPosition(panelPoint(p.x, p.y));
        return node;
    };

    bg->addChild(place(CheatSprite::spriteWithFile("mantishi.png"), kDecorationPoint));
    CCSprite* timeFrame = CheatSprite::spriteWithFile("time.png");
    bg->addChild(place(timeFrame, kCountdownPoint));

    // The heart's animation draws in screen coordinates: its layer sits where the screen's origin falls
    // on the panel.
    heartAnimation_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kHeartFile));
    heart_ = heartAnimation_ ? heartAnimation_->getSpriteWithFilename(kHeartImage) : nullptr;
    if (heartAnimation_) {
        // On a tall screen the panel's centre is 44 points higher on the screen, so the heart's
        // layer has to sit 44 points lower on the panel to keep the heart in the same spot.
        const float screenCentreY = isTallScreen() ? kPanelCentreY + 44 : kPanelCentreY;
        heartAnimation_->layer()->setPosition(
            CGPoint(panelSize.width / 2 - kPanelCentreX, panelSize.height / 2 - screenCentreY));
        bg->addChild(heartAnimation_->layer(), 10);
    }
    if (!heart_) {
        // Without the animation's heart the count and the badge still need a place.
        heart_ = CheatSprite::spriteWithFile(kHeartImage);
        bg->addChild(place(heart_, CGPoint(kHeartX, kHeartY)), 10);
    }
    const CGSize heartSize = heart_->contentSize();

    // The badge and the count are children of the heart, so they move and scale with its
    // animation. Their places are fractions of its size: on a heart 100 by 100 the badge sits at
    // (47, 60) and the count at (45, 50).
    vip_ = CheatSprite::spriteWithFile("VIP.png");
    vip_->setPosition(CGPoint(kLifeBadgeAtX * heartSize.width, kLifeBadgeAtY * heartSize.height));
    vip_->setVisible(GameDataManager::singleton()->isLifeUnlimited());
    heart_->addChild(vip_);

    labelValue_ = CCLabelBMFont::labelWithString("", kFont);
    labelValue_->setPosition(CGPoint(kLifeCountAtX * heartSize.width, kLifeCountAtY * heartSize.height));
    labelValue_->setScale(kCountScale);
    heart_->addChild(labelValue_);

    labelTime_ = CCLabelBMFont::labelWithString("", kFont);
    // The frame's position is already a panel point and both nodes share the parent `bg`, so it is
    // taken over without `panelPoint`.
    labelTime_->setPosition(timeFrame->position());
    labelTime_->setScale(kLifeCountdownScale);
    bg->addChild(labelTime_);

    bg->addChild(place(CheatSprite::spriteWithFile("jb-levelsel.png"), kGoldFramePoint));
    labelGold_ = CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(totalGold()), kFont);
    // Anchored at the left edge, so the number grows to the right and its start stays put when the
    // digits change.
    labelGold_->setAnchorPoint(CGPoint(0, 0.5f));
    bg->addChild(place(labelGold_, kGoldLabelPoint));

    // The buy buttons.
    menu_ = BubbleMenu::node();
    // With the menu at the panel's origin, the positions of its items are panel points too.
    menu_->setPosition(CGPointZero);
    buyOne_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile("x99.png"), nullptr,
                                                                   [this](NSObject*) { buyOneLife(); });
    buyFive_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("6.png"), nullptr, [this](NSObject*) { buyInStore(kFiveLivesProduct); });
    buyUnlimited_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("12.png"), nullptr, [this](NSObject*) { buyInStore(kUnlimitedProduct); });
    menu_->addChild(place(buyOne_, kBuyOnePoint));
    menu_->addChild(place(buyFive_, kBuyFivePoint));
    menu_->addChild(place(buyUnlimited_, kBuyUnlimitedPoint));
    bg->addChild(menu_);
    menu2_ = BubbleMenu::node();
    menu2_->setPosition(CGPointZero);
    menu2_->setVisible(false);
    bg->addChild(menu2_);

    // The ask-friends buttons are made ready but offered nowhere.
    askFriend0_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CCSprite::node(), nullptr, [](NSObject*) {
        SoundManager::singleton()->menuClick();
        ShareWeixin::sendWexinGift(0);
    });
    askFriend1_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CCSprite::node(), nullptr, [](NSObject*) {
        SoundManager::singleton()->menuClick();
        ShareWeixin::sendWexinGift(1);
    });

    // The close button and the reminder switch share a plain menu.
    close_ = CCMenuItemSprite::itemWithNormalSprite(CheatSprite::spriteWithFile("tilizhi_x.png"), nullptr,
                                                    [this](NSObject*) { closeLayer(); });
    place(close_, kClosePoint);
    CCMenuItemSprite* on = pictureItem("ON.png");
    CCMenuItemSprite* off = pictureItem("off.png");
    const bool push = MorvantSettingEngine::sharedEngine()->getisFullPush();
    // The switch starts on its first item, so the picture of the current setting goes first. With
    // the reminder on the order is on, off, and the first tap shows off.
    pushToggle_ = CCMenuItemToggle::itemWithItems(CCMenuItemToggle::arrayOfItems({push ? on : off, push ? off : on}),
                                                  [this](NSObject*) { flipPush(); });
    place(pushToggle_, kPushPoint);
    CCMenu* plain = CCMenu::menuWithItems({close_, pushToggle_});
    plain->setPosition(CGPointZero);
    bg->addChild(plain);

    helpSprite_ = CheatSprite::spriteWithFile("jieshuyouxi.png");
    helpSprite_->setVisible(false);
    bg->addChild(place(helpSprite_, kNotePoint));
    // Buy buttons or the note: the refresh that follows the build decides (initWithIsRunUpdate).

    if (entry_) {
        addChild(entry_->layer());
        // The entry's nodes must stay after it has played: they carry the panel, and `closeLayer`
        // hands them to the exit animation.
        entry_->playWithAutoRemove(false);
    }
    if (heartAnimation_) heartAnimation_->playWithAutoRemove(false);
}

void LifeLayer::showFullLives(bool full) {
    if (menu_) menu_->setVisible(!full);
    if (menu2_) menu2_->setVisible(full);
    if (helpSprite_) helpSprite_->setVisible(full);
}

// Without life data it leaves everything as it stands. `comput` comes first so that the values
// read below are up to date.
void LifeLayer::update(float) {
    LifeInfo* l = lifeInfo();
    if (!l) return;
    l->comput();
    // Unlimited lives count as full whatever the value. Were the ceiling 5, a value of 4 would
    // keep the buy buttons (4 > 4 fails) and 5 would bring the note.
    showFullLives(l->value() > LifeInfo::kRefillCeiling - 1 || l->isUnlimited());
    vip_->setVisible(l->isUnlimited());
    labelValue_->setString(l->valueString());
    labelTime_->setString(l->timeString());
}

// Runs after the price has been taken, so the old total is rebuilt by adding it back: with 400
// left and a price of 100 the label counts from 500 to 400. Stopping the running actions first
// keeps two quick purchases from writing to the label at once.
void LifeLayer::changeLabelGold() {
    const int32_t gold = totalGold();
    labelGold_->stopAllActions();
    labelGold_->runAction(LabelCountingAction::actionWithDuration(kGoldCountSeconds, gold + GameDataManager::kOneLifePrice,
                                                                  gold, false));
}

// The effect removes itself when finished, so repeated purchases don't pile up nodes. Its order of
// 100 puts it above the heart at 10. If the effect can't be loaded, the sound still plays.
void LifeLayer::playParticle(NSObject*) {
    if (CCParticleSystem* fx = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(kPurchaseEffect)) {
        fx->setAutoRemoveOnFinish(true);
        fx->setPosition(panelPoint(kHeartX, kHeartY));
        bg->addChild(fx, 100);
    }
    SoundManager::singleton()->effect(kPurchaseSound);
}

void LifeLayer::buyOneLife() {
    SoundManager::singleton()->menuClick();
    // The gold label counts down only when the purchase went through; a refused one leaves it
    // unchanged.
    if (GameDataManager::singleton()->addOneLife()) changeLabelGold();
}

// Shared by both store buttons, which differ only in the product. It touches no label; a changed
// life count shows with the next `update`.
void LifeLayer::buyInStore(const char* productId) {
    SoundManager::singleton()->menuClick();
    zozedIAPSales::saleForApplication(productId);
}

// Only the stored setting is changed here, since the switch has already moved to its other picture
// by itself.
void LifeLayer::flipPush() {
    SoundManager::singleton()->menuClick();
    MorvantSettingEngine::sharedEngine()->setIsFullPushReverse();
}

void LifeLayer::closeLayer() {
    SoundManager::singleton()->menuClick();
    // Without an entry animation there are no nodes to replay the exit on, so the pop-up leaves at
    // once.
    if (!entry_) {
        removeFromParentAndCleanup(true);
        return;
    }
    // The exit replays on the entry's nodes with the pop-up as its layer: the pop-up leaves when it ends.
    Ref<AeAnimation> exit = AeAnimation::animationWithJsonFile(aeAnimationPath(kExitFile));
    exit->playWithAutoRemoveWithSprites(true, this, entry_->spritesDictionary());
}
