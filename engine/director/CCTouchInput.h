// Turns the window's pointer events into touches for the view, and plays scripted touches, keys and text.
//
// CCTouchInput keeps one UITouch per pressed pointer (mouse button or finger) from press to release, so
// handlers see the same object in every phase, and hands each phase to the view as a set of one touch.
// Keys and text go to the view's window callbacks, the road a window's own key and text events take.
//
// Taps are counted as a phone counts them: a press of a pointer that comes at most kTapInterval seconds
// after that pointer's previous release and at most kTapDistance points from where it was released is the
// next tap of a series (`UITouch::tapCount()` 2, 3, ...); any other press starts a series at 1. The time is
// the events' own time stamp (the frame clock's seconds; scripted touches get the frame time they are
// played at), so a scripted double tap is a double tap. Each pointer has its own series; a cancel ends it.
//
// CCTouchScript is a text file of input for headless runs and tests, one event a line:
//     <when> <phase> <x> <y> [<pointer id>]    a touch: <phase> is down, move, up or cancel; x and y are
//                                               view points with the origin at the top left; the pointer
//                                               id (0 when left out) is a whole number from 0 to kMaxPointerId
//     <when> text "<UTF-8>"                    committed text, as an input method or a keyboard hands it over
//     <when> compose "<UTF-8>"                 an input method's composition in progress (cursor at its end;
//                                               "" ends it)
//     <when> key <name>                        a key: Return, Escape, Backspace, Delete, Left, Right, Home, End
//     <when> alert <N>                         button N (from 0) of the alert showing (for the play harness)
// <when> is a frame number ("12") or a time in seconds ("0.5s", 60 frames a second unless `setSecondsPerFrame`
// says otherwise). Inside quotes \" is a quote and \\ a backslash; the text is UTF-8 of at most kMaxTextBytes
// bytes. Blank lines and lines starting with '#' are skipped. Events play in file order once their frame is
// reached.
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

#include "director/UITouch.h"
#include "platform/GLContext.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCGLView;

class CCTouchInput {
public:
    // The double-tap window: 0.3 s and 20 points, both inclusive (the time to within kTapTimeSlack, so that
    // frame times summed in floating point land on the limit).
    static constexpr double kTapInterval = 0.3;
    static constexpr double kTapDistance = 20.0;
    static constexpr double kTapTimeSlack = 1e-9;

    explicit CCTouchInput(CCGLView* view) : _view(view) {}
    ~CCTouchInput();

    // A pointer press, move, release or cancel in view points (origin top left). Moves and releases of
    // pointers that were never pressed are ignored.
    void handlePointer(const platform::WindowEvent& event);
    std::size_t activeTouchCount() const { return _active.size(); }
    // A key or text event (KeyDown, TextInput, TextEditing): through the view's window callbacks, as a
    // window's own keyboard hands it on. Other kinds are ignored.
    void handleKeyboard(const platform::WindowEvent& event);

private:
    // Where and when a pointer was last released, and the tap count of that touch.
    struct LastTap {
        double timestamp = 0;
        CGPoint location = CGPointZero;
        unsigned count = 0;
    };
    unsigned tapCountForPress(const platform::WindowEvent& event);

    CCGLView* _view;  // not owned
    std::map<int64_t, Ref<UITouch>> _active;
    std::map<int64_t, LastTap> _lastTaps;  // by pointer id; a series that can no longer go on is dropped
};

class CCTouchScript {
public:
    static constexpr std::size_t kMaxFileSize = 1u << 20;
    static constexpr long long kMaxPointerId = 0x7FFFFFFF;
    static constexpr std::size_t kMaxTextBytes = 4096;
    static constexpr int kMaxAlertButton = 99;
    struct Event {
        long frame = 0;
        // Pointer kinds, KeyDown, TextInput or TextEditing; an alert press when `alertButton` >= 0.
        platform::WindowEvent::Type type = platform::WindowEvent::Type::PointerDown;
        float x = 0, y = 0;
        int64_t pointerId = 0;
        platform::WindowEvent::Key key = platform::WindowEvent::Key::None;
        std::string text;      // TextInput, TextEditing
        int alertButton = -1;  // `alert N`: N
        int line = 0;          // the script's line, for messages
        bool isAlert() const { return alertButton >= 0; }
        bool isKeyboard() const;
        // The window event this line stands for (not for an alert press).
        platform::WindowEvent windowEvent(double timestamp = 0) const;
        // The line after <when> ("key Return", "text \"a\"", "alert 1"); "" for a pointer line.
        std::string scriptText() const;
    };
    // The key a script names ("Return"), or None; and the name of a key ("" for None).
    static platform::WindowEvent::Key keyNamed(const std::string& name);
    static const char* keyName(platform::WindowEvent::Key key);
    // Text in the script's quotes: "a\"b" for a"b.
    static std::string quoted(const std::string& text);

    // Reads a script; on a malformed line answers false with "line N: …" in `error` and keeps nothing.
    // Only a regular file of at most kMaxFileSize bytes is read.
    bool loadFile(const std::string& path, std::string* error);
    bool parse(const std::string& text, std::string* error);
    // The frame length that times in seconds count in (1/60 s unless a fixed clock says otherwise); set
    // before loading.
    void setSecondsPerFrame(double seconds) {
        if (seconds > 0) _secondsPerFrame = seconds;
    }

    // Plays every event not played yet whose frame is at or before `frame` (alert presses are the play
    // harness's and are passed over here).
    void playUntil(long frame, CCTouchInput& input, double timestamp = 0);
    bool finished() const { return _next >= _events.size(); }
    long lastFrame() const { return _events.empty() ? 0 : _events.back().frame; }
    const std::vector<Event>& events() const { return _events; }

private:
    std::vector<Event> _events;
    std::size_t _next = 0;
    double _secondsPerFrame = 1.0 / 60.0;
};
