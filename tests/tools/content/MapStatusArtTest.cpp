// The world map status bar's plates: every name the manifest lists for them is drawn by their painter at
// its size and scale, each carries its sign at the left end (a red heart, a gold coin, a gold star), the lives
// and gold plates end in the green knob that says they add more and the star plate does not, and the same
// call gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/Art.h"
#include "art/MapStatusArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"

using content::Picture;

namespace {

const std::vector<std::string> kBarPlates = {"shengmingzhidi_ddl.png", "caomeidi_ddl.png", "xingxingdi_ddl.png"};

std::vector<content::Entry> barPlateEntries() {
    return paintercheck::manifestPictures([](const content::Entry& e) {
        return e.kind == "image" && std::find(kBarPlates.begin(), kBarPlates.end(), e.name) != kBarPlates.end();
    });
}

Picture barPlate(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawMapStatusArt, name, w, h, scale);
}

// The mean colour of the (nearly) opaque pixels in columns [x0, x1) of rows [y0, y1) (the middle half without rows).
struct BarMean {
    double r = 0, g = 0, b = 0;
    int n = 0;
};
BarMean barMeanOf(const Picture& p, int x0, int x1, int y0 = -1, int y1 = -1) {
    BarMean m;
    if (y0 < 0) y0 = p.height / 4, y1 = p.height * 3 / 4;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] < 200) continue;
            m.r += c[0], m.g += c[1], m.b += c[2], ++m.n;
        }
    if (m.n) m.r /= m.n, m.g /= m.n, m.b /= m.n;
    return m;
}

}  // namespace

TEST(MapStatusArt, EveryPlateOfTheManifestIsDrawnAtItsSizeAndScale) {
    const auto entries = barPlateEntries();
    ASSERT_EQ(entries.size(), kBarPlates.size());
    paintercheck::expectDrawsEveryEntry(content::drawMapStatusArt, entries, 0.5);
    Picture none;
    EXPECT_FALSE(content::drawMapStatusArt("caomei.png", 10, 10, 1, &none));
}

TEST(MapStatusArt, EachPlateShowsItsSignOnTheLeftAndTheAddingPlatesEndInAGreenKnob) {
    struct Case {
        const char* name;
        int w;
        bool red;   // a heart on the left; else gold
        bool knob;  // the green knob at the right end
    };
    const Case cases[] = {{"shengmingzhidi_ddl.png", 116, true, true},
                          {"caomeidi_ddl.png", 104, false, true},
                          {"xingxingdi_ddl.png", 76, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = barPlate(c.name, c.w, 32, 2);
        const BarMean sign = barMeanOf(p, 12, 48);
        ASSERT_GT(sign.n, 0);
        if (c.red) {
            EXPECT_GT(sign.r, sign.g + 60);
            EXPECT_GT(sign.r, sign.b + 40);
        } else {
            EXPECT_GT(sign.r, sign.b + 60);  // gold: red and green well above blue
            EXPECT_GT(sign.g, sign.b + 40);
        }
        // Below and left of the knob's white plus: its centre stands 13 points from the right end, 15.5 from
        // the top (scale 2 here).
        const BarMean end = barMeanOf(p, p.width - 37, p.width - 33, 38, 42);
        ASSERT_GT(end.n, 0);
        // The knob is green; the bare tray is a dark blue.
        EXPECT_EQ(end.g > end.r + 20 && end.g > end.b, c.knob) << end.r << " " << end.g << " " << end.b;
    }
}
