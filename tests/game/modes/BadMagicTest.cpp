// Bad magic and the field specials: what each bad ball sets off when a shot lands touching it (and that
// such a shot never matches), the slow shots' and the spinning gun's times, the demon's look and its
// revive offer in play, the boss's fog and freeze attacks (which balls, when play resumes), and the
// animations the fog and the clouds play in.
//
// The controller stands on a content level with its frame loop stopped, inside a level scene that records
// the revive offers; the attacks' resumes are recorded by the controller.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ShootingTestSupport.h"
#include "anim/AeAnimation.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "particles/CCParticleSystemQuad.h"
#include "play/Cloud.h"
#include "play/Pointer.h"
#include "support/CCScheduler.h"
#include "support/NSNumber.h"

namespace badmagictest {

// The level scene, answering nothing: it records the revive offers and when they came.
class OfferRecordingScene : public GameScene {
public:
    struct Offer {
        int32_t type;
        double at;
    };
    std::vector<Offer> offers;
    // Points at the fixture's running time, so an offer is stamped with the moment it came. While
    // it is null the time is recorded as 0.
    const double* clock = nullptr;
    // Goes straight to CCScene and skips GameScene's own entering, so the scene needs no more than
    // the plain CCScene::init that SetUp gives it.
    void onEnter() override { CCScene::onEnter(); }
    // The offer is stored and not passed on to GameScene. Nothing answers it, so whatever waits
    // for the answer keeps waiting for the rest of the test.
    void doGameHelpLifeWithType(int32_t type) override { offers.push_back({type, clock ? *clock : 0}); }
};

// The controller with the real bad magic, the attacks' resumes recorded and the boss's fog pieces given by
// the test.
class BadMagicLayer : public shoottest::ProbeLayer {
public:
    using GameLayer::addFogToBall;
    using GameLayer::stepClockEffects;
    struct Pause {
        bool pause;
        double at;
    };
    std::vector<Pause> pauses;
    const double* clock = nullptr;
    bool givesFogPieces = false;
    std::vector<CGPoint> fogPositions;
    float fogLength = 0;
    std::vector<int32_t> fogCounts;

