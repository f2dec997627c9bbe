// The score bar: counting in nine ticks, star marks lighting and unlighting, the finished notification,
// the bar's parts by kind of level, freezing, the pause button and the background event.
#include <functional>

#include "SceneFixture.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "effects/CCProgressTimer.h"
#include "flow/DaojuLayer.h"
#include "labels/CCLabelBMFont.h"
#include "math/CGGeometry.h"
#include "particles/CCParticleSystemQuad.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

using scenetest::SceneFixture;

namespace {
class ScoreBarTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameScene::loadPlaySheets();
    }
    void TearDown() override {
        if (finishedObserver) NSNotificationCenter::defaultCenter()->removeObserver(finishedObserver);
        SceneFixture::TearDown();
    }
    // A bar on its own on the running scene, as the level scene builds it.
    GameMenuLayer* bar(int pack, int level, bool classic) {
        GameMenuLayer* b = GameMenuLayer::layerWithPack(pack, level, classic);
        director->runningScene()->addChild(b, 1);
        return b;
    }
    static void post(const char* name, int score) {
        NSNotificationCenter::defaultCenter()->postNotificationName(name, NSNumber::numberWithInt(score));
    }
    static std::string text(int n) { return Helper::singleton()->stringWithComma(n); }
    static bool shows(CCNode* node, const char* frameName) {
        auto* s = dynamic_cast<CCSprite*>(node);
        CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
        return s && f && s->isFrameDisplayed(f);
    }
    // Lit marks and pointers, from the one-star mark up.
    std::string lit(GameMenuLayer* b) {
        std::string out;
        for (int tag : {100, 200, 300}) out += shows(b->getChildByTag(tag), "caomei1.png") ? '1' : '0';
        for (int tag : {400, 500}) out += shows(b->getChildByTag(tag), "chi1.png") ? '1' : '0';
        return out;
    }
    void listenForFinished() {
        finishedObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
            "notification_update_score_finished", nullptr, [this](NSNotification* n) {
                auto* v = dynamic_cast<NSNumber*>(n->object());
                finished.push_back(v ? v->intValue() : -1);
            });
    }
    std::vector<int> finished;
    NSObject* finishedObserver = nullptr;
};
}  // namespace

TEST_F(ScoreBarTest, AScoreIsCountedInNineTicksOfAFifthOfAHundredth) {
    GameMenuLayer* b = bar(0, 1, true);
    b->forceSetBarScore(100);
    EXPECT_EQ(b->barScore()->string(), text(100));
    post("notification_update_score_bar_display", 1000);
    EXPECT_FLOAT_EQ(b->dBarScore(), 100.0f);
    for (int i = 2; i <= 10; ++i) {
        b->updateBarScore(GameMenuLayer::kTickInterval);
        EXPECT_EQ(b->barScore()->string(), text(i * 100)) << "tick " << i - 1;
    }
    EXPECT_EQ(b->currentBarScore(), 1000.0f);
    b->updateBarScore(GameMenuLayer::kTickInterval);
    EXPECT_EQ(b->currentBarScore(), 1000.0f) << "held at the target";
    // Scheduled every 0.05 s: in frames of 0.05 s (the first starts the timer's clock) the ninth tick
    // reaches the new score.
    post("notification_update_score_bar_display", 2350);
    frame(0.05);
    for (int i = 1; i <= 8; ++i) frame(0.05);
    EXPECT_EQ(b->barScore()->string(), text(2200));
    frame(0.05);
    EXPECT_EQ(b->barScore()->string(), text(2350));
}

