/*
 * Checks how a list of frames with delay units becomes a timed action that changes a sprite's
 * texture rectangle, and how the animation cache builds such lists from dictionaries. Four
 * 16-pixel frames are cut side by side from one texture, so the rectangle's x alone tells which
 * frame is shown. No scheduler runs: tests call startWithTarget first, then either update with a
 * fraction of the whole action or step with seconds. Frames that carry user info also post a
 * notification when displayed, which the fixture records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SpriteTestSupport.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCAnimationCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNotificationCenter.h"

using namespace spritetest;

namespace {

// Sprites in these tests mostly start on frame 3, which threeFrames never uses, so seeing 0, 1 or
// 2 proves that the action changed the picture.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        // A fatal failure here also keeps the test body from running, which would otherwise work
        // with a null texture and no frames.
        ASSERT_TRUE(gl);
        tex = makeTexture(64, 64);
        for (int i = 0; i < 4; ++i)
            frames.push_back(CCSpriteFrame::frameWithTexture(tex, CGRectMake(static_cast<float>(i) * 16, 0, 16, 16)));
    }
    void TearDown() override {
        // The observer's callback captures this fixture, while the notification centre is shared
        // and lives on. A later post would write into a destroyed object if the observer stayed
        // registered.
        if (observer) NSNotificationCenter::defaultCenter()->removeObserver(observer);
    }
    // Three frames of 1, 2 and 1 units at 0.1 s; the middle and last carry user info.
    CCAnimation* threeFrames() {
        // Totals 4 units, so one pass lasts 0.4 s and the frames begin at 0, 1/4 and 3/4 of it.
        // The tests below rely on these numbers.
        std::vector<CCAnimationFrame*> list;
        const float units[3] = {1, 2, 1};
        for (int i = 0; i < 3; ++i) {
            auto* f = obelCreate<CCAnimationFrame>([&](CCAnimationFrame* a) {
                NSDictionary* info =
                    i == 0 ? nullptr : NSDictionary::dictionaryWithEntries({{"frame", integer(i)}});
                return a->initWithSpriteFrame(frames[static_cast<size_t>(i)], units[i], info);
            });
            list.push_back(f);
        }
        return CCAnimation::animationWithAnimationFrames(list, 0.1f, 1);
    }
    // The index of the frame a sprite shows (by its texture rectangle).
    int shown(CCSprite* s) { return static_cast<int>(s->textureRect().origin.x / 16); }
    // The null object accepts posts from any sender, and the sender is recorded so that a test can
    // check it. Call this before the action is updated, as earlier posts are not seen.
    void listen() {
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            CCAnimationFrameDisplayedNotification, nullptr, [this](NSNotification* n) {
                // A post without user information is recorded as −1 (there should be none).
                auto* info = n->userInfo();
                auto* frame = info ? dynamic_cast<NSNumber*>(info->objectForKey("frame")) : nullptr;
                posted.push_back(frame ? frame->intValue() : -1);
                objects.push_back(n->object());
            });
    }

    std::unique_ptr<platform::GLContext> gl;
    CCTexture2D* tex = nullptr;
    std::vector<CCSpriteFrame*> frames;
    NSObject* observer = nullptr;
    std::vector<int> posted;
    // Runs parallel to posted: entry i of both comes from the same notification.
    std::vector<NSObject*> objects;
};

}  // namespace

TEST_F(AnimationTest, DurationsAndTotals) {
    std::vector<CCSpriteFrame*> eight(8, frames[0]);
    CCAnimation* a = CCAnimation::animationWithSpriteFrames(eight, 0.07f);
    EXPECT_FLOAT_EQ(a->totalDelayUnits(), 8);
    // Each plain sprite frame counts as one unit, so 8 × 0.07 s gives 0.56 s.
    EXPECT_FLOAT_EQ(a->duration(), 0.56f);
    EXPECT_EQ(a->loops(), 1u);
    EXPECT_FALSE(a->restoreOriginalFrame());

    std::vector<CCAnimationFrame*> list;
    for (float u : {1.f, 2.f, 0.5f})
        list.push_back(obelCreate<CCAnimationFrame>(
            [&](CCAnimationFrame* f) { return f->initWithSpriteFrame(frames[0], u, nullptr); }));
    CCAnimation* b = CCAnimation::animationWithAnimationFrames(list, 0.1f, 3);
    EXPECT_FLOAT_EQ(b->totalDelayUnits(), 3.5f);
    // 3.5 units × 0.1 s. The three loops are left out here; only the action made from an animation
    // multiplies its duration by them.
    EXPECT_FLOAT_EQ(b->duration(), 0.35f);
    // copy() hands over a reference the caller owns, and adopt takes it without adding another.
    // The copy is shallow: changing a frame through one animation shows in the other.
    Ref<CCAnimation> copy = Ref<CCAnimation>::adopt(b->copy());
    EXPECT_EQ(copy->frames()->objectAtIndex(0), b->frames()->objectAtIndex(0));  // frames are shared
    EXPECT_EQ(copy->loops(), 3u);
    // A frame copy copies its sprite frame.
    Ref<CCAnimationFrame> fc = Ref<CCAnimationFrame>::adopt(list[0]->copy());
    EXPECT_NE(fc->spriteFrame(), list[0]->spriteFrame());
    EXPECT_FLOAT_EQ(fc->delayUnits(), 1.f);
}

// Split times are each frame's start as a fraction of one pass: 0/4, 1/4 and 3/4 for units 1, 2
// and 1. An update shows every frame whose split time has been reached, so a late update skips no
// notification.
TEST_F(AnimationTest, SplitTimesAndFirstFrame) {
    CCSprite* s = CCSprite::spriteWithSpriteFrame(frames[3]);
    CCAnimate* a = CCAnimate::actionWithAnimation(threeFrames());
    EXPECT_FLOAT_EQ(a->duration(), 0.4f);
    ASSERT_EQ(a->splitTimes().size(), 3u);
    EXPECT_FLOAT_EQ(a->splitTimes()[0], 0.f);
    EXPECT_FLOAT_EQ(a->splitTimes()[1], 0.25f);
    EXPECT_FLOAT_EQ(a->splitTimes()[2], 0.75f);
    listen();
    a->startWithTarget(s);
    a->update(0.f);
    EXPECT_EQ(shown(s), 0);
    EXPECT_TRUE(posted.empty());  // frame 0 has no user info
    // A jump shows frames 1 and 2 in order, one notification each, with the sprite as object.
    a->update(0.8f);
    EXPECT_EQ(shown(s), 2);
    EXPECT_EQ(posted, (std::vector<int>{1, 2}));
    EXPECT_EQ(objects, (std::vector<NSObject*>{s, s}));
}

TEST_F(AnimationTest, LoopsRestartFrames) {
    CCAnimation* anim = threeFrames();
    anim->setLoops(2);
    CCSprite* s = CCSprite::spriteWithSpriteFrame(frames[3]);
    CCAnimate* a = CCAnimate::actionWithAnimation(anim);
    // Two passes of 0.4 s.
    EXPECT_FLOAT_EQ(a->duration(), 0.8f);
    a->startWithTarget(s);
    // Progress is scaled by the loops: 0.45 × 2 = 0.9 of the first pass, beyond the last split at
    // 0.75.
    a->update(0.45f);
    EXPECT_EQ(shown(s), 2);
    // 0.5 × 2 = 1.0, exactly one pass done: the count goes up and the frames start over, so frame
    // 0 is already shown and frame 1 is next.
    a->update(0.5f);
    EXPECT_EQ(a->executedLoops(), 1u);
    EXPECT_EQ(shown(s), 0);
    EXPECT_EQ(a->nextFrame(), 1);
    // 1.0 × 2 = 2.0 is a pass boundary too, but at the very end the last frame has to stay and not
    // wrap round to frame 0.
    a->update(1.f);
    EXPECT_EQ(shown(s), 2);
}

TEST_F(AnimationTest, RestoreOriginalFrameWhenFinished) {
    for (bool restore : {true, false}) {
        CCAnimation* anim = threeFrames();
        anim->setRestoreOriginalFrame(restore);
        CCSprite* s = CCSprite::spriteWithSpriteFrame(frames[3]);
        CCAnimate* a = CCAnimate::actionWithAnimation(anim);
        a->startWithTarget(s);
        // Ten steps cover 1 s, more than twice the 0.4 s needed, and the limit keeps an action
        // that never finishes from hanging the test.
        for (int i = 0; i < 10 && !a->isDone(); ++i) a->step(0.1f);
        ASSERT_TRUE(a->isDone());
        EXPECT_EQ(shown(s), 2);
        // Finishing alone restores nothing: the last frame stays until stop, which puts back the
        // frame the sprite had at startWithTarget.
        a->stop();
        EXPECT_EQ(shown(s), restore ? 3 : 2) << restore;
    }
}

TEST_F(AnimationTest, ReverseAndOlderConstructors) {
    CCSprite* s = CCSprite::spriteWithSpriteFrame(frames[3]);
    CCAnimate* a = CCAnimate::actionWithAnimation(threeFrames());
    auto* r = dynamic_cast<CCAnimate*>(a->reverse());
    ASSERT_NE(r, nullptr);
    std::vector<int> order;
    r->startWithTarget(s);
    // One time inside each frame. Reversing 1, 2, 1 units gives 1, 2, 1 again, so the splits
    // remain 0.25 and 0.75 and only the order of the pictures changes.
    for (float t : {0.f, 0.3f, 0.8f}) {
        r->update(t);
        order.push_back(shown(s));
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    EXPECT_FLOAT_EQ(r->splitTimes()[1], 0.25f);
    EXPECT_FLOAT_EQ(r->splitTimes()[2], 0.75f);

    std::vector<CCSpriteFrame*> four(frames.begin(), frames.end());
    CCAnimation* mine = CCAnimation::animationWithSpriteFrames(four, 0.5f);
    // The requested second is shared among the four frames, 0.25 s each. The action does this on
    // its own copy, so the animation passed in keeps its 0.5 s and its restore flag and can be
    // used elsewhere.
    CCAnimate* legacy = CCAnimate::actionWithDuration(1.f, mine, true);
    EXPECT_FLOAT_EQ(legacy->animation()->delayPerUnit(), 0.25f);
    EXPECT_TRUE(legacy->animation()->restoreOriginalFrame());
    EXPECT_FLOAT_EQ(mine->delayPerUnit(), 0.5f);
    EXPECT_FALSE(mine->restoreOriginalFrame());
    EXPECT_NE(legacy->animation(), mine);
    Ref<CCAnimate> copy = Ref<CCAnimate>::adopt(legacy->copy());
    EXPECT_FLOAT_EQ(copy->duration(), 1.f);
    // An empty animation gives an action that finishes.
    CCAnimate* none = CCAnimate::actionWithDuration(1.f, CCAnimation::animation(), false);
    ASSERT_NE(none, nullptr);
    none->startWithTarget(s);
    none->step(0.f);
    // One second was asked for, yet 0.1 s is enough: without frames there are no units to spread
    // the duration over.
    none->step(0.1f);
    EXPECT_TRUE(none->isDone());
}

TEST_F(AnimationTest, CacheReadsVersionOneAndTwo) {
    CCSpriteFrameCache* fc = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Dictionaries name their frames, and the names are looked up while an animation is added, so
    // the frames must be registered first.
    fc->addSpriteFrame(frames[0], "f0");
    fc->addSpriteFrame(frames[1], "f1");
    // The cache is shared, and the count at the end of this test holds only if it starts out
    // empty.
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();

    // No "properties": version 1; unknown frame names are skipped; an animation with none is dropped.
    NSDictionary* v1 = NSDictionary::dictionaryWithEntries(
        {{"animations",
          NSDictionary::dictionaryWithEntries(
              {{"walk", NSDictionary::dictionaryWithEntries(
                            {{"frames", NSArray::arrayWithObjects({str("f0"), str("zz"), str("f1")})},
                             {"delay", num(0.2)}})},
               {"ghost", NSDictionary::dictionaryWithEntries(
                             {{"frames", NSArray::arrayWithObjects({str("zz")})}, {"delay", num(0.2)}})}})}});
    cache->addAnimationsWithDictionary(v1);
    CCAnimation* walk = cache->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frames()->count(), 2u);
    EXPECT_FLOAT_EQ(walk->delayPerUnit(), 0.2f);
    EXPECT_EQ(cache->animationByName("ghost"), nullptr);

    auto frameDict = [](const char* name, double units, bool note) {
        if (note)
            return NSDictionary::dictionaryWithEntries(
                {{"spriteframe", str(name)}, {"delayUnits", num(units)},
                 {"notification", NSDictionary::dictionaryWithEntries({{"step", integer(1)}})}});
        return NSDictionary::dictionaryWithEntries({{"spriteframe", str(name)}, {"delayUnits", num(units)}});
    };
    // Format 2 gives each frame its own dictionary with units and an optional notification. "run"
    // names no loops and gets 1; its units add up to 2 + 1 = 3. Unlike version 1, an animation
    // whose frames are all unknown is still added.
    NSDictionary* v2 = NSDictionary::dictionaryWithEntries(
        {{"properties", NSDictionary::dictionaryWithEntries({{"format", integer(2)}})},
         {"animations",
          NSDictionary::dictionaryWithEntries(
              {{"run", NSDictionary::dictionaryWithEntries(
                           {{"frames", NSArray::arrayWithObjects({frameDict("f0", 2, false), frameDict("f1", 1, true)})},
                            {"delayPerUnit", num(0.1)},
                            {"restoreOriginalFrame", boolean(true)}})},
               {"once", NSDictionary::dictionaryWithEntries(
                            {{"frames", NSArray::arrayWithObjects({frameDict("zz", 1, false)})},
                             {"loops", integer(0)}})}})}});
    cache->addAnimationsWithDictionary(v2);
    CCAnimation* run = cache->animationByName("run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->loops(), 1u);
    EXPECT_TRUE(run->restoreOriginalFrame());
    EXPECT_FLOAT_EQ(run->totalDelayUnits(), 3.f);
    auto* second = static_cast<CCAnimationFrame*>(run->frames()->objectAtIndex(1));
    ASSERT_NE(second->userInfo(), nullptr);
    CCAnimation* once = cache->animationByName("once");  // kept although empty
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->loops(), 0u);
    EXPECT_EQ(once->frames()->count(), 0u);

    // Animations keep their frames alive through the unused-frame purge.
    AutoreleasePool::current()->drain();
    frames.clear();
    fc->removeUnusedSpriteFrames();
    EXPECT_NE(fc->spriteFrameByName("f0"), nullptr);

    // A sprite can show a frame of a cached animation.
    CCSprite* s = CCSprite::spriteWithTexture(tex);
    // Index 1 of "run" is "f1", cut at x = 16, which shown reads as 1.
    s->setDisplayFrameWithAnimationName("run", 1);
    EXPECT_EQ(shown(s), 1);
    s->setDisplayFrameWithAnimationName("run", 9);  // out of range: nothing changes
    EXPECT_EQ(shown(s), 1);

    // A file that cannot be read adds nothing.
    cache->addAnimationsWithFile("/no/such/animations.plist");
    // These are "walk", "run" and "once"; "ghost" was dropped and the unreadable file added
    // nothing.
    EXPECT_EQ(cache->animationCount(), 3u);
}
