// The chain generator with a seeded source: lengths, colour ranges, runs and forced singles, bad, frozen,
// time and balloon-tagged balls. Distributions and invariants, never exact sequences.
#include <map>

#include "LevelTestSupport.h"
#include "app/GamePropInfo.h"

using namespace leveltest;

namespace {

// Tests the ball chains that createBallsFor builds from a level definition. A test combines a
// difficulty and a mode, lets generate() fill an empty container under a seeded random source,
// then reads the result ball by ball or cut into colour runs. The fixture keeps its layer between
// calls and rebuilds it only when the definition changes. The "more of the same" switch sits on a
// shared engine, so it is set on every generate() call and cleared after each test.
struct ColorRun {
    int color = 0;
    int length = 0;
    std::vector<ObelNode*> balls;
};

// The chain cut into runs of one colour (neighbouring runs always differ when the ranges allow it).
std::vector<ColorRun> runsOf(NodeContainer* chain) {
    std::vector<ColorRun> out;
    for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode()) {
        // A run opens with length 0 because the lines below also count its first ball: colours 1,
        // 1, 2 give runs of length 2 and 1.
        if (out.empty() || out.back().color != b->color()) out.push_back({b->color(), 0, {}});
        out.back().length += 1;
        out.back().balls.push_back(b);
    }
    return out;
}

}  // namespace

class GeneratorTest : public LevelTest {
protected:
    // A layer of the level (with nothing generated yet on the chain returned).
    NodeContainer* generate(const Value& diff, const Value& mode, int n, uint64_t seed, bool moreSame = false) {
        // One level per definition: making the level is the slow part.
        const std::string key = diff.toJSONString() + mode.toJSONString();
        // Count, seed and moreSame are not part of the key, since they are applied anew on each
        // call and need no new level.
        if (!layer || key != layerKey) {
            layer = newGame(makeLevel(0, 1, false, diff, mode), false);
            layerKey = key;
        }
        // A fatal ASSERT cannot be used in a function that returns a value, so a null layer is
        // reported here but does not stop the function.
        EXPECT_NE(layer, nullptr);
        MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsMoreSame(moreSame);
        // Seeded after the level exists, so the chain's draws do not depend on whether the layer
        // was reused or just built.
        ccScopedRandomSource random(seed);
        NodeContainer* chain = NodeContainer::container();
        chain->setPathName(1);
        chain->setRelatedMap(layer->mapData);
        layer->createBallsFor(chain, n, 0, 1);
        return chain;
    }
    void TearDown() override {
        // The flag belongs to the shared engine and would otherwise carry over into the tests that
        // run next.
        MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsMoreSame(false);
        LevelTest::TearDown();
    }
    // The three parts steer the run length: part5 = 0 gives runs of five, part5 = 1 with part4 = 0
    // runs of four, and both at 1 with part2 = 0 runs of two.
    static Value weights(double p5, double p4, double p2, int start1 = 1, int end1 = 7, int start2 = 1, int end2 = 7) {
        Value d = difficulty(10);
        d.set("key_continulty_part5", p5);
        d.set("key_continulty_part4", p4);
        d.set("key_continulty_part2", p2);
        d.set("key_color_start1", start1);
        d.set("key_color_end1", end1);
        d.set("key_color_start2", start2);
        d.set("key_color_end2", end2);
        return d;
    }
    // Google Test makes a new fixture object for each test, so the kept layer is reused only
    // inside one test.
    GameLayer* layer = nullptr;
    std::string layerKey;
};

TEST_F(GeneratorTest, ChainsEndAtMostFourBallsPastTheirCount) {
    // The slack of four comes from the last run: with one ball still wanted, a run of five may
    // start, so a count of 1 can give 5 balls.
    for (int n : {1, 2, 7, 40, 101}) {
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            NodeContainer* chain = generate(weights(0.9, 0.7, 0.4), Value(), n, seed);
            EXPECT_GE(chain->length(), n) << n << " seed " << seed;
            EXPECT_LE(chain->length(), n + 4) << n << " seed " << seed;
        }
    }
    EXPECT_EQ(generate(weights(0.9, 0.7, 0.4), Value(), 0, 1)->length(), 0);
    EXPECT_EQ(generate(weights(0.9, 0.7, 0.4), Value(), -5, 1)->length(), 0);
}