TEST_F(ScoreBarTest, OnlyTheHighestNewlyPassedMarkLightsAndALowerScoreUnlightsThoseAbove) {
    GameMenuLayer* b = bar(0, 1, true);  // stars at 1020, 2040, 3060
    ASSERT_EQ(b->threeStarScore(), 3060);
    EXPECT_EQ(lit(b), "00000");
    b->forceSetBarScore(1019);
    b->updateBarScore(0.05f);
    EXPECT_EQ(lit(b), "00000");
    b->forceSetBarScore(1020);
    b->updateBarScore(0.05f);
    EXPECT_EQ(lit(b), "10010");
    EXPECT_EQ(sounds->effectCount("star_explore.mp3"), 1);
    EXPECT_EQ(countOf<CCParticleSystemQuad>(b), 1);
    // Past the two- and three-star scores in one tick: only the three-star mark lights.
    b->forceSetBarScore(3100);
    b->updateBarScore(0.05f);
    EXPECT_EQ(lit(b), "10110");
    EXPECT_EQ(b->laststarTag(), 300);
    EXPECT_EQ(sounds->effectCount("star_explore.mp3"), 2);
    EXPECT_FLOAT_EQ(b->scoreProgressBar()->percentage(), 100.0f);
    // A score-loss ball: 3100 → 1500 counts down in nine ticks and unlights the marks above one star.
    post("notification_update_score_bar_display", 1500);
    for (int i = 0; i < 8; ++i) b->updateBarScore(0.05f);
    EXPECT_GT(b->currentBarScore(), 1500.0f);
    b->updateBarScore(0.05f);
    EXPECT_EQ(b->barScore()->string(), text(1500));
    EXPECT_EQ(lit(b), "10010");
    EXPECT_EQ(b->laststarTag(), 100);
    EXPECT_EQ(sounds->effectCount("star_explore.mp3"), 2) << "unlighting is silent";
    EXPECT_NEAR(b->scoreProgressBar()->percentage(), 1500.0f / 3060 * 100, 1e-3);
    // Down below one star: every mark unlit.
    b->forceSetBarScore(0);
    b->updateBarScore(0.05f);
    EXPECT_EQ(lit(b), "00000");
    EXPECT_EQ(b->laststarTag(), 0);
}

TEST_F(ScoreBarTest, TheMarksSitAlongTheBarAtTheirShareOfTheThreeStarScore) {
    GameMenuLayer* b = bar(0, 1, true);
    CCProgressTimer* p = b->scoreProgressBar();
    ASSERT_NE(p, nullptr);
    const float width = p->sprite()->contentSize().width;
    const float left = p->position().x - width / 2;
    EXPECT_FLOAT_EQ(b->getChildByTag(400)->position().x, left + 1020.0f / 3060 * width);
    EXPECT_FLOAT_EQ(b->getChildByTag(500)->position().x, left + 2040.0f / 3060 * width);
    // The three-star mark at the bar's right end, moved in by half its width (it would stick out); the marks
    // 3 points high, lifted by what the screen's bottom would cut of them.
    const CGSize mark = b->getChildByTag(300)->boundingBox().size;
    EXPECT_FLOAT_EQ(b->getChildByTag(300)->position().x, left + width - mark.width / 2);
    EXPECT_EQ(b->getChildByTag(100)->position(), ccp(b->getChildByTag(400)->position().x, mark.height / 2));
    EXPECT_GT(mark.height / 2, 3.0f);
    EXPECT_EQ(b->getChildByTag(400)->position().y, 13.0f);
    EXPECT_EQ(b->getChildByTag(100)->scale(), 0.7f);
    EXPECT_EQ(b->levelLabel()->string(), "2");
    EXPECT_EQ(b->levelLabel()->position(), ccp(173.75f, 28.5f));
    EXPECT_EQ(b->barScore()->position(), ccp(227.25f, 30.25f));
    EXPECT_EQ(b->pauseButton()->position(), ccp(282, 19));
    EXPECT_EQ(p->position(), ccp(203.5f, 12.75f));
}

