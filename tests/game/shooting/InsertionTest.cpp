// Insertion: which side the ball goes to, who is pushed, the core's role, the ten steps of the animation,
// what the ball does at the end (match, bad neighbours, special balls) and the end check.
#include "ShootingTestSupport.h"

using shoottest::ShootTest;

class InsertionTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        startLevel(0, 1);
        chain = layer->path1;
    }
    // A flying ball 12 points from the ball, towards the path point `toward` (in front of it or behind it).
    ObelNode* shootAt(ObelNode* target, int32_t toward, int32_t color = 7, int32_t effect = 0) {
        const CGPoint at = target->body()->position();
        const CGPoint d = ccVectorNormalized(ccpSub(pathAt(chain, toward), at));
        return fly(color, ccpAdd(at, ccpMult(d, 12)), effect);
    }
    NodeContainer* chain = nullptr;
};

TEST_F(InsertionTest, ANewFirstBallPushesNothing) {
    ObelNode* a = put(chain, 1, 2000);
    core(chain, put(chain, 2, 1870), 33);
    ObelNode* b = shootAt(a, 2130);
    layer->updateBullet(0, chain);
    ASSERT_EQ(layer->insertingBullet, b);
    EXPECT_EQ(chain->firstBall(), b);
    EXPECT_EQ(b->postionIndex(), 2130);
    EXPECT_EQ(b->postionIndexSmall(), 21300);
    finishInsertion();
    EXPECT_EQ(indices(chain), (std::vector<int32_t>{2130, 2000, 1870}));
    EXPECT_EQ(layer->insertingBullet, nullptr);
}

TEST_F(InsertionTest, ANewCoreKeepsThePushForce) {
    put(chain, 1, 2000);
    ObelNode* c = put(chain, 2, 1870);
    core(chain, c, 77);
    put(chain, 3, 0);  // waiting behind the core
    ObelNode* b = shootAt(c, 1740);
    layer->updateBullet(0, chain);
    ASSERT_EQ(layer->insertingBullet, b);
    EXPECT_EQ(chain->mainEngine()->engineCore(), b);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 77);
    EXPECT_EQ(b->postionIndex(), 1740);
    finishInsertion();
    EXPECT_EQ(indices(chain), (std::vector<int32_t>{2000, 1870, 1740, 0}));
}

TEST_F(InsertionTest, LandingBetweenTouchingBallsTakesTheFrontOnesPlaceAndPushes) {
    for (bool hitFront : {true, false}) {
        emptyChain(chain);
        ObelNode* a = put(chain, 1, 2000);
        ObelNode* f = put(chain, 2, 1870);
        ObelNode* r = put(chain, 3, 1740);
        core(chain, put(chain, 4, 1610));
        // Behind the front one, or in front of the rear one: the same place.
        ObelNode* b = hitFront ? shootAt(f, 1740) : shootAt(r, 1870);
        if (!hitFront) {
            // The rear ball is the first within reach only when the front one is out of reach.
            f->body()->setPosition(ccpAdd(f->body()->position(), ccp(0, 100)));
        }
        layer->updateBullet(0, chain);
        ASSERT_EQ(layer->insertingBullet, b) << hitFront;
        EXPECT_EQ(b->previousNode(), f);
        EXPECT_EQ(b->postionIndex(), 1870);
        // Ten steps of 130 tenths push the front ball and the touching one ahead by one spacing.
        for (int step = 1; step <= 10; ++step) {
            layer->updateInsertingBullet();
            EXPECT_EQ(f->postionIndexSmall(), 18700 + 130 * step) << step;
        }
        finishInsertion();
        EXPECT_EQ(f->postionIndex(), 2000) << hitFront;
        EXPECT_EQ(a->postionIndex(), 2130) << hitFront;
        EXPECT_EQ(r->postionIndex(), 1740);
    }
}

