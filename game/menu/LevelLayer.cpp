/*
 * Builds the level grid of one world and turns taps into a selection, a pop-up or a game. The
 * build order matters: lit road pieces come first because they decide whether the Start button
 * waits for an unlock animation, and the cells follow with one hidden Start button each. A tap on
 * a cell moves the marker and shows its Start button; that button checks the lock and then the key
 * clothes or the lives before asking the parent for the game. The unlock record given at creation
 * drives both the new road piece and the flying coins, while the save supplies the rest.
 */
#include "menu/LevelLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "actions/CCAction.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Helper.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "math/CGPointExtension.h"
#include "menu/AllFateSprite.h"
#include "menu/CountDownLayer.h"
#include "menu/Girl.h"
#include "menu/MenuFrames.h"
#include "menu/MenuScene.h"
#include "menu/StartCell.h"
#include "meta/SinaMenu.h"
#include "particles/CCParticleSystemQuad.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "support/CCArray.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

// Centres of the unlit road pieces on the 480-point layout; entry i belongs to picture i + 1.
const CGPoint LevelLayer::kRoadPositions[kRoadPieces] = {
    {85.75f, 94.5f},    {166.75f, 92.25f}, {250, 95.5f},      {266, 133.5f},     {211, 158.75f},
    {142, 184.25f},     {73.75f, 203},     {29.75f, 237.5f},  {80, 256.75f},     {144.25f, 248.25f},
    {202.75f, 219.75f}, {261.25f, 216.25f}, {261, 261.75f},   {210.75f, 295.75f}, {144.5f, 321.25f},
    {79.25f, 320},      {50.5f, 351.75f},  {103.5f, 379.5f},  {171.25f, 382},    {246.5f, 371.25f},
};
// Indexed by level, 0 to 24. The cells, their Start buttons, the marker and the coins' starting
// point are all placed from this table, so moving a cell moves them together.
const CGPoint LevelLayer::kCellPositions[kLevels] = {
    {56.25f, 93.5f},  {130, 91.5f},    {206, 89.25f},     {285, 106.25f},   {242, 147},
    {199, 138.25f},   {176, 171.5f},   {110, 192},        {39.75f, 210.75f}, {50.5f, 257.5f},
    {112.75f, 250},   {150.5f, 269.25f}, {176.25f, 232},  {233.5f, 206},    {280.75f, 235},
    {240, 282},       {177.25f, 308},  {146, 338.5f},     {112, 313.5f},    {50.75f, 326.5f},
    {69.5f, 376.5f},  {137.5f, 383},   {207.5f, 378.5f},  {239, 350},       {278.5f, 373.75f},
};
// Indexed by greenIDFromLv, not by level. The values differ slightly from the unlit road's, so the
// two tables cannot stand in for each other.
const CGPoint LevelLayer::kLitPositions[kRoadPieces] = {
    {90.25f, 94.25f},   {166.5f, 92.25f}, {247, 97.25f},    {264.75f, 129},   {208.5f, 158.75f},
    {145.25f, 183.5f},  {74.25f, 203},    {31.75f, 236.5f}, {83, 257},        {144.5f, 248.75f},
    {205.25f, 219.75f}, {257, 218},       {260.5f, 261.5f}, {208.75f, 296},   {144.25f, 321},
    {80.25f, 320},      {52.5f, 352.25f}, {105, 380.25f},   {172, 382},       {244.75f, 371.25f},
};

namespace {

bool gridTall() { return CCDirector::sharedDirector()->winSize().height == MenuScene::kTallHeight; }
GameSaveInfos* gridSave() { return GameDataManager::singleton()->saveInfo(); }
// An amount of gold as shown: sums of stored values are taken in 64 bits and shown within 0 … 2^31 − 1.
std::string comma(int64_t n) {
    // The clamp comes before the narrowing cast, so a sum past the limit shows the limit and a
    // negative one shows 0 instead of wrapping round.
    return Helper::singleton()->stringWithComma(static_cast<int32_t>(std::clamp<int64_t>(n, 0, GameDataManager::kMaxGold)));
}
int32_t savedGold() { return gridSave() ? gridSave()->totalGoldCount() : 0; }
// Just left of the gold number, which starts at x 130.58; given for the 480-point layout and
// raised by onWindow when used.
const CGPoint kCoinTarget(123.75f, 36);

bool gridGoldLevel(int32_t world, int32_t level) { return NewGameModeReader::isGoldModeWithPack(world, level); }

// A cell's number or gold, its glyphs from the grid's sheet (which frames the two fonts' pages): a cell, its
// label and its stars then draw from one texture, and the grid's cells in a draw call or two rather than
// three a cell.
CCLabelBMFont* gridLabel(const std::string& text, const std::string& font) {
    return labelWithArchiveFont(text, font, resourceArchivePath("image.ar"));
}

}  // namespace

