// Ball sprites on the stand-in ball art: roll frames, the effect guard, the effect display and animation
// tables, the colour flicker, the balls-back flash and its notification, the same-colour-clear marks,
// shadows, and the ballgallery picture as a golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "HeadlessGL.h"
#include "ScreenshotFiles.h"
#include "TestBundle.h"
#include "app/ArchiveLoader.h"
#include "app/Helper.h"
#include "director/CCDirector.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "play/Ball.h"
#include "play/BallColor.h"
#include "play/BallGallery.h"
#include "play/BallStandInArt.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCArray.h"
#include "support/CCScheduler.h"
#include "support/NSArray.h"
#include "support/NSNotificationCenter.h"
#include "support/ccRandom.h"

namespace {

// Drives balls, their shadows and the gallery against generated art and checks what they show,
// mostly by comparing the displayed frame with one looked up by name in the shared frame cache.
// Before a test, the fixture creates the GL context, installs the art, opens its archive and
// refreshes the frame caches; that order matters, as each step uses the one before. Time moves
// only when a test steps the shared scheduler, so delays are checked just before and just after
// they end. Balls that need actions or timers are entered by hand, kept by the fixture and exited
// when it is destroyed.
class BallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context has the gallery's size so that the picture test can read back the whole
        // drawing from it.
        gl = obeltest::headlessGL(BallGallery::gallerySize().width, BallGallery::gallerySize().height);
        ASSERT_TRUE(gl);
        // With this size the top-left corner lies at (0, 480), the point the shadow test measures
        // from.
        CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
        std::string error;
        ASSERT_TRUE(BallStandInArt::install(bundle.dir(), &error)) << error;
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar")));
        Helper::singleton()->updateFrameCaches();
    }
    // The random source is shared by the whole process, so a fixed one set in a test must not
    // carry over into the next.
    void TearDown() override { ccResetRandomSource(); }

    // Steps are 1/60 s, so 29 ticks are about 0.483 s and 31 about 0.517 s. Stay a tick or more
    // away from a deadline, because the float steps need not add up to it exactly.
    static void tick(int frames) {
        for (int i = 0; i < frames; ++i) CCDirector::sharedDirector()->scheduler()->update(1.0f / 60);
    }
    // A ball that runs its actions and timers.
    Ball* runningBall(int color) {
        Ball* b = Ball::ballWithColor(color);
        // The ball has no running parent to enter it, and a node that has not been entered keeps
        // its actions and timers paused. The reference stored next keeps it alive until the
        // fixture's destructor calls the matching onExit.
        b->onEnter();
        entered.push_back(b);
        return b;
    }
    // A name missing from the cache gives false, so a wrong frame name fails the expectation
    // instead of passing a null frame on.
    static bool shows(Ball* b, const std::string& frameName) {
        CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
        return f && b->isFrameDisplayed(f);
    }
    // Counts matches because getChildByTag returns a single child and would hide a duplicate. The
    // child array may be null on a node without children, which counts as 0.
    static int childrenTagged(CCNode* n, int tag) {
        int count = 0;
        if (n->children())
            for (NSObject* o : *n->children()) count += static_cast<CCNode*>(o)->tag() == tag;
        return count;
    }
    static bool additive(CCSprite* s) { return s->blendFunc().src == GL_SRC_ALPHA && s->blendFunc().dst == GL_ONE; }

    // Members are destroyed in reverse order: the balls are released first, then the GL context
    // their textures need, and the bundle directory last.
    obeltest::TestBundle bundle{"balls"};
    std::unique_ptr<platform::GLContext> gl;
    std::vector<Ref<Ball>> entered;

    ~BallTest() override {
        for (auto& b : entered) b->onExit();
    }
};

}  // namespace

