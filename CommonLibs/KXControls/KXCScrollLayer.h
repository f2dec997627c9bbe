// The library's inertial scroll area on the touching layer: one content node that follows the finger 1:1,
// glides on after a quick flick under a steady deceleration, and is pulled back when it rests past an edge.
// A style source may supply a background and scroll indicators. The page layer builds paging on it, and the
// game's leaderboard strip is a subclass that only registers its touches elsewhere (priority -128, not
// swallowing).
//
// The content node is not kept in a field: it is the child tagged kContentTag, and its position is its
// lower-left corner in the layer. The layer's content size is the visible area (the window's at creation).
//
//   auto* strip = KXCScrollLayer::node();
//   strip->setDirection(1);                                  // horizontal only
//   strip->setContentSize(CGSizeMake(320, 80));              // the visible area
//   strip->setContentLayer(row);                             // what scrolls, larger than the area
//
// Time: every interval measured here (the flick reference, the flick speed) uses the time stamp of the touch
// being handled (`touchTime()`), the frame clock's seconds; the frame step uses the scheduler's dt.
//
// States (`animationState`): 0 touched or idle, 1 dragging, 2 gliding after a flick, 3 pulling back to the
// edges, 100 at rest. A touch sets 0 and holds the content where it stands; the frame step runs only between
// onEnter and onExit.
#pragma once

#include <cstdint>

#include "KXControls/KXCTouchingLayer.h"

class KXCScrollLayer;

// Supplies the optional decorations of a scroll layer. Every operation is optional: the defaults answer
// nil, which supplies nothing.
class KXCScrollLayerStyleSource {
public:
    virtual ~KXCScrollLayerStyleSource() = default;
    virtual CCNode* horizontalScrollIndicatorForKXCScrollLayer(KXCScrollLayer* layer) {
        (void)layer;
        return nullptr;
    }
    virtual CCNode* verticallScrollIndicatorForKXCScrollLayer(KXCScrollLayer* layer) {
        (void)layer;
        return nullptr;
    }
    virtual CCNode* backgroundForKXCScrollLayer(KXCScrollLayer* layer) {
        (void)layer;
        return nullptr;
    }
};

class KXCScrollLayer : public KXCTouchingLayer {
public:
    // Child tags (unique among the layer's children) and the touch area's tag.
    static constexpr int kContentTag = 0xF000;
    static constexpr int kBackgroundTag = 0xF0001;
    static constexpr int kHorizontalIndicatorTag = 0xF0003;
    static constexpr int kVerticalIndicatorTag = 0xF0004;
    static constexpr int kTouchAreaTag = 0xE000;
    // z orders: background under the content, indicators over it.
    static constexpr int kBackgroundZ = 0, kContentZ = 1, kIndicatorZ = 2;

    enum : uint32_t { kStateIdle = 0, kStateDragging = 1, kStateInertia = 2, kStatePullback = 3, kStateRest = 100 };

    // Flick and glide figures: the reference sample is renewed when older than kInertiaSampleAge, a release
    // glides only when younger than kInertiaMaxAge; the glide loses kDeceleration points per second each
    // second, plus kPullbackBraking times the distance past an edge; the pull-back closes kPullbackRate of
    // the distance per second and stops within kRestDistance points.
    static constexpr double kInertiaSampleAge = 0.1;
    static constexpr double kInertiaMaxAge = 0.3;
    static constexpr float kDeceleration = 2000;
    static constexpr float kPullbackBraking = 1000;
    static constexpr float kPullbackRate = 5;
    static constexpr float kRestDistance = 1;

    template <class T = KXCScrollLayer>
    static T* node() { return obelCreate<T>(); }

    // The touching layer's init; no indicators, indicators shown 1, direction 1, content size the window's,
    // user interaction, edge pull-back and inertia on, state 0.
    bool init() override;

    // The content node: replaces the child tagged kContentTag (at z 1).
    virtual void setContentLayer(CCNode* content);
    // The child tagged kContentTag, or nil.
    CCNode* contentLayer() const { return getChildByTag(kContentTag); }
    // Removes the child with the tag (cleaning it up), gives the node the tag and adds it with that z.
    void replaceByTag(int tag, CCNode* node, unsigned int z);

    // Adds the style source's indicators (for the `indicator` bits, hidden) and background, registers the
    // touch area kTouchAreaTag over (0, 0, content size as it is now) and schedules the frame step.
    void onEnter() override;
    // Unregisters the touch area and unschedules the frame step.
    void onExit() override;

    // The vector that would bring the content back inside the view, per axis only where the content is
    // larger than the view, and only on the axes the direction allows; (0, 0) without content.
    CGPoint impulseOfPullbackToEdge() const;

    // One step of the glide and the pull-back.
    virtual void onFrameUpdate(float dt);
    // Hooks: a glide starts with this speed (points per second); the speed after a frame's braking.
    virtual void onInertiaRollBeign(CGPoint speed) { (void)speed; }
    virtual void onInertiaRolling(CGPoint speed) { (void)speed; }

    bool didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas) override;
    void didTouchMoveAt(CGPoint point) override;
    void didTouchEndAt(CGPoint point) override;
    // Handled as an end.
    void didTouchCancellAt(CGPoint point) override;

    // Bit 0: a horizontal indicator, bit 1: a vertical one (read at onEnter).
    int32_t indicator() const { return _indicator; }
    void setIndicator(int32_t indicator) { _indicator = indicator; }
    // Stored only.
    int32_t indicatorShown() const { return _indicatorShown; }
    void setIndicatorShown(int32_t shown) { _indicatorShown = shown; }
    // 1: horizontal only, 2: vertical only, any other value: both axes.
    int32_t direction() const { return _direction; }
    virtual void setDirection(int32_t direction) { _direction = direction; }
    // Not owned.
    KXCScrollLayerStyleSource* styleDataSource() const { return _styleDataSource; }
    void setStyleDataSource(KXCScrollLayerStyleSource* source) { _styleDataSource = source; }
    // Off: new touches are not claimed and fall through to the handlers after this one.
    bool isUserInteractionEnabled() const { return _isUserInteractionEnabled; }
    void setIsUserInteractionEnabled(bool enabled) { _isUserInteractionEnabled = enabled; }
    bool isEdgePullbackEnabled() const { return _isEdgePullbackEnabled; }
    void setIsEdgePullbackEnabled(bool enabled) { _isEdgePullbackEnabled = enabled; }
    bool isInertiaEnabled() const { return _isInertiaEnabled; }
    void setIsInertiaEnabled(bool enabled) { _isInertiaEnabled = enabled; }

    uint32_t animationState() const { return _animationState; }
    CGPoint inertiaRollingSpeed() const { return _inertiaRollingSpeed; }

protected:
    // A release or a cancel at the point.
    void releaseAt(CGPoint point);

    int32_t _indicator = 0;
    int32_t _indicatorShown = 1;
    int32_t _direction = 1;
    KXCScrollLayerStyleSource* _styleDataSource = nullptr;
    bool _isUserInteractionEnabled = true;
    CGPoint _touchingLastPoint = CGPointZero;
    double _touchingLastTimestamp = 0;
    CGPoint _touchingLastInertiaPoint = CGPointZero;
    double _touchingLastInertiaTimestamp = 0;
    bool _isInertiaEnabled = true;
    CGPoint _inertiaRollingSpeed = CGPointZero;
    bool _isEdgePullbackEnabled = true;
    uint32_t _animationState = kStateIdle;
};
