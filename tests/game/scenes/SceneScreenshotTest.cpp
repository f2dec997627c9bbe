// Headless pictures of a level at the start of play on a 480-point and a 568-point window, written to
// OBEL_SCREENSHOT_DIR (or the test's temporary folder) to be looked at; the tests check the tall layout's
// positions and that the score bar shows where it is placed.
#include <cmath>
#include <cstdlib>

#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "app/Layout.h"
#include "effects/CCProgressTimer.h"
#include "labels/CCLabelBMFont.h"

using scenetest::SceneFixture;

namespace {
std::string shotPath(const std::string& name) {
    const char* dir = std::getenv("OBEL_SCREENSHOT_DIR");
    return std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
}
// Pixels of the band y0 … y1 (points from the bottom) that differ by more than a few steps.
int differingInBand(const platform::Image& a, const platform::Image& b, int y0, int y1) {
    int n = 0;
    for (int y = a.height - y1; y < a.height - y0; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(a.pixel(x, y)[c] - b.pixel(x, y)[c]) > 6) {
                    ++n;
                    break;
                }
    return n;
}

class LevelShot : public SceneFixture {
protected:
    // A classic level just after its start light: the gun in place, the chain rolling in.
    platform::Image startOfPlay(const std::string& file, GameScene** out = nullptr) {
        GameScene* s = play(GameScene::sceneWithClassic(0, 1));
        EXPECT_NE(s->gameLayer(), nullptr);
        s->gameLayer()->startLightFinish();
        advance(1.5);
        watchScreen();
        frame();
        platform::Image img = view->view->readPixels();
        std::string error;
        EXPECT_TRUE(platform::writePNG(shotPath(file), img, &error)) << error;
        if (out) *out = s;
        return img;
    }
    // The same moment drawn again without the bar (a paused director moves nothing).
    platform::Image withoutBar(GameScene* s) {
        director->pause();
        s->gameMenuLayer()->setVisible(false);
        watchScreen();
        director->drawScene();
        platform::Image img = view->view->readPixels();
        s->gameMenuLayer()->setVisible(true);
        director->resume();
        return img;
    }
};

class TallLevelShot : public LevelShot {
protected:
    float windowHeight() const override { return 568; }
};
}  // namespace

TEST_F(LevelShot, AtTheStartOfPlayOnA480PointWindow) {
    GameScene* s = nullptr;
    const platform::Image img = startOfPlay("level-start-480.png", &s);
    ASSERT_EQ(img.height, 480);
    EXPECT_FALSE(isTallScreen());
    // The bar's band at the bottom (its background is 0 … 57.5) changes with the bar; above it, nothing.
    const platform::Image bare = withoutBar(s);
    EXPECT_GT(differingInBand(img, bare, 0, 57), 2000);
    EXPECT_EQ(differingInBand(img, bare, 70, 480), 0);
    // The star marks, wanted 3 points up, are lifted to half their 14-point height: whole on the screen.
    EXPECT_EQ(s->gameMenuLayer()->getChildByTag(300)->position().y, 7.0f);
}

TEST_F(TallLevelShot, AtTheStartOfPlayOnA568PointWindow) {
    GameScene* s = nullptr;
    const platform::Image img = startOfPlay("level-start-568.png", &s);
    ASSERT_EQ(img.height, 568);
    EXPECT_TRUE(isTallScreen());
    GameMenuLayer* b = s->gameMenuLayer();
    // Paired positions take the tall values; single ones move up 44 points.
    EXPECT_EQ(b->levelLabel()->position(), ccp(173.75f, 72.5f));
    EXPECT_EQ(b->barScore()->position(), ccp(227.25f, 74.25f));
    EXPECT_EQ(b->pauseButton()->position(), ccp(282, 63));
    EXPECT_EQ(b->scoreProgressBar()->position(), ccp(203.5f, 56.75f));
    EXPECT_EQ(b->getChildByTag(400)->position().y, 57.0f);
    // The star marks (wanted at 47, 14 points high) sit on the bar's panel, which ends at 43.75.
    EXPECT_EQ(b->getChildByTag(300)->position().y, 50.75f);
    EXPECT_EQ(iphone5Point(10, 20), ccp(10, 64));
    EXPECT_EQ(Y(5), 49.0f);
    EXPECT_EQ(Y(5, 60), 60.0f);
    // The two border pictures, anchored at the lower-left and the upper-right corners.
    int borders = 0;
    for (NSObject* o : *b->children()) {
        auto* n = static_cast<CCNode*>(o);
        if (n->anchorPoint() == ccp(0, 0) && n->position() == ccp(0, 0)) ++borders;
        if (n->anchorPoint() == ccp(1, 1) && n->position() == ccp(320, 568)) ++borders;
    }
    EXPECT_EQ(borders, 2);
    const platform::Image bare = withoutBar(s);
    EXPECT_GT(differingInBand(img, bare, 44, 101), 2000);
}

TEST_F(LevelShot, TheLayoutFunctionsLeaveA480PointWindowAlone) {
    EXPECT_EQ(iphone5Point(10, 20), ccp(10, 20));
    EXPECT_EQ(Y(5), 5.0f);
    EXPECT_EQ(Y(5, 60), 5.0f);
}

// The score bar of a three-digit level with the widest score it can show, and of level 54 with 139 points
// (which used to read "54139"), written to be looked at. Drawn with and without the two labels: the columns
// between the level number's box and the score's box hold no pixel of either label.
TEST_F(LevelShot, TheScoreBarKeepsAGapBetweenTheLevelNumberAndTheScore) {
    struct Case {
        int pack, level, score;
        const char* file;
    } cases[] = {{9, 24, -2147483647 - 1, "score-bar-250-widest.png"}, {2, 3, 139, "score-bar-54-139.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameScene* s = play(GameScene::sceneWithClassic(c.pack, c.level));
        GameMenuLayer* b = s->gameMenuLayer();
        ASSERT_NE(b, nullptr);
        b->forceSetBarScore(c.score);
        director->pause();  // nothing moves between the two drawings
        watchScreen();
        director->drawScene();
        const platform::Image with = view->view->readPixels();
        std::string error;
        EXPECT_TRUE(platform::writePNG(shotPath(c.file), with, &error)) << error;
        b->levelLabel()->setVisible(false);
        b->barScore()->setVisible(false);
        director->drawScene();
        const platform::Image without = view->view->readPixels();
        b->levelLabel()->setVisible(true);
        b->barScore()->setVisible(true);
        director->resume();

        const CGRect level = b->levelLabel()->boundingBox();
        const CGRect score = b->barScore()->boundingBox();
        // Pixel columns wholly between the boxes, over the bar's height (y 0 … 57 from the bottom).
        const int from = static_cast<int>(std::ceil(level.origin.x + level.size.width));
        const int to = static_cast<int>(std::floor(score.origin.x));
        ASSERT_GT(to, from);
        int inGap = 0, labels = 0;
        for (int y = with.height - 57; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                bool differs = false;
                for (int ch = 0; ch < 3; ++ch) differs = differs || std::abs(with.pixel(x, y)[ch] - without.pixel(x, y)[ch]) > 6;
                if (!differs) continue;
                ++labels;
                if (x >= from && x < to) ++inGap;
            }
        EXPECT_GT(labels, 100) << "the labels are drawn";
        EXPECT_EQ(inGap, 0);
    }
}
