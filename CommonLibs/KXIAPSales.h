// The library's purchase front: sells one product at a time through the store backend
// (KXIAPStoreBackend.h), covering the screen with a dim and a small "purchasing..." panel meanwhile, and
// tells a delegate the outcome. The game sells through its own store channel, not through this class.
//
//   KXIAPSales::sharedInstance()->setDelegate(this);
//   KXIAPSales::sharedInstance()->sale("com.example.coins");
//
// Errors (domain "KXIAPSalesErrorDomain"): 1 payments not allowed (no overlay), 2 a sale is running,
// 4 the product request failed or did not give exactly one product, 5 the payment failed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KXIAPStoreBackend.h"
#include "overlay/UIView.h"

class NSError;
class NSNotification;
class NSData;
class KXIAPSales;
class CCSprite;

inline constexpr const char* kKXIAPSalesErrorDomain = "KXIAPSalesErrorDomain";

// Not retained; every operation optional.
class KXIAPSalesDelegate {
public:
    virtual ~KXIAPSalesDelegate() = default;
    virtual void salesWillStartSale(KXIAPSales* sales, const std::string& iapIdentifier) { (void)sales, (void)iapIdentifier; }
    virtual void salesDidStartSale(KXIAPSales* sales, const std::string& iapIdentifier) { (void)sales, (void)iapIdentifier; }
    // A payment completed or was restored; the receipt is unverified (see KXIAPStoreBackend.h).
    virtual void salse(KXIAPSales* sales, const std::string& iapIdentifier, NSData* receipt) {
        (void)sales, (void)iapIdentifier, (void)receipt;
    }
    virtual void sales(KXIAPSales* sales, const std::optional<std::string>& iapIdentifier, NSError* error) {
        (void)sales, (void)iapIdentifier, (void)error;
    }
};

class KXIAPOperatingView : public UIView {
public:
    int32_t state() const { return _state; }
    virtual void setState(int32_t state) { _state = state; }

protected:
    int32_t _state = 0;
};

class KXIAPSimpleView : public KXIAPOperatingView {
public:
    bool initWithFrame(const CGRect& frame) override;
    void setState(int32_t state) override;
    void layoutSubviews() override;
    UILabel* labelOperating() const { return _label; }
    UIView* activiyIndicatorView() const { return _indicator; }
    bool isIndicatorAnimating() const { return _animating; }

protected:
    void frameChanged() override { layoutSubviews(); }

private:
    UILabel* _label = nullptr;
    UIView* _indicator = nullptr;
    bool _animating = false;
    uint64_t _spin = 0;
};

class KXIAPSales : public UIView, public KXStoreObserver {
public:
    // The one front, made on first use; the purge lets it go (the next use makes a new one).
    static KXIAPSales* sharedInstance();
    static void purgeSharedInstance();
    static bool canMakePayments();
    bool initWithFrame(const CGRect& frame) override;
    ~KXIAPSales() override;

    void sale(const std::string& iapIdentifier);
    KXIAPOperatingView* operatingView() const { return _operatingView.get(); }
    // The new panel takes over the old one's state.
    void setOperatingView(KXIAPOperatingView* view);
    KXIAPSalesDelegate* delegate() const { return _delegate; }
    void setDelegate(KXIAPSalesDelegate* d) { _delegate = d; }

    void present();
    void dismiss();
    void requestProduct(const std::string& iapIdentifier);
    void reportError(long code, const std::optional<std::string>& iapIdentifier, bool dismissOverlay);
    void productsResponse(const std::optional<std::vector<std::string>>& products);
    void paymentQueueUpdatedTransactions(const std::vector<KXStoreTransaction>& transactions) override;

    struct OrientationLayout {
        float rotation;
        CGRect bounds;
    };
    static OrientationLayout transformForOrientation(int32_t orientation, const CGRect& keyBounds);
    // From the key window's bounds (the overlay's when there is no key window): turned and resized by the
    // table, the panel centred again.
    void transformWithOrientation(int32_t orientation);
    // The status bar's orientation will change: the overlay follows it now, and `present` takes it.
    void didOrientationChange(NSNotification* notification);
    // The status bar's orientation as last announced (portrait until one is).
    int32_t statusBarOrientation() const { return _orientation; }
    void layoutOperatingView();
    float alpha() const { return _alpha; }
    float rotationRadians() const { return _rotationRadians; }
    bool isModal() const override { return _alpha > 0 && _operatingView && _operatingView->state() != 0; }
    void visit() override;

private:
    static CGRect keyWindowBounds();
    // The dim fills the overlay's bounds (made again when their size changed).
    void rebuildDim();

    Ref<KXIAPOperatingView> _operatingView;
    KXIAPSalesDelegate* _delegate = nullptr;
    NSObject* _observer = nullptr;  // the orientation registration, kept by the centre
    int32_t _orientation = 1;
    CCSprite* _dim = nullptr;  // a child
    float _alpha = 0, _rotationRadians = 0;
    uint64_t _request = 0;  // the product request being answered (0: none)
};
