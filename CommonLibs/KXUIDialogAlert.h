// The library's own alert box on the dialog window: a stretchable bordered box 284 points wide, centred,
// with a title, a block of read-only text that scrolls only when it is taller than 100 points, and two
// buttons side by side (the default button left, the other right). A tap tells the delegate which button
// it was, then the dialog fades out.
//
//   KXUIDialogAlert* a = KXUIDialog::create<KXUIDialogAlert>();
//   a->titleLabel()->setText("Update");
//   a->contentTextView()->setText("A new version is ready.");
//   a->defaultButton()->setTitle("Later");
//   a->otherButton()->setTitle("Now");
//   a->setDelegate(this);
//   a->show();
//
// An empty text stands for no text: the title or the content then takes no room in the box.
#pragma once

#include <string>

#include "KXUIDialog.h"
#include "KXUIDialogParts.h"

class KXUIDialogAlert;

// Not retained. The operation is optional: the default does nothing.
class KXUIDialogAlertDelegate {
public:
    virtual ~KXUIDialogAlertDelegate() = default;
    // A button was tapped; the dialog dismisses itself right after.
    virtual void dialog(KXUIDialogAlert* dialog, KXUIButton* button) { (void)dialog, (void)button; }
};

// A read-only text view: wrapped text, optionally scrollable and touchable, whose edit menu can be
// switched off. A drag scrolls the text within the view, which shows only what lies inside its bounds.
class KXUITextView : public UIView {
public:
    static KXUITextView* textViewWithFrame(const CGRect& frame);
    bool initWithFrame(const CGRect& frame) override;

    const std::string& text() const;
    void setText(const std::string& text);
    const std::string& fontName() const;
    float fontSize() const;
    void setFont(const std::string& name, float size);
    void setTextColor(const ccColor3B& color);

    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool on);
    bool isUserInteractionEnabled() const { return _interaction; }
    void setUserInteractionEnabled(bool on) { _interaction = on; }
    // The scrolled distance from the top (0 when not scrollable).
    float contentOffset() const { return _offset; }

    bool contextMenuEnabled() const { return _contextMenuEnabled; }
    void setContextMenuEnabled(bool on) { _contextMenuEnabled = on; }
    // Whether the edit menu may offer `action` ("copy:", "select:" …): every action while the menu is
    // enabled; otherwise none, and the menu is hidden.
    bool canPerformAction(const std::string& action, NSObject* sender);
    bool isEditMenuVisible() const { return _menuVisible; }
    void setEditMenuVisible(bool on) { _menuVisible = on; }

    bool touchBegan(const CGPoint& point) override;
    void touchMoved(const CGPoint& point) override;
    // Draws the text clipped to the view's bounds.
    void visit() override;

protected:
    void frameChanged() override;

private:
    // The text's place: the view's bounds when it does not scroll; else the whole wrapped text (at least
    // the view's height) from the top, moved up by the scrolled distance.
    void placeText();

    UILabel* _label = nullptr;  // a subview
    bool _scrollEnabled = false, _interaction = false;
    bool _contextMenuEnabled = true;
    bool _menuVisible = false;
    float _offset = 0, _lastY = 0;
};

// The two buttons, titles "default" and "other", sending `tap` on touch-up inside.
KXUIButton* KXUIMakeDialogButton(bool isDefault, std::function<void(KXUIButton*)> tap);

// The two buttons of a dialog box and the delegate that hears which one was tapped (`Delegate::dialog`),
// shared by the library's dialogs: a tap tells the delegate, then the dialog dismisses itself.
//
//   class KXUIDialogAlert : public KXUIDialog, public KXUIDialogButtons<KXUIDialogAlert, KXUIDialogAlertDelegate>
//   … init: makeButtons(); baseView->addSubview(defaultButton()); baseView->addSubview(otherButton());
template <class Dialog, class Delegate>
class KXUIDialogButtons {
public:
    KXUIButton* defaultButton() const { return _defaultButton; }
    KXUIButton* otherButton() const { return _otherButton; }
    // Not retained.
    Delegate* delegate() const { return _delegate; }
    void setDelegate(Delegate* delegate) { _delegate = delegate; }

    void didTapButton(KXUIButton* button) {
        auto* dialog = static_cast<Dialog*>(this);
        Ref<Dialog> keep(dialog);  // the delegate may let the dialog go
        if (_delegate) _delegate->dialog(dialog, button);
        dialog->dismiss(true);
    }

protected:
    // Builds both buttons (not yet subviews), each tap calling didTapButton.
    void makeButtons() {
        _defaultButton = KXUIMakeDialogButton(true, [this](KXUIButton* b) { didTapButton(b); });
        _otherButton = KXUIMakeDialogButton(false, [this](KXUIButton* b) { didTapButton(b); });
    }

private:
    KXUIButton* _defaultButton = nullptr;  // subviews of the dialog once added
    KXUIButton* _otherButton = nullptr;
    Delegate* _delegate = nullptr;
};

class KXUIDialogAlert : public KXUIDialog, public KXUIDialogButtons<KXUIDialogAlert, KXUIDialogAlertDelegate> {
public:
    bool init() override;

    UILabel* titleLabel() const { return _titleLabel; }
    KXUITextView* contentTextView() const { return _contentTextView; }
    KXUIImageView* backgroundImageView() const { return _backgroundImageView; }
    UIView* baseView() const { return _baseView; }

    void layoutSubviews() override;

private:
    UIView* _baseView = nullptr;  // subviews of the dialog's content view
    UILabel* _titleLabel = nullptr;
    KXUITextView* _contentTextView = nullptr;
    KXUIImageView* _backgroundImageView = nullptr;
};

// ---- Shared by the library's dialog boxes ------------------------------------------------------------------

// The box picture and its caps, the button pictures and theirs.
inline constexpr const char* kKXUIViewBorderImage = "kx_ui_view_border.png";
inline constexpr const char* kKXUIButtonDefaultImage = "kx_ui_button_default.png";
inline constexpr const char* kKXUIButtonOtherImage = "kx_ui_button_other.png";
inline constexpr float kKXUIBoxWidth = 284;

// The box picture is the light box the platform alert uses; the library's dialogs set white text on it,
// so they darken it to a deep slate blue.
inline constexpr ccColor3B kKXUIDialogBoxTint{84, 92, 150};
KXUIImageView* KXUIMakeDialogBox();
// A title label as the dialogs set it up: bold 18, white, centred, one line, text "Title".
UILabel* KXUIMakeDialogTitleLabel();
// The box 284 × h centred in `bounds`.
CGRect KXUIDialogBoxFrame(const CGRect& bounds, float h);
// Shadow colour and offset of the dialogs' titles and labels (one point up).
inline constexpr ccColor4F kKXUIDialogTextShadow{0.15f, 0.15f, 0.35f, 0.75f};
inline constexpr CGSize kKXUIDialogTextShadowOffset{0, -1};
// Gives a title or label of the dialogs their text shadow.
void KXUISetDialogTextShadow(UILabel* label);