// The notification centre does not own its observers, so without this a later notification would
// reach a destroyed layer.
LevelLayer::~LevelLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

CGPoint LevelLayer::onWindow(CGPoint p) { return gridTall() ? CGPoint(p.x, p.y + kTallRaise) : p; }

// Turns a level index into the number on its cell, skipping four indices that have none and give
// 0. Index 4 shows 5, index 6 shows 6, 12 shows 11, 18 shows 16, and the last, 24, shows 21.
int32_t LevelLayer::levelNumberOf(int32_t n) {
    if (n < 0 || n >= kLevels || n == 5 || n == 11 || n == 17 || n == 23) return 0;
    if (n <= 4) return n + 1;
    if (n <= 10) return n;
    if (n <= 16) return n - 1;
    if (n <= 22) return n - 2;
    return 21;
}

// Finds the lit piece that leads to a level. Each gold level passed takes one more off: 4 gives 3,
// 6 gives 4, 12 gives 9 and 24 gives 19, the last of the twenty. Level 0 gives -1, which addGreen
// refuses.
int32_t LevelLayer::greenIDFromLv(int32_t n) {
    if (n <= 4) return n - 1;
    if (n <= 10) return n - 2;
    if (n <= 16) return n - 3;
    if (n <= 22) return n - 4;
    return n - 5;
}

