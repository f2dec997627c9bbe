/*
 * Carries one purchase from the request to its outcome. A sale sets the panel's state to 1, fades
 * the overlay in and asks the backend for the product; the reply leads to a payment, and the queue
 * later reports the result through paymentQueueUpdatedTransactions, which tells the delegate and
 * fades the overlay out. The panel's state doubles as the busy flag: a second sale is refused
 * until dismiss sets it back to 0. The backend sits in one mutex-guarded slot, and the shared
 * instance is its observer.
 */
#include "KXIAPSales.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "KXUIDialog.h"
#include "KXUIDialogParts.h"
#include "KXUtility/NSError.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIApplication.h"
#include "overlay/UIWindow.h"
#include "sprites/CCSprite.h"
#include "support/NSData.h"
#include "support/NSNotificationCenter.h"
#include "support/SharedInstances.h"

// ---- Backends ------------------------------------------------------------------------------------------------

namespace {

// Saying no in canMakePayments stops a sale with error 1 before any request. The product request
// still answers at once with nothing, so a caller who asks anyway is not left waiting.
class LinuxStoreBackend : public KXStoreBackend {
public:
    bool canMakePayments() override { return false; }
    void requestProducts(const std::vector<std::string>&, ProductsReply reply) override {
        if (reply) reply(std::nullopt);
    }
    void addPayment(const std::string&) override {}
    void finishTransaction(const KXStoreTransaction&) override {}
    void setObserver(KXStoreObserver*) override {}
};

std::mutex gStoreMutex;
// Call this only with gStoreMutex held; it hands out the slot itself, which may still be empty.
std::shared_ptr<KXStoreBackend>& storeSlot() {
    static std::shared_ptr<KXStoreBackend> backend;
    return backend;
}

constexpr double kSalesFadeIn = 0.25, kSalesFadeOut = 0.15;

}  // namespace

std::shared_ptr<KXStoreBackend> KXMakeLinuxStoreBackend() { return std::make_shared<LinuxStoreBackend>(); }

// The lock covers the slot, not the use of the backend: the reference outlives it, so fetch it
// afresh for each use and don't keep it across KXSetStoreBackend, which may free the old backend.
KXStoreBackend& KXCurrentStoreBackend() {
    std::lock_guard<std::mutex> lock(gStoreMutex);
    if (!storeSlot()) storeSlot() = KXMakeLinuxStoreBackend();
    return *storeSlot();
}

void KXSetStoreBackend(std::shared_ptr<KXStoreBackend> backend) {
    KXStoreObserver* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(gStoreMutex);
        // The old backend is detached before it is replaced, since others may still hold it and it
        // would go on reporting to the front.
        if (storeSlot()) storeSlot()->setObserver(nullptr);
        storeSlot() = backend ? std::move(backend) : KXMakeLinuxStoreBackend();
    }
    // This must run after the lock is released: making the shared instance calls
    // KXCurrentStoreBackend, which takes the same mutex, and std::mutex cannot be locked twice by
    // one thread.
    observer = KXIAPSales::sharedInstance();
    KXCurrentStoreBackend().setObserver(observer);
}

// ---- KXIAPSimpleView -----------------------------------------------------------------------------------------

bool KXIAPSimpleView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setBackgroundColor(ccColor4B{0, 0, 0, 191});
    _label = UILabel::labelWithText("purchasing...", kKXUIPlainFont, 14);
    _label->setTextColor(ccColor3B{255, 255, 255});
    _label->setTextAlignment(kCCTextAlignmentCenter);
    addSubview(_label);
    _indicator = UIView::viewWithFrame(CGRectMake(0, 0, 37, 37));  // the large indicator
    _indicator->setBackgroundColor(ccColor4B{255, 255, 255, 220});
    addSubview(_indicator);
    return true;
}

// Only a change of state does anything, and _animating pairs each start of the spin with one stop.
// State 1 spins the indicator; any other state stops it.
void KXIAPSimpleView::setState(int32_t state) {
    if (state == _state) return;
    _state = state;
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    if (state == 1 && !_animating) {
        _animating = true;
        // With dt in seconds this is one turn a second: a step of 1/60 adds 6 degrees.
        if (overlay)
            _spin = overlay->addTicker(_indicator, [this](double dt) { _indicator->setRotation(_indicator->rotation() + float(dt * 360)); });
    } else if (state != 1 && _animating) {
        _animating = false;
        if (overlay) overlay->cancel(_spin);
    }
}

