// Setting a level up: new chains, gold, fog, demon and time balls, the tutorial level, the cloud of bad-ball
// type 6, the division of the chains, a restored level, and damaged definitions.
#include <algorithm>
#include <cmath>
#include <set>

#include "LevelTestSupport.h"
#include "app/GameSaveInfos.h"
#include "play/GameLayerSavePack.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSNumber.h"

using namespace leveltest;

namespace {

// Tests what a level looks like right after it is made, and how it moves from the start light
// through fast entry into play. A test builds a definition with makeLevel, seeds the random source
// where draws matter, and calls newGame, or oldGame for a saved level. It then reads the chains,
// counters and state of the layer returned. Saved gold is shared state that set-up reads, so it
// has to be written before newGame is called. Tests that need play call run() first and then drive
// the start light or the frames by hand.
int countEffect(NodeContainer* chain, int code) {
    int n = 0;
    for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode()) n += b->magicEffect() == code;
    return n;
}

}  // namespace

class SetUpTest : public LevelTest {};

TEST_F(SetUpTest, OnePathLevelHasOneChainOfHiddenBallsWaitingAtTheStart) {
    // The source must be in place before newGame, because set-up draws the balls inside that call.
    ccScopedRandomSource random(3);
    GameLayer* layer = newGame(makeLevel(0, 1, false, difficulty(30)), false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->path2.get(), nullptr);
    EXPECT_EQ(layer->endHeadLayer2, nullptr);
    EXPECT_EQ(layer->startIndex1, 1);
    // An index of -1 means no light runs on that path; both indexes also take this value once the
    // light has finished.
    EXPECT_EQ(layer->startIndex2, -1);
    EXPECT_EQ(layer->gameState, GameLayer::kStateStartLight);
    ASSERT_GE(layer->path1->length(), 30);
    // The last colour run may overshoot the 30 balls asked for by up to four.
    EXPECT_LE(layer->path1->length(), 34);
    for (ObelNode* b : balls(layer->path1)) {
        EXPECT_EQ(b->postionIndexSmall(), 0);
        EXPECT_EQ(b->postionIndex(), 0);
        ASSERT_NE(b->body(), nullptr);
        EXPECT_FALSE(b->body()->isVisible());
        ASSERT_NE(b->bodyShadow(), nullptr);
        EXPECT_FALSE(b->bodyShadow()->isVisible());
        EXPECT_EQ(b->bodyShadow()->parent(), static_cast<CCNode*>(layer->shadowBatch.get()));
        EXPECT_EQ(b->parentPath(), layer->path1.get());
    }
    EXPECT_EQ(layer->path1->mainEngine()->engineCore(), layer->path1->firstBall());
    // The fast-entry force: trunc(length × 0.5 / 12).
    const int32_t length = layer->mapData->lengthOfPath(1);
    // The same float steps are repeated here so that the truncation agrees: a path of 1000 gives
    // 500 / 12 = 41.67, so 41.
    EXPECT_EQ(layer->path1->fastEnterPushForce(), static_cast<int32_t>(static_cast<float>(length) * 0.5f / 12.0f));
    EXPECT_EQ(layer->path1->mainEngine()->pushForce(), layer->path1->fastEnterPushForce());
    // Not classic: the gun and its two balls are placed at once.
    ASSERT_TRUE(layer->readyBullet);
    ASSERT_TRUE(layer->nextBullet);
    EXPECT_TRUE(layer->readyBullet->body()->isVisible());
}

TEST_F(SetUpTest, TwoPathLevelsSplitTheBallsAndLightBothPaths) {
    ccScopedRandomSource random(4);
    GameLayer* layer = newGame(makeLevel(0, 1, true, difficulty(61)), false);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->path2);
    EXPECT_EQ(layer->path2->pathName(), 2);
    EXPECT_EQ(layer->startIndex2, 1);
    for (NodeContainer* c : {layer->path1.get(), layer->path2.get()}) {
        EXPECT_GE(c->length(), 30);  // trunc(61 × 0.5)
        EXPECT_LE(c->length(), 34);
    }
}