TEST(ScoreBarMarkPlace, AMarkIsMovedTheLeastToLieInsideTheBarAndTheWindow) {
    // A bar from 105.5 to 301.5; a 14 × 14 mark (20 points at scale 0.7); a 480-point window.
    const CGSize mark = CGSizeMake(14, 14);
    struct Case { float x, y, ex, ey; };
    const Case cases[] = {
        {170, 20, 170, 20},        // inside: stays
        {105.5f, 20, 112.5f, 20},  // 0 %: its left edge at the bar's
        {112.5f, 20, 112.5f, 20},  // exactly inside
        {112.4f, 20, 112.5f, 20},  // one tenth out
        {301.5f, 20, 294.5f, 20},  // 100 %: its right edge at the bar's
        {294.5f, 20, 294.5f, 20},
        {294.6f, 20, 294.5f, 20},
        {200, 3, 200, 7},          // below the bar, cut by the screen's bottom: lifted
        {200, 7, 200, 7},
        {200, 478, 200, 473},      // and never above the top
        {105.5f, 3, 112.5f, 7},    // both
    };
    for (const Case& c : cases) {
        const CGPoint p = GameMenuLayer::markPlace(ccp(c.x, c.y), mark, 105.5f, 301.5f, 0, 480);
        EXPECT_FLOAT_EQ(p.x, c.ex) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.ey) << c.x << "," << c.y;
    }
    // A panel whose lower edge is 43.75 points up (the tall screen's): a mark at 47 is lifted onto it.
    EXPECT_FLOAT_EQ(GameMenuLayer::markPlace(ccp(200, 47), mark, 105.5f, 301.5f, 43.75f, 568).y, 50.75f);
    EXPECT_FLOAT_EQ(GameMenuLayer::markPlace(ccp(200, 50.75f), mark, 105.5f, 301.5f, 43.75f, 568).y, 50.75f);
    EXPECT_FLOAT_EQ(GameMenuLayer::markPlace(ccp(200, 57), mark, 105.5f, 301.5f, 43.75f, 568).y, 57);
}

namespace {
// Every mark and pointer of a bar lies between the bar's ends, on the bar's panel and inside the window.
void expectMarksInside(GameMenuLayer* b, float windowHeight, float panelBottom) {
    CCProgressTimer* p = b->scoreProgressBar();
    ASSERT_NE(p, nullptr);
    const float width = p->sprite()->contentSize().width;
    const float left = p->position().x - width / 2;
    for (int tag : {100, 200, 300, 400, 500}) {
        CCNode* n = b->getChildByTag(tag);
        ASSERT_NE(n, nullptr) << tag;
        const CGRect box = n->boundingBox();
        EXPECT_GE(CGRectGetMinX(box), left - 1e-3f) << tag;
        EXPECT_LE(CGRectGetMaxX(box), left + width + 1e-3f) << tag;
        EXPECT_GE(CGRectGetMinY(box), panelBottom - 1e-3f) << tag;
        EXPECT_LE(CGRectGetMaxY(box), windowHeight + 1e-3f) << tag;
    }
}
}  // namespace

TEST_F(ScoreBarTest, TheMarksAtTheEndsOfTheBarLieInsideTheBarAndTheScreen) {
    GameMenuLayer* b = bar(0, 1, true);
    expectMarksInside(b, 480, 0);
    // The three-star mark (100 %) sits against the bar's right end; the one-star mark keeps its share.
    CCProgressTimer* p = b->scoreProgressBar();
    const float width = p->sprite()->contentSize().width;
    const float right = p->position().x + width / 2;
    EXPECT_FLOAT_EQ(CGRectGetMaxX(b->getChildByTag(300)->boundingBox()), right);
    EXPECT_FLOAT_EQ(b->getChildByTag(100)->position().x, right - width + 1020.0f / 3060 * width);
}

class TallScoreBarTest : public scenetest::TallSceneFixture {
protected:
    void SetUp() override {
        TallSceneFixture::SetUp();
        GameScene::loadPlaySheets();
    }
};

