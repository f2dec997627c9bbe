// The text field: typing through the window's text events, the delegate's veto counted in UTF-16 units,
// the change notification, backspace, the clear button and the input method's composition.
#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "overlay/UITextField.h"
#include "platform/ImageIO.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "ScreenshotFiles.h"

namespace {

using Type = platform::WindowEvent::Type;
using Key = platform::WindowEvent::Key;

// Allows an edit only when the result keeps within `limit` UTF-16 units; logs every question.
class LimitDelegate : public NSObject, public UITextFieldDelegate {
public:
    // Asked before the edit is applied, so length() still counts the old text: old units, less
    // those in the range, plus those coming in. With 8 units held, a two-unit emoji gives 8 - 0 +
    // 2 = 10 and passes. The question is logged before the verdict, so refused edits are in the
    // log too.
    bool textField(UITextField* f, NSRange range, const std::string& replacement) override {
        asked.push_back({range, replacement});
        return f->length() - range.length + NSString::utf16Length(replacement) <= limit;
    }
    // A yes here does not bypass textField: a clear is also logged there, as an edit over the
    // whole text.
    bool textFieldShouldClear(UITextField*) override { return allowClear; }
    std::size_t limit = 10;
    bool allowClear = true;
    std::vector<std::pair<NSRange, std::string>> asked;
};

class TextFieldTest : public OverlayFixture {
protected:
    // The base set-up runs first because it creates the overlay and the view used below.
    void SetUp() override {
        OverlayFixture::SetUp();
        field = UITextField::textFieldWithFrame(CGRectMake(40, 100, 240, 32));
        field->setBackgroundColor(ccColor4B{255, 255, 255, 255});
        field->setClearButtonMode(UITextFieldViewModeWhileEditing);
        overlay->addSubview(field);
        delegate = obelCreate<LimitDelegate>();
        field->setDelegate(delegate.get());
        // Passing the field as the object limits the count to this field's posts.
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            kUITextFieldTextDidChangeNotification, field, [this](NSNotification* n) {
                EXPECT_EQ(n->object(), field);
                ++changes;
            });
        // Keys and text reach the overlay the way the window delivers them.
        CCGLView::WindowCallbacks callbacks;
        callbacks.keyboard = [this](const platform::WindowEvent& e) { overlay->handleKeyboard(e); };
        view->view->setWindowCallbacks(callbacks);
    }
    // The block captures the fixture, so it is removed before the fixture goes; left registered, a
    // later post would reach a dead object.
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        OverlayFixture::TearDown();
    }
    // One call is one text event, so it makes at most one edit and one question however long the
    // text is. The event is processed before returning, so a test can check the result without
    // drawing a frame.
    void type(const std::string& text) {
        platform::WindowEvent e{Type::TextInput};
        e.text = text;
        view->view->context()->pushEvent(e);
        view->view->processEvents();
    }
    void key(Key k) {
        platform::WindowEvent e{Type::KeyDown};
        e.key = k;
        view->view->context()->pushEvent(e);
        view->view->processEvents();
    }

    UITextField* field = nullptr;
    // The field is handed only the bare pointer; this Ref keeps the delegate alive until after
    // TearDown.
    Ref<LimitDelegate> delegate;
    NSObject* observer = nullptr;
    int changes = 0;
};

}  // namespace

TEST_F(TextFieldTest, TextTypedThroughTheWindowAppearsOnlyWhileTheFieldHasTheFocus) {
    type("ignored");
    EXPECT_EQ(field->text(), "");
    tap(CGPointMake(100, 116));  // a tap on the field gives it the focus
    EXPECT_TRUE(field->isFirstResponder());
    type("Hello");
    type(" 世界");
    EXPECT_EQ(field->text(), "Hello 世界");
    // Five letters, a space and two characters of one UTF-16 unit each make 8, although the UTF-8
    // text is 12 bytes long.
    EXPECT_EQ(field->length(), 8u);
    EXPECT_EQ(changes, 2);
    // Draws the typed text, so that the picture read back next shows it.
    frame();
    obeltest::writeShot(view->view->readPixels(), "overlay_text_field.png");
    tap(CGPointMake(10, 400));  // a tap outside is the game's: the field keeps the focus
    EXPECT_TRUE(field->isFirstResponder());
    field->resignFirstResponder();
    EXPECT_EQ(overlay->focusedField(), nullptr);
}

