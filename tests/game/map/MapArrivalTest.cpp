// The world map's arrival on the content bundle with frames of 1/64 s: the gold pieces, the one save that
// credits the whole gold with the stage's lowered gold while the labels count along, the award animation's
// delays, the marker's jump to a newly opened stage, and the friends' photos placed, replaced and not doubled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "app/SaveFile.h"
#include "map/MapStatusLayer.h"
#include "map/SliderLayer.h"
#include "platform/AppFolders.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

using maptest::MapFixture;

namespace {

// The record on disk.
GameSaveInfos* arrivalSavedRecord() {
    static Ref<GameSaveInfos> keep;
    SaveFile::Read r = SaveFile::readCurrent(platform::applicationDocumentsPath() + "/savezr.dat");
    keep = r.status == SaveFile::Read::Status::Ok ? r.record : Ref<GameSaveInfos>();
    return keep.get();
}

}  // namespace

class MapArrivalTest : public MapFixture {
protected:
    // A gold-mode stage of pack 0 as the stage played last, with `left` gold still to collect.
    int goldStage(int32_t left) {
        const int level = stageWhere(true);
        EXPECT_GE(level, 0);
        save()->setNm_maxUnlockLevel(25);
        save()->setNm_lastSeletedLevel(level + 1);
        save()->setSpecialLevelGold(left, 0, level);
        return level;
    }
    long writes() const { return GameDataManager::singleton()->fileWrites(); }
};

TEST(MapGoldPieces, AtMostThreePiecesTheRemainderLast) {
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> cases = {
        {-5, {}}, {0, {}}, {1, {1}}, {40, {40}}, {100, {100}}, {101, {50, 51}}, {150, {75, 75}}, {200, {100, 100}},
        {201, {67, 67, 67}}, {250, {83, 83, 84}}, {301, {100, 100, 101}}, {1000, {333, 333, 334}}};
    for (const auto& [gold, pieces] : cases) EXPECT_EQ(BigMapLayer::goldPieces(gold), pieces) << gold;
    EXPECT_FLOAT_EQ(BigMapLayer::goldFlightTime(1.5f, 3), 3 + 1.5f + 0.2f);
}

TEST(MapStageIndex, RunningNumbersAbove75SelectTheLastStage) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {26, 25}, {74, 73}, {75, 74}, {76, 74}, {250, 74}, {0, 0}, {-3, 0}};
    for (const auto& [n, index] : cases) EXPECT_EQ(BigMapLayer::stageIndex(n), index) << n;
}

TEST_F(MapArrivalTest, TheWholeGoldIsSavedOnceAtTheStartWhileThePiecesCountTheLabels) {
    const int level = goldStage(300);
    const int32_t before = save()->totalGoldCount();
    const long writesBefore = writes();
    BigMapLayer* map = showMap(false, 250);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGoldArray(), (std::vector<int32_t>{83, 83, 84}));
    // After the first frame the file already holds both sides, written once.
    EXPECT_EQ(writes(), writesBefore + 1);
    GameSaveInfos* disk = arrivalSavedRecord();
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->totalGoldCount(), before + 250);
    EXPECT_EQ(disk->specialLevelGold(0, level), 50);
    EXPECT_EQ(save()->getAchievementWithPack(0)->isNoGold, 0);  // gold is left in the stage
    // The labels count the pieces in: the dot's from 300, the bar's from the old total.
    CCLabelBMFont* dot = goldLabel(map, level + 1);
    ASSERT_NE(dot, nullptr);
    std::vector<std::string> dotSeen{dot->string()};
    std::vector<std::string> barSeen{map->mapStatusLayer()->labelGold()->string()};
    for (int f = 0; f < 64 * 6; ++f) {
        frame();
        if (dot->string() != dotSeen.back()) dotSeen.push_back(dot->string());
        map->mapStatusLayer()->reSetGoldLabel();
        const std::string bar = map->mapStatusLayer()->labelGold()->string();
        if (bar != barSeen.back()) barSeen.push_back(bar);
    }
    EXPECT_EQ(dotSeen, (std::vector<std::string>{"300", "217", "134", "50"}));
    EXPECT_EQ(barSeen, (std::vector<std::string>{std::to_string(before), std::to_string(before + 83),
                                                 std::to_string(before + 166), std::to_string(before + 250)}));
    EXPECT_EQ(map->goldInFlight(), 0);
    // No piece credited again: the save holds +250 and nothing more was written.
    EXPECT_EQ(save()->totalGoldCount(), before + 250);
    EXPECT_EQ(writes(), writesBefore + 1);
    EXPECT_EQ(effects("levelgold.mp3"), 3);
    EXPECT_EQ(effects("ditu_gold.mp3"), 1);
}

