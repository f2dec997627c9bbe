/*
 * Turns frame-clock timestamps into frames while the director is animating. `runFrame` waits on
 * the clock for the current frame interval and hands the timestamp to `mainLoop`, which stores it,
 * runs queued work and the hook, then draws. `calculateDeltaTime` subtracts the previous frame's
 * timestamp from the stored one, so it must be stored before drawing starts.
 */
#include "director/CCDirectorDisplayLink.h"

#include <cmath>
#include <cstdio>

#include "director/CCFrameClock.h"
#include "support/MainQueue.h"

CCDirectorDisplayLink::CCDirectorDisplayLink() = default;

CCDirectorDisplayLink::~CCDirectorDisplayLink() {
    if (_clock) _clock->release();
}

CCFrameClock* CCDirectorDisplayLink::frameClock() {
    if (!_clock) _clock = ccRetain<CCFrameClock>(CCRealTimeFrameClock::clock());
    return _clock;
}

void CCDirectorDisplayLink::setFrameClock(CCFrameClock* clock) {
    // Setting the same clock again changes nothing; null drops the current one, and `frameClock`
    // then makes a real-time clock on next use.
    if (clock == _clock) return;
    if (clock) clock->retain();
    if (_clock) _clock->release();
    _clock = clock;
}

void CCDirectorDisplayLink::startAnimation() {
    CCDirector::startAnimation();
    if (_isAnimating) return;
    gettimeofday(&_lastUpdate, nullptr);
    // A new link: it fires every floor(interval × 60) refreshes and has no timestamp yet.
    const double refreshes = std::floor(_animationInterval * 60.0);
    // An interval of 0.04 gives 2.4, so 2 refreshes; 0.01 gives 0.6, floored to 0 and raised to 1.
    _frameInterval = refreshes < 1 ? 1u : static_cast<unsigned int>(refreshes);
    _linkActive = true;
    _linkTimestamp = 0;
    frameClock()->restart();
    _isAnimating = true;
}

void CCDirectorDisplayLink::stopAnimation() {
    if (!_isAnimating) return;
    _linkActive = false;
    _linkTimestamp = 0;
    _isAnimating = false;
}

void CCDirectorDisplayLink::setAnimationInterval(double interval) {
    _animationInterval = interval;
    if (_linkActive) {
        // Stopping first is required: `startAnimation` returns early while animating and would
        // keep the old frame interval.
        stopAnimation();
        startAnimation();
    }
}

void CCDirectorDisplayLink::mainLoop(double timestamp) {
    _linkTimestamp = timestamp;
    AutoreleasePool pool;
    // Work other threads handed back runs between frames.
    MainQueue::drain();
    if (_beforeTimeMoves) _beforeTimeMoves();
    drawScene();
}

bool CCDirectorDisplayLink::runFrame() {
    if (!_isAnimating) return false;
    mainLoop(frameClock()->waitForNextFrame(_frameInterval));
    return true;
}

void CCDirectorDisplayLink::calculateDeltaTime() {
    if (_nextDeltaTimeZero || _lastDisplayTime == 0) {
        _dt = 0;
        _nextDeltaTimeZero = false;
    } else {
        _dt = static_cast<float>(_linkTimestamp - _lastDisplayTime);
        if (_dt < 0) _dt = 0;
    }
    // Updated even when the delta was forced to 0, so the skipped time is not added to the next
    // frame.
    _lastDisplayTime = _linkTimestamp;
    if (_displayStats) gettimeofday(&_lastUpdate, nullptr);
}
