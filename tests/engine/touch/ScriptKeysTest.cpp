// The touch script's keyboard lines: `text "…"` (committed text), `compose "…"` (an input method's
// composition), `key NAME` and `alert N`, read with their quotes, escapes and UTF-8 checked, refused with
// their line number, and played through the view's window callbacks in file order with the touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "nodes/CCTouchDelegateProtocol.h"
#include "support/NSSet.h"

namespace {
using platform::WindowEvent;
using Key = WindowEvent::Key;

// Everything the view hands to its window callbacks, as one line each.
struct KeyboardCallbacksLog {
    // Keys, texts, compositions and pointer events share this one list, so their order of arrival
    // can be checked and a pointer event that gets through shows up as an extra line.
    std::vector<std::string> lines;
    // The callbacks capture this, so the log must stay at the same address for as long as the view
    // may call them.
    void install(CCGLView* view) {
        CCGLView::WindowCallbacks cb;
        cb.keyboard = [this](const WindowEvent& e) {
            // Whatever is neither KeyDown nor TextInput is written down as a composition, with its
            // cursor position after the @: "ni" with the cursor behind it becomes "compose ni @2".
            if (e.type == WindowEvent::Type::KeyDown)
                lines.push_back(std::string("key ") + CCTouchScript::keyName(e.key));
            else if (e.type == WindowEvent::Type::TextInput)
                lines.push_back("text " + e.text);
            else
                lines.push_back("compose " + e.text + " @" + std::to_string(e.editStart));
        };
        cb.pointer = [this](const WindowEvent& e) { lines.push_back("pointer " + std::to_string(e.x)); };
        view->setWindowCallbacks(cb);
    }
};

// Counts the touches that reach the view.
class TouchCount : public CCTouchDelegate {
public:
    // One line per call, however many touches the set holds; the set and the event are not looked
    // at.
    void touchesBegan(NSSet*, UIEvent*) override { log->push_back("began"); }
    void touchesEnded(NSSet*, UIEvent*) override { log->push_back("ended"); }
    void touchesMoved(NSSet*, UIEvent*) override { log->push_back("moved"); }
    void touchesCancelled(NSSet*, UIEvent*) override { log->push_back("cancelled"); }
    // Belongs to the test and must be set before the first touch arrives, because the callbacks
    // use it without a null check.
    std::vector<std::string>* log = nullptr;
};

// Parses a script that must hold exactly one event and returns a copy, as the script itself ends
// with this function. The expectations here do not stop the test, so after a failed parse an empty
// list yields a default event instead of an index past the end.
CCTouchScript::Event onlyEvent(const std::string& text) {
    CCTouchScript script;
    std::string error;
    EXPECT_TRUE(script.parse(text, &error)) << text << ": " << error;
    EXPECT_EQ(script.events().size(), 1u) << text;
    return script.events().empty() ? CCTouchScript::Event{} : script.events()[0];
}

}  // namespace

