// Whole levels of the content kit's test bundle played through the level scene on the fixed-step clock:
// the chains' hash after a fixed number of frames is the same on every run and in every build (golden
// values per level, changed on purpose when a rule of play changes), and the "fail" level rolls into its
// hole through the declined revive offer.
#include <gtest/gtest.h>

#include <memory>

#include "GoldenHashes.h"
#include "HeadlessGL.h"
#include "LevelTestSupport.h"
#include "TempAppHome.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "flow/HelpLifeLayer.h"
#include "play/GameLayer.h"
#include "play/ObelNode.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/ccRandom.h"

namespace {

struct Outcome {
    uint64_t hash = 0;
    int32_t state = -1;
    int failEndings = 0;
    std::vector<int32_t> states;  // each new state in order
};

class LevelPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_TEST_BUNDLE_DIR);
        gl = obeltest::headlessGL();
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar")));
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        GameDataManager::singleton()->loadAll();
        sounds = RecordingSoundSink::sink();
        SoundManager::setSoundSink(sounds);
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        GameLayer::resetBallBackFlags();
    }
    void TearDown() override {
        leveltest::endGameServices();
        Helper::end();
    }

    Outcome play(int pack, int level, uint64_t seed, int frameCount) {
        Outcome out;
        ccScopedRandomSource random(seed);
        AutoreleasePool pool;
        Ref<GameScene> scene = GameScene::sceneWithClassic(pack, level);
        scene->onEnter();
        CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
        // The scene takes its controller away when it routes the level's end: the level is followed past it.
        Ref<GameLayer> controller;
        for (int i = 0; i < frameCount; ++i) {
            // A revive offer opened in the last frame is declined at the start of this one, through its
            // pop-up's own refusal, before the controller's step.
            if (HelpLifeLayer* offer = openOffer(scene)) offer->clickNo();
            scheduler->update(1.0f / 60.0f);
            // The controller comes on the first frame after entering and takes its first step in it.
            if (!controller) controller = scene->gameLayer();
            EXPECT_NE(controller.get(), nullptr) << scene->loadError();
            if (!controller) return out;
            const int32_t s = controller->gameState;
            if (out.states.empty() || out.states.back() != s) out.states.push_back(s);
        }
        out.hash = controller->determinismHash();
        out.state = controller->gameState;
        out.failEndings = scene->failEndings();
        scene->onExit();
        scene->cleanup();
        return out;
    }

    static HelpLifeLayer* openOffer(GameScene* scene) {
        CCNode* content = scene->mainContentLayer();
        if (!content || !content->children()) return nullptr;
        for (NSObject* o : *content->children())
            if (auto* l = dynamic_cast<HelpLifeLayer*>(o)) return l;
        return nullptr;
    }

    TempAppHome home{OBEL_CONTENT_TEST_BUNDLE_DIR};
    std::unique_ptr<platform::GLContext> gl;
    Ref<RecordingSoundSink> sounds;
};

}  // namespace

TEST_F(LevelPlayTest, TheChainsHashTheSameOnEveryRunAndMatchTheirGoldenValues) {
    const Outcome win = play(0, 1, 7, 600);
    const Outcome again = play(0, 1, 7, 600);
    EXPECT_EQ(win.hash, again.hash);
    EXPECT_EQ(win.states, again.states);
    const Outcome fail = play(0, 2, 7, 600);
    EXPECT_EQ(win.hash, goldens::kWinLevelHash);
    EXPECT_EQ(fail.hash, goldens::kFailLevelHash);
    // The hash follows the balls: one frame more moves them.
    EXPECT_NE(play(0, 1, 7, 601).hash, win.hash);
}

TEST_F(LevelPlayTest, TheFailLevelRollsIntoItsHoleAfterTheDeclinedReviveOffer) {
    const Outcome fail = play(0, 2, 7, 900);
    // Start light, fast entry, play, the revive offer, the roll, in the hole. The offer is declined at the
    // start of a frame (state 6), whose step starts the roll, so no frame ends in state 6.
    const std::vector<int32_t> expected = {GameLayer::kStateStartLight, GameLayer::kStateFastEnter,
                                           GameLayer::kStatePlay,       GameLayer::kStateHelpLife,
                                           GameLayer::kStateFailRoll,   GameLayer::kStateFailed};
    EXPECT_EQ(fail.states, expected);
    EXPECT_EQ(fail.failEndings, 1);
    EXPECT_EQ(sounds->effectCount("rollin.mp3"), 2);  // the fast entry's and the fail roll's
}
