// Where the game's picture sits in a window and where a window position lands in the game's points: the
// scale a window opens at, the letter- and pillar-boxed picture, and the conversion of pointer positions
// at window scales 1, 1.5 and 2, on a high-density drawable and with bars.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <ostream>
#include <string>

#include "platform/WindowLayout.h"

namespace {

using platform::PictureRect;
using platform::WindowGeometry;

struct FitCase {
    const char* name;
    int pointsW, pointsH, areaW, areaH;
    float scale;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }


class WindowScaleFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowScaleFit, LargestWholeOrHalfScaleThatFits) {
    const FitCase& c = GetParam();
    EXPECT_FLOAT_EQ(platform::windowScaleToFit(c.pointsW, c.pointsH, c.areaW, c.areaH), c.scale) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Areas, WindowScaleFit,
    ::testing::Values(
        // The screens of the issue: a portrait monitor and a laptop.
        FitCase{"phone on 800x1100", 320, 480, 800, 1100, 2.0f},
        FitCase{"tall on 800x1100", 320, 568, 800, 1100, 1.5f},
        FitCase{"phone on 1366x768", 320, 480, 1366, 768, 1.5f},
        FitCase{"tall on 1366x768", 320, 568, 1366, 768, 1.0f},
        // Exact limits: 1.5 × 480 = 720 fits 720 and not 719; the narrower side decides as well.
        FitCase{"height at 1.5", 320, 480, 2000, 720, 1.5f},
        FitCase{"height one below 1.5", 320, 480, 2000, 719, 1.0f},
        FitCase{"width at 2", 320, 480, 640, 5000, 2.0f},
        FitCase{"width one below 2", 320, 480, 639, 5000, 1.5f},
        FitCase{"width one above 2", 320, 480, 641, 5000, 2.0f},
        FitCase{"a big screen", 320, 480, 3840, 2160, 4.5f},
        FitCase{"half fits exactly", 320, 480, 160, 240, 0.5f},
        // Not even half fits: the exact fit of the tighter side.
        FitCase{"smaller than half", 320, 480, 100, 600, 100.0f / 320.0f},
        // An unknown area: scale 1.
        FitCase{"no area", 320, 480, 0, 768, 1.0f},
        FitCase{"no points", 0, 480, 800, 768, 1.0f}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(WindowPicture, FitsWithItsShapeKeptAndCentred) {
    // The picture's own shape: no bars.
    EXPECT_EQ(platform::fitPicture(480, 720, 640, 960), (PictureRect{0, 0, 480, 720}));
    EXPECT_EQ(platform::fitPicture(640, 960, 640, 960), (PictureRect{0, 0, 640, 960}));
    // Wider than the picture: bars left and right (pillar-boxed); the odd pixel goes right.
    EXPECT_EQ(platform::fitPicture(800, 480, 320, 480), (PictureRect{240, 0, 320, 480}));
    EXPECT_EQ(platform::fitPicture(801, 480, 320, 480), (PictureRect{240, 0, 320, 480}));
    // Taller: bars above and below (letter-boxed).
    EXPECT_EQ(platform::fitPicture(320, 700, 640, 960), (PictureRect{0, 110, 320, 480}));
    // A full 1366 × 768 screen with the tall phone: 768 / 1136 of 640 is 432.68, rounded to 433.
    EXPECT_EQ(platform::fitPicture(1366, 768, 640, 1136), (PictureRect{466, 0, 433, 768}));
    // One pixel short of the picture's shape still fills that side exactly.
    EXPECT_EQ(platform::fitPicture(479, 720, 640, 960), (PictureRect{0, 0, 479, 719}));
    // Nothing to fit.
    EXPECT_EQ(platform::fitPicture(0, 720, 640, 960), (PictureRect{}));
    EXPECT_EQ(platform::fitPicture(480, 720, 0, 960), (PictureRect{}));
}

struct PointCase {
    const char* name;
    WindowGeometry g;
    float windowX, windowY;
    float pointX, pointY;
    bool onPicture;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }


class WindowPointer : public ::testing::TestWithParam<PointCase> {};

TEST_P(WindowPointer, WindowPositionsBecomeViewPoints) {
    const PointCase& c = GetParam();
    float x = -1, y = -1;
    EXPECT_EQ(c.g.toPoints(c.windowX, c.windowY, &x, &y), c.onPicture) << c.name;
    EXPECT_NEAR(x, c.pointX, 1e-3) << c.name;
    EXPECT_NEAR(y, c.pointY, 1e-3) << c.name;
}

// window w, h; drawable w, h; frame w, h; content scale
constexpr WindowGeometry kPhone2xAt1{320, 480, 320, 480, 640, 960, 2};
constexpr WindowGeometry kPhone2xAt15{480, 720, 480, 720, 640, 960, 2};
constexpr WindowGeometry kPhone2xAt2{640, 960, 640, 960, 640, 960, 2};
constexpr WindowGeometry kPhoneAt2{640, 960, 640, 960, 320, 480, 1};
constexpr WindowGeometry kPhone2xPillar{600, 480, 600, 480, 640, 960, 2};   // picture at x 140, 320 wide
constexpr WindowGeometry kPhone2xLetter{320, 700, 320, 700, 640, 960, 2};   // picture at y 110, 480 high
constexpr WindowGeometry kPhone2xDense{320, 480, 640, 960, 640, 960, 2};    // two drawable pixels a unit

INSTANTIATE_TEST_SUITE_P(
    Scales, WindowPointer,
    ::testing::Values(
        PointCase{"scale 1 centre", kPhone2xAt1, 160, 240, 160, 240, true},
        PointCase{"scale 1.5 centre", kPhone2xAt15, 240, 360, 160, 240, true},
        PointCase{"scale 1.5 off centre", kPhone2xAt15, 300, 150, 200, 100, true},
        PointCase{"scale 2 (the issue's click at twice its distance)", kPhone2xAt2, 320, 560, 160, 280, true},
        PointCase{"scale 2 content scale 1", kPhoneAt2, 320, 560, 160, 280, true},
        PointCase{"top left corner", kPhone2xAt15, 0, 0, 0, 0, true},
        // The last pixel of the picture is on it; the next one is not.
        PointCase{"last column", kPhone2xAt2, 639, 959, 319.5f, 479.5f, true},
        PointCase{"one past the right", kPhone2xAt2, 640, 100, 320, 50, false},
        PointCase{"above the top", kPhone2xAt2, 100, -1, 50, 0, false},
        // Pillar-boxed: the bar on the left is not the picture; its first column is point 0.
        PointCase{"pillar centre", kPhone2xPillar, 300, 240, 160, 240, true},
        PointCase{"pillar first column", kPhone2xPillar, 140, 10, 0, 10, true},
        PointCase{"pillar left bar", kPhone2xPillar, 139, 10, 0, 10, false},
        PointCase{"pillar right bar", kPhone2xPillar, 460, 10, 320, 10, false},
        PointCase{"pillar last column", kPhone2xPillar, 459, 10, 319, 10, true},
        // Letter-boxed: bars above and below, clamped to the edge.
        PointCase{"letter centre", kPhone2xLetter, 160, 350, 160, 240, true},
        PointCase{"letter top bar", kPhone2xLetter, 50, 109, 50, 0, false},
        PointCase{"letter first row", kPhone2xLetter, 50, 110, 50, 0, true},
        PointCase{"letter bottom bar", kPhone2xLetter, 50, 590, 50, 480, false},
        // A high-density drawable: window units are two pixels each.
        PointCase{"dense centre", kPhone2xDense, 160, 240, 160, 240, true},
        PointCase{"dense corner", kPhone2xDense, 319, 479, 319, 479, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(WindowPointerLimits, NothingToConvertAnswersOffThePicture) {
    float x = -1, y = -1;
    EXPECT_FALSE((WindowGeometry{0, 0, 0, 0, 640, 960, 2}).toPoints(10, 10, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE((WindowGeometry{320, 480, 320, 480, 640, 960, 0}).toPoints(10, 10, &x, &y));
    EXPECT_FALSE(kPhone2xAt1.toPoints(std::numeric_limits<float>::quiet_NaN(), 10, &x, &y));
    EXPECT_TRUE(kPhone2xAt1.toPoints(10, 10, nullptr, nullptr));
}

}  // namespace
