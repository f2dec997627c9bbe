// The level screen's pieces: the gun leaves its two balls visible, word labels fit their pictures with an
// outline all round, drops read as gold, the end letters spell a word of the interface's language in the
// order they pop in, the dispatch reaches the painters, and the same call gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/Art.h"
#include "art/PlayArt.h"
#include "bundle/BundleData.h"
#include "draw/Draw.h"
#include "draw/Picture.h"
#include "play/GameLayer.h"

using content::Picture;

namespace {

struct PlayArtName {
    std::string name;
    int w, h;
};

// Every word picture of the level screen, with its size.
std::vector<PlayArtName> playArtWordNames() {
    std::vector<PlayArtName> out;
    for (int code : {1, 3, 4, 5, 6, 7, 9, 10, 11, 23})
        for (int c = 1; c <= 7; ++c) out.push_back({"lim" + std::to_string(code) + "-" + std::to_string(c) + ".png", 70, 22});
    for (int c = 1; c <= 7; ++c) {
        out.push_back({"ljjf" + std::to_string(c) + ".png", 70, 22});
        out.push_back({"zh" + std::to_string(c) + ".png", 50, 22});
        out.push_back({"qkjf" + std::to_string(c) + ".png", 70, 22});
        for (int k = 4; k <= 6; ++k) out.push_back({"lom" + std::to_string(k) + "-" + std::to_string(c) + ".png", 60, 22});
    }
    for (int i = 0; i < 7; ++i) out.push_back({"wLabel-" + std::to_string(i) + ".png", 90, 30});
    for (const char* w : {"guan", "ka", "wan", "cheng"}) out.push_back({std::string("end-") + w + ".png", 40, 40});
    return out;
}

Picture playArtDraw(const std::string& name, int w, int h, int scale) {
    Picture p;
    EXPECT_TRUE(content::drawPlayArt(name, w, h, scale, &p)) << name;
    return p;
}

}  // namespace

TEST(PlayArt, TheSeatsAreWhereTheGameCarriesTheReadyAndNextBall) {
    const content::GunSeat ready = content::gunReadySeat(60, 90), next = content::gunNextSeat(60, 90);
    // The picture is drawn muzzle down: the ready ball forward (down), the next ball behind (up).
    EXPECT_DOUBLE_EQ(ready.x, 30);
    EXPECT_NEAR(ready.y, 45 + GameLayer::kReadyBallDistance, 1e-4);
    EXPECT_DOUBLE_EQ(next.x, 30);
    EXPECT_NEAR(next.y, 45 - GameLayer::kNextBallDistance, 1e-4);
    // A whole ball fits in the clear seat.
    EXPECT_GE(content::kGunSeatClear, content::kBallPoints / 2.0);
}

TEST(PlayArt, EveryGunLeavesBothBallsClearAndFramesThemWithARing) {
    struct Gun { const char* name; int w, h; };
    for (const Gun g : {Gun{"pao.png", 60, 90}, Gun{"sandanpao.png", 60, 90}, Gun{"jiguangpao.png", 60, 90},
                        Gun{"dpxl_dapao.png", 60, 60}}) {
        for (int scale : {1, 2}) {
            const Picture p = content::drawNamed(g.name, g.w, g.h, scale);
            ASSERT_EQ(p.width, g.w * scale) << g.name;
            ASSERT_EQ(p.height, g.h * scale) << g.name;
            for (const content::GunSeat s : {content::gunReadySeat(g.w, g.h), content::gunNextSeat(g.w, g.h)}) {
                int covered = 0, ring = 0, ringPixels = 0;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x) {
                        const double d = std::hypot((x + 0.5) / scale - s.x, (y + 0.5) / scale - s.y);
                        // Inside the ball's outline (13 points) nothing of the gun covers it.
                        if (d <= content::kBallPoints / 2.0 && p.at(x, y)[3] != 0) ++covered;
                        if (d >= content::kGunSeatClear + 0.6 && d <= content::kGunSeatClear + 3) {
                            ++ringPixels;
                            if (p.at(x, y)[3] >= 200) ++ring;
                        }
                    }
                EXPECT_EQ(covered, 0) << g.name << " scale " << scale << " seat y " << s.y;
                // The seat is framed: nearly all of the ring just outside it that lies in the picture.
                int inside = 0;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x) {
                        const double d = std::hypot((x + 0.5) / scale - s.x, (y + 0.5) / scale - s.y);
                        if (d >= content::kGunSeatClear + 0.6 && d <= content::kGunSeatClear + 3) ++inside;
                    }
                ASSERT_GT(inside, 0);
                EXPECT_GE(ring, ringPixels * 9 / 10) << g.name << " scale " << scale << " seat y " << s.y;
            }
        }
    }
}

