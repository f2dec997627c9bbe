/*
 * Checks how the shared notification center matches, orders and delivers posts, and what happens
 * when registrations change while a post is running. Listeners register through the fixture, and a
 * post calls back into them synchronously, so each test can compare the resulting log straight
 * after posting. The log and the center outlive a single test: the fixture empties the log
 * beforehand, while listeners take themselves out of the center on destruction. Block observers
 * are instead removed through the token returned at registration.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/Foundation.h"
#include "support/NSNotificationCenter.h"
#include "support/SharedInstances.h"

namespace {

std::vector<std::string> g_log;

class Listener : public NSObject {
public:
    explicit Listener(std::string tag) : tag(std::move(tag)) {}
    // Listeners mostly live on a test's stack, so this keeps the shared center from holding
    // pointers to dead ones.
    ~Listener() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

    void onNote(NSObject* n) {
        // The cast is unchecked, so this selector may only be registered for calls that pass a
        // notification.
        auto* note = static_cast<NSNotification*>(n);
        // Logged before the action runs, so an action already sees its own entry in g_log.
        g_log.push_back(tag + ":" + note->name());
        last = note;
        if (action) action(note);
    }

    std::string tag;
    // Holds a reference so that a test can inspect the notification after the post has returned.
    Ref<NSNotification> last;
    std::function<void(NSNotification*)> action;
};

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    NSNotificationCenter* center() { return NSNotificationCenter::defaultCenter(); }
    // An empty name matches every name and a null object matches every sender.
    void listen(Listener* l, const char* name, NSObject* object = nullptr) {
        center()->addObserver(l, notification_selector(Listener::onNote), name, object);
    }
};

TEST_F(NotificationTest, DeliversByNameAndObjectInOrder) {
    Listener a("a"), b("b"), any("any");
    NSString* sender = NSString::stringWithUTF8String("sender");
    listen(&a, "notification_x");
    listen(&b, "notification_x", sender);
    listen(&any, "");
    center()->postNotificationName("notification_x", nullptr);
    center()->postNotificationName("notification_x", sender);
    center()->postNotificationName("notification_y", sender);
    // The first post has no sender, so b, which asked for one, is skipped. The second reaches all
    // three in registration order, and the third matches only the listener without a name.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:notification_x", "any:notification_x", "a:notification_x",
                                               "b:notification_x", "any:notification_x", "any:notification_y"}));
}

TEST_F(NotificationTest, CarriesObjectAndUserInfo) {
    Listener a("a");
    listen(&a, "n");
    NSNumber* obj = NSNumber::numberWithInt(3);
    NSDictionary* info = NSDictionary::dictionaryWithEntries({{"k", obj}});
    center()->postNotificationName("n", obj, info);
    ASSERT_TRUE(a.last);
    EXPECT_EQ(a.last->object(), obj);
    EXPECT_EQ(a.last->userInfo(), info);
    EXPECT_EQ(a.last->name(), "n");
    center()->postNotification(NSNotification::notificationWithName("n", nullptr));
    EXPECT_EQ(a.last->userInfo(), nullptr);
}

TEST_F(NotificationTest, RemovalByNameAndObject) {
    Listener a("a");
    NSString* s1 = NSString::stringWithUTF8String("1");
    listen(&a, "x");
    listen(&a, "y");
    listen(&a, "z", s1);
    center()->removeObserver(&a, "x", nullptr);
    center()->removeObserver(&a, "", NSString::stringWithUTF8String("other"));  // matches nothing
    center()->postNotificationName("x", nullptr);
    center()->postNotificationName("y", nullptr);
    center()->postNotificationName("z", s1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:y", "a:z"}));
    center()->removeObserver(&a);
    center()->postNotificationName("y", nullptr);
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_EQ(center()->observerCount(), 0u);
}

TEST_F(NotificationTest, ObserversRemovedDuringAPostAreNotCalled) {
    Listener first("first"), second("second"), third("third");
    listen(&first, "n");
    listen(&second, "n");
    listen(&third, "n");
    first.action = [&](NSNotification*) { center()->removeObserver(&second); };
    center()->postNotificationName("n", nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:n", "third:n"}));
}

TEST_F(NotificationTest, ObserverDestroyedDuringAPostIsNotCalled) {
    Listener first("first");
    auto* doomed = new Listener("doomed");
    listen(&first, "n");
    listen(doomed, "n");
    // Registration must not retain the observer: otherwise this release would not destroy it and
    // "doomed:n" would be logged.
    first.action = [&](NSNotification*) { doomed->release(); };  // its destructor removes it
    center()->postNotificationName("n", nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:n"}));
}

TEST_F(NotificationTest, ObserversAddedDuringAPostWaitForTheNextPost) {
    Listener first("first"), late("late");
    listen(&first, "n");
    first.action = [&](NSNotification*) {
        // The size is 1 only during the first post. In the second it is already 2 here, so late is
        // not registered twice.
        if (g_log.size() == 1) listen(&late, "n");
    };
    center()->postNotificationName("n", nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:n"}));
    center()->postNotificationName("n", nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:n", "first:n", "late:n"}));
}

TEST_F(NotificationTest, SelfRemovalAndNestedPosts) {
    Listener a("a"), b("b");
    listen(&a, "outer");
    listen(&b, "inner");
    a.action = [&](NSNotification*) {
        // Removed before the nested post, so the second "outer" post finds no observer and adds
        // nothing to the log.
        center()->removeObserver(&a);
        center()->postNotificationName("inner", nullptr);
    };
    center()->postNotificationName("outer", nullptr);
    center()->postNotificationName("outer", nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:outer", "b:inner"}));
}

TEST_F(NotificationTest, BlockObservers) {
    int calls = 0;
    NSObject* token = center()->addObserverForName("n", nullptr, [&](NSNotification* note) {
        ++calls;
        EXPECT_EQ(note->name(), "n");
    });
    ASSERT_NE(token, nullptr);
    center()->postNotificationName("n", nullptr);
    center()->postNotificationName("other", nullptr);
    EXPECT_EQ(calls, 1);
    // A block removing its own registration while it runs.
    NSObject* self = nullptr;
    // Captured by reference because self is assigned only after registration returns; a copy would
    // still be null when the block runs.
    self = center()->addObserverForName("n", nullptr, [&](NSNotification*) { center()->removeObserver(self); });
    center()->removeObserver(token);
    center()->postNotificationName("n", nullptr);
    center()->postNotificationName("n", nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center()->observerCount(), 0u);
}

TEST_F(NotificationTest, PostsFromAnotherThreadRunThere) {
    std::thread::id seen;
    center()->addObserverForName("n", nullptr, [&](NSNotification*) { seen = std::this_thread::get_id(); });
    std::thread worker([&] { center()->postNotificationName("n", nullptr); });
    // Must be read before join(): a joined thread reports the default id, which would equal an
    // untouched seen and hide a missed delivery.
    std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(seen, workerId);
}

TEST_F(NotificationTest, ResetDropsTheCenter) {
    Listener a("a");
    listen(&a, "n");
    NSNotificationCenter* before = center();
    // The listener outlives this reset, so its destructor later asks a center that no longer knows
    // it to remove it.
    SharedInstances::resetAll();
    EXPECT_EQ(center()->observerCount(), 0u);
    center()->postNotificationName("n", nullptr);
    EXPECT_TRUE(g_log.empty());
    (void)before;
}

}  // namespace
