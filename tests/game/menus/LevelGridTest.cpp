// The level grid of a classic world: what a fresh state shows, the labels and road pieces of the 25 levels,
// stars, selecting a level (the marker and the saved level), the start action (gold-mode levels and their
// key clothes, the lives test), the need-key pop-up, the new road piece's reveal, the won gold flying into
// the counter, and the places on the 480- and 568-point windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "labels/CCLabelBMFont.h"
#include "menu/AllFateSprite.h"
#include "menu/CountDownLayer.h"
#include "menu/Girl.h"
#include "menu/LevelLayer.h"
#include "menu/LifeLayer.h"
#include "menu/NeedKeyLayer.h"
#include "menus/CCMenuItem.h"
#include "particles/CCParticleSystem.h"
#include "support/CCArray.h"
#include "support/NSDate.h"
#include "support/NSNotificationCenter.h"
#include "math/CGPointExtension.h"
#include "app/Helper.h"
#include "actions/CCAction.h"

namespace {

class LevelGridFixture : public menustest::MenusFixture {
protected:
    LevelLayer* open(int32_t world = 0, LevelUnlockInfos* r = nullptr) {
        LevelLayer* l = LevelLayer::layerWithWorld(world, r);
        hub->addChild(l);
        frame();
        return l;
    }
    void unlock(int32_t world, int32_t upTo) {
        for (int32_t n = 0; n <= upTo; ++n) save()->setLevelLock(false, world, n);
    }
    void setLives(int32_t count) {
        LifeInfo* l = obelCreate<LifeInfo>([&](LifeInfo* x) { return x->initWithValue(count, NSDate::date(), false, nullptr); });
        save()->propInfo()->setLifeInfo(l);
    }
    static LevelUnlockInfos* result(int32_t played, int32_t unlocked, int32_t gold) {
        auto* r = new LevelUnlockInfos();
        r->autorelease();
        r->setPlayedPack(0);
        r->setPlayedLevel(played);
        r->setNewUnlockLevel(unlocked);
        r->setNewGetGolds(gold);
        return r;
    }
    static CCMenuItemSprite* startOf(LevelLayer* l, int n) {
        return static_cast<CCMenuItemSprite*>(l->noramlStartButtons()->objectAtIndex(static_cast<uint32_t>(n)));
    }
    static int shownStarts(LevelLayer* l) {
        int n = 0;
        for (int i = 0; i < 25; ++i) n += startOf(l, i)->visible() ? 1 : 0;
        return n;
    }
    static std::string text(CCLabelBMFont* l) { return l ? l->string() : "<none>"; }
};

class TallLevelGridFixture : public LevelGridFixture {
protected:
    float windowHeight() const override { return 568; }
};

TEST_F(LevelGridFixture, AFreshStateShowsLevelZeroOpenWithItsStartButtonPoppedIn) {
    LevelLayer* l = open();
    EXPECT_TRUE(l->levelButton(0)->isEnabled());
    for (int n = 1; n < 25; ++n) EXPECT_FALSE(l->levelButton(n)->isEnabled()) << n;
    for (int n = 0; n < 25; ++n) EXPECT_EQ(l->litPiece(n), nullptr) << n;
    EXPECT_FALSE(l->haveNewGreenToLight());
    ASSERT_EQ(l->activeStart(), startOf(l, 0));
    EXPECT_EQ(shownStarts(l), 1);
    EXPECT_EQ(sounds->effectCount("startpopup.mp3"), 1);
    // Popping in: from nothing through 1.3 to its size after 0.7 s.
    EXPECT_LT(l->activeStart()->scale(), 0.5f);
    advance(0.16);
    EXPECT_NEAR(l->activeStart()->scale(), 1.3f, 0.05f);
    advance(0.6);
    EXPECT_FLOAT_EQ(l->activeStart()->scale(), 1.0f);
    // The marker is hidden at the selected level, its particles with it.
    EXPECT_EQ(l->magicBar()->opacity(), 0);
    EXPECT_EQ(l->magicBar()->position().x, LevelLayer::kCellPositions[0].x);
    EXPECT_NE(l->girl(), nullptr);
    EXPECT_FALSE(l->girl()->girlIsBig());
    EXPECT_EQ(l->girl()->scale(), 0.9f);
}

TEST_F(LevelGridFixture, LabelsAndRoadPiecesFollowTheirTablesForAllTwentyFiveLevels) {
    // "G": a gold-mode level (gold left instead of a number); the road piece leading into the level.
    const char* labels[25] = {"1", "2", "3",  "4",  "5",  "G",  "6",  "7",  "8",  "9",  "10", "G", "11",
                              "12", "13", "14", "15", "G", "16", "17", "18", "19", "20", "G", "21"};
    const int roads[25] = {-1, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 13, 14, 15, 16, 17, 18, 18, 19};
    unlock(0, 24);
    LevelLayer* l = open();
    for (int n = 0; n < 25; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(LevelLayer::greenIDFromLv(n), roads[n]);
        const bool gold = std::string(labels[n]) == "G";
        if (gold) {
            EXPECT_EQ(LevelLayer::levelNumberOf(n), 0);
            EXPECT_EQ(text(l->levelLabel(n)), Helper::singleton()->stringWithComma(save()->specialLevelGold(0, n)));
            EXPECT_EQ(l->levelStar(n, 0), nullptr);
            EXPECT_EQ(l->litPiece(n), nullptr);  // gold-mode levels have no road piece of their own
        } else {
            EXPECT_EQ(std::to_string(LevelLayer::levelNumberOf(n)), labels[n]);
            EXPECT_EQ(text(l->levelLabel(n)), labels[n]);
            EXPECT_NE(l->levelStar(n, 2), nullptr);
            if (n > 0) {
                ASSERT_NE(l->litPiece(n), nullptr);
                EXPECT_EQ(l->litPiece(n)->position().x, LevelLayer::kLitPositions[roads[n]].x);
            }
        }
    }
    EXPECT_GT(save()->specialLevelGold(0, 5), 0);
}

TEST_F(LevelGridFixture, StarsShowTheSavedCountOfEachLevel) {
    unlock(0, 3);
    setStars(0, 0, 1);
    setStars(0, 1, 2);
    setStars(0, 2, 3);
    LevelLayer* l = open();
    const int counts[4] = {1, 2, 3, 0};
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(l->levelStar(n, i)->visible(), i < counts[n]) << n << " " << i;
}

TEST_F(LevelGridFixture, SelectingAnotherLevelSavesItAndGlidesTheMarkerSelectingItAgainDoesNeither) {
    unlock(0, 4);
    LevelLayer* l = open();
    advance(1);
    tapNode(l->levelButton(3));
    EXPECT_EQ(save()->lastPlayLevelOf(0), 2);
    EXPECT_EQ(l->activeStart(), startOf(l, 3));
    EXPECT_EQ(shownStarts(l), 1);
    CCAction* glide = l->magicBar()->getActionByTag(LevelLayer::kMarkerTag);
    ASSERT_NE(glide, nullptr);
    const float d = ccPointDistance(LevelLayer::kCellPositions[0], LevelLayer::kCellPositions[3]);
    // Hidden: fade in 0.2 s, glide d / 129 s, fade out 0.2 s.
    EXPECT_NEAR(dynamic_cast<CCFiniteTimeAction*>(glide)->duration(), 0.4f + d / 129, 1e-4);
    advance(0.2 + d / 129 + 0.05);
    EXPECT_EQ(l->magicBar()->position().x, LevelLayer::kCellPositions[3].x);
    advance(0.3);
    EXPECT_EQ(l->magicBar()->opacity(), 0);
    // The same level again: nothing moves, nothing saved.
    save()->setLastPlay(7, 0);  // a marker of our own, to see that no save happens
    const int pops = sounds->effectCount("startpopup.mp3");
    tapNode(l->levelButton(3));
    EXPECT_EQ(save()->lastPlayLevelOf(0), 7);
    EXPECT_EQ(l->magicBar()->getActionByTag(LevelLayer::kMarkerTag), nullptr);
    EXPECT_EQ(sounds->effectCount("startpopup.mp3"), pops);
    // A touch on no button hides the start buttons; the selected level pops its button in again.
    l->touchBlank();
    EXPECT_EQ(shownStarts(l), 0);
    tapNode(l->levelButton(3));
    EXPECT_EQ(sounds->effectCount("startpopup.mp3"), pops + 1);
    EXPECT_TRUE(startOf(l, 3)->visible());
    EXPECT_EQ(save()->lastPlayLevelOf(0), 7);
}

// The grid opens on the level after the saved last played one. A record can name a locked level there
// (world-map play writes the last played level of the classic pack of the same number: after a win of
// stage 1 and a fail of stage 2 it holds 0 while level 1 is still locked, and records of earlier versions
// keep such values): the grid then selects the nearest open level before it. Past the pack's end nothing
// is selected. Neither a tap nor a start action ever starts a locked level.
TEST_F(LevelGridFixture, TheGridSelectsAndStartsOnlyOpenLevelsWhateverTheRecordSays) {
    struct Case {
        const char* what;
        int32_t world;
        int32_t openUpTo;    // levels 0 … openUpTo are open (-1: none, not even level 0)
        int32_t lastPlayed;  // the stored "lastpllv_W"
        int32_t selected;    // -1: no level selected
    };
    const Case cases[] = {
        {"a map win and fail: the level after it locked", 0, 0, 0, 0},
        {"nothing played", 3, 0, -1, 0},
        {"the last open level played", 2, 6, 6, 6},
        {"far past the open levels", 4, 9, 20, 9},
        {"the level after it open", 6, 9, 3, 4},
        {"the level before the pack's last played", 1, 24, 23, 24},
        {"the pack's last level played: nothing after it", 7, 24, 24, -1},
        {"past the pack's end", 5, 24, 30, -1},
        {"below nothing played", 8, 3, -5, 0},
        {"no level open", 9, -1, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlock(c.world, c.openUpTo);
        if (c.openUpTo < 0) save()->setOtherInfo("lok_" + std::to_string(c.world) + "-0", NSNumber::numberWithBool(true));
        save()->setOtherInfo("lastpllv_" + std::to_string(c.world), NSNumber::numberWithInt(c.lastPlayed));
        EXPECT_EQ(LevelLayer::selectedLevel(c.world), c.selected);
        // The grid as the menu scene shows it (in place of its other screens).
        hub->follow = true;
        hub->toLevelFromWorld(c.world);
        frame();
        hub->routes.clear();
        LevelLayer* l = hub->levelLayer();
        ASSERT_NE(l, nullptr);
        if (c.selected >= 0) {
            EXPECT_EQ(l->activeStart(), startOf(l, c.selected));
            EXPECT_EQ(shownStarts(l), 1);
            EXPECT_EQ(l->magicBar()->position().x, LevelLayer::kCellPositions[c.selected].x);
        } else {
            EXPECT_EQ(l->activeStart(), nullptr);
            EXPECT_EQ(shownStarts(l), 0);
        }
        // A locked level neither takes the selection nor starts.
        for (int32_t n = c.openUpTo + 1; n < LevelLayer::kLevels; ++n) {
            l->selectLevel(n);
            l->startLevel(n);
            EXPECT_FALSE(startOf(l, n)->visible()) << n;
        }
        EXPECT_EQ(l->activeStart(), c.selected >= 0 ? startOf(l, c.selected) : nullptr);
        EXPECT_TRUE(hub->routes.empty());
        EXPECT_EQ(save()->lastPlayLevelOf(c.world), std::clamp(c.lastPlayed, -1, 24)) << "nothing saved";
        // The start button shown starts the level it stands over.
        if (c.selected >= 0) {
            advance(0.7);
            tapNode(startOf(l, c.selected));
            EXPECT_EQ(hub->routes, std::vector<std::string>{"game " + std::to_string(c.world) + "-" + std::to_string(c.selected)});
        }
    }
}

TEST_F(LevelGridFixture, AGoldLevelWithItsKeyClothesStartsWithNoLifeAndANormalLevelOpensTheLivesPopUp) {
    unlock(0, 6);
    setLives(0);
    ASSERT_TRUE(GameDataManager::singleton()->isNoLife());
    const int32_t key = GameSaveInfos::keyClothes(0, 5);
    save()->setCurrentWearingClothes(key, 1);
    ASSERT_TRUE(save()->wearingKeyClothes(0, 5));
    LevelLayer* l = open();
    l->startLevel(5);
    EXPECT_EQ(hub->routes, (std::vector<std::string>{"game 0-5"}));
    EXPECT_EQ(l->countDownLayer()->openLifeLayer(), nullptr);
    l->startLevel(6);
    EXPECT_EQ(hub->routes.size(), 1u);
    EXPECT_NE(l->countDownLayer()->openLifeLayer(), nullptr);
    EXPECT_EQ(sounds->effectCount("levelClick.mp3"), 2);
    // With a life the normal level starts.
    l->countDownLayer()->openLifeLayer()->removeFromParentAndCleanup(true);
    setLives(1);
    tapNode(l->levelButton(6));
    advance(0.7);  // the start button pops in
    tapNode(startOf(l, 6));
    EXPECT_EQ(hub->routes.back(), "game 0-6");
}

TEST_F(LevelGridFixture, WithoutTheKeyClothesTheNeedKeyPopUpLeadsToTheStreetWithTheGateItem) {
    unlock(0, 11);
    LevelLayer* l = open(0);
    l->startLevel(11);
    NeedKeyLayer* k = nullptr;
    for (NSObject* o : *l->children())
        if (auto* x = dynamic_cast<NeedKeyLayer*>(o)) k = x;
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->zOrder(), 100);
    EXPECT_EQ(k->clothesID(), GameSaveInfos::keyClothes(0, 11));
    EXPECT_EQ(k->delegate(), static_cast<NeedKeyDelegate*>(l));
    EXPECT_FALSE(l->menu()->isTouchEnabled());
    EXPECT_TRUE(hub->routes.empty());
    tapNode(k->okItem());
    EXPECT_EQ(hub->routes, (std::vector<std::string>{"street " + std::to_string(GameSaveInfos::keyClothes(0, 11))}));
    EXPECT_EQ(sounds->effects().back(), "menuClick2.mp3");
    EXPECT_EQ(k->parent(), l);  // it stays until the scene changes
}

TEST_F(LevelGridFixture, ATouchBesideTheNeedKeyButtonCancelsAndRemovesThePopUp) {
    unlock(0, 5);
    LevelLayer* l = open(0);
    l->startLevel(5);
    NeedKeyLayer* k = nullptr;
    for (NSObject* o : *l->children())
        if (auto* x = dynamic_cast<NeedKeyLayer*>(o)) k = x;
    ASSERT_NE(k, nullptr);
    Ref<NeedKeyLayer> keep(k);
    tapAt(CGPoint(20, 450));
    EXPECT_EQ(k->parent(), nullptr);
    EXPECT_TRUE(l->menu()->isTouchEnabled());
    EXPECT_TRUE(hub->routes.empty());
}

TEST_F(LevelGridFixture, BackAndStreetButtonsSendTheirRoutes) {
    LevelLayer* l = open();
    tapNode(l->backItem());
    tapNode(l->streetItem());
    EXPECT_EQ(hub->routes, (std::vector<std::string>{"world", "street"}));
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 2);
}