    // The label is taken before the real method runs, because that method sets a bad ball's code
    // to 0. Read afterwards, a bad ball could no longer be told from a plain neighbour. Tests
    // count the two labels to see which neighbours of a shot were treated as bad.
    bool doInBallBadMagic(ObelNode* ball, NodeContainer* chain) override {
        calls.push_back(ball->isBadMagicInBall() ? "badMagic" : "plainNeighbour");
        return GameLayer::doInBallBadMagic(ball, chain);
    }
    // Records pauses and resumes alike and then lets the real method work, so a test can check
    // both the moment of the call and its result in the scheduler.
    void pauseGame(bool pause) override {
        pauses.push_back({pause, clock ? *clock : 0});
        GameLayer::pauseGame(pause);
    }
    // The count is noted before the choice, so fogCounts is filled whether or not the test
    // supplies the pieces. With givesFogPieces off the real lookup answers; with it on, the attack
    // is told that an animation of fogLength seconds is playing and gets the test's start points.
    bool bossFogPieces(int32_t count, std::vector<CGPoint>* positions, float* length) override {
        fogCounts.push_back(count);
        if (!givesFogPieces) return GameLayer::bossFogPieces(count, positions, length);
        *positions = fogPositions;
        *length = fogLength;
        return true;
    }
    // Stands in for the frame loop, so that pausing the controller's updates shows.
    int ticks = 0;
    void tick(float) { ++ticks; }
    // Only the entries with pause == false count, so a test may call pauseGame(true) itself
    // without changing the number.
    int resumes() const {
        return static_cast<int>(std::count_if(pauses.begin(), pauses.end(), [](const Pause& p) { return !p.pause; }));
    }
};

class BadMagicTest : public shoottest::ShootTest {
protected:
    // Builds the tree from the outside in: running scene, level scene, content layer, controller.
    // The controller has to be in the tree before frame() and startLightFinish(), and the gun's
    // entry gets a full second before everything scheduled is removed. Sounds are cleared at the
    // end so that those of the entry don't enter a test's counts.
    void SetUp() override {
        ShootTest::SetUp();
        map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(0, 1); });
        ASSERT_TRUE(map && map->comput());
        bad = obelCreate<BadMagicLayer>([&](BadMagicLayer* l) { return l->initNewGameWithMapData(map, true); });
        ASSERT_NE(bad, nullptr);
        layer = bad;
        bad->clock = &now;
        levelScene = obelCreate<OfferRecordingScene>([](OfferRecordingScene* s) { return s->CCScene::init(); });
        levelScene->clock = &now;
        scene()->addChild(levelScene);
        CCLayer* content = CCLayer::node();
        levelScene->addChild(content);
        content->addChild(bad);
        frame();
        bad->startLightFinish();
        advance(1.0);  // the gun's entry
        bad->unscheduleAllSelectors();
        bad->stopAllActions();
        // Needed after unscheduleAllSelectors: the scheduler keeps a paused flag only for a target
        // that has something scheduled. Without this selector pausing the controller would leave
        // no trace and updatesPaused() would stay false.
        bad->schedule(schedule_selector(BadMagicLayer::tick));
        bad->gameState = GameLayer::kStatePlay;
        emptyChain(bad->path1);
        // The attack tests read and fill a single chain. On a level with a second path, balls or
        // resumes belonging to it could change the expected results.
        ASSERT_EQ(bad->path2.get(), nullptr) << "the attacks' tests need a one-path level";
        chain = bad->path1;
        bad->sInfo = GameScoreInfos{};
        bad->sInfo.systemCombo = 1;
        sounds->clear();
    }
    void TearDown() override {
        // The demon tests end with the controller still paused, so it is resumed before the shared
        // teardown runs.
        CCDirector::sharedDirector()->scheduler()->resumeTarget(bad);
        ShootTest::TearDown();
    }

    // A flying ball 12 points from the ball, towards the path point `toward`.
    ObelNode* shootAt(ObelNode* target, int32_t toward, int32_t color = 7) {
        // The direction is the unit vector from the ball to the path point, stretched to 12
        // points. Giving the path index of the next ball back, such as 1870 for a target at 2000,
        // puts the shot on that side of the target, so it is inserted between the two. The point
        // must differ from the ball's own place, or there is no direction.
        const CGPoint at = target->body()->position();
        const CGPoint d = ccVectorNormalized(ccpSub(pathAt(chain, toward), at));
        return fly(color, ccpAdd(at, ccpMult(d, 12)));
    }
    // `count` balls of colour 1 ahead of a core, their sprites all on screen (or off it from `offFrom` on).
    std::vector<ObelNode*> leadingRun(int count, int offFrom = -1) {
        std::vector<ObelNode*> balls;
        for (int i = 0; i < count; ++i) {
            // Colours run 1 to 5 in turn, so no two neighbours in the run match. Path indexes fall
            // by 13 from the front: a run of 4 stands at 65, 52, 39 and 26, with the core at 0.
            // Ball i of the returned list is therefore also index i of the chain.
            ObelNode* b = put(chain, 1 + i % 5, (count + 1 - i) * 13);
            // The sprites are placed by hand, apart from their path indexes, so that the test
            // decides which are on screen. Rows hold 28 balls, 10 points apart: ball 79 stands in
            // the third row at (250, 120). From offFrom on they sit at x = -40, left of the
            // screen.
            b->body()->setPosition(offFrom >= 0 && i >= offFrom ? ccp(-40, 240) : ccp(20 + (i % 28) * 10, 60 + (i / 28) * 30));
            balls.push_back(b);
        }
        core(chain, put(chain, 6, 0));
        return balls;
    }
    // Walks from the front ball and stops before tailBall(), so the indexes agree with the list
    // leadingRun() returns.
    std::vector<int> foggedIndexes() const {
        std::vector<int> out;
        int i = 0;
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode(), ++i)
            if (b->isHaveFog()) out.push_back(i);
        return out;
    }
    std::vector<int> frozenIndexes() const {
        std::vector<int> out;
        int i = 0;
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode(), ++i)
            if (b->isFreeze()) out.push_back(i);
        return out;
    }
    bool updatesPaused() const { return CCDirector::sharedDirector()->scheduler()->isTargetPaused(bad); }
    std::vector<CCParticleSystemQuad*> particlesAt(int z) const {
        std::vector<CCParticleSystemQuad*> out;
        // A node that never had a child may have no array at all, hence the check before the loop.
        if (bad->children())
            for (NSObject* o : *bad->children())
                if (auto* p = dynamic_cast<CCParticleSystemQuad*>(o); p && p->zOrder() == z) out.push_back(p);
        return out;
    }

    BadMagicLayer* bad = nullptr;
    OfferRecordingScene* levelScene = nullptr;
    NodeContainer* chain = nullptr;
};