TEST(PlayArt, EveryWordPictureFitsItsSizeWithAnOutlineAllRound) {
    for (const PlayArtName& n : playArtWordNames()) {
        for (int scale : {1, 2}) {
            const Picture p = content::drawNamed(n.name, n.w, n.h, scale);
            ASSERT_EQ(p.width, n.w * scale) << n.name;
            ASSERT_EQ(p.height, n.h * scale) << n.name;
            int opaque = 0, edge = 0, darkEdge = 0, border = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const uint8_t* px = p.at(x, y);
                    if ((x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) && px[3] != 0) ++border;
                    if (px[3] < 160) continue;
                    ++opaque;
                    // The word's own edge: an opaque pixel beside a clear one.
                    bool atEdge = false;
                    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height || p.at(nx, ny)[3] < 40) atEdge = true;
                    }
                    if (!atEdge) continue;
                    ++edge;
                    if (std::max({px[0], px[1], px[2]}) < 110) ++darkEdge;
                }
            // Nothing is cut at the picture's border; the word fills a fair part of it.
            EXPECT_EQ(border, 0) << n.name << " scale " << scale;
            EXPECT_GT(opaque, p.width * p.height / 8) << n.name << " scale " << scale;
            // The outline is dark all round.
            ASSERT_GT(edge, 0) << n.name;
            EXPECT_GE(darkEdge * 100, edge * 90) << n.name << " scale " << scale << ": " << darkEdge << "/" << edge;
        }
    }
}

// The game pops the four end letters in this order, left to right (the level controller's table).
TEST(PlayArt, TheEndLettersSpellDoneInTheOrderTheyPopIn) {
    const char* const order[] = {"end-guan.png", "end-ka.png", "end-wan.png", "end-cheng.png"};
    std::string word;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const char* letter = content::endLetter(name);
        ASSERT_NE(letter, nullptr);
        word += letter;
        // The picture is that letter in the title type, filling the picture inside a one-point border.
        for (int scale : {1, 2}) {
            content::Canvas c(40, 40, scale);
            content::draw::title(c.cr, letter, {1, 1, 38, 38});
            EXPECT_EQ(content::encodePNG(playArtDraw(name, 40, 40, scale)), content::encodePNG(c.picture())) << scale;
        }
    }
    EXPECT_EQ(word, "DONE");
    // Another end name is no picture of these (it would show a letter nobody placed).
    Picture none;
    EXPECT_EQ(content::endLetter("end-xxx.png"), nullptr);
    EXPECT_FALSE(content::drawPlayArt("end-xxx.png", 40, 40, 1, &none));
}

TEST(PlayArt, BonusDropsReadAsGold) {
    for (int kind = 0; kind <= 6; ++kind) {
        const Picture p = content::drawNamed("om" + std::to_string(kind) + ".png", 30, 30, 1);
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y)[3] == 255) r += p.at(x, y)[0], g += p.at(x, y)[1], b += p.at(x, y)[2], ++n;
        ASSERT_GT(n, 300) << kind;
        r /= n, g /= n, b /= n;
        // Gold: red above green well above blue, and bright; a pale green fails the first, a grey the last.
        EXPECT_GT(r, g + 15) << kind;
        EXPECT_GT(g, b + 60) << kind;
        EXPECT_GT(r, 170) << kind;
    }
}

TEST(PlayArt, TheKitsDispatchReachesThePiecesAndTheyAreTheSameEveryTime) {
    const PlayArtName names[] = {{"pao.png", 60, 90}, {"pao2.png", 44, 40}, {"touying.png", 64, 64},
                                 {"pointer.png", 12, 80}, {"blue.png", 320, 58}, {"jindu2.png", 196, 12},
                                 {"caomei1.png", 20, 20}, {"end-ka.png", 40, 40}, {"om5.png", 30, 30},
                                 {"butterfly_2.png", 24, 20}, {"endWaring.png", 30, 30}, {"replaceBall8.png", 26, 26},
                                 {"dpxl_huoqiu.png", 60, 60}, {"c1-3.png", 16, 16}, {"balloon4.png", 30, 40}};
    for (const PlayArtName& n : names) {
        const Picture mine = playArtDraw(n.name, n.w, n.h, 2);
        const Picture kit = content::drawNamed(n.name, n.w, n.h, 2);
        EXPECT_EQ(content::encodePNG(kit), content::encodePNG(mine)) << n.name;
        EXPECT_EQ(content::encodePNG(content::drawNamed(n.name, n.w, n.h, 2)), content::encodePNG(kit)) << n.name;
    }
    Picture none;
    EXPECT_FALSE(content::drawPlayArt("fresh_2.png", 40, 40, 1, &none));
    EXPECT_FALSE(content::drawPlayArt("mb3.png", 26, 26, 1, &none));  // the balls' own
}

TEST(PlayArt, TheClearParticlesFlashAndThrowSparksOfTheBallsColour) {
    Value flash, sparks, other;
    ASSERT_TRUE(content::clearParticleDefinition("c2.plist", &flash));
    ASSERT_TRUE(content::clearParticleDefinition("c3.plist", &sparks));
    EXPECT_FALSE(content::clearParticleDefinition("c4.plist", &other));
    EXPECT_EQ(flash["textureFileName"].asString(), "particle.png");
    EXPECT_EQ(sparks["textureFileName"].asString(), "c1-1.png");  // the game sets the colour per clear
    EXPECT_LT(sparks["gravityy"].doubleValue(), 0);  // the sparks fall
    // The spark picture is of the ball's colour: its brightest channel is the colour's.
    const Picture red = playArtDraw("c1-1.png", 16, 16, 1);
    const content::RGB want = content::ballColor(1);
    const uint8_t* edge = red.at(8, 3);  // on a ray, away from the white heart
    EXPECT_GT(edge[3], 0);
    EXPECT_EQ(std::max({edge[0], edge[1], edge[2]}) == edge[0], std::max({want.r, want.g, want.b}) == want.r);
}
