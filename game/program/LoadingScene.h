// The loading scene that stands between screens: it builds its destination scene at once (when it is
// made), then shows a loading screen (background, tip picture and text, ten bouncing letters, and on
// 568-point windows two border pictures), loads the destination's sprite sheets from "image.ar" one per
// frame once 0.15 s have passed (last name first), and in the frame after the last sheet replaces itself
// with the destination. Every step runs on the engine's scheduler and action clock.
//
//   if (LoadingScene* s = LoadingScene::sceneToGameClassicWithPack(0, 1))
//       CCDirector::sharedDirector()->replaceScene(s);
//
// The eight initialisers name their destinations; each has an autoreleased class constructor `sceneTo…`.
// An initialiser whose destination cannot be built fails (the constructor answers nil), so a loading scene
// never waits for nothing.
#pragma once

#include <cstdint>

#include "nodes/CCScene.h"
#include "support/CCArray.h"
#include "support/ccTypes.h"

class CCLabelBMFont;
class CCSprite;
class NSData;

class LoadingScene : public CCScene {
public:
    using LoadResFunc = void (LoadingScene::*)();
    static constexpr float kStartDelay = 0.15f;
    static constexpr int32_t kFirstTip = 2, kLastTip = 15;
    static constexpr int kLetterCount = 10;
    // The letters' bounce: up and down by this much, each way in kBounceTime, then a rest; letter i starts
    // after i × kLetterStagger.
    static constexpr float kBounceHeight = 4.7f, kBounceTime = 0.1f, kBounceRest = 0.7f, kLetterStagger = 0.08f;
    // How much higher than on the 480-point screen things stand on a 568-point one.
    static constexpr float kTallRise = 44.0f;

    // The destinations.
    bool initToBigMapSceneWithIsPass(bool isPass, int32_t gold);
    bool initToGameWorldWithPack(int32_t pack, int32_t level);
    bool initToGameClassicWithPack(int32_t pack, int32_t level);
    bool initToGameSurvival(bool continueSaved);
    bool initToGameSurvivalAtPack(int32_t pack, int32_t level);
    bool initToGameWithStreetSavePack(NSData* saveData);
    bool initToStreetLastScene(int32_t lastScene, NSData* saveData);
    bool initToMenuClassicBack(NSObject* object);
    bool initToMenuMain();

    static LoadingScene* sceneToBigMapSceneWithIsPass(bool isPass, int32_t gold);
    static LoadingScene* sceneToGameWorldWithPack(int32_t pack, int32_t level);
    static LoadingScene* sceneToGameClassicWithPack(int32_t pack, int32_t level);
    static LoadingScene* sceneToGameSurvival(bool continueSaved);
    // A new survival game starting at a level of the survival order (the play harness).
    static LoadingScene* sceneToGameSurvivalAtPack(int32_t pack, int32_t level);
    static LoadingScene* sceneToGameWithStreetSavePack(NSData* saveData);
    static LoadingScene* sceneToStreetLastScene(int32_t lastScene, NSData* saveData);
    static LoadingScene* sceneToMenuClassicBack(NSObject* object);
    static LoadingScene* sceneToMenuMain();

    // Hands the scenes below the program their ways into routing, through this loading screen: a level that
    // cannot be played goes to the menu hub; the menu hub's ways to the map, the levels and survival games.
    // `removeRoutes` takes them back.
    static void installRoutes();
    static void removeRoutes();

    // The sheet operations: append the destination's sheet names to resInfos.
    void loadBigMapRes() {}
    void loadGameRes();
    void loadStreetRes();
    void loadMenuRes() {}

    // Builds the loading screen and starts loading.
    void onEnterTransitionDidFinish() override;
    // Leaving for good: the screen is taken down and its pictures, which only the texture cache holds then,
    // leave the cache (the next loading screen reads them again), so they are not resident under the
    // destination; what they freed goes back to the system.
    void onExit() override;
    // One step of loading (scheduled every frame).
    void loadStep(float dt);
    // Replaces the running scene with the destination.
    void goNext();

    LoadResFunc loadResFunc() const { return loadResFunc_; }
    CCScene* nextScene() const { return nextScene_; }
    CCArray* resInfos() const { return resInfos_; }
    float cheatDelay() const { return cheatDelay_; }
    // The loading screen's parts (nil before it is built, or when a picture is missing).
    CCSprite* tipPicture() const { return tipPicture_; }
    CCLabelBMFont* tipLabel() const { return tipLabel_; }
    CCSprite* letter(int i) const { return i >= 0 && i < kLetterCount ? letters_[i] : nullptr; }
    CCSprite* border(int i) const { return i >= 0 && i < 2 ? borders_[i] : nullptr; }
    // The tip shown by this screen (0 before it is built).
    int32_t tipNumber() const { return tipNumber_; }

    // The layout: where the tip picture of tip n and letter i stand, and the y of the tip text's top edge.
    static CGPoint tipPicturePosition(int32_t n, bool tall);
    static CGPoint letterPosition(int i, bool tall);
    static float tipTextTop(bool tall) { return tall ? 242.0f + kTallRise : 242.0f; }
    // The tip after tip n: n + 1 below the last tip, else the first.
    static int32_t nextTip(int32_t n) { return n < kLastTip ? n + 1 : kFirstTip; }
    // Loads the sheet `name` (name.plist and name.png, "-hd" members at a content scale of 2) from "image.ar".
    static void loadSheet(const std::string& name);

private:
    // Base init, the sheet operation, and the destination made by `build` (which the scene owns).
    template <class Build>
    bool initTo(LoadResFunc func, Build build);
    void buildScreen();

    LoadResFunc loadResFunc_ = nullptr;
    Ref<CCScene> nextScene_;
    Ref<CCArray> resInfos_;
    float cheatDelay_ = 0.0f;
    bool returnedFreedMemory_ = false;
    int32_t tipNumber_ = 0;
    // Children of the scene.
    CCSprite* tipPicture_ = nullptr;
    CCLabelBMFont* tipLabel_ = nullptr;
    CCSprite* letters_[kLetterCount] = {};
    CCSprite* borders_[2] = {};
};
