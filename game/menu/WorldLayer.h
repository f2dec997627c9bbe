// The classic world pages: the worlds (kWorlds, one a classic pack) as pages of a carousel, one big box a
// page, and an end page after the last. A world opens when the player's classic stars reach its threshold; tapping an open box remembers
// the world and asks the menu scene for its level grid. The back button returns to the title menu.
//
//   WorldLayer* pages = WorldLayer::node();
//   menuScene->addChild(pages);      // its parent is the menu scene, which it sends its routes
//
// Dots below the pages mark the current page; the current one shows the world's own dot picture. The star
// total over all classic levels stands on the title line, with thousands separators.
#pragma once

#include <cstdint>
#include <iterator>

#include "KXControls/KXCUIExhibitionLayer.h"
#include "app/GameSaveInfos.h"
#include "ui/BubbleMenuItem.h"
#include "ui/PopLayerParent.h"
#include "menu/MenuLayerParents.h"
#include "nodes/CCLayer.h"

class BubbleInTableMenu;
class CCArray;
class CCLabelBMFont;
class CCMenu;
class CCSprite;

class WorldLayer : public CCLayer,
                   public KXCUIExhibitionLayerDelegate,
                   public BubbleMenuItemDelegate,
                   public PopLayerParent {
public:
    static constexpr int kWorlds = GameSaveInfos::kWorldCount;
    static constexpr int kPages = kWorlds + 1;  // the packs and the end page
    static constexpr int kLevelsPerWorld = 25;
    static constexpr float kMargin = 235;
    static constexpr float kScaleUnFocus = 1.0f;
    // The stars that open each pack: one per pack.
    static constexpr int32_t kThresholds[] = {0, 40, 80, 120, 160, 205, 249, 293, 343, 388};
    static_assert(std::size(kThresholds) == kWorlds,
                  "kThresholds (game/menu/WorldLayer.h) holds one star threshold per classic pack: add the stars "
                  "that open the new pack's world page");
    static constexpr float kTallRaise = 44;

    static WorldLayer* node() { return obelCreate<WorldLayer>(); }
    ~WorldLayer() override;
    bool init() override;

    // The classic star total of the saved state (every classic world and level; a missing entry counts 0).
    static int32_t starTotal();
    // The screen position of a box child authored at page point `t` (the box at `boxPosition`).
    static CGPoint childPositionFor(CGPoint t, CGPoint boxPosition, CGSize imageSize);

    // KXCUIExhibitionLayerDelegate: repaints the dots and lets only the current page's menu take touches.
    void didEndRollPage(KXCUIExhibitionLayer* layer) override;
    // BubbleMenuItemDelegate of the world boxes: the box sounds.
    void bubbleMenuItemSelect(BubbleMenuItem* item) override;
    void bubbleMenuItemUnselect(BubbleMenuItem* item) override;
    // PopLayerParent: the star pop-up closed; every page menu, the carousel and the back menu take touches.
    void confirm(NSObject* popup) override;

    CCArray* dots() const { return _dots; }
    CCArray* menus() const { return _menus; }
    KXCUIExhibitionLayer* container() const { return _container; }
    CCMenu* backMenu() const { return _backMenu; }
    CCLabelBMFont* starLabel() const { return _starLabel; }
    // The box of a page (0 to 10).
    BubbleMenuItem* boxOfPage(int page) const;
    // The box action of a world, as a tap on its box runs it.
    void boxAction(int world);

private:
    // The x of page i's dot: the row of dots, one a page, centred on the screen.
    static float dotX(CGSize win, int page);
    Ref<CCArray> _dots;
    Ref<CCArray> _menus;
    KXCUIExhibitionLayer* _container = nullptr;  // a child
    CCMenu* _backMenu = nullptr;                 // a child
    CCLabelBMFont* _starLabel = nullptr;         // a child
    int32_t _starTotal = 0;
};
