/*
 * Builds a one-field text box and a login box from the alert's shared parts, and ties their text
 * fields to the keyboard. In both, init creates the subviews once and layoutSubviews computes the
 * box height first, then places the rows from the top and the buttons from the bottom, so the
 * height sum and the row steps must be changed together. Showing may focus a field, and dismissing
 * releases it before the base class takes the dialog down. Each dialog is the delegate of its own
 * fields, which is how Return reaches it.
 */
#include "KXUIDialogInput.h"

#include <algorithm>

namespace {
constexpr float kLoginLabelFontSize = 14;
constexpr float kFieldFontSize = 16;

UITextField* makeDialogField(const char* placeholder, UITextFieldDelegate* delegate) {
    UITextField* f = UITextField::textFieldWithFrame(CGRectZero);
    f->setPlaceholder(placeholder);
    f->setTextAlignment(kCCTextAlignmentLeft);
    f->setFont(kKXUIPlainFont, kFieldFontSize);
    // The rounded-rectangle border: a white field on the box.
    f->setBackgroundColor(ccColor4B{255, 255, 255, 255});
    f->setDelegate(delegate);
    return f;
}

void resignIfFocused(UITextField* f) {
    if (f && f->isFirstResponder()) f->resignFirstResponder();
}

// An empty title counts as 0 without being measured, in step with the hasTitle tests in both
// layouts.
float titleHeight(UILabel* title) {
    return title->text().empty() ? 0 : KXUIMeasureText(title->text(), title->fontName(), title->fontSize()).height;
}
}  // namespace

// ---- KXUIDialogInput ------------------------------------------------------------------------------------------

bool KXUIDialogInput::init() {
    if (!KXUIDialog::init()) return false;
    _baseView = UIView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_baseView);
    _backgroundImageView = KXUIMakeDialogBox();
    _baseView->addSubview(_backgroundImageView);
    _titleLabel = KXUIMakeDialogTitleLabel();
    _baseView->addSubview(_titleLabel);
    _inputTextField = makeDialogField("Input Anything here...", this);
    _baseView->addSubview(_inputTextField);
    makeButtons();
    _baseView->addSubview(defaultButton());
    _baseView->addSubview(otherButton());
    return true;
}

void KXUIDialogInput::show(bool animated) {
    KXUIDialog::show(animated);
    // Focus is taken only once the base class reports the dialog as shown, so a show that did not
    // take effect raises no keyboard. setAutoFocused therefore has to be called before show.
    if (shown() && _autoFocused) _inputTextField->becomeFirstResponder();
}

void KXUIDialogInput::dismiss(bool animated) {
    // A button tap also ends here: didTapButton tells the delegate first and then calls dismiss,
    // so the delegate runs while the field may still have focus.
    resignIfFocused(_inputTextField);
    KXUIDialog::dismiss(animated);
}

bool KXUIDialogInput::textFieldShouldReturn(UITextField* textField) {
    textField->resignFirstResponder();
    return true;
}

void KXUIDialogInput::layoutSubviews() {
    if (!_baseView) return;
    const bool hasTitle = !_titleLabel->text().empty();
    const float t = titleHeight(_titleLabel);
    // With a title 22 high, h = 22 + 5 + 15 + 31 + 60 = 133: the field spans y = 42 to 68 and the
    // buttons start at 73. Without a title the field spans 5 to 31 and the buttons start at 106 -
    // 60 = 46.
    const float h = hasTitle ? t + 5 + 15 + 31 + 60 : 106;
    _baseView->setFrame(KXUIDialogBoxFrame(bounds(), h));
    _backgroundImageView->setFrame(_baseView->bounds());
    _titleLabel->setFrame(hasTitle ? CGRectMake(12, 15, 260, t) : CGRectZero);
    const CGRect tf = _titleLabel->frame();
    _inputTextField->setFrame(CGRectMake(12, tf.origin.y + tf.size.height + 5, 260, 26));
    defaultButton()->setFrame(CGRectMake(12, h - 60, 127, 43));
    otherButton()->setFrame(CGRectMake(145, h - 60, 127, 43));
}

// ---- KXUIDialogLogin ------------------------------------------------------------------------------------------

UILabel* KXUIDialogLogin::makeRowLabel(const char* text) {
    UILabel* l = UILabel::labelWithText(text, kKXUIBoldFont, kLoginLabelFontSize);
    l->setTextAlignment(kCCTextAlignmentLeft);
    l->setTextColor(ccColor3B{255, 255, 255});
    l->setNumberOfLines(1);
    KXUISetDialogTextShadow(l);
    return l;
}

UITextField* KXUIDialogLogin::makeField(const char* placeholder) { return makeDialogField(placeholder, this); }

bool KXUIDialogLogin::init() {
    if (!KXUIDialog::init()) return false;
    _baseView = UIView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_baseView);
    _backgroundImageView = KXUIMakeDialogBox();
    _titleLabel = KXUIMakeDialogTitleLabel();
    _usernameLabel = makeRowLabel("Username:");
    _usernameTextField = makeField("Username...");
    _passwordLabel = makeRowLabel("Password:");
    _passwordTextField = makeField("Password...");
    _passwordTextField->setSecureTextEntry(true);
    _showPasswordLabel = makeRowLabel("Show Password");
    _showPasswordSwitch = KXUISwitch::switchView();
    // Only this switch gets an action. The save and auto-login switches change nothing in the
    // dialog; their state is there to be read through saveSwitch() and autoLoginSwitch().
    _showPasswordSwitch->setValueChangedAction([this](KXUISwitch* s) { didChangeSwitch(s); });
    _saveLabel = makeRowLabel("Save Info");
    _saveSwitch = KXUISwitch::switchView();
    _autoLoginLabel = makeRowLabel("Auto Login");
    _autoLoginSwitch = KXUISwitch::switchView();
    makeButtons();
    // The rows are added even when their switch is not in use, so the accessors work either way
    // and layoutSubviews does the hiding. The background comes first to lie beneath the rest. The
    // list's type is spelled out because the pointers differ in type and could not be deduced.
    for (UIView* v : std::initializer_list<UIView*>{_backgroundImageView, _titleLabel, _usernameLabel, _usernameTextField,
                                                     _passwordLabel, _passwordTextField, _showPasswordLabel,
                                                     _showPasswordSwitch, _saveLabel, _saveSwitch, _autoLoginLabel,
                                                     _autoLoginSwitch, defaultButton(), otherButton()})
        _baseView->addSubview(v);
    return true;
}

