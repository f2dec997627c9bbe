// A window (the view size) onto a larger content layer, the container, that one finger drags, with
// rubber-band overscroll at the edges, coasting after release and an animated snap back inside them.
//
//   CCScrollView* v = CCScrollView::scrollViewWithViewSize(CGSizeMake(200, 300));
//   v->setContentSize(CGSizeMake(200, 1200));   // the container's size
//   v->setDirection(kCCScrollViewDirectionVertical);
//   v->addChild(longList);                      // goes into the container
//   v->setDelegate(listener);                   // hears every change of the content offset
//
// The content offset is the container's position in the view: (0, 0) shows the content's lower-left
// corner at the view's lower-left corner; the smallest offset is view size − content size.
//
// Touches come from the director's touch dispatcher (all at once, priority 0) while the view is part of a
// running scene: it registers when it enters the stage and unregisters when it leaves, so a view that is
// removed from its scene hears no more touches and is freed with its scene.
#pragma once

#include "nodes/CCLayer.h"

class CCScrollView;

enum {
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical = 1,
    kCCScrollViewDirectionBoth = 2,
};

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
};

class CCScrollView : public CCLayer {
public:
    // Coasting keeps this share of its velocity each frame and stops at 1 point a frame or less.
    static constexpr float kDecelerationRate = 0.95f;
    static constexpr float kMinDeceleration = 1.0f;
    // Overscroll allowed on each side while dragging with bounces, as a share of the view size.
    static constexpr float kBounceInset = 0.3f;
    static constexpr float kAnimatedScrollDuration = 0.35f;

    static CCScrollView* scrollViewWithViewSize(const CGSize& size);

    CCScrollView();
    ~CCScrollView() override;
    // A scroll view is made with its view size.
    bool init() override { return false; }
    virtual bool initWithViewSize(const CGSize& size);

    void setContentOffset(const CGPoint& offset) { setContentOffset(offset, false); }
    void setContentOffset(const CGPoint& offset, bool animated);
    CGPoint contentOffset() const;

    const CGSize& viewSize() const { return viewSize_; }
    void setViewSize(const CGSize& size);

    void relocateContainer(bool animated);
    CGPoint maxContainerOffset() const;
    CGPoint minContainerOffset() const;

    void deaccelerateScrolling(float dt);
    void stoppedAnimatedScroll(CCNode* node);
    void performedAnimatedScroll(float dt);

    // The container's content size times the view's own scale.
    CGSize contentSize() const;
    // Sets the container's content size and the overscroll insets.
    void setContentSize(const CGSize& size) override;

    // Children go into the container, placed by their lower-left corner.
    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;

    void beforeDraw() {}
    void afterDraw() {}

    void ccTouchesBegan(NSSet* touches, UIEvent* event) override;
    void ccTouchesMoved(NSSet* touches, UIEvent* event) override;
    void ccTouchesEnded(NSSet* touches, UIEvent* event) override;
    void ccTouchesCancelled(NSSet* touches, UIEvent* event) override;

    int direction() const { return direction_; }
    void setDirection(int d) { direction_ = d; }
    bool clipToBounds() const { return clipToBounds_; }
    void setClipToBounds(bool c) { clipToBounds_ = c; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool isDragging() const { return isDragging_; }
    CCScrollViewDelegate* delegate() const { return delegate_; }
    // Not retained.
    virtual void setDelegate(CCScrollViewDelegate* d) { delegate_ = d; }
    const CGPoint& touchPoint_() const { return touchPoint__; }
    void setTouchPoint_(const CGPoint& p) { touchPoint__ = p; }
    bool touchMoved_() const { return touchMoved__; }
    void setTouchMoved_(bool m) { touchMoved__ = m; }
    CCLayer* container_() const { return container__; }
    void setContainer_(CCLayer* c) { container__ = c; }
    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool e) { isEnabled_ = e; }
    const CGPoint& maxInset() const { return maxInset_; }
    const CGPoint& minInset() const { return minInset_; }
    const CGPoint& scrollDistance() const { return scrollDistance_; }

protected:
    // A touch in the view's own space.
    CGPoint touchInViewSpace(NSObject* touch);
    // Whether a point of the view's space lies in the view's frame (its position and view size).
    bool frameContains(const CGPoint& pointInViewSpace);
    void updateInsets();
    // The offset clamped into the bounds of a drag: the insets with bounces, else the true bounds.
    CGPoint clampedToDragBounds(const CGPoint& offset, CGPoint* min, CGPoint* max) const;

    bool isEnabled_ = true;
    bool touchMoved__ = false;
    CGPoint maxInset_;
    CGPoint minInset_;
    bool isDragging_ = false;
    bool bounces_ = true;
    bool clipToBounds_ = true;
    CGPoint scrollDistance_;
    CGPoint touchPoint__;
    Ref<CCLayer> container__;
    CGSize viewSize_;
    int direction_ = kCCScrollViewDirectionBoth;
    CCScrollViewDelegate* delegate_ = nullptr;
};
