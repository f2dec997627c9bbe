// Headless pictures of a level: each aim-pointer look, a clear with its labels and particles, and the board
// pieces (end heads and warning sign, balloons, a bonus drop, a cloud). Written to OBEL_SCREENSHOT_DIR (or
// the test's temporary folder) to be looked at; the tests check that each piece changes the picture.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ScreenshotFiles.h"
#include "ShootingTestSupport.h"
#include "StartGuides.h"
#include "flow/GameScene.h"
#include "platform/ImageIO.h"
#include "play/Balloon.h"
#include "play/EndHead.h"
#include "play/MagicBonus.h"
#include "play/Pointer.h"
#include "support/NSDictionary.h"
#include "support/NSValue.h"

using shoottest::ShootTest;

class ScreenshotTest : public ShootTest {
protected:
    // A classic level running in its own level scene, 3 s into play, its frame loop then stopped.
    GameLayer* playing(int pack, int level) {
        gameScene = GameScene::sceneWithMode(GameScene::kModeClassic, pack, level);
        director->replaceScene(gameScene);
        frame();
        frame();
        obeltest::pressStartGuides(gameScene);
        GameLayer* l = gameScene->gameLayer();
        EXPECT_NE(l, nullptr);
        l->startLightFinish();
        advance(3.0);
        l->unscheduleAllSelectors();
        return l;
    }
    platform::Image shoot(const std::string& name) {
        frame();
        platform::Image img = view.view->readPixels();
        obeltest::writeShot(img, name);
        return img;
    }
    GameScene* gameScene = nullptr;
};

TEST_F(ScreenshotTest, EachPointerTypeOverALevel) {
    GameLayer* l = playing(0, 1);
    l->gunAngle = 1.2f;
    l->updateGunElementPosition(-90.0f - 1.2f * 57.29578f);
    l->setPointerRotation(90.0f - 1.2f * 57.29578f);
    const platform::Image plain = shoot("pointer-none.png");
    // 0: the arrow of the aim-line bonus, tinted with the ready ball's colour.
    l->pointerShow = true;
    l->pointer->setOpacity(255);
    l->pointerChangeColorTo(l->readyBullet->color());
    l->pointerStretchTo(200);
    const platform::Image arrow = shoot("pointer-0-arrow.png");
    EXPECT_GT(obeltest::differingPixels(plain, arrow), 300);
    // 1: the laser's line, 2: the big gun, 3: the single-point laser, each aimed at the same ball; a second
    // lets the laser's streams (0.8 s a particle) reach the target.
    const int states[] = {2, 1, 3};
    const char* names[] = {"pointer-1-line.png", "pointer-2-biggun.png", "pointer-3-laser.png"};
    for (int i = 0; i < 3; ++i) {
        l->turnGunWithType(states[i]);
        l->pointer->setOpacity(255);
        l->pointerStretchTo(200);
        advance(1.0);
        const platform::Image img = shoot(names[i]);
        EXPECT_GT(obeltest::differingPixels(plain, img), 300) << names[i];
        EXPECT_GT(obeltest::differingPixels(arrow, img), 100) << names[i];
    }
    l->changeGunStateNormal();
}

