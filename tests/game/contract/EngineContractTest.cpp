// What the game relies on of the engine, one test per promise, run against the engine itself: touch order
// and claiming, layer registration, "-hd" names, pausing targets, clean-up on removal, object arrays and
// their keyed coding, point arrays, signed angles, texture point sizes, sprite-sheet frames and the
// director's reshape notice.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "TimedNode.h"
#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "director/UITouch.h"
#include "math/CGPointExtension.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCArray.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSSet.h"
#include "support/PropertyList.h"
#include "support/ccGlobals.h"

namespace {

using Log = std::vector<std::string>;

// Writes each touch call as "name:phase" into a log that several handlers share, so one comparison
// shows both who was called and in what order. It answers the beginning of a touch with a fixed
// claim; a handler that declines is still logged.
class Handler : public NSObject, public CCTouchOneByOneDelegate {
public:
    Handler(std::string name, Log* log, bool claims) : _name(std::move(name)), _log(log), _claims(claims) {}
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        _log->push_back(_name + ":began");
        return _claims;
    }
    void ccTouchMoved(UITouch*, UIEvent*) override { _log->push_back(_name + ":moved"); }
    void ccTouchEnded(UITouch*, UIEvent*) override { _log->push_back(_name + ":ended"); }
    void ccTouchCancelled(UITouch*, UIEvent*) override { _log->push_back(_name + ":cancelled"); }

private:
    std::string _name;
    // Borrowed, not owned: the log is a local of the test and has to outlive the last touch sent
    // to the handler.
    Log* _log;
    bool _claims;
};

// Makes an object and hands its first reference to the autorelease pool, so the caller owns
// nothing and must not release it. Whoever needs the object for longer has to retain it.
template <class T, class... Args>
T* made(Args&&... args) {
    T* t = new T(std::forward<Args>(args)...);
    t->autorelease();
    return t;
}

// Remembers the global content scale when it is made and puts it back when it goes out of scope.
// This also covers a failed ASSERT, which returns from the test early, so no later test runs with
// a changed scale.
struct ScaleGuard {
    float saved = ccContentScale;
    ~ScaleGuard() { ccContentScale = saved; }
};

}  // namespace

// ---- Touches -------------------------------------------------------------------------------------------

TEST(EngineContract, EqualPrioritiesAskTheLaterRegisteredHandlerFirst) {
    // A dispatcher of the test's own, so handlers registered elsewhere can't appear in the log.
    Ref<CCTouchDispatcher> d = Ref<CCTouchDispatcher>::adopt(new CCTouchDispatcher());
    ASSERT_TRUE(d->init());
    Log log;
    // Pop-up veil and its menu both at −128: the menu, registered later, is asked first.
    d->addTargetedDelegate(made<Handler>("veil", &log, true), -128, true);
    // Registered after the veil at the same priority, and set to decline, so the log shows both
    // that it is asked first and that the touch then goes on to the veil.
    d->addTargetedDelegate(made<Handler>("menu", &log, false), -128, false);
    d->addTargetedDelegate(made<Handler>("game", &log, true), 0, true);
    UITouch* t = UITouch::touchAt(ccp(5, 5), 0);
    d->touchesBegan(NSSet::setWithObject(t), nullptr);
    d->touchesMoved(NSSet::setWithObject(t), nullptr);
    d->touchesEnded(NSSet::setWithObject(t), nullptr);
    // The menu declined at its beginning: nothing more of it. The veil claimed and swallowed: the game,
    // of a higher priority value, never sees the touch.
    EXPECT_EQ(log, (Log{"menu:began", "veil:began", "veil:moved", "veil:ended"}));
}

