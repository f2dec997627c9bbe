// Chain movement: the main engine's push and snap, waiting balls entering, the fail roll, the one-time
// pull-back, balloon marks, gap closing and chain reactions, the empty-screen push.
#include "LevelTestSupport.h"

using namespace leveltest;

class ChainMovementTest : public LevelTest {
protected:
    RecordingLayer* playLayer(bool twoPaths = false) {
        ccScopedRandomSource random(41);
        return inPlayWithEmptyChains(newGame(makeLevel(0, 1, twoPaths, difficulty(2)), false));
    }
    // Balls appended front to rear: (colour, path index) pairs; the last is the main engine's core.
    std::vector<ObelNode*> chainOf(GameLayer* layer, NodeContainer* chain, std::vector<std::pair<int, int>> layout,
                                   int32_t force = 0) {
        std::vector<ObelNode*> out;
        for (auto [color, index] : layout) out.push_back(addBall(layer, chain, color, index));
        chain->assignMainEngine(out.back(), force);
        return out;
    }
};

TEST_F(ChainMovementTest, TheMainEnginePushesOneSpacingAStepAndSnapsTheBallItMeetsWithAClick) {
    RecordingLayer* layer = playLayer();
    // S (front) stands 2.7 spacings ahead of the core C.
    std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{2, 1400}, {1, 1000}}, 1300);
    ObelNode* s = b[0];
    ObelNode* c = b[1];
    layer->updateMainEngine(layer->path1);
    EXPECT_EQ(c->postionIndexSmall(), 11300);
    EXPECT_EQ(s->postionIndexSmall(), 14000);  // beyond the gap: only marked
    EXPECT_EQ(s->align(), 1);
    layer->updateMainEngine(layer->path1);
    EXPECT_EQ(c->postionIndexSmall(), 12600);
    EXPECT_EQ(s->postionIndexSmall(), 14000);
    EXPECT_EQ(sounds->effectCount("ballhitball.mp3"), 0);
    layer->updateMainEngine(layer->path1);  // C at 13900 meets S: S snaps to one spacing ahead of it
    EXPECT_EQ(c->postionIndexSmall(), 13900);
    EXPECT_EQ(s->postionIndexSmall(), 15200);
    EXPECT_EQ(s->align(), 0);
    EXPECT_EQ(sounds->effectCount("ballhitball.mp3"), 1);
    layer->updateMainEngine(layer->path1);  // touching: both move by the force
    EXPECT_EQ(c->postionIndexSmall(), 15200);
    EXPECT_EQ(s->postionIndexSmall(), 16500);
}

TEST_F(ChainMovementTest, WaitingBallsEnterOneSpacingBehindOrAtTheStartAfterABigStep) {
    struct Case {
        int32_t force;
        int32_t nextSmall, nextIndex;
    } cases[] = {{1300, 0, 0}, {1400, 100, 10}, {1950, 650, 65}, {1960, 0, 0}, {2000, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.force);
        RecordingLayer* layer = playLayer();
        std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{1, 0}, {2, 0}, {3, 0}}, k.force);
        layer->path1->assignMainEngine(b[0], k.force);
        layer->updateMainEngine(layer->path1);
        EXPECT_EQ(layer->path1->mainEngine()->engineCore(), b[1]);
        EXPECT_EQ(b[1]->postionIndexSmall(), k.nextSmall);
        EXPECT_EQ(b[1]->postionIndex(), k.nextIndex);
        EXPECT_EQ(b[1]->realIndex(), k.nextIndex);
        EXPECT_TRUE(b[0]->body()->isVisible());
        EXPECT_FALSE(b[2]->body()->isVisible());
    }
}

