// The end of a level as the level scene shows it until the win and fail screens exist: a cream panel over
// the level with the heading, the record's stars (as many filled as it has), the score and the gold by a
// coin, and three round picture buttons on its lower edge: the world map (a folded map with a pin), back to
// a menu (a house) and the level again (a circular arrow; green after a fail, where it is the main choice).
// The pictures are the content kit's ("jsjm_….png" of image.ar); the heading and the numbers are labels.
// It keeps the finished-level record it was made with.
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
    // The buttons' pictures (their normal looks; "_b" for "_a" is the pressed twin). The play harness's
    // simple player knows the replay after a win and the map.
    static constexpr const char* kMapPicture = "jsjm_map_a.png";
    static constexpr const char* kMenuPicture = "jsjm_menu_a.png";
    static constexpr const char* kReplayWinPicture = "jsjm_replay_a.png";
    static constexpr const char* kReplayFailPicture = "jsjm_retry_a.png";
    static constexpr int kStarCount = 3;

    static LevelEndLayer* layerWithRecord(const WinFailLayerInfos& info, bool won, int32_t mode);
    bool initWithRecord(const WinFailLayerInfos& info, bool won, int32_t mode);

    const WinFailLayerInfos& record() const { return record_; }
    bool won() const { return won_; }
    int32_t mode() const { return mode_; }
    BubbleMenuItem* button(Route route) const;
    // The result as shown: the heading, and the stars, score and gold in one line (the panel shows them as
    // star pictures, the score and the gold by its coin).
    std::string headingText() const;
    std::string resultText() const;
    // How many of the panel's stars are filled: the record's stars, 0 to kStarCount.
    int filledStars() const;
    // Takes the route (once); false when there is no level scene to ask or a route was taken already.
    bool choose(Route route);

private:
    GameScene* levelScene() const;
    BubbleMenuItem* makeButton(const char* picture, Route route);

    WinFailLayerInfos record_;
    bool won_ = false;
    int32_t mode_ = 0;
    bool chosen_ = false;
    BubbleMenuItem* buttons_[3] = {};  // children of the layer's menu
};
