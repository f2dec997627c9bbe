// Balloons: a new balloon's start, end and rise; its saved dictionary and what comes back; bad dictionaries.
#include <cmath>

#include "BoardTestSupport.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "play/Balloon.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

using boardtest::BoardTest;
using boardtest::drawFor;

namespace {
// Checks how a Balloon is made from random draws, how it waits and rises, and how it passes
// through a saved dictionary. A test scripts the random source first, since Balloon::balloon()
// takes its draws on creation, then adds the balloon to the scene and advances time by frames. The
// recorder collects the balloons reported as removed. The restore tests feed saveDic() output back
// through balloonWithSaveDic(), either unchanged or with one entry spoiled.
class Recorder : public BalloonRemoveDelegate {
public:
    void didBalloonRemove(Balloon* b) override { removed.push_back(b); }
    std::vector<Balloon*> removed;
};
}  // namespace

class BalloonTest : public BoardTest {};

TEST_F(BalloonTest, ANewBalloonStartsBelowTheEdgeAndRisesToTheTopInItsTime) {
    // colour 3, opacity 204 (0.3 is not above 0.3), x = 100, end x + 2.5, delay 5 s, rise 32.5 s.
    script({3, drawFor(0.3), drawFor(100.0 / 320), drawFor(0.5), drawFor(0.25), drawFor(0.5)});
    // The draws are used in the order listed above. A delay draw of 0.25 over a 20 s range gives 5
    // s, and a rise draw of 0.5 over the 5 s above 30 gives 32.5 s.
    Balloon* b = Balloon::balloon();
    ASSERT_NE(b, nullptr);
    const float h = b->contentSize().height;
    ASSERT_GT(h, 0.0f);
    EXPECT_EQ(b->balloonColor(), 3);
    EXPECT_EQ(b->savedOpacity(), 204.0f);
    EXPECT_EQ(b->opacity(), 204);
    EXPECT_EQ(b->position(), ccp(100, -h));
    // The sum is written out and not shortened to 480, because this is an exact float comparison
    // and rounding can depend on the order of the additions.
    EXPECT_EQ(b->moveEndPosition(), ccp(102.5f, -h + 480 + h));
    EXPECT_EQ(b->delayTimer(), 5.0f);
    EXPECT_EQ(b->moveTimer(), 32.5f);
    // The whole way in the rise time.
    const float way = ccPointDistance(b->position(), b->moveEndPosition());
    EXPECT_NEAR(ccVectorLength(b->speed()) * 32.5f, way, 0.01f);
    // The sideways drift of 2.5 hardly lengthens the path: it adds about 2.5 * 2.5 / (2 * 480) =
    // 0.0065, which is inside the tolerance.
    EXPECT_NEAR(way, 480 + h, 0.01f);

    Recorder rec;
    b->setDelegate(&rec);
    scene()->addChild(b, 20);
    // Stops one frame short of the 5 s delay, so the balloon must not have moved yet.
    advance(5.0 - kFrame);
    EXPECT_EQ(b->position(), ccp(100, -h));  // still waiting
    advance(16.25);
    EXPECT_NEAR(b->position().y, -h + (480 + h) / 2, 1.0f);  // half-way after half its rise
    EXPECT_TRUE(rec.removed.empty());
    // The second half of the 32.5 s rise, with 0.05 s more so that rounding to whole frames cannot
    // leave the balloon just short of its end.
    advance(16.25 + 0.05);
    ASSERT_EQ(rec.removed.size(), 1u);
    // Only the address is compared, since the balloon has left the scene by now and may already
    // have been released.
    EXPECT_EQ(rec.removed[0], b);
    // A scene without children may have no array at all, so null counts as empty here.
    EXPECT_EQ(scene()->children() ? scene()->children()->count() : 0u, 0u);
}

TEST_F(BalloonTest, OpacityIs255AboveThreeTenths) {
    // The script holds just two values. The remaining draws get 0, which does not matter for the
    // opacity.
    script({0, drawFor(0.31)});
    EXPECT_EQ(Balloon::balloon()->savedOpacity(), 255.0f);
    // drawFor() truncates, so the draw lands just below 0.3: 644245094 / 2^31 is about
    // 0.2999999998. The balloon therefore gets the lower opacity.
    script({6, drawFor(0.3)});
    Balloon* b = Balloon::balloon();
    EXPECT_EQ(b->savedOpacity(), 204.0f);
    EXPECT_EQ(b->balloonColor(), 6);
}

