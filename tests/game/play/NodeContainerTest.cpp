// The chain and its engines: the standard force by the front's progress (one and two paths, scales), the
// main-force rules, ramps, speed effects, the back engine and the lock, fast moves, the magic-ball interval
// by zone, ball lookup, and the archive form (engine keys only with balls, the core found by id, the lock not
// archived, the resume after inertia, damaged archives).
#include <gtest/gtest.h>

#include <cmath>

#include "ChainTestSupport.h"
#include "play/SavedNumbers.h"
#include "support/NSArray.h"

using namespace chaintest;

namespace {

// The largest index whose share of the path, as the chain computes it, is at most `share`.
int32_t lastIndexAtOrBelow(int32_t last, float share) {
    // The guess starts two above the truncated product, so float rounding can't leave it below the
    // answer, and then steps down. With last = 1000 and share = 0.2 it tries 202 and 201, and
    // stops at 200, since 200/1000 is not above 0.2. The quotient is taken in float because the
    // expected bands compare the same float quotient; last must be positive.
    int32_t i = static_cast<int32_t>(share * static_cast<float>(last)) + 2;
    while (static_cast<float>(i) / static_cast<float>(last) > share) --i;
    return i;
}

// The random source answers r = 0.5 (random() = 2^30) every time.
void halfRandom() {
    // A constant draw turns the interval formulas into single numbers, for instance 16 + 9r into
    // 20.5, so they can be compared directly. It has to be set before a chain is created, because
    // creation already draws an interval.
    ccSetRandomSource([] { return 1L << 30; });
}

// The easy-mode factor defaults to 0, so a test that passes true for the easy flag has to give its
// own. A speed scale of 1 leaves the main force equal to the standard force.
Value difficultyWith(double speedScale, double magicScale, double easyMagicScale = 0) {
    return Value::dictionary({{"key_speed_scale", speedScale},
                              {"key_add_magic_effect_time_scale", magicScale},
                              {"key_easyMode_add_magic_effect_time_scale", easyMagicScale}});
}

}  // namespace

TEST_F(ChainTest, TheStandardForceFollowsTheFrontsProgress) {
    for (bool twoPaths : {false, true}) {
        MapReader* map = straightMap(twoPaths, difficultyWith(1, 1));
        // The last valid index, not the length, is the divisor, so a share of 1.0 is the end of
        // the path.
        const int32_t last = map->lengthOfPath(1) - 1;
        const struct {
            float share;
            int above;  // 0: the last index at the share, 1: the one after it
            // Two paths give three fifths of the one-path force: 50 becomes 30, 35 becomes 21, 20
            // becomes 12 and 5 becomes 3.
            int32_t force, twoPathForce;
        } cases[] = {{0.0f, 0, 50, 30},  {0.2f, 0, 50, 30},  {0.2f, 1, 35, 21}, {0.21f, 0, 35, 21},
                     {0.55f, 0, 35, 21}, {0.55f, 1, 20, 12}, {0.85f, 0, 20, 12}, {0.85f, 1, 5, 3},
                     {0.86f, 0, 5, 3},   {1.0f, 0, 5, 3}};
        for (const auto& c : cases) {
            NodeContainer* chain = chainOn(map);
            // The helper finds the last index still inside the band; adding 1 gives the first
            // index of the next one.
            const int32_t index = lastIndexAtOrBelow(last, c.share) + c.above;
            ObelNode* front = addBall(chain, 1, index, false);
            chain->assignMainEngine(front, 0);
            chain->updateStandardMainEnginePushForce(false, 1);
            EXPECT_EQ(chain->standardMainEnginePushForce(), twoPaths ? c.twoPathForce : c.force)
                << c.share << "+" << c.above << (twoPaths ? " two paths" : "");
            // Scale 2 or more: 50 × scale whatever the progress.
            chain->updateStandardMainEnginePushForce(false, 2);
            // The two-path reduction does not apply here: the result is 50 × 2 = 100 on both maps.
            EXPECT_EQ(chain->standardMainEnginePushForce(), 100);
            chain->updateStandardMainEnginePushForce(false, 3);
            EXPECT_EQ(chain->standardMainEnginePushForce(), 150);
        }
    }
}