TEST_F(LevelGridFixture, ANewlyOpenedRoadPieceBlinksInAndTheStartButtonWaitsForIt) {
    unlock(0, 3);
    save()->setLastPlay(2, 0);
    LevelLayer* l = open(0, result(2, 3, 0));
    EXPECT_TRUE(l->haveNewGreenToLight());
    ASSERT_NE(l->litPiece(3), nullptr);
    EXPECT_EQ(static_cast<CCSprite*>(l->litPiece(3))->opacity(), 0);
    EXPECT_EQ(static_cast<CCSprite*>(l->litPiece(2))->opacity(), 255);
    EXPECT_EQ(l->activeStart(), startOf(l, 3));
    EXPECT_EQ(shownStarts(l), 0);
    advance(0.1);
    EXPECT_EQ(sounds->effectCount("activenewlevel.mp3"), 1);
    advance(1.05);
    EXPECT_EQ(shownStarts(l), 0);
    advance(0.1);
    EXPECT_TRUE(startOf(l, 3)->visible());
    EXPECT_EQ(static_cast<CCSprite*>(l->litPiece(3))->opacity(), 255);
    // A selection before the reveal stops it.
    LevelLayer* again = open(0, result(2, 3, 0));
    again->selectLevel(1);
    EXPECT_EQ(again->getActionByTag(LevelLayer::kRevealTag), nullptr);
}

