/*
 * Runs a modal dialog on the overlay: a dim sprite drawn with cairo lies behind a content view,
 * and tweens drive the fade and the entrance scale. show attaches and sizes the view, builds the
 * dim and starts the tweens; dismiss ends in releaseFromOverlay, which detaches it. _shown ties
 * these together, since it gates layout in visit, the dim, new touches and modality. setAlpha only
 * stores a value, which visit pushes down the tree before drawing each frame.
 */
#include "KXUIDialog.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "KXUIDialogParts.h"
#include "nodes/CCLayer.h"
#include "nodes/CCNodeRGBA.h"
#include "overlay/UIApplication.h"
#include "overlay/UIWindow.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/NSDictionary.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

constexpr double kDialogFadeIn = 0.25;
constexpr double kDialogFadeOut = 0.25;
constexpr double kShake1Delay = 0.05, kShake1 = 0.15, kShake2 = 0.1, kShake3 = 0.1;

// Sets the opacity of every drawable below `node` (the overlay's views do not pass opacity on).
void applyDialogOpacity(CCNode* node, uint8_t opacity) {
    CCArray* kids = node->children();
    if (!kids) return;
    for (NSObject* o : *kids) {
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(o)) {
            // A view's background keeps its own alpha, scaled.
            if (auto* layer = dynamic_cast<CCLayerColor*>(o)) {
                // Computed from the view's background colour, not from the layer's current
                // opacity, so repeating it every frame does not compound: a background alpha of
                // 128 at dialog opacity 128 stays at 64. Other drawables simply take the dialog's
                // opacity.
                if (auto* view = dynamic_cast<UIView*>(layer->parent()))
                    rgba->setOpacity(uint8_t(std::lround(view->backgroundColor().a * (opacity / 255.0))));
            } else {
                rgba->setOpacity(opacity);
            }
        }
        // Descends whether or not the node itself has an opacity, so drawables under plain
        // container nodes are reached too.
        if (auto* child = dynamic_cast<CCNode*>(o)) applyDialogOpacity(child, opacity);
    }
}

}  // namespace

bool KXUIDialog::init() {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    _contentView = UIView::viewWithFrame(bounds());
    addSubview(_contentView);
    // The block captures a bare this, so the registration must not outlive the dialog; the
    // destructor removes it.
    _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        kUIApplicationWillChangeStatusBarOrientationNotification, nullptr, [this](NSNotification* n) {
            didOrientationChange(n);
        });
    return true;
}

KXUIDialog::~KXUIDialog() {
    if (_observer) NSNotificationCenter::defaultCenter()->removeObserver(_observer);
}

// The content view is checked for null because the frame can change before init has created it.
void KXUIDialog::frameChanged() {
    // The content follows the dialog's size.
    if (_contentView) _contentView->setFrame(bounds());
    relayoutContent();
}

void KXUIDialog::relayoutContent() {
    layoutSubviews();
    // A dialog that is not shown needs no dim; show builds it.
    if (_shown) rebuildDim();
}

void KXUIDialog::setAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }

float KXUIDialog::contentScale() const { return _contentView ? _contentView->scaleX() : 1; }

void KXUIDialog::setContentScale(float scale) {
    if (_contentView) _contentView->setScale(scale);
}

void KXUIDialog::visit() {
    // Texts may have changed since the last frame: the box follows them.
    if (_shown) layoutSubviews();
    // Repeated each frame, so children added or recoloured since the last one also get the
    // dialog's alpha. An alpha of 0.5 becomes 128.
    applyDialogOpacity(this, uint8_t(std::lround(_alpha * 255)));
    UIView::visit();
}

// ---- Showing and dismissing -------------------------------------------------------------------------------

void KXUIDialog::show(bool animated) {
    // A dialog that is still fading out counts as shown, so this call leaves it alone.
    if (_shown) return;
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return;
    Ref<KXUIDialog> keep(this);
    // Set before the frame changes below, because relayoutContent builds the dim only for a shown
    // dialog.
    _shown = true;
    // A new child of the overlay, filled by the dialog, above everything shown so far.
    const CGSize screen = overlay->viewSize();
    overlay->addSubview(this);
    setFrame(CGRectMake(0, 0, screen.width, screen.height));
    // Returns at once if the dim already has this size, so it is harmless after a layout that
    // built it.
    rebuildDim();
    // Tweens left on the dialog would go on writing the alpha and scale that are set from here on.
    overlay->cancelAll(this);
    if (!animated) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    // The fade runs beside the shake, not before it. The shake takes 0.2 + 0.1 + 0.1 = 0.4 s, so
    // the content is fully opaque while it is still settling.
    overlay->tween(this, kDialogFadeIn, OverlayCurve::EaseInOut, [this](float v) { setAlpha(v); });
    shakeStep1();
}

