#include "KXControls/KXCUIScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActionTransform.h"
#include "render/ccScissor.h"
#include "support/Selectors.h"

namespace {

bool kxcUIScrollWithin(float v, float tolerance) { return std::fabs(v) <= tolerance; }

// Stops an indicator's fade and shows it fully (a drag is going on).
void kxcUIScrollWakeIndicator(KXCStretchableSprite* indicator) {
    if (!indicator) return;
    indicator->stopActionByTag(KXCUIScrollLayer::kIndicatorFadeActionTag);
    indicator->setOpacity(255);
}

}  // namespace

bool KXCUIScrollLayer::init() {
    if (!KXCUIControl::init()) return false;
    _impluseSamplingFrequency = 0.2f;
    _currentContentPosition = CGPointZero;
    _showScrollIndicator = true;
    _autoHideScrollIndicator = true;
    setContentLayer(nullptr);  // a new empty layer of size (0, 0)
    _direction = 3;
    _rollingState = kStateRest;
    _frictionCoefficient = 1000;
    _pullBackElasticityCoefficient = 15;
    return true;
}

void KXCUIScrollLayer::setContentLayer(CCLayer* layer) {
    // The layer always has a content layer: none given stands for an empty one of size (0, 0).
    Ref<CCLayer> next(layer);
    if (!next) {
        next = Ref<CCLayer>(CCLayer::node());
        next->setContentSize(CGSizeZero);
    }
    if (next == _contentLayer) return;
    if (_contentLayer) removeChild(_contentLayer.get(), true);
    _contentLayer = next;
    // A layer that sits in another parent moves here.
    if (_contentLayer->parent()) _contentLayer->removeFromParentAndCleanup(false);
    addChild(_contentLayer.get(), 0);
}

void KXCUIScrollLayer::replaceIndicator(Ref<KXCStretchableSprite>& slot, KXCStretchableSprite* indicator) {
    if (indicator == slot.get()) return;
    if (slot) removeChild(slot.get(), true);
    slot = Ref<KXCStretchableSprite>(indicator);
    if (!slot) return;
    if (slot->parent()) slot->removeFromParentAndCleanup(false);
    addChild(slot.get(), 1);
    if (_autoHideScrollIndicator) slot->setVisible(false);
}

void KXCUIScrollLayer::setHorizontalScrollIndicator(KXCStretchableSprite* indicator) {
    replaceIndicator(_horizontalScrollIndicator, indicator);
}

void KXCUIScrollLayer::setVerticallScrollIndicator(KXCStretchableSprite* indicator) {
    replaceIndicator(_verticallScrollIndicator, indicator);
}

void KXCUIScrollLayer::setShowScrollIndicator(bool show) {
    if (show == _showScrollIndicator) return;
    if (!show) {
        for (KXCStretchableSprite* indicator : {_horizontalScrollIndicator.get(), _verticallScrollIndicator.get()}) {
            if (!indicator) continue;
            indicator->stopActionByTag(kIndicatorFadeActionTag);
            indicator->setVisible(false);
        }
    }
    _showScrollIndicator = show;
}

CGPoint KXCUIScrollLayer::nodePositionForContentPosition(CGPoint position) const {
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    return CGPointMake(position.x, view.height - content.height + position.y);
}

void KXCUIScrollLayer::setCurrentContentPosition(CGPoint position) {
    const CGPoint p = revisePositionByEdge(position);
    if (isRunning()) {
        // Placed, and the end reported, by the next frame step.
        _currentContentPosition = p;
        _rollingState = kStateEnded;
        return;
    }
    _contentLayer->setPosition(nodePositionForContentPosition(p));
    _currentContentPosition = p;
}

void KXCUIScrollLayer::onEnter() {
    KXCUIControl::onEnter();
    schedule(schedule_selector(KXCUIScrollLayer::onFrameUpdate));
    if (!_autoHideScrollIndicator) {
        onFrameUpdate(0);
        showScrollIndicatorIfNeed();
    }
}

void KXCUIScrollLayer::onExit() {
    unschedule(schedule_selector(KXCUIScrollLayer::onFrameUpdate));
    KXCUIControl::onExit();
}

void KXCUIScrollLayer::visit() {
    if (!isVisible()) return;
    // The layer's own rectangle in its parent's space: exact only under unscaled ancestors at the origin,
    // as the controls assume (see KXCUIControl.h). The helper maps points to framebuffer pixels, flushes
    // the waiting quads on both sides of the clip and nests inside an outer clip.
    ccScissorScope clip(CGRectMake(position().x, position().y, contentSize().width, contentSize().height));
    KXCUIControl::visit();
}

void KXCUIScrollLayer::onInertiaRollBeign(CGPoint displacement, float deltaTime) {
    (void)displacement;
    (void)deltaTime;
}

// Times here are the touch's own time stamp (touchTime(), the frame clock's seconds), not the wall clock:
// a clock set back would otherwise hold the reference sample in the future and spoil every release.
void KXCUIScrollLayer::touchDownInside(CGPoint point) {
    // A content caught while stretched past an edge jumps back onto it.
    revisePositionWhenTouchDown();
    _scrollingVector = CGPointZero;
    _impluseSamplingPoint = point;
    _impluseSamplingTimestamp = touchTime();
    _rollingState = kStateRest;
}

