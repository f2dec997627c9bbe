// The shadowed image as drawn: a 20 × 20 red square on a white plate, its shadow read back pixel by pixel.
// The shadow is the square's shape in the shadow colour, blurred by a box of the blur's radius, moved by
// the offset (right and down for positive values) and drawn under the image.
#include <string>
#include <vector>

#include "KXUIViews.h"
#include "OverlayFixture.h"
#include "OverlayPixels.h"
#include "platform/RasterImage.h"

namespace {

using overlaypixels::channelDistance;
using overlaypixels::Rgb;
using overlaypixels::rgbAt;

constexpr float kAt = 100;  // the view's origin on the overlay

UIImage* redSquare() {
    std::vector<uint8_t> px(20 * 20 * 4, 0);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 255, px[i + 3] = 255;
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(20, 20, std::move(px)));
}

struct Probe {
    int x, y;  // view points of the shadowed view
    Rgb expected;
};
struct ShadowCase {
    const char* name;
    float blur;
    float dx, dy;
    ccColor4B colour;
    std::vector<Probe> probes;
};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0};
// Black at `n` of `d` coverage over white.
Rgb covered(int n, int d) {
    const int a = 255 * n / d;  // the blur's integer mean of the coverage bytes
    const int v = int(std::lround(255.0 * (1 - a / 255.0)));
    return {v, v, v};
}

class KXUIShadowedImagePixels : public OverlayFixture, public ::testing::WithParamInterface<ShadowCase> {
protected:
    KXUIShadowedImageView* show(float blur, CGSize offset, ccColor4B colour) {
        UIView* plate = UIView::viewWithFrame(CGRectMake(0, 0, 320, 480));
        plate->setBackgroundColor(ccColor4B{255, 255, 255, 255});
        overlay->addSubview(plate);
        KXUIShadowedImageView* v = KXUIShadowedImageView::viewWithImage(redSquare());
        v->setShadowBlur(blur);
        v->setShadowColor(colour);
        v->setShadowOffset(offset);
        const CGRect f = v->frame();
        v->setFrame(CGRectMake(kAt, kAt, f.size.width, f.size.height));
        plate->addSubview(v);
        frame();
        return v;
    }
    platform::Image read() { return view->view->readPixels(); }
    static Rgb at(const platform::Image& img, int x, int y) { return rgbAt(img, int(kAt) + x, int(kAt) + y); }
};