bool LevelLayer::initWithWorld(int32_t world, LevelUnlockInfos* addition) {
    if (!CCLayer::init()) return false;
    // The gold number is read again when this notification arrives, since the label does not
    // follow the save by itself.
    NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(LevelLayer::updateGoldLabel),
                                                       GameDataManager::kBuyLifeNotification, nullptr);
    // May be nil when there is no result to show. It has to be set before the addGreen loop, which
    // compares each level with its newly unlocked one.
    _uinfos = addition;
    _worldID = world;
    // Cleared before the addGreen loop may set it; the cell loop reads it afterwards to decide
    // whether the Start button shows at once.
    _haveNewGreenToLight = false;
    _noramlStartButtons = CCArray::arrayWithCapacity(kLevels);
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const float raise = gridTall() ? kTallRaise : 0;

    if (CheatSprite* bg = CheatSprite::spriteWithFile("bj" + std::to_string(world) + "-l.jpg")) {
        bg->setPosition(CGPoint(win.width / 2, win.height / 2));
        addChild(bg);
    }
    CCSprite* plate = menuSprite("jb-levelsel.png");
    plate->setPosition(CGPoint(161, 35.75f + raise));
    addChild(plate);
    _currentGold = CCLabelBMFont::labelWithString(comma(savedGold()), "clothesTotalGold.fnt");
    if (_currentGold) {
        // Anchored at its left edge, so a longer number grows to the right and does not run over
        // the coin.
        _currentGold->setAnchorPoint(CGPoint(0, 0.5f));
        _currentGold->setPosition(CGPoint(130.58f, 34.57f + raise));
        addChild(_currentGold);
    }

    // Starts at 1 because no road leads to level 0. Gold levels are left out as they have no piece
    // of their own. The lit pieces are added before the unlit road at the same depth, so the road
    // pictures draw over them.
    for (int32_t k = 1; k < kLevels; ++k)
        if (!gridGoldLevel(world, k)) addGreen(world, k);
    for (int i = 0; i < kRoadPieces; ++i) {
        CCSprite* road = menuSprite(std::to_string(i + 1) + "-levelsel.png");
        road->setPosition(onWindow(kRoadPositions[i]));
        addChild(road);
    }

    _girl = Girl::smallGirl();
    if (_girl) {
        _girl->setPosition(CGPoint(58, gridTall() ? 189.75f : 141.75f));  // both places as laid out
        _girl->setScale(0.9f);
        addChild(_girl);
    }

    _menu = BubbleMenu::node();
    _menu->setDelegate(this);
    _menu->setPosition(CGPointZero);
    // The parent is looked up at the tap, since the layer has none yet while it is being built.
    // With a parent of another type the tap only makes its sound.
    _backItem = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(menuSprite("fh-w.png"), nullptr, [this](NSObject*) {
        SoundManager::singleton()->menuClick2();
        if (auto* hub = dynamic_cast<LevelLayerParent*>(parent())) hub->toWorldFromLevel();
    });
    _backItem->setPosition(CGPoint(289.5f, 33.5f + raise));
    _menu->addChild(_backItem);
    _streetItem = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(menuSprite("tgwjq-levelsel.png"), nullptr, [this](NSObject*) {
        SoundManager::singleton()->menuClick2();
        if (auto* hub = dynamic_cast<LevelLayerParent*>(parent())) hub->toStreetFromLevelSel();
    });
    _streetItem->setPosition(CGPoint(29.75f, 31.5f + raise));
    _menu->addChild(_streetItem);
    addChild(_menu);

    if (SinaMenu* sina = SinaMenu::menuWithPosition(7)) addChild(sina);

    GameSaveInfos* save = gridSave();
    // -1 when nothing is to be selected; then no Start button matches in the loop and _activeStart
    // stays unset.
    const int32_t selected = selectedLevel(world);
    for (int32_t n = 0; n < kLevels; ++n) {
        const bool gold = gridGoldLevel(world, n);
        // Levels 0 to 16 lie at y 308 or lower and get their Start button above the cell; levels
        // 17 to 24 start at y 313.5 and get it below.
        const bool up = n <= 16;
        CCMenuItemSprite* start = CCMenuItemSprite::itemWithNormalSprite(
            up ? StartCell::downStartCell() : StartCell::upStartCell(),
            up ? StartCell::downStartCellActive() : StartCell::upStartCellActive(), nullptr,
            [this, n](NSObject*) { startLevel(n); });
        const CGPoint cell = onWindow(kCellPositions[n]);
        // On the 480-point layout, cell 0 at (56.25, 93.5) gets its button at (58.25, 109.625),
        // and cell 24 at (278.5, 373.75) at (280.5, 357.625).
        start->setPosition(CGPoint(cell.x + 2, cell.y + (up ? 16.125f : -16.125f)));
        // The anchor is on the edge facing the cell, so the scaling in startShow makes the button
        // grow out of the cell.
        start->setAnchorPoint(CGPoint(0.5f, up ? 0 : 1));
        start->setVisible(false);
        // Depth 1 puts the Start buttons over the cells, including those added in later passes of
        // this loop.
        _menu->addChild(start, 1);
        // One button is added per pass, so a button's index in the array is its level; selectLevel
        // relies on this.
        _noramlStartButtons->addObject(start);
        if (n == selected) {
            _activeStart = start;
            // While a newly unlocked road piece is still to light up, the button stays hidden and
            // the delayed action from addGreen shows it.
            if (!_haveNewGreenToLight) {
                start->setVisible(true);
                startShow();
            }
        }

        CCSprite* normal = menuSprite(gold ? "jlgk1-levelsel.png" : "kuai1-levelsel.png");
        CCSprite* disabled = menuSprite(gold ? "jlgk-no-levelsel.png" : "suo-levelsel.png");
        BubbleMenuItem* button =
            BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(normal, nullptr, disabled, [this, n](NSObject*) { selectLevel(n); });
        button->setPosition(cell);
        // Without a save every cell is disabled, not only the locked ones.
        button->setIsEnabled(!(save && save->levelIsLockPack(world, n)) && save);
        _levelButtons[n] = button;
        const CGSize size = normal->contentSize();
        const CGPoint centre(size.width / 2, size.height / 2);
        if (gold) {
            int64_t left = save ? save->specialLevelGold(world, n) : 0;
            // True for the gold level just played with winnings. The save already has the gold
            // taken out, so the cell first shows the sum from before: with 400 left and 300 won it
            // starts at 700, and the landing coins count it down.
            const bool counting = _uinfos && _uinfos->playedLevel() == n && _uinfos->newGetGolds() != 0;
            if (counting) left += _uinfos->newGetGolds();
            if (CCLabelBMFont* label = gridLabel(comma(left), "specialLevelGold.fnt")) {
                label->setPosition(CGPoint(centre.x - 0.78f, centre.y - 11.905f));
                normal->addChild(label);
                _levelLabels[n] = label;
                // Remembered so that the coins can lower this one label as they land.
                if (counting) _coinLabel = label;
            }
        } else {
            if (CCLabelBMFont* label = gridLabel(std::to_string(levelNumberOf(n)), "levelSelectNumber.fnt")) {
                label->setPosition(CGPoint(centre.x - 1.25f, centre.y + 3.75f));
                // A child of the normal picture, so the number and stars are not shown while the
                // cell displays its disabled picture.
                normal->addChild(label);
                _levelLabels[n] = label;
            }
            // Stays 0 when the save has no record for the level, which hides all three stars.
            int32_t stars = 0;
            if (save && save->levelStarInfos())
                if (auto* v = dynamic_cast<NSNumber*>(save->levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(world, n))))
                    stars = v->intValue();
            const float dx[3] = {-11.5f, -1, 9.5f};
            for (int i = 0; i < 3; ++i) {
                CCSprite* star = menuSprite("cm1-l.png");
                star->setPosition(CGPoint(centre.x + dx[i], centre.y - 10.5f));
                // All three stars are created and only their visibility differs: with 2 stars, i =
                // 0 and i = 1 show.
                star->setVisible(stars >= i + 1);
                normal->addChild(star);
                _stars[n][i] = star;
            }
        }
        _menu->addChild(button);
    }

    _magicBar = AllFateSprite::spriteWithFrameName("magic-levelsel.png");
    // With nothing selected the index is -1, and the clamp parks the marker on cell 0 instead of
    // reading before the table.
    _magicBar->setPosition(onWindow(kCellPositions[std::clamp(selected, 0, kLevels - 1)]));
    addChild(_magicBar);
    if (CCParticleSystem* glitter = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("magicbareff.plist")) {
        const CGSize size = _magicBar->contentSize();
        glitter->setPosition(CGPoint(size.width / 2 - 1, size.height / 2 + 12.1475f));
        // As a child of the marker the glitter travels with it, at a depth behind its picture.
        _magicBar->addChild(glitter, -1);
    }
    // Invisible until selectLevel fades it in for the first move.
    _magicBar->setOpacity(0);

    // Comes after the gold counter and the cells are built: it resets the counter at once, and its
    // coins later update the cell's label.
    if (_uinfos && _uinfos->newGetGolds() != 0) coinAnimation();

    _countDownLayer = CountDownLayer::node();
    if (_countDownLayer) addChild(_countDownLayer, 1);

    if (gridTall()) {
        // The extra art for a tall window goes to depth -1, behind everything added at the default
        // depth.
        if (CheatSprite* below = CheatSprite::spriteWithFile("add-lv-" + std::to_string(world) + "-0.png")) {
            below->setAnchorPoint(CGPointZero);
            below->setPosition(CGPointZero);
            addChild(below, -1);
        }
        if (CheatSprite* above = CheatSprite::spriteWithFile("add-lv-" + std::to_string(world) + "-1.png")) {
            above->setAnchorPoint(CGPoint(1, 1));
            above->setPosition(CGPoint(win.width, win.height));
            addChild(above, -1);
        }
    }
    return true;
}

