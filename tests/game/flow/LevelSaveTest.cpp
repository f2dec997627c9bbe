// A level in progress saved by its controller and read back through its keyed archive: the start light,
// the shot ball sliding in, the one-path record, the play clock across pauses, a full round trip, the
// archive's keys, magic-ball ids no ball carries, and records the level cannot run.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "play/GameLayerSavePack.h"
#include "play/Balloon.h"
#include "play/MagicBonus.h"
#include "support/NSArray.h"
#include "support/NSDate.h"
#include "support/NSDictionary.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSNumber.h"
#include "support/PropertyList.h"

using namespace leveltest;

namespace {

// Every key a record writes, with the form it is written in ('o' object, 'b' bool, 'i' integer, 'f' real)
// and, for objects, whether nil was written.
class KeyRecordingCoder : public NSCoder {
public:
    // One entry per encode call. The object is a plain pointer this coder does not retain, so look
    // into it while the encoded record is still around.
    struct Written {
        std::string key;
        // Raw bytes are recorded as 'd' as well. No expected row uses that form, so a field that
        // started to be written as bytes would fail the form check.
        char form;
        // Meaningful for objects only; the number, bool and bytes entries set it false.
        bool nil;
        NSObject* object;
    };
    // In call order and with repeats kept, so a test can check the order of the keys, and a key
    // written twice makes the list too long.
    std::vector<Written> written;

    // Only objects are kept with their value, because tests open the arrays inside them. The
    // scalar overloads drop the value and note just key and form.
    void encodeObject(NSObject* obj, std::string_view key) override { written.push_back({std::string(key), 'o', !obj, obj}); }
    void encodeBool(bool, std::string_view key) override { written.push_back({std::string(key), 'b', false, nullptr}); }
    void encodeInt64(int64_t, std::string_view key) override { written.push_back({std::string(key), 'i', false, nullptr}); }
    void encodeDouble(double, std::string_view key) override { written.push_back({std::string(key), 'f', false, nullptr}); }
    void encodeBytes(const void*, std::size_t, std::string_view key) override {
        written.push_back({std::string(key), 'd', false, nullptr});
    }
    // The reading half answers like an empty archive: no key present, then nil, false or 0. The
    // tests only ever encode with this coder.
    bool containsValueForKey(std::string_view) const override { return false; }
    NSObject* decodeObjectForKey(std::string_view) override { return nullptr; }
    bool decodeBoolForKey(std::string_view) override { return false; }
    int64_t decodeInt64ForKey(std::string_view) override { return 0; }
    double decodeDoubleForKey(std::string_view) override { return 0; }
    const uint8_t* decodeBytesForKey(std::string_view, std::size_t* length) override {
        // The length is zeroed along with the null result, so a caller that looks at the length
        // first does not act on a stale number.
        if (length) *length = 0;
        return nullptr;
    }
    // Returns the first entry with this key, or null if the key was never written, which differs
    // from an entry whose nil is set. The pointer goes into the vector, so encoding anything more
    // may leave it dangling.
    const Written* find(const std::string& key) const {
        for (const Written& w : written)
            if (w.key == key) return &w;
        return nullptr;
    }
};

// Writes the pack to bytes and reads a new pack from them. The result is null when archiving gave
// no data, when the reader refused the record, or when the root is some other class, so callers
// assert on it before use. The check here is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
GameLayerSavePack* throughArchive(GameLayerSavePack* pack) {
    NSData* d = NSKeyedArchiver::archivedDataWithRootObject(pack);
    EXPECT_NE(d, nullptr);
    return d ? dynamic_cast<GameLayerSavePack*>(NSKeyedUnarchiver::unarchiveObjectWithData(d)) : nullptr;
}

// Lists ball ids from the first ball up to, but not including, the tail node. A null chain gives
// an empty list. Ids are compared because a decoded ball is a new object and its pointer says
// nothing.
std::vector<int32_t> idsOf(NodeContainer* chain) {
    std::vector<int32_t> out;
    if (!chain) return out;
    for (ObelNode* n = chain->firstBall(); n != chain->tailBall(); n = n->nextNode()) out.push_back(n->uniqueID());
    return out;
}

// Every link of the chain answers its neighbour back, each ball names the chain, and the count is right.
bool linksHold(NodeContainer* chain) {
    int32_t count = 0;
    // The walk starts at the head node so that its link to the first ball is checked too. For
    // head, a, b, tail it tests three links (head-a, a-b, b-tail) and counts two balls.
    for (DoublyLinkedListNode* n = chain->head(); n != chain->tail(); n = n->next()) {
        if (!n->next() || n->next()->previous() != n) return false;
        // The head is not counted and not cast to a ball; only the nodes between head and tail
        // are.
        if (n != chain->head()) {
            if (static_cast<ObelNode*>(n)->parentPath() != chain) return false;
            ++count;
        }
    }
    // The walked count must match the chain's own, which catches a ball linked in or out without
    // the length being updated.
    return count == chain->length();
}

}  // namespace