TEST_P(KXUIShadowedImagePixels, ShadowPlacedBlurredAndTinted) {
    const auto& c = GetParam();
    show(c.blur, CGSizeMake(c.dx, c.dy), c.colour);
    const platform::Image img = read();
    for (const Probe& p : c.probes) {
        const Rgb got = at(img, p.x, p.y);
        EXPECT_LE(channelDistance(got, p.expected), 10)
            << "at " << p.x << "," << p.y << ": " << got.r << " " << got.g << " " << got.b << ", expected " << p.expected.r
            << " " << p.expected.g << " " << p.expected.b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KXUIShadowedImagePixels,
    ::testing::Values(
        // The image at the top left, the shadow 4 right and 4 down, sharp.
        ShadowCase{"Sharp", 0, 4, 4, {0, 0, 0, 255},
                   {{10, 10, kRed}, {22, 14, kBlack}, {23, 14, kBlack}, {24, 14, kWhite}, {14, 22, kBlack}, {14, 24, kWhite},
                    {22, 3, kWhite}, {2, 22, kWhite}}},
        // Blur 1: a box of radius 1 softens one pixel on each side of the shadow's edge.
        ShadowCase{"BlurOne", 1, 4, 4, {0, 0, 0, 255},
                   {{10, 10, kRed}, {22, 14, kBlack}, {23, 14, covered(2, 3)}, {24, 14, covered(1, 3)}, {25, 14, kWhite},
                    {14, 23, covered(2, 3)}, {14, 24, covered(1, 3)}, {22, 2, kWhite}, {22, 3, covered(1, 3)}}},
        // Blur 2: two pixels on each side.
        ShadowCase{"BlurTwo", 2, 4, 4, {0, 0, 0, 255},
                   {{21, 14, kBlack}, {22, 14, covered(4, 5)}, {23, 14, covered(3, 5)}, {24, 14, covered(2, 5)},
                    {25, 14, covered(1, 5)}, {26, 14, kWhite}}},
        // The shadow colour's alpha is the shadow's.
        ShadowCase{"HalfBlue", 0, 4, 4, {0, 0, 255, 128}, {{22, 14, {127, 127, 255}}, {10, 10, kRed}}},
        // The default grey, 2 right and 2 down.
        ShadowCase{"DefaultGrey", 0, 2, 2, {128, 128, 128, 255}, {{21, 10, {128, 128, 128}}, {10, 21, {128, 128, 128}}, {10, 10, kRed}}},
        // A negative dx: the image is drawn 3 left of the view and the shadow 3 further left.
        ShadowCase{"LeftAndDown", 0, -3, 4, {0, 0, 0, 255},
                   {{-2, 10, kRed}, {16, 10, kRed}, {17, 10, kWhite}, {-5, 22, kBlack}, {13, 22, kBlack}, {14, 22, kWhite}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KXUIShadowedImagePixels, TheBlurAndColourAccessorsDoNotRedraw) {
    KXUIShadowedImageView* v = show(1, CGSizeMake(4, 4), ccColor4B{0, 0, 0, 255});
    v->setShadowBlur(2);
    v->setShadowColor(ccColor4B{0, 0, 255, 255});
    frame();
    platform::Image img = read();
    EXPECT_LE(channelDistance(at(img, 25, 14), kWhite), 10) << "still the first drawing";
    EXPECT_LE(channelDistance(at(img, 22, 14), kBlack), 10);
    v->setNeedsDisplay();
    frame();
    img = read();
    EXPECT_LE(channelDistance(at(img, 25, 14), Rgb{204, 204, 255}), 10) << "drawn again: blur 2, blue";
    EXPECT_LE(channelDistance(at(img, 21, 14), Rgb{0, 0, 255}), 10);
}

TEST_F(KXUIShadowedImagePixels, ATransparentShadowDrawsNone) {
    KXUIShadowedImageView* v = show(1, CGSizeMake(4, 4), ccColor4B{0, 0, 0, 0});
    EXPECT_EQ(v->shadowView(), nullptr);
    const platform::Image img = read();
    EXPECT_LE(channelDistance(at(img, 22, 14), kWhite), 10);
    EXPECT_LE(channelDistance(at(img, 10, 10), kRed), 10);
}

TEST(KXShadowImage, CoverageBlurredOnAWiderCanvas) {
    std::vector<uint8_t> px(3 * 1 * 4, 0);
    for (int i = 0; i < 3; ++i) px[i * 4 + 3] = uint8_t(i == 1 ? 255 : 0);  // one opaque pixel between two clear
    auto src = platform::RasterImage::fromRGBA(3, 1, std::move(px));
    ASSERT_NE(src, nullptr);
    auto shadow = KXShadowImage(*src, ccColor4B{10, 20, 30, 255}, 1);
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->width(), 3u + 4);
    ASSERT_EQ(shadow->height(), 1u + 4);
    // The middle row: the opaque pixel (x 3) spread over x 2 to 4 at a ninth each.
    const auto alpha = [&](uint32_t x, uint32_t y) { return shadow->pixels()[(y * shadow->width() + x) * 4 + 3]; };
    EXPECT_EQ(alpha(1, 2), 0);
    EXPECT_EQ(alpha(2, 2), 255 / 9);
    EXPECT_EQ(alpha(3, 2), 255 / 9);
    EXPECT_EQ(alpha(4, 2), 255 / 9);
    EXPECT_EQ(alpha(5, 2), 0);
    EXPECT_EQ(alpha(3, 0), 0);
    EXPECT_EQ(shadow->pixels()[(2 * 7 + 3) * 4 + 2], 30);
    // Radius 0: the shape itself at the colour's alpha.
    auto sharp = KXShadowImage(*src, ccColor4B{0, 0, 0, 128}, 0);
    ASSERT_NE(sharp, nullptr);
    EXPECT_EQ(sharp->width(), 3u);
    EXPECT_EQ(sharp->pixels()[1 * 4 + 3], 128);
    EXPECT_EQ(sharp->pixels()[0 * 4 + 3], 0);
}

}  // namespace
