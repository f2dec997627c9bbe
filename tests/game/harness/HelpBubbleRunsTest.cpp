// The game program's runs with --help-bubble: the first-time help bubbles, which no screen opens on its
// own, come over the running level at their time and a touch closes them; with no level scene running the
// run fails naming the option; the bot closes a bubble and still wins the level.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "LogLines.h"
#include "TempAppHome.h"

namespace {

// A run of the game program on the test bundle, its standard error joined to its output.
ProgramRun playBubbles(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", OBEL_GAME_PROGRAM, "--headless",
                                        "--profile", "phone", "--bundle", OBEL_CONTENT_TEST_BUNDLE_DIR};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command);
}

long bubbleRunFrames(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("harness: ([0-9]+) frames")) ? std::stol(m[1]) : -1;
}

// The lines of a dumped tree that name a node of the class.
int nodesOfClass(const std::string& tree, const std::string& cls) {
    int n = 0;
    const std::regex line("(^|\n) *" + cls + " tag=");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it) ++n;
    return n;
}

}  // namespace

// Level 0-2 opens without a guide, so nothing else over play makes a FreshHelp: without the option the
// class never shows; with it the bubble comes in the frame after 1 s (frame 60 of 1/60 s ends at 1 s).
TEST(HarnessHelpBubbleRuns, TheCustomerBubbleComesAtItsTime) {
    const ProgramRun none = playBubbles({"--start", "classic:0-2", "--until", "node=FreshHelp", "--frames", "120"});
    EXPECT_EQ(none.exitCode, 1) << none.out;
    EXPECT_EQ(bubbleRunFrames(none.out), 120) << none.out;

    const ProgramRun r = playBubbles({"--start", "classic:0-2", "--help-bubble", "1:customer", "--until", "node=FreshHelp"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(obeltest::has(r.out, "harness: help bubble customer before frame 61 (1.000s)")) << r.out;
    EXPECT_EQ(bubbleRunFrames(r.out), 61) << r.out;
}

// The customer bubble (over its veil, tag 11600) is in the tree before the touch and gone after it; the
// swap and clearing bubbles open the same way over the score bar, and one touch closes both.
TEST(HarnessHelpBubbleRuns, ATouchClosesTheBubble) {
    TempAppHome home;
    const std::string touches = home.root() + "/tap.txt";
    put(touches, "# one tap in the middle of the screen\n2s down 160 240\n2s up 160 240\n");
    const std::string before = home.root() + "/before.txt", after = home.root() + "/after.txt";
    const ProgramRun r = playBubbles({"--start", "classic:0-2", "--help-bubble", "1:customer", "--touches", touches,
                                      "--dump-tree", "1.5:" + before, "--dump-tree", "2.5:" + after, "--frames", "160"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string open = slurp(before), closed = slurp(after);
    EXPECT_EQ(nodesOfClass(open, "FreshHelp"), 1) << open;
    EXPECT_TRUE(std::regex_search(open, std::regex("\n +CCLayerColor tag=11600 "))) << open;
    EXPECT_TRUE(obeltest::has(closed, "GameMenuLayer tag=")) << closed;
    EXPECT_EQ(nodesOfClass(closed, "FreshHelp"), 0) << closed;

    // A touch of the bubble's own frame comes before it opens and leaves it.
    const std::string early = home.root() + "/early.txt", stays = home.root() + "/stays.txt";
    put(early, "1s down 160 240\n1s up 160 240\n");
    const ProgramRun same = playBubbles({"--start", "classic:0-2", "--help-bubble", "1:customer", "--touches", early,
                                         "--dump-tree", "1.1:" + stays, "--frames", "70"});
    ASSERT_EQ(same.exitCode, 0) << same.out;
    EXPECT_EQ(nodesOfClass(slurp(stays), "FreshHelp"), 1) << slurp(stays);

    const std::string both = home.root() + "/both.txt", none = home.root() + "/none.txt";
    const ProgramRun two = playBubbles({"--start", "classic:0-2", "--help-bubble", "1:clear", "--help-bubble", "0.5:swap",
                                        "--touches", touches, "--dump-tree", "1.5:" + both, "--dump-tree", "2.5:" + none,
                                        "--frames", "160"});
    ASSERT_EQ(two.exitCode, 0) << two.out;
    EXPECT_TRUE(obeltest::has(two.out, "harness: help bubble swap before frame 31 (0.500s)")) << two.out;
    EXPECT_TRUE(obeltest::has(two.out, "harness: help bubble clear before frame 61 (1.000s)")) << two.out;
    const std::string tree = slurp(both);
    EXPECT_EQ(nodesOfClass(tree, "FreshHelp"), 2) << tree;
    EXPECT_FALSE(obeltest::has(tree, "tag=11600 ")) << "only the customer bubble has a veil\n" << tree;
    EXPECT_EQ(nodesOfClass(slurp(none), "FreshHelp"), 0) << "one touch closes both\n" << slurp(none);
}

// No level scene at the bubble's time: the run stops there and fails naming the option; a bubble the run
// never reaches fails it too.
TEST(HarnessHelpBubbleRuns, ABubbleWithNoLevelFailsTheRun) {
    const ProgramRun r = playBubbles({"--start", "menu", "--help-bubble", "0.5:swap", "--frames", "120"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(obeltest::has(r.out, "--help-bubble 0.5:swap at frame 30 (0.500s): no level scene is running")) << r.out;
    EXPECT_EQ(bubbleRunFrames(r.out), 31) << "the run stops at the bubble\n" << r.out;

    const ProgramRun late = playBubbles({"--start", "classic:0-2", "--help-bubble", "5:clear", "--frames", "60"});
    EXPECT_EQ(late.exitCode, 1) << late.out;
    EXPECT_TRUE(obeltest::has(late.out, "harness: the run ended before --help-bubble 5:clear")) << late.out;
}

// The bot closes the bubble with a tap as it would any touch-anywhere overlay and plays on to the win. The
// bubble opens after the frame's touches, so the frame of its time draws it before the bot can see it.
TEST(HarnessHelpBubbleRuns, TheBotClosesTheBubbleAndWins) {
    TempAppHome home;
    const std::string open = home.root() + "/open.txt", later = home.root() + "/later.txt";
    const ProgramRun r = playBubbles({"--start", "classic:0-1", "--seed", "11", "--bot", "--help-bubble", "2:customer",
                                      "--dump-tree", "2:" + open, "--dump-tree", "2.5:" + later, "--until", "end=win"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(obeltest::has(r.out, "harness: help bubble customer before frame 121 (2.000s)")) << r.out;
    EXPECT_TRUE(obeltest::has(r.out, "harness: endings won 1, failed 0")) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: bot shots [0-9]+, swaps [0-9]+, buttons [1-9]"))) << r.out;
    EXPECT_EQ(nodesOfClass(slurp(open), "FreshHelp"), 1) << slurp(open);
    EXPECT_EQ(nodesOfClass(slurp(later), "FreshHelp"), 0) << slurp(later);
}