class LevelSaveTest : public LevelTest {
protected:
    // A level in play with empty chains standing still, ready for hand-made balls.
    RecordingLayer* savePlayLayer(bool twoPaths = false) {
        // A fixed seed makes the level the same on each run. The source is local to this helper,
        // so it covers the building of the level and not what a test does afterwards.
        ccScopedRandomSource random(31);
        return inPlayWithEmptyChains(newGame(makeLevel(0, 1, twoPaths, difficulty(2)), false));
    }
};

// Saving has a side effect here: it moves the running level out of the start light as well as
// storing the later state. The state is therefore asserted before the save and checked in the
// level, the pack and the decoded pack after it.
TEST_F(LevelSaveTest, SavingDuringTheStartLightStoresAndRunsTheFastEntry) {
    ccScopedRandomSource random(3);
    GameLayer* level = newGame(makeLevel(0, 1, false, difficulty(10)), false);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->gameState, GameLayer::kStateStartLight);
    GameLayerSavePack* pack = level->save();
    EXPECT_EQ(pack->gameState, GameLayer::kStateFastEnter);
    EXPECT_EQ(level->gameState, GameLayer::kStateFastEnter) << "the running level goes on in the fast entry too";
    GameLayerSavePack* back = throughArchive(pack);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gameState, GameLayer::kStateFastEnter);
    // Any other state is stored as it is and left alone.
    level->gameState = GameLayer::kStatePlay;
    EXPECT_EQ(level->save()->gameState, GameLayer::kStatePlay);
    EXPECT_EQ(level->gameState, GameLayer::kStatePlay);
}

// The start light's end is more than its state: the fast entry's frame loop starts, so a level saved in
// the light (a survival level saved as it begins) brings its chain in; saved under the pause menu it
// waits for the resume.
TEST_F(LevelSaveTest, ALevelSavedInTheStartLightBringsItsChainInAndAPausedOneWaitsForTheResume) {
    // How far the chain's first ball has come along its path (0 before the fast entry moves it).
    auto front = [](GameLayer* l) { return l->path1->length() > 0 ? l->path1->firstBall()->realIndex() : 0; };
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        ccScopedRandomSource random(3);
        GameLayer* level = newGame(makeLevel(0, 1, false, difficulty(10)), false);
        ASSERT_NE(level, nullptr);
        // Unlike the test above, this one needs the level to be stepped by frames, not just to
        // exist.
        run(level);
        ASSERT_EQ(level->gameState, GameLayer::kStateStartLight);
        // The pause comes before the save, so the fast entry is begun while the level is already
        // standing still.
        if (paused) level->pause();
        // The returned pack is ignored; what matters is what the save does to the running level.
        level->save();
        const int32_t before = front(level);
        frames(120);
        if (paused) {
            EXPECT_EQ(front(level), before) << "nothing moves under the pause";
            // The baseline taken before the paused frames stays valid, since the first ball was
            // just shown not to have moved. The frames after the resume alone must bring the chain
            // in.
            level->resume();
            frames(120);
        }
        // The margin of 100 path steps rules out a mere twitch. A chain still empty at the save
        // counts as 0, so there the first ball has to pass 100.
        EXPECT_GT(front(level), before + 100) << "the chain comes in";
    }
}

