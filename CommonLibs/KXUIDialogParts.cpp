/*
 * Builds the button, stretchable picture and switch that dialogs are put together from, measures
 * text for their layout and routes touches to them. Each factory passes obelCreate a lambda that
 * runs the matching init, which adds the child views; later frame changes reach the children
 * through frameChanged. A touch starts at KXUIRouteTouchBegan, which finds the view that claims
 * it; touchMoved and touchEnded expect points in that view's own bounds, which KXUIConvertPoint
 * supplies. The button and the switch run their callbacks from touchEnded only.
 */
#include "KXUIDialogParts.h"

#include <algorithm>
#include <cmath>

#include "overlay/OverlayRoot.h"
#include "platform/TextRenderer.h"

CGSize KXUIMeasureText(const std::string& text, const std::string& fontName, float fontSize, float maxWidth) {
    if (text.empty()) return CGSizeMake(0, 0);
    auto font = platform::Font::named(fontName, fontSize);
    if (!font) return CGSizeMake(0, 0);
    const platform::TextSize s = platform::measureText(text, *font, std::max(0.0f, maxWidth), 0,
                                                       platform::LineBreakMode::WordWrap);
    return CGSizeMake(s.width, s.height);
}

// ---- KXUIImageView ----------------------------------------------------------------------------------------

KXUIImageView* KXUIImageView::imageViewWithFile(const std::string& file, float leftCap, float topCap) {
    return obelCreate<KXUIImageView>([&](KXUIImageView* v) { return v->initWithFile(file, leftCap, topCap); });
}

// A picture that cannot be made is no failure: the view stays valid but empty, and the null checks
// in setTint and frameChanged cover that case.
bool KXUIImageView::initWithFile(const std::string& file, float leftCap, float topCap) {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    _file = file;
    _picture = UINineSliceView::viewWithFile(file, leftCap, topCap);
    if (_picture) addSubview(_picture);
    return true;
}

void KXUIImageView::setTint(const ccColor3B& tint) {
    if (_picture) _picture->setColor(tint);
}

void KXUIImageView::frameChanged() {
    if (_picture) _picture->setFrame(bounds());
}

// ---- KXUIButton -------------------------------------------------------------------------------------------

namespace {
constexpr ccColor3B kKXUIButtonTitle{255, 255, 255};
constexpr ccColor4B kKXUIButtonTitleShadow{64, 64, 64, 255};  // dark grey, one point up
constexpr ccColor3B kKXUIButtonPressedTint{190, 190, 190};
constexpr float kKXUIButtonFontSize = 18;
}  // namespace

KXUIButton* KXUIButton::buttonWithImage(const std::string& file, float leftCap, float topCap) {
    return obelCreate<KXUIButton>([&](KXUIButton* b) { return b->initWithImage(file, leftCap, topCap); });
}

bool KXUIButton::initWithImage(const std::string& file, float leftCap, float topCap) {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    _background = KXUIImageView::imageViewWithFile(file, leftCap, topCap);
    addSubview(_background);
    _title = UILabel::labelWithText("", kKXUIBoldFont, kKXUIButtonFontSize);
    _title->setTextAlignment(kCCTextAlignmentCenter);
    _title->setTextColor(kKXUIButtonTitle);
    _title->setShadowColor(kKXUIButtonTitleShadow);
    _title->setShadowOffset(CGSizeMake(0, -1));
    addSubview(_title);
    return true;
}

const std::string& KXUIButton::title() const { return _title->text(); }

void KXUIButton::setTitle(const std::string& title) { _title->setText(title); }

void KXUIButton::frameChanged() {
    if (!_title) return;  // not built yet
    const CGRect b = bounds();
    _background->setFrame(b);
    _title->setFrame(b);
}

// Recolours the nine-slice picture inside the background; white restores its own colours.
// KXUIImageView::setTint writes the same colour, so whichever runs last shows.
void KXUIButton::setHighlighted(bool on) {
    _highlighted = on;
    for (UIView* v : _background->subviews())
        if (auto* pic = dynamic_cast<UINineSliceView*>(v)) pic->setColor(on ? kKXUIButtonPressedTint : ccColor3B{255, 255, 255});
}

