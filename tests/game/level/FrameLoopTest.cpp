// The frame loop: sub-steps, game states, the aim target, the clock effects and the path-speed timer.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "LevelTestSupport.h"
#include "app/GamePropInfo.h"
#include "math/CGPointExtension.h"
#include "play/BossLayer.h"
#include "play/EndHead.h"

using namespace leveltest;

class FrameLoopTest : public LevelTest {
protected:
    // A level in play with empty chains standing still (no fast entry), ready for hand-made balls.
    RecordingLayer* playLayer(bool twoPaths = false, bool samePaths = false) {
        ccScopedRandomSource random(31);
        return inPlayWithEmptyChains(newGame(makeLevel(0, 1, twoPaths, difficulty(2), Value(), samePaths), false));
    }
    // One ball standing still as the chain's core, its sprite at a point.
    ObelNode* ballAt(GameLayer* layer, NodeContainer* chain, CGPoint p, int32_t index = 500) {
        ObelNode* b = addBall(layer, chain, 1, index);
        chain->assignMainEngine(b, 0);
        b->body()->setPosition(p);
        return b;
    }
    CGPoint gunPlus(GameLayer* layer, float dx, float dy) {
        return ccpAdd(layer->mapData->obelPosition(), CGPointMake(dx, dy));
    }
};

TEST_F(FrameLoopTest, SubStepsRoundSixtyTimesTheFrameHalvesUp) {
    struct Case {
        float dt;
        int steps;
    } cases[] = {{0.0f, 0},        {0.008f, 0},  {1.0f / 120.0f, 1}, {0.0125f, 1}, {1.0f / 60.0f, 1}, {0.025f, 2},
                 {1.0f / 30.0f, 2}, {0.05f, 3},  {0.1f, 6},          {1.0f, 60},   {-1.0f, 0},        {NAN, 0},
                 {INFINITY, 0},     {100.0f, 300}};
    for (const Case& c : cases) EXPECT_EQ(GameLayer::subStepCount(c.dt), c.steps) << c.dt;
}

TEST_F(FrameLoopTest, DistanceFromPointToLine) {
    EXPECT_FLOAT_EQ(GameLayer::distanceFromPointToLine(3, 0, 3, 10, 7.5f, 100), 4.5f);    // vertical
    EXPECT_FLOAT_EQ(GameLayer::distanceFromPointToLine(0, 2, 10, 2, -50, -12.5f), 14.5f);  // horizontal
    EXPECT_NEAR(GameLayer::distanceFromPointToLine(0, 0, 1, 1, 1, 0), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(GameLayer::distanceFromPointToLine(0, 0, 3, 4, 4, -3), 5.0f, 1e-5f);
}

TEST_F(FrameLoopTest, TheAimTestTakesBallsNearTheLineAheadOfTheGun) {
    RecordingLayer* layer = playLayer();
    layer->gunAngle = 0;  // along +x: the aim line is horizontal, so the distances are exact
    ObelNode* b = addBall(layer, layer->path1, 1, 10);
    struct Case {
        float dx, dy;
        bool target;
    } cases[] = {{50, 0, true},     {50, 14.5f, true}, {50, -14.5f, true}, {50, 14.51f, false},
                 {-50, 0, false},   {5.1f, 0, true},   {5.0f, 0, false},   {4.9f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        b->body()->setPosition(gunPlus(layer, c.dx, c.dy));
        PointedNodeInfo* t = PointedNodeInfo::info();
        t->setDistance(960);
        layer->offerAimTarget(t, b);
        EXPECT_EQ(t->node() == b, c.target);
        if (c.target) {
            EXPECT_FLOAT_EQ(t->distance(), ccPointDistance(b->body()->position(), layer->mapData->obelPosition()));
        }
    }
    // The nearer of two qualifying balls wins; a farther one does not replace it.
    ObelNode* near = addBall(layer, layer->path1, 2, 5);
    near->body()->setPosition(gunPlus(layer, 30, 3));
    b->body()->setPosition(gunPlus(layer, 80, 0));
    PointedNodeInfo* t = PointedNodeInfo::info();
    t->setDistance(960);
    layer->offerAimTarget(t, near);
    layer->offerAimTarget(t, b);
    EXPECT_EQ(t->node(), near);
}

TEST_F(FrameLoopTest, EqualDistancesGivePathOneAndPathTwoOnlyWhenStrictlyNearer) {
    RecordingLayer* layer = playLayer(true, true);
    layer->gunAngle = 0;
    ObelNode* a = ballAt(layer, layer->path1, gunPlus(layer, 60, 0));
    ObelNode* b = ballAt(layer, layer->path2, gunPlus(layer, 60, 0));
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->pointedNode, a);
    ASSERT_EQ(layer->pointerStretches.size(), 1u);
    EXPECT_FLOAT_EQ(layer->pointerStretches[0], 60.0f);
    // The same target again changes nothing.
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->pointerStretches.size(), 1u);
    b->body()->setPosition(gunPlus(layer, 59.5f, 0));
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->pointedNode, b);
    EXPECT_EQ(layer->pointerStretches.size(), 2u);
}