// Reads one line per row, compares the event's fields, then writes the event back as text and
// parses it again, so that parse and scriptText are held to the same syntax.
TEST(TouchScriptKeyboard, TextComposeKeyAndAlertLinesAreRead) {
    // A row with alert -1 is a keyboard line; 0 or more is the button of an alert line.
    struct Case {
        const char* line;
        WindowEvent::Type type;
        std::string text;
        Key key;
        int alert;
        long frame;
    };
    // The time "0.5s" must give frame 30, so seconds are counted at 60 frames each. Rows also
    // cover tabs between words, and blanks or a carriage return after the closing quote. An empty
    // composition is accepted, whereas an empty text is refused in the next test.
    const std::vector<Case> cases = {
        {"3 text \"Obel\"", WindowEvent::Type::TextInput, "Obel", Key::None, -1, 3},
        {"0.5s text \"a \\\"quoted\\\" word\"", WindowEvent::Type::TextInput, "a \"quoted\" word", Key::None, -1, 30},
        {"1 text \"back\\\\slash\"", WindowEvent::Type::TextInput, "back\\slash", Key::None, -1, 1},
        {"1 text \"\\\\\"", WindowEvent::Type::TextInput, "\\", Key::None, -1, 1},
        {"2 text \"名字 ok\"  ", WindowEvent::Type::TextInput, "名字 ok", Key::None, -1, 2},
        {"2 text \"😀\"\r", WindowEvent::Type::TextInput, "😀", Key::None, -1, 2},
        {"4 compose \"ming\"", WindowEvent::Type::TextEditing, "ming", Key::None, -1, 4},
        {"4 compose \"\"", WindowEvent::Type::TextEditing, "", Key::None, -1, 4},
        {"5 key Return", WindowEvent::Type::KeyDown, "", Key::Return, -1, 5},
        {"5 key Escape", WindowEvent::Type::KeyDown, "", Key::Escape, -1, 5},
        {"5\tkey\tBackspace", WindowEvent::Type::KeyDown, "", Key::Backspace, -1, 5},
        {"5 key Delete", WindowEvent::Type::KeyDown, "", Key::Delete, -1, 5},
        {"5 key End", WindowEvent::Type::KeyDown, "", Key::End, -1, 5},
        {"6 alert 0", WindowEvent::Type::PointerDown, "", Key::None, 0, 6},
        {"6 alert 1", WindowEvent::Type::PointerDown, "", Key::None, 1, 6},
        {"6 alert 99", WindowEvent::Type::PointerDown, "", Key::None, 99, 6},
    };
    // Each row is a script of its own, which is why the line number is 1 throughout.
    for (const Case& c : cases) {
        const CCTouchScript::Event e = onlyEvent(c.line);
        EXPECT_EQ(e.frame, c.frame) << c.line;
        EXPECT_EQ(e.alertButton, c.alert) << c.line;
        EXPECT_EQ(e.isAlert(), c.alert >= 0) << c.line;
        EXPECT_EQ(e.isKeyboard(), c.alert < 0) << c.line;
        EXPECT_EQ(e.line, 1) << c.line;
        // An alert event has no text or key to compare, and the type in its row is not checked
        // either.
        if (c.alert >= 0) continue;
        EXPECT_EQ(e.type, c.type) << c.line;
        EXPECT_EQ(e.text, c.text) << c.line;
        EXPECT_EQ(e.key, c.key) << c.line;
        // Written back, the line reads as the same event.
        const CCTouchScript::Event again = onlyEvent(std::to_string(e.frame) + " " + e.scriptText());
        EXPECT_EQ(again.type, e.type) << e.scriptText();
        EXPECT_EQ(again.text, e.text) << e.scriptText();
        EXPECT_EQ(again.key, e.key) << e.scriptText();
    }
    // The frame is not part of scriptText, so a caller has to put it in front, as the loop does.
    // Quotes inside a text come back escaped.
    EXPECT_EQ(onlyEvent("6 alert 7").scriptText(), "alert 7");
    EXPECT_EQ(onlyEvent("6 text \"a\\\"b\"").scriptText(), "text \"a\\\"b\"");
    // The composition's cursor stands at its end, counted in characters.
    EXPECT_EQ(onlyEvent("1 compose \"名字a\"").windowEvent().editStart, 3);
    // An empty composition has its end at 0. The three characters of the case before take 3 + 3 +
    // 1 = 7 bytes in UTF-8 yet give 3, so bytes are not what is counted.
    EXPECT_EQ(onlyEvent("1 compose \"\"").windowEvent().editStart, 0);
    // Pointer lines stay as they were, and their numbers count lines as before.
    CCTouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# typing\n1 down 5 6\n2 text \"x\"\n\n3 up 5 6 0\n", &error)) << error;
    ASSERT_EQ(script.events().size(), 3u);
    EXPECT_EQ(script.events()[1].line, 3);
    EXPECT_EQ(script.events()[2].line, 5);
    EXPECT_FALSE(script.events()[2].isKeyboard());
    // A pointer event has no written form here, so only keyboard and alert events can be turned
    // back into script text.
    EXPECT_EQ(script.events()[2].scriptText(), "");
}

