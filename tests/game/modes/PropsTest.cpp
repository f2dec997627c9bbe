// The in-level props and the good magic balls on content levels: the spawner's draws and placement, what
// each cleared code sets off, the bomb's radii, the big gun's cone, the laser, the printer, the eat-ball run,
// the aim line and the colour refresh. Random draws are seeded or scripted.
#include <cmath>
#include <map>
#include <set>

#include "ShootingTestSupport.h"
#include "app/GamePropInfo.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "director/CCDirector.h"
#include "platform/GL.h"
#include "play/TimeLayer.h"
#include "play/NodeContainer.h"
#include "play/PlayRandom.h"
#include "support/CCScheduler.h"
#include "support/NSNumber.h"

namespace {

using shoottest::draw;
using shoottest::script;

// The level controller with the real props operations, recording the bursts and what fires.
class PropsProbeLayer : public shoottest::ProbeLayer {
public:
    using GameLayer::bomb;
    using GameLayer::refreshColor;
    using GameLayer::schedulePlay;

    // One entry for each call of the four-argument bomb. The three-argument overload is only
    // passed on to the base, so a test that calls it directly reads the result from the balls.
    struct Burst {
        bool big, reset;
    };
    std::vector<Burst> bursts;
    // Codes in firing order, as each ball carried them when its effect began. This can differ from
    // the code the test gave the ball: a 5 removed with reason 1 arrives here as 12.
    std::vector<int32_t> fired;
    // Codes asked for, not balls marked. The entry is added before the base runs, so a request
    // that ends up marking no ball is still listed.
    std::vector<int32_t> placed;
    // The marker has to be negative because 0 is a real code, one for which the placing step does
    // nothing.
    int32_t forcedCode = -1;  // answered by the spawner when not −1

    void printer(ObelNode* b, NodeContainer* c) override { GameLayer::printer(b, c); }
    void bomb(ObelNode* b, bool big, bool reset) override { GameLayer::bomb(b, big, reset); }
    void bomb(ObelNode* b, NodeContainer* c, bool big, bool reset) override {
        bursts.push_back({big, reset});
        GameLayer::bomb(b, c, big, reset);
    }
    void eatBall(ObelNode* e) override { GameLayer::eatBall(e); }
    void bigGun(float a) override { GameLayer::bigGun(a); }
    void clearSameColor(int32_t c) override { GameLayer::clearSameColor(c); }
    void refreshColor() override { GameLayer::refreshColor(); }
    void findABallAndMakeItMagic(int32_t code) override {
        placed.push_back(code);
        GameLayer::findABallAndMakeItMagic(code);
    }
    int32_t getAInBallMagicEffect() override { return forcedCode >= 0 ? forcedCode : GameLayer::getAInBallMagicEffect(); }
    // The code is read before the base call because an effect may change it; the printer, for one,
    // sets its ball back to 0.
    void doInBallMagic(ObelNode* b, NodeContainer* c) override {
        fired.push_back(b->magicEffect());
        GameLayer::doInBallMagic(b, c);
    }
};

class PropsTest : public shoottest::ShootTest {
protected:
    // The big-bomb setting lives in the shared engine and outlives the level, so one test's true
    // would widen the fire bullet's burst in the next. It is cleared for every test, whether or
    // not that test set it.
    void TearDown() override {
        if (GamePropInfo* p = MorvantSettingEngine::sharedEngine()->gamePropInfo()) p->setIsBigBomb(false);
        ShootTest::TearDown();
    }

    // A level in play with its chains emptied and its frame loop stopped (see ShootTest::startLevel).
    PropsProbeLayer* begin(int pack, int level) { return startLevelAs<PropsProbeLayer>(pack, level); }
    // The cast is unchecked, so it holds only after begin has built the level with a
    // PropsProbeLayer.
    PropsProbeLayer* probe() const { return static_cast<PropsProbeLayer*>(layer); }

    // Balls of the colours, front first, one ball length apart from the index; the core on the rearmost.
    std::vector<ObelNode*> lay(NodeContainer* c, const std::vector<int32_t>& colours, int32_t from = 3000) {
        // A higher index is nearer the front. With from = 3000 and a ball length of S, three
        // colours land at 3000, 3000 - S and 3000 - 2S. The list must not be empty, because the
        // core is set on out.back().
        std::vector<ObelNode*> out;
        for (size_t i = 0; i < colours.size(); ++i)
            out.push_back(put(c, colours[i], from - GameLayer::kBallIndexSize * static_cast<int32_t>(i)));
        core(c, out.back());
        return out;
    }
    CCArray* one(ObelNode* b) {
        CCArray* a = CCArray::array();
        a->addObject(b);
        return a;
    }
    // Gathers the distinct codes, so comparing the set for equality checks two things at once:
    // nothing outside the range appears and nothing inside it is missing. The second half needs
    // enough draws for every entry to turn up.
    std::set<int32_t> spawnerCodes(int draws) {
        std::set<int32_t> seen;
        for (int i = 0; i < draws; ++i) seen.insert(layer->getAInBallMagicEffect());
        return seen;
    }
};

// ---- choosing and placing ----------------------------------------------------------------------------------------

TEST_F(PropsTest, SpawnerDrawsStayInsideTheLevelsRangeOfTheTable) {
    begin(0, 1);
    MapDiffcultyInfo* d = map->mapDiffcultyInfo();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->addMagicEffectInfo(), nullptr);
    ASSERT_NE(d->easyGameModeInfo(), nullptr);
    // Both ends are inclusive indexes into the spawner's table, not codes. The table in index
    // order is 6, 1, 5, 4, 3, 9, 7, 8, 48, 10, 11, so 8..9 gives 48 and 10, and the reversed 5..3
    // gives indexes 3 to 5: 4, 3 and 9.
    struct Case {
        int32_t start, end;
        bool easy;
        std::set<int32_t> codes;
    };
    const Case cases[] = {
        {0, 0, false, {6}},
        {2, 4, false, {5, 4, 3}},  // indexes 1 (code 1) and 5 (code 9) stay out
        {0, 10, false, {6, 1, 5, 4, 3, 9, 7, 8, 48, 10, 11}},
        {10, 10, false, {11}},
        {8, 9, false, {48, 10}},
        {7, 7, true, {8}},          // the easy mode's own range
        {-4, 30, false, {6, 1, 5, 4, 3, 9, 7, 8, 48, 10, 11}},  // a damaged range stays inside the table
        {5, 3, false, {4, 3, 9}},   // reversed ends
    };
    for (const Case& c : cases) {
        // The range that should not be used gets a value that would show. An easy case leaves the
        // normal range at 0..0, which answers 6, and a normal case leaves the easy range at 1..1,
        // which answers 1. Reading the wrong one therefore gives a wrong set.
        d->addMagicEffectInfo()->initWithScale(1, c.easy ? 0 : c.start, c.easy ? 0 : c.end);
        d->easyGameModeInfo()->addMagicEffectInfo()->initWithScale(1, c.easy ? c.start : 1, c.easy ? c.end : 1);
        layer->isEasyGameMode_ = c.easy ? 1 : 0;
        EXPECT_EQ(spawnerCodes(3000), c.codes) << c.start << ".." << c.end << (c.easy ? " easy" : "");
    }
}

