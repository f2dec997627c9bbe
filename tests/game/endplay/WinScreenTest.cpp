// The win screen on the content bundle (its level 0-0 has the star scores 1000, 2000 and 3000): the
// frontier it opens, the record, awards and save of a new best, what a win without a star shows and offers,
// the buttons' ways on, the particles of two and three stars, the rating counters, the base's music pause
// and exit queue; and, against the loopback stand-in, the upload and the condition-gift request of a new
// best and an answer that comes after the screen has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../commonlibs/online/OnlineFixture.h"
#include "KXUtility/KXDevice.h"
#include "SceneFixture.h"
#include "StarTables.h"
#include "ui/BubbleMenuItem.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "flow/FillStarLayer.h"
#include "flow/GameWinFailLayer.h"
#include "harness/BotButtons.h"
#include "harness/PlayBot.h"
#include "labels/CCLabelBMFont.h"
#include "map/MapStatusLayer.h"
#include "map/WorldModeStartLayer.h"
#include "menu/LifeLayer.h"
#include "menus/CCMenu.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/FaceBook.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/SafeFile.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/NSUserDefaults.h"

namespace winscreentest {

// Counts the finished atomic writes (the save file's) while it lives.
class SaveWrites {
public:
    SaveWrites() {
        platform::testing::setAtomicWriteHook([this](const char* stage) {
            if (std::strcmp(stage, "renamed") == 0) ++writes;
        });
    }
    ~SaveWrites() { platform::testing::setAtomicWriteHook({}); }
    int writes = 0;
};

WinFailLayerInfos winRecord(int star, int score, int maxCombo = 3, int pack = 0, int level = 0) {
    WinFailLayerInfos info;
    info.star = star;
    info.score = score;
    info.maxCombo = maxCombo;
    info.pack = pack;
    info.level = level;
    info.gameTime = 40;
    return info;
}

// The nodes below `node` (itself included) that pass `pred`.
void collectNodes(CCNode* node, const std::function<bool(CCNode*)>& pred, std::vector<CCNode*>& out) {
    if (!node) return;
    if (pred(node)) out.push_back(node);
    if (node->children())
        for (NSObject* o : *node->children()) collectNodes(static_cast<CCNode*>(o), pred, out);
}

bool showsFrame(CCNode* node, const char* frame) {
    auto* s = dynamic_cast<CCSprite*>(node);
    CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
    return s && f && s->isFrameDisplayed(f);
}

template <class T>
std::vector<T*> childrenOf(CCNode* parent) {
    std::vector<T*> out;
    if (parent && parent->children())
        for (NSObject* o : *parent->children())
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
}

class WinScreen : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameScene::loadPlaySheets();
        FillStarLayer::resetSoundTicks();
        content = CCLayer::node();
        running()->addChild(content);
    }
    GameWinFailLayer* show(const WinFailLayerInfos& info, bool animated = true) {
        GameWinFailLayer* s = GameWinFailLayer::winLayerWithInfo(info, animated);
        content->addChild(s, 2);
        return s;
    }
    // Through the score block (1.5 s) only.
    void toScoreBlock() { advance(1.6); }
    // Through the star bar to the second stage.
    void toSecondStage() { advance(5.0); }
    NSDictionary* recordOf(int pack, int level) {
        return dynamic_cast<NSDictionary*>(save()->nm_levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level)));
    }
    void storeBest(int pack, int level, int score) {
        NSMutableDictionary* entry = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(entry, pack * 25 + level + 1, score, 1);
        startables::putStageRecord(save(), GameSaveInfos::levelStarInfosKey(pack, level), entry);
    }
    LifeInfo* lives() { return GameDataManager::getProInfo()->lifeInfo(); }
    CCLayer* content = nullptr;
};

// ---- the frontier ----

