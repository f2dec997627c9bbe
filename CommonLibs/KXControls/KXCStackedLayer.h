// A layer that keeps the nodes pushed onto it as a stack: each push adds the node as a child, each pop
// takes the top nodes off the stack and, unless told otherwise, off the screen.
//
//   KXCStackedLayer* pages = KXCStackedLayer::layerWithDepth(4);
//   pages->push(first); pages->push(second);
//   CCNode* top = pages->pop();               // second, removed from the layer; kept alive until the pool drains
//   CCArray* both = pages->pop(2, false);      // top first; false leaves them on screen as children
#pragma once

#include <cstdint>
#include <vector>

#include "nodes/CCLayer.h"

class CCArray;

class KXCStackedLayer : public CCLayer {
public:
    template <class T = KXCStackedLayer>
    static T* layerWithDepth(unsigned depth) {
        return obelCreate<T>([&](T* l) { return l->initWithDepth(depth); });
    }
    template <class T = KXCStackedLayer>
    static T* node() { return layerWithDepth<T>(0); }

    // The layer's init and an empty stack with room for `depth` nodes.
    virtual bool initWithDepth(unsigned depth);
    bool init() override { return initWithDepth(0); }

    // Appends the node to the stack and adds it as a child (default z and tag). A nil node, or one that
    // already has a parent, is refused with a log line and changes nothing.
    void push(CCNode* node);
    // The top node, taken off the stack and the screen (autoreleased, so the caller may still use it), or
    // nil when the stack is empty.
    CCNode* pop();
    // pop(n, true).
    CCArray* pop(unsigned n);
    // Up to n nodes from the top (n is cut to the stack's size), listed top first in an autoreleased array;
    // nil for n = 0. With `remove` they leave the children with clean-up, without it they stay on screen.
    CCArray* pop(unsigned n, bool remove);

    // Bottom first.
    const std::vector<Ref<CCNode>>& stack() const { return _stack; }

private:
    std::vector<Ref<CCNode>> _stack;
};
