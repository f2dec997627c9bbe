// The level end panel's pictures: every name the manifest lists for them is drawn by their painter (none
// left a placeholder) at its size, each button's pressed twin sits lower than its normal look, the replay is
// blue and the retry green, the panel is cream under a dark heading band, and the same call gives the same
// bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Art.h"
#include "EndLayerArt.h"
#include "Manifest.h"
#include "PainterChecks.h"

using content::Picture;

namespace {

std::vector<content::Entry> endLayerEntries() {
    return paintercheck::manifestPictures(
        [](const content::Entry& e) { return e.kind == "image" && e.name.rfind("jsjm_", 0) == 0; });
}

Picture endLayerDraw(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawEndLayerArt, name, w, h, scale);
}

// The mean row of the icon's light pixels (white and cream; the buttons' faces and gloss are darker).
double endLayerIconRow(const Picture& p) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] > 250 && c[0] > 215 && c[1] > 215 && c[2] > 200) sum += y, ++n;
        }
    return n ? sum / n : -1;
}

}  // namespace

TEST(EndLayerArt, EveryEndPanelPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = endLayerEntries();
    // The panel, four buttons with their twins, two stars and the coin.
    ASSERT_EQ(entries.size(), 1u + 8u + 2u + 1u);
    for (const content::Entry& e : entries) EXPECT_EQ(e.issue, "39") << e.name;
    paintercheck::expectDrawsEveryEntry(content::drawEndLayerArt, entries);
    Picture none;
    for (const char* other : {"jsjm_next_a.png", "jsjm_map_c.png", "jsjm_star.png", "xsjc.png", "jsjm_replay_a.jpg"})
        EXPECT_FALSE(content::drawEndLayerArt(other, 58, 58, 1, &none)) << other;
}

TEST(EndLayerArt, EachButtonsPressedTwinSitsLowerAndDiffers) {
    for (const char* b : {"map", "menu", "replay", "retry"}) {
        const std::string stem = std::string("jsjm_") + b;
        const Picture normal = endLayerDraw(stem + "_a.png", 58, 58, 2);
        const Picture pressed = endLayerDraw(stem + "_b.png", 58, 58, 2);
        EXPECT_NE(normal.rgba, pressed.rgba) << b;
        // The icon rides down with the face onto the lip: its light pixels lie lower by the lip (4 points).
        ASSERT_GT(endLayerIconRow(normal), 0) << b;
        EXPECT_NEAR(endLayerIconRow(pressed) - endLayerIconRow(normal), 2 * 4.0, 1.5) << b;
        // Round: the corners stay clear.
        EXPECT_EQ(normal.at(2, 2)[3], 0) << b;
        EXPECT_EQ(normal.at(normal.width - 3, normal.height - 3)[3], 0) << b;
    }
}

TEST(EndLayerArt, TheReplayIsBlueAndTheRetryGreen) {
    // A point on the face's left, between the rim and the icon.
    auto face = [](const std::string& name) { return endLayerDraw(name, 58, 58, 1); };
    const Picture replay = face("jsjm_replay_a.png"), retry = face("jsjm_retry_a.png");
    const uint8_t* b = replay.at(8, 29);
    const uint8_t* g = retry.at(8, 29);
    EXPECT_GT(b[2], b[0] + 40) << "blue";
    EXPECT_GT(g[1], g[0] + 40) << "green";
    EXPECT_GT(g[1], g[2] + 40) << "green";
}

TEST(EndLayerArt, ThePanelIsCreamUnderADarkHeadingBand) {
    const Picture p = endLayerDraw("jsjm_panel.png", 272, 250, 1);
    const uint8_t* band = p.at(136, static_cast<int>(content::kEndPanelBand / 2));
    const uint8_t* body = p.at(20, static_cast<int>(content::kEndPanelWellBottom + 30));
    EXPECT_LT(band[0] + band[1] + band[2], 3 * 130) << "dark band";
    EXPECT_EQ(band[3], 255);
    EXPECT_GT(body[0], 240);
    EXPECT_GT(body[1], 230);
    EXPECT_GT(body[2], 200);
    EXPECT_EQ(p.at(0, 0)[3], 0) << "rounded corner";
}