// Every row must make parse return false, name the line and the reason, and leave no events
// behind.
TEST(TouchScriptKeyboard, MalformedLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Exactly at the limit. The row that appends one more letter must fail, and the last check of
    // this test reads the string as it is.
    const std::string longest(CCTouchScript::kMaxTextBytes, 'a');
    // In the row with a backslash before its last quote, the quote counts as part of the text, so
    // the closing one is missing. Key names are case-sensitive, and alert buttons run from 0 to
    // 99.
    const std::vector<Case> cases = {
        {"1 text\n", "line 1: text: expected a text in double quotes"},
        {"1 text Obel\n", "line 1: text: expected a text in double quotes"},
        {"1 text \"Obel\n", "line 1: text: a text without its closing quote"},
        {"\n1 text \"a\\nb\"\n", "line 2: text: only \\\" and \\\\ are escapes"},
        {"1 text \"a\\\"\n", "line 1: text: a text without its closing quote"},
        {"1 text \"a\" b\n", "line 1: unexpected 'b' after the text"},
        {"1 text \"\"\n", "line 1: text: an empty text"},
        {"1 text \"a\tb\"\n", "line 1: text: a control character"},
        {"1 text \"" + longest + "b\"\n", "line 1: text: a text longer than 4096 bytes"},
        {"1 text \"\xC0\xAF\"\n", "line 1: text: the text is not valid UTF-8"},       // overlong '/'
        {"1 text \"\xED\xA0\x80\"\n", "line 1: text: the text is not valid UTF-8"},   // a surrogate
        {"1 text \"\xF4\x90\x80\x80\"\n", "line 1: text: the text is not valid UTF-8"},  // above U+10FFFF
        {"1 text \"\xE5\x90\"\n", "line 1: text: the text is not valid UTF-8"},       // cut short
        {"1 text \"\x80\"\n", "line 1: text: the text is not valid UTF-8"},           // a lone continuation
        {"1 compose ming\n", "line 1: compose: expected a text"},
        {"1 key\n", "line 1: unknown key ''"},
        {"1 key return\n", "line 1: unknown key 'return'"},
        {"1 key Tab\n", "line 1: unknown key 'Tab'"},
        {"1 key Return Return\n", "line 1: unexpected 'Return' after the key"},
        {"1 alert\n", "line 1: bad alert button ''"},
        {"1 alert -1\n", "line 1: bad alert button '-1'"},
        {"1 alert 100\n", "line 1: bad alert button '100'"},
        {"1 alert one\n", "line 1: bad alert button 'one'"},
        {"1 alert 1 2\n", "line 1: unexpected '2' after the alert"},
        {"x text \"a\"\n", "line 1: bad frame"},
        {"1.5 key Return\n", "line 1: a frame number must be whole"},
        {"1 down 1 1\n2 type \"a\"\n", "line 2: unknown phase 'type'"},
    };
    for (const Case& c : cases) {
        CCTouchScript script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
        // Only a part of the error has to match, so the parser may add words around the expected
        // message.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(script.events().empty());
    }
    // At the ceiling a text is read.
    EXPECT_EQ(onlyEvent("1 text \"" + longest + "\"").text.size(), CCTouchScript::kMaxTextBytes);
}

// Plays one script in two stages and checks after each which keyboard lines and which touches have
// come through.
TEST(TouchScriptKeyboard, KeysAndTextTakeTheWindowsRoadInFileOrderWithTheTouches) {
    Ref<CCGLView> view = Ref<CCGLView>::adopt(new CCGLView());
    KeyboardCallbacksLog keyboard;
    keyboard.install(view);
    std::vector<std::string> touches;
    TouchCount count;
    count.log = &touches;
    view->setTouchDelegate(&count);
    CCTouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 down 5 5\n"
                             "1 compose \"ni\"\n"
                             "1 text \"你\"\n"
                             "2 alert 1\n"
                             "2 key Backspace\n"
                             "3 up 5 5\n"
                             "3 key Return\n",
                             &error))
        << error;
    CCTouchInput input(view);
    // The frame given is included, so all three lines of frame 1 are played: the touch, the
    // composition and the text.
    script.playUntil(1, input);
    EXPECT_EQ(keyboard.lines, (std::vector<std::string>{"compose ni @2", "text 你"}));
    EXPECT_EQ(touches, (std::vector<std::string>{"began"}));
    // Playing goes on after the last event played. The lists are not cleared, so a repeated event
    // of frame 1 would show up twice in the checks that follow.
    script.playUntil(3, input);
    // The alert press is the harness's: the engine passes it over.
    EXPECT_EQ(keyboard.lines, (std::vector<std::string>{"compose ni @2", "text 你", "key Backspace", "key Return"}));
    EXPECT_EQ(touches, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(script.finished());
    // Touch input hands on only keyboard kinds: a pointer event given to handleKeyboard is dropped.
    WindowEvent stray{};
    stray.type = WindowEvent::Type::PointerDown;
    input.handleKeyboard(stray);
    // Both counts are those from before the stray event: it reached neither the window callbacks
    // nor the touch delegate.
    EXPECT_EQ(keyboard.lines.size(), 4u);
    EXPECT_EQ(touches.size(), 2u);
}
