// The level controller's part in the in-level guides, called directly on levels made in code: the
// first-level shading step (chains stopped, every ball but chain 1's first two shaded up to each core, the
// guide overlay) and its end; `confirm` resuming play with both chains back at their standard force,
// ending a running speed effect; and the end of the gun's entry with the start-up flag on a level that
// has no start-up guide (it must go on, not wait for a guide that never comes).
#include "LevelTestSupport.h"
#include "play/GuideTopLayer.h"
#include "play/MagicBonus.h"
#include "play/NodeContainer.h"

using namespace leveltest;

namespace {

class GuideStepsTest : public LevelTest {
protected:
    // A level in play with `count` hand-made balls on each chain, its main engine's core at `core`.
    RecordingLayer* levelWithBalls(bool twoPaths, int count, int core) {
        RecordingLayer* layer = newGame(makeLevel(0, 3, twoPaths, difficulty(20)), true);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        run(layer);
        inPlayWithEmptyChains(layer);
        for (NodeContainer* c : {layer->path1.get(), layer->path2.get()}) {
            if (!c) continue;
            std::vector<ObelNode*> made;
            for (int i = 0; i < count; ++i) made.push_back(addBall(layer, c, 1 + i % 3, 2000 - i * 130));
            c->assignMainEngine(made[core], 0);
            c->changeMainEnginePushForceToStandard();
        }
        return layer;
    }
    static bool shaded(ObelNode* n) { return n->body() && n->body()->getChildByTag(Ball::kTagHelpShadow) != nullptr; }
    static std::string shades(NodeContainer* chain) {
        std::string out;
        for (ObelNode* n : balls(chain)) out += shaded(n) ? '#' : '.';
        return out;
    }
    static int guidesOfType(CCNode* layer, int type) {
        int n = 0;
        for (NSObject* o : *layer->children())
            if (auto* g = dynamic_cast<GuideTopLayer*>(o); g && g->type() == type) ++n;
        return n;
    }
};

}  // namespace

TEST_F(GuideStepsTest, TheShadingStepStopsTheChainsAndShadesAllButTheFirstTwoBallsUpToEachCore) {
    struct Case {
        bool twoPaths;
        int core;
        const char* chain1;
        const char* chain2;
    };
    const Case cases[] = {
        {false, 5, "..####....", ""},
        {true, 5, "..####....", "######...."},
        {true, 9, "..########", "##########"},
        {true, 1, "..........", "##........"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.twoPaths ? "two paths" : "one path") + ", core " + std::to_string(c.core));
        RecordingLayer* layer = levelWithBalls(c.twoPaths, 10, c.core);
        ASSERT_NE(layer, nullptr);
        layer->setTouchEnabled(false);
        layer->GameLayer::doStartUpClearHelp();
        EXPECT_TRUE(layer->freshHelpClearProcessing);
        EXPECT_TRUE(layer->isTouchEnabled());
        EXPECT_EQ(layer->path1->mainEngine()->pushForce(), 0);
        EXPECT_EQ(shades(layer->path1), c.chain1);
        EXPECT_EQ(layer->path2 != nullptr, c.twoPaths);
        if (layer->path2) {
            EXPECT_EQ(layer->path2->mainEngine()->pushForce(), 0);
            EXPECT_EQ(shades(layer->path2), c.chain2);
        }
        CCNode* overlay = layer->getChildByTag(GameLayer::kTagFreshHelpGuide);
        ASSERT_NE(dynamic_cast<GuideTopLayer*>(overlay), nullptr);
        EXPECT_EQ(static_cast<GuideTopLayer*>(overlay)->type(), 1);
        EXPECT_EQ(overlay->zOrder(), GameLayer::kZFreshHelpGuide);

        // Its end: every shade off, the overlay gone, play resumed at the standard force, the next guide
        // (type 4) in the overlay's place: z 100, tag 9999.
        Ref<CCNode> first = overlay;
        layer->GameLayer::undoStartUpClearHelp();
        EXPECT_FALSE(layer->freshHelpClearProcessing);
        EXPECT_EQ(shades(layer->path1), "..........");
        if (layer->path2) {
            EXPECT_EQ(shades(layer->path2), "..........");
        }
        EXPECT_EQ(first->parent(), nullptr);
        EXPECT_EQ(guidesOfType(layer, 1), 0);
        EXPECT_EQ(guidesOfType(layer, 4), 1);
        auto* next = dynamic_cast<GuideTopLayer*>(layer->getChildByTag(GameLayer::kTagFreshHelpGuide));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->type(), 4);
        EXPECT_EQ(next->zOrder(), 100);
        EXPECT_EQ(next->tag(), 9999);
        for (NodeContainer* chain : {layer->path1.get(), layer->path2.get()})
            if (chain) {
                EXPECT_EQ(chain->mainEngine()->pushForce(), chain->standardMainEnginePushForce());
            }
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(GuideStepsTest, ConfirmResumesAndReturnsBothChainsToTheirStandardForceEndingASpeedEffect) {
    struct Case {
        const char* effect;
        void (GameLayer::*start)(NodeContainer*);
    };
    const Case cases[] = {{"slow", &GameLayer::ballsSlow}, {"fast", &GameLayer::ballsFaster}, {"stop", &GameLayer::ballsStop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        RecordingLayer* layer = levelWithBalls(true, 10, 5);
        ASSERT_NE(layer, nullptr);
        NodeContainer* chains[] = {layer->path1.get(), layer->path2.get()};
        for (NodeContainer* chain : chains) {
            ASSERT_NE(chain, nullptr);
            ASSERT_GT(chain->standardMainEnginePushForce(), 0);
            (layer->*c.start)(chain);
        }
        // The effect's ramp under way, as the frame loop steps it.
        for (NodeContainer* chain : chains) {
            for (int i = 0; i < 20; ++i) chain->updateSlowResume();
            EXPECT_TRUE(chain->magicIsEffectMainEnginePushForce());
            EXPECT_TRUE(chain->mainEngineIsSlowResume());
            EXPECT_NE(chain->mainEngine()->pushForce(), chain->standardMainEnginePushForce());
        }
        layer->pause();
        layer->confirm(nullptr);
        EXPECT_FALSE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(layer)) << "play resumed";
        for (NodeContainer* chain : chains) {
            EXPECT_FALSE(chain->magicIsEffectMainEnginePushForce());
            EXPECT_FALSE(chain->mainEngineIsSlowResume());
            EXPECT_EQ(chain->mainEngine()->pushForce(), chain->standardMainEnginePushForce());
        }
        // Nothing of the effect is left for the frame loop to step: its end would ramp back to the
        // standard force anyway, and the ramp would move the force away from it.
        for (NodeContainer* chain : chains) {
            chain->updateMagicEffect(100);
            for (int i = 0; i < 70; ++i) chain->updateSlowResume();
            EXPECT_EQ(chain->mainEngine()->pushForce(), chain->standardMainEnginePushForce());
        }
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(GuideStepsTest, TheStartUpFlagWithoutAStartUpGuideLetsTheLevelGoOnAfterTheGunsEntry) {
    // Level 0-0 of the classic levels sets the start-up flag; its guide type here is 0 (no start-up guide).
    RecordingLayer* layer = newGame(makeLevel(0, 0, false, difficulty(20)), true);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->setFreshHelpBulletAndBall);
    run(layer);
    layer->startLightFinish();
    frames(60);  // the gun's entry ends after 0.92 s
    ASSERT_TRUE(layer->readyBullet && layer->readyBullet->body()->isVisible());
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FALSE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(layer)) << "not left waiting";
    EXPECT_EQ(layer->magicBonusDrop(), nullptr);
}