void KXIAPSimpleView::layoutSubviews() {
    // frameChanged comes straight here, so a frame set before initWithFrame has made the subviews
    // must do nothing.
    if (!_label) return;
    const CGRect B = bounds();
    const CGSize i = _indicator->frame().size;
    _indicator->setFrame(CGRectMake(B.origin.x + (B.size.width - i.width) / 2, B.origin.y + (B.size.height - i.height) / 2, i.width, i.height));
    const float th = KXUIMeasureText("Yj", _label->fontName(), _label->fontSize()).height;
    // The label is centred in the lowest third. In the 160 by 120 panel that third starts at 80
    // and is 40 high, so a text height of 16 gives y = 80 + 12 = 92; the indicator sits at (61.5,
    // 41.5).
    _label->setFrame(CGRectMake(B.origin.x, B.origin.y + B.size.height * 2 / 3 + (B.size.height / 3 - th) / 2, B.size.width, th));
}

// ---- KXIAPSales ----------------------------------------------------------------------------------------------

namespace {
KXIAPSales* g_sharedSales = nullptr;
}  // namespace

KXIAPSales* KXIAPSales::sharedInstance() {
    if (!g_sharedSales) {
        g_sharedSales = new KXIAPSales();
        g_sharedSales->initWithFrame(CGRectZero);
        SharedInstances::registerReset("KXIAPSales", 100, [] { purgeSharedInstance(); });
    }
    return g_sharedSales;
}

void KXIAPSales::purgeSharedInstance() {
    KXIAPSales* s = g_sharedSales;
    // Cleared before the teardown, so nothing called from it can reach the dying instance through
    // g_sharedSales.
    g_sharedSales = nullptr;
    SharedInstances::unregisterReset("KXIAPSales");
    if (!s) return;
    // The fades capture a raw pointer to the view, so they are cancelled before it is released.
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->cancelAll(s);
    s->removeFromParentAndCleanup(true);
    s->release();
}

bool KXIAPSales::canMakePayments() { return KXCurrentStoreBackend().canMakePayments(); }

bool KXIAPSales::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _operatingView = obelCreate<KXIAPSimpleView>([](KXIAPSimpleView* v) { return v->initWithFrame(CGRectZero); });
    addSubview(_operatingView.get());
    KXCurrentStoreBackend().setObserver(this);
    _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        kUIApplicationWillChangeStatusBarOrientationNotification, nullptr, [this](NSNotification* n) {
            didOrientationChange(n);
        });
    return true;
}

KXIAPSales::~KXIAPSales() {
    // The backend and the orientation callback both hold this object by raw pointer, so both must
    // let go before it is gone.
    KXCurrentStoreBackend().setObserver(nullptr);
    if (_observer) NSNotificationCenter::defaultCenter()->removeObserver(_observer);
}

// The old panel's state is read before it is dropped, so a swap during a sale keeps the sale
// marked as running. A null view leaves no panel, and sale then refuses with error 2.
void KXIAPSales::setOperatingView(KXIAPOperatingView* view) {
    const int32_t state = _operatingView ? _operatingView->state() : 0;
    if (_operatingView) _operatingView->removeFromSuperview();
    _operatingView = view;
    if (view) {
        view->setState(state);
        addSubview(view);
        layoutOperatingView();
    }
}

// The delegate hears first and dismiss clears the state afterwards, so while a sale is being
// reported as failed the front still counts as busy. Errors 1 and 2 pass false: error 2 in
// particular must leave the running sale's overlay up.
void KXIAPSales::reportError(long code, const std::optional<std::string>& id, bool dismissOverlay) {
    if (_delegate) _delegate->sales(this, id, NSError::errorWithDomain(kKXIAPSalesErrorDomain, code));
    if (dismissOverlay) dismiss();
}

void KXIAPSales::sale(const std::string& id) {
    // Holds the object to the end of the method, as a delegate callback may purge the shared
    // instance.
    Ref<KXIAPSales> keep(this);
    if (!canMakePayments()) return reportError(1, id, false);
    if (!_operatingView || _operatingView->state() != 0) return reportError(2, id, false);
    if (_delegate) _delegate->salesWillStartSale(this, id);
    _operatingView->setState(1);
    present();
    requestProduct(id);
    // A backend may answer inside requestProduct, so a failure can reach the delegate before this
    // call does.
    if (_delegate) _delegate->salesDidStartSale(this, id);
}

void KXIAPSales::requestProduct(const std::string& id) {
    static uint64_t next = 0;
    const uint64_t request = ++next;
    // Set before the call because the reply may come at once. If request 2 follows request 1, the
    // answer to 1 finds _request at 2 and is dropped; a repeated answer finds 0, a number no
    // request has.
    _request = request;
    KXCurrentStoreBackend().requestProducts({id}, [this, request](std::optional<std::vector<std::string>> products) {
        if (request != _request) return;  // an old request's late answer
        _request = 0;
        productsResponse(products);
    });
}

void KXIAPSales::productsResponse(const std::optional<std::vector<std::string>>& products) {
    // The payment uses the identifier the store returned. The overlay then stays up until the
    // queue reports an end state; the error carries no identifier because the reply does not name
    // the one asked for.
    if (products && products->size() == 1) KXCurrentStoreBackend().addPayment(products->front());
    else reportError(4, std::nullopt, true);
}