TEST_F(PropsTest, CodesZeroAndTwoAndTheTutorialPlaceNothing) {
    begin(0, 1);
    std::vector<ObelNode*> b = lay(layer->path1, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2});
    // Captures the vector of balls by reference and reads the codes afresh on each call, so the
    // same lambda serves before and after a placement.
    auto codes = [&] {
        std::vector<int32_t> out;
        for (ObelNode* n : b) out.push_back(n->magicEffect());
        return out;
    };
    const std::vector<int32_t> none(b.size(), 0);
    // One call could pass by luck if the ball is picked at random, so both codes are tried many
    // times before the chain is checked.
    for (int i = 0; i < 200; ++i) {
        layer->findABallAndMakeItMagic(0);
        layer->findABallAndMakeItMagic(2);
    }
    EXPECT_EQ(codes(), none);
    EXPECT_EQ(layer->magicBalls->count(), 0u);

    // Code 1 is refused while the flag is up and accepted right after it drops. The chain is the
    // same both times, so the flag alone accounts for the refusal.
    layer->freshHelpClearProcessing = true;
    layer->findABallAndMakeItMagic(1);
    EXPECT_EQ(codes(), none);
    layer->freshHelpClearProcessing = false;

    layer->findABallAndMakeItMagic(1);
    ASSERT_EQ(layer->magicBalls->count(), 1u);
    auto* marked = static_cast<ObelNode*>(layer->magicBalls->objectAtIndex(0));
    EXPECT_EQ(marked->magicEffect(), 1);
    EXPECT_FLOAT_EQ(marked->magicEffectTimer(), 20.0f);
    // A ball that already carries a code is left alone: the spawn is lost.
    for (ObelNode* n : b)
        if (n->magicEffect() == 0) n->addInBallMagicEffect(7);
    // By now each of the ten balls carries a code: one has 1 and the other nine have 7. Whichever
    // ball is picked is taken already. The list stays at one because giving a ball a code directly
    // does not enter it there.
    layer->findABallAndMakeItMagic(3);
    EXPECT_EQ(layer->magicBalls->count(), 1u);
    for (ObelNode* n : b) EXPECT_NE(n->magicEffect(), 3);
}

TEST_F(PropsTest, TheFrameLoopSkipsCodeElevenUnderTenBallsOnPathOne) {
    begin(0, 1);
    // The level starts with its frame loop stopped. The spawn is driven by that loop, so it has to
    // be scheduled again before frame() can reach the spawner.
    probe()->schedulePlay();
    struct Case {
        int32_t code, balls;
        bool placed;
    };
    // Nine and ten balls sit on either side of the limit for code 11. Code 1 with nine balls shows
    // that the limit belongs to that code and is not a general minimum for spawning.
    for (const Case& c : {Case{11, 9, false}, Case{11, 10, true}, Case{1, 9, true}}) {
        emptyChain(layer->path1);
        std::vector<int32_t> colours;
        for (int i = 0; i < c.balls; ++i) colours.push_back(1 + i % 4);
        lay(layer->path1, colours, 2500);
        probe()->placed.clear();
        probe()->forcedCode = c.code;
        // Far beyond the spawn interval, so the very next frame asks for a prop and a single step
        // is enough.
        layer->addInBallMagicEffectTimer = 1000;
        frame();
        EXPECT_EQ(probe()->placed, c.placed ? std::vector<int32_t>{c.code} : std::vector<int32_t>{})
            << c.code << " with " << c.balls;
    }
}

TEST_F(PropsTest, OnTwoPathsHalfTheDrawsTakeTheTwoPathRule) {
    begin(4, 4);
    ASSERT_NE(layer->path2.get(), nullptr);
    // With both ends at index 8 the table can answer nothing but 48, and 48 is not among the
    // two-path rule's codes. Any other answer must have come from that rule, which is how the two
    // are told apart in the counts.
    map->mapDiffcultyInfo()->addMagicEffectInfo()->initWithScale(1, 8, 8);  // the table answers gold only
    std::map<int32_t, int> counts;
    const int n = 20000;
    for (int i = 0; i < n; ++i) counts[layer->getAInBallMagicEffect()]++;
    const int twoPath = n - counts[48];
    // The spread of a half share over 20000 draws is about 0.0035, so a tolerance of 0.02 leaves
    // more than five times that and still catches a wrong share.
    EXPECT_NEAR(twoPath / double(n), 0.5, 0.02);
    EXPECT_NEAR(counts[9] / double(twoPath), 0.2, 0.02);
    // The rule gives 9 a share of 0.2 and splits the remaining 0.8 evenly over four codes, so each
    // of these also comes to 0.2.
    for (int32_t code : {1, 5, 4, 3}) EXPECT_NEAR(counts[code] / double(twoPath), 0.2, 0.02) << code;
    EXPECT_EQ(counts.size(), 6u);  // 48, 9, 1, 5, 4, 3 and nothing else

    // The limits: more than 0.5 takes the rule, more than 0.2 the list.
    struct Case {
        std::vector<long> values;
        int32_t code;
    };
    // The scripted values are used in order: the first picks table or rule, the second picks 9 or
    // the list, the third is the index in the list. So 0.51, 0.21, 0 gives the first entry, 1, and
    // index 3 gives the last, 3. Exactly 0.5 and exactly 0.2 stay on the lower side.
    const Case limits[] = {
        {{draw(0.5), 0}, 48},
        {{draw(0.51), draw(0.2)}, 9},
        {{draw(0.51), draw(0.21), 0}, 1},
        {{draw(0.51), draw(0.9), 3}, 3},
    };
    for (const Case& c : limits) {
        script(c.values);
        EXPECT_EQ(layer->getAInBallMagicEffect(), c.code);
    }
}

