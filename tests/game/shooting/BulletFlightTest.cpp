// The hit test and what a flying ball meets: the exact hit radius, tunnels, balls not yet in play and
// behind the core, gap bonuses, clouds, the window's edge and bonus drops.
#include <cmath>

#include "ShootingTestSupport.h"
#include "app/GameSaveInfos.h"
#include "play/Cloud.h"
#include "play/MagicBonus.h"
#include "play/Shadow.h"

using shoottest::ShootTest;

class BulletFlightTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        startLevel(0, 1);
        chain = layer->path1;
    }
    // Puts a ball's sprite on a whole-point position near its sample, so distances measured from it are exact.
    CGPoint snap(ObelNode* ball) {
        const CGPoint p = ccp(std::round(ball->body()->position().x), std::round(ball->body()->position().y));
        ball->body()->setPosition(p);
        return p;
    }
    NodeContainer* chain = nullptr;
};

TEST_F(BulletFlightTest, ABallExactly26AwayIsHitAndAt2601ItIsNot) {
    ObelNode* front = put(chain, 1, 2000);
    core(chain, put(chain, 2, 1870));
    const CGPoint at = snap(front);
    const CGPoint n = normalAt(chain, 2000);
    // Straight off the path's side, so the ball behind stays farther away.
    const CGPoint dir = std::fabs(n.x) > std::fabs(n.y) ? ccp(n.x > 0 ? 1 : -1, 0) : ccp(0, n.y > 0 ? 1 : -1);
    fly(3, ccpAdd(at, ccpMult(dir, 26.01f)));
    ASSERT_GT(ccPointDistance(layer->bullet->body()->position(), chain->firstBall()->nextNode()->body()->position()), 26.5f);
    layer->updateBullet(0, chain);
    EXPECT_EQ(layer->insertingBullet, nullptr);
    EXPECT_NE(layer->bullet.get(), nullptr);
    layer->bullet->body()->setPosition(ccpAdd(at, ccpMult(dir, 26.0f)));
    ObelNode* flying = layer->bullet;
    layer->updateBullet(0, chain);
    EXPECT_EQ(layer->insertingBullet, flying);
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_EQ(chain->length(), 3);
    EXPECT_EQ(sounds->effectCount("bullethitball.mp3"), 1);
}

TEST_F(BulletFlightTest, BallsNotYetInPlayAndBehindTheCoreAreNeverHit) {
    ObelNode* a = put(chain, 1, 2000);
    core(chain, a);
    ObelNode* behind = put(chain, 2, 1870);   // behind the core
    ObelNode* waiting = put(chain, 3, 0);     // not yet entered
    for (ObelNode* target : {behind, waiting}) {
        fly(4, target->body()->position());
        layer->updateBullet(0, chain);
        EXPECT_EQ(layer->insertingBullet, nullptr);
        EXPECT_NE(layer->bullet.get(), nullptr);
    }
    // A chain whose engine's core is its head sentinel pushes nothing and is never tested.
    core(chain, chain->headBall());
    fly(4, a->body()->position());
    layer->updateBullet(0, chain);
    EXPECT_EQ(layer->insertingBullet, nullptr);
}

TEST_F(BulletFlightTest, ACoreStillWaitingAtTheStartIsNeverHitFromAnySide) {
    // The chain's only ball waits at position 0 as its core. A shot on it, behind it or ahead of it (where
    // its place would be one spacing in) passes; once the ball has entered one point, the shot ahead hits.
    ObelNode* waiting = put(chain, 1, 0);
    core(chain, waiting);
    const CGPoint at = pathAt(chain, 0);
    const CGPoint ahead = pathAt(chain, 70);
    ASSERT_LT(ccPointDistance(at, ahead), 26.0f);
    for (CGPoint shot : {at, ahead, ccpSub(at, ccpMult(ccpSub(ahead, at), 0.5f))}) {
        fly(2, shot);
        layer->updateBullet(0, chain);
        EXPECT_EQ(layer->insertingBullet, nullptr);
        EXPECT_NE(layer->bullet.get(), nullptr);
        EXPECT_EQ(chain->length(), 1);
    }
    waiting->setPostionIndexSmall(10);
    waiting->changePositionIndex(1);
    waiting->setRealIndex(1);
    waiting->body()->setPosition(pathAt(chain, 1));
    fly(2, ahead);
    layer->updateBullet(0, chain);
    EXPECT_NE(layer->insertingBullet, nullptr);
    EXPECT_EQ(chain->length(), 2);
}

