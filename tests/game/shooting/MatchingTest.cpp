// Matching, removal and scoring as tables: group sizes, gaps, rainbows, the scores of each reason, the core
// handed on, frozen balls, combo endings, the gun's colours, the win, and removed balls leaving the magic list.
#include <cmath>

#include "ShootingTestSupport.h"
#include "app/GameSaveInfos.h"

using shoottest::ShootTest;

// Removes balls from hand-laid chains and checks what is left, what was paid and which state the
// level ends in. The tests go in by two ways: `checkAndDoClear` finds the group around a start
// ball and may refuse it, while `removeNodes` takes a group picked by the test and a reason
// number. Results are read back from the chain, `layer->sInfo`, the recorded labels and the
// recorded sounds. These outlive one pass of a loop, so the loops empty the chain and reset, or
// count from, whatever they compare. Tests on plain `ShootTest` start their own level, because the
// fixture here has already started one in `SetUp`.
class MatchingTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        startLevel(0, 1);
        chain = layer->path1;
    }
    // Lays balls of the colours (front first) one spacing apart from 3000, or with the given indices.
    std::vector<ObelNode*> lay(const std::vector<int32_t>& colours, std::vector<int32_t> at = {}) {
        // `colours` must not be empty, since the last ball becomes the core, and `at` needs one
        // index per colour when it is given. Without `at`, three balls stand at 3000, 2870 and
        // 2740. The result is front first too, so `b[0]` is the front ball and `b.back()` the
        // core.
        std::vector<ObelNode*> out;
        for (size_t i = 0; i < colours.size(); ++i)
            out.push_back(put(chain, colours[i], at.empty() ? 3000 - 130 * static_cast<int32_t>(i) : at[i]));
        core(chain, out.back());
        return out;
    }
    NodeContainer* chain = nullptr;
};

TEST_F(MatchingTest, GroupsByColourTouchAndRainbow) {
    struct Case {
        const char* what;
        std::vector<int32_t> colours;
        std::vector<int32_t> at;  // empty: touching
        int start;
        int effect;  // on the start ball
        bool removed;
        std::vector<int32_t> left;
    };
    // In the gap row the rear ball is 310 behind its neighbour instead of 130, so starting from it
    // finds a group of one. In the first rainbow row the start ball joins both sides: the two 1s
    // ahead and the single 5 behind go with it, though that 5 has no partner of its own.
    const Case cases[] = {
        {"three", {2, 1, 1, 1, 2}, {}, 2, 0, true, {2, 2}},
        {"two", {2, 1, 1, 2}, {}, 2, 0, false, {2, 1, 1, 2}},
        {"four", {1, 1, 1, 1, 3}, {}, 0, 0, true, {3}},
        {"a gap stops the group", {1, 1, 1}, {3000, 2870, 2560}, 2, 0, false, {1, 1, 1}},
                {"a rainbow between runs of 2 and 1", {4, 1, 1, 7, 5, 6}, {}, 3, 51, true, {4, 6}},
        {"a rainbow at the front takes the colour behind", {7, 5, 5, 6}, {}, 0, 51, true, {6}},
    };
    for (const Case& c : cases) {
        emptyChain(chain);
        std::vector<ObelNode*> balls = lay(c.colours, c.at);
        // The rainbow is an effect and not a colour, so it is added after the ball is laid; the 7
        // beneath it matches nothing else in the row.
        if (c.effect) balls[c.start]->addInBallMagicEffect(c.effect);
        EXPECT_EQ(layer->checkAndDoClear(balls[c.start], nullptr, chain, nullptr, 0), c.removed) << c.what;
        EXPECT_EQ(colors(chain), c.left) << c.what;
    }
}

TEST_F(MatchingTest, AChainReactionMustSpanTheClosedGap) {
    std::vector<ObelNode*> b = lay({1, 1, 1, 2});
    // The required ball is outside the group: nothing goes.
    EXPECT_FALSE(layer->checkAndDoClear(b[1], b[3], chain, nullptr, 1));
    // The same three balls now go, as the required ball is one of them; the refusal before must
    // have left the chain untouched for this to hold.
    EXPECT_TRUE(layer->checkAndDoClear(b[1], b[0], chain, nullptr, 1));
    EXPECT_EQ(colors(chain), std::vector<int32_t>{2});
}

