/*
 * Moves a node along a smooth curve through a list of control points. At each update the progress
 * picks a segment and a local position in it, four neighbouring points are blended into one
 * position, and updatePosition writes that to the node. The "To" action treats the points as
 * positions, the "By" action as offsets from where the node stood at the start. Segment length and
 * start position are set in startWithTarget, which therefore has to run before update.
 */
#include "actions/CCActionCatmullRom.h"

#include <algorithm>

#include "math/CGPointExtension.h"
#include "nodes/CCNode.h"

// CCPointArray -------------------------------------------------------------------------------------

bool CCPointArray::initWithCapacity(unsigned int capacity) {
    if (!NSObject::init()) return false;
    _controlPoints.clear();
    // Capacity only reserves memory; the array still starts with no points.
    _controlPoints.reserve(capacity);
    return true;
}

CCPointArray* CCPointArray::copy() const {
    CCPointArray* c = newInstance();
    c->initWithCapacity(10);
    // The points are copied by value, so edits to the copy leave the source alone;
    // CCCardinalSplineBy::reverse relies on this.
    c->_controlPoints = _controlPoints;
    return c;
}

void CCPointArray::insertControlPoint(const CGPoint& p, unsigned int index) {
    // An index equal to the count appends; anything larger is ignored.
    if (index > _controlPoints.size()) return;
    _controlPoints.insert(_controlPoints.begin() + index, p);
}

CGPoint CCPointArray::getControlPointAtIndex(long index) const {
    if (_controlPoints.empty()) return CGPointZero;
    // The index is signed so that callers may ask for -1: it clamps to the first point, and an
    // index past the end to the last. The empty case must be handled before this, as the upper
    // bound would be -1.
    index = std::clamp(index, 0L, static_cast<long>(_controlPoints.size()) - 1);
    return _controlPoints[static_cast<size_t>(index)];
}

void CCPointArray::replaceControlPoint(const CGPoint& p, unsigned int index) {
    if (index < _controlPoints.size()) _controlPoints[index] = p;
}

void CCPointArray::removeControlPointAtIndex(unsigned int index) {
    if (index < _controlPoints.size()) _controlPoints.erase(_controlPoints.begin() + index);
}

CCPointArray* CCPointArray::reverse() const {
    CCPointArray* r = newInstance();
    r->initWithCapacity(count());
    r->_controlPoints.assign(_controlPoints.rbegin(), _controlPoints.rend());
    return ccAutorelease(r);
}

void CCPointArray::reverseInline() {
    const size_t n = _controlPoints.size();
    // With an odd count the middle point stays where it is.
    for (size_t i = 0; i < n / 2; ++i) std::swap(_controlPoints[i], _controlPoints[n - 1 - i]);
}

// The spline ---------------------------------------------------------------------------------------

CGPoint ccCardinalSplineAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, float tension, float t) {
    float t2 = t * t;
    float t3 = t2 * t;
    // The four weights sum to 1. At t = 0 the result is p1 and at t = 1 it is p2, so the curve
    // passes through the control points; p0 and p3 only shape the bend. A tension of 1 makes s
    // zero and removes their influence.
    float s = (1 - tension) / 2;
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return ccp(x, y);
}

bool CCCardinalSplineTo::initWithDuration(float d, CCPointArray* points, float tension) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    setPoints(points);
    _tension = tension;
    return true;
}

void CCCardinalSplineTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    const unsigned int n = _points ? _points->count() : 0;
    // One segment per pair of points; a single point is the whole path.
    _deltaT = n > 1 ? 1.f / static_cast<float>(n - 1) : 1.f;
    CCNode* node = dynamic_cast<CCNode*>(target);
    _previousPosition = node ? node->position() : CGPointZero;
    _accumulatedDiff = CGPointZero;
}

CCCardinalSplineTo* CCCardinalSplineTo::copy() const {
    CCCardinalSplineTo* c = ccNewOfSameClass(this);
    c->initWithDuration(_duration, _points, _tension);
    return c;
}

