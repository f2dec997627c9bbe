/*
 * Scrolls children at their own rates by keeping a list of ratio and offset entries beside the
 * normal child list. Adding or removing a child changes both lists, and visit walks the entries to
 * place the children before the base class visits them. The entry list is used unchecked, so init
 * must have run first.
 */
#include "tilemaps/CCParallaxNode.h"

CGPointObject* CGPointObject::pointWithCGPoint(const CGPoint& ratio, const CGPoint& offset) {
    return obelCreate<CGPointObject>([&](CGPointObject* o) { return o->initWithCGPoint(ratio, offset); });
}

bool CGPointObject::initWithCGPoint(const CGPoint& ratio, const CGPoint& offset) {
    _ratio = ratio;
    _offset = offset;
    _child = nullptr;
    return true;
}

CCParallaxNode::CCParallaxNode() = default;

CCParallaxNode::~CCParallaxNode() {
    if (_parallaxArray) ccArrayDestroy(_parallaxArray);
}

bool CCParallaxNode::init() {
    if (!CCNode::init()) return false;
    if (!_parallaxArray) _parallaxArray = ccArrayCreate(5);
    // A node resting at the origin differs from this value, so its first visit still places the
    // children.
    _lastPosition = CGPointMake(-100, -100);
    return true;
}

void CCParallaxNode::addChild(CCNode* child, int z, const CGPoint& ratio, const CGPoint& offset) {
    // A child that cannot be added gets no entry either.
    if (!child || child->parent()) return;
    CGPointObject* entry = CGPointObject::pointWithCGPoint(ratio, offset);
    entry->setChild(child);
    ccArrayAppend(_parallaxArray, entry);
    child->setPosition(CGPointMake(_position.x * ratio.x + offset.x, _position.y * ratio.y + offset.y));
    CCNode::addChild(child, z, child->tag());
}

void CCParallaxNode::addChild(CCNode* child, int z, int tag) {
    (void)child;
    (void)z;
    (void)tag;
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
    for (uint32_t i = 0; i < _parallaxArray->count; ++i) {
        auto* point = static_cast<CGPointObject*>(_parallaxArray->items[i]);
        if (child && point->child()->isEqual(child)) {
            // The entry goes before the child does: it holds a plain pointer, which would dangle
            // once the base class releases the child.
            ccArrayRemoveAt(_parallaxArray, i);
            break;
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    ccArrayClear(_parallaxArray);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

CGPoint CCParallaxNode::absolutePosition_() const {
    CGPoint p = _position;
    for (const CCNode* n = _parent; n; n = n->parent()) {
        p.x += n->position().x;
        p.y += n->position().y;
    }
    return p;
}

void CCParallaxNode::visit() {
    const CGPoint p = absolutePosition_();
    if (p.x != _lastPosition.x || p.y != _lastPosition.y) {
        for (uint32_t i = 0; i < _parallaxArray->count; ++i) {
            auto* point = static_cast<CGPointObject*>(_parallaxArray->items[i]);
            // Subtracting p cancels the movement the child inherits, and the ratio puts its share
            // back. With p.x 100, ratio 0.5 and offset 10 the child gets -40, so it appears at 100
            // - 40 = 60.
            const float x = -p.x + p.x * point->ratio().x + point->offset().x;
            const float y = -p.y + p.y * point->ratio().y + point->offset().y;
            point->child()->setPosition(CGPointMake(x, y));
        }
        _lastPosition = p;
    }
    CCNode::visit();
}
