// The classic world pages: worlds open at their star thresholds, the page the saved world opens on, the dots
// and the end page's picture and advertising hook, the star pop-up of a locked world and its close, the box
// that leads to a world's level grid, and the places on the 480- and 568-point windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "app/ArchiveExtensions.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "labels/CCLabelBMFont.h"
#include "menu/LevelLayer.h"
#include "menu/MenuFrames.h"
#include "menu/NotEnoughStar.h"
#include "menu/WorldLayer.h"
#include "menus/CCMenu.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCArray.h"
#include "ui/CheatSprite.h"

namespace {

class WorldPagesFixture : public menustest::MenusFixture {
protected:
    WorldLayer* open() {
        WorldLayer* w = WorldLayer::node();
        hub->addChild(w);
        frame();
        return w;
    }
    // Gives `total` stars over the first levels, three a level and the rest on the next one.
    void giveStars(int32_t total) {
        for (int i = 0; total > 0; ++i) {
            setStars(i / 25, i % 25, std::min(total, 3));
            total -= 3;
        }
    }
    // Rolls the carousel onto a page and lets the roll come to rest.
    void turnTo(WorldLayer* w, uint32_t page) {
        w->container()->setCurrentPageIndex(page);
        advance(2.0);
    }
    static CCTexture2D* archiveTexture(const std::string& name) {
        return CCTextureCache::sharedTextureCache()->textureForKey(archiveTextureKey(name, resourceArchivePath("image.ar")));
    }
    static CCSprite* dot(WorldLayer* w, uint32_t i) { return static_cast<CCSprite*>(w->dots()->objectAtIndex(i)); }
    static CCLayer* pageMenu(WorldLayer* w, uint32_t i) { return static_cast<CCLayer*>(w->menus()->objectAtIndex(i)); }
    // The child of a box image showing a picture of "image.ar" (the frame of the shared sheet the archive packs
    // it into: the same texture and rectangle).
    static bool hasPicture(CCNode* image, const std::string& name) {
        CCSpriteFrame* f = CheatSprite::frameWithFile(name);
        for (NSObject* o : *image->children())
            if (auto* s = dynamic_cast<CCSprite*>(o); s && f && s->texture() == f->texture() && s->textureRect() == f->rect())
                return true;
        return false;
    }
};

class TallWorldPagesFixture : public WorldPagesFixture {
protected:
    float windowHeight() const override { return 568; }
};

TEST_F(WorldPagesFixture, WorldsOpenExactlyAtTheirStarThresholds) {
    struct Case {
        int32_t stars;
        int open;  // worlds 0 … open-1 open
    };
    const Case cases[] = {{0, 1}, {39, 1}, {40, 2}, {41, 2}, {79, 2}, {80, 3}, {204, 5}, {205, 6},
                          {248, 6}, {249, 7}, {343, 9}, {387, 9}, {388, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        save()->setLevelStarInfos(nullptr);
        giveStars(c.stars);
        EXPECT_EQ(WorldLayer::starTotal(), c.stars);
        WorldLayer* w = open();
        for (int world = 0; world < WorldLayer::kWorlds; ++world) {
            BubbleMenuItem* box = w->boxOfPage(world);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isEnabled(), world < c.open) << world;
        }
        EXPECT_FALSE(w->boxOfPage(WorldLayer::kWorlds)->isEnabled()) << "the end page";
        w->removeFromParentAndCleanup(true);
    }
}

// The total takes every level of every pack, the first and the last alike, and nothing past them (the keys
// before the first level and after the last pack's last level count no star).
TEST_F(WorldPagesFixture, TheStarTotalTakesTheFirstAndLastLevelOfEveryPackAndNothingPast) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    constexpr int kLastWorld = WorldLayer::kWorlds - 1, kLastLevel = WorldLayer::kLevelsPerWorld - 1;
    const struct {
        int world, level, stars;
    } entries[] = {{0, 0, 1}, {0, kLastLevel, 2}, {kLastWorld, 0, 3}, {kLastWorld, kLastLevel, 3},
                   {0, -1, 3}, {kLastWorld + 1, 0, 3}};
    for (const auto& e : entries) d->setObject(NSNumber::numberWithInt(e.stars), GameSaveInfos::levelStarInfosKey(e.world, e.level));
    save()->setLevelStarInfos(d);
    EXPECT_EQ(WorldLayer::starTotal(), 1 + 2 + 3 + 3);
}

