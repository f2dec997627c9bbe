// CCFrameClock: the platform's frame timer, standing in for the display link. It paces frames at a
// multiple of the 60 Hz refresh (`frameInterval` refreshes apart) and gives each frame a monotonic
// timestamp in seconds.
//
//   CCRealTimeFrameClock  - steady_clock; waits (sleeps) until the next frame is due. For windows.
//   CCManualFrameClock    - time moves only when told: each frame advances by frameInterval × the fixed
//                           step (1/60 s by default), or tests set the time themselves. For headless
//                           runs and tests, so runs are repeatable.
#pragma once

#include <chrono>

#include "support/NSObject.h"

class CCFrameClock : public NSObject {
public:
    // The refresh period one frame interval counts in.
    static constexpr double kRefreshPeriod = 1.0 / 60;

    // Monotonic seconds now; never 0 (0 marks "no frame yet" for the director).
    virtual double now() = 0;
    // Waits (or advances) until the next frame is due, `frameInterval` refreshes after the previous one,
    // and answers that frame's timestamp.
    virtual double waitForNextFrame(unsigned int frameInterval) = 0;
    // Forgets the previous frame: the next wait counts from now.
    virtual void restart() {}
};

class CCRealTimeFrameClock : public CCFrameClock {
public:
    static CCRealTimeFrameClock* clock() { return obelCreate<CCRealTimeFrameClock>(); }
    double now() override;
    double waitForNextFrame(unsigned int frameInterval) override;
    void restart() override { _hasLast = false; }

private:
    std::chrono::steady_clock::time_point _last;
    bool _hasLast = false;
};

class CCManualFrameClock : public CCFrameClock {
public:
    static CCManualFrameClock* clock() { return obelCreate<CCManualFrameClock>(); }
    double now() override { return _time; }
    double waitForNextFrame(unsigned int frameInterval) override;

    // Seconds per refresh used by `waitForNextFrame` (1/60 by default).
    void setFixedTimestep(double seconds) { _step = seconds; }
    double fixedTimestep() const { return _step; }
    void setTime(double seconds) { _time = seconds; }
    void advance(double seconds) { _time += seconds; }

private:
    double _time = 1.0;  // starts above 0, as a real display timestamp would
    double _step = kRefreshPeriod;
};
