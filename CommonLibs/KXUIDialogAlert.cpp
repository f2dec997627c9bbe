/*
 * Builds and lays out the alert box, and supplies parts that other dialog boxes reuse, such as the
 * title label, the buttons and the centred frame. init creates the subviews with placeholder
 * texts; layoutSubviews then measures the current texts, places everything and decides whether the
 * text view scrolls and takes touches. A drag in that view changes one stored offset, which
 * placeText clamps and turns into the label's position, while visit clips whatever hangs outside
 * the view.
 */
#include "KXUIDialogAlert.h"

#include <algorithm>
#include <cmath>

#include "render/ccScissor.h"

namespace {
constexpr float kAlertTitleFontSize = 18;
constexpr float kAlertContentFontSize = 16;
constexpr float kAlertContentBoxWidth = 258;   // the content's measure for the box height
constexpr float kAlertContentViewWidth = 234;  // the content's measure for its own frame
constexpr float kAlertContentMaxHeight = 100;
}  // namespace

// ---- Shared parts ---------------------------------------------------------------------------------------------

void KXUISetDialogTextShadow(UILabel* label) {
    // Rounds a 0 to 1 channel to a byte: 0.15 gives 38.25, so 38, and 0.75 gives 191. The clamp
    // keeps an out-of-range channel from wrapping in uint8_t.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const ccColor4F c = kKXUIDialogTextShadow;
    label->setShadowColor(ccColor4B{byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
    label->setShadowOffset(kKXUIDialogTextShadowOffset);
}

UILabel* KXUIMakeDialogTitleLabel() {
    UILabel* l = UILabel::labelWithText("Title", kKXUIBoldFont, kAlertTitleFontSize);
    l->setTextAlignment(kCCTextAlignmentCenter);
    l->setTextColor(ccColor3B{255, 255, 255});
    l->setNumberOfLines(1);
    KXUISetDialogTextShadow(l);
    return l;
}

KXUIButton* KXUIMakeDialogButton(bool isDefault, std::function<void(KXUIButton*)> tap) {
    KXUIButton* b = KXUIButton::buttonWithImage(isDefault ? kKXUIButtonDefaultImage : kKXUIButtonOtherImage, 6, 21);
    b->setTitle(isDefault ? "default" : "other");
    b->setAction(std::move(tap));
    return b;
}

KXUIImageView* KXUIMakeDialogBox() {
    KXUIImageView* v = KXUIImageView::imageViewWithFile(kKXUIViewBorderImage, 142, 31);
    v->setTint(kKXUIDialogBoxTint);
    return v;
}

CGRect KXUIDialogBoxFrame(const CGRect& b, float h) {
    // In 320 × 480 bounds at the origin, a box 152 high lands at x = (320 - 284) / 2 = 18 and y =
    // (480 - 152) / 2 = 164.
    return CGRectMake(b.origin.x + (b.size.width - kKXUIBoxWidth) / 2, b.origin.y + (b.size.height - h) / 2,
                      kKXUIBoxWidth, h);
}

// ---- KXUITextView -------------------------------------------------------------------------------------------

KXUITextView* KXUITextView::textViewWithFrame(const CGRect& frame) {
    return obelCreate<KXUITextView>([&](KXUITextView* v) { return v->initWithFrame(frame); });
}

bool KXUITextView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _label = UILabel::labelWithText("", kKXUIPlainFont, kAlertContentFontSize);
    _label->setNumberOfLines(0);
    addSubview(_label);
    _contextMenuEnabled = true;
    // Gives the new label its first frame; a frameChanged before this point finds _label null and
    // placeText returns early.
    frameChanged();
    return true;
}

const std::string& KXUITextView::text() const { return _label->text(); }
void KXUITextView::setText(const std::string& text) {
    _label->setText(text);
    placeText();
}
const std::string& KXUITextView::fontName() const { return _label->fontName(); }
float KXUITextView::fontSize() const { return _label->fontSize(); }
void KXUITextView::setFont(const std::string& name, float size) {
    _label->setFont(name, size);
    placeText();
}
void KXUITextView::setTextColor(const ccColor3B& color) { _label->setTextColor(color); }

void KXUITextView::setScrollEnabled(bool on) {
    if (on == _scrollEnabled) return;
    _scrollEnabled = on;
    // placeText leaves _offset alone while scrolling is off, so it is cleared here; text then
    // starts from the top when scrolling is turned on again.
    if (!on) _offset = 0;
    placeText();
}

void KXUITextView::frameChanged() { placeText(); }

void KXUITextView::placeText() {
    if (!_label) return;
    const float w = _frame.size.width, h = _frame.size.height;
    if (!_scrollEnabled) {
        _label->setFrame(CGRectMake(0, 0, w, h));
        return;
    }
    // Taking at least h keeps full - h from going below zero, which std::clamp does not allow as
    // an upper bound. For a view 110 high and text 300 high the offset runs from 0 to 190; at 190
    // the label sits at y = -190 and its end meets the view's bottom.
    const float full = std::max(h, KXUIMeasureText(text(), fontName(), fontSize(), w).height);
    _offset = std::clamp(_offset, 0.0f, full - h);
    _label->setFrame(CGRectMake(0, -_offset, w, full));
}

void KXUITextView::visit() {
    if (!visible()) return;
    // The view's bounds in window points (the box of its four corners, so a dialog scaled by its shake or
    // turned by the orientation clips where it is drawn).
    const CGSize s = contentSize();
    const CGPoint corners[4] = {convertToWorldSpace(CGPointMake(0, 0)), convertToWorldSpace(CGPointMake(s.width, 0)),
                                convertToWorldSpace(CGPointMake(0, s.height)),
                                convertToWorldSpace(CGPointMake(s.width, s.height))};
    float left = corners[0].x, right = left, bottom = corners[0].y, top = bottom;
    for (const CGPoint& c : corners) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        bottom = std::min(bottom, c.y), top = std::max(top, c.y);
    }
    // The clip lasts until this scope ends, so it covers what UIView::visit draws. It is an
    // upright rectangle, so at a slanted angle it is larger than the view itself.
    ccScissorScope clip(CGRectMake(left, bottom, right - left, top - bottom));
    UIView::visit();
}

