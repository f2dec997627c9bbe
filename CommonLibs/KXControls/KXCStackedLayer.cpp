#include "KXControls/KXCStackedLayer.h"

#include <algorithm>

#include "platform/SystemLog.h"
#include "support/CCArray.h"

bool KXCStackedLayer::initWithDepth(unsigned depth) {
    if (!CCLayer::init()) return false;
    _stack.clear();
    _stack.reserve(std::min<unsigned>(depth, 1024));  // a capacity hint only: a huge one is not honoured
    return true;
}

void KXCStackedLayer::push(CCNode* node) {
    if (!node || node->parent()) {
        // Adding a node that hangs elsewhere would tear the node tree; the stack stays as it was.
        platform::systemLog(node ? "KXCStackedLayer: push of a node that already has a parent refused"
                                 : "KXCStackedLayer: push of nil refused");
        return;
    }
    _stack.emplace_back(node);
    addChild(node);
}

CCNode* KXCStackedLayer::pop() {
    CCArray* popped = pop(1, true);
    if (!popped || popped->count() == 0) return nullptr;
    // The array is autoreleased and holds the node, so the node outlives this call like an autoreleased one.
    return static_cast<CCNode*>(popped->objectAtIndex(0));
}

CCArray* KXCStackedLayer::pop(unsigned n) { return pop(n, true); }

CCArray* KXCStackedLayer::pop(unsigned n, bool remove) {
    if (n == 0) return nullptr;
    n = std::min<std::size_t>(n, _stack.size());
    CCArray* popped = CCArray::arrayWithCapacity(n);
    for (unsigned i = 0; i < n; ++i) {
        Ref<CCNode> top = _stack.back();
        _stack.pop_back();
        popped->addObject(top.get());
        if (remove && top->parent() == this) removeChild(top, true);  // one moved elsewhere stays there
    }
    return popped;
}
