#include "BallArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "play/BallColor.h"

namespace content {

RGB ballColor(int colour) {
    // Colour 8 (no colour) is drawn as ice; the playable colours are the game's own display colours.
    if (colour == 8) return RGB{180, 230, 255};
    if (colour < 1 || colour > 8) return RGB{128, 128, 128};
    const ccColor3B c = ballColor3B(colour);
    return RGB{c.r, c.g, c.b};
}

Picture drawBall(int colour, int frame, int scale) {
    const int size = kBallPoints * scale;
    Picture p(size, size);
    const RGB base = ballColor(colour);
    const double angle = frame * 2 * std::numbers::pi / kRollFrames;
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double radius = size / 2.0 - 0.5 * scale;
    // The light comes from the upper left, slightly in front.
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    const int sub = 3;  // 3 × 3 samples a pixel
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < sub; ++sy) {
                for (int sx = 0; sx < sub; ++sx) {
                    const double x = (px + (sx + 0.5) / sub - size / 2.0) / radius;
                    const double y = (py + (sy + 0.5) / sub - size / 2.0) / radius;
                    const double d2 = x * x + y * y;
                    if (d2 > 1.0) continue;
                    const double z = std::sqrt(1.0 - d2);
                    // The point on the turned ball: rotate the view normal back about the x axis.
                    const double by = y * ca - z * sa, bz = y * sa + z * ca;
                    double cr = base.r, cg = base.g, cb = base.b;
                    if (std::fabs(by) < 0.22) {  // the band: a great circle through the x axis
                        cr = cr * 0.35 + 255 * 0.65, cg = cg * 0.35 + 255 * 0.65, cb = cb * 0.35 + 255 * 0.65;
                    }
                    const double sx0 = x - 0.0, sy0 = by - 0.62, sz0 = bz - 0.78;  // a dark spot on one side
                    if (sx0 * sx0 + sy0 * sy0 + sz0 * sz0 < 0.12) cr *= 0.35, cg *= 0.35, cb *= 0.35;
                    const double lambert = std::max(0.0, x * lx + y * ly + z * lz);
                    const double shade = 0.35 + 0.75 * lambert;
                    const double hx = lx, hy = ly, hz = lz + 1.0;  // half vector towards the viewer
                    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
                    // The highlight: cos^40 of the angle to the half vector, by squaring.
                    const double h1 = std::max(0.0, (x * hx + y * hy + z * hz) / hn);
                    const double h2 = h1 * h1, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8, h32 = h16 * h16;
                    const double spec = h32 * h8 * 200;
                    r += std::min(255.0, cr * shade + spec);
                    g += std::min(255.0, cg * shade + spec);
                    b += std::min(255.0, cb * shade + spec);
                    a += 1;
                }
            }
            if (a == 0) continue;
            uint8_t* o = p.at(px, py);
            o[0] = static_cast<uint8_t>(std::lround(r / a));
            o[1] = static_cast<uint8_t>(std::lround(g / a));
            o[2] = static_cast<uint8_t>(std::lround(b / a));
            o[3] = static_cast<uint8_t>(std::lround(255.0 * a / (sub * sub)));
        }
    }
    return p;
}

}  // namespace content
