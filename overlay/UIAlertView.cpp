/*
 * Builds and runs a modal alert box on the overlay. Showing makes the child views on first use,
 * lays them out, puts a dimming veil under the box, reports to the alert sink and starts the
 * opening tween. A press by touch, key or sink goes through pressButtonAtIndex, which tells the
 * delegate, then the click handler, then starts the closing; the closing ends in finishDismiss,
 * followed by the delegate's did-dismiss call. The flags _showing and _dismissing gate these
 * steps, so an alert takes input between show and the start of its closing. Button indices are
 * shared by titles, views and frames, whatever the order on screen.
 */
#include "overlay/UIAlertView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "math/CGGeometry.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UITextField.h"
#include "platform/SystemAlert.h"
#include "platform/SystemLog.h"
#include "support/CCFileUtils.h"

namespace {

constexpr float kPadding = 16;
constexpr float kTop = 20;
constexpr float kTitleSize = 17;
constexpr float kMessageSize = 14;
constexpr float kButtonSize = 17;
// The alpha, 102 of 255, is where the opening fade ends; the fades reuse the colour with an alpha
// of their own.
constexpr ccColor4B kVeilColour{0, 0, 0, 102};
constexpr ccColor3B kButtonColour{0, 122, 255};
constexpr ccColor4B kSeparatorColour{200, 200, 205, 255};
constexpr ccColor4B kPressedColour{220, 220, 225, 255};
constexpr ccColor4B kPlainBoxColour{246, 246, 246, 250};
// Layout uses this tag for a button's top line and the next number for the upright line, so both
// can be found and replaced.
constexpr int kSeparatorTag = 0x5e9;
constexpr double kShowSeconds = 0.2;
constexpr double kDismissSeconds = 0.2;
// The box picture the content kit draws, and its corner size in points.
constexpr const char* kBoxPicture = "kx_ui_view_border.png";
constexpr float kBoxCap = 12;
// The box picture's outline and inner rim: separators stop inside them.
constexpr float kBoxRim = 4.5f;

// A button of the alert: a title over a background that shows while it is pressed.
class AlertButton : public UIView {
public:
    static AlertButton* button(const std::string& title, bool bold) {
        auto* b = obelCreate<AlertButton>([](AlertButton* v) { return v->initWithFrame(CGRectZero); });
        if (!b) return nullptr;
        b->_label = UILabel::labelWithText(title, bold ? "Helvetica-Bold" : "Helvetica", kButtonSize);
        b->_label->setTextAlignment(kCCTextAlignmentCenter);
        b->_label->setTextColor(kButtonColour);
        b->addSubview(b->_label);
        return b;
    }
    // The unpressed background is fully transparent, so the box picture shows through.
    void setPressed(bool pressed) { setBackgroundColor(pressed ? kPressedColour : ccColor4B{0, 0, 0, 0}); }

protected:
    void frameChanged() override {
        // The label does not exist until button() has made it, so a frame set earlier is skipped.
        // A margin of 4 on both sides gives a 135 wide button a 127 wide label.
        if (_label) _label->setFrame(CGRectMake(4, 0, _frame.size.width - 8, _frame.size.height));
    }

private:
    UILabel* _label = nullptr;
};

// Guards the sink slot only while the pointer is read or replaced; alertShown is called after the
// lock is released, so a sink may itself call setAlertSink.
std::mutex gSinkMutex;
// A function-local static is built on first use, so the slot does not depend on the order in which
// globals are initialised.
std::shared_ptr<AlertSink>& sinkSlot() {
    static std::shared_ptr<AlertSink> sink;
    return sink;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------------------

bool UIAlertView::initWithFrame(const CGRect& frame) { return UIView::initWithFrame(frame); }

bool UIAlertView::initWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                                const std::string& cancelButtonTitle,
                                const std::vector<std::string>& otherButtonTitles) {
    if (!initWithFrame(CGRectZero)) return false;
    _title = title;
    // An empty message here counts as no message; setMessage("") called later counts as one that
    // is present but empty.
    if (!message.empty()) setMessage(message);
    setDelegate(delegate);
    // The cancel button is added before the others so that it gets index 0. With a cancel title
    // and two others the indices are 0, 1, 2; with no cancel title _cancelButtonIndex stays -1 and
    // the others start at 0.
    if (!cancelButtonTitle.empty()) _cancelButtonIndex = addButtonWithTitle(cancelButtonTitle);
    for (const std::string& t : otherButtonTitles) addButtonWithTitle(t);
    return true;
}

UIAlertView::~UIAlertView() = default;

void UIAlertView::setTitle(const std::string& title) {
    _title = title;
    if (_titleLabel) _titleLabel->setText(title);
}

void UIAlertView::setMessage(const std::string& message) {
    _message = message;
    _hasMessage = true;
    if (_messageLabel) _messageLabel->setText(message);
}

void UIAlertView::clearMessage() {
    _message.clear();
    _hasMessage = false;
    if (_messageLabel) _messageLabel->setText("");
}

UIAlertViewDelegate* UIAlertView::delegate() const {
    return _delegate.get();  // nullptr once freed since it was set
}

void UIAlertView::setDelegate(UIAlertViewDelegate* delegate) {
    _delegate = delegate;
}

int UIAlertView::addButtonWithTitle(const std::string& title) {
    _buttonTitles.push_back(title);
    return static_cast<int>(_buttonTitles.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return _buttonTitles[static_cast<std::size_t>(index)];
}

// With the cancel button at 0 and two others this gives 1; with no cancel button it gives 0; with
// nothing but a cancel button, or no buttons, -1.
int UIAlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != _cancelButtonIndex) return i;
    return -1;
}

