// Two more boxes on the dialog window, built like the alert: `KXUIDialogInput` asks for one line of text;
// `KXUIDialogLogin` for a user name and a password, with up to three switches under them ("Show
// Password", "Save Info", "Auto Login"). Both can put the keyboard on a field when shown, close it on
// dismiss or Return (Return presses no button), and tell the delegate the tapped button before fading out.
//
//   KXUIDialogLogin* d = KXUIDialog::create<KXUIDialogLogin>();
//   d->setUseSaveSwitch(true);
//   d->setDelegate(this);          // dialog(d, button): read usernameTextField()->text() …
//   d->show();
#pragma once

#include "KXUIDialog.h"
#include "KXUIDialogAlert.h"
#include "KXUIDialogParts.h"
#include "overlay/UITextField.h"

class KXUIDialogInput;
class KXUIDialogLogin;

class KXUIDialogInputDelegate {
public:
    virtual ~KXUIDialogInputDelegate() = default;
    virtual void dialog(KXUIDialogInput* dialog, KXUIButton* button) { (void)dialog, (void)button; }
};

class KXUIDialogLoginDelegate {
public:
    virtual ~KXUIDialogLoginDelegate() = default;
    virtual void dialog(KXUIDialogLogin* dialog, KXUIButton* button) { (void)dialog, (void)button; }
};

class KXUIDialogInput : public KXUIDialog,
                        public UITextFieldDelegate,
                        public KXUIDialogButtons<KXUIDialogInput, KXUIDialogInputDelegate> {
public:
    bool init() override;

    UILabel* titleLabel() const { return _titleLabel; }
    UITextField* inputTextField() const { return _inputTextField; }
    KXUIImageView* backgroundImageView() const { return _backgroundImageView; }
    UIView* baseView() const { return _baseView; }
    bool autoFocused() const { return _autoFocused; }
    void setAutoFocused(bool on) { _autoFocused = on; }

    void show(bool animated = true) override;
    void dismiss(bool animated = true) override;
    void layoutSubviews() override;
    // Return: the field gives up the keyboard; no button is pressed.
    bool textFieldShouldReturn(UITextField* textField) override;

private:
    UIView* _baseView = nullptr;
    UILabel* _titleLabel = nullptr;
    UITextField* _inputTextField = nullptr;
    KXUIImageView* _backgroundImageView = nullptr;
    bool _autoFocused = true;
};

class KXUIDialogLogin : public KXUIDialog,
                        public UITextFieldDelegate,
                        public KXUIDialogButtons<KXUIDialogLogin, KXUIDialogLoginDelegate> {
public:
    bool init() override;

    UIView* baseView() const { return _baseView; }
    UILabel* titleLabel() const { return _titleLabel; }
    UILabel* usernameLabel() const { return _usernameLabel; }
    UITextField* usernameTextField() const { return _usernameTextField; }
    UILabel* passwordLabel() const { return _passwordLabel; }
    UITextField* passwordTextField() const { return _passwordTextField; }
    UILabel* showPasswordLabel() const { return _showPasswordLabel; }
    KXUISwitch* showPasswordSwitch() const { return _showPasswordSwitch; }
    UILabel* saveLabel() const { return _saveLabel; }
    KXUISwitch* saveSwitch() const { return _saveSwitch; }
    UILabel* autoLoginLabel() const { return _autoLoginLabel; }
    KXUISwitch* autoLoginSwitch() const { return _autoLoginSwitch; }
    KXUIImageView* backgroundImageView() const { return _backgroundImageView; }
    // 1 the user-name field, 2 the password field, anything else no field.
    int32_t autoFocusedItem() const { return _autoFocusedItem; }
    void setAutoFocusedItem(int32_t item) { _autoFocusedItem = item; }
    bool useShowPasswordSwitch() const { return _useShowPasswordSwitch; }
    void setUseShowPasswordSwitch(bool on) { _useShowPasswordSwitch = on; }
    bool useSaveSwitch() const { return _useSaveSwitch; }
    void setUseSaveSwitch(bool on) { _useSaveSwitch = on; }
    bool useAutoLoginSwitch() const { return _useAutoLoginSwitch; }
    void setUseAutoLoginSwitch(bool on) { _useAutoLoginSwitch = on; }

    // The show-password switch: on shows the password in clear, off hides it; other senders do nothing.
    void didChangeSwitch(KXUISwitch* sender);
    void show(bool animated = true) override;
    void dismiss(bool animated = true) override;
    void layoutSubviews() override;
    bool textFieldShouldReturn(UITextField* textField) override;

private:
    UILabel* makeRowLabel(const char* text);
    UITextField* makeField(const char* placeholder);

    UIView* _baseView = nullptr;
    UILabel* _titleLabel = nullptr;
    UILabel* _usernameLabel = nullptr;
    UITextField* _usernameTextField = nullptr;
    UILabel* _passwordLabel = nullptr;
    UITextField* _passwordTextField = nullptr;
    UILabel* _showPasswordLabel = nullptr;
    KXUISwitch* _showPasswordSwitch = nullptr;
    UILabel* _saveLabel = nullptr;
    KXUISwitch* _saveSwitch = nullptr;
    UILabel* _autoLoginLabel = nullptr;
    KXUISwitch* _autoLoginSwitch = nullptr;
    KXUIImageView* _backgroundImageView = nullptr;
    int32_t _autoFocusedItem = 1;
    bool _useShowPasswordSwitch = true, _useSaveSwitch = false, _useAutoLoginSwitch = false;
};