TEST_F(PropsTest, AOnePathLevelNeverTakesTheTwoPathRule) {
    begin(0, 1);
    // Same table setting as in the two-path test, so if the rule ran even once in the 2000 draws
    // another code would join the set.
    map->mapDiffcultyInfo()->addMagicEffectInfo()->initWithScale(1, 8, 8);
    EXPECT_EQ(spawnerCodes(2000), std::set<int32_t>{48});
}

// ---- firing ------------------------------------------------------------------------------------------------------------

TEST_F(PropsTest, ABigBombOfAChainReactionBurstsBigButLeavesTheGapClosingMoves) {
    // Reason 1 is the chain reaction and reason 0 an ordinary removal. Each pass starts a new
    // level, so moves and bursts do not carry over from one to the other.
    for (int32_t reason : {1, 0}) {
        begin(0, 1);
        NodeContainer* chain = layer->path1;
        // Fifteen balls with the code on the middle one leave seven on each side, more than the
        // burst can take, so the removed count is limited by the radius and not by the end of the
        // chain.
        std::vector<ObelNode*> b = lay(chain, std::vector<int32_t>(15, 2));
        b[7]->addInBallMagicEffect(5);
        layer->magicBalls->addObject(b[7]);
        layer->removeNodes(one(b[7]), chain, reason);
        // In a chain reaction the 5 is turned into 12 before the effect runs. The probe sees the
        // changed code, while the burst stays a big one.
        EXPECT_EQ(probe()->fired, std::vector<int32_t>{reason == 1 ? 12 : 5}) << reason;
        ASSERT_EQ(probe()->bursts.size(), 1u);
        EXPECT_TRUE(probe()->bursts[0].big);
        EXPECT_EQ(probe()->bursts[0].reset, reason != 1);
        // Same radius either way: the neighbours within 92 points go.
        int gone = 0;
        for (ObelNode* n : b) gone += n->haveRemoveFromPath();
        // A range and not an exact count, since the reach is measured in points from the burst
        // while the balls are spaced by path index. The centre ball is included.
        EXPECT_GE(gone, 5) << reason;
        EXPECT_LE(gone, 9) << reason;
        // Follows from the reset flag: without it the burst adds no gap-closing move, with it
        // exactly one is queued.
        EXPECT_EQ(chain->fastMoves()->count(), reason == 1 ? 0u : 1u) << reason;
        EXPECT_EQ(layer->magicBalls->count(), 0u);
    }
}

TEST_F(PropsTest, AnEatenMagicBallFiresNothingAndNothingFiresInTheBossRunOut) {
    struct Case {
        int32_t reason, state;
        bool fires;
    };
    // The third case is the control: same chain and same code, but a state and reason that let the
    // effect through. Without it the first two would also pass if code 3 never fired at all.
    for (const Case& c : {Case{5, GameLayer::kStatePlay, false}, Case{0, GameLayer::kStateBossRunOut, false},
                          Case{0, GameLayer::kStatePlay, true}}) {
        begin(0, 1);
        NodeContainer* chain = layer->path1;
        std::vector<ObelNode*> b = lay(chain, {1, 2, 3, 4, 1});
        b[2]->addInBallMagicEffect(3);
        layer->magicBalls->addObject(b[2]);
        layer->gameState = c.state;
        layer->removeNodes(one(b[2]), chain, c.reason);
        EXPECT_EQ(probe()->fired.size(), c.fires ? 1u : 0u) << c.reason << "/" << c.state;
        EXPECT_EQ(chain->magicIsEffectMainEnginePushForce(), c.fires);
        EXPECT_EQ(sounds->effectCount("stop.mp3"), c.fires ? 1 : 0);
        // Holds in all three cases. A removed ball has to leave the list even when its effect is
        // suppressed, or the list would go on naming a ball that is no longer on the path.
        EXPECT_EQ(layer->magicBalls->count(), 0u);
    }
}

TEST_F(PropsTest, AGoldBallPaysTenOnAGoldModeLevelAndOneElsewhere) {
    // Pack 0 level 5 is played in gold mode and level 1 is not. The ball and its code are the
    // same, so only the level changes the pay.
    for (auto [pack, level, gold] : {std::tuple{0, 5, 10}, std::tuple{0, 1, 1}}) {
        begin(pack, level);
        std::vector<ObelNode*> b = lay(layer->path1, {1, 2, 3});
        b[1]->addInBallMagicEffect(48);
        layer->magicBalls->addObject(b[1]);
        layer->removeNodes(one(b[1]), layer->path1, 0);
        EXPECT_EQ(layer->sInfo.goldShotCount, gold) << pack << "-" << level;
        EXPECT_EQ(sounds->effectCount("streetgolddrop.mp3"), 1);
    }
}

