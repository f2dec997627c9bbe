/*
 * Hosts the title, world and level screens, one at a time, and turns their parent calls into
 * either another child layer or a whole new scene. The starting mode is only stored at creation;
 * the first onEnter builds its screen. Scenes outside the menu are made by route functions kept in
 * one shared set, which must be filled through setRoutes before a button needs them. The intro
 * movie is the special case: the next scene is put in place under it, and movieFinish undoes what
 * was held for its sake.
 */
#include "menu/MenuScene.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "anim/AeAnimation.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "menu/Advertising.h"
#include "menu/LevelLayer.h"
#include "menu/MainMenuLayer.h"
#include "menu/SurvivalOptionLayer.h"
#include "menu/WorldLayer.h"
#include "menus/CCMenu.h"
#include "overlay/MoviePlayer.h"
#include "overlay/OverlayRoot.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"
#include "ui/SceneRoute.h"

namespace {

MenuScene::Routes& menuRoutes() {
    // Built on first use and shared by every hub, so the routes outlive any single scene.
    static MenuScene::Routes routes;
    return routes;
}

// May be null; the callers test it and fall back to world 0 or the first level.
GameSaveInfos* hubSave() { return GameDataManager::singleton()->saveInfo(); }

}  // namespace

void MenuScene::setRoutes(Routes routes) { menuRoutes() = std::move(routes); }

void MenuScene::replaceWith(CCScene* next, const char* where) { leaveByRoute(next, "MenuScene", where); }

bool MenuScene::initWithMode(int32_t mode) {
    if (!CCScene::init()) return false;
    mode_ = mode;
    return true;
}

bool MenuScene::init() { return initWithMode(kModeMain); }

MenuScene::~MenuScene() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool MenuScene::initForGameScene(NSObject* object) {
    if (!initWithMode(kModeLevels)) return false;
    // Only held here; the first onEnter hands it to the level grid.
    tempLevelInfos_ = object;
    return true;
}

bool MenuScene::initForWorldEndBackFromHouse() { return initWithMode(kModeWorlds); }

void MenuScene::onEnter() {
    // A scene can enter the stage more than once. Without this flag, coming back would throw away
    // the screen the player had reached and build the starting one again.
    if (!modeDone_) {
        modeDone_ = true;
        if (mode_ == kModeLevels) {
            GameSaveInfos* save = hubSave();
            const int32_t world = save ? save->lastPlayedWorld : 0;
            // Keeps the record alive through showLevels, since the member that held it is cleared
            // before the grid is made.
            Ref<NSObject> record = tempLevelInfos_;
            tempLevelInfos_ = nullptr;  // the level grid holds it now
            showLevels(world, record.get());
            // World 0, which is also the value used without a save, opens its levels without
            // advertising.
            if (world >= 1) {
                menuShowFullscreenAd();
                menuEnableBannerAd();
            }
        } else if (mode_ == kModeWorlds) {
            showWorlds();
        } else {
            showMainMenu();
        }
    }
    // Comes last so that the screen just added enters together with the scene's other children.
    CCScene::onEnter();
}

CCMenuItem* MenuScene::playItem() const { return mainMenuLayer_ ? mainMenuLayer_->playItem() : nullptr; }

// ---- the screen layers -------------------------------------------------------------------------------------

void MenuScene::removeScreens() {
    if (mainMenuLayer_) mainMenuLayer_->removeFromParentAndCleanup(true);
    if (worldLayer_) worldLayer_->removeFromParentAndCleanup(true);
    if (levelLayer_) levelLayer_->removeFromParentAndCleanup(true);
    // Removal may free the layers, and playItem and openSurvivalOption test these pointers, so
    // they must not outlive them. The survival options are no screen and are not touched here.
    mainMenuLayer_ = nullptr;
    worldLayer_ = nullptr;
    levelLayer_ = nullptr;
}

void MenuScene::showMainMenu() {
    removeScreens();
    if (MainMenuLayer* title = MainMenuLayer::node()) {
        mainMenuLayer_ = title;
        addChild(title);
    }
}

