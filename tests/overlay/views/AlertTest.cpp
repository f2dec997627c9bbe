// The overlay host and its modal alert: drawing over a running scene, buttons, keys, touches that never
// reach the game while the alert shows, and the alert's lifetime.
#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "overlay/UIView.h"
#include "platform/ImageIO.h"
#include "platform/SystemAlert.h"
#include "ScreenshotFiles.h"

namespace {

using Key = platform::WindowEvent::Key;

platform::WindowEvent keyEvent(Key key) {
    platform::WindowEvent e{platform::WindowEvent::Type::KeyDown};
    e.key = key;
    return e;
}

// A game menu under the overlay: a full-screen layer at the menus' priority that logs what it hears.
menutest::Under* addMenuLayer(CCScene* scene, menutest::Log* log) {
    menutest::Under* under = menutest::Under::make("menu", log, -128);
    scene->addChild(under);
    return under;
}

}  // namespace

TEST_F(OverlayFixture, TheOverlayIsTheNotificationNodeEntersItselfAndSurvivesSceneChanges) {
    EXPECT_EQ(CCDirector::sharedDirector()->notificationNode(), overlay);
    EXPECT_TRUE(overlay->isRunning());
    EXPECT_EQ(OverlayRoot::sharedOverlay(), overlay);  // one overlay
    view->frame(CCScene::node());
    frame();
    EXPECT_EQ(OverlayRoot::currentOverlay(), overlay);
    EXPECT_TRUE(overlay->isRunning());
}

TEST_F(OverlayFixture, FramesInViewCoordinatesBecomeNodePositions) {
    EXPECT_EQ(overlay->viewSize().width, 320);
    EXPECT_EQ(overlay->viewSize().height, 480);
    const CGPoint p = overlay->positionForFrame(CGRectMake(10, 20, 100, 40));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 480 - 20 - 40);
    UIView* outer = UIView::viewWithFrame(CGRectMake(10, 20, 100, 40));
    UIView* inner = UIView::viewWithFrame(CGRectMake(5, 6, 10, 10));
    outer->addSubview(inner);
    overlay->addSubview(outer);
    // Nodes are anchored in the middle: the position is the frame's centre, y up.
    EXPECT_EQ(outer->position().x, 60);
    EXPECT_EQ(outer->position().y, 480 - 20 - 20);
    EXPECT_EQ(inner->position().x, 10);
    EXPECT_EQ(inner->position().y, 40 - 6 - 5);
    EXPECT_EQ(inner->frameInOverlay().origin.x, 15);
    EXPECT_EQ(inner->frameInOverlay().origin.y, 26);
    EXPECT_EQ(inner->convertFromOverlay(CGPointMake(16, 27)).x, 1);
    EXPECT_EQ(inner->superview(), outer);
    EXPECT_EQ(outer->superview(), nullptr);
}

