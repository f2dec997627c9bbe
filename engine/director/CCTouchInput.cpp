/*
 * Turns pointer events into touches with tap counts for a view, and reads scripts of such events
 * and plays them through the same handlers. A pointer has an entry in _active from its press to
 * its release or cancel, while _lastTaps remembers recent releases so that the next press can
 * continue a tap series. CCTouchScript::parse checks a whole script and sorts its events by frame,
 * and playUntil then sends the due ones to handlePointer or handleKeyboard. Keyboard events pass
 * through to the view's window callbacks without becoming touches.
 */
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

// Answers 1 for a new series, or the last count plus 1 when the press comes soon after, and close
// to, the previous release of the same pointer. Time and distance are measured from the release,
// so how long the earlier press was held does not matter. With an interval of 0.3 s, a release at
// 1.0 s with count 1 and a press on the same spot at 1.2 s give 2.
unsigned CCTouchInput::tapCountForPress(const WindowEvent& e) {
    // Series that ended more than the interval ago cannot go on: drop them, so the table stays as small as
    // the number of pointers released in the last 0.3 s.
    for (auto it = _lastTaps.begin(); it != _lastTaps.end();) {
        const double elapsed = e.timestamp - it->second.timestamp;
        // erase answers the next entry, so the iterator must not be advanced again in that case.
        if (elapsed > kTapInterval + kTapTimeSlack) it = _lastTaps.erase(it);
        else ++it;
    }
    auto last = _lastTaps.find(e.pointerId);
    if (last == _lastTaps.end()) return 1;
    const double elapsed = e.timestamp - last->second.timestamp;
    const double dx = double(e.x) - last->second.location.x, dy = double(e.y) - last->second.location.y;
    // A press stamped before the release (a clock that went back) does not continue the series.
    const bool soon = elapsed >= 0 && elapsed <= kTapInterval + kTapTimeSlack;
    // Compares squares, which needs no root, and the limit itself still counts as near. Offsets of
    // 3 and 4 give 25, a distance of 5.
    const bool near = dx * dx + dy * dy <= kTapDistance * kTapDistance;
    return soon && near ? last->second.count + 1 : 1;
}