TEST_F(BulletFlightTest, TheFrontMostBallWithinReachIsHit) {
    ObelNode* a = put(chain, 1, 2000);
    ObelNode* b = put(chain, 2, 1870);
    core(chain, put(chain, 3, 1740));
    // Between a and b: both within reach; the walk meets a first.
    fly(4, ccpMidpoint(a->body()->position(), b->body()->position()));
    layer->updateBullet(0, chain);
    ASSERT_NE(layer->insertingBullet, nullptr);
    EXPECT_TRUE(layer->insertingBullet->previousNode() == a || layer->insertingBullet->nextNode() == a);
}

TEST_F(BulletFlightTest, GapBonusThroughAOneBallGapAndNoneOnItsBorder) {
    struct Case {
        const char* what;
        int hit;  // 0: the ball behind the gap's rear border, 1: the rear border, 2: the front border
        int32_t bonus;
    };
    for (const Case& c : {Case{"a ball further back", 0, 560}, Case{"the rear border", 1, 0}, Case{"the front border", 2, 0}}) {
        emptyChain(chain);
        layer->sInfo.throughGapBonus = 0;
        ObelNode* front = put(chain, 1, 2000);
        ObelNode* rear = put(chain, 2, 1740);  // one free slot at 1870
        ObelNode* last = put(chain, 3, 1610);
        core(chain, last);
        // Through the slot, 20 points off the path: within 26 of the slot's point, beyond 26 of both borders.
        const CGPoint slot = ccpAdd(pathAt(chain, 1870), ccpMult(normalAt(chain, 1870), 20));
        fly(4, slot);
        layer->updateBullet(0, chain);
        EXPECT_EQ(layer->insertingBullet, nullptr) << c.what;
        EXPECT_EQ(layer->gapBorder1, front);
        EXPECT_EQ(layer->gapBorder2, rear);
        EXPECT_EQ(layer->sInfo.throughGapBonus, 560);
        ObelNode* target = c.hit == 0 ? last : c.hit == 1 ? rear : front;
        layer->bullet->body()->setPosition(ccpAdd(target->body()->position(), ccpMult(normalAt(chain, target->realIndex()), 5)));
        layer->updateBullet(0, chain);
        EXPECT_NE(layer->insertingBullet, nullptr) << c.what;
        EXPECT_EQ(layer->sInfo.throughGapBonus, c.bonus) << c.what;
        EXPECT_EQ(layer->gapBorder1, nullptr);
        EXPECT_EQ(layer->gapBorder2, nullptr);
        layer->insertingBullet = nullptr;
    }
}

TEST_F(BulletFlightTest, TwoGapsKeepTheLargerBonus) {
    put(chain, 1, 3000);
    put(chain, 2, 2610);  // two free slots (free 260): 480
    put(chain, 3, 2480);
    core(chain, put(chain, 4, 1700));  // five free slots (free 650): 240
    fly(5, ccpAdd(pathAt(chain, 2740), ccpMult(normalAt(chain, 2740), 20)));
    layer->updateBullet(0, chain);
    EXPECT_EQ(layer->sInfo.throughGapBonus, 480);
    layer->bullet->body()->setPosition(ccpAdd(pathAt(chain, 2090), ccpMult(normalAt(chain, 2090), 20)));
    layer->updateBullet(0, chain);
    EXPECT_EQ(layer->sInfo.throughGapBonus, 480);
}

TEST(GapBonus, TheValueByGap) {
    struct Case { int32_t gap, value; };
    const Case cases[] = {{130, 560}, {259, 560}, {260, 480}, {390, 400}, {910, 80}, {1040, 10}, {5000, 10}};
    for (const Case& c : cases) {
        Ref<GameLayer> l = Ref<GameLayer>::adopt(new GameLayer());
        l->gapBonus(c.gap);
        EXPECT_EQ(l->sInfo.throughGapBonus, c.value) << c.gap;
        l->gapBonus(130);
        EXPECT_EQ(l->sInfo.throughGapBonus, std::max(560, c.value));
    }
}

