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
class LevelLayer;
class WorldLayer;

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

    // The routes the world pages and the level grid send their parent. Virtual so that tests can record
    // them. Mode 1 shows the level grid of the saved last played world, with `gameSceneObject` as its
    // result of the last play when that is a LevelUnlockInfos.
    virtual void toLevelFromWorld(int32_t world);      // the world pages give way to the world's grid
    virtual void toWorldFromLevel();                   // the grid gives way to the world pages
    virtual void toMainMenuFromWorld();                // the world pages give way to the title screen
    virtual void toGame(int32_t pack, int32_t level);  // a classic level, through the loading scene
    virtual void toStreetFromLevelSel();               // the street, back-to 2
    virtual void toStreetFromLevelSel(int32_t clothesId);  // the street's clothes shop on that item
    WorldLayer* worldLayer() const { return worldLayer_; }
    LevelLayer* levelLayer() const { return levelLayer_; }

    // The scene that leads to a classic level: the program's routing (the loading scene), handed in so
    // the menus stay below it. Without a maker the play button does nothing.
    static void setClassicLevelSceneMaker(std::function<CCScene*(int32_t pack, int32_t level)> maker);

private:
    bool build(int32_t mode);

    int32_t mode_ = kModeMain;
    Ref<NSObject> object_;
    CCMenuItem* playItem_ = nullptr;  // a child of the menu
    // The screen layers while shown (children of the scene).
    WorldLayer* worldLayer_ = nullptr;
    LevelLayer* levelLayer_ = nullptr;
    CCNode* titleLayer_ = nullptr;
    bool entered_ = false;
};
