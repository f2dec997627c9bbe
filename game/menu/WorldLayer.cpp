/*
 * Builds the world carousel and decides what a tap on a box does. init reads the star total once,
 * then makes one dot and one menu for each page; _dots and _menus share the page index, and the
 * end page comes last at index kWorlds. didEndRollPage keeps dots and touch in step with the
 * carousel. boxAction either opens a world through the parent or shows the star pop-up, turning
 * off touch underneath until confirm turns it on again.
 */
#include "menu/WorldLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenu.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menu/Advertising.h"
#include "menu/MenuFrames.h"
#include "menu/MenuScene.h"
#include "menu/NotEnoughStar.h"
#include "menus/CCMenu.h"
#include "meta/SinaMenu.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "support/CCArray.h"
#include "support/CCFileUtils.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/ccRandom.h"

namespace {

// An exact comparison: a window of another height gets the 480-point layout without the raise.
bool worldTall() { return CCDirector::sharedDirector()->winSize().height == MenuScene::kTallHeight; }
// A y of the 480-point layout on the current window.
float worldY(float y) { return worldTall() ? y + WorldLayer::kTallRaise : y; }

// Puts `child` on a box image so that it lands on page point `t`.
void placeOnBox(CCNode* image, const std::string& picture, CGPoint t, CGPoint boxPosition, bool frame) {
    // A missing box image or child picture just leaves that piece out.
    if (!image) return;
    CCSprite* child = frame ? menuSprite(picture) : CheatSprite::spriteWithFile(picture);
    if (!child) return;
    child->setPosition(WorldLayer::childPositionFor(t, boxPosition, image->contentSize()));
    image->addChild(child);
}

// The whole archive texture of a dot picture as the dot's look.
void showDotTexture(CCSprite* dot, const std::string& picture) {
    CCTexture2D* t =
        addArchiveTextureName(CCTextureCache::sharedTextureCache(), hdFileName(picture), resourceArchivePath("image.ar"));
    if (!t) return;
    dot->setTexture(t);
    // The dot may still carry the rectangle of its frame in the menu sheet; without a new one it
    // would cut the wrong piece out of this texture.
    CGRect rect = CGRectZero;
    rect.size = t->contentSize();
    dot->setTextureRect(rect);
}

}  // namespace

// Defined here, where CCArray is a complete type, since the header only declares it and holds two
// Ref<CCArray> members.
WorldLayer::~WorldLayer() = default;

