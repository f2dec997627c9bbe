// The display link stand-in: calls back once a frame with the frame's timestamp.
//
//   platform::FrameTimer timer(platform::FrameTimer::Mode::FixedStep);   // headless: 1/60 s steps
//   timer.run([&](double t) { drawFrame(t); return !quit; }, 120);       // at most 120 frames
//
// Real time (in a window) reads the steady clock and sleeps to the next frame boundary when a frame
// finishes early (a vsync'd swap usually paces it already). Fixed steps (headless, tests) advance the
// timestamp by exactly the frame interval, so runs repeat exactly.
#pragma once

#include <functional>

namespace platform {

class FrameTimer {
public:
    enum class Mode { RealTime, FixedStep };
    static constexpr double kDefaultInterval = 1.0 / 60.0;

    explicit FrameTimer(Mode mode, double interval = kDefaultInterval);

    Mode mode() const { return _mode; }
    double interval() const { return _interval; }
    void setInterval(double seconds);  // ignored unless > 0

    // Timestamp of the latest frame in seconds (0 before the first tick in fixed-step mode).
    double timestamp() const { return _timestamp; }
    // Advances to the next frame and answers its timestamp: now on the steady clock, or the previous
    // timestamp plus one interval.
    double tick();
    // Calls `perFrame(timestamp)` each frame until it answers false, stop() is called, or maxFrames
    // frames have run (maxFrames < 0: no limit). Answers the number of frames run.
    long run(const std::function<bool(double)>& perFrame, long maxFrames = -1);
    void stop() { _stopped = true; }

    // Seconds on the steady clock since an arbitrary fixed start.
    static double steadyNow();

private:
    Mode _mode;
    double _interval;
    double _timestamp = 0;
    double _nextDue = 0;
    bool _started = false;
    bool _stopped = false;
};

}  // namespace platform
