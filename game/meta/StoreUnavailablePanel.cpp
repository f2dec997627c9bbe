/*
 * Shows one message panel over the whole overlay and reports its closing through a stored
 * function. A weak reference shared by the calls finds the panel that is already up, so a second
 * request reuses it. The panel's parent decides whether it counts as showing, and closing detaches
 * it before the function runs.
 */
#include "meta/StoreUnavailablePanel.h"

#include <utility>

#include "overlay/OverlayRoot.h"
#include "support/NSObject.h"

namespace {

constexpr ccColor4B kUnavailableVeil{0, 0, 0, 120};
constexpr ccColor4B kUnavailableBox{52, 38, 64, 240};
constexpr ccColor4B kUnavailableCrossBox{196, 72, 72, 255};

WeakRef<StoreUnavailablePanel>& shownUnavailablePanel() {
    static WeakRef<StoreUnavailablePanel> shown;
    return shown;
}

}  // namespace

StoreUnavailablePanel* StoreUnavailablePanel::showing() {
    StoreUnavailablePanel* p = shownUnavailablePanel().get();
    // A closed panel may still be alive for a while, so being alive is not enough: it must also
    // have a parent.
    return p && p->parent() ? p : nullptr;
}

StoreUnavailablePanel* StoreUnavailablePanel::show(std::function<void()> closed) {
    if (StoreUnavailablePanel* p = showing()) {
        // The earlier closing function is dropped without being called.
        p->_closed = std::move(closed);
        return p;
    }
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return nullptr;
    const CGSize view = overlay->viewSize();
    StoreUnavailablePanel* panel = obelCreate<StoreUnavailablePanel>(
        [&](StoreUnavailablePanel* p) { return p->initWithFrame(CGRectMake(0, 0, view.width, view.height)) && p->build(); });
    if (!panel) return nullptr;
    panel->_closed = std::move(closed);
    overlay->addSubview(panel);
    shownUnavailablePanel() = panel;
    return panel;
}

bool StoreUnavailablePanel::build() {
    setBackgroundColor(kUnavailableVeil);
    const CGRect f = frame();
    // Centred: in a view of 320 by 480 the box starts at (40, 185).
    UIView* box = UIView::viewWithFrame(
        CGRectMake((f.size.width - kWidth) / 2, (f.size.height - kHeight) / 2, kWidth, kHeight));
    box->setBackgroundColor(kUnavailableBox);
    addSubview(box);
    _label = UILabel::labelWithText(kMessage, "TrebuchetMS-Bold", 14);
    _label->setTextColor(ccColor3B{255, 244, 222});
    _label->setTextAlignment(kCCTextAlignmentCenter);
    _label->setNumberOfLines(0);
    // The text area is 208 by 66 and starts at y 30, just where the cross ends (6 + 24), so the
    // two never overlap.
    _label->setFrame(CGRectMake(16, 30, kWidth - 32, kHeight - 44));
    box->addSubview(_label);
    UIView* cross = UIView::viewWithFrame(CGRectMake(kWidth - 30, 6, 24, 24));
    cross->setBackgroundColor(kUnavailableCrossBox);
    UILabel* x = UILabel::labelWithText("x", "TrebuchetMS-Bold", 16);
    x->setTextColor(ccColor3B{255, 255, 255});
    x->setTextAlignment(kCCTextAlignmentCenter);
    x->setFrame(CGRectMake(0, 1, 24, 22));
    cross->addSubview(x);
    box->addSubview(cross);
    return true;
}

const std::string& StoreUnavailablePanel::message() const { return _label->text(); }

void StoreUnavailablePanel::close() {
    // Detaching may drop the last other reference; this one keeps the panel alive until the
    // function returns.
    Ref<StoreUnavailablePanel> keep(this);
    // Taken out before detaching, so a repeated close finds nothing to call. It runs last, when
    // showing() already answers nil, so it may open a new panel.
    std::function<void()> closed = std::move(_closed);
    _closed = nullptr;
    removeFromSuperview();
    if (closed) closed();
}