TEST_F(FrameLoopTest, WithoutATargetThePointerStretchesToSevenAndShortFramesChangeNothing) {
    RecordingLayer* layer = playLayer();
    layer->gunAngle = 0;
    ObelNode* a = ballAt(layer, layer->path1, gunPlus(layer, 60, 0));
    layer->update(0.008f);  // no sub-step: no aim test
    EXPECT_EQ(layer->pointedNode, nullptr);
    EXPECT_TRUE(layer->pointerStretches.empty());
    layer->update(1.0f / 120.0f);
    EXPECT_EQ(layer->pointedNode, a);
    layer->gunAngle = 3.14159265f;  // away from the ball
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->pointedNode, nullptr);
    ASSERT_EQ(layer->pointerScales.size(), 1u);
    EXPECT_FLOAT_EQ(layer->pointerScales[0], 7.0f);
}

TEST_F(FrameLoopTest, TheEaterStateHoldsTheChainsAndTheBullet) {
    RecordingLayer* layer = playLayer();
    ObelNode* core = addBall(layer, layer->path1, 1, 300);
    ObelNode* front = addBall(layer, layer->path1, 1, 1000);
    layer->path1->removeNode(front);
    layer->path1->insertNodeToHead(front);
    layer->path1->assignMainEngine(core, 500);
    layer->bullet = layer->addNewNodeToList(NodeContainer::container(), 2, 2);
    layer->bullet->body()->setPosition(CGPointMake(100, 100));
    layer->bullet->setBulletSpeed(CGPointMake(5, 0));
    layer->gameState = GameLayer::kStateEatBall;
    layer->eatBallNode_ = front;
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(core->postionIndexSmall(), 3000);
    EXPECT_FLOAT_EQ(layer->bullet->body()->position().x, 100);
    // Outside the eater the same frame moves both.
    layer->gameState = GameLayer::kStatePlay;
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(core->postionIndexSmall(), 3500);
    EXPECT_FLOAT_EQ(layer->bullet->body()->position().x, 105);
}

TEST_F(FrameLoopTest, AFrameThatEmptiesTheBoardEndsBeforeTheChainsMove) {
    RecordingLayer* layer = playLayer();
    ObelNode* core = addBall(layer, layer->path1, 1, 300);
    layer->path1->assignMainEngine(core, 500);
    layer->emptyBoardOnBorderCheck = true;
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->gameState, GameLayer::kStateWon);
    EXPECT_EQ(core->postionIndexSmall(), 3000);
}

