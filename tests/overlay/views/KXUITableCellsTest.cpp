/*
 * Lays out each kind of table cell at a fixed size and compares its subviews' frames with numbers
 * worked out by hand. Text widths come from the fixture's fixed metrics, which makes the expected
 * frames exact. Layout is not automatic here: a test changes a text or an image, calls
 * layoutSubviews and only then reads the frames. The slider cell also has its label text checked,
 * together with the function that formats the value.
 */
#include <string>

#include "KXDialogFixture.h"
#include "KXUITableCells.h"
#include "platform/RasterImage.h"

namespace {

// Cells with the fixed metrics: a character is half the font size wide.
using KXUICellsTest = KXDialogFixture;

TEST_F(KXUICellsTest, SliderCellFramesWithAndWithoutLabel) {
    KXUISliderCell* c = KXUITableCell::cell<KXUISliderCell>(CGRectMake(0, 0, 320, 44));
    c->label()->setFont("Helvetica", 10);
    c->label()->setText("0123456789");  // 50 points
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->label()->frame(), CGRectMake(10, 12, 50, 20)));
    // The slider starts 10 past the label, at 10 + 50 + 10 = 70, and ends 10 before the right
    // edge: 320 - 70 - 10 = 240. Its y is (44 - 23) / 2 = 10.5.
    EXPECT_TRUE(CGRectEqualToRect(c->slider()->frame(), CGRectMake(70, 10.5f, 240, 23)));
    c->label()->setText("");
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->slider()->frame(), CGRectMake(10, 10.5f, 300, 23)));
    EXPECT_TRUE(CGRectEqualToRect(c->label()->frame(), CGRectMake(10, 12, 50, 20)));  // kept
}

TEST_F(KXUICellsTest, SliderLabelFollowsOnlyWhenAsked) {
    KXUISliderCell* c = KXUITableCell::cell<KXUISliderCell>(CGRectMake(0, 0, 320, 44));
    c->layoutSubviews();
    c->label()->setText("start");
    c->updateLabelWhenSliderValueChange(false, "%.2f", false);
    // One point inside the right edge, since the touch has to fall on the slider to be taken.
    ASSERT_TRUE(c->slider()->touchBegan(CGPointMake(c->slider()->frame().size.width - 1, 5)));  // to the maximum
    EXPECT_EQ(c->label()->text(), "start");
    c->updateLabelWhenSliderValueChange(false, "%.2f", true);  // once, at once
    EXPECT_EQ(c->label()->text(), "1.00");
    // The first flag makes the label follow later changes; the last one writes the current value
    // during the call.
    c->updateLabelWhenSliderValueChange(true, "v=%.1f", false);
    c->slider()->touchBegan(CGPointMake(0, 5));
    EXPECT_EQ(c->label()->text(), "v=0.0");
}

struct FormatCase {
    const char* format;
    double value;
    const char* shown;
};
class KXUISliderFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(KXUISliderFormat, OneFloatingConversionOrTheTextAsItIs) {
    EXPECT_EQ(KXUIFormatSliderValue(GetParam().format, GetParam().value), GetParam().shown);
}

// A format is used only if it holds exactly one floating conversion, with %% allowed beside it.
// Otherwise it is returned untouched, because %d, %s, %n, a star or a second conversion would make
// printf read an argument that is not the double passed. "%+.0g%%" with 50 keeps one significant
// digit and the sign: "+5e+01%".
INSTANTIATE_TEST_SUITE_P(
    Table, KXUISliderFormat,
    ::testing::Values(FormatCase{"%.1f s", 2.5, "2.5 s"}, FormatCase{"%f", 0.5, "0.500000"},
                      FormatCase{"%lf", 1, "1.000000"}, FormatCase{"%6.2e", 1234, "1.23e+03"},
                      FormatCase{"%+.0g%%", 50, "+5e+01%"}, FormatCase{"100%%: %.0f", 3, "100%: 3"},
                      FormatCase{"%f and %f", 1, "%f and %f"}, FormatCase{"%d", 1, "%d"}, FormatCase{"%s", 1, "%s"},
                      FormatCase{"%n", 1, "%n"}, FormatCase{"no number", 1, "no number"}, FormatCase{"50%", 1, "50%"},
                      FormatCase{"%.1f%s", 1, "%.1f%s"}, FormatCase{"%*f", 1, "%*f"}));

// The height is 43.5 - 20 = 23.5, cut to 23.
TEST_F(KXUICellsTest, LabelCellCutsToWholeNumbers) {
    KXUILabelCell* c = KXUITableCell::cell<KXUILabelCell>(CGRectMake(0, 0, 320, 43.5f));
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->label()->frame(), CGRectMake(10, 10, 300, 23)));
}

