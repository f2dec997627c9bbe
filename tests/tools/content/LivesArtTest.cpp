// The lives pop-up's and counter's pictures: every name the manifest lists for them is drawn by their
// painter (none left a placeholder) at its size and scale, the hearts are red, the switch is green when on
// and grey when off, the three buy buttons are told apart by their colour, and the same call gives the same
// bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "LivesArt.h"
#include "Manifest.h"
#include "PainterChecks.h"

using content::Picture;

namespace {

std::vector<content::Entry> livesEntries() {
    // The pop-up's and the counter's own names (other screens' pictures share the manifest's issue).
    return paintercheck::manifestPictures([](const content::Entry& e) {
        static const std::set<std::string> names = {"kuang.png", "tilizhi_taoxin.png", "VIP.png", "time.png",
                                                    "mantishi.png", "ON.png", "off.png", "x99.png", "6.png", "12.png",
                                                    "tilizhi_x.png", "jieshuyouxi.png", "jb-levelsel.png",
                                                    "tilizhi_taoxin2.png"};
        return e.kind == "image" && names.count(e.name) > 0;
    });
}

Picture livesDraw(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawLivesArt, name, w, h, scale);
}


}  // namespace

TEST(LivesArt, EveryLivesPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = livesEntries();
    // Panel, two hearts, badge, countdown frame, reminder sign, two switch looks, three buy buttons, close,
    // full-lives note, gold frame.
    ASSERT_EQ(entries.size(), 14u);
    paintercheck::expectDrawsEveryEntry(content::drawLivesArt, entries);
    Picture none;
    EXPECT_FALSE(content::drawLivesArt("kuang2.png", 10, 10, 1, &none));
}

TEST(LivesArt, HeartsAreRedTheSwitchGreenWhenOnAndTheBuyButtonsApart) {
    for (const char* heart : {"tilizhi_taoxin.png", "tilizhi_taoxin2.png"}) {
        const paintercheck::MeanColour m = paintercheck::meanColourOf(livesDraw(heart, 80, 72, 1));
        EXPECT_GT(m.r, m.g + 60) << heart;
        EXPECT_GT(m.r, m.b + 60) << heart;
    }
    const paintercheck::MeanColour on = paintercheck::meanColourOf(livesDraw("ON.png", 52, 24, 1));
    const paintercheck::MeanColour off = paintercheck::meanColourOf(livesDraw("off.png", 52, 24, 1));
    EXPECT_GT(on.g, on.r + 20);
    EXPECT_LT(std::abs(off.g - off.r), 25);
    // One life for gold is blue, five lives green, unlimited lives gold.
    const paintercheck::MeanColour one = paintercheck::meanColourOf(livesDraw("x99.png", 170, 32, 1));
    const paintercheck::MeanColour five = paintercheck::meanColourOf(livesDraw("6.png", 170, 32, 1));
    const paintercheck::MeanColour unlimited = paintercheck::meanColourOf(livesDraw("12.png", 170, 32, 1));
    EXPECT_GT(one.b, one.r + 30);
    EXPECT_GT(five.g, five.b + 30);
    EXPECT_GT(unlimited.r, unlimited.b + 60);
}