// The force depends on the ball found by walking forward from the engine's core while neighbours
// touch. Touching balls lie 130 indexes apart here, so the walk can be steered by opening and
// closing one gap.
TEST_F(ChainTest, TheFrontIsTheLastTouchingBallAheadOfTheCore) {
    MapReader* map = straightMap(false, difficultyWith(1, 1));
    const int32_t last = map->lengthOfPath(1) - 1;
    // The two indexes lie in different bands, so the resulting force tells which ball was taken as
    // the front.
    const int32_t far = lastIndexAtOrBelow(last, 0.5f);  // 35
    const int32_t near = 10;                              // 50
    NodeContainer* chain = chainOn(map);
    // Balls are added from the front of the chain to its back, as each new one goes behind the
    // last; the core is therefore added last.
    ObelNode* first = addBall(chain, 1, far, false);
    ObelNode* second = addBall(chain, 1, near + 260, false);
    ObelNode* third = addBall(chain, 1, near + 130, false);
    ObelNode* core = addBall(chain, 1, near, false);
    (void)second;
    (void)third;
    // A gap between the first ball and the rest: the front is the ball behind the gap.
    chain->assignMainEngine(core, 0);
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->standardMainEnginePushForce(), 50);
    // Closed up to the first ball: the front is the first ball.
    first->setPostionIndexSmall((near + 390) * 10);
    // Small positions count ten to an index. The first ball now stands at 400, exactly 130 ahead
    // of the second at 270, so the walk no longer stops at the second.
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->standardMainEnginePushForce(), 35);
    // The core is the first ball itself.
    first->setPostionIndexSmall(far * 10);
    chain->assignMainEngine(first, 0);
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->standardMainEnginePushForce(), 35);
    // A core that has left the chain counts from the first ball, without following stale links.
    chain->assignMainEngine(core, 0);
    // A removed node keeps the links to its old neighbours, so a walk starting from this core
    // would still find balls. The flag set next marks the core as gone from the path.
    chain->removeNode(core);
    core->setHaveRemoveFromPath(true);
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->standardMainEnginePushForce(), 35);
}

// The standard force is recomputed on each update, but it is copied into the main engine,
// multiplied by the map's speed scale, only under certain conditions. The steps below block that
// copy in turn by an equal force, a running ramp and a speed effect.
TEST_F(ChainTest, TheMainForceFollowsTheStandardOnlyWhenNothingElseGoverns) {
    MapReader* map = straightMap(false, difficultyWith(1.5, 1));
    NodeContainer* chain = chainOn(map);
    ObelNode* front = addBall(chain, 1, 10, false);
    chain->assignMainEngine(front, 80);
    chain->updateStandardMainEnginePushForce(false, 1);
    // The start force of 80 differs from the standard 50, so the update takes over. The scale goes
    // into the engine's force alone; the effected force keeps the unscaled 50.
    EXPECT_EQ(chain->mainEngine()->pushForce(), 75);  // int(1.5 × 50)
    EXPECT_EQ(chain->magicEffectedMainEnginePushForce(), 50);
    // Equal to the standard force: nothing changes, not even the effected force.
    chain->magicEffectChangeMainEngienPushForce(7);
    // The comparison uses the unscaled value: a main force of 50 matches the standard 50 and is
    // left alone, although a copy would have made it 75. The 7 set before is a marker that would
    // be overwritten if the copy ran.
    chain->changeMainEnginePushForce(50);
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 50);
    EXPECT_EQ(chain->magicEffectedMainEnginePushForce(), 7);
    // While a ramp runs or a speed effect governs, the standard force changes but the main force does not.
    front->setPostionIndexSmall(lastIndexAtOrBelow(map->lengthOfPath(1) - 1, 0.86f) * 10 + 10);
    // Progress is read from the real index, while contact between balls is read from the small
    // position, so both are set. The ball now stands one index past the 0.86 share, in the band
    // with force 5.
    front->setRealIndex(front->postionIndexSmall() / 10);
    chain->changeMainEnginePushForce(40);
    // The ramp has started but no step has run, so the main force must still read 40 after the
    // update.
    chain->slowChangeMainEnginePush(10);
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->standardMainEnginePushForce(), 5);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 40);
    // Setting the force directly cancels the ramp, which leaves the speed effect below as the one
    // remaining block.
    chain->changeMainEnginePushForce(40);  // ends the ramp
    EXPECT_FALSE(chain->mainEngineIsSlowResume());
    chain->setMagicIsEffectMainEnginePushForce(true);
    // Index 10 is back in the first band, so the standard force has to change from 5 to 50 for the
    // check to mean anything.
    front->setRealIndex(10);
    chain->updateStandardMainEnginePushForce(false, 1);
    EXPECT_EQ(chain->standardMainEnginePushForce(), 50);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 40);
    chain->setMagicIsEffectMainEnginePushForce(false);
    // Unlike the periodic update, this call ignores the map's scale: it gives 50, not 75.
    chain->changeMainEnginePushForceToStandard();
    EXPECT_EQ(chain->mainEngine()->pushForce(), 50);  // unscaled
}