TEST_F(OverlayFixture, AChineseAlertOverARunningSceneAnswersItsSecondButtonAndGoes) {
    menutest::Log log;
    addMenuLayer(scene, &log);
    CCLayerColor* backdrop = CCLayerColor::layerWithColor(ccColor4B{60, 160, 90, 255});
    scene->addChild(backdrop, -1);
    auto sink = std::make_shared<RecordingAlertSink>();
    setAlertSink(sink);
    Ref<RecordingAlertDelegate> delegate(obelCreate<RecordingAlertDelegate>());
    {
        // The shaders and glyph caches of the first draw stay; they are not the alert's.
        AutoreleasePool pool;
        UIAlertView::alertWithTitle("warm", "up", nullptr, "A", {"B"})->show();
        frame(1);
        ASSERT_TRUE(sink->press(0, 0));
        frame(1);
        sink->shown.clear();
    }
    const long before = NSObject::liveObjectCount();
    bool attachmentFreed = false;
    {
        AutoreleasePool pool;
        UIAlertView* a = UIAlertView::alertWithTitle("抱歉", "无法登陆排行榜，请稍后再试。", delegate.get(), "取消", {"确认"});
        ASSERT_NE(a, nullptr);
        auto* attachment = new Tracked(&attachmentFreed);
        a->setUserObject(attachment);  // rides along with the alert, as an attachment does
        attachment->release();
        a->setTag(42);
        a->show();
    }
    ASSERT_EQ(sink->shown.size(), 1u);
    UIAlertView* a = sink->shown[0].alert.get();
    ASSERT_NE(a, nullptr);  // the overlay keeps the shown alert alive
    EXPECT_EQ(sink->shown[0].title, "抱歉");
    EXPECT_EQ(sink->shown[0].message, "无法登陆排行榜，请稍后再试。");
    EXPECT_EQ(sink->shown[0].buttons, (std::vector<std::string>{"取消", "确认"}));
    EXPECT_EQ(sink->shown[0].tag, 42);
    EXPECT_TRUE(overlay->isModalShowing());
    for (int i = 0; i < 20; ++i) {  // the show animation ends
        AutoreleasePool pool;
        frame();
    }

    // The box is centred; two buttons side by side along its bottom.
    const CGRect box = a->frameInOverlay();
    EXPECT_EQ(box.size.width, UIAlertView::kWidth);
    EXPECT_NEAR(box.origin.x + box.size.width / 2, 160, 0.5);
    EXPECT_NEAR(box.origin.y + box.size.height / 2, 240, 0.5);
    EXPECT_EQ(a->buttonFrame(0).origin.y, a->buttonFrame(1).origin.y);
    EXPECT_EQ(a->buttonFrame(1).origin.x, UIAlertView::kWidth / 2);
    EXPECT_EQ(a->buttonFrame(1).origin.y + UIAlertView::kButtonHeight, box.size.height);

    platform::Image shot = view->view->readPixels();
    obeltest::writeShot(shot, "overlay_alert.png");
    // Outside the box the green scene shows through the veil, darker; inside the box it is light.
    const uint8_t* outside = shot.pixel(10, 10);
    EXPECT_LT(outside[1], 160 - 30);
    EXPECT_GT(outside[1], 60);
    const uint8_t* inside = shot.pixel(static_cast<int>(box.origin.x + 20), static_cast<int>(box.origin.y + 10));
    EXPECT_GT(inside[0], 200);
    EXPECT_GT(inside[2], 200);

    // Touches outside the buttons are swallowed: the menu at -128 hears nothing.
    {
        AutoreleasePool pool;
        tap(CGPointMake(10, 10));
        tap(CGPointMake(160, box.origin.y + 10));
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(delegate->clicks.empty());
        tap(buttonCentre(a, 1));
    }
    EXPECT_EQ(delegate->clicks, std::vector<int>{1});
    EXPECT_EQ(delegate->lastAlert, a);
    EXPECT_FALSE(overlay->isModalShowing());  // closing: touches pass at once
    for (int i = 0; i < 20; ++i) {
        AutoreleasePool pool;
        frame();
    }
    EXPECT_EQ(delegate->dismissed, std::vector<int>{1});
    EXPECT_TRUE(overlay->subviews().empty());  // the veil went too
    EXPECT_EQ(sink->shown[0].alert.get(), nullptr);
    EXPECT_TRUE(attachmentFreed);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
    EXPECT_TRUE(log.empty());

    tap(CGPointMake(10, 10));
    EXPECT_EQ(log, (menutest::Log{"menu:began", "menu:ended"}));
}

TEST_F(OverlayFixture, ATouchThatSlidesOffItsButtonPressesNothing) {
    Ref<RecordingAlertDelegate> delegate(obelCreate<RecordingAlertDelegate>());
    UIAlertView* a = UIAlertView::alertWithTitle("T", "M", delegate.get(), "A", {"B"});
    a->show();
    frame(1);
    const CGPoint b0 = buttonCentre(a, 0);
    touches->play({{menutest::kDown, b0.x, b0.y}, {menutest::kMove, 5, 5}, {menutest::kUp, 5, 5}});
    EXPECT_TRUE(delegate->clicks.empty());
    EXPECT_TRUE(a->isModal());
    // Pressed on one button, let go on the other: the one under the finger at the end counts.
    const CGPoint b1 = buttonCentre(a, 1);
    touches->play({{menutest::kDown, b0.x, b0.y}, {menutest::kMove, b1.x, b1.y}, {menutest::kUp, b1.x, b1.y}});
    EXPECT_EQ(delegate->clicks, std::vector<int>{1});
}

