/*
 * Checks image operations pixel by pixel: rounded corners, reflection, gradient mask, scaling,
 * cutting, rotation, blur and saving to a folder. Inputs mostly come from gridImage, whose colours
 * encode each pixel's own position, so a result pixel tells which source pixel it came from. Sizes
 * passed to the operations are in points and results are read in pixels, with the image's scale
 * between them. Tests that make a UIImage open an autorelease pool first and read their pixels
 * while it is alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "KXUIImageExtention.h"
#include "KXUtility/NSError.h"
#include "KXUtility/UIImage.h"
#include "platform/RasterImage.h"
#include "support/NSObject.h"

namespace {

namespace X = UIImage_KXUIImageExtention;

// An opaque image whose pixel (x, y) is (x, y, 7) (bytes wrap above 255).
UIImage* gridImage(uint32_t w, uint32_t h, float scale = 1) {
    // Four bytes per pixel, row after row from the top; widening before the multiplication keeps
    // the count from overflowing 32 bits.
    std::vector<uint8_t> px(std::size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (std::size_t(y) * w + x) * 4;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
        }
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(w, h, std::move(px)), scale);
}

const uint8_t* pixelOf(const UIImage* img, uint32_t x, uint32_t y) {
    // Rows are taken as tightly packed, and x and y are not checked against the size. The pointer
    // refers into the image and is usable only as long as that lives.
    return img->image()->pixels().data() + (std::size_t(y) * img->image()->width() + x) * 4;
}

struct RoundCase {
    float scale;
    float radius;  // in pixels: radius × scale
};
class KXImageRounded : public ::testing::TestWithParam<RoundCase> {};

TEST_P(KXImageRounded, CornersAreTransparentOutsideTheRadius) {
    AutoreleasePool pool;
    const auto& c = GetParam();
    // The picture is 100 × 60 points at either scale, so the same radius of 10 points must cover
    // 10 pixels at scale 1 and 20 at scale 2.
    const uint32_t W = uint32_t(100 * c.scale), H = uint32_t(60 * c.scale);
    UIImage* out = X::roundedRectImageWithRadius(gridImage(W, H, c.scale), 10);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->image()->width(), W);
    EXPECT_EQ(out->image()->height(), H);
    EXPECT_FLOAT_EQ(out->scale(), c.scale);
    const float r = c.radius;
    // Just outside the corner circle along the diagonal, and just inside.
    const uint32_t outside = uint32_t(std::floor(r - r / std::sqrt(2.0f) - 2));
    // On the diagonal the arc lies r - r/√2 pixels from the corner, and a margin of 2 skips its
    // smoothed edge. For r = 10 that is 2.93, so pixel 0 must be clear and pixel 5 opaque; for r =
    // 20 they are 3 and 8.
    const uint32_t inside = uint32_t(std::ceil(r - r / std::sqrt(2.0f) + 2));
    const uint32_t corners[4][2] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
    for (const auto& k : corners) {
        auto at = [&](uint32_t d) {
            // Counts d inward from whichever corner is tested, so one formula serves all four.
            const uint32_t x = k[0] == 0 ? d : W - 1 - d, y = k[1] == 0 ? d : H - 1 - d;
            return pixelOf(out, x, y)[3];
        };
        EXPECT_EQ(at(0), 0);
        EXPECT_EQ(at(outside), 0) << r;
        EXPECT_EQ(at(inside), 255) << r;
    }
    EXPECT_EQ(pixelOf(out, uint32_t(r), 0)[3], 255);  // the straight edge after the corner
    // The middle keeps its source colour, so the clipping has not shifted the picture.
    EXPECT_EQ(pixelOf(out, W / 2, H / 2)[0], uint8_t(W / 2));
}

INSTANTIATE_TEST_SUITE_P(Table, KXImageRounded, ::testing::Values(RoundCase{1, 10}, RoundCase{2, 20}));

TEST(KXImageReflection, ThirtyMirroredRowsFadingOut) {
    AutoreleasePool pool;
    UIImage* out = X::reflectedImageRepresentationWithHeight(gridImage(100, 100), 30);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->image()->width(), 100u);
    EXPECT_EQ(out->image()->height(), 30u);
    // One above the largest alpha, so the first row may be fully opaque and still count as
    // falling.
    int lastAlpha = 256;
    for (uint32_t i = 0; i < 30; ++i) {
        // The row number must survive exactly even where alpha is almost 0, so colours are
        // expected as they were, not multiplied by alpha.
        EXPECT_EQ(pixelOf(out, 5, i)[1], 99 - i) << i;  // the source's row 99 − i
        const int a = pixelOf(out, 5, i)[3];
        EXPECT_LT(a, lastAlpha) << i;
        lastAlpha = a;
    }
    EXPECT_GE(pixelOf(out, 5, 0)[3], 245);  // fully visible along the top
    EXPECT_LE(pixelOf(out, 5, 29)[3], 10);  // gone at the bottom
}

TEST(KXImageMask, RunsFromBlackAtTheBottomToWhiteAtTheTop) {
    auto mask = createGradientMaskImage(1, 4);
    ASSERT_NE(mask, nullptr);
    std::vector<int> greys;
    // The mask is one pixel wide, so each row is 4 bytes; the first of them serves as the grey.
    for (int y = 0; y < 4; ++y) greys.push_back(mask->pixels()[std::size_t(y) * 4]);
    EXPECT_GT(greys[0], greys[1]);
    EXPECT_GT(greys[2], greys[3]);
    EXPECT_EQ(mask->width(), 1u);
    // A width below one pixel gives no image.
    EXPECT_EQ(createGradientMaskImage(0.5f, 4), nullptr);
}

TEST(KXImageScale, FloorsTheScaledSizeAndKeepsTheScale) {
    AutoreleasePool pool;
    UIImage* out = X::scale(gridImage(101, 50, 2), 0.5f);
    ASSERT_NE(out, nullptr);
    // 101 × 0.5 = 50.5 becomes 50, not 51.
    EXPECT_EQ(out->image()->width(), 50u);
    EXPECT_EQ(out->image()->height(), 25u);
    EXPECT_FLOAT_EQ(out->scale(), 2);
    // 3 × 0.2 = 0.6 floors to 0 pixels. A negative or NaN factor also answers nil; NaN fails every
    // ordinary comparison, so a check for "too small" alone could let it through.
    EXPECT_EQ(X::scale(gridImage(3, 3), 0.2f), nullptr);  // nothing left
    EXPECT_EQ(X::scale(gridImage(3, 3), -1), nullptr);
    EXPECT_EQ(X::scale(gridImage(3, 3), NAN), nullptr);
}

TEST(KXImageCut, CutsInPixelsOfTheScale) {
    AutoreleasePool pool;
    // The frame is in points: at scale 2, origin 10 and size 20 become pixels 20 to 59, which the
    // corner colours below confirm.
    UIImage* out = X::cutWithFrame(gridImage(100, 100, 2), CGRectMake(10, 10, 20, 20));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->image()->width(), 40u);
    EXPECT_EQ(out->image()->height(), 40u);
    EXPECT_EQ(pixelOf(out, 0, 0)[0], 20);
    EXPECT_EQ(pixelOf(out, 0, 0)[1], 20);
    EXPECT_EQ(pixelOf(out, 39, 39)[0], 59);
    EXPECT_FLOAT_EQ(out->scale(), 2);
    // Clipped to the picture; nothing inside gives nil.
    EXPECT_EQ(X::cutWithFrame(gridImage(10, 10), CGRectMake(5, 5, 20, 20))->image()->width(), 5u);
    // The frame starts at x = 20, beyond the 10-pixel width, so nothing overlaps.
    EXPECT_EQ(X::cutWithFrame(gridImage(10, 10), CGRectMake(20, 0, 5, 5)), nullptr);
}

struct RotateCase {
    float degrees;
    float boxW, boxH;
    uint32_t pixelsW, pixelsH;
};
class KXImageRotate : public ::testing::TestWithParam<RotateCase> {};

TEST_P(KXImageRotate, TakesTheBoxAroundTheRotatedPicture) {
    AutoreleasePool pool;
    const auto& c = GetParam();
    // The box is w·|cos| + h·|sin| wide and w·|sin| + h·|cos| high. At 45° both are 150 × 0.7071 =
    // 106.066, and the picture takes 106 pixels; rounding up would give 107.
    const CGSize box = KXRasterImageOps::rotatedBox(100, 50, c.degrees * 3.141592653589793 / 180);
    EXPECT_NEAR(box.width, c.boxW, 0.01);
    EXPECT_NEAR(box.height, c.boxH, 0.01);
    UIImage* out = X::imageRotatedByDegrees(gridImage(100, 50), c.degrees);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->image()->width(), c.pixelsW);
    EXPECT_EQ(out->image()->height(), c.pixelsH);
    UIImage* byRadians = X::imageRotatedByRadians(gridImage(100, 50), float(c.degrees * 3.141592653589793 / 180));
    EXPECT_EQ(byRadians->image()->width(), c.pixelsW);
}

INSTANTIATE_TEST_SUITE_P(Table, KXImageRotate,
                         ::testing::Values(RotateCase{90, 50, 100, 50, 100}, RotateCase{0, 100, 50, 100, 50},
                                           RotateCase{180, 100, 50, 100, 50},
                                           RotateCase{45, 106.066f, 106.066f, 106, 106}));

TEST(KXImageRotate, NinetyDegreesTurnsClockwise) {
    AutoreleasePool pool;
    UIImage* out = X::imageRotatedByDegrees(gridImage(100, 50), 90);
    // The source's top-left corner (x 0, y 0) lands at the top right.
    const uint8_t* p = pixelOf(out, 48, 1);
    EXPECT_LE(p[0], 2);
    EXPECT_LE(p[1], 2);
}

TEST(KXImageBlur, RadiusBelowOneAnswersTheSameImage) {
    AutoreleasePool pool;
    UIImage* img = gridImage(4, 4);
    // Compares pointers: below radius 1 the very same object comes back, so a caller may not
    // assume a fresh copy.
    EXPECT_EQ(UIImage_KXImageExtention::gaussImageByRadius(img, 0), img);
    EXPECT_EQ(UIImage_KXImageExtention::gaussImageByRadius(img, -3), img);
    EXPECT_NE(UIImage_KXImageExtention::gaussImageByRadius(img, 1), img);
}

TEST(KXImageBlur, ThreeByOneTakesIntegerMeans) {
    AutoreleasePool pool;
    std::vector<uint8_t> px = {0, 1, 2, 255, 90, 1, 2, 255, 255, 1, 2, 255};
    UIImage* img = UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(3, 1, std::move(px)));
    UIImage* out = UIImage_KXImageExtention::gaussImageByRadius(img, 1);
    // The window is cut at the borders and the sum divided by the pixels really in it: (0 + 90) /
    // 2 = 45, (0 + 90 + 255) / 3 = 115, and (90 + 255) / 2 = 172.5, which drops to 172.
    EXPECT_EQ(pixelOf(out, 0, 0)[0], 45);
    EXPECT_EQ(pixelOf(out, 1, 0)[0], 115);
    EXPECT_EQ(pixelOf(out, 2, 0)[0], 172);
    EXPECT_EQ(pixelOf(out, 1, 0)[1], 1);
}

TEST(KXImageBlur, OneByOneAndUniformImagesStay) {
    AutoreleasePool pool;
    UIImage* one = UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(1, 1, {10, 20, 30, 255}));
    // The radius exceeds the image, so the window shrinks to the single pixel.
    const uint8_t* p = pixelOf(UIImage_KXImageExtention::gaussImageByRadius(one, 3), 0, 0);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    std::vector<uint8_t> flat(5 * 4 * 4);
    for (std::size_t i = 0; i < flat.size(); i += 4) flat[i] = 77, flat[i + 1] = 3, flat[i + 2] = 200, flat[i + 3] = 255;
    // Averages of equal values change nothing, so a wrong divisor or a read outside the picture
    // would show up in some pixel.
    UIImage* out = UIImage_KXImageExtention::gaussImageByRadius(
        UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(5, 4, std::move(flat))), 2);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(pixelOf(out, x, y)[0], 77);
            EXPECT_EQ(pixelOf(out, x, y)[2], 200);
        }
}

TEST(KXImageBlur, CornerEdgeAndInnerPixelsAverageTheirWindows) {
    AutoreleasePool pool;
    // 3 × 3 with a single red 180 in a corner: the corner averages 4 pixels, an edge 6, the middle 9.
    std::vector<uint8_t> px(3 * 3 * 4, 0);
    // Alpha is every fourth byte starting at index 3; all pixels are made opaque.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    px[0] = 180;
    UIImage* out = UIImage_KXImageExtention::gaussImageByRadius(
        UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(3, 3, std::move(px))), 1);
    // 180 divides evenly by 4, 6 and 9, giving 45, 30 and 20, so rounding plays no part. The far
    // corner's window does not reach the red pixel.
    EXPECT_EQ(pixelOf(out, 0, 0)[0], 180 / 4);
    EXPECT_EQ(pixelOf(out, 1, 0)[0], 180 / 6);
    EXPECT_EQ(pixelOf(out, 0, 1)[0], 180 / 6);
    EXPECT_EQ(pixelOf(out, 1, 1)[0], 180 / 9);
    EXPECT_EQ(pixelOf(out, 2, 2)[0], 0);
}

TEST(KXImageAlbum, WritesAPictureAndCallsTheHandlerOnce) {
    AutoreleasePool pool;
    // The process id keeps parallel runs apart, and clearing the folder makes the numbering start
    // at 1.
    const std::string folder = ::testing::TempDir() + "/kx_album_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    X::setPicturesFolder(folder);
    int calls = 0;
    // Starts as true, so a handler that is never called cannot pass for a success.
    bool failed = true;
    X::saveToPhotosAlbumWithCompletionHandler(gridImage(8, 8), [&](NSError* e) {
        ++calls;
        failed = e != nullptr;
    });
    // Checked straight after the call: the handler has to run before it returns, which also keeps
    // the captured locals valid.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(failed);
    X::saveToPhotosAlbumWithCompletionHandler(gridImage(8, 8), {});  // a second one takes the next name
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/Obel picture 1.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/Obel picture 2.png"));
    calls = 0;
    // Without an image the handler is still called once, with an error, so callers can rely on
    // hearing back.
    X::saveToPhotosAlbumWithCompletionHandler(nullptr, [&](NSError* e) {
        ++calls;
        failed = e != nullptr;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed);
    // The folder setting outlasts the calls, so it is changed again before the folder is deleted.
    X::setPicturesFolder("");
    std::filesystem::remove_all(folder);
}

}  // namespace