// A ramp step sets target − remaining / length × gap, truncated to an integer, and then counts the
// remaining steps down. The first step thus gives 50 − 60/60 × 30 = 20, the force the ramp began
// with.
TEST_F(ChainTest, ARampSetsTheStartOnItsFirstStepAndTheTargetOnItsLast) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* front = addBall(chain, 1, 10, false);
    chain->assignMainEngine(front, 20);
    // The target comes from the effected force, so it must be set before the ramp starts. The gap
    // is fixed at that moment as target minus current force, here 50 − 20 = 30.
    chain->magicEffectChangeMainEngienPushForce(50);
    chain->slowChangeMainEnginePush(60);
    EXPECT_TRUE(chain->mainEngineIsSlowResume());
    EXPECT_EQ(chain->slowResumeGap(), 30);
    std::vector<int32_t> forces;
    for (int step = 1; step <= 60; ++step) {
        chain->updateSlowResume();
        forces.push_back(chain->mainEngine()->pushForce());
        // The flag has to drop on step 60 itself, not on the call after it.
        EXPECT_EQ(chain->mainEngineIsSlowResume(), step < 60) << step;
    }
    EXPECT_EQ(forces[0], 20);
    EXPECT_EQ(forces[1], 20);  // int(50 − 59/60 × 30) = int(20.5)
    // Step 59 runs with two steps remaining: 50 − 2/60 × 30 = 49.
    EXPECT_EQ(forces[58], 49);
    // By the formula the last step would give 50 − 1/60 × 30 = 49.5, truncated to 49. It assigns
    // the target directly instead, so truncation can't leave the force one short.
    EXPECT_EQ(forces[59], 50);
    for (std::size_t i = 1; i < forces.size(); ++i) EXPECT_GE(forces[i], forces[i - 1]);
    // A ramp down ends exactly at its target too, and a ramp of no length (a damaged save) ends at once.
    chain->magicEffectChangeMainEngienPushForce(3);
    // The gap is signed: 3 − 50 = −47, so the same formula runs downwards.
    chain->slowChangeMainEnginePush(7);
    for (int step = 0; step < 7; ++step) chain->updateSlowResume();
    EXPECT_EQ(chain->mainEngine()->pushForce(), 3);
    chain->magicEffectChangeMainEngienPushForce(44);
    // With length 0 the remaining share would be a division by zero; the step must go straight to
    // the target.
    chain->slowChangeMainEnginePush(0);
    chain->updateSlowResume();
    EXPECT_EQ(chain->mainEngine()->pushForce(), 44);
    EXPECT_FALSE(chain->mainEngineIsSlowResume());
}

// When the effect's time is used up, the chain clears the flag, puts the effected force back to
// the standard force and starts a new ramp of 60 steps towards it, replacing the ramp that led to
// 120.
TEST_F(ChainTest, ASpeedEffectRunsOutIntoARampToTheStandardForce) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* front = addBall(chain, 1, 10, false);
    chain->assignMainEngine(front, 50);
    chain->magicEffectChangeMainEngienPushForce(120);
    chain->slowChangeMainEnginePush(60);
    chain->setMagicIsEffectMainEnginePushForce(true);
    chain->setMagicEffectTimer(0.1f);
    // Half of the 0.1 seconds is used here, so the effect must still hold. The second call brings
    // the timer to exactly zero, which already counts as run out.
    chain->updateMagicEffect(0.05f);
    EXPECT_TRUE(chain->magicIsEffectMainEnginePushForce());
    EXPECT_EQ(chain->slowResumeTarget(), 120);
    chain->updateMagicEffect(0.05f);
    EXPECT_FALSE(chain->magicIsEffectMainEnginePushForce());
    EXPECT_EQ(chain->magicEffectedMainEnginePushForce(), 50);
    EXPECT_TRUE(chain->mainEngineIsSlowResume());
    EXPECT_EQ(chain->slowResumeOperatingTime(), 60);
    EXPECT_EQ(chain->slowResumeTarget(), 50);
}

// The lock sits in the engine and makes it ignore new forces, whichever route they take: directly,
// through the chain or by assigning a core. Starting the back engine still stops the main engine,
// lock or not.
TEST_F(ChainTest, TheLockAndTheBackEngine) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* front = addBall(chain, 1, 10, false);
    chain->assignMainEngine(front, 30);
    chain->lockMainEngine();
    chain->mainEngine()->setPushForce(99);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 30);
    chain->changeMainEnginePushForce(12);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 30);
    // Assigning a core to a locked engine leaves its force at 30; the 13 is dropped.
    chain->assignMainEngine(front, 13);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 30);
    for (bool helpLife : {false, true}) {
        // A ramp is started first to show that activation cancels it; otherwise its later steps
        // would still be aiming at a non-zero force.
        chain->slowChangeMainEnginePush(60);
        helpLife ? chain->activeObelEngineForHelpLife() : chain->activeObelEngine();
        // The force falls to 0 although the engine was locked, and the lock is on again
        // afterwards, so the 50 tried below has no effect.
        EXPECT_EQ(chain->mainEngine()->pushForce(), 0);
        EXPECT_TRUE(chain->mainEngine()->lockPushForce());
        EXPECT_FALSE(chain->mainEngineIsSlowResume());
        EXPECT_EQ(chain->obelEngine()->lifeTime(), 3.5f);
        // The help-life variant pushes three times as hard, 3 × 35 = 105, for the same 3.5
        // seconds.
        EXPECT_EQ(chain->obelEngine()->pushForce(), helpLife ? 105 : 35);
        chain->mainEngine()->setPushForce(50);
        EXPECT_EQ(chain->mainEngine()->pushForce(), 0);
    }
    chain->stopObelEngine();
    EXPECT_EQ(chain->obelEngine()->pushForce(), 0);
    // The main engine accepts a force again after the explicit unlock, which the 50 below
    // confirms.
    chain->unLockMainEngine();
    chain->mainEngine()->setPushForce(50);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 50);
}