TEST_F(ChainMovementTest, TheFailRollMovesEveryBallAndBringsInUpToFiftyOneAStep) {
    RecordingLayer* layer = playLayer();
    std::vector<std::pair<int, int>> layout = {{1, 2000}, {2, 1000}, {3, 600}};
    for (int i = 0; i < 60; ++i) layout.push_back({4, 0});
    std::vector<ObelNode*> b = chainOf(layer, layer->path1, layout);
    layer->path1->assignMainEngine(b[2], 100);
    layer->gameState = GameLayer::kStateFailRoll;
    layer->updateMainEngine(layer->path1);
    EXPECT_EQ(b[0]->postionIndexSmall(), 20100);  // across the gaps too
    EXPECT_EQ(b[1]->postionIndexSmall(), 10100);
    EXPECT_EQ(b[2]->postionIndexSmall(), 6100);
    // 610 path points let four balls in behind the core (610, 480, 350, 220, 90).
    EXPECT_EQ(layer->path1->mainEngine()->engineCore(), b[6]);
    EXPECT_EQ(b[6]->postionIndexSmall(), 900);
    // A core far along lets in at most 51 a step.
    RecordingLayer* far = playLayer();
    std::vector<std::pair<int, int>> many = {{1, 7000}};
    for (int i = 0; i < 60; ++i) many.push_back({2, 0});
    std::vector<ObelNode*> m = chainOf(far, far->path1, many);
    far->path1->assignMainEngine(m[0], 10);
    far->gameState = GameLayer::kStateFailRoll;
    far->updateMainEngine(far->path1);
    EXPECT_EQ(far->path1->mainEngine()->engineCore(), m[51]);
}

TEST_F(ChainMovementTest, TheFirstLastBallToEnterPullsBothChainsBackOnce) {
    RecordingLayer* layer = playLayer(true);
    run(layer);
    std::vector<ObelNode*> a = chainOf(layer, layer->path1, {{1, 700}, {2, 129}, {3, 0}}, 20);
    std::vector<ObelNode*> b = chainOf(layer, layer->path2, {{1, 700}, {2, 129}, {3, 0}}, 20);
    layer->path1->assignMainEngine(a[1], 20);
    layer->path2->assignMainEngine(b[1], 20);
    layer->updateMainEngine(layer->path1);  // a[2] enters: the last ball of chain 1
    EXPECT_TRUE(layer->haveDoneObelVoiceBack);
    EXPECT_EQ(sounds->effectCount("obelvoiceback.mp3"), 1);
    layer->updateMainEngine(layer->path2);  // the other chain's last ball triggers nothing
    EXPECT_EQ(sounds->effectCount("obelvoiceback.mp3"), 1);
    frames(30);
    EXPECT_EQ(layer->moveBackwards, 0);
    frames(20);  // 0.7 s
    EXPECT_EQ(layer->moveBackwards, 1);
    EXPECT_EQ(layer->path1->obelEngine()->pushForce(), 35);
    EXPECT_EQ(layer->path2->obelEngine()->pushForce(), 35);
    EXPECT_FALSE(layer->isTouchEnabled());
    frames(60);
    EXPECT_EQ(layer->moveBackwards, 1);
}

TEST_F(ChainMovementTest, AMarkedBallArmsTheBalloonsOnlyOutsideTheirPause) {
    for (float timer : {-5.0f, 0.0f, 3.0f}) {
        RecordingLayer* layer = playLayer();
        std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{1, 129}, {2, 0}, {3, 0}}, 20);
        layer->path1->assignMainEngine(b[0], 20);
        b[1]->setMagicTag(1);
        layer->addBalloonTimer = timer;
        layer->updateMainEngine(layer->path1);
        EXPECT_EQ(layer->path1->mainEngine()->engineCore(), b[1]);
        EXPECT_EQ(layer->addBalloonTimer, timer < 0 ? timer : 10.0f);
    }
}

TEST_F(ChainMovementTest, AGapClosesAfterThirteenStillStepsThenThreeHundredATenth) {
    for (bool inserted : {false, true}) {
        SCOPED_TRACE(inserted ? "inserted ball at the gap" : "after a clear");
        RecordingLayer* layer = playLayer();
        // X S | gap | N M(core): S and N share colour 1.
        std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{2, 1000}, {1, 870}, {1, 500}, {3, 370}});
        ObelNode* s = b[1];
        layer->insertingBullet = inserted ? s : nullptr;
        layer->resetFastMoves(layer->path1);
        layer->insertingBullet = nullptr;
        ASSERT_EQ(layer->path1->fastMoves()->count(), 1u);
        auto* move = static_cast<FastMoveSet*>(layer->path1->fastMoves()->objectAtIndex(0));
        EXPECT_EQ(move->hiterAndTail(), s);
        EXPECT_EQ(move->engineAndHead(), b[0]);
        EXPECT_EQ(move->gap(), 370);
        const int still = inserted ? 1 : 13;
        for (int i = 0; i < still; ++i) layer->updateFastMoves(layer->path1);
        EXPECT_EQ(s->postionIndexSmall(), 8700);
        EXPECT_EQ(b[0]->postionIndexSmall(), 10000);
        layer->updateFastMoves(layer->path1);
        EXPECT_EQ(s->postionIndexSmall(), 8400);
        EXPECT_EQ(b[0]->postionIndexSmall(), 9700);
    }
}

