// The gun through touches on the real dispatcher: the swap disc's edge, swaps refused in special states,
// rainbow swaps, the start light, lifts while a ball flies, shot speeds, the single-point gun and the laser;
// bullet colours, randomNodeInScreen's draw and ballColor3B.
#include <cmath>

#include "ArchivePictures.h"
#include "ShootingTestSupport.h"
#include "app/ArchiveExtensions.h"
#include "play/BallColor.h"
#include "play/Pointer.h"
#include "render/CCTextureCache.h"

using shoottest::ShootTest;

namespace {
constexpr float kPi = 3.14159265358979323846f;
// The signed angle in radians from the positive x axis to the line between the two points,
// counter-clockwise positive. Only the direction of the (10, 0) reference matters, not its length.
// A target straight above gives pi/2 and one straight below gives -pi/2.
float aimAngle(CGPoint from, CGPoint to) { return ccSignedAngleBetween(ccp(10, 0), ccpSub(to, from)); }
}  // namespace

// Fixture with a known board and known bullets: two balls of colour 2 on path 1, colour 4 ready to
// fire and colour 6 waiting. The tests tell a swap or a shot by these colours, so changing one
// here changes what many of them expect.
class AimingTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        startLevel(0, 1);
        // A chain for the colours of new balls.
        put(layer->path1, 2, 1500);
        // The core sits on the rear ball, 130 path points behind the first, so both balls count as
        // in play. A ball behind the core would be ignored when colours are drawn for new bullets.
        core(layer->path1, put(layer->path1, 2, 1370));
        layer->readyBullet->setColor(4);
        // The node and its sprite each hold a colour, so both are set; the swap test reads both
        // and would fail if they started out of step.
        layer->readyBullet->body()->changeColorCore(4);
        layer->nextBullet->setColor(6);
        layer->nextBullet->body()->changeColorCore(6);
        P = shooter();
    }
    CGPoint P;
};

// The edge of the disc belongs to the swap: 25.3 points away swaps and 25.31 aims. The second half
// runs on the swapped pair, so the ball fired there has colour 6, not 4.
TEST_F(AimingTest, ATouchAt253SwapsAndAt2531Aims) {
    const float angle = layer->gunAngle;
    down(ccpAdd(P, ccp(25.3f, 0)));
    up(ccpAdd(P, ccp(25.3f, 0)));
    EXPECT_EQ(layer->readyBullet->color(), 6);
    EXPECT_EQ(layer->nextBullet->color(), 4);
    EXPECT_EQ(layer->readyBullet->body()->ballColor(), 6);
    EXPECT_EQ(sounds->effectCount("swapbullet.mp3"), 1);
    EXPECT_EQ(layer->gunAngle, angle);  // no aim
    EXPECT_EQ(layer->bullet.get(), nullptr);

    down(ccpAdd(P, ccp(0, -25.31f)));
    EXPECT_NEAR(layer->gunAngle, -kPi / 2, 1e-4f);  // aimed
    EXPECT_EQ(sounds->effectCount("swapbullet.mp3"), 1);
    up(ccpAdd(P, ccp(0, -25.31f)));
    ASSERT_NE(layer->bullet.get(), nullptr);  // fired
    EXPECT_EQ(layer->bullet->color(), 6);
    EXPECT_TRUE(layer->isShoot());
}

// The press inside the disc decides what the whole touch does. The lift at (100, 200) is far
// outside the disc, where a touch that began as an aim would fire.
TEST_F(AimingTest, ASwappingTouchNeverFiresEvenWhenLiftedElsewhere) {
    down(ccpAdd(P, ccp(10, 10)));
    up(ccpAdd(P, ccp(100, 200)));
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_EQ(layer->readyBullet->color(), 6);
    EXPECT_FALSE(layer->isShoot());
}

