#include "nodes/CCNode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>
#include <utility>

#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/ccMatrixStack.h"
#include "nodes/CCCamera.h"
#include "platform/SystemLog.h"
#include "render/ccQuadBatch.h"
#include "support/CCScheduler.h"
#include "math/ccAngles.h"

namespace {
// Hands out order-of-arrival values to added and reordered children.
uint32_t s_globalOrderOfArrival = 1;

// Degrees to radians as the node transform converts them.

// A caller error that would corrupt the tree: refused, and fatal in debug builds so it is found early.
void refuse(const char* what) {
    platform::systemLogf("CCNode: %s", what);
#ifndef NDEBUG
    std::abort();
#endif
}

// Applies t to p with the products and sums in double precision, rounded to float.
CGPoint applyDouble(const CGAffineTransform& t, const CGPoint& p) {
    double x = static_cast<double>(t.a) * p.x + static_cast<double>(t.c) * p.y + t.tx;
    double y = static_cast<double>(t.b) * p.x + static_cast<double>(t.d) * p.y + t.ty;
    return {static_cast<float>(x), static_cast<float>(y)};
}
}  // namespace

uint32_t CCNode::globalOrderOfArrival() { return s_globalOrderOfArrival; }

CCNode::CCNode() = default;

CCNode::~CCNode() {
    // The registrations refer to this node without retaining it: they go with it, whether or not the
    // node ever ran or was cleaned up (a scene replaced before it entered).
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler) _scheduler->forgetTarget(this);
    // Children lose their parent link but are neither exited nor cleaned up here.
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->setParent(nullptr);
    _children.reset();
}

bool CCNode::init() {
    if (!NSObject::init()) return false;
    CCDirector* director = CCDirector::sharedDirector();
    setActionManager(director->actionManager());
    setScheduler(director->scheduler());
    return true;
}

std::string CCNode::description() const {
    return descriptionPrefix() + " | Tag = " + std::to_string(static_cast<long>(_tag)) + ">";
}

// ---- Properties ------------------------------------------------------------------------------------

void CCNode::setPosition(const CGPoint& p) {
    _position = p;
    setTransformDirty();
}
void CCNode::setRotation(float degrees) {
    _rotationX = _rotationY = degrees;
    setTransformDirty();
}
void CCNode::setRotationX(float degrees) {
    _rotationX = degrees;
    setTransformDirty();
}
void CCNode::setRotationY(float degrees) {
    _rotationY = degrees;
    setTransformDirty();
}
void CCNode::setScale(float s) {
    _scaleX = _scaleY = s;
    setTransformDirty();
}
void CCNode::setScaleX(float s) {
    _scaleX = s;
    setTransformDirty();
}
void CCNode::setScaleY(float s) {
    _scaleY = s;
    setTransformDirty();
}
void CCNode::setSkewX(float degrees) {
    _skewX = degrees;
    setTransformDirty();
}
void CCNode::setSkewY(float degrees) {
    _skewY = degrees;
    setTransformDirty();
}

void CCNode::setAnchorPoint(const CGPoint& p) {
    if (p == _anchorPoint) return;
    _anchorPoint = p;
    _anchorPointInPoints = CGPoint(_contentSize.width * p.x, _contentSize.height * p.y);
    setTransformDirty();
}

void CCNode::setContentSize(const CGSize& s) {
    if (s == _contentSize) return;
    _contentSize = s;
    _anchorPointInPoints = CGPoint(s.width * _anchorPoint.x, s.height * _anchorPoint.y);
    setTransformDirty();
}

