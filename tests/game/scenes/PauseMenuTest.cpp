// The pause menu over a level: the circle picker by direction and distance, the life rule for leaving
// and replaying, the sound and music switches, continue, help, replay and the street route, the fly-in and
// fly-out places on both screens, and touches that go on to what lies below.
#include <cmath>
#include <functional>
#include <memory>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "flow/GamePauseLayer.h"
#include "flow/LevelScreens.h"
#include "map/BigMapScene.h"
#include "menu/HelpLayer.h"
#include "menu/LifeLayer.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/SinaMenu.h"
#include "program/LoadingScene.h"

using scenetest::SceneFixture;
using scenetest::TallSceneFixture;

namespace {

// One row of the table that checkPlaces walks twice, once after the fly-in and once after the
// fly-out. The fly-out is held in multiples of the element's own size, so the table stays right
// when a picture changes its size.
struct PausePlace {
    const char* name;
    std::function<CCNode*(GamePauseLayer*)> node;
    float x, y;                  // on the 480-point screen
    // For example, help with 0 heights and 2 widths keeps its y and ends two of its own widths to
    // the right.
    float outDyHeights, outDxWidths;  // the fly-out: y moved by heights, x by widths
};

// Built once, on the first call. The rows hold functions that fetch a node from a given menu
// rather than the nodes themselves, since each test makes its own menu. The replay button is the
// one toStreet() returns.
const std::vector<PausePlace>& pausePlaces() {
    static const std::vector<PausePlace> places = {
        {"sound", [](GamePauseLayer* m) { return m->soundToggle(); }, 120, 33.75f, -2.5f, 0},
        {"music", [](GamePauseLayer* m) { return m->musicToggle(); }, 160, 33.75f, -2.5f, 0},
        {"continue", [](GamePauseLayer* m) { return m->continueButton(); }, 289.5f, 33.5f, -2, 0},
        {"map", [](GamePauseLayer* m) { return m->toMenu(); }, 160, 294.25f, 3, 0},
        {"help", [](GamePauseLayer* m) { return m->toHelp(); }, 210.5f, 226.5f, 0, 2},
        {"replay", [](GamePauseLayer* m) { return m->toStreet(); }, 110, 225.75f, 0, -2},
    };
    return places;
}

// Shared by the 480- and 568-point fixtures.
template <class Base>
class PauseMenuBase : public Base {
protected:
    // Null until playClassic or the test itself starts a level. pauseNow and most checks read
    // through it, so a level must be started first.
    GameScene* s = nullptr;

    // Ends the opening by hand and puts the level straight into play, so a test can pause without
    // waiting for the opening to run.
    void playClassic(int level = 1) {
        // The base is a template parameter, so its members are found only through this-> here; the
        // tests below, in ordinary classes, name them directly.
        s = this->play(GameScene::sceneWithClassic(0, level));
        s->gameLayer()->startLightFinish();
        s->gameLayer()->gameState = GameLayer::kStatePlay;
    }
    // Looks the menu up by its tag after pausing and gives null when there is none or the node is
    // of another type, hence the ASSERT_NE in the tests. The menu is there at once, but its
    // buttons are still flying in; tests that touch them wait 0.8 s first.
    GamePauseLayer* pauseNow() {
        s->doGamePause();
        return dynamic_cast<GamePauseLayer*>(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu));
    }
    // Touches in window points (origin lower left) through the view's real touch input.
    void touch(menutest::WindowEvent::Type type, CGPoint p) {
        // Made on the first touch and then kept, so that a press, its moves and its lift all come
        // from one player.
        if (!player) player = std::make_unique<menutest::TouchPlayer>(this->view->view);
        // The events count y from the top of the window, the tests from the bottom: on the
        // 480-point screen a point at y 323 is sent as 480 - 323 = 157.
        player->play({{type, p.x, this->windowHeight() - p.y}});
    }
    void tap(CGPoint p) {
        touch(menutest::kDown, p);
        touch(menutest::kUp, p);
    }
    // Tests clear the recorded sounds before the step they check, so that pausing and the fly-in
    // do not add to the count.
    int effectCount(const std::string& file) const { return this->sounds->effectCount(file); }
    std::unique_ptr<menutest::TouchPlayer> player;

