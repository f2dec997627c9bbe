// A harness run does not depend on how fast the machine runs it. The run is held still (SIGSTOP, then
// SIGCONT) for longer than the application's wall-clock jump tolerance, once while the loading scene
// shows and once just after play begins, as a busy machine, a debugger or a sanitizer can hold a process;
// it must print exactly what a run left alone prints: the same state timeline, fronts and chain hash.
// (The run loop used to take such a hold for a change of the wall clock and let the next frame count no
// time, so the stalled run played a different game.) Nothing is timed: the outputs are compared.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "TempAppHome.h"
#include "overlay/UIApplication.h"

namespace {

// Longer than the tolerance, so that the hold spans two of the run loop's clock checks by more than it.
const auto kHold = std::chrono::duration<double>(UIApplication::kClockJumpTolerance + 0.5);

std::vector<std::string> stalledRunArguments() {
    return {OBEL_GAME_PROGRAM, "--headless", "--profile", "tall", "--bundle", OBEL_CONTENT_BUNDLE_DIR, "--start",
            "classic:9-24", "--seed", "1", "--bot", "--until", "level-frames=600", "--states", "--hash"};
}

void holdStill(pid_t pid) {
    ::kill(pid, SIGSTOP);
    std::this_thread::sleep_for(kHold);
    ::kill(pid, SIGCONT);
}

}  // namespace

TEST(HarnessRepeatability, ARunHeldStillForSecondsPlaysTheSameGame) {
    const ProgramRun free = runProgram(stalledRunArguments());
    ASSERT_EQ(free.exitCode, 0) << free.out;
    ASSERT_TRUE(std::regex_search(free.out, std::regex("harness: hash [0-9a-f]{16} after 600 level frames"))) << free.out;

    pid_t pid = -1;
    const int out = spawnWithPipedOutput(stalledRunArguments(), &pid);
    ASSERT_GE(out, 0);
    // The program flushes its output at the first frame and at every state change: each hold lands where
    // it is meant to, while the run is still going.
    const std::vector<std::string> holdAt = {"obel: first frame drawn\n", ": state 2 -> 0\n"};
    std::size_t next = 0;
    std::string stalled;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out, buf, sizeof buf)) > 0) {
        stalled.append(buf, static_cast<std::size_t>(n));
        while (next < holdAt.size() && stalled.find(holdAt[next]) != std::string::npos) {
            holdStill(pid);
            ++next;
        }
    }
    ::close(out);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << stalled;
    EXPECT_EQ(next, holdAt.size()) << "the run was held still " << next << " times\n" << stalled;
    EXPECT_EQ(stalled, free.out);
}