TEST(EngineContract, AClaimingHandlerThatDoesNotSwallowLetsLaterHandlersSeeTheTouch) {
    Ref<CCTouchDispatcher> d = Ref<CCTouchDispatcher>::adopt(new CCTouchDispatcher());
    ASSERT_TRUE(d->init());
    Log log;
    NSObject* menu = made<Handler>("menu", &log, true);
    // Claims without swallowing: the layer at priority 0 is still asked, and with both claiming,
    // the cancel reaches both in the order of their priorities.
    d->addTargetedDelegate(menu, -128, false);
    d->addTargetedDelegate(made<Handler>("layer", &log, true), 0, true);
    UITouch* t = UITouch::touchAt(ccp(5, 5), 0);
    d->touchesBegan(NSSet::setWithObject(t), nullptr);
    d->touchesCancelled(NSSet::setWithObject(t), nullptr);
    EXPECT_EQ(log, (Log{"menu:began", "layer:began", "menu:cancelled", "layer:cancelled"}));
    log.clear();
    d->removeDelegate(menu);
    // A new touch with an id of its own, begun after the removal, so its log shows just the
    // handlers still registered.
    UITouch* u = UITouch::touchAt(ccp(6, 6), 1);
    d->touchesBegan(NSSet::setWithObject(u), nullptr);
    EXPECT_EQ(log, (Log{"layer:began"}));
}

namespace {
// Counts how often the engine asks it to register, and really does register, at -128 and
// swallowing, so that findHandler() can confirm what the counter says.
class CountingLayer : public CCLayer {
public:
    void registerWithTouchDispatcher() override {
        ++registrations;
        CCDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, -128, true);
    }
    int registrations = 0;
};
}  // namespace

TEST(EngineContract, ALayerRegistersForTouchesOnlyWhileRunningAndOnce) {
    // The layer registers with the director's shared dispatcher, so the test has to look for its
    // handler there and not in one of its own.
    CCTouchDispatcher* d = CCDirector::sharedDirector()->touchDispatcher();
    CountingLayer* layer = CCLayer::node<CountingLayer>();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isTouchEnabled());
    layer->setTouchEnabled(true);  // not running: only the flag
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->registrations, 0);
    EXPECT_EQ(d->findHandler(layer), nullptr);

    // Called by hand in place of running a scene: this is what makes the layer count as running,
    // and the flag set earlier now takes effect.
    layer->onEnter();  // registers when enabled
    EXPECT_EQ(layer->registrations, 1);
    EXPECT_NE(d->findHandler(layer), nullptr);
    layer->setTouchEnabled(true);  // unchanged: no second registration
    EXPECT_EQ(layer->registrations, 1);
    layer->setTouchEnabled(false);  // running: removed at once
    EXPECT_EQ(d->findHandler(layer), nullptr);
    // Switching on again while running registers at once, without another onEnter, which brings
    // the count to 2.
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->registrations, 2);
    EXPECT_NE(d->findHandler(layer), nullptr);
    // Leaving removes the handler although touches are still enabled, and asks for no further
    // registration.
    layer->onExit();
    EXPECT_EQ(d->findHandler(layer), nullptr);
    EXPECT_EQ(layer->registrations, 2);
}

// ---- Names, timers, clean-up ---------------------------------------------------------------------------

TEST(EngineContract, HdFileNameOnlyAtAContentScaleOfExactlyTwo) {
    ScaleGuard guard;
    // The suffix goes in front of the extension, and folders and dashes in the name stay as they
    // are. The last two scales are the floats right next to 2 on either side, so a comparison with
    // even a small tolerance would fail here.
    const struct {
        float scale;
        const char* name;
        const char* expected;
    } cases[] = {
        {2.0f, "b.png", "b-hd.png"},
        {2.0f, "0-1/0-1-0.png", "0-1/0-1-0-hd.png"},
        {2.0f, "bj0-l.jpg", "bj0-l-hd.jpg"},
        {1.0f, "b.png", "b.png"},
        {1.5f, "b.png", "b.png"},
        {3.0f, "b.png", "b.png"},
        {1.9999999f, "b.png", "b.png"},
        {2.0000002f, "b.png", "b.png"},
    };
    for (const auto& c : cases) {
        ccContentScale = c.scale;
        EXPECT_EQ(hdFileName(c.name), c.expected) << c.scale << " " << c.name;
    }
}

namespace {
// Counts timer calls and per-frame updates apart, because the two start differently: an update
// comes on the very first frame, a timer's first call one frame later.
class Ticker : public NSObject {
public:
    void tick(float) { ++ticks; }
    void update(float) override { ++updates; }
    int ticks = 0, updates = 0;
};
}  // namespace