TEST_F(LevelSaveTest, TheShotBallSlidingInIsLeftOutOfTheArchiveAndFinishesInTheRunningChain) {
    struct Case {
        const char* name;
        int32_t towards;   // the path index beside the hit ball the shot lies towards
        bool becomesCore;  // the shot lands behind the core and takes the drive over
    };
    // The front ball stands at 3000 and the core at 2870, and a larger index is further ahead.
    // 3010 is thus 10 steps ahead of the front ball, and 2860 is 10 steps behind the core.
    const Case cases[] = {{"in front of the first ball", 3010, false}, {"behind the core", 2860, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLayer* layer = savePlayLayer();
        NodeContainer* chain = layer->path1;
        ObelNode* front = addBall(layer, chain, 1, 3000);
        ObelNode* core = addBall(layer, chain, 2, 2870);
        // The rear ball is made the drive, so a shot that lands behind it has a drive to take
        // over.
        chain->assignMainEngine(core, 0);
        ObelNode* hit = c.becomesCore ? core : front;
        const CGPoint at = hit->body()->position();
        const CGPoint beside = layer->mapData->infoOf(c.towards, 1)->position();
        // The shot is placed halfway between the hit ball and the point beside it, so it overlaps
        // the ball but lies clearly on the wanted side. With a hit ball at 3000 and a target of
        // 3010 that is roughly index 3005.
        ObelNode* shot = flyingBall(layer, 3, ccpAdd(at, ccpMult(ccpSub(beside, at), 0.5f)));
        // One step is enough for the hit. The asserts below pin the state the save must cope with:
        // the shot already counts as a third ball of the chain but is still sliding in, and in the
        // second case it holds the drive.
        layer->update(1.0f / 60.0f);
        ASSERT_EQ(layer->insertingBullet, shot);
        ASSERT_EQ(chain->length(), 3);
        ASSERT_EQ(chain->mainEngine()->engineCore() == shot, c.becomesCore);

        GameLayerSavePack* back = throughArchive(layer->save());
        ASSERT_NE(back, nullptr);
        // Two ids for a chain of three: the shot's is missing, and the other two keep their order
        // from front to back.
        EXPECT_EQ(idsOf(back->path1), (std::vector<int32_t>{front->uniqueID(), core->uniqueID()}));
        ASSERT_NE(back->path1->mainEngine()->engineCore(), nullptr);
        EXPECT_EQ(back->path1->mainEngine()->engineCore()->uniqueID(), core->uniqueID())
            << "the drive goes back to the ball the shot took it from";

        // The running chain is untouched: the shot is still in it, every link holds, and it arrives.
        EXPECT_EQ(chain->length(), 3);
        // The mark that keeps a ball out of the archive may last only as long as the save. Left
        // behind, it would still name the shot after that ball had become an ordinary part of the
        // chain.
        EXPECT_EQ(chain->archiveLeavesOut(), nullptr);
        EXPECT_TRUE(linksHold(chain));
        EXPECT_EQ(shot->parentPath(), chain);
        layer->pause();
        layer->resume();
        // At most 12 steps of 1/60 s, or 0.2 s of play, and fewer if the slide ends sooner. The
        // limit makes a stuck insertion fail the check below instead of looping for ever.
        for (int i = 0; i < 12 && layer->insertingBullet; ++i) layer->update(1.0f / 60.0f);
        EXPECT_EQ(layer->insertingBullet, nullptr) << "the insertion ends after the resume";
        EXPECT_EQ(chain->length(), 3);
        EXPECT_TRUE(linksHold(chain));
        const std::vector<int32_t> ids = idsOf(chain);
        // Exactly one: the shot was neither lost from the chain nor linked in twice.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), shot->uniqueID()), 1);
    }
}

TEST_F(LevelSaveTest, AOnePathLevelWritesNoSecondChainAndNoSecondMagicBalls) {
    RecordingLayer* layer = savePlayLayer(false);
    ASSERT_EQ(layer->path2, nullptr);
    ObelNode* a = addBall(layer, layer->path1, 1, 2000);
    addBall(layer, layer->path1, 2, 1870);
    // Only one of the two balls is magic, so the id list below must hold one number and not the
    // whole chain.
    layer->magicBalls->addObject(a);
    KeyRecordingCoder coder;
    layer->save()->encodeWithCoder(&coder);
    const KeyRecordingCoder::Written* path2 = coder.find("k-path2");
    ASSERT_NE(path2, nullptr);
    // The key is present with nil as its value, not left out, so one-path and two-path levels
    // write the same set of keys.
    EXPECT_TRUE(path2->nil);
    const KeyRecordingCoder::Written* second = coder.find("k-magicballs2");
    ASSERT_NE(second, nullptr);
    auto* ids2 = dynamic_cast<NSArray*>(second->object);
    ASSERT_NE(ids2, nullptr);
    // The second list differs from the second chain: it is an empty array, not nil.
    EXPECT_EQ(ids2->count(), 0u);
    auto* ids1 = dynamic_cast<NSArray*>(coder.find("k-magicballs1")->object);
    ASSERT_NE(ids1, nullptr);
    ASSERT_EQ(ids1->count(), 1u);
    // The list stores ids as numbers, not the balls themselves. Reading back turns each id into a
    // ball of the decoded chain, which the end of this test checks.
    EXPECT_EQ(dynamic_cast<NSNumber*>(ids1->objects()[0].get())->intValue(), a->uniqueID());
    GameLayerSavePack* back = throughArchive(layer->save());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->path2, nullptr);
    ASSERT_EQ(back->magicBalls->count(), 1u);
    EXPECT_EQ(static_cast<ObelNode*>(back->magicBalls->objectAtIndex(0))->uniqueID(), a->uniqueID());
}