    // The elements at their places after the fly-in, then after the fly-out (y 'lift' higher).
    void checkPlaces(float lift) {
        // A level must be running already; the 44-point lift belongs to the tall fixture and 0 to
        // the short one.
        GamePauseLayer* menu = pauseNow();
        ASSERT_NE(menu, nullptr);
        // Read before any time passes: the picker's centre does not fly in with the buttons.
        EXPECT_EQ(menu->menuCenter(), ccp(158.5f, 243 + lift));
        // Longer than the fly-in, so the positions read next are the resting ones.
        this->advance(0.8);
        for (const PausePlace& p : pausePlaces()) {
            SCOPED_TRACE(p.name);
            CCNode* n = p.node(menu);
            EXPECT_NEAR(n->position().x, p.x, 0.01);
            EXPECT_NEAR(n->position().y, p.y + lift, 0.01);
        }
        // This element is not in the table because it moves as a whole: its node rests at zero and
        // the button inside it carries the place.
        auto* sina = dynamic_cast<SinaMenu*>(menu->getChildByTag(GamePauseLayer::kTagSina));
        ASSERT_NE(sina, nullptr);
        EXPECT_EQ(sina->position(), CGPointZero);
        // Built for the pause menu's own place (the screens' maker hands the place through).
        ASSERT_NE(sina->builtButton(), nullptr);
        EXPECT_EQ(sina->builtButton()->position().x, 200.0f);
        // Called directly instead of through a button, so that only the fly-out runs and the menu
        // is still there to be measured; continue would take the menu away and replay would start
        // the level again.
        menu->lockMenuAndOutAnimation();
        this->advance(0.5);
        for (const PausePlace& p : pausePlaces()) {
            SCOPED_TRACE(p.name);
            CCNode* n = p.node(menu);
            const CGSize size = n->contentSize();
            // The size is the node's own. The map button on the tall screen, for instance, starts
            // from 294.25 + 44 = 338.25 and ends three of its heights above that.
            EXPECT_NEAR(n->position().x, p.x + p.outDxWidths * size.width, 0.01);
            EXPECT_NEAR(n->position().y, p.y + lift + p.outDyHeights * size.height, 0.01);
        }
        // Goes down by a fixed 100 points, not by a multiple of its size, and the lift plays no
        // part since the node itself rests at zero on both screens.
        EXPECT_EQ(sina->position(), ccp(0, -100));
    }
};

// TEST_F needs a plain class name, so each screen size gets a class of its own over the shared
// template.
class PauseMenu : public PauseMenuBase<SceneFixture> {};
class PauseMenuTall : public PauseMenuBase<TallSceneFixture> {};

// Turns "no button" into 0 so that the tables can list it beside the tags. This relies on no
// button having the tag 0.
int32_t tagOf(CCNode* n) { return n ? n->tag() : 0; }

// Reads the count at the moment of the call, so a test must take it both before and after the step
// that may cost a life.
int32_t livesLeft() { return GameDataManager::getProInfo()->lifeInfo()->value(); }

}  // namespace

TEST_F(PauseMenu, TheCircleChoosesByDirectionWithinItsRadius) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuCenter(), ccp(158.5f, 243));
    // An exact comparison holds because 105.375 is 105 + 3/8, which a float stores without
    // rounding.
    EXPECT_EQ(menu->menuR(), 105.375f);
    struct Case {
        const char* name;
        // Offsets from the circle's centre with y pointing up, so (0, 100) is 90 degrees and (100,
        // 0) is 0 degrees.
        float dx, dy;
        int32_t tag;
    };
    const Case cases[] = {
        {"100 up: map (90 degrees)", 0, 100, GamePauseLayer::kTagMap},
        {"100 right: help (0 degrees)", 100, 0, GamePauseLayer::kTagHelp},
        {"100 left: replay (180 degrees)", -100, 0, GamePauseLayer::kTagReplay},
        {"100 down: nothing (-90 lies in the gap)", 0, -100, 0},
        {"110 up: outside the circle", 0, 110, 0},
        {"105 up: just inside", 0, 105, GamePauseLayer::kTagMap},
        {"105.5 up: just outside", 0, 105.5f, 0},
        {"105 left: just inside", -105, 0, GamePauseLayer::kTagReplay},
        {"at the centre: help (angle 0)", 0, 0, GamePauseLayer::kTagHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Distance is tested as well as direction: 105 up lies within 105.375 and gives the map,
        // 105.5 up has the same angle and gives nothing. At the centre itself the angle counts as
        // 0, which falls in the help sector.
        EXPECT_EQ(tagOf(menu->circleButtonAt(ccp(158.5f + c.dx, 243 + c.dy))), c.tag);
    }
    // No button carries the street's tag.
    for (NSObject* o : *menu->children()) EXPECT_NE(static_cast<CCNode*>(o)->tag(), GamePauseLayer::kTagStreet);
    // The getter's name and the tag differ: the node from toStreet() carries the replay tag, and
    // the tag is what picks the route when it is pressed.
    EXPECT_EQ(menu->toStreet()->tag(), GamePauseLayer::kTagReplay);
    EXPECT_EQ(menu->toMenu()->tag(), GamePauseLayer::kTagMap);
    EXPECT_EQ(menu->toHelp()->tag(), GamePauseLayer::kTagHelp);
}

