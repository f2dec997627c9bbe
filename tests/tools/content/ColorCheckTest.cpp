#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "checks/ColorCheck.h"

namespace cc = content::colorcheck;

namespace {

struct SharmaPair {
    int number;
    cc::Lab x, y;
    double expected;
};

// Test pairs of Sharma, Wu and Dalal (2005), with their published differences to four decimals; 13 to 19
// straddle the hue angles where the mean hue and the hue difference wrap around.
const SharmaPair kSharma[] = {
    {1, {50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {2, {50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {4, {50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {7, {50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {8, {50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {13, {50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {14, {50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {15, {50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {16, {50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {17, {50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {18, {50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {19, {50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {20, {50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {21, {50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {24, {50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {25, {50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {31, {60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {35, {22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {38, {90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {39, {6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {40, {2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColorCheckMaths, Ciede2000MatchesThePublishedPairsToFourDecimals) {
    for (const SharmaPair& p : kSharma) {
        EXPECT_NEAR(cc::ciede2000(p.x, p.y), p.expected, 0.00005) << "pair " << p.number;
        // The difference is symmetric.
        EXPECT_NEAR(cc::ciede2000(p.y, p.x), p.expected, 0.00005) << "pair " << p.number << " swapped";
    }
    EXPECT_EQ(cc::ciede2000({50, 10, -10}, {50, 10, -10}), 0.0);
}

TEST(ColorCheckMaths, LabOfWhiteBlackAndSrgbRed) {
    const cc::Lab white = cc::labOfLinear({1, 1, 1});
    EXPECT_NEAR(white.L, 100.0, 1e-3);
    EXPECT_NEAR(white.a, 0.0, 1e-3);
    EXPECT_NEAR(white.b, 0.0, 1e-3);
    const cc::Lab black = cc::labOfLinear({0, 0, 0});
    EXPECT_NEAR(black.L, 0.0, 1e-9);
    // sRGB red (255, 0, 0): L* 53.24, a* 80.09, b* 67.20.
    const cc::Lab red = cc::labOfLinear({1, 0, 0});
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
}

TEST(ColorCheckMaths, TransferCurveBothWays) {
    EXPECT_EQ(cc::srgbToLinear(0), 0.0);
    EXPECT_DOUBLE_EQ(cc::srgbToLinear(255), 1.0);
    EXPECT_NEAR(cc::srgbToLinear(128), 0.2158605, 1e-6);
    EXPECT_NEAR(cc::srgbToLinear(10), 10 / 255.0 / 12.92, 1e-12);  // the straight part below 0.04045
    for (int v : {0, 1, 10, 11, 64, 128, 200, 255}) EXPECT_NEAR(cc::linearToSrgb(cc::srgbToLinear(v)), v, 1e-9) << v;
    EXPECT_EQ(cc::linearToSrgb(-0.5), 0.0);
    EXPECT_DOUBLE_EQ(cc::linearToSrgb(2.0), 255.0);
}

TEST(ColorCheckMaths, SimulationsKeepWhiteAndGreyAndMapKnownColours) {
    for (cc::Condition c : cc::kConditions) {
        for (double v : {1.0, 0.5, 0.0}) {
            const cc::Linear g = cc::simulate(c, {v, v, v});
            EXPECT_NEAR(g.r, v, 2e-6) << cc::conditionName(c);
            EXPECT_NEAR(g.g, v, 2e-6) << cc::conditionName(c);
            EXPECT_NEAR(g.b, v, 2e-6) << cc::conditionName(c);
        }
    }
    struct Known {
        cc::Condition condition;
        cc::Linear in, out;
    };
    // A primary picks out one column of the matrix; a negative entry is clamped to 0.
    const Known known[] = {
        {cc::Condition::Protanopia, {1, 0, 0}, {0.152286, 0.114503, 0.0}},
        {cc::Condition::Protanopia, {0, 1, 0}, {1.0, 0.786281, 0.0}},
        {cc::Condition::Deuteranopia, {1, 0, 0}, {0.367322, 0.280085, 0.0}},
        {cc::Condition::Deuteranopia, {0, 0, 1}, {0.0, 0.047413, 0.968881}},
        {cc::Condition::Tritanopia, {0, 0, 1}, {0.0, 0.147602, 0.303900}},
        {cc::Condition::Tritanopia, {0, 1, 0}, {0.0, 0.930809, 0.691367}},
        {cc::Condition::Normal, {0.25, 0.5, 0.75}, {0.25, 0.5, 0.75}},
    };
    for (const Known& k : known) {
        const cc::Linear got = cc::simulate(k.condition, k.in);
        EXPECT_NEAR(got.r, k.out.r, 1e-9) << cc::conditionName(k.condition);
        EXPECT_NEAR(got.g, k.out.g, 1e-9) << cc::conditionName(k.condition);
        EXPECT_NEAR(got.b, k.out.b, 1e-9) << cc::conditionName(k.condition);
    }
    // Red and green, far apart normally, fall close together without the red or green cones.
    const double normal = cc::ciede2000(cc::labOfLinear({0.8, 0.1, 0.05}), cc::labOfLinear({0.1, 0.4, 0.05}));
    const auto seen = [](cc::Condition c, cc::Linear x) { return cc::labOfLinear(cc::simulate(c, x)); };
    for (cc::Condition c : {cc::Condition::Protanopia, cc::Condition::Deuteranopia})
        EXPECT_LT(cc::ciede2000(seen(c, {0.8, 0.1, 0.05}), seen(c, {0.1, 0.4, 0.05})), normal / 2) << cc::conditionName(c);
}

content::Picture flat(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    content::Picture p(w, h);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = r, p.rgba[i + 1] = g, p.rgba[i + 2] = b, p.rgba[i + 3] = a;
    return p;
}

TEST(ColorCheckMaths, MeanAppearanceWeighsByAlphaInLinearLight) {
    content::Picture p(4, 1);  // black, white, half-covered blue, and a clear red pixel that must not count
    const uint8_t px[4][4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 51}, {255, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) std::copy_n(px[i], 4, p.at(i, 0));
    cc::Linear m;
    ASSERT_TRUE(cc::meanAppearance(p, &m));
    const double w = 1 + 1 + 0.2;
    EXPECT_NEAR(m.r, 1 / w, 1e-12);
    EXPECT_NEAR(m.g, 1 / w, 1e-12);
    EXPECT_NEAR(m.b, 1.2 / w, 1e-12);
    // Black and white mix to a linear half, which is light grey in sRGB, not 128.
    content::Picture bw(2, 1);
    const uint8_t two[2][4] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 2; ++i) std::copy_n(two[i], 4, bw.at(i, 0));
    ASSERT_TRUE(cc::meanAppearance(bw, &m));
    EXPECT_NEAR(cc::linearToSrgb(m.r), 187.5, 0.5);
    EXPECT_FALSE(cc::meanAppearance(flat(3, 3, 200, 10, 10, 0), &m));
    EXPECT_FALSE(cc::meanAppearance(content::Picture(), &m));
}

TEST(ColorCheckMaths, ClosestPairTakesTheFirstOfEqualPairsAndKeepsItsOrder) {
    // L 40, 50, 60 on the grey axis: both neighbours lie equally far (the weighting is symmetric about
    // L 50), the two ends twice as far.
    const std::vector<cc::Lab> greys = {{40, 0, 0}, {50, 0, 0}, {60, 0, 0}};
    ASSERT_DOUBLE_EQ(cc::ciede2000(greys[0], greys[1]), cc::ciede2000(greys[1], greys[2]));
    cc::Pair p = cc::closestPair(greys);
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.b, 1);
    EXPECT_DOUBLE_EQ(p.distance, cc::ciede2000(greys[0], greys[1]));
    const std::vector<cc::Lab> reversed = {{60, 0, 0}, {50, 0, 0}, {40, 0, 0}};
    p = cc::closestPair(reversed);
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.b, 1);
    // The closest pair wherever it stands, reported with a < b.
    const std::vector<cc::Lab> spread = {{20, 0, 0}, {50, 40, 0}, {80, 0, 0}, {50, 41, 0}};
    p = cc::closestPair(spread);
    EXPECT_EQ(p.a, 1);
    EXPECT_EQ(p.b, 3);
    // A pair that is exactly as close as the best found so far does not replace it; a closer one does.
    const std::vector<cc::Lab> later = {{40, 0, 0}, {50, 0, 0}, {90, 0, 0}, {60, 0, 0}, {60.5, 0, 0}};
    p = cc::closestPair(later);
    EXPECT_EQ(p.a, 3);
    EXPECT_EQ(p.b, 4);
    EXPECT_EQ(cc::closestPair({{50, 0, 0}}).a, -1);
    EXPECT_EQ(cc::closestPair({}).b, -1);
    EXPECT_EQ(cc::closestPair({}).distance, 0.0);
}

TEST(ColorCheckMaths, MeasureNamesTheClosestColoursPerCondition) {
    // Seven flat balls, far apart, except that 3 and 5 are nearly the same green.
    const uint8_t colours[7][3] = {{230, 30, 30}, {250, 230, 20}, {40, 200, 60}, {10, 60, 230},
                                   {44, 200, 62}, {250, 250, 250}, {20, 20, 20}};
    std::array<content::Picture, 7> balls;
    for (int i = 0; i < 7; ++i) balls[i] = flat(5, 5, colours[i][0], colours[i][1], colours[i][2], 255);
    std::vector<cc::Row> rows = cc::measure(balls);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].condition, cc::kConditions[i]);
        EXPECT_EQ(rows[i].colourA, 3);
        EXPECT_EQ(rows[i].colourB, 5);
        EXPECT_LT(rows[i].distance, 2.0);
    }
    balls[6] = flat(5, 5, 20, 20, 20, 0);  // a frame with nothing drawn measures nothing
    EXPECT_TRUE(cc::measure(balls).empty());
}

TEST(ColorCheckMaths, ExitCodeFailsBelowAThresholdAndPassesAtIt) {
    const cc::Thresholds limits = {10.0, 2.0, 3.0, 5.0};
    auto rows = [&](double protan) {
        return std::vector<cc::Row>{{cc::Condition::Normal, 6, 7, 10.0},
                                    {cc::Condition::Protanopia, 6, 7, protan},
                                    {cc::Condition::Deuteranopia, 3, 6, 3.5},
                                    {cc::Condition::Tritanopia, 1, 6, 5.0}};
    };
    EXPECT_EQ(cc::exitCode(rows(2.0), limits), 0);  // exactly at the limits (normal, protanopia, tritanopia)
    EXPECT_EQ(cc::exitCode(rows(std::nextafter(2.0, 0.0)), limits), 1);
    EXPECT_EQ(cc::exitCode(rows(2.5), limits), 0);
    EXPECT_EQ(cc::exitCode(rows(NAN), limits), 1);
    EXPECT_EQ(cc::exitCode({}, limits), 1);
    // Each condition is held to its own threshold, not another's.
    std::vector<cc::Row> r = rows(2.5);
    r[2].distance = 2.9;  // passes protanopia's 2.0, fails deuteranopia's 3.0
    EXPECT_EQ(cc::exitCode(r, limits), 1);
    const std::string t = cc::table(r, limits);
    EXPECT_NE(t.find("deuteranopia      2.90  green-orange          3.00  BELOW"), std::string::npos) << t;
    EXPECT_NE(t.find("protanopia        2.50  orange-brown          2.00  ok"), std::string::npos) << t;
}

}  // namespace
