/*
 * Builds the shop's layer, animates it in and out, and links its buttons to the sale, the
 * analytics and the opener. initWithBackTo creates the wheel, the container that rolls with it,
 * the shovel with its sign, the cloud, the title and the back button, and lastly starts observing
 * deliveries. A pack button goes through addConfirm to the store front; the delivery comes back
 * later as a notification, which moves only the gold display. close plays the exit once, and after
 * a delay finishClosing hands control back according to backTo_. Entrance and exit share the same
 * places and offsets, so a change to one usually concerns the other.
 */
#include "meta/IapLayer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "KXStatistics/KXStatisticsEngine.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/Layout.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "meta/zozedIAPSales.h"
#include "platform/SystemLog.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "ui/LabelCountingAction.h"

namespace {

// The gold each pack brings, for the display only (the delivery grants the gold itself).
constexpr int32_t kIapPackGold[IapLayer::kPackCount] = {2000, 11358, 273388, 4288};

// A sheet frame, or an empty sprite (and a log line) when the sheet is not loaded: the shop still works.
CCSprite* iapFrameSprite(const char* frame) {
    // The callers position the result and pass it to menu items without a check, so it must not be
    // null.
    if (CCSprite* s = CCSprite::spriteWithSpriteFrameName(frame)) return s;
    platform::systemLogf("IapLayer: the sheet frame \"%s\" is missing", frame);
    return obelCreate<CCSprite>();
}

// An image of "image.ar" by its retina-aware name (zero size when the member is missing).
CCSprite* iapArchiveSprite(const char* name) {
    return spriteWithArchName<CCSprite>(hdFileName(name), resourceArchivePath("image.ar"));
}

// Without a save the shop shows 0 gold.
int32_t playerGold() {
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    return save ? save->totalGoldCount() : 0;
}

// Narrows a 64-bit difference to the range of the counting action; values beyond either end stick
// to that end.
int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Records go under one event name; the key tells an attempt ("Buy_Gold") from a delivery
// ("Buy_Gold_Success").
void recordIapEvent(const char* key, const std::string& productId) {
    KXStatisticsEngine::sharedInstance()->record(IapLayer::kAnalyticsEvent, platform::AnalyticsParameters{{key, productId}});
}

}  // namespace

IapLayer* IapLayer::layerWithBackTo(int32_t backTo) {
    return obelCreate<IapLayer>([&](IapLayer* l) { return l->initWithBackTo(backTo); });
}

// Ends the observation begun in initWithBackTo, so that a later delivery is not sent to a
// destroyed shop.
IapLayer::~IapLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// Types count from 0 but the identifiers from 1: type 3, the promoted pack, gets the prefix
// followed by 4.
std::string IapLayer::productOfType(int32_t type) {
    if (type < 0 || type >= kPackCount) return {};
    return kProductPrefix + std::to_string(type + 1);
}

// The reverse of productOfType: it builds each pack's identifier and compares, so the two cannot
// drift apart.
int32_t IapLayer::goldOfProduct(const std::string& productId) {
    for (int32_t t = 0; t < kPackCount; ++t)
        if (productId == productOfType(t)) return kIapPackGold[t];
    return 0;
}

CGPoint IapLayer::wheelPlace() { return ccp(160.5f, Y(209.25f)); }
CGPoint IapLayer::shovelPlace() { return ccp(163.5f, Y(1.25f)); }
CGPoint IapLayer::cloudPlace() { return ccp(161.25f, Y(341.25f)); }
CGPoint IapLayer::titlePlace() { return ccp(161.0f, Y(349.25f)); }

// The distance follows the picture's height: a shovel 200 points high starts 1.2 * 200 = 240
// points below its place. Before cha_ exists the height counts as 0 and the start is the place
// itself, so cha_ must be created first.
CGPoint IapLayer::shovelStart() const {
    const float h = cha_ ? cha_->contentSize().height : 0.0f;
    return ccp(shovelPlace().x, shovelPlace().y - kShovelDepth * h);
}

// An offset for the whole menu, whose resting position is the origin. It equals the shovel's own
// depth, so the sign and the shovel cover the same distance.
CGPoint IapLayer::promotedStart() const {
    const float h = cha_ ? cha_->contentSize().height : 0.0f;
    return ccp(0, -kShovelDepth * h);
}