// ---- bad balls ----------------------------------------------------------------------------------------------

TEST_F(BadMagicTest, EachBadCodeSetsOffItsEffectAndEndsItsMagic) {
    struct Case {
        int32_t code;
        bool answer, slow, spin, scoreLoss;
        const char* sound;
    };
    // Codes 14, 16, 18 and 19 have no effect checked here beyond losing their magic. Code 13, the
    // demon, is left out because it pauses the controller, which the end of the loop rules out for
    // these rows.
    const Case cases[] = {
        {15, false, true, false, false, "slow.mp3"},   {17, false, false, false, true, "subScore.mp3"},
        {20, false, false, true, false, "xuanzhuan.mp3"}, {14, false, false, false, false, nullptr},
        {16, false, false, false, false, nullptr},      {18, false, false, false, false, nullptr},
        {19, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        emptyChain(chain);
        bad->isSendBallSlow_ = false;
        bad->isGunRotated_ = false;
        // The rows share one controller and no time passes between them, so an effect set by one
        // row would last into the next. The row for code 20 turns touches off, and without this
        // line the rows after it would fail.
        bad->setTouchEnabled(true);
        bad->sInfo.basicScore = 300;
        sounds->clear();
        ObelNode* b = put(chain, 2, 1000, c.code);
        core(chain, put(chain, 3, 870));
        shoottest::Counter* scorePosts = shoottest::Counter::counting("notification_update_score_bar_display");
        Ref<NSObject> keep(scorePosts);
        EXPECT_EQ(bad->doInBallBadMagic(b, chain), c.answer) << c.code;
        EXPECT_EQ(b->magicEffect(), 0) << c.code;
        EXPECT_EQ(bad->isSendBallSlow_, c.slow) << c.code;
        EXPECT_EQ(bad->isGunRotated_, c.spin) << c.code;
        EXPECT_EQ(bad->isTouchEnabled(), !c.spin) << c.code;
        // The score may go below 0.
        EXPECT_EQ(bad->sInfo.basicScore, c.scoreLoss ? -700 : 300) << c.code;
        EXPECT_EQ(scorePosts->count, c.scoreLoss ? 1 : 0) << c.code;
        if (c.sound) {
            EXPECT_EQ(sounds->effectCount(c.sound), 1) << c.code;
        }
        EXPECT_FALSE(updatesPaused()) << c.code;
        EXPECT_TRUE(levelScene->offers.empty());
    }
}

TEST_F(BadMagicTest, CodesOutsideTheBadRangeAreLeftAlone) {
    // 12 and 21 are the codes just outside the range 13 to 20; the others lie further away on both
    // sides.
    for (int32_t code : {1, 5, 12, 21, 23, 48}) {
        emptyChain(chain);
        ObelNode* b = put(chain, 2, 1000, code);
        core(chain, put(chain, 3, 870));
        bad->sInfo.basicScore = 300;
        EXPECT_FALSE(bad->doInBallBadMagic(b, chain)) << code;
        EXPECT_EQ(b->magicEffect(), code);
        EXPECT_FALSE(bad->isSendBallSlow_);
        EXPECT_FALSE(bad->isGunRotated_);
        EXPECT_EQ(bad->sInfo.basicScore, 300);
    }
}

TEST_F(BadMagicTest, SlowShotsLastTenSecondsAndEndTheAimLine) {
    bad->pointerShow = true;
    bad->pointerShowTimer = 12;
    bad->makeBallSlow();
    EXPECT_FALSE(bad->pointerShow);
    EXPECT_EQ(bad->pointerShowTimer, 0);
    ASSERT_NE(bad->getChildByTag(GameLayer::kTagSlowShotEmitter), nullptr);
    // The clock is stepped by hand to just short of the limit, 5 + 4.99 = 9.99 s, and the next
    // 0.02 s takes it to 10.01. Small margins on both sides keep float rounding from deciding the
    // result.
    bad->stepClockEffects(5.0f);
    bad->stepClockEffects(4.99f);
    EXPECT_TRUE(bad->isSendBallSlow_);
    bad->stepClockEffects(0.02f);
    EXPECT_FALSE(bad->isSendBallSlow_);
    // A second start replaces the particle and restarts the time.
    bad->makeBallSlow();
    bad->stepClockEffects(6.0f);
    bad->makeBallSlow();
    int emitters = 0;
    for (NSObject* o : *bad->children()) emitters += static_cast<CCNode*>(o)->tag() == GameLayer::kTagSlowShotEmitter;
    EXPECT_EQ(emitters, 1);
    // Had the second start kept the old time, this would be 6 + 9.99 = 15.99 s and the slow shots
    // would be over. They still run, so the time began again from zero.
    bad->stepClockEffects(9.99f);
    EXPECT_TRUE(bad->isSendBallSlow_);
}

TEST_F(BadMagicTest, TheGunSpinsForFiveSecondsWithTouchesOff) {
    bad->makeGunRotate();
    EXPECT_FALSE(bad->isTouchEnabled());
    ASSERT_NE(bad->getChildByTag(GameLayer::kTagGunRotateEmitter), nullptr);
    // 2.5 + 2.49 = 4.99 s leaves the gun spinning; 0.02 s more passes the five seconds, and
    // touches must come back in that same step.
    bad->stepClockEffects(2.5f);
    bad->stepClockEffects(2.49f);
    EXPECT_TRUE(bad->isGunRotated_);
    EXPECT_FALSE(bad->isTouchEnabled());
    bad->stepClockEffects(0.02f);
    EXPECT_FALSE(bad->isGunRotated_);
    EXPECT_TRUE(bad->isTouchEnabled());
}

// ---- a shot landing by bad balls ----------------------------------------------------------------------------

TEST_F(BadMagicTest, ABulletBetweenTwoBadBallsSetsOffTheOneBehindUnlessTheOneAheadIsTheDemon) {
    struct Case {
        int32_t ahead, behind;
        bool behindSetOff;
    };
    // Only the first row has the demon ahead, and there the slow ball behind is passed over. In
    // 15/13 the demon is behind, so both go off. The order of the two codes matters, not just
    // their presence.
    for (const Case& c : {Case{13, 15, false}, Case{17, 15, true}, Case{15, 13, true}, Case{20, 17, true}}) {
        emptyChain(chain);
        // A row with the demon leaves the controller paused. The next row starts from a running
        // one, or its check of the pause would see the earlier row's.
        CCDirector::sharedDirector()->scheduler()->resumeTarget(bad);
        bad->calls.clear();
        bad->isSendBallSlow_ = false;
        bad->sInfo.basicScore = 0;
        ObelNode* front = put(chain, 2, 2000, c.ahead);
        ObelNode* rear = put(chain, 3, 1870, c.behind);
        core(chain, put(chain, 4, 1740));
        // Colour 1 matches none of the balls, which are 2, 3 and 4, so what follows comes from the
        // magic alone and not from a clear.
        shootAt(front, 1870, 1);
        bad->updateBullet(0, chain);
        finishInsertion();
        const std::string label = std::to_string(c.ahead) + "/" + std::to_string(c.behind);
        EXPECT_EQ(bad->count("badMagic"), c.behindSetOff ? 2 : 1) << label;
        // The ball behind keeps its code when it was skipped (the demon's look sets it back).
        EXPECT_EQ(rear->magicEffect(), c.behindSetOff ? 0 : c.behind) << label;
        EXPECT_EQ(front->magicEffect(), 0) << label;
        const bool demon = c.ahead == 13 || c.behind == 13;
        EXPECT_EQ(updatesPaused(), demon) << label;
        EXPECT_EQ(bad->isSendBallSlow_, c.ahead == 15 || (c.behindSetOff && c.behind == 15)) << label;
        const bool loss = c.ahead == 17 || (c.behindSetOff && c.behind == 17);
        EXPECT_EQ(bad->sInfo.basicScore, loss ? -1000 : 0) << label;
    }
}

TEST_F(BadMagicTest, AShotThatSetsOffABadBallNeverMatches) {
    // Red slow ball, red, red core: a red shot right behind the slow ball would make four reds.
    bad->sInfo.playerCombo = 4;
    ObelNode* slow = put(chain, 1, 2000, 15);
    put(chain, 1, 1870);
    core(chain, put(chain, 1, 1740));
    shootAt(slow, 1870, 1);
    bad->updateBullet(0, chain);
    finishInsertion();
    // The three placed balls and the shot are all still there, although four of one colour stand
    // together. The shot also breaks the player's combo, from 4 to 0.
    EXPECT_EQ(chain->length(), 4);
    EXPECT_TRUE(bad->labels.empty());
    EXPECT_EQ(bad->sInfo.playerCombo, 0);
    EXPECT_TRUE(bad->isSendBallSlow_);
    EXPECT_EQ(slow->magicEffect(), 0);
}

// ---- the demon ----------------------------------------------------------------------------------------------

TEST_F(BadMagicTest, TheDemonsLookSparesTheCoreAndTheBallBeforeItAndKeepsEveryCode) {
    std::vector<ObelNode*> b;
    const int32_t codes[] = {0, 5, 0, 3, 0, 0};
    for (int i = 0; i < 6; ++i) b.push_back(put(chain, 1 + i, 2000 - 130 * i, codes[i]));
    // The core is ball 4, so the look reaches balls 0 to 2. Ball 3 just before the core, the core
    // itself and ball 5 behind it are spared; ball 3 shows an effect only because of its own code
    // 3.
    core(chain, b[4]);
    bad->hitDemon(chain);
    for (int i = 0; i < 6; ++i) {
        const bool looks = i < 3;
        EXPECT_EQ(b[i]->body()->haveInBallMagicEffect(), looks || codes[i] != 0) << i;
        EXPECT_EQ(b[i]->magicEffect(), codes[i]) << i;
        // A timer of 100000 tells the demon's look from a ball's own magic. Ball 1 shows this
        // best: it keeps code 5 while its timer is replaced.
        EXPECT_EQ(b[i]->magicEffectTimer() == 100000.0f, looks) << i;
    }
    // The exorcism ends the look of every ball but the chain's last.
    b[5]->addInBallMagicEffect(13);
    b[5]->setMagicEffect(0);
    bad->exorcismDemon();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b[i]->body()->haveInBallMagicEffect(), codes[i] != 0) << i;
        EXPECT_EQ(b[i]->magicEffect(), codes[i]) << i;
        if (codes[i] != 0) {
            EXPECT_LT(b[i]->magicEffectTimer(), 100000.0f) << i;
        }
    }
    EXPECT_TRUE(b[5]->body()->haveInBallMagicEffect());
}