void MenuScene::showWorlds() {
    removeScreens();
    if (WorldLayer* pages = WorldLayer::node()) {
        worldLayer_ = pages;
        addChild(pages);
    }
}

void MenuScene::showLevels(int32_t world, NSObject* record) {
    removeScreens();
    // A null record, or an object of another type, reaches the grid as null, which is also what
    // toLevelFromWorld passes.
    if (LevelLayer* grid = LevelLayer::layerWithWorld(world, dynamic_cast<LevelUnlockInfos*>(record))) {
        levelLayer_ = grid;
        addChild(grid);
    }
}

// ---- the routes ----------------------------------------------------------------------------------------

void MenuScene::toBigMapFromMainMenu() {
    const auto& bigMap = menuRoutes().bigMap;
    // Without a route the null goes on to leaveByRoute together with the name of the destination;
    // the other routes work the same way.
    replaceWith(bigMap ? bigMap(false, 0) : nullptr, "the world map");
}

void MenuScene::toWorldFromMainMenu() { showWorlds(); }

void MenuScene::toMainMenuFromWorld() {
    menuShowFullscreenAd();
    showMainMenu();
}

// Shows the advertisement only; the current screen stays as it is.
void MenuScene::toMainMenuFromBigMap() { menuShowFullscreenAd(); }

void MenuScene::toLevelFromWorld(int32_t world) { showLevels(world, nullptr); }

void MenuScene::toWorldFromLevel() { showWorlds(); }

void MenuScene::toSurvivalGame(bool continueSaved) {
    const auto& survival = menuRoutes().gameSurvival;
    replaceWith(survival ? survival(continueSaved) : nullptr, "a survival game");
}

void MenuScene::toStreet(int32_t from, std::optional<int32_t> gateClothesId) {
    const auto& street = menuRoutes().street;
    // An empty gate means plainly the street, while a given id is passed on, so id 0 remains
    // different from no gate.
    replaceWith(street ? street(from, gateClothesId) : nullptr, "the street");
}

void MenuScene::toStreetFromMainLayer() { toStreet(kStreetFromTitle, std::nullopt); }

void MenuScene::toStreetFromLevelSel() { toStreet(kStreetFromLevels, std::nullopt); }

void MenuScene::toStreetFromLevelSel(int32_t clothesId) { toStreet(kStreetFromLevels, clothesId); }

void MenuScene::showSurvivalOption() {
    const auto& saved = menuRoutes().survivalSaved;
    // An unset route counts as no saved game: a new one starts at once and the options are
    // skipped.
    if (!saved || !saved()) {
        toSurvivalGame(false);
        return;
    }
    openSurvivalOption();
}

void MenuScene::openSurvivalOption() {
    // A second call while the options are open would add a second layer and lose the pointer to
    // the first.
    if (survivalOptLayer_) return;
    // The title menu lies under the options and would still take touches; hideSurvivalOption turns
    // it on again.
    if (mainMenuLayer_ && mainMenuLayer_->menu()) mainMenuLayer_->menu()->setTouchEnabled(false);
    if (SurvivalOptionLayer* options = SurvivalOptionLayer::node()) {
        survivalOptLayer_ = options;
        addChild(options);
    }
}

void MenuScene::hideSurvivalOption() {
    if (mainMenuLayer_ && mainMenuLayer_->menu()) mainMenuLayer_->menu()->setTouchEnabled(true);
    if (survivalOptLayer_) survivalOptLayer_->removeFromParentAndCleanup(true);
    survivalOptLayer_ = nullptr;
}

// ---- the intro movie -----------------------------------------------------------------------------------

