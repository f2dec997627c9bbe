// The menu hub: the one scene between start-up, the world map, the street and the levels. It shows one
// screen layer at a time, chosen by its mode when it enters: the title menu (mode 0, `init`), the level grid
// of the last played classic world (mode 1, `initForGameScene`, with the result of the last classic play or
// nil), or the classic world pages (mode 2, `initForWorldEndBackFromHouse`). The hosted layers send it their
// routes; every way out of the menus is one of its operations.
//
//   CCDirector::sharedDirector()->replaceScene(MenuScene::node());
//   hub->toGame(0, 3);   // from the level grid: through the loading scene to classic level 0-3
//
// The first classic level (pack 0, level 0) always starts with the intro movie "start.mov" over the game:
// the hub keeps itself alive, and 1 s later switches to the level (or to the street's house while the house
// is unnamed) and pauses the director while the movie still plays, so the destination starts when the
// movie ends. A movie that ends or cannot be opened before then leaves the director running. While the movie
// plays, going to the background pauses it and coming back resumes it at the stored time.
//
// The scenes beyond the menus (the loading scene's destinations, the street, the level scene's survival
// file) are the program's: it hands them in with `setRoutes`, so the menus stay below it and include no
// other screen. Without a route the operation does nothing (and no survival run counts as saved).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "menu/MenuLayerParents.h"
#include "nodes/CCScene.h"
#include "overlay/MoviePlayer.h"

class CCMenuItem;
class LevelLayer;
class MainMenuLayer;
class SurvivalOptionLayer;
class WorldLayer;

class MenuScene : public CCScene,
                  public MainMenuLayerParent,
                  public WorldLayerParent,
                  public LevelLayerParent,
                  public SurvivalOptionLayerParent {
public:
    enum : int32_t { kModeMain = 0, kModeLevels = 1, kModeWorlds = 2 };
    // The window height of tall screens, where the menus' fixed positions stand 44 points higher.
    static constexpr float kTallHeight = 568;
    static constexpr const char* kMovieFile = "start.mov";
    static constexpr float kMovieSwitchDelay = 1.0f;
    static constexpr const char* kEnterBackgroundNotification = "notification_app_enter_background";
    static constexpr const char* kEnterForegroundNotification = "notification_app_enter_foreground";
    // The street's first layers by where it was entered from.
    enum : int32_t { kStreetFromTitle = 1, kStreetFromLevels = 2, kStreetToHouse = 3 };

    struct Routes {
        std::function<CCScene*(bool isPass, int32_t gold)> bigMap;           // the world map's loading scene
        std::function<CCScene*(int32_t pack, int32_t level)> gameClassic;     // a classic level's loading scene
        std::function<CCScene*(bool continueSaved)> gameSurvival;             // a survival game's loading scene
        // The street entered from `from` (kStreetFrom…, kStreetToHouse), at the gate of a clothes item when given.
        std::function<CCScene*(int32_t from, std::optional<int32_t> gateClothesId)> street;
        std::function<bool()> survivalSaved;  // whether a survival run is saved to continue
    };
    static void setRoutes(Routes routes);

    template <class T = MenuScene>
    static T* node() { return obelCreate<T>(); }
    template <class T = MenuScene>
    static T* sceneForGameScene(NSObject* object) {
        return obelCreate<T>([&](T* s) { return s->initForGameScene(object); });
    }
    template <class T = MenuScene>
    static T* sceneForWorldEndBackFromHouse() {
        return obelCreate<T>([](T* s) { return s->initForWorldEndBackFromHouse(); });
    }

    bool init() override;
    ~MenuScene() override;
    // `object` (the result of the last classic play, a LevelUnlockInfos, or nil) is retained until entering.
    virtual bool initForGameScene(NSObject* object);
    virtual bool initForWorldEndBackFromHouse();
    // The mode acts once, before the base class enters.
    void onEnter() override;

    // ---- the routes the hosted layers send (virtual so tests can record them) ----
    void toBigMapFromMainMenu() override;
    virtual void toWorldFromMainMenu();
    void toMainMenuFromWorld() override;
    virtual void toMainMenuFromBigMap();
    void toLevelFromWorld(int32_t world) override;
    void toWorldFromLevel() override;
    // A classic level; pack 0 level 0 plays the intro movie first.
    void toGame(int32_t pack, int32_t level) override;
    void toSurvivalGame(bool continueSaved) override;
    void toStreetFromMainLayer() override;
    void toStreetFromLevelSel() override;
    void toStreetFromLevelSel(int32_t clothesId) override;
    // The survival options over the title menu when a saved survival game exists, else a new survival game.
    virtual void showSurvivalOption();
    // The survival options over the title menu, whether or not a saved game exists (the first step of
    // showSurvivalOption).
    void openSurvivalOption();
    // The title menu takes touches again; the survival options (if shown) leave.
    void hideSurvivalOption() override;

    // ---- the intro movie ----
    // 1 s after the movie started: the switch to the destination.
    void backToNext();
    void appPause(NSObject* notification = nullptr);
    void appResume(NSObject* notification = nullptr);
    void movieFinish(NSObject* notification = nullptr);

    int32_t mode() const { return mode_; }
    // The result handed to mode 1 until the scene enters (then the level grid holds it).
    NSObject* gameSceneObject() const { return tempLevelInfos_; }
    MainMenuLayer* mainMenuLayer() const { return mainMenuLayer_; }
    WorldLayer* worldLayer() const { return worldLayer_; }
    LevelLayer* levelLayer() const { return levelLayer_; }
    SurvivalOptionLayer* survivalOptLayer() const { return survivalOptLayer_; }
    // The title menu's play button (nil while the title menu is not shown).
    CCMenuItem* playItem() const;
    MoviePlayer* movie() const { return movie_; }
    double moviePlayedTime() const { return moviePlayedTime_; }
    // Whether this scene paused the director for the movie (until movieFinish).
    bool pausedForMovie() const { return pausedForMovie_; }

private:
    bool initWithMode(int32_t mode);
    // Takes the shown screen layer off (with clean-up).
    void removeScreens();
    void showMainMenu();
    void showWorlds();
    void showLevels(int32_t world, NSObject* record);
    // Leaves for `next`, a route's answer; a missing one is logged ("no way to <where>") and the menus stay.
    static void replaceWith(CCScene* next, const char* where);
    // The street by its route (see Routes::street).
    static void toStreet(int32_t from, std::optional<int32_t> gateClothesId);

    int32_t mode_ = kModeMain;
    bool modeDone_ = false;
    Ref<NSObject> tempLevelInfos_;
    // The screen layers while shown (children of the scene).
    MainMenuLayer* mainMenuLayer_ = nullptr;
    WorldLayer* worldLayer_ = nullptr;
    LevelLayer* levelLayer_ = nullptr;
    SurvivalOptionLayer* survivalOptLayer_ = nullptr;
    // The intro movie.
    Ref<MoviePlayer> movie_;
    double moviePlayedTime_ = 0;
    bool keptForMovie_ = false;
    bool pausedForMovie_ = false;
};