TEST_F(SetUpTest, TimeLimitLevelsBringFiveHundredBallsAChainAndTheirTimeBalls) {
    // No runs of four, so the only +3 s balls are the set-up's.
    Value diff = difficulty(40);
    diff.set("key_continulty_part5", 1.0);
    diff.set("key_continulty_part4", 1.0);
    const Value mode = Value::dictionary({{"key_NewGameMode", 2}, {"key_timePropNumber", 3}, {"key_time", 60}});
    {
        // The inner block ends this seeded source before the next one is set up for the two-path
        // level.
        ccScopedRandomSource random(5);
        GameLayer* one = newGame(makeLevel(0, 1, false, diff, mode), false);
        ASSERT_NE(one, nullptr);
        // The time mode overrides the difficulty's count of 40.
        EXPECT_GE(one->path1->length(), 500);
        EXPECT_LE(one->path1->length(), 504);
        const int time = countEffect(one->path1, 24);
        EXPECT_GE(time, 1);  // two draws may fall on one ball
        EXPECT_LE(time, 3);
        EXPECT_NE(one->timescore_, nullptr);
    }
    ccScopedRandomSource random(6);
    GameLayer* two = newGame(makeLevel(0, 1, true, diff, mode), false);
    ASSERT_NE(two, nullptr);
    for (NodeContainer* c : {two->path1.get(), two->path2.get()}) {
        // The 500 balls are halved between the two chains, and each may again run up to four over.
        EXPECT_GE(c->length(), 250);
        EXPECT_LE(c->length(), 254);
    }
    // key_timePropNumber is a total for the level, so both chains together hold at most three, not
    // three each.
    const int time = countEffect(two->path1, 24) + countEffect(two->path2, 24);
    EXPECT_GE(time, 1);
    EXPECT_LE(time, 3);
}

TEST_F(SetUpTest, GoldBallsFollowTheGoldLeftWithTheirCaps) {
    // The expected number is the gold left divided by 10, rounded up, then capped at 80 for pack 3
    // and 40 for packs 0 and 2: 11 gives 2, while 1000 would give 100 and is cut to the cap. The
    // 300 balls leave room for the largest case.
    struct Case {
        int pack;
        int goldLeft;
        int expected;
    } cases[] = {{3, 1000, 80}, {0, 1000, 40}, {2, 1000, 40}, {0, 15, 2}, {0, 10, 1}, {0, 11, 2}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pack " << c.pack << ", gold left " << c.goldLeft);
        ccScopedRandomSource random(7);
        MapReader* map = makeLevel(c.pack, 5, false, difficulty(300), Value::dictionary({{"key_NewGameMode", 1}, {"key_gold", 500}}));
        // Written after makeLevel but before newGame, because set-up works out the number of gold
        // balls from the saved value.
        GameDataManager::singleton()->saveInfo()->setSpecialLevelGold(c.goldLeft, c.pack, 5);
        GameLayer* layer = newGame(map, true);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(countEffect(layer->path1, 48), c.expected);
        // The layer also lists its gold balls in magicBalls, and that list must agree with the
        // marks on the chain.
        EXPECT_EQ(static_cast<int>(layer->magicBalls->count()), c.expected);
    }
}

TEST_F(SetUpTest, GoldPlacementGivesUpAfterItsAttempts) {
    // A chain of three balls cannot take 40 gold balls: set-up ends anyway with three.
    ccScopedRandomSource random(8);
    MapReader* map = makeLevel(0, 5, false, difficulty(3), Value::dictionary({{"key_NewGameMode", 1}, {"key_gold", 500}}));
    GameDataManager::singleton()->saveInfo()->setSpecialLevelGold(1000, 0, 5);
    GameLayer* layer = newGame(map, true);
    ASSERT_NE(layer, nullptr);
    // Compared with the real length rather than 3, since the last run may make the chain longer.
    // Every ball ends up gold, although 1000 gold asks for 40.
    EXPECT_EQ(countEffect(layer->path1, 48), layer->path1->length());
}