bool KXUITextView::canPerformAction(const std::string& action, NSObject* sender) {
    (void)action, (void)sender;
    if (_contextMenuEnabled) return true;
    // With the menu disabled, asking about an action also closes it. The overlay's focused field
    // loses focus only when it is a direct child of this view, so a field elsewhere is left alone.
    _menuVisible = false;
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay())
        if (overlay->focusedField() && overlay->focusedField()->superview() == this) overlay->setFocusedField(nullptr);
    return false;
}

bool KXUITextView::touchBegan(const CGPoint& point) {
    if (!_interaction || isHidden() || !CGRectContainsPoint(bounds(), point)) return false;
    _lastY = point.y;
    return true;
}

void KXUITextView::touchMoved(const CGPoint& point) {
    if (!_scrollEnabled) return;
    // A finger moving up from y = 80 to 60 adds 20, which lifts the text by 20. As the offset is
    // clamped on each move, dragging past an end stores no excess, and the text follows at once
    // when the finger turns back.
    _offset += _lastY - point.y;  // kept between the ends by placeText
    _lastY = point.y;
    placeText();
}

// ---- KXUIDialogAlert ----------------------------------------------------------------------------------------

bool KXUIDialogAlert::init() {
    if (!KXUIDialog::init()) return false;
    _baseView = UIView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_baseView);
    _backgroundImageView = KXUIMakeDialogBox();
    _baseView->addSubview(_backgroundImageView);
    _titleLabel = KXUIMakeDialogTitleLabel();
    _baseView->addSubview(_titleLabel);
    _contentTextView = KXUITextView::textViewWithFrame(CGRectZero);
    _contentTextView->setTextColor(ccColor3B{255, 255, 255});
    _contentTextView->setText("content\ncontent\ncontent\ncontent\ncontent\ncontent\ncontent\n");
    _contentTextView->setContextMenuEnabled(false);
    _baseView->addSubview(_contentTextView);
    // The buttons are null until makeButtons has run, so it must come before they are added.
    makeButtons();
    _baseView->addSubview(defaultButton());
    _baseView->addSubview(otherButton());
    return true;
}

void KXUIDialogAlert::layoutSubviews() {
    if (!_baseView) return;
    const std::string& title = _titleLabel->text();
    const std::string& content = _contentTextView->text();
    const std::string& contentFont = _contentTextView->fontName();
    const float contentSize = _contentTextView->fontSize();
    const float t = title.empty() ? 0 : KXUIMeasureText(title, _titleLabel->fontName(), _titleLabel->fontSize()).height;
    float h = 15 + t;
    // A title 22 high with content 40 high gives 15 + 22 + 40 + 15 + 60 = 152; content 300 high
    // counts as 100 and gives 212. The last 60 points are the button strip.
    if (!content.empty())
        h += std::min(KXUIMeasureText(content, contentFont, contentSize, kAlertContentBoxWidth).height,
                      kAlertContentMaxHeight) + 15;
    h += 60;
    _baseView->setFrame(KXUIDialogBoxFrame(bounds(), h));
    _backgroundImageView->setFrame(_baseView->bounds());
    _titleLabel->setFrame(title.empty() ? CGRectZero : CGRectMake(12, 15, kKXUIBoxWidth - 24, t));
    // Read after the title is placed: content starts at the title's bottom edge, or at y = 0 when
    // the title is empty.
    const CGRect tf = _titleLabel->frame();
    if (content.empty()) {
        _contentTextView->setFrame(CGRectZero);
        _contentTextView->setScrollEnabled(false);
        _contentTextView->setUserInteractionEnabled(false);
    } else {
        const float full = KXUIMeasureText(content, contentFont, contentSize, kAlertContentViewWidth).height;
        _contentTextView->setFrame(CGRectMake(12, tf.origin.y + tf.size.height, kKXUIBoxWidth - 24,
                                              std::min(full, kAlertContentMaxHeight) + 10));
        // The 10 points of padding count here, so scrolling and touches turn on once the text
        // measures more than 90, while the view stops growing at 110.
        const bool scrolls = full + 10 > kAlertContentMaxHeight;
        _contentTextView->setScrollEnabled(scrolls);
        _contentTextView->setUserInteractionEnabled(scrolls);
    }
    // Side margins of 12 put the buttons at x = 12 and 284 - 12 - 127 = 145, which leaves 6 points
    // between them.
    defaultButton()->setFrame(CGRectMake(12, h - 60, 127, 43));
    otherButton()->setFrame(CGRectMake(kKXUIBoxWidth - 12 - 127, h - 60, 127, 43));
}
