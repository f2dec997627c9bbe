// The pictures of the not-enough-gold question and the share preview: every name the manifest gives them
// is drawn by their painter at its size (none left a placeholder), the same call gives the same bytes, and
// each button wears the palette colour of its meaning (OK green, close red, the targets apart, back muted)
// on a round or capped body whose corners stay clear.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "draw/Draw.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "art/ShareArt.h"

using content::Picture;

namespace {

const std::set<std::string> kShareNames = {"k1-ho.png",   "jinbibuzu-clo.png", "queding1-clo.png", "x-clo.png",
                                           "xy_xlwb.png", "xy_wxhy.png",       "xy_pyq.png",       "xy_fanhui.png",
                                           "sina.png"};

std::vector<content::Entry> shareEntries() { return paintercheck::manifestPicturesNamed(kShareNames); }

Picture shareDraw(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawShareArt, name, w, h, scale);
}

// The colour that most opaque pixels of the picture lie nearest to, among the candidates.
int nearestCommon(const Picture& p, const std::vector<content::draw::Colour>& candidates) {
    std::vector<int> votes(candidates.size(), 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] < 250) continue;
            int best = 0;
            double bestD = 1e9;
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                const double dr = c[0] - candidates[k].r * 255, dg = c[1] - candidates[k].g * 255,
                             db = c[2] - candidates[k].b * 255;
                const double d = dr * dr + dg * dg + db * db;
                if (d < bestD) bestD = d, best = static_cast<int>(k);
            }
            ++votes[static_cast<std::size_t>(best)];
        }
    int top = 0;
    for (std::size_t k = 1; k < votes.size(); ++k)
        if (votes[k] > votes[static_cast<std::size_t>(top)]) top = static_cast<int>(k);
    return top;
}

}  // namespace

TEST(ShareArt, EveryPictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = shareEntries();
    ASSERT_EQ(entries.size(), kShareNames.size());
    for (const content::Entry& e : entries) EXPECT_EQ(e.issue, "43") << e.name;
    paintercheck::expectDrawsEveryEntry(content::drawShareArt, entries);
    Picture none;
    for (const char* other : {"k2-ho.png", "x-clo-hd.png", "xy_.png", "queding_cyhy.png", "fanhui-clo.png"})
        EXPECT_FALSE(content::drawShareArt(other, 60, 60, 1, &none)) << other;
}

TEST(ShareArt, EachButtonWearsTheColourOfItsMeaningAndKeepsItsCornersClear) {
    namespace d = content::draw;
    const std::vector<d::Colour> bases = {d::kGo, d::kWarn, d::kAlt, d::kMuted};
    struct Row {
        const char* name;
        int w, h;
        int base;  // index into bases
    };
    for (const Row& r : {Row{"queding1-clo.png", 76, 34, 0}, Row{"x-clo.png", 76, 34, 1}, Row{"xy_xlwb.png", 60, 60, 1},
                         Row{"xy_wxhy.png", 60, 60, 0}, Row{"xy_pyq.png", 60, 60, 2}, Row{"xy_fanhui.png", 60, 60, 3}}) {
        const Picture p = shareDraw(r.name, r.w, r.h, 2);
        EXPECT_EQ(nearestCommon(p, bases), r.base) << r.name;
        EXPECT_EQ(p.at(1, 1)[3], 0) << r.name << ": the top left corner is clear";
        EXPECT_EQ(p.at(p.width - 2, p.height - 2)[3], 0) << r.name << ": the bottom right corner is clear";
        if (r.w != r.h) continue;
        // A round button leaves everything outside its disc clear, the top corners too (no gloss past them).
        int outside = 0;
        const double c = p.width / 2.0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (std::hypot(x + 0.5 - c, y + 0.5 - c) > c + 1 && p.at(x, y)[3] > 8) ++outside;
        EXPECT_EQ(outside, 0) << r.name;
    }
}

TEST(ShareArt, TheQuestionBoxIsACreamPanel) {
    const Picture p = shareDraw("k1-ho.png", 240, 120, 1);
    const uint8_t* middle = p.at(120, 60);
    const content::draw::Colour cream = content::draw::kPanel;
    EXPECT_NEAR(middle[0], cream.r * 255, 3);
    EXPECT_NEAR(middle[1], cream.g * 255, 3);
    EXPECT_NEAR(middle[2], cream.b * 255, 3);
    EXPECT_EQ(middle[3], 255);
}