TEST_F(SetUpTest, TheFirstTutorialLevelOnlyInClassicMode) {
    MapReader* map = makeLevel(0, 0, false, difficulty(20));
    // One length serves both levels below, which are made from the same definition.
    const int32_t length = map->lengthOfPath(1);
    ccScopedRandomSource random(9);
    RecordingLayer* classic = newGame(map, true);
    ASSERT_NE(classic, nullptr);
    EXPECT_TRUE(classic->setFreshHelpBulletAndBall);
    EXPECT_FLOAT_EQ(classic->gunAngle, 1.5707964f);
    // The tutorial enters more slowly, with a factor of 0.35 instead of 0.5: a path of 1000 gives
    // 29 here and 41 in the ordinary case below.
    EXPECT_EQ(classic->path1->fastEnterPushForce(), static_cast<int32_t>(static_cast<float>(length) * 0.35f / 12.0f));
    std::vector<ObelNode*> b = balls(classic->path1);
    ASSERT_GE(b.size(), 23u);  // three tutorial balls besides the twenty
    EXPECT_EQ(b[0]->color(), 1);
    EXPECT_EQ(b[1]->color(), 1);
    EXPECT_EQ(b[2]->color(), 2);
    // Classic levels bring the gun in at the end of the start light: ready 2, next the front's colour.
    EXPECT_FALSE(classic->readyBullet);
    run(classic);
    // Called directly to skip the light's run along the path; this is the step that creates the
    // gun's two balls.
    classic->startLightFinish();
    ASSERT_TRUE(classic->readyBullet);
    EXPECT_EQ(classic->readyBullet->color(), 2);
    EXPECT_EQ(classic->nextBullet->color(), 1);
    EXPECT_FALSE(classic->readyBullet->body()->isVisible());  // until the gun has come in
    frames(60);                                               // 1 s
    EXPECT_TRUE(classic->readyBullet->body()->isVisible());
    // The first help must not have started after 60 frames, but must have after 190, so the two
    // checks enclose its delay.
    EXPECT_EQ(classic->startUpHelps, 0);
    frames(130);  // 3.1 s after play began
    EXPECT_EQ(classic->startUpHelps, 1);

    ccScopedRandomSource again(9);
    GameLayer* other = newGame(makeLevel(0, 0, false, difficulty(20)), false);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->setFreshHelpBulletAndBall);
    EXPECT_EQ(other->path1->fastEnterPushForce(), static_cast<int32_t>(static_cast<float>(length) * 0.5f / 12.0f));
    EXPECT_LE(other->path1->length(), 24);
}

TEST_F(SetUpTest, BadBallTypeSixBringsACloudAboveTheShooterInANewGameOnly) {
    ccScopedRandomSource random(10);
    MapReader* map = makeLevel(0, 1, false, difficulty(20), Value::dictionary({{"key_prop_type", 6}}));
    RecordingLayer* fresh = newGame(map, false);
    ASSERT_EQ(fresh->clouds.size(), 1u);
    EXPECT_FLOAT_EQ(fresh->clouds[0].x, map->obelPosition().x);
    EXPECT_FLOAT_EQ(fresh->clouds[0].y, map->obelPosition().y + 100);
    // The same map still has type 6, so an empty list shows that the restore path itself brings no
    // cloud.
    RecordingLayer* restored = oldGame(map, fresh->save(), false);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->clouds.empty());
}

