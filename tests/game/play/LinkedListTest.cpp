// The chain's linked list: sentinels, insertions at both ends and around anchors, the links a removed node
// keeps, node lifetime (removed nodes held elsewhere stay valid, a destroyed list frees what it links) and
// the archive form.
#include <gtest/gtest.h>

#include <vector>

#include "play/DoublyLinkedList.h"
#include "support/NSArray.h"
#include "support/NSData.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSString.h"

namespace {

// A node that counts how many of its kind are alive, to see frees and leaks.
class CountedNode : public DoublyLinkedListNode {
public:
    static int live;
    CountedNode() { ++live; }
    ~CountedNode() override { --live; }
};
int CountedNode::live = 0;

DoublyLinkedListNode* node() { return ccAutorelease(new DoublyLinkedListNode()); }

// The nodes from the first to the last, checking both directions agree and the length.
std::vector<DoublyLinkedListNode*> walk(DoublyLinkedList* l) {
    std::vector<DoublyLinkedListNode*> forward;
    for (DoublyLinkedListNode* n = l->firstNode(); n != l->tail(); n = n->next()) forward.push_back(n);
    std::vector<DoublyLinkedListNode*> backward;
    for (DoublyLinkedListNode* n = l->lastNode(); n != l->head(); n = n->previous()) backward.insert(backward.begin(), n);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int32_t>(forward.size()), l->length());
    EXPECT_EQ(l->head()->previous(), nullptr);
    EXPECT_EQ(l->tail()->next(), nullptr);
    return forward;
}

}  // namespace

TEST(LinkedList, ANewListIsEmptyBetweenItsSentinels) {
    AutoreleasePool pool;
    DoublyLinkedList* l = obelCreate<DoublyLinkedList>();
    EXPECT_EQ(l->length(), 0);
    EXPECT_EQ(l->firstNode(), l->tail());
    EXPECT_EQ(l->lastNode(), l->head());
    EXPECT_NE(l->head(), l->tail());
    EXPECT_TRUE(walk(l).empty());
    EXPECT_EQ(l->description(), "\n");
}

TEST(LinkedList, HeadAndTailInsertionIntoAnEmptyListGiveTheSameList) {
    AutoreleasePool pool;
    for (bool toHead : {true, false}) {
        DoublyLinkedList* l = obelCreate<DoublyLinkedList>();
        DoublyLinkedListNode* a = node();
        toHead ? l->insertNodeToHead(a) : l->insertNodeToTail(a);
        EXPECT_EQ(walk(l), std::vector<DoublyLinkedListNode*>{a}) << toHead;
        EXPECT_EQ(a->previous(), l->head());
        EXPECT_EQ(a->next(), l->tail());
        EXPECT_EQ(l->firstNode(), a);
        EXPECT_EQ(l->lastNode(), a);
    }
}

TEST(LinkedList, InsertionsKeepOrderAndSentinelAnchorsWork) {
    AutoreleasePool pool;
    DoublyLinkedList* l = obelCreate<DoublyLinkedList>();
    DoublyLinkedListNode *a = node(), *b = node(), *c = node(), *d = node(), *e = node(), *f = node();
    l->insertNodeToTail(b);
    l->insertNodeToHead(a);
    l->insertNodeBefore(l->tail(), d);  // appends
    l->insertNodeAfter(b, c);
    l->insertNodeAfter(l->head(), e);  // prepends
    l->insertNodeBefore(a, f);
    EXPECT_EQ(walk(l), (std::vector<DoublyLinkedListNode*>{e, f, a, b, c, d}));
}

TEST(LinkedList, ARemovedNodeKeepsItsOldNeighbours) {
    AutoreleasePool pool;
    DoublyLinkedList* l = obelCreate<DoublyLinkedList>();
    DoublyLinkedListNode *a = node(), *b = node(), *c = node();
    for (auto* n : {a, b, c}) l->insertNodeToTail(n);
    l->removeNode(b);
    EXPECT_EQ(l->length(), 2);
    EXPECT_EQ(b->previous(), a);
    EXPECT_EQ(b->next(), c);
    EXPECT_EQ(walk(l), (std::vector<DoublyLinkedListNode*>{a, c}));
    // The ends: the removed node names the sentinels.
    l->removeNode(a);
    EXPECT_EQ(a->previous(), l->head());
    EXPECT_EQ(a->next(), c);
    l->removeNode(c);
    EXPECT_EQ(c->next(), l->tail());
    EXPECT_EQ(l->length(), 0);
    EXPECT_EQ(l->firstNode(), l->tail());
    EXPECT_EQ(l->lastNode(), l->head());
}