TEST_F(AimingTest, SwapsAreRefusedInEverySpecialGunAndTheTouchIsNotClaimed) {
    for (int state : {1, 2, 3, 4}) {
        layer->turnGunWithType(state);
        ASSERT_EQ(layer->gunState, state);
        // Read after the gun has turned, so that nothing the turn itself does to the ready ball
        // can pass for a swap.
        const int32_t ready = layer->readyBullet->color();
        // Gives the guns that need a target a valid one. Without it the laser and the single-point
        // gun would wait anyway, and the unchanged gunState below would prove nothing for them.
        layer->pointedNode = layer->path1->firstBall();
        sounds->clear();
        down(ccpAdd(P, ccp(25.3f, 0)));
        up(ccpAdd(P, ccp(200, 0)));
        EXPECT_EQ(layer->readyBullet->color(), ready) << state;
        EXPECT_EQ(sounds->effectCount("swapbullet.mp3"), 0) << state;
        // Not claimed: the lift reached nothing, so the special gun still waits and nothing flew.
        EXPECT_EQ(layer->gunState, state) << state;
        EXPECT_EQ(layer->bullet.get(), nullptr) << state;
        layer->changeGunStateNormal();
    }
}

TEST_F(AimingTest, SwappingWithARainbowMovesTheEffectAndShowsPictureEightOnlyWhenItBecomesReady) {
    // The swap pictures on the controller (at z 100), in the order they came.
    auto swapPictures = [&] {
        std::vector<CCNode*> out;
        for (NSObject* o : *layer->children())
            if (static_cast<CCNode*>(o)->zOrder() == GameLayer::kZSwapPicture) out.push_back(static_cast<CCNode*>(o));
        return out;
    };
    // Only the waiting ball is a rainbow. After one swap the ready ball has colour 6 and effect
    // 51, and the picture must follow the effect: number 8, not number 6.
    layer->nextBullet->addInBallMagicEffect(51);
    tap(ccpAdd(P, ccp(3, 4)));
    EXPECT_EQ(layer->readyBullet->magicEffect(), 51);
    EXPECT_EQ(layer->nextBullet->magicEffect(), 0);
    ASSERT_EQ(swapPictures().size(), 1u);
    EXPECT_TRUE(archivepictures::shows(swapPictures()[0], "replaceBall8.png"));
    EXPECT_FALSE(archivepictures::shows(swapPictures()[0], "replaceBall6.png"));
    // Back again: the plain ball becomes ready and its own colour is shown.
    tap(ccpAdd(P, ccp(3, 4)));
    EXPECT_EQ(layer->readyBullet->magicEffect(), 0);
    EXPECT_EQ(layer->nextBullet->magicEffect(), 51);
    EXPECT_EQ(layer->readyBullet->color(), 4);
    // The pictures are on the controller at z 100 and leave after 1.4 s.
    const std::vector<CCNode*> both = swapPictures();
    // The picture of the first swap is still up, as its 1.4 s have not passed, so the newer one is
    // at index 1.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(archivepictures::shows(both[1], "replaceBall4.png"));
    advance(1.5);
    int pictures = 0;
    for (NSObject* o : *layer->children()) pictures += static_cast<CCNode*>(o)->zOrder() == GameLayer::kZSwapPicture;
    EXPECT_EQ(pictures, 0);
}

TEST_F(AimingTest, ALiftWhileABallFliesChangesNothingNotEvenTheAim) {
    down(ccpAdd(P, ccp(0, 100)));
    const float aimed = layer->gunAngle;
    EXPECT_NEAR(aimed, kPi / 2, 1e-5f);
    // Puts a ball in flight without going through the gun, so isShoot() stays false and no leaving
    // sound is counted unless the lift wrongly fires.
    ObelNode* flying = fly(3, ccp(50, 50));
    // If this lift still aimed, the angle would drop from pi/2 to 0, which the exact comparison
    // below would catch.
    up(ccpAdd(P, ccp(100, 0)));
    EXPECT_EQ(layer->gunAngle, aimed);
    EXPECT_EQ(layer->bullet.get(), flying);
    EXPECT_FALSE(layer->isShoot());
    EXPECT_EQ(sounds->effectCount("bulletleave.mp3"), 0);
}

