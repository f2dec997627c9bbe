/*
 * Places a text field inside an alert and ties its Return key to one of the alert's buttons.
 * initWithFrame creates the field, show makes room for it in the message and focuses it, and
 * layoutSubviews sets it over that room.
 */
#include "KXUIAlertDialog.h"

#include <climits>

bool KXUIInputDialog::initWithFrame(const CGRect& frame) {
    if (!KXUIAlertDialog::initWithFrame(frame)) return false;
    _returnKeyButtonIndex = 0;
    _textField = UITextField::textFieldWithFrame(CGRectZero);
    if (!_textField) return false;
    _textField->setClearButtonMode(UITextFieldViewModeAlways);
    _textField->setFont("Helvetica", 18);
    _textField->setBackgroundColor(ccColor4B{255, 255, 255, 255});
    _textField->setKeyboardAppearance(UIKeyboardAppearanceAlert);
    _textField->setDelegate(this);
    addSubview(_textField);
    return true;
}

void KXUIInputDialog::show() {
    // An alert without a message keeps none: there is nothing to append to.
    if (hasMessage()) setMessage(message() + "\r\r\r");
    KXUIAlertDialog::show();
    if (isVisible()) _textField->becomeFirstResponder();
}

void KXUIInputDialog::layoutSubviews() {
    KXUIAlertDialog::layoutSubviews();
    // The lowest label among the direct subviews (the first one met on equal y): the message with its room.
    UILabel* lowest = nullptr;
    for (UIView* v : subviews()) {
        auto* label = dynamic_cast<UILabel*>(v);
        if (label && (!lowest || label->frame().origin.y > lowest->frame().origin.y)) lowest = label;
    }
    if (!lowest) return;
    const CGRect b = bounds();
    const CGRect l = lowest->frame();
    // The field sits on the label's bottom edge: bounds 284 wide at x 0 and a label at y 50, 80
    // high, give x 15, y 102, width 254.
    _textField->setFrame(CGRectMake(b.origin.x + 15, l.origin.y + l.size.height - 28, b.size.width - 30, 28));
}

bool KXUIInputDialog::textFieldShouldReturn(UITextField*) {
    if (_returnKeyButtonIndex == 0) return false;
    // The delegate may drop the last outside reference to the dialog, which is still needed for
    // the dismissal below.
    Ref<KXUIInputDialog> keep(this);
    // The stored index is unsigned; clamping keeps a huge value from turning into a negative
    // button index.
    const int index = _returnKeyButtonIndex > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(_returnKeyButtonIndex);
    if (UIAlertViewDelegate* d = delegate()) d->alertViewClickedButtonAtIndex(this, index);
    dismissWithClickedButtonIndex(index, true);
    return true;
}