// The single-point gun's laser is a beam: its colour lies along the aim from beyond the arrow up to the aim
// target, and neither beside the aim nor past the target.
TEST_F(ScreenshotTest, TheLaserIsABeamAlongTheAimUpToItsTarget) {
    GameLayer* l = playing(0, 1);
    const float a = 1.2f;
    l->gunAngle = a;
    l->updateGunElementPosition(-90.0f - a * 57.29578f);
    l->setPointerRotation(90.0f - a * 57.29578f);
    const platform::Image plain = shoot("laser-none.png");
    l->turnGunWithType(3);
    const float target = 200;  // streams of 100 × 200 / 80 points a second, 0.8 s a particle
    l->pointerStretchTo(target);
    advance(1.0);
    const platform::Image beam = shoot("laser-beam.png");
    ASSERT_EQ(beam.width, plain.width);

    const CGPoint shooter = l->mapData->obelPosition();
    const CGPoint along = ccp(std::cos(a), std::sin(a)), across = ccp(-along.y, along.x);
    // How much the beam changes the picture: the mean over a 3 × 3 patch around a point (GL points, y up; one
    // pixel a point) of the largest change of a colour channel (the beam reads on a light track as on a dark
    // one: over a light rim the red cannot rise far, but green and blue fall).
    auto beamChange = [&](float t, float side) {
        const CGPoint p = ccpAdd(shooter, ccpAdd(ccpMult(along, t), ccpMult(across, side)));
        const int cx = static_cast<int>(std::lround(p.x)), cy = beam.height - 1 - static_cast<int>(std::lround(p.y));
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int most = 0;
                for (int ch = 0; ch < 3; ++ch)
                    most = std::max(most, std::abs(beam.pixel(cx + dx, cy + dy)[ch] - plain.pixel(cx + dx, cy + dy)[ch]));
                sum += most;
            }
        return sum / 9;
    };
    // On this level the aim crosses the track up to 175 points out, then passes under a ball (drawn above the
    // pointer) and comes out on the background at 195.
    for (float t : {95.0f, 120.0f, 145.0f, 170.0f, 197.0f}) EXPECT_GT(beamChange(t, 0), 60) << "on the aim at " << t;
    for (float t : {100.0f, 130.0f, 160.0f})
        for (float side : {-25.0f, 25.0f}) EXPECT_LT(beamChange(t, side), 12) << "beside the aim at " << t << " " << side;
    for (float t : {target + 15, target + 30}) EXPECT_LT(beamChange(t, 0), 12) << "past the target at " << t;
    l->changeGunStateNormal();
}

TEST_F(ScreenshotTest, AClearWithItsLabelsAndParticles) {
    GameLayer* l = playing(0, 1);
    NodeContainer* chain = l->path1;
    ASSERT_GT(chain->length(), 6);
    CCArray* group = CCArray::array();
    ObelNode* b = chain->firstBall();
    for (int i = 0; i < 3; ++i, b = b->nextNode()) {
        b->setColor(3);
        b->body()->changeColorCore(3);
        group->addObject(b);
    }
    static_cast<ObelNode*>(group->objectAtIndex(1))->addInBallMagicEffect(7);
    const platform::Image before = shoot("clear-0-before.png");
    l->sInfo.playerCombo = 5;
    l->sInfo.throughGapBonus = 560;
    l->removeNodes(group, chain, 0);
    EXPECT_EQ(sounds->effectCount("gapbonus.mp3"), 1);
    const double times[] = {0.1, 0.35, 0.65, 0.95};
    double at = 0;
    int i = 1;
    for (double t : times) {
        advance(t - at);
        at = t;
        const platform::Image img = shoot("clear-" + std::to_string(i++) + ".png");
        EXPECT_GT(obeltest::differingPixels(before, img), 200) << t;
    }
}

TEST_F(ScreenshotTest, BoardPiecesOnALevel) {
    GameLayer* l = playing(0, 2);
    const platform::Image plain = shoot("board-none.png");
    l->showEndHeads(1);
    // Balloons already on their way up, a drop at the level's gift point and a cloud above the gun.
    ccScopedRandomSource seeded(3);
    for (int i = 0; i < 6; ++i) {
        Balloon* balloon = Balloon::balloon();
        balloon->setPosition(ccp(30 + 50 * i, 120 + 45 * (i % 3)));
        l->addChild(balloon, GameLayer::kZBalloon);
    }
    CGPoint giftAt = ccp(230, 330);
    MapReader* m = gameScene->mapReader();
    if (m && m->gifts() && m->gifts()->count() > 0) giftAt = static_cast<NSValue*>(m->gifts()->objectAtIndex(0))->CGPointValue();
    Ref<MagicBonus> drop = MagicBonus::bonusWithPosition(giftAt, 0);
    l->restoreMagicBonus(drop);
    l->addCloudWithPos(ccpAdd(l->mapData->obelPosition(), ccp(0, 100)));
    advance(2.0);
    const platform::Image img = shoot("board-pieces.png");
    EXPECT_GT(obeltest::differingPixels(plain, img), 1000);
    EXPECT_EQ(l->endHeadLayer1->currentState(), 0);
}
