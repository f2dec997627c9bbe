#include "flow/LevelEndLayer.h"

#include <cstdio>

#include "app/BubbleMenuItem.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "platform/SystemLog.h"

namespace {
constexpr const char* kFont = "TrebuchetMS-Bold";
constexpr float kPanelWidth = 260, kPanelHeight = 210;
constexpr float kButtonWidth = 76, kButtonHeight = 34;

CCLabelTTF* text(const std::string& s, float size, ccColor3B colour) {
    CCLabelTTF* l = CCLabelTTF::labelWithString(s, kFont, size);
    if (l) l->setColor(colour);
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
    CCLayerColor* panel = CCLayerColor::layerWithColor(won ? ccc4(46, 92, 60, 235) : ccc4(96, 44, 40, 235), kPanelWidth,
                                                       kPanelHeight);
    panel->setPosition(CGPointMake((win.width - kPanelWidth) / 2, (win.height - kPanelHeight) / 2));
    addChild(panel);
    const float cx = kPanelWidth / 2;
    if (CCLabelTTF* heading = text(headingText(), 22, ccc3(255, 247, 153))) {
        heading->setPosition(CGPointMake(cx, kPanelHeight - 32));
        panel->addChild(heading);
    }
    if (CCLabelTTF* result = text(resultText(), 14, ccc3(255, 255, 255))) {
        result->setPosition(CGPointMake(cx, kPanelHeight - 80));
        panel->addChild(result);
    }
    CCMenu* menu = CCMenu::menuWithItems({makeButton(kMapText, Route::Map), makeButton(kMenuText, Route::Menu),
                                          makeButton(won ? kReplayWinText : kReplayFailText, Route::Replay)});
    menu->setPosition(CGPointZero);
    for (int i = 0; i < 3; ++i)
        buttons_[i]->setPosition(CGPointMake(cx + (i - 1) * (kButtonWidth + 6), 40));
    panel->addChild(menu);
    return true;
}

BubbleMenuItem* LevelEndLayer::makeButton(const char* words, Route route) {
    CCLayerColor* face = CCLayerColor::layerWithColor(ccc4(250, 236, 200, 255), kButtonWidth, kButtonHeight);
    if (CCLabelTTF* label = text(words, 12, ccc3(57, 15, 0))) {
        label->setPosition(CGPointMake(kButtonWidth / 2, kButtonHeight / 2));
        face->addChild(label);
    }
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(face, nullptr, [this, route](NSObject*) {
        choose(route);
    });
    buttons_[static_cast<int>(route)] = item;
    return item;
}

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
