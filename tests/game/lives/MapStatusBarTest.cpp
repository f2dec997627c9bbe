// The world map's status bar on the content bundle, with the wall clock and the frame clock stepped together
// (a fixed date; frames of 1/64 s): what each lives state shows on the bar and on the lives pop-up its button
// opened, the 0.3 s refresh, gold pieces reaching the label and the save file, the gold shop, the star total,
// the places on the 480- and 568-point windows, and the bar on the least world-map scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MenuTouches.h"
#include "ClockedHost.h"
#include "SceneFixture.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "app/SaveFile.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapScene.h"
#include "map/MapStatusLayer.h"
#include "menu/LifeLayer.h"
#include "meta/IapLayer.h"
#include "meta/RequestLayer.h"
#include "platform/StoreChannel.h"
#include "platform/WallClock.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSDate.h"

namespace {

using livestest::kFrame;

class MapBarFixture : public livestest::ClockedHost {
protected:
    // The player's gold as the save file holds it now (−1 when it cannot be read).
    static int64_t savedGold() {
        SaveFile::Read r = SaveFile::readCurrent(GameDataManager::savePath(GameDataManager::kSaveFileName));
        return r.status == SaveFile::Read::Status::Ok && r.record ? r.record->totalGoldCount() : -1;
    }