// Picks the level after the last one played, falling back to the nearest open one. With 9 stored
// the search starts at 10; if 10 and 9 are locked and 8 is open, the result is 8.
int32_t LevelLayer::selectedLevel(int32_t world) {
    GameSaveInfos* save = gridSave();
    if (!save) return -1;
    // World-map play writes the last played level of the classic pack of the same number, so a record can
    // name a level past the classic frontier (and records of earlier versions hold such values): the grid
    // walks back from there to the nearest level that is open. Past the pack's last level nothing is
    // selected, as after it was won.
    const int32_t next = save->lastPlayLevelOf(world) + 1;
    if (next >= kLevels) return -1;
    for (int32_t n = next; n >= 0; --n)
        if (!save->levelIsLockPack(world, n)) return n;
    return -1;
}

void LevelLayer::addGreen(int32_t world, int32_t level) {
    GameSaveInfos* save = gridSave();
    // A locked level adds nothing, so its road stays unlit.
    if (!save || save->levelIsLockPack(world, level)) return;
    const int32_t id = greenIDFromLv(level);
    // Refuses level 0, whose id is -1, before the id is used as an index.
    if (id < 0 || id >= kRoadPieces) return;
    CCSprite* piece = menuSprite("g" + std::to_string(id + 1) + "-levelsel.png");
    piece->setPosition(onWindow(kLitPositions[id]));
    addChild(piece);
    if (level >= 0 && level < kLevels) _litPieces[level] = piece;
    // Only the level that was just unlocked goes on to the animation; the others are simply shown
    // lit.
    if (!_uinfos || level != _uinfos->newUnlockLevel()) return;
    _haveNewGreenToLight = true;
    piece->setOpacity(0);
    // The action runs on the layer, and the piece is captured as a plain pointer: it is a child of
    // this layer and has to stay one until the action has run.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.1f), CCCallBlock::actionWithBlock([piece] {
        SoundManager::singleton()->effect("activenewlevel.mp3");
        piece->runAction(CCSequence::actions(
            CCRepeat::actionWithAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.12f), CCFadeOut::actionWithDuration(0.12f)), 3),
            CCFadeIn::actionWithDuration(0.15f)));
    })));
    // The blinking takes 0.1 + 3 × 0.24 + 0.15 = 0.97 s, so at 1.2 s the Start button pops up
    // after the piece has settled. Lengthening the blinking means moving this delay too.
    CCAction* reveal = CCSequence::actions(CCDelayTime::actionWithDuration(1.2f), CCCallBlock::actionWithBlock([this] {
        // Read when the action fires, because _activeStart is set later in initWithWorld than this
        // action is created. It is still unset if no level is selected.
        if (!_activeStart) return;
        _activeStart->setVisible(true);
        startShow();
    }));
    // The tag lets selectLevel cancel the reveal when the player picks a cell before it fires.
    reveal->setTag(kRevealTag);
    runAction(reveal);
}

