// The world map's pictures: every name the map reads is in the manifest and drawn by the map's painter (not the
// placeholder) at its size and scale; the path textures repeat without a seam where the game joins them; the
// background pieces join into one landscape with its three regions; locked looks are muted.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "draw/Draw.h"
#include "art/MapArt.h"
#include "util/Manifest.h"
#include "PainterChecks.h"
#include "levels/WorldMap.h"

using content::Picture;

namespace {

Picture mapArtPicture(const std::string& name, int w, int h, int scale) {
    return paintercheck::drawWith(content::drawMapArt, name, w, h, scale);
}

// The mean colour of the pixels in rows [y0, y1) and columns [x0, x1).
paintercheck::MeanColour mapArtMean(const Picture& p, int x0, int x1, int y0, int y1) {
    paintercheck::MeanColour m;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] < 200) continue;
            m.r += c[0], m.g += c[1], m.b += c[2], ++n;
        }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

double mapArtChroma(const paintercheck::MeanColour& m) {
    return std::max({m.r, m.g, m.b}) - std::min({m.r, m.g, m.b});
}

}  // namespace

TEST(MapArt, EveryMapPictureOfTheManifestIsDrawnByTheMapPainterNotThePlaceholder) {
    const std::vector<std::string>& names = content::mapArtNames();
    const auto entries = paintercheck::manifestPicturesNamed(std::set<std::string>(names.begin(), names.end()));
    // fh-w.png is a frame of two sheets and an image.ar member (the menus look it up there): it appears three times.
    ASSERT_EQ(entries.size(), names.size() + 2);
    paintercheck::expectDrawsEveryEntry(content::drawMapArt, entries, 0.25);
    for (const content::Entry& e : entries)
        EXPECT_NE(content::drawNamed(e.name, e.width, e.height, 1).rgba,
                  content::drawLabelled(e.name, e.width, e.height, 1, false).rgba)
            << e.name;
    Picture none;
    EXPECT_FALSE(content::drawMapArt("bigmap_path4.png", 32, 32, 1, &none));
    EXPECT_FALSE(content::drawMapArt("dot1_0.png", 24, 24, 1, &none));
    EXPECT_FALSE(content::drawMapArt("bigmap_bg4.jpg", 480, 420, 1, &none));
}

