// The level grid of one classic world: 25 level cells along a winding road, the gold counter, the small
// girl, the lives counter, back (to the world pages) and street buttons, and a start button that pops up at
// the selected level. Tapping an open level glides a glowing marker there and shows its start button;
// tapping the start button starts the level through the menu scene. Levels 5, 11, 17 and 23 are gold-mode
// levels: they show the gold still to collect and start only while the girl wears their key clothes
// (otherwise `NeedKeyLayer` offers the clothes shop). With the result of the last play the grid lights the
// newly opened road piece and flies the won gold into the counter.
//
//   LevelLayer* grid = LevelLayer::layerWithWorld(0, nullptr);   // nil: no animations
//   menuScene->addChild(grid);
#pragma once

#include <cstdint>

#include "ui/BubbleMenu.h"
#include "menu/NeedKeyLayer.h"
#include "menu/MenuLayerParents.h"
#include "nodes/CCLayer.h"

class AllFateSprite;
class BubbleMenuItem;
class CCArray;
class CCLabelBMFont;
class CCMenuItemSprite;
class CountDownLayer;
class Girl;
class LevelUnlockInfos;

class LevelLayer : public CCLayer, public BubbleMenuDelegate, public NeedKeyDelegate {
public:
    static constexpr int kLevels = 25;
    static constexpr int kRoadPieces = 20;
    static constexpr int kRevealTag = 1598;
    static constexpr int kMarkerTag = 1599;
    static constexpr float kMarkerSpeed = 129;  // points a second
    static constexpr int kMaxCoins = 20;
    static constexpr float kTallRaise = 44;
    // Positions on the 480-point screen.
    static const CGPoint kRoadPositions[kRoadPieces];
    static const CGPoint kCellPositions[kLevels];
    static const CGPoint kLitPositions[kRoadPieces];

    static LevelLayer* layerWithWorld(int32_t world, LevelUnlockInfos* addition) {
        return obelCreate<LevelLayer>([&](LevelLayer* l) { return l->initWithWorld(world, addition); });
    }
    ~LevelLayer() override;
    virtual bool initWithWorld(int32_t world, LevelUnlockInfos* addition);

    // The number a level shows (gold-mode levels: 0) and the road piece leading into it (-1 for none).
    static int32_t levelNumberOf(int32_t level);
    static int32_t greenIDFromLv(int32_t level);
    // A table position on the current window (44 higher on tall screens).
    static CGPoint onWindow(CGPoint p);

    void addGreen(int32_t world, int32_t level);
    void startShow();
    void hideButton();
    void touchBlank() override;
    void updateGoldLabel(NSObject* notification = nullptr);
    // NeedKeyDelegate.
    void confirm(int32_t clothesId) override;
    void cancel() override;

    // The level a grid of that world selects as it opens: the one after the saved last played level when it
    // is open, else the nearest open level before it; -1 when no level of the world is open or the last
    // played level is the pack's last.
    static int32_t selectedLevel(int32_t world);
    // The select action of a level (a tap on its cell) and the start action (a tap on its start button);
    // both do nothing for a locked level.
    void selectLevel(int32_t level);
    void startLevel(int32_t level);
    bool isOpen(int32_t level) const;

    int32_t worldID() const { return _worldID; }
    bool haveNewGreenToLight() const { return _haveNewGreenToLight; }
    CCMenuItemSprite* activeStart() const { return _activeStart; }
    BubbleMenu* menu() const { return _menu; }
    AllFateSprite* magicBar() const { return _magicBar; }
    LevelUnlockInfos* uinfos() const { return _uinfos; }
    CCArray* noramlStartButtons() const { return _noramlStartButtons; }
    CCLabelBMFont* currentGold() const { return _currentGold; }
    CountDownLayer* countDownLayer() const { return _countDownLayer; }
    Girl* girl() const { return _girl; }
    BubbleMenuItem* levelButton(int32_t level) const;
    // The label on a level's cell: the number, or the gold of a gold-mode level.
    CCLabelBMFont* levelLabel(int32_t level) const;
    // The three stars of a normal level (nil for a gold-mode level).
    CCNode* levelStar(int32_t level, int index) const;
    // The lit road piece of a level, while added.
    CCNode* litPiece(int32_t level) const;
    BubbleMenuItem* backItem() const { return _backItem; }
    BubbleMenuItem* streetItem() const { return _streetItem; }
    // The label the coin animation counts down (a gold-mode level's), or nil.
    CCLabelBMFont* coinLabel() const { return _coinLabel; }
    // The coins flown by the last coin animation and the gold each adds.
    int32_t coinCount() const { return _coinCount; }
    int32_t coinStep() const { return _coinStep; }

private:
    void coinAnimation();
    void coinLanded(int32_t j);
    void coinsDone();

    int32_t _worldID = 0;
    bool _haveNewGreenToLight = false;
    CCMenuItemSprite* _activeStart = nullptr;  // items live in the menu
    BubbleMenu* _menu = nullptr;
    AllFateSprite* _magicBar = nullptr;
    Ref<LevelUnlockInfos> _uinfos;
    Ref<CCArray> _noramlStartButtons;
    CCLabelBMFont* _currentGold = nullptr;
    CountDownLayer* _countDownLayer = nullptr;
    Girl* _girl = nullptr;
    BubbleMenuItem* _backItem = nullptr;
    BubbleMenuItem* _streetItem = nullptr;
    BubbleMenuItem* _levelButtons[kLevels] = {};
    CCLabelBMFont* _levelLabels[kLevels] = {};
    CCNode* _stars[kLevels][3] = {};
    CCNode* _litPieces[kLevels] = {};
    CCLabelBMFont* _coinLabel = nullptr;
    int32_t _coinCount = 0, _coinStep = 0;
};