// Plays the pop of the active Start button, 0.7 s in all, swinging over and under full size before
// it rests at 1. It does not make the button visible; its callers do that.
void LevelLayer::startShow() {
    SoundManager::singleton()->effect("startpopup.mp3");
    if (!_activeStart) return;
    // Ends a pop still in progress, so two scale actions never pull at the same button.
    _activeStart->stopAllActions();
    _activeStart->setScale(0);
    _activeStart->runAction(CCSequence::actions(
        CCScaleTo::actionWithDuration(0.16f, 1.3f), CCScaleTo::actionWithDuration(0.18f, 0.8f),
        CCScaleTo::actionWithDuration(0.12f, 1.1f), CCScaleTo::actionWithDuration(0.12f, 0.9f),
        CCScaleTo::actionWithDuration(0.12f, 1.0f)));
}

// _activeStart is kept while its button is hidden, so tapping the same cell again finds the button
// invisible and pops it up anew.
void LevelLayer::hideButton() {
    for (uint32_t i = 0; _noramlStartButtons && i < _noramlStartButtons->count(); ++i)
        static_cast<CCNode*>(_noramlStartButtons->objectAtIndex(i))->setVisible(false);
}

void LevelLayer::touchBlank() { hideButton(); }

// Serves as the notification handler and as a direct call; the argument is ignored and the number
// is read from the save each time.
void LevelLayer::updateGoldLabel(NSObject*) {
    if (_currentGold) _currentGold->setString(comma(savedGold()));
}

// Leaves for the street with the clothes id. Without a LevelLayerParent above it, only the click
// is heard.
void LevelLayer::confirm(int32_t clothesId) {
    SoundManager::singleton()->menuClick2();
    if (auto* hub = dynamic_cast<LevelLayerParent*>(parent())) hub->toStreetFromLevelSel(clothesId);
}

void LevelLayer::cancel() {
    // Undoes the switch-off that startLevel made when it opened the key pop-up.
    if (_menu) _menu->setTouchEnabled(true);
}

// The range is checked before the save is asked about the level. A true result also means that
// there is a save, so startLevel uses it afterwards without another test.
bool LevelLayer::isOpen(int32_t level) const {
    GameSaveInfos* save = gridSave();
    return save && level >= 0 && level < kLevels && !save->levelIsLockPack(_worldID, level);
}