int32_t WorldLayer::starTotal() {
    // Without a saved state or star record the total is 0, which still opens the first world,
    // whose threshold is 0.
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    const NSDictionary* stars = save ? save->levelStarInfos() : nullptr;
    if (!stars) return 0;
    // Summed wide: a damaged record's counts cannot overflow the sum; the total stops at the int range.
    int64_t total = 0;
    for (int w = 0; w < kWorlds; ++w)
        for (int l = 0; l < kLevelsPerWorld; ++l)
            if (auto* n = dynamic_cast<NSNumber*>(stars->objectForKey(GameSaveInfos::levelStarInfosKey(w, l))))
                total += n->intValue();
    return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

CGPoint WorldLayer::childPositionFor(CGPoint t, CGPoint boxPosition, CGSize imageSize) {
    // A child's position counts from the image's lower left corner, while the box position is the
    // image's centre. For a box at (156.75, 231), a 200 by 200 image and t = (160.25, 185.5), the
    // child goes to (103.5, 54.5). The tall raise is in both points and cancels out.
    return CGPoint(imageSize.width / 2 + t.x - boxPosition.x, imageSize.height / 2 + t.y - boxPosition.y);
}

// The dot of page i: a dot a page, the row centred on the screen, 29 points apart while the row fits in 290
// points (from 145 points left of the middle to 145 right with ten packs), closer for more pages.
float WorldLayer::dotX(CGSize win, int page) {
    // There are kPages - 1 gaps between the dots. With 11 pages on a 320-point width, page 0 lands
    // at 15, page 5 at 160 and page 10 at 305; 21 pages would give a step of 14.5.
    const float step = std::min(29.0f, 290.0f / static_cast<float>(kPages - 1));
    return win.width / 2 + step * (static_cast<float>(page) - static_cast<float>(kPages - 1) / 2);
}

bool WorldLayer::init() {
    if (!CCLayer::init()) return false;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    if (CheatSprite* bg = CheatSprite::spriteWithFile("bj-w.jpg")) {
        bg->setPosition(CGPoint(win.width / 2, win.height / 2));
        addChild(bg);
    }
    // Both arrays are filled in page order, one entry a page, because didEndRollPage and boxOfPage
    // look them up by page index.
    _dots = CCArray::arrayWithCapacity(10);
    _menus = CCArray::arrayWithCapacity(10);

    _container = KXCUIExhibitionLayer::layerWithMargin(kMargin, kScaleUnFocus);
    _container->setPosition(CGPointZero);
    addChild(_container);
    _container->setDelegate(this);

    // Read once for this layer: the locks, the label and boxAction use this same number, so stars
    // won later count when a new layer is built.
    _starTotal = starTotal();
    const CGPoint captionAt(160.25f, worldY(185.5f));
    for (int w = 0; w < kWorlds; ++w) {
        CCSprite* dot = menuSprite("d2-w.png");
        dot->setPosition(CGPoint(dotX(win, w), worldY(117)));
        addChild(dot);
        _dots->addObject(dot);

        CCLayerColor* page = CCLayerColor::node();
        const std::string box = "hezi_world_" + std::to_string(w) + ".png";
        // Two sprites of the same picture, because each state of the item carries its own
        // children: the caption goes on both, the lock only on the disabled one.
        CCSprite* normal = CheatSprite::spriteWithFile(box);
        CCSprite* disabled = CheatSprite::spriteWithFile(box);
        BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
            normal, nullptr, disabled, [this, w](NSObject*) { boxAction(w); });
        const CGPoint at(156.75f, worldY(w < 2 ? 231 : 238.25f));
        item->setPosition(at);
        item->setDelegate(this);
        const std::string caption = "txt_world_" + std::to_string(w) + ".png";
        // The last world alone gets this mark, and only on its normal face, so a locked box does
        // not show it.
        if (w == kWorlds - 1) placeOnBox(normal, "new.png", CGPoint(257.25f, worldY(295.75f)), at, false);
        placeOnBox(normal, caption, captionAt, at, false);
        placeOnBox(disabled, caption, captionAt, at, false);
        placeOnBox(disabled, "suo-l.png", CGPoint(156, worldY(231.25f)), at, true);
        // The threshold itself is enough: with 40 stars world 1 is open, with 39 it is locked.
        // boxAction tests the same numbers.
        item->setIsEnabled(_starTotal >= kThresholds[w]);

        BubbleInTableMenu* menu = BubbleInTableMenu::node();
        menu->setMaxMoveL(60);
        menu->setPosition(CGPointZero);
        menu->addChild(item);
        page->addChild(menu);
        _menus->addObject(menu);
        _container->addPageNode(page);
    }
    // The end page.
    CCSprite* endDot = menuSprite("d2-w.png");
    endDot->setPosition(CGPoint(dotX(win, kWorlds), worldY(117)));
    addChild(endDot);
    _dots->addObject(endDot);
    {
        CCLayerColor* page = CCLayerColor::node();
        CCSprite* normal = CheatSprite::spriteWithFile("hezi_world_end.png");
        // The end box has no action and is disabled below, but its menu still goes into _menus so
        // that the index kWorlds has an entry like the other pages.
        BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(normal, nullptr, [](NSObject*) {});
        const CGPoint at(156.75f, worldY(231));
        item->setPosition(at);
        placeOnBox(normal, "txt_world_end.png", captionAt, at, false);
        item->setIsEnabled(false);
        BubbleInTableMenu* menu = BubbleInTableMenu::node();
        menu->setMaxMoveL(60);
        menu->setPosition(CGPointZero);
        menu->addChild(item);
        page->addChild(menu);
        _menus->addObject(menu);
        _container->addPageNode(page);
    }

    // The back button.
    BubbleMenuItem* back = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(menuSprite("fh-w.png"), nullptr, [this](NSObject*) {
        SoundManager::singleton()->menuClick2();
        // The parent is looked up at the tap, not in init, when the layer has not been added to
        // one yet. Under a parent of another type the tap only plays its sound.
        if (auto* hub = dynamic_cast<WorldLayerParent*>(parent())) hub->toMainMenuFromWorld();
    });
    back->setPosition(CGPoint(289.5f, worldY(33.5f)));
    _backMenu = CCMenu::menuWithItems({back});
    _backMenu->setPosition(CGPointZero);
    addChild(_backMenu);

    // Picks one of three title pictures, t1-w.png to t3-w.png, each time the layer is built.
    CCSprite* title = menuSprite("t" + std::to_string(1 + ccRandom() % 3) + "-w.png");
    title->setPosition(CGPoint(161.75f, worldY(75.25f)));
    addChild(title);

    _starLabel = CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(_starTotal), "worldStarNumber.fnt");
    if (_starLabel) {
        // Anchored at its left edge, so a longer number grows to the right and its start stays in
        // place.
        _starLabel->setAnchorPoint(CGPoint(0, 0.5f));
        _starLabel->setPosition(CGPoint(98.61f, worldY(409.095f)));
        addChild(_starLabel);
    }
    if (SinaMenu* sina = SinaMenu::menuWithPosition(0)) addChild(sina);

    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    // Without a saved state the carousel starts at world 0; a negative value leaves it on its
    // initial page.
    const int32_t last = save ? save->lastPlayedWorld : 0;
    if (last >= 0) _container->setCurrentPageIndex(static_cast<uint32_t>(last));
    // Called by hand so that the starting page gets its dot picture and touch state without
    // waiting for a first roll.
    didEndRollPage(_container);

    // On the tall window two more pictures are pinned to the bottom left and top right corners.
    // They are added last, so they draw over the earlier children of the same z order.
    if (worldTall()) {
        if (CheatSprite* below = CheatSprite::spriteWithFile("add-world-0.png")) {
            below->setAnchorPoint(CGPointZero);
            below->setPosition(CGPointZero);
            addChild(below);
        }
        if (CheatSprite* above = CheatSprite::spriteWithFile("add-world-1.png")) {
            above->setAnchorPoint(CGPoint(1, 1));
            above->setPosition(CGPoint(win.width, win.height));
            addChild(above);
        }
    }
    return true;
}

