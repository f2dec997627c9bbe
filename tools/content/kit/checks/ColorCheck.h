// How far apart the seven ball colours read, normally and for the three kinds of colour blindness.
//
// A ball's appearance is the mean of its picture: every pixel with some opacity, weighted by its alpha,
// averaged in linear light and turned back to sRGB. Colour blindness is simulated on that linear mean with the
// full-severity matrices of Machado, Oliveira and Fernandes (2009); distances are CIEDE2000 between the CIELAB
// values (D65 white) of two means. The check reports, per condition, the closest pair of colours.
//
//   std::array<Picture, 7> balls = ...;                       // one frame of colours 1..7
//   auto rows = content::colorcheck::measure(balls);
//   std::fputs(content::colorcheck::table(rows, content::colorcheck::kThresholds).c_str(), stdout);
//   return content::colorcheck::exitCode(rows, content::colorcheck::kThresholds);
#pragma once

#include <array>
#include <string>
#include <vector>

#include "draw/Picture.h"

namespace content::colorcheck {

struct Lab {
    double L = 0, a = 0, b = 0;
};
// Linear-light RGB, each channel 0..1.
struct Linear {
    double r = 0, g = 0, b = 0;
};

double srgbToLinear(double v8);  // 0..255 → 0..1
double linearToSrgb(double v);   // 0..1 → 0..255 (clamped)
Lab labOfLinear(const Linear& c);
// CIEDE2000 colour difference with kL = kC = kH = 1.
double ciede2000(const Lab& x, const Lab& y);

enum class Condition { Normal, Protanopia, Deuteranopia, Tritanopia };
constexpr std::array<Condition, 4> kConditions = {Condition::Normal, Condition::Protanopia, Condition::Deuteranopia,
                                                  Condition::Tritanopia};
const char* conditionName(Condition c);
// The colour as seen under the condition (identity for Normal), clamped to 0..1.
Linear simulate(Condition c, const Linear& in);

// The alpha-weighted mean of the picture's pixels in linear light; false when no pixel has any opacity.
bool meanAppearance(const Picture& p, Linear* out);

// The closest two of the colours: indices a < b into the list and their distance. With fewer than two
// colours, a = b = -1 and the distance is 0. Of equal distances the first pair in (a, b) order wins.
struct Pair {
    int a = -1, b = -1;
    double distance = 0;
};
Pair closestPair(const std::vector<Lab>& colours);

// One row of the report: the condition, its closest pair (ball colours 1..7) and its distance.
struct Row {
    Condition condition = Condition::Normal;
    int colourA = 0, colourB = 0;
    double distance = 0;
};
// Rows for the four conditions from the seven balls (ball colour i + 1 at index i). A picture without any
// opaque pixel gives no rows (the caller reports it).
std::vector<Row> measure(const std::array<Picture, 7>& balls);

// The smallest distance each condition must keep, in the order of kConditions.
using Thresholds = std::array<double, 4>;
extern const Thresholds kThresholds;

// The name of ball colour 1..7 ("red" … "brown"), "?" otherwise.
const char* colourName(int colour);
// The report: one line per row with its threshold and "ok" or "BELOW".
std::string table(const std::vector<Row>& rows, const Thresholds& thresholds);
// 0 when every row reaches its condition's threshold (a distance equal to it passes), 1 otherwise; 1 when
// there are no rows.
int exitCode(const std::vector<Row>& rows, const Thresholds& thresholds);

}  // namespace content::colorcheck
