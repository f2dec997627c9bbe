// Grid actions: interval actions that warp a node by moving the vertices or tiles of its grid. When one
// starts it installs a new grid on the target (or takes over the grid there when `CCReuseGrid` asked it
// to); when it ends the grid stays, active, until `CCStopGrid` or a later grid action.
//
//   node->runAction(CCSequence::actions(CCWaves3D::actionWithDuration(2, CGSizeMake(15, 10), 5, 40),
//                                       CCStopGrid::action(), nullptr));
//   node->runAction(CCAccelAmplitude::actionWithAction(ripple, 3));   // amplitude grows from 0
//
// Effects with an amplitude answer `setAmplitudeRate` / `getAmplitudeRate`; every other interval action
// raises "IntervalAction (Amplitude)" from them.
#pragma once

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "support/ccTypes.h"

class CCGridBase;
class CCGrid3D;
class CCTiledGrid3D;
class CCNode;

class CCGridAction : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCGridAction)
    template <class T = CCGridAction>
    static T* actionWithDuration(float d, CGSize gridSize) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, gridSize); });
    }
    // Older form.
    template <class T = CCGridAction>
    static T* actionWithSize(CGSize gridSize, float d) { return actionWithDuration<T>(d, gridSize); }

    using CCActionInterval::initWithDuration;
    virtual bool initWithDuration(float d, CGSize gridSize);
    bool initWithSize(CGSize gridSize, float d) { return initWithDuration(d, gridSize); }

    // Installs a new grid on the target, or takes over its grid when reuse was asked for; raises
    // "GridBase" / "Cannot reuse grid" when the grid there cannot be reused.
    void startWithTarget(NSObject* target) override;
    // A new grid of the kind this action draws (autoreleased); raises "GridBase" on the base class.
    virtual CCGridBase* grid();
    // Whether a grid is of the kind `grid` builds (or a subclass of it).
    virtual bool isGridOfMyKind(CCGridBase* grid) const;
    // The same effect with the progress running backwards.
    CCFiniteTimeAction* reverse() const override;
    CCGridAction* copy() const override;

    CGSize gridSize() const { return _gridSize; }
    void setGridSize(CGSize s) { _gridSize = s; }

protected:
    // The target's grid, or nullptr when the target is not a node or has none.
    CCGridBase* targetGrid() const;
    CGSize _gridSize;
};

class CCGrid3DAction : public CCGridAction {
public:
    CC_ACTION_CLASS(CCGrid3DAction)
    CCGridBase* grid() override;
    bool isGridOfMyKind(CCGridBase* grid) const override;
    // The target grid's vertices; zeros (and no write) without a grid.
    ccVertex3F vertex(CGPoint pos) const;
    ccVertex3F originalVertex(CGPoint pos) const;
    void setVertex(CGPoint pos, const ccVertex3F& v);

protected:
    CCGrid3D* grid3D() const;
};

class CCTiledGrid3DAction : public CCGridAction {
public:
    CC_ACTION_CLASS(CCTiledGrid3DAction)
    CCGridBase* grid() override;
    bool isGridOfMyKind(CCGridBase* grid) const override;
    // The target grid's tiles; zeros (and no write) without a grid.
    ccQuad3 tile(CGPoint pos) const;
    ccQuad3 originalTile(CGPoint pos) const;
    void setTile(CGPoint pos, const ccQuad3& coords);

protected:
    CCTiledGrid3D* tiledGrid() const;
};

// A shake offset for the shaking effects: an integer from -range to range - 1 drawn from the engine's
// random source, or 0 when the range is below 1.
float ccGridShakeOffset(int range);

// Drives the amplitude of a wrapped effect: the wrapper's progress goes straight to the effect, with the
// amplitude factor sent first through `setAmplitudeRate`.
class CCAmplitudeAction : public CCActionInterval {
public:
    bool initWithAction(CCActionInterval* action, float d);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    float rate() const { return _rate; }
    void setRate(float r) { _rate = r; }
    CCActionInterval* innerAction() const { return _other; }
    // The factor at progress t.
    virtual float amplitudeFactor(float t) const = 0;

protected:
    float _rate = 1.f;
    Ref<CCActionInterval> _other;
};

#define CC_AMPLITUDE_ACTION(Name)                                                                 \
    class Name : public CCAmplitudeAction {                                                       \
    public:                                                                                       \
        CC_ACTION_CLASS(Name)                                                                     \
        template <class T = Name>                                                                 \
        static T* actionWithAction(CCActionInterval* action, float d) {                           \
            return obelCreate<T>([&](T* o) { return o->initWithAction(action, d); });             \
        }                                                                                         \
        float amplitudeFactor(float t) const override;                                            \
        Name* copy() const override;                                                              \
        Name* reverse() const override;                                                           \
    };

// Amplitude from 0 up to full: t^rate.
CC_AMPLITUDE_ACTION(CCAccelAmplitude)
// Amplitude from full down to 0: (1 - t)^rate.
CC_AMPLITUDE_ACTION(CCDeccelAmplitude)
// Amplitude from 0 up to full at the midpoint and back to 0.
CC_AMPLITUDE_ACTION(CCAccelDeccelAmplitude)
#undef CC_AMPLITUDE_ACTION

// Switches the target's active grid off (the grid stays on the node).
class CCStopGrid : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCStopGrid)
    template <class T = CCStopGrid>
    static T* action() { return obelCreate<T>(); }
    void startWithTarget(NSObject* target) override;
};

// Lets the next `times` grid actions on the target take over its active grid, starting from its shape.
class CCReuseGrid : public CCActionInstant {
public:
    CC_ACTION_CLASS(CCReuseGrid)
    template <class T = CCReuseGrid>
    static T* actionWithTimes(int times) {
        return obelCreate<T>([&](T* o) { return o->initWithTimes(times); });
    }
    bool initWithTimes(int times);
    CCReuseGrid* copy() const override;
    void startWithTarget(NSObject* target) override;
    int times() const { return _times; }

private:
    int _times = 0;
};