// The plain speed is 8, the slow one 2.4 and the one with the pointer 24. The pointer wins over
// slowness for the speed, yet the sound still follows slowness. The cannon ignores its own pointer
// and keeps 8 or 2.4.
TEST_F(AimingTest, ShotSpeedsByState) {
    struct Case {
        bool pointerShow, slow;
        int gun;
        float speed;
        const char* sound;
    };
    const Case cases[] = {{false, false, 0, 8.0f, "bulletleave.mp3"},
                          {true, false, 0, 24.0f, "bulletleave.mp3"},
                          {false, true, 0, 2.4f, "slow2.mp3"},
                          {true, true, 0, 24.0f, "slow2.mp3"},
                          {false, false, 4, 8.0f, "bulletleave.mp3"},  // the cannon's pointer is on: still 8
                          {false, true, 4, 2.4f, "slow2.mp3"}};
    for (const Case& c : cases) {
        // Drops the ball of the previous case: while one flies, a lift does nothing, and the next
        // tap would not fire.
        layer->bullet = nullptr;
        if (c.gun) layer->turnGunWithType(c.gun);
        // The cannon's transform overlay takes every touch while it stands: let it finish.
        if (c.gun == 4) advance(1.0);
        if (c.gun == 0) layer->pointerShow = c.pointerShow;
        layer->isSendBallSlow_ = c.slow;
        sounds->clear();
        // 100 points from the shooter, well outside the swap disc, at about 53.13 degrees. A shot
        // at speed 8 therefore moves by (4.8, 6.4).
        const CGPoint t = ccpAdd(P, ccp(60, 80));
        tap(t);
        ASSERT_NE(layer->bullet.get(), nullptr);
        const CGPoint v = layer->bullet->bulletSpeed();
        EXPECT_NEAR(ccVectorLength(v), c.speed, 1e-4f) << c.gun << c.pointerShow << c.slow;
        EXPECT_NEAR(ccVectorAngle(v), aimAngle(P, t), 1e-5f);
        EXPECT_EQ(sounds->effectCount(c.sound), 1);
        if (c.gun == 0) {  // a fire ball shows its face, which keeps its rotation
            // Sprite rotation is in degrees and clockwise, and the aim is in radians and
            // counter-clockwise, so the face is turned by 90 minus the aim: 90 - 53.13 = 36.87
            // here.
            EXPECT_NEAR(layer->bullet->body()->rotation(), 90.0f - aimAngle(P, t) * 180.0f / kPi, 1e-3f);
        }
        layer->changeGunStateNormal();
    }
}

TEST_F(AimingTest, AShotPrimesTheNextBallAndRecoils) {
    // Kept before the shot to show that the same node moves up to be the ready ball, and that a
    // new one takes its old place.
    ObelNode* next = layer->nextBullet;
    tap(ccpAdd(P, ccp(0, 120)));
    EXPECT_EQ(layer->readyBullet.get(), next);
    ASSERT_NE(layer->nextBullet.get(), nullptr);
    EXPECT_NE(layer->nextBullet.get(), next);
    EXPECT_EQ(layer->nextBullet->color(), 2);  // the only colour on the board
    // Both actions are looked up before time advances, since they are gone once they have
    // finished.
    EXPECT_NE(layer->gun->getActionByTag(GameLayer::kTagGunRecoil), nullptr);
    EXPECT_NE(next->body()->getActionByTag(GameLayer::kTagReadyBallMove), nullptr);
    advance(0.4);
    EXPECT_NEAR(ccPointDistance(next->body()->position(), ccpAdd(P, ccp(0, 27.37f))), 0, 0.01f);
    EXPECT_NEAR(ccPointDistance(layer->nextBullet->body()->position(), ccpAdd(P, ccp(0, -19.32f))), 0, 0.01f);
}