TEST(EngineContract, PauseTargetStopsItsTimersAndUpdates) {
    Ref<CCScheduler> s = Ref<CCScheduler>::adopt(new CCScheduler());
    Ticker* t = made<Ticker>();
    Ticker* other = made<Ticker>();
    // An interval of 0 makes the timer due at every frame once it has started.
    s->scheduleSelector(schedule_selector(Ticker::tick), t, 0, false);
    s->scheduleUpdateForTarget(t, 0, false);
    s->scheduleSelector(schedule_selector(Ticker::tick), other, 0, false);
    s->update(0.1f);  // a new timer starts counting on its first frame
    s->update(0.1f);
    // Two frames give two updates but just one tick, the first frame having only started the
    // timer.
    EXPECT_EQ(t->updates, 2);
    s->pauseTarget(t);
    EXPECT_TRUE(s->isTargetPaused(t));
    s->update(0.1f);
    s->update(0.1f);
    EXPECT_EQ(t->ticks, 1);
    EXPECT_EQ(t->updates, 2);
    // Four frames so far, less the one that started the timer, make three ticks for the target
    // that was never paused.
    EXPECT_EQ(other->ticks, 3) << "other targets go on";
    s->resumeTarget(t);
    s->update(0.1f);
    // One more frame gives one more tick: a resumed timer goes on from where it was and needs no
    // second starting frame.
    EXPECT_EQ(t->ticks, 2);
    EXPECT_EQ(t->updates, 3);
    s->unscheduleAll();
}

TEST(EngineContract, RemovingANodeWithCleanupStopsItsActionsAndTimers) {
    CCDirector* director = CCDirector::sharedDirector();
    // Runs the same steps with and without clean-up; the expectations differ just where clean-up
    // matters.
    for (bool cleanup : {true, false}) {
        CCScene* scene = CCScene::node();
        // Entered by hand so that the scene counts as running; the timers and actions of its
        // children move only then.
        scene->onEnter();
        TimedNode* node = obelCreate<TimedNode>();
        // Holds the node through its removal, when the scene lets go of it, so that it can be
        // inspected and added again.
        Ref<TimedNode> keep(node);
        scene->addChild(node);
        node->schedule(schedule_selector(TimedNode::tick));
        // Ten seconds is far more than the few tenths played here, so the action can't end by
        // itself and be mistaken for one that was cleaned up.
        node->runAction(CCMoveBy::actionWithDuration(10, ccp(100, 0)));
        director->scheduler()->update(0.1f);  // a new timer starts counting on its first frame
        director->scheduler()->update(0.1f);
        EXPECT_EQ(node->ticks, 1);
        EXPECT_EQ(node->numberOfRunningActions(), 1u);

        node->removeFromParentAndCleanup(cleanup);
        EXPECT_EQ(node->parent(), nullptr);
        // Without clean-up the action is paused but still there, so it counts as 1 even while the
        // node has no parent.
        EXPECT_EQ(node->numberOfRunningActions(), cleanup ? 0u : 1u) << cleanup;
        // Back on a running parent: without clean-up the timer and the action resume; with it they are gone.
        scene->addChild(node);
        director->scheduler()->update(0.1f);
        // The kept timer ticks on the first frame after the return, from 1 to 2; with clean-up the
        // count stays at 1.
        EXPECT_EQ(node->ticks, cleanup ? 1 : 2) << cleanup;
        EXPECT_EQ(node->numberOfRunningActions(), cleanup ? 0u : 1u) << cleanup;
        // Clean-up in both passes, so that the shared scheduler carries no timer of this node into
        // the next pass or another test.
        node->removeFromParentAndCleanup(true);
        scene->onExit();
    }
}

// ---- Object arrays and point arrays --------------------------------------------------------------------