void MenuScene::toGame(int32_t pack, int32_t level) {
    // Only pack 0 with level 0 goes through the movie; (0, 1) or (1, 0) starts its level directly.
    if (pack != 0 || level != 0) {
        const auto& classic = menuRoutes().gameClassic;
        replaceWith(classic ? classic(pack, level) : nullptr, "a classic level");
        return;
    }
    if (movie_) return;  // the movie already runs
    // Replacing the scene drops the director's hold on this one while the movie's notifications
    // still have to reach it. The flag makes sure movieFinish gives back exactly this one retain.
    retain();  // until the movie ends
    keptForMovie_ = true;
    // Scheduled before the player is made, so the switch to the next scene happens even when there
    // is no player and movieFinish has already run.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kMovieSwitchDelay),
                                  CCCallBlock::actionWithBlock([this] { backToNext(); })));
    movie_ = MoviePlayer::playerWithFile(CCFileUtils::sharedFileUtils()->bundlePath() + "/" + kMovieFile);
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Paired with resumeBG in movieFinish, so it has to come before the early way out below.
    SoundManager::singleton()->pauseBG();
    if (!movie_) {  // no player at all: the movie is over before it began
        movieFinish();
        return;
    }
    movie_->prepareToPlay();
    const CGSize win = CCDirector::sharedDirector()->winSize();
    movie_->view()->setHidden(false);
    movie_->view()->setFrame(CGRectMake(0, 0, win.width, win.height));
    movie_->view()->setCenter(ccp(win.width / 2, win.height / 2));
    if (OverlayRoot* overlay = OverlayRoot::sharedOverlay()) overlay->addSubview(movie_->view());
    // Playback waits for the play call at the end, when the observers are in place and a finish
    // notice cannot slip by.
    movie_->setShouldAutoplay(false);
    movie_->setControlStyle(MPMovieControlStyleNone);
    // Bound to this player, so another movie's end is not taken for this one's.
    center->addObserver(this, notification_selector(MenuScene::movieFinish), kMPMoviePlayerPlaybackDidFinishNotification,
                        movie_.get());
    center->addObserver(this, notification_selector(MenuScene::appPause), kEnterBackgroundNotification, nullptr);
    center->addObserver(this, notification_selector(MenuScene::appResume), kEnterForegroundNotification, nullptr);
    movie_->play();
}

void MenuScene::backToNext() {
    // movieFinish may drop the last reference to this scene, and without this one the rest of the
    // call would run on a freed object.
    Ref<MenuScene> keep(this);
    GameSaveInfos* save = hubSave();
    // The save decides the destination: the street when the house name is still to be asked for,
    // else level (0, 0).
    if (save && save->askInputHouseName()) {
        toStreet(kStreetToHouse, std::nullopt);
    } else {
        const auto& classic = menuRoutes().gameClassic;
        replaceWith(classic ? classic(0, 0) : nullptr, "the first level");
    }
    if (!movie_) return;  // the movie ended already: nothing holds the destination back
    if (movie_->failedToOpen() || movie_->hasFinished()) {
        movieFinish();  // its notice may still be on the way: it counts as over now
        return;
    }
    // Holds the new scene still under the running movie; the flag tells movieFinish that there is
    // a pause to undo.
    CCDirector::sharedDirector()->pause();
    pausedForMovie_ = true;
}

void MenuScene::appPause(NSObject*) {
    if (!movie_) return;
    moviePlayedTime_ = movie_->playableDuration();
    movie_->pause();
}

void MenuScene::appResume(NSObject*) {
    if (!movie_) return;
    movie_->setInitialPlaybackTime(moviePlayedTime_);
    movie_->play();
}

// Reached from the player's notice, from toGame without a player, or from backToNext. Each undo
// step depends on a flag or pointer that is cleared with it, so the director is resumed and the
// retain released only if that was really due.
void MenuScene::movieFinish(NSObject*) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (movie_) {
        // Needs the player as its key, so it must run before movie_ is cleared.
        center->removeObserver(this, kMPMoviePlayerPlaybackDidFinishNotification, movie_.get());
        movie_->view()->removeFromSuperview();
    }
    center->removeObserver(this, kEnterBackgroundNotification, nullptr);
    center->removeObserver(this, kEnterForegroundNotification, nullptr);
    movie_ = nullptr;
    SoundManager::singleton()->resumeBG();
    // Not set when the movie ends before the switch; the director is then still running and the
    // delayed backToNext goes ahead normally.
    if (pausedForMovie_) {
        pausedForMovie_ = false;
        CCDirector::sharedDirector()->resume();
    }
    if (keptForMovie_) {
        // Cleared before the release, which may destroy this scene; no member may be touched after
        // it.
        keptForMovie_ = false;
        release();
    }
}
