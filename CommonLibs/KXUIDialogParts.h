// The small views the library's dialogs are built of, on the overlay's view model: a button with a
// stretchable background and a title, a stretchable image view, an on/off switch, and the text measure
// the box arithmetic uses (the labels' own renderer, so the figures match what is drawn).
//
//   KXUIButton* b = KXUIButton::buttonWithImage("kx_ui_button_default.png", 6, 21);
//   b->setTitle("OK");
//   b->setAction([this](KXUIButton* sender) { didTapButton(sender); });   // on touch-up inside
#pragma once

#include <functional>
#include <string>

#include "math/CGGeometry.h"
#include "overlay/UIView.h"

// The size of `text` in a font of the overlay's labels: on one line when maxWidth is 0, else wrapped at
// maxWidth (height unlimited). Zero for an empty text or an unknown font.
CGSize KXUIMeasureText(const std::string& text, const std::string& fontName, float fontSize, float maxWidth = 0);

// The bold and plain system fonts of the library's dialogs.
inline constexpr const char* kKXUIBoldFont = "Helvetica-Bold";
inline constexpr const char* kKXUIPlainFont = "Helvetica";

// A stretchable picture filling the view's frame (nothing is drawn when the picture cannot be loaded).
class KXUIImageView : public UIView {
public:
    static KXUIImageView* imageViewWithFile(const std::string& file, float leftCap, float topCap);
    bool initWithFile(const std::string& file, float leftCap, float topCap);
    const std::string& imageName() const { return _file; }
    // Multiplies the picture's colours.
    void setTint(const ccColor3B& tint);

protected:
    void frameChanged() override;

private:
    std::string _file;
    UINineSliceView* _picture = nullptr;  // a subview, or nullptr without a GL view
};

// A push button: a stretchable background picture, a bold centred title with a shadow, and an action on
// touch-up inside. It takes touches while visible.
class KXUIButton : public UIView {
public:
    static KXUIButton* buttonWithImage(const std::string& file, float leftCap, float topCap);
    bool initWithImage(const std::string& file, float leftCap, float topCap);

    const std::string& title() const;
    void setTitle(const std::string& title);
    UILabel* titleLabel() const { return _title; }
    KXUIImageView* backgroundView() const { return _background; }
    void setAction(std::function<void(KXUIButton*)> action) { _action = std::move(action); }
    bool isHighlighted() const { return _highlighted; }

    bool touchBegan(const CGPoint& point) override;
    void touchMoved(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;
    void touchCancelled() override;

protected:
    void frameChanged() override;

private:
    void setHighlighted(bool on);

    KXUIImageView* _background = nullptr;  // subviews
    UILabel* _title = nullptr;
    std::function<void(KXUIButton*)> _action;
    bool _highlighted = false;
};

// An on/off switch of the classic size (79 × 27): a tap flips it and reports the change.
class KXUISwitch : public UIView {
public:
    static constexpr float kWidth = 79, kHeight = 27;
    static KXUISwitch* switchView();
    bool initWithFrame(const CGRect& frame) override;

    bool isOn() const { return _on; }
    // Sets the state without reporting it (as a program would).
    void setOn(bool on);
    // Called after a tap changed the state.
    void setValueChangedAction(std::function<void(KXUISwitch*)> action) { _changed = std::move(action); }
    CGSize intrinsicSize() const { return CGSizeMake(kWidth, kHeight); }

    bool touchBegan(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;

protected:
    void frameChanged() override;

private:
    void restyle();

    bool _on = false;
    UIView* _knob = nullptr;  // a subview
    std::function<void(KXUISwitch*)> _changed;
};

// Routes a touch through a view tree: the frontmost visible descendant under the point (deepest first)
// that claims it. Points are in `root`'s bounds. Answers the claiming view, or nullptr.
UIView* KXUIRouteTouchBegan(UIView* root, const CGPoint& point);
// `point` in `root`'s bounds as a point of `view`'s bounds (`view` inside `root`).
CGPoint KXUIConvertPoint(UIView* root, UIView* view, const CGPoint& point);