void KXCUIScrollLayer::touchMoveInside(CGPoint point, CGPoint vector) {
    const CGPoint step = filterVectorByEdge(filterVectorByDirection(vector));
    _currentContentPosition.x += step.x;
    _currentContentPosition.y += step.y;
    if (touchTime() - _impluseSamplingTimestamp > static_cast<double>(_impluseSamplingFrequency)) {
        _impluseSamplingPoint = point;
        _impluseSamplingTimestamp = touchTime();
    }
    kxcUIScrollWakeIndicator(_horizontalScrollIndicator.get());
    kxcUIScrollWakeIndicator(_verticallScrollIndicator.get());
    showScrollIndicatorIfNeed();
    _rollingState = kStateDragging;
}

void KXCUIScrollLayer::touchUpInside(CGPoint point, CGPoint vector) {
    (void)vector;
    Ref<KXCUIScrollLayer> keep(this);  // the delegate may take the layer off the stage
    const float dt = static_cast<float>(touchTime() - _impluseSamplingTimestamp);
    const CGPoint displacement = filterVectorByEdge(filterVectorByDirection(
        CGPointMake(point.x - _impluseSamplingPoint.x, point.y - _impluseSamplingPoint.y)));
    // No elapsed time since the reference sample (a release in the same clock reading) gives no
    // velocity: dividing would make it NaN or infinite, and the position with it.
    if (!(dt > 0) || (kxcUIScrollWithin(displacement.x, 1) && kxcUIScrollWithin(displacement.y, 1))) {
        _scrollingVector = CGPointZero;
    } else {
        _scrollingVector = CGPointMake(displacement.x / dt, displacement.y / dt);
        // At most the length of (2 × view width, 2 × view height) a second, direction kept.
        const CGSize view = contentSize();
        const float cap = std::hypot(2 * view.width, 2 * view.height);
        const float speed = std::hypot(_scrollingVector.x, _scrollingVector.y);
        if (speed > cap) {
            _scrollingVector.x *= cap / speed;
            _scrollingVector.y *= cap / speed;
        }
    }
    if (_delegate) _delegate->scrollLayerRollingWillBegin(this);
    _rollingState = kStateRolling;
    // The hook gets the displacement and the elapsed time as they are (0 for a release in the same
    // reading), so an override that divides must check it.
    onInertiaRollBeign(displacement, dt);
}

void KXCUIScrollLayer::touchUpOutside(CGPoint point, CGPoint vector) { touchUpInside(point, vector); }

void KXCUIScrollLayer::onFrameUpdate(float dt) {
    Ref<KXCUIScrollLayer> keep(this);  // the delegate may take the layer off the stage
    if (_rollingState == kStateEnded) {
        if (_delegate) _delegate->scrollLayerRollingDidEnd(this);
        if (_autoHideScrollIndicator) {
            for (KXCStretchableSprite* indicator :
                 {_horizontalScrollIndicator.get(), _verticallScrollIndicator.get()}) {
                if (!indicator || !indicator->isVisible() || indicator->opacity() != 255) continue;
                indicator->stopActionByTag(kIndicatorFadeActionTag);
                CCAction* fade = CCFadeOut::actionWithDuration(0.75f);
                fade->setTag(kIndicatorFadeActionTag);
                indicator->runAction(fade);
            }
        }
        _rollingState = kStateRest;
    } else if (_rollingState == kStateRolling) {
        rollStep(dt);
    }
    _contentLayer->setPosition(nodePositionForContentPosition(_currentContentPosition));
}

void KXCUIScrollLayer::rollStep(float dt) {
    // The spring pulls back past an edge; inside the edges friction slows the roll.
    const CGPoint pull = pullbackWithEdge();
    CGPoint acceleration = CGPointMake(_pullBackElasticityCoefficient * pull.x, _pullBackElasticityCoefficient * pull.y);
    CGPoint& v = _scrollingVector;
    if (!(kxcUIScrollWithin(v.x, 1) && kxcUIScrollWithin(v.y, 1))) {
        const float speed = std::hypot(v.x, v.y);
        const CGPoint unit = CGPointMake(v.x / speed, v.y / speed);
        // Past an edge on an axis, the velocity there is damped towards the pull-back and not accelerated.
        if (std::fabs(pull.x) > 0.2f) {
            v.x = v.x / 3 + 3 * pull.x;
            acceleration.x = 0;
        } else {
            acceleration.x -= unit.x * _frictionCoefficient;
        }
        if (std::fabs(pull.y) > 0.2f) {
            v.y = v.y / 3 + 3 * pull.y;
            acceleration.y = 0;
        } else {
            acceleration.y -= unit.y * _frictionCoefficient;
        }
    }
    const CGPoint step = CGPointMake(v.x * dt + acceleration.x * dt * dt / 2, v.y * dt + acceleration.y * dt * dt / 2);
    _currentContentPosition.x += step.x;
    _currentContentPosition.y += step.y;
    v.x += acceleration.x * dt;
    v.y += acceleration.y * dt;

    // An axis that crosses the edge it is pulled back to stops on it.
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    CGPoint& p = _currentContentPosition;
    if (pull.x < 0 && p.x < 0) {
        p.x = 0;
        v.x = 0;
    } else if (pull.x > 0 && p.x < view.width - content.width) {
        p.x = view.width - content.width;
        v.x = 0;
    }
    if (pull.y < 0 && p.y < content.height - view.height) {
        p.y = content.height - view.height;
        v.y = 0;
    } else if (pull.y > 0 && p.y > 0) {
        p.y = 0;
        v.y = 0;
    }

    // Slow and near the edges: at rest (the end is reported by the next frame; no further snapping).
    if (kxcUIScrollWithin(step.x, 3) && kxcUIScrollWithin(step.y, 3) && kxcUIScrollWithin(pull.x, 3) &&
        kxcUIScrollWithin(pull.y, 3)) {
        v = CGPointZero;
        _rollingState = kStateEnded;
    } else {
        showScrollIndicatorIfNeed();
    }
}