// The sectors include both their ends: help from -80 to 30, map from 35 to 150, replay from 155
// through 180 and on from -180 to -95. Between them lie two gaps of 5 degrees and one of 15 at the
// bottom.
TEST_F(PauseMenu, TheSectorsEndAtTheirBoundaryAngles) {
    struct Case {
        // Angles run from -180 to 180. The replay sector crosses the seam on the left, so both 180
        // and -180 must give it.
        float degrees;
        int32_t tag;
    };
    const Case cases[] = {
        {-80.5f, 0}, {-80, GamePauseLayer::kTagHelp}, {30, GamePauseLayer::kTagHelp}, {30.5f, 0},
        {34.5f, 0}, {35, GamePauseLayer::kTagMap}, {150, GamePauseLayer::kTagMap}, {150.5f, 0},
        {154.5f, 0}, {155, GamePauseLayer::kTagReplay}, {180, GamePauseLayer::kTagReplay},
        {-180, GamePauseLayer::kTagReplay}, {-95, GamePauseLayer::kTagReplay}, {-94.5f, 0}, {-90, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GamePauseLayer::sectorOfAngle(c.degrees), c.tag) << c.degrees;
    // The same boundaries reached through points on the circle (just inside each sector).
    playClassic();
    GamePauseLayer* menu = pauseNow();
    ASSERT_NE(menu, nullptr);
    // Turns an angle into a point 80 points from the centre. That is well inside the radius of
    // 105.375, so only the angle decides; 90 degrees gives (158.5, 323).
    auto at = [&](float degrees) {
        const float r = degrees * 3.14159265f / 180;
        return tagOf(menu->circleButtonAt(ccp(158.5f + 80 * std::cos(r), 243 + 80 * std::sin(r))));
    };
    // These points stay 0.1 degree off each boundary, about 0.14 point at this distance, because
    // the rounding of the sine and cosine could put a point meant for the exact boundary on either
    // side.
    EXPECT_EQ(at(29.9f), GamePauseLayer::kTagHelp);
    EXPECT_EQ(at(32.5f), 0);
    EXPECT_EQ(at(35.1f), GamePauseLayer::kTagMap);
    EXPECT_EQ(at(149.9f), GamePauseLayer::kTagMap);
    EXPECT_EQ(at(152.5f), 0);
    EXPECT_EQ(at(155.1f), GamePauseLayer::kTagReplay);
    EXPECT_EQ(at(-95.1f), GamePauseLayer::kTagReplay);
    EXPECT_EQ(at(-94.9f), 0);
    EXPECT_EQ(at(-87.5f), 0);
    EXPECT_EQ(at(-79.9f), GamePauseLayer::kTagHelp);
}

TEST_F(PauseMenu, AFingerPressesTheButtonItPointsAtAndALiftInAGapRunsNothing) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);  // the buttons have flown in
    sounds->clear();
    touch(menutest::kDown, ccp(158.5f, 243 + 80));
    EXPECT_EQ(menu->menuSel(), menu->toMenu());
    // The same finger is still down: the choice is made anew for every move, so sliding from the
    // map to replay changes the pressed button without a lift.
    touch(menutest::kMove, ccp(158.5f - 80, 243));
    EXPECT_EQ(menu->menuSel(), menu->toStreet());
    touch(menutest::kMove, ccp(158.5f, 243 - 80));  // straight down: the gap
    EXPECT_EQ(menu->menuSel(), nullptr);
    touch(menutest::kUp, ccp(158.5f, 243 - 80));
    EXPECT_EQ(menu->menuSel(), nullptr);
    // The map, replay and help routes switch the menu's touch off when they go ahead, so a menu
    // that still takes touches shows that none of them did.
    EXPECT_TRUE(menu->isTouchEnabled()) << "nothing ran: the menu is still live";
    EXPECT_EQ(effectCount("menuClick1.mp3"), 0);
    // A touch outside the circle chooses nothing either.
    tap(ccp(20, 420));
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(sounds->effects().empty());
}

