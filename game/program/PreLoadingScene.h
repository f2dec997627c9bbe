// The first scene of every launch: the launch image for 0.1 s, then the logo scene replaces it and, once the
// logo is on the screen, the world-map warm-up runs inside the logo's half second: a world-map layer is
// built and thrown away, so that the map's textures and sprite frames are already in the engine's caches
// when the map is first shown. (Run before the hand-over, the warm-up would hold the launch picture and push
// the menu back by its whole time.)
//
//   CCDirector::sharedDirector()->runWithScene(PreLoadingScene::node());
//
// `loadLongTimeRes` (the warm-up alone) and `loadAssetsThenGotoMainMenu` (the menu once warmed up) are a
// second road to the menu that nothing takes.
#pragma once

#include <string>
#include <vector>

#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

class BigMapLayer;

class PreLoadingScene : public CCScene {
public:
    static constexpr float kWarmUpDelay = 0.1f;

    template <class T = PreLoadingScene>
    static T* node() { return obelCreate<T>(); }

    ~PreLoadingScene() override;
    // The base init, then a PreLoadingLayer.
    bool init() override;
    // Waits kWarmUpDelay, then hands over to the logo scene with the warm-up to run while the logo shows.
    void onEnter() override;

    void loadLongTimeRes(float ignored);
    void loadAssetsThenGotoMainMenu(float ignored);

    bool isLoaded() const { return isLoaded_; }
    // The world-map layer, held only during the warm-up.
    BigMapLayer* big() const { return big_; }
    // Seconds on the steady clock that the last warm-up's map build (and its throwing away) took in this
    // process, or -1 before any warm-up ran: the warm-up's share of the start-up time.
    static double lastWarmUpSeconds();

    // Texture keys of the pictures being decoded ahead for the logo and the warm-up, not yet dropped.
    const std::vector<std::string>& prefetched() const { return prefetched_; }

private:
    void warmUp();
    void handOverToLogo();
    // Starts decoding the logo's and the map's pictures ahead (kept in `prefetched_`).
    void prefetchPictures();
    // Forgets the decodes started ahead that nothing took (the scene left, or the map did not need them).
    void dropPrefetches();

    bool isLoaded_ = false;
    BigMapLayer* big_ = nullptr;  // owned during the warm-up
    std::vector<std::string> prefetched_;
};

// The launch image at the window's centre: "Default-568h@2x.png" on 568-point windows, else "Default.png".
class PreLoadingLayer : public CCLayer {
public:
    template <class T = PreLoadingLayer>
    static T* node() { return obelCreate<T>(); }
    bool init() override;
};

// `tall` on 568-point windows, else `normal`.
const char* launchPictureName(const char* normal, const char* tall);
// A plain bundle picture at the window's centre: `tall` on 568-point windows, else `normal`.
void addLaunchPicture(CCNode* parent, const char* normal, const char* tall);