bool IapLayer::initWithBackTo(int32_t backTo) {
    if (!TopLayer::init()) return false;
    backTo_ = backTo;

    // The wheel rolls in from the right.
    wheel_ = CheatSprite::spriteWithFile("yuanpan-iap.png");
    const float wheelWidth = wheel_->contentSize().width;
    // Starts 1.5 wheel widths to the right of its place; close sends it equally far to the left.
    wheel_->setPosition(ccp(wheelPlace().x + kRollWidths * wheelWidth, wheelPlace().y));
    addChild(wheel_);
    wheel_->doOut(wheelPlace(), kRollTime);

    // The container gets the same width, so that it covers the wheel's distance in the same time.
    buildContainer(wheelWidth);

    // The shovel springs up with the promoted sign on it and, by a second action that must not stop the
    // first, goes back down while the sign stays.
    cha_ = iapArchiveSprite("chanzi.png");
    cha_->setPosition(shovelStart());
    addChild(cha_);
    cha_->doDelayMove2(kSpringDelay, shovelPlace(), kSpringTime, kSpringPeriod);
    // The way back begins at 1.2 s, while the spring (0.6 + 0.8 = 1.4 s) is still running, and
    // ends at 1.6 s, so the shovel comes to rest at its start.
    cha_->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(kShovelBackDelay),
                                          CCMoveTo::actionWithDuration(kShovelBackTime, shovelStart())));

    iapMenu2_ = BubbleMenu::node();
    // The menu moves as a whole, so the button inside keeps its final window position. This needs
    // cha_, whose height sets the offset.
    iapMenu2_->setPosition(promotedStart());
    CCSprite* sign = iapArchiveSprite("cuxiao.png");
    BubbleMenuItem* promoted = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(sign, nullptr, [this](NSObject*) {
        SoundManager::singleton()->menuClick();
        setMenusTouchEnabled(false);
        addConfirm(3);
    });
    promoted->setPosition(ccp(163.0f, Y(93.75f)));
    iapMenu2_->addChild(promoted);
    packButtons_[3] = promoted;
    addChild(iapMenu2_);
    iapMenu2_->doDelayMove2(kSpringDelay, CGPointZero, kSpringTime, kSpringPeriod);

    // The cloud and the title drop in from above.
    cloud_ = CheatSprite::spriteWithFile("yuncai-vip.png");
    cloud_->setScaleX(0.53f);
    cloud_->setScaleY(0.56f);
    // The content size ignores the scale, so the shown height is worked out here: a picture 100
    // points high counts as 56 and starts 2.5 * 56 = 140 points above its place. The title uses
    // the same offset and falls beside the cloud.
    const float cloudHeight = cloud_->contentSize().height * cloud_->scaleY();
    cloud_->setPosition(ccp(cloudPlace().x, cloudPlace().y + kCloudHeights * cloudHeight));
    addChild(cloud_);
    cloud_->doDelayMove2(kSpringDelay, cloudPlace(), kSpringTime, kSpringPeriod);
    title_ = iapFrameSprite("goumaijinbi-iap.png");
    title_->setPosition(ccp(titlePlace().x, titlePlace().y + kCloudHeights * cloudHeight));
    addChild(title_);
    title_->doDelayMove2(kSpringDelay, titlePlace(), kSpringTime, kSpringPeriod);

    // The back button sits in a menu of its own that takes no part in the entrance, so it is in
    // place from the start.
    backButton_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(iapFrameSprite("fanhui-clo.png"), nullptr,
                                                                       [this](NSObject*) { close(); });
    backButton_->setPosition(ccp(289.5f, Y(33.5f)));
    menu_ = CCMenu::menuWithItems({backButton_});
    menu_->setPosition(CGPointZero);
    addChild(menu_);

    // Registered last, when the gold display has been built. The null object accepts a
    // notification whatever its object, which is needed because the object carries the product
    // identifier.
    NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(IapLayer::buyGoldSuccess),
                                                        kDeliveredNotification, nullptr);
    return true;
}