void CCNode::setIgnoreAnchorPointForPosition(bool v) {
    if (v == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = v;
    setTransformDirty();
}

void CCNode::setZOrder(int z) {
    _setZOrder(z);
    if (_parent) _parent->reorderChild(this, z);
}

CCCamera* CCNode::camera() {
    if (!_camera) _camera = Ref<CCCamera>::adopt(ccRetain(CCCamera::camera()));
    return _camera;
}

void CCNode::setScheduler(CCScheduler* s) {
    if (s == _scheduler.get()) return;
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    _scheduler = s;
}

void CCNode::setActionManager(CCActionManager* m) {
    if (m == _actionManager.get()) return;
    // Only this node's actions leave the old manager.
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    _actionManager = m;
}

CGRect CCNode::boundingBox() {
    CGRect r(CGPointZero, _contentSize);
    return CGRectApplyAffineTransform(r, nodeToParentTransform());
}

// ---- Children --------------------------------------------------------------------------------------

void CCNode::addChild(CCNode* child) {
    if (!child) return refuse("addChild with a nil child");
    addChild(child, child->_zOrder, child->_tag);
}

void CCNode::addChild(CCNode* child, int z) {
    if (!child) return refuse("addChild with a nil child");
    addChild(child, z, child->_tag);
}

void CCNode::addChild(CCNode* child, int z, int tag) {
    if (!child) return refuse("addChild with a nil child");
    if (child->_parent) return refuse("addChild with a child that already has a parent");
    if (!_children) childrenAlloc();
    insertChild(child, z);
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    if (_isRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::childrenAlloc() { _children = CCArray::arrayWithCapacity(4); }

void CCNode::insertChild(CCNode* child, int z) {
    _isReorderChildDirty = true;
    _children->addObject(child);
    child->_setZOrder(z);
}

CCNode* CCNode::getChildByTag(int tag) const {
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (childAt(i)->_tag == tag) return childAt(i);
    return nullptr;
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    if (_children && _children->containsObject(child)) detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
    if (CCNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void CCNode::detachChild(CCNode* child, bool doCleanup) {
    // The exit messages may run arbitrary code; keep the child alive until it is out of the array.
    Ref<CCNode> keep(child);
    if (_isRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    if (_children) _children->removeObject(child);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        CCNode* child = childAt(i);
        if (_isRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    if (_children) _children->removeAllObjects();
}

void CCNode::reorderChild(CCNode* child, int z) {
    if (!child) return;
    _isReorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(z);
}

void CCNode::sortAllChildren() {
    if (!_isReorderChildDirty) return;
    if (_children) {
        // Insertion sort in place (the slots keep their references): the children are nearly sorted,
        // and equal keys must keep their order.
        NSObject** items = _children->data()->items;
        const uint32_t n = _children->count();
        for (uint32_t i = 1; i < n; ++i) {
            NSObject* tmp = items[i];
            const CCNode* node = static_cast<CCNode*>(tmp);
            const int z = node->_zOrder;
            const uint32_t arrival = node->_orderOfArrival;
            uint32_t j = i;
            while (j > 0) {
                const CCNode* prev = static_cast<CCNode*>(items[j - 1]);
                if (z < prev->_zOrder || (z == prev->_zOrder && arrival < prev->_orderOfArrival)) {
                    items[j] = items[j - 1];
                    --j;
                } else {
                    break;
                }
            }
            items[j] = tmp;
        }
    }
    _isReorderChildDirty = false;
}

// ---- Lifecycle -------------------------------------------------------------------------------------

void CCNode::onEnter() {
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->onEnter();
    resumeSchedulerAndActions();
    _isRunning = true;
}

void CCNode::onEnterTransitionDidFinish() {
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->onEnterTransitionDidFinish();
}

void CCNode::onExitTransitionDidStart() {
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->onExitTransitionDidStart();
}

void CCNode::onExit() {
    pauseSchedulerAndActions();
    _isRunning = false;
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->onExit();
}

void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (unsigned int i = 0; i < childrenCount(); ++i) childAt(i)->cleanup();
}

// ---- Drawing ---------------------------------------------------------------------------------------

namespace {

// A node whose drawing was put off, with the model-view it was reached under (its parent's).
struct PutOffDraw {
    Ref<CCNode> node;
    kmMat4 modelView;
};
// The innermost gathering node's list of put-off draws, or nullptr: none gathers, or drawing is held in
// place.
std::vector<PutOffDraw>* s_gathered = nullptr;
// Lists of the gathering nodes being visited, one a depth, reused from frame to frame (a deque: growing it
// leaves the outer lists where they are).
std::deque<std::vector<PutOffDraw>> s_gatherLists;
unsigned s_gatherDepth = 0;
std::vector<std::vector<PutOffDraw>*> s_suspended;

// Draws the put-off nodes gathered so far, in the order they were reached, each under its own model-view;
// inside them put-off drawing is held in place.
void drawGathered(std::vector<PutOffDraw>& gathered) {
    if (gathered.empty()) return;
    std::vector<PutOffDraw>* const outer = s_gathered;
    s_gathered = nullptr;
    // Entries are taken one by one: a drawn node never adds to this list (nothing is gathered meanwhile).
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        ccMatrixPush();
        ccMatrixLoadMatrix(&gathered[i].modelView);
        gathered[i].node->visit();
        ccMatrixPop();
    }
    gathered.clear();
    s_gathered = outer;
}

}  // namespace

ccPutOffDrawsInPlace::ccPutOffDrawsInPlace() { ccPutOffDrawsSuspend(); }
ccPutOffDrawsInPlace::~ccPutOffDrawsInPlace() { ccPutOffDrawsResume(); }

void ccPutOffDrawsSuspend() {
    s_suspended.push_back(s_gathered);
    s_gathered = nullptr;
}

unsigned ccPutOffGatheringDepth() { return s_gatherDepth; }

void ccPutOffDrawsResume() {
    if (s_suspended.empty()) return;
    s_gathered = s_suspended.back();
    s_suspended.pop_back();
}

bool CCNode::putOffToGathered() {
    if (!_drawPutOff || !s_gathered) return false;
    s_gathered->push_back({Ref<CCNode>(this), ccMatrixModelViewTop()});
    return true;
}

void CCNode::visit() {
    if (!_visible || putOffToGathered()) return;
    ccQuadBatchScope batching;  // the sprites' quads of a whole visit may share draw calls
    ccMatrixPush();
    const bool grid = _grid && isGridActive();
    if (grid) {
        ccPutOffDrawsSuspend();  // the grid's framebuffer holds all the subtree draws
        gridBeforeDraw();
    }
    transform();
    if (childrenCount() > 0) {
        visitChildren();
    } else {
        draw();
    }
    // Once drawn, arrival no longer separates this node from equal siblings; later arrivals go after it.
    _orderOfArrival = 0;
    if (grid) {
        gridAfterDraw();
        ccPutOffDrawsResume();
    }
    ccMatrixPop();
}

void CCNode::visitChildren() {
    sortAllChildren();
    std::vector<PutOffDraw>* const outer = s_gathered;
    std::vector<PutOffDraw>* gathered = nullptr;
    if (_gathersPutOffDraws) {
        if (s_gatherLists.size() <= s_gatherDepth) s_gatherLists.resize(s_gatherDepth + 1);
        gathered = &s_gatherLists[s_gatherDepth++];
        gathered->clear();
        s_gathered = gathered;
    }
    // After each run of children of one z, what they put off (a gathering node only).
    auto endOfRun = [this, gathered](unsigned i) {
        if (gathered && !gathered->empty() && (i + 1 >= childrenCount() || childAt(i + 1)->_zOrder != childAt(i)->_zOrder))
            drawGathered(*gathered);
    };
    // The count is read again each step: a child's visit may change the array.
    unsigned int i = 0;
    for (; i < childrenCount(); ++i) {
        CCNode* child = childAt(i);
        if (child->_zOrder >= 0) break;
        child->visit();
        endOfRun(i);
    }
    if (gathered) drawGathered(*gathered);
    draw();
    for (; i < childrenCount(); ++i) {
        childAt(i)->visit();
        endOfRun(i);
    }
    if (gathered) {
        drawGathered(*gathered);
        --s_gatherDepth;
        s_gathered = outer;
    }
}

bool CCNode::isGridActive() const {
    auto* g = dynamic_cast<CCNodeGrid*>(_grid.get());
    return g && g->active();
}

void CCNode::gridBeforeDraw() {
    if (auto* g = dynamic_cast<CCNodeGrid*>(_grid.get())) g->beforeDraw();
}

void CCNode::gridAfterDraw() {
    // The grid may be replaced while the subtree draws; the one that is there now draws it.
    Ref<NSObject> keep(_grid);
    if (auto* g = dynamic_cast<CCNodeGrid*>(keep.get())) g->afterDraw(this);
}

void CCNode::transform() {
    ccMatrixMultiplyTopAffine(nodeToParentTransform(), _vertexZ);
    if (_camera && !isGridActive()) {
        const bool translate = _anchorPointInPoints.x != 0 || _anchorPointInPoints.y != 0;
        if (translate) ccMatrixTranslateTop(_anchorPointInPoints.x, _anchorPointInPoints.y, 0);
        _camera->locate();
        if (translate) ccMatrixTranslateTop(-_anchorPointInPoints.x, -_anchorPointInPoints.y, 0);
    }
}

void CCNode::transformAncestors() {
    if (_parent) {
        _parent->transformAncestors();
        _parent->transform();
    }
}

// ---- Actions ---------------------------------------------------------------------------------------

CCAction* CCNode::runAction(CCAction* action) {
    if (_actionManager && action) _actionManager->addAction(action, this, !_isRunning);
    return action;
}

void CCNode::stopAllActions() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    if (_actionManager) _actionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag) {
    if (_actionManager) _actionManager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions() {
    return _actionManager ? _actionManager->numberOfRunningActionsInTarget(this) : 0;
}

// ---- Scheduling ------------------------------------------------------------------------------------

void CCNode::scheduleUpdateWithPriority(int priority) {
    if (_scheduler) _scheduler->scheduleUpdateForTarget(this, priority, !_isRunning);
}

void CCNode::unscheduleUpdate() {
    if (_scheduler) _scheduler->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector) { schedule(selector, 0, ccTimerRepeatForever, 0); }

void CCNode::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, ccTimerRepeatForever, 0);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    if (!selector) return;
    if (_scheduler) _scheduler->scheduleSelector(selector, this, interval, repeat, delay, !_isRunning);
}

void CCNode::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0, 0, delay); }

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (!selector) return;
    if (_scheduler) _scheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    if (_scheduler) _scheduler->resumeTarget(this);
    if (_actionManager) _actionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    if (_scheduler) _scheduler->pauseTarget(this);
    if (_actionManager) _actionManager->pauseTarget(this);
}

