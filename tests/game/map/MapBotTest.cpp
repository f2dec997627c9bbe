// The harness's simple player on the world map, through its public step and its touches on the real touch
// path: the frontier dot tapped where it shows, the map dragged to it first when it lies off the window, and
// out of lives the lives pop-up closed and no stage started until a level has been played again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "MapFixture.h"
#include "app/GameDataManager.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "director/CCTouchInput.h"
#include "harness/PlayBot.h"
#include "map/BigMapScene.h"
#include "map/MapMenu.h"
#include "map/WorldModeStartLayer.h"
#include "menu/LifeLayer.h"
#include "support/NSDate.h"

namespace {

class MapBotTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        freshBot();
        input = std::make_unique<CCTouchInput>(view->view);
    }
    void TearDown() override {
        input.reset();
        MapFixture::TearDown();
    }

    BigMapScene* showMapScene() {
        BigMapScene* s = BigMapScene::sceneWithIsPass(false, 0);
        start(s);
        frame();
        return s;
    }
    // The bot's frames: its touches, then a frame; until `done` or `frames` frames.
    template <class Done>
    long runBot(long frames, Done done) {
        long f = 0;
        for (; f < frames && !done(); ++f, ++frameNo) {
            for (const platform::WindowEvent& e : bot->step(running(), frameNo)) input->handlePointer(e);
            frame();
        }
        return f;
    }
    static WorldModeStartLayer* stageStart(BigMapScene* s) {
        if (!s->mapLayer() || !s->mapLayer()->children()) return nullptr;
        for (NSObject* o : *s->mapLayer()->children())
            if (auto* w = dynamic_cast<WorldModeStartLayer*>(o)) return w;
        return nullptr;
    }
    static LifeLayer* livesPopUp(BigMapScene* s) {
        if (!s->mapLayer() || !s->mapLayer()->children()) return nullptr;
        for (NSObject* o : *s->mapLayer()->children())
            if (auto* l = dynamic_cast<LifeLayer*>(o)) return l;
        return nullptr;
    }
    // Moves the map so that the middle of the dot of running number n stands at the window's middle (away
    // from the map's fixed buttons on its right), then draws a frame.
    void centreDot(BigMapLayer* map, int n) {
        CCNode* content = map->content();
        CCNode* dot = map->dots()[static_cast<std::size_t>(n - 1)];
        const CGPoint at = dot->convertToWorldSpace(CGPointMake(dot->contentSize().width / 2, dot->contentSize().height / 2));
        const CGSize w = CCDirector::sharedDirector()->winSize();
        content->setPosition(CGPointMake(content->position().x + w.width / 2 - at.x, content->position().y + w.height / 2 - at.y));
        frame();
    }
    // Whether some of the dot of running number n shows on the window.
    static bool dotOnWindow(BigMapLayer* map, int n) {
        CCNode* dot = map->dots()[static_cast<std::size_t>(n - 1)];
        const CGSize size = dot->contentSize();
        const CGPoint a = dot->convertToWorldSpace(CGPointZero);
        const CGPoint b = dot->convertToWorldSpace(CGPointMake(size.width, size.height));
        const CGSize w = CCDirector::sharedDirector()->winSize();
        return std::max(a.x, b.x) > 0 && std::min(a.x, b.x) < w.width && std::max(a.y, b.y) > 0 &&
               std::min(a.y, b.y) < w.height;
    }
    void setLives(int32_t n) {
        save()->propInfo()->setLifeInfo(obelCreate<LifeInfo>([&](LifeInfo* l) {
            return l->initWithValue(n, n < LifeInfo::kRefillCeiling ? NSDate::date() : nullptr, false, nullptr);
        }));
    }

    void freshBot() {
        bot = std::make_unique<harness::PlayBot>();
        bot->setSecondsPerFrame(kFrame);
    }

    std::unique_ptr<harness::PlayBot> bot;
    std::unique_ptr<CCTouchInput> input;
    long frameNo = 0;
};

}  // namespace

