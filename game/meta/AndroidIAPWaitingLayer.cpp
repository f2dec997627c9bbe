/*
 * Builds the waiting veil from a spinner, a tip text and a close button, all owned as children of
 * the layer. It knows nothing of the payment itself: whoever shows it sets the mark, and closing
 * only removes the layer.
 */
#include "meta/AndroidIAPWaitingLayer.h"

#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/CheatSprite.h"
#include "app/Localized.h"
#include "director/CCDirector.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "sprites/CCSprite.h"

bool AndroidIAPWaitingLayer::init() {
    if (!TopLayer::init()) return false;
    const CGSize w = CCDirector::sharedDirector()->winSize();

    _spinner = CheatSprite::spriteWithFile(kSpinnerPicture);
    _spinner->setPosition(CGPointMake(w.width / 2, w.height / 2));
    // One full turn a second, repeated until the layer goes.
    _spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(1.0f, 360.0f)));
    addChild(_spinner);

    CCLabelTTF* tip = CCLabelTTF::labelWithString(Localized::text(kTipKey), CGSizeMake(233, 330),
                                                  kCCTextAlignmentLeft, "TrebuchetMS-Bold", 12);
    tip->setPosition(CGPointMake(w.width / 2, 0));
    addChild(tip);

    CCSprite* cross = CheatSprite::spriteWithFile(kClosePicture);
    _close = CCMenuItemSprite::itemWithNormalSprite(cross, nullptr, nullptr,
                                                    [this](NSObject*) { closePressed(); });
    const CGSize c = _close->contentSize();
    // Half the button's size in from the corner keeps it wholly on screen: a 30 by 30 button on
    // 320 by 480 sits at (305, 465).
    _close->setPosition(CGPointMake(w.width - c.width / 2, w.height - c.height / 2));
    CCMenu* menu = CCMenu::menuWithItems({_close});
    menu->setPosition(CGPointZero);
    addChild(menu);
    return true;
}

void AndroidIAPWaitingLayer::setSandboxMark(bool shown) {
    // The child's tag is the only record of the mark, so no flag can disagree with the screen.
    CCNode* mark = getChildByTag(kSandboxMarkTag);
    if (!shown) {
        if (mark) mark->removeFromParentAndCleanup(true);
        return;
    }
    // A repeated call with true must not stack a second label.
    if (mark) return;
    const CGSize w = CCDirector::sharedDirector()->winSize();
    // Text the game writes over its own veil (not a picture): plain words for whoever watches a demonstration.
    CCLabelTTF* label = CCLabelTTF::labelWithString("sandbox", "TrebuchetMS-Bold", 16);
    label->setColor(ccc3(255, 210, 64));
    label->setPosition(CGPointMake(w.width / 2, w.height / 2 - 48));
    addChild(label, 1, kSandboxMarkTag);
}

bool AndroidIAPWaitingLayer::hasSandboxMark() const { return getChildByTag(kSandboxMarkTag) != nullptr; }

// This may free the layer, so nothing may use its members afterwards.
void AndroidIAPWaitingLayer::closePressed() { removeFromParentAndCleanup(true); }
