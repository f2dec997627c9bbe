/*
 * Implements a slider, a formatter for its value and a family of table cells that lay out their
 * own content. KXUITableCell's initWithFrame makes the content view and then calls initSubViews,
 * where a cell adds its parts, so the content view must come first; layoutSubviews later places
 * the parts from contentBounds. In the slider cell a touch changes the slider's value, and the
 * slider's callback can format that value into the label.
 */
#include "KXUITableCells.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

// ---- KXUISlider --------------------------------------------------------------------------------------------

KXUISlider* KXUISlider::slider() {
    return obelCreate<KXUISlider>([](KXUISlider* s) {
        if (!s->initWithFrame(CGRectMake(0, 0, 100, kHeight))) return false;
        s->_track = UIView::viewWithFrame(CGRectZero);
        s->_track->setBackgroundColor(ccColor4B{40, 130, 230, 255});
        s->addSubview(s->_track);
        s->_thumb = UIView::viewWithFrame(CGRectZero);
        s->_thumb->setBackgroundColor(ccColor4B{250, 250, 250, 255});
        s->addSubview(s->_thumb);
        s->restyle();
        return true;
    });
}

// Clamps and redraws without calling the change action; only touchMoved reports a change.
void KXUISlider::setValue(float v) {
    _value = std::clamp(v, _min, _max);
    restyle();
}

void KXUISlider::setRange(float minimum, float maximum) {
    _min = minimum;
    // std::clamp needs a minimum not above the maximum, so an inverted range collapses to its
    // minimum before the value is clamped again.
    _max = std::max(minimum, maximum);
    setValue(_value);
}

void KXUISlider::restyle() {
    if (!_track) return;
    const float w = _frame.size.width, h = _frame.size.height;
    const float f = _max > _min ? (_value - _min) / (_max - _min) : 0;
    _track->setFrame(CGRectMake(0, h / 2 - 2, w, 4));
    // The thumb is a square as high as the slider and travels w - h: at 100 × 20 with the range 0
    // to 10, value 5 puts it at 0.5 * 80 = 40.
    _thumb->setFrame(CGRectMake(f * std::max(0.0f, w - h), 0, h, h));
}

bool KXUISlider::touchBegan(const CGPoint& point) {
    if (!CGRectContainsPoint(bounds(), point)) return false;
    // Treats the first touch as a move, so a tap brings the thumb to the finger and reports at
    // once.
    touchMoved(point);
    return true;
}

void KXUISlider::touchMoved(const CGPoint& point) {
    // Inverts restyle, with the thumb's centre under the finger: at 100 × 20, x = 50 gives (50 -
    // 10) / 80 = 0.5. The lower limit of 1 avoids a division by zero when the slider is no wider
    // than high.
    const float w = std::max(1.0f, _frame.size.width - _frame.size.height);
    setValue(_min + (_max - _min) * std::clamp((point.x - _frame.size.height / 2) / w, 0.0f, 1.0f));
    if (_changed) {
        // The action may release the slider or set another action, so both are held during the
        // call.
        Ref<KXUISlider> keep(this);
        auto changed = _changed;
        changed(this);
    }
}

// ---- The value format --------------------------------------------------------------------------------------

std::string KXUIFormatSliderValue(const std::string& format, double value) {
    // The format is split into the text before and after its single conversion, and only the
    // rebuilt conversion reaches snprintf, so it cannot ask for more than the one double passed.
    // With "%.1f km" and 2.5, conversion is "%.1f", after is " km" and the result is "2.5 km". A
    // format outside the accepted form comes back unchanged.
    std::string before, after, conversion;
    bool found = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        std::string& out = found ? after : before;
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (found) return format;  // a second conversion
        // %[flags][width][.precision][l]conversion, each piece checked and rebuilt.
        std::size_t j = i + 1;
        std::string flags, width, precision;
        while (j < format.size() && std::string("-+ #0").find(format[j]) != std::string::npos && flags.size() < 5)
            flags += format[j++];
        // Digits beyond the limit stay unread and then fail the letter test below, so a width of
        // 1000 returns the format as it is.
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && width.size() < 3)
            width += format[j++];
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && precision.size() < 2)
                precision += format[j++];
            precision = "." + (precision.empty() ? std::string("0") : precision);
        }
        if (j < format.size() && format[j] == 'l') ++j;  // "%lf" is the same conversion
        if (j >= format.size() || std::string("fFeEgGaA").find(format[j]) == std::string::npos) return format;
        conversion = "%" + flags + width + precision + format[j];
        found = true;
        i = j;
    }
    if (!found) return format;
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, conversion.c_str(), value);
    if (n < 0) return format;
    // snprintf returns the full length even when it cuts the text: a width of 600 gives n = 600,
    // but only 511 characters are in the buffer.
    return before + std::string(buf, std::size_t(std::min<int>(n, int(sizeof buf) - 1))) + after;
}

