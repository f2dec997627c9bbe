// CCNode: the element of the scene tree. A node has a 2D transform (position, anchor point, rotation,
// scale, skew) plus a depth, an ordered list of children drawn relative to it, a tag and user data, and
// shortcuts into the director's scheduler and action manager that act on the node itself.
//
// Usage:
//   CCNode* n = CCNode::node();             // autoreleased
//   parent->addChild(n, /*z*/ 1, /*tag*/ 7); // the parent retains it
//   n->schedule(schedule_selector(MyNode::tick), 0.5f);
//   n->runAction(someAction);               // paused until the node is running
//   n->removeFromParentAndCleanup(true);    // stops its actions and timers
//
// Subclasses redefine `init`, `draw`, `onEnter`/`onExit` (calling the base versions, or their scheduled
// work and actions are never resumed or paused) and `update`.
#pragma once

#include <cstdint>

#include "support/CCArray.h"
#include "support/NSObject.h"
#include "support/Selectors.h"
#include "support/ccTypes.h"

class CCScheduler;
class CCActionManager;
class CCAction;
class CCFiniteTimeAction;
class CCCamera;
class CCNode;

// What the node asks of its grid while drawing: whether it is active, and the calls around the
// subtree's drawing (the grid renders the subtree into its texture, then draws that texture warped).
class CCNodeGrid : public NSObject {
public:
    virtual bool active() const = 0;
    virtual void beforeDraw() = 0;
    virtual void afterDraw(CCNode* target) = 0;
};

class CCNode : public NSObject {
public:
    // Returns a new autoreleased instance of the node class named by T (default CCNode).
    template <class T = CCNode>
    static T* node() { return obelCreate<T>(); }

    CCNode();
    ~CCNode() override;

    bool init() override;
    std::string description() const override;
    // Nodes are owned by their parents (scenes by the director): the scheduler and the action manager
    // do not retain them, and a node removes its timers and actions when it is freed.
    bool isOwnedByItsTree() const override { return true; }

    // ---- Properties --------------------------------------------------------------------------------
    virtual void setPosition(const CGPoint& p);
    const CGPoint& position() const { return _position; }

    virtual void setRotation(float degrees);
    float rotation() const { return _rotationX; }
    virtual void setRotationX(float degrees);
    float rotationX() const { return _rotationX; }
    virtual void setRotationY(float degrees);
    float rotationY() const { return _rotationY; }

    virtual void setScale(float s);
    float scale() const { return _scaleX; }
    virtual void setScaleX(float s);
    float scaleX() const { return _scaleX; }
    virtual void setScaleY(float s);
    float scaleY() const { return _scaleY; }

    virtual void setSkewX(float degrees);
    float skewX() const { return _skewX; }
    virtual void setSkewY(float degrees);
    float skewY() const { return _skewY; }

    virtual void setAnchorPoint(const CGPoint& p);
    const CGPoint& anchorPoint() const { return _anchorPoint; }
    const CGPoint& anchorPointInPoints() const { return _anchorPointInPoints; }

    virtual void setContentSize(const CGSize& s);
    const CGSize& contentSize() const { return _contentSize; }

    virtual void setIgnoreAnchorPointForPosition(bool v);
    bool ignoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    // Older names.
    void setIsRelativeAnchorPoint(bool v) { setIgnoreAnchorPointForPosition(!v); }
    bool isRelativeAnchorPoint() const { return !_ignoreAnchorPointForPosition; }

    virtual void setVertexZ(float z) { _vertexZ = z; }
    float vertexZ() const { return _vertexZ; }

    // Stores the z order and has the parent re-sort its children.
    virtual void setZOrder(int z);
    int zOrder() const { return _zOrder; }
    // Stores only (batch nodes keep their own order).
    void _setZOrder(int z) { _zOrder = z; }

    virtual void setVisible(bool v) { _visible = v; }
    bool visible() const { return _visible; }
    bool isVisible() const { return _visible; }

