/*
 * Turns finger movement into the position of a container layer and keeps that position within
 * limits. While a finger drags, each accepted step goes through setContentOffset, which moves the
 * container and tells the delegate. Lifting the finger schedules deaccelerateScrolling, which
 * carries the last step on frame by frame until it is slow or meets a limit, then has
 * relocateContainer slide back inside the true range. isDragging_ and scrollDistance_ link these
 * phases. The overscroll limits are cached, so a new view or content size has to be followed by
 * updateInsets.
 */
#include "extensions/CCScrollView.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/UITouch.h"
#include "math/CGGeometry.h"
#include "support/NSSet.h"

namespace {
// Marks a gesture that must not scroll. CCTableView::ccTouchesEnded tests for the same pair of -1
// by hand, so the two have to change together.
const CGPoint kNoTouch{-1, -1};
bool isNoTouch(const CGPoint& p) { return p.x == kNoTouch.x && p.y == kNoTouch.y; }
}  // namespace

CCScrollView::CCScrollView() = default;
CCScrollView::~CCScrollView() = default;

CCScrollView* CCScrollView::scrollViewWithViewSize(const CGSize& size) {
    return obelCreate<CCScrollView>([&](CCScrollView* v) { return v->initWithViewSize(size); });
}

bool CCScrollView::initWithViewSize(const CGSize& size) {
    if (!CCLayer::init()) return false;
    container__ = CCLayer::node();
    viewSize_ = CGSizeMake(-1, -1);  // so that the first size counts as a change
    setViewSize(size);
    isEnabled_ = true;
    delegate_ = nullptr;
    bounces_ = true;
    clipToBounds_ = true;
    container__->setContentSize(CGSizeZero);
    direction_ = kCCScrollViewDirectionBoth;
    container__->setPosition(CGPointZero);
    touchPoint__ = CGPointZero;
    addChild(container__);
    // Touches reach the view through the dispatcher while it is on the stage (see onEnter / onExit).
    setTouchMode(kCCTouchesAllAtOnce);
    setTouchPriority(0);
    setTouchEnabled(true);
    return true;
}

// ---- Offsets ----------------------------------------------------------------------------------------

CGPoint CCScrollView::contentOffset() const { return container__ ? container__->position() : CGPointZero; }

// The offset is taken as given, without clamping. The unanimated path tells the delegate before it
// returns; the animated one returns at once and reports later, through performedAnimatedScroll
// while the move runs and stoppedAnimatedScroll at its end.
void CCScrollView::setContentOffset(const CGPoint& offset, bool animated) {
    if (!container__) return;
    if (animated) {
        container__->runAction(CCSequence::actionOne(
            CCMoveTo::actionWithDuration(kAnimatedScrollDuration, offset),
            CCCallFuncN::actionWithTarget(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll))));
        schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    } else {
        container__->setPosition(offset);
        if (delegate_) delegate_->scrollViewDidScroll(this);
    }
}

void CCScrollView::setViewSize(const CGSize& size) {
    if (CGSizeEqualToSize(size, viewSize_)) return;
    viewSize_ = size;
    updateInsets();
}

// Widens the true limits by kBounceInset of the view size on each side. A 200 x 300 view over 200
// x 1200 content has a y range of -900 to 0, which becomes -990 to 90; its x range of 0 to 0
// becomes -60 to 60.
void CCScrollView::updateInsets() {
    const CGPoint max = maxContainerOffset(), min = minContainerOffset();
    maxInset_ = CGPointMake(max.x + viewSize_.width * kBounceInset, max.y + viewSize_.height * kBounceInset);
    minInset_ = CGPointMake(min.x - viewSize_.width * kBounceInset, min.y - viewSize_.height * kBounceInset);
}

CGPoint CCScrollView::maxContainerOffset() const { return CGPointZero; }

// With content smaller than the view the result is positive and lies above the maximum: a
// 300-point view over 100 points of content gives 200.
CGPoint CCScrollView::minContainerOffset() const {
    const CGSize content = contentSize();
    return CGPointMake(viewSize_.width - content.width, viewSize_.height - content.height);
}

// Settles the container inside the true limits, without the overscroll. An offset of 40 over a
// maximum of 0 goes back to 0; one already inside starts no action and sends no delegate call.
void CCScrollView::relocateContainer(bool animated) {
    const CGPoint min = minContainerOffset(), max = maxContainerOffset();
    const CGPoint old = container__->position();
    // At most the maximum first, then at least the minimum: content smaller than the view is pinned at
    // the minimum.
    const float x = std::max(std::min(old.x, max.x), min.x);
    const float y = std::max(std::min(old.y, max.y), min.y);
    if (x != old.x || y != old.y) setContentOffset(CGPointMake(x, y), animated);
}

CGPoint CCScrollView::clampedToDragBounds(const CGPoint& offset, CGPoint* minOut, CGPoint* maxOut) const {
    const CGPoint max = bounces_ ? maxInset_ : maxContainerOffset();
    const CGPoint min = bounces_ ? minInset_ : minContainerOffset();
    if (minOut) *minOut = min;
    if (maxOut) *maxOut = max;
    return CGPointMake(std::max(std::min(offset.x, max.x), min.x), std::max(std::min(offset.y, max.y), min.y));
}

// ---- Coasting and animated scrolls ------------------------------------------------------------------

