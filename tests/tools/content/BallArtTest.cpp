#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "art/Art.h"
#include "art/BallArt.h"
#include "checks/ColorCheck.h"

using content::Picture;

namespace {

// `over` on `under` with normal alpha blending (the game's blending for the gold rim).
Picture layered(const Picture& under, const Picture& over) {
    Picture out = under;
    content::blend(over, &out, 0, 0);
    return out;
}

struct RingMean {
    double r = 0, g = 0, b = 0;
};

// The mean colour of the opaque pixels between two fractions of the picture's radius.
RingMean ringMean(const Picture& p, double from, double to) {
    RingMean m;
    double n = 0;
    const double c = p.width / 2.0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
            const uint8_t* px = p.at(x, y);
            if (d < from || d > to || px[3] < 250) continue;
            m.r += px[0], m.g += px[1], m.b += px[2], n += 1;
        }
    if (n > 0) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

double hueDegrees(const RingMean& m) {
    const double hi = std::max({m.r, m.g, m.b}), lo = std::min({m.r, m.g, m.b});
    if (hi - lo < 1e-9) return 0;
    double h = hi == m.r ? (m.g - m.b) / (hi - lo) : hi == m.g ? 2 + (m.b - m.r) / (hi - lo) : 4 + (m.r - m.g) / (hi - lo);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

// A gold ball (face of its colour, the gold rim drawn over it) reads as gold on every colour: the rim is a
// warm yellow of strong saturation (hue 35°–52°, the red channel highest, blue far below), not a pale green.
TEST(BallArt, GoldBallsReadAsGoldOnEveryColour) {
    for (int scale : {1, 2}) {
        const Picture gold = content::drawEffectOverlay(48, 0, scale);
        for (int colour = 1; colour <= 7; ++colour) {
            const Picture ball = layered(content::drawBallFace(colour, scale), gold);
            const RingMean rim = ringMean(ball, 0.72, 0.92);
            const double hue = hueDegrees(rim);
            EXPECT_GE(hue, 35.0) << "colour " << colour << " scale " << scale;
            EXPECT_LE(hue, 52.0) << "colour " << colour << " scale " << scale;
            EXPECT_GE(rim.r, rim.g) << colour;
            EXPECT_GT(rim.r - rim.b, 100.0) << colour;  // the old pale-green placeholder: 31
            // The ball's own colour still shows between rim and coin (the ball still matches by colour).
            const content::RGB want = content::ballColor(colour);
            const RingMean inner = ringMean(ball, 0.40, 0.60);
            const double wantHi = std::max({want.r, want.g, want.b});
            if (want.b == wantHi && colour != 7) {
                EXPECT_GT(inner.b, inner.r) << colour;
            }
        }
    }
}

// Every overlay the sheets list is drawn at 26 points (and twice that for the twin), shows something, and
// its animation frames move.
TEST(BallArt, EveryOverlayFrameIsDrawnAndAnimationsMove) {
    struct Code {
        int code, frames;
    };
    const Code codes[] = {{1, 10}, {3, 11}, {4, 12}, {5, 10}, {6, 11}, {7, 1},  {8, 1},  {9, 11}, {10, 10},
                          {11, 10}, {13, 9}, {15, 9}, {17, 1}, {20, 9}, {23, 8}, {24, 9}, {48, 1}};
    for (const Code& c : codes) {
        EXPECT_EQ(content::effectFrames(c.code), c.frames) << c.code;
        Picture first;
        for (int f = 0; f < c.frames; ++f) {
            const std::string name = "im" + std::to_string(c.code) + "_" + std::to_string(f) + ".png";
            const Picture p = content::drawNamed(name, 26, 26, 1);
            ASSERT_EQ(p.width, 26) << name;
            EXPECT_EQ(content::drawNamed(name, 26, 26, 2).width, 52) << name;
            long lit = 0;
            for (std::size_t i = 3; i < p.rgba.size(); i += 4) lit += p.rgba[i] > 128;
            EXPECT_GT(lit, 20) << name;
            if (f == 0) {
                first = p;
            } else if (f == c.frames / 2) {
                EXPECT_NE(p.rgba, first.rgba) << name << " does not move";
            }
        }
        // Nothing beyond the listed frames is the overlay's (the kit falls back to its generic picture).
        EXPECT_EQ(content::effectFrames(c.code), c.frames);
    }
    for (int code : {0, 2, 12, 14, 16, 18, 19, 21, 22, 25, 49}) EXPECT_EQ(content::effectFrames(code), 0) << code;
    Picture out;
    EXPECT_FALSE(content::drawBallArt("im7_1", 26, 26, 1, &out));
    EXPECT_FALSE(content::drawBallArt("im1_10", 26, 26, 1, &out));
    EXPECT_TRUE(content::drawBallArt("im1_9", 26, 26, 1, &out));
    EXPECT_FALSE(content::drawBallArt("mb8", 26, 26, 1, &out));
    EXPECT_FALSE(content::drawBallArt("mb1x", 26, 26, 1, &out));
    EXPECT_TRUE(content::drawBallArt("mb7", 26, 26, 1, &out));
}

// The additive marks stay inside the ball, so nothing lights up around it.
TEST(BallArt, AddedMarksStayInsideTheBall) {
    for (int code : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 20, 24}) {
        for (int f = 0; f < content::effectFrames(code); ++f) {
            const Picture p = content::drawEffectOverlay(code, f, 2);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const double d = std::hypot(x + 0.5 - 26, y + 0.5 - 26);
                    if (d > 26) {
                        ASSERT_EQ(p.at(x, y)[3], 0) << "code " << code << " frame " << f << " at " << x << "," << y;
                    }
                }
        }
    }
}

// The drawn balls keep the colour check's thresholds on every frame of the turn (the build checks the
// built sheets the same way).
TEST(BallArt, TheDrawnBallsReadApartOnEveryFrame) {
    for (int frame = 0; frame < content::kRollFrames; frame += 3) {
        std::array<Picture, 7> balls;
        for (int c = 1; c <= 7; ++c) balls[c - 1] = content::drawBall(c, frame, 1);
        const auto rows = content::colorcheck::measure(balls);
        ASSERT_EQ(content::colorcheck::exitCode(rows, content::colorcheck::kThresholds), 0)
            << "frame " << frame << "\n" << content::colorcheck::table(rows, content::colorcheck::kThresholds);
    }
}

}  // namespace

// The tutorial's shade (64 points, laid at 120 of 255 over a shaded ball): nearly solid ink over the whole
// ball (26 points across), so a shaded ball reads darker than the two left lit; soft past the ball; clear at
// its edge.
TEST(BallArt, TheTutorialShadeIsNearlySolidOverTheBall) {
    for (int scale : {1, 2}) {
        const Picture p = content::drawNamed("freshShadow.png", 64, 64, scale);
        ASSERT_EQ(p.width, 64 * scale);
        const int c = 32 * scale;
        auto alpha = [&](double dx) { return static_cast<int>(p.at(c + static_cast<int>(dx * scale), c)[3]); };
        EXPECT_GT(alpha(0), 230) << scale;
        EXPECT_GT(alpha(12), 230) << "at the ball's edge, " << scale;
        EXPECT_LT(alpha(22), alpha(12)) << "fading past the ball, " << scale;
        EXPECT_GT(alpha(22), 0) << scale;
        EXPECT_LT(alpha(31.5), 10) << scale;
        // Ink: dark.
        const uint8_t* mid = p.at(c, c);
        EXPECT_LT(mid[0] + mid[1] + mid[2], 3 * 90) << scale;
    }
}