// ---- KXUITableCell -----------------------------------------------------------------------------------------

bool KXUITableCell::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _contentView = UIView::viewWithFrame(bounds());
    addSubview(_contentView);
    initSubViews();
    return true;
}

void KXUITableCell::frameChanged() {
    if (_contentView) _contentView->setFrame(bounds());
}

CGRect KXUITableCell::contentBounds() const { return _contentView ? _contentView->bounds() : CGRectZero; }

// ---- Members -----------------------------------------------------------------------------------------------

namespace {
UILabel* clearCellLabel() { return UILabel::labelWithText("", kKXUIPlainFont, 17); }
CGSize cellTextSize(const UILabel* l) { return KXUIMeasureText(l->text(), l->fontName(), l->fontSize()); }
}  // namespace

void KXUISliderCell::initSubViews() {
    _slider = KXUISlider::slider();
    contentView()->addSubview(_slider);
    _label = clearCellLabel();
    contentView()->addSubview(_label);
    _slider->setValueChangedAction([this](KXUISlider* s) { didSliderValueChange(s); });
}

void KXUISliderCell::layoutSubviews() {
    const CGRect C = contentBounds();
    float a = 0;
    if (!_label->text().empty()) {
        const float tw = cellTextSize(_label).width;
        _label->setFrame(CGRectMake(C.origin.x + 10, C.origin.y + (C.size.height - 20) / 2, tw, 20));
        a = C.origin.x + 10 + tw;
    }
    const float s = KXUISlider::kHeight;
    // a is where the text ends, or 0 without text. In a cell 320 wide, text of 60 gives a = 70, so
    // the slider starts at 80 and is 320 - 70 - 20 = 230 wide, leaving 10 points at the right.
    _slider->setFrame(CGRectMake(a + 10, C.origin.y + (C.size.height - s) / 2, C.size.width - a - 20, s));
}

void KXUISliderCell::didSliderValueChange(KXUISlider* slider) {
    if (_isUpdateWhenSliderValueChange) _label->setText(KXUIFormatSliderValue(_labelFormattedText, slider->value()));
}

void KXUISliderCell::updateLabelWhenSliderValueChange(bool follow, const std::string& format, bool updateNow) {
    _isUpdateWhenSliderValueChange = follow;
    _labelFormattedText = format;
    // Independent of follow: with follow false and updateNow true, the label is written once and
    // then no longer tracks the slider.
    if (updateNow) _label->setText(KXUIFormatSliderValue(_labelFormattedText, _slider->value()));
}

void KXUIImageViewCell::initSubViews() {
    _imageView = KXUIPictureView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_imageView);
}

void KXUIImageViewCell::layoutSubviews() {
    if (!_imageView->image()) return;
    const CGRect C = contentBounds();
    const CGSize s = _imageView->imageSize();
    // The picture keeps its own size, so one larger than the cell sticks out evenly: 400 in 320
    // starts at -40.
    _imageView->setFrame(CGRectMake(C.origin.x + (C.size.width - s.width) / 2, C.origin.y + (C.size.height - s.height) / 2,
                                    s.width, s.height));
}