    // The bar on the host; its first frame starts its timer.
    MapStatusLayer* openBar() {
        MapStatusLayer* bar = MapStatusLayer::node();
        host->addChild(bar, 99);
        step(1);
        return bar;
    }
    // The bar after its entry: its buttons stand at their places.
    MapStatusLayer* openSettledBar() {
        MapStatusLayer* bar = openBar();
        stepSeconds(1);
        return bar;
    }
};

class MapBarTallFixture : public MapBarFixture {
protected:
    float windowHeight() const override { return 568; }
};

// ---- lives ------------------------------------------------------------------------------------------------

TEST_F(MapBarFixture, EachLivesStateShowsOnTheBarAndOnThePopUpItsButtonOpened) {
    struct Case {
        int32_t count;
        bool unlimited;
        bool note;  // the pop-up's full-lives note in place of its buy buttons
        const char* value;
        const char* time;
    };
    const Case cases[] = {
        {0, false, false, "0", "10:00"}, {4, false, false, "4", "10:00"}, {5, false, true, "5", "-- : --"},
        {6, false, true, "6", "-- : --"}, {2, true, true, "", "2:00:00"}, {5, true, true, "", "2:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.unlimited ? " unlimited" : ""));
        // The pop-up opens on three lives; the bar's refresh alone brings it the state under test, since a
        // pop-up opened from the bar runs no timer of its own.
        setLives(3);
        MapStatusLayer* bar = openSettledBar();
        tapNode(bar->lifeItem());
        LifeLayer* popUp = bar->openLifeLayer();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->tag(), 1856);
        EXPECT_EQ(popUp->zOrder(), 10);
        EXPECT_EQ(popUp->parent(), bar);
        EXPECT_FALSE(popUp->isRunUpdate());
        ASSERT_TRUE(shown(popUp->menu()));
        setLives(c.count, c.unlimited);
        stepSeconds(0.32);
        EXPECT_EQ(text(bar->labelLife()), c.value);
        EXPECT_EQ(text(bar->labelTime()), c.time);
        EXPECT_EQ(shown(bar->spriteVip()), c.unlimited);
        EXPECT_EQ(text(popUp->labelValue()), c.value);
        EXPECT_EQ(text(popUp->labelTime()), c.time);
        EXPECT_EQ(shown(popUp->vip()), c.unlimited);
        EXPECT_EQ(shown(popUp->menu()), !c.note);
        EXPECT_EQ(shown(popUp->menu2()), c.note);
        EXPECT_EQ(shown(popUp->helpSprite()), c.note);
        bar->removeFromParentAndCleanup(true);
    }
}

// The pop-up the bar's button opens shows the note or the buy buttons from its first frame, before the bar's
// first refresh of it and after: at four lives the buttons, at exactly five the note.
TEST_F(MapBarFixture, ThePopUpTheBarOpensAtFiveLivesShowsTheNoteFromItsFirstFrame) {
    for (int32_t count : {4, 5}) {
        SCOPED_TRACE(count);
        setLives(count);
        MapStatusLayer* bar = openSettledBar();
        tapNode(bar->lifeItem());
        LifeLayer* popUp = bar->openLifeLayer();
        ASSERT_NE(popUp, nullptr);
        for (int f = 0; f <= 24; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(shown(popUp->menu()), count < 5);
            EXPECT_EQ(shown(popUp->menu2()), count == 5);
            EXPECT_EQ(shown(popUp->helpSprite()), count == 5);
            step(1);
        }
        bar->removeFromParentAndCleanup(true);
    }
}

TEST_F(MapBarFixture, FullLivesShowFiveAndTheFullTextFromTheFirstFrame) {
    setLives(5);
    MapStatusLayer* bar = MapStatusLayer::node();
    EXPECT_EQ(text(bar->labelLife()), "5");
    EXPECT_EQ(text(bar->labelTime()), "-- : --");
    EXPECT_FALSE(shown(bar->spriteVip()));
}

TEST_F(MapBarFixture, TheBarAndItsPopUpRefreshEveryThreeTenthsOfASecondAndNotSooner) {
    setLives(5);
    MapStatusLayer* bar = openBar();  // the timer's first frame only starts it
    bar->lifeItem()->activate();
    LifeLayer* popUp = bar->openLifeLayer();
    ASSERT_NE(popUp, nullptr);
    for (int32_t value : {4, 1}) {
        SCOPED_TRACE(value);
        const std::string before = text(bar->labelLife());
        save()->propInfo()->lifeInfo()->setValue(value);
        step(19);  // 0.3 s is 19.2 frames: not yet
        EXPECT_EQ(text(bar->labelLife()), before);
        EXPECT_EQ(text(popUp->labelValue()), before);
        step(1);
        EXPECT_EQ(text(bar->labelLife()), std::to_string(value));
        EXPECT_EQ(text(popUp->labelValue()), std::to_string(value));
        EXPECT_TRUE(shown(popUp->menu()));
        EXPECT_FALSE(shown(popUp->helpSprite()));
    }
    // The countdown that only the bar refreshes runs on the pop-up too.
    setLives(4);
    stepSeconds(2.4);
    EXPECT_EQ(text(bar->labelTime()), "09:58");
    EXPECT_EQ(text(popUp->labelTime()), "09:58");
}

TEST_F(MapBarFixture, TheEndOfAnUnlimitedPeriodTakesTheBadgeOffTheBarAndThePopUp) {
    setLives(3, true);
    MapStatusLayer* bar = openBar();
    bar->lifeItem()->activate();
    LifeLayer* popUp = bar->openLifeLayer();
    ASSERT_NE(popUp, nullptr);
    stepSeconds(0.4);
    ASSERT_TRUE(shown(bar->spriteVip()));
    ASSERT_TRUE(shown(popUp->vip()));
    clock.advance(LifeInfo::kUnlimitedSeconds - 1);
    stepSeconds(0.5);
    EXPECT_TRUE(shown(bar->spriteVip()));
    EXPECT_EQ(text(bar->labelTime()), "0:00:01");
    stepSeconds(1);
    EXPECT_FALSE(shown(bar->spriteVip()));
    EXPECT_FALSE(shown(popUp->vip()));
    EXPECT_EQ(text(bar->labelLife()), "3");
    EXPECT_TRUE(shown(popUp->menu()));
    EXPECT_FALSE(shown(popUp->menu2()));
}

// ---- gold -------------------------------------------------------------------------------------------------

TEST_F(MapBarFixture, ThreeGoldPiecesRaiseTheLabelThreeTimesEachWithinAThirdOfASecondAndReachTheSaveFile) {
    save()->setTotalGoldCount(830);
    MapStatusLayer* bar = openBar();
    ASSERT_EQ(text(bar->labelGold()), "830");
    // The pieces arrive at different moments of the refresh period (the map's flight sends one every 0.5 s).
    struct Piece {
        int32_t gold;
        int framesBefore;
    };
    const Piece pieces[] = {{50, 7}, {60, 32}, {70, 45}};
    std::vector<std::string> shown{text(bar->labelGold())};
    int64_t expected = 830;
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.gold);
        step(p.framesBefore);
        bar->setLabelGoldAdd(p.gold);
        expected += p.gold;
        EXPECT_EQ(save()->totalGoldCount(), expected);
        EXPECT_EQ(savedGold(), expected);  // written at once
        int frames = 0;
        while (text(bar->labelGold()) == shown.back() && frames < 64) step(1), ++frames;
        EXPECT_LE(frames * kFrame, 0.3 + kFrame);
        shown.push_back(text(bar->labelGold()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"830", "880", "940", "1010"}));
    stepSeconds(1);
    EXPECT_EQ(text(bar->labelGold()), "1010");
}

