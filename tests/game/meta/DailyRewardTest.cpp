// The daily login reward: which tile each of the eight days gets on days 1, 5 and 8 (collected, today,
// coming) with the day's coin and gold, the collect button's place on the panel, collecting through the
// real touch path (the day's gold exactly, saved before the exit animation, a double tap paying once), and
// the pop-up gone when the exit animation ends.
#include <string>
#include <vector>

#include "SharePopupFixture.h"
#include "anim/AeAnimation.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/SaveFile.h"
#include "harness/BotButtons.h"
#include "labels/CCLabelBMFont.h"
#include "meta/LogInLayer.h"
#include "sprites/CCSprite.h"

namespace {

// Opens the login pop-up inside a scene fixture and checks its tiles, its button and its single
// payment. Layout cases look a node up by the file name of the timeline it replaces, so they go
// through the animation's sprite dictionary and not through child order. Payment cases tap the
// button, then compare the gold in memory with a fresh read of the save file. Cases that inspect a
// layer after its exit hold a Ref to it first, because the scene's own reference goes when the
// layer leaves.
enum class DayTile { Collected, Today, Coming };

template <class Base>
class DailyReward : public sharepopup::PopupScene<Base> {
protected:
    // Records a failure and returns null when no layer comes back. The fatal ASSERT macros need a
    // void function, so callers assert on the result themselves before using it.
    LogInLayer* open(int day) {
        LogInLayer* l = LogInLayer::layerWithTimes(day);
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        this->scene->addChild(l, 99);
        this->advance(1.0);  // the entrance has ended
        return l;
    }
    // The node standing in a holder's place.
    static CCNode* holderNode(LogInLayer* l, const std::string& holder) {
        // The timeline list is searched for the name, and that timeline's index then gives the
        // dictionary key. The first match wins. No match, or a dictionary object that is not a
        // node, gives null.
        for (const auto& t : l->ae()->listTimeLines())
            if (t->fileName() == holder)
                return dynamic_cast<CCNode*>(l->ae()->spritesDictionary()->objectForKey(aeIndexKey(t->index())));
        return nullptr;
    }
    // Reads the file again instead of asking the manager for its record, so a match proves that
    // the gold reached the disk. A status other than Ok gives an empty Ref.
    static Ref<GameSaveInfos> savedDailyRecord() {
        SaveFile::Read r = SaveFile::readCurrent(GameDataManager::savePath(GameDataManager::kSaveFileName));
        return r.status == SaveFile::Read::Status::Ok ? r.record : Ref<GameSaveInfos>();
    }
};

class DailyRewardPhone : public DailyReward<scenetest::SceneFixture> {};

// Compares texture pointers, not pixels, which relies on two loads of one file sharing a texture.
// The test on the expected texture keeps two missing textures from counting as a match, and a null
// node gives false.
bool showsDailyPicture(CCNode* node, const char* file) {
    auto* s = dynamic_cast<CCSprite*>(node);
    CheatSprite* expected = CheatSprite::spriteWithFile(file);
    return s && expected && expected->texture() && s->texture() == expected->texture();
}

// The tile's gold label and coin (nullptr when it has none).
CCLabelBMFont* dailyGoldLabel(CCNode* tile) {
    for (NSObject* o : *tile->children())
        if (auto* l = dynamic_cast<CCLabelBMFont*>(o)) return l;
    return nullptr;
}
CCSprite* dailyChildShowing(CCNode* tile, const char* file) {
    // The static_cast holds because showsDailyPicture has already cast the same child to CCSprite
    // with a runtime check.
    for (NSObject* o : *tile->children())
        if (showsDailyPicture(dynamic_cast<CCNode*>(o), file)) return static_cast<CCSprite*>(o);
    return nullptr;
}

}  // namespace