TEST_F(GuideStepsTest, AGiftGuideLevelPlacesTheTutorialGiftAndWaitsPausedWithTouchesOn) {
    struct Case {
        int guide;
        bool gift;
    };
    for (const Case c : {Case{2, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.guide);
        RecordingLayer* layer =
            newGame(makeLevel(0, 7, false, difficulty(20), Value::dictionary({{"LEVEL_GUIDE", c.guide}})), true);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->guideType(), c.guide);
        run(layer);
        layer->startLightFinish();
        frames(60);
        EXPECT_TRUE(layer->isTouchEnabled());
        EXPECT_EQ(CCDirector::sharedDirector()->scheduler()->isTargetPaused(layer), c.gift);
        MagicBonus* gift = layer->magicBonusDrop();
        EXPECT_EQ(gift != nullptr, c.gift);
        if (gift) {
            EXPECT_FLOAT_EQ(gift->corePosition().x, 243);
            EXPECT_FLOAT_EQ(gift->corePosition().y, 368);
            EXPECT_EQ(gift->name(), 5);
        }
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

// The start light waits while a guide holds it (`isGuideing_`); `setIsGuideingNo` lets it go on.
TEST_F(GuideStepsTest, SetIsGuideingNoLetsTheStartLightRunAgain) {
    RecordingLayer* layer = newGame(makeLevel(0, 3, false, difficulty(20)), true);
    ASSERT_NE(layer, nullptr);
    run(layer);
    layer->unscheduleAllSelectors();
    layer->startIndex1 = 1;
    layer->startIndex2 = -1;
    layer->isGuideing_ = true;
    layer->updateStartMovingLight(0.05f);
    EXPECT_EQ(layer->startIndex1, 1) << "held";
    layer->setIsGuideingNo();
    EXPECT_FALSE(layer->isGuideing_);
    layer->updateStartMovingLight(0.05f);
    EXPECT_EQ(layer->startIndex1, 1 + GameLayer::kBallIndexSize / 3);
    layer->setIsGuideingNo();  // already off: stays off
    EXPECT_FALSE(layer->isGuideing_);
}