TEST_F(InsertionTest, RoomBehindIsFilledWithoutAPush) {
    ObelNode* a = put(chain, 1, 2000);
    ObelNode* far = put(chain, 2, 1740);  // two spacings back: room
    core(chain, far);
    ObelNode* b = shootAt(a, 1870);
    layer->updateBullet(0, chain);
    ASSERT_EQ(layer->insertingBullet, b);
    EXPECT_EQ(b->postionIndex(), 1870);
    finishInsertion();
    EXPECT_EQ(indices(chain), (std::vector<int32_t>{2000, 1870, 1740}));
}

TEST_F(InsertionTest, TheAnimationJumpsAndThenMovesOneTwentySixthAStep) {
    ObelNode* a = put(chain, 1, 2000);
    core(chain, a);
    ObelNode* b = shootAt(a, 2130);
    const CGPoint start = b->body()->position();
    layer->updateBullet(0, chain);
    const CGPoint target = pathAt(chain, 2130);
    for (int left = 10; left >= 1; --left) {
        layer->updateInsertingBullet();
        const float f = 1.0f - static_cast<float>(left) / 26.0f;
        EXPECT_NEAR(b->body()->position().x, start.x + f * (target.x - start.x), 1e-3f) << left;
        EXPECT_NEAR(b->body()->position().y, start.y + f * (target.y - start.y), 1e-3f) << left;
        EXPECT_EQ(layer->insertingBullet, b);
    }
    layer->updateInsertingBullet();  // the eleventh call ends it
    EXPECT_EQ(layer->insertingBullet, nullptr);
    EXPECT_EQ(b->insertActionTimeLeft(), 10);
}

TEST_F(InsertionTest, ABadNeighbourBlocksTheMatchAndEndsTheCombo) {
    layer->sInfo.playerCombo = 3;
    put(chain, 1, 2000);
    ObelNode* f = put(chain, 1, 1870);
    core(chain, put(chain, 1, 1740, 13));  // a bad ball right behind
    shootAt(f, 1740, 1);
    layer->updateBullet(0, chain);
    finishInsertion();
    EXPECT_EQ(chain->length(), 4);  // three reds and the bad ball stay
    EXPECT_EQ(layer->count("badMagic"), 1);
    EXPECT_EQ(layer->sInfo.playerCombo, 0);
    EXPECT_TRUE(layer->labels.empty());
}

TEST_F(InsertionTest, ABadBallAheadBlocksTheMatchThoughAGoodOneIsBehind) {
    // Bad ball (2000), red F (1870), red core (1740): a red shot between the bad ball and F would make three
    // reds with F and the core, but the bad ball ahead of it ends the combo and nothing is matched, whatever
    // the good ball behind it says.
    layer->sInfo.playerCombo = 3;
    ObelNode* bad = put(chain, 2, 2000, 13);
    ObelNode* f = put(chain, 1, 1870);
    core(chain, put(chain, 1, 1740));
    ObelNode* b = shootAt(f, 2000, 1);
    layer->updateBullet(0, chain);
    ASSERT_EQ(layer->insertingBullet, b);
    finishInsertion();
    EXPECT_EQ(b->previousNode(), bad);
    EXPECT_EQ(b->nextNode(), f);
    EXPECT_EQ(colors(chain), (std::vector<int32_t>{2, 1, 1, 1}));
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"badMagic", "plainNeighbour"}));
    EXPECT_EQ(layer->sInfo.playerCombo, 0);
    EXPECT_TRUE(layer->labels.empty());
}

