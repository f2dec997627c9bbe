// A harness run's script beyond touches, in process on a headless view with the overlay: typed text, an
// input method's composition and keys reach the focused text field through the view's window callbacks
// (wired as the application wires a window); alerts are drawn on the overlay as in the game, recorded for
// `--log alerts`, and pressed by `alert N` lines (N from 0, as the delegate counts); a press with no alert
// or no such button fails the run naming the script's line. The game program refuses a script line that
// does not parse (exit 2) and fails a run whose `alert N` finds no alert (exit 1).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "LogLines.h"
#include "TempAppHome.h"
#include "director/CCTouchInput.h"
#include "harness/Harness.h"
#include "harness/ScriptedInput.h"
#include "nodes/CCLayer.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "overlay/UITextField.h"
#include "platform/ImageIO.h"
#include "platform/SystemAlert.h"
#include "support/CCFileUtils.h"

namespace {

namespace fs = std::filesystem;

// What a text field's delegate hears of Return.
class ReturnCounter : public NSObject, public UITextFieldDelegate {
public:
    bool textFieldShouldReturn(UITextField*) override {
        ++returns;
        return true;
    }
    int returns = 0;
};

// The indices an alert's delegate is told.
class ClickList : public NSObject, public UIAlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(UIAlertView*, int index) override { clicks.push_back(index); }
    std::vector<int> clicks;
};

// A harness run in process: a green scene on a 320 × 480 headless view, the overlay on the run's frame
// clock, the window's keyboard callback handing keys and text to the overlay (as the application does),
// and a script written into the test's own folder.
class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);  // the alert box picture
        view = std::make_unique<HeadlessView>(320, 480);
        ASSERT_TRUE(*view);
        overlay = OverlayRoot::sharedOverlay();
        ASSERT_NE(overlay, nullptr);
        overlay->setClock([this] { return now; });
        CCGLView::WindowCallbacks callbacks;
        callbacks.keyboard = [](const platform::WindowEvent& e) { OverlayRoot::sharedOverlay()->handleKeyboard(e); };
        view->view->setWindowCallbacks(callbacks);
        CCScene* scene = CCScene::node();
        scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 200, 0, 255)));
        view->frame(scene);
        input = std::make_unique<CCTouchInput>(view->view);
    }
    void TearDown() override {
        harness.reset();
        input.reset();
        view.reset();
    }
    // A harness playing `script`, its sinks in place (alerts drawn and recorded).
    void start(const std::string& script) {
        put(home.root() + "/script.txt", script);
        harness::HarnessOptions o;
        o.headless = true;
        o.fixedClock = true;
        o.touches = home.root() + "/script.txt";
        o.logs["alerts"] = home.root() + "/alerts.jsonl";
        harness = std::make_unique<harness::Harness>(o, nullptr);
        std::string error;
        ASSERT_TRUE(harness->prepare(&error)) << error;
        harness->installSinks();
    }
    // Frames as the program runs them; false once the harness stops the run.
    bool run(long frames) {
        for (long i = 0; i < frames; ++i) {
            harness->beforeFrame(*input);
            now += 1.0 / 60;
            view->frame();
            if (!harness->afterFrame(view->view)) return false;
        }
        return true;
    }
    // The view's pixel (origin top left).
    std::vector<int> pixel(int x, int y) {
        const uint8_t* p = view->pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    TempAppHome home;
    std::unique_ptr<HeadlessView> view;
    OverlayRoot* overlay = nullptr;
    std::unique_ptr<CCTouchInput> input;
    std::unique_ptr<harness::Harness> harness;
    double now = 5;
};

}  // namespace

