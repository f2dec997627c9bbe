#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "support/NSObject.h"
#include "support/SharedInstances.h"
#include "support/SharedSlot.h"
#include "support/WeakDelegate.h"

namespace {
class Probe : public NSObject {
public:
    explicit Probe(int* destroyed = nullptr) : _destroyed(destroyed) {}
    ~Probe() override { if (_destroyed) ++*_destroyed; }
    int* _destroyed;
};
}  // namespace

TEST(ObjectModel, CountsAreExactThroughRetainReleaseAutoreleaseAndDrain) {
    int destroyed = 0;
    Probe* p = new Probe(&destroyed);
    EXPECT_EQ(p->retainCount(), 1u);
    p->retain();
    EXPECT_EQ(p->retainCount(), 2u);
    {
        AutoreleasePool pool;
        p->autorelease();
        EXPECT_EQ(p->retainCount(), 2u);  // autorelease defers, it does not release
        EXPECT_EQ(pool.pendingCount(), 1u);
    }
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    p->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, RefInContainerSurvivesDrainAndIsFreedWhenRemoved) {
    int destroyed = 0;
    std::vector<Ref<Probe>> holder;
    {
        AutoreleasePool pool;
        Probe* p = ccAutorelease(new Probe(&destroyed));
        holder.emplace_back(p);
        EXPECT_EQ(p->retainCount(), 2u);
    }
    ASSERT_EQ(destroyed, 0);
    EXPECT_EQ(holder[0]->retainCount(), 1u);
    holder.clear();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, RefAssignmentOfHeldObjectKeepsItAlive) {
    int destroyed = 0;
    Ref<Probe> r = Ref<Probe>::adopt(new Probe(&destroyed));
    r = r.get();  // retain before release
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(r->retainCount(), 1u);
    r.reset();
    EXPECT_EQ(destroyed, 1);
}

// A strong reference converts towards a base and never, unchecked, towards a subclass: that takes a
// dynamic_cast written where it is meant.
static_assert(std::is_constructible_v<Ref<NSObject>, const Ref<Probe>&>);
static_assert(std::is_assignable_v<Ref<NSObject>&, const Ref<Probe>&>);
static_assert(!std::is_constructible_v<Ref<Probe>, const Ref<NSObject>&>);
static_assert(!std::is_assignable_v<Ref<Probe>&, const Ref<NSObject>&>);