// One rule explains the sequences. A negative force rises by 15 a call. Otherwise the force is 0
// while the counter is below 13, and the counter goes up by one. After that the force is 300. From
// counter 12 and force −40 this gives −25, −10, 5, then 0 as the counter reaches 13, then 300.
TEST_F(ChainTest, FastMoveForceSequences) {
    ObelNode* tail = ObelNode::nodeWithColor(1, 1);
    ObelNode* head = ObelNode::nodeWithColor(2, 2);
    const struct {
        const char* what;
        FastMoveSet* set;
        std::vector<int32_t> forces;
    } cases[] = {
        {"fresh", FastMoveSet::setWithHiter(tail, head, 500), {0, 300, 300, 300}},
        {"carried on", FastMoveSet::setWithHiter(tail, head, 500, 12, -40), {-25, -10, 5, 0, 300, 300}},
        {"carried, counting", FastMoveSet::setWithHiter(tail, head, 500, 10, 0), {0, 0, 0, 300}},
        {"carried, counted", FastMoveSet::setWithHiter(tail, head, 500, 13, 0), {300}},
        {"carried, -15", FastMoveSet::setWithHiter(tail, head, 500, 12, -15), {0, 0, 300}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set->fastEngine()->engineCore(), head);
        EXPECT_EQ(c.set->hiterAndTail(), tail);
        std::vector<int32_t> got;
        // The force is read after each call, so the first expected value is the result of the
        // first call and not the initial force.
        for (std::size_t i = 0; i < c.forces.size(); ++i) {
            c.set->addPushForce();
            got.push_back(c.set->fastEngine()->pushForce());
        }
        EXPECT_EQ(got, c.forces) << c.what;
    }
    FastMoveSet* fresh = FastMoveSet::setWithHiter(tail, head, 500);
    // The initial 301 is what the set holds before its first step; that step replaces it with 0,
    // because the counter starts at 12 and one waiting step is left.
    EXPECT_EQ(fresh->fastEngine()->pushForce(), 301);
    EXPECT_EQ(fresh->zeroPuchForceTimes(), 12);
    ObelNode* joined = ObelNode::nodeWithColor(3, 3);
    // The head and the engine's core must change together, as lookups go by the core.
    fresh->changeEngine(joined);
    EXPECT_EQ(fresh->engineAndHead(), joined);
    EXPECT_EQ(fresh->fastEngine()->engineCore(), joined);
}

TEST_F(ChainTest, LookupsAndTheMoveLists) {
    NodeContainer* chain = chainOn(straightMap());
    EXPECT_EQ(chain->nodeAtIndex(0), nullptr);
    ObelNode* a = addBall(chain, 1, 300, false);
    ObelNode* b = addBall(chain, 2, 170, false);
    ObelNode* c = addBall(chain, 3, 40, false);
    EXPECT_EQ(chain->nodeAtIndex(0), a);
    EXPECT_EQ(chain->nodeAtIndex(2), c);
    EXPECT_EQ(chain->nodeAtIndex(3), nullptr);
    EXPECT_EQ(chain->nodeAtIndex(-1), nullptr);
    EXPECT_EQ(chain->nodeAt(b->uniqueID()), b);
    EXPECT_EQ(chain->nodeAt(chain->headBall()->uniqueID()), nullptr);  // sentinels are not balls
    // These are the sentinel colours of a newly built chain. A chain restored from an archive has
    // colour 8 there instead.
    EXPECT_EQ(chain->headBall()->color(), 1);
    EXPECT_EQ(chain->headBall()->color2(), 2);
    EXPECT_EQ(chain->tailBall()->color(), 1);

    // The second argument becomes the engine's core. Two sets share the core a and one has b; c
    // appears just as the hitting ball, so it must not count as a core.
    FastMoveSet* s1 = FastMoveSet::setWithHiter(b, a, 0);
    FastMoveSet* s2 = FastMoveSet::setWithHiter(c, a, 0);
    FastMoveSet* s3 = FastMoveSet::setWithHiter(c, b, 0);
    for (auto* s : {s1, s2, s3}) chain->addNewFastMoveSet(s);
    EXPECT_TRUE(chain->isFastMovesEngineCore(a));
    EXPECT_FALSE(chain->isFastMovesEngineCore(c));
    // With two sets on one core, the one added first is found; the other turns up once that is
    // removed.
    EXPECT_EQ(chain->findFastMoveSetFromCore(a), s1);
    chain->removeFastMoveSet(s1);
    EXPECT_EQ(chain->findFastMoveSetFromCore(a), s2);
    // The argument is the very list being emptied. Removing entries while walking it would skip
    // some, so both remaining sets must be gone afterwards.
    chain->removeFastMoveSets(chain->fastMoves());  // the list itself
    EXPECT_EQ(chain->fastMoves()->count(), 0u);
    chain->addNewFastMoveSet(s3);
    chain->removeAllFastMoveSet();
    EXPECT_EQ(chain->fastMoves()->count(), 0u);

    Engine* e1 = Engine::engine();
    Engine* e2 = Engine::engine();
    chain->addNewInertiaEngine(e1);
    chain->addNewInertiaEngine(e2);
    chain->cleanInertiaEngines(CCArray::arrayWithObjects({e1}));
    EXPECT_EQ(chain->inertiaEngines()->count(), 1u);
    // The same aliasing case as for the fast moves: the list of engines to remove is the chain's
    // own list.
    chain->cleanInertiaEngines(chain->inertiaEngines());
    EXPECT_EQ(chain->inertiaEngines()->count(), 0u);
}