TEST_F(BalloonTest, FifteenBalloonsComeUpOverAboutTwentySeconds) {
    // A fixed seed makes the fifteen balloons the same on every run, so the spread check below
    // cannot fail by chance.
    ccScopedRandomSource seeded(7);
    // Both start outside the delay range of 0 to 20, so the first balloon sets both of them.
    float first = 100, last = -1;
    for (int i = 0; i < 15; ++i) {
        Balloon* b = Balloon::balloon();
        ASSERT_NE(b, nullptr);
        EXPECT_GE(b->delayTimer(), 0.0f);
        EXPECT_LT(b->delayTimer(), 20.0f);
        EXPECT_GE(b->moveTimer(), 30.0f);
        EXPECT_LT(b->moveTimer(), 35.0f);
        first = std::min(first, b->delayTimer());
        last = std::max(last, b->delayTimer());
    }
    EXPECT_GT(last - first, 10.0f);  // spread, not a bunch
}

TEST_F(BalloonTest, ABalloonSavedWhileWaitingWaitsOutItsDelayAfterARestore) {
    script({2, drawFor(0.1), drawFor(0.5), 0, drawFor(0.5), 0});  // delay 10 s
    Balloon* b = Balloon::balloon();
    scene()->addChild(b);
    advance(4.0);
    NSMutableDictionary* saved = b->saveDic();
    // The position is stored as text. During the delay it is still the starting point.
    EXPECT_EQ(dynamic_cast<NSString*>(saved->objectForKey("key_position"))->str(),
              NSStringFromCGPoint(b->position()));
    b->removeFromParentAndCleanup(true);

    Balloon* again = Balloon::balloonWithSaveDic(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->savedOpacity(), 204.0f);
    EXPECT_EQ(again->opacity(), 204);
    EXPECT_EQ(again->balloonColor(), 2);
    // The elapsed time must survive the restore. If it started again from 0, the balloon would
    // wait another 10 s and the last check of this test would fail.
    EXPECT_EQ(again->timer(), b->timer());
    EXPECT_EQ(again->delayTimer(), 10.0f);
    EXPECT_EQ(again->speed(), b->speed());
    EXPECT_EQ(again->moveEndPosition(), b->moveEndPosition());
    const CGPoint start = again->position();
    EXPECT_EQ(start, b->position());
    scene()->addChild(again);
    // 4 s of the 10 s delay have passed, so 6 s remain. Two frames are held back to stay clear of
    // the moment when the rise begins.
    advance(6.0 - 2 * kFrame);
    EXPECT_EQ(again->position(), start);
    advance(0.25);
    EXPECT_GT(again->position().y, start.y);
}

TEST_F(BalloonTest, BadDictionariesMakeNoBalloon) {
    script({1, 0, 0, 0, 0, 0});
    NSMutableDictionary* good = Balloon::balloon()->saveDic();
    // The unchanged dictionary has to work first. Otherwise the refusals below could come from a
    // fault shared by every case.
    ASSERT_NE(Balloon::balloonWithSaveDic(good), nullptr);
    struct Case {
        const char* what;
        const char* key;
        NSObject* value;  // nil: the key is left out
    };
    // Each row spoils one entry: missing, of the wrong type, unreadable, not finite, or far too
    // large. Colour 7 is the first value past the range, as 6 is accepted above.
    const Case cases[] = {
        {"no colour", "key_color", nullptr},
        {"colour 7", "key_color", NSNumber::numberWithInt(7)},
        {"colour -1", "key_color", NSNumber::numberWithInt(-1)},
        {"colour as text", "key_color", NSString::stringWithString("3")},
        {"no opacity", "key_opacity", nullptr},
        {"no position", "key_position", nullptr},
        {"position not a point", "key_position", NSString::stringWithString("{1, two}")},
        {"position with trailing text", "key_position", NSString::stringWithString("{1, 2}x")},
        {"position as a number", "key_position", NSNumber::numberWithInt(4)},
        {"infinite end", "key_moveEndPosition", NSString::stringWithString("{1, inf}")},
        {"far end", "key_moveEndPosition", NSString::stringWithString("{1, 1e9}")},
        {"speed nan", "key_Speed", NSString::stringWithString("{nan, 0}")},
        {"no timer", "key_timer", nullptr},
        {"nan delay", "key_delayTimer", NSNumber::numberWithDouble(std::nan(""))},
        {"huge rise", "key_moveTimer", NSNumber::numberWithDouble(1e30)},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so the damage done by one row cannot cause the refusal
        // in the next.
        NSMutableDictionary* d = NSMutableDictionary::dictionaryWithDictionary(good);
        if (c.value) d->setObject(c.value, c.key);
        else d->removeObjectForKey(c.key);
        EXPECT_EQ(Balloon::balloonWithSaveDic(d), nullptr) << c.what;
    }
    EXPECT_EQ(Balloon::balloonWithSaveDic(nullptr), nullptr);

    // An opacity out of range is clamped, not refused.
    NSMutableDictionary* bright = NSMutableDictionary::dictionaryWithDictionary(good);
    bright->setObject(NSNumber::numberWithDouble(1000), "key_opacity");
    Balloon* b = Balloon::balloonWithSaveDic(bright);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->savedOpacity(), 255.0f);
    EXPECT_EQ(b->opacity(), 255);
}
