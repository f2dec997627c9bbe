// Ready-made table rows on the overlay's views: a slider with a live value label, one centred image, one
// label, a grid of views, a paging view, a label with a badge, an icon with a label, a label with a
// switch. Every cell but the grid cell builds its views in initSubViews; all place them in layoutSubviews
// inside the cell's content view (the cell's bounds).
//
//   KXUISliderCell* c = KXUITableCell::cell<KXUISliderCell>(CGRectMake(0, 0, 320, 44));
//   c->updateLabelWhenSliderValueChange(true, "%.1f s", true);   // the label follows the slider
#pragma once

#include <string>

#include "KXUIDialogParts.h"
#include "KXUIViews.h"

// A horizontal slider of the classic height (23 points): a value in [minimum, maximum].
class KXUISlider : public UIView {
public:
    static constexpr float kHeight = 23;
    static KXUISlider* slider();
    float value() const { return _value; }
    // Clamped to the range; a programmatic change reports nothing.
    void setValue(float v);
    float minimumValue() const { return _min; }
    float maximumValue() const { return _max; }
    void setRange(float minimum, float maximum);
    void setValueChangedAction(std::function<void(KXUISlider*)> action) { _changed = std::move(action); }
    // A drag to the point: the value follows and the change is reported.
    bool touchBegan(const CGPoint& point) override;
    void touchMoved(const CGPoint& point) override;

protected:
    void frameChanged() override { restyle(); }

private:
    void restyle();
    float _value = 0, _min = 0, _max = 1;
    std::function<void(KXUISlider*)> _changed;
    UIView* _track = nullptr;  // subviews
    UIView* _thumb = nullptr;
};

// The value formatted through a caller's format holding exactly one floating-point conversion ("%f",
// "%.2e", "%8.3g", "%la" …, "%%" allowed as text); any other format is shown as it stands. The caller's
// text is never handed to printf: the one conversion is rebuilt from its checked parts.
std::string KXUIFormatSliderValue(const std::string& format, double value);

class KXUITableCell : public UIView {
public:
    template <class T>
    static T* cell(const CGRect& frame) {
        return obelCreate<T>([&](T* c) { return c->initWithFrame(frame); });
    }
    bool initWithFrame(const CGRect& frame) override;
    UIView* contentView() const { return _contentView; }
    virtual void initSubViews() {}

protected:
    void frameChanged() override;
    // The content view's bounds.
    CGRect contentBounds() const;

private:
    UIView* _contentView = nullptr;
};

class KXUISliderCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    void didSliderValueChange(KXUISlider* slider);
    void updateLabelWhenSliderValueChange(bool follow, const std::string& format, bool updateNow);
    KXUISlider* slider() const { return _slider; }
    UILabel* label() const { return _label; }

private:
    KXUISlider* _slider = nullptr;
    UILabel* _label = nullptr;
    bool _isUpdateWhenSliderValueChange = false;
    std::string _labelFormattedText;
};

class KXUIImageViewCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    KXUIPictureView* imageView() const { return _imageView; }

private:
    KXUIPictureView* _imageView = nullptr;
};

// Builds nothing: the caller supplies the grid.
class KXUIGridViewCell : public KXUITableCell {
public:
    KXUIGridView* gridView() const { return _gridView.get(); }
    // The previous grid leaves the cell; the new one is kept and added.
    void setGridView(KXUIGridView* grid);
    void layoutSubviews() override;

private:
    Ref<KXUIGridView> _gridView;
};

class KXUILabelCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    UILabel* label() const { return _label; }

private:
    UILabel* _label = nullptr;
};

class KXUIPageCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    KXUIPagingView* pagingView() const { return _pagingView; }

private:
    KXUIPagingView* _pagingView = nullptr;
};

class KXUIBadgeViewCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    UILabel* labelText() const { return _labelText; }
    KXUIBadgeView* badgeView() const { return _badgeView; }

private:
    UILabel* _labelText = nullptr;
    KXUIBadgeView* _badgeView = nullptr;
};

class KXUIIconLabelCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    KXUIPictureView* icon() const { return _icon; }
    UILabel* textLabel() const { return _textLabel; }

private:
    KXUIPictureView* _icon = nullptr;
    UILabel* _textLabel = nullptr;
};

class KXUIToggleCell : public KXUITableCell {
public:
    void initSubViews() override;
    void layoutSubviews() override;
    KXUISwitch* toggle() const { return _toggle; }
    UILabel* textLabel() const { return _textLabel; }

private:
    KXUISwitch* _toggle = nullptr;
    UILabel* _textLabel = nullptr;
};