int UIAlertView::defaultButtonIndex() const {
    const int other = firstOtherButtonIndex();
    return other >= 0 ? other : _cancelButtonIndex;
}

// ---- Layout -----------------------------------------------------------------------------------------------

void UIAlertView::buildViews() {
    // The box falls back to a plain coloured view when the picture cannot be loaded. It is added
    // at z-order -1 to stay behind the labels and buttons. finishAlertsShownWithoutView sets the
    // pointer to null to have it made again here.
    if (!_background) {
        _background = UINineSliceView::viewWithFile(kBoxPicture, kBoxCap, kBoxCap);
        if (!_background) {
            _background = UIView::viewWithFrame(CGRectZero);
            _background->setBackgroundColor(kPlainBoxColour);
        }
        addChild(_background, -1);
    }
    if (!_titleLabel) {
        _titleLabel = UILabel::labelWithText(_title, "Helvetica-Bold", kTitleSize);
        _titleLabel->setNumberOfLines(0);
        _titleLabel->setTextAlignment(kCCTextAlignmentCenter);
        addSubview(_titleLabel);
    }
    // Not added as a child here: layoutSubviews attaches and detaches it as the message comes and
    // goes, and the Ref keeps it alive while it has no parent.
    if (!_messageLabel) {
        _messageLabel = UILabel::labelWithText(_message, "Helvetica", kMessageSize);
        _messageLabel->setNumberOfLines(0);
        _messageLabel->setTextAlignment(kCCTextAlignmentCenter);
    }

    // Made once and kept for later showings. The position in _buttons is the button index, which
    // layout and highlight rely on.
    if (_buttons.empty()) {
        for (int i = 0; i < numberOfButtons(); ++i) {
            AlertButton* b = AlertButton::button(_buttonTitles[static_cast<std::size_t>(i)], i == _cancelButtonIndex);
            addSubview(b);
            _buttons.push_back(b);
        }
    }
}