// The front's share of the path gives zone 0 up to 0.5, zone 1 up to 0.75 and zone 2 beyond. A new
// interval is computed when the zone changes and kept while it stays the same.
TEST_F(ChainTest, TheMagicBallIntervalByZone) {
    halfRandom();
    for (bool twoPaths : {false, true}) {
        MapReader* map = straightMap(twoPaths, difficultyWith(1, 2, 4));
        const int32_t last = map->lengthOfPath(1) - 1;
        NodeContainer* chain = chainOn(map);
        // The interval drawn at creation carries neither the map's factor nor the two-path
        // reduction; both first show once a zone is entered.
        EXPECT_FLOAT_EQ(chain->addMagicEffectTime(), 20.5f);  // 16 + 9 × 0.5
        ObelNode* front = addBall(chain, 1, 10, false);
        chain->assignMainEngine(front, 0);
        // Two paths shorten a newly computed interval to 0.7 of its length: in zone 1, 2 × 6.5 =
        // 13 becomes 9.1.
        const float k = twoPaths ? 0.7f : 1.0f;
        const struct {
            float share;
            int above;
            bool easy;
            int32_t zone;
            float interval;
        } steps[] = {{0.5f, 0, false, 0, 20.5f},          // zone 0 at creation: kept
                     {0.5f, 1, false, 1, 2 * 6.5f * k},   // f × (4 + 5r)
                     {0.75f, 0, false, 1, 2 * 6.5f * k},  // the same zone: kept, not shrunk again
                     {0.75f, 0, false, 1, 2 * 6.5f * k},
                     {0.75f, 1, false, 2, 3.5f * k},      // 2.5 + 2r, no factor
                     {0.1f, 0, true, 0, 4 * 14.5f * k}};  // the easy record's factor
        for (const auto& s : steps) {
            front->setRealIndex(lastIndexAtOrBelow(last, s.share) + s.above);
            // The zone and interval are refreshed as part of the force update. The easy flag picks
            // the factor 4 in place of 2, so returning to zone 0 gives 4 × 14.5 = 58 on one path.
            chain->updateStandardMainEnginePushForce(s.easy, 1);
            EXPECT_EQ(chain->addMagicEffectArea(), s.zone) << s.share;
            EXPECT_FLOAT_EQ(chain->addMagicEffectTime(), s.interval) << s.share << (twoPaths ? " two paths" : "");
        }
    }
}

// Engine state is written together with the balls. Without balls its keys are left out, and the
// restored engines start with no core and zero force.
TEST_F(ChainTest, AChainWithoutBallsArchivesNoEngineKeys) {
    halfRandom();
    NodeContainer* chain = chainOn(straightMap());
    chain->setPathName(2);
    // Non-zero forces are set so that the zeros read after decoding prove they were not carried
    // over.
    chain->mainEngine()->setPushForce(44);
    chain->obelEngine()->setPushForce(35);
    NSData* d = NSKeyedArchiver::archivedDataWithRootObject(chain);
    ASSERT_NE(d, nullptr);
    // The keys written: look at the raw archive for the engine keys.
    const std::string bytes(reinterpret_cast<const char*>(d->bytes()), d->length());
    EXPECT_EQ(bytes.find("k-mainengineindex"), std::string::npos);
    EXPECT_EQ(bytes.find("k-obelpushf"), std::string::npos);
    // The ramp's keys are written even for an empty chain. Finding one also shows that key names
    // are readable in the raw bytes, which gives the two failed searches above their meaning.
    EXPECT_NE(bytes.find("k-slowResumeOperatingTime"), std::string::npos);
    auto* back = dynamic_cast<NodeContainer*>(NSKeyedUnarchiver::unarchiveObjectWithData(d));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->length(), 0);
    EXPECT_EQ(back->pathName(), 2);
    EXPECT_EQ(back->mainEngine()->engineCore(), nullptr);
    EXPECT_EQ(back->mainEngine()->pushForce(), 0);
    EXPECT_EQ(back->obelEngine()->pushForce(), 0);
    EXPECT_EQ(back->headBall()->color(), 8);
    EXPECT_EQ(back->tailBall()->color2(), 8);
    EXPECT_FLOAT_EQ(back->addMagicEffectTime(), 20.5f);
}

