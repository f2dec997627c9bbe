// A node whose children move by their own fraction of its movement: a child with ratio 0.5 scrolls at
// half the speed of the node (or any ancestor), so it seems far away; ratio 1 moves with the node, 0 stays
// still on screen.
//
//   CCParallaxNode* p = CCParallaxNode::node<CCParallaxNode>();
//   p->addChild(sky, -1, ccp(0.2f, 0), ccp(0, 100));
//   p->addChild(hills, 0, ccp(0.6f, 0), CGPointZero);
//   p->runAction(CCMoveBy::actionWithDuration(4, ccp(-400, 0)));
//
// Children added without a ratio (the plain addChild) are ignored. Children are placed during `visit`,
// whenever the node's absolute position has changed since the last visit.
#pragma once

#include "nodes/CCNode.h"
#include "support/ccCArray.h"

class CGPointObject : public NSObject {
public:
    static CGPointObject* pointWithCGPoint(const CGPoint& ratio, const CGPoint& offset);
    bool initWithCGPoint(const CGPoint& ratio, const CGPoint& offset);

    const CGPoint& ratio() const { return _ratio; }
    void setRatio(const CGPoint& r) { _ratio = r; }
    const CGPoint& offset() const { return _offset; }
    void setOffset(const CGPoint& o) { _offset = o; }
    // Not retained: the parallax node's children keep the child alive.
    CCNode* child() const { return _child; }
    void setChild(CCNode* c) { _child = c; }

private:
    CGPoint _ratio;
    CGPoint _offset;
    CCNode* _child = nullptr;
};

class CCParallaxNode : public CCNode {
public:
    CCParallaxNode();
    ~CCParallaxNode() override;
    bool init() override;

    void addChild(CCNode* child, int z, const CGPoint& ratio, const CGPoint& offset);
    // Does nothing: a child needs a ratio.
    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The node's position plus the positions of all its ancestors.
    CGPoint absolutePosition_() const;
    void visit() override;

    ccArray* parallaxArray() const { return _parallaxArray; }
    void setParallaxArray(ccArray* a) { _parallaxArray = a; }
    const CGPoint& lastPosition() const { return _lastPosition; }

private:
    ccArray* _parallaxArray = nullptr;
    CGPoint _lastPosition;
};