TEST_F(WinScreen, AStarredWinAtTheFrontierOpensTheNextStageUpToTheLast) {
    struct Case {
        int pack, level, star, frontier;
        bool pass;
        int after;
    };
    const Case cases[] = {
        {2, 24, 1, 75, true, 75},   // the last stage (n = 74): 75, not 76
        {3, 5, 3, 75, true, 75},    // a classic level above the map (n = 80): n + 1 is never below the frontier
        {2, 23, 2, 74, true, 75},   // n + 1 = the frontier
        {2, 22, 2, 74, false, 74},  // n + 1 one below it
        {0, 0, 1, 1, true, 2},
        {0, 0, 0, 1, false, 1},     // no star, no pass
    };
    for (const Case& c : cases) {
        save()->setNm_maxUnlockLevel(c.frontier);
        GameWinFailLayer* s = show(winRecord(c.star, 100, 3, c.pack, c.level), false);
        EXPECT_EQ(s->passFlag(), c.pass) << c.pack << "-" << c.level;
        EXPECT_EQ(save()->nm_maxUnlockLevel(), c.after) << c.pack << "-" << c.level;
        s->removeFromParentAndCleanup(true);
    }
}

// ---- the score block ----

TEST_F(WinScreen, OnlyAStarredScoreAboveTheStoredBestIsRecordedAndSaved) {
    struct Case {
        const char* name;
        int star, score, stored;  // stored −1: no record yet
        bool written;
    };
    const Case cases[] = {
        {"a first starred win", 1, 1200, -1, true},
        {"above the best", 2, 2500, 2499, true},
        {"equal to the best", 2, 2500, 2500, false},
        {"below the best", 3, 2500, 2600, false},
        {"no star", 0, 900, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save()->setNm_levelStarInfos(NSMutableDictionary::dictionary());
        if (c.stored >= 0) storeBest(0, 0, c.stored);
        save()->setNm_maxUnlockLevel(10);  // no pass: only the block saves
        SaveWrites saves;
        GameWinFailLayer* s = show(winRecord(c.star, c.score));
        toScoreBlock();
        NSDictionary* record = recordOf(0, 0);
        if (c.written) {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(ScoreInfo::getLevel(record), 1);
            EXPECT_EQ(ScoreInfo::getScore(record), c.score);
            EXPECT_EQ(ScoreInfo::getStar(record), c.star);
            EXPECT_EQ(dynamic_cast<NSString*>(record->objectForKey("l"))->UTF8String(), std::string("1"));
        } else if (c.stored >= 0) {
            EXPECT_EQ(ScoreInfo::getScore(record), c.stored);
        } else {
            EXPECT_EQ(record, nullptr);
        }
        EXPECT_EQ(saves.writes, c.written ? 1 : 0);
        // In every case the star bar runs, on the record's score.
        ASSERT_NE(s->fillStarLayer(), nullptr);
        EXPECT_EQ(s->fillStarLayer()->targetScore(), c.score);
        EXPECT_EQ(sounds->effectCount(GameWinFailLayer::kNumberSound), 2);  // the level number, the block
        sounds->clear();
        s->removeFromParentAndCleanup(true);
    }
}

// The new best of the stage won goes under that stage alone: stages whose pack and level are each other's
// (2-7 beside a record of 7-2, 1-0 and 0-1) and the map's last stage, each in a table holding the others.
TEST_F(WinScreen, ANewBestIsKeptUnderTheStageWonAlone) {
    struct Case {
        int pack, level;
        const char* key;
        int score;
    };
    const Case cases[] = {{2, 7, "58", 2700}, {1, 0, "26", 2600}, {0, 1, "2", 2200}, {2, 24, "75", 3100}};
    save()->setNm_levelStarInfos(NSMutableDictionary::dictionary());
    storeBest(7, 2, 900);  // the mirror of 2-7, a classic number the map never shows
    std::vector<std::string> keys{"178"};
    save()->setNm_maxUnlockLevel(75);  // no pass: only the block saves
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pack) + "-" + std::to_string(c.level));
        GameWinFailLayer* s = show(winRecord(2, c.score, 3, c.pack, c.level));
        toScoreBlock();
        keys.push_back(c.key);
        std::vector<std::string> held, expected = keys;
        for (const auto& [key, value] : save()->nm_levelStarInfos()->entries()) held.push_back(key);
        std::sort(held.begin(), held.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(held, expected) << "one record more, under the stage won";
        NSDictionary* record = recordOf(c.pack, c.level);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(ScoreInfo::getLevel(record), c.pack * 25 + c.level + 1);
        EXPECT_EQ(ScoreInfo::getScore(record), c.score);
        EXPECT_EQ(ScoreInfo::getStar(record), 2);
        s->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(ScoreInfo::getScore(recordOf(7, 2)), 900) << "the mirror's record untouched";
}