TEST_F(LevelGridFixture, WonGoldFliesInCoinByCoinAndTheFinalUpdateIsExact) {
    struct Case {
        int32_t gold, count, step;
    };
    for (const Case& c : {Case{7, 7, 1}, Case{45, 20, 2}, Case{50, 20, 2}, Case{20, 20, 1}, Case{21, 20, 1}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.gold);
        unlock(0, 6);
        save()->setTotalGoldCount(1000);
        save()->setSpecialLevelGold(300, 0, 5);
        LevelLayer* l = open(0, result(5, 0, c.gold));
        EXPECT_EQ(l->coinCount(), c.count);
        EXPECT_EQ(l->coinStep(), c.step);
        EXPECT_EQ(text(l->currentGold()), Helper::singleton()->stringWithComma(1000 - c.gold));
        ASSERT_EQ(l->coinLabel(), l->levelLabel(5));
        EXPECT_EQ(text(l->coinLabel()), std::to_string(300 + c.gold));
        const int played = sounds->effectCount("levelgold.mp3");
        // The first coin lands at 0.1 + 1.0 s.
        advance(1.1 + 1.0 / 64);
        EXPECT_EQ(sounds->effectCount("levelgold.mp3") - played, 1);
        EXPECT_EQ(text(l->currentGold()), Helper::singleton()->stringWithComma(1000 - c.gold + c.step));
        EXPECT_EQ(text(l->coinLabel()), std::to_string(300 + c.gold - c.step));
        // All coins landed, before the final update at 1.2 + 0.12 × count.
        const double last = 0.1 + 0.12 * (c.count - 1) + 1.0;
        const double final = 1.2 + 0.12 * c.count;
        advance(last - 1.1);
        EXPECT_EQ(sounds->effectCount("levelgold.mp3") - played, c.count);
        EXPECT_EQ(text(l->currentGold()), Helper::singleton()->stringWithComma(1000 - c.gold + c.step * c.count));
        advance(final - last);
        EXPECT_EQ(text(l->currentGold()), "1,000");
        EXPECT_EQ(text(l->coinLabel()), "300");
        l->removeFromParentAndCleanup(true);
    }
}