void LevelLayer::selectLevel(int32_t n) {
    if (!isOpen(n)) return;
    // Cancels a pending unlock reveal, which would otherwise replay the pop on the button chosen
    // here.
    stopActionByTag(kRevealTag);
    auto* start = static_cast<CCMenuItemSprite*>(_noramlStartButtons->objectAtIndex(static_cast<uint32_t>(n)));
    // Tapping the level that is already active leaves the save and the marker alone and at most
    // brings its button back.
    if (start != _activeStart) {
        if (_activeStart) _activeStart->setVisible(false);
        // Stores one less than the level because selectedLevel adds one: choosing level 7 stores
        // 6, and the next grid opens on 7.
        if (GameSaveInfos* save = gridSave()) save->setLastPlay(n - 1, _worldID);
        // Stops an unfinished glide where it is; the new one starts from that place and opacity.
        _magicBar->stopActionByTag(kMarkerTag);
        const CGPoint cell = onWindow(kCellPositions[n]);
        // Dividing the distance by a fixed speed makes the marker move equally fast on short and
        // long ways.
        const float t = ccPointDistance(_magicBar->position(), cell) / kMarkerSpeed;
        // Full opacity means that the marker was caught in mid-glide, so it moves on at once.
        // Otherwise it first fades in for 0.2 s. Both ways end invisible on the cell.
        CCAction* glide = _magicBar->opacity() == 255
                              ? CCSequence::actions(CCMoveTo::actionWithDuration(t, cell), CCFadeTo::actionWithDuration(0.2f, 0))
                              : CCSequence::actions(CCFadeTo::actionWithDuration(0.2f, 255), CCMoveTo::actionWithDuration(t, cell),
                                                    CCFadeTo::actionWithDuration(0.2f, 0));
        glide->setTag(kMarkerTag);
        _magicBar->runAction(glide);
    }
    _activeStart = start;
    // _activeStart has to be set before this call, as startShow works on it, and visibility has to
    // be tested before the next line sets it, or the pop would never play.
    if (!start->visible()) startShow();
    start->setVisible(true);
}

void LevelLayer::startLevel(int32_t n) {
    // A locked level never starts, whatever button asked.
    if (!isOpen(n)) return;
    SoundManager::singleton()->effect("levelClick.mp3");
    GameSaveInfos* save = gridSave();
    if (gridGoldLevel(_worldID, n)) {
        // Gold levels ask for the key clothes and skip the lives check, which applies to the other
        // levels alone.
        if (!save->wearingKeyClothes(_worldID, n)) {
            NeedKeyLayer* key = NeedKeyLayer::layerWithClothesID(GameSaveInfos::keyClothes(_worldID, n));
            // Checked before the menu is switched off, so a pop-up that cannot be made leaves the
            // grid usable.
            if (!key) return;
            // The buttons stay dead while the pop-up is over them, until cancel turns them on
            // again.
            _menu->setTouchEnabled(false);
            key->setDelegate(this);
            addChild(key, 100);
            return;
        }
    } else if (GameDataManager::singleton()->isNoLife()) {
        // With no lives left, the lives pop-up opens through the counter instead of the game.
        if (_countDownLayer) _countDownLayer->addLifeLayer();
        return;
    }
    if (auto* hub = dynamic_cast<LevelLayerParent*>(parent())) hub->toGame(_worldID, n);
}

BubbleMenuItem* LevelLayer::levelButton(int32_t level) const {
    return level >= 0 && level < kLevels ? _levelButtons[level] : nullptr;
}
CCLabelBMFont* LevelLayer::levelLabel(int32_t level) const {
    return level >= 0 && level < kLevels ? _levelLabels[level] : nullptr;
}
// Nil for gold levels, which have no stars, and for an index or level out of range.
CCNode* LevelLayer::levelStar(int32_t level, int index) const {
    return level >= 0 && level < kLevels && index >= 0 && index < 3 ? _stars[level][index] : nullptr;
}
// Nil for a level without a lit piece: a locked one, a gold one or level 0.
CCNode* LevelLayer::litPiece(int32_t level) const {
    return level >= 0 && level < kLevels ? _litPieces[level] : nullptr;
}

