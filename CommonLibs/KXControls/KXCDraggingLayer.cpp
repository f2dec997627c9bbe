/*
 * Turns a touch's begin, move, end and cancel calls into drag-and-drop hooks. The begin call keeps
 * the area picked by the hook in _dragging; a move shifts its rectangle, searches _overables for
 * overlaps and compares them with _overings to find the targets entered and left. The _moved flag
 * decides how the touch closes: when set, the end is a drop; when unset, it is a tap. Hooks may
 * change this state while it is in use, so the code walks copies and holds its own references.
 */
#include "KXControls/KXCDraggingLayer.h"

#include <algorithm>

#include "math/CGGeometry.h"

bool KXCDraggingLayer::init() {
    if (!KXCTouchingLayer::init()) return false;
    _dragging = nullptr;
    _overables.clear();
    _overings.clear();
    _moved = false;
    return true;
}

bool KXCDraggingLayer::didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas) {
    _moved = false;
    // The previous area stays alive until the hook has answered: it may hand the same one back.
    Ref<KXCDraggingData> previous = std::move(_dragging);
    _dragging = didDragBeginAt(point, datas);
    if (_dragging) {
        _dragging->setStartPoint(point);
        // The last point starts at the touch point, so the first move shifts the rectangle only by
        // the finger's travel since then.
        _dragging->setLastStartPoint(point);
    }
    // Claimed even without an area, because a tap is recognised only at the end.
    return true;
}

void KXCDraggingLayer::didTouchMoveAt(CGPoint point) {
    // Held for the whole step: a hook may cancel the drag or reset the layer.
    Ref<KXCDraggingData> dragging = _dragging;
    // Returning before _moved is set makes a touch without an area end as a tap, however far the
    // finger went.
    if (!dragging) return;
    if (!_moved) {
        _moved = true;
        didDragMoveStartAt(point, dragging.get());
    }
    if (shouldUpdateDraggingHold(dragging.get(), point)) {
        CGRect hold = dragging->hold();
        // With the last point at (20, 20) and the finger at (26, 17), an origin of (10, 10)
        // becomes (16, 7).
        hold.origin.x += point.x - dragging->lastPoint().x;
        hold.origin.y += point.y - dragging->lastPoint().y;
        dragging->setHold(hold);
    }
    const KXCTouchingDatas current =
        filterOveringsWhenMovingAtDragging(overingsOf(dragging.get()), point, dragging.get());
    for (const auto& target : current) {
        // The record goes by tag. If tag 9 was re-registered with another target while recorded,
        // the new one is skipped here, the old one leaves below, and the new one enters at the
        // next move.
        if (!target || _overings.count(target->tag())) continue;
        _overings[target->tag()] = target;
        didDragMoveIn(target.get(), point, dragging.get());
    }
    // A copy of the record: the targets left are dropped from it while it is walked.
    const auto recorded = _overings;
    for (const auto& [tag, target] : recorded) {
        if (std::find(current.begin(), current.end(), target) != current.end()) continue;
        didDragMoveOut(target.get(), point, dragging.get());
        // Looked up again because the hook may have emptied or refilled the record; only the
        // target just reported is erased.
        auto it = _overings.find(tag);
        if (it != _overings.end() && it->second == target) _overings.erase(it);
    }
    didDragMoveAt(point, dragging.get(), current);
    // Advanced last, so the hooks above can still read the previous point, and even when the shift
    // was refused, so that travel is not made up later.
    dragging->setLastStartPoint(point);
}

void KXCDraggingLayer::didTouchEndAt(CGPoint point) {
    if (!_moved) {
        // Nothing was dragged (no area chosen, or no move came): a tap at the end point.
        didTapAt(point, touchingDatasAtPoint(point));
        return;
    }
    _moved = false;
    // The end point does not shift the rectangle: the drop is judged from where the last move left
    // it.
    Ref<KXCDraggingData> dragging = _dragging;
    // The drop targets are taken before the targets are left.
    const KXCTouchingDatas drops =
        filterOveringsWhenMoveEndAtDragging(overingsOf(dragging.get()), point, dragging.get());
    leaveAllOverings(point, dragging.get());
    didDragEndAt(point, dragging.get(), drops);
}

