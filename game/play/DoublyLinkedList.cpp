/*
 * Keeps nodes in a chain between two sentinel nodes, so that inserting and removing need no
 * special case for an empty list or its ends. The list holds one reference to each linked node,
 * taken on insertion and given up on removal or when the list is emptied. length_ counts the nodes
 * without the sentinels. For archiving, the chain is written as an array and linked again node by
 * node.
 */
#include "play/DoublyLinkedList.h"

#include <unordered_set>

#include "support/NSArray.h"
#include "support/NSKeyedArchiver.h"

namespace {
const bool g_listRegistered = [] {
    NSKeyedArchiver::registerClass<DoublyLinkedListNode>("DoublyLinkedListNode");
    NSKeyedArchiver::registerClass<DoublyLinkedList>("DoublyLinkedList");
    return true;
}();
}  // namespace

DoublyLinkedListNode::~DoublyLinkedListNode() {
    next_ = nullptr;
    previous_ = nullptr;
}

DoublyLinkedList::~DoublyLinkedList() { releaseLinkedNodes(); }

void DoublyLinkedList::releaseLinkedNodes() {
    // The first setSentinels call arrives here before there are any sentinels.
    if (!listHead_ || !listTail_) return;
    DoublyLinkedListNode* n = listHead_->next();
    while (n && n != listTail_.get()) {
        // The next node is read first, because the release may destroy n.
        DoublyLinkedListNode* following = n->next();
        n->release();
        n = following;
    }
    listHead_->setNext(listTail_);
    listTail_->setPrevious(listHead_);
    length_ = 0;
}

bool DoublyLinkedList::init() {
    if (!NSObject::init()) return false;
    initHeadAndTail();
    length_ = 0;
    return true;
}

// Each new node starts with one reference of its own, given up here once the list holds it.
void DoublyLinkedList::initHeadAndTail() {
    DoublyLinkedListNode* head = new DoublyLinkedListNode();
    DoublyLinkedListNode* tail = new DoublyLinkedListNode();
    setSentinels(head, tail);
    head->release();
    tail->release();
}

// Empties the list before the exchange, and parts the old sentinels so that neither still points
// to the other.
void DoublyLinkedList::setSentinels(DoublyLinkedListNode* head, DoublyLinkedListNode* tail) {
    releaseLinkedNodes();
    if (listHead_) listHead_->setNext(nullptr);
    if (listTail_) listTail_->setPrevious(nullptr);
    listHead_ = head;
    listTail_ = tail;
    head->setPrevious(nullptr);
    head->setNext(tail);
    tail->setPrevious(head);
    tail->setNext(nullptr);
}

bool DoublyLinkedList::acceptsArchivedNode(NSObject* node) const {
    return dynamic_cast<DoublyLinkedListNode*>(node) != nullptr;
}

bool DoublyLinkedList::initWithCoder(NSCoder* coder) {
    if (!NSObject::init() || !coder) return false;
    // The sentinels are made before anything can be refused, so even a failed decode leaves a
    // proper empty list.
    initHeadAndTail();
    length_ = 0;
    NSArray* nodes = coder->decodeObjectOfClass<NSArray>("k-data");
    if (!nodes) return !coder->containsValueForKey("k-data");  // absent: an empty list
    if (nodes->count() > kMaxArchivedNodes) return false;
    std::unordered_set<const NSObject*> seen;
    // All entries are checked before the first is linked, so a refused record links none. The
    // check also makes the static_cast below valid.
    for (NSObject* o : nodes->objects()) {
        // The same node twice would link a cycle into the chain.
        if (!acceptsArchivedNode(o) || o == listHead_.get() || o == listTail_.get() || !seen.insert(o).second)
            return false;
    }
    for (NSObject* o : nodes->objects()) insertNodeToTail(static_cast<DoublyLinkedListNode*>(o));
    return true;
}

void DoublyLinkedList::encodeWithCoder(NSCoder* coder) {
    if (coder) coder->encodeObject(getNSArray(), "k-data");
}

NSArray* DoublyLinkedList::getNSArray() const {
    NSMutableArray* a = NSMutableArray::arrayWithCapacity(static_cast<std::size_t>(length_ > 0 ? length_ : 0));
    for (DoublyLinkedListNode* n = firstNode(); n && n != listTail_.get(); n = n->next()) a->addObject(n);
    return a;
}

// In an empty list p is the head sentinel, and the result is head, n, tail. n must not be in a
// list already, as its links are overwritten.
void DoublyLinkedList::insertNodeToTail(DoublyLinkedListNode* n) {
    n->retain();
    DoublyLinkedListNode* p = listTail_->previous();
    listTail_->setPrevious(n);
    n->setNext(listTail_);
    n->setPrevious(p);
    p->setNext(n);
    ++length_;
}

void DoublyLinkedList::insertNodeToHead(DoublyLinkedListNode* n) {
    n->retain();
    DoublyLinkedListNode* q = listHead_->next();
    listHead_->setNext(n);
    n->setPrevious(listHead_);
    n->setNext(q);
    q->setPrevious(n);
    ++length_;
}

// a must be linked and not the head sentinel, which has no previous node. The tail sentinel is
// allowed and appends n.
void DoublyLinkedList::insertNodeBefore(DoublyLinkedListNode* a, DoublyLinkedListNode* n) {
    n->retain();
    DoublyLinkedListNode* p = a->previous();
    p->setNext(n);
    a->setPrevious(n);
    n->setPrevious(p);
    n->setNext(a);
    ++length_;
}

// Here a must not be the tail sentinel, which has no next node.
void DoublyLinkedList::insertNodeAfter(DoublyLinkedListNode* a, DoublyLinkedListNode* n) {
    n->retain();
    DoublyLinkedListNode* q = a->next();
    q->setPrevious(n);
    a->setNext(n);
    n->setNext(q);
    n->setPrevious(a);
    ++length_;
}

// n must be a linked node, not a sentinel. Removing B from A, B, C joins A and C, while B still
// points to both, so a loop can go on from B's next().
void DoublyLinkedList::removeNode(DoublyLinkedListNode* n) {
    n->previous()->setNext(n->next());
    n->next()->setPrevious(n->previous());
    --length_;
    // The list's reference ends with the pool, so the caller can still read the node and its links.
    n->autorelease();
}

std::string DoublyLinkedList::description() const {
    std::string s = "\n";
    for (DoublyLinkedListNode* n = firstNode(); n && n != listTail_.get(); n = n->next()) {
        s += n->description();
        s += "\n";
    }
    return s;
}
