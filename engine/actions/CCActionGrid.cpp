/*
 * Connects interval actions to the grid of the node they run on. Starting a grid action either
 * takes over the node's present grid or switches it off and installs a new one from grid(); the
 * vertex and tile accessors then look that grid up through the target on each call. CCReuseGrid
 * has to run after one effect and before the next, because it raises the count that
 * startWithTarget checks. The amplitude wrappers instead hold another action and set its strength
 * before passing progress on.
 */
#include "actions/CCActionGrid.h"

#include <cmath>

#include "effects/CCGrid.h"
#include "nodes/CCNode.h"
#include "support/NSException.h"
#include "support/ccRandom.h"

// ---- The amplitude protocol of every interval action ----------------------------------------------

void CCActionInterval::setAmplitudeRate(float) {
    // This default makes wrapping an effect without amplitude support in an amplitude action fail
    // at its first update, rather than run with the factor ignored.
    NSException::raise("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

float CCActionInterval::getAmplitudeRate() const {
    // There is no return statement, so this relies on raise not returning.
    NSException::raise("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

float ccGridShakeOffset(int range) {
    // Returning early also avoids a remainder by zero for range 0.
    if (range < 1) return 0.f;
    // For range 3 the remainder runs from 0 to 5, and subtracting 3 gives -3 to 2: the lower bound
    // can occur, the upper one cannot.
    return static_cast<float>(static_cast<int>(ccRandom() % (2L * range)) - range);
}

// ---- CCGridAction ----------------------------------------------------------------------------------

bool CCGridAction::initWithDuration(float d, CGSize gridSize) {
    if (!CCActionInterval::initWithDuration(d)) return false;
    _gridSize = gridSize;
    return true;
}

CCGridBase* CCGridAction::targetGrid() const {
    auto* node = targetNode();
    // Looked up afresh each time rather than cached, so an action works on whatever grid the node
    // holds now.
    return node ? dynamic_cast<CCGridBase*>(node->grid()) : nullptr;
}

void CCGridAction::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    auto* node = dynamic_cast<CCNode*>(target);
    // A target that is not a node gets no grid; the accessors then read zeros and write nothing.
    if (!node) return;
    if (auto* old = dynamic_cast<CCGridBase*>(node->grid())) {
        // A count above 0 is a demand, not a hint: the old grid must be active, have exactly the
        // same size and be of the right kind. Otherwise the action raises instead of quietly
        // installing a fresh grid.
        if (old->reuseGrid() > 0) {
            const CGSize size = old->gridSize();
            if (old->active() && size.width == _gridSize.width && size.height == _gridSize.height &&
                isGridOfMyKind(old)) {
                old->reuse();
                // Leaves before the installation below, so the effect carries on from the grid
                // already there.
                return;
            }
            NSException::raise("GridBase", "Cannot reuse grid");
        }
        // The outgoing grid is switched off while the node still holds it; the new one is switched
        // on after it has been attached.
        if (old->active()) old->setActive(false);
    }
    CCGridBase* fresh = grid();
    node->setGrid(fresh);
    if (fresh) fresh->setActive(true);
}

CCGridBase* CCGridAction::grid() { NSException::raise("GridBase", "Abstract class needs implementation"); }

// The base class recognises no grid, so a subclass that overrides grid() must override this as
// well, or reuse will raise.
bool CCGridAction::isGridOfMyKind(CCGridBase*) const { return false; }

CCFiniteTimeAction* CCGridAction::reverse() const {
    // Passes the receiver itself, not a copy; the const_cast is there because the factory takes a
    // non-const action.
    return CCReverseTime::actionWithAction(const_cast<CCGridAction*>(this));
}

CCGridAction* CCGridAction::copy() const {
    CCGridAction* c = ccNewOfSameClass(this);
    // Carries just the duration and grid size, so an effect with further parameters needs a copy()
    // of its own.
    c->initWithDuration(_duration, _gridSize);
    return c;
}

// ---- CCGrid3DAction --------------------------------------------------------------------------------

CCGridBase* CCGrid3DAction::grid() { return CCGrid3D::gridWithSize(_gridSize); }
bool CCGrid3DAction::isGridOfMyKind(CCGridBase* g) const { return dynamic_cast<CCGrid3D*>(g) != nullptr; }
// Gives null when the node's grid is of another kind, for instance after a tiled effect has
// replaced it, so the accessors below fall back to zeros.
CCGrid3D* CCGrid3DAction::grid3D() const { return dynamic_cast<CCGrid3D*>(targetGrid()); }

ccVertex3F CCGrid3DAction::vertex(CGPoint pos) const {
    CCGrid3D* g = grid3D();
    return g ? g->vertex(pos) : ccVertex3F{};
}

ccVertex3F CCGrid3DAction::originalVertex(CGPoint pos) const {
    CCGrid3D* g = grid3D();
    return g ? g->originalVertex(pos) : ccVertex3F{};
}

void CCGrid3DAction::setVertex(CGPoint pos, const ccVertex3F& v) {
    if (CCGrid3D* g = grid3D()) g->setVertex(pos, v);
}

// ---- CCTiledGrid3DAction ---------------------------------------------------------------------------

CCGridBase* CCTiledGrid3DAction::grid() { return CCTiledGrid3D::gridWithSize(_gridSize); }
bool CCTiledGrid3DAction::isGridOfMyKind(CCGridBase* g) const { return dynamic_cast<CCTiledGrid3D*>(g) != nullptr; }
// Null for a grid that is not tiled, which makes tile reads return zeros and setTile do nothing.
CCTiledGrid3D* CCTiledGrid3DAction::tiledGrid() const { return dynamic_cast<CCTiledGrid3D*>(targetGrid()); }

ccQuad3 CCTiledGrid3DAction::tile(CGPoint pos) const {
    CCTiledGrid3D* g = tiledGrid();
    return g ? g->tile(pos) : ccQuad3{};
}

ccQuad3 CCTiledGrid3DAction::originalTile(CGPoint pos) const {
    CCTiledGrid3D* g = tiledGrid();
    return g ? g->originalTile(pos) : ccQuad3{};
}

void CCTiledGrid3DAction::setTile(CGPoint pos, const ccQuad3& coords) {
    if (CCTiledGrid3D* g = tiledGrid()) g->setTile(pos, coords);
}

// ---- Amplitude wrappers ----------------------------------------------------------------------------

bool CCAmplitudeAction::initWithAction(CCActionInterval* action, float d) {
    // The wrapper runs for the duration given here; the inner action's own duration is not
    // consulted.
    if (!CCActionInterval::initWithDuration(d)) return false;
    // At rate 1 the factor follows progress in a straight line. Initialising resets the rate, so
    // setRate belongs after it.
    _rate = 1.f;
    _other = action;
    return true;
}

void CCAmplitudeAction::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    if (_other) _other->startWithTarget(target);
}

void CCAmplitudeAction::update(float t) {
    if (!_other) return;
    // The factor goes first so that the effect's update for this progress already works with it;
    // in the other order the effect would lag one update behind.
    _other->setAmplitudeRate(amplitudeFactor(t));
    _other->update(t);
}

// Generates both methods for each wrapper class, so that they return that class's own type. The
// copy duplicates the inner action, adopting the owned reference, and sets the rate after
// initWithAction because that call resets it to 1. The reverse wraps the inner action's reverse,
// or null when that is not an interval action.
#define CC_AMPLITUDE_COPY_AND_REVERSE(Name)                                                           \
    Name* Name::copy() const {                                                                        \
        Name* c = ccNewOfSameClass(this);                                                             \
        Ref<CCActionInterval> inner;                                                                  \
        if (_other) inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(_other->copy())); \
        c->initWithAction(inner, _duration);                                                          \
        c->_rate = _rate;                                                                             \
        return c;                                                                                     \
    }                                                                                                 \
    Name* Name::reverse() const {                                                                     \
        auto* inner = _other ? dynamic_cast<CCActionInterval*>(_other->reverse()) : nullptr;         \
        return Name::actionWithAction(inner, _duration);                                              \
    }

CC_AMPLITUDE_COPY_AND_REVERSE(CCAccelAmplitude)
CC_AMPLITUDE_COPY_AND_REVERSE(CCDeccelAmplitude)
CC_AMPLITUDE_COPY_AND_REVERSE(CCAccelDeccelAmplitude)
#undef CC_AMPLITUDE_COPY_AND_REVERSE

float CCAccelAmplitude::amplitudeFactor(float t) const { return powf(t, _rate); }
// At rate 2, t 0.25 gives 0.75^2 = 0.5625.
float CCDeccelAmplitude::amplitudeFactor(float t) const { return powf(1.f - t, _rate); }
float CCAccelDeccelAmplitude::amplitudeFactor(float t) const {
    float f = t * 2;
    // Folds the second half back onto the first, so the base climbs to 1 at the midpoint and falls
    // again: t 0.75 gives 1.5, folded to 0.5, and at rate 2 a factor of 0.25.
    if (f > 1) f = 1 - (f - 1);
    return powf(f, _rate);
}

// ---- CCStopGrid, CCReuseGrid -----------------------------------------------------------------------

void CCStopGrid::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    CCNode* node = targetNode();
    auto* g = node ? dynamic_cast<CCGridBase*>(node->grid()) : nullptr;
    // Just the active flag changes; a node without a grid, or with one already off, is left alone.
    if (g && g->active()) g->setActive(false);
}

bool CCReuseGrid::initWithTimes(int times) {
    if (!CCActionInstant::init()) return false;
    _times = times;
    return true;
}

CCReuseGrid* CCReuseGrid::copy() const {
    CCReuseGrid* c = ccNewOfSameClass(this);
    c->initWithTimes(_times);
    return c;
}

void CCReuseGrid::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    CCNode* node = targetNode();
    auto* g = node ? dynamic_cast<CCGridBase*>(node->grid()) : nullptr;
    // Adds to the count instead of replacing it, so two of these in a row with 1 each allow two
    // takeovers. An inactive grid gets no count.
    if (g && g->active()) g->setReuseGrid(g->reuseGrid() + _times);
}
