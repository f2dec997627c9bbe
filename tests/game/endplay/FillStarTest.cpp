// The win screen's star bar on the content bundle's level 0-0 (star scores 1000, 2000 and 3000): the count
// in single precision and its end one tick before the notice, the strawberries that pop (at their pitches)
// or shrink, a tick that passes two thresholds at once, and the filling sound's counter shared by every bar.
#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "effects/CCProgressTimer.h"
#include "flow/FillStarLayer.h"
#include "labels/CCLabelBMFont.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNotificationCenter.h"

namespace fillstartest {

// Counts the bar's notices.
class OverCounter : public NSObject {
public:
    // The observer is registered with a null sender, so one counter hears the notice of whichever
    // bar posts it. Counts therefore add up when a test runs several bars.
    static OverCounter* listening() {
        auto* c = obelCreate<OverCounter>();
        NSNotificationCenter::defaultCenter()->addObserver(c, notification_selector(OverCounter::heard),
                                                           FillStarLayer::kFillStarOverNotification, nullptr);
        return c;
    }
    // Unregisters when the last reference goes, so the center is not left with an observer that no
    // longer exists.
    ~OverCounter() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
    void heard(NSObject*) { ++count; }
    int count = 0;
};

class FillStar : public scenetest::SceneFixture {
protected:
    // The sheets come before any bar because shows() finds frames by name in the shared cache. The
    // sound counter is static and would otherwise carry ticks over from an earlier test, shifting
    // the tick on which the filling sound plays.
    void SetUp() override {
        SceneFixture::SetUp();
        GameScene::loadPlaySheets();
        FillStarLayer::resetSoundTicks();
        over = OverCounter::listening();
    }
    void TearDown() override {
        // Released while the fixture still stands, since the counter's destructor calls the
        // notification center.
        over = nullptr;
        SceneFixture::TearDown();
    }
    // The scheduler arms a new tick in the next frame and calls it from the frame after.
    void startAndArm(FillStarLayer* b) {
        // After this call the bar is running but has had no tick, so the next frame() is its first
        // 1/64 s.
        b->startFill();
        frame();
    }
    FillStarLayer* bar(int target, bool animated = true) {
        FillStarLayer* b = FillStarLayer::layerWithPack(0, 0, target, animated);
        running()->addChild(b);
        return b;
    }
    // The pitches of the strawberry pops, in order.
    std::vector<float> popPitches() const {
        // Keeps only pitched plays of the pop sound from the log of all requests. Each strawberry
        // has its own pitch (1.1, 1.2, 1.3), so comparing the whole list checks which ones popped,
        // how often and in what order.
        std::vector<float> out;
        for (const auto& r : sounds->requests())
            if (r.kind == RecordingSoundSink::Kind::EffectPitch && r.name == FillStarLayer::kShowSound) out.push_back(r.pitch);
        return out;
    }
    // False also covers a node that is no sprite and a frame name missing from the cache. A check
    // for false therefore means little unless the same frame is found true on another node nearby.
    static bool shows(CCNode* node, const char* frame) {
        auto* s = dynamic_cast<CCSprite*>(node);
        CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
        return s && f && s->isFrameDisplayed(f);
    }
    Ref<OverCounter> over;
};

TEST_F(FillStar, TheThresholdsAndTheStarsOfTheTargetComeFromTheLevel) {
    struct Case {
        int target, stars;
    };
    // The targets sit just below and exactly on each threshold: 1999 gives one star, 2000 gives
    // two. 9000 shows that the count stays at three.
    for (const Case c : {Case{0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {2999, 2}, {3000, 3}, {9000, 3}}) {
        FillStarLayer* b = bar(c.target);
        EXPECT_EQ(b->starCount(), c.stars) << c.target;
        EXPECT_EQ(b->oneStarScore(), 1000);
        EXPECT_EQ(b->threeStarScore(), 3000);
        // The marks stand at shares of the three-star score, 1000/3000 and 2000/3000, whatever the
        // target is.
        EXPECT_FLOAT_EQ(b->oneStarPercent(), 1.0f / 3);
        EXPECT_FLOAT_EQ(b->twoStarPercent(), 2.0f / 3);
        // The animated bar hides its label and waits for startFill; the quick one fills at once.
        EXPECT_FALSE(b->labelScore()->isVisible());
        EXPECT_FLOAT_EQ(b->totalTime(), 3.0f);
        b->removeFromParentAndCleanup(true);
    }
    FillStarLayer* quick = bar(1500, false);
    EXPECT_FLOAT_EQ(quick->totalTime(), 0.3f);
    EXPECT_TRUE(quick->labelScore()->isVisible());
    // Two frames are the least that can show progress: one arms the tick and the next runs it,
    // giving about 78 points (1/64 s of 0.3 s of 1500).
    advance(2 * kFrame);
    EXPECT_GT(quick->currentScore(), 0) << "a bar made without animation fills by itself";
}

TEST_F(FillStar, TheCountIsTheWholePartOfTheTimeShareOfTheTargetAndStopsAtIt) {
    FillStarLayer* b = bar(12345);
    startAndArm(b);
    EXPECT_EQ(b->currentScore(), 0);
    frame();
    // 1/64 s of 3 s of 12345 is 64.29...: 64, with a thousands separator once it has four digits.
    EXPECT_EQ(b->currentScore(), 64);
    EXPECT_EQ(b->labelScore()->string(), "64");
    advance(1.5);
    // 1.5 s is 96 frames, and with the one before them 97 ticks have run: 97/64 s of 3 s of 12345
    // is 6236.8, cut to 6236. The expression stays in floats and divides before it multiplies, to
    // follow the bar's single-precision count.
    EXPECT_EQ(b->currentScore(), static_cast<int>(97.0f / 64 / 3.0f * 12345));
    EXPECT_EQ(b->labelScore()->string(), "6,236");
    EXPECT_FALSE(b->isOver());
    advance(1.5);
    EXPECT_EQ(b->currentScore(), 12345);
    EXPECT_EQ(b->labelScore()->string(), "12,345");
    EXPECT_TRUE(b->isOver());
    // Another second of frames would show a count that ran on or a notice that was posted again.
    advance(1);
    EXPECT_EQ(b->currentScore(), 12345) << "never past the target";
    EXPECT_EQ(over->count, 1) << "one notice a fill";
}

TEST_F(FillStar, ATargetOfNothingEndsOnTheFirstTickPostsOnTheSecondAndShrinksTheFirstStrawberry) {
    FillStarLayer* b = bar(0);
    EXPECT_EQ(b->starCount(), 0);
    startAndArm(b);
    EXPECT_FALSE(b->isOver());
    frame();
    EXPECT_TRUE(b->isOver());
    // The bar is already over here, but its notice waits for the following tick.
    EXPECT_EQ(over->count, 0);
    frame();
    EXPECT_EQ(over->count, 1);
    // Leaves the shrink time to run down to scale 0.
    advance(0.5);
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kHideSound), 1);
    EXPECT_FLOAT_EQ(b->getChildByTag(FillStarLayer::kTagStar1)->scale(), 0.0f);
    EXPECT_TRUE(popPitches().empty());
    EXPECT_EQ(over->count, 1);
}