TEST_F(MatchingTest, InertiaEnginesAreAddedEvenWhenNothingGoes) {
    std::vector<ObelNode*> b = lay({1, 2, 2, 3});
    // The two 2s are too few to clear. The fourth argument, the ball ahead of them, still gets its
    // engine, so a caller can't read a false result as "nothing changed".
    EXPECT_FALSE(layer->checkAndDoClear(b[1], nullptr, chain, b[0], 1));
    EXPECT_EQ(chain->inertiaEngines()->count(), 1u);
}

TEST_F(MatchingTest, ScoresOfEachReason) {
    struct Case {
        const char* what;
        int reason;
        int32_t playerCombo, systemCombo, gap;
        int effect;  // on one ball of the group
        int32_t score, comboShown, gapShown, playerComboAfter;
        const char* sound;
        float pitch;
    };
    // Three balls are worth 30. For a shot the multiplier covers the combo bonus: (30 + 100) × 2 =
    // 260, and the gap's 560 is added afterwards, giving 820. In a chain reaction it covers the
    // balls alone: 30 × 2 + 200 = 260, and at 3 with triple score 30 × 3 + 300 = 390. A chain
    // reaction shows its count as a negative combo and leaves the player's combo as it was. The
    // laser row carries a gap of 99 to show that it is neither paid nor shown.
    const Case cases[] = {
        {"a shot of 3 at combo 4", 0, 4, 1, 0, 0, 130, 5, 0, 5, "ballclearcombo.mp3", 1.0f},
        {"with double score", 0, 4, 1, 0, 7, 260, 5, 0, 5, "ballclearcombo.mp3", 1.0f},
        {"with a one-ball gap", 0, 4, 1, 560, 7, 820, 5, 560, 5, "ballclearcombo.mp3", 1.0f},
        {"with triple score", 0, 0, 1, 0, 8, 90, 0, 0, 1, "ballclear.mp3", 1.0f},
        {"a combo of 8", 0, 7, 1, 0, 0, 160, 8, 0, 8, "ballclearcombo.mp3", 1.3f},
        {"a chain reaction at 2", 1, 4, 2, 0, 0, 230, -2, 0, 4, "ballclear.mp3", 1.2f},
        {"a chain reaction at 2 with double score", 1, 4, 2, 0, 7, 260, -2, 0, 4, "ballclear.mp3", 1.2f},
        {"a chain reaction at 3 with triple score", 1, 0, 3, 0, 8, 390, -3, 0, 0, "ballclear.mp3", 1.3f},
        {"a laser clear", 4, 0, 1, 99, 0, 30, 0, 0, 1, "ballclear.mp3", 1.0f},
        {"a boss run-out", 7, 4, 1, 0, 0, 50, 0, 0, 4, "", 0},
    };
    for (const Case& c : cases) {
        emptyChain(chain);
        layer->labels.clear();
        sounds->clear();
        // Must come before the combos and the gap are set. It also clears the running score, which
        // is compared below with the score of this one removal.
        layer->sInfo = GameScoreInfos{};
        layer->sInfo.playerCombo = c.playerCombo;
        layer->sInfo.systemCombo = c.systemCombo;
        layer->sInfo.throughGapBonus = c.gap;
        std::vector<ObelNode*> b = lay({3, 3, 3, 5});
        if (c.effect) b[1]->addInBallMagicEffect(c.effect);
        CCArray* group = CCArray::array();
        for (int i = 0; i < 3; ++i) group->addObject(b[i]);
        layer->removeNodes(group, chain, c.reason);
        ASSERT_EQ(layer->labels.size(), 1u) << c.what;
        EXPECT_EQ(layer->labels[0].score, c.score) << c.what;
        EXPECT_EQ(layer->labels[0].combo, c.comboShown) << c.what;
        EXPECT_EQ(layer->labels[0].gap, c.gapShown) << c.what;
        EXPECT_EQ(layer->labels[0].color, 3);
        EXPECT_EQ(layer->sInfo.basicScore, c.score) << c.what;
        EXPECT_EQ(layer->sInfo.playerCombo, c.playerComboAfter) << c.what;
        if (*c.sound) {
            bool heard = false;
            // Name and pitch must match in the same request; other sounds may have been asked for
            // as well.
            for (const auto& r : sounds->requests()) heard |= r.name == c.sound && std::fabs(r.pitch - c.pitch) < 1e-5f;
            EXPECT_TRUE(heard) << c.what << ": " << c.sound << " at " << c.pitch;
        } else {
            EXPECT_EQ(sounds->effectCount("ballclear.mp3") + sounds->effectCount("ballclearcombo.mp3"), 0);
        }
        EXPECT_EQ(sounds->effectCount("gapbonus.mp3"), c.reason == 0 && c.gap ? 1 : 0) << c.what;
    }
}

