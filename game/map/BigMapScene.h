// The world map's scene: it keeps the two facts of the arrival (whether the stage just won opened a new
// stage, and the gold won in a gold-mode stage) and builds the map when it enters, with the map music and
// the request for the gifts meant for this device. A map description that cannot be used leaves for the main
// menu instead. When the scene goes, the sprite frames and textures that only the caches still hold go with
// it: a level entered from the map does not carry the map's pictures (the next map reads them again).
//
//   BigMapScene* s = BigMapScene::sceneWithIsPass(true, 120);   // built by the loading scene only
#pragma once

#include <cstdint>

#include "map/BigMapLayer.h"
#include "map/MapStatusLayer.h"
#include "nodes/CCScene.h"

class BigMapScene : public CCScene {
public:
    static constexpr int kBulletinZ = 99;

    template <class T = BigMapScene>
    static T* sceneWithIsPass(bool isPass, int32_t gold) {
        return obelCreate<T>([&](T* s) { return s->initBigMapSceneWithIsPass(isPass, gold); });
    }

    ~BigMapScene() override;
    virtual bool initBigMapSceneWithIsPass(bool isPass, int32_t gold);
    void onEnter() override;

    bool isPass() const { return isPass_; }
    int32_t gold() const { return gold_; }
    // The map built on entering (nil before, or when the description was unusable).
    BigMapLayer* mapLayer() const { return layer_; }
    // The map's status bar (nil before the map is built).
    MapStatusLayer* mapStatusLayer() const { return layer_ ? layer_->mapStatusLayer() : nullptr; }

private:
    bool isPass_ = false;
    int32_t gold_ = 0;
    BigMapLayer* layer_ = nullptr;  // owned by the node tree
};
