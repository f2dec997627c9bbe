// The modal alert: a title, a message and one or more buttons over a dimming veil, answered through a
// delegate that is told the index of the pressed button.
//
//   UIAlertView* a = UIAlertView::alertWithTitle("抱歉", "无法登陆排行榜", this, "确认", {});
//   a->setTag(7);
//   a->show();                         // the overlay keeps the alert until it closes
//   // later: delegate->alertViewClickedButtonAtIndex(a, 0), then the alert goes
//
// Buttons are numbered in the order they were added: the cancel button (when there is one) is 0, the other
// titles follow, then those of addButtonWithTitle. Return presses the default button (the first other
// button, else the cancel button); Escape presses the cancel button. While the alert shows, every touch is
// the overlay's: touches never reach the game.
//
// Every alert shown is reported to the alert sink (setAlertSink), which tests and the play harness use to
// list and answer them without drawing. Without a GL view an alert draws nothing but behaves the same.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "overlay/UIView.h"
#include "support/WeakDelegate.h"

class UIAlertView;

// Delegates are not retained; one that is an NSObject is held weakly (it is never called after it is
// freed). The operations are optional: the defaults do nothing.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
};

class UIAlertView : public UIView {
public:
    // An alert of the class asked for (a subclass that keeps the initialiser).
    template <class T = UIAlertView>
    static T* alertWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                             const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles) {
        return obelCreate<T>([&](T* a) {
            return a->initWithTitle(title, message, delegate, cancelButtonTitle, otherButtonTitles);
        });
    }

    // An empty cancel title means no cancel button.
    virtual bool initWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                               const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
    bool initWithFrame(const CGRect& frame) override;
    ~UIAlertView() override;

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    // The message; `hasMessage()` tells an absent message from an empty one.
    const std::string& message() const { return _message; }
    bool hasMessage() const { return _hasMessage; }
    void setMessage(const std::string& message);
    void clearMessage();

    UIAlertViewDelegate* delegate() const;
    void setDelegate(UIAlertViewDelegate* delegate);
    // A handler called like the delegate's click operation, after it (for callers with no delegate class).
    void setClickHandler(std::function<void(UIAlertView*, int)> handler) { _clickHandler = std::move(handler); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(_buttonTitles.size()); }
    std::string buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    int cancelButtonIndex() const { return _cancelButtonIndex; }
    // The first button after the cancel button, or -1.
    int firstOtherButtonIndex() const;
    // The button Return presses: the first other button, else the cancel button, else -1.
    int defaultButtonIndex() const;

    // Shows the alert on the overlay (once; a second call while it shows does nothing).
    virtual void show();
    // Alerts shown before the application had a view (one raised while it launches) are modal and answer
    // presses, but their box picture could not be loaded then and no recorder heard them: once there is a
    // view, this gives the ones still showing their box and tells the alert sink of them. The application
    // calls it when its launch is over; nothing happens while there is still no view.
    static void finishAlertsShownWithoutView();
    // Closes the alert as if the button had been pressed, without telling the click to the delegate.
    virtual void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    // A press of the button: the delegate hears the click, then the alert closes. False when the index is
    // not a button or the alert is not showing.
    bool pressButtonAtIndex(int buttonIndex);
    bool isVisible() const { return _showing; }

    // A button's frame in the alert's bounds (laid out when shown; the alert's frame is its box, centred
    // in the view).
    CGRect buttonFrame(int buttonIndex) const;

    // ---- UIView ---------------------------------------------------------------------------------------------
    bool isModal() const override { return _showing && !_dismissing; }
    bool touchBegan(const CGPoint& point) override;
    void touchMoved(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;
    void touchCancelled() override;
    bool keyDown(platform::WindowEvent::Key key) override;
    void layoutSubviews() override;

    static constexpr float kWidth = 270;
    static constexpr float kButtonHeight = 44;

protected:
    int buttonAt(const CGPoint& point) const;

private:
    void buildViews();
    void highlight(int buttonIndex);
    void finishDismiss();

    std::string _title;
    std::string _message;
    bool _hasMessage = false;
    WeakDelegate<UIAlertViewDelegate> _delegate;
    std::function<void(UIAlertView*, int)> _clickHandler;
    std::vector<std::string> _buttonTitles;
    int _cancelButtonIndex = -1;
    bool _showing = false;
    bool _dismissing = false;
    bool _sinkTold = false;  // the alert sink heard of this showing
    int _pressed = -1;  // the button under the touch
    WeakRef<UIView> _touchedSubview;  // a subview that claimed the touch (a text field)

    Ref<UIView> _veil;                  // on the overlay below the alert while it shows
    UIView* _background = nullptr;      // children
    UILabel* _titleLabel = nullptr;
    Ref<UILabel> _messageLabel;         // a child while there is a message
    std::vector<UIView*> _buttons;      // by index
    std::vector<CGRect> _buttonFrames;  // by index
};

// ---- The alert sink ---------------------------------------------------------------------------------------

struct AlertRecord {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    int tag = 0;
    WeakRef<UIAlertView> alert;  // nullptr once the alert is freed
};

class AlertSink {
public:
    virtual ~AlertSink() = default;
    virtual void alertShown(UIAlertView* alert) = 0;
};

// Lists every alert shown; `press` answers one as a player would.
class RecordingAlertSink : public AlertSink {
public:
    void alertShown(UIAlertView* alert) override;
    // Presses the button of the alert shown as number `index`; false when there is no such alert showing or
    // no such button.
    bool press(std::size_t index, int buttonIndex);
    std::vector<AlertRecord> shown;
};

// The sink every shown alert is reported to (nullptr: none).
void setAlertSink(std::shared_ptr<AlertSink> sink);
std::shared_ptr<AlertSink> alertSink();

// Makes platform::showAlert draw its alerts on the overlay.
void installOverlayAlertPresenter();