TEST_F(InsertionTest, APlainLandingMatchesAndAMissEndsTheCombo) {
    layer->sInfo.playerCombo = 3;
    put(chain, 1, 2000);
    ObelNode* f = put(chain, 1, 1870);
    core(chain, put(chain, 2, 1740));
    shootAt(f, 1740, 1);
    layer->updateBullet(0, chain);
    finishInsertion();
    EXPECT_EQ(colors(chain), std::vector<int32_t>{2});
    EXPECT_EQ(layer->sInfo.playerCombo, 4);
    EXPECT_EQ(layer->count("plainNeighbour"), 2);  // both neighbours were offered to the bad-ball check
    // A landing that makes no group ends the combo.
    shootAt(chain->firstBall(), 1870, 5);
    layer->updateBullet(0, chain);
    finishInsertion();
    EXPECT_EQ(chain->length(), 2);
    EXPECT_EQ(layer->sInfo.playerCombo, 0);
}

TEST_F(InsertionTest, MagicBulletsNeverMatchByColour) {
    struct Case { int effect; const char* call; int propOver; };
    const Case cases[] = {{50, "printer", 0}, {52, "bomb", 0}, {54, "bomb", 1}, {53, "eatBall", 0}};
    for (const Case& c : cases) {
        emptyChain(chain);
        layer->calls.clear();
        Ref<shoottest::Counter> over = shoottest::Counter::counting("notification_Use_Prop_Over");
        put(chain, 1, 2000);
        ObelNode* f = put(chain, 1, 1870);
        core(chain, put(chain, 2, 1740));
        shootAt(f, 1740, 1, c.effect);
        layer->updateBullet(0, chain);
        finishInsertion();
        EXPECT_EQ(layer->count(c.call), 1) << c.effect;
        EXPECT_EQ(chain->length(), 4) << c.effect;  // no colour match
        EXPECT_EQ(over->count, c.propOver) << c.effect;
    }
}

TEST_F(InsertionTest, AnInsertionPushingTheFrontOntoTheLastIndexFailsOrOffersTheRevive) {
    const int32_t last = map->lengthOfPath(1) - 1;
    for (bool reviveUsed : {false, true}) {
        emptyChain(chain);
        layer->calls.clear();
        layer->gameState = GameLayer::kStatePlay;
        layer->isUsedHelpLife_ = reviveUsed;
        ObelNode* a = put(chain, 1, last - 100);
        ObelNode* f = put(chain, 2, last - 230);
        core(chain, put(chain, 3, last - 360));
        shootAt(f, last - 360, 4);
        layer->updateBullet(0, chain);
        finishInsertion();
        EXPECT_GE(a->postionIndex(), last - 1);
        EXPECT_EQ(layer->count(reviveUsed ? "fail" : "revive"), 1) << reviveUsed;
        EXPECT_EQ(layer->gameState, reviveUsed ? GameLayer::kStateFailRoll : GameLayer::kStateHelpLife);
        layer->resumeSchedulerAndActions();
        layer->unscheduleAllSelectors();
    }
}

// The end check after an insertion looks at where the front ball is drawn as well as at its logical index:
// drawn on the path's last sample (a spacing fix carried it ahead of its index) it reaches the hole, one
// sample before it does not.
TEST_F(InsertionTest, AFrontBallDrawnOnTheLastSampleReachesTheHoleAtTheInsertionsEnd) {
    const int32_t last = map->lengthOfPath(1) - 1;
    for (int32_t drawn : {last - 1, last}) {
        SCOPED_TRACE(drawn);
        emptyChain(chain);
        layer->calls.clear();
        layer->gameState = GameLayer::kStatePlay;
        layer->isUsedHelpLife_ = false;
        ObelNode* a = put(chain, 1, last - 100);
        a->setRealIndex(drawn);
        core(chain, put(chain, 2, last - 360));
        shootAt(a, last - 230, 4);
        layer->updateBullet(0, chain);
        finishInsertion();
        EXPECT_EQ(a->postionIndex(), last - 100) << "room behind: not pushed";
        EXPECT_EQ(layer->count("revive"), drawn == last ? 1 : 0);
        EXPECT_EQ(layer->gameState, drawn == last ? GameLayer::kStateHelpLife : GameLayer::kStatePlay);
        layer->resumeSchedulerAndActions();
        layer->unscheduleAllSelectors();
    }
}