TEST_F(PropsTest, EachClearedCodeSetsOffItsEffect) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    Ref<TimeLayer> clock = TimeLayer::layerWithPack(0, 1);
    layer->addChild(clock);
    layer->timescore_ = clock;
    clock->setRemainSecond(2);
    const int32_t standard = chain->standardMainEnginePushForce();
    // If the standard force were 0, half of it, three and a half times it and a full stop would
    // all be 0, and the three speed cases could not be told apart.
    ASSERT_GT(standard, 0);

    // Runs one code in a fresh setting: the chain is rebuilt, the gun is back to normal and the
    // sounds are forgotten, so each count covers this removal only. The marked ball is the third,
    // of colour 3. The balls are returned so that the caller can still read its colour.
    auto fire = [&](int32_t code) {
        emptyChain(chain);
        layer->changeGunStateNormal();
        std::vector<ObelNode*> b = lay(chain, {1, 2, 3, 4, 1, 2}, 2000);
        b[2]->addInBallMagicEffect(code);
        layer->magicBalls->addObject(b[2]);
        sounds->clear();
        layer->removeNodes(one(b[2]), chain, 0);
        return b;
    };
    struct Speed {
        int32_t code, force;
        float seconds;
        const char* sound;
    };
    // The expected force is cut to a whole number, as the cast shows: a standard of 25 would give
    // 12 for code 1 (12.5) and 87 for code 2 (87.5).
    for (const Speed& s : {Speed{1, static_cast<int32_t>(standard * 0.5f), 8.0f, "slow.mp3"},
                           Speed{2, static_cast<int32_t>(standard * 3.5f), 1.6f, "fast.mp3"},
                           Speed{3, 0, 5.0f, "stop.mp3"}}) {
        // The code before leaves this flag set, and rebuilding the chain's balls is not relied on
        // to drop it. Cleared here, the check below proves that the present code raised it.
        chain->setMagicIsEffectMainEnginePushForce(false);
        fire(s.code);
        EXPECT_TRUE(chain->magicIsEffectMainEnginePushForce()) << s.code;
        EXPECT_EQ(chain->magicEffectedMainEnginePushForce(), s.force) << s.code;
        EXPECT_FLOAT_EQ(chain->magicEffectTimer(), s.seconds) << s.code;
        EXPECT_TRUE(chain->mainEngineIsSlowResume());
        EXPECT_EQ(chain->slowResumeOperatingTime(), 60);
        EXPECT_EQ(sounds->effectCount(s.sound), 1) << s.code;
    }

    fire(6);
    EXPECT_TRUE(layer->pointerShow);
    EXPECT_FLOAT_EQ(layer->pointerShowTimer, 20.0f);

    fire(7);
    EXPECT_EQ(sounds->effectCount("doublescore.mp3"), 1);
    fire(8);
    EXPECT_EQ(sounds->effectCount("doublescore.mp3"), 1);

    fire(9);
    EXPECT_EQ(layer->gunState, GameLayer::kGunSameColor);

    // The cleared ball has colour 3, so a ready ball of colour 4 must visibly change. Starting
    // from 3, the test would pass even if nothing were copied.
    layer->readyBullet->setColor(4);
    std::vector<ObelNode*> b = fire(10);
    EXPECT_EQ(layer->gunState, GameLayer::kGunNormal);
    EXPECT_EQ(layer->readyBullet->color(), b[2]->color());
    EXPECT_EQ(layer->readyBullet->magicEffect(), 50);

    fire(24);
    EXPECT_FLOAT_EQ(clock->remainSecond(), 5.0f);
    EXPECT_EQ(sounds->effectCount("time_plus3.mp3"), 1);
    // A second firing tells adding from setting: 2 + 3 = 5, then 5 + 3 = 8. No frame runs in
    // between, so the clock loses nothing on its own.
    fire(24);
    EXPECT_FLOAT_EQ(clock->remainSecond(), 8.0f);
    // The clock was put in by hand as the layer's timer for this test, so it is taken out again
    // before the level is torn down.
    layer->timescore_ = nullptr;
}

TEST_F(PropsTest, FastBallsFlashFromTheCoreForward) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    std::vector<ObelNode*> b = lay(chain, {1, 2, 3, 4, 1, 2});
    // Moves the core from the rearmost ball, where lay puts it, to the fourth, which leaves two
    // balls behind it that must not flash.
    core(chain, b[3]);
    std::vector<unsigned> before;
    // A flash shows as one more child on the ball's body. The body may have no child array yet,
    // which counts as 0, and a ball may have children already, so only the difference is compared.
    for (ObelNode* n : b) before.push_back(n->body()->children() ? n->body()->children()->count() : 0);
    layer->ballsFaster(chain);
    for (size_t i = 0; i < b.size(); ++i) {
        const unsigned now = b[i]->body()->children() ? b[i]->body()->children()->count() : 0;
        EXPECT_EQ(now, before[i] + (i <= 3 ? 1u : 0u)) << i;
    }
}

TEST_F(PropsTest, NamePicturesShowOnlyForTheCodesThatHaveOne) {
    begin(0, 1);
    auto count = [&] { return layer->children() ? layer->children()->count() : 0u; };
    const CGPoint at = ccp(160, 240);
    for (int32_t code : {5, 24, 49, 50, 53}) {
        const unsigned before = count();
        layer->magicEffectActive(code, at);
        EXPECT_EQ(count(), before) << code;
    }
    // The codes above must leave the number of children unchanged; code 1 is the contrast and adds
    // exactly one, which as the newest child is the last in the array.
    const unsigned before = count();
    layer->magicEffectActive(1, at);
    ASSERT_EQ(count(), before + 1);
    auto* name = static_cast<CCSprite*>(layer->children()->lastObject());
    EXPECT_EQ(name->zOrder(), GameLayer::kZLabel);
    EXPECT_EQ(name->opacity(), 153);
    // GL_ONE as the destination factor adds the picture to what is behind it instead of covering
    // it.
    EXPECT_EQ(name->blendFunc().dst, static_cast<GLenum>(GL_ONE));
    advance(0.22);  // an action starts at the frame after it is run
    EXPECT_FLOAT_EQ(name->scale(), 2.5f);
    // At this point the growth has just finished and the fade has barely begun, so the picture
    // must still be well visible. This rules out a fade that runs together with the growth.
    EXPECT_GT(name->opacity(), 100);
    advance(0.22);  // then it fades out in 0.2 s and leaves
    EXPECT_EQ(count(), before);
}

TEST_F(PropsTest, TheTwoChainRefreshPlaysItsSoundOnce) {
    begin(4, 4);
    ASSERT_NE(layer->path2.get(), nullptr);
    // Colour 7 lies outside what pack 4 draws, so a ball still showing 7 afterwards would be one
    // the refresh had missed.
    lay(layer->path1, std::vector<int32_t>(6, 7));
    lay(layer->path2, std::vector<int32_t>(6, 7));
    layer->refreshColor();
    EXPECT_EQ(sounds->effectCount("refreshColor.mp3"), 1);
    for (NodeContainer* c : {layer->path1.get(), layer->path2.get()})
        for (int32_t colour : colors(c)) EXPECT_LE(colour, 6);  // pack 4 draws six colours
}

