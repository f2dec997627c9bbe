/*
 * Builds the question from a box, a title and two buttons, and passes the pressed button on to the
 * opener. initIsBuyGoldLayer first makes sure the sheet is loaded, because the title and the
 * buttons are looked up in the frame cache by name. Each button calls its own callback, and both
 * callbacks leave the sound, the removal and the answer to the shared pop-up helpers.
 */
#include "meta/IsBuyGoldLayer.h"

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "menus/CCMenu.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

namespace {

constexpr const char* kBox = "k1-ho.png";
constexpr const char* kTitle = "jinbibuzu-clo.png";
constexpr const char* kOk = "queding1-clo.png";
constexpr const char* kClose = "x-clo.png";
constexpr const char* kSheet = "spack1";

// The street's sheet holds the question's frames; an opener outside the street may not have loaded it.
void ensureQuestionSheet() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // The OK frame stands for the whole sheet: if it is cached, nothing is loaded.
    if (cache->spriteFrameByName(kOk)) return;
    addArchiveFrameName(cache, hdFileName(std::string(kSheet) + ".plist"), hdFileName(std::string(kSheet) + ".png"),
                        resourceArchivePath("image.ar"));
}

}  // namespace

bool IsBuyGoldLayer::initIsBuyGoldLayer() {
    if (!TopLayer::init()) return false;
    // Must come before the first lookup of a frame by name.
    ensureQuestionSheet();
    // A missing picture is left out, and the question still opens with the rest.
    if (CheatSprite* box = CheatSprite::spriteWithFile(kBox)) {
        box->setPosition(ccp(QuestionBoxLayout::kBoxX, QuestionBoxLayout::kBoxY));
        addChild(box);
    }
    if (CCSprite* title = CCSprite::spriteWithSpriteFrameName(kTitle)) {
        title->setPosition(ccp(kTitleX, kTitleY));
        addChild(title);
    }
    // Y picks one of two heights by the window, 262.5 or 264.5 on a tall one.
    const float y = Y(QuestionBoxLayout::kButtonY, QuestionBoxLayout::kButtonYTall);
    ok_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CCSprite::spriteWithSpriteFrameName(kOk), nullptr,
                                                               [this](NSObject*) { cbComfirm(); });
    close_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CCSprite::spriteWithSpriteFrameName(kClose), nullptr,
                                                                  [this](NSObject*) { cbCancel(); });
    CCMenu* menu = CCMenu::menuWithArray(nullptr);
    if (ok_) {
        ok_->setPosition(ccp(QuestionBoxLayout::kOkX, y));
        menu->addChild(ok_);
    }
    if (close_) {
        close_->setPosition(ccp(QuestionBoxLayout::kCloseX, y));
        menu->addChild(close_);
    }
    // With the menu at the origin, the button positions are points of the layer.
    menu->setPosition(CGPointZero);
    addChild(menu);
    return true;
}

// The helper takes the pop-up off its parent, so code added after this call must not count on the
// pop-up still being alive.
void IsBuyGoldLayer::cbComfirm() { popLayerConfirm(this, par_, PopUpClick::Second); }

void IsBuyGoldLayer::cbCancel() { popLayerCancel(this, par_, PopUpClick::Second); }