TEST_F(TallScoreBarTest, TheMarksLieOnTheBarsPanelAboveTheTallScreensBorder) {
    GameMenuLayer* b = GameMenuLayer::layerWithPack(0, 1, true);
    director->runningScene()->addChild(b, 1);
    // The panel ends 43.75 points up, where the tall screen's bottom border starts: the marks (14 points
    // high, wanted at 47) sit just on it, the pointers keep their 57.
    expectMarksInside(b, 568, 72.75f - 29);
    EXPECT_FLOAT_EQ(b->getChildByTag(100)->position().y, 72.75f - 29 + 7);
    EXPECT_FLOAT_EQ(b->getChildByTag(400)->position().y, 57);
}

TEST_F(ScoreBarTest, AnEndScoreEqualToTheShownScorePostsFinishedOnTheNextTickOnce) {
    listenForFinished();
    GameMenuLayer* b = bar(0, 1, true);
    b->forceSetBarScore(2000);
    post("notification_update_score_bar_display_win", 2000);
    EXPECT_TRUE(finished.empty());
    b->updateBarScore(0.05f);
    EXPECT_EQ(finished, std::vector<int>{1});
    for (int i = 0; i < 5; ++i) b->updateBarScore(0.05f);
    EXPECT_EQ(finished, std::vector<int>{1}) << "once per end score";
    // A play score is no end: nothing is posted.
    post("notification_update_score_bar_display", 2500);
    for (int i = 0; i < 10; ++i) b->updateBarScore(0.05f);
    EXPECT_EQ(finished.size(), 1u);
    // A failed end score is posted with NO when reached, after its nine ticks.
    post("notification_update_score_bar_display_failed", 2950);
    for (int i = 0; i < 8; ++i) b->updateBarScore(0.05f);
    EXPECT_EQ(finished.size(), 1u);
    b->updateBarScore(0.05f);
    EXPECT_EQ(finished, (std::vector<int>{1, 0}));
}

TEST_F(ScoreBarTest, GoldModeAndSurvivalLevelsShowTheScoreWithoutBarOrMarks) {
    const std::vector<int> gold = levelsWhere([](NewGameModeInfo* m) { return m->mode() == 1; });
    ASSERT_FALSE(gold.empty());
    struct Case {
        const char* name;
        int level;
        bool classic, hasBar;
    };
    const Case cases[] = {{"classic", 1, true, true}, {"gold mode", gold[0], true, false}, {"survival", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMenuLayer* b = bar(0, c.level, c.classic);
        EXPECT_EQ(b->scoreProgressBar() != nullptr, c.hasBar);
        for (int tag : {100, 200, 300, 400, 500}) EXPECT_EQ(b->getChildByTag(tag) != nullptr, c.hasBar) << tag;
        post("notification_update_score_bar_display", 9000);
        for (int i = 0; i < 9; ++i) b->updateBarScore(0.05f);
        EXPECT_EQ(b->barScore()->string(), text(9000));
        EXPECT_EQ(b->laststarTag(), c.hasBar ? 300 : 0);
        b->removeFromParentAndCleanup(true);
    }
}

TEST_F(ScoreBarTest, FreezingStopsTheBarAndItsChildrenAndSilencesTheLevel) {
    GameMenuLayer* b = bar(0, 1, true);
    post("notification_update_score_bar_display", 900);
    CCNode* mark = b->getChildByTag(100);
    mark->runAction(CCDelayTime::actionWithDuration(1.2f));
    b->pause(true);
    EXPECT_FALSE(b->pauseButton()->isEnabled());
    EXPECT_EQ(sounds->musicVolume(), 0.0f);
    EXPECT_EQ(sounds->effectsVolume(), 0.0f);
    advance(0.5);
    EXPECT_EQ(b->currentBarScore(), 0.0f) << "no tick while frozen";
    b->pause(false);
    EXPECT_TRUE(b->pauseButton()->isEnabled());
    EXPECT_EQ(sounds->musicVolume(), 1.0f);
    advance(1.0);
    EXPECT_EQ(b->currentBarScore(), 900.0f);
    EXPECT_EQ(mark->numberOfRunningActions(), 1u) << "the mark's action waited while frozen";
    // With music switched off, thawing keeps it silent.
    SoundManager::switchStore()->setMusicEnable(false);
    b->pause(true);
    b->pause(false);
    EXPECT_EQ(sounds->musicVolume(), 0.0f);
    EXPECT_EQ(sounds->effectsVolume(), 1.0f);
}

TEST_F(ScoreBarTest, LosingFocusPausesOnlyAPausableLevelAndOnlyOnce) {
    struct Case {
        const char* name;
        std::function<void(GameLayer*)> setUp;
        bool pauses;
    };
    const Case cases[] = {
        {"play", [](GameLayer* l) { l->gameState = GameLayer::kStatePlay; }, true},
        {"revive offer", [](GameLayer* l) { l->gameState = GameLayer::kStateHelpLife; }, false},
        {"revive refused", [](GameLayer* l) { l->gameState = GameLayer::kStateFailRequested; }, false},
        {"prop purchase", [](GameLayer* l) {
             l->gameState = GameLayer::kStatePlay;
             l->setIsShowBuyProp(true);
         }, false},
        {"fail roll", [](GameLayer* l) { l->gameState = GameLayer::kStateFailRoll; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* s = play(GameScene::sceneWithClassic(0, 1));
        c.setUp(s->gameLayer());
        sounds->clear();
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_app_enter_background", nullptr);
        EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagPauseMenu), c.pauses ? 1 : 0);
        EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), c.pauses ? 1 : 0);
        // A second event finds the pause button disabled.
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_app_enter_background", nullptr);
        EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagPauseMenu), c.pauses ? 1 : 0);
        EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), c.pauses ? 1 : 0);
    }
}

