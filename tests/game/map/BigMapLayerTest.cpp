// The world map built on the content bundle from the saved state, with frames of 1/64 s: dots by the frontier
// (items with numbers, gold or stars; plain locked sprites), the strips' look by the opened packs, award
// cups by state and their animations in kind order before the unlock step, the fixed buttons, the taps of
// a dot, the start-up warm-up's build, and a description that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapLayer_path.h"
#include "map/BigMapScene.h"
#include "map/MapMenu.h"
#include "map/SliderLayer.h"
#include "map/WorldModeStartLayer.h"
#include "menu/Advertising.h"
#include "menu/LifeLayer.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"
#include "program/LoadingScene.h"
#include "render/ImagePrefetch.h"
#include "support/CCFileUtils.h"

using maptest::MapFixture;

namespace {

int itemCount(CCNode* menu) {
    int n = 0;
    for (NSObject* o : *menu->children())
        if (dynamic_cast<CCMenuItem*>(o)) ++n;
    return n;
}

std::vector<bool> starsShown(CCNode* dot) {
    std::vector<bool> out;
    auto* item = dynamic_cast<CCMenuItemSprite*>(dot);
    if (!item || !item->normalImage() || !item->normalImage()->children()) return out;
    for (NSObject* o : *item->normalImage()->children())
        if (auto* s = dynamic_cast<CCSprite*>(o); s && s->tag() != BigMapLayer::kGoldLabelTag) out.push_back(s->visible());
    return out;
}

}  // namespace

class MapBuildTest : public MapFixture {};
class TallMapBuildTest : public maptest::TallMapFixture {};

TEST_F(MapBuildTest, AFreshPlayerHasOneStageOpenAndOnlyTheFirstPacksAwards) {
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->dots().size(), 75u);
    EXPECT_EQ(itemCount(map->dotmenu()), 1);
    EXPECT_EQ(map->dotmenu()->children()->count(), 75u);
    auto* first = dynamic_cast<BubbleMenuItem*>(map->dots()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), 1);
    // The number stands just above the dot.
    CCLabelBMFont* number = childLabel(first, "1");
    ASSERT_NE(number, nullptr);
    EXPECT_FLOAT_EQ(number->position().y, first->contentSize().height + 3);
    for (std::size_t i = 1; i < 75; ++i) {
        EXPECT_EQ(dynamic_cast<CCMenuItem*>(map->dots()[i]), nullptr) << i;
        EXPECT_EQ(map->dots()[i]->children() ? map->dots()[i]->children()->count() : 0u, 0u) << i;
    }
    // Pack 0's three shadows only; the dots stand where the description puts them.
    EXPECT_EQ(itemCount(map->cupMenu()), 3);
    EXPECT_EQ(map->dots()[30]->position(), map->mapDescription().levels[1][5]);
    // Strip 0 open, strips 1 and 2 locked.
    ASSERT_EQ(BigMapLayer::sharedStripCount(), 3u);
    EXPECT_EQ(stripTexture(0), "bigmap_path1.png");
    EXPECT_EQ(stripTexture(1), "bigmap_path0.png");
    EXPECT_EQ(stripTexture(2), "bigmap_path0.png");
}

TEST_F(MapBuildTest, TheFrontierAt26OpensTheSecondPack) {
    save()->setNm_maxUnlockLevel(26);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(itemCount(map->dotmenu()), 26);
    EXPECT_NE(dynamic_cast<CCMenuItem*>(map->dots()[25]), nullptr);
    EXPECT_EQ(dynamic_cast<CCMenuItem*>(map->dots()[26]), nullptr);
    EXPECT_EQ(map->dots()[25]->tag(), 26);
    EXPECT_EQ(itemCount(map->cupMenu()), 6);
    EXPECT_EQ(stripTexture(1), "bigmap_path2.png");
    EXPECT_EQ(stripTexture(2), "bigmap_path0.png");
}

