/*
 * Builds a dark pop-up whose two ways out both go through the delegate: the OK button hands back
 * the stored clothes id, and a touch that reaches the layer cancels. Without a delegate OK does
 * nothing, while a touch still closes the pop-up.
 */
#include "menu/NeedKeyLayer.h"

#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "director/CCDirector.h"
#include "menu/MenuFrames.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"

bool NeedKeyLayer::initWithClothesID(int32_t clothesId) {
    if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, 155))) return false;
    _clothesId = clothesId;
    const float raise = CCDirector::sharedDirector()->winSize().height == MenuScene::kTallHeight ? 88 : 0;
    // The box is optional: if its picture gives no sprite, the title and button still appear.
    if (CheatSprite* box = CheatSprite::spriteWithFile("k2-ho.png")) {
        box->setPosition(CGPoint(161, 263.25f + raise));
        addChild(box);
    }
    CCSprite* title = menuSprite("zi-levelsel.png");
    title->setPosition(CGPoint(166.75f, 270.75f + raise));
    addChild(title);
    _okItem = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(menuSprite("dui-levelsel.png"), nullptr, [this](NSObject*) {
        if (_delegate) _delegate->confirm(_clothesId);
    });
    _okItem->setPosition(CGPoint(254.5f, 204.5f + raise));
    _menu = CCMenu::menuWithItems({_okItem});
    _menu->setPosition(CGPointZero);
    addChild(_menu);
    setTouchEnabled(true);
    return true;
}

void NeedKeyLayer::ccTouchesBegan(NSSet*, UIEvent*) {
    // The delegate's answer or the removal may drop the last other reference, so this one keeps
    // the layer alive to the end.
    Ref<NeedKeyLayer> keep(this);
    if (_delegate) _delegate->cancel();
    removeFromParentAndCleanup(true);
}