TEST_F(BadMagicTest, TheDemonGripsNothingWhenTheBallAfterTheFirstIsTheCore) {
    ObelNode* first = put(chain, 1, 2000);
    ObelNode* c = put(chain, 2, 1870);
    core(chain, c);
    // Here the first ball is itself the one before the core, so both exceptions together leave
    // nobody to grip.
    bad->hitDemon(chain);
    EXPECT_FALSE(first->body()->haveInBallMagicEffect());
    EXPECT_FALSE(c->body()->haveInBallMagicEffect());
}

TEST_F(BadMagicTest, ADemonHitInPlayPausesAndOpensTheTypeOneOfferAfterOneSecond) {
    ObelNode* demon = put(chain, 2, 2000, 13);
    put(chain, 3, 1870);
    core(chain, put(chain, 4, 1740));
    shootAt(demon, 1870, 1);
    bad->updateBullet(0, chain);
    finishInsertion();
    ASSERT_TRUE(updatesPaused());
    EXPECT_EQ(sounds->effectCount("evilly_ball.mp3"), 1);
    // The tick count is kept to show that the pause really stops scheduled calls: it is unchanged
    // 1.02 s later. The offer still arrives in that time, so its delay must not depend on the
    // controller's own scheduled selectors.
    const int ticks = bad->ticks;
    const double hit = now;
    advance(0.98);
    EXPECT_TRUE(levelScene->offers.empty());
    advance(0.04);
    ASSERT_EQ(levelScene->offers.size(), 1u);
    EXPECT_EQ(levelScene->offers[0].type, 1);
    EXPECT_NEAR(levelScene->offers[0].at - hit, 1.0, 2.0 / 64);
    EXPECT_TRUE(updatesPaused());  // until the answer
    EXPECT_EQ(bad->ticks, ticks);
}