TEST_F(KXUICellsTest, PageCellLeavesTenOnTop) {
    KXUIPageCell* c = KXUITableCell::cell<KXUIPageCell>(CGRectMake(0, 0, 320, 200));
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->pagingView()->frame(), CGRectMake(0, 10, 320, 190)));
}

TEST_F(KXUICellsTest, BadgeCellBadgeTakesTheRightmost100) {
    KXUIBadgeViewCell* c = KXUITableCell::cell<KXUIBadgeViewCell>(CGRectMake(0, 0, 320, 44));
    for (const char* text : {"", "Messages", "A much longer label than the cell"}) {
        c->labelText()->setText(text);
        c->layoutSubviews();
        EXPECT_TRUE(CGRectEqualToRect(c->badgeView()->frame(), CGRectMake(220, 0, 100, 44))) << text;
    }
    // The label ends at 10 + 264 = 274, past the badge's left edge at 220: a long text is not
    // shortened to make room for the badge.
    EXPECT_TRUE(CGRectEqualToRect(c->labelText()->frame(), CGRectMake(10, 12, 33 * 8, 20)));  // bold 16: 8 a character
}

TEST_F(KXUICellsTest, IconCellWithAndWithoutIcon) {
    KXUIIconLabelCell* c = KXUITableCell::cell<KXUIIconLabelCell>(CGRectMake(0, 0, 320, 44));
    c->textLabel()->setText("Name");  // plain 17: one line 21.25 tall
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->textLabel()->frame(), CGRectMake(10, (44 - 21.25f) / 2, 300, 21.25f)));
    c->icon()->setImage(UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(30, 20, std::vector<uint8_t>(30 * 20 * 4, 9))));
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->icon()->frame(), CGRectMake(10, 12, 30, 20)));
    // The text moves to 10 + 30 + 10 = 50, which leaves 320 - 50 - 10 = 260 for its width.
    EXPECT_FLOAT_EQ(c->textLabel()->frame().origin.x, 50);
    EXPECT_FLOAT_EQ(c->textLabel()->frame().size.width, 260);
}

TEST_F(KXUICellsTest, ToggleCellPlacesTheSwitchRight) {
    KXUIToggleCell* c = KXUITableCell::cell<KXUIToggleCell>(CGRectMake(0, 0, 320, 44));
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->toggle()->frame(), CGRectMake(320 - 79 - 10, 8.5f, 79, 27)));
    // The label keeps its full 300 points and so reaches under the switch, which starts at 231.
    EXPECT_TRUE(CGRectEqualToRect(c->textLabel()->frame(), CGRectMake(10, 12, 300, 20)));
}

TEST_F(KXUICellsTest, ImageCellCentresItsImage) {
    KXUIImageViewCell* c = KXUITableCell::cell<KXUIImageViewCell>(CGRectMake(0, 0, 320, 44));
    c->imageView()->setFrame(CGRectMake(1, 2, 3, 4));
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(c->imageView()->frame(), CGRectMake(1, 2, 3, 4)));  // no image: unchanged
    c->imageView()->setImage(UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(40, 20, std::vector<uint8_t>(40 * 20 * 4, 9))));
    c->layoutSubviews();
    // Centred both ways at the image's own size: (320 - 40) / 2 = 140 and (44 - 20) / 2 = 12.
    EXPECT_TRUE(CGRectEqualToRect(c->imageView()->frame(), CGRectMake(140, 12, 40, 20)));
}

TEST_F(KXUICellsTest, SecondGridViewReplacesTheFirst) {
    KXUIGridViewCell* c = KXUITableCell::cell<KXUIGridViewCell>(CGRectMake(0, 0, 320, 88));
    EXPECT_TRUE(c->contentView()->subviews().empty());
    // The Ref keeps the first grid alive after the cell drops it, so its superview can still be
    // read.
    Ref<KXUIGridView> first(KXUIGridView::viewWithFrame(CGRectZero));
    KXUIGridView* second = KXUIGridView::viewWithFrame(CGRectZero);
    c->setGridView(first.get());
    c->setGridView(second);
    EXPECT_EQ(first->superview(), nullptr);
    ASSERT_EQ(c->contentView()->subviews().size(), 1u);
    EXPECT_EQ(c->contentView()->subviews()[0], second);
    c->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(second->frame(), CGRectMake(0, 0, 320, 88)));
}

}  // namespace
