// The screens' small actions: counting labels (values, separators, the "x" form, ticks), shakes through
// the engine's random source, and action bundles.
#include <gtest/gtest.h>

#include <cmath>
#include <locale>

#include "AnimTestSupport.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/Helper.h"
#include "labels/CCLabelTTF.h"
#include "support/CCScheduler.h"
#include "support/ccRandom.h"
#include "ui/LabelCountingAction.h"
#include "ui/NodeActionBundle.h"
#include "ui/ShakeAction.h"

using namespace animtest;

namespace {

// Plays small interface actions frame by frame on real nodes and checks the texts, positions and
// tick sounds that come out. The counting tests share one label and one sound recorder: count()
// runs an action on the label and gathers its texts, while ticks() reads how many tick sounds the
// recorder holds. The shake and bundle tests need only a plain node and the frame clock, and the
// shake tests fix the random source so that the direction is repeatable.
class CountingTest : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // Set before any counting, so that the expected separators do not depend on the machine's
        // locale.
        Helper::singleton()->setNumberLocale(std::locale::classic());
        label = CCLabelTTF::labelWithString("", "Arial", 12);
        scene->addChild(label);
    }
    void TearDown() override {
        Helper::end();
        AnimFixture::TearDown();
    }
    // Runs the action to its end, recording every text shown.
    std::vector<std::string> count(LabelCountingAction* a, double seconds) {
        label->runAction(a);
        // Restarted for each run, since one test may count several times on the same label.
        sincePlay = 0;
        std::vector<std::string> shown;
        // Two frames beyond the duration let the last value appear even when no frame lands
        // exactly on the end.
        while (actionTime() < seconds + 2 * kFrame) {
            frame();
            // Only neighbouring repeats are dropped, so the list's size is the number of text
            // changes plus one.
            if (shown.empty() || shown.back() != label->string()) shown.push_back(label->string());
        }
        return shown;
    }
    int ticks() const { return rec->effectCount(LabelCountingAction::kTickSound); }

    CCLabelTTF* label = nullptr;
};

}  // namespace

TEST_F(CountingTest, CountsUpToTheEndWithSeparators) {
    std::vector<std::string> shown = count(LabelCountingAction::actionWithDuration(1, 0, 100), 1);
    EXPECT_EQ(shown.front(), "0");
    EXPECT_EQ(shown.back(), "100");
    // One tick at the start and one for each change of the number.
    EXPECT_EQ(ticks(), static_cast<int>(shown.size()));
    rec->clear();
    // The span of 235,567 is far too large to show every number in half a second, so only the two
    // ends are checked.
    shown = count(LabelCountingAction::actionWithDuration(0.5, 999000, 1234567), 0.5);
    EXPECT_EQ(shown.front(), "999,000");
    EXPECT_EQ(shown.back(), "1,234,567");
}

TEST_F(CountingTest, TheXFormAndSilentCounting) {
    LabelCountingAction* a = LabelCountingAction::actionWithDuration(0.5, 0, 3, false);
    a->setIsAddX();
    std::vector<std::string> shown = count(a, 0.5);
    // The value is 3 times the elapsed fraction, cut to a whole number: x1 from about a third, x2
    // from two thirds, x3 only at the end.
    EXPECT_EQ(shown, (std::vector<std::string>{"x0", "x1", "x2", "x3"}));
    EXPECT_EQ(ticks(), 0);
    LabelCountingAction* big = LabelCountingAction::actionWithDuration(0.1, 5000, 5000);
    big->setIsAddX();
    // The "x" form leaves out the thousands separator.
    EXPECT_EQ(count(big, 0.1).back(), "x5000");
}

TEST_F(CountingTest, SameValueTicksOnceAtTheStart) {
    std::vector<std::string> shown = count(LabelCountingAction::actionWithDuration(1, 42, 42), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"42"});
    EXPECT_EQ(ticks(), 1);
}

TEST_F(CountingTest, CountsDown) {
    LabelCountingAction* a = LabelCountingAction::actionWithDuration(1, 10, -3);
    std::vector<std::string> shown = count(a, 1);
    // The signed distance, end minus start: -3 - 10 = -13.
    EXPECT_EQ(a->addon(), -13);
    EXPECT_EQ(shown.front(), "10");
    EXPECT_EQ(shown.back(), "-3");
    // This needs frames shorter than 1/13 s, or a value would be skipped.
    EXPECT_EQ(shown.size(), 14u);  // every value from 10 down to −3
    EXPECT_EQ(ticks(), 14);
}