TEST_F(WinScreen, TheComboAwardNeedsTenAndTheAwardsAreReadBeforeTheBlockSetsThem) {
    for (int combo : {9, 10}) {
        SCOPED_TRACE(combo);
        save()->setAchievementComboWithPack(1, 0);
        GameWinFailLayer* s = show(winRecord(1, 1500, combo, 1, 3));
        EXPECT_FALSE(s->achievementFlag());
        toScoreBlock();
        EXPECT_EQ(save()->getAchievementWithPack(1)->isCombo, combo >= 10 ? 1 : 0);
        EXPECT_FALSE(s->achievementFlag()) << "evaluated when the screen was built";
        GameWinFailLayer* again = show(winRecord(1, 10, 3, 1, 3), false);
        EXPECT_EQ(again->achievementFlag(), combo >= 10);
        s->removeFromParentAndCleanup(true);
        again->removeFromParentAndCleanup(true);
    }
    // A win without a star sets no award, whatever its combo.
    save()->setAchievementComboWithPack(2, 0);
    show(winRecord(0, 10, 20, 2, 0));
    toScoreBlock();
    EXPECT_EQ(save()->getAchievementWithPack(2)->isCombo, 0);
}

TEST_F(WinScreen, TheFrontierTheRecordAndTheAwardsOfOneWinAreOneSave) {
    save()->setNm_maxUnlockLevel(1);
    SaveWrites saves;
    GameWinFailLayer* s = show(winRecord(3, 3300, 12));
    EXPECT_TRUE(s->passFlag());
    EXPECT_EQ(save()->nm_maxUnlockLevel(), 2);
    EXPECT_EQ(saves.writes, 0) << "held for the score block";
    toScoreBlock();
    EXPECT_EQ(saves.writes, 1);
    // What the file holds: all three.
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    EXPECT_EQ(save()->nm_maxUnlockLevel(), 2);
    EXPECT_EQ(ScoreInfo::getScore(recordOf(0, 0)), 3300);
    EXPECT_EQ(save()->getAchievementWithPack(0)->isCombo, 1);
}

TEST_F(WinScreen, AScreenGoneBeforeItsScoreBlockStillSavesTheFrontier) {
    save()->setNm_maxUnlockLevel(1);
    SaveWrites saves;
    {
        AutoreleasePool inner;  // the screen is freed with it
        show(winRecord(1, 1100))->removeFromParentAndCleanup(true);
        EXPECT_EQ(saves.writes, 0);
    }
    EXPECT_EQ(saves.writes, 1);
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    EXPECT_EQ(save()->nm_maxUnlockLevel(), 2);
}

// ---- the second stage ----