TEST_F(LevelSaveTest, TheArchiveHoldsTheTwentySixKeysInOrderWithTheirFormsAndNoLevelAddress) {
    RecordingLayer* layer = savePlayLayer(true);
    addBall(layer, layer->path1, 1, 2000);
    KeyRecordingCoder coder;
    layer->save()->encodeWithCoder(&coder);
    // Keys are compared letter by letter, so odd spellings such as "k-winpraticleindex1" are part
    // of the stored form. Correcting one here or in the record would change what is written. Note
    // also that "key_IsEasyGameMode" is an integer, not a bool.
    const std::vector<std::pair<std::string, char>> expected = {
        {"k-path1", 'o'},           {"k-path2", 'o'},           {"k-magictimer", 'f'},
        {"k-sinfo", 'o'},           {"key_Balloon_Array", 'o'}, {"k-magicballs1", 'o'},
        {"k-magicballs2", 'o'},     {"k-magicbonus", 'o'},      {"k-pointershow", 'b'},
        {"k-pointershowtime", 'f'}, {"k-fastentertime", 'f'},   {"k-gunangle", 'f'},
        {"k-gunstate", 'i'},        {"k-winpraticleindex1", 'i'}, {"k-winparticleindex2", 'i'},
        {"k-gamestate", 'i'},       {"k-addballoontimer", 'f'}, {"key_have_done_obel_voice_back", 'b'},
        {"key_IsEasyGameMode", 'i'}, {"key_IsShoot", 'b'},      {"key_isSendBallSlow", 'b'},
        {"key_sendBallSlowTimer", 'f'}, {"key_topCloud", 'o'},  {"key_isGunRotated", 'b'},
        {"key_gunRotatedTimer", 'f'}, {"key_SinglePointTimes", 'i'}};
    // This must be an ASSERT, since the loop below indexes the written list by the expected size.
    ASSERT_EQ(coder.written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(coder.written[i].key, expected[i].first) << i;
        EXPECT_EQ(coder.written[i].form, expected[i].second) << expected[i].first;
    }
    EXPECT_TRUE(coder.find("key_topCloud")->nil);
    // No ball was added to the second chain, so it is written because the level has a second path,
    // not because there is something on it.
    EXPECT_FALSE(coder.find("k-path2")->nil) << "a two-path level writes its second chain";
    std::vector<std::string> listed;
    for (const auto& [k, f] : expected) listed.push_back(k);
    EXPECT_EQ(GameLayerSavePack::archiveKeys(), listed);
    // "k-sinfo": eleven numbers, the ninth (play time) a real number, the others integers.
    auto* info = dynamic_cast<NSArray*>(coder.find("k-sinfo")->object);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->count(), 11u);

    // The archive as written: the record's own keys are these and nothing else (no pack or level).
    NSData* data = NSKeyedArchiver::archivedDataWithRootObject(layer->save());
    ASSERT_NE(data, nullptr);
    bool ok = false;
    // The archive is read as a plain property list, without the unarchiver, to see the keys that
    // are really in the bytes.
    const Value plist = PropertyList::read(data->bytes(), data->length(), &ok);
    ASSERT_TRUE(ok);
    const Value& objects = plist["$objects"];
    ASSERT_TRUE(objects.isArray());
    // A keyed archive keeps its objects in one flat table, and "$top" only holds a reference to
    // the root's place in it.
    const Value& rootRef = plist["$top"]["root"];
    int64_t root = -1;
    // The reference may come as a dictionary with a "CF$UID" number or as a bare integer. If it is
    // neither, root stays -1 and the range check below fails before the table is indexed.
    if (rootRef.isDictionary() && rootRef["CF$UID"].isInteger()) root = rootRef["CF$UID"].longLongValue();
    else if (rootRef.isInteger()) root = rootRef.longLongValue();
    ASSERT_GE(root, 0);
    ASSERT_LT(static_cast<std::size_t>(root), objects.asArray().size());
    const Value& record = objects.asArray()[static_cast<std::size_t>(root)];
    ASSERT_TRUE(record.isDictionary());
    std::set<std::string> keys;
    for (const auto& [k, v] : record.asDictionary()) keys.insert(k);
    // "$class" is added by the archiver to each object it describes, so it is not one of the
    // record's own keys.
    keys.erase("$class");
    EXPECT_EQ(keys, std::set<std::string>(listed.begin(), listed.end()));
    for (const std::string& k : keys) {
        std::string lower;
        // Lower-casing lets one search catch any capitalisation, such as packNumber. The cast to
        // unsigned char is needed because tolower is undefined for negative char values.
        for (char ch : k) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower.find("packnumber"), std::string::npos) << k;
        EXPECT_EQ(lower.find("levelnumber"), std::string::npos) << k;
    }
}