void UIAlertView::layoutSubviews() {
    if (!_titleLabel) return;  // not shown yet
    const float W = kWidth, inner = W - 2 * kPadding;
    float y = kTop;
    _titleLabel->setText(_title);
    // An empty title takes no height, so the message then starts at kTop. A width of 270 less two
    // paddings of 16 leaves 238 for the text.
    const CGSize titleSize = _title.empty() ? CGSizeMake(0, 0) : _titleLabel->sizeThatFits(CGSizeMake(inner, 0));
    _titleLabel->setFrame(CGRectMake(kPadding, y, inner, titleSize.height));
    y += titleSize.height;
    // The message label is a subview only while there is a message.
    if (_hasMessage && !_messageLabel->parent()) addSubview(_messageLabel.get());
    // Removed without cleanup because the same label is attached again when a message returns.
    if (!_hasMessage && _messageLabel->parent()) _messageLabel->removeFromParentAndCleanup(false);
    _messageLabel->setText(_hasMessage ? _message : std::string());
    const CGSize view = OverlayRoot::sharedOverlay()->viewSize();
    const int n = numberOfButtons();
    if (_hasMessage && !_message.empty()) {
        // The gap separates title and message, so it is left out when there is no title.
        if (titleSize.height > 0) y += 6;
        const CGSize m = _messageLabel->sizeThatFits(CGSizeMake(inner, 0));
        // A message too long for the view is cut so that the box and its buttons still fit.
        const float buttons = (n == 2 ? 1 : std::max(n, 0)) * kButtonHeight;
        // Keeps kTop free above and below the box. In a view 320 high with a title 20 high and two
        // buttons, y is 46 and room is 320 - 40 - 44 - 20 - 46 = 170; a longer message is cut to
        // that, and the box comes to 46 + 170 + 20 + 44 = 280. The floor of 0 covers views too
        // small for any message.
        const float room = std::max(0.0f, view.height - 2 * kTop - buttons - kTop - y);
        const float h = std::min(m.height, room);
        _messageLabel->setFrame(CGRectMake(kPadding, y, inner, h));
        y += h;
    } else {
        _messageLabel->setFrame(CGRectMake(kPadding, y, inner, 0));
    }
    y += kTop;
    // Two buttons side by side; one, or three and more, one under the other with the cancel button last.
    _buttonFrames.assign(static_cast<std::size_t>(n), CGRectZero);
    if (n == 2) {
        _buttonFrames[0] = CGRectMake(0, y, W / 2, kButtonHeight);
        _buttonFrames[1] = CGRectMake(W / 2, y, W / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        // Holds the order on screen, while the frames stay stored by button index. With three
        // buttons and cancel at 0 the order is 1, 2, 0, so button 0 gets the lowest frame but is
        // still reported as 0.
        std::vector<int> order;
        for (int i = 0; i < n; ++i)
            if (i != _cancelButtonIndex) order.push_back(i);
        if (_cancelButtonIndex >= 0) order.push_back(_cancelButtonIndex);
        for (int i : order) {
            _buttonFrames[static_cast<std::size_t>(i)] = CGRectMake(0, y, W, kButtonHeight);
            y += kButtonHeight;
        }
    }
    // The height is known only now that y has passed the last button. Rounding puts the box on
    // whole points: a 280 high box in a 480 by 320 view lands at (105, 20).
    setFrame(CGRectMake(std::round((view.width - W) / 2), std::round((view.height - y) / 2), W, y));
    if (_background) _background->setFrame(bounds());
    for (int i = 0; i < n && i < static_cast<int>(_buttons.size()); ++i) {
        const CGRect f = _buttonFrames[static_cast<std::size_t>(i)];
        _buttons[static_cast<std::size_t>(i)]->setFrame(f);
        // A hairline above each button, and between two side by side.
        UIView* button = _buttons[static_cast<std::size_t>(i)];
        // Layout can run again on the same buttons, so the old lines go first or they would pile
        // up.
        button->removeChildByTag(kSeparatorTag);
        button->removeChildByTag(kSeparatorTag + 1);
        // The inset applies only where the button touches the box's side. Of two buttons, the left
        // one's line runs from 4.5 to 135 and the right one's from 0 to 130.5 in its own
        // coordinates; a full-width button has 4.5 at both ends.
        const float left = f.origin.x <= 0 ? kBoxRim : 0;
        const float right = f.origin.x + f.size.width >= W ? kBoxRim : 0;
        UIView* line = UIView::viewWithFrame(CGRectMake(left, 0, f.size.width - left - right, 1));
        line->setBackgroundColor(kSeparatorColour);
        line->setTag(kSeparatorTag);
        button->addSubview(line);
        // The right-hand button carries the upright line on its left edge, stopping short of the
        // box's bottom rim.
        if (n == 2 && i == 1) {
            UIView* v = UIView::viewWithFrame(CGRectMake(0, 0, 1, f.size.height - kBoxRim));
            v->setBackgroundColor(kSeparatorColour);
            v->setTag(kSeparatorTag + 1);
            button->addSubview(v);
        }
    }
}

CGRect UIAlertView::buttonFrame(int index) const {
    if (index < 0 || index >= static_cast<int>(_buttonFrames.size())) return CGRectZero;
    return _buttonFrames[static_cast<std::size_t>(index)];
}

// The point is in the alert's own coordinates. Gives -1 off the buttons and before the first
// layout, when there are no frames; the lowest index wins if several frames contain the point.
int UIAlertView::buttonAt(const CGPoint& p) const {
    for (int i = 0; i < static_cast<int>(_buttonFrames.size()); ++i)
        if (CGRectContainsPoint(_buttonFrames[static_cast<std::size_t>(i)], p)) return i;
    return -1;
}

// ---- Showing and closing ----------------------------------------------------------------------------------

namespace {
// Alerts shown while there was no view, until the view comes.
std::vector<WeakRef<UIAlertView>>& alertsShownWithoutView() {
    // Weak, so waiting here does not keep an alert alive.
    static std::vector<WeakRef<UIAlertView>> list;
    return list;
}
}  // namespace

void UIAlertView::finishAlertsShownWithoutView() {
    if (!OverlayRoot::canDraw()) return;
    std::vector<WeakRef<UIAlertView>> shown;
    // Taking the list over empties it first, so an alert that joins it during the loop does not
    // disturb the iteration.
    shown.swap(alertsShownWithoutView());
    for (WeakRef<UIAlertView>& weak : shown) {
        UIAlertView* a = weak.get();
        // Skips alerts that were freed, have closed or are closing since they were listed.
        if (!a || !a->_showing || a->_dismissing) continue;
        Ref<UIAlertView> keep(a);
        // The box is made again from its picture, which loads now.
        if (a->_background) a->_background->removeFromParentAndCleanup(true);
        a->_background = nullptr;
        a->buildViews();
        a->layoutSubviews();
        // A sink that heard of this showing in show() is not told twice.
        if (!a->_sinkTold)
            if (auto sink = alertSink()) {
                sink->alertShown(a);
                a->_sinkTold = true;
            }
    }
}

void UIAlertView::show() {
    if (_showing) return;
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return;
    Ref<UIAlertView> keep(this);
    _showing = true;
    _dismissing = false;
    // Must come before layoutSubviews, which does nothing until the title label exists.
    buildViews();
    const CGSize view = overlay->viewSize();
    _veil = UIView::viewWithFrame(CGRectMake(0, 0, view.width, view.height));
    _veil->setBackgroundColor(kVeilColour);
    // Added before the alert so that it lies beneath it.
    overlay->addSubview(_veil.get());
    overlay->addSubview(this);
    layoutSubviews();
    // The flag is per showing, so an alert shown again is reported again. The sink is told after
    // layout, when buttonFrame already has its answers.
    _sinkTold = false;
    if (auto sink = alertSink()) {
        sink->alertShown(this);
        _sinkTold = true;
    }
    if (!OverlayRoot::canDraw()) alertsShownWithoutView().emplace_back(this);
    // The veil fades in while the box settles from a little larger.
    overlay->cancelAll(this);
    setScale(1.15f);
    UIView* veil = _veil.get();
    veil->setBackgroundColor(ccColor4B{kVeilColour.r, kVeilColour.g, kVeilColour.b, 1});
    // Halfway along the curve the scale is 1.075 and the veil's alpha 52; at the end they are 1
    // and 102. The step holds a plain pointer to the veil, so this tween has to be cancelled
    // before _veil lets go of it.
    overlay->tween(this, kShowSeconds, OverlayCurve::EaseOut, [this, veil](float t) {
        setScale(1.15f - 0.15f * t);
        veil->setBackgroundColor(ccColor4B{kVeilColour.r, kVeilColour.g, kVeilColour.b,
                                           static_cast<uint8_t>(std::lround(1 + (kVeilColour.a - 1) * t))});
    });
}

void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
    if (!_showing) return;
    Ref<UIAlertView> keep(this);
    if (_dismissing) {
        // Closing already: a close without animation ends the closing now (cancelling the tween ends it).
        if (!animated)
            if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->cancelAll(this);
        return;
    }
    // Makes isModal false at once, so touches and keys no longer press buttons while the box fades
    // out.
    _dismissing = true;
    _pressed = -1;
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    // A text field placed directly in the alert gives up the keyboard before the alert goes, which
    // also stops the window's text input.
    if (overlay && overlay->focusedField() && overlay->focusedField()->parent() == this)
        overlay->setFocusedField(nullptr);
    // The delegate is looked up when this runs, not when closing starts, so one freed during the
    // animation is skipped. It is told after finishDismiss has cleared _showing, so it may show
    // the same alert again. The Ref keeps the alert alive once the overlay has let go of it.
    auto finish = [this, buttonIndex]() {
        Ref<UIAlertView> hold(this);
        finishDismiss();
        if (UIAlertViewDelegate* d = delegate()) d->alertViewDidDismissWithButtonIndex(this, buttonIndex);
    };
    // Without animation, or with no overlay to run a tween, the delegate hears of the dismissal
    // before this call returns.
    if (!animated || !overlay) {
        if (overlay) overlay->cancelAll(this);
        finish();
        return;
    }
    overlay->cancelAll(this);
    UIView* veil = _veil.get();
    // An alert closed while still fading in fades out from the alpha it had reached: from 52, the
    // halfway value is 26, with no jump up to 102 first.
    const uint8_t startAlpha = veil ? veil->backgroundColor().a : 0;
    overlay->tween(this, kDismissSeconds, OverlayCurve::EaseIn,
                   [this, veil, startAlpha](float t) {
                       setScale(1.0f - 0.1f * t);
                       if (veil)
                           veil->setBackgroundColor(ccColor4B{kVeilColour.r, kVeilColour.g, kVeilColour.b,
                                                              static_cast<uint8_t>(std::lround(startAlpha * (1 - t)))});
                   },
                   [finish](bool) { finish(); });
}