TEST_F(DailyRewardPhone, EachDayGetsItsTileAndTheDaysNotCollectedShowTheirGold) {
    struct Row {
        int day;
        int todayHolder;  // what an out-of-range day is taken as
    };
    const std::vector<std::string> gold = {"108", "218", "318", "518", "719", "918", "1,118", "1,388"};
    // Day 0 opens as day 1 and day 12 as day 8: days out of range are held to the nearest end.
    for (const Row row : {Row{1, 1}, Row{5, 5}, Row{8, 8}, Row{0, 1}, Row{12, 8}}) {
        SCOPED_TRACE("day " + std::to_string(row.day));
        LogInLayer* l = open(row.day);
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->ae(), nullptr);
        EXPECT_EQ(l->times(), row.todayHolder);
        int collected = 0, today = 0, coming = 0;
        for (int d = 1; d <= 8; ++d) {
            SCOPED_TRACE("tile " + std::to_string(d));
            CCNode* tile = holderNode(l, LogInLayer::getKeyWithIndex(d));
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->parent(), holderNode(l, "kuang_dljl.png")) << "tiles stand on the panel";
            const DayTile kind = d < row.todayHolder ? DayTile::Collected : d == row.todayHolder ? DayTile::Today : DayTile::Coming;
            const char* picture = kind == DayTile::Collected ? "lingguo_kuang_dljl.png"
                                  : kind == DayTile::Today   ? "guang_dljm.png"
                                                             : "wllq_dljl.png";
            EXPECT_TRUE(showsDailyPicture(tile, picture)) << picture;
            // Each tile is tested against all three pictures, whatever kind it should be, so a
            // tile matching two of them would push the totals up. Day 5 gives 4 collected, 1 today
            // and 3 coming.
            collected += showsDailyPicture(tile, "lingguo_kuang_dljl.png");
            today += showsDailyPicture(tile, "guang_dljm.png");
            coming += showsDailyPicture(tile, "wllq_dljl.png");
            const CGSize s = tile->contentSize();
            // A collected tile carries a centred tick and neither coin nor gold, so the checks
            // further down do not apply to it.
            if (kind == DayTile::Collected) {
                CCSprite* tick = dailyChildShowing(tile, "kajm_djxz_gou.png");
                ASSERT_NE(tick, nullptr);
                EXPECT_EQ(tick->position().x, s.width / 2);
                EXPECT_EQ(tick->position().y, s.height / 2);
                EXPECT_EQ(dailyGoldLabel(tile), nullptr) << "no gold on a collected day";
                EXPECT_EQ(dailyChildShowing(tile, "jinbi_dljl.png"), nullptr);
                continue;
            }
            CCSprite* coin = dailyChildShowing(tile, "jinbi_dljl.png");
            ASSERT_NE(coin, nullptr);
            EXPECT_FLOAT_EQ(coin->position().x, 0.5f * s.width);
            EXPECT_FLOAT_EQ(coin->position().y, 0.68f * s.height);
            CCLabelBMFont* label = dailyGoldLabel(tile);
            ASSERT_NE(label, nullptr);
            // The table starts at 0 and the tiles at 1: tile 7 reads gold[6], "1,118", with its
            // thousands separator.
            EXPECT_EQ(label->string(), gold[d - 1]);
            EXPECT_FLOAT_EQ(label->scale(), 0.65f);
            EXPECT_FLOAT_EQ(label->position().x, 0.5f * s.width);
            EXPECT_FLOAT_EQ(label->position().y, 0.3f * s.height);
        }
        EXPECT_EQ(collected, row.todayHolder - 1);
        EXPECT_EQ(today, 1);
        EXPECT_EQ(coming, 8 - row.todayHolder);
        // Takes the pop-up down before the next row opens its own on the same scene.
        l->removeFromParentAndCleanup(true);
    }
}

TEST_F(DailyRewardPhone, AddGoldToSpriteLeavesATileAloneForADayOutsideTheTable) {
    LogInLayer* l = open(3);
    ASSERT_NE(l, nullptr);
    // These days lie outside 1 to 8. A child count of zero rules out a coin as well as a label.
    for (int day : {0, 9, -1}) {
        CCSprite* tile = CheatSprite::spriteWithFile("wllq_dljl.png");
        l->addGoldToSprite(tile, day);
        EXPECT_EQ(tile->childrenCount(), 0u) << day;
    }
    CCSprite* tile = CheatSprite::spriteWithFile("wllq_dljl.png");
    // The last valid day on the same kind of tile does get its label, so the empty tiles above
    // come from the day and not from the tile.
    l->addGoldToSprite(tile, 8);
    ASSERT_NE(dailyGoldLabel(tile), nullptr);
    EXPECT_EQ(dailyGoldLabel(tile)->string(), "1,388");
}

