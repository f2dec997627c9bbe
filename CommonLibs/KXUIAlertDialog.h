// The library's alert wrappers on the overlay's alert.
//
// KXUIAlertDialog carries an attachment: any object that rides along with the alert, so that its delegate
// can tell, when a button is pressed, what the alert was about. The alert keeps it until the alert goes.
//
//   KXUIAlertDialog* a = UIAlertView::alertWithTitle<KXUIAlertDialog>(title, text, engine, "", {});
//   a->setAttachment(record);
//   a->show();
//   // in alertViewClickedButtonAtIndex: static_cast<KXUIAlertDialog*>(alert)->attachment()
//
// KXUIInputDialog adds a one-line text field under the message, which gets the keyboard when the alert
// shows; `returnKeyButtonIndex` (0: none) names the button Return presses.
#pragma once

#include <cstdint>

#include "overlay/UIAlertView.h"
#include "overlay/UITextField.h"

class KXUIAlertDialog : public UIAlertView {
public:
    NSObject* attachment() const { return _attachment.get(); }
    void setAttachment(NSObject* attachment) { _attachment = attachment; }

private:
    Ref<NSObject> _attachment;
};

class KXUIInputDialog : public KXUIAlertDialog, public UITextFieldDelegate {
public:
    // The base initialiser, then the field: zero frame, clear button always shown, system font 18, white
    // background, the alert keyboard, the dialog as its delegate; a subview of the alert.
    bool initWithFrame(const CGRect& frame) override;

    // Appends three carriage returns to the message (room for the field), shows the alert, then gives the
    // field the keyboard.
    void show() override;
    // The alert's layout, then the field under the lowest label.
    void layoutSubviews() override;
    // Return: with returnKeyButtonIndex 0 nothing happens (false); otherwise the delegate hears that button
    // and the alert closes as if it had been pressed (true).
    bool textFieldShouldReturn(UITextField* textField) override;

    // The field; the delegate's textField(field, range, replacement) keeps its default beside it.
    using UITextFieldDelegate::textField;
    UITextField* textField() const { return _textField; }
    uint32_t returnKeyButtonIndex() const { return _returnKeyButtonIndex; }
    void setReturnKeyButtonIndex(uint32_t index) { _returnKeyButtonIndex = index; }

private:
    UITextField* _textField = nullptr;  // a subview
    uint32_t _returnKeyButtonIndex = 0;
};