void CCCardinalSplineTo::update(float t) {
    const unsigned int n = _points ? _points->count() : 0;
    if (n == 0) return;  // no path: nothing to do
    long p;
    float lt;
    if (t == 1) {
        // All points from this index on clamp to the last one, so the path ends exactly there.
        p = static_cast<long>(n) - 1;
        lt = 1;
    } else {
        // With 5 points _deltaT is 0.25, so t = 0.6 falls in segment 2 with lt = 0.1 / 0.25 = 0.4.
        p = static_cast<long>(static_cast<unsigned int>(t / _deltaT));
        lt = (t - _deltaT * static_cast<float>(p)) / _deltaT;
    }
    CGPoint pp0 = _points->getControlPointAtIndex(p - 1);
    CGPoint pp1 = _points->getControlPointAtIndex(p);
    CGPoint pp2 = _points->getControlPointAtIndex(p + 1);
    CGPoint pp3 = _points->getControlPointAtIndex(p + 2);
    CGPoint next = ccCardinalSplineAt(pp0, pp1, pp2, pp3, _tension, lt);

    if (CCNode* node = targetNode()) {
        CGPoint diff = ccpSub(node->position(), _previousPosition);
        if (diff.x != 0 || diff.y != 0) {
            _accumulatedDiff = ccpAdd(_accumulatedDiff, diff);
            next = ccpAdd(next, _accumulatedDiff);
        }
    }
    updatePosition(next);
}

void CCCardinalSplineTo::updatePosition(const CGPoint& p) {
    if (CCNode* node = targetNode()) node->setPosition(p);
    // Remembered as written, so that the next update can tell a move made by other code from its
    // own.
    _previousPosition = p;
}

CCFiniteTimeAction* CCCardinalSplineTo::reverse() const {
    CCCardinalSplineTo* r = ccNewOfSameClass(this);
    r->initWithDuration(_duration, _points ? _points->reverse() : nullptr, _tension);
    return ccAutorelease(r);
}

void CCCardinalSplineBy::startWithTarget(NSObject* target) {
    CCCardinalSplineTo::startWithTarget(target);
    CCNode* node = dynamic_cast<CCNode*>(target);
    _startPosition = node ? node->position() : CGPointZero;
}

void CCCardinalSplineBy::updatePosition(const CGPoint& p) {
    CGPoint next = ccpAdd(p, _startPosition);
    if (CCNode* node = targetNode()) node->setPosition(next);
    // Stored with the start position included, because update compares it with the node's actual
    // position; the bare offset would look like an outside move.
    _previousPosition = next;
}

CCFiniteTimeAction* CCCardinalSplineBy::reverse() const {
    // An empty path is handled apart, since count() - 1 below would wrap around.
    if (!_points || _points->count() == 0) {
        CCCardinalSplineBy* r = ccNewOfSameClass(this);
        r->initWithDuration(_duration, _points, _tension);
        return ccAutorelease(r);
    }
    // Steps between consecutive offsets, reversed, then summed again from the end of the path.
    Ref<CCPointArray> steps = Ref<CCPointArray>::adopt(_points->copy());
    // Example with x offsets 0, 10, 30: the first loop leaves the steps 0, 10, 20.
    const unsigned int n = steps->count();
    CGPoint p = steps->getControlPointAtIndex(0);
    for (unsigned int i = 1; i < n; ++i) {
        CGPoint current = steps->getControlPointAtIndex(i);
        steps->replaceControlPoint(ccpSub(current, p), i);
        // The slot now holds a difference, so the original offset is carried on in p.
        p = current;
    }
    CCPointArray* r = steps->reverse();
    steps.reset();
    p = r->getControlPointAtIndex(static_cast<long>(r->count()) - 1);
    // The reversed steps 20, 10, 0 lose their last entry, which returns negated at the front: 0,
    // 20, 10.
    r->removeControlPointAtIndex(r->count() - 1);
    p = ccpNeg(p);
    r->insertControlPoint(p, 0);
    for (unsigned int i = 1; i < n; ++i) {
        CGPoint current = r->getControlPointAtIndex(i);
        // Subtracting each step from the running offset gives 0, -20, -30, which leads from the
        // old end back to the start.
        CGPoint abs = ccpSub(p, current);
        r->replaceControlPoint(abs, i);
        p = abs;
    }
    CCCardinalSplineBy* a = ccNewOfSameClass(this);
    a->initWithDuration(_duration, r, _tension);
    return ccAutorelease(a);
}