CGPoint KXCUIScrollLayer::filterVectorByDirection(CGPoint vector) const {
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    if (!((_direction & 1) && content.width > view.width)) vector.x = 0;
    if (!((_direction & 2) && content.height > view.height)) vector.y = 0;
    return vector;
}

CGPoint KXCUIScrollLayer::filterVectorByEdge(CGPoint vector) const {
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    const CGPoint p = _currentContentPosition;
    if (p.x >= 0 || p.x <= view.width - content.width) vector.x /= 2;
    if (p.y <= 0 || p.y >= content.height - view.height) vector.y /= 2;
    return vector;
}

CGPoint KXCUIScrollLayer::revisePositionByEdge(CGPoint position) const {
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    // Content no wider (taller) than the view keeps a negative x (positive y): only the near edge binds.
    if (position.x > 0)
        position.x = 0;
    else if (content.width > view.width && position.x <= view.width - content.width)
        position.x = view.width - content.width;
    if (position.y <= 0)
        position.y = 0;
    else if (content.height > view.height && position.y >= content.height - view.height)
        position.y = content.height - view.height;
    return position;
}

CGPoint KXCUIScrollLayer::pullbackWithEdge() const {
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    const CGPoint node = _contentLayer->position();
    CGPoint pull = CGPointZero;
    if (content.width > view.width) {
        if (node.x > 0)
            pull.x = -node.x;
        else if (node.x + content.width < view.width)
            pull.x = view.width - (node.x + content.width);
    }
    if (content.height > view.height) {
        if (node.y > 0)
            pull.y = -node.y;
        else if (node.y + content.height < view.height)
            pull.y = view.height - (node.y + content.height);
    }
    return filterVectorByDirection(pull);
}

void KXCUIScrollLayer::showScrollIndicatorIfNeed() {
    if (!_showScrollIndicator) return;
    const CGSize view = contentSize(), content = _contentLayer->contentSize();
    const CGPoint node = _contentLayer->position();

    if (KXCStretchableSprite* h = _horizontalScrollIndicator.get();
        h && (_direction & 1) && content.width > view.width) {
        h->setVisible(true);
        const CGSize least = h->noneOverlyingSize();
        const float thickness = least.height;
        float length = view.width * view.width / content.width;
        float offset = (view.width - length) * (-node.x) / (content.width - view.width);
        if (offset < 0) {  // past the left edge: shorter, flush left
            length += offset;
            offset = 0;
        } else if (offset > view.width - least.width) {
            length = least.width;
            offset = view.width - least.width;
        } else if (offset > view.width - length) {  // past the right edge: shorter, flush right
            length = view.width - offset;
        }
        length = std::max(length, least.width);
        h->stretchToSize(CGSizeMake(length, thickness));
        h->setPosition(CGPointMake(offset + length / 2, thickness / 2));
    }

    if (KXCStretchableSprite* v = _verticallScrollIndicator.get();
        v && (_direction & 2) && content.height > view.height) {
        v->setVisible(true);
        const CGSize least = v->noneOverlyingSize();
        const float thickness = least.width;
        float length = view.height * view.height / content.height;
        const float y = node.y - (view.height - content.height);  // the content position's y
        float top = view.height - (view.height - length) * y / (content.height - view.height);
        if (top > view.height) {  // past the top edge: shorter, flush with the top
            length -= top - view.height;
            top = view.height;
        } else if (top < least.height) {
            length = least.height;
            top = least.height;
        } else {
            length = std::min(length, top);
        }
        length = std::max(length, least.height);
        v->stretchToSize(CGSizeMake(thickness, length));
        v->setPosition(CGPointMake(view.width - thickness / 2, top - length / 2));
    }
}

void KXCUIScrollLayer::revisePositionWhenTouchDown() {
    _currentContentPosition = revisePositionByEdge(_currentContentPosition);
}