// ---- bomb, big gun, laser ----------------------------------------------------------------------------------------------

TEST_F(PropsTest, BombRadiiFromTheBurstPoint) {
    struct Case {
        const char* what;
        int32_t code;  // the centre ball's code
        bool isBig, bigBombProp;
        float offset;
        bool removed;
    };
    // Each pair of offsets brackets a radius: the small one ends between 73.5 and 73.7 points, the
    // big one between 91.9 and 92.1. For code 52 the big-bomb setting decides, whatever the
    // argument says: true with the setting off still spares a ball at 91.9.
    const Case cases[] = {
        {"small at 73.5", 54, false, false, 73.5f, true},
        {"small at 73.7", 54, false, false, 73.7f, false},
        {"big at 91.9", 0, true, false, 91.9f, true},
        {"big at 92.1", 0, true, false, 92.1f, false},
        {"fire bullet, no prop", 52, false, false, 91.9f, false},
        {"fire bullet, no prop, near", 52, false, false, 73.5f, true},
        {"fire bullet, big-bomb prop", 52, false, true, 91.9f, true},
        {"fire bullet ignores the argument", 52, true, false, 91.9f, false},
    };
    for (const Case& c : cases) {
        begin(0, 1);
        // Written for each case, also when false, because the setting survives the new level that
        // begin starts.
        MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsBigBomb(c.bigBombProp);
        NodeContainer* chain = layer->path1;
        std::vector<ObelNode*> b = lay(chain, {1, 2, 3, 4});
        if (c.code) b[1]->addInBallMagicEffect(c.code);
        // The burst starts from the path point of the centre ball's index. The other bodies are
        // then moved by hand around that point, so the distances are exact and do not depend on
        // the shape of the path.
        const CGPoint burst = pathAt(chain, b[1]->realIndex());
        b[0]->body()->setPosition(ccp(burst.x, burst.y + c.offset));
        // The smallest offset is 73.5, so these two are never nearer than 103.5 points, outside
        // even the big radius.
        b[2]->body()->setPosition(ccp(burst.x + c.offset + 30, burst.y));  // out of reach
        b[3]->body()->setPosition(ccp(burst.x - c.offset - 30, burst.y));
        layer->bomb(b[1], c.isBig, true);
        EXPECT_EQ(b[0]->haveRemoveFromPath(), c.removed) << c.what;
        EXPECT_TRUE(b[1]->haveRemoveFromPath()) << c.what;
        EXPECT_FALSE(b[2]->haveRemoveFromPath()) << c.what;
        EXPECT_FALSE(b[3]->haveRemoveFromPath()) << c.what;
    }
}

TEST_F(PropsTest, BombReachesOnlyFromTheFirstBallToTheCore) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    std::vector<ObelNode*> b = lay(chain, {1, 2, 3, 4});
    // The balls before and after the centre are each one ball length away from it. Only the core's
    // place separates them, so the different outcome is not a matter of distance.
    core(chain, b[1]);
    layer->bomb(b[1], true, true);
    EXPECT_TRUE(b[0]->haveRemoveFromPath());
    EXPECT_TRUE(b[1]->haveRemoveFromPath());
    EXPECT_FALSE(b[2]->haveRemoveFromPath());  // behind the core, though within reach
    EXPECT_EQ(sounds->effectCount("bomb.mp3"), 1);
}

TEST_F(PropsTest, TheBombPropGivesTheReadyBallItsBulletAndASmallBurst) {
    begin(0, 1);
    // Begins with a special gun, so that the return to the normal gun after the first prop is a
    // real change.
    layer->turnGunWithType(GameLayer::kGunSameColor);
    auto use = [](int kind) {
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_Use_Prop", NSNumber::numberWithInt(kind));
    };
    use(0);
    EXPECT_EQ(layer->gunState, GameLayer::kGunNormal);
    EXPECT_EQ(layer->readyBullet->magicEffect(), 54);
    use(2);
    EXPECT_EQ(layer->readyBullet->magicEffect(), 53);
    // An unknown kind must leave both the bullet and the gun as the last valid prop set them.
    use(7);  // not a prop
    EXPECT_EQ(layer->readyBullet->magicEffect(), 53);
    EXPECT_EQ(layer->gunState, GameLayer::kGunNormal);
    use(1);
    EXPECT_EQ(layer->gunState, GameLayer::kGunSinglePoint);
    // A notification without a number is ignored. It is sent while the single-point gun is up, so
    // reading the missing number as 0 would show as a switch back to the normal gun.
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_Use_Prop", nullptr);
    EXPECT_EQ(layer->gunState, GameLayer::kGunSinglePoint);
}

TEST_F(PropsTest, TheBigGunTakesBallsInItsThirtyDegreeConeAndInFront) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    const CGPoint s = shooter();
    const double a = 1.2;  // the gun angle, radians
    // Pi / 6, or 30 degrees, counted to each side of the aim, so the whole opening is 60 degrees
    // wide.
    const double cone = 0.5235987755982988;
    // Turns an angle and a distance from the shooter into a point, so each spot can be given in
    // the terms the gun itself uses.
    auto at = [&](double angle, double r) {
        return ccp(static_cast<float>(s.x + r * std::cos(angle)), static_cast<float>(s.y + r * std::sin(angle)));
    };
    struct Spot {
        const char* what;
        CGPoint p;
        bool hit;
    };
    // The 0.002 radians are about 0.11 degrees, just inside or outside the edge. In front means
    // nearer to the point 10 ahead than to the shooter: at 4 the distances are 6 and 4, so the
    // ball stays; at 6 they are 4 and 6, so it goes.
    const Spot spots[] = {
        {"on the aim", at(a, 150), true},
        {"29.9 degrees left", at(a + cone - 0.002, 150), true},
        {"30.1 degrees left", at(a + cone + 0.002, 150), false},
        {"29.9 degrees right", at(a - cone + 0.002, 150), true},
        {"30.1 degrees right", at(a - cone - 0.002, 150), false},
        {"behind", at(a + 3.14159, 150), false},
        {"4 points ahead", at(a, 4), false},  // nearer the shooter than the point 10 ahead
        {"6 points ahead", at(a, 6), true},
        {"on the shooter", s, false},
    };
    std::vector<int32_t> colours(std::size(spots), 1);
    // The chain is laid only to give the balls their order and to put the core on the last one, so
    // that all of them are in play. Their bodies are then moved to the spots.
    std::vector<ObelNode*> b = lay(chain, colours);
    for (size_t i = 0; i < b.size(); ++i) b[i]->body()->setPosition(spots[i].p);
    layer->bigGun(static_cast<float>(a));
    for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i]->haveRemoveFromPath(), spots[i].hit) << spots[i].what;
}