void IapLayer::buildContainer(float wheelWidth) {
    container_ = CCLayer::node();
    // The container turns about the wheel's centre, so what it carries rolls with the wheel.
    const CGSize size = container_->contentSize();
    // The anchor is a fraction of the size, so a layer 320 points wide gets 160.5 / 320, about
    // 0.50. The check avoids a division by zero.
    if (size.width > 0 && size.height > 0)
        container_->setAnchorPoint(ccp(wheelPlace().x / size.width, wheelPlace().y / size.height));
    container_->setPosition(ccp(kRollWidths * wheelWidth, 0));
    // Begins turned by about 171.9 degrees, which the entrance takes back to 0. Rolling 1.5 widths
    // on a radius of half a width is 3 radians, so the turn matches the distance.
    container_->setRotation(kRollDegrees);
    addChild(container_);

    CCSprite* goldIcon = iapFrameSprite("jinbi-clo.png");
    goldIcon->setPosition(ccp(160.5f, Y(287.25f)));
    container_->addChild(goldIcon);
    totalGold_ = CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(playerGold()), "clothesTotalGold.fnt");
    if (totalGold_) {
        // Anchored at its left edge, so the number grows to the right when counting adds digits.
        totalGold_->setAnchorPoint(ccp(0, 0.5f));
        totalGold_->setPosition(ccp(130.08f, Y(286.165f)));
        container_->addChild(totalGold_);
    } else {
        platform::systemLogf("IapLayer: the font \"clothesTotalGold.fnt\" cannot be read: no gold display");
    }

    iapMenu_ = BubbleMenu::node();
    // Only the three rows are built here; entry 3 of packButtons_ is filled by initWithBackTo. Row
    // 2 lies 2 * 43.1375 = 86.275 points below row 0.
    for (int32_t i = 0; i < 3; ++i) {
        const float dy = kRowStep * static_cast<float>(i);
        CCSprite* coin = iapFrameSprite("jinbi2-iap.png");
        coin->setPosition(ccp(126.5f, Y(242.5f) - dy));
        container_->addChild(coin);
        if (CCLabelBMFont* gold = CCLabelBMFont::labelWithString(std::to_string(kIapPackGold[i]), "winsmall.fnt")) {
            gold->setScale(0.8f);
            gold->setAnchorPoint(ccp(0, 0.5f));
            gold->setPosition(ccp(104.775f, Y(241.64f) - dy));
            container_->addChild(gold);
        }
        char frame[32];
        std::snprintf(frame, sizeof frame, "fen%d-iap.png", static_cast<int>(i));
        // The row number is captured by value, because the button is pressed long after the loop
        // has ended.
        BubbleMenuItem* buy = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(iapFrameSprite(frame), nullptr,
                                                                                   [this, i](NSObject*) {
                                                                                       SoundManager::singleton()->menuClick();
                                                                                       setMenusTouchEnabled(false);
                                                                                       addConfirm(i);
                                                                                   });
        buy->setPosition(ccp(225.0f, Y(241.75f) - dy));
        iapMenu_->addChild(buy);
        packButtons_[i] = buy;
    }
    container_->addChild(iapMenu_);

    CCSprite* badge8 = iapFrameSprite("8-iap.png");
    badge8->setPosition(ccp(57.5f, Y(159.0f)));
    container_->addChild(badge8);
    CCSprite* badge88 = iapFrameSprite("88-iap.png");
    badge88->setPosition(ccp(57.5f, Y(204.0f)));
    container_->addChild(badge88);

    // Move and turn run together for kRollTime, the wheel's own time; otherwise the rows would
    // slide across the wheel.
    container_->runAction(CCSpawn::actionOne(CCMoveTo::actionWithDuration(kRollTime, CGPointZero),
                                             CCRotateBy::actionWithDuration(kRollTime, -kRollDegrees)));
}

void IapLayer::setMenusTouchEnabled(bool enabled) {
    // The checks allow a call while some of the menus have not been built yet.
    if (menu_) menu_->setTouchEnabled(enabled);
    if (iapMenu_) iapMenu_->setTouchEnabled(enabled);
    if (iapMenu2_) iapMenu2_->setTouchEnabled(enabled);
}

void IapLayer::addConfirm(int32_t type) {
    // The buttons switch the menus off before calling here. Switching them on comes before the
    // product check, so a type outside 0-3 cannot leave the shop without touches.
    setMenusTouchEnabled(true);
    const std::string product = productOfType(type);
    if (product.empty()) return;
    // Recorded before the sale starts, so it counts attempts, including purchases that are never
    // completed.
    recordIapEvent("Buy_Gold", product);
    zozedIAPSales::saleForApplication(product);
}