// ---- the boss's fog attack ----------------------------------------------------------------------------------

TEST(BadMagicFogCount, CoversByTheLastIndexOnScreen) {
    // The argument is the last index on screen, not a number of balls, so the first cover needs 16
    // balls (index 15). Each further 15 indexes add one, up to five at 75, and -1 for an empty
    // screen gives none.
    const std::pair<int32_t, int32_t> table[] = {{-1, 0}, {0, 0}, {14, 0}, {15, 1}, {29, 1}, {30, 2},
                                                 {44, 2}, {45, 3}, {74, 4}, {75, 5}, {79, 5}, {400, 5}};
    for (auto [m, a] : table) EXPECT_EQ(GameLayer::fogCoverCount(m), a) << m;
}

TEST(BadMagicFogCount, RangesOfTheCovers) {
    // The first range holds 16 indexes and the others 15. With 79 as the last index, the balls 76
    // to 79 lie beyond the fifth range and can't be drawn.
    const int32_t ranges79[5][2] = {{0, 15}, {16, 30}, {31, 45}, {46, 60}, {61, 75}};
    for (int k = 1; k <= 5; ++k) {
        int32_t low = -1, high = -1;
        GameLayer::fogCoverRange(79, k, &low, &high);
        EXPECT_EQ(low, ranges79[k - 1][0]) << k;
        EXPECT_EQ(high, ranges79[k - 1][1]) << k;
    }
    int32_t low = -1, high = -1;
    // A single cover draws from the whole visible run, 0 to 29, instead of stopping at 15.
    GameLayer::fogCoverRange(29, 1, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 29);
    GameLayer::fogCoverRange(30, 2, &low, &high);
    EXPECT_EQ(low, 16);
    EXPECT_EQ(high, 30);
}

