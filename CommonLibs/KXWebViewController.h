// A bare screen for one web page. There is no embedded browser on this platform: the page opens in the
// user's browser through the platform's URL opener (http and https only), and the controller's web view
// reports a load that started and finished at once (a refused address fails, and the indicator keeps
// turning, as a failed load does). The controller's views keep their layout rules.
//
//   KXWebViewController* c = KXWebViewController::controllerWithURL("https://obel.example/help");
//   c->loadView();               // the view is the web view, with the indicator centred on it
#pragma once

#include <string>

#include "overlay/UIView.h"
#include "overlay/UIWindow.h"

class KXVersion;
class NSError;
class KXUIWebView;

class KXUIWebViewDelegate {
public:
    virtual ~KXUIWebViewDelegate() = default;
    virtual void webViewDidStartLoad(KXUIWebView* webView) { (void)webView; }
    virtual void webViewDidFinishLoad(KXUIWebView* webView) { (void)webView; }
    virtual void webView(KXUIWebView* webView, NSError* error) { (void)webView, (void)error; }
};

// The page's stand-in: loading hands the address to the browser.
class KXUIWebView : public UIView {
public:
    KXUIWebViewDelegate* delegate() const { return _delegate; }
    void setDelegate(KXUIWebViewDelegate* d) { _delegate = d; }
    bool scalesPageToFit() const { return _scalesPageToFit; }
    void setScalesPageToFit(bool on) { _scalesPageToFit = on; }
    bool isLoading() const { return _loading; }
    const std::string& requestURL() const { return _url; }
    // Starts the load: the delegate hears the start, then the finish (handed on) or the failure (refused).
    void loadRequest(const std::string& url);
    std::function<void()> onFrameChanged;

protected:
    void frameChanged() override {
        if (onFrameChanged) onFrameChanged();
    }

private:
    KXUIWebViewDelegate* _delegate = nullptr;
    bool _scalesPageToFit = false, _loading = false;
    std::string _url;
};

// The grey activity indicator, 20 × 20 points.
class KXUIActivityIndicatorView : public UIView {
public:
    static constexpr float kSize = 20;
    bool initWithFrame(const CGRect& frame) override;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return _animating; }
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool on);

private:
    bool _animating = false, _hidesWhenStopped = true;
    uint64_t _spin = 0;
};

class KXWebViewController : public UIViewController, public KXUIWebViewDelegate {
public:
    static KXWebViewController* controllerWithURL(const std::string& url);
    bool initWithURL(const std::string& url);
    ~KXWebViewController() override;

    // 320 × 460 from system version 3.2.0 on, zero below (and for a nil version).
    static CGSize popoverSizeForSystemVersion(const KXVersion* version);
    CGSize contentSizeForViewInPopover() const { return _popoverSize; }

    void loadView();
    UIView* controllerView() const { return _viewLoaded ? _webView.get() : nullptr; }
    KXUIWebView* webView() const { return _webView.get(); }
    KXUIActivityIndicatorView* activityIndicatorView() const { return _indicator.get(); }

    void webViewDidStartLoad(KXUIWebView* webView) override;
    void webViewDidFinishLoad(KXUIWebView* webView) override;
    void webView(KXUIWebView* webView, NSError* error) override;

private:
    void centreIndicator();
    Ref<KXUIWebView> _webView;
    Ref<KXUIActivityIndicatorView> _indicator;
    CGSize _popoverSize{0, 0};
    bool _viewLoaded = false;
};