TEST_F(DailyRewardPhone, TheCollectButtonStandsInItsHolderInAMenuOnThePanelAtTheOrigin) {
    LogInLayer* l = open(2);
    ASSERT_NE(l, nullptr);
    BubbleMenuItem* button = l->collectButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(holderNode(l, "#dlngluanniu_dljl.png"), button);
    EXPECT_TRUE(showsDailyPicture(button->normalImage(), "dlngluanniu_dljl.png"));
    CCNode* menu = button->parent();
    ASSERT_NE(menu, nullptr);
    // With the menu at the panel's origin, a position inside the menu is also a position on the
    // panel. The button can therefore be compared directly with the holder's place in the
    // animation.
    EXPECT_EQ(menu->position().x, 0.0f);
    EXPECT_EQ(menu->position().y, 0.0f);
    CCNode* panel = dynamic_cast<CCNode*>(l->ae()->spritesDictionary()->objectForKey(aeIndexKey(LogInLayer::kPanelTrack)));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(menu->parent(), panel) << "the menu hangs on the node of track 21";
    const CGPoint at = l->ae()->getPositionWithFileName("#dlngluanniu_dljl.png");
    EXPECT_FLOAT_EQ(button->position().x, at.x);
    EXPECT_FLOAT_EQ(button->position().y, at.y);
    const harness::BotButtonRow* row = harness::botButtonRowFor(button);
    ASSERT_NE(row, nullptr) << "the play harness's bot knows the button";
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Confirm);
}

TEST_F(DailyRewardPhone, CollectingOnDayFiveAddsExactly719GoldAndSavesItBeforeTheExit) {
    save()->setTotalGoldCount(1000);
    LogInLayer* l = open(5);
    ASSERT_NE(l, nullptr);
    // Keeps the layer alive past its exit, since its parent is still read after the scene has let
    // go of it.
    Ref<LogInLayer> keep(l);
    tapOn(l->collectButton());
    // 1000 plus day five's 719.
    EXPECT_EQ(save()->totalGoldCount(), 1719);
    Ref<GameSaveInfos> saved = savedDailyRecord();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->totalGoldCount(), 1719) << "in the save file while the exit runs";
    EXPECT_NE(l->parent(), nullptr) << "the exit animation is still running";
    EXPECT_TRUE(l->collected());
    EXPECT_FALSE(l->collectButton()->isEnabled());
    EXPECT_EQ(under->touches, 0) << "the veil keeps the tap from the screen underneath";
    advance(2.0);
    EXPECT_EQ(l->parent(), nullptr) << "the pop-up left with the exit animation";
    // Read again after the exit, so a second payment at the animation's end would show here.
    EXPECT_EQ(save()->totalGoldCount(), 1719);
}

TEST_F(DailyRewardPhone, ADoubleTapOnCollectPaysOnce) {
    struct Row {
        int day;
        int32_t before, after;
    };
    // Day 8 gives 50 + 1388 = 1438. Day 3 would give 2147483500 + 318 = 2147483818, which is 171
    // past the int32 maximum, so the maximum is expected.
    for (const Row row : {Row{1, 0, 108}, Row{8, 50, 1438}, Row{3, 2147483500, 2147483647}}) {
        SCOPED_TRACE("day " + std::to_string(row.day));
        save()->setTotalGoldCount(row.before);
        LogInLayer* l = open(row.day);
        ASSERT_NE(l, nullptr);
        Ref<LogInLayer> keep(l);
        BubbleMenuItem* button = l->collectButton();
        tapOn(button);
        frame();
        tapOn(button);  // during the exit animation
        // A direct call does not pass through the disabled button, so the layer itself has to
        // refuse the second payment.
        l->collect();   // and the action itself once more
        EXPECT_EQ(save()->totalGoldCount(), row.after) << "the sum is capped at the largest gold count";
        Ref<GameSaveInfos> saved = savedDailyRecord();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->totalGoldCount(), row.after);
        advance(2.0);
        EXPECT_EQ(l->parent(), nullptr);
    }
}