TEST_F(WinScreen, AStarredWinShowsTheTitleTheStaticHeartAndOnlyTheNextButton) {
    GameWinFailLayer* s = show(winRecord(1, 1200));
    advance(4.0);
    EXPECT_EQ(s->menu(), nullptr) << "the second stage waits for the bar";
    toSecondStage();
    ASSERT_NE(s->menu(), nullptr);
    EXPECT_EQ(s->menu()->children()->count(), 1u);
    std::vector<CCNode*> titles;
    collectNodes(s, [](CCNode* n) { return showsFrame(n, GameWinFailLayer::kWinTitle); }, titles);
    ASSERT_EQ(titles.size(), 1u);
    // The glow on the title, added on top.
    std::vector<CCNode*> glows;
    collectNodes(titles[0], [](CCNode* n) { return showsFrame(n, GameWinFailLayer::kGlowImage); }, glows);
    EXPECT_EQ(glows.size(), 1u);
    EXPECT_EQ(s->heartAnimationLayer(), nullptr);
    ASSERT_NE(s->taoxin(), nullptr);
    ASSERT_NE(s->vip(), nullptr);
    ASSERT_NE(s->labelValue(), nullptr);
    EXPECT_TRUE(s->labelValue()->isVisible());
    EXPECT_FALSE(s->vip()->isVisible());
    EXPECT_EQ(s->labelValue()->string(), "5");
    // The share button is made but the menu does not hold it.
    ASSERT_NE(s->shareItem(), nullptr);
    EXPECT_EQ(s->shareItem()->parent(), nullptr);
    EXPECT_NE(s->sinaMenu(), nullptr);
    EXPECT_EQ(sounds->effectCount(GameWinFailLayer::kFailSound), 0);
    EXPECT_EQ(sounds->effectCount(GameWinFailLayer::kDropSound), 1);
}

TEST_F(WinScreen, AWinWithoutAStarEndsLikeAFailWithTheHeartLosingALife) {
    GameWinFailLayer* s = show(winRecord(0, 400));
    toSecondStage();
    std::vector<CCNode*> titles;
    collectNodes(s, [](CCNode* n) { return showsFrame(n, GameWinFailLayer::kFailTitle); }, titles);
    EXPECT_EQ(titles.size(), 1u);
    ASSERT_NE(s->heartAnimationLayer(), nullptr);
    std::vector<std::string> texts;
    std::vector<CCNode*> labels;
    collectNodes(s->heartAnimationLayer(), [](CCNode* n) { return dynamic_cast<CCLabelBMFont*>(n) != nullptr; }, labels);
    for (CCNode* l : labels) texts.push_back(static_cast<CCLabelBMFont*>(l)->string());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"-1", "5", "6"}));
    ASSERT_NE(s->labelValue(), nullptr);
    EXPECT_EQ(s->labelValue()->string(), "5");
    ASSERT_NE(s->menu(), nullptr);
    EXPECT_EQ(s->menu()->children()->count(), 2u) << "map and replay";
    EXPECT_EQ(s->shareItem(), nullptr);
    EXPECT_EQ(sounds->effectCount(GameWinFailLayer::kFailSound), 1);
    EXPECT_EQ(sounds->effectCount(GameWinFailLayer::kWinSound), 0);
    EXPECT_TRUE(childrenOf<CCParticleSystemQuad>(s).empty());
}

TEST_F(WinScreen, UnlimitedLivesShowTheStaticHeartWithItsBadgeInsteadOfTheLostLife) {
    lives()->setUnlimited();
    GameWinFailLayer* s = show(winRecord(0, 400));
    toSecondStage();
    EXPECT_EQ(s->heartAnimationLayer(), nullptr);
    ASSERT_NE(s->vip(), nullptr);
    EXPECT_TRUE(s->vip()->isVisible());
    EXPECT_FALSE(s->labelValue()->isVisible());
    // The purchase notice refreshes the heart: once the period ends the count shows again.
    lives()->setValue(3);
    NSNotificationCenter::defaultCenter()->postNotificationName(GameWinFailLayer::kBuyLifeNotification, nullptr);
    EXPECT_TRUE(s->vip()->isVisible());
}