TEST_F(PropsTest, TheLaserClearsItsColourFromTheFirstBallToTheCore) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    std::vector<ObelNode*> b = lay(chain, {1, 2, 1, 3, 1});
    // The core is on the fourth ball, which is of another colour. The last ball has the laser's
    // colour but lies behind the core, so it shows where the sweep ends.
    core(chain, b[3]);
    layer->clearSameColor(1);
    EXPECT_TRUE(b[0]->haveRemoveFromPath());
    EXPECT_FALSE(b[1]->haveRemoveFromPath());
    EXPECT_TRUE(b[2]->haveRemoveFromPath());
    EXPECT_FALSE(b[3]->haveRemoveFromPath());
    EXPECT_FALSE(b[4]->haveRemoveFromPath());  // behind the core
}

// ---- printer ------------------------------------------------------------------------------------------------------------

TEST_F(PropsTest, ThePrinterRecoloursFourNeighboursWithItsSpriteDelays) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    // Seven different colours with the printer in the middle: two neighbours on each side take its
    // 4, and the outermost 1 and 7 show that it reaches no further.
    std::vector<ObelNode*> b = lay(chain, {1, 2, 3, 4, 5, 6, 7});
    b[3]->addInBallMagicEffect(50);
    layer->printer(b[3], chain);
    EXPECT_EQ(colors(chain), (std::vector<int32_t>{1, 4, 4, 4, 4, 4, 7}));  // the model at once
    EXPECT_EQ(b[3]->magicEffect(), 0);
    // Five balls of one colour now lie side by side, and still the chain keeps its length:
    // recolouring does not start a match.
    EXPECT_EQ(chain->length(), 7);  // no clear
    EXPECT_EQ(sounds->effectCount("printer.mp3"), 1);
    // Reads the colour the body shows, which lags behind the ball's own colour until the delay for
    // that ball has passed.
    auto shown = [&] {
        std::vector<int32_t> out;
        for (ObelNode* n : b) out.push_back(n->body()->ballColor());
        return out;
    };
    advance(0.1);
    EXPECT_EQ(shown(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    advance(0.1);  // 0.2 s: the near ones
    EXPECT_EQ(shown(), (std::vector<int32_t>{1, 2, 4, 4, 4, 6, 7}));
    advance(0.15);  // 0.35 s: the far ones
    EXPECT_EQ(shown(), (std::vector<int32_t>{1, 4, 4, 4, 4, 4, 7}));
}

TEST_F(PropsTest, ThePrinterLeavesTheSentinelsAlone) {
    begin(0, 1);
    NodeContainer* chain = layer->path1;
    // The sentinels are the markers at both ends of the chain. With only one ball on each side of
    // the printer, the second neighbour each way would be a sentinel, so their colours are noted
    // first to compare afterwards.
    const int32_t head = chain->headBall()->color(), tail = chain->tailBall()->color();
    std::vector<ObelNode*> b = lay(chain, {2, 5, 3});
    b[1]->addInBallMagicEffect(50);
    layer->printer(b[1], chain);
    EXPECT_EQ(colors(chain), (std::vector<int32_t>{5, 5, 5}));
    EXPECT_EQ(chain->headBall()->color(), head);
    EXPECT_EQ(chain->tailBall()->color(), tail);
    EXPECT_EQ(chain->length(), 3);
}

// ---- eat-ball run -------------------------------------------------------------------------------------------------------

class EatBallRunTest : public PropsTest {
protected:
    // An eater at the front of `behind` balls one length apart (a gap after the first `gapAfter` when set).
    // A ball ahead of the eater stays, so the level goes on when every ball behind is eaten.
    void run(int behind, int gapAfter = -1) {
        begin(0, 1);
        chain = layer->path1;
        ahead = put(chain, 6, 3000 + GameLayer::kBallIndexSize);
        eater = put(chain, 1, 3000);
        int32_t index = 3000;
        for (int i = 0; i < behind; ++i) {
            // The extra distance goes in front of ball gapAfter. With gapAfter = 1 and a ball
            // length of S, the first ball is at 3000 - S, the second at 3000 - 5S and the third at
            // 3000 - 6S.
            index -= GameLayer::kBallIndexSize + (i == gapAfter ? 3 * GameLayer::kBallIndexSize : 0);
            // The colours run from 2 to 6 and then repeat, so none of these balls shares the
            // eater's colour 1.
            eaten.push_back(put(chain, 2 + i % 5, index));
        }
        // Putting the core on the rearmost ball keeps the whole row in play. With nothing to eat,
        // the eater itself has to carry it.
        core(chain, eaten.empty() ? eater : eaten.back());
        eater->addInBallMagicEffect(53);
        // The counter must be listening before the run starts, or an end posted early would be
        // missed.
        over = Ref<shoottest::Counter>(shoottest::Counter::counting("notification_Use_Prop_Over"));
        // The steps are taken by the frame loop, so it has to be running before the eater is set
        // off.
        probe()->schedulePlay();
        layer->eatBall(eater);
    }
    int eatenCount() const {
        int n = 0;
        for (ObelNode* b : eaten) n += b->haveRemoveFromPath();
        return n;
    }
    NodeContainer* chain = nullptr;
    ObelNode* ahead = nullptr;
    ObelNode* eater = nullptr;
    std::vector<ObelNode*> eaten;
    Ref<shoottest::Counter> over;
};

TEST_F(EatBallRunTest, StopsAfterEightStepsAndPostsTheEndOnce) {
    run(12);
    EXPECT_EQ(layer->gameState, GameLayer::kStateEatBall);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(sounds->effectCount("xecf.mp3"), 1);
    // A step takes 0.2 s, so eight take 1.6 s; the extra 0.05 s makes sure that the eighth has
    // happened.
    advance(0.2 * 8 + 0.05);  // eight steps, the closing animation begins
    EXPECT_EQ(eatenCount(), 8);
    EXPECT_EQ(layer->gameState, GameLayer::kStateEatBall);
    // The layer's own schedule stands still during the closing animation, which keeps the loop
    // from taking a ninth step. The end is posted and play resumed only when the animation is
    // over.
    EXPECT_TRUE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(layer));
    EXPECT_EQ(over->count, 0);
    advance(0.6);  // 8 × 0.07 s
    EXPECT_EQ(over->count, 1);
    EXPECT_EQ(layer->gameState, GameLayer::kStatePlay);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FALSE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(layer));
    EXPECT_TRUE(eater->haveRemoveFromPath());
    EXPECT_EQ(layer->eatBallNode_, nullptr);
    // Long enough for five more steps if the loop still took them, and for a second end
    // notification if one were pending.
    advance(1.0);
    EXPECT_EQ(over->count, 1);
    EXPECT_EQ(eatenCount(), 8);
    EXPECT_EQ(chain->length(), 5);  // the ball ahead and the four not reached
    EXPECT_FALSE(ahead->haveRemoveFromPath());
}