TEST_F(BallTest, RollingTurnsTheFrameByThreeDegrees) {
    const struct {
        float degrees;
        float rotate;
        // One frame covers three degrees, rounded down, after the angle is wrapped into 0 to 360:
        // 400 becomes 40, and 40 / 3 gives frame 13; -10 becomes 350 and gives frame 116.
        int frame;
    } cases[] = {{400, 40, 13},  {-10, 350, 116}, {3, 3, 1},    {2.99f, 2.99f, 0}, {359.99f, 359.99f, 119},
                 {360, 0, 0},    {720, 0, 0},     {-360, 0, 0}, {-0.0001f, 359.9999f, 119}, {1080.5f, 0.5f, 0}};
    for (const auto& c : cases) {
        Ball* b = Ball::ballWithColor(3);
        b->roll(c.degrees);
        EXPECT_NEAR(b->currentRotate(), c.rotate, 1e-3) << c.degrees;
        EXPECT_GE(b->currentRotate(), 0.0f);
        // The upper bound is exclusive: a wrapped angle of exactly 360 would give frame 120, one
        // past the last frame, 119. The -0.0001 case comes closest to it.
        EXPECT_LT(b->currentRotate(), 360.0f);
        EXPECT_EQ(b->currentFrame(), c.frame) << c.degrees;
        char name[16];
        std::snprintf(name, sizeof name, "3_%d.png", c.frame);
        EXPECT_TRUE(shows(b, name)) << c.degrees;
    }
    Ball* b = Ball::ballWithColor(5);
    EXPECT_TRUE(shows(b, "5_0.png"));
    // Angles that are not finite must be dropped. Once added to the accumulated rotation, a NaN
    // would stay there through every later roll.
    b->roll(NAN);
    b->roll(INFINITY);
    EXPECT_EQ(b->currentRotate(), 0.0f);
    // Accumulates.
    b->roll(200);
    // 200 + 200 = 400 wraps to 40, which is frame 13 again.
    b->roll(200);
    EXPECT_NEAR(b->currentRotate(), 40, 1e-3);
    EXPECT_TRUE(shows(b, "5_13.png"));
}

TEST_F(BallTest, RotationAndRollingWaitWhileAnOverlayShows) {
    Ball* b = Ball::ballWithColor(2);
    b->setRotation(30);
    EXPECT_EQ(b->rotation(), 30);
    b->addIceSprite();
    EXPECT_NE(b->getChildByTag(Ball::kTagIceOverlay), nullptr);
    // Both calls are dropped, not postponed: after the ice is removed, one roll of 90 gives frame
    // 30, where a remembered first roll would have made it 60.
    b->setRotation(60);
    b->roll(90);
    EXPECT_EQ(b->rotation(), 30);
    EXPECT_EQ(b->currentFrame(), 0);
    b->removeIceSprite();
    EXPECT_EQ(b->getChildByTag(Ball::kTagIceOverlay), nullptr);
    b->roll(90);
    EXPECT_EQ(b->currentFrame(), 30);

    b->addInBallMagicEffect(5);  // the rotation goes to 0 first
    EXPECT_EQ(b->rotation(), 0);
    EXPECT_TRUE(b->haveInBallMagicEffect());
    EXPECT_TRUE(shows(b, "mb2.png"));
    b->setRotation(45);
    b->roll(30);
    EXPECT_EQ(b->rotation(), 0);
    EXPECT_EQ(b->currentFrame(), 30);
    // Ending the effect brings back the roll frame from the kept angle of 90 degrees. The roll of
    // 30 made under the effect is lost, so the next one reaches 120 degrees, frame 40.
    b->magicBallOutOfTime();
    EXPECT_FALSE(b->haveInBallMagicEffect());
    EXPECT_EQ(b->getChildByTag(Ball::kTagEffectOverlay), nullptr);
    EXPECT_TRUE(shows(b, "2_30.png"));
    b->roll(30);
    EXPECT_EQ(b->currentFrame(), 40);
    b->setRotation(45);
    EXPECT_EQ(b->rotation(), 45);

    // The ice overlay and the ball-eater flag outlive the effect's end.
    b->addInBallMagicEffect(53);
    b->addIceSprite();
    b->magicBallOutOfTime();
    EXPECT_NE(b->getChildByTag(Ball::kTagIceOverlay), nullptr);
    EXPECT_TRUE(b->isEatBall());
}

TEST_F(BallTest, BombCodesHoldTheRotationAtZero) {
    for (int code : {52, 54}) {
        Ball* b = Ball::ballWithColor(1);
        // Starts from a rotation other than zero, so that the 0 below proves a reset and not just
        // the default.
        b->setRotation(70);
        b->addInBallMagicEffect(code);
        EXPECT_EQ(b->rotation(), 0) << code;
        b->setRotation(45);
        EXPECT_EQ(b->rotation(), 0) << code;
        EXPECT_EQ(b->texture()->contentSize().width, 28);  // the whole image "im22_0.png"
    }
}

