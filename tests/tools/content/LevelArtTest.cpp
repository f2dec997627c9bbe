/*
 * Checks level backgrounds, tunnel pictures and a few named scenery pictures by measuring their
 * pixels, with no stored reference images. Levels are generated from the kit's shapes, drawn, and
 * then read for brightness, saturation or alpha at places worked out from the level's own tracks
 * and path file. Track positions are points on a 320 by 480 screen with y growing downwards, so at
 * scale 1 a point's whole part is its pixel index. The tests share helpers but no state: shapes
 * are read and levels generated afresh, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KitShapes.h"
#include "art/LevelArt.h"

namespace {

using content::Level;
using content::Picture;
using content::PicturePoint;

// Weighted brightness from 0 to 255, since the weights add up to 1; green counts most, so pure
// green gives about 150 and pure blue about 29. Alpha is ignored.
double artLuma(const Picture& p, int x, int y) {
    const uint8_t* c = p.at(x, y);
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// The picture's pixel at a point (scale 1: one pixel a point), clamped inside.
const uint8_t* artPixel(const Picture& p, PicturePoint q) {
    // The cast drops the fraction before clamping: x 12.9 reads column 12, and a point beyond the
    // border reads the border pixel instead of memory outside the picture.
    return p.at(std::clamp(static_cast<int>(q.x), 0, p.width - 1), std::clamp(static_cast<int>(q.y), 0, p.height - 1));
}

// Measures to the track's sample points, not to the lines between them, so the result is only as
// fine as the sample spacing. With no samples at all it stays 1e9, which callers take as far from
// any track.
double artNearestTrack(const std::vector<std::vector<PicturePoint>>& tracks, double x, double y) {
    double best = 1e9;
    for (const auto& t : tracks)
        for (const PicturePoint& q : t) best = std::min(best, std::hypot(q.x - x, q.y - y));
    return best;
}

// Track p belongs to anchor list p, so the order of the paths is kept.
std::vector<std::vector<PicturePoint>> artTracksOf(const Level& level) {
    std::vector<std::vector<PicturePoint>> tracks;
    for (std::size_t p = 0; p < level.anchors.size(); ++p) tracks.push_back(content::levelTrack(level, static_cast<int>(p)));
    return tracks;
}

// The plain picture halved by averaging 2 × 2 blocks of the "-hd" twin: how far apart they are on average
// (per channel, alpha included).
double artTwinDistance(const Picture& plain, const Picture& hd) {
    EXPECT_EQ(hd.width, 2 * plain.width);
    EXPECT_EQ(hd.height, 2 * plain.height);
    // The expectations above only record a failure and carry on, so this return keeps the loop
    // from reading outside a twin of the wrong size; 1e9 then fails the caller's limit as well.
    if (hd.width != 2 * plain.width || hd.height != 2 * plain.height) return 1e9;
    double sum = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                // Dividing by 4.0 keeps the fraction: a block of 10, 20, 30 and 41 averages 25.25,
                // and against a plain value of 25 it adds 0.25.
                const double mean = (hd.at(2 * x, 2 * y)[ch] + hd.at(2 * x + 1, 2 * y)[ch] + hd.at(2 * x, 2 * y + 1)[ch] +
                                     hd.at(2 * x + 1, 2 * y + 1)[ch]) / 4.0;
                sum += std::fabs(mean - plain.at(x, y)[ch]);
            }
    // Four channels a pixel, so the result is in channel steps of 0 to 255. It is an average over
    // the whole picture: a small spot that differs strongly barely moves it.
    return sum / (4.0 * plain.width * plain.height);
}

// One level of every pack (different shapes among them) and the first tunnel level.
std::vector<Level> artLevelsToLookAt() {
    const auto s = shapes();
    std::vector<Level> out;
    // Packs 0, 1 and 2 give their levels 3, 4 and 5, then pack 3 starts again at 3.
    for (int p = 0; p < content::kPacks; ++p) out.push_back(content::generateLevel(s, p, 3 + p % 3));
    return out;
}

// Searches in campaign order, so the same level is found on each run as long as the generator's
// output is unchanged.
Level artFirstTunnelLevel() {
    const auto s = shapes();
    for (int p = 0; p < content::kPacks; ++p)
        for (int l = 0; l < content::kLevelsPerPack; ++l) {
            Level level = content::generateLevel(s, p, l);
            if (!level.tunnelPictureSizes.empty()) return level;
        }
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and some level is still returned; the caller must check for a tunnel itself.
    ADD_FAILURE() << "no level with a tunnel";
    return content::generateLevel(s, 0, 0);
}

}  // namespace

TEST(LevelArt, TheTrackRunsFromThePathsStartToItsEndHole) {
    const Level level = content::generateLevel(shapes(), 0, 0);
    const std::vector<PicturePoint> t = content::levelTrack(level, 0);
    // Also guards the back() calls below, which need a track that is not empty.
    ASSERT_GT(t.size(), 100u);
    const Value end = level.pathFile["end_pos1"];
    // The path file's design space is scaled and shifted onto the screen, and y is turned over
    // because the file counts it upwards: design point (384, 512) lands at (160, 240), the middle
    // of the screen.
    EXPECT_NEAR(t.back().x, end["x"].doubleValue() * 0.47 - 20.48, 0.1);
    EXPECT_NEAR(t.back().y, 480 - (end["y"].doubleValue() * 0.47 - 0.64), 0.1);
    // The other tests treat a track as a row of points, so a wide gap between samples would
    // falsify their distances.
    for (std::size_t i = 1; i < t.size(); ++i) ASSERT_LT(std::hypot(t[i].x - t[i - 1].x, t[i].y - t[i - 1].y), 3.0) << i;
    // This level has a single path, so index 1 is already past the end; an index out of range
    // gives an empty track.
    EXPECT_TRUE(content::levelTrack(level, 1).empty());
    EXPECT_TRUE(content::levelTrack(level, -1).empty());
}

// A background carries no text: neither the level's numbers nor its shape's name change a pixel of it, only
// what it shows (the pack's scene and the tracks).
TEST(LevelArt, TheBackgroundShowsOnlyThePackAndTheTracks) {
    const auto s = shapes();
    const Level a = content::generateLevel(s, 2, 3);
    Level b = a;
    b.level = 19;
    b.shapeName = "another name";
    EXPECT_EQ(content::drawLevelBackground(a, 1).rgba, content::drawLevelBackground(b, 1).rgba);
    // Keeps the tracks of the first level, so a difference can only come from the pack's scene.
    Level otherPack = a;
    otherPack.pack = 7;
    EXPECT_NE(content::drawLevelBackground(a, 1).rgba, content::drawLevelBackground(otherPack, 1).rgba);
}

TEST(LevelArt, TheBedAlongEveryPathIsDarkerThanTheGroundAroundIt) {
    for (const Level& level : artLevelsToLookAt()) {
        const Picture bg = content::drawLevelBackground(level, 1);
        const auto tracks = artTracksOf(level);
        // On the bed: the middle of every track, away from its entrance and its hole.
        double bed = 0;
        int bedCount = 0;
        for (const auto& t : tracks)
            for (std::size_t i = t.size() / 8; i < t.size() * 7 / 8; i += 5) {
                const PicturePoint q = t[i];
                // Paths may run off the screen, and the read below does not clamp.
                if (q.x < 2 || q.y < 2 || q.x > 318 || q.y > 478) continue;
                bed += artLuma(bg, static_cast<int>(q.x), static_cast<int>(q.y));
                ++bedCount;
            }
        double ground = 0;
        int groundCount = 0;
        for (int y = 0; y < 480; y += 4)
            for (int x = 0; x < 320; x += 4)
                if (artNearestTrack(tracks, x, y) > 40) ground += artLuma(bg, x, y), ++groundCount;
        // These two minimums also keep the divisions below from dividing by zero.
        ASSERT_GT(bedCount, 50) << level.pack;
        ASSERT_GT(groundCount, 500) << level.pack;
        EXPECT_LT(bed / bedCount, ground / groundCount - 15) << "pack " << level.pack;
    }
}

TEST(LevelArt, EachEndHoleIsTheDarkestPlaceWithItsCentreBlack) {
    for (const Level& level : artLevelsToLookAt()) {
        const Picture bg = content::drawLevelBackground(level, 1);
        std::vector<PicturePoint> holes;
        for (const auto& t : artTracksOf(level)) holes.push_back(t.back());
        double darkestElsewhere = 255;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 320; ++x) {
                bool nearHole = false;
                // Pixels within 12 points of any hole are left out, so on a two-path level one pit
                // is not held against the other.
                for (const PicturePoint& h : holes) nearHole = nearHole || std::hypot(h.x - x, h.y - y) < 12;
                if (!nearHole) darkestElsewhere = std::min(darkestElsewhere, artLuma(bg, x, y));
            }
        for (const PicturePoint& h : holes) {
            const double centre = artLuma(bg, static_cast<int>(h.x), static_cast<int>(h.y));
            EXPECT_LE(centre, 3) << "pack " << level.pack;
            EXPECT_LT(centre, darkestElsewhere) << "pack " << level.pack;
            // A rim around the pit: lighter than the pit, a ring the eye finds.
            const PicturePoint rim{h.x, h.y - 20};
            EXPECT_GT(artLuma(bg, static_cast<int>(rim.x), static_cast<int>(rim.y)), centre + 60) << "pack " << level.pack;
        }
    }
}

// Saturation is taken as the largest channel minus the smallest: (200, 50, 80) gives 150. The
// dullest of the seven ball colours sets the limit, and the most colourful single background pixel
// must stay more than 15 below it.
TEST(LevelArt, TheBallsAreMoreSaturatedThanAnyBackground) {
    int leastBallChroma = 255;
    for (int c = 1; c <= 7; ++c) {
        const content::RGB b = content::ballColor(c);
        leastBallChroma = std::min(leastBallChroma, std::max({b.r, b.g, b.b}) - std::min({b.r, b.g, b.b}));
    }
    for (const Level& level : artLevelsToLookAt()) {
        const Picture bg = content::drawLevelBackground(level, 1);
        int most = 0;
        for (int y = 0; y < bg.height; ++y)
            for (int x = 0; x < bg.width; ++x) {
                const uint8_t* c = bg.at(x, y);
                most = std::max(most, std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}));
            }
        EXPECT_LT(most, leastBallChroma - 15) << "pack " << level.pack;
    }
}

// Under the score bar and around the gun the scene is quiet: no details, only soft light.
TEST(LevelArt, TheScoreBarStripAndTheGunsPlaceAreCalm) {
    for (const Level& level : artLevelsToLookAt()) {
        const Picture bg = content::drawLevelBackground(level, 1);
        const auto tracks = artTracksOf(level);
        const Value gunAt = level.pathFile["obel_pos"];
        const PicturePoint gun{gunAt["x"].doubleValue() * 0.47 - 20.48, 480 - (gunAt["y"].doubleValue() * 0.47 - 0.64)};
        // The largest step between neighbouring pixels, off the tracks.
        double roughest = 0;
        // Starts at 1 because each pixel is compared with its left and upper neighbours.
        for (int y = 1; y < 480; ++y)
            for (int x = 1; x < 320; ++x) {
                const bool calm = y > 432 || std::hypot(x - gun.x, y - gun.y) < 50;
                bool nearStart = false;
                for (const auto& t : tracks) nearStart = nearStart || std::hypot(t.front().x - x, t.front().y - y) < 45;
                // Track beds and entrances have edges of their own, so they are left out even
                // inside the calm area. The distance search stands last because it walks all
                // samples and is needed only for pixels that pass the cheaper checks.
                if (!calm || nearStart || artNearestTrack(tracks, x, y) < 30) continue;
                roughest = std::max({roughest, std::fabs(artLuma(bg, x, y) - artLuma(bg, x - 1, y)),
                                     std::fabs(artLuma(bg, x, y) - artLuma(bg, x, y - 1))});
            }
        EXPECT_LT(roughest, 6) << "pack " << level.pack;
    }
}

TEST(LevelArt, ATunnelCoversTheTrackBetweenItsEndsAndNothingElse) {
    const Level level = artFirstTunnelLevel();
    ASSERT_FALSE(level.tunnelPictureSizes.empty());
    const std::vector<PicturePoint> track = content::levelTrack(level, 0);
    const Value& ends = level.pathFile["shadow_start_end_points"];
    for (std::size_t k = 0; k < level.tunnelPictureSizes.size(); ++k) {
        const Picture p = content::drawTunnelPicture(level, static_cast<int>(k), 1);
        ASSERT_EQ(p.width, level.tunnelPictureSizes[k].first);
        ASSERT_EQ(p.height, level.tunnelPictureSizes[k].second);
        const PicturePoint c = content::tunnelCentre(level, static_cast<int>(k));
        // Moves screen points into the tunnel's picture: with the centre at x 160 and a width of
        // 80, left is 120, so screen x 130 is column 10.
        const double left = c.x - p.width / 2.0, top = c.y - p.height / 2.0;
        auto inPicture = [&](PicturePoint q) { return PicturePoint{q.x - left, q.y - top}; };
        auto endAt = [&](std::size_t i) {
            const Value& e = ends[i];
            return PicturePoint{e["x"].doubleValue() * 0.47 - 20.48, 480 - (e["y"].doubleValue() * 0.47 - 0.64)};
        };
        // The track samples nearest to the ends, as the game snaps them.
        auto nearest = [&](PicturePoint e) {
            std::size_t best = 0;
            for (std::size_t i = 0; i < track.size(); ++i)
                if (std::hypot(track[i].x - e.x, track[i].y - e.y) < std::hypot(track[best].x - e.x, track[best].y - e.y))
                    best = i;
            return best;
        };
        // The ends are stored in pairs, so tunnel 1 takes entries 2 and 3. They may be listed
        // against the track's direction, hence the swap; the loops below need a before b.
        std::size_t a = nearest(endAt(2 * k)), b = nearest(endAt(2 * k + 1));
        if (a > b) std::swap(a, b);
        ASSERT_GT(b, a + 10);
        // Opaque over the track inside the tunnel (a few points in from each end), across the bed's width.
        int covered = 0;
        // Written as i + 4 < b to stay clear of unsigned subtraction. It visits b - a - 8 samples,
        // so the count check after it needs the ends at least 19 samples apart.
        for (std::size_t i = a + 4; i + 4 < b; ++i) {
            const PicturePoint q = inPicture(track[i]);
            const PicturePoint n = inPicture(track[i + 1]);
            // The floor avoids a division by zero where two samples coincide.
            const double len = std::max(1e-6, std::hypot(n.x - q.x, n.y - q.y));
            for (double across : {-13.0, 0.0, 13.0}) {
                // The track's direction turned by a quarter: where the track runs right, across 13
                // lies 13 points below it and -13 as far above.
                const PicturePoint side{q.x - (n.y - q.y) / len * across, q.y + (n.x - q.x) / len * across};
                ASSERT_EQ(artPixel(p, side)[3], 255) << "track point " << i << " across " << across;
            }
            ++covered;
        }
        EXPECT_GT(covered, 10);
        // Clear away from the covered stretch: the ground and the track outside show through.
        int clear = 0, far = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                double d = 1e9;
                for (std::size_t i = a; i <= b; ++i) {
                    const PicturePoint q = inPicture(track[i]);
                    d = std::min(d, std::hypot(q.x - x, q.y - y));
                }
                // Opacity is required out to 13 points and full clearness from 26 on; the ring
                // between is left unchecked, which gives the tunnel's edge room to fade.
                if (d < 26) continue;
                ++far;
                if (p.at(x, y)[3] == 0) ++clear;
            }
        // Without a pixel outside the stretch, the equality below would hold at 0 and prove
        // nothing.
        EXPECT_GT(far, 0);
        EXPECT_EQ(clear, far);
    }
}

// Draws the same picture twice and compares the encoded bytes, so both the painter and the encoder
// must be repeatable. The larger twin is compared only by average distance, since drawing at scale
// 2 need not halve to identical pixels.
TEST(LevelArt, EveryPictureIsTheSameEachTimeAndItsTwinIsItTwiceAsLarge) {
    const Level tunnel = artFirstTunnelLevel();
    const Level twoPaths = [] {
        const auto s = shapes();
        for (int p = 0; p < 10; ++p)
            for (int l = 0; l < content::kLevelsPerPack; ++l) {
                Level level = content::generateLevel(s, p, l);
                if (level.anchors.size() == 2) return level;
            }
        ADD_FAILURE() << "no two-path level in the campaign";
        return content::generateLevel(s, 1, 0);
    }();
    for (const Level* level : {&tunnel, &twoPaths}) {
        const Picture plain = content::drawLevelBackground(*level, 1), hd = content::drawLevelBackground(*level, 2);
        EXPECT_EQ(content::encodeJPEG(plain), content::encodeJPEG(content::drawLevelBackground(*level, 1)));
        EXPECT_EQ(content::encodeJPEG(hd), content::encodeJPEG(content::drawLevelBackground(*level, 2)));
        EXPECT_LT(artTwinDistance(plain, hd), 6) << level->pack << "-" << level->level;
    }
    for (std::size_t k = 0; k < tunnel.tunnelPictureSizes.size(); ++k) {
        const int i = static_cast<int>(k);
        const Picture plain = content::drawTunnelPicture(tunnel, i, 1), hd = content::drawTunnelPicture(tunnel, i, 2);
        EXPECT_EQ(content::encodePNG(plain), content::encodePNG(content::drawTunnelPicture(tunnel, i, 1)));
        EXPECT_LT(artTwinDistance(plain, hd), 6);
    }
    for (const char* name : {"add-game-0.png", "add-game-1.png", "im19_0.png", "im19_1.png"}) {
        // The first letter tells the sizes apart: the add-game bands are 320 by 44, the im19
        // pictures 30 by 30.
        const int w = name[0] == 'a' ? 320 : 30, h = name[0] == 'a' ? 44 : 30;
        const Picture plain = content::drawNamed(name, w, h, 1), hd = content::drawNamed(name, w, h, 2);
        EXPECT_EQ(content::encodePNG(plain), content::encodePNG(content::drawNamed(name, w, h, 1))) << name;
        EXPECT_LT(artTwinDistance(plain, hd), 6) << name;
    }
}

TEST(LevelArt, TheTallScreenBandsAreSolidAndTheCloudTakesItsTint) {
    for (const char* name : {"add-game-0.png", "add-game-1.png"}) {
        const Picture band = content::drawNamed(name, 320, 44, 1);
        ASSERT_EQ(band.width, 320);
        ASSERT_EQ(band.height, 44);
        // Walks the alpha bytes only: 3, 7, 11 and so on, four bytes to a pixel.
        for (std::size_t i = 3; i < band.rgba.size(); i += 4) ASSERT_EQ(band.rgba[i], 255) << name;
    }
    EXPECT_NE(content::drawNamed("add-game-0.png", 320, 44, 1).rgba, content::drawNamed("add-game-1.png", 320, 44, 1).rgba);
    // The cloud is near white (the game's tint multiplies it), solid in the middle and clear in the corners.
    const Picture cloud = content::drawNamed("im19_1.png", 30, 30, 1);
    const uint8_t* middle = cloud.at(15, 15);
    EXPECT_EQ(middle[3], 255);
    EXPECT_GT(std::min({middle[0], middle[1], middle[2]}), 200);
    // A small spread between channels means nearly grey, so a multiplied tint keeps its own hue.
    EXPECT_LT(std::max({middle[0], middle[1], middle[2]}) - std::min({middle[0], middle[1], middle[2]}), 16);
    for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 29}, {29, 29}}) EXPECT_EQ(cloud.at(x, y)[3], 0) << x << "," << y;
    // Its top is a light sheen over it: white, partly clear, and nowhere outside the cloud.
    const Picture top = content::drawNamed("im19_0.png", 30, 30, 1);
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint8_t* t = top.at(x, y);
            if (t[3] == 0) continue;
            ++lit;
            EXPECT_LT(t[3], 255);
            // Reached only for pixels the sheen touches, so it shows that no lit pixel lies where
            // the cloud is fully clear.
            EXPECT_GT(cloud.at(x, y)[3], 0) << x << "," << y;
        }
    EXPECT_GT(lit, 40);
}
