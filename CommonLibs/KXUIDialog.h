// The base of the library's own modal dialogs: a full-screen overlay view that darkens what lies behind
// it with a radial dim (clear in the middle, darkest in the corners) and brings its content in with a
// three-step shake. Subclasses build their box inside `contentView`.
//
//   KXUIDialogAlert* a = KXUIDialog::create<KXUIDialogAlert>();
//   a->titleLabel()->setText("Sorry");
//   a->show();            // a new overlay child above everything; the dialog takes every touch
//   ...
//   a->dismiss();         // fades out; the overlay lets the dialog go when the fade finished
//
// The animations run on the overlay's clock (OverlayRoot::tween): show fades the alpha 0 → 1 in 0.25 s
// (ease in and out) while the content's scale goes 0.25, after 0.05 s to 1.05 in 0.15 s, to 0.9 in 0.1 s
// and to 1 in 0.1 s, each step starting when the one before completes, finished or not. An animated
// dismiss fades to 0 in 0.25 s (linear); only a fade that finished takes the dialog off the overlay and
// clears `shown`, so an interrupted fade leaves the dialog shown at the alpha it reached.
//
// The desktop window stays portrait, so nothing posts the orientation notification on this platform; the
// dialog still follows it (didOrientationChange, and the pure table orientationLayout).
#pragma once

#include <string>

#include "overlay/OverlayRoot.h"
#include "overlay/UIView.h"

class NSNotification;
class CCSprite;
typedef struct _cairo cairo_t;

inline constexpr const char* kUIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* kUIApplicationStatusBarOrientationUserInfoKey = "UIApplicationStatusBarOrientationUserInfoKey";

// A sprite of the radial dim (KXUIDialog::drawRect) at the size; nullptr without a GL view.
CCSprite* KXUIMakeDimSprite(const CGSize& size);

class KXUIDialog : public UIView {
public:
    template <class T = KXUIDialog>
    static T* create() {
        return obelCreate<T>([](T* d) { return d->init(); });
    }

    bool init() override;
    ~KXUIDialog() override;

    bool shown() const { return _shown; }
    NSObject* attachment() const { return _attachment.get(); }
    void setAttachment(NSObject* attachment) { _attachment = attachment; }
    UIView* contentView() const { return _contentView; }

    virtual void show(bool animated = true);
    virtual void dismiss(bool animated = true);

    // The dialog's alpha (0..1), applied to everything it draws.
    float alpha() const { return _alpha; }
    void setAlpha(float alpha);
    // The scale of the content about its centre.
    float contentScale() const;

    // The three entrance steps; each starts the next when its animation completes.
    void shakeStep1();
    void shakeStep2();
    void shakeStep3();

    // The dim of a rectangle, drawn into a cairo context: a radial gradient from the rectangle's centre
    // to half its diagonal, black at alphas 0, 0.35 and 0.6 at 0, 0.5 and 1, extended past the end.
    static void drawRect(cairo_t* cr, const CGRect& rect);

    struct OrientationLayout {
        float rotation;  // radians
        CGRect bounds;
    };
    // The rotation and bounds for an interface orientation on a key window of `keyBounds`.
    static OrientationLayout orientationLayout(long orientation, const CGRect& keyBounds);
    // The orientation a status-bar orientation notification announces, from its user information (0 when
    // it carries none that is a number).
    static long orientationOf(NSNotification* notification);
    // Turns `view` by the layout's rotation (negative: counter-clockwise on the screen, as the phone's
    // views turn) and gives it the layout's bounds about its centre, at once.
    static void applyOrientationLayout(UIView* view, const OrientationLayout& layout);
    // Reads the orientation from the notification's user information and applies the table.
    void didOrientationChange(NSNotification* notification);
    float rotation() const { return _rotationRadians; }

    // ---- UIView ----------------------------------------------------------------------------------------
    bool isModal() const override { return _shown; }
    bool touchBegan(const CGPoint& point) override;
    void touchMoved(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;
    void touchCancelled() override;
    void visit() override;

protected:
    void frameChanged() override;
    // Lays the box out; the subclasses' layoutSubviews run from here too.
    void relayoutContent();

private:
    void rebuildDim();
    void setContentScale(float scale);
    void releaseFromOverlay();

    bool _shown = false;
    NSObject* _observer = nullptr;  // the orientation registration, kept by the centre
    float _alpha = 1;
    float _rotationRadians = 0;
    Ref<NSObject> _attachment;
    UIView* _contentView = nullptr;  // the only direct subview
    CCSprite* _dim = nullptr;        // a child behind the content
    CGSize _dimSize{0, 0};
    WeakRef<UIView> _tracking;
};