    // Drawing put off to the end of a run. A node whose drawing is put off (a glow or flash child of a
    // sprite, drawn additively; a label or a mark over one cell of a grid) is not drawn in its place while an
    // ancestor gathers put-off drawing, whatever kind of node it is (a sprite batch, a label): it is drawn,
    // with its children and under the transform it had there, after the run of that ancestor's children of
    // one z through which it was reached. So the glows of a row of overlapping sprites are drawn together
    // over the row, one draw call, rather than each between two of the sprites, breaking the sprites' batch
    // twice. Without a gathering ancestor, and inside a clipping node, an active grid or a render texture's
    // begin/end, such a node draws in place.
    void setDrawPutOff(bool v) { _drawPutOff = v; }
    bool drawPutOff() const { return _drawPutOff; }
    void setGathersPutOffDraws(bool v) { _gathersPutOffDraws = v; }
    bool gathersPutOffDraws() const { return _gathersPutOffDraws; }

    virtual void setParent(CCNode* p) { _parent = p; }
    CCNode* parent() const { return _parent; }

    virtual void setTag(int t) { _tag = t; }
    int tag() const { return _tag; }

    void setUserData(void* d) { _userData = d; }
    void* userData() const { return _userData; }
    void setUserObject(NSObject* o) { _userObject = o; }
    NSObject* userObject() const { return _userObject; }

    void setOrderOfArrival(uint32_t v) { _orderOfArrival = v; }
    uint32_t orderOfArrival() const { return _orderOfArrival; }

    void setGLServerState(int32_t s) { _glServerState = s; }
    int32_t glServerState() const { return _glServerState; }

    // The program the node's draw uses; owned. Held as the root type so this header does not depend on
    // the shader classes; drawing code casts it back.
    void setShaderProgram(NSObject* p) { _shaderProgram = p; }
    NSObject* shaderProgram() const { return _shaderProgram; }

    // The grid that warps the node's drawing; owned. A grid that implements CCNodeGrid (the effects'
    // grids) is drawn through while it is active.
    void setGrid(NSObject* g) { _grid = g; }
    NSObject* grid() const { return _grid; }

    // The node's camera, created on first use.
    CCCamera* camera();

    virtual void setScheduler(CCScheduler* s);
    CCScheduler* scheduler() const { return _scheduler; }
    virtual void setActionManager(CCActionManager* m);
    CCActionManager* actionManager() const { return _actionManager; }

    bool isRunning() const { return _isRunning; }

    // The rectangle (0, 0, content size) through the node-to-parent transform (its enclosing box).
    virtual CGRect boundingBox();

    // ---- Children ----------------------------------------------------------------------------------
    // Adding a nil child or one that already has a parent is refused (asserts in debug builds).
    void addChild(CCNode* child);
    void addChild(CCNode* child, int z);
    virtual void addChild(CCNode* child, int z, int tag);