void KXUIDialogLogin::didChangeSwitch(KXUISwitch* sender) {
    if (sender != _showPasswordSwitch) return;
    // On means readable, so the secure flag is the inverse of the switch.
    _passwordTextField->setSecureTextEntry(!sender->isOn());
}

void KXUIDialogLogin::show(bool animated) {
    KXUIDialog::show(animated);
    if (!shown()) return;
    if (_autoFocusedItem == 1) _usernameTextField->becomeFirstResponder();
    else if (_autoFocusedItem == 2) _passwordTextField->becomeFirstResponder();
}

void KXUIDialogLogin::dismiss(bool animated) {
    resignIfFocused(_usernameTextField);
    resignIfFocused(_passwordTextField);
    KXUIDialog::dismiss(animated);
}

bool KXUIDialogLogin::textFieldShouldReturn(UITextField* textField) {
    textField->resignFirstResponder();
    return true;
}

void KXUIDialogLogin::layoutSubviews() {
    if (!_baseView) return;
    const bool hasTitle = !_titleLabel->text().empty();
    const float t = titleHeight(_titleLabel);
    float h = hasTitle ? t + 5 + 15 + 31 + 31 : 77;
    // Each switch in use adds one 35-point row, matching the step in switchRow. The setters for
    // these flags only store them, so a change shows at the next layout. With a title 22 high and
    // one switch, h = 104 + 35 + 60 = 199.
    for (bool use : {_useShowPasswordSwitch, _useSaveSwitch, _useAutoLoginSwitch})
        if (use) h += 35;
    h += 60;
    _baseView->setFrame(KXUIDialogBoxFrame(bounds(), h));
    _backgroundImageView->setFrame(_baseView->bounds());
    float y = 0;
    if (hasTitle) {
        _titleLabel->setFrame(CGRectMake(12, 15, 260, t));
        y = 15 + t + 5;
    } else {
        _titleLabel->setFrame(CGRectZero);
    }
    // The label column: the wider of the two label texts, both in the user-name label's font.
    const std::string& font = _usernameLabel->fontName();
    const float size = _usernameLabel->fontSize();
    float L = 0;
    if (!_usernameLabel->text().empty())
        L = std::max(KXUIMeasureText(_usernameLabel->text(), font, size).width,
                     KXUIMeasureText(_passwordLabel->text(), font, size).width);
    // Both row helpers place a row at the shared y and then move y down, so the order of the calls
    // below is the order on screen.
    auto fieldRow = [&](UILabel* label, UITextField* field) {
        const bool hasText = !label->text().empty();
        if (hasText) {
            const float a = KXUIMeasureText(label->text(), label->fontName(), label->fontSize()).height;
            label->setFrame(CGRectMake(12, y + (26 - a) / 2, L, a));
        } else {
            label->setFrame(CGRectZero);
        }
        const float g = hasText ? 5 : 0;
        // The right edge stays at 272 whatever the label's width: with L = 80 and g = 5 the field
        // starts at 97 and is 284 - 80 - 5 - 24 = 175 wide. An empty label drops only the 5-point
        // gap; the column width L still applies.
        field->setFrame(CGRectMake(12 + L + g, y, kKXUIBoxWidth - L - g - 24, 26));
        y += 31;
    };
    fieldRow(_usernameLabel, _usernameTextField);
    fieldRow(_passwordLabel, _passwordTextField);
    auto switchRow = [&](bool use, UILabel* label, KXUISwitch* sw) {
        // An unused row returns without moving y, so the rows after it close up.
        if (!use) {
            label->setFrame(CGRectZero);
            sw->setFrame(CGRectZero);
            sw->setHidden(true);
            return;
        }
        if (!label->text().empty()) {
            const CGSize a = KXUIMeasureText(label->text(), label->fontName(), label->fontSize());
            label->setFrame(CGRectMake(12, y + (30 - a.height) / 2, a.width, a.height));
        } else {
            label->setFrame(CGRectZero);
        }
        const CGSize s = sw->intrinsicSize();
        sw->setFrame(CGRectMake(kKXUIBoxWidth - 12 - s.width, y + (30 - s.height) / 2, s.width, s.height));
        // Needed because an earlier layout may have hidden the switch while its row was not in
        // use.
        sw->setHidden(false);
        y += 35;
    };
    switchRow(_useShowPasswordSwitch, _showPasswordLabel, _showPasswordSwitch);
    switchRow(_useSaveSwitch, _saveLabel, _saveSwitch);
    switchRow(_useAutoLoginSwitch, _autoLoginLabel, _autoLoginSwitch);
    // With a title, y has reached exactly h - 60 here: for the 199-point box the rows start at 42,
    // 73 and 104, and the buttons at 139. Without a title, 15 points remain between the last row's
    // step and the buttons.
    defaultButton()->setFrame(CGRectMake(12, h - 60, 127, 43));
    otherButton()->setFrame(CGRectMake(145, h - 60, 127, 43));
}