// A pack's three award cups and its open strip show once one of its stages is open: the last stage of a pack
// keeps the next pack's cups and strip away, its first stage brings them (frontiers at, below and above each
// pack's end). The pictures the launch decodes ahead for the map are the strips' own: the open picture of an
// open strip, the locked one of a locked strip.
TEST_F(MapBuildTest, APacksAwardsAndStripOpenFromItsFirstOpenStage) {
    struct Case {
        int32_t frontier;
        int openPacks;
    };
    for (const Case& c : {Case{24, 1}, Case{25, 1}, Case{26, 2}, Case{49, 2}, Case{50, 2}, Case{51, 3}, Case{75, 3}}) {
        SCOPED_TRACE(c.frontier);
        save()->setNm_maxUnlockLevel(c.frontier);
        host->removeAllChildrenWithCleanup(true);
        BigMapLayer::forgetSharedStrips();  // the strips are made once a process: made again for this frontier
        // The launch decodes ahead what the cache does not hold yet (the map of the last case may keep some).
        auto keyOf = [](const std::string& file) {
            return archiveTextureKey(hdFileName(file), resourceArchivePath("image.ar"));
        };
        auto cached = [&](const std::string& file) {
            return CCTextureCache::sharedTextureCache()->textureForKey(keyOf(file)) != nullptr;
        };
        const bool lockedCached = cached("bigmap_path0.png");
        std::vector<bool> openCached;
        for (int p = 0; p < 3; ++p) openCached.push_back(cached("bigmap_path" + std::to_string(p + 1) + ".png"));
        const std::vector<std::string> ahead = BigMapLayer::prefetchPictures();
        ImagePrefetch::shared().dropAll();
        auto askedAhead = [&](const std::string& file) {
            return std::find(ahead.begin(), ahead.end(), keyOf(file)) != ahead.end();
        };
        BigMapLayer* map = showMap(false, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(itemCount(map->dotmenu()), c.frontier);
        EXPECT_EQ(itemCount(map->cupMenu()), 3 * c.openPacks);
        for (int p = 0; p < 3; ++p) {
            const std::string open = "bigmap_path" + std::to_string(p + 1) + ".png";
            EXPECT_EQ(stripTexture(static_cast<std::size_t>(p)), p < c.openPacks ? open : std::string("bigmap_path0.png"))
                << "strip " << p;
            if (p < c.openPacks) {
                EXPECT_TRUE(askedAhead(open) || openCached[static_cast<std::size_t>(p)]) << "strip " << p;
            } else {
                EXPECT_FALSE(askedAhead(open)) << "strip " << p;
            }
        }
        if (static_cast<std::size_t>(c.openPacks) < BigMapLayer::sharedStripCount()) {
            EXPECT_TRUE(askedAhead("bigmap_path0.png") || lockedCached);
        }
    }
}

TEST_F(MapBuildTest, GoldStagesShowTheirGoldLeftAndOtherStagesTheirStars) {
    const int gold = stageWhere(true), common = stageWhere(false);
    ASSERT_GE(gold, 0);
    ASSERT_GE(common, 0);
    save()->setNm_maxUnlockLevel(25);
    save()->setSpecialLevelGold(140, 0, gold);
    setStars(0, common, 2);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    CCLabelBMFont* left = goldLabel(map, gold + 1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->string(), "140");
    EXPECT_TRUE(starsShown(map->dots()[static_cast<std::size_t>(gold)]).empty());
    EXPECT_EQ(starsShown(map->dots()[static_cast<std::size_t>(common)]), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(goldLabel(map, common + 1), nullptr);
}

TEST_F(MapBuildTest, TwoAwardsOfAStagePlayInKindOrderAndTheUnlockWaitsForBoth) {
    // As the win screen leaves them: every stage of pack 0 at three stars, all stars and combo earned, not
    // shown yet.
    for (int l = 0; l < 25; ++l) setStars(0, l, 3);
    save()->getAchievementWithPack(0)->isGetAllStars = 1;
    save()->getAchievementWithPack(0)->isCombo = 1;
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->playedAwards(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 3}}));
    // The first plays at once (no glide), the second after it with its 0.5 s glide.
    const float one = buildAnimationTime();
    EXPECT_NEAR(map->arrivalDelay(), one + 0.5f + one, 1e-4);
    AchievementInfo* a = save()->getAchievementWithPack(0);
    EXPECT_EQ(a->isGetAllStars, 2);
    EXPECT_EQ(a->isCombo, 2);
    EXPECT_EQ(a->isNoGold, 0);
    // The no-gold shadow stays a button; the touches are off until the unlock step.
    EXPECT_EQ(itemCount(map->cupMenu()), 1);
    EXPECT_FALSE(map->backMenu()->isTouchEnabled());
    EXPECT_FALSE(map->dotmenu()->isTouchEnabled());
    advance(map->arrivalDelay() - 0.05);
    EXPECT_FALSE(map->backMenu()->isTouchEnabled());
    advance(1.2);
    EXPECT_TRUE(map->backMenu()->isTouchEnabled());
    EXPECT_TRUE(map->dotmenu()->isTouchEnabled());
    EXPECT_TRUE(map->draglayer()->isTouchEnabled());
}