TEST_F(SetUpTest, DivisionOfTheShorterChain) {
    GameLayer* layer = newGame(makeLevel(0, 1, true, difficulty(2)), false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDivisionArray(0), nullptr);
    EXPECT_EQ(layer->getDivisionArray(-2), nullptr);
    // The generated balls are removed first, so the chains hold exactly the 100 and 80 balls added
    // below.
    clearChain(layer->path1);
    clearChain(layer->path2);
    for (int i = 0; i < 100; ++i) layer->addNewNodeToList(layer->path1, 1, 1);
    for (int i = 0; i < 80; ++i) layer->addNewNodeToList(layer->path2, 1, 1);
    CCArray* d = layer->getDivisionArray(3);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->count(), 3u);
    // The shorter chain sets the step, which is truncated before it is multiplied: 80 / 3 = 26,
    // then 52 and 78. Truncating each product instead would give 53 for the second.
    EXPECT_EQ(static_cast<NSNumber*>(d->objectAtIndex(0))->intValue(), 26);
    EXPECT_EQ(static_cast<NSNumber*>(d->objectAtIndex(1))->intValue(), 52);
    EXPECT_EQ(static_cast<NSNumber*>(d->objectAtIndex(2))->intValue(), 78);
    // More parts than balls: every boundary is the last ball or below it.
    CCArray* many = layer->getDivisionArray(500);
    ASSERT_EQ(many->count(), 500u);
    // 80 / 500 truncates to 0, so the first and the last boundary are both 0.
    EXPECT_EQ(static_cast<NSNumber*>(many->objectAtIndex(0))->intValue(), 0);
    EXPECT_EQ(static_cast<NSNumber*>(many->objectAtIndex(499))->intValue(), 0);
}

TEST_F(SetUpTest, FogAndDemonCountsAboveTheChainLengthPlaceNothingAndDoNotFail) {
    for (int type : {3, 5}) {
        SCOPED_TRACE(type);
        ccScopedRandomSource random(11);
        // Both counts are in one definition, and the type decides which of them is used.
        const Value mode = Value::dictionary({{"key_prop_type", type}, {"key_fog_Number", 500}, {"key_demon_Number", 500}});
        GameLayer* layer = newGame(makeLevel(0, 1, false, difficulty(10), mode), false);
        ASSERT_NE(layer, nullptr);
        int marked = 0;
        // Fog is a state of its own on the ball, while a demon is magic effect 13, so the two
        // types are counted differently.
        for (ObelNode* b : balls(layer->path1)) marked += type == 3 ? b->isHaveFog() : b->magicEffect() == 13;
        // Parts of no ball: every boundary lies below its lower bound and is skipped.
        EXPECT_EQ(marked, 0);
    }
    // As many as the balls but one: one per part, never the front ball.
    {
        ccScopedRandomSource r(17);
        // Nine parts over 10 to 14 balls are one ball wide, the narrowest case that can still
        // place something.
        const Value fog = Value::dictionary({{"key_prop_type", 3}, {"key_fog_Number", 9}});
        GameLayer* layer = newGame(makeLevel(0, 1, false, difficulty(10), fog), false);
        int marked = 0;
        for (ObelNode* b : balls(layer->path1)) marked += b->isHaveFog();
        EXPECT_GE(marked, 1);
        EXPECT_LE(marked, 9);
        EXPECT_FALSE(layer->path1->firstBall()->isHaveFog());
    }
    // A count that fits: one per part, never the front ball.
    ccScopedRandomSource random(12);
    const Value mode = Value::dictionary({{"key_prop_type", 5}, {"key_demon_Number", 4}});
    GameLayer* layer = newGame(makeLevel(0, 1, false, difficulty(40), mode), false);
    // The chain has 40 to 44 balls, so each of the four parts is 10 or 11 wide and has room for
    // its demon.
    EXPECT_EQ(countEffect(layer->path1, 13), 4);
    EXPECT_NE(layer->path1->firstBall()->magicEffect(), 13);
}