TEST(EngineContract, ObjectArraysArchiveUnderNsarray) {
    AutoreleasePool pool;
    CCArray* a = CCArray::arrayWithObjects({NSString::stringWithUTF8String("x"), NSNumber::numberWithInt(7)});
    NSData* archived = NSKeyedArchiver::archivedDataWithRootObject(a);
    ASSERT_NE(archived, nullptr);
    // The elements are one platform array under the key "nsarray".
    const Value graph = PropertyList::read(archived->bytes(), archived->length());
    bool found = false;
    // A keyed archive keeps its objects in one flat table, so the search looks at each entry and
    // doesn't depend on where the array's record stands.
    for (const Value& o : graph["$objects"].asArray())
        if (o.contains("nsarray")) found = true;
    EXPECT_TRUE(found);
    auto* back = dynamic_cast<CCArray*>(NSKeyedUnarchiver::unarchiveObjectWithData(archived));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count(), 2u);
    EXPECT_TRUE(back->objectAtIndex(0)->isEqual(NSString::stringWithUTF8String("x")));
    EXPECT_TRUE(back->objectAtIndex(1)->isEqual(NSNumber::numberWithInt(7)));

    // An archived array record without the key reads as an empty array.
    Value objects = Value::array({"$null", Value::dictionary({{"$class", Value::dictionary({{"CF$UID", 2}})}}),
                                  Value::dictionary({{"$classname", "CCArray"}, {"$classes", Value::array({"CCArray", "NSObject"})}})});
    // Root points to entry 1, a record that holds nothing but its class, and that class reference
    // points to entry 2, which names CCArray. Entry 0 is the "$null" that a keyed archive starts
    // with.
    const Value top = Value::dictionary({{"$archiver", "NSKeyedArchiver"},
                                         {"$version", 100000},
                                         {"$top", Value::dictionary({{"root", Value::dictionary({{"CF$UID", 1}})}})},
                                         {"$objects", objects}});
    const std::vector<uint8_t> bytes = PropertyList::write(top, PropertyList::Format::Binary);
    // The missing key must still give an array, not a refusal: the cast and the count below tell
    // an empty array from nullptr.
    auto* empty = dynamic_cast<CCArray*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
}

TEST(EngineContract, RandomObjectChoosesEveryElementAlike) {
    AutoreleasePool pool;
    // With no element to choose from, the answer is nullptr.
    EXPECT_EQ(CCArray::array()->randomObject(), nullptr);
    // The slot for the lowest and highest random() value, and the splits in between.
    EXPECT_EQ(CCArray::randomIndex(5, 0), 0u);
    // In single precision 0x7FFFFFFF rounds up to 2^31, so plain scaling would give 1.0 * 5 = slot
    // 5, one past the end; the answer has to stay at 4.
    EXPECT_EQ(CCArray::randomIndex(5, 0x7FFFFFFF), 4u);
    EXPECT_EQ(CCArray::randomIndex(4, 0x1FFFFF00), 0u);  // (single precision: 0x1FFFFFFF rounds up to a quarter)
    // 0x20000000 is exactly a quarter of 2^31, and a quarter of 4 slots is 1, so the second slot
    // starts here. In the same way 0x60000000, three quarters, opens slot 3.
    EXPECT_EQ(CCArray::randomIndex(4, 0x20000000), 1u);
    EXPECT_EQ(CCArray::randomIndex(4, 0x60000000), 3u);
    EXPECT_EQ(CCArray::randomIndex(1, 0x7FFFFFFF), 0u);
    CCArray* a = CCArray::arrayWithCapacity(4);
    // Counts by the address of the object returned, so each of the four numbers has its own entry.
    std::map<NSObject*, int> seen;
    for (int i = 0; i < 4; ++i) a->addObject(NSNumber::numberWithInt(i));
    for (int i = 0; i < 4000; ++i) ++seen[a->randomObject()];
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [obj, n] : seen) {
        // Each element should come about 1000 times in 4000 draws. The standard deviation is about
        // 27, so a fair choice practically never leaves the range of 200 either way.
        EXPECT_GT(n, 800);
        EXPECT_LT(n, 1200);
    }
}

