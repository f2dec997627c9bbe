/*
 * Checks the alert dialog's layout arithmetic and its handling of touches. Most tests set the
 * texts, show the dialog without animation and compare frames with sums worked out from fixed font
 * metrics, so a changed margin or line height shows up as a wrong number. The fixture holds the
 * dialog in a Ref, which lets a test still question it after it has left the overlay. The later
 * tests send taps in overlay coordinates and run frames, because a button first tells the delegate
 * and the dialog then fades out over several frames.
 */
#include <string>

#include "KXDialogFixture.h"
#include "KXUIDialogAlert.h"

namespace {

// With the fixed metrics the bold 18 title is t = 22.5 tall; the content's font 16 gives 20-point lines.
constexpr float kAlertT = 22.5f;

// Every line ends in a newline, the last one too. That trailing newline adds no height: three
// lines at font 16 measure 3 * 20 = 60, and the view is 60 + 10 = 70 tall.
std::string linesOf(int n, const char* line = "short") {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(line) + "\n";
    return s;
}

class KXUIDialogAlertLayout : public KXDialogFixture {
protected:
    void SetUp() override {
        KXDialogFixture::SetUp();
        alert = KXUIDialog::create<KXUIDialogAlert>();
    }
    float boxHeight() { return alert->baseView()->frame().size.height; }
    Ref<KXUIDialogAlert> alert;
};

TEST_F(KXUIDialogAlertLayout, TitleWithoutContent) {
    alert->contentTextView()->setText("");
    alert->show(false);
    // 75 is 15 above the title plus the 60-point strip for the buttons. The further 15 under the
    // content is added only when there is content, so the height here is 15 + 22.5 + 60 = 97.5.
    EXPECT_FLOAT_EQ(boxHeight(), 75 + kAlertT);
    EXPECT_TRUE(CGRectEqualToRect(alert->contentTextView()->frame(), CGRectZero));
    EXPECT_FALSE(alert->contentTextView()->isScrollEnabled());
    EXPECT_FALSE(alert->contentTextView()->isUserInteractionEnabled());
    EXPECT_TRUE(CGRectEqualToRect(alert->titleLabel()->frame(), CGRectMake(12, 15, 260, kAlertT)));
}

TEST_F(KXUIDialogAlertLayout, NeitherTitleNorContent) {
    alert->titleLabel()->setText("");
    alert->contentTextView()->setText("");
    alert->show(false);
    EXPECT_FLOAT_EQ(boxHeight(), 75);
    // The buttons start 60 above the bottom, here 75 - 60 = 15. Across, 12 + 127 + 6 + 127 + 12
    // fills the width of 284.
    EXPECT_TRUE(CGRectEqualToRect(alert->defaultButton()->frame(), CGRectMake(12, 15, 127, 43)));
    EXPECT_TRUE(CGRectEqualToRect(alert->otherButton()->frame(), CGRectMake(145, 15, 127, 43)));
    EXPECT_TRUE(CGRectEqualToRect(alert->titleLabel()->frame(), CGRectZero));
}

struct ContentCase {
    const char* name;
    int lines;
    // Lines are 1.25 times the font size: 20 points at 16 and 18 points at 14.4. The smaller size
    // lets the table come close to the limit of 100 from both sides.
    float fontSize;
    float frameHeight;  // the text view's
    bool scrolls;
};
class KXUIDialogAlertContent : public KXUIDialogAlertLayout, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(KXUIDialogAlertContent, FrameAndScrollingFollowTheMeasuredHeight) {
    const auto& c = GetParam();
    alert->contentTextView()->setFont("Helvetica", c.fontSize);
    alert->contentTextView()->setText(linesOf(c.lines));
    alert->show(false);
    KXUITextView* v = alert->contentTextView();
    EXPECT_FLOAT_EQ(v->frame().size.height, c.frameHeight);
    EXPECT_FLOAT_EQ(v->frame().origin.y, 15 + kAlertT);  // under the title
    EXPECT_FLOAT_EQ(v->frame().size.width, 260);
    EXPECT_EQ(v->isScrollEnabled(), c.scrolls);
    EXPECT_EQ(v->isUserInteractionEnabled(), c.scrolls);
    // The box measures the content at 258, at most 100.
    EXPECT_FLOAT_EQ(boxHeight(), 15 + kAlertT + std::min(c.frameHeight - 10, 100.0f) + 15 + 60);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KXUIDialogAlertContent,
    ::testing::Values(ContentCase{"WrapsTo200", 10, 16, 110, true},   // capped at 100 + 10
                      ContentCase{"ThreeShortLines", 3, 16, 70, false},
                      ContentCase{"At100", 5, 14.4f, 100, false},     // 90 + 10 is not above 100
                      ContentCase{"JustAbove", 6, 14.4f, 110, true}),  // 108 + 10
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KXUIDialogAlertLayout, ContentWrapsAtTheTextViewsOwnWidth) {
    // 30 characters of 8 points: one line at 258 (32 a line), two at 234 (29 a line).
    alert->contentTextView()->setText(std::string(30, 'x'));
    alert->show(false);
    // The box counts a single line, 132.5 in all, while the view is sized for two lines plus 10.
    // Measuring both at one width would break one of these two checks.
    EXPECT_FLOAT_EQ(boxHeight(), 15 + kAlertT + 20 + 15 + 60);
    EXPECT_FLOAT_EQ(alert->contentTextView()->frame().size.height, 40 + 10);
}

TEST_F(KXUIDialogAlertLayout, BoxIs284WideAndCentredWithFixedButtons) {
    alert->defaultButton()->setTitle("A much longer button title than fits");
    alert->show(false);
    // The left edge is (320 - 284) / 2 = 18, and (480 - 284) / 2 = 98 once the bounds are
    // landscape. setFrame alone lays the box out again, without another show().
    EXPECT_TRUE(CGRectEqualToRect(alert->baseView()->frame(),
                                  CGRectMake(18, (480 - boxHeight()) / 2, 284, boxHeight())));
    EXPECT_FLOAT_EQ(alert->defaultButton()->frame().size.width, 127);
    EXPECT_FLOAT_EQ(alert->defaultButton()->frame().size.height, 43);
    EXPECT_FLOAT_EQ(alert->otherButton()->frame().origin.y, boxHeight() - 60);
    EXPECT_TRUE(CGRectEqualToRect(alert->backgroundImageView()->frame(), alert->baseView()->bounds()));
    EXPECT_EQ(alert->backgroundImageView()->imageName(), "kx_ui_view_border.png");
    // Landscape bounds keep the width.
    alert->setFrame(CGRectMake(0, 0, 480, 320));
    EXPECT_FLOAT_EQ(alert->baseView()->frame().size.width, 284);
    EXPECT_FLOAT_EQ(alert->baseView()->frame().origin.x, 98);
}

TEST_F(KXUIDialogAlertLayout, ContextMenuSwitch) {
    KXUITextView* v = alert->contentTextView();
    EXPECT_FALSE(v->contextMenuEnabled());
    v->setEditMenuVisible(true);
    // While the switch is off, the request to show the menu is refused as well as the action
    // itself.
    EXPECT_FALSE(v->canPerformAction("copy:", nullptr));
    EXPECT_FALSE(v->isEditMenuVisible());
    v->setContextMenuEnabled(true);
    v->setEditMenuVisible(true);
    EXPECT_TRUE(v->canPerformAction("copy:", nullptr));
    EXPECT_TRUE(v->canPerformAction("select:", nullptr));
    EXPECT_TRUE(v->isEditMenuVisible());
    // A text view made on its own starts with the menu on; it is the alert that turns it off for
    // its content.
    EXPECT_TRUE(KXUITextView::textViewWithFrame(CGRectZero)->contextMenuEnabled());
}

class TapRecorder : public KXUIDialogAlertDelegate {
public:
    void dialog(KXUIDialogAlert* d, KXUIButton* b) override {
        heard.push_back(b == d->defaultButton() ? "default" : b == d->otherButton() ? "other" : "?");
        // Noted inside the callback, to prove that the delegate hears of the tap while the dialog
        // is still up.
        wasShown = d->shown();
    }
    std::vector<std::string> heard;
    bool wasShown = false;
};
// Overrides nothing, so a tap ends in the base class's own version of the operation.
class SilentDelegate : public KXUIDialogAlertDelegate {};

// A button's own frame is relative to its superview, while tap() needs a point in the overlay.
CGPoint centreOnScreen(UIView* v) {
    const CGRect f = v->frameInOverlay();
    return CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
}

TEST_F(KXUIDialogAlertLayout, TapTellsTheDelegateThenFadesOut) {
    TapRecorder rec;
    alert->setDelegate(&rec);
    alert->show(false);
    frame();
    tap(centreOnScreen(alert->otherButton()));
    EXPECT_EQ(rec.heard, std::vector<std::string>{"other"});
    EXPECT_TRUE(rec.wasShown);
    EXPECT_TRUE(alert->shown());  // fading
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(alert->shown());
    EXPECT_FALSE(onOverlay(alert.get()));
}

TEST_F(KXUIDialogAlertLayout, DelegateWithoutTheOperationIsSkippedAndTheDialogCloses) {
    SilentDelegate silent;
    alert->setDelegate(&silent);
    alert->show(false);
    frame();
    tap(centreOnScreen(alert->defaultButton()));
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(alert->shown());
}

TEST_F(KXUIDialogAlertLayout, TouchesOffTheButtonsAreSwallowed) {
    TapRecorder rec;
    alert->setDelegate(&rec);
    alert->show(false);
    frame();
    // The first point is outside the box, whose left edge is at 18. The frames run afterwards
    // would let a wrongly started fade finish, so that shown() could reveal it.
    tap(CGPointMake(5, 5));
    tap(centreOnScreen(alert->contentTextView()));
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(rec.heard.empty());
    EXPECT_TRUE(alert->shown());
}

}  // namespace