TEST_F(LevelGridFixture, AtTheIntegerEndsTheCountersNeitherWrapNorGoNegative) {
    constexpr int32_t kTop = 2147483647;
    unlock(0, 6);
    // The most gold, the most left in the gold level, the most won: every sum stays within what a count shows.
    save()->setTotalGoldCount(kTop);
    save()->setSpecialLevelGold(kTop, 0, 5);
    LevelLayer* l = open(0, result(5, 0, kTop));
    EXPECT_EQ(l->coinCount(), 20);
    EXPECT_EQ(text(l->currentGold()), "0");
    EXPECT_EQ(text(l->coinLabel()), "2,147,483,647");
    advance(1.1 + 1.0 / 64);
    EXPECT_EQ(text(l->currentGold()), Helper::singleton()->stringWithComma(kTop / 20));
    EXPECT_EQ(text(l->coinLabel()), "2,147,483,647");
    advance(3);
    EXPECT_EQ(text(l->currentGold()), "2,147,483,647");
    EXPECT_EQ(text(l->coinLabel()), "2,147,483,647");
    l->removeFromParentAndCleanup(true);
    // A damaged save's last level far past the world's end: no level is selected, nothing overflows.
    save()->setOtherInfo("lastpllv_0", NSNumber::numberWithInt(kTop));
    l = open(0);
    EXPECT_EQ(shownStarts(l), 0);
    l->removeFromParentAndCleanup(true);
    save()->setOtherInfo("lastpllv_0", NSNumber::numberWithInt(-2147483647 - 1));
    l = open(0);
    EXPECT_EQ(shownStarts(l), 1);
    EXPECT_TRUE(startOf(l, 0)->visible());
}