TEST_F(EatBallRunTest, APauseDuringTheClosingAnimationTakesNoMoreSteps) {
    run(12);
    advance(0.2 * 8 + 0.05);
    ASSERT_EQ(eatenCount(), 8);
    layer->pause();  // the pause menu over the closing animation
    layer->resume();  // resumes the frame loop before the animation has ended
    // The loop is running again while the eater is still closing, and four balls are left within
    // reach. The count must stay at eight all the same, so the end of the run cannot rest on the
    // paused schedule alone.
    advance(1.0);
    EXPECT_EQ(eatenCount(), 8);
    EXPECT_EQ(over->count, 1);
    EXPECT_EQ(layer->gameState, GameLayer::kStatePlay);
    EXPECT_EQ(chain->length(), 5);
}

TEST_F(EatBallRunTest, ALevelDecidedDuringTheClosingAnimationStaysDecided) {
    run(12);
    advance(0.2 * 8 + 0.05);
    ASSERT_EQ(eatenCount(), 8);
    layer->gameState = GameLayer::kStateIdle;  // the boss died from the last clear before the eater closed
    layer->setTouchEnabled(false);
    advance(1.0);
    EXPECT_EQ(over->count, 1);
    // The end of the run may restore play only if the level is still in the eat-ball state.
    // Otherwise it would reopen a level that is already decided and give the touches back. The
    // notice, the eater's removal and the resumed schedule happen in either case.
    EXPECT_EQ(layer->gameState, GameLayer::kStateIdle);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(eater->haveRemoveFromPath());
    EXPECT_FALSE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(layer));
}

TEST_F(EatBallRunTest, StepsThatOnlyMoveCountTowardTheEight) {
    run(12, 1);  // a gap of three lengths after the second ball: some steps only move on
    // Eight steps and the closing animation take at most 1.6 + 0.56 = 2.16 s, so the run is over
    // by 2.3 s. Fewer than eight balls are gone because a step across the gap uses up its turn
    // without eating.
    advance(0.2 * 8 + 0.7);
    EXPECT_EQ(over->count, 1);
    EXPECT_GT(eatenCount(), 0);
    EXPECT_LT(eatenCount(), 8);
    EXPECT_EQ(layer->gameState, GameLayer::kStatePlay);
}

TEST_F(EatBallRunTest, StopsEarlyAtTheEndOfTheChain) {
    run(3);
    advance(0.2 * 4 + 0.05);  // three steps eat, the fourth finds the tail
    EXPECT_EQ(eatenCount(), 3);
    advance(0.6);
    EXPECT_EQ(over->count, 1);
    EXPECT_EQ(layer->gameState, GameLayer::kStatePlay);
    EXPECT_TRUE(eater->haveRemoveFromPath());
    // Only the ball ahead is left: the three behind were eaten and the eater has removed itself.
    EXPECT_EQ(chain->length(), 1);
    advance(1.0);
    EXPECT_EQ(over->count, 1);
}

TEST_F(EatBallRunTest, EatenMagicBallsLeaveTheMagicListAndFireNothing) {
    run(6);
    // Set after the run has started but before its first step, since no time has passed yet. Each
    // code would leave its own trace if it fired: 5 a burst, 48 gold, and each of the three an
    // entry in the fired list.
    for (int i : {0, 2, 4}) {
        eaten[i]->addInBallMagicEffect(i == 0 ? 3 : i == 2 ? 5 : 48);
        layer->magicBalls->addObject(eaten[i]);
    }
    // Six steps eat and the seventh finds the end of the chain, 1.4 s in all; the 0.7 s more
    // covers the closing animation.
    advance(0.2 * 7 + 0.7);
    EXPECT_EQ(eatenCount(), 6);
    EXPECT_EQ(layer->magicBalls->count(), 0u);
    EXPECT_TRUE(probe()->fired.empty());
    EXPECT_TRUE(probe()->bursts.empty());
    EXPECT_EQ(layer->sInfo.goldShotCount, 0);
    // Play goes on clean.
    advance(2.0);
    EXPECT_EQ(layer->magicBalls->count(), 0u);
}

// ---- aim line ----------------------------------------------------------------------------------------------------------