// The frontier dot on the window is tapped at once, with no drag; off the window (the map moved to the
// first stage) the map is dragged towards it first and the dot tapped only once it shows. Either way the
// tap opens the frontier stage's start pop-up.
TEST_F(MapBotTest, TheFrontierDotIsTappedWhereItShowsAndDraggedToFirstWhenItDoesNot) {
    for (bool moveAway : {false, true}) {
        SCOPED_TRACE(moveAway ? "off the window" : "on the window");
        save()->setNm_maxUnlockLevel(60);
        BigMapScene* s = showMapScene();
        BigMapLayer* map = s->mapLayer();
        ASSERT_NE(map, nullptr);
        centreDot(map, moveAway ? 1 : 60);
        ASSERT_EQ(dotOnWindow(map, 60), !moveAway);
        bool onWhenTapped = false;
        runBot(64 * 20, [&] {
            if (bot->dotTaps() == 0) return false;
            onWhenTapped = dotOnWindow(map, 60);
            return true;
        });
        EXPECT_EQ(bot->dotTaps(), 1);
        EXPECT_TRUE(onWhenTapped) << "tapped where it shows";
        if (moveAway) {
            EXPECT_GE(bot->mapDrags(), 1);
        } else {
            EXPECT_EQ(bot->mapDrags(), 0);
        }
        runBot(8, [] { return false; });
        WorldModeStartLayer* stage = stageStart(s);
        ASSERT_NE(stage, nullptr) << "the frontier stage opens";
        EXPECT_EQ(stage->pack(), 2);
        EXPECT_EQ(stage->level(), 9);
        freshBot();
        start(CCScene::node());
    }
}

// Out of lives and without the gold for one, the frontier dot opens the lives pop-up; the bot closes it and
// starts nothing more on the map. Once a level plays, the bot goes on from the map again: whether the lives
// came back first or the level is a gold level, which starts on the key clothes without a life (the lives
// still out; the wait for the refill is over all the same, the harness watches the bot for stalls again).
// (With the gold it buys a life in the pop-up instead: the bot's playthrough runs show that road.)
TEST_F(MapBotTest, OutOfLivesTheBotWaitsOnTheMapUntilALevelHasPlayed) {
    struct Road {
        const char* name;
        int32_t livesBack;  // the lives before the level plays
        bool gold;          // a gold level of the level table's first pack instead of a world stage
    };
    for (const Road& road : {Road{"the lives came back", 5, false}, Road{"a gold level without a life", 0, true}}) {
        SCOPED_TRACE(road.name);
        freshBot();
        save()->setNm_maxUnlockLevel(3);
        setLives(0);
        GameDataManager* data = GameDataManager::singleton();
        ASSERT_TRUE(data->spendGold(data->gold()));
        ASSERT_FALSE(data->canAffordGold(99));
        BigMapScene* s = showMapScene();
        centreDot(s->mapLayer(), 3);
        runBot(64 * 10, [&] { return bot->outOfLives() && !livesPopUp(s); });
        ASSERT_TRUE(bot->outOfLives()) << "the lives pop-up was closed";
        EXPECT_TRUE(bot->waitingForALife());
        EXPECT_EQ(bot->dotTaps(), 1);
        const long pressesBefore = bot->presses();
        runBot(64 * 5, [] { return false; });
        EXPECT_EQ(bot->presses(), pressesBefore) << "nothing started without lives";
        EXPECT_EQ(livesPopUp(s), nullptr);
        EXPECT_EQ(stageStart(s), nullptr);

        setLives(road.livesBack);
        const int gold = stageWhere(true);
        ASSERT_GE(gold, 0) << "the bundle has a gold level in its first pack";
        GameScene* level = play(road.gold ? GameScene::sceneWithClassic(0, gold) : GameScene::sceneWithWorld(0, 2));
        ASSERT_NE(level->gameLayer(), nullptr);
        runBot(2, [] { return false; });
        EXPECT_FALSE(bot->outOfLives());
        EXPECT_FALSE(bot->waitingForALife());

        // Back on the map with a life the bot taps the frontier dot again, which opens its stage.
        setLives(5);
        BigMapScene* again = showMapScene();
        centreDot(again->mapLayer(), 3);
        runBot(64 * 10, [&] { return stageStart(again) != nullptr; });
        EXPECT_EQ(bot->dotTaps(), 2);
        ASSERT_NE(stageStart(again), nullptr);
        EXPECT_EQ(stageStart(again)->level(), 2);
        start(CCScene::node());
    }
}
