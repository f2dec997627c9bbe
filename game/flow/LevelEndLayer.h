// The end of a level as the level scene shows it until the win and fail screens exist: a panel over the
// level with the result (stars, score and gold, drawn as text by the game) and three ways on: the world
// map, back to a menu, and the level again. It keeps the finished-level record it was made with.
//
//   LevelEndLayer* l = LevelEndLayer::layerWithRecord(info, true, GameScene::kModeClassic);
//   scene->mainContentLayer()->addChild(l, 2, GameScene::kTagEndLayer);
//   l->choose(LevelEndLayer::Route::Replay);   // what its replay button does
//
// The routes ask the level scene it stands in (its parent's parent): the map goes to the world map (after a
// world-map win opening the next stage first, as the win screen would), the menu through
// `toMenuForWinFail`, and the replay removes the layer and replays the level with its background. Only the
// first choice counts.
#pragma once

#include <cstdint>
#include <string>

#include "flow/WinFailLayerInfos.h"
#include "nodes/CCLayer.h"

class BubbleMenuItem;
class CCLabelTTF;
class GameScene;

class LevelEndLayer : public CCLayer {
public:
    enum class Route { Map, Menu, Replay };
    // The buttons' words; the play harness's simple player knows the replay after a win and the map.
    static constexpr const char* kMapText = "World map";
    static constexpr const char* kMenuText = "Menu";
    static constexpr const char* kReplayWinText = "Replay";
    static constexpr const char* kReplayFailText = "Try again";

    static LevelEndLayer* layerWithRecord(const WinFailLayerInfos& info, bool won, int32_t mode);
    bool initWithRecord(const WinFailLayerInfos& info, bool won, int32_t mode);

    const WinFailLayerInfos& record() const { return record_; }
    bool won() const { return won_; }
    int32_t mode() const { return mode_; }
    BubbleMenuItem* button(Route route) const;
    // The result as shown: the heading and the line of stars, score and gold.
    std::string headingText() const;
    std::string resultText() const;
    // Takes the route (once); false when there is no level scene to ask or a route was taken already.
    bool choose(Route route);

private:
    GameScene* levelScene() const;
    BubbleMenuItem* makeButton(const char* text, Route route);

    WinFailLayerInfos record_;
    bool won_ = false;
    int32_t mode_ = 0;
    bool chosen_ = false;
    BubbleMenuItem* buttons_[3] = {};  // children of the layer's menu
};
