// CCDirectorDisplayLink: the director driven by a frame timer (the class of the shared director).
// While animating, the platform's loop calls `runFrame()`, which waits on the frame clock and draws one
// frame with the clock's timestamp; tests call `mainLoop(timestamp)` directly with their own timestamps.
// Delta time = this frame's timestamp − the previous frame's, never negative, never capped; 0 on the
// first frame after every start, restart (interval change, pause, resume) and `setNextDeltaTimeZero`.
#pragma once

#include <functional>

#include "director/CCDirector.h"

class CCFrameClock;

class CCDirectorDisplayLink : public CCDirector {
public:
    CCDirectorDisplayLink();
    ~CCDirectorDisplayLink() override;

    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;

    // One frame with the display timestamp (monotonic seconds), inside its own autorelease pool.
    void mainLoop(double timestamp);
    // When animating: waits for the next frame on the frame clock and draws it; answers whether it drew.
    bool runFrame();

    // The frame timer; a real-time clock unless one is set. Owned.
    CCFrameClock* frameClock();
    void setFrameClock(CCFrameClock* clock);
    // Refreshes (of 1/60 s) between frames: floor(animation interval × 60) while animating, else 0.
    unsigned int frameInterval() const { return _linkActive ? _frameInterval : 0; }
    // Timestamp of the previous frame (0 until the first).
    double lastDisplayTime() const { return _lastDisplayTime; }
    // Called in each frame after the work other threads handed back and before the frame's time moves:
    // whatever happened since the previous frame's time was taken is behind it (the fixed-step loop mixes
    // the sound of the step that ends there). Empty: none.
    void setBeforeTimeMoves(std::function<void()> hook) { _beforeTimeMoves = std::move(hook); }

protected:
    void calculateDeltaTime() override;

private:
    bool _linkActive = false;      // the display link exists
    unsigned int _frameInterval = 1;
    double _linkTimestamp = 0;     // the link's timestamp: 0 until it fires, and without a link
    double _lastDisplayTime = 0;
    CCFrameClock* _clock = nullptr;  // owned
    std::function<void()> _beforeTimeMoves;
};