bool KXUIButton::touchBegan(const CGPoint& point) {
    if (isHidden() || !CGRectContainsPoint(bounds(), point)) return false;
    setHighlighted(true);
    return true;
}

// Dragging off the button drops the highlight and dragging back restores it, by the same bounds
// test that touchEnded uses to decide on the action.
void KXUIButton::touchMoved(const CGPoint& point) { setHighlighted(CGRectContainsPoint(bounds(), point)); }

void KXUIButton::touchEnded(const CGPoint& point) {
    setHighlighted(false);
    if (!CGRectContainsPoint(bounds(), point) || !_action) return;
    // The handler may release this button or set another action, so a reference and a copy of the
    // function keep both alive until the call returns.
    Ref<KXUIButton> keep(this);
    auto action = _action;
    action(this);
}

void KXUIButton::touchCancelled() { setHighlighted(false); }

// ---- KXUISwitch -------------------------------------------------------------------------------------------

KXUISwitch* KXUISwitch::switchView() {
    return obelCreate<KXUISwitch>([](KXUISwitch* s) { return s->initWithFrame(CGRectMake(0, 0, kWidth, kHeight)); });
}

bool KXUISwitch::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _knob = UIView::viewWithFrame(CGRectZero);
    _knob->setBackgroundColor(ccColor4B{250, 250, 250, 255});
    addSubview(_knob);
    restyle();
    return true;
}

void KXUISwitch::setOn(bool on) {
    _on = on;
    restyle();
}

void KXUISwitch::frameChanged() {
    if (_knob) restyle();
}

void KXUISwitch::restyle() {
    setBackgroundColor(_on ? ccColor4B{40, 130, 230, 255} : ccColor4B{200, 200, 205, 255});
    const float h = _frame.size.height, w = _frame.size.width;
    // Leaves 2 points around a square knob: at 79 × 27 it is 23 wide and sits at x = 2 when off
    // and at 79 - 23 - 2 = 54 when on.
    const float knob = std::max(0.0f, h - 4);
    _knob->setFrame(CGRectMake(_on ? w - knob - 2 : 2, 2, knob, knob));
}

bool KXUISwitch::touchBegan(const CGPoint& point) { return !isHidden() && CGRectContainsPoint(bounds(), point); }

void KXUISwitch::touchEnded(const CGPoint& point) {
    if (!CGRectContainsPoint(bounds(), point)) return;
    // The state flips before the callback, so the handler reads the new value from isOn.
    setOn(!_on);
    if (_changed) {
        Ref<KXUISwitch> keep(this);
        auto changed = _changed;
        changed(this);
    }
}

// ---- Touch routing ----------------------------------------------------------------------------------------

UIView* KXUIRouteTouchBegan(UIView* root, const CGPoint& point) {
    // A copy of the list, so a touchBegan that adds or removes subviews does not invalidate the
    // iterators.
    const std::vector<UIView*> views = root->subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UIView* v = *it;
        if (v->isHidden()) continue;
        const CGPoint local = CGPointMake(point.x - v->frame().origin.x, point.y - v->frame().origin.y);
        // Children are asked before their parent and without testing the parent's bounds, so a
        // child that sticks out can still claim the touch. The root itself is never asked.
        if (UIView* deeper = KXUIRouteTouchBegan(v, local)) return deeper;
        if (CGRectContainsPoint(v->bounds(), local) && v->touchBegan(local)) return v;
    }
    return nullptr;
}

CGPoint KXUIConvertPoint(UIView* root, UIView* view, const CGPoint& point) {
    CGPoint p = point;
    std::vector<UIView*> chain;
    // Collects the views from view up to, but not including, root, then takes off their origins:
    // with origins (10, 20) and (5, 5), the point (50, 50) becomes (35, 25).
    for (UIView* v = view; v && v != root; v = v->superview()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p.x -= (*it)->frame().origin.x;
        p.y -= (*it)->frame().origin.y;
    }
    return p;
}