TEST_F(MapBuildTest, TheWarmUpBuildRaisesAnAwardUnseen) {
    // As the gold flight leaves it: no gold left in pack 0's gold stages, the award earned, not shown yet.
    for (int l = 0; l < 25; ++l) save()->setSpecialLevelGold(0, 0, l);
    save()->getAchievementWithPack(0)->isNoGold = 1;
    {
        Ref<BigMapLayer> warmUp(BigMapLayer::layerWithIsPass(false, 0));
        ASSERT_TRUE(warmUp);
        EXPECT_EQ(warmUp->playedAwards().size(), 1u);
    }
    EXPECT_EQ(save()->getAchievementWithPack(0)->isNoGold, 2);
    // The next visit shows the won cup and no animation.
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->playedAwards().empty());
    EXPECT_EQ(itemCount(map->cupMenu()), 2);
}

TEST_F(MapBuildTest, AVisitFromTheMenuCentresAtOnceAndNeverSwitchesTouchesOff) {
    save()->setNm_maxUnlockLevel(12);
    save()->setNm_lastSeletedLevel(9);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->arrivalDelay(), 0);
    EXPECT_EQ(map->goldInFlight(), 0);
    EXPECT_TRUE(map->backMenu()->isTouchEnabled());
    // Anchored under stage 9's dot; the marker beside the highest opened stage.
    const CGPoint dot = map->mapDescription().levels[0][8];
    const CGSize size = map->content()->contentSize();
    EXPECT_NEAR(map->content()->anchorPoint().x, dot.x / size.width, 1e-5);
    EXPECT_NEAR(map->content()->anchorPoint().y, dot.y / size.height, 1e-5);
    ASSERT_NE(map->myPhotoSprite(), nullptr);
    EXPECT_EQ(map->myPhotoSprite()->position(), map->getPhotoPosition(map->mapDescription().levels[0][11], true));
    for (int f = 0; f < 40; ++f) {
        frame();
        ASSERT_TRUE(map->backMenu()->isTouchEnabled());
        ASSERT_TRUE(map->dotmenu()->isTouchEnabled());
    }
    EXPECT_EQ(effects("ditu_unlocked.mp3"), 0);
    EXPECT_EQ(effects("ditu_gold.mp3"), 0);
}

TEST_F(MapBuildTest, ATappedDotOpensTheStageOrWithoutALifeTheLivesPopUp) {
    save()->setNm_maxUnlockLevel(3);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    auto* dot = dynamic_cast<CCMenuItem*>(map->dots()[2]);
    ASSERT_NE(dot, nullptr);
    dot->activate();
    auto* stage = lastChildOf<WorldModeStartLayer>(map);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->pack(), 0);
    EXPECT_EQ(stage->level(), 2);
    stage->removeFromParentAndCleanup(true);
    save()->propInfo()->lifeInfo()->setValue(0);
    dot->activate();
    EXPECT_NE(lastChildOf<LifeLayer>(map), nullptr);
    EXPECT_EQ(lastChildOf<WorldModeStartLayer>(map), nullptr);
}

TEST_F(MapBuildTest, APackOpenedAfterStartUpShowsItsOpenStripOnTheNextVisit) {
    {
        Ref<BigMapLayer> warmUp(BigMapLayer::layerWithIsPass(false, 0));
        ASSERT_TRUE(warmUp);
    }
    ASSERT_EQ(BigMapLayer::sharedStripCount(), 3u);
    BigMapLayer_path* first = BigMapLayer::sharedStrip(1);
    EXPECT_EQ(stripTexture(1), "bigmap_path0.png");
    save()->setNm_maxUnlockLevel(51);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    // The same sampled strip, re-attached, with the opened look.
    EXPECT_EQ(BigMapLayer::sharedStrip(1), first);
    EXPECT_EQ(first->parent(), map->content());
    EXPECT_EQ(stripTexture(1), "bigmap_path2.png");
    EXPECT_EQ(stripTexture(2), "bigmap_path3.png");
}

TEST_F(MapBuildTest, TheFixedButtonsStandAtTheRightAndRedeemFollowsItsPermission) {
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    const std::pair<BubbleMenuItem*, float> buttons[] = {
        {map->forumButton(), 183.5f}, {map->centerButton(), 133.5f}, {map->redeemCode(), 83.5f}, {map->backButton(), 33.5f}};
    for (const auto& [b, y] : buttons) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->position(), ccp(289.5f, y));
        EXPECT_EQ(b->parent(), map->backMenu());
    }
    EXPECT_FALSE(map->redeemCode()->visible());
    EXPECT_EQ(map->mapStatusLayer()->parent(), map);
    EXPECT_EQ(map->mapStatusLayer()->zOrder(), 99);
    // The permission counts at build time.
    save()->setIsCanShowRedeem(true);
    EXPECT_FALSE(map->redeemCode()->visible());
    BigMapLayer* again = showMap(false, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->redeemCode()->visible());
    // Back leads to the main menu through the loading scene.
    again->backButton()->activate();
    frame();
    EXPECT_NE(dynamic_cast<LoadingScene*>(running()), nullptr);
}