// ---- Transforms ------------------------------------------------------------------------------------

CGAffineTransform CCNode::nodeToParentTransform() {
    if (_isTransformDirty) {
        float x = _position.x;
        float y = _position.y;
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }

        float cx = 1, sx = 0, cy = 1, sy = 0;
        if (_rotationX != 0 || _rotationY != 0) {
            const float radiansX = -(_rotationX * kCCDegreesToRadians);
            cx = std::cos(radiansX);
            sx = std::sin(radiansX);
            if (_rotationY == _rotationX) {  // a plain rotation: one angle
                cy = cx;
                sy = sx;
            } else {
                const float radiansY = -(_rotationY * kCCDegreesToRadians);
                cy = std::cos(radiansY);
                sy = std::sin(radiansY);
            }
        }

        const bool needsSkew = _skewX != 0 || _skewY != 0;
        const float ax = _anchorPointInPoints.x;
        const float ay = _anchorPointInPoints.y;
        const bool hasAnchor = ax != 0 || ay != 0;

        // Without skew the anchor is folded in here, so the anchor (not the corner) sits at (x, y).
        if (!needsSkew && hasAnchor) {
            x += -cy * ax * _scaleX + sx * ay * _scaleY;
            y += -sy * ax * _scaleX - cx * ay * _scaleY;
        }

        _transform.a = cy * _scaleX;
        _transform.b = sy * _scaleX;
        _transform.c = -sx * _scaleY;
        _transform.d = cx * _scaleY;
        _transform.tx = x;
        _transform.ty = y;

        if (needsSkew) {
            CGAffineTransform skew;
            skew.a = 1;
            skew.b = std::tan(_skewY * kCCDegreesToRadians);
            skew.c = std::tan(_skewX * kCCDegreesToRadians);
            skew.d = 1;
            skew.tx = 0;
            skew.ty = 0;
            _transform = CGAffineTransformConcat(skew, _transform);
            if (hasAnchor) _transform = CGAffineTransformTranslate(_transform, -ax, -ay);
        }
        _isTransformDirty = false;
    }
    return _transform;
}