TEST_F(GeneratorTest, RunColoursComeFromTheFirstRangeFourTimesInFive) {
    // Disjoint ranges: 1–3 (first) and 5–7 (second).
    NodeContainer* chain = generate(weights(0.9, 0.7, 0.4, 1, 3, 5, 7), Value(), 3000, 21);
    int first = 0, second = 0;
    for (const ColorRun& r : runsOf(chain)) {
        // Colour 4 lies in neither range, so one such ball shows a draw outside both.
        ASSERT_NE(r.color, 4);
        (r.color <= 3 ? first : second) += 1;
    }
    const double share = static_cast<double>(first) / (first + second);
    // With over 700 runs the standard deviation of the share is about 0.015, so the tolerance of
    // 0.05 is more than three of them.
    EXPECT_GT(first + second, 700);
    EXPECT_NEAR(share, 0.8, 0.05);
}

TEST_F(GeneratorTest, ThreeSinglesFollowALongRunUnlessMoreOfTheSame) {
    // part5 = 0: every free run is a run of five.
    NodeContainer* chain = generate(weights(0.0, 0.0, 0.0), Value(), 200, 22);
    std::vector<ColorRun> runs = runsOf(chain);
    ASSERT_GT(runs.size(), 20u);
    // The cycle is 5, 1, 1, 1, eight balls in all, so 200 balls make 25 cycles. Singles of equal
    // colour would merge in runsOf, so this also checks that neighbours differ.
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].length, i % 4 == 0 ? 5 : 1) << "run " << i;

    NodeContainer* same = generate(weights(0.0, 0.0, 0.0), Value(), 200, 22, true);
    for (const ColorRun& r : runsOf(same)) EXPECT_EQ(r.length, 5);
    // The first run avoids colour 1 (the starting "previous" colour) when it can.
    int firstIsOne = 0;
    // Each comparison adds 0 or 1, and five balls are exactly one run here, so the sum counts the
    // seeds whose first run has colour 1.
    for (uint64_t seed = 1; seed <= 30; ++seed) firstIsOne += generate(weights(0.0, 0.0, 0.0), Value(), 5, seed)->firstBall()->color() == 1;
    EXPECT_EQ(firstIsOne, 0);
}

TEST_F(GeneratorTest, AfterARunOfTwoOneSingleFollowsHalfOfTheTime) {
    // part5 = part4 = 1, part2 = 0: free runs are runs of two.
    NodeContainer* chain = generate(weights(1.0, 1.0, 0.0), Value(), 2000, 23);
    std::vector<ColorRun> runs = runsOf(chain);
    int twos = 0, singlesAfterTwo = 0;
    // Writing i + 1 < size keeps the look at the next run in range and does not underflow when
    // there are no runs.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        ASSERT_TRUE(runs[i].length == 2 || runs[i].length == 1);
        if (runs[i].length != 2) continue;
        ++twos;
        singlesAfterTwo += runs[i + 1].length == 1;
    }
    EXPECT_NEAR(static_cast<double>(singlesAfterTwo) / twos, 0.5, 0.05);
}

TEST_F(GeneratorTest, PropPercentPutsOneBadBallInEveryLongerRunOrNone) {
    for (int type : {2, 4, 5, 7}) {
        const int code = type == 2 ? 20 : type == 4 ? 15 : type == 5 ? 13 : 17;
        SCOPED_TRACE(type);
        NodeContainer* all = generate(weights(0.9, 0.7, 0.4), Value::dictionary({{"key_prop_type", type}, {"key_prop_percent", 1.0}}),
                                      400, 24);
        for (const ColorRun& r : runsOf(all)) {
            int bad = 0;
            for (ObelNode* b : r.balls) bad += b->magicEffect() == code;
            // Neighbouring runs may share a colour, so a cut run may hold two; a single never holds one.
            if (r.length == 1) {
                EXPECT_EQ(bad, 0);
            } else {
                EXPECT_GE(bad, 1);
            }
        }
        NodeContainer* none = generate(weights(0.9, 0.7, 0.4), Value::dictionary({{"key_prop_type", type}, {"key_prop_percent", 0.0}}),
                                       400, 24);
        for (ObelNode* b : balls(none)) EXPECT_EQ(b->magicEffect(), 0);
    }
    // Types 3 and 6 show themselves as fog and as a cloud when the level is set up, so even a
    // percentage of 1.0 marks no ball here.
    for (int type : {3, 6}) {
        NodeContainer* chain = generate(weights(0.9, 0.7, 0.4), Value::dictionary({{"key_prop_type", type}, {"key_prop_percent", 1.0}}),
                                        200, 25);
        for (ObelNode* b : balls(chain)) EXPECT_EQ(b->magicEffect(), 0);
    }
}

