/*
 * Builds the help screen from a fixed table of pages. The picture sheet is loaded first, then the
 * fixed art and the close button are laid down, and one loop makes each page together with its dot
 * and hands the page to the carousel. When a roll ends, the carousel calls back and the dots are
 * repainted from its current index. The close button leads to the opener once, guarded by a flag.
 */
#include "menu/HelpLayer.h"

#include "KXUtility/KXDevice.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "app/Localized.h"
#include "ui/PopLayerParent.h"
#include "director/CCDirector.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/Selectors.h"

namespace {

using HelpPicture = HelpLayer::PagePicture;
using HelpPage = HelpLayer::PageLayout;

// Built on the first call and kept for the program's life, so returned references stay valid. The
// entries stand in page order, with text keys starting at 3: page 0 uses "help_page3_text".
// addHelpPage checks its index against kPageCount, not the table's size, so the two have to change
// together.
const std::vector<HelpPage>& helpPages() {
    static const std::vector<HelpPage> pages = {
        {"help_page3_text", 257, 179.75f, 179.5f,
         {{"daojushuoming-hlp.png", 78, 343.25f}, {"jiansu-hlp.png", 40, 283.5f}, {"chonglie-hlp.png", 39, 200.5f},
          {"bianshen-hlp.png", 39, 116.5f}}},
        {"help_page4_text", 331, 181.75f, 200,
         {{"baozha-hlp.png", 40, 344}, {"houtui-hlp.png", 40, 281}, {"zanting-hlp.png", 40, 218},
          {"kuaiji--hlp.png", 40, 154}, {"caseqiu--hlp.png", 40, 90}}},
        {"help_page5_text", 331, 181.75f, 200,
         {{"tongseqiu--hlp.png", 40, 345}, {"guangjiao--hlp.png", 40, 281.5f}, {"jifenjiacheng-hlp.png", 40, 196},
          {"shuangseqiu--hlp.png", 40, 132}, {"jinbi-hlp.png", 40, 68}}},
        {"help_page6_text", 331, 181.75f, 200,
         {{"bingdongqiu-hlp.png", 40, 345}, {"xuanzhuan-hlp.png", 40, 281.5f}, {"miwu-hlp.png", 40, 196},
          {"dapaojiansu-hlp.png", 40, 132}, {"siwang-hlp.png", 40, 68}}},
        {"help_page7_text", 331, 181.75f, 200, {{"caiyun-hlp.png", 40, 345}, {"jianfen-hlp.png", 40, 281.5f}}},
    };
    return pages;
}

}  // namespace

const std::vector<HelpLayer::PageLayout>& HelpLayer::pageLayouts() { return helpPages(); }

namespace {

// A sprite of a help frame; a frame the sheet lacks gives an empty sprite rather than nothing.
CCSprite* helpFrame(const char* frame) {
    // The result can be positioned and added without a check, so one absent frame leaves a gap on
    // the page instead of stopping the build.
    if (CCSprite* s = CCSprite::spriteWithSpriteFrameName(frame)) return s;
    return CCSprite::node<CCSprite>();
}

}  // namespace

std::string HelpLayer::playerIdText() {
    const std::optional<std::string> id = KXDevice::uuidForVelmora();
    return std::string(kIdFormat) + (id ? *id : std::string());
}