TEST(MapArt, EveryPictureTheMapDescriptionNamesIsTheMapPainters) {
    const Value map = content::bigMap();
    std::vector<std::string> named;
    for (std::size_t i = 0; i < map["bg_filenames"].size(); ++i) named.push_back(map["bg_filenames"][i].asString());
    for (std::size_t p = 0; p < map["builds_array"].size(); ++p)
        for (std::size_t k = 0; k < map["builds_array"][p].size(); ++k) named.push_back(map["builds_array"][p][k]["file"].asString());
    ASSERT_EQ(named.size(), 4u + 3u * 7u);
    const std::vector<std::string>& names = content::mapArtNames();
    for (const std::string& n : named) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

// The game lays one quad of a strip over u 0.1 … 0.9 of the texture and the next quad starts again at 0.1, and
// the texture repeats: the columns at both ends of the shown part, and the first and last columns, must be
// the same pixels, while the middle carries the path's pattern.
TEST(MapArt, PathTexturesAreSeamlessAlongTheirLength) {
    for (int look = 0; look <= 3; ++look)
        for (int scale : {1, 2}) {
            const std::string name = "bigmap_path" + std::to_string(look) + ".png";
            SCOPED_TRACE(name + " at scale " + std::to_string(scale));
            const Picture p = mapArtPicture(name, 32, 32, scale);
            const int w = p.width;
            EXPECT_EQ(paintercheck::columnDifference(p, 0, w - 1), 0);
            const int low = static_cast<int>(std::floor(w * content::kPathTexLow));
            const int high = static_cast<int>(std::floor(w * content::kPathTexHigh));
            EXPECT_EQ(paintercheck::columnDifference(p, low, high), 0);
            EXPECT_EQ(paintercheck::columnDifference(p, low - 1, high + 1), 0);
            // Not a plain band: the middle column differs from the ends (a flagstone).
            EXPECT_GT(paintercheck::columnDifference(p, 0, w / 2), 40);
            // Opaque over the whole shown band.
            for (int y = low; y <= high; ++y) ASSERT_EQ(p.at(w / 2, y)[3], 255) << y;
        }
}

TEST(MapArt, TheLockedPathAndLockedDotsAreMutedAndTheOpenOnesAreNot) {
    const Picture locked = mapArtPicture("bigmap_path0.png", 32, 32, 2);
    // The bed and its cobbles between the kerbs (rows 18 to 46 at scale 2), stone and bed alike: the locked
    // path keeps to the palette's muted grey, the open ones do not.
    auto fromMuted = [](const paintercheck::MeanColour& m) {
        const content::draw::Colour g = content::draw::kMuted;
        return std::max({std::abs(m.r - g.r * 255), std::abs(m.g - g.g * 255), std::abs(m.b - g.b * 255)});
    };
    EXPECT_LT(fromMuted(mapArtMean(locked, 0, 64, 18, 46)), 25);
    for (int look = 1; look <= 3; ++look) {
        const Picture open = mapArtPicture("bigmap_path" + std::to_string(look) + ".png", 32, 32, 2);
        EXPECT_GT(fromMuted(mapArtMean(open, 0, 64, 18, 46)), 35) << look;
    }
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        const std::string n = std::to_string(mode) + ".png";
        const Picture open = mapArtPicture("dot0_" + n, 24, 24, 2);
        const Picture shut = mapArtPicture("dot1_" + n, 24, 24, 2);
        // The dot's face below its middle, away from the lock and the glint.
        const double openChroma = mapArtChroma(mapArtMean(open, 14, 32, 28, 36));
        const double shutChroma = mapArtChroma(mapArtMean(shut, 14, 32, 28, 36));
        EXPECT_GT(openChroma, 60);
        EXPECT_LT(shutChroma, 35);
    }
}

TEST(MapArt, WonCupsAreGoldAndTheirShadowsAreSeeThroughGrey) {
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Picture won = mapArtPicture("bigmap_cup" + std::to_string(k) + ".png", 40, 40, 2);
        const Picture shadow = mapArtPicture("bigmap_cupshadow" + std::to_string(k) + ".png", 40, 40, 2);
        // The foot of the cup, below the sign.
        const auto foot = mapArtMean(won, 30, 50, 66, 72);
        EXPECT_GT(foot.r, foot.b + 60);
        EXPECT_GT(foot.g, foot.b + 30);
        const uint8_t* stem = shadow.at(40, 68);
        EXPECT_GT(stem[3], 100);
        EXPECT_LT(stem[3], 255);
        EXPECT_LT(std::max({stem[0], stem[1], stem[2]}) - std::min({stem[0], stem[1], stem[2]}), 35);
        // The award animation leaves the same cup standing.
        EXPECT_EQ(mapArtPicture("build0-" + std::to_string(k + 1) + ".png", 40, 40, 2).rgba, won.rgba);
    }
}