void IapLayer::buyGoldSuccess(NSObject* notification) {
    auto* note = dynamic_cast<NSNotification*>(notification);
    auto* id = note ? dynamic_cast<NSString*>(note->object()) : nullptr;
    // A notification without a string object passes an empty identifier, which matches no pack:
    // the display counts by 0, and the event is still recorded.
    buyGoldSuccessWithIapId(id ? id->UTF8String() : std::string());
}

void IapLayer::buyGoldSuccessWithIapId(const std::string& iapId) {
    // Expects the pack's gold to be in the save already, since the count ends at this total. With
    // 5000 gold after the first pack it runs from 3000 to 5000.
    const int32_t gold = playerGold();
    if (totalGold_) {
        const int32_t from = clampToInt(static_cast<int64_t>(gold) - goldOfProduct(iapId));
        totalGold_->runAction(LabelCountingAction::actionWithDuration(kCountTime, from, gold));
    }
    recordIapEvent("Buy_Gold_Success", iapId);
}

void IapLayer::close() {
    // A second call must not restart the exit or queue another finishClosing, which would answer
    // the opener twice.
    if (closing_) return;
    closing_ = true;
    SoundManager::singleton()->menuClick();
    setMenusTouchEnabled(false);
    if (cha_) {
        // The shovel comes up again to the sign, and after kCloseShovelBackDelay both sink by the
        // same distance in the same time.
        cha_->doDelayMove2(0, shovelPlace(), kSpringTime, kSpringPeriod);
        cha_->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(kCloseShovelBackDelay),
                                              CCMoveTo::actionWithDuration(kOutTime, shovelStart())));
    }
    if (iapMenu2_) iapMenu2_->doDelayMove(kCloseShovelBackDelay, promotedStart(), kOutTime);
    const float cloudHeight = cloud_ ? cloud_->contentSize().height * cloud_->scaleY() : 0.0f;
    if (cloud_) cloud_->doOut(ccp(cloudPlace().x, cloudPlace().y + kCloudHeights * cloudHeight), kOutTime);
    if (title_) title_->doOut(ccp(titlePlace().x, titlePlace().y + kCloudHeights * cloudHeight), kOutTime);
    const float wheelWidth = wheel_ ? wheel_->contentSize().width : 0.0f;
    if (wheel_) wheel_->doOut(ccp(wheelPlace().x - kRollWidths * wheelWidth, wheelPlace().y), kRollTime);
    if (container_) {
        // A close during the entrance would otherwise leave two moves pulling the container to
        // different targets.
        container_->stopAllActions();
        // Goes on to the left with a further turn in the same direction, so the wheel seems to
        // roll on through the screen.
        container_->runAction(CCSpawn::actionOne(CCMoveTo::actionWithDuration(kRollTime, ccp(-kRollWidths * wheelWidth, 0)),
                                                 CCRotateBy::actionWithDuration(kRollTime, -kRollDegrees)));
    }
    // The wait equals kRollTime, so the wheel has finished rolling out when the opener is told.
    // The action runs on the shop itself, so removing the shop with cleanup drops the callback
    // too.
    runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(kCloseDelay),
                                    CCCallBlock::actionWithBlock([this] { finishClosing(); })));
}

void IapLayer::finishClosing() {
    // The opener may remove the shop while it is told: keep it alive to the end of this call.
    retain();
    // Balances the retain when the pool drains, which also covers the early return below.
    autorelease();
    auto* opener = dynamic_cast<IapLayerOpener*>(parent());
    switch (backTo_) {
        case kBackToStreet:
        case kBackToDressUp:
        case kBackToHouse:
            // Removal is left to the opener here, hence the return. Without an opener the case
            // falls through to the shop's own removal.
            if (opener) {
                opener->backFromIpaTo(backTo_);
                return;
            }
            break;
        case kBackToStageStart:
            // Told while the shop is still in the tree; the break then leads to the removal below.
            if (opener) opener->backFromIapLayer();
            break;
        default: break;
    }
    removeFromParentAndCleanup(true);
}