TEST_F(TextFieldTest, TheDelegatesVetoKeepsTheTextToTenUTF16UnitsWhereAnEmojiCountsTwo) {
    field->becomeFirstResponder();
    type("abcdefgh");     // 8
    type("😀");           // 10: allowed
    EXPECT_EQ(field->text(), "abcdefgh😀");
    EXPECT_EQ(field->length(), 10u);
    type("x");            // 11: refused
    type("é");            // refused as well, one unit
    EXPECT_EQ(field->text(), "abcdefgh😀");
    // Only the two accepted edits posted a change; the two refusals were asked about but posted
    // nothing.
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(delegate->asked.size(), 4u);
    // Typing at the end asks with an empty range there: 8 before the emoji, 10 after it.
    EXPECT_EQ(delegate->asked[1].first, NSMakeRange(8, 0));
    EXPECT_EQ(delegate->asked[2].first, NSMakeRange(10, 0));
    key(Key::Backspace);  // the emoji goes whole: a range of two units
    EXPECT_EQ(delegate->asked.back().first, NSMakeRange(8, 2));
    EXPECT_EQ(delegate->asked.back().second, "");
    EXPECT_EQ(field->text(), "abcdefgh");
    EXPECT_EQ(changes, 3);
    // 8 + 4 = 12 units. The text is not trimmed to the one emoji that would still fit.
    type("😀😀");          // 12: refused as one edit
    EXPECT_EQ(field->text(), "abcdefgh");
    type("ij");           // exactly 10
    EXPECT_EQ(field->text(), "abcdefghij");
    EXPECT_EQ(changes, 4);
}

TEST_F(TextFieldTest, BackspaceDeletesOneCharacterAndOnAnEmptyFieldAsksNothing) {
    delegate->limit = 1000;
    field->becomeFirstResponder();
    type("a中");
    key(Key::Backspace);
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(delegate->asked.back().first, NSMakeRange(1, 1));
    key(Key::Backspace);
    // Taken once the field is already empty, so the next Backspace must leave the count as it is.
    const std::size_t asked = delegate->asked.size();
    key(Key::Backspace);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(delegate->asked.size(), asked);
    // One typed text and two deletions; the third Backspace posts nothing.
    EXPECT_EQ(changes, 3);
}

TEST_F(TextFieldTest, ControlCharactersAreDroppedAndLongPastesAreTheDelegatesToJudge) {
    // Above the 50013 units reached below, so the delegate refuses nothing here.
    delegate->limit = 100000;
    field->becomeFirstResponder();
    type("one\ntwo\tthree\r");
    EXPECT_EQ(field->text(), "onetwothree");
    type("\n\t");  // nothing left: no edit, no question
    EXPECT_EQ(changes, 1);
    const std::string longText(50000, 'x');
    type(longText);
    // The 11 units left from the first text plus 50000.
    EXPECT_EQ(field->length(), 50011u);
    type(std::string("\xff\xfe", 2));  // not UTF-8: replacement characters
    // Each of the two bad bytes became one unit: 50011 + 2.
    EXPECT_EQ(field->length(), 50013u);
}

TEST_F(TextFieldTest, TheClearButtonEmptiesTheFieldUnlessTheDelegateSaysNo) {
    delegate->limit = 100;
    EXPECT_FALSE(field->isClearButtonShowing());
    field->becomeFirstResponder();
    type("abc");
    EXPECT_TRUE(field->isClearButtonShowing());  // while editing, with text
    const CGRect c = field->clearButtonFrame();
    const CGRect f = field->frameInOverlay();
    // The button's frame is relative to the field, so the field's place in the overlay is added
    // before taking the centre.
    const CGPoint at = CGPointMake(f.origin.x + c.origin.x + c.size.width / 2, f.origin.y + c.origin.y + c.size.height / 2);
    delegate->allowClear = false;
    tap(at);
    EXPECT_EQ(field->text(), "abc");
    delegate->allowClear = true;
    tap(at);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(delegate->asked.back().first, NSMakeRange(0, 3));
    // One for the typing and one for the clear that was allowed; the vetoed tap posted nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(field->isClearButtonShowing());
}

TEST_F(TextFieldTest, TheCompositionShowsWithoutBecomingTextUntilItIsCommitted) {
    field->becomeFirstResponder();
    // Built by hand because type() sends only committed text.
    platform::WindowEvent e{Type::TextEditing};
    e.text = "ni";
    e.editStart = 2;
    view->view->context()->pushEvent(e);
    view->view->processEvents();
    EXPECT_EQ(field->markedText(), "ni");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, 0);
    key(Key::Backspace);  // the input method's own: the text is untouched
    EXPECT_EQ(field->text(), "");
    // The commit arrives as ordinary text input: it ends the composition and posts the single
    // change.
    type("你");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "你");
    EXPECT_EQ(changes, 1);
}

// Setting the text drops control characters just as typing does, but goes past the delegate and
// the notification.
TEST_F(TextFieldTest, SettingTheTextAsAProgramAsksNothingAndPostsNothing) {
    field->setText("preset\nline");
    EXPECT_EQ(field->text(), "presetline");
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(changes, 0);
}