// Back: the button sound, the main menu through the loading scene, then the view controller's full-screen
// advert through the menus' advertising hooks.
TEST_F(MapBuildTest, BackEndsWithTheFullScreenAdvertHook) {
    std::vector<std::string> steps;
    BigMapLayer::setMenuMainMaker([&] {
        steps.push_back("menu");
        return static_cast<CCScene*>(LoadingScene::sceneToMenuMain());
    });
    setMenuAdvertising({[&] { steps.push_back("advert"); }, [&] { steps.push_back("banner"); }});
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    sounds->clear();
    map->backButton()->activate();
    setMenuAdvertising({});
    EXPECT_EQ(steps, (std::vector<std::string>{"menu", "advert"}));
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 1);
    frame();
    EXPECT_NE(dynamic_cast<LoadingScene*>(running()), nullptr);
    // The other fixed buttons show no advert.
    steps.clear();
    setMenuAdvertising({[&] { steps.push_back("advert"); }, {}});
    BigMapLayer* again = showMap(false, 0);
    ASSERT_NE(again, nullptr);
    again->forumButton()->activate();
    again->centerButton()->activate();
    setMenuAdvertising({});
    EXPECT_TRUE(steps.empty());
}

TEST_F(TallMapBuildTest, TheFixedButtonsStand44PointsHigherOnTheTallPhone) {
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->backButton()->position(), ccp(289.5f, 77.5f));
    EXPECT_EQ(map->forumButton()->position(), ccp(289.5f, 227.5f));
}

TEST_F(MapBuildTest, TheSceneBuildsTheMapWithItsMusicAndTheGiftRequest) {
    BigMapScene* scene = BigMapScene::sceneWithIsPass(false, 0);
    start(scene);
    ASSERT_NE(scene->mapLayer(), nullptr);
    EXPECT_EQ(scene->mapLayer()->parent(), scene);
    ASSERT_NE(scene->mapStatusLayer(), nullptr);
    EXPECT_EQ(sounds->music(), "ditu_bgn.mp3");
}

// Leaving the map lets go of what only the caches still hold of it: a level entered from the map does not
// carry the map's pictures. A frame something else still shows stays.
TEST_F(MapBuildTest, LeavingTheMapDropsItsUnusedFramesAndKeepsTheOnesStillShown) {
    Ref<CCScene> scene = BigMapScene::sceneWithIsPass(false, 0);
    start(scene.get());
    frame();
    ASSERT_TRUE(scenetest::hasFrame("bigmap_bg0.jpg"));
    ASSERT_TRUE(scenetest::hasFrame("bigmap_bg3.jpg"));
    // A sprite of one of the map's frames outlives the map.
    Ref<CCSprite> kept = CCSprite::spriteWithSpriteFrameName("bigmap_bg3.jpg");
    ASSERT_NE(kept.get(), nullptr);
    scene = nullptr;
    host = CCScene::node();
    start(host);
    frame();
    pool.drain();
    EXPECT_FALSE(scenetest::hasFrame("bigmap_bg0.jpg"));
    EXPECT_TRUE(scenetest::hasFrame("bigmap_bg3.jpg"));
}

class TruncatedMapTest : public maptest::TruncatedMapFixture {};

TEST_F(TruncatedMapTest, ATruncatedDescriptionIsLoggedOnceAndLeadsBackToTheMenu) {
    const int32_t totalBefore = save()->totalGoldCount();
    ::testing::internal::CaptureStderr();
    BigMapScene* scene = BigMapScene::sceneWithIsPass(true, 100);
    start(scene);
    frame();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene->mapLayer(), nullptr);
    std::size_t lines = 0;
    for (std::size_t at = log.find("BigMap.txt"); at != std::string::npos; at = log.find("BigMap.txt", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("not JSON"), std::string::npos) << log;
    EXPECT_NE(dynamic_cast<LoadingScene*>(running()), nullptr);
    // Nothing of the arrival happened: the gold stays where it was.
    EXPECT_EQ(save()->totalGoldCount(), totalBefore);
}

TEST_F(TallMapBuildTest, TheMapsOwnAnimationsPlayOnTheTallPhoneToo) {
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    const float clip = buildAnimationTime();
    ASSERT_GT(clip, 0);
    EXPECT_NEAR(map->playAchievementWithType(2, map->mapDescription().builds[0][2].position, 0), clip, 1e-5);
}