// The pieces are cut from one landscape: the bottom row of a piece continues the top row of the piece below
// it (neighbouring rows of one picture), while the bottom and top rows of one piece are far apart.
TEST(MapArt, BackgroundPiecesJoinIntoOneLandscapeOfThreeRegions) {
    std::vector<Picture> pieces;
    for (int i = 0; i < content::kMapPieces; ++i)
        pieces.push_back(mapArtPicture("bigmap_bg" + std::to_string(i) + ".jpg", content::kMapPieceW, content::kMapPieceH, 1));
    // The share of columns where two rows differ by more than a faint shade (a detail's edge, another ground).
    auto differingColumns = [](const Picture& a, int ra, const Picture& b, int rb) {
        int n = 0;
        for (int x = 0; x < a.width; ++x) {
            int worst = 0;
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a.at(x, ra)[k]) - int(b.at(x, rb)[k])));
            n += worst > 12;
        }
        return double(n) / a.width;
    };
    for (int i = 0; i + 1 < content::kMapPieces; ++i) {
        SCOPED_TRACE(i);
        const Picture& below = pieces[i];
        const Picture& above = pieces[i + 1];
        const double join = differingColumns(above, above.height - 1, below, 0);
        // Only where a detail's edge crosses the cut (a tree, a rock) do the two rows differ.
        EXPECT_LT(join, 0.2);
        // Pieces laid the wrong way round do not join.
        EXPECT_GT(differingColumns(above, 0, below, below.height - 1), join + 0.4);
    }
    for (const Picture& p : pieces)
        for (int i = 0; i < p.width * p.height; ++i) ASSERT_EQ(p.rgba[static_cast<std::size_t>(i) * 4 + 3], 255);
    // The meadow at the foot is green, the farmland in the middle warm, the highlands at the top pale and cool.
    const auto meadow = mapArtMean(pieces[0], 0, 400, 100, 300);
    EXPECT_GT(meadow.g, meadow.r + 10);
    EXPECT_GT(meadow.g, meadow.b + 30);
    const auto farmland = mapArtMean(pieces[1], 0, 400, 0, 150);
    EXPECT_GT(farmland.r, farmland.b + 40);
    EXPECT_GT(farmland.r, farmland.g);
    const auto highlands = mapArtMean(pieces[3], 0, 400, 120, 300);
    EXPECT_GE(highlands.b, highlands.r);
    EXPECT_GT(highlands.r + highlands.g + highlands.b, 3 * 190.0);
}

// The mark left on the newest opened stage rings the dot: its middle is clear, so the dot under it shows, and
// the ring round it is gold.
TEST(MapArt, TheStageMarkIsAGoldRingWithAClearMiddle) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const Picture p = mapArtPicture("ditu_dian.png", 40, 40, scale);
        const int c = 20 * scale;
        EXPECT_LT(p.at(c, c)[3], 130);
        // On the ring, left of the middle at 0.34 of the side.
        const auto ring = mapArtMean(p, c - 14 * scale - scale, c - 14 * scale + scale, c - scale, c + scale);
        EXPECT_GT(ring.r, ring.b + 60);
        EXPECT_GT(ring.g, ring.b + 30);
    }
}

// The picture of the whole map lays each strip with its texture as the game does (packs 0 and 1 open, pack 2
// locked) and each dot with its picture.
TEST(MapArt, TheMapPictureShowsTheStripsTexturesAndTheDotsPictures) {
    std::map<std::string, content::Entry> sizes;
    for (const content::Entry& e : paintercheck::manifestPictures([](const content::Entry&) { return true; })) sizes[e.name] = e;
    const Value map = content::bigMap();
    const Picture whole = content::drawBigMap(map, [&](const std::string& name) {
        const auto it = sizes.find(name);
        return it == sizes.end() ? Picture() : content::drawNamed(name, it->second.width, it->second.height, 1);
    });
    ASSERT_EQ(whole.height, content::kMapPieceH * content::kMapPieces);
    auto dotAt = [&](int pack, int level) {
        const Value& v = map["level_points_array"][pack][level];
        return std::pair<int, int>{static_cast<int>(std::lround(content::mapContent(v["x"].doubleValue()))),
                                   whole.height - static_cast<int>(std::lround(content::mapContent(v["y"].doubleValue())))};
    };
    for (int pack : {0, 2}) {
        SCOPED_TRACE(pack);
        const auto [x0, y0] = dotAt(pack, 1);
        const auto [x1, y1] = dotAt(pack, 2);
        const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        const auto band = mapArtMean(whole, mx - 3, mx + 4, my - 3, my + 4);
        if (pack == 0) EXPECT_GT(band.r, band.b + 40);  // the meadow's sandy path
        else EXPECT_LT(mapArtChroma(band), 30);         // the locked grey
        const auto dot = mapArtMean(whole, x0 + 4, x0 + 7, y0 - 3, y0);  // right of the glint and the lock, above the stars
        if (pack == 0) EXPECT_GT(dot.b, dot.r + 60);  // an open common stage: blue
        else EXPECT_LT(mapArtChroma(dot), 40);        // locked: grey
    }
}
