/*
 * Lays a frame, a caption, the star count and a close button over a dark veil, then leaves the
 * closing to the pop-up helper shared with other notices. The opener has to be set with `setPar`
 * before the button is pressed if it is to hear the answer.
 */
#include "menu/NotEnoughStar.h"

#include <string>

#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menu/MenuFrames.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"

bool NotEnoughStar::initWithStar(int32_t stars) {
    if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, 155))) return false;
    // Only a height of exactly 568 lifts the content: the close button then stands at 298.5
    // instead of 254.5.
    const float raise = CCDirector::sharedDirector()->winSize().height == MenuScene::kTallHeight ? 44 : 0;
    if (CheatSprite* frame = CheatSprite::spriteWithFile("kuang_locksur-m.png")) {
        frame->setPosition(CGPoint(158.5f, 228.25f + raise));
        addChild(frame);
    }
    CCSprite* need = menuSprite("xycm.png");
    need->setPosition(CGPoint(153.25f, 236.25f + raise));
    addChild(need);
    _starLabel = CCLabelBMFont::labelWithString(std::to_string(stars), "worldStarNumber.fnt");
    // Without a label the pop-up still opens, just without the number, and `starLabel()` stays
    // null.
    if (_starLabel) {
        _starLabel->setPosition(CGPoint(122, 247 + raise));
        addChild(_starLabel);
    }
    BubbleMenuItem* close = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile("x_locksur-m.png"), nullptr, [this](NSObject* sender) { cbComfirm(sender); });
    close->setPosition(CGPoint(275.25f, 254.5f + raise));
    CCMenu* menu = CCMenu::menuWithItems({close});
    menu->setPosition(CGPointZero);
    addChild(menu);
    return true;
}

void NotEnoughStar::cbComfirm(NSObject*) { popLayerConfirm(this, _par, PopUpClick::Second); }
