/*
 * Shows a web page by handing its address to the platform's URL opener, while a controller ties a
 * web view to a spinning indicator. loadRequest runs start to finish within one call and reports
 * each stage to its delegate, the controller, which starts the indicator and stops it when the
 * load finishes.
 */
#include "KXWebViewController.h"

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/NSError.h"
#include "overlay/OverlayRoot.h"
#include "platform/URLOpener.h"

void KXUIWebView::loadRequest(const std::string& url) {
    // Holds the view alive through the delegate calls, which might release the last other
    // reference to it.
    Ref<KXUIWebView> keep(this);
    _url = url;
    _loading = true;
    if (_delegate) _delegate->webViewDidStartLoad(this);
    const bool handedOn = platform::openURL(url);
    // Cleared before the delegate hears of the finish, because webViewDidFinishLoad stops the
    // indicator only when isLoading is false.
    _loading = false;
    if (!_delegate) return;
    if (handedOn) _delegate->webViewDidFinishLoad(this);
    else _delegate->webView(this, NSError::errorWithDomain("KXWebViewController", 1, "the address was not opened"));
}

bool KXUIActivityIndicatorView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setBackgroundColor(ccColor4B{128, 128, 128, 200});
    setHidden(true);
    return true;
}

void KXUIActivityIndicatorView::startAnimating() {
    if (_animating) return;
    _animating = true;
    setHidden(false);
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay())
        _spin = overlay->addTicker(this, [this](double dt) { setRotation(rotation() + float(dt * 360)); });
}

void KXUIActivityIndicatorView::stopAnimating() {
    if (!_animating) return;
    _animating = false;
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->cancel(_spin);
    if (_hidesWhenStopped) setHidden(true);
}

void KXUIActivityIndicatorView::setHidesWhenStopped(bool on) {
    _hidesWhenStopped = on;
    if (!_animating) setHidden(on);
}

KXWebViewController* KXWebViewController::controllerWithURL(const std::string& url) {
    return obelCreate<KXWebViewController>([&](KXWebViewController* c) { return c->initWithURL(url); });
}

CGSize KXWebViewController::popoverSizeForSystemVersion(const KXVersion* version) {
    // Version 3.2.0 itself counts as new enough; an older or null version gets a zero size.
    if (version && version->compare(KXVersion::versionWithGunVersion("3.2.0")) >= 0) return CGSizeMake(320, 460);
    return CGSizeMake(0, 0);
}

bool KXWebViewController::initWithURL(const std::string& url) {
    _popoverSize = popoverSizeForSystemVersion(KXDevice::systemVersion());
    _webView = obelCreate<KXUIWebView>([](KXUIWebView* v) { return v->initWithFrame(CGRectZero); });
    _indicator = obelCreate<KXUIActivityIndicatorView>([](KXUIActivityIndicatorView* v) {
        return v->initWithFrame(CGRectMake(0, 0, KXUIActivityIndicatorView::kSize, KXUIActivityIndicatorView::kSize));
    });
    if (!_webView || !_indicator) return false;
    _webView->setDelegate(this);
    _webView->setScalesPageToFit(true);
    _indicator->setHidesWhenStopped(true);
    // Flexible margins: the indicator stays centred when the web view is resized.
    _webView->onFrameChanged = [this] { centreIndicator(); };
    // Must come last: the load calls back into this controller before it returns, and those
    // callbacks use the indicator and need the delegate already set.
    _webView->loadRequest(url);
    return true;
}

KXWebViewController::~KXWebViewController() {
    // The web view holds a bare pointer to this controller in both its delegate and its frame
    // callback, and may outlive it if something else retains it. The null check covers an
    // initialisation that failed early.
    if (_webView) {
        _webView->setDelegate(nullptr);
        _webView->onFrameChanged = nullptr;
    }
}

void KXWebViewController::centreIndicator() {
    const CGSize w = _webView->frame().size, i = _indicator->frame().size;
    // Half the leftover space goes on each side: a 20-wide indicator in a 320-wide view starts at
    // x = 150.
    _indicator->setFrame(CGRectMake((w.width - i.width) / 2, (w.height - i.height) / 2, i.width, i.height));
}

void KXWebViewController::loadView() {
    _viewLoaded = true;
    centreIndicator();
    // The check keeps a repeated loadView from adding the indicator again.
    if (_indicator->superview() != _webView.get()) _webView->addSubview(_indicator.get());
}

void KXWebViewController::webViewDidStartLoad(KXUIWebView*) { _indicator->startAnimating(); }

void KXWebViewController::webViewDidFinishLoad(KXUIWebView* webView) {
    if (!webView->isLoading()) _indicator->stopAnimating();
}

void KXWebViewController::webView(KXUIWebView*, NSError*) {}