TEST_F(ScriptedRun, TypedTextComposedTextAndKeysReachTheFocusedField) {
    Ref<ReturnCounter> delegate(obelCreate<ReturnCounter>());
    UITextField* field = UITextField::textFieldWithFrame(CGRectMake(40, 200, 240, 30));
    field->setDelegate(delegate.get());
    overlay->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    start("1 text \"Obel \"\n"
          "2 compose \"ming\"\n"
          "3 text \"名字\"\n"
          "4 key Backspace\n"
          "5 text \"a\\\"b\\\\c\"\n"
          "6 key Return\n");
    ASSERT_TRUE(run(2));  // frame 1's line plays before the second frame
    EXPECT_EQ(field->text(), "Obel ");
    ASSERT_TRUE(run(1));
    EXPECT_EQ(field->markedText(), "ming") << "the composition shows, not yet typed";
    EXPECT_EQ(field->text(), "Obel ");
    ASSERT_TRUE(run(1));
    EXPECT_EQ(field->markedText(), "") << "the committed text ends the composition";
    EXPECT_EQ(field->text(), "Obel 名字");
    ASSERT_TRUE(run(1));
    EXPECT_EQ(field->text(), "Obel 名") << "Backspace takes one character of three bytes";
    ASSERT_TRUE(run(2));
    EXPECT_EQ(field->text(), "Obel 名a\"b\\c");
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_EQ(harness->finish(view->view), 0);
    // A recorded run keeps the keyboard lines, which read back as the same events.
    EXPECT_TRUE(field->resignFirstResponder());
}

TEST_F(ScriptedRun, KeysWithNoFocusedFieldChangeNothing) {
    UITextField* field = UITextField::textFieldWithFrame(CGRectMake(40, 200, 240, 30));
    overlay->addSubview(field);
    start("1 text \"lost\"\n2 key Return\n");
    ASSERT_TRUE(run(4));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(harness->finish(view->view), 0);
}

TEST_F(ScriptedRun, AnAlertIsDrawnOnTheOverlayRecordedAndPressedByItsLine) {
    start("30 alert 1\n");
    Ref<ClickList> delegate(obelCreate<ClickList>());
    ASSERT_TRUE(run(2));
    const std::vector<int> scene = pixel(160, 240);
    EXPECT_LT(scene[0], 10);
    EXPECT_GT(scene[1], 180) << "the green scene";
    UIAlertView* alert = UIAlertView::alertWithTitle("Obel", "Keep going?", delegate.get(), "Cancel", {"OK", "Later"});
    alert->show();
    EXPECT_EQ(harness::showingAlert(), alert);
    ASSERT_TRUE(run(20));  // the box has settled
    // The box in the middle, light; the veil darkens the scene beside it.
    const std::vector<int> box = pixel(160, 240), beside = pixel(10, 10);
    EXPECT_GT(box[0], 200) << "the alert's box";
    EXPECT_GT(box[2], 200) << "the alert's box";
    EXPECT_EQ(beside[0], 0);
    EXPECT_LT(beside[1], 150) << "the veil";
    EXPECT_GT(beside[1], 80) << "the veil";
    const std::string shots = std::string(OBEL_HARNESS_ARTEFACTS) + "/scripted-input";
    fs::create_directories(shots);
    std::string error;
    EXPECT_TRUE(platform::writePNG(shots + "/alert.png", view->view->readPixels(), &error)) << error;
    EXPECT_TRUE(delegate->clicks.empty());
    ASSERT_TRUE(run(10));  // the line at frame 30 plays
    EXPECT_EQ(delegate->clicks, (std::vector<int>{1}));
    ASSERT_TRUE(run(20));
    EXPECT_EQ(harness::showingAlert(), nullptr);
    EXPECT_EQ(pixel(160, 240), scene) << "the alert has gone";
    EXPECT_EQ(harness->finish(view->view), 0);
    EXPECT_EQ(harness->logs().lines("alerts"),
              "{\"frame\":2,\"title\":\"Obel\",\"message\":\"Keep going?\",\"buttons\":[\"Cancel\",\"OK\",\"Later\"]}\n");
}

TEST_F(ScriptedRun, ThePlatformsAlertIsDrawnAndAnsweredByIndex) {
    start("12 alert 0\n");
    std::vector<int> answers;
    platform::showAlert({"Save", "Lost", "Replay", {"Accept"}, [&](int i) { answers.push_back(i); }});
    ASSERT_NE(harness::showingAlert(), nullptr) << "the overlay shows it";
    ASSERT_TRUE(run(11));
    EXPECT_GT(pixel(160, 240)[0], 200);
    ASSERT_TRUE(run(30));
    EXPECT_EQ(answers, (std::vector<int>{0}));
    EXPECT_EQ(harness::showingAlert(), nullptr);
    EXPECT_EQ(harness->finish(view->view), 0);
    EXPECT_TRUE(obeltest::has(harness->logs().lines("alerts"), "\"title\":\"Save\",\"message\":\"Lost\",\"buttons\":[\"Replay\",\"Accept\"]"));
}