TEST_F(ScoreBarTest, ThePauseButtonDoesNothingWithoutALevelController) {
    GameScene* s = enter(GameScene::sceneWithClassic(0, 1));
    ASSERT_EQ(s->gameLayer(), nullptr);
    s->gameMenuLayer()->pauseButton()->activate();
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_app_enter_background", nullptr);
    EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagPauseMenu), 0);
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 0);
    frame();
    obeltest::pressStartGuides(s);
    ASSERT_NE(s->gameLayer(), nullptr);
    s->gameLayer()->gameState = GameLayer::kStatePlay;
    s->gameMenuLayer()->pauseButton()->activate();
    EXPECT_EQ(countWithTag(s->mainContentLayer(), GameScene::kTagPauseMenu), 1);
}

TEST_F(ScoreBarTest, TutorialEntriesAndConfirm) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    GameMenuLayer* b = s->gameMenuLayer();
    GameLayer* level = s->gameLayer();
    // confirm: without the help bubble's child 11598 nothing happens.
    level->pause();
    b->confirm(nullptr);
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_EQ(director->scheduler()->isTargetPaused(level), true);
    b->addChild(CCNode::node(), 0, GameMenuLayer::kTagConfirmedHelp);
    b->confirm(nullptr);
    EXPECT_EQ(b->getChildByTag(GameMenuLayer::kTagConfirmedHelp), nullptr);
    EXPECT_FALSE(director->scheduler()->isTargetPaused(level)) << "the level resumes";
    EXPECT_FALSE(level->isTouchEnabled()) << "with touches off";
    // The start-up overlay: tag 789 at z 10 while it is up.
    b->showFreshHelpStartUp();
    EXPECT_TRUE(b->processingFreshHelp);
    EXPECT_EQ(b->getChildByTag(789)->zOrder(), 10);
    b->freshHelpStartUpProcessEnd();
    EXPECT_FALSE(b->processingFreshHelp);
    level->pause();
    b->cleanHitVipGuide();
    EXPECT_TRUE(level->isTouchEnabled());
    b->showFreshHelpCustomer();
    EXPECT_EQ(b->getChildByTag(GameMenuLayer::kTagFreshHelpShade)->zOrder(), 1);
    // The prop bar slides in from half a window width to the left, at z 1, once.
    const unsigned before = b->children()->count();
    b->showDaojulan();
    ASSERT_NE(b->daojuLayer(), nullptr);
    EXPECT_EQ(b->children()->count(), before + 1);
    EXPECT_EQ(b->daojuLayer()->zOrder(), 1);
    EXPECT_FLOAT_EQ(b->daojuLayer()->position().x, -160);
    advance(0.25);
    EXPECT_LT(b->daojuLayer()->position().x, 0) << "still sliding";
    advance(0.1);
    EXPECT_FLOAT_EQ(b->daojuLayer()->position().x, 0);
    EXPECT_FLOAT_EQ(b->daojuLayer()->position().y, 0);
    b->showDaojulan();
    EXPECT_EQ(b->children()->count(), before + 1);
}