TEST_F(OverlayFixture, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        Key key;
        int expected;  // -1: nothing pressed
    };
    const Case cases[] = {
        {"Cancel", {"OK"}, Key::Return, 1},
        {"Cancel", {"OK"}, Key::Escape, 0},
        {"Cancel", {"One", "Two"}, Key::Return, 1},
        {"Cancel", {}, Key::Return, 0},   // the only button
        {"", {"OK"}, Key::Escape, -1},    // no cancel button: Escape does nothing
        {"", {"A", "B"}, Key::Return, 0},
        {"Cancel", {"OK"}, Key::Backspace, -1},
    };
    for (const Case& c : cases) {
        Ref<RecordingAlertDelegate> delegate(obelCreate<RecordingAlertDelegate>());
        UIAlertView* a = UIAlertView::alertWithTitle("T", "M", delegate.get(), c.cancel, c.others);
        a->show();
        const bool used = overlay->handleKeyboard(keyEvent(c.key));
        EXPECT_EQ(used, c.expected >= 0) << c.cancel << " " << static_cast<int>(c.key);
        if (c.expected >= 0) {
            EXPECT_EQ(delegate->clicks, std::vector<int>{c.expected});
        } else {
            EXPECT_TRUE(delegate->clicks.empty());
        }
        a->dismissWithClickedButtonIndex(0, false);
        EXPECT_TRUE(overlay->subviews().empty());
    }
    // With no alert the keys are not the overlay's.
    EXPECT_FALSE(overlay->handleKeyboard(keyEvent(Key::Return)));
}

TEST_F(OverlayFixture, ButtonIndexesFollowTheOrderButtonsWereAdded) {
    UIAlertView* a = UIAlertView::alertWithTitle("T", "", nullptr, "Cancel", {"A", "B"});
    EXPECT_FALSE(a->hasMessage());
    EXPECT_EQ(a->addButtonWithTitle("C"), 3);
    EXPECT_EQ(a->numberOfButtons(), 4);
    EXPECT_EQ(a->cancelButtonIndex(), 0);
    EXPECT_EQ(a->firstOtherButtonIndex(), 1);
    EXPECT_EQ(a->buttonTitleAtIndex(3), "C");
    EXPECT_EQ(a->buttonTitleAtIndex(4), "");
    EXPECT_EQ(a->buttonTitleAtIndex(-1), "");
    a->show();
    // Three and more buttons stand one under the other, the cancel button last.
    EXPECT_LT(a->buttonFrame(1).origin.y, a->buttonFrame(2).origin.y);
    EXPECT_LT(a->buttonFrame(3).origin.y, a->buttonFrame(0).origin.y);
    EXPECT_EQ(a->buttonFrame(0).size.width, UIAlertView::kWidth);
    EXPECT_FALSE(a->pressButtonAtIndex(4));
    EXPECT_FALSE(a->pressButtonAtIndex(-1));
    EXPECT_TRUE(a->pressButtonAtIndex(3));
    EXPECT_FALSE(a->pressButtonAtIndex(3));  // closing: a second press is not heard
}

TEST_F(OverlayFixture, ShowingTwiceShowsOnceAndADelegateFreedMeanwhileIsNotCalled) {
    auto sink = std::make_shared<RecordingAlertSink>();
    setAlertSink(sink);
    auto* delegate = new RecordingAlertDelegate();
    UIAlertView* a = UIAlertView::alertWithTitle("T", "M", delegate, "OK", {});
    a->show();
    a->show();
    EXPECT_EQ(sink->shown.size(), 1u);
    EXPECT_EQ(overlay->subviews().size(), 2u);  // the veil and the alert
    delegate->release();
    EXPECT_EQ(a->delegate(), nullptr);
    EXPECT_TRUE(sink->press(0, 0));  // no call to the freed delegate
    EXPECT_FALSE(sink->press(1, 0));
}