TEST_F(MapBarFixture, AGoldSumPastTheIntegerRangeStaysAtItsEnd) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t gold, add;
        int64_t total;
    };
    const Case cases[] = {{100, 20, 120}, {kMax - 5, 4, kMax - 1}, {kMax - 5, 5, kMax}, {kMax - 5, 6, kMax}, {kMax, 1, kMax}};
    MapStatusLayer* bar = openBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gold << " + " << c.add);
        save()->setTotalGoldCount(c.gold);
        bar->setLabelGoldAdd(c.add);
        EXPECT_EQ(save()->totalGoldCount(), c.total);
        EXPECT_EQ(savedGold(), c.total);
        bar->reSetGoldLabel();
        EXPECT_EQ(text(bar->labelGold()), std::to_string(c.total));
    }
}

TEST_F(MapBarFixture, TheGoldButtonOpensTheShopThatRemovesItselfWhenClosed) {
    save()->setTotalGoldCount(830);
    MapStatusLayer* bar = openSettledBar();
    tapNode(bar->goldItem());
    IapLayer* shop = nullptr;
    for (NSObject* o : *bar->children())
        if (auto* s = dynamic_cast<IapLayer*>(o)) shop = s;
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->backTo(), IapLayer::kBackToMapStatus);
    EXPECT_EQ(bar->openLifeLayer(), nullptr);
    stepSeconds(2.5);  // the entrance
    Ref<IapLayer> keep(shop);
    shop->close();
    stepSeconds(IapLayer::kCloseDelay + 0.2);
    EXPECT_EQ(keep->parent(), nullptr);
    EXPECT_EQ(text(bar->labelGold()), "830");
}

// ---- what the bar is made of --------------------------------------------------------------------------------

TEST_F(MapBarFixture, TheBarLoadsTheStreetSheetsAndCarriesAnEmptyRequestList) {
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    ASSERT_FALSE(scenetest::hasFrame("fanhui-clo.png"));
    ASSERT_FALSE(scenetest::hasFrame("dg-vip.png"));
    MapStatusLayer* bar = openBar();
    EXPECT_TRUE(scenetest::hasFrame("fanhui-clo.png"));  // "spack1"
    EXPECT_TRUE(scenetest::hasFrame("dg-vip.png"));      // "hpack1"
    ASSERT_NE(bar->requestLayer(), nullptr);
    EXPECT_EQ(bar->requestLayer()->parent(), bar);
    EXPECT_EQ(countOf<RequestLayer>(bar), 1);
}

TEST_F(MapBarFixture, TheStarTotalIsTheOneAtTheBarsCreation) {
    auto setStars = [&](std::vector<int32_t> stars) {
        NSMutableDictionary* table = NSMutableDictionary::dictionary();
        for (std::size_t i = 0; i < stars.size(); ++i) {
            NSMutableDictionary* record = NSMutableDictionary::dictionary();
            ScoreInfo::setLevel(record, static_cast<int32_t>(i + 1), 900, stars[i]);
            table->setObject(record, std::to_string(i + 1));
        }
        save()->setNm_levelStarInfos(table);
    };
    setStars({3, 2, 3});
    MapStatusLayer* bar = openSettledBar();
    EXPECT_EQ(text(bar->labelStars()), "8");
    // The label stands in the holder's place of the layout.
    ASSERT_NE(bar->labelStars()->parent(), nullptr);
    EXPECT_EQ(bar->labelStars()->parent(), bar->animation()->layer());
    setStars({3, 3, 3, 1});
    stepSeconds(1);
    EXPECT_EQ(text(bar->labelStars()), "8");
}