TEST_F(PropsTest, TheAimLineEndsSlowShotsAndWaitsUnderASpecialGun) {
    begin(0, 1);
    lay(layer->path1, {1, 2, 3, 4, 1, 2}, 1500);
    // The slow-shot state is put in place by hand, flag, time and emitter together, because
    // starting the aim line has to end all three.
    layer->isSendBallSlow_ = true;
    layer->sendBallSlowTimer_ = 6;
    CCNode* emitter = CCNode::node();
    layer->addChild(emitter, 5, GameLayer::kTagSlowShotEmitter);
    layer->startPointerShow();
    EXPECT_TRUE(layer->pointerShow);
    EXPECT_FLOAT_EQ(layer->pointerShowTimer, 20.0f);
    EXPECT_FALSE(layer->isSendBallSlow_);
    EXPECT_FLOAT_EQ(layer->sendBallSlowTimer_, 0.0f);
    EXPECT_EQ(layer->getChildByTag(GameLayer::kTagSlowShotEmitter), nullptr);

    probe()->schedulePlay();
    layer->gunState = GameLayer::kGunSameColor;  // a special gun holds the time
    advance(1.0);
    // Compared exactly, since the timer must not have been touched at all during the second under
    // the special gun.
    EXPECT_FLOAT_EQ(layer->pointerShowTimer, 20.0f);
    layer->gunState = GameLayer::kGunNormal;
    advance(1.0);
    // The second is made up of frames, so the time used can miss 1.0 by a little; hence the
    // tolerance.
    EXPECT_NEAR(layer->pointerShowTimer, 19.0f, 0.05f);
    EXPECT_TRUE(layer->pointerShow);
}

// ---- colour refresh -----------------------------------------------------------------------------------------------------

TEST_F(PropsTest, NoRefreshedRunRepeatsThePreviousColourUnlessTenRedrawsFailed) {
    begin(0, 1);
    // The largest number of different colours each pack may use, keyed by pack index.
    const std::map<int32_t, size_t> colourCount = {{0, 4}, {1, 5}, {2, 5}, {3, 6}, {4, 6}, {5, 7}, {9, 7}};
    int runs = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        for (auto [pack, n] : colourCount) {
            // All packs are below 16, so every pair of seed and pack gets a source of its own and
            // no sequence is tested twice.
            ccScopedRandomSource source(seed * 16 + static_cast<unsigned>(pack));
            const std::vector<GameLayer::ColorRun> r = GameLayer::colorRefreshRuns(pack, 60);
            // Colour 1 counts as the colour before the first run, so an unforced sequence never
            // opens with 1.
            int32_t previous = 1, total = 0, singles = 0;
            std::set<int32_t> used;
            for (const GameLayer::ColorRun& run : r) {
                ++runs;
                if (!run.forced) {
                    EXPECT_NE(run.color, previous) << "seed " << seed << " pack " << pack;
                }
                // A run of 4 or 5 must be followed by three single balls. Lengths 5, 1, 1, 1, 2
                // are allowed, while 5, 1, 2 are not. A single cannot start the count again, so
                // the three always run out.
                if (singles > 0) {
                    EXPECT_EQ(run.length, 1);
                    --singles;
                } else if (run.length >= 4) {
                    singles = 3;
                }
                EXPECT_TRUE(run.length == 1 || run.length == 2 || run.length == 4 || run.length == 5);
                used.insert(run.color);
                previous = run.color;
                total += run.length;
            }
            EXPECT_GE(total, 60);
            // The sequence stops at the first run that reaches the wanted length. It may
            // overshoot, as 58 + 4 = 62 does, but without its last run it must still be short.
            EXPECT_LT(total - r.back().length, 60);
            EXPECT_LE(used.size(), n);
            for (int32_t c : used) EXPECT_TRUE(c >= 1 && c <= 7);
        }
    }
    // Guards against empty or very short sequences, for which the checks above would pass without
    // testing much. There are 400 × 7 = 2800 sequences, so this asks for about 18 runs in each.
    EXPECT_GT(runs, 50000);
}

TEST_F(PropsTest, TheRedrawsStopAfterTen) {
    // Pack 0: 60 swap draws (all 0: no swap, the list stays 1, 2, 3, 4), then pairs (range, entry) per draw.
    auto scriptDraws = [](int sameDraws) {
        std::vector<long> v(60, 0);
        for (int i = 0; i < sameDraws; ++i) {
            v.push_back(0);  // the extra range (≤ 0.2)
            v.push_back(0);  // entry 0: colour 1, the colour before the first run
        }
        v.push_back(0);
        v.push_back(1);  // entry 1: colour 2
        v.push_back(50);  // a run of 2
        return v;
    };
    struct Case {
        int same;
        int32_t color;
        bool forced;
    };
    // The limit is one draw and ten redraws, eleven in all. With ten repeats the eleventh draw
    // brings colour 2, so nothing is forced. With eleven repeats the redraws are used up, and
    // colour 1 stays and is marked as forced.
    for (const Case& c : {Case{10, 2, false}, Case{11, 1, true}, Case{0, 2, false}}) {
        script(scriptDraws(c.same));
        const std::vector<GameLayer::ColorRun> r = GameLayer::colorRefreshRuns(0, 1);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].color, c.color) << c.same;
        EXPECT_EQ(r[0].forced, c.forced) << c.same;
    }
}

TEST_F(PropsTest, ARefreshGivesTheChainItsSequenceAndKeepsTheGunsColoursPlayable) {
    begin(3, 1);
    NodeContainer* chain = layer->path1;
    lay(chain, std::vector<int32_t>(20, 7), 3200);
    layer->readyBullet->setColor(7);
    layer->nextBullet->setColor(7);
    {
        // The source is scoped so that the replay below starts again from the same seed. The two
        // agree only if the refresh draws the chain's sequence before it draws anything else, such
        // as colours for the gun.
        ccScopedRandomSource source(99);
        layer->refreshColor(chain);
    }
    std::vector<int32_t> expected;
    {
        ccScopedRandomSource source(99);
        // Asks for 25, more than the 20 balls need. A longer request only adds runs at the end, so
        // the front part is the same, and the resize below can only trim, never fill up with
        // zeros.
        for (const GameLayer::ColorRun& run : GameLayer::colorRefreshRuns(3, 25))
            for (int i = 0; i < run.length; ++i) expected.push_back(run.color);
    }
    expected.resize(20);
    EXPECT_EQ(colors(chain), expected);
    // Both gun balls start as 7, a colour the refresh may have taken off the path. Whatever they
    // hold now must still occur there, or the player would be left with a shot that can match
    // nothing.
    for (ObelNode* gunBall : {layer->readyBullet.get(), layer->nextBullet.get()})
        EXPECT_TRUE(layer->bulletColorInPath(gunBall->color())) << gunBall->color();
}

}  // namespace
