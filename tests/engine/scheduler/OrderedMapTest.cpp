/*
 * Checks ccOrderedMap as a map that keeps insertion order and allows changes from inside forEach
 * and from inside a value's destructor. The tests insert integer keys, record the keys forEach
 * visits and compare them with literal lists. Tracked values count their own destruction through
 * an outside counter, which shows the moment at which the map destroys an entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ccOrderedMap.h"

namespace {
std::vector<int> keysOf(ccOrderedMap<int, std::string>& m) {
    std::vector<int> keys;
    m.forEach([&](const int& k, std::string&) { keys.push_back(k); });
    return keys;
}

// Counts destructions, and can run a callback from its destructor (re-entrancy).
struct Tracked {
    // Null after a move, so the temporaries handed to insert do not count; only the object that
    // still holds the pointer does.
    int* destroyed = nullptr;
    std::function<void()> onDestroy;
    Tracked() = default;
    Tracked(int* d, std::function<void()> f = {}) : destroyed(d), onDestroy(std::move(f)) {}
    Tracked(Tracked&& o) noexcept : destroyed(std::exchange(o.destroyed, nullptr)), onDestroy(std::move(o.onDestroy)) {
        // The standard leaves a moved-from std::function in an unspecified state. Clearing it
        // keeps the emptied source from running the callback too when it is destroyed.
        o.onDestroy = nullptr;
    }
    Tracked& operator=(Tracked&& o) noexcept {
        destroyed = std::exchange(o.destroyed, nullptr);
        onDestroy = std::move(o.onDestroy);
        o.onDestroy = nullptr;
        return *this;
    }
    ~Tracked() {
        if (destroyed) ++*destroyed;
        if (onDestroy) onDestroy();
    }
};
}  // namespace

TEST(OrderedMap, IteratesInInsertionOrderAndReAddedKeysGoToTheEnd) {
    ccOrderedMap<int, std::string> m;
    for (int k : {5, 1, 9, 3}) m.insert(k, std::to_string(k));
    EXPECT_EQ(keysOf(m), (std::vector<int>{5, 1, 9, 3}));
    EXPECT_TRUE(m.erase(1));
    EXPECT_FALSE(m.erase(1));
    m.insert(1, "again");
    EXPECT_EQ(keysOf(m), (std::vector<int>{5, 9, 3, 1}));
    // Replacing the value of a present key keeps its place.
    m.insert(9, "nine");
    EXPECT_EQ(keysOf(m), (std::vector<int>{5, 9, 3, 1}));
    EXPECT_EQ(*m.find(9), "nine");
    EXPECT_EQ(m.find(42), nullptr);
    EXPECT_EQ(m.size(), 4u);
}

TEST(OrderedMap, ChangesDuringIterationFollowTheRules) {
    struct Case {
        const char* name;
        int actOn;       // key whose visit triggers the change
        int eraseKey;    // 0: none
        int insertKey;   // 0: none
        std::vector<int> visited;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"erase the entry being visited", 2, 2, 0, {1, 2, 3, 4}, {1, 3, 4}},
        {"erase the next entry", 2, 3, 0, {1, 2, 4}, {1, 2, 4}},
        {"erase an earlier entry", 3, 1, 0, {1, 2, 3, 4}, {2, 3, 4}},
        {"insert a new key: visited at the end", 2, 0, 7, {1, 2, 3, 4, 7}, {1, 2, 3, 4, 7}},
        {"erase and re-add the next key: visited once, at the end", 2, 3, 3, {1, 2, 4, 3}, {1, 2, 4, 3}},
        {"erase and re-add the current key: visited again at the end", 2, 2, 2, {1, 2, 3, 4, 2}, {1, 3, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ccOrderedMap<int, std::string> m;
        for (int k : {1, 2, 3, 4}) m.insert(k, "v");
        std::vector<int> visited;
        // The change is made once. In the last case key 2 comes round again at the end, and
        // without the flag it would be erased and re-added at each visit, so the loop would not
        // end.
        bool done = false;
        m.forEach([&](const int& k, std::string&) {
            visited.push_back(k);
            if (k == c.actOn && !done) {
                done = true;
                if (c.eraseKey) m.erase(c.eraseKey);
                if (c.insertKey) m.insert(c.insertKey, "new");
            }
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(keysOf(m), c.after);
        EXPECT_EQ(m.size(), c.after.size());
    }
}

TEST(OrderedMap, EraseDestroysTheValueAtOnceEvenWhileIterating) {
    int destroyed = 0;
    ccOrderedMap<int, Tracked> m;
    m.insert(1, Tracked(&destroyed));
    m.insert(2, Tracked(&destroyed));
    m.forEach([&](const int& k, Tracked&) {
        if (k == 1) {
            m.erase(2);
            // Checked inside the callback: the value of 2 is already destroyed while forEach is
            // still running.
            EXPECT_EQ(destroyed, 1);
        }
    });
    EXPECT_EQ(destroyed, 1);
    m.clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(m.empty());
}

TEST(OrderedMap, ValueDestructorMayChangeTheMap) {
    // Declared before the map, because entry 3 is destroyed together with the map and still
    // increments this counter.
    int destroyed = 0;
    ccOrderedMap<int, Tracked> m;
    m.insert(1, Tracked(&destroyed, [&] { m.erase(2); }));
    m.insert(2, Tracked(&destroyed));
    m.insert(3, Tracked(&destroyed));
    m.erase(1);  // its destructor erases 2
    // Both counts arrive before the outer erase returns: 1 for the value of key 1, then 1 for key
    // 2, erased from that value's destructor.
    EXPECT_EQ(destroyed, 2);
    std::vector<int> keys;
    m.forEach([&](const int& k, Tracked&) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<int>{3}));
}
