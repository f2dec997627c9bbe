// Turns the window's pointer events into touches for the view, and plays scripted touches.
//
// CCTouchInput keeps one UITouch per pressed pointer (mouse button or finger) from press to release, so
// handlers see the same object in every phase, and hands each phase to the view as a set of one touch.
//
// CCTouchScript is a text file of touches for headless runs and tests, one event a line:
//     <when> <phase> <x> <y> [<pointer id>]
// <when> is a frame number ("12") or a time in seconds ("0.5s", 60 frames a second unless `setSecondsPerFrame` says otherwise); <phase> is down,
// move, up or cancel; x and y are view points with the origin at the top left; the pointer id (0 when
// left out) is a whole number from 0 to kMaxPointerId. Blank lines and lines starting with '#' are skipped. Events play in file order once their frame is reached.
//
//   CCTouchInput input(view);
//   callbacks.pointer = [&](const platform::WindowEvent& e) { input.handlePointer(e); };
//   CCTouchScript script; std::string err;
//   if (!script.loadFile("taps.txt", &err)) { …report err… }
//   each frame: script.playUntil(frame, input);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/GLContext.h"
#include "support/NSObject.h"

class CCGLView;
class UITouch;

class CCTouchInput {
public:
    explicit CCTouchInput(CCGLView* view) : _view(view) {}
    ~CCTouchInput();

    // A pointer press, move, release or cancel in view points (origin top left). Moves and releases of
    // pointers that were never pressed are ignored.
    void handlePointer(const platform::WindowEvent& event);
    std::size_t activeTouchCount() const { return _active.size(); }

private:
    CCGLView* _view;  // not owned
    std::map<int64_t, Ref<UITouch>> _active;
};

class CCTouchScript {
public:
    static constexpr std::size_t kMaxFileSize = 1u << 20;
    static constexpr long long kMaxPointerId = 0x7FFFFFFF;
    struct Event {
        long frame = 0;
        platform::WindowEvent::Type type = platform::WindowEvent::Type::PointerDown;
        float x = 0, y = 0;
        int64_t pointerId = 0;
    };

    // Reads a script; on a malformed line answers false with "line N: …" in `error` and keeps nothing.
    // Only a regular file of at most kMaxFileSize bytes is read.
    bool loadFile(const std::string& path, std::string* error);
    bool parse(const std::string& text, std::string* error);
    // The frame length that times in seconds count in (1/60 s unless a fixed clock says otherwise); set
    // before loading.
    void setSecondsPerFrame(double seconds) {
        if (seconds > 0) _secondsPerFrame = seconds;
    }

    // Plays every event not played yet whose frame is at or before `frame`.
    void playUntil(long frame, CCTouchInput& input, double timestamp = 0);
    bool finished() const { return _next >= _events.size(); }
    long lastFrame() const { return _events.empty() ? 0 : _events.back().frame; }
    const std::vector<Event>& events() const { return _events; }

private:
    std::vector<Event> _events;
    std::size_t _next = 0;
    double _secondsPerFrame = 1.0 / 60.0;
};
