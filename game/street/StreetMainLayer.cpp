/*
 * Builds the hub in init, starts its slide-in and keeps the menu deaf until a delayed block wakes
 * it. A press runs one of three callbacks, which turn away a second press through leaving_, start
 * outAnimation and hand a step to later(). Once the exit has played, that step calls the parent
 * scene, which usually takes this layer off. signStarts_ ties the two ends together: init records
 * where each sign came from and outAnimation sends it back there. Nothing here clears leaving_, so
 * one hub serves one visit.
 */
#include "street/StreetMainLayer.h"

#include "actions/CCAction.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/BubbleMenuItem.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "menu/MenuFrames.h"
#include "menus/CCMenu.h"
#include "meta/SinaMenu.h"
#include "sprites/CCSprite.h"
#include "street/StreetScene.h"

namespace {

// An exact match with 568: a window of another height gets the normal layout.
bool streetTallWindow() { return CCDirector::sharedDirector()->winSize().height == StreetScene::kTallHeight; }

// The sign targets on the 480-point layout: dress-up, VIP, house.
constexpr float kSignX[3] = {248.25f, 236.75f, 222.25f};
// Index 0 is the lowest row number but the highest sign on screen, since y grows upwards. The
// order matches signs_ and kSignDelay.
constexpr float kSignY[3] = {229.5f, 171.5f, 114.25f};

// A sprite of the hub's pictures with a child picture at an offset from its centre.
void addAt(CCSprite* parent, const char* picture, CGPoint offset) {
    CCSprite* child = menuSprite(picture);
    const CGSize s = parent->contentSize();
    child->setPosition(ccp(s.width / 2 + offset.x, s.height / 2 + offset.y));
    parent->addChild(child);
}

// Null when there is no data manager, so callers check before they read the flag.
GameSaveInfos* streetSave() {
    GameDataManager* data = GameDataManager::singleton();
    return data ? data->saveInfo() : nullptr;
}

}  // namespace

// An index outside 0 to 2 gives the zero point instead of reading past the arrays. Sign 0 on a
// tall window stands at 229.5 + 44 = 273.5.
CGPoint StreetMainLayer::signTarget(int sign, bool tall) {
    if (sign < 0 || sign > 2) return CGPointZero;
    return ccp(kSignX[sign], kSignY[sign] + (tall ? kTallRise : 0));
}

// Puts the words and the thing on the board as child sprites, so they move with it as one item.
// Both offsets count from the board's centre, and the tag is what buttonCallBack later switches
// on.
CCMenuItem* StreetMainLayer::makeSign(const char* picture, const char* words, CGPoint wordsAt, const char* thing,
                                      CGPoint thingAt, int32_t tag) {
    CCSprite* normal = menuSprite(picture);
    addAt(normal, words, wordsAt);
    addAt(normal, thing, thingAt);
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        normal, nullptr, [this](NSObject* sender) { buttonCallBack(static_cast<CCMenuItem*>(sender)); });
    if (item) item->setTag(tag);
    return item;
}

