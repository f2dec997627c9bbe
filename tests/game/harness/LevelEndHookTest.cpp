// The harness hears a finished level through the level scene's hand-over hook, not by reading the running
// scene: with a level scene that routes to a stand-in end screen the moment it is handed the end (as the
// end screens, the map and the next survival level will), `end=`, the endings and record lines and the
// soak's count of levels still work. The test bundle's level 0-2, its chain pushed into the hole at once.
#include <cstdio>
#include <string>
#include <vector>

#include "LevelHarnessFixture.h"
#include "actions/CCActionInstant.h"
#include "harness/Harness.h"
#include "nodes/CCLayer.h"

namespace {

// The end screen the level routes to.
class StandInEndLayer : public CCLayer {};

class RoutingLevelScene : public GameScene {
public:
    static RoutingLevelScene* classic(int32_t pack, int32_t level) {
        return obelCreate<RoutingLevelScene>([&](RoutingLevelScene* s) { return s->initClassicWithPack(pack, level); });
    }
    // The end goes elsewhere at once; the scene keeps no count of its own.
    void doGameWin(WinFailLayerInfos) override { routeToEnd(); }
    void doGameFail(WinFailLayerInfos) override { routeToEnd(); }
    // The revive offer is refused on the next frame (after the controller has paused itself), so the
    // chain rolls into the hole without a tap on the offer.
    void doGameHelpLifeWithType(int32_t type) override {
        runAction(CCCallBlock::actionWithBlock([this, type] {
            if (GameLayer* level = gameLayer()) level->didClickNoWithType(type);
        }));
    }

private:
    void routeToEnd() {
        CCScene* end = CCScene::node();
        end->addChild(obelCreate<StandInEndLayer>());
        CCDirector::sharedDirector()->replaceScene(end);
    }
};

class LevelEndHookTest : public scenetest::LevelHarnessFixture {
protected:
    harness::Harness& makeHarness(harness::HarnessOptions o) {
        return LevelHarnessFixture::makeHarness(
            o, [](const harness::StartTarget& t) -> CCScene* { return RoutingLevelScene::classic(t.pack, t.level); });
    }
    // A frame of the director, the level pushed into its hole as soon as play can start, then the harness's
    // look at it; false when the harness stops the run.
    bool step() {
        if (auto* s = dynamic_cast<RoutingLevelScene*>(running()); s && s->gameLayer() && s != forced) {
            forced = s;
            pushIntoHole(s->gameLayer());
        }
        frame();
        return runHarness->afterFrame(view->view);
    }
    bool endScreenShows() const {
        CCScene* s = running();
        return s && !dynamic_cast<GameScene*>(s) && s->children() && s->children()->count() == 1 &&
               dynamic_cast<StandInEndLayer*>(s->children()->objectAtIndex(0));
    }

    RoutingLevelScene* forced = nullptr;
};

}  // namespace

TEST_F(LevelEndHookTest, EndAndTheRecordLineWorkWhenTheLevelRoutesToAnEndScreen) {
    harness::HarnessOptions o;
    ASSERT_TRUE(harness::parseCondition("end=fail", o.until));
    harness::Harness& h = makeHarness(o);
    long frames = 0;
    while (frames < 6000 && step()) ++frames;
    ASSERT_TRUE(h.conditionMet()) << "no fail was handed over in " << frames << " frames";
    EXPECT_EQ(h.failEndings(), 1);
    EXPECT_EQ(h.winEndings(), 0);
    EXPECT_EQ(h.lastRecord().pack, 0);
    EXPECT_EQ(h.lastRecord().level, 2);
    // The scene went on to its end screen.
    frame();
    EXPECT_TRUE(endScreenShows());
    const std::string out = finishOutput();
    EXPECT_EQ(finishStatus, 0) << out;
    EXPECT_NE(out.find("harness: endings won 0, failed 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("harness: record stars 0 bonus 0 time "), std::string::npos) << out;
    EXPECT_NE(out.find(" level 0-2 colours "), std::string::npos) << out;
}

TEST_F(LevelEndHookTest, TheSoakCountsLevelsThatRouteToAnEndScreen) {
    harness::HarnessOptions o;
    o.soakMinutes = 60;
    harness::Harness& h = makeHarness(o);
    bool sawEndScreen = false;
    for (long frames = 0; frames < 12000 && h.soakLevels() < 2; ++frames) {
        step();
        sawEndScreen = sawEndScreen || endScreenShows();
    }
    EXPECT_EQ(h.soakLevels(), 2);
    EXPECT_TRUE(sawEndScreen);
    // Level 2 of the start, then the next levels of the pack, each a second after the last one's end.
    ASSERT_GE(startedLevels.size(), 2u);
    EXPECT_EQ(startedLevels[0], 2);
    EXPECT_EQ(startedLevels[1], 3);
    const std::string out = finishOutput();
    EXPECT_NE(out.find("harness: soak done: levels 2 (won 0, failed 2), stalls 0,"), std::string::npos) << out;
}
