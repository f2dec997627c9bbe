#include "flow/LevelEndLayer.h"

#include <algorithm>
#include <cstdio>

#include "app/BubbleMenuItem.h"
#include "app/CheatSprite.h"
#include "app/Helper.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "platform/SystemLog.h"

namespace {
// The game's faces: Marker Felt is the display face of titles and numbers, Trebuchet the face of words.
constexpr const char* kTitleFont = "Marker Felt";
constexpr const char* kWordFont = "TrebuchetMS-Bold";
// The panel picture's size and where it keeps its parts, in points from its top (as the kit draws it): the
// heading band, the stars' well, the score, the gold. The buttons sit on its lower edge.
constexpr float kPanelWidth = 272, kPanelHeight = 250;
constexpr float kHeadingY = 24, kStarsY = 84, kScoreCaptionY = 122, kScoreY = 143, kGoldY = 188;
constexpr float kButtonGap = 78;   // between the buttons' centres
constexpr float kPanelRaise = 14;  // the panel stands a little above the middle: the buttons hang below it
const ccColor3B kInk = {58, 33, 64};
const ccColor3B kBodyText = {74, 46, 34};

CCLabelTTF* label(const std::string& s, const char* font, float size, ccColor3B fill) {
    CCLabelTTF* l = CCLabelTTF::labelWithString(s, font, size);
    if (l) l->setColor(fill);  // the words are drawn white and tinted
    return l;
}
}  // namespace

LevelEndLayer* LevelEndLayer::layerWithRecord(const WinFailLayerInfos& info, bool won, int32_t mode) {
    return obelCreate<LevelEndLayer>([&](LevelEndLayer* l) { return l->initWithRecord(info, won, mode); });
}

bool LevelEndLayer::initWithRecord(const WinFailLayerInfos& info, bool won, int32_t mode) {
    if (!CCLayer::init()) return false;
    record_ = info;
    won_ = won;
    mode_ = mode;
    const CGSize win = CCDirector::sharedDirector()->winSize();
    addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 150), win.width, win.height));
    CheatSprite* panel = CheatSprite::spriteWithFile("jsjm_panel.png");
    if (panel->contentSize().width <= 0)
        platform::systemLogf("LevelEndLayer: the panel picture \"jsjm_panel.png\" is missing: the end shows without it");
    // The panel's parts are laid out in its picture's points whatever the picture came as.
    panel->setContentSize(CGSizeMake(kPanelWidth, kPanelHeight));
    panel->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    panel->setPosition(CGPointMake(win.width / 2, win.height / 2 + kPanelRaise));
    addChild(panel);
    const float cx = kPanelWidth / 2;
    auto at = [](float fromTop) { return kPanelHeight - fromTop; };
    if (CCLabelTTF* heading = label(headingText(), kTitleFont, 24, ccc3(255, 255, 255))) {
        // Gold after a win, cream after a fail, with the ink outline and a shadow of titles.
        heading->setFontFillColor(won ? ccc3(255, 214, 92) : ccc3(255, 244, 222), false);
        heading->enableStrokeWithColor(kInk, 2, false);
        heading->enableShadowWithOffset(CGSizeMake(1, -2), 0.35f, 1, true);
        heading->setPosition(CGPointMake(cx, at(kHeadingY)));
        panel->addChild(heading);
    }
    // The stars: the middle one larger and higher, as a podium.
    const int filled = filledStars();
    for (int i = 0; i < kStarCount; ++i) {
        CheatSprite* star = CheatSprite::spriteWithFile(i < filled ? "jsjm_star_on.png" : "jsjm_star_off.png");
        const bool middle = i == 1;
        star->setScale(middle ? 1.0f : 0.82f);
        star->setPosition(CGPointMake(cx + (i - 1) * 52, at(kStarsY) + (middle ? 3 : -2)));
        panel->addChild(star);
    }
    if (CCLabelTTF* caption = label("Score", kWordFont, 12, kBodyText)) {
        caption->setPosition(CGPointMake(cx, at(kScoreCaptionY)));
        panel->addChild(caption);
    }
    if (CCLabelTTF* score = label(Helper::singleton()->stringWithComma(record_.score), kTitleFont, 26, kBodyText)) {
        score->setPosition(CGPointMake(cx, at(kScoreY)));
        panel->addChild(score);
    }
    // The gold: its coin and its number, centred together.
    CheatSprite* coin = CheatSprite::spriteWithFile("jsjm_coin.png");
    if (CCLabelTTF* gold = label(std::to_string(record_.gold), kTitleFont, 20, kBodyText)) {
        const float coinWidth = 26, gap = 6;
        const float total = coinWidth + gap + gold->contentSize().width;
        coin->setPosition(CGPointMake(cx - total / 2 + coinWidth / 2, at(kGoldY)));
        gold->setAnchorPoint(CGPointMake(0, 0.5f));
        gold->setPosition(CGPointMake(cx - total / 2 + coinWidth + gap, at(kGoldY)));
        panel->addChild(gold);
    } else {
        coin->setPosition(CGPointMake(cx, at(kGoldY)));
    }
    panel->addChild(coin);
    CCMenu* menu = CCMenu::menuWithItems({makeButton(kMapPicture, Route::Map), makeButton(kMenuPicture, Route::Menu),
                                          makeButton(won ? kReplayWinPicture : kReplayFailPicture, Route::Replay)});
    menu->setPosition(CGPointZero);
    for (int i = 0; i < 3; ++i) buttons_[i]->setPosition(CGPointMake(cx + (i - 1) * kButtonGap, 0));
    panel->addChild(menu);
    return true;
}

