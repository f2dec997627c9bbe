/*
 * Connects a window to the GL view its root controller supplies and decides when that view is laid
 * out. The view is fetched once, when the controller is set; changes then raise a flag that
 * layoutIfNeeded consumes once the window is visible.
 */
#include "overlay/UIWindow.h"

#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "overlay/UIApplication.h"
#include "platform/DeviceProfile.h"

CGRect UIScreen::mainScreenBounds() {
    const platform::DeviceProfile& p = platform::currentProfile();
    return CGRectMake(0, 0, static_cast<float>(p.pointsWidth), static_cast<float>(p.pointsHeight));
}

bool UINavigationController::initWithRootViewController(NSObject* root) {
    _root = root;
    return true;
}

// The root is held weakly; once it is gone both casts fail and the answer is nullptr.
CCGLView* UINavigationController::view() const {
    NSObject* root = _root.get();
    if (auto* director = dynamic_cast<CCDirector*>(root)) return director->view();
    if (auto* controller = dynamic_cast<UIViewController*>(root)) return controller->view();
    return nullptr;
}

UIWindow* UIWindow::windowWithFrame(const CGRect& frame) {
    return obelCreate<UIWindow>([&](UIWindow* w) { return w->initWithFrame(frame); });
}

UIWindow::~UIWindow() = default;

bool UIWindow::initWithFrame(const CGRect& frame) {
    _frame = frame;
    return true;
}

void UIWindow::setRootViewController(UIViewController* controller) {
    _rootViewController = controller;
    _contentView = controller ? controller->view() : nullptr;
    // A window not yet visible needs no flag here, since makeKeyAndVisible raises it.
    _needsLayout = _visible;
}

void UIWindow::removeSubview(CCGLView* view) {
    if (view && view == _contentView.get()) _contentView.reset();
}

void UIWindow::makeKeyAndVisible() {
    _visible = true;
    _needsLayout = true;
    UIApplication::sharedApplication()->setKeyWindow(this);
}

bool UIWindow::isKeyWindow() const {
    return UIApplication::hasSharedApplication() && UIApplication::sharedApplication()->keyWindow() == this;
}

bool UIWindow::layoutIfNeeded() {
    if (!_needsLayout || !_visible) return false;
    // Cleared before the content check, so a window without a view waits for the next change
    // instead of trying again.
    _needsLayout = false;
    if (!_contentView) return false;
    _contentView->layoutSubviews();
    return true;
}