// ---- the won gold flying into the counter -------------------------------------------------------------

void LevelLayer::coinAnimation() {
    // The caller has already made sure that _uinfos is set and the amount is not 0.
    const int32_t gold = _uinfos->newGetGolds();
    const int32_t played = std::clamp(_uinfos->playedLevel(), 0, kLevels - 1);
    // The save already includes the winnings, so the counter steps back first: with 1500 saved and
    // 300 won it starts at 1200.
    if (_currentGold) _currentGold->setString(comma(int64_t(savedGold()) - gold));
    _coinCount = std::min(gold, kMaxCoins);
    // A whole division, so a remainder can be lost: 100 gold on 7 coins gives steps of 14, or 98
    // in all, and coinsDone shows the exact sum. The test keeps a count of 0 from dividing.
    _coinStep = _coinCount >= 1 ? gold / _coinCount : 0;
    const CGPoint from = onWindow(kCellPositions[played]);
    const CGPoint to = onWindow(kCoinTarget);
    std::vector<CCSpriteFrame*> frames;
    for (int f = 0; f <= 16; ++f)
        if (CCSpriteFrame* frame = menuSpriteFrame("guanqiajb_" + std::to_string(f) + ".png")) frames.push_back(frame);
    for (int32_t j = 0; j < _coinCount; ++j) {
        // Each coin starts 0.12 s after the one before, the first after 0.1 s.
        const float c = 0.1f + 0.12f * static_cast<float>(j);
        CCSprite* coin = menuSprite("guanqiajb_0.png");
        coin->setPosition(from);
        // Waits unseen on the cell until its own delay is over and CCShow reveals it.
        coin->setVisible(false);
        addChild(coin, 100);
        if (!frames.empty())
            coin->runAction(CCRepeatForever::actionWithAction(
                CCAnimate::actionWithAnimation(CCAnimation::animationWithSpriteFrames(frames, 0.01f))));
        coin->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(c), CCShow::action(),
            CCEaseExponentialIn::actionWithAction(CCJumpTo::actionWithDuration(1.0f, to, 100, 1)),
            CCCallBlock::actionWithBlock([this, coin, j] {
                SoundManager::singleton()->effect("levelgold.mp3");
                coin->removeFromParentAndCleanup(true);
                coinLanded(j);
            })));
        // Every second coin sets off a burst of stars at both the cell and the counter, 0.12 s
        // after that coin sets out.
        if (j % 2 == 0)
            runAction(CCSequence::actions(CCDelayTime::actionWithDuration(c + 0.12f), CCCallBlock::actionWithBlock([this, from, to] {
                for (const CGPoint& p : {from, to})
                    if (CCParticleSystem* s = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("levelgoldstareffect.plist")) {
                        s->setPosition(p);
                        addChild(s, 100);
                    }
            })));
    }
    // The flight lasts 1 s, so the last of n coins lands at 0.98 + 0.12n s, and this fires 0.22 s
    // later. With 10 coins that is 2.18 s and 2.4 s.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(1.2f + 0.12f * static_cast<float>(std::max(_coinCount, 0))),
                                  CCCallBlock::actionWithBlock([this] { coinsDone(); })));
}

void LevelLayer::coinLanded(int32_t j) {
    const int32_t gold = _uinfos->newGetGolds();
    // Counts all coins up to j rather than adding to the old text, so each landing sets a complete
    // value. With steps of 30, coin 2 makes it 90.
    const int64_t landed = int64_t(_coinStep) * (j + 1);
    if (_currentGold) _currentGold->setString(comma(int64_t(savedGold()) - gold + landed));
    // Runs opposite to the counter: with 400 stored as left, 300 won and 90 landed, the cell shows
    // 610.
    if (_coinLabel && gridSave())
        _coinLabel->setString(comma(int64_t(gridSave()->specialLevelGold(_worldID, _uinfos->playedLevel())) + gold - landed));
}

void LevelLayer::coinsDone() {
    // Both labels are taken straight from the save at the end, which settles any gold lost to the
    // rounding of the coin step.
    updateGoldLabel();
    if (_coinLabel && gridSave()) _coinLabel->setString(comma(gridSave()->specialLevelGold(_worldID, _uinfos->playedLevel())));
}