void KXUIDialog::shakeStep1() {
    setContentScale(0.25f);
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    // The delay is the first part of one linear tween: the scale holds at 0.25 for 0.05 s.
    const double total = kShake1Delay + kShake1;
    overlay->tween(
        this, total, OverlayCurve::Linear,
        [this, total](float v) {
            // v runs over the delay and the growth together, 0.2 s in all: v 0.25 is t 0.05 and
            // still scale 0.25, v 0.625 is t 0.125 and scale 0.65, v 1 reaches 1.05.
            const double t = v * total;
            if (t <= kShake1Delay) setContentScale(0.25f);
            else setContentScale(float(0.25 + (1.05 - 0.25) * (t - kShake1Delay) / kShake1));
        },
        [this](bool) { shakeStep2(); });
}

// Starts at the scale where step 1 ends and stops where step 3 begins, so the joins show no jump;
// halfway the scale is 0.975.
void KXUIDialog::shakeStep2() {
    OverlayRoot::sharedOverlay()->tween(
        this, kShake2, OverlayCurve::Linear, [this](float v) { setContentScale(1.05f + (0.9f - 1.05f) * v); },
        [this](bool) { shakeStep3(); });
}

void KXUIDialog::shakeStep3() {
    OverlayRoot::sharedOverlay()->tween(this, kShake3, OverlayCurve::Linear,
                                        [this](float v) { setContentScale(0.9f + (1.0f - 0.9f) * v); });
}

void KXUIDialog::dismiss(bool animated) {
    if (!_shown) return;
    Ref<KXUIDialog> keep(this);
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    // Without an overlay there is no clock to run a fade, so the dialog is detached directly.
    if (!animated || !overlay) {
        releaseFromOverlay();
        return;
    }
    // The fade starts from the present alpha, not from 1: from 0.6, the halfway value is 0.3.
    const float from = _alpha;
    overlay->tween(
        this, kDialogFadeOut, OverlayCurve::Linear, [this, from](float v) { setAlpha(from * (1 - v)); },
        [this](bool finished) {
            if (finished) releaseFromOverlay();
        });
}

void KXUIDialog::releaseFromOverlay() {
    // The overlay may hold the last reference, and removal would then destroy the dialog inside
    // this method.
    Ref<KXUIDialog> keep(this);
    _shown = false;
    _tracking = nullptr;
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) {
        if (overlay->focusedField()) {
            // Walks up from the focused field to see whether it lies inside this dialog. Only then
            // is the focus cleared, so a field elsewhere keeps the keyboard.
            for (UIView* v = overlay->focusedField(); v; v = v->superview())
                if (v == this) {
                    overlay->setFocusedField(nullptr);
                    break;
                }
        }
    }
    removeFromParentAndCleanup(false);
}

// ---- Dim --------------------------------------------------------------------------------------------------

void KXUIDialog::drawRect(cairo_t* cr, const CGRect& r) {
    const double cx = r.origin.x + r.size.width / 2.0, cy = r.origin.y + r.size.height / 2.0;
    // Half the diagonal puts the last colour stop exactly on the corners. For 320 by 480 the
    // radius is about 288, and the middle of a long side gets an alpha of about 0.38.
    const double radius = std::sqrt(double(r.size.width) * r.size.width + double(r.size.height) * r.size.height) / 2;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.6);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);  // past the end circle: the last colour
    cairo_save(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

CCSprite* KXUIMakeDimSprite(const CGSize& size) {
    if (!OverlayRoot::canDraw() || size.width < 1 || size.height < 1) return nullptr;
    // Rounded up so that a fractional size is fully covered: 320.5 becomes 321 pixels.
    const int w = int(std::ceil(size.width)), h = int(std::ceil(size.height));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    KXUIDialog::drawRect(cr, CGRectMake(0, 0, float(w), float(h)));
    cairo_destroy(cr);
    // Cairo requires the flush before the surface's pixels are read directly.
    cairo_surface_flush(surface);
    // Black only, so the premultiplied colour is 0 and the alpha is all there is.
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4, 0);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // An ARGB32 pixel is a 32-bit word in native byte order with alpha in the top eight
            // bits, so the shift works on either byte order. Rows are stepped by the stride, which
            // may exceed w * 4.
            uint32_t px;
            std::memcpy(&px, src + y * stride + x * 4, 4);
            rgba[(std::size_t(y) * w + x) * 4 + 3] = uint8_t(px >> 24);
        }
    cairo_surface_destroy(surface);
    CCSprite* dim = nullptr;
    auto* texture = new CCTexture2D();
    if (texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, unsigned(w), unsigned(h),
                              CGSizeMake(float(w), float(h)))) {
        dim = CCSprite::spriteWithTexture(texture);
        if (dim) {
            dim->setAnchorPoint(CGPointMake(0, 0));
            dim->setPosition(CGPointMake(0, 0));
        }
    }
    // Gives up the reference from new. A sprite made above retains the texture; if none was made,
    // this frees it.
    texture->release();
    return dim;
}