TEST_F(FrameLoopTest, TheSpinningGunSlowsDownAsItsTimeRunsOut) {
    struct Case {
        float t, speed;
    } cases[] = {{3.0f, 33.510322f}, {2.5f, 33.510322f}, {2.49f, 16.755161f}, {1.5f, 16.755161f}, {1.49f, 8.3775804f},
                 {1.0f, 8.3775804f}, {0.99f, 4.1887902f}, {0.5f, 4.1887902f}, {0.49f, 2.0943951f}, {0.0f, 2.0943951f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GameLayer::spinningGunSpeed(c.t), c.speed) << c.t;

    RecordingLayer* layer = playLayer();
    layer->isGunRotated_ = true;
    layer->gunRotatedTimer_ = 3.0f;
    layer->gunAngle = 0;
    layer->setTouchEnabled(false);
    layer->update(0.1f);
    EXPECT_NEAR(layer->gunAngle, 0.1f * 33.510322f, 1e-5f);  // 2.9 s left
    layer->gunRotatedTimer_ = 0.05f;
    const float before = layer->gunAngle;
    layer->update(0.1f);
    EXPECT_NEAR(layer->gunAngle - before, 0.1f * 2.0943951f, 1e-5f);
    EXPECT_FALSE(layer->isGunRotated_);
    EXPECT_EQ(layer->gunRotatedTimer_, 0.0f);
    EXPECT_TRUE(layer->isTouchEnabled());
}

TEST_F(FrameLoopTest, ThePathSpeedScaleIsTheBossFactorTimesThePropScaleTruncated) {
    RecordingLayer* layer = playLayer();
    Ref<BossLayer> boss = BossLayer::layerWithPack(0, 1, CGPointZero);
    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    struct Case {
        int boss;  // 0: no boss
        bool slow;
        int scale;
    } cases[] = {{2, false, 2}, {0, false, 1}, {0, true, 0}, {2, true, 1}, {3, true, 2}, {1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boss " << c.boss << (c.slow ? ", slow balls" : ""));
        props->setBallSlow(c.slow);
        layer->newGameMode_ = c.boss ? 3 : 0;
        layer->boss_ = c.boss ? boss.get() : nullptr;
        boss->setPushForceScale(c.boss);
        EXPECT_EQ(layer->pathSpeedScale(), c.scale);
    }
    props->setBallSlow(false);
    // With a scale of 2 the standard force becomes 50 × 2.
    boss->setPushForceScale(2);
    layer->newGameMode_ = 3;
    layer->boss_ = boss.get();
    ObelNode* core = addBall(layer, layer->path1, 1, 300);
    layer->path1->assignMainEngine(core, 0);
    layer->updatePathSpeed(0.05f);
    EXPECT_EQ(layer->path1->standardMainEnginePushForce(), 100);
    layer->boss_ = nullptr;
}

TEST_F(FrameLoopTest, TheFastEntryRampsToTheStandardForceAndPlayBegins) {
    RecordingLayer* layer = playLayer();
    ObelNode* core = addBall(layer, layer->path1, 1, 300);
    layer->path1->assignMainEngine(core, 0);
    layer->path1->setFastEnterPushForce(450);
    const int32_t standard = layer->path1->standardMainEnginePushForce();
    layer->gameState = GameLayer::kStateFastEnter;
    layer->fastEnterTimer = 1.4f;
    layer->update(0.1f);  // 1.5 s: the ramp starts at the fast force
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(), 450);
    layer->update(0.5f);  // 2.0 s: half way
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(),
              static_cast<int32_t>(static_cast<float>(standard) + 0.5f * static_cast<float>(450 - standard)));
    EXPECT_EQ(layer->gameState, GameLayer::kStateFastEnter);
    layer->update(0.5f);
    EXPECT_EQ(layer->gameState, GameLayer::kStatePlay);
}

TEST_F(FrameLoopTest, TheFailRollEndsWhenEveryChainWithBallsHasRolledIn) {
    RecordingLayer* layer = playLayer(true);
    ObelNode* last = addBall(layer, layer->path1, 1, 300);
    layer->path1->assignMainEngine(last, 0);
    layer->gameState = GameLayer::kStateFailRoll;
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->gameState, GameLayer::kStateFailRoll);  // path 1's last ball is not in yet
    last->setInGameOverHole(true);
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->gameState, GameLayer::kStateFailed);  // path 2 is empty: rolled in
    // Both chains empty.
    RecordingLayer* empty = playLayer(true);
    empty->gameState = GameLayer::kStateFailRoll;
    empty->update(1.0f / 60.0f);
    EXPECT_EQ(empty->gameState, GameLayer::kStateFailed);
    EXPECT_TRUE(empty->chainRolledIn(nullptr));
}