// The core is saved as a ball's unique id and looked up among the decoded balls, so the restored
// engine points at the new object and not at the original.
TEST_F(ChainTest, ARestoredChainFindsItsCoreByIdAndIsUnlocked) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* a = addBall(chain, 1, 500, false);
    ObelNode* b = addBall(chain, 4, 370, false);
    b->setMagicEffect(51);
    chain->assignMainEngine(b, 60);
    chain->obelEngine()->setLifeTime(1.25f);
    chain->obelEngine()->setPushForce(35);
    // The lock comes after the force of 60 is assigned, since a locked engine would have ignored
    // it. The force is archived, the lock is not.
    chain->lockMainEngine();
    chain->magicEffectChangeMainEngienPushForce(70);
    chain->setMagicIsEffectMainEnginePushForce(true);
    chain->setMagicEffectTimer(4.5f);
    NodeContainer* back = roundTrip<NodeContainer>(chain);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->length(), 2);
    EXPECT_EQ(back->nodeAtIndex(0)->uniqueID(), a->uniqueID());
    EXPECT_EQ(back->nodeAtIndex(1)->color(), 4);
    // Decoded balls must point to the chain that now holds them, not to the one that was saved.
    EXPECT_EQ(back->nodeAtIndex(1)->parentPath(), back);
    EXPECT_EQ(back->mainEngine()->engineCore(), back->nodeAtIndex(1));
    EXPECT_EQ(back->mainEngine()->pushForce(), 60);
    EXPECT_FALSE(back->mainEngine()->lockPushForce());
    EXPECT_EQ(back->obelEngine()->lifeTime(), 1.25f);
    EXPECT_EQ(back->obelEngine()->pushForce(), 35);
    EXPECT_TRUE(back->magicIsEffectMainEnginePushForce());
    EXPECT_EQ(back->magicEffectTimer(), 4.5f);
    EXPECT_EQ(back->magicEffectedMainEnginePushForce(), 70);
    EXPECT_FALSE(back->mainEngineIsSlowResume());  // no inertia ran
    EXPECT_EQ(back->headBall()->color(), 8);
    // Walks stop at the colour-8 sentinels; the rainbow still clears against a sentinel by its effect.
    EXPECT_FALSE(ObelNode::canClear(back->headBall(), back->tailBall()));
}

TEST_F(ChainTest, ARestoreAfterInertiaResumesSlowlyAndAnUnknownCoreGivesNone) {
    NodeContainer* chain = chainOn(straightMap());
    ObelNode* a = addBall(chain, 1, 500, false);
    chain->assignMainEngine(a, 20);
    chain->magicEffectChangeMainEngienPushForce(50);
    // The inertia engine itself is not saved, but its presence changes what is restored: the chain
    // comes back with a 60-step ramp from the main force 20 to the effected force 50.
    chain->addNewInertiaEngine(Engine::engine());
    NodeContainer* back = roundTrip<NodeContainer>(chain);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->mainEngineIsSlowResume());
    EXPECT_EQ(back->slowResumeOperatingTime(), 60);
    EXPECT_EQ(back->slowResumeTimer(), 60);
    EXPECT_EQ(back->slowResumeTarget(), 50);
    EXPECT_EQ(back->slowResumeGap(), 30);
    EXPECT_EQ(back->inertiaEngines()->count(), 0u);  // inertia moves are not archived

    KeyCoder c;
    NSArray* balls = NSArray::arrayWithObjects({ObelNode::nodeWithColor(2, 2)});
    c.objects = {{"k-data", balls}};
    // No ball in this archive has the stored id. The chain still decodes and keeps the force 33,
    // but its engine has no core.
    c.ints = {{"k-mainengineindex", 987654}, {"k-mainenginepushf", 33}, {"k-path", 1}};
    Ref<NodeContainer> restored = Ref<NodeContainer>::adopt(new NodeContainer());
    ASSERT_TRUE(restored->initWithCoder(&c));
    EXPECT_EQ(restored->length(), 1);
    EXPECT_EQ(restored->mainEngine()->engineCore(), nullptr);
    EXPECT_EQ(restored->mainEngine()->pushForce(), 33);
}

// A bad ball list refuses the whole chain, because linking one node twice or a node of the wrong
// type would break the list. A missing list is different: it decodes as an empty chain.
TEST_F(ChainTest, DamagedChainArchivesGiveNoChain) {
    ObelNode* n = ObelNode::nodeWithColor(2, 2);
    DoublyLinkedListNode* plain = ccAutorelease(new DoublyLinkedListNode());
    const struct {
        const char* what;
        NSObject* kData;
        bool decodes;
    } cases[] = {
        {"one ball twice", NSArray::arrayWithObjects({n, n}), false},
        {"a plain node among balls", NSArray::arrayWithObjects({ObelNode::nodeWithColor(1, 1), plain}), false},
        {"not an array", ObelNode::nodeWithColor(1, 1), false},
        {"no balls key", nullptr, true},
    };
    for (const auto& c : cases) {
        KeyCoder coder;
        // A null entry leaves the key out altogether, which is not the same case as a key with a
        // wrong value.
        if (c.kData) coder.objects = {{"k-data", c.kData}};
        // Five steps remaining in a ramp of length zero, together with a NaN lifetime, check that
        // a chain which is accepted has its numbers corrected as well.
        coder.ints = {{"k-slowResumeOperatingTime", 0}, {"k-slowResumeTimer", 5}};
        coder.bools = {{"k-mainEngineIsSlowResume", true}};
        coder.floats = {{"k-obellifetime", NAN}};
        Ref<NodeContainer> chain = Ref<NodeContainer>::adopt(new NodeContainer());
        EXPECT_EQ(chain->initWithCoder(&coder), c.decodes) << c.what;
        if (c.decodes) {
            EXPECT_EQ(chain->obelEngine()->lifeTime(), 0.0f);
            chain->updateSlowResume();  // no division by a zero length
            EXPECT_FALSE(chain->mainEngineIsSlowResume());
        }
    }
    // Bytes that are no archive at all.
    const char junk[] = "bplist00 definitely not a chain";
    // The text begins with the binary property list signature, so a check of the first bytes alone
    // would let it through.
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithBytes(junk, sizeof junk), nullptr);
}