TEST_F(ChainMovementTest, GapsBetweenDifferentColoursDoNotClose) {
    RecordingLayer* layer = playLayer();
    chainOf(layer, layer->path1, {{2, 1000}, {1, 870}, {4, 500}, {3, 370}});
    layer->sInfo.systemCombo = 3;
    layer->resetFastMoves(layer->path1);
    EXPECT_EQ(layer->path1->fastMoves()->count(), 0u);
    EXPECT_EQ(layer->amazingLabels, 1);  // nothing to close: the chain has settled
    EXPECT_EQ(layer->sInfo.systemCombo, 1);
}

TEST_F(ChainMovementTest, AGapClosingWithoutAClearEndsTheChainReaction) {
    for (int combo : {2, 3}) {
        RecordingLayer* layer = playLayer();
        std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{2, 1000}, {1, 870}, {1, 500}, {3, 370}});
        layer->sInfo.systemCombo = combo;
        layer->resetFastMoves(layer->path1);
        layer->sInfo.systemCombo = combo;
        int steps = 0;
        while (!b[1]->closeNear(b[2]) && steps < 100) {
            layer->updateFastMoves(layer->path1);
            ++steps;
        }
        EXPECT_EQ(steps, 13 + 8);  // 3700 tenths apart: 2400 to go at 300 a step
        EXPECT_EQ(layer->amazingLabels, combo > 2 ? 1 : 0) << combo;
        EXPECT_EQ(layer->sInfo.systemCombo, 1);
        EXPECT_EQ(layer->path1->length(), 4);
        EXPECT_EQ(layer->path1->fastMoves()->count(), 0u);
    }
}

TEST_F(ChainMovementTest, AGapClosingOnThreeOfAColourIsAChainReaction) {
    RecordingLayer* layer = playLayer();
    std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{2, 1000}, {1, 870}, {1, 500}, {1, 370}, {3, 240}});
    layer->sInfo.systemCombo = 1;
    layer->resetFastMoves(layer->path1);
    for (int i = 0; i < 21; ++i) layer->updateFastMoves(layer->path1);
    EXPECT_EQ(layer->path1->length(), 2);
    EXPECT_TRUE(b[1]->haveRemoveFromPath());
    EXPECT_TRUE(b[2]->haveRemoveFromPath());
    EXPECT_TRUE(b[3]->haveRemoveFromPath());
    // The clear raised the reaction count; with no same-coloured gap left the chain settled at once.
    EXPECT_EQ(layer->sInfo.maxSystemCombo, 1);
    EXPECT_EQ(layer->sInfo.systemCombo, 1);
    EXPECT_EQ(layer->sInfo.basicScore, 100 * 1 + 10 * 3);
    EXPECT_EQ(layer->sInfo.playerCombo, 0);  // chain reactions are not the player's
    // The part in front of the gap rolls back with an inertia engine, and the touching ball behind the
    // group with a second one.
    ASSERT_EQ(layer->path1->inertiaEngines()->count(), 2u);
    auto* front = static_cast<Engine*>(layer->path1->inertiaEngines()->objectAtIndex(0));
    auto* behind = static_cast<Engine*>(layer->path1->inertiaEngines()->objectAtIndex(1));
    EXPECT_EQ(front->engineCore(), b[0]);
    EXPECT_EQ(behind->engineCore(), b[4]);
    for (Engine* e : {front, behind}) {
        EXPECT_EQ(e->pushForce(), 75);
        EXPECT_FLOAT_EQ(e->lifeTime(), 0.5f);
    }
    EXPECT_EQ(layer->amazingLabels, 0);
}

