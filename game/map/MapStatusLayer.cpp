/*
 * Builds the bar with lives, gold and stars and keeps it in step with the save. initInterFace
 * hangs two buttons and their labels into an animated layout; update() then runs on a timer, lets
 * LifeInfo recompute and copies the results to the labels and to the lives pop-up if one is open.
 * The gold label shows the saved total less goldHeldBack_, so gold can be saved at once and still
 * appear to arrive later. The buttons open the pop-up and the shop as children of this layer.
 */
#include "map/MapStatusLayer.h"

#include <algorithm>
#include <cstdio>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menu/LifeLayer.h"
#include "menus/CCMenu.h"
#include "meta/IapLayer.h"
#include "meta/RequestLayer.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"

namespace {

// Places on the lives button, as fractions of its picture's size.
constexpr float kLivesAtX = 0.15f, kLivesAtY = 0.5f;
constexpr float kStatusBadgeAtX = 0.18f, kStatusBadgeAtY = 0.6f, kStatusBadgeScale = 0.5f;
constexpr float kTimeAtX = 0.6f, kTimeAtY = 0.5f;
constexpr float kLivesTextScale = 0.7f;
// Read by both prefetchPictures and initInterFace, so the sheets decoded ahead are the ones the
// bar loads.
constexpr const char* kSheets[] = {"spack1", "hpack1"};

GameSaveInfos* statusSaveInfo() { return GameDataManager::singleton()->saveInfo(); }

// Nil when there is no prop record: the labels then start at 0 lives and update() does nothing.
LifeInfo* statusLifeInfo() {
    PropInfo* p = GameDataManager::getProInfo();
    return p ? p->lifeInfo() : nullptr;
}

std::string statusDecimal(int32_t n) {
    // Room enough for the longest value, -2147483648, which takes 11 characters and the closing
    // zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

}  // namespace

MapStatusLayer::~MapStatusLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool MapStatusLayer::init() {
    if (!CCLayer::init()) return false;
    initInterFace();
    // Fills the labels at once; the timer alone would leave the time empty until its first
    // interval had passed.
    update(0);
    schedule(schedule_selector(MapStatusLayer::update), kUpdateInterval);
    requestLayer_ = RequestLayer::node();
    if (requestLayer_) addChild(requestLayer_);
    return true;
}

void MapStatusLayer::prefetchPictures(std::vector<std::string>* keys) {
    const std::string imageAr = resourceArchivePath("image.ar");
    for (const char* sheet : kSheets)
        prefetchArchiveSheet(hdFileName(std::string(sheet) + ".plist"), hdFileName(std::string(sheet) + ".png"),
                             imageAr, keys);
}

void MapStatusLayer::initInterFace() {
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    const std::string imageAr = resourceArchivePath("image.ar");
    for (const char* sheet : kSheets)
        addArchiveFrameName(frames, hdFileName(std::string(sheet) + ".plist"), hdFileName(std::string(sheet) + ".png"),
                            imageAr);

    // A missing or broken layout gives a player without layers: the buttons and labels are still made (at
    // the layer's origin), so the refresh and the buttons keep working.
    animation_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kLayoutFile));
    // Without a player object the buttons and labels all stay nil, which is why update(),
    // reSetGoldLabel() and restingBottom() test before they use them.
    if (!animation_) return;
    CCLayer* layout = animation_->layer();
    layout->setPosition(CGPoint(0, isTallScreen() ? kTallLift : 0));
    addChild(layout);

    lifeItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kLivesImage), nullptr,
                                                                     [this](NSObject*) { openLifeLayerFromButton(); });
    lifeItem_->setHolderName(kLivesHolder);
    animation_->replaceSpriteWithFileName(lifeItem_, kLivesHolder);

    goldItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kGoldImage), nullptr,
                                                                     [this](NSObject*) { openGoldShop(); });
    goldItem_->setHolderName(kGoldHolder);
    animation_->replaceSpriteWithFileName(goldItem_, kGoldHolder);

    GameSaveInfos* save = statusSaveInfo();
    const CGSize gold = goldItem_->contentSize();
    labelGold_ = CCLabelBMFont::labelWithString(statusDecimal(save ? save->totalGoldCount() : 0), kGoldFont);
    if (labelGold_) {
        // Children are placed in the button's own space, so half its content size is the middle of
        // the picture.
        labelGold_->setPosition(CGPoint(gold.width / 2, gold.height / 2));
        goldItem_->addChild(labelGold_);
    }

    CCMenu* menu = CCMenu::menuWithItems({lifeItem_, goldItem_});
    // A CCMenu starts out in the middle of the window. At zero its space coincides with the
    // layout's, so positions given in layout coordinates hold for the two items.
    menu->setPosition(CGPointZero);
    layout->addChild(menu);

    const CGSize lives = lifeItem_->contentSize();
    LifeInfo* l = statusLifeInfo();
    labelLife_ = CCLabelBMFont::labelWithString(statusDecimal(l ? l->value() : 0), kLivesFont);
    if (labelLife_) {
        labelLife_->setScale(kLivesTextScale);
        labelLife_->setPosition(CGPoint(kLivesAtX * lives.width, kLivesAtY * lives.height));
        lifeItem_->addChild(labelLife_);
    }
    spriteVip_ = CheatSprite::spriteWithFile(kVipImage);
    spriteVip_->setScale(kStatusBadgeScale);
    spriteVip_->setPosition(CGPoint(kStatusBadgeAtX * lives.width, kStatusBadgeAtY * lives.height));
    // Without life data the badge starts hidden.
    spriteVip_->setVisible(l && l->isUnlimited());
    // Drawn at z 1, above the lives number added before it at the default order.
    lifeItem_->addChild(spriteVip_, 1);
    labelTime_ = CCLabelBMFont::labelWithString("", kLivesFont);
    if (labelTime_) {
        labelTime_->setScale(kLivesTextScale);
        labelTime_->setPosition(CGPoint(kTimeAtX * lives.width, kTimeAtY * lives.height));
        lifeItem_->addChild(labelTime_);
    }

    // The timed refresh leaves this label alone, so it keeps the total read here.
    labelStars_ = CCLabelBMFont::labelWithString(statusDecimal(save ? save->getTotalStars() : 0), kGoldFont);
    if (labelStars_) animation_->replaceSpriteWithFileName(labelStars_, kStarsHolder);

    animation_->playWithAutoRemove(false);
}