CGAffineTransform CCNode::parentToNodeTransform() {
    if (_isInverseDirty) {
        _inverse = CGAffineTransformInvert(nodeToParentTransform());
        _isInverseDirty = false;
    }
    return _inverse;
}

CGAffineTransform CCNode::nodeToWorldTransform() {
    CGAffineTransform t = nodeToParentTransform();
    for (CCNode* p = _parent; p; p = p->_parent) t = CGAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CGAffineTransform CCNode::worldToNodeTransform() { return CGAffineTransformInvert(nodeToWorldTransform()); }

CGPoint CCNode::convertToNodeSpace(const CGPoint& worldPoint) {
    return applyDouble(worldToNodeTransform(), worldPoint);
}

CGPoint CCNode::convertToWorldSpace(const CGPoint& nodePoint) {
    return applyDouble(nodeToWorldTransform(), nodePoint);
}

CGPoint CCNode::convertToNodeSpaceAR(const CGPoint& worldPoint) {
    CGPoint p = convertToNodeSpace(worldPoint);
    return {p.x - _anchorPointInPoints.x, p.y - _anchorPointInPoints.y};
}

CGPoint CCNode::convertToWorldSpaceAR(const CGPoint& nodePoint) {
    return convertToWorldSpace({nodePoint.x + _anchorPointInPoints.x, nodePoint.y + _anchorPointInPoints.y});
}

CGPoint CCNode::convertToWindowSpace(const CGPoint& nodePoint) {
    return CCDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CGPoint CCNode::convertTouchLocationToNodeSpace(const CGPoint& viewPoint) {
    return convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(viewPoint));
}

CGPoint CCNode::convertTouchLocationToNodeSpaceAR(const CGPoint& viewPoint) {
    return convertToNodeSpaceAR(CCDirector::sharedDirector()->convertToGL(viewPoint));
}