TEST_F(GeneratorTest, BadBallTypeOneFreezesOnlyRunsOfTwo) {
    NodeContainer* chain = generate(weights(0.9, 0.7, 0.4), Value::dictionary({{"key_prop_type", 1}}), 600, 26);
    int frozen = 0;
    for (const ColorRun& r : runsOf(chain)) {
        for (ObelNode* b : r.balls) {
            // A cut run of three has no expectation: it may hold frozen balls or none.
            if (r.length == 2) {
                EXPECT_TRUE(b->isFreeze());
            } else if (r.length == 1 || r.length >= 4) {
                EXPECT_FALSE(b->isFreeze()) << "run of " << r.length;
            }
            frozen += b->isFreeze();
        }
    }
    // Without this minimum, a chain with no runs of two would pass the loop above.
    EXPECT_GT(frozen, 50);
}

TEST_F(GeneratorTest, TimeLimitRunsOfFourStartWithATimeBall) {
    // part5 = 1, part4 = 0: free runs are runs of four.
    NodeContainer* chain = generate(weights(1.0, 0.0, 0.0), Value::dictionary({{"key_NewGameMode", 2}, {"key_time", 60}}), 200, 27);
    std::vector<ColorRun> runs = runsOf(chain);
    int fours = 0;
    for (const ColorRun& r : runs) {
        if (r.length != 4) continue;
        ++fours;
        EXPECT_EQ(r.balls[0]->magicEffect(), 24);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(r.balls[i]->magicEffect(), 0);
    }
    EXPECT_GT(fours, 10);
}

TEST_F(GeneratorTest, BalloonTagsFromTheShareOfTheChain) {
    Value all = weights(0.9, 0.7, 0.4);
    all.set("key_add_balloon_start_part_Percent", 0.0);
    for (ObelNode* b : balls(generate(all, Value(), 40, 28))) EXPECT_EQ(b->magicTag(), 1);
    Value half = weights(0.9, 0.7, 0.4);
    half.set("key_add_balloon_start_part_Percent", 0.5);
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        std::vector<ObelNode*> b = balls(generate(half, Value(), 40, seed));
        // The border comes from the 40 balls asked for, not from the real length: 40 × 0.5 = 20,
        // so index 20 is the first tagged ball even if the chain has 43.
        for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i]->magicTag(), i >= 20 ? 1 : 0) << "ball " << i + 1;
    }
}

TEST_F(GeneratorTest, TutorialBallsComeFirstAndDoNotCount) {
    layer = newGame(makeLevel(0, 1, false, weights(0.9, 0.7, 0.4)), false);
    // This layer carries the tutorial flag, so the empty key makes a later generate() build its
    // own instead of reusing it.
    layerKey.clear();
    layer->setFreshHelpBulletAndBall = true;
    NodeContainer* chain = NodeContainer::container();
    chain->setPathName(1);
    chain->setRelatedMap(layer->mapData);
    // With a count of 0, whatever the chain holds comes from the tutorial flag alone.
    layer->createBallsFor(chain, 0, 0, 0);
    ASSERT_EQ(chain->length(), 3);
    std::vector<ObelNode*> b = balls(chain);
    EXPECT_EQ(b[0]->color(), 1);
    EXPECT_EQ(b[1]->color(), 1);
    EXPECT_EQ(b[2]->color(), 2);
    for (ObelNode* n : b) {
        EXPECT_GE(n->color2(), 1);
        EXPECT_LE(n->color2(), 4);
    }
}

TEST_F(GeneratorTest, OneColourForBothRangesGivesUpAvoidingIt) {
    // With the single colour 3 there is no other choice, so the search for a different colour has
    // to end and accept the previous one.
    NodeContainer* chain = generate(weights(0.9, 0.7, 0.4, 3, 3, 3, 3), Value(), 60, 29);
    for (ObelNode* b : balls(chain)) EXPECT_EQ(b->color(), 3);
}

TEST_F(GeneratorTest, BadBallEffectsByType) {
    // Type 1 maps to 0 because freezing is a separate state of the ball, not a magic effect. The
    // unknown types 8 and -1 also give 0.
    const std::map<int, int> expected = {{0, 0}, {1, 0}, {2, 20}, {3, 0}, {4, 15}, {5, 13}, {6, 0}, {7, 17}, {8, 0}, {-1, 0}};
    for (const auto& [type, code] : expected) {
        // The conversion takes no argument and reads the type from the layer's own definition,
        // hence a new level per type.
        GameLayer* l = newGame(makeLevel(0, 1, false, difficulty(2), Value::dictionary({{"key_prop_type", type}})), false);
        EXPECT_EQ(l->conventBadBallType(), code) << type;
    }
}