TEST_F(CountingTest, ValuesInSinglePrecisionTruncatedTowardZero) {
    LabelCountingAction* a = LabelCountingAction::actionWithDuration(1, 0, 7);
    // runAction gives the action its label; update is then called directly with a fraction of the
    // duration, without waiting for frames.
    label->runAction(a);
    a->update(0.5f);  // 3.5 → 3
    EXPECT_EQ(a->current(), 3);
    EXPECT_EQ(label->string(), "3");
    LabelCountingAction* down = LabelCountingAction::actionWithDuration(1, 0, -7);
    label->runAction(down);
    down->update(0.5f);  // −3.5 → −3
    EXPECT_EQ(down->current(), -3);
    // Beyond 2^24 the float steps are 2 apart: 16777217 cannot be shown.
    LabelCountingAction* huge = LabelCountingAction::actionWithDuration(1, 0, 16777217);
    label->runAction(huge);
    huge->update(1.f);
    EXPECT_EQ(huge->current(), 16777216);
    // The ends of int stay in range.
    LabelCountingAction* edge = LabelCountingAction::actionWithDuration(1, -2147483647 - 1, 2147483647);
    label->runAction(edge);
    edge->update(1.f);
    // The true distance, 4294967295, does not fit an int and is held at the largest one.
    EXPECT_EQ(edge->addon(), 2147483647);
    EXPECT_LE(edge->current(), 2147483647);
}

TEST_F(AnimFixture, ShakeReturnsToItsStartAndDirectionsDiffer) {
    CCNode* n = CCNode::node();
    n->setPosition(ccp(100, 200));
    scene->addChild(n);
    CGPoint firstMoves[2];
    for (int i = 0; i < 2; ++i) {
        // Seeds 7 and 8 give each pass its own repeatable direction.
        ccScopedRandomSource seeded(7 + i);
        auto* shake = dynamic_cast<CCSequence*>(ShakeAction::shakeActionWithDuration(0.5f, 6));
        ASSERT_TRUE(shake);
        EXPECT_FLOAT_EQ(shake->duration(), 0.5f);
        n->runAction(shake);
        sincePlay = 0;
        // The shake is four equal moves, so each takes 0.5 / 4 = 0.125 s.
        until(0.125);
        firstMoves[i] = ccp(n->position().x - 100, n->position().y - 200);
        EXPECT_NEAR(std::hypot(firstMoves[i].x, firstMoves[i].y), 6, 1e-3);  // d of radius R after D/4
        until(0.25);
        EXPECT_NEAR(n->position().x, 100, 1e-3);  // back by d
        until(0.375);
        EXPECT_NEAR(n->position().x - 100, -firstMoves[i].x, 1e-3);  // on by −d
        until(0.55);
        EXPECT_NEAR(n->position().x, 100, 1e-3);
        EXPECT_NEAR(n->position().y, 200, 1e-3);
    }
    // On a circle of radius 6, a gap of 0.5 is an angle of roughly 5 degrees.
    EXPECT_GT(std::hypot(firstMoves[0].x - firstMoves[1].x, firstMoves[0].y - firstMoves[1].y), 0.5);
}

TEST(ShakeAngle, ComesFromTheRandomSource) {
    // u = 2^29 / 2^31 = 1/4: θ = π/2, straight up.
    ccSetRandomSource([] { return 1L << 29; });
    auto* shake = dynamic_cast<CCSequence*>(ShakeAction::shakeActionWithDuration(1, 10));
    // The angle is already drawn when the action is built, so the source can be restored before
    // playing, and ahead of the assertion that may leave the test.
    ccResetRandomSource();
    ASSERT_TRUE(shake);
    CCNode* n = CCNode::node();
    // There is no scene here, so the node is entered by hand; its actions would stay paused
    // otherwise.
    n->onEnter();
    n->runAction(shake);
    // An action's first step only starts its clock, so the next 0.25 s is exactly the first
    // quarter.
    CCDirector::sharedDirector()->scheduler()->update(0);
    CCDirector::sharedDirector()->scheduler()->update(0.25f);
    EXPECT_NEAR(n->position().x, 0, 1e-4);
    EXPECT_NEAR(n->position().y, 10, 1e-4);
    n->onExit();
}

TEST_F(AnimFixture, BundleRunsItsActionLater) {
    CCNode* n = CCNode::node();
    scene->addChild(n);
    // The Ref keeps the bundle alive across the frames before it is run.
    Ref<NodeActionBundle> b = NodeActionBundle::bundleWithAction(CCMoveTo::actionWithDuration(0.25f, ccp(50, 0)), n);
    frames(10);
    EXPECT_EQ(n->position().x, 0);  // nothing runs before bundleRun
    b->bundleRun();
    sincePlay = 0;
    until(0.25);
    EXPECT_FLOAT_EQ(n->position().x, 50);
    EXPECT_EQ(b->node(), n);
    b->setNode(nullptr);
    b->bundleRun();  // no node: nothing
}