// Each row gives an effect code and the state expected right after it is added. Codes 49 and 55
// are turned away: the flag stays false and the ball keeps its colour frame 4_0.png.
TEST_F(BallTest, TheEffectDisplayTable) {
    const struct {
        int code;
        bool flag;
        const char* frame;  // what the ball shows ("" when unchanged)
        bool overlay, overlayAdditive;
        // Read only when the row has an overlay; the 0 in the other rows is a filler.
        float overlayScale;  // after 0.5 s
        bool mark, animation;
    } cases[] = {
        {1, true, "mb4.png", true, true, 1, false, true},      {7, true, "mb4.png", true, true, 1, false, false},
        {47, true, "mb4.png", true, true, 1, false, false},    {24, true, "mb4.png", true, true, 0.75f, false, true},
        {13, true, "mb4.png", true, true, 1, true, true},      {17, true, "mb4.png", true, true, 1, true, false},
        {20, true, "mb4.png", true, true, 1, true, true},      {48, true, "mb4.png", true, false, 1, false, false},
        {50, true, "mb4.png", false, false, 0, false, false},  {51, true, "rainbow.png", false, false, 0, false, false},
        {53, true, "im23_1.png", false, false, 0, false, true}, {49, false, "4_0.png", false, false, 0, false, false},
        {55, false, "4_0.png", false, false, 0, false, false},
    };
    for (const auto& c : cases) {
        Ball* b = runningBall(4);
        b->addInBallMagicEffect(c.code);
        EXPECT_EQ(b->haveInBallMagicEffect(), c.flag) << c.code;
        EXPECT_TRUE(shows(b, c.frame)) << c.code;
        auto* overlay = static_cast<CCSprite*>(b->getChildByTag(Ball::kTagEffectOverlay));
        EXPECT_EQ(overlay != nullptr, c.overlay) << c.code;
        EXPECT_EQ(b->getChildByTag(Ball::kTagBadBallMark) != nullptr, c.mark) << c.code;
        EXPECT_EQ(b->magicAnimationAction() != nullptr, c.animation) << c.code;
        EXPECT_EQ(b->isEatBall(), c.code == 53);
        if (overlay) {
            EXPECT_EQ(additive(overlay), c.overlayAdditive) << c.code;
            // 31 ticks are about 0.517 s, just past the 0.5 s after which the overlay must have
            // its final scale.
            tick(31);
            EXPECT_FLOAT_EQ(overlay->scale(), c.overlayScale) << c.code;
            // The animation starts on the overlay after 0.6 s: by 0.68 s it has left its first frame.
            char first[24];
            std::snprintf(first, sizeof first, "im%d_0.png", c.code);
            CCSpriteFrame* start = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(first);
            tick(4);
            EXPECT_TRUE(overlay->isFrameDisplayed(start)) << c.code << " before 0.6 s";
            // 41 ticks in total, about 0.683 s. For code 1 the first entry lasts one unit of 0.05
            // s from 0.6 s on, so the second is showing by now. Rows without an animation must
            // still show the first frame.
            tick(6);
            EXPECT_EQ(overlay->isFrameDisplayed(start), !c.animation) << c.code;
        }
    }
}

TEST_F(BallTest, TheEffectAnimationTable) {
    const struct {
        int code;
        std::vector<int> frames;
        // An index into the frame list, not a frame number. It is the last entry for the sequences
        // that run forward and back, and the first for codes 2 and 6, which only run forward. With
        // -1 no animation is expected.
        int held;  // the entry lasting 50 units
    } cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 19},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 19},
        {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 23},
        {9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 21},
        {15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 17},
        {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
        {53, {0, 1, 0}, 2},
        {7, {}, -1},
        {14, {}, -1},
    };
    for (const auto& c : cases) {
        Ball* b = Ball::ballWithColor(1);
        CCAnimate* a = b->createAnimate(c.code);
        // createAnimate also stores its result on the ball, and this holds for the null result of
        // codes without an animation too.
        EXPECT_EQ(b->magicAnimationAction(), a);
        if (c.frames.empty()) {
            EXPECT_EQ(a, nullptr) << c.code;
            continue;
        }
        ASSERT_NE(a, nullptr) << c.code;
        NSMutableArray* frames = a->animation()->frames();
        // Fatal on purpose, since the loop below indexes the array by the expected length.
        ASSERT_EQ(frames->count(), c.frames.size()) << c.code;
        // Code 53 takes its frames from the images numbered 23, while the other codes use their
        // own number.
        const int named = c.code == 53 ? 23 : c.code;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            auto* f = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            char name[24];
            std::snprintf(name, sizeof name, "im%d_%d.png", named, c.frames[i]);
            EXPECT_EQ(f->spriteFrame(), CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name))
                << c.code << " entry " << i;
            EXPECT_EQ(f->delayUnits(), static_cast<int>(i) == c.held ? 50.0f : 1.0f) << c.code << " entry " << i;
        }
        // One entry lasts 50 units and the others one, at 0.05 s a unit. Code 1 has 20 entries: 19
        // + 50 = 69 units, or 3.45 s.
        EXPECT_FLOAT_EQ(a->animation()->duration(), (c.frames.size() - 1 + 50) * 0.05f);
    }
}

