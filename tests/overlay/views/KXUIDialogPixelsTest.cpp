// The library's dialogs as drawn, read back from the frame: the titles' and labels' text shadow, and the
// alert's text view, which scrolls its text and shows only what lies inside it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "KXUIDialogAlert.h"
#include "KXUIDialogInput.h"
#include "OverlayFixture.h"
#include "OverlayPixels.h"

namespace {

using overlaypixels::countIn;
using overlaypixels::luma;
using overlaypixels::rgbAt;

class KXUIDialogPixels : public OverlayFixture {
protected:
    platform::Image drawn() {
        frame();
        return view->view->readPixels();
    }
};

// ---- text shadows --------------------------------------------------------------------------------------------

struct ShadowedLabelCase {
    const char* name;
    std::function<Ref<KXUIDialog>()> make;
    std::function<UILabel*(KXUIDialog*)> label;
};

void PrintTo(const ShadowedLabelCase& c, std::ostream* os) { *os << c.name; }

class KXUIDialogTextShadow : public KXUIDialogPixels, public ::testing::WithParamInterface<ShadowedLabelCase> {};

TEST_P(KXUIDialogTextShadow, OnePointUpInTheDialogsShadowColour) {
    const auto& c = GetParam();
    Ref<KXUIDialog> dialog = c.make();
    dialog->show(false);
    UILabel* label = c.label(dialog.get());
    ASSERT_NE(label, nullptr);
    // The settings: (0.15, 0.15, 0.35, 0.75) in bytes, one point up.
    const ccColor4B s = label->shadowColor();
    EXPECT_EQ(s.r, 38);
    EXPECT_EQ(s.g, 38);
    EXPECT_EQ(s.b, 89);
    EXPECT_EQ(s.a, 191);
    EXPECT_FLOAT_EQ(label->shadowOffset().width, 0);
    EXPECT_FLOAT_EQ(label->shadowOffset().height, -1);

    // The picture with the shadow against the same picture without it: what differs is the shadow.
    const platform::Image with = drawn();
    label->setShadowColor(ccColor4B{38, 38, 89, 0});
    const platform::Image without = drawn();
    const CGRect f = label->frameInOverlay();
    const CGRect around = CGRectMake(f.origin.x - 3, f.origin.y - 3, f.size.width + 6, f.size.height + 6);
    int changed = 0, darker = 0, textBelow = 0, textAbove = 0, textLeft = 0;
    countIn(around, [&](int x, int y) {
        // A pixel where the shadow shows at more than half its alpha (where a stroke's side is shaded by
        // its own edge the change stays below a quarter).
        const int w = luma(rgbAt(with, x, y)), o = luma(rgbAt(without, x, y));
        if (std::abs(w - o) < 12) return false;
        ++changed;
        darker += w < o;
        // Where the text is lighter than what lies beside it in the picture without the shadow.
        const auto lighter = [&](int dx, int dy) { return luma(rgbAt(without, x + dx, y + dy)) > o + 20; };
        textBelow += lighter(0, 1);
        textAbove += lighter(0, -1);
        textLeft += lighter(-1, 0);
        return true;
    });
    ASSERT_GT(changed, 5) << "a shadow is drawn";
    EXPECT_EQ(darker, changed) << "the shadow only darkens";
    // One point up: the shadow shows above the strokes' tops, so the text lies under the shaded pixels.
    EXPECT_GE(textBelow * 10, changed * 8) << changed << " changed, " << textBelow << " with text below";
    EXPECT_LE(textAbove * 10, changed * 2) << textAbove << " with text above";
    EXPECT_LE(textLeft * 10, changed * 5) << textLeft << " with text to the left";
}

Ref<KXUIDialog> makeAlert() { return Ref<KXUIDialog>(KXUIDialog::create<KXUIDialogAlert>()); }
Ref<KXUIDialog> makeInput() { return Ref<KXUIDialog>(KXUIDialog::create<KXUIDialogInput>()); }
Ref<KXUIDialog> makeLogin() { return Ref<KXUIDialog>(KXUIDialog::create<KXUIDialogLogin>()); }
template <class D>
std::function<UILabel*(KXUIDialog*)> labelOf(UILabel* (D::*get)() const) {
    return [get](KXUIDialog* d) { return (static_cast<D*>(d)->*get)(); };
}

INSTANTIATE_TEST_SUITE_P(
    Labels, KXUIDialogTextShadow,
    ::testing::Values(ShadowedLabelCase{"AlertTitle", makeAlert, labelOf<KXUIDialogAlert>(&KXUIDialogAlert::titleLabel)},
                      ShadowedLabelCase{"InputTitle", makeInput, labelOf<KXUIDialogInput>(&KXUIDialogInput::titleLabel)},
                      ShadowedLabelCase{"LoginTitle", makeLogin, labelOf<KXUIDialogLogin>(&KXUIDialogLogin::titleLabel)},
                      ShadowedLabelCase{"LoginUsername", makeLogin, labelOf<KXUIDialogLogin>(&KXUIDialogLogin::usernameLabel)},
                      ShadowedLabelCase{"LoginPassword", makeLogin, labelOf<KXUIDialogLogin>(&KXUIDialogLogin::passwordLabel)},
                      ShadowedLabelCase{"LoginShowPassword", makeLogin,
                                        labelOf<KXUIDialogLogin>(&KXUIDialogLogin::showPasswordLabel)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the alert's text view -----------------------------------------------------------------------------------

class KXUIAlertTextViewPixels : public KXUIDialogPixels {
protected:
    void SetUp() override {
        KXUIDialogPixels::SetUp();
        alert = KXUIDialog::create<KXUIDialogAlert>();
        alert->titleLabel()->setText("");
        // Lines of different lengths, so that every row of text differs from the rows a line away.
        std::string text;
        for (int i = 0; i < 24; ++i) text += std::string(std::size_t(3 + (i * 7) % 19), 'W') + "\n";
        alert->contentTextView()->setText(text);
        alert->show(false);
        frame();
        textView = alert->contentTextView();
        box = textView->frameInOverlay();
    }
    // Light text pixels in each row of the view's columns, for the rows from `top` to `top + rows`.
    std::vector<int> rowsOfText(const platform::Image& img, int top, int rows) const {
        std::vector<int> out;
        for (int y = top; y < top + rows; ++y)
            out.push_back(countIn(CGRectMake(box.origin.x, float(y), box.size.width, 1),
                                  [&](int x, int yy) { return luma(rgbAt(img, x, yy)) > 200; }));
        return out;
    }
    void drag(float fromY, float toY) {
        const float x = box.origin.x + box.size.width / 2;
        touches->play({{menutest::kDown, x, fromY}, {menutest::kMove, x, (fromY + toY) / 2}, {menutest::kMove, x, toY},
                       {menutest::kUp, x, toY}});
    }
    Ref<KXUIDialogAlert> alert;
    KXUITextView* textView = nullptr;
    CGRect box;
};

TEST_F(KXUIAlertTextViewPixels, ADragMovesTheTextByItsLength) {
    ASSERT_TRUE(textView->isScrollEnabled());
    ASSERT_FLOAT_EQ(box.size.height, 110);
    const int top = int(box.origin.y), rows = int(box.size.height);
    const std::vector<int> before = rowsOfText(drawn(), top, rows);
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](int n) { return n > 0; }), 20) << "the text is drawn";
    // The first line starts at the view's top.
    EXPECT_GT(*std::max_element(before.begin(), before.begin() + 20), 0);

    drag(box.origin.y + 80, box.origin.y + 50);  // 30 points up
    EXPECT_FLOAT_EQ(textView->contentOffset(), 30);
    const std::vector<int> after = rowsOfText(drawn(), top, rows);
    // Each row now shows what lay 30 rows lower.
    int same = 0, compared = 0;
    for (int y = 0; y + 30 < rows; ++y, ++compared) same += after[y] == before[y + 30];
    EXPECT_GE(same * 10, compared * 9) << same << " of " << compared << " rows moved by 30";
    EXPECT_NE(after, before);
}

TEST_F(KXUIAlertTextViewPixels, TheTextShowsOnlyInsideTheView) {
    // Scrolled half way, the text runs on above and below the view: none of it shows there.
    drag(box.origin.y + 90, box.origin.y + 30);
    ASSERT_FLOAT_EQ(textView->contentOffset(), 60);
    const platform::Image img = drawn();
    const auto textIn = [&](const CGRect& r) {
        return countIn(r, [&](int x, int y) { return luma(rgbAt(img, x, y)) > 200; });
    };
    EXPECT_GT(textIn(box), 100);
    const CGRect above = CGRectMake(box.origin.x, box.origin.y - 12, box.size.width, 12);
    // Between the view and the buttons (which start 20 points lower).
    const CGRect below = CGRectMake(box.origin.x, box.origin.y + box.size.height, box.size.width, 18);
    EXPECT_EQ(textIn(above), 0);
    EXPECT_EQ(textIn(below), 0);
}

struct ScrollLimitCase {
    const char* name;
    bool fromEnd;     // the drag and the expected offset count from the largest offset, else from the top
    float dragUp;     // points
    float expected;
};
class KXUIAlertTextViewScroll : public KXUIAlertTextViewPixels, public ::testing::WithParamInterface<ScrollLimitCase> {};

TEST_P(KXUIAlertTextViewScroll, TheOffsetStaysBetweenTheTopAndTheLastLine) {
    const auto& c = GetParam();
    const float most = KXUIMeasureText(textView->text(), textView->fontName(), textView->fontSize(), box.size.width).height -
                       box.size.height;
    ASSERT_GT(most, 60);
    const float base = c.fromEnd ? most : 0;
    // The drag goes in steps of at most 20 points.
    textView->touchBegan(CGPointMake(10, 100));
    float at = 100;
    for (float left = base + c.dragUp; std::fabs(left) > 1e-4f;) {
        const float step = std::clamp(left, -20.0f, 20.0f);
        at -= step;
        textView->touchMoved(CGPointMake(10, at));
        left -= step;
    }
    EXPECT_NEAR(textView->contentOffset(), base + c.expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, KXUIAlertTextViewScroll,
                         ::testing::Values(ScrollLimitCase{"Down", false, -15, 0}, ScrollLimitCase{"Up", false, 40, 40},
                                           ScrollLimitCase{"OneShortOfTheEnd", true, -1, -1},
                                           ScrollLimitCase{"ToTheEnd", true, 0, 0}, ScrollLimitCase{"Beyond", true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KXUIAlertTextViewPixels, ShortTextNeitherScrollsNorMoves) {
    textView->setText("one short line");
    frame();
    EXPECT_FALSE(textView->isScrollEnabled());
    textView->touchBegan(CGPointMake(10, 20));
    textView->touchMoved(CGPointMake(10, 5));
    EXPECT_FLOAT_EQ(textView->contentOffset(), 0);
}

}  // namespace
