/*
 * Builds a modal message box out of overlay views: a mask, a bordered box with title, icon and
 * text, and buttons that run a stored action when tapped. Presenting fills in sample content, puts
 * the view on its parent and then lays it out, because sizes are taken from the parent. Layout
 * runs from the outside in: the whole view takes its parent's bounds, then the box stacks its
 * parts downwards and centres itself. Subviews are added back to front, and the plain member
 * pointers refer to views held in that tree.
 */
#include "KXPushMessageView.h"

#include <algorithm>

#include "overlay/OverlayRoot.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"

namespace {
// A picture's size in points, zero when it cannot be loaded (no GL view, no such file).
CGSize pictureSize(const std::string& file) {
    // Asked before the texture cache is touched, so views can also be built with no GL view; the
    // picture then just counts as zero-sized.
    if (!OverlayRoot::canDraw()) return CGSize{0, 0};
    CCTexture2D* t = CCTextureCache::sharedTextureCache()->addImage(file);
    return t ? t->contentSize() : CGSize{0, 0};
}
}  // namespace

// ---- Button ---------------------------------------------------------------------------------------------------

KXPushMessageButton* KXPushMessageButton::buttonWithBackground(const std::string& file, float leftCap, float topCap) {
    KXPushMessageButton* b = obelCreate<KXPushMessageButton>([](KXPushMessageButton* x) { return x->initWithFrame(CGRectZero); });
    if (!b || file.empty()) return b;
    // When the picture gives no view, the button stays plain and its background size stays zero,
    // which the layout for three or more buttons treats as a reason to skip it. No frame is set
    // here; the box layout does that later.
    if (UINineSliceView* bg = UINineSliceView::viewWithFile(file, leftCap, topCap)) {
        b->_backgroundSize = pictureSize(file);
        b->_background = bg;
        b->addSubview(bg);
        b->_title->removeFromSuperview();  // the title stays above the background
        b->addSubview(b->_title);
    }
    return b;
}

bool KXPushMessageButton::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _title = UILabel::labelWithText("", "Helvetica-Bold", 18);
    _title->setTextColor(ccColor3B{255, 255, 255});
    _title->setTextAlignment(kCCTextAlignmentCenter);
    addSubview(_title);
    return true;
}

void KXPushMessageButton::frameChanged() {
    // Background and title both fill the button, so a single setFrame by the box layout resizes
    // all of it. The checks cover a plain button and a call made before the title exists.
    if (_background) _background->setFrame(bounds());
    if (_title) _title->setFrame(bounds());
}

bool KXPushMessageButton::touchBegan(const CGPoint&) { return true; }

void KXPushMessageButton::touchEnded(const CGPoint& point) {
    const CGRect b = bounds();
    // The point is in the button's own coordinates, and the edges count as inside: on a 130 by 43
    // button, (130, 43) still fires and (131, 20) does not.
    if (point.x < 0 || point.y < 0 || point.x > b.size.width || point.y > b.size.height) return;
    // The action may take the whole message off the screen, as the Ok button does. This reference
    // keeps the button, and the function object being run, alive until the call returns.
    Ref<KXPushMessageButton> keep(this);
    if (_action) _action(this);
}

// ---- Alert box ------------------------------------------------------------------------------------------------

bool KXPushMessageAlertView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    // Measured once, here. If the picture cannot be loaded now, the width stays 0 and
    // layoutSubviews does nothing from then on; layoutForBoxWidth can still be called with a
    // width.
    _boxWidth = pictureSize(kBorderFile).width;
    UIView* box = UINineSliceView::viewWithFile(kBorderFile, 142, 31);
    // A plain view stands in when the border gives none, so the layout can use _box without a
    // check.
    _box = box ? box : UIView::viewWithFrame(CGRectZero);
    addSubview(_box);
    _title = UILabel::labelWithText("", "Helvetica-Bold", 18);
    _title->setTextColor(ccColor3B{255, 255, 255});
    _title->setTextAlignment(kCCTextAlignmentCenter);
    _title->setNumberOfLines(1);
    addSubview(_title);
    _icon = UIView::viewWithFrame(CGRectZero);
    addSubview(_icon);
    _content = UILabel::labelWithText("", "Helvetica", 16);
    _content->setTextColor(ccColor3B{255, 255, 255});
    _content->setTextAlignment(kCCTextAlignmentLeft);
    _content->setNumberOfLines(0);
    addSubview(_content);
    return true;
}

void KXPushMessageAlertView::addButton(KXPushMessageButton* button) {
    if (!button) return;
    button->titleLabel()->setFont("Helvetica-Bold", 18);
    addSubview(button);
    // The order of adding is the order of layout, left to right for two buttons and downwards for
    // more. The new button gets its place at the next layout.
    _buttons.push_back(button);
}

void KXPushMessageAlertView::layoutSubviews() {
    if (_boxWidth > 0) layoutForBoxWidth(_boxWidth);
}

