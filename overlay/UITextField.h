// A one-line text field on the overlay: a font and alignment, a placeholder, a clear button, and typing
// through the window's text input (input-method composition included) while it has the focus.
//
//   UITextField* f = UITextField::textFieldWithFrame(CGRectMake(40, 200, 240, 30));
//   f->setFont("Helvetica", 18);
//   f->setDelegate(this);                  // asked before every edit
//   OverlayRoot::sharedOverlay()->addSubview(f);
//   f->becomeFirstResponder();             // typing goes here; the window's text input starts
//
// Text is kept as UTF-8; positions and lengths are counted in UTF-16 units (an emoji counts 2). Every edit
// (typed or pasted text, backspace, the clear button) is first put to the delegate as a range and a
// replacement; an accepted edit changes the text and posts kUITextFieldTextDidChangeNotification with the
// field as object. Newlines and other control characters in typed text become nothing (one line).
#pragma once

#include <string>

#include "overlay/UIView.h"
#include "support/NSRange.h"
#include "support/WeakDelegate.h"

class UITextField;

inline constexpr const char* kUITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

enum UITextFieldViewMode {
    UITextFieldViewModeNever = 0,
    UITextFieldViewModeWhileEditing = 1,
    UITextFieldViewModeUnlessEditing = 2,
    UITextFieldViewModeAlways = 3,
};

enum UIKeyboardAppearance { UIKeyboardAppearanceDefault = 0, UIKeyboardAppearanceAlert = 1 };

// Not retained; an NSObject delegate is held weakly. The defaults allow everything.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // Whether the characters in `range` (UTF-16 units) may be replaced by `replacement`.
    virtual bool textField(UITextField* textField, NSRange range, const std::string& replacement) {
        (void)textField;
        (void)range;
        (void)replacement;
        return true;
    }
    // Return was pressed; the answer tells whether the field did something with it.
    virtual bool textFieldShouldReturn(UITextField* textField) { (void)textField; return true; }
    virtual bool textFieldShouldClear(UITextField* textField) { (void)textField; return true; }
    virtual void textFieldDidBeginEditing(UITextField* textField) { (void)textField; }
    virtual void textFieldDidEndEditing(UITextField* textField) { (void)textField; }
};

class UITextField : public UIView {
public:
    static UITextField* textFieldWithFrame(const CGRect& frame);
    bool initWithFrame(const CGRect& frame) override;
    ~UITextField() override;

    const std::string& text() const { return _text; }
    // Sets the text without asking the delegate or posting the notification (as a program would).
    void setText(const std::string& text);
    // The text's length in UTF-16 units.
    std::size_t length() const;
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(const std::string& placeholder);
    void setFont(const std::string& name, float size);
    const std::string& fontName() const { return _fontName; }
    float fontSize() const { return _fontSize; }
    void setTextAlignment(CCTextAlignment alignment);
    CCTextAlignment textAlignment() const { return _alignment; }
    void setTextColor(const ccColor3B& color);
    void setClearButtonMode(UITextFieldViewMode mode);
    UITextFieldViewMode clearButtonMode() const { return _clearMode; }
    // Secure entry: the field shows one dot for each character instead of the text (a password). The text
    // itself is unchanged and is never written to a log.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return _secure; }
    // What the field shows for its text now (dots under secure entry; empty while the placeholder shows).
    std::string displayedText() const;
    void setKeyboardAppearance(UIKeyboardAppearance a) { _keyboardAppearance = a; }
    UIKeyboardAppearance keyboardAppearance() const { return _keyboardAppearance; }

    UITextFieldDelegate* delegate() const;
    void setDelegate(UITextFieldDelegate* delegate);

    // ---- Focus ----------------------------------------------------------------------------------------------
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _focused; }

    // ---- Editing (what typing does; answers whether the text changed) ------------------------------------
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    // The clear button: asks textFieldShouldClear, then the edit of the whole text to nothing.
    bool clear();
    // The input method's composition in progress (shown, not yet part of the text); empty ends it.
    void setMarkedText(const std::string& utf8, int cursor);
    const std::string& markedText() const { return _marked; }
    // Whether the clear button shows now.
    bool isClearButtonShowing() const;
    // The clear button's frame in the field's bounds.
    CGRect clearButtonFrame() const;

    // ---- UIView ---------------------------------------------------------------------------------------------
    bool touchBegan(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;
    bool keyDown(platform::WindowEvent::Key key) override;
    void visit() override;
    void onExit() override;

    // Called by the overlay when the focus comes or goes.
    void focusChanged(bool focused);

protected:
    void frameChanged() override { _dirty = true; }

private:
    // Puts the edit to the delegate and applies it; answers whether the text changed.
    bool edit(NSRange range, const std::string& replacement);
    void rebuild();

    std::string _text;
    std::string _placeholder;
    std::string _marked;
    std::string _fontName = "Helvetica";
    float _fontSize = 17;
    CCTextAlignment _alignment = kCCTextAlignmentLeft;
    ccColor3B _textColor{0, 0, 0};
    UITextFieldViewMode _clearMode = UITextFieldViewModeNever;
    UIKeyboardAppearance _keyboardAppearance = UIKeyboardAppearanceDefault;
    WeakDelegate<UITextFieldDelegate> _delegate;
    bool _focused = false;
    bool _secure = false;
    bool _dirty = true;
    bool _pressingClear = false;
    UILabel* _label = nullptr;      // children
    UILabel* _clearLabel = nullptr;
    UIView* _caret = nullptr;
};