TEST_F(LevelSaveTest, TheStoredPlayTimeCountsNoPausedTime) {
    RecordingLayer* layer = savePlayLayer();
    addBall(layer, layer->path1, 1, 2000);
    layer->sInfo.gameTime = 0;
    // Moving the start of the clock back stands in for waiting five seconds. The 0.25 s tolerance
    // below absorbs the real time the test itself takes.
    layer->gameTimer = NSDate::dateWithTimeIntervalSinceNow(-5);  // five seconds played
    layer->pause();
    EXPECT_NEAR(layer->sInfo.gameTime, 5.0f, 0.25f);
    // Paused for long: a second pause (the pause menu, then leaving for the street) and saves add nothing.
    layer->pause();
    EXPECT_NEAR(layer->sInfo.gameTime, 5.0f, 0.25f) << "a second pause counted the paused stretch";
    EXPECT_NEAR(layer->save()->sInfo.gameTime, 5.0f, 0.25f);
    layer->resume();
    layer->gameTimer = NSDate::dateWithTimeIntervalSinceNow(-3);  // three more seconds played
    // Saved in play: the running stretch counts, and the running level's own count is left alone.
    GameLayerSavePack* back = throughArchive(layer->save());
    ASSERT_NE(back, nullptr);
    // The 5 seconds already counted plus the 3 of the running stretch make 8.
    EXPECT_NEAR(back->sInfo.gameTime, 8.0f, 0.25f);
    // The clock is still running after the save. Had the save added its 3 seconds to the level's
    // count, the next pause would add the same stretch again and give 11 instead of 8.
    EXPECT_NEAR(layer->sInfo.gameTime, 5.0f, 0.25f);
}