TEST_F(FillStar, ATwoStarTargetPopsTheFirstTwoRisingAndShrinksTheThirdAtTheEnd) {
    FillStarLayer* b = bar(2500);
    startAndArm(b);
    advance(2.5);  // 2000 points at 2.4 s: both have popped, the third wobbles
    EXPECT_EQ(popPitches(), (std::vector<float>{1.1f, 1.2f}));
    CCNode* third = b->getChildByTag(FillStarLayer::kTagStar3);
    EXPECT_NE(third->getActionByTag(FillStarLayer::kShakeActionTag), nullptr);
    EXPECT_NE(third->getActionByTag(FillStarLayer::kScaleActionTag), nullptr);
    // This holds the small star's tag of the last stage passed, not the tag of the big strawberry.
    EXPECT_EQ(b->laststarTag(), FillStarLayer::kTagSmallStar2);
    EXPECT_TRUE(shows(b->getChildByTag(FillStarLayer::kTagOneStarMark), FillStarLayer::kPassedMarkImage));
    EXPECT_TRUE(shows(b->getChildByTag(FillStarLayer::kTagSmallStar2), FillStarLayer::kSmallStarPassedImage));
    EXPECT_FALSE(shows(b->getChildByTag(FillStarLayer::kTagSmallStar3), FillStarLayer::kSmallStarPassedImage));
    // The third strawberry is already out of reach for 2500 points, yet it shrinks only once the
    // fill has ended.
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kHideSound), 0);
    advance(1.5);
    EXPECT_EQ(over->count, 1);
    EXPECT_EQ(popPitches().size(), 2u);
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kHideSound), 1);
    EXPECT_FLOAT_EQ(third->scale(), 0.0f);
    EXPECT_FLOAT_EQ(b->getChildByTag(FillStarLayer::kTagStar1)->scale(), 1.0f);
    EXPECT_FLOAT_EQ(b->getChildByTag(FillStarLayer::kTagStar2)->scale(), 1.0f);
    // The bar's length is measured against the three-star score, so 2500 points stop it at 83.33
    // percent.
    EXPECT_NEAR(b->jindutiao()->percentage(), 100.0f * 2500 / 3000, 1e-3);
}