bool HelpLayer::init() {
    if (!CCLayer::init()) return false;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // Has to come before the first helpFrame call: the frames are looked up by name in this cache,
    // and any asked for earlier would come back as empty sprites.
    addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), hdFileName(std::string(kSheet) + ".plist"),
                        hdFileName(std::string(kSheet) + ".png"), resourceArchivePath("image.ar"));

    idLabel_ = CCLabelTTF::labelWithString(playerIdText(), kTextFont, kIdSize);
    if (idLabel_) {
        idLabel_->setAnchorPoint(CGPointZero);
        idLabel_->setPosition(CGPointMake(kIdX, kIdY));
        // The z of 100 keeps the identifier above the background, which is added after it at the
        // default depth.
        addChild(idLabel_, 100);
    }

    CCSprite* bg = CheatSprite::spriteWithFile("loadingbj.jpg");
    bg->setPosition(CGPointMake(win.width / 2, win.height / 2));
    addChild(bg);
    if (isTallScreen()) {
        CCSprite* low = CheatSprite::spriteWithFile("add-loading-0.png");
        // The two border pictures are pinned to opposite corners of the window, this one by its
        // lower left and the next by its upper right, so they need no measured positions.
        low->setAnchorPoint(CGPointZero);
        low->setPosition(CGPointZero);
        addChild(low);
        CCSprite* high = CheatSprite::spriteWithFile("add-loading-1.png");
        high->setAnchorPoint(CGPointMake(1, 1));
        high->setPosition(CGPointMake(win.width, win.height));
        addChild(high);
    }

    close_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(helpFrame("fanhui-hlp.png"), nullptr, this,
                                                                  menu_selector(HelpLayer::cbComfirm));
    close_->setPosition(CGPointMake(289.5f, Y(33.5f)));
    CCMenu* menu = CCMenu::menuWithItems({close_});
    // With the menu at the origin, the button's position can be given in the layer's own
    // coordinates.
    menu->setPosition(CGPointZero);
    addChild(menu);

    CCSprite* title = helpFrame("biaoti-hlp.png");
    title->setPosition(CGPointMake(159.25f, Y(395.25f)));
    addChild(title);

    pages_ = KXCUIExhibitionLayer::layerWithMargin(win.width, 1.0f);
    // Without a carousel there is nothing to page through, so the whole layer fails to initialise.
    if (!pages_) return false;
    pages_->setPosition(CGPointZero);
    pages_->setDelegate(this);
    addChild(pages_);

    dots_.reserve(kPageCount);
    // Dot i and page i are made in the same pass, and didEndRollPage relies on their equal
    // indices. The dots are children of this layer rather than of the pages, so they stay still
    // while the pages roll.
    for (int i = 0; i < kPageCount; ++i) {
        CCSprite* dot = helpFrame(kDotOff);
        // On a window 320 wide the five dots run from x 136.35 to 183.65, with the middle one
        // exactly at 160.
        const CGPoint at = dotPosition(i, win.width);
        dot->setPosition(CGPointMake(at.x, Y(at.y)));
        addChild(dot);
        dots_.emplace_back(dot);
        CCLayerColor* page = CCLayerColor::node();
        addHelpPage(i, page);
        pages_->addPageNode(page);
    }
    // Called by hand because no roll has ended yet; otherwise all dots would stay plain until the
    // first swipe.
    didEndRollPage(pages_);
    return true;
}

void HelpLayer::addHelpPage(int32_t page, CCNode* node) {
    if (!node || page < 0 || page >= kPageCount) return;
    const HelpPage& p = helpPages()[static_cast<std::size_t>(page)];
    // A label that cannot be made is skipped and the pictures below are still added.
    if (CCLabelTTF* text = CCLabelTTF::labelWithString(Localized::text(p.textKey, ""), kTextFont, kTextSize,
                                                       CGSizeMake(kTextWidth, p.textHeight), kCCTextAlignmentLeft)) {
        text->setColor(ccc3(kTextColour[0], kTextColour[1], kTextColour[2]));
        text->setPosition(CGPointMake(p.textX, Y(p.textY)));
        node->addChild(text);
    }
    for (const HelpPicture& pic : p.pictures) {
        CCSprite* s = helpFrame(pic.frame);
        s->setPosition(CGPointMake(pic.x, Y(pic.y)));
        node->addChild(s);
    }
}

void HelpLayer::didEndRollPage(KXCUIExhibitionLayer* layer) {
    if (!layer) return;
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCSpriteFrame* on = cache->spriteFrameByName(kDotOn);
    CCSpriteFrame* off = cache->spriteFrameByName(kDotOff);
    const uint32_t current = layer->currentPageIndex();
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        // If one of the two frames is missing, the dots that need it keep the picture they have.
        CCSpriteFrame* f = i == current ? on : off;
        if (f) dots_[i]->setDisplayFrame(f);
    }
}

void HelpLayer::cbComfirm(NSObject*) {
    // A second press in the same touch cannot answer twice.
    if (closed_) return;
    // Set before the opener is told, so a call that comes back here while the opener reacts is
    // already refused.
    closed_ = true;
    popLayerConfirm(this, par_, PopUpClick::Second);
}
