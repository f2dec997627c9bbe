// The street scene, in its least form until the street is built: its initialiser only records its
// arguments (the scene to return to, and the saved data it keeps).
//
//   StreetScene* s = new StreetScene();  s->initWithLastScene(1, data);
#pragma once

#include <cstdint>

#include "nodes/CCScene.h"
#include "support/NSData.h"

class StreetScene : public CCScene {
public:
    template <class T = StreetScene>
    static T* sceneWithLastScene(int32_t lastScene, NSData* saveData) {
        return obelCreate<T>([&](T* s) { return s->initWithLastScene(lastScene, saveData); });
    }

    // `saveData` is retained.
    virtual bool initWithLastScene(int32_t lastScene, NSData* saveData) {
        if (!CCScene::init()) return false;
        lastScene_ = lastScene;
        saveData_ = saveData;
        return true;
    }

    int32_t lastScene() const { return lastScene_; }
    NSData* saveData() const { return saveData_; }

private:
    int32_t lastScene_ = 0;
    Ref<NSData> saveData_;
};