TEST_F(WinScreen, TwoStarsFlashAndThreeAddThePaper) {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    for (int stars : {1, 2, 3}) {
        SCOPED_TRACE(stars);
        sounds->clear();
        GameWinFailLayer* s = show(winRecord(stars, 1000 * stars));
        toSecondStage();
        std::vector<CGPoint> at;
        for (CCParticleSystemQuad* p : childrenOf<CCParticleSystemQuad>(s)) at.push_back(p->position());
        std::vector<CGPoint> expected;
        if (stars >= 2) expected.push_back(CGPointMake(win.width / 2, win.height));  // "winflash.plist"
        if (stars >= 3) expected.push_back(CGPointMake(0, win.height));              // "winpaper.plist"
        ASSERT_EQ(at.size(), expected.size());
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_FLOAT_EQ(at[i].x, expected[i].x);
            EXPECT_FLOAT_EQ(at[i].y, expected[i].y);
        }
        EXPECT_EQ(sounds->effectCount(GameWinFailLayer::kWinSound), stars >= 2 ? 1 : 0);
        s->removeFromParentAndCleanup(true);
    }
}

// ---- the buttons ----

TEST_F(WinScreen, NextWithoutPassOrAwardOffersTheNextStageAndStopsAtTheLast) {
    struct Case {
        int pack, level, nextPack, nextLevel;
    };
    for (const Case c : {Case{2, 22, 2, 23}, {2, 23, 2, 24}, {2, 24, 2, 24}, {0, 4, 0, 5}}) {
        SCOPED_TRACE(std::to_string(c.pack) + "-" + std::to_string(c.level));
        save()->setNm_maxUnlockLevel(76);  // above every stage: no pass
        GameWinFailLayer* s = show(winRecord(1, 5000, 3, c.pack, c.level));
        toSecondStage();
        ASSERT_FALSE(s->passFlag() || s->achievementFlag());
        ASSERT_NE(s->menu(), nullptr);
        static_cast<BubbleMenuItem*>(s->menu()->children()->objectAtIndex(0))->activate();
        EXPECT_FALSE(s->menu()->enabled());
        EXPECT_FALSE(s->fillStarLayer()->isVisible());
        EXPECT_FALSE(s->taoxin()->isVisible());
        const auto starts = childrenOf<WorldModeStartLayer>(s);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]->pack(), c.nextPack);
        EXPECT_EQ(starts[0]->level(), c.nextLevel);
        EXPECT_EQ(childrenOf<MapStatusLayer>(s).size(), 1u);
        s->removeFromParentAndCleanup(true);
    }
}

TEST_F(WinScreen, ReplayWithNoLifeOpensTheLivesPopUpAndTheScreenStillWorks) {
    GameWinFailLayer* s = show(winRecord(0, 300));
    toSecondStage();
    lives()->setValue(0);
    s->doReplay();
    EXPECT_EQ(childrenOf<LifeLayer>(s).size(), 1u);
    EXPECT_TRUE(s->menu()->enabled());
    EXPECT_TRUE(childrenOf<WorldModeStartLayer>(s).empty());
    advance(0.5);
    lives()->setValue(2);
    s->doReplay();
    const auto starts = childrenOf<WorldModeStartLayer>(s);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]->pack(), 0);
    EXPECT_EQ(starts[0]->level(), 0);
    EXPECT_FALSE(s->menu()->enabled());
}

// The play harness's simple player knows the screen's buttons: next after a starred win, replay (before the
// map, which it has no row for) after a win without a star.
TEST_F(WinScreen, TheSimplePlayerFindsNextOrReplay) {
    for (int stars : {1, 0}) {
        SCOPED_TRACE(stars);
        GameWinFailLayer* s = show(winRecord(stars, 1500));
        EXPECT_EQ(harness::PlayBot::findButton(s), nullptr) << "nothing to press before the bar has filled";
        toSecondStage();
        const harness::BotButtonRow* row = nullptr;
        CCMenuItem* found = harness::PlayBot::findButton(s, &row);
        ASSERT_NE(found, nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, stars ? GameWinFailLayer::kNextButton : GameWinFailLayer::kReplayButton);
        EXPECT_EQ(row->meaning, stars ? harness::ButtonMeaning::Next : harness::ButtonMeaning::Replay);
        s->removeFromParentAndCleanup(true);
    }
}

