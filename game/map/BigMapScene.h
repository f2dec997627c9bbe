// The world-map scene, in its least form until the world map is built: its initialiser records its
// arguments (whether a level was just passed, and the gold won) and adds the status bar at its place (z 99).
//
//   BigMapScene* s = new BigMapScene();  s->initBigMapSceneWithIsPass(true, 120);
#pragma once

#include <cstdint>

#include "map/MapStatusLayer.h"
#include "nodes/CCScene.h"

class BigMapScene : public CCScene {
public:
    template <class T = BigMapScene>
    static T* sceneWithIsPass(bool isPass, int32_t gold) {
        return obelCreate<T>([&](T* s) { return s->initBigMapSceneWithIsPass(isPass, gold); });
    }

    virtual bool initBigMapSceneWithIsPass(bool isPass, int32_t gold) {
        if (!CCScene::init()) return false;
        isPass_ = isPass;
        gold_ = gold;
        mapStatusLayer_ = MapStatusLayer::node();
        if (mapStatusLayer_) addChild(mapStatusLayer_, kStatusBarZ);
        return true;
    }

    static constexpr int kStatusBarZ = 99;
    MapStatusLayer* mapStatusLayer() const { return mapStatusLayer_; }

    bool isPass() const { return isPass_; }
    int32_t gold() const { return gold_; }

private:
    bool isPass_ = false;
    int32_t gold_ = 0;
    MapStatusLayer* mapStatusLayer_ = nullptr;  // owned by the node tree
};