TEST_F(FrameLoopTest, AnEmptyBoardInTheBossRunOutWinsAtTheNextFrameOnce) {
    RecordingLayer* layer = playLayer(true);
    run(layer);
    layer->gameState = GameLayer::kStateStartLight;
    layer->startLightFinish();  // schedules the frame loop
    layer->gameState = GameLayer::kStateBossRunOut;
    frames(2);
    EXPECT_EQ(layer->gameState, GameLayer::kStateWon);
    frames(3);
    EXPECT_EQ(layer->winEffects, 1);
    EXPECT_FALSE(layer->winLabelEffectsDone);  // the win run's letters take 2.5 s
}

TEST_F(FrameLoopTest, ARevivableLevelAsksForTheReviveOfferOnce) {
    RecordingLayer* layer = playLayer();
    layer->isClassicMode_ = true;
    EXPECT_TRUE(layer->isGoToHelpLife());
    ObelNode* core = addBall(layer, layer->path1, 1, layer->mapData->lengthOfPath(1) - 2);
    layer->path1->assignMainEngine(core, 100);
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->helpLifeOffers, 1);
    EXPECT_EQ(layer->gameState, GameLayer::kStateHelpLife);
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(), 0);
    EXPECT_FALSE(layer->isGoToHelpLife());  // used, and no longer in play
    layer->gameState = GameLayer::kStatePlay;
    EXPECT_FALSE(layer->isGoToHelpLife());  // used once
    layer->isClassicMode_ = false;
    layer->isUsedHelpLife_ = false;
    EXPECT_FALSE(layer->isGoToHelpLife());  // survival levels have none
}

TEST_F(FrameLoopTest, TheBossRunOutDrivesTheChainOutThenTakesItsBallsOffOneByOne) {
    RecordingLayer* layer = playLayer();
    const int32_t end = layer->mapData->lengthOfPath(1);
    ObelNode* front = addBall(layer, layer->path1, 1, end - 1100);
    addBall(layer, layer->path1, 2, end - 1230);
    ObelNode* core = addBall(layer, layer->path1, 3, end - 1360);
    layer->path1->assignMainEngine(core, 0);
    layer->gameState = GameLayer::kStateBossRunOut;
    layer->update(1.0f / 60.0f);  // pushed at 2000: the front passes the run-out's end
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(), 2000);
    EXPECT_GT(front->postionIndexSmall(), (end - 1100) * 10);
    EXPECT_EQ(sounds->effectCount("ball_back.mp3"), 1);
    EXPECT_FALSE(layer->isTouchEnabled());
    int frames = 1;
    while (layer->gameState == GameLayer::kStateBossRunOut && frames < 20) {
        layer->update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(layer->gameState, GameLayer::kStateWon);
    EXPECT_EQ(layer->path1->length(), 0);
    EXPECT_EQ(layer->sInfo.basicScore, 3 * 50);
    EXPECT_EQ(layer->sInfo.playerCombo, 0);
    EXPECT_EQ(sounds->effectCount("endstar.mp3"), 3);
    EXPECT_EQ(sounds->effectCount("ball_back.mp3"), 1);
    EXPECT_FALSE(GameLayer::ballBackPlayed(1));  // cleared when the push was done
}

TEST_F(FrameLoopTest, TheGameIsOverInTheFailRollTheWinAndAfterTheBoss) {
    RecordingLayer* layer = playLayer();
    for (int32_t s = 0; s <= 12; ++s) {
        layer->gameState = s;
        EXPECT_EQ(layer->gameIsOver(), s == 7 || s == 9 || s == 10 || s == 11) << s;
    }
    // The score record keeps its eleven fields in their fixed order.
    EXPECT_EQ(offsetof(GameScoreInfos, playerCombo), 0u);
    EXPECT_EQ(offsetof(GameScoreInfos, basicScore), 12u);
    EXPECT_EQ(offsetof(GameScoreInfos, gameTime), 32u);
    EXPECT_EQ(offsetof(GameScoreInfos, maxSystemCombo), 40u);
}