TEST_F(PauseMenu, ATouchGoesOnToTheLayerBelowInsideAndOutsideThePicker) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    menutest::Log log;
    // Registered before the menu at a later priority: it hears only what the menu does not swallow.
    auto* below = menutest::Under::make("below", &log, 1);
    // The layer lies under everything in drawing order, but what it hears is settled by its touch
    // priority.
    s->addChild(below, -1);
    frame();
    // About 225 points from the centre, far outside the circle; the second tap is inside it, in
    // the bottom gap.
    tap(ccp(20, 420));
    tap(ccp(158.5f, 243 - 80));
    // Two taps make two pairs. If the menu swallowed either touch, that tap's pair would be
    // missing from the log.
    EXPECT_EQ(log, (menutest::Log{"below:began", "below:ended", "below:began", "below:ended"}));
    EXPECT_TRUE(menu->isTouchEnabled());
}

TEST_F(PauseMenu, LeavingForTheMapCostsALifeOnlyAfterAShotOfAClassicLevel) {
    struct Case {
        const char* name;
        // A life is lost only when shoot is set and the other three flags are not; lost is then 1,
        // otherwise 0.
        bool shoot, unlimited, gold, survival;
        int lost;
    };
    const Case cases[] = {
        {"before the first shot", false, false, false, false, 0},
        {"after a shot", true, false, false, false, 1},
        {"after a shot with unlimited lives", true, true, false, false, 0},
        {"after a shot of a gold-mode level", true, false, true, false, 0},
        {"after a shot in survival", true, false, false, true, 0},
    };
    // Levels whose new-game-mode entry has mode 1. The assertion guards the front() below, which
    // must not be called on an empty list.
    const std::vector<int> goldLevels = levelsWhere([](NewGameModeInfo* m) { return m->mode() == 1; });
    ASSERT_FALSE(goldLevels.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded before unlimited lives are switched on, so that loading cannot undo the switch
        // for this case.
        GameDataManager::singleton()->loadAll();
        if (c.unlimited) GameDataManager::singleton()->setLifeUnlimited();
        if (c.survival) s = play(GameScene::sceneWithSurvival(false));
        else s = play(GameScene::sceneWithClassic(0, c.gold ? goldLevels.front() : 1));
        GameLayer* level = s->gameLayer();
        level->startLightFinish();
        level->gameState = GameLayer::kStatePlay;
        if (c.shoot) {
            advance(3);  // the gun has come in
            // Fired by a real touch on the playfield, so the level sets its own shot flag; the
            // assertion stops a case whose shot never happened from passing for the wrong reason.
            tap(ccp(160, 300));
            ASSERT_TRUE(level->isShoot());
        }
        EXPECT_EQ(level->isShoot(), c.shoot);
        // Only the difference is compared, so the number of lives a case starts with does not
        // matter as long as one is left to lose.
        const int before = livesLeft();
        GamePauseLayer* menu = pauseNow();
        ASSERT_NE(menu, nullptr);
        // Asked before exit, because this only tells whether a life would go, while exit takes it.
        EXPECT_EQ(menu->leavingCostsLife(), c.lost == 1);
        menu->exit(menu->toMenu());
        // No time passes between exit and this check: the life goes at the press, not when the
        // level is finally left.
        EXPECT_EQ(before - livesLeft(), c.lost);
        EXPECT_FALSE(menu->isTouchEnabled()) << "flying out";
    }
}