    CCNode* getChildByTag(int tag) const;
    // The children in drawing order once sorted (CCNode objects), or nullptr before the first child.
    CCArray* children() const { return _children; }
    unsigned int childrenCount() const { return _children ? _children->count() : 0; }

    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeChild(CCNode* child) { removeChild(child, true); }
    virtual void removeChild(CCNode* child, bool cleanup);
    void removeChildByTag(int tag) { removeChildByTag(tag, true); }
    virtual void removeChildByTag(int tag, bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    virtual void reorderChild(CCNode* child, int z);
    virtual void sortAllChildren();

    // ---- Lifecycle ---------------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of the whole subtree.
    virtual void cleanup();

    // ---- Drawing -----------------------------------------------------------------------------------
    virtual void draw() {}
    virtual void visit();
    // Multiplies the node's transform into the current matrix stack.
    virtual void transform();
    void transformAncestors();

    // ---- Actions -----------------------------------------------------------------------------------
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // ---- Motion helpers (CCNode+Motion.cpp) --------------------------------------------------------
    // Each stops the node's actions first, then slides it: with an elastic landing, plainly, or after
    // a delay.
    void doEnter(const CGPoint& position, float time, float period);
    void doOut(const CGPoint& position, float time);
    void doDelayMove(float delay, const CGPoint& target, float moveTime);
    void doDelayMove2(float delay, const CGPoint& target, float moveTime, float period);
    // "tk-<tag>".
    std::string keyFromTag() const;
    // Runs the action, then removes the node from its parent with cleanup; answers the sequence run.
    CCAction* runActionAndRemoveFromParent(CCFiniteTimeAction* action);
    // The removal step of `runActionAndRemoveFromParent` (a call-function selector).
    void callback(CCNode* node, void* remove);

    // ---- Scheduling --------------------------------------------------------------------------------
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    // Virtual so a node can pause or resume its children with itself.
    virtual void resumeSchedulerAndActions();
    virtual void pauseSchedulerAndActions();

    // ---- Transforms and conversions ----------------------------------------------------------------
    virtual CGAffineTransform nodeToParentTransform();
    virtual CGAffineTransform parentToNodeTransform();
    virtual CGAffineTransform nodeToWorldTransform();
    virtual CGAffineTransform worldToNodeTransform();
    CGPoint convertToNodeSpace(const CGPoint& worldPoint);
    CGPoint convertToWorldSpace(const CGPoint& nodePoint);
    CGPoint convertToNodeSpaceAR(const CGPoint& worldPoint);
    CGPoint convertToWorldSpaceAR(const CGPoint& nodePoint);
    // UIKit-style view coordinates (origin top left) of a node point.
    CGPoint convertToWindowSpace(const CGPoint& nodePoint);
    // A touch location in view coordinates (points, origin top left) to node space; a touch object's
    // location is read by the touch layer and handed in here.
    CGPoint convertTouchLocationToNodeSpace(const CGPoint& viewPoint);
    CGPoint convertTouchLocationToNodeSpaceAR(const CGPoint& viewPoint);

    // The process-wide order-of-arrival counter (starts at 1).
    static uint32_t globalOrderOfArrival();

protected:
    // The first step of every visit (CCNode's and those of nodes that draw their children themselves, as a
    // sprite batch or a label does): a node whose drawing is put off, reached while an ancestor gathers, is
    // added to the gathered draws under the current model-view, and the visit ends there (true).
    bool putOffToGathered();
    // Grid hooks used by `visit`: the node's grid when it is an active CCNodeGrid.
    virtual bool isGridActive() const;
    virtual void gridBeforeDraw();
    virtual void gridAfterDraw();

    void setTransformDirty() { _isTransformDirty = _isInverseDirty = true; }
    void childrenAlloc();
    void insertChild(CCNode* child, int z);
    void detachChild(CCNode* child, bool doCleanup);
    // The i-th child; i must be below childrenCount().
    CCNode* childAt(unsigned int i) const { return static_cast<CCNode*>(_children->data()->items[i]); }

    float _rotationX = 0, _rotationY = 0;
    float _scaleX = 1, _scaleY = 1;
    float _vertexZ = 0;
    CGPoint _position;
    float _skewX = 0, _skewY = 0;
    CGPoint _anchorPointInPoints;
    CGPoint _anchorPoint;
    CGSize _contentSize;
    CGAffineTransform _transform;
    CGAffineTransform _inverse;
    bool _isTransformDirty = true;
    bool _isInverseDirty = true;
    Ref<CCCamera> _camera;
    Ref<NSObject> _grid;
    int _zOrder = 0;
    Ref<CCArray> _children;
    CCNode* _parent = nullptr;
    int _tag = -1;
    void* _userData = nullptr;
    Ref<NSObject> _userObject;
    Ref<NSObject> _shaderProgram;
    int32_t _glServerState = 0;
    uint32_t _orderOfArrival = 0;
    Ref<CCScheduler> _scheduler;
    Ref<CCActionManager> _actionManager;
    bool _isRunning = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _isReorderChildDirty = false;
    bool _drawPutOff = false;
    bool _gathersPutOffDraws = false;

private:
    void visitChildren();
};

// While one lives, nodes whose drawing is put off draw in place: drawing that must stay inside a state it
// sets (a stencil, a grid's or render texture's framebuffer) opens one. ccPutOffDrawsSuspend and
// ccPutOffDrawsResume do the same for a state opened and closed in two calls.
struct ccPutOffDrawsInPlace {
    ccPutOffDrawsInPlace();
    ~ccPutOffDrawsInPlace();
    ccPutOffDrawsInPlace(const ccPutOffDrawsInPlace&) = delete;
    ccPutOffDrawsInPlace& operator=(const ccPutOffDrawsInPlace&) = delete;
};
void ccPutOffDrawsSuspend();
void ccPutOffDrawsResume();
// Gathering nodes whose children are being visited now (0 between frames). The put-off lists are kept one a
// depth and reused from frame to frame, so every gathering visit must give its depth back when it ends.
unsigned ccPutOffGatheringDepth();

// The "no tag" value of nodes and actions.
constexpr int kCCNodeTagInvalid = -1;
