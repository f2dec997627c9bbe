/*
 * Measures how well seven ball pictures can be told apart under each viewing condition. measure
 * reduces each picture to one mean colour in linear light, passes it through simulate and
 * labOfLinear, and lets closestPair find the smallest ciede2000 distance. The resulting rows go to
 * table for reading and to exitCode for the verdict; both look up the limit by the condition's
 * enum value, so the order of Condition, kConditions and the thresholds must stay the same.
 */
#include "checks/ColorCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace content::colorcheck {

// The smallest CIEDE2000 distance between two ball colours per condition; the build fails below. Chosen from
// the measured figures with a small margin (the table is in tools/content/STYLE.md, "Balls").
const Thresholds kThresholds = {15.5, 10.0, 5.0, 7.5};

namespace {

constexpr double kPi = std::numbers::pi;

double deg(double rad) { return rad * 180.0 / kPi; }
double rad(double deg) { return deg * kPi / 180.0; }

// Machado, Oliveira and Fernandes (2009), severity 1.0, applied to linear RGB.
constexpr double kProtan[3][3] = {
    {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
constexpr double kDeutan[3][3] = {
    {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
constexpr double kTritan[3][3] = {
    {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};

// Multiplies by one simulation matrix and clamps, since the negative entries can lead outside the
// range: pure blue under kProtan gives a red of -0.204868, which becomes 0. Each matrix row adds
// up to 1 within rounding, so greys stay grey.
Linear apply(const double m[3][3], const Linear& c) {
    auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {clamp01(m[0][0] * c.r + m[0][1] * c.g + m[0][2] * c.b),
            clamp01(m[1][0] * c.r + m[1][1] * c.g + m[1][2] * c.b),
            clamp01(m[2][0] * c.r + m[2][1] * c.g + m[2][2] * c.b)};
}

}  // namespace

double srgbToLinear(double v8) {
    const double v = v8 / 255.0;
    // Dark values follow a straight line, the others a power curve: 10 becomes about 0.003 and 128
    // about 0.216, well below half.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return 255.0 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}

Lab labOfLinear(const Linear& c) {
    // sRGB primaries, D65 white.
    const double x = 0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b;
    const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
    const double z = 0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b;
    const double xn = 0.95047, yn = 1.0, zn = 1.08883;
    auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        // Below (6/29)³, about 0.0089, a straight line replaces the cube root, which is too steep
        // near black. The two meet at 6/29, so there is no jump.
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    const double fx = f(x / xn), fy = f(y / yn), fz = f(z / zn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ciede2000(const Lab& x, const Lab& y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean = (c1 + c2) / 2;
    const double c7 = std::pow(cMean, 7);
    // Stretches the a axis for colours of low chroma. g is 0.5 for two greys, about 0.146 at a
    // mean chroma of 25, and close to 0 for strong colours.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    // Hue angles in degrees 0..360; 0 for a colour without chroma.
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        // Takes the short way round the hue circle: from 350 to 10 degrees the difference is -340,
        // which becomes 20. If either colour has no chroma the hue difference stays 0.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2));
    const double lMean = (x.L + y.L) / 2, cpMean = (cp1 + cp2) / 2;
    // For a grey the sum is the other colour's hue, because the grey's own hue counts as 0.
    // Otherwise the mean must lie on the short arc: 350 and 20 give 5, 340 and 10 give 355, where
    // a plain mean would land on the opposite side.
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else if (h1 + h2 < 360) hMean = (h1 + h2 + 360) / 2;
        else hMean = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                     0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cp7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    // Couples the chroma and hue differences for blues: dTheta peaks at a mean hue of 275 degrees
    // and fades quickly away from it.
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    const double tl = dL / sl, tc = dC / sc, th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

const char* conditionName(Condition c) {
    switch (c) {
        case Condition::Normal: return "normal";
        case Condition::Protanopia: return "protanopia";
        case Condition::Deuteranopia: return "deuteranopia";
        case Condition::Tritanopia: return "tritanopia";
    }
    return "?";
}

Linear simulate(Condition c, const Linear& in) {
    switch (c) {
        case Condition::Protanopia: return apply(kProtan, in);
        case Condition::Deuteranopia: return apply(kDeutan, in);
        case Condition::Tritanopia: return apply(kTritan, in);
        case Condition::Normal: break;
    }
    return {std::clamp(in.r, 0.0, 1.0), std::clamp(in.g, 0.0, 1.0), std::clamp(in.b, 0.0, 1.0)};
}

bool meanAppearance(const Picture& p, Linear* out) {
    double r = 0, g = 0, b = 0, w = 0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        const double a = p.rgba[i + 3] / 255.0;
        if (a <= 0) continue;
        r += a * srgbToLinear(p.rgba[i]);
        g += a * srgbToLinear(p.rgba[i + 1]);
        b += a * srgbToLinear(p.rgba[i + 2]);
        w += a;
    }
    if (w <= 0) return false;
    *out = {r / w, g / w, b / w};
    return true;
}

Pair closestPair(const std::vector<Lab>& colours) {
    Pair best;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            const double d = ciede2000(colours[i], colours[j]);
            // The first pair is taken whatever its distance, because best starts with index -1 and
            // distance 0.
            if (best.a < 0 || d < best.distance) best = {static_cast<int>(i), static_cast<int>(j), d};
        }
    return best;
}

std::vector<Row> measure(const std::array<Picture, 7>& balls) {
    std::array<Linear, 7> means;
    // One fully transparent picture empties the whole report, which exitCode then turns into a
    // failure.
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (!meanAppearance(balls[i], &means[i])) return {};
    std::vector<Row> rows;
    for (Condition c : kConditions) {
        std::vector<Lab> labs;
        for (const Linear& m : means) labs.push_back(labOfLinear(simulate(c, m)));
        const Pair p = closestPair(labs);
        rows.push_back({c, p.a + 1, p.b + 1, p.distance});
    }
    return rows;
}

const char* colourName(int colour) {
    static const char* const kNames[] = {"red", "yellow", "green", "blue", "purple", "orange", "brown"};
    return colour >= 1 && colour <= 7 ? kNames[colour - 1] : "?";
}

std::string table(const std::vector<Row>& rows, const Thresholds& thresholds) {
    std::string out = "condition     smallest  pair             threshold\n";
    for (const Row& r : rows) {
        const double limit = thresholds[static_cast<std::size_t>(r.condition)];
        char line[160];
        const std::string pair = std::string(colourName(r.colourA)) + "-" + colourName(r.colourB);
        // The column widths match the heading above and hold the longest condition and pair names.
        std::snprintf(line, sizeof line, "%-13s %8.2f  %-16s %9.2f  %s\n", conditionName(r.condition), r.distance,
                      pair.c_str(), limit, r.distance >= limit ? "ok" : "BELOW");
        out += line;
    }
    return out;
}

int exitCode(const std::vector<Row>& rows, const Thresholds& thresholds) {
    if (rows.empty()) return 1;
    for (const Row& r : rows)
        if (!(r.distance >= thresholds[static_cast<std::size_t>(r.condition)])) return 1;
    return 0;
}

}  // namespace content::colorcheck