TEST_F(ChainMovementTest, TheEmptyScreenPushRepeatsEveryThreeTenthsOfASecond) {
    RecordingLayer* layer = playLayer();
    run(layer);
    chainOf(layer, layer->path1, {{1, 0}, {2, 0}});
    int stops = 0;
    NSObject* observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        "notification_stop_backward_animation", nullptr, [&](NSNotification*) { ++stops; });
    layer->pushBallInWhenScreenEmpty(0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(), 100);
    EXPECT_TRUE(layer->path1->mainEngine()->lockPushForce());
    layer->pushBallInWhenScreenEmpty(0);
    EXPECT_EQ(stops, 1);  // the first push is still running
    frames(10);
    layer->pushBallInWhenScreenEmpty(0);
    EXPECT_EQ(stops, 1);
    frames(12);  // past 0.3 s
    EXPECT_FALSE(layer->path1->mainEngine()->lockPushForce());
    layer->pushBallInWhenScreenEmpty(0);
    EXPECT_EQ(stops, 2);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    // A front that has left the start does not push.
    RecordingLayer* moving = playLayer();
    chainOf(moving, moving->path1, {{1, 400}});
    moving->pushBallInWhenScreenEmpty(0);
    EXPECT_EQ(moving->path1->mainEngine()->pushForce(), 0);
}

TEST_F(ChainMovementTest, TheBackEngineRunsItsTimeThenReturnsTheChainSlowly) {
    RecordingLayer* layer = playLayer();
    std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{1, 1000}, {2, 870}, {3, 740}}, 50);
    layer->ballsBack(layer->path1);
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(), 0);
    layer->updateObelEnginePath(layer->path1, 1.0f / 60.0f);
    EXPECT_EQ(b[0]->postionIndexSmall(), 10000 - 35);
    EXPECT_EQ(b[1]->postionIndexSmall(), 8700 - 35);
    EXPECT_EQ(b[2]->postionIndexSmall(), 7400 - 35);
    layer->updateObelEnginePath(layer->path1, 3.5f);
    EXPECT_EQ(layer->path1->obelEngine()->pushForce(), 0);
    EXPECT_TRUE(layer->path1->mainEngineIsSlowResume());
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(GameLayer::inertiaForce(2), 25);
    EXPECT_EQ(GameLayer::inertiaForce(3), 75);
    EXPECT_FLOAT_EQ(GameLayer::inertiaTime(2), 0.25f);
    EXPECT_FLOAT_EQ(GameLayer::inertiaTime(2.01f), 0.5f);
}

// The balls-back wave moves one ball on each 0.06 s of the back engine's time: a step of exactly 0.06 s
// moves it, a step just short of it does not, and the time left over is not kept.
TEST_F(ChainMovementTest, TheBallsBackWaveMovesOnEverySixHundredthsOfASecond) {
    RecordingLayer* layer = playLayer();
    chainOf(layer, layer->path1, {{1, 1000}, {2, 870}, {3, 740}, {4, 610}}, 50);
    layer->ballsBack(layer->path1);
    layer->updateObelEnginePath(layer->path1, 0.059f);
    EXPECT_EQ(layer->effBckcurrent, 0);
    EXPECT_FLOAT_EQ(layer->effBcktimer, 0.059f);
    layer->effBcktimer = 0;
    layer->updateObelEnginePath(layer->path1, 0.06f);
    EXPECT_EQ(layer->effBckcurrent, 1);
    EXPECT_EQ(layer->effBcktimer, 0.0f);
    layer->updateObelEnginePath(layer->path1, 0.06f);
    EXPECT_EQ(layer->effBckcurrent, 2);
}