TEST_F(SetUpTest, DamagedColourRangesAndCountsGiveAPlayableLevel) {
    // Both ends are brought into 1 to 7, and an end below its start counts as the start: 9..12
    // becomes 7..7, -3..3 becomes 1..3, and 5..2 becomes 5..5.
    struct Case {
        int start, end;
        std::set<int> allowed;
    } cases[] = {{0, 0, {1}}, {9, 12, {7}}, {5, 2, {5}}, {-3, 3, {1, 2, 3}}, {7, 7, {7}}, {1, 8, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        ccScopedRandomSource random(13);
        GameLayer* layer = newGame(makeLevel(0, 1, false, difficulty(60, c.start, c.end)), false);
        ASSERT_NE(layer, nullptr);
        for (ObelNode* b : balls(layer->path1)) EXPECT_TRUE(c.allowed.count(b->color())) << b->color();
    }
    ccScopedRandomSource random(14);
    GameLayer* huge = newGame(makeLevel(0, 1, false, difficulty(2000000000)), false);
    ASSERT_NE(huge, nullptr);
    // Two billion balls are cut to the limit before generation; the extra four are again the
    // overshoot of the last run.
    EXPECT_LE(huge->path1->length(), GameLayer::kMaxBallsPerChain + 4);
    Value nan = difficulty(5);
    // Despite the variable's name the value is a negative number. It must give a force of 0, not
    // one that pushes the chain backwards.
    nan.set("key_fast_part", -3.0);
    GameLayer* slow = newGame(makeLevel(0, 1, false, nan), false);
    EXPECT_EQ(slow->path1->fastEnterPushForce(), 0);
}

TEST_F(SetUpTest, ARestoredLevelHasTheSameBallsIdsAndStates) {
    ccScopedRandomSource random(15);
    // Bad-ball type 1 freezes runs of two, so the chains hold frozen and unfrozen balls to
    // compare.
    MapReader* map = makeLevel(0, 1, true, difficulty(400), Value::dictionary({{"key_prop_type", 1}}));
    GameLayer* level = newGame(map, false);
    ASSERT_NE(level, nullptr);
    run(level);
    level->startLightFinish();
    // 240 frames are four seconds, enough for the fast entry to end; the state check below stops
    // the test if they are not.
    frames(240);  // into play
    ASSERT_EQ(level->gameState, GameLayer::kStatePlay);
    // These values are set by hand so that a restored level holding only defaults cannot pass.
    level->sInfo.basicScore = 1234;
    level->sInfo.maxSystemCombo = 4;
    level->gunAngle = 1.25f;
    level->path1->firstBall()->addInBallMagicEffect(13);
    level->path2->firstBall()->setBallFreeze();
    GameLayerSavePack* pack = level->save();
    // The chains go through the archive, as a saved file carries them.
    auto roundTrip = [](NodeContainer* c) {
        NSData* d = NSKeyedArchiver::archivedDataWithRootObject(c);
        // Null comes back if archiving fails or if the object read back is not a chain, and the
        // ASSERT on the pack catches both.
        return d ? dynamic_cast<NodeContainer*>(NSKeyedUnarchiver::unarchiveObjectWithData(d)) : nullptr;
    };
    struct Seen {
        // Plain values are copied out, so the comparison does not depend on the ball objects or on
        // what happens to them later.
        int32_t id, color, small, effect;
        bool frozen;
    };
    auto seen = [](NodeContainer* c) {
        std::vector<Seen> out;
        for (ObelNode* b = c->firstBall(); b != c->tailBall(); b = b->nextNode())
            out.push_back({b->uniqueID(), b->color(), b->postionIndexSmall(), b->magicEffect(), b->isFreeze()});
        return out;
    };
    // Taken with no frame run since save(), so the snapshot and the pack describe the same moment.
    const std::vector<Seen> before1 = seen(level->path1), before2 = seen(level->path2);
    // Replacing the pack's chains with unarchived copies makes the restored level work from what
    // the archive holds, not from the first level's own objects.
    pack->path1 = roundTrip(level->path1);
    pack->path2 = roundTrip(level->path2);
    ASSERT_TRUE(pack->path1 && pack->path2);
    GameLayer* restored = oldGame(map, pack, false);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->gameState, GameLayer::kStatePlay);
    EXPECT_EQ(restored->sInfo.basicScore, 1234);
    EXPECT_EQ(restored->sInfo.maxSystemCombo, 4);
    EXPECT_FLOAT_EQ(restored->gunAngle, 1.25f);
    for (auto [chain, before] : {std::pair{restored->path1.get(), before1}, std::pair{restored->path2.get(), before2}}) {
        const std::vector<Seen> after = seen(chain);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].id, before[i].id);
            EXPECT_EQ(after[i].color, before[i].color);
            EXPECT_EQ(after[i].small, before[i].small);
            EXPECT_EQ(after[i].effect, before[i].effect);
            EXPECT_EQ(after[i].frozen, before[i].frozen);
        }
        for (ObelNode* b : balls(chain)) {
            ASSERT_NE(b->body(), nullptr);
            // Sprites have to be attached to the new layer and balls to the new chain; either one
            // pointing elsewhere would tie the restored level to other objects.
            EXPECT_EQ(b->body()->parent(), restored);
            EXPECT_EQ(b->parentPath(), chain);
        }
    }
    // The restored level plays at once.
    EXPECT_TRUE(restored->readyBullet);
    // The position is read before a single update, so one frame alone must move the front ball.
    const int32_t front = restored->path1->firstBall()->postionIndexSmall();
    restored->update(1.0f / 60.0f);
    EXPECT_GT(restored->path1->firstBall()->postionIndexSmall(), front);
}