// ---- without animation ----

TEST_F(WinScreen, AScreenBuiltWithoutAnimationRecordsNothingAndNeverReachesItsSecondStage) {
    save()->setNm_maxUnlockLevel(10);
    SaveWrites saves;
    GameWinFailLayer* s = show(winRecord(3, 9000, 15), false);
    toSecondStage();
    EXPECT_EQ(s->fillStarLayer(), nullptr);
    EXPECT_EQ(s->menu(), nullptr);
    EXPECT_EQ(s->taoxin(), nullptr);
    EXPECT_EQ(recordOf(0, 0), nullptr);
    EXPECT_EQ(saves.writes, 0);
    // The numbers stand at their places from the start.
    std::vector<CCNode*> numbers = [&] {
        std::vector<CCNode*> out;
        collectNodes(s, [](CCNode* n) { return dynamic_cast<CCLabelBMFont*>(n) != nullptr; }, out);
        return out;
    }();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(static_cast<CCLabelBMFont*>(numbers[0])->string(), "1");
    EXPECT_EQ(static_cast<CCLabelBMFont*>(numbers[1])->string(), "15");
    EXPECT_FLOAT_EQ(numbers[0]->position().x, GameWinFailLayer::kNumberX);
    EXPECT_FLOAT_EQ(numbers[1]->scale(), 1.0f);
}

// ---- the base and the rating counters ----

TEST_F(WinScreen, TheMusicIsPausedWhileTheScreenStandsAndTheExitQueuePlaysOnLeaving) {
    sounds->clear();
    save()->setNm_maxUnlockLevel(10);  // no pass: the background stays when the player leaves
    GameWinFailLayer* s = show(winRecord(2, 2100));
    EXPECT_FLOAT_EQ(sounds->musicVolume(), 0.0f);
    toSecondStage();
    NSMutableArray* queue = s->naBundles();
    // Captions 3, numbers 2, the title, the next button and the micro-blog menu.
    ASSERT_EQ(queue->count(), 8u);
    s->doNext();
    EXPECT_EQ(queue->count(), 8u) << "the queue is not emptied";
    std::vector<CCNode*> moving;
    collectNodes(s, [](CCNode* n) { return n->numberOfRunningActions() > 0; }, moving);
    EXPECT_GE(moving.size(), 8u);
    s->removeFromParentAndCleanup(true);
    EXPECT_FLOAT_EQ(sounds->musicVolume(), 1.0f);
}

TEST_F(WinScreen, TheRatingCountersStartAtThreeAndCountTheAnswers) {
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    const std::string count = GameWinFailLayer::ratingCountKey(), answers = GameWinFailLayer::ratingAnswerKey();
    EXPECT_NE(count.find("_sbcne12589"), std::string::npos);
    EXPECT_EQ(d->integerForKey(count), 0);
    GameWinFailLayer* s = show(winRecord(2, 2100));
    toSecondStage();
    EXPECT_EQ(d->integerForKey(count), 3);
    // Any other button than the review counts an answer; the third such answer ends the asking.
    s->alertViewClickedButtonAtIndex(nullptr, 0);
    s->alertViewClickedButtonAtIndex(nullptr, 0);
    EXPECT_EQ(d->integerForKey(answers), 2);
    EXPECT_EQ(d->integerForKey(count), 3);
    s->alertViewClickedButtonAtIndex(nullptr, 0);
    EXPECT_EQ(d->integerForKey(answers), 3);
    EXPECT_EQ(d->integerForKey(count), -1);
    d->setInteger(3, count);
    s->alertViewClickedButtonAtIndex(nullptr, 1);
    EXPECT_EQ(d->integerForKey(count), -1);
}