void UIAlertView::finishDismiss() {
    if (!_showing) return;
    _showing = false;
    _dismissing = false;
    // Undoes the shrinking to 0.9 so that the alert is back at full size for a later showing.
    setScale(1);
    if (_veil) {
        _veil->removeFromSuperview();
        _veil->removeFromParentAndCleanup(true);
        _veil.reset();
    }
    // This can release the last reference, so callers hold a Ref across the call and no member may
    // be touched after it.
    removeFromParentAndCleanup(true);
}

bool UIAlertView::pressButtonAtIndex(int buttonIndex) {
    if (!_showing || _dismissing || buttonIndex < 0 || buttonIndex >= numberOfButtons()) return false;
    Ref<UIAlertView> keep(this);
    // The delegate may close the alert itself from here; the dismiss call below then finds it
    // closed or closing and does not start a second closing.
    if (UIAlertViewDelegate* d = delegate()) d->alertViewClickedButtonAtIndex(this, buttonIndex);
    if (_clickHandler) {
        // Runs a copy, so the handler may replace itself through setClickHandler while it is
        // running.
        auto handler = _clickHandler;
        handler(this, buttonIndex);
    }
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

// ---- Input ------------------------------------------------------------------------------------------------

void UIAlertView::highlight(int index) {
    _pressed = index;
    for (int i = 0; i < static_cast<int>(_buttons.size()); ++i)
        static_cast<AlertButton*>(_buttons[static_cast<std::size_t>(i)])->setPressed(i == index);
}

bool UIAlertView::touchBegan(const CGPoint& p) {
    if (!isModal()) return false;
    _touchedSubview = nullptr;
    // A subview that takes touches itself (a text field) comes first.
    const std::vector<UIView*> views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UIView* v = *it;
        if (!v->visible() || !CGRectContainsPoint(v->frame(), p)) continue;
        if (v->touchBegan(CGPointMake(p.x - v->frame().origin.x, p.y - v->frame().origin.y))) {
            _touchedSubview = v;
            return true;
        }
    }
    // Reached when no subview claimed the touch. On a miss b is -1, which clears the highlight and
    // answers false.
    const int b = buttonAt(p);
    highlight(b);
    return b >= 0;
}

