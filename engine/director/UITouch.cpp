/*
 * Creates touches and events stamped with the caller's time, and moves a touch on to its next
 * phase.
 */
#include "director/UITouch.h"

#include <cstdio>

UITouch* UITouch::touchAt(CGPoint location, double timestamp, CCGLView* view) {
    UITouch* t = obelCreate<UITouch>();
    // Both locations start equal, so a new touch reports no movement.
    t->_location = t->_previousLocation = location;
    t->_timestamp = timestamp;
    t->_view = view;
    return t;
}

void UITouch::updateTouch(CGPoint location, UITouchPhase phase, double timestamp) {
    // Saved before the overwrite: going from (10, 10) to (14, 10) leaves (10, 10) as previous.
    _previousLocation = _location;
    _location = location;
    _phase = phase;
    _timestamp = timestamp;
}

std::string UITouch::description() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, " | location = (%g, %g) phase = %d>", _location.x, _location.y, static_cast<int>(_phase));
    return descriptionPrefix() + buf;
}

UIEvent* UIEvent::eventWithTimestamp(double timestamp) {
    UIEvent* e = obelCreate<UIEvent>();
    e->_timestamp = timestamp;
    return e;
}
