// The title menu's emblem: the arch of balls stands over the ribbon without hiding any of the ribbon's
// stars, at the emblem's own size and at other sizes, and the emblem is drawn at its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/Art.h"
#include "art/TitleMenuArt.h"

namespace {

// The distance from a ball's centre to the nearest point of a star's box, less the ball's radius:
// above 0 when the ball leaves the star's box free.
double titleBallClearance(const content::draw::Rect& ball, const content::draw::Rect& star) {
    const double cx = ball.x + ball.w / 2, cy = ball.y + ball.h / 2;
    const double nx = std::clamp(cx, star.x, star.x + star.w), ny = std::clamp(cy, star.y, star.y + star.h);
    return std::hypot(cx - nx, cy - ny) - ball.w / 2;
}

}  // namespace

TEST(TitleMenuArt, TheArchsBallsLeaveEveryRibbonStarFree) {
    // The emblem's size in the manifest, and a wider and a taller one.
    const struct {
        double w, h;
    } sizes[] = {{240, 130}, {300, 130}, {240, 160}};
    for (const auto& s : sizes) {
        const content::TitleEmblemLayout l = content::titleEmblemLayout(s.w, s.h);
        ASSERT_EQ(l.stars.size(), 5u);
        ASSERT_EQ(l.balls.size(), 7u);
        for (const auto& star : l.stars) {
            // Every star lies on the ribbon.
            EXPECT_GE(star.x, l.ribbon.x);
            EXPECT_LE(star.x + star.w, l.ribbon.x + l.ribbon.w);
            for (std::size_t b = 0; b < l.balls.size(); ++b)
                EXPECT_GT(titleBallClearance(l.balls[b], star), 0.5)
                    << s.w << "x" << s.h << " ball " << b << " star at " << star.x;
        }
        // The end balls still stand on the ribbon's ends (over its outer thirds).
        EXPECT_LT(l.balls.front().x + l.balls.front().w / 2, l.ribbon.x + l.ribbon.w / 3);
        EXPECT_GT(l.balls.back().x + l.balls.back().w / 2, l.ribbon.x + l.ribbon.w * 2 / 3);
    }
}

TEST(TitleMenuArt, TheEmblemIsDrawnAtItsSize) {
    content::Picture p;
    ASSERT_TRUE(content::drawTitleMenuArt("zcd_emblem.png", 240, 130, 2, &p));
    EXPECT_EQ(p.width, 480);
    EXPECT_EQ(p.height, 260);
}
