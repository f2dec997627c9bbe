// The library's own drawn message view (nothing in the game shows it; the engine shows pushed messages in
// a system alert): a mask over the whole view and a bordered box with a title, an icon, a text and one or
// more buttons, laid out by the box picture's width.
//
//   KXPushMessageView* v = KXPushMessageView::viewWithFrame(CGRectZero);
//   v->presentAnimated(true, nullptr);   // a sample message on the overlay; its "Ok" button closes it
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "overlay/UIView.h"

class KXPushMessageButton : public UIView {
public:
    // A button with a stretched background picture (none: plain) and a title.
    static KXPushMessageButton* buttonWithBackground(const std::string& file, float leftCap, float topCap);
    bool initWithFrame(const CGRect& frame) override;

    UILabel* titleLabel() const { return _title; }
    void setTitle(const std::string& title) { _title->setText(title); }
    // The background picture's size (zero without one).
    CGSize backgroundSize() const { return _backgroundSize; }
    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> url) { _url = std::move(url); }
    // Called on a touch that ends inside the button.
    void setAction(std::function<void(KXPushMessageButton*)> action) { _action = std::move(action); }

    bool touchBegan(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;

protected:
    void frameChanged() override;

private:
    UILabel* _title = nullptr;        // subviews
    UIView* _background = nullptr;
    CGSize _backgroundSize{0, 0};
    std::optional<std::string> _url;
    std::function<void(KXPushMessageButton*)> _action;
};

class KXPushMessageAlertView : public UIView {
public:
    bool initWithFrame(const CGRect& frame) override;

    UIView* boxView() const { return _box; }
    UILabel* titleLabel() const { return _title; }
    UIView* iconView() const { return _icon; }
    UILabel* contentLabel() const { return _content; }
    const std::vector<KXPushMessageButton*>& buttons() const { return _buttons; }
    void addButton(KXPushMessageButton* button);
    // The icon picture's size (zero: no icon).
    void setIconSize(CGSize size) { _iconSize = size; }

    // Lays out by the box picture's width; nothing without a box picture.
    void layoutSubviews() override;
    // The layout for a box picture `width` points wide.
    void layoutForBoxWidth(float width);

    static constexpr const char* kBorderFile = "kx_pm_view_border.png";

private:
    UIView* _box = nullptr;  // subviews
    UILabel* _title = nullptr;
    UIView* _icon = nullptr;
    UILabel* _content = nullptr;
    std::vector<KXPushMessageButton*> _buttons;
    float _boxWidth = 0;  // of the picture
    CGSize _iconSize{0, 0};
};

class KXPushMessageView : public UIView {
public:
    static KXPushMessageView* viewWithFrame(const CGRect& frame);
    bool initWithFrame(const CGRect& frame) override;

    UIView* maskView() const { return _mask; }
    KXPushMessageAlertView* alertView() const { return _alert; }
    void layoutSubviews() override;
    // A sample message with an "Ok" button, added to the view (nullptr: the overlay).
    void presentAnimated(bool animated, UIView* view);
    void didTapButton(KXPushMessageButton* button);

private:
    UIView* _mask = nullptr;  // subviews
    KXPushMessageAlertView* _alert = nullptr;
};