void UIAlertView::touchMoved(const CGPoint& p) {
    if (UIView* v = _touchedSubview.get()) {
        v->touchMoved(CGPointMake(p.x - v->frame().origin.x, p.y - v->frame().origin.y));
        return;
    }
    if (!isModal()) return;
    // Sliding off a button lets it go; sliding back on takes it again (as the first button pressed).
    highlight(buttonAt(p));
}

void UIAlertView::touchEnded(const CGPoint& p) {
    if (UIView* v = _touchedSubview.get()) {
        // Cleared before the call so that the touch is over whatever the subview does; the Ref
        // keeps the view alive if it is removed meanwhile.
        _touchedSubview = nullptr;
        Ref<UIView> keep(v);
        v->touchEnded(CGPointMake(p.x - v->frame().origin.x, p.y - v->frame().origin.y));
        return;
    }
    // What counts is the button under the finger when it lifts: sliding from one button to another
    // presses the second, and lifting elsewhere presses none.
    const int b = buttonAt(p);
    highlight(-1);
    if (b >= 0 && isModal()) pressButtonAtIndex(b);
}

void UIAlertView::touchCancelled() {
    if (UIView* v = _touchedSubview.get()) {
        _touchedSubview = nullptr;
        v->touchCancelled();
    }
    highlight(-1);
}