TEST_F(MatchingTest, TheCoreIsHandedOnWithItsForce) {
    std::vector<ObelNode*> b = lay({1, 2, 2, 2, 4, 5});
    // Moves the core from the last ball into the group about to go, with a force that can be
    // recognised afterwards. The core then passes to the ball right behind the group.
    core(chain, b[3], 88);
    layer->checkAndDoClear(b[2], nullptr, chain, nullptr, 0);
    EXPECT_EQ(chain->mainEngine()->engineCore(), b[4]);
    EXPECT_EQ(chain->mainEngine()->pushForce(), 88);
    // The last balls: the core goes to the chain's last ball.
    emptyChain(chain);
    // The core is the rear ball here and nothing is left behind it, so it has to go forward to the
    // only ball remaining.
    b = lay({1, 3, 3, 3});
    layer->checkAndDoClear(b[3], nullptr, chain, nullptr, 0);
    EXPECT_EQ(chain->mainEngine()->engineCore(), b[0]);
}

TEST_F(MatchingTest, AFrozenBallThawsAndStaysUnlessTheEaterOrTheSinglePointGunTakesIt) {
    for (int reason : {0, 5, 6}) {
        emptyChain(chain);
        std::vector<ObelNode*> b = lay({2, 2, 2, 4});
        b[1]->setBallFreeze();
        ASSERT_FALSE(b[1]->isCanBeRemove());
        CCArray* group = CCArray::array();
        for (int i = 0; i < 3; ++i) group->addObject(b[i]);
        // Taken after the freeze and on each pass, because the sounds are not cleared between
        // reasons.
        const int booms = sounds->effectCount("boom.mp3");
        layer->removeNodes(group, chain, reason);
        if (reason == 0) {
            EXPECT_EQ(colors(chain), (std::vector<int32_t>{2, 4})) << reason;
            EXPECT_EQ(sounds->effectCount("boom.mp3"), booms + 1);  // the ice bursts
        } else {
            EXPECT_EQ(colors(chain), std::vector<int32_t>{4}) << reason;
        }
    }
}

TEST_F(MatchingTest, ComboEndingsPayGoldByTheTable) {
    struct Case { int32_t combo; long chanceDraw; long amountDraw; int32_t gold; };
    // The first draw decides whether gold is paid and the second how much: a combo of 16 pays 7 +
    // 5 % 6 = 12, and one of 12 pays 5 + 4 % 5 = 9. The limit itself still pays, so 0.35 wins at
    // 16 and 0.36 does not.
    const Case cases[] = {
        {3, 0, 0, 0},                                  // below 4: nothing, whatever the draws
        {16, shoottest::draw(0.35), 5, 7 + 5 % 6},       // met at exactly 0.35
        {16, shoottest::draw(0.36), 0, 0},               // missed
        {12, shoottest::draw(0.1), 4, 5 + 4 % 5},
        {8, shoottest::draw(0.25), 3, 3 + 3 % 4},
        {4, shoottest::draw(0.2), 2, 1 + 2 % 3},
        {7, shoottest::draw(0.26), 2, 0},
    };
    for (const Case& c : cases) {
        layer->sInfo.goldShotCount = 0;
        layer->sInfo.playerCombo = c.combo;
        shoottest::script({c.chanceDraw, c.amountDraw, 0});
        layer->resetPlayerCombo();
        EXPECT_EQ(layer->sInfo.goldShotCount, c.gold) << c.combo;
        EXPECT_EQ(layer->sInfo.playerCombo, 0);
    }
}

TEST_F(ShootTest, AGoldModeLevelPaysNoComboGold) {
    startLevel(0, 5);  // a gold-mode level
    layer->sInfo.playerCombo = 16;
    // In the table above, these draws at a combo of 16 would pay 7 + 0 % 6 = 7, so the zero comes
    // from the level's mode and not from bad luck.
    shoottest::script({0, 0, 0});
    layer->resetPlayerCombo();
    EXPECT_EQ(layer->sInfo.goldShotCount, 0);
}

TEST_F(MatchingTest, TheSulkVoicePlaysOnEveryOtherEnding) {
    // The count is shared by all layers, so endings in earlier tests would otherwise shift which
    // calls may sulk.
    GameLayer::resetSulkCount();
    // Calls 0 and 2 may sulk (a draw of at least 0.25); 1 and 3 never do.
    shoottest::script({shoottest::draw(0.25), shoottest::draw(0.24)});
    for (int i = 0; i < 4; ++i) layer->resetPlayerCombo();
    EXPECT_EQ(sounds->effectCount("angry0.mp3"), 1);
}

