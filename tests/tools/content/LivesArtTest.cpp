// The lives pop-up's and counter's pictures: every name the manifest lists for them is drawn by their
// painter (none left a placeholder) at its size and scale, the hearts are red, the switch is green when on
// and grey when off, the three buy buttons are told apart by their colour, and the same call gives the same
// bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "LivesArt.h"
#include "Manifest.h"

using content::Picture;

namespace {

std::vector<content::Entry> livesEntries() {
    content::Manifest m;
    std::string error;
    EXPECT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    // The pop-up's and the counter's own names (other screens' pictures share the manifest's issue).
    const std::vector<std::string> names = {"kuang.png", "tilizhi_taoxin.png", "VIP.png", "time.png",
                                            "mantishi.png", "ON.png", "off.png", "x99.png", "6.png", "12.png",
                                            "tilizhi_x.png", "jieshuyouxi.png", "jb-levelsel.png",
                                            "tilizhi_taoxin2.png"};
    std::vector<content::Entry> out;
    for (const content::Entry& e : m.entries)
        if (e.kind == "image" && std::find(names.begin(), names.end(), e.name) != names.end()) out.push_back(e);
    return out;
}

Picture livesDraw(const std::string& name, int w, int h, int scale) {
    Picture p;
    EXPECT_TRUE(content::drawLivesArt(name, w, h, scale, &p)) << name;
    return p;
}

// The mean colour of the picture's opaque pixels.
struct LivesMean {
    double r = 0, g = 0, b = 0;
};
LivesMean livesMeanOf(const Picture& p) {
    LivesMean m;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] < 250) continue;
            m.r += c[0], m.g += c[1], m.b += c[2], ++n;
        }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

}  // namespace

TEST(LivesArt, EveryLivesPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = livesEntries();
    // Panel, two hearts, badge, countdown frame, reminder sign, two switch looks, three buy buttons, close,
    // full-lives note, gold frame.
    ASSERT_EQ(entries.size(), 14u);
    for (const content::Entry& e : entries) {
        for (int scale : {1, 2}) {
            const Picture p = livesDraw(e.name, e.width, e.height, scale);
            EXPECT_EQ(p.width, e.width * scale) << e.name;
            EXPECT_EQ(p.height, e.height * scale) << e.name;
            int opaque = 0;
            for (int i = 0; i < p.width * p.height; ++i) opaque += p.rgba[static_cast<std::size_t>(i) * 4 + 3] > 40;
            EXPECT_GT(opaque, p.width * p.height / 4) << e.name;
        }
        EXPECT_EQ(livesDraw(e.name, e.width, e.height, 1).rgba, livesDraw(e.name, e.width, e.height, 1).rgba) << e.name;
    }
    Picture none;
    EXPECT_FALSE(content::drawLivesArt("kuang2.png", 10, 10, 1, &none));
}

TEST(LivesArt, HeartsAreRedTheSwitchGreenWhenOnAndTheBuyButtonsApart) {
    for (const char* heart : {"tilizhi_taoxin.png", "tilizhi_taoxin2.png"}) {
        const LivesMean m = livesMeanOf(livesDraw(heart, 80, 72, 1));
        EXPECT_GT(m.r, m.g + 60) << heart;
        EXPECT_GT(m.r, m.b + 60) << heart;
    }
    const LivesMean on = livesMeanOf(livesDraw("ON.png", 52, 24, 1));
    const LivesMean off = livesMeanOf(livesDraw("off.png", 52, 24, 1));
    EXPECT_GT(on.g, on.r + 20);
    EXPECT_LT(std::abs(off.g - off.r), 25);
    // One life for gold is blue, five lives green, unlimited lives gold.
    const LivesMean one = livesMeanOf(livesDraw("x99.png", 170, 32, 1));
    const LivesMean five = livesMeanOf(livesDraw("6.png", 170, 32, 1));
    const LivesMean unlimited = livesMeanOf(livesDraw("12.png", 170, 32, 1));
    EXPECT_GT(one.b, one.r + 30);
    EXPECT_GT(five.g, five.b + 30);
    EXPECT_GT(unlimited.r, unlimited.b + 60);
}