TEST_F(FrameLoopTest, TheEaterTakesAtMostEightBallsOneEveryFifthOfASecond) {
    // The eater at the front with n touching balls behind it; a step waits for 0.2 s of frames.
    const struct {
        int behind;
        int eaten, steps;  // the steps until the eater is over
    } cases[] = {{12, 8, 8}, {9, 8, 8}, {8, 8, 8}, {7, 7, 8}, {3, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behind);
        RecordingLayer* layer = playLayer();
        ObelNode* eater = addBall(layer, layer->path1, 5, 3000);
        ObelNode* last = eater;
        for (int i = 1; i <= c.behind; ++i) last = addBall(layer, layer->path1, 1 + i % 4, 3000 - 130 * i);
        layer->path1->assignMainEngine(last, 0);
        layer->gameState = GameLayer::kStateEatBall;
        layer->eatBallNode_ = eater;
        int steps = 0;
        while (layer->gameState == GameLayer::kStateEatBall && !layer->eatBallClosing_ && steps < 20) {
            const int32_t before = layer->path1->length();
            layer->update(0.1f);  // 0.1 s since the last step: nothing yet
            EXPECT_EQ(layer->path1->length(), before);
            EXPECT_EQ(layer->gameState, GameLayer::kStateEatBall);
            layer->update(0.1f);  // 0.2 s: one step
            ++steps;
            EXPECT_EQ(layer->path1->length(), 1 + c.behind - std::min(steps, c.eaten)) << steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(layer->path1->length(), 1 + c.behind - c.eaten);
        EXPECT_EQ(layer->path1->firstBall(), eater);
        // The run is over: the eater's closing animation (8 × 0.07 s) plays while the state stays, then play
        // goes on without the eater (the level is won when it was the last ball).
        EXPECT_EQ(layer->gameState, GameLayer::kStateEatBall);
        layer->update(0.5f);  // the frame loop takes no more steps meanwhile
        EXPECT_EQ(layer->path1->length(), 1 + c.behind - c.eaten);
        CCScene* stage = CCScene::node();
        stage->addChild(layer);
        stage->onEnter();
        frames(30);  // 0.5 s
        EXPECT_EQ(layer->gameState, GameLayer::kStateEatBall);
        frames(6);
        EXPECT_EQ(layer->gameState, c.behind > c.eaten ? GameLayer::kStatePlay : GameLayer::kStateWon);
        EXPECT_EQ(layer->eatBallNode_, nullptr);
        EXPECT_TRUE(eater->haveRemoveFromPath());
        EXPECT_EQ(layer->path1->length(), c.behind - c.eaten);
        stage->onExit();
        stage->cleanup();
    }
}

TEST_F(FrameLoopTest, OnTwoPathsTheBulletIsTestedAgainstTheSecondChainAndGoesIntoIt) {
    RecordingLayer* layer = playLayer(true);
    ASSERT_TRUE(layer->path2);
    // Chain 1 far from the shot; chain 2 two touching balls, the shot next to its front ball.
    ObelNode* one = addBall(layer, layer->path1, 4, 600);
    layer->path1->assignMainEngine(one, 0);
    ObelNode* front = addBall(layer, layer->path2, 1, 3000);
    ObelNode* core = addBall(layer, layer->path2, 2, 2870);
    layer->path2->assignMainEngine(core, 0);
    const CGPoint at = layer->mapData->infoOf(3000, 2)->position();
    ASSERT_GT(ccPointDistance(at, one->body()->position()), 60.0f);
    // Beside the front ball, towards the hole: it goes in front of it.
    const CGPoint ahead = layer->mapData->infoOf(3010, 2)->position();
    ObelNode* shot = flyingBall(layer, 3, ccpAdd(at, ccpMult(ccpSub(ahead, at), 0.5f)));
    layer->update(1.0f / 60.0f);
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_EQ(layer->insertingBullet, shot);
    EXPECT_EQ(shot->parentPath(), layer->path2.get());
    EXPECT_EQ(layer->path1->length(), 1);
    ASSERT_EQ(layer->path2->length(), 3);
    EXPECT_EQ(layer->path2->firstBall(), shot);
    EXPECT_EQ(shot->nextNode(), front);
    EXPECT_EQ(shot->postionIndex(), 3130);
    // Ten steps bring it near its place on path 2, which lies 14 points from the same place on path 1.
    for (int i = 0; i < 9; ++i) layer->update(1.0f / 60.0f);
    const CGPoint slot2 = layer->mapData->infoOf(shot->realIndex(), 2)->position();
    const CGPoint slot1 = layer->mapData->infoOf(shot->realIndex(), 1)->position();
    ASSERT_GT(ccPointDistance(slot1, slot2), 10.0f);
    EXPECT_LT(ccPointDistance(shot->body()->position(), slot2), 1.5f);
    layer->update(1.0f / 60.0f);  // the insertion ends: no match, the combo ends
    EXPECT_EQ(layer->insertingBullet, nullptr);
    EXPECT_EQ(layer->path2->length(), 3);
}

TEST_F(FrameLoopTest, ThePathSpeedTimerShowsEachPathsEndHeadsByItsOwnPathsLength) {
    // Path 1 is about 2,700 path points long, path 2 (the snake) near 7,500: each chain's end heads show
    // once its front's drawn index is 9.5 spacings or less from its own path's last sample.
    const Value shortPath = straight({{50, 100}, {700, 100}, {700, 600}});
    for (int32_t path : {1, 2}) {
        for (int32_t offset : {0, -1, 40}) {
            SCOPED_TRACE(testing::Message() << "path " << path << ", offset " << offset);
            ccScopedRandomSource random(31);
            RecordingLayer* layer = inPlayWithEmptyChains(
                newGame(makeLevel(0, 1, true, difficulty(2), Value(), false, shortPath), false));
            ASSERT_NE(layer->mapData->lengthOfPath(1), layer->mapData->lengthOfPath(2));
            ASSERT_TRUE(layer->endHeadLayer1 && layer->endHeadLayer2);
            for (int32_t p : {1, 2}) {
                NodeContainer* chain = p == 1 ? layer->path1.get() : layer->path2.get();
                const int32_t threshold = layer->mapData->lengthOfPath(p) - 1 - 1235;
                ObelNode* front = addBall(layer, chain, 1, p == path ? threshold + offset : 500);
                chain->assignMainEngine(front, 0);
            }
            layer->updatePathSpeed(0.05f);
            const bool shown = offset >= 0;
            EXPECT_EQ(layer->endHeadLayer1->currentState(), path == 1 && shown ? 0 : 1);
            EXPECT_EQ(layer->endHeadLayer2->currentState(), path == 2 && shown ? 0 : 1);
        }
    }
}

TEST_F(FrameLoopTest, AnInsertionPushingTheFrontBallOntoTheLastSampleReachesTheHole) {
    // A shot lands behind F and takes its place: F and the front ball A ahead of it move one spacing over
    // the ten steps. A landing on the path's last sample offers the revive when the insertion ends; one
    // sample short it does not.
    for (int32_t landing : {0, -1}) {
        SCOPED_TRACE(landing);
        RecordingLayer* layer = playLayer();
        layer->isClassicMode_ = true;
        const int32_t last = layer->mapData->lengthOfPath(1) - 1;
        ObelNode* a = addBall(layer, layer->path1, 1, last - 130 + landing);
        ObelNode* f = addBall(layer, layer->path1, 2, last - 260 + landing);
        ObelNode* c = addBall(layer, layer->path1, 3, last - 390 + landing);
        layer->path1->assignMainEngine(c, 0);
        const CGPoint at = f->body()->position();
        const CGPoint toward = layer->mapData->infoOf(c->realIndex(), 1)->position();
        flyingBall(layer, 4, ccpAdd(at, ccpMult(ccVectorNormalized(ccpSub(toward, at)), 12)));
        for (int step = 0; step < 11; ++step) layer->update(1.0f / 60.0f);
        EXPECT_EQ(layer->insertingBullet, nullptr);
        EXPECT_EQ(layer->path1->length(), 4);
        EXPECT_EQ(a->postionIndex(), last + landing);
        EXPECT_EQ(layer->helpLifeOffers, landing == 0 ? 1 : 0);
        EXPECT_EQ(layer->gameState, landing == 0 ? GameLayer::kStateHelpLife : GameLayer::kStatePlay);
    }
}