TEST_F(BadMagicTest, TheLastIndexOnScreenEndsAtTheCoreOrTheFirstBallOffScreen) {
    EXPECT_EQ(bad->getMaxIndexInScreen(chain), -1);
    leadingRun(6);
    EXPECT_EQ(bad->getMaxIndexInScreen(chain), 5);
    emptyChain(chain);
    leadingRun(6, 4);
    EXPECT_EQ(bad->getMaxIndexInScreen(chain), 3);
    emptyChain(chain);
    leadingRun(6, 0);
    EXPECT_EQ(bad->getMaxIndexInScreen(chain), -1);
}

TEST_F(BadMagicTest, FogWithEightyBallsCoversOneBallOfEachRange) {
    leadingRun(80);
    ASSERT_EQ(bad->getMaxIndexInScreen(chain), 79);
    // The lowest draw in each range, then the highest.
    for (bool highest : {false, true}) {
        // Fog of the first pass is taken off, or its indexes would be mixed with those of the
        // second.
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode()) b->removeFog();
        bad->pauses.clear();
        // Each scripted number is an offset from the low end of its range: the highest draws give
        // 0 + 15 = 15, 16 + 14 = 30, 31 + 14 = 45 and so on. There is one draw per cover, in range
        // order.
        shoottest::script(highest ? std::vector<long>{15, 14, 14, 14, 14} : std::vector<long>{0, 0, 0, 0, 0});
        bad->makeAnyBallFog();
        EXPECT_EQ(bad->fogCounts.back(), 5);
        advance(0.28);
        EXPECT_TRUE(foggedIndexes().empty());
        EXPECT_EQ(bad->resumes(), 0);
        advance(0.12);
        EXPECT_EQ(foggedIndexes(), highest ? (std::vector<int>{15, 30, 45, 60, 75}) : (std::vector<int>{0, 16, 31, 46, 61}));
        EXPECT_EQ(bad->resumes(), 1);
    }
}

TEST_F(BadMagicTest, FogWithThirtyBallsCoversOneAndWithThirtyOneTwo) {
    // The last index is 29, which still gives one cover, drawn from 0 to 29. One more ball makes
    // it 30 and splits the run into 0 to 15 and 16 to 30, so the draws 15 and 14 land on 15 and
    // 30.
    leadingRun(30);
    shoottest::script({29});
    bad->makeAnyBallFog();
    advance(0.4);
    EXPECT_EQ(foggedIndexes(), (std::vector<int>{29}));
    emptyChain(chain);
    leadingRun(31);
    shoottest::script({15, 14});
    bad->makeAnyBallFog();
    advance(0.4);
    EXPECT_EQ(foggedIndexes(), (std::vector<int>{15, 30}));
}