TEST_F(MatchingTest, TheGunsColoursAreRefreshedOnlyWithThirtyNineBallsOrFewer) {
    for (int count : {40, 39}) {
        emptyChain(chain);
        // Three extra balls in front are the group to clear, so exactly `count` balls of colour 1
        // remain.
        std::vector<int32_t> colours(count + 3, 1);
        colours[0] = colours[1] = colours[2] = 5;
        std::vector<int32_t> at;
        // Starts at 9000 because 43 balls reach back 42 × 130 = 5460, which from 3000 would end
        // below zero.
        for (int i = 0; i < count + 3; ++i) at.push_back(9000 - 130 * i);
        std::vector<ObelNode*> b = lay(colours, at);
        // Both gun balls hold the colour that is about to vanish. With 40 balls left they keep it;
        // with 39 they must change to 1, the only colour still on the chain.
        layer->readyBullet->setColor(5);
        layer->nextBullet->setColor(5);
        layer->checkAndDoClear(b[0], nullptr, chain, nullptr, 0);
        ASSERT_EQ(chain->length(), count);
        EXPECT_EQ(layer->readyBullet->color(), count == 40 ? 5 : 1) << count;
        EXPECT_EQ(layer->nextBullet->color(), count == 40 ? 5 : 1) << count;
    }
}

TEST_F(MatchingTest, TheLastBallStartsTheWin) {
    std::vector<ObelNode*> b = lay({6, 6, 6});
    layer->checkAndDoClear(b[1], nullptr, chain, nullptr, 0);
    EXPECT_EQ(chain->length(), 0);
    EXPECT_EQ(layer->gameState, GameLayer::kStateWon);
    // The balls stood at 3000, 2870 and 2740, so the index kept for the win is the rear one's, not
    // that of the start ball.
    EXPECT_EQ(layer->winIndex1, 3000 - 260);
}

TEST_F(ShootTest, BothChainsMustBeEmptyForTheWin) {
    startLevel(4, 4);  // two paths
    ASSERT_NE(layer->path2.get(), nullptr);
    ObelNode* other = put(layer->path2, 2, 2000);
    core(layer->path2, other);
    CCArray* one = CCArray::array();
    ObelNode* a = put(layer->path1, 1, 2000);
    core(layer->path1, a);
    one->addObject(a);
    layer->removeNodes(one, layer->path1, 0);
    EXPECT_EQ(layer->gameState, GameLayer::kStatePlay);
    // The second chain is emptied through the single-ball call, so the win check has to work from
    // there as well as from `removeNodes`.
    layer->removeSingleNode(other, layer->path2, 6);
    EXPECT_EQ(layer->gameState, GameLayer::kStateWon);
    EXPECT_EQ(layer->bulletColor(), 3);  // both chains empty
}

TEST_F(MatchingTest, EveryRemovedBallLeavesTheMagicList) {
    for (int reason : {0, 5, 6, 1}) {
        emptyChain(chain);
        std::vector<ObelNode*> b = lay({2, 2, 2, 4});
        b[1]->addInBallMagicEffect(3);
        layer->magicBalls->addObject(b[1]);
        CCArray* group = CCArray::array();
        // The array also keeps the ball alive, so its flag can still be read after the chain has
        // dropped it.
        group->addObject(b[1]);
        layer->removeNodes(group, chain, reason);
        EXPECT_EQ(layer->magicBalls->count(), 0u) << reason;
        EXPECT_TRUE(b[1]->haveRemoveFromPath());
    }
}

TEST_F(ShootTest, ABallTakenByTheEaterLeavesTheMagicListAndPlayGoesOnClean) {
    startLevel(0, 1, true);
    advance(3.0);  // in play, the chain rolling
    NodeContainer* chain = layer->path1;
    ASSERT_GT(chain->length(), 5);
    ObelNode* victim = chain->nodeAtIndex(2);
    victim->addInBallMagicEffect(3);
    layer->magicBalls->addObject(victim);
    // Holds the ball through the removal, so that the moment it is let go is the test's choice.
    // The frames run after that would reach a dead ball if the list still held it.
    Ref<ObelNode> keep = victim;
    layer->removeSingleNode(victim, chain, 5);
    keep = nullptr;  // the chain and the layer let go: nothing may still count it down
    EXPECT_EQ(layer->magicBalls->count(), 0u);
    advance(1.0);
    EXPECT_EQ(layer->magicBalls->count(), 0u);
}