// The map button leaves for the world map as a stage left unfinished: the pass flag is off, no gold comes
// and the highest open stage stays where it was, whether the level's running number is the frontier, past it
// or below it, in a world stage and in a classic level (whose number counts from its classic pack).
TEST_F(PauseMenu, TheMapButtonLeavesWithoutPassingTheStage) {
    struct Case {
        const char* name;
        // Pack and level count from 0 while stage numbers count from 1, with 25 to a pack. World
        // pack 1, level 0 is stage 1 × 25 + 0 + 1 = 26, and classic pack 2, level 24 is 2 × 25 +
        // 24 + 1 = 75.
        int32_t mode, pack, level;
        int32_t frontier;  // the highest open stage before
    };
    const Case cases[] = {
        {"world stage 3 at the frontier", GameScene::kModeWorld, 0, 2, 3},
        {"world stage 26 at the frontier, a pack on", GameScene::kModeWorld, 1, 0, 26},
        {"world stage 3 below the frontier", GameScene::kModeWorld, 0, 2, 10},
        {"classic level 4 past the frontier", GameScene::kModeClassic, 0, 3, 1},
        {"classic level 75 at the last stage", GameScene::kModeClassic, 2, 24, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save()->setNm_maxUnlockLevel(c.frontier);
        s = play(GameScene::sceneWithMode(c.mode, c.pack, c.level));
        ASSERT_NE(s->gameLayer(), nullptr);
        s->gameLayer()->startLightFinish();
        s->gameLayer()->gameState = GameLayer::kStatePlay;
        GamePauseLayer* menu = pauseNow();
        ASSERT_NE(menu, nullptr);
        advance(0.8);  // the buttons have flown in
        tap(ccp(158.5f, 243 + 80));  // the map button, pressed by a finger
        EXPECT_FALSE(menu->isTouchEnabled()) << "flying out";
        // Long enough for the level to be left, short enough to find the loading scene still
        // running, since that scene goes on to the map by itself after 0.15 s.
        advance(0.5);
        auto* loading = dynamic_cast<LoadingScene*>(running());
        ASSERT_NE(loading, nullptr) << "the level was left";
        // The loading scene builds its destination when it is made, so the map's values can be
        // read without waiting for it to show.
        auto* map = dynamic_cast<BigMapScene*>(loading->nextScene());
        ASSERT_NE(map, nullptr) << "for the world map";
        EXPECT_FALSE(map->isPass());
        EXPECT_EQ(map->gold(), 0);
        EXPECT_EQ(save()->nm_maxUnlockLevel(), c.frontier);
        // An empty scene takes the place of the loading scene, so its pending move to the map
        // cannot fall into the next case.
        start(CCScene::node());
    }
}

TEST_F(PauseMenu, ReplayWithoutLivesOpensTheLivesPopUpAndTheMapStillLeaves) {
    playClassic();
    GameDataManager::getProInfo()->lifeInfo()->setValue(0);
    ASSERT_TRUE(GameDataManager::singleton()->isNoLife());
    GamePauseLayer* menu = pauseNow();
    GameLayer* level = s->gameLayer();
    menu->exit(menu->toStreet());
    EXPECT_EQ(countOf<LifeLayer>(menu), 1);
    EXPECT_TRUE(menu->isTouchEnabled()) << "nothing flies out";
    // Replay starts the level again 0.45 s after its press, so an unchanged level after 0.5 s
    // shows that no replay was waiting.
    advance(0.5);
    EXPECT_EQ(s->gameLayer(), level) << "no replay";
    // The map button leaves all the same.
    menu->exit(menu->toMenu());
    EXPECT_FALSE(menu->isTouchEnabled());
    // No shot was fired, so leaving costs nothing and the count stays at 0 rather than going below
    // it.
    EXPECT_EQ(livesLeft(), 0);
}

TEST_F(PauseMenu, TheSwitchesClickOnlyWhenTurnedOn) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    struct Case {
        const char* name;
        CGPoint at;
        // Reads the saved switch, not the button, so the test shows that a tap reaches the store.
        std::function<bool()> stored;
    };
    const Case cases[] = {
        {"sound", ccp(120, 33.75f), [] { return SoundManager::switchStore()->soundEnable(); }},
        {"music", ccp(160, 33.75f), [] { return SoundManager::switchStore()->musicEnable(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches must begin on, as the first tap is expected to turn them off. The sound
        // case ends with the sound on again, ready for the music case.
        ASSERT_TRUE(c.stored());
        sounds->clear();
        tap(c.at);
        EXPECT_FALSE(c.stored());
        EXPECT_EQ(effectCount("menuClick2.mp3"), 0);
        tap(c.at);
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(effectCount("menuClick2.mp3"), 1);
    }
    // Index 0 is the "on" picture; two taps have brought each button back to it.
    EXPECT_EQ(menu->soundToggle()->selectedIndex(), 0u);
    EXPECT_EQ(menu->musicToggle()->selectedIndex(), 0u);
}

TEST_F(PauseMenu, TheSwitchesStartOnTheSavedState) {
    // Set before the menu is made, which takes its starting pictures from the saved switches;
    // index 1 is "off". Music is left alone, to show that each button follows its own switch.
    SoundManager::switchStore()->setSoundEnable(false);
    playClassic();
    GamePauseLayer* menu = pauseNow();
    EXPECT_EQ(menu->soundToggle()->selectedIndex(), 1u);
    EXPECT_EQ(menu->musicToggle()->selectedIndex(), 0u);
}

TEST_F(PauseMenu, ContinueFliesOutThenResumesTheLevelBeforeTheScoreBar) {
    playClassic();
    GameLayer* level = s->gameLayer();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    sounds->clear();
    tap(ccp(289.5f, 33.5f));
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"bigmenumove.mp3", "menuClick2.mp3"}));
    EXPECT_FALSE(menu->isTouchEnabled());
    // There are two touch switches: the layer's own for the circle, and this menu's for the
    // buttons along the bottom. Both go off so that nothing can be pressed during the fly-out.
    EXPECT_FALSE(menu->menu()->isTouchEnabled());
    advance(0.328125);  // 21 frames: still before the 0.34 s delay
    EXPECT_FALSE(level->isVisible());
    // Two more frames of 1/64 s make 23, or 0.359 s, which is past the 0.34 s delay.
    advance(0.03125);
    EXPECT_TRUE(level->isVisible());
    EXPECT_TRUE(level->isTouchEnabled());
    EXPECT_FALSE(s->gameMenuLayer()->pauseButton()->isEnabled()) << "the bar comes back after the fade";
    advance(0.25);
    EXPECT_TRUE(s->gameMenuLayer()->pauseButton()->isEnabled());
    EXPECT_EQ(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu), nullptr);
}

