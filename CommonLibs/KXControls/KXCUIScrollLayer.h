// The library's clipped scroll view on the control base: a window onto a larger content layer that the
// player drags, that keeps rolling after release under friction, stretches with resistance past its edges
// and springs back, and can show stretchable scroll indicators that fade out at rest.
//
// Content position: the layer keeps its own idea of where the content is, measured at the top-left
// corners: x is the content's left edge minus the view's (0 or negative when scrolled), y the content's top
// edge minus the view's top edge (0 or positive when scrolled). The content layer's node position is always
// derived from it, (x, view height - content height + y), in the frame step (`onFrameUpdate`, the one
// place the content moves; subclasses override it and call this version).
//
// Drawing is clipped to (layer x, layer y, view width, view height) in the parent's space through the GL
// scissor (render/ccScissor.h: framebuffer pixels through the director's point-to-pixel mapping, the
// waiting quads flushed on both sides, nested clips intersected); like the control base, this assumes
// unscaled ancestors at the origin (see KXCUIControl.h): a layer under a moved or scaled parent clips at
// its own position as if the parent were not there.
//
//   auto* list = KXCUIScrollLayer::node();
//   list->setContentSize(CGSizeMake(300, 200));                    // the view
//   list->contentLayer()->setContentSize(CGSizeMake(300, 900));    // what scrolls
//   list->setDirection(2);                                         // vertical only
//   list->setDelegate(this);
#pragma once

#include <cstdint>

#include "KXControls/KXCUIControl.h"
#include "nodes/CCNodeRGBA.h"

class KXCUIScrollLayer;

// The indicator type: a node that can be stretched to a size no smaller than its `noneOverlyingSize`. The
// library offers no such sprite of its own; whoever sets an indicator supplies one.
class KXCStretchableSprite : public CCNodeRGBA {
public:
    // The smallest size it can be drawn at; its width is the vertical indicator's thickness, its height
    // the horizontal one's.
    virtual CGSize noneOverlyingSize() const = 0;
    virtual void stretchToSize(CGSize size) = 0;
};

class KXCUIScrollLayerDelegate {
public:
    virtual ~KXCUIScrollLayerDelegate() = default;
    // A release starts rolling.
    virtual void scrollLayerRollingWillBegin(KXCUIScrollLayer* layer) { (void)layer; }
    // Rolling has come to rest, or the position was set while on stage.
    virtual void scrollLayerRollingDidEnd(KXCUIScrollLayer* layer) { (void)layer; }
};

class KXCUIScrollLayer : public KXCUIControl {
public:
    // The fade-out of the indicators at rest carries this action tag.
    static constexpr int kIndicatorFadeActionTag = 57582;
    // Rolling states: at rest or touched, rolling after a release, rolling ended (report pending), dragging.
    enum : uint32_t { kStateRest = 0, kStateRolling = 1, kStateEnded = 2, kStateDragging = 3 };

    template <class T = KXCUIScrollLayer>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    CCLayer* contentLayer() const { return _contentLayer.get(); }
    // Removes the previous content (with clean-up) and adds the new one at z 0. None (nullptr) stands for
    // a new empty layer of size (0, 0), so there is always a content layer.
    virtual void setContentLayer(CCLayer* layer);
    KXCStretchableSprite* horizontalScrollIndicator() const { return _horizontalScrollIndicator.get(); }
    void setHorizontalScrollIndicator(KXCStretchableSprite* indicator);
    KXCStretchableSprite* verticallScrollIndicator() const { return _verticallScrollIndicator.get(); }
    void setVerticallScrollIndicator(KXCStretchableSprite* indicator);

    // Bit 0: horizontal scrolling allowed, bit 1: vertical.
    int32_t direction() const { return _direction; }
    virtual void setDirection(int32_t direction) { _direction = direction; }
    bool showScrollIndicator() const { return _showScrollIndicator; }
    void setShowScrollIndicator(bool show);
    bool autoHideScrollIndicator() const { return _autoHideScrollIndicator; }
    void setAutoHideScrollIndicator(bool autoHide) { _autoHideScrollIndicator = autoHide; }
    KXCUIScrollLayerDelegate* delegate() const { return _delegate; }
    void setDelegate(KXCUIScrollLayerDelegate* delegate) { _delegate = delegate; }

    // Clamped by revisePositionByEdge. On stage: stored, and placed (with the end reported) by the next
    // frame; off stage: placed at once.
    void setCurrentContentPosition(CGPoint position);
    CGPoint currentContentPosition() const { return _currentContentPosition; }

    float frictionCoefficient() const { return _frictionCoefficient; }
    void setFrictionCoefficient(float f) { _frictionCoefficient = f; }
    float pullBackElasticityCoefficient() const { return _pullBackElasticityCoefficient; }
    void setPullBackElasticityCoefficient(float e) { _pullBackElasticityCoefficient = e; }

    uint32_t rollingState() const { return _rollingState; }
    CGPoint scrollingVector() const { return _scrollingVector; }

    void onEnter() override;
    void onExit() override;
    // Clipped to the layer's rectangle with the scissor.
    void visit() override;

    // Called on every release with the filtered finger displacement since the reference sample (points,
    // not a speed) and that sample's age in seconds, which is 0 for a release in the same clock reading
    // (the velocity is then 0, not a division by zero). Empty here; the carousel overrides it.
    virtual void onInertiaRollBeign(CGPoint displacement, float deltaTime);
    // The frame step.
    virtual void onFrameUpdate(float dt);

    void touchDownInside(CGPoint point) override;
    void touchMoveInside(CGPoint point, CGPoint vector) override;
    void touchUpInside(CGPoint point, CGPoint vector) override;
    // The same as a release inside. (A move outside is not followed.)
    void touchUpOutside(CGPoint point, CGPoint vector) override;

    CGPoint filterVectorByDirection(CGPoint vector) const;
    CGPoint filterVectorByEdge(CGPoint vector) const;
    CGPoint revisePositionByEdge(CGPoint position) const;
    CGPoint pullbackWithEdge() const;
    void showScrollIndicatorIfNeed();
    void revisePositionWhenTouchDown();

protected:
    // The content layer's node position for a stored position.
    CGPoint nodePositionForContentPosition(CGPoint position) const;
    // The rolling state's part of the frame step (spring, friction, edges, the stop test).
    void rollStep(float dt);
    // Puts `indicator` in `slot` at z 1 in place of the old one (hidden when auto-hide is on).
    void replaceIndicator(Ref<KXCStretchableSprite>& slot, KXCStretchableSprite* indicator);

    Ref<CCLayer> _contentLayer;
    Ref<KXCStretchableSprite> _horizontalScrollIndicator;
    Ref<KXCStretchableSprite> _verticallScrollIndicator;
    int32_t _direction = 3;
    bool _showScrollIndicator = true;
    bool _autoHideScrollIndicator = true;
    KXCUIScrollLayerDelegate* _delegate = nullptr;  // not owned
    CGPoint _currentContentPosition;
    CGPoint _scrollingVector;
    float _impluseSamplingFrequency = 0.2f;
    double _impluseSamplingTimestamp = 0;
    CGPoint _impluseSamplingPoint;
    uint32_t _rollingState = kStateRest;
    float _frictionCoefficient = 1000;
    float _pullBackElasticityCoefficient = 15;
};
