// Draws a contact sheet of level pictures for looking at them together: each level's background with its
// tunnel pictures placed where the game puts them and, with --balls, a chain of balls on the first path and
// a tinted cloud, so the scene can be judged against what plays over it.
//
//   levelsheet --shapes tools/content/shapes.json --out SHEET.png [--levels P-L,...] [--scale 1|2] [--balls]
//
// Without --levels: one level of every pack and a tunnel level.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art/LevelArt.h"
#include "util/Output.h"
#include "platform/CommandLine.h"

using namespace content;

namespace {

// Multiplies the picture's colour by a tint (as the game tints a sprite).
Picture tinted(Picture p, RGB t) {
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        p.rgba[i] = static_cast<uint8_t>(p.rgba[i] * t.r / 255);
        p.rgba[i + 1] = static_cast<uint8_t>(p.rgba[i + 1] * t.g / 255);
        p.rgba[i + 2] = static_cast<uint8_t>(p.rgba[i + 2] * t.b / 255);
    }
    return p;
}

Picture levelView(const Level& level, int scale, bool balls) {
    Picture view = drawLevelBackground(level, scale);
    if (balls) {
        // Balls every 26 points along the first track's first two thirds.
        const std::vector<PicturePoint> t = levelTrack(level, 0);
        double walked = 0, next = 0;
        int n = 0;
        for (std::size_t i = 1; i < t.size() * 2 / 3; ++i) {
            walked += std::hypot(t[i].x - t[i - 1].x, t[i].y - t[i - 1].y);
            if (walked < next) continue;
            next += 26;
            const Picture b = drawBall(1 + (n++ / 2) % 7, 0, scale);
            blend(b, &view, static_cast<int>(t[i].x * scale) - b.width / 2, static_cast<int>(t[i].y * scale) - b.height / 2);
        }
        const Picture cloud = tinted(drawNamed("im19_1.png", 30, 30, scale), ballColor(4));
        const Picture top = drawNamed("im19_0.png", 30, 30, scale);
        blend(cloud, &view, 40 * scale, 40 * scale);
        blend(top, &view, 40 * scale, 40 * scale);
    }
    for (std::size_t k = 0; k < level.tunnelPictureSizes.size(); ++k) {
        const Picture tunnel = drawTunnelPicture(level, static_cast<int>(k), scale);
        const PicturePoint c = tunnelCentre(level, static_cast<int>(k));
        blend(tunnel, &view, static_cast<int>(c.x * scale) - tunnel.width / 2,
              static_cast<int>(c.y * scale) - tunnel.height / 2);
    }
    return view;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shapesPath, out;
    int scale = 1;
    bool balls = false;
    std::vector<std::pair<int, int>> chosen;
    platform::CommandLine cl("levelsheet", "usage: levelsheet --shapes FILE --out SHEET.png [--levels P-L,...] "
                                           "[--scale 1|2] [--balls]\n");
    cl.text("--shapes", "FILE", &shapesPath)
        .text("--out", "SHEET.png", &out)
        .option("--levels", "P-L,...",
                [&](const std::string& v, std::string* error) {
                    if (parseLevelList(v, &chosen, error)) return true;
                    *error = "--levels: " + *error;
                    return false;
                })
        .option("--scale", "1|2",
                [&](const std::string& v, std::string* error) {
                    if (v == "1" || v == "2") {
                        scale = v[0] - '0';
                        return true;
                    }
                    *error = "--scale: 1 or 2";
                    return false;
                })
        .flag("--balls", &balls);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    if (shapesPath.empty() || out.empty()) return cl.refuse("--shapes and --out are required");
    std::vector<Shape> shapes;
    std::string error;
    if (!readShapes(shapesPath, &shapes, &error) || !checkCampaignShapes(shapes, shapesPath, &error)) {
        std::fprintf(stderr, "levelsheet: %s\n", error.c_str());
        return 1;
    }
    if (chosen.empty()) {
        for (int p = 0; p < kPacks; ++p) chosen.push_back({p, 3 + p % 3});
        chosen.push_back({0, 2});
    }
    const int columns = std::min<int>(6, static_cast<int>(chosen.size()));
    const int rows = (static_cast<int>(chosen.size()) + columns - 1) / columns;
    const int cw = 320 * scale + 8, ch = 480 * scale + 8;
    Picture sheet(columns * cw, rows * ch);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Level level = generateLevel(shapes, chosen[i].first, chosen[i].second);
        blit(levelView(level, scale, balls), &sheet, static_cast<int>(i % columns) * cw + 4,
             static_cast<int>(i / columns) * ch + 4);
    }
    if (!writeOutput(out, encodePNG(sheet))) return 1;
    std::printf("levelsheet: %zu levels\n", chosen.size());
    return 0;
}