TEST_F(AimingTest, TheSinglePointGunRemovesExactlyFiveBallsThenReturnsToNormal) {
    emptyChain(layer->path1);
    ObelNode* last = nullptr;
    // Colours cycle 1, 2, 3 and the balls stand 300 apart from 3000 down to 900, more than the 130
    // of touching balls. Neighbours never share a colour, so each shot can take only its own ball.
    for (int i = 0; i < 8; ++i) last = put(layer->path1, 1 + i % 3, 3000 - 300 * i);
    core(layer->path1, last);
    Ref<shoottest::Counter> over = shoottest::Counter::counting("notification_Use_Prop_Over");
    layer->turnGunWithType(3);
    EXPECT_EQ(layer->pointer->type(), 3);
    for (int shot = 1; shot <= 5; ++shot) {
        // Set anew for every shot, because the ball pointed at before has just been removed from
        // the chain.
        layer->pointedNode = layer->path1->firstBall();
        tap(ccpAdd(P, ccp(30, 100)));
        EXPECT_EQ(layer->path1->length(), 8 - shot) << shot;
        EXPECT_EQ(layer->gunState, shot < 5 ? 3 : 0) << shot;
    }
    EXPECT_EQ(over->count, 1);
    EXPECT_EQ(sounds->effectCount("singlePoint.mp3"), 5);
    EXPECT_EQ(layer->pointer->type(), 0);
    // The sixth lift fires a ball.
    layer->pointedNode = layer->path1->firstBall();
    tap(ccpAdd(P, ccp(30, 100)));
    // The lift had a target again, but the gun is back to normal, so the chain keeps the 3 balls
    // left from 8 - 5.
    EXPECT_EQ(layer->path1->length(), 3);
    EXPECT_NE(layer->bullet.get(), nullptr);
}

TEST_F(AimingTest, TheSinglePointGunWaitsWithoutATarget) {
    layer->turnGunWithType(3);
    layer->pointedNode = nullptr;
    tap(ccpAdd(P, ccp(30, 100)));
    EXPECT_EQ(layer->gunState, 3);
    EXPECT_EQ(sounds->effectCount("singlePoint.mp3"), 0);
}

TEST_F(AimingTest, TheLaserWaitsWithoutATargetAndClearsItsColourWithOne) {
    emptyChain(layer->path1);
    put(layer->path1, 3, 2000);
    put(layer->path1, 5, 1870);
    core(layer->path1, put(layer->path1, 3, 1740));
    layer->turnGunWithType(2);
    EXPECT_EQ(layer->pointer->type(), 1);
    EXPECT_GE(sounds->effectCount("samecolorclear.mp3"), 1);
    // No ball is pointed at yet, so the lift must neither clear anything nor use up the laser.
    tap(ccpAdd(P, ccp(30, 100)));
    EXPECT_EQ(layer->gunState, 2);
    EXPECT_EQ(layer->count("clearSameColor"), 0);
    layer->pointedNode = layer->path1->firstBall();
    // Marks the balls that share the pointed ball's colour before the lift. With 3, 5, 3 on the
    // path, both balls of colour 3 go, though they do not touch, and only the 5 stays.
    layer->findAndHighlightSameColorClearBalls();
    tap(ccpAdd(P, ccp(30, 100)));
    EXPECT_EQ(layer->gunState, 0);
    ASSERT_EQ(layer->clearedColors.size(), 1u);
    EXPECT_EQ(layer->clearedColors[0], 3);
    EXPECT_EQ(colors(layer->path1), std::vector<int32_t>{5});
    EXPECT_EQ(layer->pointer->type(), 0);
    EXPECT_EQ(layer->pointer->opacity(), 0);
}

TEST_F(AimingTest, TheBigGunShootsAlongTheAimAndKeepsTheReadyBall) {
    layer->turnGunWithType(1);
    EXPECT_EQ(layer->pointer->type(), 2);
    // The big gun hides this ball but does not spend it: the same node must be ready and visible
    // again after the shot.
    ObelNode* ready = layer->readyBullet;
    EXPECT_FALSE(ready->body()->visible());
    tap(ccpAdd(P, ccp(-50, 50)));
    EXPECT_EQ(layer->count("bigGun"), 1);
    EXPECT_EQ(sounds->effectCount("biggun.mp3"), 1);
    EXPECT_EQ(layer->gunState, 0);
    EXPECT_EQ(layer->readyBullet.get(), ready);
    EXPECT_TRUE(ready->body()->visible());
    EXPECT_EQ(layer->bullet.get(), nullptr);
}

