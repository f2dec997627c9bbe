// A doubly linked list with head and tail sentinels, so that no operation tests for an empty list or an
// end, and a running length. A chain of balls is one (`NodeContainer` derives from it, `ObelNode` from its
// node).
//
//   DoublyLinkedList* list = obelCreate<DoublyLinkedList>();
//   list->insertNodeToTail(node);                 // the list retains what it links
//   for (DoublyLinkedListNode* n = list->firstNode(); n != list->tail(); n = n->next()) { ... }
//   list->removeNode(node);                       // node->next()/previous() still name its old neighbours
//
// Ownership: the list holds one reference to each linked node and to its sentinels; links between nodes
// are plain pointers (no cycles). A removed node's reference goes to the autorelease pool, so a caller may
// read the node and its old links right after the removal; whoever keeps it longer retains it. Walks stop
// at the sentinels by identity. No operation checks that a node belongs to the list or is unlinked:
// inserting a linked node or removing an unlinked one is the caller's error.
#pragma once

#include <cstdint>
#include <string>

#include "support/NSCoder.h"
#include "support/NSObject.h"

class NSArray;

class DoublyLinkedListNode : public NSObject, public NSCoding {
public:
    DoublyLinkedListNode() = default;
    ~DoublyLinkedListNode() override;

    DoublyLinkedListNode* next() const { return next_; }
    void setNext(DoublyLinkedListNode* n) { next_ = n; }
    DoublyLinkedListNode* previous() const { return previous_; }
    void setPrevious(DoublyLinkedListNode* p) { previous_ = p; }

    // A plain node has nothing to archive.
    void encodeWithCoder(NSCoder*) override {}
    bool initWithCoder(NSCoder*) override { return NSObject::init(); }

private:
    DoublyLinkedListNode* next_ = nullptr;      // toward the tail sentinel
    DoublyLinkedListNode* previous_ = nullptr;  // toward the head sentinel
};

class DoublyLinkedList : public NSObject, public NSCoding {
public:
    // Archived nodes beyond this count make the archive unreadable (a level holds a few hundred balls).
    static constexpr std::size_t kMaxArchivedNodes = 10000;

    DoublyLinkedList() = default;
    ~DoublyLinkedList() override;

    bool init() override;
    // Makes and links the two sentinels (plain nodes here).
    virtual void initHeadAndTail();
    // Reads the nodes under "k-data" and appends them in order. Answers false (no list) when the value
    // is not an array of nodes of the list's kind, names one node twice, or is longer than the cap.
    bool initWithCoder(NSCoder* coder) override;
    void encodeWithCoder(NSCoder* coder) override;

    // A new autoreleased array of the nodes, first to last.
    NSArray* getNSArray() const;

    void insertNodeToTail(DoublyLinkedListNode* n);
    void insertNodeToHead(DoublyLinkedListNode* n);
    // n goes between a.previous and a.
    void insertNodeBefore(DoublyLinkedListNode* a, DoublyLinkedListNode* n);
    // n goes between a and a.next.
    void insertNodeAfter(DoublyLinkedListNode* a, DoublyLinkedListNode* n);
    void removeNode(DoublyLinkedListNode* n);

    DoublyLinkedListNode* firstNode() const { return listHead_->next(); }  // the tail when empty
    DoublyLinkedListNode* lastNode() const { return listTail_->previous(); }  // the head when empty
    DoublyLinkedListNode* head() const { return listHead_; }
    DoublyLinkedListNode* tail() const { return listTail_; }
    int32_t length() const { return length_; }

    // A line break, then each node's description followed by a line break.
    std::string description() const override;

protected:
    // Replaces the sentinels (unlinked from any node) by the given ones, linked to each other. Only for
    // an empty list.
    void setSentinels(DoublyLinkedListNode* head, DoublyLinkedListNode* tail);
    // Whether an archived element may be linked into this list.
    virtual bool acceptsArchivedNode(NSObject* node) const;

private:
    void releaseLinkedNodes();

    Ref<DoublyLinkedListNode> listHead_;
    Ref<DoublyLinkedListNode> listTail_;
    int32_t length_ = 0;
};
