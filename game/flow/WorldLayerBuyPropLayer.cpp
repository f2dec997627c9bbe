/*
 * Runs the sale of one prop pack from the panel to the confirmation. Pressing buy only passes the
 * product to the store maker; the result comes back later as a notification, which is matched
 * against this pop-up's product before the confirmation plays. The delivered flag ties the steps
 * together: it stops a second sale and a second confirmation. Closing takes the pop-up down and
 * tells the parent that opened it.
 */
#include "flow/WorldLayerBuyPropLayer.h"

#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "flow/LevelScreens.h"
#include "menus/CCMenu.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

namespace {
constexpr const char* kProducts[] = {"com.quillaby.iphone.quillabyobel8", "com.quillaby.iphone.quillabyobel9",
                                     "com.quillaby.iphone.quillabyobel10"};
constexpr const char* kPanels[] = {"djgm_zdq_ru.json", "djgm_jgq_ru.json", "djgm_cdq_ru.json"};
// Guards the indexes into both tables, which hold three entries each and must stay in the same
// type order.
bool knownType(int32_t type) { return type >= 0 && type < 3; }
}  // namespace

std::string WorldLayerBuyPropLayer::productOfType(int32_t type) { return knownType(type) ? kProducts[type] : ""; }

std::string WorldLayerBuyPropLayer::panelFileOfType(int32_t type) { return knownType(type) ? kPanels[type] : ""; }

bool WorldLayerBuyPropLayer::initWithPropType(int32_t type) {
    // The type is tested first, so a refused one never registers an observer.
    if (!knownType(type) || !TopLayer::init()) return false;
    subae_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kConfirmFile));
    NSNotificationCenter::defaultCenter()->addObserver(
        this, notification_selector(WorldLayerBuyPropLayer::addPropFromNoti), kIapSuccess, nullptr);
    type_ = type;
    ae_ = AeAnimation::animationWithJsonFile(aeAnimationPath(panelFileOfType(type)));
    // Without its panel the pop-up still exists and still hears of deliveries, but has no buttons.
    // That is why addProp tests buyItem_ before using it.
    if (!ae_) return true;

    closeItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kCloseImage), nullptr,
                                                                      [this](NSObject*) { close(); });
    closeItem_->setHolderName(kCloseHolder);
    ae_->replaceSpriteWithFileName(closeItem_, kCloseHolder);
    buyItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kBuyImage), nullptr,
                                                                    [this](NSObject*) { buy(); });
    buyItem_->setHolderName(kBuyHolder);
    ae_->replaceSpriteWithFileName(buyItem_, kBuyHolder);

    CCMenu* menu = CCMenu::menuWithItems({closeItem_, buyItem_});
    menu->setPosition(CGPointZero);
    // The buttons' places are the panel's: a panel file without its panel still shows them, on the pop-up.
    CCNode* panel = ae_->getSpriteWithFilename(kPanelNode);
    (panel ? panel : static_cast<CCNode*>(this))->addChild(menu);
    addChild(ae_->layer());
    ae_->playWithAutoRemove(false);
    return true;
}

// The notification center must not keep an observer that is gone, or the next delivery would call
// into freed memory.
WorldLayerBuyPropLayer::~WorldLayerBuyPropLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void WorldLayerBuyPropLayer::addPropFromNoti(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* id = n ? dynamic_cast<NSString*>(n->object()) : nullptr;
    // Another product's delivery is ignored: a pop-up of type 1 answers only to the second entry
    // of the product table.
    if (id && id->UTF8String() == productOfType(type_)) addProp();
}

void WorldLayerBuyPropLayer::addProp() {
    if (buyItem_) buyItem_->setVisible(false);
    if (delivered_) return;  // a repeated notice plays the confirmation once
    // Set before the confirmation is looked at, so the delivery counts even when that animation
    // could not be loaded.
    delivered_ = true;
    if (!subae_) return;
    addChild(subae_->layer());
    subae_->playWithAutoRemove(false);
}

void WorldLayerBuyPropLayer::buy() {
    // A hidden button takes no touch, but a press already under way must not sell a second pack.
    if (delivered_) return;
    // An empty maker makes the press do nothing.
    if (const auto& sell = levelScreens().buy) sell(productOfType(type_));
}

void WorldLayerBuyPropLayer::close() {
    // Leaving the parent can drop the last reference; this one keeps the object alive until the
    // function ends.
    Ref<WorldLayerBuyPropLayer> keep(this);
    NSNotificationCenter::defaultCenter()->postNotificationName(kClosedNotice, nullptr);
    if (subae_ && subae_->layer()) subae_->layer()->removeFromParentAndCleanup(true);
    // The opener is found through parent(), so it must be told before the removal below. A parent
    // that is not such an opener is passed over.
    if (auto* opener = dynamic_cast<WorldLayerBuyPropLayerParent*>(parent())) opener->didCloseBuyProp();
    removeFromParentAndCleanup(true);
}