TEST_F(MapBarFixture, RemovedFromItsScreenTheBarLeavesNoObjectBehind) {
    setLives(4);
    auto round = [&] {
        AutoreleasePool calls;
        MapStatusLayer* bar = openSettledBar();
        bar->lifeItem()->activate();
        stepSeconds(0.5);
        bar->removeFromParentAndCleanup(true);
        step(2);
    };
    round();  // fills the caches (pictures, sheets, fonts, the layout)
    const long before = NSObject::liveObjectCount();
    round();
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

TEST(MapBarText, ALeadingZeroBelowTen) {
    const std::pair<int32_t, const char*> cases[] = {{0, "00"}, {9, "09"}, {10, "10"}, {12, "12"}};
    for (const auto& [n, s] : cases) EXPECT_EQ(MapStatusLayer::changeStringIfGreaterThan10(n), s) << n;
}

TEST_F(MapBarFixture, TheWorldMapCarriesTheBarAtZ99) {
    BigMapScene* map = BigMapScene::sceneWithIsPass(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapStatusLayer(), nullptr);  // the map is built when the scene enters
    start(map);
    ASSERT_NE(map->mapStatusLayer(), nullptr);
    EXPECT_EQ(map->mapStatusLayer()->parent(), map->mapLayer());
    EXPECT_EQ(map->mapStatusLayer()->zOrder(), 99);
}

// ---- places -----------------------------------------------------------------------------------------------

void expectBarPoint(CGPoint got, float x, float y, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-3) << what;
    EXPECT_NEAR(got.y, y, 1e-3) << what;
}

// The pieces on the buttons, as fractions of the button pictures; the buttons in their holders' places
// (`lift` is the tall file's own lift inside its composition).
void expectBarPlaces(MapStatusLayer* bar, float lift) {
    const CGSize lives = bar->lifeItem()->contentSize();
    ASSERT_GT(lives.width, 0);
    expectBarPoint(bar->labelLife()->position(), 0.15f * lives.width, 0.5f * lives.height, "count");
    EXPECT_FLOAT_EQ(bar->labelLife()->scale(), 0.7f);
    expectBarPoint(bar->labelTime()->position(), 0.6f * lives.width, 0.5f * lives.height, "countdown");
    EXPECT_FLOAT_EQ(bar->labelTime()->scale(), 0.7f);
    expectBarPoint(bar->spriteVip()->position(), 0.18f * lives.width, 0.6f * lives.height, "badge");
    EXPECT_FLOAT_EQ(bar->spriteVip()->scale(), 0.5f);
    EXPECT_EQ(bar->spriteVip()->zOrder(), 1);
    const CGSize gold = bar->goldItem()->contentSize();
    expectBarPoint(bar->labelGold()->position(), gold.width / 2, gold.height / 2, "gold");
    EXPECT_EQ(bar->labelGold()->parent(), bar->goldItem());
    // The layout's holders end their entry at (62, 458) and (262, 458) of the 480-point composition.
    expectBarPoint(bar->lifeItem()->position(), 62, 458 + lift, "lives button");
    expectBarPoint(bar->goldItem()->position(), 262, 458 + lift, "gold button");
}

TEST_F(MapBarFixture, OnThe480PointWindowTheLayoutStandsAtTheOrigin) {
    MapStatusLayer* bar = openSettledBar();
    expectBarPoint(bar->animation()->layer()->position(), 0, 0, "layout");
    EXPECT_FLOAT_EQ(bar->animation()->layerSize().height, 480);
    expectBarPlaces(bar, 0);
    // The buttons sit 22 points under the window's top.
    EXPECT_NEAR(bar->lifeItem()->convertToWorldSpace(CGPointZero).y + bar->lifeItem()->contentSize().height / 2, 458,
                1e-3);
}

TEST_F(MapBarTallFixture, OnThe568PointWindowTheBarIs44PointsHigherAndUsesTheTallFile) {
    MapStatusLayer* bar = openSettledBar();
    expectBarPoint(bar->animation()->layer()->position(), 0, 44, "layout");
    EXPECT_FLOAT_EQ(bar->animation()->layerSize().height, 568);  // "mapStatus-iphone5.json"
    expectBarPlaces(bar, 44);
    // With the tall file's own lift the buttons keep their distance from the window's top.
    EXPECT_NEAR(bar->lifeItem()->convertToWorldSpace(CGPointZero).y + bar->lifeItem()->contentSize().height / 2,
                568 - 22, 1e-3);
}

}  // namespace
