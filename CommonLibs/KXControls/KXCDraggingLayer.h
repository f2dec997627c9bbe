// Drag and drop on the touching layer.
//
// When a touch begins, a subclass picks the area to drag (a KXCDraggingData, usually one of the touch
// areas under the finger) from didDragBeginAt. The layer then moves that area's rectangle with the finger,
// keeps track of which registered targets (the "overables", normally KXCOveringData areas) the dragged
// rectangle overlaps, and reports the drag's start, moves, entering and leaving targets, the drop and the
// cancel through hooks. A touch that never dragged anything ends as a tap at its end point.
//
//   class Board : public KXCDraggingLayer {
//       KXCDraggingData* didDragBeginAt(CGPoint p, const KXCTouchingDatas& areas) override {
//           return areas.empty() ? nullptr : dynamic_cast<KXCDraggingData*>(areas.front().get());
//       }
//       void didDragEndAt(CGPoint p, KXCDraggingData* piece, const KXCTouchingDatas& overs) override { ... }
//   };
//   board->registerTouchingData(KXCDraggingData::dataWithHold(CGRectMake(10, 10, 40, 40), nullptr, 1));
//   board->registerOveringData(KXCOveringData::dataWithHold<KXCOveringData>(CGRectMake(200, 10, 60, 60), nullptr, 9));
//
// One touch's events, in order: didDragBeginAt; at the first move didDragMoveStartAt; at every move
// didDragMoveIn for each target newly under the dragged rectangle, didDragMoveOut for each one no longer
// under it, then didDragMoveAt; at the end didDragMoveOut for every target still recorded, then
// didDragEndAt with the drop targets (or didTapAt when nothing moved). A cancel after moves reports the
// outs and didDragCancellAt; a cancel before any move reports nothing.
//
// Targets overlap the dragged rectangle with positive area: rectangles that only share an edge do not
// overlap. Where several targets overlap, they are taken in ascending tag order.
#pragma once

#include <map>

#include "KXControls/KXCTouchingLayer.h"

// A touch area that can be dragged: where its drag began and the touch point of the last move applied.
class KXCDraggingData : public KXCTouchingData {
public:
    template <class T = KXCDraggingData>
    static T* dataWithHold(const CGRect& hold, NSObject* data, int32_t tag) {
        return KXCTouchingData::dataWithHold<T>(hold, data, tag);
    }

    CGPoint startPoint() const { return _startPoint; }
    CGPoint lastPoint() const { return _lastPoint; }
    void setStartPoint(CGPoint p) { _startPoint = p; }
    // Sets lastPoint.
    void setLastStartPoint(CGPoint p) { _lastPoint = p; }

private:
    CGPoint _startPoint = CGPointZero;
    CGPoint _lastPoint = CGPointZero;
};

class KXCDraggingLayer : public KXCTouchingLayer {
public:
    template <class T = KXCDraggingLayer>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    // Claims every single touch, whether or not didDragBeginAt chose an area. The second tap of a double
    // tap is not claimed (didDoubleTapAt keeps the base answer).
    bool didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas) override;
    void didTouchMoveAt(CGPoint point) override;
    void didTouchEndAt(CGPoint point) override;
    void didTouchCancellAt(CGPoint point) override;

    // Whether a move shifts the dragged rectangle with the finger (YES here). Answering NO keeps it still
    // while the moves and the target checks go on, judged by the unmoved rectangle.
    virtual bool shouldUpdateDraggingHold(KXCDraggingData* dragging, CGPoint point);

    // Also drops the dragged area, the targets and their record, and clears `moved`.
    void resetTouching() override;
    // Drops the dragged area; `moved` stays as it was, so an end after moves still reports a drop (with no
    // dragged area: no targets, and the hooks get nil).
    void cancelDragging();

    // Targets, by tag: a second one under a tag replaces the first.
    void registerOveringData(KXCTouchingData* data);
    void unregisterOveringDataByTag(unsigned int tag);

    // Hooks; empty here unless said.
    // The area to drag for a touch beginning at the point over those touch areas, or nil (nil here).
    virtual KXCDraggingData* didDragBeginAt(CGPoint point, const KXCTouchingDatas& datas);
    // A touch that ended without dragging anything; the touch areas under the end point.
    virtual void didTapAt(CGPoint point, const KXCTouchingDatas& datas);
    virtual void didDragMoveStartAt(CGPoint point, KXCDraggingData* dragging);
    virtual void didDragMoveAt(CGPoint point, KXCDraggingData* dragging, const KXCTouchingDatas& overs);
    virtual void didDragEndAt(CGPoint point, KXCDraggingData* dragging, const KXCTouchingDatas& overs);
    virtual void didDragCancellAt(CGPoint point, KXCDraggingData* dragging);
    virtual void didDragMoveIn(KXCTouchingData* target, CGPoint point, KXCDraggingData* dragging);
    virtual void didDragMoveOut(KXCTouchingData* target, CGPoint point, KXCDraggingData* dragging);
    // The targets a move counts as under the dragged area, from those overlapping it (unchanged here).
    virtual KXCTouchingDatas filterOveringsWhenMovingAtDragging(const KXCTouchingDatas& overings, CGPoint point,
                                                                KXCDraggingData* dragging);
    // The drop targets at the end, from those overlapping the dragged area (unchanged here).
    virtual KXCTouchingDatas filterOveringsWhenMoveEndAtDragging(const KXCTouchingDatas& overings, CGPoint point,
                                                                 KXCDraggingData* dragging);

    // Every registered target whose rectangle overlaps the dragged area's, ascending tags; empty without a
    // dragged area.
    KXCTouchingDatas overings() const;

    KXCDraggingData* dragging() const { return _dragging.get(); }
    bool moved() const { return _moved; }
    std::size_t overingDataCount() const { return _overables.size(); }
    // The targets the dragged area is recorded as being over, ascending tags.
    KXCTouchingDatas recordedOverings() const;

protected:
    Ref<KXCDraggingData> _dragging;
    std::map<int32_t, Ref<KXCTouchingData>> _overables;  // targets by tag, ascending
    bool _moved = false;
    std::map<int32_t, Ref<KXCTouchingData>> _overings;  // the targets currently under the dragged area

private:
    KXCTouchingDatas overingsOf(const KXCDraggingData* dragging) const;
    // Reports every recorded target as left and empties the record.
    void leaveAllOverings(CGPoint point, KXCDraggingData* dragging);
};
