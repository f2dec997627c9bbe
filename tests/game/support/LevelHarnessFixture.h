// The play harness over a level scene on the test bundle, started on classic level 0-2 (or the start the
// options name) through a scene the test makes, with the level's chain pushed into its hole as soon as play
// can start.
//
//   class T : public scenetest::LevelHarnessFixture {};
//   harness::Harness& h = makeHarness(o, [](const harness::StartTarget& t) -> CCScene* { … });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "harness/Harness.h"

namespace scenetest {

class LevelHarnessFixture : public SceneFixture {
protected:
    std::string bundleDir() const override { return OBEL_CONTENT_TEST_BUNDLE_DIR; }

    // A prepared and launched harness whose start target (the options' own, else classic level 0-2) makes
    // its scene through `makeScene`; the levels it starts are kept in `startedLevels`, their kinds in
    // `startedKinds`.
    harness::Harness& makeHarness(harness::HarnessOptions o,
                                  std::function<CCScene*(const harness::StartTarget&)> makeScene) {
        if (o.start.kind == harness::StartKind::Default) o.start = {.kind = harness::StartKind::Classic, .level = 2};
        runHarness = std::make_unique<harness::Harness>(
            o, [this, makeScene = std::move(makeScene)](const harness::StartTarget& t) -> CCScene* {
                startedLevels.push_back(t.level);
                startedKinds.push_back(t.kind);
                return makeScene(t);
            });
        std::string error;
        EXPECT_TRUE(runHarness->prepare(&error)) << error;
        EXPECT_TRUE(runHarness->afterLaunch(&error)) << error;
        return *runHarness;
    }
    // The level playing at once, its chain pushed into the hole.
    static void pushIntoHole(GameLayer* level) {
        level->startLightFinish();
        level->gameState = GameLayer::kStatePlay;
        level->huKouTuoXian();
    }
    // The harness's finish (its status kept in `finishStatus`) and all it printed.
    std::string finishOutput() {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        finishStatus = runHarness->finish(view->view);
        runHarness->uninstallSinks();
        const std::string out = ::testing::internal::GetCapturedStdout();
        return out + ::testing::internal::GetCapturedStderr();
    }

    std::unique_ptr<harness::Harness> runHarness;
    std::vector<int32_t> startedLevels;
    std::vector<harness::StartKind> startedKinds;
    int finishStatus = -1;
};

}  // namespace scenetest