TEST_F(OverlayFixture, ThePlatformAlertCallDrawsOnTheOverlay) {
    auto sink = std::make_shared<RecordingAlertSink>();
    setAlertSink(sink);
    installOverlayAlertPresenter();
    int answered = -1;
    platform::showAlert({"Title", "Message", "Cancel", {"OK"}, [&](int i) { answered = i; }});
    platform::setAlertPresenter(nullptr);
    ASSERT_EQ(sink->shown.size(), 1u);
    EXPECT_EQ(sink->shown[0].buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_TRUE(sink->press(0, 1));
    EXPECT_EQ(answered, 1);
}

TEST_F(OverlayFixture, TweensRunOnTheOverlaysClockEvenWhileTheDirectorIsPaused) {
    std::vector<float> steps;
    bool finished = false;
    NSObject* owner = overlay;
    overlay->tween(owner, 1.0, OverlayCurve::Linear, [&](float v) { steps.push_back(v); }, [&](bool f) { finished = f; });
    CCDirector::sharedDirector()->pause();
    frame(0.25);
    frame(0.5);
    EXPECT_FALSE(finished);
    frame(0.5);
    EXPECT_TRUE(finished);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 0.25f);
    EXPECT_FLOAT_EQ(steps[1], 0.75f);
    EXPECT_FLOAT_EQ(steps[2], 1.0f);
    EXPECT_EQ(overlay->taskCount(), 0u);
    CCDirector::sharedDirector()->resume();
}

TEST_F(OverlayFixture, ACancelledTweenCompletesUnfinishedAndATweenOfAFreedOwnerStops) {
    bool finished = true;
    int steps = 0;
    const auto id = overlay->tween(overlay, 1.0, OverlayCurve::EaseOut, [&](float) { ++steps; }, [&](bool f) { finished = f; });
    overlay->cancel(id);
    EXPECT_FALSE(finished);
    overlay->advance(2);
    EXPECT_EQ(steps, 0);
    auto* owner = new NSObject();
    overlay->addTicker(owner, [&](double) { ++steps; });
    overlay->advance(0.1);
    EXPECT_EQ(steps, 1);
    owner->release();
    overlay->advance(0.1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(overlay->taskCount(), 0u);
}

TEST(OverlayCurves, EndsAndMiddlesOfTheTimingCurves) {
    for (OverlayCurve c : {OverlayCurve::Linear, OverlayCurve::EaseInOut, OverlayCurve::EaseIn, OverlayCurve::EaseOut}) {
        EXPECT_EQ(overlayCurveValue(c, 0), 0);
        EXPECT_EQ(overlayCurveValue(c, 1), 1);
        EXPECT_EQ(overlayCurveValue(c, -1), 0);
        EXPECT_EQ(overlayCurveValue(c, 2), 1);
        float last = 0;
        for (int i = 1; i <= 20; ++i) {
            const float v = overlayCurveValue(c, i / 20.0f);
            EXPECT_GE(v, last);
            last = v;
        }
    }
    EXPECT_NEAR(overlayCurveValue(OverlayCurve::EaseInOut, 0.5f), 0.5f, 1e-4);
    EXPECT_LT(overlayCurveValue(OverlayCurve::EaseIn, 0.5f), 0.4f);
    EXPECT_GT(overlayCurveValue(OverlayCurve::EaseOut, 0.5f), 0.6f);
}

TEST(OverlayWithoutView, AnAlertWithoutAGLViewBehavesTheSameAndDrawsNothing) {
    auto sink = std::make_shared<RecordingAlertSink>();
    setAlertSink(sink);
    EXPECT_FALSE(OverlayRoot::canDraw());
    Ref<RecordingAlertDelegate> delegate(obelCreate<RecordingAlertDelegate>());
    UIAlertView* a = UIAlertView::alertWithTitle("抱歉", "m", delegate.get(), "OK", {"More"});
    a->show();
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isModalShowing());
    EXPECT_GT(a->frame().size.height, UIAlertView::kButtonHeight);  // laid out from measured text
    EXPECT_TRUE(sink->press(0, 1));
    overlay->advance(1);
    EXPECT_EQ(delegate->clicks, std::vector<int>{1});
    EXPECT_EQ(delegate->dismissed, std::vector<int>{1});
    EXPECT_FALSE(overlay->isModalShowing());
    setAlertSink(nullptr);
}