TEST_F(LevelGridFixture, TheGoldCounterFollowsALifeBought) {
    save()->setTotalGoldCount(1234);
    LevelLayer* l = open();
    EXPECT_EQ(text(l->currentGold()), "1,234");
    save()->setTotalGoldCount(500);
    NSNotificationCenter::defaultCenter()->postNotificationName(GameDataManager::kBuyLifeNotification, nullptr);
    EXPECT_EQ(text(l->currentGold()), "500");
}

TEST_F(LevelGridFixture, TheMarkersParticlesShowAndHideWithIt) {
    LevelLayer* l = open();
    auto* particles = dynamic_cast<CCParticleSystem*>(l->magicBar()->children()->lastObject());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->startColor().a, 0.0f);
    l->magicBar()->setOpacity(1);
    EXPECT_EQ(particles->startColor().a, 1.0f);
    EXPECT_EQ(particles->startColor().r, 1.0f);
    l->magicBar()->setOpacity(0);
    EXPECT_EQ(particles->startColor().a, 0.0f);
}

TEST_F(TallLevelGridFixture, CellsRoadPiecesCoinsAndButtonsStand44PointsHigherOnTheTallPhone) {
    unlock(0, 6);
    LevelLayer* l = open(0, result(5, 0, 3));
    for (int n : {0, 6, 24}) {
        EXPECT_FLOAT_EQ(l->levelButton(n)->position().x, LevelLayer::kCellPositions[n].x) << n;
        EXPECT_FLOAT_EQ(l->levelButton(n)->position().y, LevelLayer::kCellPositions[n].y + 44) << n;
    }
    EXPECT_FLOAT_EQ(l->litPiece(6)->position().y, LevelLayer::kLitPositions[4].y + 44);
    EXPECT_FLOAT_EQ(startOf(l, 0)->position().y, LevelLayer::kCellPositions[0].y + 16.125f + 44);
    EXPECT_FLOAT_EQ(startOf(l, 20)->position().y, LevelLayer::kCellPositions[20].y - 16.125f + 44);
    EXPECT_FLOAT_EQ(l->backItem()->position().y, 77.5f);
    EXPECT_FLOAT_EQ(l->streetItem()->position().y, 75.5f);
    EXPECT_FLOAT_EQ(l->currentGold()->position().y, 78.57f);
    EXPECT_FLOAT_EQ(l->girl()->position().y, 189.75f);
    // A coin starts at the played level's cell and lands on the counter, 44 higher.
    std::vector<CCSprite*> coins;
    for (NSObject* o : *l->children())
        if (auto* s = dynamic_cast<CCSprite*>(o); s && s->zOrder() == 100) coins.push_back(s);
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_FLOAT_EQ(coins[0]->position().y, LevelLayer::kCellPositions[5].y + 44);
    Ref<CCSprite> first(coins[0]);
    advance(0.1 + 1.0 + 1.0 / 64);
    EXPECT_EQ(first->parent(), nullptr);  // landed and gone
    EXPECT_NEAR(first->position().x, 123.75f, 0.01f);
    EXPECT_NEAR(first->position().y, 80, 0.01f);
    // The sparkles of the first coin at the cell and at the counter.
    std::vector<CCParticleSystem*> sparkles;
    for (NSObject* o : *l->children())
        if (auto* s = dynamic_cast<CCParticleSystem*>(o)) sparkles.push_back(s);
    ASSERT_GE(sparkles.size(), 2u);
    EXPECT_FLOAT_EQ(sparkles[0]->position().y, LevelLayer::kCellPositions[5].y + 44);
    EXPECT_FLOAT_EQ(sparkles[1]->position().y, 80);
}

TEST_F(LevelGridFixture, OnThePhoneTheButtonsStandAtTheirOwnPlaces) {
    LevelLayer* l = open();
    EXPECT_FLOAT_EQ(l->backItem()->position().y, 33.5f);
    EXPECT_FLOAT_EQ(startOf(l, 16)->anchorPoint().y, 0);
    EXPECT_FLOAT_EQ(startOf(l, 17)->anchorPoint().y, 1);
    EXPECT_FLOAT_EQ(startOf(l, 0)->position().x, LevelLayer::kCellPositions[0].x + 2);
}

}  // namespace