void KXPushMessageAlertView::layoutForBoxWidth(float W) {
    // Leaves 15 points on either side: a box 300 wide gives w = 270. From here y is the running
    // bottom edge of what has been placed.
    const float w = W - 30;
    float y = 10;
    if (!_title->text().empty()) {
        const float h = _title->sizeThatFits(CGSizeMake(w, 0)).height;
        _title->setFrame(CGRectMake(15, 15, w, h));
        // The title's top margin of 15, its height and a gap of 10: a title 20 high puts the next
        // row at 45. Without a title that row starts at 10.
        y = h + 25;
    }
    CGRect icon = CGRectMake(0, 0, 0, 0);
    if (_iconSize.width > 0 && _iconSize.height > 0) {
        icon = CGRectMake(15, y, _iconSize.width, _iconSize.height);
        _icon->setFrame(icon);
    }
    CGRect content = CGRectMake(0, 0, 0, 0);
    if (!_content->text().empty()) {
        float x = 15, width = w;
        if (icon.size.width > 0) {
            // With w = 270 and an icon 50 wide, the text starts at 15 + 50 + 10 = 75 and is 195
            // wide.
            x = icon.origin.x + icon.size.width + 10;
            width = w - x;
        }
        // Long text is cut off at 160 points so that it cannot push the buttons down without
        // limit.
        const float h = std::min(160.f, _content->sizeThatFits(CGSizeMake(width, 0)).height);
        content = CGRectMake(x, y, width, h);
        _content->setFrame(content);
    }
    // Icon and text share one row, so the taller one sets its height; both are zero when absent.
    y += std::max(icon.size.height, content.size.height);
    if (_buttons.size() == 1) {
        _buttons[0]->setFrame(CGRectMake((W - w) / 2, y + 10, w, 43));
        y += 10 + 43;
    } else if (_buttons.size() == 2) {
        // Each button is centred in its half of the box: for W = 300, h2 is 130 and the buttons
        // start at x = 10 and x = 160.
        const float h2 = (w - 10) / 2;
        for (std::size_t i = 0; i < 2; ++i)
            _buttons[i]->setFrame(CGRectMake((W / 2 - h2) / 2 + static_cast<float>(i) * W / 2, y + 10, h2, 43));
        y += 10 + 43;
    } else {
        for (KXPushMessageButton* b : _buttons) {
            // From three buttons on, each row is as high as its background picture, so a button
            // without one has no height to use and gets no frame or space.
            if (b->backgroundSize().height <= 0) continue;
            b->setFrame(CGRectMake(15, y + 10, w, b->backgroundSize().height));
            y += 10 + b->backgroundSize().height;
        }
    }
    y += 20;
    CGSize outer = CGSizeMake(W, y);
    // With neither a parent nor an overlay, outer stays the box's own size and the origin comes
    // out as (0, 0).
    if (UIView* s = superview()) outer = s->bounds().size;
    else if (OverlayRoot* o = OverlayRoot::currentOverlay()) outer = o->viewSize();
    setFrame(CGRectMake((outer.width - W) / 2, (outer.height - y) / 2, W, y));
    // Must follow setFrame, since bounds() only then has the new height.
    _box->setFrame(bounds());
}

// ---- The whole view -------------------------------------------------------------------------------------------

KXPushMessageView* KXPushMessageView::viewWithFrame(const CGRect& frame) {
    return obelCreate<KXPushMessageView>([&](KXPushMessageView* v) { return v->initWithFrame(frame); });
}

bool KXPushMessageView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _mask = UIView::viewWithFrame(CGRectZero);
    addSubview(_mask);
    _alert = obelCreate<KXPushMessageAlertView>([](KXPushMessageAlertView* a) { return a->initWithFrame(CGRectZero); });
    addSubview(_alert);
    return true;
}

void KXPushMessageView::layoutSubviews() {
    // This frame has to be set first: the box centres itself in the bounds of its superview, which
    // is this view.
    if (UIView* s = superview()) setFrame(s->bounds());
    else if (OverlayRoot* o = OverlayRoot::currentOverlay()) setFrame(CGRect{{0, 0}, o->viewSize()});
    _mask->setFrame(bounds());
    _alert->layoutSubviews();
}

void KXPushMessageView::presentAnimated(bool, UIView* view) {
    _alert->titleLabel()->setText("This is title");
    _alert->contentLabel()->setText("This is a message from the game. Tap Ok to close it.");
    KXPushMessageButton* ok = KXPushMessageButton::buttonWithBackground("kx_pm_button_default.png", 6, 21);
    ok->setTitle("Ok");
    ok->setAction([this](KXPushMessageButton* b) { didTapButton(b); });
    _alert->addButton(ok);
    if (view) view->addSubview(this);
    else if (OverlayRoot* o = OverlayRoot::sharedOverlay()) o->addSubview(this);
    // Comes after the view has been added, because the parent supplies the size to fill.
    layoutSubviews();
}

// This may drop the last reference to the view, so nothing here may use it afterwards.
void KXPushMessageView::didTapButton(KXPushMessageButton*) { removeFromSuperview(); }