TEST_F(SetUpTest, ALevelSavedDuringTheStartLightComesBackInFastEntry) {
    GameLayer* level = newGame(makeLevel(0, 1, false, difficulty(10)), false);
    // The layer is still in the start-light state here, but the save records fast entry, so a
    // restored level does not run the light again.
    EXPECT_EQ(level->save()->gameState, GameLayer::kStateFastEnter);
}

TEST_F(SetUpTest, TallScreensUseTheIphone5VariantOfAnimationFiles) {
    setWindowHeight(568);
    // The suffix goes before the extension, not at the end of the name.
    EXPECT_EQ(GameLayer::iphone5FileName("im18.json"), "im18-iphone5.json");
    setWindowHeight(480);
    EXPECT_EQ(GameLayer::iphone5FileName("im18.json"), "im18.json");
}

TEST_F(SetUpTest, TheStartLightRunsFortyThreePointsAFrameThenPlayBegins) {
    ccScopedRandomSource random(16);
    GameLayer* level = newGame(makeLevel(0, 1, true, difficulty(10)), false);
    run(level);
    // The steps are called by hand and no frames are run, so the test controls the exact number: 1
    // + 43 = 44 after the first.
    level->updateStartMovingLight(1.0f / 60.0f);
    EXPECT_EQ(level->startIndex1, 44);
    EXPECT_EQ(level->startIndex2, 44);
    const int32_t longest = std::max(level->mapData->lengthOfPath(1), level->mapData->lengthOfPath(2));
    // The light is past the end once 1 + 43 k exceeds the path's length.
    const int calls = (longest - 1) / 43 + 1;
    // One call was made above and the last is kept for below, so the loop makes calls - 2, leaving
    // the light one step short.
    for (int i = 1; i < calls - 1; ++i) level->updateStartMovingLight(1.0f / 60.0f);
    EXPECT_EQ(level->gameState, GameLayer::kStateStartLight);
    level->updateStartMovingLight(1.0f / 60.0f);
    // The longer path decides when the light ends; a shorter one that finishes earlier must not
    // start the fast entry.
    EXPECT_EQ(level->gameState, GameLayer::kStateFastEnter);
    EXPECT_EQ(level->startIndex1, -1);
    EXPECT_EQ(level->startIndex2, -1);
    EXPECT_GE(sounds->effectCount("startlight.mp3"), 1);
    EXPECT_EQ(sounds->effectCount("rollin.mp3"), 1);
    EXPECT_NE(level->gameTimer.get(), nullptr);
}