TEST_F(LevelSaveTest, ATwoPathLevelWithMagicBallsADropAndBalloonsComesBackWhole) {
    ccScopedRandomSource random(15);
    MapReader* map = makeLevel(0, 1, true, difficulty(400));
    GameLayer* level = newGame(map, false);
    ASSERT_NE(level, nullptr);
    run(level);
    // Ends the light directly instead of waiting for it; the frames after it carry the chains
    // through the fast entry.
    level->startLightFinish();
    frames(240);  // into play
    ASSERT_EQ(level->gameState, GameLayer::kStatePlay);
    // Both chains need more than three balls so that the indexes 1 and 2 used below name real
    // balls.
    ASSERT_GT(level->path1->length(), 3);
    ASSERT_GT(level->path2->length(), 3);
    ObelNode* magic1 = level->path1->nodeAtIndex(1);
    ObelNode* magic2 = level->path2->nodeAtIndex(2);
    level->magicBalls->removeAllObjects();
    // Path 2's ball goes in first on purpose. The decoded list has path 1's first, which shows
    // that the order comes from the two id lists and not from this array.
    level->magicBalls->addObject(magic2);
    level->magicBalls->addObject(magic1);
    MagicBonus* drop = MagicBonus::bonusWithPosition(CGPointMake(160, 240), 0);
    ASSERT_NE(drop, nullptr);
    drop->setLifeTime(4.5f);
    level->restoreMagicBonus(drop);
    level->balloonArray_->removeAllObjects();
    level->addBalloonWithArray(nullptr);
    ASSERT_GT(level->balloonArray_->count(), 0u);
    // The values all differ, so two fields swapped in writing or reading would show. The fractions
    // used here and below, such as 47.5 and 0.25, are exact in binary and lose nothing between
    // float and double.
    level->sInfo = GameScoreInfos{3, 2, 40, 12345, 500, 6, 7, 8, 47.5f, 9, 10};
    level->gameTimer = nullptr;  // the clock stands: the stored time is exactly the count
    level->pointerShow = true;
    level->pointerShowTimer = 1.5f;
    level->fastEnterTimer = 0.25f;
    level->gunAngle = -0.75f;
    level->gunState = 2;
    level->singlePointTimes_ = 4;
    level->winIndex1 = 120;
    level->winIndex2 = 340;
    level->addBalloonTimer = 12.5f;
    level->addInBallMagicEffectTimer = 3.25f;
    level->haveDoneObelVoiceBack = true;
    level->isEasyGameMode_ = 1;
    level->isSendBallSlow_ = true;
    level->sendBallSlowTimer_ = 2.75f;
    level->isGunRotated_ = true;
    level->gunRotatedTimer_ = 6.5f;

    std::vector<NSMutableDictionary*> balloonsBefore;
    // Each balloon is described before the save by its own dictionary, which gives something to
    // compare the stored entries with by value.
    for (NSObject* o : *level->balloonArray_) balloonsBefore.push_back(static_cast<Balloon*>(o)->saveDic());
    const std::vector<int32_t> ids1 = idsOf(level->path1), ids2 = idsOf(level->path2);

    GameLayerSavePack* back = throughArchive(level->save());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(idsOf(back->path1), ids1);
    EXPECT_EQ(idsOf(back->path2), ids2);
    // Pairs each ball's colour with its path index, in chain order. Matching ids alone would not
    // show a ball that came back in the wrong place or colour.
    auto positions = [](NodeContainer* c) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (ObelNode* n = c->firstBall(); n != c->tailBall(); n = n->nextNode())
            out.emplace_back(n->color(), n->postionIndexSmall());
        return out;
    };
    EXPECT_EQ(positions(back->path1), positions(level->path1));
    EXPECT_EQ(positions(back->path2), positions(level->path2));
    // Magic balls: path 1's first, then path 2's, each found in its decoded chain.
    ASSERT_EQ(back->magicBalls->count(), 2u);
    auto* m1 = static_cast<ObelNode*>(back->magicBalls->objectAtIndex(0));
    auto* m2 = static_cast<ObelNode*>(back->magicBalls->objectAtIndex(1));
    EXPECT_EQ(m1->uniqueID(), magic1->uniqueID());
    // The magic ball must belong to the decoded chain. One that was only a copy with the same id
    // would not follow what happens to that chain.
    EXPECT_EQ(m1->parentPath(), back->path1.get());
    EXPECT_EQ(m2->uniqueID(), magic2->uniqueID());
    EXPECT_EQ(m2->parentPath(), back->path2.get());
    ASSERT_NE(back->magicBonus, nullptr);
    EXPECT_EQ(back->magicBonus->name(), drop->name());
    EXPECT_FLOAT_EQ(back->magicBonus->lifeTime(), 4.5f);
    EXPECT_FLOAT_EQ(back->magicBonus->corePosition().x, drop->corePosition().x);
    EXPECT_FLOAT_EQ(back->magicBonus->corePosition().y, drop->corePosition().y);
    ASSERT_EQ(back->balloonInfoArray->count(), balloonsBefore.size());
    for (std::size_t i = 0; i < balloonsBefore.size(); ++i)
        EXPECT_TRUE(back->balloonInfoArray->objectAtIndex(static_cast<uint32_t>(i))->isEqual(balloonsBefore[i])) << i;
    // The eleven score numbers and every timer.
    const GameScoreInfos& s = back->sInfo;
    // The ten integers are compared as one list, so a failure prints them side by side; the play
    // time is a float and is checked on its own.
    EXPECT_EQ(std::vector<int32_t>({s.playerCombo, s.systemCombo, s.throughGapBonus, s.basicScore, s.bonusScore,
                                    s.giftShotCount, s.goldShotCount, s.customerFeelGoodCount, s.maxPlayerCombo,
                                    s.maxSystemCombo}),
              std::vector<int32_t>({3, 2, 40, 12345, 500, 6, 7, 8, 9, 10}));
    EXPECT_FLOAT_EQ(s.gameTime, 47.5f);
    EXPECT_TRUE(back->pointerShow);
    EXPECT_FLOAT_EQ(back->pointerShowTimer, 1.5f);
    EXPECT_FLOAT_EQ(back->fastEnterTimer, 0.25f);
    EXPECT_FLOAT_EQ(back->gunAngle, -0.75f);
    EXPECT_EQ(back->gunState, 2);
    EXPECT_EQ(back->singlePointTimes, 4);
    EXPECT_EQ(back->winIndex1, 120);
    EXPECT_EQ(back->winIndex2, 340);
    EXPECT_EQ(back->gameState, GameLayer::kStatePlay);
    EXPECT_FLOAT_EQ(back->addBalloonTimer, 12.5f);
    EXPECT_FLOAT_EQ(back->addInBallMagicEffectTimer, 3.25f);
    EXPECT_TRUE(back->haveDoneObelVoiceBack);
    EXPECT_EQ(back->isEasyGameMode, 1);
    EXPECT_TRUE(back->isSendBallSlow);
    EXPECT_FLOAT_EQ(back->sendBallSlowTimer, 2.75f);
    EXPECT_TRUE(back->isGunRotated);
    EXPECT_FLOAT_EQ(back->gunRotatedTimer, 6.5f);
    EXPECT_EQ(back->topCloud, nullptr);

    // The level rebuilt from it has the same chains, drop and balloons.
    GameLayer* restored = GameLayer::layerWithOldGame(map, back, false);
    // The map is passed in again because the record does not say which level it belongs to.
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(idsOf(restored->path1), ids1);
    EXPECT_EQ(idsOf(restored->path2), ids2);
    ASSERT_NE(restored->magicBonusDrop(), nullptr);
    EXPECT_EQ(restored->magicBonusDrop()->name(), drop->name());
    EXPECT_EQ(restored->balloonArray_->count(), balloonsBefore.size());
    EXPECT_EQ(restored->magicBalls->count(), 2u);
    EXPECT_EQ(restored->sInfo.basicScore, 12345);
}