TEST_F(ChainMovementTest, TheBackEnginePullsOnlyTheTouchingPartUntilItMeetsTheBallsBehindAGap) {
    // F G touch; a gap of 2.8 spacings; H J touch; a gap of 1.7 spacings; K, the core. The back engine pulls
    // F back, G with it; H, J and K are only marked (though J touches H) until G comes within a spacing of
    // H: H then snaps to one spacing behind G with a click, J to one behind H, and both go back with G; K,
    // still beyond a spacing from J, stays.
    RecordingLayer* layer = playLayer();
    std::vector<ObelNode*> b =
        chainOf(layer, layer->path1, {{1, 1000}, {2, 870}, {3, 500}, {4, 370}, {1, 150}}, 50);
    ObelNode *f = b[0], *g = b[1], *h = b[2], *j = b[3], *k = b[4];
    layer->ballsBack(layer->path1);
    const float step = 1.0f / 60.0f;
    layer->updateObelEnginePath(layer->path1, step);
    EXPECT_EQ(f->postionIndexSmall(), 10000 - 35);
    EXPECT_EQ(g->postionIndexSmall(), 8700 - 35);
    for (ObelNode* marked : {h, j, k}) {
        EXPECT_EQ(marked->align(), 2);
    }
    int steps = 1;
    while (h->postionIndexSmall() == 5000 && steps < 200) {
        const int32_t gBefore = g->postionIndexSmall();
        const int clicks = sounds->effectCount("ballhitball.mp3");
        EXPECT_EQ(j->postionIndexSmall(), 3700) << steps;
        EXPECT_EQ(k->postionIndexSmall(), 1500) << steps;
        layer->updateObelEnginePath(layer->path1, step);
        ++steps;
        if (h->postionIndexSmall() != 5000) {
            // G came within a spacing of H at this step: H snaps one spacing behind G's new place, J one
            // behind H; one click (the sound manager lets one through at a time).
            EXPECT_EQ(g->postionIndexSmall(), gBefore - 35);
            EXPECT_LT(gBefore - 35 - 5000, 1301);
            EXPECT_GE(gBefore - 5000, 1301);
            EXPECT_EQ(h->postionIndexSmall(), g->postionIndexSmall() - 1300);
            EXPECT_EQ(j->postionIndexSmall(), h->postionIndexSmall() - 1300);
            EXPECT_EQ(h->align(), 0);
            EXPECT_EQ(j->align(), 0);
            EXPECT_EQ(sounds->effectCount("ballhitball.mp3"), clicks + 1);
            EXPECT_EQ(k->postionIndexSmall(), 1500);
            EXPECT_EQ(k->align(), 2);
        }
    }
    EXPECT_EQ(steps, 69);  // 8665 − 35·k − 5000 < 1301 first at k = 68
    // From now on H and J go back with G.
    const int32_t hBefore = h->postionIndexSmall(), jBefore = j->postionIndexSmall();
    layer->updateObelEnginePath(layer->path1, step);
    EXPECT_EQ(h->postionIndexSmall(), hBefore - 35);
    EXPECT_EQ(j->postionIndexSmall(), jBefore - 35);
    EXPECT_EQ(k->postionIndexSmall(), 1500);
}

TEST_F(ChainMovementTest, AnInertiaEngineWhoseCoreWasRemovedEndsAtOnceAndMovesNothing) {
    RecordingLayer* layer = playLayer();
    // X A B(core) touching; the inertia engine rolls from A, which then leaves the chain.
    std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{1, 1300}, {2, 1170}, {3, 1040}}, 0);
    ObelNode *x = b[0], *a = b[1], *core = b[2];
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "core removed" : "core in the chain");
        Engine* e = Engine::engine();
        e->setEngineCore(a);
        e->setPushForce(75);
        e->setLifeTime(0.5f);
        const int32_t xBefore = x->postionIndexSmall(), aBefore = a->postionIndexSmall(),
                      coreBefore = core->postionIndexSmall();
        if (removed) {
            a->setHaveRemoveFromPath(true);
            layer->path1->removeNode(a);  // A keeps its links to its old neighbours
        }
        EXPECT_EQ(layer->updateInertiaEngine(e, layer->path1, 1.0f / 60.0f), removed);
        EXPECT_EQ(x->postionIndexSmall(), xBefore);
        EXPECT_EQ(a->postionIndexSmall(), removed ? aBefore : aBefore - 75);
        EXPECT_EQ(core->postionIndexSmall(), removed ? coreBefore : coreBefore - 75);  // touching: pulled along
        EXPECT_FLOAT_EQ(e->lifeTime(), 0.5f - 1.0f / 60.0f);
    }
    // Through the frame loop: the chain drops the engine at the first step.
    Engine* e = Engine::engine();
    e->setEngineCore(a);
    e->setPushForce(75);
    e->setLifeTime(0.5f);
    layer->path1->addNewInertiaEngine(e);
    const int32_t coreBefore = core->postionIndexSmall();
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->path1->inertiaEngines()->count(), 0u);
    EXPECT_EQ(core->postionIndexSmall(), coreBefore);
}

