// The application's window and its view controllers: a window the size of the main screen whose root view
// controller supplies the GL view it shows; a view controller's rotation and status-bar answers; a
// navigation controller whose root is the engine's director (the director's view is its view).
//
//   UIWindow* w = UIWindow::windowWithFrame(UIScreen::mainScreenBounds());
//   w->setRootViewController(nav);
//   w->makeKeyAndVisible();        // the key window; the run loop lays it out before the first frame
#pragma once

#include <cstdint>

#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCGLView;

// Interface orientations and their masks.
enum : int32_t {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};
enum : uint32_t {
    UIInterfaceOrientationMaskPortrait = 1u << UIInterfaceOrientationPortrait,
    UIInterfaceOrientationMaskPortraitUpsideDown = 1u << UIInterfaceOrientationPortraitUpsideDown,
    UIInterfaceOrientationMaskAll = 0x1e,
};

// The main screen: its bounds in points are the running device profile's screen.
class UIScreen {
public:
    static CGRect mainScreenBounds();
};

class UIViewController : public NSObject {
public:
    // The view the controller shows (nil when it has none).
    virtual CCGLView* view() const { return nullptr; }
    virtual uint32_t supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAll; }
    virtual bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
        return orientation == UIInterfaceOrientationPortrait;
    }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual void willRotateToInterfaceOrientation(int32_t orientation, double duration) {
        (void)orientation, (void)duration;
    }
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}
};

// A navigation controller over a root object: a view controller, or the director, whose GL view it shows.
// The root is not kept alive by the controller (the director is a shared instance with its own end).
class UINavigationController : public UIViewController {
public:
    virtual bool initWithRootViewController(NSObject* root);
    NSObject* rootViewController() const { return _root.get(); }
    CCGLView* view() const override;
    bool isNavigationBarHidden() const { return _navigationBarHidden; }
    void setNavigationBarHidden(bool hidden) { _navigationBarHidden = hidden; }

private:
    WeakRef<NSObject> _root;
    bool _navigationBarHidden = false;
};

class UIWindow : public NSObject {
public:
    static UIWindow* windowWithFrame(const CGRect& frame);
    ~UIWindow() override;
    virtual bool initWithFrame(const CGRect& frame);

    CGRect frame() const { return _frame; }
    CGRect bounds() const { return CGRect{{0, 0}, _frame.size}; }
    UIViewController* rootViewController() const { return _rootViewController.get(); }
    // Retained; its view becomes the window's content view.
    void setRootViewController(UIViewController* controller);
    // The GL view shown (retained): the root view controller's view, until removed.
    CCGLView* contentView() const { return _contentView.get(); }
    // Takes the view out of the window (removing it from its superview); another view does nothing.
    void removeSubview(CCGLView* view);

    // The application's key window from now on; the view is laid out at the next layoutIfNeeded.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return _visible; }
    // Lays the content view out when the window became visible or changed since (answers whether it did).
    bool layoutIfNeeded();

private:
    CGRect _frame{{0, 0}, {0, 0}};
    Ref<UIViewController> _rootViewController;
    Ref<CCGLView> _contentView;
    bool _visible = false;
    bool _needsLayout = false;
};