TEST_F(BallTest, ColourChangesAndTheFlicker) {
    Ball* b = runningBall(2);
    // The change is a delayed action: the old colour holds at 29 ticks (0.483 s) and the new one
    // is set by 31 (0.517 s).
    b->changeColor(6, 0.5f);
    EXPECT_NE(b->getActionByTag(Ball::kTagChangeColorAction), nullptr);
    tick(29);
    EXPECT_EQ(b->ballColor(), 2);
    tick(2);
    EXPECT_EQ(b->ballColor(), 6);
    EXPECT_TRUE(shows(b, "6_0.png"));
    b->addInBallMagicEffect(50);
    b->changeColorCore(3);
    EXPECT_TRUE(shows(b, "mb3.png"));  // a face stays a face
    b->magicBallOutOfTime();

    // Colour 5 is neither the start colour 3 nor the target 4, so seeing it can only come from the
    // flicker.
    ccSetRandomSource([] { return 4L; });  // the flicker shows colour 5
    b->refreshColorTo(4);
    EXPECT_TRUE(b->refreshingColor());
    b->refreshColorTo(7);  // ignored while the flicker runs
    b->roll(90);           // so is rolling
    EXPECT_EQ(b->currentFrame(), 0);
    tick(30);
    EXPECT_TRUE(shows(b, "5_0.png"));
    // The flicker changes only the picture; the ball's own colour stays 3 until the end, so code
    // asking for it midway still gets the old one.
    EXPECT_EQ(b->ballColor(), 3);
    tick(32);
    EXPECT_FALSE(b->refreshingColor());
    EXPECT_EQ(b->ballColor(), 4);
    EXPECT_TRUE(shows(b, "4_0.png"));
    // Another second shows that the refused request for colour 7 was not queued to run later.
    tick(60);
    EXPECT_EQ(b->ballColor(), 4);
    b->refreshColorTo(1);  // a new flicker may start
    EXPECT_TRUE(b->refreshingColor());
}

TEST_F(BallTest, TheBackwardFlashAndItsStopNotification) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The notification center is shared, so the test compares with the count found at the start
    // and not with zero.
    const std::size_t observers = center->observerCount();
    Ball* a = runningBall(1);
    Ball* b = runningBall(2);
    Ball* quiet = runningBall(3);
    a->doBackwardAnimation();
    // A second start must add neither a flash nor an observer, hence one child here and only two
    // new observers for the two flashing balls.
    a->doBackwardAnimation();
    b->doBackwardAnimation();
    EXPECT_EQ(childrenTagged(a, Ball::kTagBackwardFlash), 1);
    EXPECT_EQ(childrenTagged(b, Ball::kTagBackwardFlash), 1);
    EXPECT_TRUE(additive(static_cast<CCSprite*>(a->getChildByTag(Ball::kTagBackwardFlash))));
    EXPECT_EQ(center->observerCount(), observers + 2);
    tick(6);  // fading in
    EXPECT_GT(static_cast<CCSprite*>(a->getChildByTag(Ball::kTagBackwardFlash))->opacity(), 0);
    // One post stops both flashes, and each ball removes its observer while handling it. The third
    // ball never started one and must be unaffected.
    center->postNotificationName("notification_stop_backward_animation", nullptr);
    for (Ball* x : {a, b, quiet}) {
        EXPECT_EQ(x->getChildByTag(Ball::kTagBackwardFlash), nullptr);
        EXPECT_FALSE(x->doingBackwardAnimation());
    }
    EXPECT_EQ(center->observerCount(), observers);
    a->doBackwardAnimation();  // may start again
    EXPECT_EQ(childrenTagged(a, Ball::kTagBackwardFlash), 1);
    a->stopBackwardAnimation();
    EXPECT_EQ(center->observerCount(), observers);
}