bool StreetMainLayer::init() {
    if (!CCLayer::init()) return false;
    const bool tall = streetTallWindow();

    // The title drops in from above, its two lights blinking in turn.
    CCSprite* title = menuSprite("biaoti-sm.png");
    const CGPoint titleAt = titleTarget(tall);
    // Starts two and a half title heights above its target; outAnimation uses the same distance to
    // send it back.
    title->setPosition(ccp(titleAt.x, titleAt.y + 2.5f * title->contentSize().height));
    const CGSize ts = title->contentSize();
    CCSprite* light1 = menuSprite("street_title_light1.png");
    CCSprite* light2 = menuSprite("street_title_light2.png");
    for (CCSprite* light : {light1, light2}) {
        light->setPosition(ccp(ts.width / 2 - 2.5f, ts.height / 2 + 8.25f));
        title->addChild(light);
    }
    // This light starts dark and the other opaque, and both fade in 0.25-second steps, so one is
    // brightest just when the other is gone.
    light1->setOpacity(0);
    light1->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
        CCFadeTo::actionWithDuration(0.25f, 255), CCFadeTo::actionWithDuration(0.25f, 0)))));
    light2->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
        CCFadeTo::actionWithDuration(0.25f, 0), CCFadeTo::actionWithDuration(0.25f, 255)))));
    addAt(title, "street_title_top.png", ccp(6.75f, 27));
    addChild(title, 0, kTagTitle);
    title->doDelayMove2(0, titleAt, kSlideTime, kSlidePeriod);

    // The back and gold-shop buttons stay; the signs slide in from the right.
    back_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(menuSprite("fanhui-sm.png"), nullptr,
                                                                 [this](NSObject*) { backCallBack(); });
    gold_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(menuSprite("goumaijinbi-sm.png"), nullptr,
                                                                 [this](NSObject*) { goldShopCallBack(); });
    signs_[0] = makeSign("dzzb2-sm.png", "dzzb-sm.png", ccp(0.25f, 5), "neiyi-sm.png", ccp(-83.5f, 6.25f), kTagClothes);
    signs_[1] = makeSign("vip2-sm.png", "vip-sm.png", ccp(11.25f, 4.25f), "lihe-sm.png", ccp(-71, 7.75f), kTagVip);
    signs_[2] = makeSign("tgw2-sm.png", "tgw-sm.png", ccp(13.25f, 3.5f), "fz-sm.png", ccp(-58.75f, 7.75f), kTagHouse);
    // The code below and outAnimation use these items without checking them, so a missing one
    // fails init here.
    if (!back_ || !gold_ || !signs_[0] || !signs_[1] || !signs_[2]) return false;
    back_->setPosition(backPosition(tall));
    gold_->setPosition(goldPosition(tall));
    for (int i = 0; i < 3; ++i) {
        const CGPoint target = signTarget(i, tall);
        // One and a half sign widths to the right of the target: a 200-point sign 0 would start at
        // 248.25 + 300 = 548.25. The point is kept because the exit needs it again.
        signStarts_[i] = ccp(target.x + 1.5f * signs_[i]->contentSize().width, target.y);
        signs_[i]->setPosition(signStarts_[i]);
        signs_[i]->doDelayMove2(kSignDelay[i], target, kSlideTime, kSlidePeriod);
    }
    menu_ = CCMenu::menuWithItems({back_, gold_, signs_[0], signs_[1], signs_[2]});
    // With the menu at the origin, the item positions are plain window points.
    menu_->setPosition(CGPointZero);
    addChild(menu_);
    if ((sinaMenu_ = SinaMenu::menuWithPosition(6))) addChild(sinaMenu_);

    // The menu wakes once the signs have come in.
    menu_->setTouchEnabled(false);
    // The last sign waits 0.3 and slides for 0.7 seconds, which makes up the 1.0 of kMenuLockTime.
    // The leaving_ test keeps this block from waking the menu again if outAnimation was called in
    // the meantime.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kMenuLockTime), CCCallBlock::actionWithBlock([this] {
                                      if (!leaving_) menu_->setTouchEnabled(true);
                                  })));

    // The hint at the dress-up sign while the player never went there.
    GameSaveInfos* save = streetSave();
    if (save && save->freshToClothes) {
        hint_ = menuSprite("freshtoclothes.png");
        hint_->setPosition(hintPosition(tall));
        hint_->setOpacity(0);
        addChild(hint_, 1, kTagHint);
        // The two moves cancel out, so the hint sways 4 points to and fro without drifting. The
        // fade-in below runs beside this loop as an action of its own, because a sequence could
        // never get past an endless one.
        hint_->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
            CCSequence::actions(CCMoveBy::actionWithDuration(kHintMoveTime, ccp(kHintMove, 0)),
                                CCMoveBy::actionWithDuration(kHintMoveTime, ccp(-kHintMove, 0))))));
        hint_->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kHintDelay),
                                             CCFadeIn::actionWithDuration(kHintFadeTime)));
    }
    return true;
}

// Null when the layer has no parent or the parent is not a hub host; later() then drops its step.
StreetMainLayerParent* StreetMainLayer::street() const { return dynamic_cast<StreetMainLayerParent*>(parent()); }

// The delay of 0.6 seconds covers the slowest sign's exit, 0.3 of waiting plus 0.3 of moving. The
// parent is looked up when the block fires, not when the button is pressed. `step` is a plain
// function pointer, so the lambdas given to it cannot capture anything. It may remove this layer,
// which is why nothing follows it.
void StreetMainLayer::later(void (*step)(StreetMainLayerParent*)) {
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kSwitchDelay), CCCallBlock::actionWithBlock([this, step] {
                                      if (StreetMainLayerParent* s = street()) step(s);
                                  })));
}

void StreetMainLayer::outAnimation() {
    leaving_ = true;
    menu_->setTouchEnabled(false);
    if (CCNode* t = title()) {
        const CGPoint at = titleTarget(streetTallWindow());
        // A slide-in still under way would pull against the move up. This stops the title's own
        // actions only; the lights are children and go on blinking.
        t->stopAllActions();
        t->runAction(CCMoveTo::actionWithDuration(kOutTime, ccp(at.x, at.y + 2.5f * t->contentSize().height)));
    }
    // The signs leave with the same stagger they came in with, dress-up first.
    for (int i = 0; i < 3; ++i) signs_[i]->doDelayMove(kSignDelay[i], signStarts_[i], kOutTime);
    if (hint_) hint_->runAction(CCFadeOut::actionWithDuration(kHintOutTime));
}

void StreetMainLayer::buttonCallBack(CCMenuItem* item) {
    if (leaving_) return;
    outAnimation();
    SoundManager::singleton()->effect(kSignSound);
    // A null item counts as tag 0, which matches no sign.
    switch (item ? item->tag() : 0) {
        case kTagVip: later([](StreetMainLayerParent* s) { s->toVip(); }); break;
        case kTagClothes:
            later([](StreetMainLayerParent* s) {
                // The hint has done its work: the player found the dress-up shop.
                if (GameSaveInfos* save = streetSave()) save->freshToClothes = false;
                s->toClothes();
            });
            break;
        case kTagHouse: later([](StreetMainLayerParent* s) { s->toHouse(); }); break;
        default: break;
    }
}

void StreetMainLayer::backCallBack() {
    if (leaving_) return;
    SoundManager::singleton()->menuClick2();
    outAnimation();
    later([](StreetMainLayerParent* s) { s->back(); });
}

void StreetMainLayer::goldShopCallBack() {
    if (leaving_) return;
    SoundManager::singleton()->menuClick2();
    outAnimation();
    // The kind tells the scene to take the hub off now; the same kind given to backFromIpaTo
    // brings a new hub.
    later([](StreetMainLayerParent* s) { s->toIpaFrom(StreetScene::kFromHub); });
}