void KXUIDialog::rebuildDim() {
    const CGSize size = _frame.size;
    if (_dim && _dimSize.width == size.width && _dimSize.height == size.height) return;
    CCSprite* dim = KXUIMakeDimSprite(size);
    // The new sprite is made before the old one is removed, so a failure keeps the previous dim
    // and its recorded size.
    if (!dim) return;
    if (_dim) _dim->removeFromParentAndCleanup(true);
    _dim = dim;
    addChild(_dim, -1);
    _dimSize = size;
}

// ---- Orientation ------------------------------------------------------------------------------------------

KXUIDialog::OrientationLayout KXUIDialog::orientationLayout(long orientation, const CGRect& key) {
    // Orientations 3 and 4 lie on their side: a 320 by 480 window gives them bounds of 480 by 320.
    // Any value outside 1 to 4, including the 0 from orientationOf, is laid out like 1.
    const CGRect swapped = CGRectMake(key.origin.x, key.origin.y, key.size.height, key.size.width);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (orientation) {
        case 1: return {0, key};
        case 2: return {-pi, key};
        case 3: return {-3 * pi / 2, swapped};
        case 4: return {-pi / 2, swapped};
        default: return {0, key};
    }
}

long KXUIDialog::orientationOf(NSNotification* notification) {
    if (notification && notification->userInfo())
        if (auto* n = dynamic_cast<NSNumber*>(notification->userInfo()->objectForKey(kUIApplicationStatusBarOrientationUserInfoKey)))
            return n->integerValue();
    return 0;
}

void KXUIDialog::applyOrientationLayout(UIView* view, const OrientationLayout& l) {
    // The phone's views turn clockwise on the screen for a positive angle, as the engine's nodes do for
    // positive degrees: the angle's sign carries over.
    view->setRotation(l.rotation * 180.0f / std::numbers::pi_v<float>);
    // The bounds change about the centre, as a view's bounds do.
    const CGPoint c = view->center();
    // With a centre of (160, 240) and bounds of 480 by 320 the origin becomes (-80, 80), which
    // leaves the centre where it was.
    view->setFrame(CGRectMake(c.x - l.bounds.size.width / 2, c.y - l.bounds.size.height / 2, l.bounds.size.width,
                              l.bounds.size.height));
}

void KXUIDialog::didOrientationChange(NSNotification* notification) {
    CGRect key = CGRectZero;
    if (UIWindow* w = UIApplication::sharedApplication()->keyWindow()) key = w->bounds();
    const OrientationLayout l = orientationLayout(orientationOf(notification), key);
    // Kept in radians for rotation(), while the node itself is given degrees.
    _rotationRadians = l.rotation;
    applyOrientationLayout(this, l);
}

// ---- Touches ----------------------------------------------------------------------------------------------

bool KXUIDialog::touchBegan(const CGPoint& point) {
    if (!_shown) return false;
    // The view that takes the touch receives the rest of it, even when the finger leaves that
    // view. The reference is weak, so if the view goes away in mid-touch the remaining events are
    // ignored.
    _tracking = KXUIRouteTouchBegan(this, point);
    return _tracking.get() != nullptr;
}

void KXUIDialog::touchMoved(const CGPoint& point) {
    if (UIView* v = _tracking.get()) v->touchMoved(KXUIConvertPoint(this, v, point));
}

void KXUIDialog::touchEnded(const CGPoint& point) {
    if (UIView* v = _tracking.get()) {
        // Cleared before the call because the handler may dismiss the dialog or begin new
        // tracking. The local reference keeps the view alive until its handler returns.
        _tracking = nullptr;
        Ref<UIView> keep(v);
        v->touchEnded(KXUIConvertPoint(this, v, point));
    }
}

void KXUIDialog::touchCancelled() {
    if (UIView* v = _tracking.get()) {
        _tracking = nullptr;
        v->touchCancelled();
    }
}
