// Point arrays and the spline actions that move a node through them along a cardinal spline (a smooth
// curve through every control point; the tension sets how tightly it bends).
//
// Usage:
//   CCPointArray* path = CCPointArray::arrayWithCapacity(8);
//   path->addControlPoint(ccp(0, 0)); path->addControlPoint(ccp(100, 40));
//   node->runAction(CCCatmullRomTo::actionWithDuration(2.f, path));
//
// `CCPointArray` is also the game's container of paths: `getControlPointAtIndex` clamps its index into
// the list. The To actions take absolute points, the By actions offsets from the node's start; like the
// other position actions they let outside moves of the node add to theirs. A spline of one point
// places the node on it; one of no points does nothing.
#pragma once

#include <vector>

#include "actions/CCActionInterval.h"
#include "support/ccTypes.h"

class CCPointArray : public NSObject {
public:
    template <class T = CCPointArray>
    static T* arrayWithCapacity(unsigned int capacity) {
        return obelCreate<T>([&](T* o) { return o->initWithCapacity(capacity); });
    }
    // Room for 50 points.
    bool init() override { return initWithCapacity(50); }
    virtual bool initWithCapacity(unsigned int capacity);

    // An independent copy of the receiver's class.
    CCPointArray* copy() const override;

    void addControlPoint(const CGPoint& p) { _controlPoints.push_back(p); }
    // Inserts before the index; the index must be at most the count.
    void insertControlPoint(const CGPoint& p, unsigned int index);
    // The point at the index clamped into the list. The list must not be empty (answers zero then).
    CGPoint getControlPointAtIndex(long index) const;
    // The index must lie inside the list.
    void replaceControlPoint(const CGPoint& p, unsigned int index);
    void removeControlPointAtIndex(unsigned int index);
    unsigned int count() const { return static_cast<unsigned int>(_controlPoints.size()); }
    // A new array of the receiver's class with the points in reverse order.
    CCPointArray* reverse() const;
    void reverseInline();

    const std::vector<CGPoint>& controlPoints() const { return _controlPoints; }
    void setControlPoints(std::vector<CGPoint> points) { _controlPoints = std::move(points); }

    // An uninitialised instance of the receiver's class (subclasses redefine it).
    virtual CCPointArray* newInstance() const { return new CCPointArray(); }

private:
    std::vector<CGPoint> _controlPoints;
};

// The point of a cardinal spline through p1 (at t 0) and p2 (at t 1), bent by p0 and p3.
CGPoint ccCardinalSplineAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, float tension, float t);

class CCCardinalSplineTo : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCCardinalSplineTo)
    template <class T = CCCardinalSplineTo>
    static T* actionWithDuration(float d, CCPointArray* points, float tension) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, points, tension); });
    }
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float d, CCPointArray* points, float tension);

    void startWithTarget(NSObject* target) override;
    // Shares the point array.
    CCCardinalSplineTo* copy() const override;
    void update(float t) override;
    virtual void updatePosition(const CGPoint& p);
    CCFiniteTimeAction* reverse() const override;

    CCPointArray* points() const { return _points; }
    void setPoints(CCPointArray* points) { _points = points; }
    float tension() const { return _tension; }

protected:
    Ref<CCPointArray> _points;
    float _deltaT = 0.f;
    float _tension = 0.f;
    CGPoint _previousPosition;
    CGPoint _accumulatedDiff;
};

class CCCardinalSplineBy : public CCCardinalSplineTo {
public:
    CC_ACTION_CLASS(CCCardinalSplineBy)
    template <class T = CCCardinalSplineBy>
    static T* actionWithDuration(float d, CCPointArray* points, float tension) {
        return CCCardinalSplineTo::actionWithDuration<T>(d, points, tension);
    }
    void startWithTarget(NSObject* target) override;
    void updatePosition(const CGPoint& p) override;
    // The same path backwards, as offsets from its end.
    CCFiniteTimeAction* reverse() const override;

protected:
    CGPoint _startPosition;
};

// Tension 0.5.
class CCCatmullRomTo : public CCCardinalSplineTo {
public:
    CC_ACTION_CLASS(CCCatmullRomTo)
    template <class T = CCCatmullRomTo>
    static T* actionWithDuration(float d, CCPointArray* points) {
        return CCCardinalSplineTo::actionWithDuration<T>(d, points, 0.5f);
    }
    using CCCardinalSplineTo::initWithDuration;
    bool initWithDuration(float d, CCPointArray* points) { return initWithDuration(d, points, 0.5f); }
};

class CCCatmullRomBy : public CCCardinalSplineBy {
public:
    CC_ACTION_CLASS(CCCatmullRomBy)
    template <class T = CCCatmullRomBy>
    static T* actionWithDuration(float d, CCPointArray* points) {
        return CCCardinalSplineTo::actionWithDuration<T>(d, points, 0.5f);
    }
    using CCCardinalSplineBy::initWithDuration;
    bool initWithDuration(float d, CCPointArray* points) { return initWithDuration(d, points, 0.5f); }
};