TEST_F(BallTest, ADestroyedBallReceivesNothingAfterwards) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    const std::size_t observers = center->observerCount();
    WeakRef<Ball> gone;
    {
        // The ball is autoreleased and the weak reference does not hold it, so draining this pool
        // at the end of the scope destroys it with its flash still running.
        AutoreleasePool pool;
        Ball* b = Ball::ballWithColor(1);
        b->doBackwardAnimation();
        gone = b;
        EXPECT_EQ(center->observerCount(), observers + 1);
    }  // freed here, still registered until its destructor ran
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(center->observerCount(), observers);
    center->postNotificationName("notification_stop_backward_animation", nullptr);  // no use after free
}

TEST_F(BallTest, SameColourClearMarksAndHiddenParticlesStayIdle) {
    Ball* b = runningBall(6);
    EffectiveParticle* p1 = b->sameColorClearParticle();
    EffectiveParticle* p2 = b->sameColorClearParticle2();
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->zOrder(), -1);
    EXPECT_FALSE(p1->isVisible());
    EXPECT_FALSE(p2->isVisible());
    p1->update(0.5f);
    EXPECT_EQ(p1->particleCount(), 0u);  // hidden: no work
    b->sameColorClearSelectedEffect(true);
    b->sameColorClearSelectedEffect(true);
    EXPECT_TRUE(p1->isVisible());
    EXPECT_TRUE(p2->isVisible());
    p1->update(0.25f);
    EXPECT_GT(p1->particleCount(), 0u);
    b->sameColorClearSelectedEffect(false);
    EXPECT_FALSE(p1->isVisible());
    EXPECT_FALSE(p2->isVisible());
    // Hiding stops the simulation but does not clear it: a long step of 5 s must neither emit nor
    // expire particles, so the count stays as it was.
    const unsigned frozen = p1->particleCount();
    p1->update(5.0f);
    EXPECT_EQ(p1->particleCount(), frozen);
    // Only the first mark's visibility decides: a shown second one alone is left as it is.
    p2->setVisible(true);
    b->sameColorClearSelectedEffect(false);
    EXPECT_TRUE(p2->isVisible());
}

TEST_F(BallTest, HighlightsShadesAndTouches) {
    Ball* b = Ball::ballWithColor(1);
    ASSERT_NE(b->light(), nullptr);
    EXPECT_FALSE(b->light()->isVisible());
    EXPECT_TRUE(additive(b->light()));
    b->highLight();
    EXPECT_TRUE(b->light()->isVisible());
    b->unhighLight();
    EXPECT_FALSE(b->light()->isVisible());

    b->freshHelpShadow(true);
    b->freshHelpShadow(true);
    EXPECT_EQ(childrenTagged(b, Ball::kTagHelpShadow), 1);
    EXPECT_EQ(static_cast<CCSprite*>(b->getChildByTag(Ball::kTagHelpShadow))->opacity(), 120);
    b->freshHelpShadow(false);
    EXPECT_EQ(childrenTagged(b, Ball::kTagHelpShadow), 0);

    b->setPosition(ccp(100, 100));  // 26 × 26 around it
    // The box reaches 13 to each side, from 87 to 113, with 87 itself inside. The point (112.9,
    // 112.9) lies about 18 from the center, so a circular test would wrongly refuse it.
    const struct {
        CGPoint p;
        bool inside;
    } touches[] = {{ccp(100, 100), true}, {ccp(87, 87), true}, {ccp(112.9f, 112.9f), true},
                   {ccp(86.9f, 100), false}, {ccp(100, 113.1f), false}};
    for (const auto& t : touches) EXPECT_EQ(b->touchMe(t.p), t.inside) << t.p.x << "," << t.p.y;

    b->setRotation(10);
    b->setRotationForEatBallWithPoint1(ccp(0, 0), ccp(10, 0));  // not an eater: nothing
    EXPECT_EQ(b->rotation(), 10);
    b->addInBallMagicEffect(53);
    // The angle follows the direction from the second point to the first, clockwise as node
    // rotation is: from (0, 0) to (0, 10) points up, which is -90.
    const struct {
        CGPoint a, b;
        float degrees;
    } eats[] = {{ccp(0, 0), ccp(10, 0), 180}, {ccp(10, 0), ccp(0, 0), 0}, {ccp(0, 10), ccp(0, 0), -90},
                {ccp(0, 0), ccp(0, 10), 90}};
    for (const auto& e : eats) {
        b->setRotationForEatBallWithPoint1(e.a, e.b);
        EXPECT_NEAR(b->rotation(), e.degrees, 1e-3);
    }
    // Equal points give no direction, so the 90 degrees from the last row must remain.
    b->setRotationForEatBallWithPoint1(ccp(3, 3), ccp(3, 3));
    EXPECT_NEAR(b->rotation(), 90, 1e-3);

    // Flashes that remove themselves.
    Ball* r = runningBall(2);
    r->doFastAnimation(0.2f);
    r->doObelVoiceBackHighlight();
    // The ball also has lasting children such as its light, so the flashes are counted against
    // this total.
    const unsigned withFlashes = r->children()->count();
    tick(47);  // 0.78 s: both still there
    EXPECT_EQ(r->children()->count(), withFlashes);
    tick(6);  // 0.88 s: the delayed one (0.2 + 0.1 + 0.5 s) is gone
    EXPECT_EQ(r->children()->count(), withFlashes - 1);
    tick(6);  // 0.98 s: the other (0.2 + 0.7 s) too
    EXPECT_EQ(r->children()->count(), withFlashes - 2);
}

