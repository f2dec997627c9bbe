// The world-map scene, in its least form until the world map is built: its initialiser only records its
// arguments (whether a level was just passed, and the gold won).
//
//   BigMapScene* s = new BigMapScene();  s->initBigMapSceneWithIsPass(true, 120);
#pragma once

#include <cstdint>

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
        return true;
    }

    bool isPass() const { return isPass_; }
    int32_t gold() const { return gold_; }

private:
    bool isPass_ = false;
    int32_t gold_ = 0;
};