TEST_F(BadMagicTest, FogPiecesStartAtTheBossAnimationAndLandAfterItsLength) {
    leadingRun(20);  // m = 19: one cover
    bad->givesFogPieces = true;
    // Five start points are offered but only one cover is needed, so one piece is made, and it
    // takes the first point.
    bad->fogPositions = {ccp(250, 400), ccp(260, 400), ccp(270, 400), ccp(280, 400), ccp(290, 400)};
    bad->fogLength = 1.0f;
    shoottest::script({7});
    const double start = now;
    bad->makeAnyBallFog();
    std::vector<BallFog*> pieces;
    for (NSObject* o : *bad->children())
        if (auto* f = dynamic_cast<BallFog*>(o)) pieces.push_back(f);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->position(), ccp(250, 400));
    EXPECT_EQ(pieces[0]->scale(), 0);
    EXPECT_EQ(pieces[0]->zOrder(), 100);
    // The landing is due at 1.3 s: the animation's 1.0 s and a further 0.3 s. The checks stand at
    // 1.28 and 1.40 s, and play must resume together with the landing.
    advance(1.28);
    EXPECT_TRUE(foggedIndexes().empty());
    EXPECT_EQ(bad->resumes(), 0);
    advance(0.12);
    EXPECT_EQ(foggedIndexes(), (std::vector<int>{7}));
    ASSERT_EQ(bad->resumes(), 1);
    EXPECT_NEAR(bad->pauses.back().at - start, 1.3, 2.0 / 64);
    ObelNode* covered = chain->nodeAtIndex(7);
    EXPECT_EQ(covered->bodyFog()->position(), covered->body()->position());
}

TEST_F(BadMagicTest, FogWithFewBallsCoversNoneAndWithNoneResumesAfterHalfASecond) {
    leadingRun(15);  // m = 14
    bad->makeAnyBallFog();
    EXPECT_EQ(bad->fogCounts.back(), 0);
    advance(0.28);
    EXPECT_EQ(bad->resumes(), 0);
    advance(0.12);
    EXPECT_TRUE(foggedIndexes().empty());
    EXPECT_EQ(bad->resumes(), 1);
    emptyChain(chain);
    bad->pauses.clear();
    // With no ball on screen the wait is about half a second, longer than the roughly 0.3 s taken
    // above when balls were there but too few to cover.
    bad->makeAnyBallFog();
    EXPECT_EQ(bad->fogCounts.back(), 0);
    advance(0.48);
    EXPECT_EQ(bad->resumes(), 0);
    advance(0.08);
    EXPECT_EQ(bad->resumes(), 1);
}

// ---- the boss's freeze attack -------------------------------------------------------------------------------