// A damaged record's star counts are summed wide: the total stops at the int range on both sides and the
// pages open as that total says.
TEST_F(WorldPagesFixture, TheStarTotalOfHugeCountsStopsAtTheIntRange) {
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max(), kBottom = std::numeric_limits<int32_t>::min();
    struct Case {
        std::vector<int32_t> stars;  // levels 1, 2, … of world 0
        int32_t total;
    };
    const Case cases[] = {{{kTop}, kTop}, {{kTop, 1}, kTop}, {{kTop, kTop, kTop}, kTop}, {{kTop - 1, 1}, kTop},
                          {{kBottom, -1}, kBottom}, {{kTop, kBottom}, -1}, {{3, 2}, 5}};
    for (const Case& c : cases) {
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (std::size_t i = 0; i < c.stars.size(); ++i)
            d->setObject(NSNumber::numberWithInt(c.stars[i]), GameSaveInfos::levelStarInfosKey(0, static_cast<int32_t>(i)));
        save()->setLevelStarInfos(d);
        EXPECT_EQ(WorldLayer::starTotal(), c.total) << c.stars.size() << " levels, the first " << c.stars[0];
    }
    // The screen on a record whose sum passes the range: every world's threshold is met.
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(NSNumber::numberWithInt(kTop), GameSaveInfos::levelStarInfosKey(0, 0));
    d->setObject(NSNumber::numberWithInt(1), GameSaveInfos::levelStarInfosKey(0, 1));
    save()->setLevelStarInfos(d);
    WorldLayer* w = open();
    for (int world = 0; world < WorldLayer::kWorlds; ++world) EXPECT_TRUE(w->boxOfPage(world)->isEnabled()) << world;
}

TEST_F(WorldPagesFixture, ALockedBoxShowsItsDisabledImageWithTheLock) {
    giveStars(39);
    WorldLayer* w = open();
    BubbleMenuItem* box = w->boxOfPage(1);
    ASSERT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->normalImage()->visible());
    ASSERT_TRUE(box->disabledImage()->visible());
    // The lock (a menu frame from the archive here) and the caption on the disabled image.
    EXPECT_EQ(box->disabledImage()->children()->count(), 2u);
    EXPECT_TRUE(hasPicture(box->disabledImage(), "txt_world_1.png"));
    EXPECT_TRUE(hasPicture(box->disabledImage(), "suo-l.png"));
    EXPECT_FALSE(hasPicture(box->normalImage(), "suo-l.png"));
    // The last world (9 in this game) carries "new.png" on its normal image.
    EXPECT_TRUE(hasPicture(w->boxOfPage(WorldLayer::kWorlds - 1)->normalImage(), "new.png"));
    EXPECT_FALSE(hasPicture(w->boxOfPage(WorldLayer::kWorlds - 2)->normalImage(), "new.png"));
}

TEST_F(WorldPagesFixture, TheSavedWorldChoosesTheFirstPageAndAnIndexPastTheEndIsIgnored) {
    struct Case {
        int32_t saved;
        uint32_t page;
    };
    constexpr int32_t kEnd = WorldLayer::kWorlds;  // the end page's index
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{kEnd, kEnd}, Case{kEnd + 1, 0}, Case{25, 0}}) {
        SCOPED_TRACE(c.saved);
        save()->lastPlayedWorld = c.saved;
        WorldLayer* w = open();
        EXPECT_EQ(w->container()->currentPageIndex(), c.page);
        w->removeFromParentAndCleanup(true);
    }
}