TEST_F(MapArrivalTest, MoreGoldThanLeftShowsAndStoresZero) {
    const int level = goldStage(90);
    const int32_t before = save()->totalGoldCount();
    BigMapLayer* map = showMap(false, 120);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(save()->specialLevelGold(0, level), 0);
    EXPECT_EQ(save()->totalGoldCount(), before + 120);
    CCLabelBMFont* dot = goldLabel(map, level + 1);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->string(), "90");
    advance(4);
    EXPECT_EQ(dot->string(), "0");
}

TEST_F(MapArrivalTest, NoGoldFlightOutsideAGoldStageOrWithoutGold) {
    const int common = stageWhere(false);
    save()->setNm_maxUnlockLevel(25);
    save()->setNm_lastSeletedLevel(common + 1);
    const int32_t before = save()->totalGoldCount();
    BigMapLayer* map = showMap(false, 250);
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->playGetGold(), 0);
    EXPECT_EQ(save()->totalGoldCount(), before);
    goldStage(300);
    map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->arrivalDelay(), 0);
    EXPECT_EQ(save()->totalGoldCount(), before);
}

TEST_F(MapArrivalTest, AClassicNumberAbove75UsesTheLastStagesDot) {
    save()->setNm_maxUnlockLevel(75);
    save()->setNm_lastSeletedLevel(130);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    const CGPoint dot = map->mapDescription().levels[2][24];
    const CGSize size = map->content()->contentSize();
    EXPECT_NEAR(map->content()->anchorPoint().x, dot.x / size.width, 1e-5);
    EXPECT_NEAR(map->content()->anchorPoint().y, dot.y / size.height, 1e-5);
}

TEST_F(MapArrivalTest, AWinOpeningStage26JumpsTheMarkerWhileTheViewFollows) {
    save()->setNm_maxUnlockLevel(26);
    save()->setNm_lastSeletedLevel(25);
    BigMapLayer* map = showMap(true, 0);
    ASSERT_NE(map, nullptr);
    const CGPoint from = map->getPhotoPosition(map->mapDescription().levels[0][24], true);
    const CGPoint to = map->getPhotoPosition(map->mapDescription().levels[1][0], true);
    CCSprite* marker = map->myPhotoSprite();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->position(), from);
    // No delay: the view centres on stage 25 at once; the jump takes 0.8 s.
    const CGPoint viewBefore = map->content()->position();
    advance(0.4);
    EXPECT_NE(marker->position(), from);
    advance(0.5);
    EXPECT_EQ(marker->position(), to);
    // The view followed horizontally by the marker's move (within the limits).
    const float expected = map->draglayer()
                               ->limitPosition(CGPointMake(viewBefore.x - map->content()->scale() * (to.x - from.x), viewBefore.y))
                               .x;
    EXPECT_NEAR(map->content()->position().x, expected, 0.01);
    EXPECT_EQ(effects("ditu_unlocked.mp3"), 1);
}