TEST_F(BallTest, ShadowsLieAwayFromTheTopLeftCorner) {
    BallShadow* s = BallShadow::ballShadow();
    ASSERT_NE(s, nullptr);
    s->updatePosition(ccp(100, 100));
    // The shadow moves about 5 points along the line from the corner (0, 480). Here that line is
    // (100, -380), about 393 long, giving roughly +1.3 and -4.8.
    EXPECT_NEAR(s->position().x, 101.3f, 0.05f);
    EXPECT_NEAR(s->position().y, 95.2f, 0.05f);
    // At the corner the distance is zero and there is no direction to move in, so the position is
    // taken unchanged.
    s->updatePosition(ccp(0, 480));  // the corner itself
    EXPECT_EQ(s->position(), ccp(0, 480));
    EXPECT_NE(BallShadow::gunShadow(), nullptr);
    BallFog* fog = BallFog::ballFog();
    ASSERT_NE(fog, nullptr);
    fog->updatePosition(ccp(5, 6));
    EXPECT_EQ(fog->position(), ccp(5, 6));
}

TEST_F(BallTest, TheGalleryPicture) {
    // The drawing may use random numbers; fixing the source for this scope makes the picture
    // repeatable enough to compare.
    ccScopedRandomSource fixed(7);
    const CGSize size = BallGallery::gallerySize();
    gl->bindDefaultFramebuffer();
    BallGallery::draw(0.55f);
    const platform::Image img{static_cast<int>(size.width), static_cast<int>(size.height), gl->readPixels()};
    // Written before the checks, so the picture is there to look at when one of them fails.
    obeltest::writeShot(img, "ballgallery.png");
    // Row 1, column "roll 0": a red ball in the middle of its cell (top-left cell; image rows run top-down).
    const uint8_t* red = img.pixel(16, 16 + 5);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 100);
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/ballgallery.png", 3, &message))
        << message;
}

// Needs no art or GL context, so it runs without the fixture. Numbers 1 to 8 have their own
// colour, 8 being black; the values tried just outside that range, and -1, fall back to white.
TEST(BallColor, DisplayColoursByNumber) {
    struct Case {
        int32_t color;
        ccColor3B rgb;
    };
    const Case cases[] = {{1, {230, 43, 87}},  {2, {255, 211, 16}}, {3, {72, 200, 82}},   {4, {4, 144, 233}},
                          {5, {148, 63, 217}}, {6, {252, 106, 67}}, {7, {177, 114, 52}},  {8, {0, 0, 0}},
                          {0, {255, 255, 255}}, {9, {255, 255, 255}}, {-1, {255, 255, 255}}};
    for (const Case& c : cases) EXPECT_EQ(ballColor3B(c.color), c.rgb) << c.color;
}