TEST_F(ScriptedRun, APressWithNoAlertOrNoSuchButtonFailsTheRunAtItsLine) {
    struct Case {
        bool show;
        const char* script;
        const char* message;
    };
    for (const Case& c : {Case{false, "# nothing shows\n3 alert 0\n", "line 2 (alert 0) at frame 3: no alert is showing"},
                          Case{true, "3 alert 2\n",
                               "line 1 (alert 2) at frame 3: the alert \"Sure?\" has no button 2 (its buttons, from 0: "
                               "\"Cancel\", \"OK\")"}}) {
        Ref<ClickList> delegate(obelCreate<ClickList>());
        start(c.script);
        UIAlertView* alert = nullptr;
        if (c.show) {
            alert = UIAlertView::alertWithTitle("Sure?", "", delegate.get(), "Cancel", {"OK"});
            alert->show();
        }
        testing::internal::CaptureStderr();
        EXPECT_TRUE(run(3)) << c.script;
        EXPECT_FALSE(run(1)) << "the run stops in the frame the line plays: " << c.script;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(obeltest::has(err, c.message)) << err;
        EXPECT_EQ(harness->finish(view->view), 1);
        EXPECT_TRUE(delegate->clicks.empty());
        if (alert) alert->dismissWithClickedButtonIndex(0, false);
        harness.reset();
    }
}

TEST_F(ScriptedRun, TheRecordedScriptKeepsKeysTextAndAlertPresses) {
    UITextField* field = UITextField::textFieldWithFrame(CGRectMake(40, 200, 240, 30));
    overlay->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    put(home.root() + "/typed.txt", "1 text \"say \\\"hi\\\"\"\n2 key Return\n4 alert 0\n");
    harness::HarnessOptions o;
    o.fixedClock = true;
    o.touches = home.root() + "/typed.txt";
    o.record = home.root() + "/recorded.txt";
    harness = std::make_unique<harness::Harness>(o, nullptr);
    std::string error;
    ASSERT_TRUE(harness->prepare(&error)) << error;
    harness->installSinks();
    UIAlertView::alertWithTitle("Go?", "", nullptr, "No", {})->show();
    ASSERT_TRUE(run(6));
    const std::string recorded = harness->recordedScript();
    EXPECT_TRUE(obeltest::has(recorded, "\n1 text \"say \\\"hi\\\"\"\n2 key Return\n4 alert 0\n")) << recorded;
    CCTouchScript again;
    ASSERT_TRUE(again.parse(recorded, &error)) << error;
    ASSERT_EQ(again.events().size(), 3u);
    EXPECT_EQ(again.events()[0].text, "say \"hi\"");
    EXPECT_EQ(field->text(), "say \"hi\"");
    EXPECT_EQ(harness->finish(view->view), 0);
}

// The game program: a script line that does not parse is refused before the run (exit 2); an alert press
// with no alert showing fails the run (exit 1); keyboard lines with no field play through (exit 0).
TEST(ScriptedInputProgram, BadLinesAreRefusedAndAMissingAlertFailsTheRun) {
    TempAppHome home;
    const std::string bad = home.root() + "/bad.txt", lost = home.root() + "/lost.txt", typed = home.root() + "/typed.txt";
    put(bad, "1 down 10 10\n2 up 10 10\n3 key Enter\n");
    put(lost, "5 alert 1\n");
    put(typed, "5 text \"名字\"\n6 key Return\n7 key Escape\n");
    auto runWith = [](const std::string& script) {
        return runProgram({OBEL_GAME_PROGRAM, "--headless", "--profile", "phone", "--bundle", OBEL_CONTENT_BUNDLE_DIR, "--start",
                           "menu", "--frames", "20", "--touches", script});
    };
    EXPECT_EQ(runWith(bad).exitCode, 2);
    const ProgramRun missing = runWith(lost);
    EXPECT_EQ(missing.exitCode, 1) << missing.out;
    EXPECT_TRUE(obeltest::has(missing.out, "harness: 6 frames")) << "the run stops at the line's frame\n" << missing.out;
    const ProgramRun plain = runWith(typed);
    EXPECT_EQ(plain.exitCode, 0) << plain.out;
}