TEST_F(PauseMenu, ReplayWaitsForTheFlyOutThenStartsTheLevelAgain) {
    playClassic();
    GameLayer* level = s->gameLayer();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    sounds->clear();
    tap(ccp(158.5f - 80, 243));
    // The order matters: the circle's click, the fly-out, then the sound of the chosen route.
    EXPECT_EQ(sounds->effects(),
              (std::vector<std::string>{"menuClick1.mp3", "bigmenumove.mp3", "bigmenu.mp3"}));
    EXPECT_EQ(sounds->musicVolume(), 1.0f) << "the volumes are back";
    advance(0.4375);  // 28 frames: before 0.45 s
    EXPECT_EQ(s->gameLayer(), level);
    // 30 frames in all, 0.46875 s. The scene stays the same and holds a new game layer, which is
    // why the layers are compared and not the running scene.
    advance(0.03125);
    EXPECT_NE(s->gameLayer(), level);
    EXPECT_FALSE(menu->isTouchEnabled());
}

TEST_F(PauseMenu, HelpOpensThePagesAtOnceAndTheirCloseTurnsTheMenuBackOn) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    sounds->clear();
    tap(ccp(158.5f + 80, 243));
    // Neither the circle's click nor the fly-out sound is heard, unlike with replay.
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"bigmenu.mp3"}));
    ASSERT_EQ(countOf<HelpLayer>(menu), 1);
    EXPECT_FALSE(menu->isTouchEnabled());
    EXPECT_FALSE(menu->menu()->isTouchEnabled());
    // The pause menu's buttons stay where they are: nothing flies out for help.
    EXPECT_EQ(menu->toHelp()->position(), ccp(210.5f, 226.5f));
    HelpLayer* help = nullptr;
    // The help pages are found by their type among the menu's children.
    for (NSObject* o : *menu->children())
        if (auto* h = dynamic_cast<HelpLayer*>(o)) help = h;
    EXPECT_EQ(help->par(), menu);
    tap(ccp(289.5f, 33.5f));  // the help's close button, over the pause menu's continue
    EXPECT_EQ(countOf<HelpLayer>(menu), 0);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(menu->menu()->isTouchEnabled());
    EXPECT_TRUE(menu->isVisible());
    advance(0.5);
    EXPECT_NE(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu), nullptr) << "continue was not pressed";
}

