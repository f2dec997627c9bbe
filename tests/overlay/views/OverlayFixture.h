// A headless view with the overlay installed on a manual clock, a scene under it, and touches through the
// real dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HeadlessView.h"
#include "MenuTouches.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "support/CCFileUtils.h"

class OverlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The content kit's bundle: the alert box picture and the movie.
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
        view = std::make_unique<HeadlessView>(320, 480);
        ASSERT_TRUE(*view);
        overlay = OverlayRoot::sharedOverlay();
        ASSERT_NE(overlay, nullptr);
        overlay->setClock([this] { return now; });
        scene = CCScene::node();
        view->frame(scene);
        touches = std::make_unique<menutest::TouchPlayer>(view->view);
    }
    void TearDown() override {
        touches.reset();
        view.reset();
        setAlertSink(nullptr);
    }
    // Moves the clock and draws one frame.
    void frame(double seconds = 1.0 / 60) {
        now += seconds;
        view->frame();
    }
    void tap(CGPoint viewPoint) { touches->play(menutest::tap(viewPoint.x, viewPoint.y)); }
    // The centre of a button of a shown alert, in view points.
    static CGPoint buttonCentre(UIAlertView* a, int index) {
        const CGRect box = a->frameInOverlay();
        const CGRect b = a->buttonFrame(index);
        return CGPointMake(box.origin.x + b.origin.x + b.size.width / 2, box.origin.y + b.origin.y + b.size.height / 2);
    }

    std::unique_ptr<HeadlessView> view;
    OverlayRoot* overlay = nullptr;
    CCScene* scene = nullptr;
    std::unique_ptr<menutest::TouchPlayer> touches;
    double now = 10;
};

// Records what an alert's delegate hears.
class RecordingAlertDelegate : public NSObject, public UIAlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(UIAlertView* a, int index) override {
        clicks.push_back(index);
        lastAlert = a;
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int index) override { dismissed.push_back(index); }
    std::vector<int> clicks;
    std::vector<int> dismissed;
    UIAlertView* lastAlert = nullptr;
};

// An object whose end is seen.
class Tracked : public NSObject {
public:
    explicit Tracked(bool* freed) : _freed(freed) {}
    ~Tracked() override { *_freed = true; }

private:
    bool* _freed;
};
