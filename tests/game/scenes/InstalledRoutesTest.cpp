// The roads between scenes that carry a saved game, driven end to end through the routes the program
// installs at start-up (`LoadingScene::installRoutes`, as the fixture installs them): the survival
// options' continue from the title menu into the saved survival run, and a paused level's trip to the
// street (the hand-over data the level gives the street) and back into that level (the data the street
// gives the level). Each road is checked at the far end: the level that comes on is the one that was left.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "flow/GamePauseLayer.h"
#include "flow/GameScene.h"
#include "flow/StreetSavePack.h"
#include "menu/MenuScene.h"
#include "menu/SurvivalOptionLayer.h"
#include "play/GameLayer.h"
#include "program/LoadingScene.h"
#include "street/StreetMainLayer.h"
#include "street/StreetScene.h"

namespace installedroutes {

class InstalledRoutes : public scenetest::SceneFixture {
protected:
    void TearDown() override {
        touches.reset();
        SceneFixture::TearDown();
    }

    // Frames until a scene of class S runs (at most `seconds`); the scene, or nil.
    template <class S>
    S* runUntil(double seconds) {
        for (double end = now + seconds; now < end; frame())
            if (auto* s = dynamic_cast<S*>(running())) return s;
        return dynamic_cast<S*>(running());
    }

    // A level brought into play with its chains come in, scored `score`, then paused as the player pauses it.
    GameScene* pausedLevel(GameScene* s, int32_t score) {
        play(s);
        if (intoPlay(s, score)) s->doGamePause();
        return s;
    }
    static GamePauseLayer* pauseMenuOf(GameScene* s) {
        return s && s->mainContentLayer()
                   ? dynamic_cast<GamePauseLayer*>(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu))
                   : nullptr;
    }

    void touch(menutest::WindowEvent::Type type, CGPoint p) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        touches->play({{type, p.x, windowHeight() - p.y}});
    }

    std::unique_ptr<menutest::TouchPlayer> touches;
};

// A survival run paused at a level of the survival order other than its first (pack and level told apart),
// then the title menu: the survival options open over the saved run, and their continue, pressed by a
// finger, comes through the menus' installed route into that run at its level and score.
TEST_F(InstalledRoutes, TheSurvivalOptionsContinueResumesTheSavedRunAtItsLevelAndScore) {
    constexpr int32_t kPack = 3, kLevel = 23, kScore = 4321;
    ASSERT_GT(GameDataManager::singleton()->survialLevelNumberWith(kPack, kLevel), 1) << "a level of the survival order";
    pausedLevel(GameScene::sceneWithMode(GameScene::kModeSurvivalNew, kPack, kLevel), kScore);
    ASSERT_TRUE(GameScene::haveSurvivalData());

    start(LoadingScene::sceneToMenuMain());
    MenuScene* hub = runUntil<MenuScene>(2.0);
    ASSERT_NE(hub, nullptr) << "the title menu came on";
    hub->showSurvivalOption();
    SurvivalOptionLayer* options = hub->survivalOptLayer();
    ASSERT_NE(options, nullptr) << "a saved run opens the options";
    advance(0.8);  // the buttons have come in
    const CGPoint c = options->menuCenter();
    const CGPoint onContinue = ccp(c.x + 60, c.y);  // the continue sector, to the right of the centre
    touch(menutest::kDown, onContinue);
    ASSERT_EQ(options->menuSel(), options->loadGame());
    touch(menutest::kUp, onContinue);

    Ref<GameScene> resumed(runUntil<GameScene>(3.0));
    ASSERT_NE(resumed.get(), nullptr) << "the run came on";
    EXPECT_EQ(resumed->mode(), GameScene::kModeSurvivalContinue);
    EXPECT_EQ(resumed->pack(), kPack);
    EXPECT_EQ(resumed->level(), kLevel);
    ASSERT_NE(resumed->gameLayer(), nullptr);
    EXPECT_EQ(resumed->gameLayer()->mapData->packNumber(), kPack);
    EXPECT_EQ(resumed->gameLayer()->mapData->levelNumber(), kLevel);
    EXPECT_EQ(resumed->gameLayer()->sInfo.basicScore, kScore);
}

// A classic level 2-7 paused with a score: the pause menu's street branch leaves through the level's
// installed route with the hand-over data of that level; in the street, the hub's back button comes through
// the street's installed route into the same level, paused under its menu at its score.
TEST_F(InstalledRoutes, APausedLevelGoesToTheStreetWithItsDataAndComesBackIntoIt) {
    constexpr int32_t kPack = 2, kLevel = 7, kScore = 4321;
    GameScene* level = pausedLevel(GameScene::sceneWithClassic(kPack, kLevel), kScore);
    GamePauseLayer* menu = pauseMenuOf(level);
    ASSERT_NE(menu, nullptr);
    advance(0.8);
    // No button carries the street's tag: the pause menu's street branch is reached by its callback.
    CCNode* streetButton = CCNode::node();
    streetButton->setTag(GamePauseLayer::kTagStreet);
    menu->buttonCallback(streetButton);

    auto* loading = runUntil<LoadingScene>(1.0);
    ASSERT_NE(loading, nullptr) << "the level was left through the loading scene";
    auto* street = dynamic_cast<StreetScene*>(loading->nextScene());
    ASSERT_NE(street, nullptr) << "for the street";
    EXPECT_EQ(street->lastScene(), StreetScene::kBackToLevel);
    NSData* handOver = street->saveData();
    ASSERT_NE(handOver, nullptr) << "the street holds the level's hand-over data";
    GameScene::StreetHeader header;
    ASSERT_TRUE(GameScene::readStreetHeader(handOver->bytes(), handOver->length(), &header));
    EXPECT_EQ(header.pack, kPack);
    EXPECT_EQ(header.level, kLevel);
    EXPECT_EQ(header.mode, GameScene::kModeClassic);
    EXPECT_EQ(header.kind, StreetSavePack::kKindInPlay);

    ASSERT_EQ(runUntil<StreetScene>(2.0), street);
    ASSERT_NE(street->streetMainLayer(), nullptr) << "a paused level's street opens on the hub";
    advance(1.2);  // the hub's menu takes touches after its first second
    street->streetMainLayer()->backCallBack();

    // Held: a level that cannot use what it was handed leaves at once, and is then checked all the same.
    Ref<GameScene> back(runUntil<GameScene>(4.0));
    ASSERT_NE(back.get(), nullptr) << "the street went back into a level";
    EXPECT_NE(back.get(), level);
    frame();
    EXPECT_TRUE(back->loadError().empty()) << back->loadError();
    EXPECT_EQ(back->mode(), GameScene::kModeClassic) << "the stored mode replaces the street's";
    EXPECT_EQ(back->pack(), kPack);
    EXPECT_EQ(back->level(), kLevel);
    ASSERT_NE(back->gameLayer(), nullptr);
    EXPECT_EQ(back->gameLayer()->sInfo.basicScore, kScore);
    EXPECT_NE(pauseMenuOf(back), nullptr) << "play waits under the pause menu";
    EXPECT_EQ(running(), back.get()) << "and stays";
}

}  // namespace installedroutes