TEST_F(WorldPagesFixture, TheCurrentDotShowsTheWorldsOwnPictureAndOnlyItsMenuTakesTouches) {
    WorldLayer* w = open();
    turnTo(w, 3);
    for (uint32_t i = 0; i < WorldLayer::kPages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pageMenu(w, i)->isTouchEnabled(), i == 3);
        if (i == 3)
            EXPECT_EQ(dot(w, i)->texture(), archiveTexture("d_world_3.png"));
        else
            EXPECT_EQ(dot(w, i)->texture(), menuSpriteFrame("d2-w.png")->texture());
    }
    EXPECT_EQ(fullscreenAds, 0);
}

TEST_F(WorldPagesFixture, TheEndPageShowsItsDotAndAsksTheAdvertisingHookEachTime) {
    WorldLayer* w = open();
    constexpr int kEnd = WorldLayer::kWorlds, kLast = WorldLayer::kWorlds - 1;
    turnTo(w, kEnd);
    EXPECT_EQ(dot(w, kEnd)->texture(), archiveTexture("d_world_end.png"));
    EXPECT_EQ(fullscreenAds, 1);
    turnTo(w, kLast);
    EXPECT_EQ(fullscreenAds, 1);
    EXPECT_EQ(dot(w, kLast)->texture(), archiveTexture("d_world_" + std::to_string(kLast) + ".png"));
    turnTo(w, kEnd);
    EXPECT_EQ(fullscreenAds, 2);
    // Its box does nothing.
    EXPECT_FALSE(w->boxOfPage(kEnd)->isEnabled());
    EXPECT_TRUE(hub->routes.empty());
}

TEST_F(WorldPagesFixture, TheStarTotalIsWrittenWithThousandsSeparators) {
    setStars(0, 0, 3);
    EXPECT_EQ(open()->starLabel()->string(), "3");
    setStars(0, 1, 997);  // a total past 999 shows the separator
    EXPECT_EQ(open()->starLabel()->string(), "1,000");
    setStars(4, 24, 233567);
    EXPECT_EQ(open()->starLabel()->string(), "234,567");
}

TEST_F(WorldPagesFixture, AnOpenBoxRemembersTheWorldWithoutSavingAndLeavesForItsGrid) {
    giveStars(80);
    hub->follow = true;
    WorldLayer* w = open();
    turnTo(w, 2);
    const int32_t savedBefore = GameDataManager::singleton()->saveInfo()->lastPlayedWorld;
    ASSERT_EQ(savedBefore, 0);
    KXCUIExhibitionLayer* carousel = w->container();
    Ref<KXCUIExhibitionLayer> keep(carousel);
    tapNode(w->boxOfPage(2));
    EXPECT_EQ(hub->routes, (std::vector<std::string>{"level 2"}));
    EXPECT_EQ(save()->lastPlayedWorld, 2);
    EXPECT_EQ(carousel->delegate(), nullptr);
    // The field only: the record on disk still has the former world.
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    EXPECT_EQ(GameDataManager::singleton()->saveInfo()->lastPlayedWorld, 0);
}

TEST_F(WorldPagesFixture, ALockedWorldOpensTheStarPopUpWhichClosesBackToEveryMenu) {
    giveStars(39);
    WorldLayer* w = open();
    w->boxAction(1);  // a locked box is disabled; its action as the box would run it
    NotEnoughStar* pop = nullptr;
    for (NSObject* o : *w->children())
        if (auto* p = dynamic_cast<NotEnoughStar*>(o)) pop = p;
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->starLabel()->string(), "40");
    EXPECT_FALSE(w->container()->isTouchEnabled());
    EXPECT_FALSE(w->backMenu()->isTouchEnabled());
    for (uint32_t i = 0; i < WorldLayer::kPages; ++i) EXPECT_FALSE(pageMenu(w, i)->isTouchEnabled()) << i;
    // While the pop-up is open a page change repaints nothing.
    CCTexture2D* before = dot(w, 0)->texture();
    w->didEndRollPage(w->container());
    EXPECT_EQ(dot(w, 0)->texture(), before);
    EXPECT_FALSE(pageMenu(w, 0)->isTouchEnabled());
    pop->cbComfirm(nullptr);
    EXPECT_EQ(pop->parent(), nullptr);
    EXPECT_TRUE(w->container()->isTouchEnabled());
    EXPECT_TRUE(w->backMenu()->isTouchEnabled());
    for (uint32_t i = 0; i < WorldLayer::kPages; ++i) EXPECT_TRUE(pageMenu(w, i)->isTouchEnabled()) << i;
    EXPECT_EQ(sounds->effects().back(), "menuClick2.mp3");
    EXPECT_TRUE(hub->routes.empty());
}