// Saved numbers are clamped while still 64 bits wide. Narrowing first would give wrong answers:
// 4294967296 would wrap to 0 instead of being cut to 60, and 2147483648 would turn negative and
// end at the lower limit. The gap may reach twice the force limit, since it is the difference
// between two forces of opposite sign.
TEST_F(ChainTest, EverySavedForceTimerAndRampIsKeptToWhatPlayCanStep) {
    using namespace savedNumbers;
    using Read = int64_t (*)(NodeContainer*);
    // The readers capture nothing, so they convert to plain function pointers and can stand in the
    // table; they widen their result to 64 bits for one common comparison.
    const Read mainForce = [](NodeContainer* c) -> int64_t { return c->mainEngine()->pushForce(); };
    const Read backForce = [](NodeContainer* c) -> int64_t { return c->obelEngine()->pushForce(); };
    const Read target = [](NodeContainer* c) -> int64_t { return c->slowResumeTarget(); };
    const Read effected = [](NodeContainer* c) -> int64_t { return c->magicEffectedMainEnginePushForce(); };
    const Read gap = [](NodeContainer* c) -> int64_t { return c->slowResumeGap(); };
    const Read length = [](NodeContainer* c) -> int64_t { return c->slowResumeOperatingTime(); };
    const Read timer = [](NodeContainer* c) -> int64_t { return c->slowResumeTimer(); };
    const struct {
        const char* key;
        int64_t stored;
        Read read;
        int64_t expected;
    } cases[] = {
        // Forces: at the limit kept, one beyond clamped, on both sides; far beyond int32 too.
        {"k-mainenginepushf", kMaxForce, mainForce, kMaxForce},
        {"k-mainenginepushf", kMaxForce + 1, mainForce, kMaxForce},
        {"k-mainenginepushf", -kMaxForce - 1, mainForce, -kMaxForce},
        {"k-mainenginepushf", -2147483649LL, mainForce, -kMaxForce},
        {"k-obelpushf", -kMaxForce, backForce, -kMaxForce},
        {"k-obelpushf", kMaxForce + 1, backForce, kMaxForce},
        {"k-obelpushf", INT64_MIN, backForce, -kMaxForce},
        {"k-slowResumeTarget", kMaxForce + 1, target, kMaxForce},
        {"k-slowResumeTarget", -kMaxForce - 1, target, -kMaxForce},
        {"k-magicEffectedMainEnginePushForce", 2147483648LL, effected, kMaxForce},
        {"k-magicEffectedMainEnginePushForce", -kMaxForce, effected, -kMaxForce},
        {"k-slowResumeGap", 2 * kMaxForce, gap, 2 * kMaxForce},
        {"k-slowResumeGap", 2 * kMaxForce + 1, gap, 2 * kMaxForce},
        {"k-slowResumeGap", -2 * kMaxForce - 1, gap, -2 * kMaxForce},
        // The ramp's length (the timer's ceiling) and the timer within it.
        {"k-slowResumeOperatingTime", kMaxRampSteps, length, kMaxRampSteps},
        {"k-slowResumeOperatingTime", kMaxRampSteps + 1, length, kMaxRampSteps},
        {"k-slowResumeOperatingTime", -1, length, 0},
        {"k-slowResumeTimer", -2147483649LL, timer, 0},
        {"k-slowResumeTimer", -1, timer, 0},
        {"k-slowResumeTimer", 0, timer, 0},
        {"k-slowResumeTimer", 60, timer, 60},
        {"k-slowResumeTimer", 61, timer, 60},
        {"k-slowResumeTimer", 4294967296LL, timer, 60},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.key) + " = " + std::to_string(t.stored));
        KeyCoder c;
        c.objects = {{"k-data", NSArray::arrayWithObjects({ObelNode::nodeWithColor(2, 2)})}};
        c.ints = {{"k-path", 1}, {"k-slowResumeOperatingTime", 60}, {"k-slowResumeTimer", 30}};
        // The row's value replaces the default if the key is already there. In the timer rows the
        // length therefore stays 60, and a stored 61 comes back as 60.
        c.ints[t.key] = t.stored;
        c.bools = {{"k-mainEngineIsSlowResume", true}};
        Ref<NodeContainer> chain = Ref<NodeContainer>::adopt(new NodeContainer());
        ASSERT_TRUE(chain->initWithCoder(&c));
        // The value is read before the ramp is stepped, because steps change the timer and the
        // main force.
        EXPECT_EQ(t.read(chain.get()), t.expected);
        // Every step of the restored ramp stays in range (the sanitizer build traps on an overflow).
        for (int i = 0; i < 3 && chain->mainEngineIsSlowResume(); ++i) chain->updateSlowResume();
    }

    // Finite times are clamped to the range from 0 to kMaxSeconds. Values that are not finite
    // become 0, so infinity gives 0 while 1e30 gives the maximum.
    const struct {
        const char* key;
        double stored;
        float expected;
    } seconds[] = {
        {"k-obellifetime", -1.0, 0.0f},         {"k-obellifetime", 1.0e30, kMaxSeconds},
        {"k-obellifetime", kMaxSeconds, kMaxSeconds}, {"k-obellifetime", INFINITY, 0.0f},
        {"k-magicEffectTimer", -0.5, 0.0f},      {"k-magicEffectTimer", 2.0e6, kMaxSeconds},
        {"k-magicEffectTimer", 4.5, 4.5f},       {"k-magicEffectTimer", NAN, 0.0f},
    };
    for (const auto& t : seconds) {
        SCOPED_TRACE(std::string(t.key) + " = " + std::to_string(t.stored));
        KeyCoder c;
        // There is no ball list here, so the lifetime and the effect timer are evidently read for
        // an empty chain too.
        c.floats = {{t.key, t.stored}};
        Ref<NodeContainer> chain = Ref<NodeContainer>::adopt(new NodeContainer());
        ASSERT_TRUE(chain->initWithCoder(&c));
        // The key is wrapped in std::string because comparing two char pointers would compare
        // addresses, not text.
        const float got = std::string(t.key) == "k-obellifetime" ? chain->obelEngine()->lifeTime() : chain->magicEffectTimer();
        EXPECT_EQ(got, t.expected);
    }
}