TEST_F(ChainMovementTest, APushedBallLandingOnTheLastSampleReachesTheHole) {
    // S is pushed by its touching core C at 100 tenths a step: landing exactly on the path's last sample it
    // reaches the hole (the revive is offered), one sample short it does not; while a ball is being
    // inserted the push cannot fail the level.
    const struct {
        int32_t landing;  // from the last sample
        bool inserting;
        int offers;
    } cases[] = {{0, false, 1}, {-1, false, 0}, {0, true, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.landing << (k.inserting ? " inserting" : ""));
        RecordingLayer* layer = playLayer();
        layer->isClassicMode_ = true;
        const int32_t last = layer->mapData->lengthOfPath(1) - 1;
        std::vector<ObelNode*> b = chainOf(layer, layer->path1, {{1, last + k.landing - 10}, {2, last + k.landing - 140}}, 100);
        Ref<ObelNode> other = ObelNode::nodeWithColor(3, 3);
        layer->insertingBullet = k.inserting ? other.get() : nullptr;
        layer->updateMainEngine(layer->path1);
        layer->insertingBullet = nullptr;
        EXPECT_EQ(b[0]->postionIndex(), last + k.landing);
        EXPECT_EQ(layer->helpLifeOffers, k.offers);
        EXPECT_EQ(layer->gameState, k.offers ? GameLayer::kStateHelpLife : GameLayer::kStatePlay);
    }
}

// The balls-back effect switches touches off until its back engine ends. Every other road out of the
// effect gives them back too, or leaves them as a decided level set them: the shooter never stays locked
// for the rest of a level (the empty-screen push used to stop the engines before their end).
TEST_F(ChainMovementTest, TouchesComeBackOnEveryRoadOutOfTheBallsBackEffect) {
    enum class Road { EngineEnds, EmptyScreenPush, RevivePush, Won, FailRoll, SpinningGun };
    struct Case {
        Road road;
        const char* name;
        bool touchesAfter;  // touches on as soon as the effect is over
    } cases[] = {
        {Road::EngineEnds, "the back engines run their 3.5 s", true},
        {Road::EmptyScreenPush, "the empty-screen push stops both chains' engines", true},
        {Road::RevivePush, "the revive's push takes over and ends", true},
        {Road::Won, "the level is won while it runs", false},
        {Road::FailRoll, "the level fails while it runs", false},
        {Road::SpinningGun, "the push stops the engines under the spinning gun", false},
    };
    constexpr float kFrame = 1.0f / 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLayer* layer = playLayer(true);
        run(layer);
        layer->setTouchEnabled(true);
        // Far from the start: the pull-back alone never empties the screen.
        for (NodeContainer* chain : {layer->path1.get(), layer->path2.get()})
            chainOf(layer, chain, {{1, 3000}, {2, 2870}, {3, 2740}});
        layer->moveBackward();
        ASSERT_FALSE(layer->isTouchEnabled());
        ASSERT_TRUE(layer->ballsBackHoldsTouches());
        layer->update(kFrame);
        EXPECT_FALSE(layer->isTouchEnabled()) << "the effect runs";

        switch (c.road) {
            case Road::EngineEnds: break;
            case Road::EmptyScreenPush:
            case Road::SpinningGun:
                if (c.road == Road::SpinningGun) {
                    layer->isGunRotated_ = true;
                    layer->gunRotatedTimer_ = 1.0f;
                }
                // Chain 1's front waits at the start: the push stops both back engines before their end.
                clearChain(layer->path1);
                chainOf(layer, layer->path1, {{1, 0}, {2, 0}});
                break;
            case Road::RevivePush:
                layer->huKouTuoXian();
                EXPECT_FALSE(layer->isTouchEnabled());
                layer->didClickYesWithType(0);
                EXPECT_TRUE(layer->isTouchEnabled());
                break;
            case Road::Won: layer->gameState = GameLayer::kStateWon; break;
            case Road::FailRoll: layer->doGameFail(layer->path1, nullptr); break;
        }
        int frames = 0;
        for (; frames < 5 * 60 && layer->ballsBackHoldsTouches(); ++frames) layer->update(kFrame);
        EXPECT_FALSE(layer->ballsBackHoldsTouches()) << "the effect never ended";
        EXPECT_LE(frames, 4 * 60);
        EXPECT_EQ(layer->isTouchEnabled(), c.touchesAfter);
        if (c.road == Road::SpinningGun) {
            for (int i = 0; i < 120 && layer->isGunRotated_; ++i) layer->update(kFrame);
            EXPECT_TRUE(layer->isTouchEnabled()) << "the gun's stop gives them back";
        }
    }
}
