// What the level's pause and end screens open of the screens above them: the lives and help pop-ups, the
// stage start with the map's status bar, the sharing menu, the condition gift's bulletin exchange, the
// friends' ranking and the store. Those screens stand on higher floors; the program fills these makers in
// at start-up with the routes (`LoadingScene::installRoutes`), and the level's screens call them, so the
// level floor includes none of the screens.
//
//   LevelScreens screens;
//   screens.lives = [](bool refreshesItself) -> CCNode* { return LifeLayer::layerWithIsRunUpdate(refreshesItself); };
//   setLevelScreens(std::move(screens));
//   …
//   if (CCNode* lives = makeLevelScreen(levelScreens().lives, true)) addChild(lives);
//
// A maker left empty makes nothing: the screen goes on without that pop-up (the friends answer none, the
// store sells nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class CCNode;
class NSArray;
class PopLayerParent;

struct LevelScreens {
    // The lives pop-up; `refreshesItself`: it updates its count by itself.
    std::function<CCNode*(bool refreshesItself)> lives;
    // The help pages, answering `opener` when they close.
    std::function<CCNode*(PopLayerParent* opener)> help;
    // The sharing menu at a screen's index (its button's place).
    std::function<CCNode*(int index)> sharing;
    // The pop-up that starts a world-map stage, opened from an end screen, and the map's status bar over it.
    std::function<CCNode*(int32_t pack, int32_t level)> stageStart;
    std::function<CCNode*()> mapStatusBar;
    // The bulletin exchange of a condition gift ("level12").
    std::function<CCNode*(const std::string& condition)> conditionGift;
    // The friends whom a new best score of a world-map level overtakes (the friends' ranking takes the
    // score), and the player's own id with the friends ("" when there is none).
    std::function<NSArray*(int32_t level, int32_t score)> friendsOvertaken;
    std::function<std::string()> friendsPlayerId;
    // Buys a product of the store, the application granting it.
    std::function<void(const std::string& productId)> buy;
};

void setLevelScreens(LevelScreens screens);
const LevelScreens& levelScreens();

// The maker's node, or nullptr when the maker is empty.
template <class Maker, class... Args>
CCNode* makeLevelScreen(const Maker& maker, Args&&... args) {
    return maker ? maker(std::forward<Args>(args)...) : nullptr;
}