// The level number and the score each keep their own place at every level number and score width: the
// level number starts at its position, the score is centred at its own, neither touches the other nor the
// pause button, and a label too wide for its place is drawn smaller only as much as it must be (a one-digit
// level number next to "139" used to show "54139" for level 54).
TEST_F(ScoreBarTest, TheLevelNumberAndTheScoreKeepTheirOwnPlacesAtEveryWidth) {
    constexpr float kGap = 2.0f;       // between the labels, and between the score and the pause button
    constexpr float kSlack = 1e-3f;    // float rounding of a scaled box
    struct Level {
        int pack, level;
        const char* shown;
    } levels[] = {{0, 0, "1"}, {2, 3, "54"}, {3, 24, "100"}, {9, 24, "250"}};
    // The widest text the bar can show is the clamped lowest score.
    const int scores[] = {0, 139, 4473, 99999, 1000000, 2147483647, -2147483647 - 1};
    for (const Level& l : levels) {
        GameMenuLayer* b = bar(l.pack, l.level, true);
        ASSERT_EQ(b->levelLabel()->string(), l.shown);
        for (int score : scores) {
            SCOPED_TRACE(std::string("level ") + l.shown + ", score " + std::to_string(score));
            b->forceSetBarScore(score);
            CCLabelBMFont* level = b->levelLabel();
            CCLabelBMFont* shown = b->barScore();
            const CGRect levelBox = level->boundingBox();
            const CGRect scoreBox = shown->boundingBox();
            const CGRect pauseBox = b->pauseButton()->boundingBox();
            // Placed as laid out: the level number from its left end, the score about its centre.
            EXPECT_FLOAT_EQ(CGRectGetMinX(levelBox), 173.75f);
            EXPECT_NEAR(CGRectGetMidX(scoreBox), 227.25f, kSlack);
            EXPECT_FALSE(CGRectIntersectsRect(levelBox, scoreBox));
            EXPECT_GE(CGRectGetMinX(scoreBox) + kSlack, CGRectGetMaxX(levelBox) + kGap);
            EXPECT_LE(CGRectGetMaxX(scoreBox), CGRectGetMinX(pauseBox) - kGap + kSlack);
            EXPECT_GT(shown->scale(), 0.0f);
            // Smaller only as far as needed: a scaled score reaches the edge of its place.
            if (shown->scale() < 1.0f) {
                const float left = CGRectGetMinX(scoreBox) - (CGRectGetMaxX(levelBox) + kGap);
                const float right = CGRectGetMinX(pauseBox) - kGap - CGRectGetMaxX(scoreBox);
                EXPECT_NEAR(std::min(left, right), 0.0f, kSlack);
            }
        }
        // The level number keeps its size whatever the score, and a short one is never made smaller.
        const float levelScale = b->levelLabel()->scale();
        b->forceSetBarScore(0);
        EXPECT_EQ(b->levelLabel()->scale(), levelScale);
        if (std::string(l.shown).size() == 1) {
            EXPECT_EQ(levelScale, 1.0f);
        }
        EXPECT_GE(levelScale, 0.5f) << "three digits stay readable";
        b->forceSetBarScore(0);
        EXPECT_EQ(b->barScore()->scale(), 1.0f) << "a short score keeps its size";
        b->removeFromParentAndCleanup(true);
    }
}
