/*
 * Paces a frame loop. run() asks tick() for a timestamp, passes it to the callback and counts the
 * frame. In real time tick() sleeps until _nextDue, while fixed steps never read the clock.
 */
#include "platform/FrameTimer.h"

#include <chrono>
#include <thread>

namespace platform {

FrameTimer::FrameTimer(Mode mode, double interval) : _mode(mode), _interval(interval > 0 ? interval : kDefaultInterval) {}

void FrameTimer::setInterval(double seconds) {
    if (seconds > 0) _interval = seconds;
}

double FrameTimer::steadyNow() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

double FrameTimer::tick() {
    if (_mode == Mode::FixedStep) {
        // At an interval of 0.5 the ticks answer 0, 0.5, 1.0.
        _timestamp = _started ? _timestamp + _interval : 0.0;
        _started = true;
        return _timestamp;
    }
    double now = steadyNow();
    if (_started && now < _nextDue) {
        std::this_thread::sleep_for(std::chrono::duration<double>(_nextDue - now));
        // The sleep may end late, so the clock is read again; _nextDue still advances from the old
        // due time, so small overruns do not add up.
        now = steadyNow();
    }
    // Fall behind by more than a frame and the schedule restarts from now instead of racing.
    _nextDue = (_started && now - _nextDue < _interval) ? _nextDue + _interval : now + _interval;
    _started = true;
    _timestamp = now;
    return _timestamp;
}

long FrameTimer::run(const std::function<bool(double)>& perFrame, long maxFrames) {
    // Forgets any stop() made before this run.
    _stopped = false;
    long frames = 0;
    while (!_stopped && (maxFrames < 0 || frames < maxFrames)) {
        const double t = tick();
        ++frames;
        if (!perFrame(t)) break;
    }
    return frames;
}

}  // namespace platform