TEST_F(FillStar, AThreeStarTargetPopsAllThreeFillsTheBarAndShrinksNothing) {
    // 3000 just reaches the last threshold, while 4500 goes beyond it and must still leave the bar
    // at 100 percent.
    for (int target : {3000, 4500}) {
        sounds->clear();
        FillStarLayer* b = bar(target);
        startAndArm(b);
        advance(4.0);
        // The sound log is cleared for each bar but the notice counter is not, so the second bar
        // brings it to 2.
        EXPECT_EQ(over->count, target == 3000 ? 1 : 2);
        EXPECT_EQ(popPitches(), (std::vector<float>{1.1f, 1.2f, 1.3f})) << target;
        EXPECT_EQ(sounds->effectCount(FillStarLayer::kHideSound), 0) << target;
        EXPECT_FLOAT_EQ(b->jindutiao()->percentage(), 100.0f);
        for (int tag : {FillStarLayer::kTagStar1, FillStarLayer::kTagStar2, FillStarLayer::kTagStar3})
            EXPECT_FLOAT_EQ(b->getChildByTag(tag)->scale(), 1.0f) << target << " " << tag;
        b->removeFromParentAndCleanup(true);
    }
}

TEST_F(FillStar, ATickPassingTwoThresholdsPopsOnlyTheHigher) {
    FillStarLayer* b = bar(3000);
    startAndArm(b);
    // Calling the tick by hand passes a large time step at once: 1.5 s of 3 s is half of 3000.
    b->updateJinDuTiao(1.5f);  // 1500: the first threshold
    frame();                   // its pop starts with its sound (and the frame's tick adds 15 points)
    EXPECT_EQ(popPitches(), (std::vector<float>{1.1f}));
    // With the frame's 1/64 s in between, the time now exceeds 3 s and the count goes from 1515
    // straight to 3000.
    b->updateJinDuTiao(1.5f);  // 3000: the second and the third at once
    frame();
    // The missing 1.2 is the second strawberry's pop, which was skipped and not merely delayed
    // behind the third's.
    EXPECT_EQ(popPitches(), (std::vector<float>{1.1f, 1.3f}));
    EXPECT_EQ(b->laststarTag(), FillStarLayer::kTagSmallStar3);
    // The skipped stage keeps its look and its motion: the second strawberry still wobbles, unpopped.
    CCNode* second = b->getChildByTag(FillStarLayer::kTagStar2);
    EXPECT_LT(second->scale(), 0.45f) << "it only breathes (0.45 to 0.6) from nothing, never popped";
    EXPECT_NE(second->getActionByTag(FillStarLayer::kShakeActionTag), nullptr);
    EXPECT_FALSE(shows(b->getChildByTag(FillStarLayer::kTagTwoStarMark), FillStarLayer::kPassedMarkImage));
    EXPECT_FALSE(shows(b->getChildByTag(FillStarLayer::kTagSmallStar2), FillStarLayer::kSmallStarPassedImage));
    EXPECT_TRUE(shows(b->getChildByTag(FillStarLayer::kTagSmallStar3), FillStarLayer::kSmallStarPassedImage));
    EXPECT_TRUE(shows(b->getChildByTag(FillStarLayer::kTagOneStarMark), FillStarLayer::kPassedMarkImage));
}

TEST_F(FillStar, TwoBarsShareTheFillingSoundsCounter) {
    FillStarLayer* first = bar(100000);
    first->startFill();
    // No frame() runs in this test, so the shared counter moves only by these direct calls.
    for (int i = 0; i < 3; ++i) first->updateJinDuTiao(0.01f);
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kFillSound), 1) << "on the first tick";
    EXPECT_EQ(FillStarLayer::soundTicks(), 3);
    FillStarLayer* second = bar(100000);
    second->startFill();
    second->updateJinDuTiao(0.01f);
    second->updateJinDuTiao(0.01f);
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kFillSound), 1) << "the second bar's first ticks count on";
    second->updateJinDuTiao(0.01f);
    // The count stood at 3 after the first bar. Two silent ticks follow, then this one sounds and
    // leaves the count at 1, so the sound comes on every fifth tick of all bars together.
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kFillSound), 2) << "its third tick is the shared fifth";
    EXPECT_EQ(FillStarLayer::soundTicks(), 1);
    // From a count of 1, four more silent ticks would come before the next sound; after the reset
    // the very next tick plays it.
    FillStarLayer::resetSoundTicks();
    second->updateJinDuTiao(0.01f);
    EXPECT_EQ(sounds->effectCount(FillStarLayer::kFillSound), 3) << "a reset counter sounds at once";
}

}  // namespace fillstartest