TEST_F(OverlayFixture, AVeryLongMessageIsCutSoTheBoxAndItsButtonsFitTheView) {
    std::string message;
    for (int i = 0; i < 400; ++i) message += "A long message line. ";
    UIAlertView* a = UIAlertView::alertWithTitle("Title", message, nullptr, "Cancel", {"OK"});
    a->show();
    const CGRect box = a->frameInOverlay();
    EXPECT_GE(box.origin.y, 0);
    EXPECT_LE(box.origin.y + box.size.height, 480);
    const CGPoint ok = buttonCentre(a, 1);
    EXPECT_LT(ok.y, 480);
}

TEST_F(OverlayFixture, AfterTheWindowChangesSizeTheAlertIsCentredAndTheVeilCoversTheView) {
    UIAlertView* a = UIAlertView::alertWithTitle("Title", "Message", nullptr, "Cancel", {"OK"});
    a->show();
    frame();
    view->view->setFrame(CGRectMake(0, 0, 480, 320));
    frame();
    ASSERT_EQ(overlay->viewSize().width, 480);
    const CGRect box = a->frameInOverlay();
    EXPECT_NEAR(box.origin.x + box.size.width / 2, 240, 0.5);
    EXPECT_NEAR(box.origin.y + box.size.height / 2, 160, 0.5);
    const std::vector<UIView*> views = overlay->subviews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->frame().size.width, 480);  // the veil
    EXPECT_EQ(views[0]->frame().size.height, 320);
}

// An alert raised while the application launches (before there is a view) is modal at once, but its box
// picture cannot load and no recorder listens yet: once there is a view, the ones still showing get their
// box and the sink hears of them (once); one answered meanwhile is left alone.
TEST(AlertBeforeAView, OnceThereIsAViewTheAlertsStillShowingGetTheirBoxAndAreRecordedOnce) {
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    ASSERT_FALSE(OverlayRoot::canDraw()) << "this case starts without a view";
    Ref<RecordingAlertDelegate> delegate(obelCreate<RecordingAlertDelegate>());
    Ref<UIAlertView> early(UIAlertView::alertWithTitle("Save", "Lost", delegate.get(), "Replay", {"Accept"}));
    Ref<UIAlertView> answered(UIAlertView::alertWithTitle("Gone", "", nullptr, "OK", {}));
    early->show();
    answered->show();
    EXPECT_TRUE(early->isModal());
    answered->dismissWithClickedButtonIndex(0, false);
    UIAlertView::finishAlertsShownWithoutView();  // still no view: nothing to do yet

    auto sink = std::make_shared<RecordingAlertSink>();
    setAlertSink(sink);
    {
        HeadlessView view(320, 480);
        ASSERT_TRUE(view);
        double now = 0;
        OverlayRoot* overlay = OverlayRoot::sharedOverlay();
        overlay->setClock([&now] { return now; });
        UIAlertView::finishAlertsShownWithoutView();
        UIAlertView::finishAlertsShownWithoutView();  // a second call finds nothing more to do
        ASSERT_EQ(sink->shown.size(), 1u) << "the sink hears of the alert still showing, once";
        EXPECT_EQ(sink->shown[0].alert.get(), early.get());
        EXPECT_EQ(answered->parent(), nullptr);

        CCScene* scene = CCScene::node();
        scene->addChild(CCLayerColor::layerWithColor(ccColor4B{60, 160, 90, 255}));
        view.frame(scene);
        now += 1;
        view.frame();
        // The alert is drawn with its box picture: light inside the box.
        const CGRect box = early->frameInOverlay();
        const platform::Image shot = view.view->readPixels();
        const uint8_t* inside = shot.pixel(static_cast<int>(box.origin.x + 20), static_cast<int>(box.origin.y + 10));
        EXPECT_GT(inside[0], 200);
        EXPECT_GT(inside[2], 200);
        EXPECT_TRUE(sink->press(0, 1));
        EXPECT_EQ(delegate->clicks, std::vector<int>{1});
        early->dismissWithClickedButtonIndex(1, false);
    }
    setAlertSink(nullptr);
}
