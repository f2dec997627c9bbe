// The menu scene, in its least form until the menus are built: a plain screen with the game's name and a
// play button that goes through the loading scene to classic level 0-1. It starts the background music when
// it enters. `init` makes the main menu (mode 0); `initForGameScene` the menu opened on the level screen
// (mode 1), which keeps the object it is given.
//
//   CCDirector::sharedDirector()->replaceScene(MenuScene::node());
//   menu->play();    // what the button does
#pragma once

#include <cstdint>

#include "nodes/CCScene.h"

class CCMenuItem;

class MenuScene : public CCScene {
public:
    enum : int32_t { kModeMain = 0, kModeLevels = 1 };
    // The level the play button starts.
    static constexpr int32_t kPlayPack = 0, kPlayLevel = 1;

    template <class T = MenuScene>
    static T* node() { return obelCreate<T>(); }
    template <class T = MenuScene>
    static T* sceneForGameScene(NSObject* object) {
        return obelCreate<T>([&](T* s) { return s->initForGameScene(object); });
    }

    bool init() override;
    // `object` is retained.
    virtual bool initForGameScene(NSObject* object);
    void onEnter() override;

    int32_t mode() const { return mode_; }
    NSObject* gameSceneObject() const { return object_; }
    CCMenuItem* playItem() const { return playItem_; }
    // Replaces the running scene with a loading scene whose destination is classic level 0-1.
    void play();

private:
    bool build(int32_t mode);

    int32_t mode_ = kModeMain;
    Ref<NSObject> object_;
    CCMenuItem* playItem_ = nullptr;  // a child of the menu
};