TEST_F(BadMagicTest, FreezeWithFourBallsFreezesTheFirstThreeAndSendsTheParticleToTheThird) {
    std::vector<ObelNode*> run = leadingRun(4);  // m = 3
    // The steps add up to 1.38 s when the particle is in flight, 2.20 s when it has arrived, 2.60
    // s with nothing frozen yet, and 2.72 s when the balls freeze and play resumes. The fourth
    // ball, the last on screen, stays free.
    bad->makeAnyBallFreeze();
    advance(1.32);
    EXPECT_TRUE(particlesAt(101).empty());
    advance(0.06);
    ASSERT_EQ(particlesAt(101).size(), 1u);
    EXPECT_NE(particlesAt(101)[0]->position(), run[2]->body()->position());
    advance(0.82);  // 2.2 s
    // The flight has ended on the third ball, where the burst stands.
    ASSERT_FALSE(particlesAt(101).empty());
    for (CCParticleSystemQuad* p : particlesAt(101)) EXPECT_EQ(p->position(), run[2]->body()->position());
    EXPECT_TRUE(frozenIndexes().empty());
    advance(0.4);  // 2.6 s
    EXPECT_TRUE(frozenIndexes().empty());
    EXPECT_EQ(bad->resumes(), 0);
    advance(0.12);
    EXPECT_EQ(frozenIndexes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(bad->resumes(), 1);
}

TEST_F(BadMagicTest, FreezeWithTwentyBallsFreezesEightInARowFromADrawnStart) {
    // With 19 as the last index there are twelve possible starts, 0 to 11, and a draw of 12 wraps
    // round to 0. The highest start freezes 11 to 18, so the last ball on screen is left out here
    // too.
    const std::pair<long, int> draws[] = {{0, 0}, {11, 11}, {12, 0}, {5, 5}};
    for (auto [draw, start] : draws) {
        emptyChain(chain);
        leadingRun(20);  // m = 19
        shoottest::script({draw});
        bad->makeAnyBallFreeze();
        advance(2.75);
        std::vector<int> expected;
        for (int i = start; i < start + 8; ++i) expected.push_back(i);
        EXPECT_EQ(frozenIndexes(), expected) << draw;
    }
}

TEST_F(BadMagicTest, FreezeWithOneBallOnScreenResumesPlay) {
    leadingRun(1);  // m = 0
    // The attack is started directly, so the test pauses play itself; otherwise updatesPaused() at
    // the end would be false without the resume having done anything.
    bad->pauseGame(true);
    bad->makeAnyBallFreeze();
    advance(0.48);
    EXPECT_EQ(bad->resumes(), 0);
    advance(0.08);
    EXPECT_EQ(bad->resumes(), 1);
    EXPECT_FALSE(updatesPaused());
    EXPECT_TRUE(frozenIndexes().empty());
}

TEST_F(BadMagicTest, FreezeWithNoBallOnScreenResumesAfterTheWholeAttack) {
    // With no ball on screen at all the attack takes its full time, about 2.7 s, unlike the single
    // ball above, where play resumes after about half a second.
    bad->makeAnyBallFreeze();
    advance(2.6);
    EXPECT_EQ(bad->resumes(), 0);
    advance(0.12);
    EXPECT_EQ(bad->resumes(), 1);
}

// ---- the fog's and the clouds' animations -------------------------------------------------------------------

TEST_F(BadMagicTest, TheFogDriftsInItsAnimationOnTheBall) {
    ObelNode* b = put(chain, 1, 1000);
    b->body()->setPosition(ccp(123, 234));
    bad->addFogToBall(b, true);
    BallFog* fog = b->bodyFog();
    ASSERT_NE(fog, nullptr);
    CCNode* holder = fog->parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), bad);
    EXPECT_EQ(holder->zOrder(), GameLayer::kZFog);
    // The holder stands at the origin, so the fog's position inside it can be compared directly
    // with the ball's place on the controller.
    EXPECT_EQ(holder->position(), CGPointZero);
    // The animation put the sprite in as its node "2" and runs it.
    EXPECT_EQ(fog->tag(), GameLayer::kFogAnimationNode);
    EXPECT_GT(fog->numberOfRunningActions(), 0u);
    EXPECT_EQ(fog->position(), ccp(123, 234));
    // Removing the fog must take its holder off the controller as well, or an empty animation
    // layer would stay behind for each fogged ball.
    b->removeFog();
    EXPECT_EQ(holder->parent(), nullptr);
}

TEST_F(BadMagicTest, TheCloudPlaysItsAnimation) {
    bad->addCloudWithPos(ccp(160, 300));
    ASSERT_TRUE(bad->cloudArray_ && bad->cloudArray_->count() == 1);
    auto* cloud = static_cast<Cloud*>(bad->cloudArray_->objectAtIndex(0));
    CCNode* holder = cloud->parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), bad);
    EXPECT_EQ(holder->zOrder(), GameLayer::kZCloud);
    EXPECT_EQ(cloud->tag(), GameLayer::kCloudAnimationNode);
    // The cloud's upper part is a separate sprite in the same holder. It has to start at the
    // cloud's position and carry a drift of its own, or the two parts would come apart.
    CCNode* top = holder->getChildByTag(GameLayer::kCloudTopAnimationNode);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top, static_cast<CCNode*>(cloud));
    EXPECT_EQ(cloud->position(), ccp(160, 300));
    EXPECT_EQ(top->position(), cloud->position());
    // The drift and the animation's own action.
    EXPECT_GE(cloud->numberOfRunningActions(), 2u);
    EXPECT_GE(top->numberOfRunningActions(), 2u);
}

}  // namespace badmagictest
