// A label's text shadow, read back from the drawn frame: the text again in the shadow colour, at the
// shadow's alpha, moved by the offset (view points, y down), under the text.
#include <functional>
#include <string>

#include "OverlayFixture.h"
#include "OverlayPixels.h"
#include "overlay/UIView.h"

namespace {

using overlaypixels::channelDistance;
using overlaypixels::countIn;
using overlaypixels::luma;
using overlaypixels::Rgb;
using overlaypixels::rgbAt;

constexpr Rgb kLabelBackground{200, 200, 200};
constexpr ccColor4B kDialogShadow{38, 38, 89, 191};  // (0.15, 0.15, 0.35, 0.75) in bytes

// The shadow colour over the background at the shadow's alpha.
Rgb shadowOver(const Rgb& back, const ccColor4B& s) {
    const double a = s.a / 255.0;
    return {int(std::lround(s.r * a + back.r * (1 - a))), int(std::lround(s.g * a + back.g * (1 - a))),
            int(std::lround(s.b * a + back.b * (1 - a)))};
}

struct OffsetCase {
    const char* name;
    float dx, dy;
};

class LabelShadow : public OverlayFixture, public ::testing::WithParamInterface<OffsetCase> {
protected:
    // A block glyph in white on a grey plate at (40, 100, 240, 160); the label at (60, 40, 120, 80) in it.
    UILabel* showLabel(const ccColor4B& shadow, CGSize offset) {
        UIView* plate = UIView::viewWithFrame(CGRectMake(40, 100, 240, 160));
        plate->setBackgroundColor(ccColor4B{uint8_t(kLabelBackground.r), uint8_t(kLabelBackground.g),
                                            uint8_t(kLabelBackground.b), 255});
        UILabel* l = UILabel::labelWithText("\u2588", "Helvetica-Bold", 40);
        l->setTextColor(ccColor3B{255, 255, 255});
        l->setTextAlignment(kCCTextAlignmentCenter);
        l->setShadowColor(shadow);
        l->setShadowOffset(offset);
        l->setFrame(CGRectMake(60, 40, 120, 80));
        plate->addSubview(l);
        overlay->addSubview(plate);
        frame();
        return l;
    }
    platform::Image read() { return view->view->readPixels(); }
    // The white glyph's box in view pixels.
    static CGRect glyphBox(const platform::Image& img) {
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        for (int y = 100; y < 260; ++y)
            for (int x = 40; x < 280; ++x)
                if (luma(rgbAt(img, x, y)) > 245) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (right < 0) return CGRectZero;
        return CGRectMake(float(left), float(top), float(right - left + 1), float(bottom - top + 1));
    }
};

TEST_P(LabelShadow, TheTextAgainInTheShadowColourMovedByTheOffset) {
    const auto& c = GetParam();
    showLabel(kDialogShadow, CGSizeMake(c.dx, c.dy));
    const platform::Image img = read();
    const CGRect g = glyphBox(img);
    ASSERT_GT(g.size.width, 10) << "the glyph is drawn";
    ASSERT_GT(g.size.height, 10);
    const Rgb expected = shadowOver(kLabelBackground, kDialogShadow);
    const int midX = int(g.origin.x + g.size.width / 2), midY = int(g.origin.y + g.size.height / 2);
    // Half the offset beyond the glyph's edge on the offset's side: the shadow at its full alpha.
    const int sx = c.dx > 0 ? int(g.origin.x + g.size.width) + int(c.dx / 2) : c.dx < 0 ? int(g.origin.x) - 1 + int(c.dx / 2) : midX;
    const int sy = c.dy > 0 ? int(g.origin.y + g.size.height) + int(c.dy / 2) : c.dy < 0 ? int(g.origin.y) - 1 + int(c.dy / 2) : midY;
    EXPECT_LE(channelDistance(rgbAt(img, sx, sy), expected), 10)
        << "at " << sx << "," << sy << ": " << rgbAt(img, sx, sy).r << " " << rgbAt(img, sx, sy).g << " " << rgbAt(img, sx, sy).b;
    // The side away from the offset shows the plate.
    const int ox = c.dx > 0 ? int(g.origin.x) - 3 : c.dx < 0 ? int(g.origin.x + g.size.width) + 2 : midX;
    const int oy = c.dy > 0 ? int(g.origin.y) - 3 : c.dy < 0 ? int(g.origin.y + g.size.height) + 2 : midY;
    EXPECT_LE(channelDistance(rgbAt(img, ox, oy), kLabelBackground), 8) << "at " << ox << "," << oy;
    // The text stays white over its shadow.
    EXPECT_GT(luma(rgbAt(img, midX, midY)), 245);
}

INSTANTIATE_TEST_SUITE_P(Table, LabelShadow,
                         ::testing::Values(OffsetCase{"Up", 0, -8}, OffsetCase{"Down", 0, 8}, OffsetCase{"Right", 6, 0},
                                           OffsetCase{"Left", -6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelShadow, NoShadowWithATransparentColourAndNoneByDefault) {
    UILabel* l = showLabel(ccColor4B{38, 38, 89, 0}, CGSizeMake(0, -8));
    const platform::Image img = read();
    const CGRect g = glyphBox(img);
    ASSERT_GT(g.size.width, 10);
    const CGRect above = CGRectMake(g.origin.x, g.origin.y - 8, g.size.width, 7);
    EXPECT_EQ(countIn(above, [&](int x, int y) { return channelDistance(rgbAt(img, x, y), kLabelBackground) > 8; }), 0);
    EXPECT_EQ(UILabel::labelWithText("x", "Helvetica", 12)->shadowColor().a, 0);
    EXPECT_EQ(l->shadowOffset().height, -8);
}

TEST_F(LabelShadow, TheShadowFadesWithTheLabelFromItsOwnAlpha) {
    // A view that fades what it holds sets every drawable's opacity: the shadow keeps its alpha as a factor.
    UILabel* l = showLabel(kDialogShadow, CGSizeMake(0, -8));
    const CGRect g = glyphBox(read());
    ASSERT_GT(g.size.width, 10);
    std::function<void(CCNode*)> fadeHalf = [&](CCNode* n) {
        if (CCArray* kids = n->children())
            for (NSObject* o : *kids) {
                if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(o)) rgba->setOpacity(128);
                if (auto* k = dynamic_cast<CCNode*>(o)) fadeHalf(k);
            }
    };
    fadeHalf(l);
    frame();
    const platform::Image img = read();
    const int midX = int(g.origin.x + g.size.width / 2);
    const int sy = int(g.origin.y) - 5;
    // Alpha 191 × 128 / 255 = 96 over the plate.
    const Rgb expected = shadowOver(kLabelBackground, ccColor4B{38, 38, 89, 96});
    EXPECT_LE(channelDistance(rgbAt(img, midX, sy), expected), 10);
}

}  // namespace