TEST_F(PauseMenu, TheStreetRouteFliesOutAndLeavesAfterItsDelay) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    sounds->clear();
    // No button carries the street's tag: the route is reached by a direct call.
    CCNode* street = CCNode::node();
    street->setTag(GamePauseLayer::kTagStreet);
    // The route is chosen by the sender's tag alone, so a bare node with the right tag does for a
    // button.
    menu->buttonCallback(street);
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"bigmenumove.mp3", "bigmenu.mp3"}));
    EXPECT_FALSE(menu->isTouchEnabled());
    CCScene* before = running();
    advance(0.328125);
    EXPECT_EQ(running(), before);
    // Leaves ample time for the delay and for any loading scene in between, so the check asks only
    // that the level's scene is gone and not which one runs now.
    advance(3);
    EXPECT_NE(running(), before) << "the scene was left for the street";
}

TEST_F(PauseMenu, AnUnknownTagDoesNothing) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    sounds->clear();
    CCNode* other = CCNode::node();
    // A tag that belongs to no route; the null sender after it must be ignored in the same way.
    other->setTag(1);
    menu->buttonCallback(other);
    menu->buttonCallback(nullptr);
    EXPECT_TRUE(sounds->effects().empty());
    EXPECT_TRUE(menu->isTouchEnabled());
}


TEST_F(PauseMenu, TheElementsFlyToTheirPlacesAndOut) {
    playClassic();
    checkPlaces(0);
}

TEST_F(PauseMenuTall, OnATallScreenEverythingIs44PointsHigher) {
    playClassic();
    checkPlaces(44);
    // The circle's centre moved with it: 100 up from (158.5, 287) is the map button.
    auto* menu = dynamic_cast<GamePauseLayer*>(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu));
    // 387 is 144 points above the short screen's centre and would be outside the circle there. The
    // buttons have already flown out, yet the picker still answers, as it goes by the centre and
    // the angle and not by where the buttons are.
    EXPECT_EQ(tagOf(menu->circleButtonAt(ccp(158.5f, 387))), GamePauseLayer::kTagMap);
    // y 193 is 94 points below the tall centre, so inside the radius, and only its direction of
    // -90 degrees makes it nothing.
    EXPECT_EQ(tagOf(menu->circleButtonAt(ccp(158.5f, 243 - 50))), 0) << "below the tall centre: the gap";
}

// The screens' pop-ups come through the makers the program hands in: without them help opens nothing and
// leaves the menu on, and replay without lives opens nothing and stays.
TEST_F(PauseMenu, WithoutTheScreensMakersHelpAndLivesOpenNothing) {
    playClassic();
    GamePauseLayer* menu = pauseNow();
    advance(0.8);
    // Taken away only once the level and the menu are up; the menu asks for a maker when it opens
    // a pop-up, so the change still takes effect.
    setLevelScreens({});
    // Counting all the children catches a pop-up of any type, the help pages as well as the lives.
    const unsigned before = menu->children()->count();
    tap(ccp(158.5f + 80, 243));
    EXPECT_EQ(menu->children()->count(), before);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(menu->menu()->isTouchEnabled());
    GameDataManager::getProInfo()->lifeInfo()->setValue(0);
    ASSERT_TRUE(GameDataManager::singleton()->isNoLife());
    GameLayer* level = s->gameLayer();
    menu->exit(menu->toStreet());
    EXPECT_EQ(menu->children()->count(), before);
    EXPECT_TRUE(menu->isTouchEnabled()) << "nothing flies out";
    advance(0.5);
    EXPECT_EQ(s->gameLayer(), level) << "no replay";
}