// Finds the lowest edge of the bar in window coordinates from the last position key of each layer,
// not from where the nodes stand now, so the answer is right even while the layout is still moving
// in. With no layout or no fitting node it is the window's height, which means that the bar takes
// up no room.
float MapStatusLayer::restingBottom() const {
    float bottom = CCDirector::sharedDirector()->winSize().height;
    if (!animation_) return bottom;
    CCLayer* layout = animation_->layer();
    for (const Ref<AeAnimationTimeLine>& t : animation_->listTimeLines()) {
        auto* node = dynamic_cast<CCNode*>(animation_->spritesDictionary()->objectForKey(aeIndexKey(t->index())));
        // Positions are converted through the layout below, so only layers placed directly in it
        // count; those with a parent, without position keys or without a node are passed over.
        if (!node || t->parent() != 0 || t->listPosition().empty()) continue;
        const CGPoint rest = t->listPosition().back().startPos();
        // The distance from the anchor down to the node's lower edge: a node 60 high with anchor
        // 0.5 and scale 1, resting at y 440, reaches down to 410.
        const float below = node->anchorPoint().y * node->contentSize().height * node->scaleY();
        bottom = std::min(bottom, layout->convertToWorldSpace(CGPointMake(rest.x, rest.y - below)).y);
    }
    return bottom;
}

void MapStatusLayer::update(float) {
    LifeInfo* l = statusLifeInfo();
    if (!l) return;
    // Comes before the strings are read, so that they show the present state and not that of the
    // last tick.
    l->comput();
    const std::string& time = l->timeString();
    const std::string& value = l->valueString();
    if (spriteVip_) spriteVip_->setVisible(l->isUnlimited());
    if (labelLife_) labelLife_->setString(value);
    if (labelTime_) labelTime_->setString(time);
    reSetGoldLabel();
    // The pop-up is looked up on each tick and given the same strings as the bar, so the two
    // countdowns agree.
    if (LifeLayer* popUp = openLifeLayer()) {
        if (popUp->labelValue()) popUp->labelValue()->setString(value);
        if (popUp->labelTime()) popUp->labelTime()->setString(time);
        if (popUp->vip()) popUp->vip()->setVisible(spriteVip_ && spriteVip_->visible());
        // For whole lives this means at least kRefillCeiling; unlimited lives count as full
        // whatever the number.
        popUp->showFullLives(l->value() > LifeInfo::kRefillCeiling - 1 || l->isUnlimited());
    }
}

// With 1250 saved and 250 held back the label reads 1000. The subtraction is done in 64 bits so
// that it cannot overflow, and a held-back amount above the total shows 0 rather than a negative
// number.
void MapStatusLayer::reSetGoldLabel() {
    GameSaveInfos* save = statusSaveInfo();
    if (labelGold_ && save)
        labelGold_->setString(statusDecimal(static_cast<int32_t>(
            std::max<int64_t>(0, static_cast<int64_t>(save->totalGoldCount()) - goldHeldBack_))));
}

// Adds to the saved total and does not write the label itself; reSetGoldLabel() shows the sum when
// it next runs.
void MapStatusLayer::setLabelGoldAdd(int32_t gold) {
    // The gold's owner saturates at its top and saves.
    GameDataManager::singleton()->addGold(gold);
}

std::string MapStatusLayer::changeStringIfGreaterThan10(int32_t n) { return LifeInfo::changeStringIfGreaterThan10(n); }

// Found by tag instead of through a stored pointer, so a pop-up that has been removed simply gives
// nil.
LifeLayer* MapStatusLayer::openLifeLayer() const {
    return dynamic_cast<LifeLayer*>(getChildByTag(LifeLayer::kOpenedTag));
}

void MapStatusLayer::openLifeLayerFromButton() {
    // The tag is what lets update() find the pop-up and refresh it.
    if (LifeLayer* popUp = LifeLayer::layerWithIsRunUpdate(false)) addChild(popUp, kLifeLayerZ, LifeLayer::kOpenedTag);
}

void MapStatusLayer::openGoldShop() {
    if (IapLayer* shop = IapLayer::layerWithBackTo(IapLayer::kBackToMapStatus)) addChild(shop);
}