void CCTouchInput::handlePointer(const WindowEvent& e) {
    if (!_view) return;
    AutoreleasePool pool;  // one pool per input dispatch
    const CGPoint where = CGPointMake(e.x, e.y);
    UIEvent* event = UIEvent::eventWithTimestamp(e.timestamp);
    switch (e.type) {
        case WindowEvent::Type::PointerDown: {
            // Keeping the first touch means its sequence is not replaced before it has ended.
            if (_active.count(e.pointerId)) return;  // already pressed: a second press of the same pointer
            UITouch* touch = UITouch::touchAt(where, e.timestamp, _view);
            touch->setTapCount(tapCountForPress(e));
            // Stored before the view is told, so a move or release handled from inside
            // touchesBegan finds the touch. The entry must also outlive this call's pool, because
            // later events use it.
            _active[e.pointerId] = touch;
            _view->touchesBegan(NSSet::setWithObject(touch), event);
            break;
        }
        case WindowEvent::Type::PointerMoved: {
            auto it = _active.find(e.pointerId);
            // A pointer that moves without being pressed, such as a hovering mouse, has no touch
            // to report.
            if (it == _active.end()) return;
            it->second->updateTouch(where, UITouchPhaseMoved, e.timestamp);
            _view->touchesMoved(NSSet::setWithObject(it->second), event);
            break;
        }
        case WindowEvent::Type::PointerUp:
        case WindowEvent::Type::PointerCancelled: {
            auto it = _active.find(e.pointerId);
            if (it == _active.end()) return;
            // Takes its own reference before the entry is erased, because the touch is still
            // needed for the delivery below. Erasing first lets a handler's new press of the same
            // pointer be accepted.
            Ref<UITouch> touch = it->second;
            _active.erase(it);
            const bool up = e.type == WindowEvent::Type::PointerUp;
            // A release is where the next tap of the series must come; a cancel ends the series.
            if (up)
                _lastTaps[e.pointerId] = LastTap{e.timestamp, where, touch->tapCount()};
            else
                _lastTaps.erase(e.pointerId);
            // The position and final phase are set before delivery, so the receiver sees the touch
            // already ended or cancelled.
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

// Sends keys and text to the view's keyboard callback through dispatchWindowEvent. That callback
// must not call this method again with the same event, or the two would call each other endlessly.
void CCTouchInput::handleKeyboard(const WindowEvent& e) {
    if (!_view) return;
    if (e.type != WindowEvent::Type::KeyDown && e.type != WindowEvent::Type::TextInput &&
        e.type != WindowEvent::Type::TextEditing)
        return;
    AutoreleasePool pool;  // one pool per input dispatch
    _view->dispatchWindowEvent(e);
}

// A file that cannot be read, or that parse refuses, leaves the script loaded earlier in place.
bool CCTouchScript::loadFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(path, kMaxFileSize, bytes);
    if (r != platform::FileRead::Ok) {
        if (error) *error = std::string(platform::describe(r)) + ": " + path;
        return false;
    }
    return parse(std::string(bytes.begin(), bytes.end()), error);
}

namespace {

using Key = WindowEvent::Key;
struct KeyNameRow {
    const char* name;
    Key key;
};
// Both keyNamed and keyName search this table, so one row serves reading and writing. The message
// for an unknown key in parse lists the names separately and has to be kept in step.
constexpr KeyNameRow kKeyNames[] = {{"Return", Key::Return}, {"Escape", Key::Escape}, {"Backspace", Key::Backspace},
                                    {"Delete", Key::Delete}, {"Left", Key::Left},     {"Right", Key::Right},
                                    {"Home", Key::Home},     {"End", Key::End}};

// The length of the UTF-8 sequence at s[i] (0 when it is not one: a stray continuation byte, an overlong
// form, a surrogate, a code point above U+10FFFF, a cut sequence).
std::size_t utf8SequenceAt(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n;
    uint32_t cp;
    // The lead byte gives the length and the top bits of the code point. C0 and C1 are left out
    // because they could only start overlong forms, and F5 upwards because they would pass
    // U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 41 gives 233,
        // which is U+00E9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Catches what the lead byte alone cannot show: E0 80 80 decodes to 0, too small for three
    // bytes, and ED A0 80 decodes to D800, a surrogate.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// A quoted text from `at` (which must be the opening quote) to its closing quote, with \" and \\ the only
// escapes; `at` ends past the closing quote. False with the reason.
bool readQuoted(const std::string& line, std::size_t& at, std::string& out, std::string& why) {
    // The comma expression stores the reason and then returns false; the other failures here do
    // the same.
    if (at >= line.size() || line[at] != '"') return why = "expected a text in double quotes", false;
    out.clear();
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\') {
            if (at + 1 >= line.size() || (line[at + 1] != '"' && line[at + 1] != '\\'))
                return why = "only \\\" and \\\\ are escapes in a text", false;
            // Steps over the backslash and takes the character behind it, so an escaped quote does
            // not end the text.
            out += line[++at];
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            // The cast keeps bytes from 0x80 up out of this test, where a signed char would be
            // negative. They are judged later by validUTF8.
            return why = "a control character in a text", false;
        } else {
            out += c;
        }
        // Counts bytes after the escapes are removed, and a text of exactly the limit passes.
        if (out.size() > CCTouchScript::kMaxTextBytes)
            return why = "a text longer than " + std::to_string(CCTouchScript::kMaxTextBytes) + " bytes", false;
    }
    return why = "a text without its closing quote", false;
}

bool validUTF8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8SequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

// The match is exact and case-sensitive. Key::None means unknown, which parse turns into an error.
Key CCTouchScript::keyNamed(const std::string& name) {
    for (const KeyNameRow& row : kKeyNames)
        if (name == row.name) return row.key;
    return Key::None;
}

const char* CCTouchScript::keyName(Key key) {
    for (const KeyNameRow& row : kKeyNames)
        if (key == row.key) return row.name;
    return "";
}

// The counterpart of readQuoted: it escapes the same two characters, so a"b is written as "a\"b".
std::string CCTouchScript::quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool CCTouchScript::Event::isKeyboard() const {
    // The alert test comes first because parse sets no type for an alert, so its type field says
    // nothing about it.
    return !isAlert() && (type == WindowEvent::Type::KeyDown || type == WindowEvent::Type::TextInput ||
                          type == WindowEvent::Type::TextEditing);
}

// A script event holds only a frame number, so the time stamp comes from the caller.
WindowEvent CCTouchScript::Event::windowEvent(double timestamp) const {
    WindowEvent we{};
    we.type = type;
    we.x = x;
    we.y = y;
    we.pointerId = pointerId;
    we.timestamp = timestamp;
    we.key = key;
    we.text = text;
    if (type == WindowEvent::Type::TextEditing) {
        // The cursor stands at the end of the composition, counted in characters as the window counts them.
        int characters = 0;
        // Bytes of the form 10xxxxxx continue a character and are skipped. An "n" followed by
        // U+00E9 takes three bytes but counts as 2.
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
        we.editStart = characters;
    }
    return we;
}

std::string CCTouchScript::Event::scriptText() const {
    if (isAlert()) return "alert " + std::to_string(alertButton);
    switch (type) {
        case WindowEvent::Type::KeyDown: return std::string("key ") + keyName(key);
        case WindowEvent::Type::TextInput: return "text " + quoted(text);
        case WindowEvent::Type::TextEditing: return "compose " + quoted(text);
        default: break;
    }
    return "";  // pointer lines are written by whoever knows their coordinates' precision
}

// Works on a local list and replaces the loaded events only when every line has passed, so a
// failed parse changes neither the script nor its position.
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
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++lineNo;
        // Treating \r as a blank lets files with CRLF line ends pass.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        std::string when, phase;
        Event ev;
        ev.line = lineNo;
        if (!(fields >> when >> phase)) return fail("expected <when> <phase> <x> <y> [<id>]");
        const bool keyboardOrAlert = phase == "text" || phase == "compose" || phase == "key" || phase == "alert";
        if (keyboardOrAlert) {
            // The rest of the line after the verb: a quoted text, a key's name or a button number.
            const std::streamoff pos = fields.tellg();  // -1 when the verb ended the line
            // The stream was built from this same line, so its position is also an index into it.
            // Reading goes on by hand because >> would split a quoted text at its spaces.
            std::size_t at = pos < 0 ? line.size() : static_cast<std::size_t>(pos);
            const auto skipBlanks = [&] {
                while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
            };
            skipBlanks();
            if (phase == "text" || phase == "compose") {
                std::string why;
                if (!readQuoted(line, at, ev.text, why)) return fail(phase + ": " + why);
                if (!validUTF8(ev.text)) return fail(phase + ": the text is not valid UTF-8");
                // Only typed text must have content; an empty compose is accepted.
                if (phase == "text" && ev.text.empty()) return fail("text: an empty text types nothing");
                ev.type = phase == "text" ? WindowEvent::Type::TextInput : WindowEvent::Type::TextEditing;
            } else {
                const std::size_t end = line.find_first_of(" \t\r", at);
                // When nothing follows the verb, `at` equals the line's length, which substr
                // allows. The word is then empty and is refused below as a key or a button.
                const std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
                at = end == std::string::npos ? line.size() : end;
                if (phase == "key") {
                    ev.key = keyNamed(word);
                    if (ev.key == Key::None)
                        return fail("unknown key '" + word + "' (Return, Escape, Backspace, Delete, Left, Right, Home, End)");
                    ev.type = WindowEvent::Type::KeyDown;
                } else {
                    // At most two digits and nothing else, so the stoi below can neither throw nor
                    // overflow.
                    const bool digits = !word.empty() && word.size() <= 2 &&
                                        word.find_first_not_of("0123456789") == std::string::npos;
                    if (!digits) return fail("bad alert button '" + word + "' (0 to " + std::to_string(kMaxAlertButton) + ")");
                    ev.alertButton = std::stoi(word);
                }
            }
            skipBlanks();
            if (at < line.size()) return fail("unexpected '" + line.substr(at) + "' after the " + phase);
        } else {
            if (phase == "down") ev.type = WindowEvent::Type::PointerDown;
            else if (phase == "move") ev.type = WindowEvent::Type::PointerMoved;
            else if (phase == "up") ev.type = WindowEvent::Type::PointerUp;
            else if (phase == "cancel") ev.type = WindowEvent::Type::PointerCancelled;
            else return fail("unknown phase '" + phase + "' (down, move, up, cancel, text, compose, key, alert)");
            if (!(fields >> ev.x >> ev.y)) return fail("expected <when> <phase> <x> <y> [<id>]");
            std::string id, extra;
            if (fields >> id) {
                // A whole number that fits; anything else (or a sixth field) is a mistake worth a message,
                // not pointer 0.
                errno = 0;
                char* idEnd = nullptr;
                const long long value = std::strtoll(id.c_str(), &idEnd, 10);
                // In order: no digits at all, something left over as in "3x", too large for a long
                // long, and out of range. errno had to be cleared first because strtoll leaves it
                // alone on success.
                if (idEnd == id.c_str() || *idEnd != '\0' || errno == ERANGE || value < 0 || value > kMaxPointerId)
                    return fail("bad pointer id '" + id + "' (0 to " + std::to_string(kMaxPointerId) + ")");
                ev.pointerId = value;
            }
            // If there was no id, the stream has already failed and this read fails too, so a line
            // without an id passes and keeps the default pointer.
            if (fields >> extra) return fail("unexpected '" + extra + "' after the pointer id");
            if (!std::isfinite(ev.x) || !std::isfinite(ev.y)) return fail("coordinates must be finite");
        }

        char* end = nullptr;
        // strtod stops at the first character that is not part of the number, so "1.5s" gives 1.5
        // and leaves the unit "s". The upper bound below keeps a plain frame number within the
        // range of long.
        const double value = std::strtod(when.c_str(), &end);
        const std::string unit(end ? end : "");
        if (end == when.c_str() || !std::isfinite(value) || value < 0 || value > 1e7 || (unit != "" && unit != "s"))
            return fail("bad frame or time '" + when + "'");
        // Seconds go to the nearest frame: at 1/60 s per frame, "0.51s" is 30.6 and becomes frame
        // 31. A plain number is cut to a whole one here, but the next line refuses "2.5" before
        // the event is stored.
        ev.frame = unit == "s" ? std::lround(value / _secondsPerFrame) : static_cast<long>(value);
        if (unit.empty() && std::floor(value) != value) return fail("a frame number must be whole: '" + when + "'");
        events.push_back(std::move(ev));
    }
    // Events play in time order; those of one frame keep their file order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    _events = std::move(events);
    // A newly parsed script plays from its start.
    _next = 0;
    return true;
}

// Plays each event once, including those of frames the caller skipped, in script order. All events
// of one call share its time stamp, so down, up, down, up on one spot in a single frame counts as
// a double tap: no time passes between release and press.
void CCTouchScript::playUntil(long frame, CCTouchInput& input, double timestamp) {
    while (_next < _events.size() && _events[_next].frame <= frame) {
        // The position moves on before the handler runs, so a nested call would not play the same
        // event again.
        const Event& ev = _events[_next++];
        // Alert lines are passed over here and have no effect on the input.
        if (ev.isAlert()) continue;
        if (ev.isKeyboard())
            input.handleKeyboard(ev.windowEvent(timestamp));
        else
            input.handlePointer(ev.windowEvent(timestamp));
    }
}
