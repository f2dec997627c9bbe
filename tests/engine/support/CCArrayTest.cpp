/*
 * Pins down the behaviour of the retaining object array, the C routines beneath it and the plain
 * value array, including growth, order, sorting, reference counts and coding. Most tests fill an
 * array with labelled items and compare the joined labels, so a wrong order shows up as a wrong
 * word. The fixture owns its five items with one reference each, which makes an expected count one
 * plus the number of array slots holding the item. Arrays from the factories are released by a
 * pool, so tests that count references across several arrays or watch destruction use an inner
 * pool or create the array by hand. Similar operations are listed in tables and run on fresh
 * arrays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/CCArray.h"
#include "support/NSArray.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/ccCArray.h"

namespace {
// A labelled object with a sort key; logs its destruction and the messages it receives.
class Item : public NSObject {
public:
    // The log belongs to the caller and must outlive the item, because the destructor writes to
    // it. Without a log the item is silent.
    Item(std::string label, int key, std::vector<std::string>* log = nullptr)
        : label(std::move(label)), key(key), log(log) {}
    ~Item() override {
        if (log) log->push_back("dealloc " + label);
    }
    // The array's own description is built from this text.
    std::string description() const override { return label; }

    // Answers 1 for greater and 0 otherwise, so smaller and equal look alike to a sort. The cast
    // is unchecked: both objects must be items.
    intptr_t compare(NSObject* other) { return key > static_cast<Item*>(other)->key ? 1 : 0; }
    // Orders like compare but says 2 for greater, to show which sorts accept the value 1 alone.
    intptr_t compareAnswering2(NSObject* other) { return key > static_cast<Item*>(other)->key ? 2 : 0; }
    void hit() {
        ++hits;
        if (growOnHit) {
            CCArray* a = growOnHit;
            // Cleared before the append, so the array grows once, however often the item is hit
            // afterwards.
            growOnHit = nullptr;
            a->addObject(extra);
        }
    }
    // Keeps bare pointers without retaining them, so recording a message does not disturb the
    // counts under test.
    void hitWith(NSObject* o) { args.push_back(o); }

    std::string label;
    int key;
    std::vector<std::string>* log;
    int hits = 0;
    std::vector<NSObject*> args;
    CCArray* growOnHit = nullptr;
    NSObject* extra = nullptr;
};

// Equal when the keys are equal (value equality, unlike the array's identity membership).
class KeyedItem : public Item {
public:
    using Item::Item;
    // A null or an object of another class fails the cast and counts as unequal.
    bool isEqual(const NSObject* other) const override {
        auto* o = dynamic_cast<const KeyedItem*>(other);
        return o && o->key == key;
    }
};

// Joins the labels in array order. It casts without a check, so the array may hold nothing but
// items.
std::string labels(const CCArray* a) {
    std::string s;
    for (NSObject* o : *a) s += static_cast<Item*>(o)->label;
    return s;
}

// A C comparator is given the addresses of two slots, not the objects, so each argument is
// followed twice. Unlike compare, it tells smaller from equal, as qsort and mergesort require.
int compareSlotsByKey(const void* a, const void* b) {
    const Item* x = *static_cast<Item* const*>(a);
    const Item* y = *static_cast<Item* const*>(b);
    return x->key > y->key ? 1 : (x->key < y->key ? -1 : 0);
}

int compareSlotsAnswering2(const void* a, const void* b) {
    return (*static_cast<Item* const*>(a))->key > (*static_cast<Item* const*>(b))->key ? 2 : 0;
}

// Five items A..E the test owns (count 1 each), keys 0..4 unless given.
class CCArrayTest : public ::testing::Test {
public:
    void SetUp() override {
        // Adopting takes over the reference from new instead of adding one, which leaves each
        // count at 1.
        for (char c = 'A'; c <= 'E'; ++c) items.push_back(Ref<Item>::adopt(new Item(std::string(1, c), c - 'A')));
    }
    // Valid for 'A' to 'E' only; the index is not checked.
    Item* item(char c) { return items[c - 'A'].get(); }
    // The result is not owned by the caller, and each letter adds one reference to its item,
    // repeated letters included. With the default capacity of 2, three letters already force one
    // growth, to 4.
    CCArray* make(const std::string& content, uint32_t capacity = 2) {
        CCArray* a = CCArray::arrayWithCapacity(capacity);
        for (char c : content) a->addObject(item(c));
        return a;
    }
    std::vector<Ref<Item>> items;
};
}  // namespace

// An initial capacity of 0 is raised to 1, since doubling 0 would never make room. A full array
// doubles just before the next append: from 5, the sixth object gives 10 and the eleventh gives
// 20.
TEST_F(CCArrayTest, CapacityStartsAtLeastOneAndDoublesWhenFull) {
    struct Case {
        uint32_t initial;
        int adds;
        uint32_t capacity;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 2}, {0, 3, 4}, {0, 5, 8}, {2, 2, 2}, {2, 3, 4}, {3, 4, 6}, {5, 11, 20}};
    for (const Case& c : cases) {
        CCArray* a = CCArray::arrayWithCapacity(c.initial);
        for (int i = 0; i < c.adds; ++i) a->addObject(item('A'));
        EXPECT_EQ(a->capacity(), c.capacity) << "initial " << c.initial << " adds " << c.adds;
        EXPECT_EQ(a->count(), static_cast<uint32_t>(c.adds));
    }
    EXPECT_EQ(CCArray::array()->capacity(), 2u);
}

TEST_F(CCArrayTest, ReserveAndConcatDoubleAsManyTimesAsNeeded) {
    CCArray* big = make("ABCDE", 5);
    CCArray* a = CCArray::arrayWithCapacity(1);
    a->addObjectsFromArray(big);
    EXPECT_EQ(a->capacity(), 8u);  // 1 -> 2 -> 4 -> 8
    EXPECT_EQ(labels(a), "ABCDE");

    ccArray* raw = ccArrayCreate(3);
    // Three free slots are enough for three more, so nothing changes. Seven more need 3 → 6 → 12,
    // and the answer depends on the count of 0, as reserving adds no objects.
    ccArrayReserveMore(raw, 3);
    EXPECT_EQ(raw->capacity, 3u);
    ccArrayReserveMore(raw, 7);
    EXPECT_EQ(raw->capacity, 12u);
    ccArrayDestroy(raw);
}

// The source grows while it is being read: three objects sit in 4 slots, and six need 8. The
// number to copy has to be the count at the start, or the loop would chase its own additions. A
// then has the test's reference and two from the array.
TEST_F(CCArrayTest, ConcatWithItselfCopiesEachObjectOnce) {
    CCArray* a = make("ABC");
    a->addObjectsFromArray(a);
    EXPECT_EQ(labels(a), "ABCABC");
    EXPECT_EQ(item('A')->retainCount(), 3u);
}

TEST_F(CCArrayTest, AbsentObjectsAreNotFound) {
    // The value for "not found" is the largest signed 32-bit number rather than −1, so it stays
    // positive when stored in an int.
    EXPECT_EQ(CC_INVALID_INDEX, 0x7FFFFFFFu);
    CCArray* empty = CCArray::array();
    EXPECT_EQ(empty->indexOfObject(item('A')), CC_INVALID_INDEX);
    EXPECT_FALSE(empty->containsObject(item('A')));
    CCArray* a = make("ABC");
    EXPECT_EQ(a->indexOfObject(item('D')), CC_INVALID_INDEX);
    EXPECT_FALSE(a->containsObject(item('D')));
    EXPECT_EQ(a->indexOfObject(item('C')), 2u);
    EXPECT_TRUE(a->containsObject(item('B')));
}

// Each slot holds its own reference, so A starts at 1 + 2. A removal takes out one occurrence, the
// first: ABA becomes BA. The fast removal then finds A in the last slot, and no other object has
// to move.
TEST_F(CCArrayTest, DuplicatesAreHeldTwiceAndRemovedOneAtATime) {
    CCArray* a = make("ABA");
    EXPECT_EQ(item('A')->retainCount(), 3u);
    a->removeObject(item('A'));
    EXPECT_EQ(labels(a), "BA");
    EXPECT_EQ(item('A')->retainCount(), 2u);
    a->fastRemoveObject(item('A'));
    EXPECT_EQ(labels(a), "B");
    EXPECT_EQ(item('A')->retainCount(), 1u);
}

TEST_F(CCArrayTest, EditingOperationsGiveTheExpectedOrder) {
    struct Case {
        const char* name;
        std::function<void(CCArrayTest&, CCArray*)> op;
        const char* expected;
    };
    // The fast removals fill the gap with the last object, so ABC without A is CB; the ordinary
    // ones shift the rest down and give BC. When the removed object is the last, both agree. An
    // absent object leaves the array alone, and an exchange needs both partners present. Inserting
    // at the count is allowed and appends.
    const Case cases[] = {
        {"fastRemoveObjectAtIndex 0", [](CCArrayTest&, CCArray* a) { a->fastRemoveObjectAtIndex(0); }, "CB"},
        {"removeObjectAtIndex 0", [](CCArrayTest&, CCArray* a) { a->removeObjectAtIndex(0); }, "BC"},
        {"fastRemoveObject A", [](CCArrayTest& t, CCArray* a) { a->fastRemoveObject(t.item('A')); }, "CB"},
        {"removeObject A", [](CCArrayTest& t, CCArray* a) { a->removeObject(t.item('A')); }, "BC"},
        {"fastRemoveObjectAtIndex last", [](CCArrayTest&, CCArray* a) { a->fastRemoveObjectAtIndex(2); }, "AB"},
        {"fastRemoveObjectAtIndex 1", [](CCArrayTest&, CCArray* a) { a->fastRemoveObjectAtIndex(1); }, "AC"},
        {"removeObjectAtIndex last", [](CCArrayTest&, CCArray* a) { a->removeObjectAtIndex(2); }, "AB"},
        {"removeLastObject", [](CCArrayTest&, CCArray* a) { a->removeLastObject(); }, "AB"},
        {"removeObject absent", [](CCArrayTest& t, CCArray* a) { a->removeObject(t.item('D')); }, "ABC"},
        {"fastRemoveObject absent", [](CCArrayTest& t, CCArray* a) { a->fastRemoveObject(t.item('D')); }, "ABC"},
        {"removeObjectsInArray", [](CCArrayTest& t, CCArray* a) { a->removeObjectsInArray(t.make("CAD")); }, "B"},
        {"removeAllObjects", [](CCArrayTest&, CCArray* a) { a->removeAllObjects(); }, ""},
        {"exchangeObject with absent", [](CCArrayTest& t, CCArray* a) { a->exchangeObject(t.item('A'), t.item('D')); }, "ABC"},
        {"exchangeObject absent first", [](CCArrayTest& t, CCArray* a) { a->exchangeObject(t.item('D'), t.item('A')); }, "ABC"},
        {"exchangeObject", [](CCArrayTest& t, CCArray* a) { a->exchangeObject(t.item('A'), t.item('C')); }, "CBA"},
        {"exchangeObjectAtIndex", [](CCArrayTest&, CCArray* a) { a->exchangeObjectAtIndex(0, 1); }, "BAC"},
        {"replaceObjectAtIndex", [](CCArrayTest& t, CCArray* a) { a->replaceObjectAtIndex(1, t.item('D')); }, "ADC"},
        {"insertObject front", [](CCArrayTest& t, CCArray* a) { a->insertObject(t.item('D'), 0); }, "DABC"},
        {"insertObject middle", [](CCArrayTest& t, CCArray* a) { a->insertObject(t.item('D'), 2); }, "ABDC"},
        {"insertObject end", [](CCArrayTest& t, CCArray* a) { a->insertObject(t.item('D'), 3); }, "ABCD"},
    };
    for (const Case& c : cases) {
        // Each operation starts from a fresh ABC, so the rows do not depend on one another.
        CCArray* a = make("ABC");
        c.op(*this, a);
        EXPECT_EQ(labels(a), c.expected) << c.name;
    }
}

TEST_F(CCArrayTest, ReverseSwapsAroundTheMiddle) {
    // Covers no pair to swap, even counts, and an odd count whose middle object stays in place.
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"A", "A"}, {"AB", "BA"}, {"ABCD", "DCBA"}, {"ABCDE", "EDCBA"}};
    for (const auto& [in, out] : cases) {
        CCArray* a = make(in);
        a->reverseObjects();
        EXPECT_EQ(labels(a), out) << in;
    }
}

// Trimming brings the capacity down to the count but not below 1; at 0 the later doubling could
// not make room. The append after it shows that a full, trimmed array still grows.
TEST_F(CCArrayTest, ReduceMemoryFootprintTrimsToCountOrOne) {
    struct Case {
        uint32_t capacity;
        const char* content;
        uint32_t after;
    };
    const Case cases[] = {{8, "", 1}, {8, "ABC", 3}, {1, "", 1}, {4, "ABCD", 4}, {0, "A", 1}};
    for (const Case& c : cases) {
        CCArray* a = make(c.content, c.capacity);
        a->reduceMemoryFootprint();
        EXPECT_EQ(a->capacity(), c.after) << c.capacity << " " << c.content;
        EXPECT_EQ(labels(a), c.content);
        a->addObject(item('E'));  // still usable after trimming
        EXPECT_EQ(a->lastObject(), item('E'));
    }
}

TEST_F(CCArrayTest, LastAndRandomObjectOfEmptyArrayAreNull) {
    CCArray* a = CCArray::array();
    EXPECT_EQ(a->lastObject(), nullptr);
    EXPECT_EQ(a->randomObject(), nullptr);
    a->addObject(item('A'));
    a->addObject(item('B'));
    EXPECT_EQ(a->lastObject(), item('B'));
}

// The index is count × r / 2^31 computed in float and cut to a whole number. A float has 24
// significant bits, so large r are rounded first, sometimes up to 2^31 itself; the result is then
// held at count − 1.
TEST_F(CCArrayTest, RandomIndexFollowsSinglePrecisionFormulaAndStaysBelowCount) {
    struct Case {
        uint32_t count;
        long r;
        uint32_t index;
    };
    // The third row depends on rounding as well: 5 × 0x33333333 is 2^32 − 1, which exact
    // arithmetic would cut to 1. In the fifth, 0x7FFFFF00 fits a float exactly, and 1000 times the
    // fraction stays just below 1000.
    const Case cases[] = {
        {5, 0, 0},
        {5, 0x40000000, 2},         // 5 * 0.5
        {5, 0x33333333, 2},         // 5 * 0.4
        {3, 0x55555555, 2},         // in exact arithmetic 1.99999…; single precision rounds it up to 2
        {1000, 0x7FFFFF00, 999},
        {3, 0x7FFFFFFF, 2},         // float(2^31 - 1) is 2^31: the product would reach the count
        {1, 0x7FFFFFFF, 0},
        {1000, 0x7FFFFFC0, 999},    // rounds to 2^31 as well
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCArray::randomIndex(c.count, c.r), c.index) << c.count << " " << c.r;
        EXPECT_LT(CCArray::randomIndex(c.count, c.r), c.count);
    }
}

TEST_F(CCArrayTest, RandomObjectDrawsFromRandom) {
    CCArray* a = make("ABCDE");
    for (unsigned seed : {1u, 7u, 12345u}) {
        srandom(seed);
        long r = random();
        // Seeding again with the same value replays the sequence, so r is the number randomObject
        // will draw. The check holds as long as it takes its index from the first draw.
        srandom(seed);
        EXPECT_EQ(a->randomObject(), a->objectAtIndex(CCArray::randomIndex(5, r)));
    }
}

// The comparison goes through the receiver's objects and asks for an equal one at the same index
// of the other array. It is therefore not symmetric: AB equals ABC, but a longer receiver does not
// equal a shorter argument. An empty receiver equals everything, null included.
TEST_F(CCArrayTest, IsEqualToArrayWalksTheReceiverOnly) {
    std::vector<Ref<KeyedItem>> keyed;
    for (int k : {0, 1, 2}) keyed.push_back(Ref<KeyedItem>::adopt(new KeyedItem("k", k)));
    // Exactly sized so that reading past its objects would be caught by the address sanitizer.
    CCArray* shortKeyed = CCArray::arrayWithCapacity(2);
    shortKeyed->addObject(keyed[0]);
    shortKeyed->addObject(keyed[1]);
    CCArray* fullKeyed = CCArray::arrayWithObjects({keyed[0], keyed[1], keyed[2]});
    std::vector<Ref<KeyedItem>> keyedCopy;
    // Different objects with the same keys: comparing pointers would fail here, so the last row
    // proves that isEqual is used.
    for (int k : {0, 1, 2}) keyedCopy.push_back(Ref<KeyedItem>::adopt(new KeyedItem("c", k)));
    CCArray* fullKeyedCopy = CCArray::arrayWithObjects({keyedCopy[0], keyedCopy[1], keyedCopy[2]});

    struct Case {
        const char* name;
        CCArray* receiver;
        CCArray* other;
        bool equal;
    };
    const Case cases[] = {
        {"empty vs any", CCArray::array(), make("ABC"), true},
        {"empty vs null", CCArray::array(), nullptr, true},
        {"same objects", make("AB"), make("AB"), true},
        {"other longer", make("AB"), make("ABC"), true},
        {"other shorter", fullKeyed, shortKeyed, false},
        {"other empty", make("A"), CCArray::array(), false},
        {"non-empty vs null", make("A"), nullptr, false},
        {"other order", make("AB"), make("BA"), false},
        {"equal by value", fullKeyed, fullKeyedCopy, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.receiver->isEqualToArray(c.other), c.equal) << c.name;
}

TEST_F(CCArrayTest, EnumerationHandsOutTheSlotBlockInOneBatch) {
    CCArray* a = make("ABCDE");
    // Iteration runs directly over the array's own slots, so begin and end are plain pointers into
    // the block.
    EXPECT_EQ(a->begin(), a->data()->items);
    EXPECT_EQ(a->end() - a->begin(), 5);
    std::string seen;
    for (NSObject* o : *a) seen += static_cast<Item*>(o)->label;
    EXPECT_EQ(seen, "ABCDE");
    int n = 0;
    // An empty array must not enter the loop at all; any object met would raise n.
    for (NSObject* o : *CCArray::array()) n += o != nullptr;
    EXPECT_EQ(n, 0);
}

TEST_F(CCArrayTest, InsertionSortSwapsOnlyOnAnswerOneAndKeepsTies) {
    // keys:      A=3 B=1 C=2 D=1 E=3
    const int keys[] = {3, 1, 2, 1, 3};
    for (int i = 0; i < 5; ++i) items[i]->key = keys[i];

    CCArray* a = make("ABCDE");
    a->insertionSortUsingCFuncComparator(compareSlotsByKey);
    EXPECT_EQ(labels(a), "BDCAE");

    CCArray* b = make("ABCDE");
    b->insertionSort(compare_selector(Item::compare));
    EXPECT_EQ(labels(b), "BDCAE");

    // An answer of 2 means nothing to the insertion sorts.
    CCArray* c = make("ABCDE");
    // Greater is reported as 2, so no swap happens and the array keeps its first order.
    c->insertionSortUsingCFuncComparator(compareSlotsAnswering2);
    EXPECT_EQ(labels(c), "ABCDE");
    CCArray* d = make("ABCDE");
    d->insertionSort(compare_selector(Item::compareAnswering2));
    EXPECT_EQ(labels(d), "ABCDE");
}

// Equal objects come out in reverse: with keys 2, 1, 2 the order is B, then C before A. This is
// the opposite of the insertion sorts, so code that depends on the order of ties cannot switch
// between them.
TEST_F(CCArrayTest, SortUsingSelectorPutsTheLaterOfEqualObjectsFirst) {
    struct Case {
        std::vector<int> keys;  // for A, B, C, ...
        const char* expected;
    };
    const Case cases[] = {
        {{2, 1, 2}, "BCA"},
        {{1, 1}, "BA"},
        {{5, 4, 3, 2, 1}, "EDCBA"},
        {{1, 2, 3, 4, 5}, "ABCDE"},
        {{2, 2, 1, 1, 0}, "EDCBA"},
        {{7}, "A"},
    };
    for (const Case& c : cases) {
        AutoreleasePool pool;  // the arrays of earlier cases are gone, so counts are this case's alone
        std::string content;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            items[i]->key = c.keys[i];
            content += static_cast<char>('A' + i);
        }
        CCArray* a = make(content);
        a->sortUsingSelector(compare_selector(Item::compare));
        EXPECT_EQ(labels(a), c.expected) << content;
        // One reference is the test's and one the array's; a sort that moved objects by removing
        // and adding them carelessly would change this.
        for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(items[i]->retainCount(), 2u);
    }
}

namespace {
// The context pointer is passed through the sort untouched and must point to a bool. The answers
// are again just 1 and 0.
intptr_t descendingIfContext(NSObject* a, NSObject* b, void* context) {
    bool descending = *static_cast<bool*>(context);
    int x = static_cast<Item*>(a)->key, y = static_cast<Item*>(b)->key;
    return descending ? (x < y ? 1 : 0) : (x > y ? 1 : 0);
}

// Distinct keys in a scrambled order.
std::vector<int> scrambledKeys(int n) {
    // The keys are a permutation of 0 to n − 1 as long as n is not a multiple of 37. For n = 3
    // they are 2, 0, 1.
    std::vector<int> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = (i * 37 + 11) % n;
    return keys;
}
}  // namespace

// Runs every sort over the same objects. Since the keys are distinct, the different treatment of
// ties plays no part and one expected order serves all: the key at index i is i, or n − 1 − i when
// descending.
TEST(CCArraySort, AllSortsOrderManyObjectsAndKeepEveryReference) {
    struct Case {
        const char* name;
        std::function<void(CCArray*)> sort;
        bool descending;
    };
    // Static, so that lambdas without captures can take their addresses; such lambdas reach static
    // locals but not ordinary ones.
    static bool yes = true, no = false;
    const Case cases[] = {
        {"sortUsingSelector", [](CCArray* a) { a->sortUsingSelector(compare_selector(Item::compare)); }, false},
        {"sortUsingFunction", [](CCArray* a) { a->sortUsingFunction(descendingIfContext, &no); }, false},
        {"sortUsingFunction descending", [](CCArray* a) { a->sortUsingFunction(descendingIfContext, &yes); }, true},
        {"insertionSort", [](CCArray* a) { a->insertionSort(compare_selector(Item::compare)); }, false},
        {"insertionSortUsingCFuncComparator", [](CCArray* a) { a->insertionSortUsingCFuncComparator(compareSlotsByKey); }, false},
        {"qsortUsingCFuncComparator", [](CCArray* a) { a->qsortUsingCFuncComparator(compareSlotsByKey); }, false},
        {"mergesortLUsingCFuncComparator", [](CCArray* a) { a->mergesortLUsingCFuncComparator(compareSlotsByKey); }, false},
    };
    for (int n : {2, 3, 17, 64, 101}) {
        std::vector<Ref<Item>> owned;
        for (int k : scrambledKeys(n)) owned.push_back(Ref<Item>::adopt(new Item("x", k)));
        for (const Case& c : cases) {
            // Drained at the end of each round, which releases that round's array. Without it the
            // counts would rise from one sort to the next, and the expected 2 would hold just
            // once.
            AutoreleasePool pool;
            CCArray* a = CCArray::array();
            for (auto& it : owned) a->addObject(it);
            c.sort(a);
            ASSERT_EQ(a->count(), static_cast<uint32_t>(n));
            // A set of pointers drops repeats, so a sort that lost one object and doubled another
            // would leave fewer than n.
            std::set<NSObject*> seen(a->begin(), a->end());
            EXPECT_EQ(seen.size(), static_cast<size_t>(n)) << c.name;
            for (int i = 0; i < n; ++i) {
                int expected = c.descending ? n - 1 - i : i;
                EXPECT_EQ(static_cast<Item*>(a->objectAtIndex(i))->key, expected) << c.name << " n=" << n << " i=" << i;
            }
            for (auto& it : owned) EXPECT_EQ(it->retainCount(), 2u) << c.name;
        }
    }
}

TEST(CCArraySort, MergeSortIsStableOverPointerSlots) {
    std::vector<Ref<Item>> owned;
    const int n = 50;
    // The keys repeat as 0, 2, 4, 1, 3, giving ten objects for each key. The label records the
    // position at the start, so among equal keys the labels must rise.
    for (int i = 0; i < n; ++i) owned.push_back(Ref<Item>::adopt(new Item(std::to_string(i), (i * 7) % 5)));
    CCArray* a = CCArray::array();
    for (auto& it : owned) a->addObject(it);
    a->mergesortLUsingCFuncComparator(compareSlotsByKey);
    for (int i = 1; i < n; ++i) {
        auto* prev = static_cast<Item*>(a->objectAtIndex(i - 1));
        auto* cur = static_cast<Item*>(a->objectAtIndex(i));
        ASSERT_LE(prev->key, cur->key);
        if (prev->key == cur->key) {
            EXPECT_LT(std::stoi(prev->label), std::stoi(cur->label)) << "tie order lost at " << i;
        }
    }
    // The C routine works on the raw storage and reports success with 0.
    EXPECT_EQ(ccArrayMergeSort(a->data(), sizeof(NSObject*), compareSlotsByKey), 0);
}

TEST_F(CCArrayTest, RetainCountsFollowEntryAndExit) {
    // Not autoreleased, so that its dealloc is observable.
    CCArray* a = new CCArray();
    ASSERT_TRUE(a->init());
    a->addObject(item('A'));
    a->insertObject(item('B'), 0);
    // The array is now B B A: B has the test's reference and two slots, A one slot.
    a->insertObject(item('B'), 1);
    EXPECT_EQ(item('A')->retainCount(), 2u);
    EXPECT_EQ(item('B')->retainCount(), 3u);
    a->replaceObjectAtIndex(0, item('C'));
    EXPECT_EQ(item('B')->retainCount(), 2u);
    EXPECT_EQ(item('C')->retainCount(), 2u);
    a->replaceObjectAtIndex(0, item('C'));  // replacing an object with itself keeps it alive
    EXPECT_EQ(item('C')->retainCount(), 2u);
    {
        AutoreleasePool pool;
        CCArray* full = make("AB", 2);
        full->replaceObjectAtIndex(1, item('E'));  // room is made as for an insertion first
        // Replacing leaves the count at 2, yet the full array still doubles from 2 to 4.
        EXPECT_EQ(full->capacity(), 4u);
        EXPECT_EQ(labels(full), "AE");
    }
    // An exchange moves pointers within the array and touches no counts.
    a->exchangeObjectAtIndex(0, 2);
    EXPECT_EQ(item('A')->retainCount(), 2u);
    {
        // The caller owns what copy returns, so it is adopted. The copy holds references of its
        // own, which raises A to 3 until the copy lets go of it.
        Ref<CCArray> copy = Ref<CCArray>::adopt(a->copy());
        EXPECT_EQ(copy->className(), "CCArray");
        EXPECT_EQ(labels(copy), labels(a));
        EXPECT_EQ(item('A')->retainCount(), 3u);
        copy->removeAllObjects();
        EXPECT_EQ(a->count(), 3u);  // independent storage
    }
    EXPECT_EQ(item('A')->retainCount(), 2u);
    a->removeAllObjects();
    // Emptying the array keeps its storage: the capacity reached with three objects remains.
    EXPECT_EQ(a->capacity(), 4u);
    for (char c : std::string("ABC")) EXPECT_EQ(item(c)->retainCount(), 1u);
    a->addObject(item('D'));
    a->addObject(item('D'));
    EXPECT_EQ(item('D')->retainCount(), 3u);
    a->release();  // dealloc destroys the storage
    EXPECT_EQ(item('D')->retainCount(), 1u);
}

TEST(CCArrayLifetime, ObjectsAreReleasedLastToFirst) {
    struct Case {
        const char* name;
        std::function<void(CCArray*)> empty;
    };
    const Case cases[] = {
        {"removeAllObjects", [](CCArray* a) { a->removeAllObjects(); }},
        {"dealloc", [](CCArray* a) { a->release(); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        CCArray* a = new CCArray();
        ASSERT_TRUE(a->init());
        for (const char* l : {"A", "B", "C"}) {
            Item* it = new Item(l, 0, &log);
            a->addObject(it);
            // Gives up the creator's reference, leaving the array as the sole owner. Any removal
            // then destroys the item at once and shows in the log.
            it->release();
        }
        EXPECT_TRUE(log.empty());
        c.empty(a);
        EXPECT_EQ(log, (std::vector<std::string>{"dealloc C", "dealloc B", "dealloc A"})) << c.name;
        // In the dealloc case the array released itself away in the step above, and a second
        // release would touch a destroyed object.
        if (std::string(c.name) != "dealloc") a->release();
    }
}

// A's message appends D while the sending is under way. The count is read again after each send,
// so D is reached in the same pass and hit once, like the others.
TEST_F(CCArrayTest, SendingReachesEveryObjectAndRereadsTheCount) {
    CCArray* a = make("ABC");
    item('A')->growOnHit = a;
    item('A')->extra = item('D');
    a->makeObjectsPerformSelector(callfunc_selector(Item::hit));
    EXPECT_EQ(labels(a), "ABCD");
    for (char c : std::string("ABCD")) EXPECT_EQ(item(c)->hits, 1) << c;

    a->makeObjectsPerformSelector(callfuncO_selector(Item::hitWith), item('E'));
    for (char c : std::string("ABCD")) EXPECT_EQ(item(c)->args, std::vector<NSObject*>{item('E')}) << c;

    // The roles are turned round here: E receives one message for each object in the array, with
    // that object as the argument.
    a->makeObjectPerformSelectorWithArrayObjects(item('E'), callfuncO_selector(Item::hitWith));
    EXPECT_EQ(item('E')->args, (std::vector<NSObject*>{item('A'), item('B'), item('C'), item('D')}));
}

// The C routine under makeObjectPerformSelectorWithArrayObjects: one message to the target per object, first
// to last, the count read again after every send (objects the target appends are reached too); a null target
// gets nothing; an empty array sends nothing.
TEST_F(CCArrayTest, SendEachToReachesTheTargetOncePerObjectAndRereadsTheCount) {
    ccArray* arr = ccArrayCreate(2);
    for (char c : std::string("ABC")) ccArrayAppend(arr, item(c));
    Item* target = item('E');
    // The target appends D when it hears B: D is sent too, once.
    struct Grower : Item {
        using Item::Item;
        ccArray* grow = nullptr;
        NSObject* growAfter = nullptr;
        NSObject* extraItem = nullptr;
        void hearWith(NSObject* o) {
            args.push_back(o);
            // Appends during the send that delivers B, so the list becomes longer between two
            // steps of the loop that is walking it.
            if (o == growAfter) ccArrayAppend(grow, extraItem);
        }
    };
    Ref<Grower> grower = Ref<Grower>::adopt(new Grower("G", 9));
    grower->grow = arr;
    grower->growAfter = item('B');
    grower->extraItem = item('D');
    ccArraySendEachTo(arr, grower, callfuncO_selector(Grower::hearWith));
    EXPECT_EQ(grower->args, (std::vector<NSObject*>{item('A'), item('B'), item('C'), item('D')}));
    EXPECT_EQ(arr->count, 4u);
    for (char c : std::string("ABCD")) EXPECT_TRUE(item(c)->args.empty()) << "the objects themselves hear nothing: " << c;

    ccArraySendEachTo(arr, target, callfuncO_selector(Item::hitWith));
    EXPECT_EQ(target->args, (std::vector<NSObject*>{item('A'), item('B'), item('C'), item('D')}));
    target->args.clear();
    ccArraySendEachTo(arr, nullptr, callfuncO_selector(Item::hitWith));  // nothing, no crash
    EXPECT_TRUE(target->args.empty());
    // Clearing leaves the storage usable with a count of 0, so the next call sends nothing.
    ccArrayClear(arr);
    ccArraySendEachTo(arr, target, callfuncO_selector(Item::hitWith));
    EXPECT_TRUE(target->args.empty());
    ccArrayDestroy(arr);
}

TEST_F(CCArrayTest, DescriptionListsEveryObject) {
    CCArray* a = make("AB");
    // Every object is followed by a comma, the last one too. The prefix holds the class name and
    // the address and lacks the closing bracket.
    EXPECT_EQ(a->description(), a->descriptionPrefix() + "> = ( A, B, )");
    CCArray* empty = CCArray::array();
    EXPECT_EQ(empty->description(), empty->descriptionPrefix() + "> = ( )");
    // A search backwards from position 0 can match only at the start, so this checks how the text
    // begins without needing the address.
    EXPECT_EQ(empty->descriptionPrefix().rfind("<CCArray = 0x", 0), 0u);
}

TEST_F(CCArrayTest, ConstructorsCopyTheirSource) {
    CCArray* src = make("ABC");
    CCArray* copy = CCArray::arrayWithArray(src);
    EXPECT_EQ(labels(copy), "ABC");
    // The copy is sized by the source's count of 3, not by its capacity, which is 4 after growing
    // from 2.
    EXPECT_EQ(copy->capacity(), 3u);
    EXPECT_TRUE(copy->isEqualToArray(src));
    EXPECT_EQ(CCArray::arrayWithArray(nullptr)->count(), 0u);
    CCArray* listed = CCArray::arrayWithObjects({item('E'), item('D')});
    EXPECT_EQ(labels(listed), "ED");
    // The first null ends the list, so B is not taken in.
    EXPECT_EQ(labels(CCArray::arrayWithObjects({item('A'), nullptr, item('B')})), "A");
}

// Unlike the object array, this one stores plain numbers and counts no references. Inserting
// shifts the later values up, and removing shifts them down, so the order survives. The capacity
// stays at 5 through all of it.
TEST(CCValueArray, InsertAndRemoveKeepTheOrderOfValues) {
    ccCArray* v = ccValueArrayCreate(0);
    EXPECT_EQ(v->capacity, 1u);
    ccValueArrayDestroy(v);

    v = ccValueArrayCreate(5);
    ccValueArrayInsertAt(v, 10, 0);  // [10]
    ccValueArrayInsertAt(v, 30, 1);  // [10 30]
    ccValueArrayInsertAt(v, 20, 1);  // [10 20 30]
    ccValueArrayInsertAt(v, 5, 0);   // [5 10 20 30]
    ASSERT_EQ(v->count, 4u);
    EXPECT_EQ(std::vector<uint32_t>(v->items, v->items + v->count), (std::vector<uint32_t>{5, 10, 20, 30}));
    ccValueArrayRemoveAt(v, 1);
    EXPECT_EQ(std::vector<uint32_t>(v->items, v->items + v->count), (std::vector<uint32_t>{5, 20, 30}));
    ccValueArrayRemoveAt(v, 2);
    EXPECT_EQ(std::vector<uint32_t>(v->items, v->items + v->count), (std::vector<uint32_t>{5, 20}));
    EXPECT_EQ(v->capacity, 5u);
    ccValueArrayDestroy(v);
    // Destroying null is allowed and does nothing.
    ccValueArrayDestroy(nullptr);
}

#ifndef NDEBUG
// Applies to builds with assertions: the second insertion into a single slot must stop the
// process, and the message must contain "capacity".
TEST(CCValueArrayDeathTest, InsertingIntoAFullArrayIsCaught) {
    EXPECT_DEATH(
        {
            ccCArray* v = ccValueArrayCreate(1);
            ccValueArrayInsertAt(v, 1, 0);
            ccValueArrayInsertAt(v, 2, 1);
        },
        "capacity");
}

// Index 0 is already outside an empty array for reading. For inserting, 0 would be the end and
// allowed, so 1 is the first bad index.
TEST(CCArrayDeathTest, IndicesBeyondTheCountAreCaught) {
    CCArray* a = CCArray::array();
    EXPECT_DEATH(a->objectAtIndex(0), "index");
    EXPECT_DEATH(a->removeLastObject(), "count");
    EXPECT_DEATH(a->insertObject(nullptr, 1), "index");
}
#else
// With assertions compiled out the insertion makes room instead, and five values in an array
// created for one all survive in order.
TEST(CCValueArray, InsertingIntoAFullArrayNeverWritesPastTheBlock) {
    ccCArray* v = ccValueArrayCreate(1);
    for (uint32_t i = 0; i < 5; ++i) ccValueArrayInsertAt(v, i, i);
    EXPECT_EQ(std::vector<uint32_t>(v->items, v->items + v->count), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_GE(v->capacity, 5u);
    ccValueArrayDestroy(v);
}
#endif

namespace {
// A coder that keeps encoded objects in memory by key, to see what the array writes and reads.
class MemoryCoder : public NSCoder {
public:
    // The map holds a reference, so an encoded object outlives the pool or array it came from.
    // Encoding under the same key again replaces the earlier object.
    void encodeObject(NSObject* obj, std::string_view key) override { objects[std::string(key)] = obj; }
    void encodeBool(bool, std::string_view) override {}
    void encodeInt64(int64_t, std::string_view) override {}
    void encodeDouble(double, std::string_view) override {}
    void encodeBytes(const void*, std::size_t, std::string_view) override {}
    bool containsValueForKey(std::string_view key) const override { return objects.count(std::string(key)) > 0; }
    NSObject* decodeObjectForKey(std::string_view key) override {
        auto it = objects.find(std::string(key));
        // A missing key gives null, as does a key holding null; containsValueForKey tells the two
        // apart.
        return it == objects.end() ? nullptr : it->second.get();
    }
    bool decodeBoolForKey(std::string_view) override { return false; }
    int64_t decodeInt64ForKey(std::string_view) override { return 0; }
    double decodeDoubleForKey(std::string_view) override { return 0; }
    const uint8_t* decodeBytesForKey(std::string_view, std::size_t* length) override {
        if (length) *length = 0;
        return nullptr;
    }
    std::map<std::string, Ref<NSObject>> objects;
};
}  // namespace

TEST_F(CCArrayTest, PlatformArraysConvertBothWaysInOrder) {
    NSArray* ns = make("CAB")->getNSArray();
    ASSERT_NE(ns, nullptr);
    ASSERT_EQ(ns->count(), 3u);
    EXPECT_EQ(ns->objectAtIndex(0), item('C'));
    EXPECT_EQ(ns->objectAtIndex(2), item('B'));

    CCArray* back = CCArray::arrayWithNSArray(ns);
    EXPECT_EQ(labels(back), "CAB");
    EXPECT_EQ(back->capacity(), 3u);

    // One object in one slot, then three more: room for all four is found before the first is
    // added.
    CCArray* a = make("D", 1);
    a->addObjectsFromNSArray(ns);
    EXPECT_EQ(labels(a), "DCAB");
    EXPECT_EQ(a->capacity(), 4u);  // 1 -> 2 -> 4, reserved before pushing
    // A null source adds nothing and leaves the contents alone.
    a->addObjectsFromNSArray(nullptr);
    EXPECT_EQ(a->count(), 4u);

    EXPECT_EQ(CCArray::arrayWithNSArray(nullptr)->count(), 0u);
    EXPECT_EQ(CCArray::array()->getNSArray()->count(), 0u);
}

TEST_F(CCArrayTest, CodingWritesAndReadsAPlatformArrayUnderNsarray) {
    Ref<MemoryCoder> coder = Ref<MemoryCoder>::adopt(new MemoryCoder());
    make("BCA")->encodeWithCoder(coder);
    // One entry in the map means the array writes its contents as a single object and nothing else
    // through encodeObject.
    ASSERT_EQ(coder->objects.size(), 1u);
    auto* stored = dynamic_cast<NSArray*>(coder->decodeObjectForKey("nsarray"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->count(), 3u);

    Ref<CCArray> decoded = Ref<CCArray>::adopt(new CCArray());
    // Decoding takes the place of init on a newly created array.
    ASSERT_TRUE(decoded->initWithCoder(coder));
    EXPECT_EQ(labels(decoded), "BCA");
}

TEST_F(CCArrayTest, DecodingWithoutAnArrayUnderTheKeyGivesAnEmptyArray) {
    struct Case {
        const char* name;
        std::function<void(MemoryCoder*)> fill;
    };
    // A proper array under another name is not looked for, and an object of the wrong class under
    // the right name is ignored. In each case decoding still succeeds, with an empty array of
    // capacity 1.
    const Case cases[] = {
        {"absent key", [](MemoryCoder*) {}},
        {"other key", [this](MemoryCoder* c) { c->encodeObject(make("AB")->getNSArray(), "array"); }},
        {"not an array", [this](MemoryCoder* c) { c->encodeObject(item('A'), "nsarray"); }},
    };
    for (const Case& c : cases) {
        Ref<MemoryCoder> coder = Ref<MemoryCoder>::adopt(new MemoryCoder());
        c.fill(coder);
        Ref<CCArray> decoded = Ref<CCArray>::adopt(new CCArray());
        ASSERT_TRUE(decoded->initWithCoder(coder)) << c.name;
        EXPECT_EQ(decoded->count(), 0u) << c.name;
        EXPECT_EQ(decoded->capacity(), 1u) << c.name;
    }
    // Even without a coder the array comes out initialised and empty.
    Ref<CCArray> fromNull = Ref<CCArray>::adopt(new CCArray());
    EXPECT_TRUE(fromNull->initWithCoder(nullptr));
    EXPECT_EQ(fromNull->count(), 0u);
}

namespace {
std::vector<std::string> strings(const CCArray* a) {
    std::vector<std::string> out;
    for (NSObject* o : *a) {
        auto* s = dynamic_cast<NSString*>(o);
        // An object that is not a string shows as "?", so a mixed list can still be compared in
        // one go.
        out.push_back(s ? s->UTF8String() : std::string("?"));
    }
    return out;
}
}  // namespace

TEST(CCArrayArchiving, RoundTripsItsObjectsInOrderThroughTheKeyedArchiver) {
    // "red" occurs twice to show that a repeated value keeps both places, and the number shows
    // that the classes may be mixed.
    CCArray* a = CCArray::arrayWithObjects({NSString::stringWithUTF8String("red"), NSString::stringWithUTF8String("green"),
                                            NSString::stringWithUTF8String("red"), NSNumber::numberWithInt(7)});
    NSData* archived = NSKeyedArchiver::archivedDataWithRootObject(a);
    ASSERT_NE(archived, nullptr);
    auto* back = dynamic_cast<CCArray*>(NSKeyedUnarchiver::unarchiveObjectWithData(archived));
    ASSERT_NE(back, nullptr);
    // The count is checked first because isEqualToArray walks the receiver alone and would also
    // accept a shortened result.
    ASSERT_EQ(back->count(), 4u);
    EXPECT_EQ(strings(back), (std::vector<std::string>{"red", "green", "red", "?"}));
    EXPECT_TRUE(back->isEqualToArray(a));
    auto* n = dynamic_cast<NSNumber*>(back->objectAtIndex(3));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->intValue(), 7);

    // Nested inside another archived collection, and empty.
    NSDictionary* holder = NSDictionary::dictionaryWithEntries({{"list", a}, {"none", CCArray::array()}});
    auto* holderBack = dynamic_cast<NSDictionary*>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(holder)));
    ASSERT_NE(holderBack, nullptr);
    auto* list = dynamic_cast<CCArray*>(holderBack->objectForKey("list"));
    auto* none = dynamic_cast<CCArray*>(holderBack->objectForKey("none"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(strings(list), strings(a));
    EXPECT_EQ(none->count(), 0u);
}

TEST(CCArrayArchiving, AnArchivedArrayWithoutItsKeyDecodesEmpty) {
    CCArray* a = CCArray::arrayWithObjects({NSString::stringWithUTF8String("x")});
    NSData* archived = NSKeyedArchiver::archivedDataWithRootObject(a);
    ASSERT_NE(archived, nullptr);
    // Rename the key in place (same length), as an archive written without it would read.
    std::vector<uint8_t> bytes = archived->vector();
    const std::string key = "nsarray";
    auto it = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(it, bytes.end());
    *(it + 6) = 'x';
    // The search must now fail, which proves the key stood in the archive just once and no
    // readable copy of it is left.
    ASSERT_EQ(std::search(bytes.begin(), bytes.end(), key.begin(), key.end()), bytes.end());
    auto* back = dynamic_cast<CCArray*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    // The array object itself is still restored by its class; it is just empty, as when a coder
    // lacks the key.
    EXPECT_EQ(back->count(), 0u);
    EXPECT_EQ(back->capacity(), 1u);
}