TEST(EngineContract, PointArraysClampTheirIndex) {
    AutoreleasePool pool;
    CCPointArray* p = CCPointArray::arrayWithCapacity(4);
    p->addControlPoint(ccp(1, 1));
    p->addControlPoint(ccp(2, 2));
    p->addControlPoint(ccp(3, 3));
    EXPECT_EQ(p->count(), 3u);
    // An index below 0 answers the first point, and one at or past the count answers the last.
    EXPECT_EQ(p->getControlPointAtIndex(-1), ccp(1, 1));
    EXPECT_EQ(p->getControlPointAtIndex(0), ccp(1, 1));
    EXPECT_EQ(p->getControlPointAtIndex(2), ccp(3, 3));
    EXPECT_EQ(p->getControlPointAtIndex(3), ccp(3, 3));
    // The low 32 bits of this index are all zero: if it were cut to 32 bits on the way it would
    // read as 0 and answer the first point.
    EXPECT_EQ(p->getControlPointAtIndex(1L << 40), ccp(3, 3));
}

TEST(EngineContract, SignedAngleIsZeroBelowTheSinglePrecisionEpsilon) {
    // A turn from the x axis to the y axis is positive and the opposite turn negative; the length
    // of the vectors, 3 in the next line, doesn't matter.
    EXPECT_FLOAT_EQ(ccSignedAngleBetween(ccp(1, 0), ccp(0, 1)), static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(ccSignedAngleBetween(ccp(1, 0), ccp(0, -3)), static_cast<float>(-M_PI / 2));
    EXPECT_NEAR(ccSignedAngleBetween(ccp(2, 0), ccp(std::cos(0.1f), std::sin(0.1f))), 0.1f, 1e-6f);
    // Nearly parallel: an angle below FLT_EPSILON answers exactly 0.
    EXPECT_EQ(ccSignedAngleBetween(ccp(1, 0), ccp(1, 1e-8f)), 0.0f);
    EXPECT_EQ(ccSignedAngleBetween(ccp(1, 0), ccp(1, -1e-8f)), 0.0f);
    // Parallel vectors of different lengths, 5 and 10, also give exactly 0.
    EXPECT_EQ(ccSignedAngleBetween(ccp(3, 4), ccp(6, 8)), 0.0f);
    // An angle of about 1e-6 is some eight times FLT_EPSILON, so it has to come through and not be
    // flattened to 0.
    const float small = ccSignedAngleBetween(ccp(1, 0), ccp(1, 1e-6f));
    EXPECT_GT(small, FLT_EPSILON);
}

// ---- Textures and sprite frames -----------------------------------------------------------------------

TEST(EngineContract, ATexturesPointSizeIsItsPixelSizeOverTheContentScale) {
    // Creating a texture needs a current GL context, so this one is held until the test ends.
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    ScaleGuard guard;
    // Eight by six pixels of four bytes each, 192 bytes in all.
    std::vector<uint8_t> px(8 * 6 * 4, 200);
    auto image = platform::RasterImage::fromRGBA(8, 6, px);
    ASSERT_NE(image, nullptr);
    for (float scale : {1.0f, 2.0f}) {
        // Set before the texture is made. The pixel size stays 8 by 6 while the point size follows
        // the scale: 8 by 6 at 1, and 4 by 3 at 2.
        ccContentScale = scale;
        Ref<CCTexture2D> t = Ref<CCTexture2D>::adopt(new CCTexture2D());
        ASSERT_TRUE(t->initWithCGImage(image.get(), 0));
        EXPECT_EQ(t->contentSizeInPixels(), CGSizeMake(8, 6));
        EXPECT_EQ(t->contentSize(), CGSizeMake(8 / scale, 6 / scale)) << scale;
    }
    Ref<CCTexture2D> none = Ref<CCTexture2D>::adopt(new CCTexture2D());
    // Without an image the initialiser reports failure.
    EXPECT_FALSE(none->initWithCGImage(nullptr, 0));
}

TEST(EngineContract, SheetFramesReplaceFramesOfTheSameNameAndNilAddsNothing) {
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    AutoreleasePool pool;
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Builds a sheet with the single frame "ball.png", where just the rectangle varies, so two
    // sheets made with it clash on the name and can be told apart by their rectangles.
    auto sheet = [](const char* rect) {
        const Value v = Value::dictionary(
            {{"frames", Value::dictionary({{"ball.png", Value::dictionary({{"frame", rect},
                                                                           {"offset", "{0,0}"},
                                                                           {"rotated", false},
                                                                           {"sourceSize", "{4,4}"}})}})},
             {"metadata", Value::dictionary({{"format", 2}})}});
        return dynamic_cast<NSDictionary*>(v.toObject());
    };
    std::vector<uint8_t> px(16 * 16 * 4, 255);
    auto image = platform::RasterImage::fromRGBA(16, 16, px);
    // obelCreate runs the lambda as the initialiser, so the texture arrives already holding the
    // image; the assertion stops the test if that fails.
    CCTexture2D* tex = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(image.get(), 0); });
    ASSERT_NE(tex, nullptr);

    cache->addSpriteFramesWithDictionary(sheet("{{0,0},{4,4}}"), tex);
    CCSpriteFrame* first = cache->spriteFrameByName("ball.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture(), tex);
    // The same name with another rectangle: the lookup below must find (8, 8), which shows that
    // the later sheet wins.
    cache->addSpriteFramesWithDictionary(sheet("{{8,8},{4,4}}"), tex);
    CCSpriteFrame* second = cache->spriteFrameByName("ball.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->rect(), CGRectMake(8, 8, 4, 4));
    // The cache is shared and may hold frames of other tests, so the count is compared with itself
    // before and after, not with a fixed number.
    const std::size_t count = cache->frameCount();
    // The cast gives the null the type of a dictionary, so this is the same call as above with no
    // sheet to read.
    cache->addSpriteFramesWithDictionary(static_cast<NSDictionary*>(nullptr), tex);
    EXPECT_EQ(cache->frameCount(), count);
    // An unknown name answers nullptr, so a caller has to check before using the frame.
    EXPECT_EQ(cache->spriteFrameByName("missing.png"), nullptr);
}

// ---- Director -------------------------------------------------------------------------------------------

namespace {
// Reads the window size inside the notice itself, so lastSize shows whether the director had
// already taken over the new size when it told its delegate.
class ReshapeCounter : public CCDirectorDelegate {
public:
    void directorDidReshapeProjection(CCDirector* d) override {
        ++count;
        lastSize = d->winSize();
    }
    int count = 0;
    CGSize lastSize;
};
}  // namespace

TEST(EngineContract, TheDirectorTellsItsDelegateAtEveryReshape) {
    CCDirector* d = CCDirector::sharedDirector();
    ReshapeCounter counter;
    d->setDelegate(&counter);
    d->setWinSizeWithoutView(CGSizeMake(320, 480));
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.lastSize, CGSizeMake(320, 480)) << "sent after the new size is in place";
    d->setWinSizeWithoutView(CGSizeMake(320, 568));
    // The same size as the call before, which still sends a notice: one for each of the three
    // calls, whether the size changed or not.
    d->reshapeProjection(CGSizeMake(320, 568));
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(d->winSize(), CGSizeMake(320, 568));
    // The counter lives on this test's stack and the shared director outlives it, so the director
    // must not keep the pointer.
    d->setDelegate(nullptr);
}

TEST(EngineContract, TheFirstReshapeNoticeComesWhenTheViewIsFirstLaidOut) {
    ReshapeCounter counter;
    CCDirector* d = CCDirector::sharedDirector();
    d->setDelegate(&counter);
    CCGLView::setContextDefaults(true, "contract");
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    ASSERT_NE(view, nullptr);
    d->setView(view);
    // Setting the view may or may not send a notice of its own, so the count is taken here and the
    // test holds just to what the layout adds.
    const int beforeLayout = counter.count;
    view->layoutSubviews();
    EXPECT_EQ(counter.count, beforeLayout + 1);
    EXPECT_EQ(counter.lastSize, CGSizeMake(320, 480));
    // A new frame brings its notice without a call of layoutSubviews by the test, and with the new
    // size already in place.
    view->setFrame(CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(counter.count, beforeLayout + 2);
    EXPECT_EQ(counter.lastSize, CGSizeMake(320, 568));
    d->end();
    // As above, the shared director must let go of the counter before it leaves the stack.
    d->setDelegate(nullptr);
}