void KXIAPSales::paymentQueueUpdatedTransactions(const std::vector<KXStoreTransaction>& transactions) {
    Ref<KXIAPSales> keep(this);
    for (const KXStoreTransaction& t : transactions) {
        switch (t.state) {
            case KXStoreTransactionPurchased:
            case KXStoreTransactionRestored: {
                KXCurrentStoreBackend().finishTransaction(t);
                NSData* receipt = NSData::dataWithBytes(t.receipt.data(), t.receipt.size());
                if (_delegate) _delegate->salse(this, t.productIdentifier, receipt);
                dismiss();
                break;
            }
            case KXStoreTransactionFailed:
                KXCurrentStoreBackend().finishTransaction(t);
                reportError(5, t.productIdentifier, true);
                break;
            // A purchase still in progress changes nothing: it is not finished, and the overlay
            // stays.
            default: break;
        }
    }
}

void KXIAPSales::present() {
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return;
    overlay->addSubview(this);  // to the front
    const CGRect key = keyWindowBounds();
    setRotation(0);
    setFrame(key);
    transformWithOrientation(_orientation);
    // A fade-out still running would write _alpha against the new fade-in, so it is stopped first.
    overlay->cancelAll(this);
    _alpha = 0;
    overlay->tween(this, kSalesFadeIn, OverlayCurve::Linear, [this](float v) { _alpha = v; });
}

void KXIAPSales::dismiss() {
    // The state drops at once, so isModal turns false and a new sale is accepted while the dim is
    // still fading.
    if (_operatingView) _operatingView->setState(0);
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    if (!overlay) {
        _alpha = 0;
        return;
    }
    overlay->cancelAll(this);
    // Fades from the present value, so closing halfway through the fade-in does not jump: from
    // 0.4, a v of 0.5 gives 0.2.
    const float from = _alpha;
    overlay->tween(this, kSalesFadeOut, OverlayCurve::Linear, [this, from](float v) { _alpha = from * (1 - v); });
}

KXIAPSales::OrientationLayout KXIAPSales::transformForOrientation(int32_t orientation, const CGRect& key) {
    const auto l = KXUIDialog::orientationLayout(orientation, key);  // the same table as the dialog window
    return {l.rotation, l.bounds};
}

CGRect KXIAPSales::keyWindowBounds() {
    if (UIApplication::hasSharedApplication())
        if (UIWindow* w = UIApplication::sharedApplication()->keyWindow()) return w->bounds();
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) {
        const CGSize s = overlay->viewSize();
        return CGRectMake(0, 0, s.width, s.height);
    }
    return CGRectZero;
}

void KXIAPSales::transformWithOrientation(int32_t orientation) {
    const OrientationLayout l = transformForOrientation(orientation, keyWindowBounds());
    _rotationRadians = l.rotation;
    KXUIDialog::applyOrientationLayout(this, KXUIDialog::OrientationLayout{l.rotation, l.bounds});
    // The dim and the panel are measured from the frame and bounds, so the orientation layout has
    // to be applied before them.
    rebuildDim();
    layoutOperatingView();
}

void KXIAPSales::didOrientationChange(NSNotification* notification) {
    _orientation = int32_t(KXUIDialog::orientationOf(notification));
    transformWithOrientation(_orientation);
}

void KXIAPSales::rebuildDim() {
    const CGSize s = _frame.size;
    // A dim of the right size is kept; otherwise the old child is removed before the pointer to it
    // is overwritten. The new one goes in at order -1, behind the panel.
    if (_dim && _dim->contentSize().width == s.width && _dim->contentSize().height == s.height) return;
    if (_dim) _dim->removeFromParentAndCleanup(true);
    _dim = KXUIMakeDimSprite(s);
    if (_dim) addChild(_dim, -1);
}

void KXIAPSales::layoutOperatingView() {
    if (!_operatingView) return;
    const CGRect B = bounds();
    // In bounds of 320 by 480 from the origin, the panel lands at (80, 180).
    _operatingView->setFrame(CGRectMake(B.origin.x + (B.size.width - 160) / 2, B.origin.y + (B.size.height - 120) / 2, 160, 120));
    _operatingView->layoutSubviews();
}

void KXIAPSales::visit() {
    // The overlay's views pass no opacity on: the dim and the panel take the fade here.
    const uint8_t a = uint8_t(std::lround(std::clamp(_alpha, 0.0f, 1.0f) * 255));
    // The fades only change _alpha, which becomes a byte here: 0.5 gives 127.5, rounded to 128.
    // The clamp keeps the value within what uint8_t can hold.
    if (_dim) _dim->setOpacity(a);
    // Dismiss leaves the view in the overlay, so it is hidden here once the fade reaches 0.
    setVisible(_alpha > 0);
    UIView::visit();
}