TEST(ObjectModel, ARefTowardsABaseSharesTheObjectAndKeepsItAlive) {
    int destroyed = 0;
    Ref<Probe> p = Ref<Probe>::adopt(new Probe(&destroyed));
    Ref<NSObject> base(p);
    EXPECT_EQ(base.get(), p.get());
    EXPECT_EQ(p->retainCount(), 2u);
    Ref<NSObject> assigned;
    assigned = p;
    EXPECT_EQ(p->retainCount(), 3u);
    p.reset();
    base.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(assigned->retainCount(), 1u);
    assigned.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, NestedPoolsDrainInnermostFirst) {
    int destroyed = 0;
    AutoreleasePool outer;
    Probe* a = ccAutorelease(new Probe(&destroyed));
    {
        AutoreleasePool inner;
        EXPECT_EQ(AutoreleasePool::current(), &inner);
        ccAutorelease(new Probe(&destroyed));
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(AutoreleasePool::current(), &outer);
    EXPECT_EQ(a->retainCount(), 1u);
    outer.drain();
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectModel, CreateReleasesOnFailedInit) {
    long before = NSObject::liveObjectCount();
    struct Failing : NSObject { bool init() override { return false; } };
    EXPECT_EQ(obelCreate<Failing>(), nullptr);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

TEST(ObjectModel, DescriptionStartsWithClassAndAddress) {
    Ref<Probe> p = Ref<Probe>::adopt(new Probe);
    std::string d = p->description();
    EXPECT_EQ(d.rfind("<Probe = 0x", 0), 0u) << d;
    EXPECT_EQ(d.back(), '>');
}

namespace {
// Notes, in its destructor, what a weak reference to it reads at that moment.
class WeakWatcher : public NSObject {
public:
    ~WeakWatcher() override {
        if (seen) *seen = watching ? watching->get() : this;
    }
    const WeakRef<NSObject>* watching = nullptr;
    NSObject** seen = nullptr;
};
}  // namespace

TEST(ObjectModel, WeakRefsReadNilOnceTheObjectIsFreedAndNeverKeepItAlive) {
    int destroyed = 0;
    auto* p = new Probe(&destroyed);
    WeakRef<Probe> a(p);
    WeakRef<Probe> b = a;  // a copy is a reference of its own
    WeakRef<Probe> c;
    c = p;
    WeakRef<Probe> later;
    {
        WeakRef<Probe> scoped(p);  // goes before the object: unregisters itself
    }
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_EQ(a.get(), p);
    EXPECT_EQ(b.get(), p);
    auto* q = new Probe(&destroyed);
    c = q;  // repointed: follows q only
    p->release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_FALSE(a);
    EXPECT_EQ(c.get(), q);
    c = nullptr;
    later = q;
    q->release();
    EXPECT_EQ(later.get(), nullptr);
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectModel, AWeakRefIsClearedBeforeTheDestructorsRun) {
    NSObject* seen = reinterpret_cast<NSObject*>(1);
    auto* w = new WeakWatcher();
    WeakRef<NSObject> ref(w);
    w->watching = &ref;
    w->seen = &seen;
    w->release();
    EXPECT_EQ(seen, nullptr);  // code run by a destructor already sees the object as gone
    EXPECT_EQ(ref.get(), nullptr);
}

namespace {
class WeakDelegateListener {
public:
    virtual ~WeakDelegateListener() = default;
    virtual int heard() { return 1; }
};
class WeakDelegateObject : public NSObject, public WeakDelegateListener {};
class WeakDelegatePlain : public WeakDelegateListener {};
}  // namespace

// A delegate that is an object reads nil once freed; one that is no object is answered as given.
TEST(ObjectModel, AWeakDelegateForgetsAFreedObjectAndKeepsAPlainOne) {
    WeakDelegate<WeakDelegateListener> held;
    EXPECT_EQ(held.get(), nullptr);
    auto* object = new WeakDelegateObject();
    held = object;
    EXPECT_EQ(held.get(), static_cast<WeakDelegateListener*>(object));
    EXPECT_EQ(held.object(), static_cast<NSObject*>(object));
    EXPECT_EQ(object->retainCount(), 1u);  // not kept alive
    object->release();
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(held.object(), nullptr);
    WeakDelegatePlain plain;
    held = &plain;
    EXPECT_EQ(held.get(), &plain);
    EXPECT_EQ(held.object(), nullptr);
    held = nullptr;
    EXPECT_EQ(held.get(), nullptr);
    // An object set after a plain one is watched again.
    auto* again = new WeakDelegateObject();
    held = &plain;
    held = again;
    again->release();
    EXPECT_EQ(held.get(), nullptr);
}

// ---- Shared instances ----------------------------------------------------------------------------------

namespace {
std::vector<std::string>& sharedTeardowns() {
    static std::vector<std::string> log;
    return log;
}
template <int N>
class SlotService : public NSObject {
public:
    static inline int inits = 0;
    bool init() override {
        ++inits;
        return true;
    }
    ~SlotService() override { sharedTeardowns().push_back("slot " + std::to_string(N)); }
};
// Slots live as long as the program, as the services' do: a later reset may still reach them.
SharedSlot<SlotService<1>> gLowSlot("ObjectModelTest.low", -5);
SharedSlot<SlotService<2>> gHighSlot("ObjectModelTest.high", 7);
}  // namespace

// A slot makes its instance once, on first use; the reset of every shared instance ends it (freed, not only
// forgotten) and the next use makes a new one.
TEST(SharedInstances, AResetEndsASlotsInstanceAndTheNextUseMakesANewOne) {
    SharedInstances::resetAll();
    sharedTeardowns().clear();
    const int initsBefore = SlotService<1>::inits;
    SlotService<1>* first = gLowSlot.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gLowSlot.get(), first);
    EXPECT_EQ(SlotService<1>::inits - initsBefore, 1);
    EXPECT_EQ(first->retainCount(), 1u) << "the slot's own reference only";
    WeakRef<NSObject> watch(first);
    SharedInstances::resetAll();
    EXPECT_EQ(watch.get(), nullptr) << "the reset left the instance alive";
    EXPECT_EQ(sharedTeardowns(), std::vector<std::string>{"slot 1"});
    SlotService<1>* second = gLowSlot.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SlotService<1>::inits - initsBefore, 2);
    WeakRef<NSObject> watchSecond(second);
    // A purge ends it too, and the reset after it has nothing of that slot left to end.
    gLowSlot.purge();
    EXPECT_EQ(watchSecond.get(), nullptr);
    sharedTeardowns().clear();
    SharedInstances::resetAll();
    EXPECT_TRUE(sharedTeardowns().empty());
}

// Higher orders first, whatever the order of making; a key registered again replaces its teardown (run once);
// an unregistered key is not run; a teardown that registers again is kept for the next reset.
TEST(SharedInstances, TeardownsRunHighestOrderFirstOncePerKey) {
    SharedInstances::resetAll();
    sharedTeardowns().clear();
    gLowSlot.get();
    SharedInstances::registerReset("ObjectModelTest.plain", 0, [] { sharedTeardowns().push_back("plain old"); });
    SharedInstances::registerReset("ObjectModelTest.plain", 0, [] { sharedTeardowns().push_back("plain"); });
    SharedInstances::registerReset("ObjectModelTest.gone", 100, [] { sharedTeardowns().push_back("gone"); });
    SharedInstances::unregisterReset("ObjectModelTest.gone");
    gHighSlot.get();
    SharedInstances::registerReset("ObjectModelTest.again", 6, [] {
        sharedTeardowns().push_back("again");
        SharedInstances::registerReset("ObjectModelTest.again", 6, [] { sharedTeardowns().push_back("again 2"); });
    });
    SharedInstances::resetAll();
    EXPECT_EQ(sharedTeardowns(), (std::vector<std::string>{"slot 2", "again", "plain", "slot 1"}));
    sharedTeardowns().clear();
    SharedInstances::resetAll();
    EXPECT_EQ(sharedTeardowns(), std::vector<std::string>{"again 2"});
}