TEST_F(AimingTest, TheFireCannonLoadsEachNewReadyBall) {
    layer->eruptStart();
    EXPECT_EQ(layer->gunState, 4);
    EXPECT_TRUE(layer->isErupt_);
    EXPECT_EQ(layer->readyBullet->magicEffect(), 52);
    EXPECT_NE(layer->readyBullet->body()->getChildByTag(GameLayer::kTagFireEffect), nullptr);
    EXPECT_FALSE(layer->gun->visible());  // the transform plays
    // The transform overlay swallows touches until it ends, so the tap must wait for it.
    advance(1.05);
    EXPECT_TRUE(layer->gun->visible());
    tap(ccpAdd(P, ccp(0, 100)));
    ASSERT_NE(layer->bullet.get(), nullptr);
    EXPECT_EQ(layer->bullet->magicEffect(), 52);
    EXPECT_EQ(layer->readyBullet->magicEffect(), 52);  // reloaded: the charge bar allows more shots
    layer->changeGunStateNormal();
    EXPECT_FALSE(layer->isErupt_);
    EXPECT_EQ(layer->readyBullet->magicEffect(), 0);
    EXPECT_EQ(layer->readyBullet->body()->getChildByTag(GameLayer::kTagFireEffect), nullptr);
}

TEST_F(AimingTest, BulletColoursAndTheRandomBallNearTheFront) {
    emptyChain(layer->path1);
    EXPECT_EQ(layer->bulletColor(), 3);
    EXPECT_EQ(layer->randomNodeInScreen(), nullptr);
    ObelNode* a = put(layer->path1, 1, 2000);
    ObelNode* b = put(layer->path1, 5, 1870);
    ObelNode* c = put(layer->path1, 6, 1740);
    core(layer->path1, c);
    std::map<ObelNode*, int> seen;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) seen[layer->randomNodeInScreen()] += 1;
    EXPECT_EQ(seen.count(nullptr), 0u);
    // The last ball up to the core is drawn twice as often as each of the others. Over 8000 draws
    // the spread of a share is about 0.005, so a margin of 0.03 hardly ever fails by chance.
    EXPECT_NEAR(seen[a] / double(draws), 0.25, 0.03);
    EXPECT_NEAR(seen[b] / double(draws), 0.25, 0.03);
    EXPECT_NEAR(seen[c] / double(draws), 0.50, 0.03);
    // With the core on the second ball the third is never drawn.
    core(layer->path1, b);
    for (int i = 0; i < 500; ++i) EXPECT_NE(layer->randomNodeInScreen(), c);
    // Colour 5 is on the core itself, which still counts as in play.
    EXPECT_TRUE(layer->bulletColorInPath(5));
    EXPECT_FALSE(layer->bulletColorInPath(6));  // behind the core
}

TEST(BallColors, TheTable) {
    EXPECT_EQ(ballColor3B(0), ccc3(255, 255, 255));
    EXPECT_EQ(ballColor3B(8), ccc3(0, 0, 0));
    EXPECT_EQ(ballColor3B(9), ccc3(255, 255, 255));
    EXPECT_EQ(ballColor3B(1), ccc3(230, 43, 87));
}

// Builds the level by hand on the plain ShootTest fixture, because the start light must still be
// running when the touch comes. The lift is used up by ending the light and moves the game on to
// the fast entry instead of firing.
TEST_F(ShootTest, ALiftDuringTheStartLightEndsItAndFiresNothing) {
    map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(0, 1); });
    ASSERT_TRUE(map->comput());
    layer = obelCreate<shoottest::ProbeLayer>([&](shoottest::ProbeLayer* l) { return l->initNewGameWithMapData(map, true); });
    scene()->addChild(layer);
    frame();
    ASSERT_EQ(layer->gameState, GameLayer::kStateStartLight);
    tap(ccp(160, 300));
    EXPECT_EQ(layer->gameState, GameLayer::kStateFastEnter);
    EXPECT_EQ(layer->bullet.get(), nullptr);
    EXPECT_FALSE(layer->isShoot());
}