TEST_F(LevelSaveTest, MagicBallIdsNoBallCarriesAreSkipped) {
    RecordingLayer* layer = savePlayLayer(true);
    ObelNode* a = addBall(layer, layer->path1, 1, 2000);
    ObelNode* b = addBall(layer, layer->path2, 2, 2000);
    // A ball naming chain 1 that the chain does not hold (it left it): its id is written, found nowhere.
    ObelNode* gone = ObelNode::nodeWithColor(3, 3);
    // Only the parent is set; the ball is never added to the chain. That is enough for its id to
    // be listed under path 1.
    gone->setParentPath(layer->path1);
    layer->magicBalls->addObject(a);
    // Placed between the two real balls, so the check also shows that reading goes on after an id
    // that is not found.
    layer->magicBalls->addObject(gone);
    layer->magicBalls->addObject(b);
    KeyRecordingCoder coder;
    layer->save()->encodeWithCoder(&coder);
    // Two ids under path 1, a and the stray one. With b's under path 2, three ids are written and
    // two balls come back.
    ASSERT_EQ(dynamic_cast<NSArray*>(coder.find("k-magicballs1")->object)->count(), 2u);
    GameLayerSavePack* back = throughArchive(layer->save());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->magicBalls->count(), 2u) << "nothing stands in for the missing ball";
    EXPECT_EQ(static_cast<ObelNode*>(back->magicBalls->objectAtIndex(0))->uniqueID(), a->uniqueID());
    EXPECT_EQ(static_cast<ObelNode*>(back->magicBalls->objectAtIndex(1))->uniqueID(), b->uniqueID());
}