TEST_F(ChainTest, ASavedRampTimerBelowInt32EndsTheRampAtItsTarget) {
    // The saved chain the fuzz target found: the timer stored one below the int32 range.
    KeyCoder c;
    c.objects = {{"k-data", NSArray::arrayWithObjects({ObelNode::nodeWithColor(3, 3)})}};
    // Narrowed to 32 bits, the timer would wrap to 2147483647, a ramp that hardly ends and whose
    // forces lie far outside the range. Clamped, it is 0.
    c.ints = {{"k-slowResumeTimer", -2147483649LL}, {"k-slowResumeOperatingTime", 60},
              {"k-slowResumeTarget", 45}, {"k-slowResumeGap", 10}, {"k-mainenginepushf", 35}};
    c.bools = {{"k-mainEngineIsSlowResume", true}};
    Ref<NodeContainer> chain = Ref<NodeContainer>::adopt(new NodeContainer());
    ASSERT_TRUE(chain->initWithCoder(&c));
    EXPECT_EQ(chain->slowResumeTimer(), 0);
    // With no steps remaining, a single step sets the target 45 and ends the ramp, without
    // computing a force in between.
    chain->updateSlowResume();
    EXPECT_FALSE(chain->mainEngineIsSlowResume());
    EXPECT_EQ(chain->mainEngine()->pushForce(), 45);
}

TEST_F(ChainTest, AChainFreesItsBallsEnginesAndMovesAndKeepsHeldBallsValid) {
    MapReader* map = straightMap();
    // The count is taken after the map is made, so the map, which outlives the block, does not
    // disturb the comparison at the end.
    const long before = NSObject::liveObjectCount();
    Ref<ObelNode> held;
    {
        AutoreleasePool inner;
        Ref<NodeContainer> chain = chainOn(map);
        ObelNode* a = addBall(chain, 1, 500, false);
        ObelNode* b = addBall(chain, 2, 370, false);
        ObelNode* c = addBall(chain, 3, 240, false);
        chain->assignMainEngine(c, 50);
        // The fast move and its engine refer to balls of the chain, so a reference they failed to
        // give back would show in the final count.
        chain->addNewFastMoveSet(FastMoveSet::setWithHiter(c, a, 0));
        chain->addNewInertiaEngine(Engine::engine());
        // This reference is taken before the ball leaves the chain, so it stays valid when the
        // pool is drained.
        held = b;
        chain->removeNode(b);
        chain->removeNode(c);  // still the main engine's core: the engine keeps it
        // Draining here drops the references still waiting in the pool. The core read next is then
        // alive through the engine's reference and not by a delayed release.
        inner.drain();
        EXPECT_EQ(chain->mainEngine()->engineCore()->color(), 3);
        chain = nullptr;
        // Freeing the chain may itself put releases into the pool; the second drain carries them
        // out before the counts are read.
        inner.drain();
    }
    EXPECT_EQ(held->color(), 2);
    // A count of one shows that neither the chain nor the pool still holds the ball, so clearing
    // the reference below frees it.
    EXPECT_EQ(held->retainCount(), 1u);
    held = nullptr;
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}