TEST_F(MapArrivalTest, WinningStage75AgainJumpsFrom74To75) {
    save()->setNm_maxUnlockLevel(75);
    save()->setNm_lastSeletedLevel(75);
    BigMapLayer* map = showMap(true, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->myPhotoSprite()->position(), map->getPhotoPosition(map->mapDescription().levels[2][23], true));
    advance(1);
    EXPECT_EQ(map->myPhotoSprite()->position(), map->getPhotoPosition(map->mapDescription().levels[2][24], true));
}

TEST_F(MapArrivalTest, AnAwardWithoutDelayCentresAtOnceAndWithOneGlidesAndAddsHalfASecond) {
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    const float clip = buildAnimationTime();
    ASSERT_GT(clip, 0);
    const CGPoint cup = map->mapDescription().builds[0][1].position;
    const CGSize size = map->content()->contentSize();
    EXPECT_NEAR(map->playAchievementWithType(1, cup, 0), clip, 1e-5);
    EXPECT_NEAR(map->content()->anchorPoint().x, cup.x / size.width, 1e-5);
    EXPECT_EQ(map->content()->position(), map->draglayer()->limitPosition(ccp(160, 240)));

    const CGPoint other = map->mapDescription().builds[0][3].position;
    const CGPoint still = map->content()->convertToWorldSpace(other);
    EXPECT_NEAR(map->playAchievementWithType(3, other, 2), 0.5f + clip, 1e-5);
    // Anchored under the cup at once without the picture moving; the glide comes after the wait.
    EXPECT_NEAR(map->content()->anchorPoint().y, other.y / size.height, 1e-5);
    const CGPoint now = map->content()->convertToWorldSpace(other);
    EXPECT_NEAR(now.x, still.x, 0.01);
    EXPECT_NEAR(now.y, still.y, 0.01);
}

TEST_F(MapArrivalTest, FriendsPhotosStandBesideTheirStagesAndAreReplacedNotDoubled) {
    FaceBook* fb = FaceBook::getSingleton();
    fb->myFbInfo()->setFBId("me");
    FBInfo* ann = FBInfo::infoWithId("ann", "Ann");
    ann->setReachIndex(4);
    FBInfo* me = FBInfo::infoWithId("me", "Me");
    me->setReachIndex(9);
    FBInfo* bob = FBInfo::infoWithId("bob", "Bob");
    bob->setReachIndex(0);  // no stage to stand beside
    FBInfo* cy = FBInfo::infoWithId("cy", "Cy");
    cy->setReachIndex(120);
    for (FBInfo* f : {ann, me, bob, cy}) ASSERT_TRUE(fb->addFriend(f));
    save()->setNm_maxUnlockLevel(9);
    BigMapLayer* map = showMap(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->photos().empty());  // the wrapper's state is below 5: the map waits for the reach
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    for (int round = 0; round < 2; ++round) {
        centre->postNotificationName(FaceBook::kNotificationGetFriendReach, nullptr);
        ASSERT_EQ(map->photos().size(), 4u);
        int onMap = 0;
        for (NSObject* o : *map->content()->children())
            if (static_cast<CCNode*>(o)->zOrder() == BigMapLayer::kFriendPhotoZ) ++onMap;
        EXPECT_EQ(onMap, 2) << round;
    }
    EXPECT_EQ(map->photos()[1], map->myPhotoSprite());
    EXPECT_EQ(map->photos()[2], nullptr);
    EXPECT_EQ(map->photos()[0]->position(), map->getPhotoPosition(map->mapDescription().levels[0][3], false));
    EXPECT_EQ(map->photos()[3]->position(), map->getPhotoPosition(map->mapDescription().levels[2][24], false));
    // A friend's picture arrived: a new photo at the same index and place.
    CCNode* old = map->photos()[3];
    const CGPoint at = old->position();
    centre->postNotificationName(FaceBook::kNotificationGetFriendPhoto, NSString::stringWithUTF8String("cy"));
    EXPECT_NE(map->photos()[3], old);
    EXPECT_EQ(map->photos()[3]->position(), at);
    EXPECT_EQ(map->photos()[3]->parent(), map->content());
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(map->photos()[1], map->myPhotoSprite());
}
