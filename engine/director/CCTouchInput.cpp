#include "director/CCTouchInput.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "director/CCGLView.h"
#include "director/UITouch.h"
#include "platform/FileRead.h"
#include "support/NSSet.h"

using platform::WindowEvent;

CCTouchInput::~CCTouchInput() = default;

void CCTouchInput::handlePointer(const WindowEvent& e) {
    if (!_view) return;
    AutoreleasePool pool;  // one pool per input dispatch
    const CGPoint where = CGPointMake(e.x, e.y);
    UIEvent* event = UIEvent::eventWithTimestamp(e.timestamp);
    switch (e.type) {
        case WindowEvent::Type::PointerDown: {
            if (_active.count(e.pointerId)) return;  // already pressed: a second press of the same pointer
            UITouch* touch = UITouch::touchAt(where, e.timestamp, _view);
            _active[e.pointerId] = touch;
            _view->touchesBegan(NSSet::setWithObject(touch), event);
            break;
        }
        case WindowEvent::Type::PointerMoved: {
            auto it = _active.find(e.pointerId);
            if (it == _active.end()) return;
            it->second->updateTouch(where, UITouchPhaseMoved, e.timestamp);
            _view->touchesMoved(NSSet::setWithObject(it->second), event);
            break;
        }
        case WindowEvent::Type::PointerUp:
        case WindowEvent::Type::PointerCancelled: {
            auto it = _active.find(e.pointerId);
            if (it == _active.end()) return;
            Ref<UITouch> touch = it->second;
            _active.erase(it);
            const bool up = e.type == WindowEvent::Type::PointerUp;
            touch->updateTouch(where, up ? UITouchPhaseEnded : UITouchPhaseCancelled, e.timestamp);
            if (up)
                _view->touchesEnded(NSSet::setWithObject(touch), event);
            else
                _view->touchesCancelled(NSSet::setWithObject(touch), event);
            break;
        }
        default:
            break;
    }
}

bool CCTouchScript::loadFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(path, kMaxFileSize, bytes);
    if (r != platform::FileRead::Ok) {
        if (error) *error = std::string(platform::describe(r)) + ": " + path;
        return false;
    }
    return parse(std::string(bytes.begin(), bytes.end()), error);
}

bool CCTouchScript::parse(const std::string& text, std::string* error) {
    std::vector<Event> events;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        std::string when, phase;
        Event ev;
        if (!(fields >> when >> phase >> ev.x >> ev.y)) return fail("expected <when> <phase> <x> <y> [<id>]");
        std::string id, extra;
        if (fields >> id) {
            // A whole number that fits; anything else (or a sixth field) is a mistake worth a message,
            // not pointer 0.
            errno = 0;
            char* idEnd = nullptr;
            const long long value = std::strtoll(id.c_str(), &idEnd, 10);
            if (idEnd == id.c_str() || *idEnd != '\0' || errno == ERANGE || value < 0 || value > kMaxPointerId)
                return fail("bad pointer id '" + id + "' (0 to " + std::to_string(kMaxPointerId) + ")");
            ev.pointerId = value;
        }
        if (fields >> extra) return fail("unexpected '" + extra + "' after the pointer id");
        if (!std::isfinite(ev.x) || !std::isfinite(ev.y)) return fail("coordinates must be finite");

        char* end = nullptr;
        const double value = std::strtod(when.c_str(), &end);
        const std::string unit(end ? end : "");
        if (end == when.c_str() || !std::isfinite(value) || value < 0 || value > 1e7 || (unit != "" && unit != "s"))
            return fail("bad frame or time '" + when + "'");
        ev.frame = unit == "s" ? std::lround(value / _secondsPerFrame) : static_cast<long>(value);
        if (unit.empty() && std::floor(value) != value) return fail("a frame number must be whole: '" + when + "'");

        if (phase == "down") ev.type = WindowEvent::Type::PointerDown;
        else if (phase == "move") ev.type = WindowEvent::Type::PointerMoved;
        else if (phase == "up") ev.type = WindowEvent::Type::PointerUp;
        else if (phase == "cancel") ev.type = WindowEvent::Type::PointerCancelled;
        else return fail("unknown phase '" + phase + "' (down, move, up, cancel)");
        events.push_back(ev);
    }
    // Events play in time order; those of one frame keep their file order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    _events = std::move(events);
    _next = 0;
    return true;
}

void CCTouchScript::playUntil(long frame, CCTouchInput& input, double timestamp) {
    while (_next < _events.size() && _events[_next].frame <= frame) {
        const Event& ev = _events[_next++];
        WindowEvent we{};
        we.type = ev.type;
        we.x = ev.x;
        we.y = ev.y;
        we.pointerId = ev.pointerId;
        we.timestamp = timestamp;
        input.handlePointer(we);
    }
}