void KXUIGridViewCell::setGridView(KXUIGridView* grid) {
    // Setting the same grid again must not take it off and add it back. A different one replaces
    // the old, which is removed before its pointer is overwritten; null just clears the cell.
    if (_gridView.get() == grid) return;
    if (_gridView) _gridView->removeFromSuperview();
    _gridView = grid;
    if (grid) contentView()->addSubview(grid);
}

void KXUIGridViewCell::layoutSubviews() {
    if (_gridView) _gridView->setFrame(contentBounds());
}

void KXUILabelCell::initSubViews() {
    _label = clearCellLabel();
    contentView()->addSubview(_label);
}

void KXUILabelCell::layoutSubviews() {
    const CGRect C = contentBounds();
    _label->setFrame(CGRectMake(std::trunc(C.origin.x + 10), std::trunc(C.origin.y + 10), std::trunc(C.size.width - 20),
                                std::trunc(C.size.height - 20)));
}

void KXUIPageCell::initSubViews() {
    _pagingView = KXUIPagingView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_pagingView);
}

void KXUIPageCell::layoutSubviews() {
    const CGRect C = contentBounds();
    _pagingView->setFrame(CGRectMake(std::trunc(C.origin.x), std::trunc(C.origin.y + 10), std::trunc(C.size.width),
                                     std::trunc(C.size.height - 10)));
    // Called directly, so the paging view arranges its content for the new frame in the same pass.
    _pagingView->layoutSubviews();
}

void KXUIBadgeViewCell::initSubViews() {
    _labelText = UILabel::labelWithText("", kKXUIBoldFont, 16);
    _labelText->setTextColor(ccColor3B{0, 0, 0});
    contentView()->addSubview(_labelText);
    _badgeView = KXUIBadgeView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_badgeView);
}

void KXUIBadgeViewCell::layoutSubviews() {
    const CGRect C = contentBounds();
    if (!_labelText->text().empty()) {
        const CGSize t = cellTextSize(_labelText);
        _labelText->setFrame(CGRectMake(C.origin.x + 10, C.origin.y + (C.size.height - t.height) / 2, t.width, t.height));
    }
    // The badge takes the last 100 points at full height, whatever the text needs: x = 220 in a
    // cell 320 wide.
    _badgeView->setFrame(CGRectMake(C.origin.x + C.size.width - 100, C.origin.y, 100, C.size.height));
}

void KXUIIconLabelCell::initSubViews() {
    _icon = KXUIPictureView::viewWithFrame(CGRectZero);
    contentView()->addSubview(_icon);
    _textLabel = clearCellLabel();
    contentView()->addSubview(_textLabel);
}

void KXUIIconLabelCell::layoutSubviews() {
    const CGRect C = contentBounds();
    float a = 0;
    if (_icon->image()) {
        const CGSize s = _icon->imageSize();
        _icon->setFrame(CGRectMake(C.origin.x + 10, C.origin.y + (C.size.height - s.height) / 2, s.width, s.height));
        a = C.origin.x + 10 + s.width;
    }
    // Empty text measures 0 and gives the label no height. After an icon 24 wide, a is 34, so in a
    // cell 320 wide the label runs from 44 to 310.
    const float th = cellTextSize(_textLabel).height;
    _textLabel->setFrame(CGRectMake(a + 10, C.origin.y + (C.size.height - th) / 2, C.size.width - a - 20, th));
}

void KXUIToggleCell::initSubViews() {
    _textLabel = clearCellLabel();
    contentView()->addSubview(_textLabel);
    _toggle = KXUISwitch::switchView();
    contentView()->addSubview(_toggle);
}

void KXUIToggleCell::layoutSubviews() {
    const CGRect C = contentBounds();
    _textLabel->setFrame(CGRectMake(C.origin.x + 10, C.origin.y + (C.size.height - 20) / 2, C.size.width - 20, 20));
    const CGSize s = _toggle->intrinsicSize();
    // The switch keeps its own 79 × 27 and ends 10 points from the right: in a cell of 320 × 44 it
    // sits at x = 231, y = 8.5.
    _toggle->setFrame(CGRectMake(C.origin.x + C.size.width - s.width - 10, C.origin.y + (C.size.height - s.height) / 2,
                                 s.width, s.height));
}