TEST(LinkedList, RemovedNodesHeldElsewhereStayAliveAndNothingLeaks) {
    const long before = NSObject::liveObjectCount();
    CountedNode::live = 0;
    Ref<DoublyLinkedListNode> kept;
    {
        AutoreleasePool pool;
        Ref<DoublyLinkedList> l = obelCreate<DoublyLinkedList>();
        for (int i = 0; i < 4; ++i) {
            auto* n = new CountedNode();
            l->insertNodeToTail(n);
            n->release();  // the list holds the only reference
        }
        EXPECT_EQ(CountedNode::live, 4);
        DoublyLinkedListNode* second = l->firstNode()->next();
        EXPECT_EQ(second->retainCount(), 1u);
        kept = second;
        l->removeNode(second);
        DoublyLinkedListNode* third = l->firstNode()->next();
        l->removeNode(third);  // nobody else holds it: freed with the pool
        // Until then a caller may still read it.
        EXPECT_EQ(third->previous(), l->firstNode());
        pool.drain();
        EXPECT_EQ(CountedNode::live, 3);
        EXPECT_EQ(kept->retainCount(), 1u);
        l = nullptr;  // the list frees the two nodes it still links
        EXPECT_EQ(CountedNode::live, 1);
    }
    EXPECT_NE(kept->next(), nullptr);  // plain links: not to be followed, but the node itself is valid
    kept = nullptr;
    EXPECT_EQ(CountedNode::live, 0);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

TEST(LinkedList, ArchiveRoundTripKeepsNodesInOrderWithoutSentinels) {
    AutoreleasePool pool;
    for (int count : {3, 0}) {
        DoublyLinkedList* l = obelCreate<DoublyLinkedList>();
        for (int i = 0; i < count; ++i) l->insertNodeToTail(node());
        NSArray* stored = l->getNSArray();
        ASSERT_EQ(stored->count(), static_cast<std::size_t>(count));
        NSData* data = NSKeyedArchiver::archivedDataWithRootObject(l);
        ASSERT_NE(data, nullptr);
        auto* back = dynamic_cast<DoublyLinkedList*>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
        ASSERT_NE(back, nullptr) << count;
        EXPECT_EQ(back->length(), count);
        EXPECT_EQ(walk(back).size(), static_cast<std::size_t>(count));
        EXPECT_EQ(back->firstNode()->previous(), back->head());
    }
}

// An array of `count` distinct nodes.
static NSArray* distinctNodes(std::size_t count) {
    NSMutableArray* a = NSMutableArray::arrayWithCapacity(count);
    for (std::size_t i = 0; i < count; ++i) a->addObject(node());
    return a;
}

TEST(LinkedList, ArchivesThatWouldCorruptTheListDoNotDecode) {
    AutoreleasePool pool;
    // The same node twice, a string instead of a node, a non-array and more nodes than a list may hold all
    // refuse the whole list; the limit itself is accepted.
    DoublyLinkedListNode* n = node();
    constexpr std::size_t kLimit = DoublyLinkedList::kMaxArchivedNodes;
    static_assert(kLimit == 10000);
    struct Case {
        const char* what;
        NSObject* kData;
        bool decodes;
        std::size_t length;
    } cases[] = {
        {"one node twice", NSArray::arrayWithObjects({n, n}), false, 0},
        {"a string among nodes", NSArray::arrayWithObjects({node(), NSString::stringWithUTF8String("x")}), false, 0},
        {"not an array", NSString::stringWithUTF8String("x"), false, 0},
        {"two distinct nodes", NSArray::arrayWithObjects({node(), node()}), true, 2},
        {"exactly the limit", distinctNodes(kLimit), true, kLimit},
        {"one above the limit", distinctNodes(kLimit + 1), false, 0},
    };
    for (const Case& c : cases) {
        // A coder stand-in that answers the one key.
        class OneKeyCoder : public NSKeyedUnarchiver {
        public:
            NSObject* value = nullptr;
            bool containsValueForKey(std::string_view k) const override { return k == "k-data"; }
            NSObject* decodeObjectForKey(std::string_view k) override { return k == "k-data" ? value : nullptr; }
        };
        OneKeyCoder coder;
        coder.value = c.kData;
        DoublyLinkedList* l = new DoublyLinkedList();
        EXPECT_EQ(l->initWithCoder(&coder), c.decodes) << c.what;
        if (c.decodes) {
            EXPECT_EQ(l->length(), static_cast<int32_t>(c.length)) << c.what;
            EXPECT_EQ(walk(l).size(), c.length) << c.what;
        }
        l->release();
    }
}