TEST_F(WorldPagesFixture, BoxesSoundOnPressAndReleaseAndBackLeavesForTheTitleMenu) {
    WorldLayer* w = open();
    w->boxOfPage(0)->selected();
    w->boxOfPage(0)->unselected();
    EXPECT_EQ(sounds->effectCount("touchbox.mp3"), 1);
    EXPECT_EQ(sounds->effectCount("releasebox.mp3"), 1);
    CCMenuItem* back = static_cast<CCMenuItem*>(w->backMenu()->children()->objectAtIndex(0));
    tapNode(back);
    EXPECT_EQ(hub->routes, (std::vector<std::string>{"main"}));
}

TEST_F(WorldPagesFixture, DotsAndBoxesStandAtTheirPlacesOnThePhone) {
    WorldLayer* w = open();
    // A dot a page, centred on the screen, 29 points apart while the row fits between x 15 and 305 (160 − 145
    // + 29 × i for the eleven pages of ten packs), evenly closer when more pages would not fit.
    const float step = std::min(29.0f, 290.0f / static_cast<float>(WorldLayer::kPages - 1));
    const float first = 160 - step * static_cast<float>(WorldLayer::kPages - 1) / 2;
    for (uint32_t i = 0; i < WorldLayer::kPages; ++i) {
        EXPECT_FLOAT_EQ(dot(w, i)->position().x, first + step * static_cast<float>(i)) << i;
        EXPECT_GE(dot(w, i)->position().x, 15) << i;
        EXPECT_LE(dot(w, i)->position().x, 305) << i;
        EXPECT_FLOAT_EQ(dot(w, i)->position().y, 117) << i;
    }
    EXPECT_EQ(w->dots()->count(), static_cast<uint32_t>(WorldLayer::kPages));
    if (WorldLayer::kPages == 11) {
        EXPECT_FLOAT_EQ(first, 15);
    }
    EXPECT_FLOAT_EQ(w->boxOfPage(0)->position().y, 231);
    EXPECT_FLOAT_EQ(w->boxOfPage(2)->position().y, 238.25f);
    EXPECT_FLOAT_EQ(w->boxOfPage(WorldLayer::kWorlds)->position().y, 231) << "the end page";
    EXPECT_FLOAT_EQ(w->starLabel()->position().y, 409.095f);
}

TEST_F(TallWorldPagesFixture, DotsAndBoxesStand44PointsHigherOnTheTallPhone) {
    WorldLayer* w = open();
    for (uint32_t i = 0; i < WorldLayer::kPages; ++i) EXPECT_FLOAT_EQ(dot(w, i)->position().y, 161) << i;
    EXPECT_FLOAT_EQ(w->boxOfPage(0)->position().y, 275);
    EXPECT_FLOAT_EQ(w->boxOfPage(5)->position().y, 282.25f);
    EXPECT_FLOAT_EQ(w->starLabel()->position().y, 453.095f);
    // A child lands on its page point whatever the window: the caption at (160.25, 229.5).
    BubbleMenuItem* box = w->boxOfPage(0);
    CCNode* caption = static_cast<CCNode*>(box->normalImage()->children()->objectAtIndex(0));
    const CGPoint onPage = caption->convertToWorldSpace(CGPointZero);
    const CGSize s = caption->contentSize();
    const CGPoint pageOrigin = box->parent()->parent()->convertToWorldSpace(CGPointZero);
    const float pageScale = box->parent()->parent()->scale();
    EXPECT_NEAR((onPage.x - pageOrigin.x) / pageScale + s.width / 2, 160.25f, 0.01f);
    EXPECT_NEAR((onPage.y - pageOrigin.y) / pageScale + s.height / 2, 229.5f, 0.01f);
}

}  // namespace