void CCScrollView::deaccelerateScrolling(float dt) {
    (void)dt;
    // A finger is down again and the drag now moves the container, so the coast gives up.
    if (isDragging_) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    CGPoint position = container__->position();
    position.x += scrollDistance_.x;
    position.y += scrollDistance_.y;
    container__->setPosition(position);
    CGPoint min, max;
    const CGPoint offset = clampedToDragBounds(position, &min, &max);
    // The distance is in points per frame, since dt is ignored. Away from the limits the
    // correction term is zero and a step of 10 becomes 9.5, falling to 1 or less after 45 frames.
    scrollDistance_.x = (scrollDistance_.x - (offset.x - position.x)) * kDecelerationRate;
    scrollDistance_.y = (scrollDistance_.y - (offset.y - position.y)) * kDecelerationRate;
    setContentOffset(offset);
    const bool slow = std::fabs(scrollDistance_.x) <= kMinDeceleration && std::fabs(scrollDistance_.y) <= kMinDeceleration;
    // Exact comparison works because the clamp returns the limit itself when it cuts an offset.
    // With bounces these are the widened limits, so a coast can run past the edge before
    // relocateContainer brings it back.
    const bool atBound = offset.y == max.y || offset.y == min.y || offset.x == max.x || offset.x == min.x;
    if (slow || atBound) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

void CCScrollView::stoppedAnimatedScroll(CCNode* node) {
    (void)node;
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    // The move's last step happened before this call in the same frame: the delegate hears the final offset.
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void CCScrollView::performedAnimatedScroll(float dt) {
    (void)dt;
    if (isDragging_) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// ---- Size and children ------------------------------------------------------------------------------

CGSize CCScrollView::contentSize() const {
    if (!container__) return CCNode::contentSize();
    const CGSize s = container__->contentSize();
    return CGSizeMake(s.width * scaleX(), s.height * scaleY());
}

void CCScrollView::setContentSize(const CGSize& size) {
    // The layer's own initialiser sizes the node before the container exists.
    if (!container__) {
        CCLayer::setContentSize(size);
        return;
    }
    container__->setContentSize(size);
    // The minimum offset depends on the content size, so the cached insets must follow. The
    // current offset is not moved, even if it now lies outside the limits.
    updateInsets();
}

void CCScrollView::addChild(CCNode* child, int z, int tag) {
    if (!child || child->parent()) {
        CCNode::addChild(child, z, tag);  // refuses it
        return;
    }
    child->setIgnoreAnchorPointForPosition(false);
    child->setAnchorPoint(CGPointZero);
    if (child == container__.get())
        CCLayer::addChild(child, z, tag);
    else
        container__->addChild(child, z, tag);
}

// ---- Touches ----------------------------------------------------------------------------------------

CGPoint CCScrollView::touchInViewSpace(NSObject* touch) {
    auto* t = static_cast<UITouch*>(touch);
    return convertTouchLocationToNodeSpace(t->locationInView());
}

bool CCScrollView::frameContains(const CGPoint& pointInViewSpace) {
    const CGRect frame = CGRectMake(_position.x, _position.y, viewSize_.width, viewSize_.height);
    return CGRectContainsPoint(frame, convertToWorldSpace(pointInViewSpace));
}

void CCScrollView::ccTouchesBegan(NSSet* touches, UIEvent* event) {
    (void)event;
    if (!isVisible() || !isEnabled_ || !touches) return;
    // One finger outside the frame rejects the whole gesture; kNoTouch then keeps the move and end
    // handlers from scrolling.
    for (NSObject* touch : touches->allObjects()) {
        if (!frameContains(touchInViewSpace(touch))) {
            touchPoint__ = kNoTouch;
            isDragging_ = false;
            return;
        }
    }
    touchPoint__ = touches->count() == 1 ? touchInViewSpace(touches->anyObject()) : kNoTouch;
    touchMoved__ = false;
    isDragging_ = true;
    scrollDistance_ = CGPointZero;
}

void CCScrollView::ccTouchesMoved(NSSet* touches, UIEvent* event) {
    (void)event;
    if (!isVisible() || !isEnabled_ || !touches) return;
    // Set before the checks below, so that even a movement that scrolls nothing stops CCTableView
    // from taking the gesture as a tap.
    touchMoved__ = true;
    if (touches->count() != 1 || isNoTouch(touchPoint__) || !isDragging_) return;
    const CGPoint newPoint = touchInViewSpace(touches->anyObject());
    CGPoint move = CGPointMake(newPoint.x - touchPoint__.x, newPoint.y - touchPoint__.y);
    // Stored before the frame test, so a finger that leaves the frame and returns continues from
    // its latest point instead of making the content jump.
    touchPoint__ = newPoint;
    if (!frameContains(newPoint)) return;
    if (direction_ == kCCScrollViewDirectionHorizontal) move.y = 0;
    else if (direction_ == kCCScrollViewDirectionVertical) move.x = 0;
    CGPoint position = container__->position();
    position.x += move.x;
    position.y += move.y;
    container__->setPosition(position);
    const CGPoint offset = clampedToDragBounds(position, nullptr, nullptr);
    // The part of the move that the bounds did not clip.
    scrollDistance_ = CGPointMake(move.x - (offset.x - position.x), move.y - (offset.y - position.y));
    setContentOffset(offset);
}

void CCScrollView::ccTouchesEnded(NSSet* touches, UIEvent* event) {
    (void)event;
    if (!isVisible() || !isEnabled_ || !touches) return;
    // Must be false before the coast's first frame, which would otherwise unschedule itself.
    isDragging_ = false;
    if (touches->count() == 1 && !isNoTouch(touchPoint__) && touchMoved__)
        schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
}

// A cancelled drag still coasts and settles like a released one. The call is virtual, so a
// subclass's ccTouchesEnded runs here too.
void CCScrollView::ccTouchesCancelled(NSSet* touches, UIEvent* event) { ccTouchesEnded(touches, event); }