// ---- the upload, against the stand-in ----

class WinScreenUpload : public WinScreen, protected StandinServer {
protected:
    void SetUp() override {
        WinScreen::SetUp();
        ASSERT_TRUE(startStandin());
        ASSERT_TRUE(KXDevice::uuidForVelmora().has_value());
        FaceBook::getSingleton()->myFbInfo()->setFBId("u1");
    }
    void TearDown() override {
        settle();
        FaceBook::getSingleton()->myFbInfo()->setFBId("");
        stopStandin();
        WinScreen::TearDown();
    }
    // Frames until every exchange has ended and its answer has been handed over (a bound of 8 s of waiting).
    bool settle() {
        for (int i = 0; i < 4000; ++i) {
            if (platform::runningWorkers() == 0 && MainQueue::pendingCount() == 0) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(WinScreenUpload, ANewBestIsUploadedWithThePlayersIdAndTheGiftIsAskedFor) {
    GameWinFailLayer* s = show(winRecord(2, 2500));
    toScoreBlock();
    ASSERT_TRUE(settle());
    const auto uploads = server.requests(KXScoredb::kPath);
    ASSERT_EQ(uploads.size(), 1u);
    const nlohmann::json& j = uploads[0].json;
    EXPECT_EQ(j["m"], 1);
    EXPECT_EQ(j["i"], "u1");
    ASSERT_EQ(j["s"].size(), 1u);
    EXPECT_EQ(j["s"][0]["l"], "1");
    EXPECT_EQ(j["s"][0]["c"], 2500);
    EXPECT_EQ(j["s"][0]["t"], 2);
    EXPECT_EQ(server.hits(KXScoredb::kBulletinPath), 1u);
    EXPECT_TRUE(s->isScorePostServer()) << "the answer reached the living screen";
}

TEST_F(WinScreenUpload, NothingIsSentForAnEqualBestAndNoUploadWithoutAnId) {
    storeBest(0, 0, 2500);
    show(winRecord(2, 2500));
    toScoreBlock();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 0u);
    EXPECT_EQ(server.hits(KXScoredb::kBulletinPath), 0u);
    FaceBook::getSingleton()->myFbInfo()->setFBId("");
    GameWinFailLayer* s = show(winRecord(2, 2600));
    toScoreBlock();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 0u);
    EXPECT_EQ(server.hits(KXScoredb::kBulletinPath), 1u) << "the gift is asked for all the same";
    EXPECT_EQ(ScoreInfo::getScore(recordOf(0, 0)), 2600);
    EXPECT_FALSE(s->isScorePostServer());
}

// The answer comes after the screen has gone: the client holds it weakly, so nothing is called (run in the
// sanitizer build: a call would touch freed memory).
// The answer is held back long enough that the frames up to the score block, however slowly a loaded
// sanitizer build draws them, never see it arrive.
TEST_F(WinScreenUpload, AnAnswerAfterTheScreenHasGoneReachesNothing) {
    server.pushKnob(KXScoredb::kPath, {.delayMs = 4000});
    WeakRef<GameWinFailLayer> screen;
    WeakRef<KXScoredb> client;
    {
        AutoreleasePool inner;
        GameWinFailLayer* s = show(winRecord(3, 3300));
        screen = s;
        toScoreBlock();
        client = s->uploadClient();
        ASSERT_TRUE(client) << "the upload is on its way";
        EXPECT_EQ(client.get()->delegate(), static_cast<KXScoredbDelegate*>(s));
        s->removeFromParentAndCleanup(true);
    }
    frame();
    EXPECT_FALSE(screen) << "the screen is gone before the answer";
    ASSERT_TRUE(client) << "the client lives until its answer is delivered";
    EXPECT_EQ(client.get()->delegate(), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 1u);
    EXPECT_FALSE(client) << "the answer was delivered, to nobody";
}

}  // namespace winscreentest