BubbleMenuItem* LevelEndLayer::makeButton(const char* picture, Route route) {
    // The pressed twin is the same name with "_b" for "_a".
    std::string pressedName = picture;
    pressedName.replace(pressedName.rfind("_a."), 3, "_b.");
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile(picture), CheatSprite::spriteWithFile(pressedName),
        [this, route](NSObject*) { choose(route); });
    buttons_[static_cast<int>(route)] = item;
    return item;
}

int LevelEndLayer::filledStars() const { return std::clamp(record_.star, 0, kStarCount); }

BubbleMenuItem* LevelEndLayer::button(Route route) const { return buttons_[static_cast<int>(route)]; }

std::string LevelEndLayer::headingText() const {
    if (!won_) return "Level failed";
    return "Level clear";
}

std::string LevelEndLayer::resultText() const {
    char line[96];
    std::snprintf(line, sizeof line, "Stars %d   Score %d   Gold %d", record_.star, record_.score, record_.gold);
    return line;
}

GameScene* LevelEndLayer::levelScene() const {
    CCNode* content = parent();
    return content ? dynamic_cast<GameScene*>(content->parent()) : nullptr;
}

bool LevelEndLayer::choose(Route route) {
    GameScene* scene = levelScene();
    if (chosen_ || !scene) return false;
    chosen_ = true;
    switch (route) {
        case Route::Map:
            // A world-map win opens the next stage on the way, as the win screen does.
            if (won_ && mode_ == GameScene::kModeWorld)
                scene->toNextWorldLevelWithIsWin(true, 0);
            else
                scene->toNextWorldLevelWithIsPass(false, 0);
            break;
        case Route::Menu: scene->toMenuForWinFail(); break;
        case Route::Replay: {
            // The layer and what is left of the finished level go; the level starts again on its picture.
            retain();
            autorelease();  // lives to the end of the frame whose touch pressed it
            removeFromParentAndCleanup(true);
            if (CCNode* level = scene->gameLayer()) level->removeFromParentAndCleanup(true);
            if (CCNode* bar = scene->gameMenuLayer()) bar->removeFromParentAndCleanup(true);
            scene->doReplayWithBackGround(true);
            break;
        }
    }
    return true;
}