TEST_F(ShootTest, ABallInATunnelPassesUnderAndOutsideItsInnerRangeItIsHit) {
    startLevel(0, 2);
    NodeContainer* chain = layer->path1;
    // The level's tunnel, laid over a stretch of 1000 path points for the test.
    CCArray* tunnels = map->shadowOfPath(1);
    ASSERT_NE(tunnels, nullptr);
    tunnels->removeAllObjects();
    Shadow* tunnel = Shadow::shadowStart(1500, 2500);
    tunnels->addObject(tunnel);
    // Inside: every read index of the ball lies strictly inside the tunnel.
    const int32_t inside = (tunnel->start() + tunnel->end()) / 2;
    ObelNode* hidden = put(chain, 1, inside);
    core(chain, hidden);
    fly(2, hidden->body()->position());
    layer->updateBullet(0, chain);
    EXPECT_EQ(layer->insertingBullet, nullptr);
    EXPECT_NE(layer->bullet.get(), nullptr);
    // At the entrance, the ball's place behind (index − 130) lies outside the inner range: hit from behind.
    emptyChain(chain);
    ObelNode* edge = put(chain, 1, tunnel->start() + 100);
    core(chain, edge);
    const CGPoint behind = pathAt(chain, tunnel->start() - 30);
    fly(2, ccpAdd(edge->body()->position(), ccpMult(ccVectorNormalized(ccpSub(behind, edge->body()->position())), 20)));
    EXPECT_FALSE(map->inShadow(1, layer->bulletReadIndexAfterInsertToPath(chain, edge)));
    layer->updateBullet(0, chain);
    EXPECT_NE(layer->insertingBullet, nullptr);
}

TEST_F(BulletFlightTest, ABulletLeavingAtTheWindowHeightIsLostInThatStep) {
    Ref<shoottest::Counter> over = shoottest::Counter::counting("notification_Use_Prop_Over");
    layer->sInfo.playerCombo = 2;
    fly(3, ccp(100, 479.99f));
    layer->checkGameBorderAndMagicBonus();
    EXPECT_NE(layer->bullet.get(), nullptr);
    layer->bullet->body()->setPosition(ccp(100, 480));
    ObelNode* lost = layer->bullet;
    Ref<Ball> body = lost->body();
    layer->checkGameBorderAndMagicBonus();
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_EQ(body->parent(), nullptr);
    EXPECT_EQ(layer->sInfo.playerCombo, 0);
    EXPECT_EQ(over->count, 0);
    // A bought prop ball posts that its prop is spent; the left edge x = 0 is inside, x = -0.01 out.
    fly(3, ccp(0, 100), 54);
    layer->checkGameBorderAndMagicBonus();
    EXPECT_NE(layer->bullet.get(), nullptr);
    layer->bullet->body()->setPosition(ccp(-0.01f, 100));
    layer->checkGameBorderAndMagicBonus();
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_EQ(over->count, 1);
}

TEST_F(BulletFlightTest, CloudsRecolourPlainBallsAndWearDown) {
    layer->addCloudWithPos(ccp(160, 300));
    ASSERT_EQ(layer->cloudArray_->count(), 1u);
    auto* cloud = static_cast<Cloud*>(layer->cloudArray_->objectAtIndex(0));
    cloud->stopAllActions();  // no drift
    cloud->unscheduleAllSelectors();
    cloud->changeColor(4);
    // Its own colour passes unchanged and does not wear it.
    fly(4, ccp(160, 300));
    layer->checkGameBorderAndMagicBonus();
    EXPECT_EQ(cloud->disappearNeedTimes(), 3);
    // A magic ball passes unchanged.
    fly(2, ccp(160, 300), 51);
    layer->checkGameBorderAndMagicBonus();
    EXPECT_EQ(layer->bullet->color(), 2);
    EXPECT_EQ(cloud->disappearNeedTimes(), 3);
    // Outside its rectangle nothing happens.
    fly(2, ccp(160, 300 + cloud->contentSize().height / 2 + 1));
    layer->checkGameBorderAndMagicBonus();
    EXPECT_EQ(layer->bullet->color(), 2);
    EXPECT_EQ(cloud->disappearNeedTimes(), 3);
    // A plain ball of another colour takes the cloud's.
    for (int pass = 1; pass <= 3; ++pass) {
        fly(2, ccpAdd(ccp(160, 300), ccp(cloud->contentSize().width / 2 - 0.5f, 0)));
        layer->checkGameBorderAndMagicBonus();
        EXPECT_EQ(layer->bullet->color(), 4);
        EXPECT_EQ(layer->bullet->body()->ballColor(), 4);
        EXPECT_EQ(sounds->effectCount("wow_jiu.mp3"), pass);
    }
    EXPECT_EQ(layer->cloudArray_->count(), 0u);  // gone at the third
}