BubbleMenuItem* WorldLayer::boxOfPage(int page) const {
    // The negative test must come before the cast, which would turn -1 into a huge index. Page
    // kWorlds is valid and gives the end box.
    if (!_menus || page < 0 || static_cast<uint32_t>(page) >= _menus->count()) return nullptr;
    auto* menu = dynamic_cast<BubbleMenu*>(_menus->objectAtIndex(static_cast<uint32_t>(page)));
    CCArray* items = menu ? menu->menuItems() : nullptr;
    return items && items->count() > 0 ? dynamic_cast<BubbleMenuItem*>(items->objectAtIndex(0)) : nullptr;
}

void WorldLayer::didEndRollPage(KXCUIExhibitionLayer* layer) {
    // boxAction turns the carousel's touch off while the star pop-up is open. Returning here keeps
    // a roll that ends meanwhile from switching a page's menu back on under the pop-up.
    if (!layer || !layer->isTouchEnabled() || !_dots || _dots->count() == 0) return;
    const uint32_t current = layer->currentPageIndex();
    for (uint32_t i = 0; i < _dots->count(); ++i) {
        auto* dot = static_cast<CCSprite*>(_dots->objectAtIndex(i));
        auto* menu = i < _menus->count() ? dynamic_cast<CCLayer*>(_menus->objectAtIndex(i)) : nullptr;
        if (i == current) {
            // The end page has its own dot picture, and the full-screen ad is requested each time
            // this runs with that page current.
            if (i == static_cast<uint32_t>(kWorlds)) {
                showDotTexture(dot, "d_world_end.png");
                menuShowFullscreenAd();
            } else {
                showDotTexture(dot, "d_world_" + std::to_string(i) + ".png");
            }
        } else if (CCSpriteFrame* frame = menuSpriteFrame("d2-w.png")) {
            // Puts back the sheet's frame, since showDotTexture may have given this dot a whole
            // texture of its own.
            dot->setDisplayFrame(frame);
        }
        if (menu) menu->setTouchEnabled(i == current);
    }
}

void WorldLayer::bubbleMenuItemSelect(BubbleMenuItem*) { SoundManager::singleton()->effect("touchbox.mp3"); }

void WorldLayer::bubbleMenuItemUnselect(BubbleMenuItem*) { SoundManager::singleton()->effect("releasebox.mp3"); }

void WorldLayer::confirm(NSObject*) {
    // Undoes what boxAction switched off. All the menus come on here, not just the current page's;
    // the next didEndRollPage narrows that down again.
    for (uint32_t i = 0; _menus && i < _menus->count(); ++i)
        if (auto* menu = dynamic_cast<CCLayer*>(_menus->objectAtIndex(i))) menu->setTouchEnabled(true);
    if (_container) _container->setTouchEnabled(true);
    if (_backMenu) _backMenu->setTouchEnabled(true);
}

void WorldLayer::boxAction(int world) {
    // Guards the kThresholds lookup below: the end page's index, kWorlds, is already outside the
    // table.
    if (world < 0 || world >= kWorlds) return;
    if (_starTotal < kThresholds[world]) {
        NotEnoughStar* pop = NotEnoughStar::layerWithStar(kThresholds[world]);
        // Leaves before any touch is switched off; with no pop-up to close, confirm would not come
        // to switch it on again.
        if (!pop) return;
        pop->setPar(this);
        addChild(pop);
        if (_container) _container->setTouchEnabled(false);
        if (_backMenu) _backMenu->setTouchEnabled(false);
        for (uint32_t i = 0; _menus && i < _menus->count(); ++i)
            if (auto* menu = dynamic_cast<CCLayer*>(_menus->objectAtIndex(i))) menu->setTouchEnabled(false);
        return;
    }
    // The layer is about to be left, so the carousel must stop reporting rolls to it.
    if (_container) _container->setDelegate(nullptr);
    // Stored before the route is taken; init reads it to open the carousel on this world next
    // time.
    if (GameSaveInfos* save = GameDataManager::singleton()->saveInfo()) save->lastPlayedWorld = world;
    if (auto* hub = dynamic_cast<WorldLayerParent*>(parent())) hub->toLevelFromWorld(world);
}