void KXCDraggingLayer::didTouchCancellAt(CGPoint point) {
    if (!_moved) return;
    _moved = false;
    Ref<KXCDraggingData> dragging = _dragging;
    // The rectangle stays where the moves left it; moving it back is up to the cancel hook.
    leaveAllOverings(point, dragging.get());
    didDragCancellAt(point, dragging.get());
}

void KXCDraggingLayer::leaveAllOverings(CGPoint point, KXCDraggingData* dragging) {
    const auto recorded = _overings;
    for (const auto& [tag, target] : recorded) didDragMoveOut(target.get(), point, dragging);
    _overings.clear();
}

bool KXCDraggingLayer::shouldUpdateDraggingHold(KXCDraggingData*, CGPoint) { return true; }

// Reports no leaving targets and no cancel; an end arriving afterwards counts as a tap.
void KXCDraggingLayer::resetTouching() {
    KXCTouchingLayer::resetTouching();
    _dragging = nullptr;
    _overings.clear();
    _overables.clear();
    _moved = false;
}

// Later moves return early, so the recorded targets stay until the touch ends or is cancelled.
void KXCDraggingLayer::cancelDragging() { _dragging = nullptr; }

void KXCDraggingLayer::registerOveringData(KXCTouchingData* data) {
    if (!data) return;
    _overables[data->tag()] = data;
}

void KXCDraggingLayer::unregisterOveringDataByTag(unsigned int tag) { _overables.erase(static_cast<int32_t>(tag)); }

KXCDraggingData* KXCDraggingLayer::didDragBeginAt(CGPoint, const KXCTouchingDatas&) { return nullptr; }
void KXCDraggingLayer::didTapAt(CGPoint, const KXCTouchingDatas&) {}
void KXCDraggingLayer::didDragMoveStartAt(CGPoint, KXCDraggingData*) {}
void KXCDraggingLayer::didDragMoveAt(CGPoint, KXCDraggingData*, const KXCTouchingDatas&) {}
void KXCDraggingLayer::didDragEndAt(CGPoint, KXCDraggingData*, const KXCTouchingDatas&) {}
void KXCDraggingLayer::didDragCancellAt(CGPoint, KXCDraggingData*) {}
void KXCDraggingLayer::didDragMoveIn(KXCTouchingData*, CGPoint, KXCDraggingData*) {}
void KXCDraggingLayer::didDragMoveOut(KXCTouchingData*, CGPoint, KXCDraggingData*) {}

KXCTouchingDatas KXCDraggingLayer::filterOveringsWhenMovingAtDragging(const KXCTouchingDatas& overings, CGPoint,
                                                                      KXCDraggingData*) {
    return overings;
}

KXCTouchingDatas KXCDraggingLayer::filterOveringsWhenMoveEndAtDragging(const KXCTouchingDatas& overings, CGPoint,
                                                                       KXCDraggingData*) {
    return overings;
}

KXCTouchingDatas KXCDraggingLayer::overings() const { return overingsOf(_dragging.get()); }

// Nothing excludes the dragged area itself: if it is also registered as a target, it is found here
// and a filter has to drop it.
KXCTouchingDatas KXCDraggingLayer::overingsOf(const KXCDraggingData* dragging) const {
    KXCTouchingDatas found;
    if (!dragging) return found;
    found.reserve(4);
    // Positive-area overlap only: a target that merely shares an edge with the dragged rectangle is not
    // under it. Ascending tags.
    for (const auto& [tag, target] : _overables)
        if (CGRectIntersectsRect(target->hold(), dragging->hold())) found.push_back(target);
    return found;
}

KXCTouchingDatas KXCDraggingLayer::recordedOverings() const {
    KXCTouchingDatas recorded;
    recorded.reserve(_overings.size());
    for (const auto& [tag, target] : _overings) recorded.push_back(target);
    return recorded;
}