TEST_F(BulletFlightTest, AKindFiveDropMakesTheNextShotARainbowAndEndsASpecialGun) {
    layer->turnGunWithType(1);
    Ref<MagicBonus> drop = MagicBonus::bonusForGuideWithPosition(ccp(200, 300));
    layer->restoreMagicBonus(drop);
    ASSERT_EQ(layer->magicBonusDrop(), drop.get());
    fly(3, ccp(200 + 28.2f, 300));
    layer->checkGameBorderAndMagicBonus();
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_EQ(layer->magicBonusDrop(), nullptr);
    EXPECT_EQ(layer->gunState, 0);
    EXPECT_EQ(layer->readyBullet->magicEffect(), 51);
    EXPECT_EQ(layer->sInfo.basicScore, 0);
    EXPECT_EQ(drop->body()->parent(), nullptr);
}

TEST_F(BulletFlightTest, ADropHitOutsideClassicLevelsScoresWithoutGoldOrTheVipDrop) {
    // The player's chosen bonus is kind 2: a classic level adds the gold text and the gold drop for it; a
    // survival level scores the same but shows no gold and no gold drop.
    GameDataManager::singleton()->saveInfo()->setSelectedBonus(2);
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "survival");
        layer->isClassicMode_ = classic;
        layer->bonuses.clear();
        layer->calls.clear();
        layer->sInfo = GameScoreInfos{};
        obeltest::KeyCoder coder;
        shoottest::KeyCoderFor(coder, 2, ccp(150, 150));
        auto* d = new MagicBonus();
        ASSERT_TRUE(d->initWithCoder(&coder));
        layer->restoreMagicBonus(d);
        d->release();
        sounds->clear();
        fly(3, ccp(150, 150));
        layer->checkGameBorderAndMagicBonus();
        EXPECT_EQ(layer->bullet.get(), nullptr);
        ASSERT_EQ(layer->bonuses.size(), 1u);
        EXPECT_EQ(layer->bonuses[0].kind, 2);
        EXPECT_EQ(layer->bonuses[0].score, 200);
        EXPECT_EQ(layer->bonuses[0].gold, classic ? 10 : 0);
        EXPECT_EQ(layer->sInfo.basicScore, 200);
        EXPECT_EQ(layer->sInfo.goldShotCount, 10);  // counted for the record either way
        EXPECT_EQ(layer->count("magic3"), 1);
        EXPECT_EQ(sounds->effectCount("streetgolddrop.mp3"), classic ? 1 : 0);
        EXPECT_EQ(sounds->effectCount("magicbonusclear.mp3"), 1);
    }
}

TEST_F(BulletFlightTest, DropKindsAndTheirEffects) {
    struct Case { int kind; const char* call; int32_t score; int gun; };
    const Case cases[] = {{0, "magic4", 200, 0}, {2, "magic3", 200, 0}, {3, "magic6", 200, 0},
                          {4, "refreshColor", 0, 0}, {6, "", 0, 1}};
    int32_t total = 0;
    for (const Case& c : cases) {
        obeltest::KeyCoder coder;
        layer->calls.clear();
        layer->changeGunStateNormal();
        auto* d = new MagicBonus();
        shoottest::KeyCoderFor(coder, c.kind, ccp(100, 100));
        ASSERT_TRUE(d->initWithCoder(&coder));
        layer->restoreMagicBonus(d);
        d->release();
        fly(3, ccp(100, 100));
        layer->checkGameBorderAndMagicBonus();
        total += c.score;
        EXPECT_EQ(layer->sInfo.basicScore, total) << c.kind;
        if (*c.call) {
            EXPECT_EQ(layer->count(c.call), 1) << c.kind;
        }
        EXPECT_EQ(layer->gunState, c.gun) << c.kind;
        EXPECT_EQ(layer->bullet.get(), nullptr);
    }
    EXPECT_EQ(layer->sInfo.giftShotCount, 3);
    EXPECT_EQ(layer->sInfo.goldShotCount, 30);
}