bool UIAlertView::keyDown(platform::WindowEvent::Key key) {
    if (!isModal()) return false;
    using K = platform::WindowEvent::Key;
    // An alert with no buttons has default index -1, which pressButtonAtIndex refuses, so the key
    // is reported as unused. Escape is likewise unused without a cancel button.
    if (key == K::Return) return pressButtonAtIndex(defaultButtonIndex());
    if (key == K::Escape) return _cancelButtonIndex >= 0 && pressButtonAtIndex(_cancelButtonIndex);
    return false;
}

// ---- The sink ---------------------------------------------------------------------------------------------

void RecordingAlertSink::alertShown(UIAlertView* alert) {
    // The texts are copied as they are at showing time, so the record stays readable after the
    // alert is changed or freed.
    shown.push_back(AlertRecord{alert->title(), alert->message(), alert->buttonTitles(), alert->tag(),
                                WeakRef<UIAlertView>(alert)});
}

bool RecordingAlertSink::press(std::size_t index, int buttonIndex) {
    if (index >= shown.size()) return false;
    // Null once the alert is freed; one that has closed but still exists is refused by
    // pressButtonAtIndex.
    UIAlertView* a = shown[index].alert.get();
    return a && a->pressButtonAtIndex(buttonIndex);
}

void setAlertSink(std::shared_ptr<AlertSink> sink) {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    sinkSlot() = std::move(sink);
}

// Hands out a shared copy, so a sink replaced during a call lives until that caller is done with
// it.
std::shared_ptr<AlertSink> alertSink() {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    return sinkSlot();
}

namespace {
class OverlayAlertPresenter : public platform::AlertPresenter {
public:
    void present(platform::AlertRequest request) override {
        UIAlertView* a = UIAlertView::alertWithTitle(request.title, request.message, nullptr,
                                                     request.cancelButtonTitle, request.otherButtonTitles);
        if (!a) return;
        if (request.onClick) {
            // Copied into the handler because the alert outlives the request. With no callback the
            // buttons simply close the alert.
            auto onClick = request.onClick;
            a->setClickHandler([onClick](UIAlertView*, int index) { onClick(index); });
        }
        a->show();
    }
};
}  // namespace

void installOverlayAlertPresenter() { platform::setAlertPresenter(std::make_shared<OverlayAlertPresenter>()); }