TEST_F(LevelSaveTest, RecordsTheLevelCannotRunDecodeAsNothing) {
    struct Case {
        const char* name;
        // Applied to the pack after the save and before archiving, so the bad value really is in
        // the bytes.
        std::function<void(GameLayerSavePack*)> damage;
        bool decodes;
    };
    // The undamaged row comes first to show that this record decodes, so a refusal further down is
    // due to the damage. The limits are tested from both sides: state 11 passes and 12 does not,
    // gun 4 passes and 5 does not.
    const Case cases[] = {
        {"as saved", [](GameLayerSavePack*) {}, true},
        {"no first chain", [](GameLayerSavePack* p) { p->path1 = nullptr; }, false},
        {"the same chain on both paths", [](GameLayerSavePack* p) { p->path2 = p->path1; }, false},
        {"state 11, the last", [](GameLayerSavePack* p) { p->gameState = GameLayer::kStateIdle; }, true},
        {"state 12", [](GameLayerSavePack* p) { p->gameState = 12; }, false},
        {"state -1", [](GameLayerSavePack* p) { p->gameState = -1; }, false},
        {"gun 4, the last", [](GameLayerSavePack* p) { p->gunState = 4; }, true},
        {"gun 5", [](GameLayerSavePack* p) { p->gunState = 5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for each row, so that damage such as one chain shared by both paths cannot
        // carry over into the next.
        RecordingLayer* layer = savePlayLayer(true);
        addBall(layer, layer->path1, 1, 2000);
        GameLayerSavePack* pack = layer->save();
        c.damage(pack);
        NSData* d = NSKeyedArchiver::archivedDataWithRootObject(pack);
        ASSERT_NE(d, nullptr);
        // Archiving must succeed even for a damaged pack; it is the reading side that refuses, by
        // giving null.
        EXPECT_EQ(dynamic_cast<GameLayerSavePack*>(NSKeyedUnarchiver::unarchiveObjectWithData(d)) != nullptr, c.decodes);
    }
    // Numbers beyond what play steps are clamped, not refused.
    RecordingLayer* layer = savePlayLayer();
    addBall(layer, layer->path1, 1, 2000);
    GameLayerSavePack* pack = layer->save();
    pack->sInfo.basicScore = -5;
    // Not-a-number is false in every ordered comparison, so a plain range check can let it
    // through. It has to come back as 0.
    pack->sInfo.gameTime = std::nanf("");
    pack->pointerShowTimer = 1e30f;
    pack->gunAngle = std::numeric_limits<float>::infinity();
    pack->winIndex1 = -7;
    pack->singlePointTimes = 2000000000;
    GameLayerSavePack* back = throughArchive(pack);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sInfo.basicScore, 0);
    EXPECT_EQ(back->sInfo.gameTime, 0.0f);
    EXPECT_LE(back->pointerShowTimer, savedNumbers::kMaxSeconds);
    // An infinite angle becomes 0, unlike the oversized timer above, which only has to end up
    // within its limit.
    EXPECT_EQ(back->gunAngle, 0.0f);
    // The lower bound here is -1, not 0 as for the score, so -7 comes back as -1.
    EXPECT_EQ(back->winIndex1, -1);
    EXPECT_LE(back->singlePointTimes, savedNumbers::kMaxHits);
}
