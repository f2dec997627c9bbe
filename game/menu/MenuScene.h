// The menu scene, in its least form until the menus are built: a title screen with the game's name and a
// play button (the main menu's play pictures) that goes through the loading scene to classic level 0-1. It starts the background music when
// it enters. `init` makes the main menu (mode 0); `initForGameScene` the menu opened on the level screen
// (mode 1), which keeps the object it is given.
//
//   CCDirector::sharedDirector()->replaceScene(MenuScene::node());
//   menu->play();    // what the button does
#pragma once

#include <cstdint>
#include <functional>

#include "nodes/CCScene.h"

class CCMenuItem;

class MenuScene : public CCScene {
public:
    enum : int32_t { kModeMain = 0, kModeLevels = 1 };
    // The level the play button starts.
    static constexpr int32_t kPlayPack = 0, kPlayLevel = 1;
    // The window height of tall screens, which add the border art above and below.
    static constexpr float kTallHeight = 568;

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
    // Replaces the running scene with the scene that leads to classic level 0-1 (the loading scene).
    void play();

    // The scene that leads to a classic level: the program's routing (the loading scene), handed in so
    // the menus stay below it. Without a maker the play button does nothing.
    static void setClassicLevelSceneMaker(std::function<CCScene*(int32_t pack, int32_t level)> maker);

private:
    bool build(int32_t mode);

    int32_t mode_ = kModeMain;
    Ref<NSObject> object_;
    CCMenuItem* playItem_ = nullptr;  // a child of the menu
};
