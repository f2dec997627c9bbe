// Four levels of the real bundle in which the simple player's shooter stayed locked for the rest of the
// level, 0.3 to 1 s after the balls-back effect: the effect pulled the chain back to the start, the
// empty-screen push stopped the back engines before their end, and only that end switched touches on
// again. The player taps on, touches now come back and it fires to the end: each level is won.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "TempAppHome.h"

namespace {

namespace fs = std::filesystem;

// Seconds from the last ball's entry (its sound) to the pull-back that switches touches off, and a frame.
constexpr double kPullBackSeconds = 0.7 + 1.0 / 60;

struct LockedRun {
    const char* profile;
    const char* level;
    int seed;
};

// The time of every sound effect of a file in a --log sounds file, in order.
std::vector<double> effectTimes(const std::string& log, const std::string& file) {
    std::vector<double> out;
    const std::regex line("\\{\"time\":([0-9.]+),\"kind\":\"effect\",\"file\":\"" + file + "\"");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

}  // namespace

TEST(HarnessShooterLock, TheSimplePlayerFiresToTheEndOfTheLevelsWhereTheShooterLocked) {
    // 9-24 is a boss level: since its boss fights back (pushes and clouds), seed 3 is the one whose play
    // still comes to the balls-back effect with the level going on after it.
    const LockedRun runs[] = {{"tall", "0-1", 1}, {"phone", "0-5", 1}, {"phone", "2-3", 2}, {"tall", "9-24", 3}};
    const std::string program = OBEL_GAME_PROGRAM;
    struct Started {
        std::string dir;
        pid_t pid = -1;
        int out = -1;
    };
    // The four runs play side by side (each is a process of its own).
    std::vector<Started> started;
    for (const LockedRun& r : runs) {
        Started s;
        s.dir = std::string(OBEL_HARNESS_ARTEFACTS) + "/lock-" + r.profile + "-" + r.level;
        fs::remove_all(s.dir);
        fs::create_directories(s.dir);
        // Two minutes of play at most: a locked shooter never clears the level.
        s.out = spawnWithPipedOutput({program, "--headless", "--profile", r.profile, "--bundle", OBEL_CONTENT_BUNDLE_DIR,
                                      "--start", std::string("classic:") + r.level, "--seed", std::to_string(r.seed),
                                      "--bot", "--frames", "7200", "--until", "end=win", "--log",
                                      "sounds:" + s.dir + "/sounds.jsonl"},
                                     &s.pid);
        started.push_back(s);
    }
    for (std::size_t i = 0; i < started.size(); ++i) {
        const LockedRun& r = runs[i];
        SCOPED_TRACE(std::string(r.profile) + " " + r.level + " seed " + std::to_string(r.seed));
        Started& s = started[i];
        ASSERT_GE(s.out, 0);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(s.out, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        ::close(s.out);
        int status = 0;
        ASSERT_EQ(::waitpid(s.pid, &status, 0), s.pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the level was not won\n" << out;
        EXPECT_NE(out.find("endings won 1, failed 0"), std::string::npos) << out;
        // The balls-back effect came, and the shooter fired after it had switched touches off (every locked
        // run fired its last shot before).
        const std::string sounds = slurp(s.dir + "/sounds.jsonl");
        const std::vector<double> back = effectTimes(sounds, "obelvoiceback.mp3");
        ASSERT_EQ(back.size(), 1u) << sounds;
        int after = 0;
        for (double t : effectTimes(sounds, "bulletleave.mp3"))
            if (t > back[0] + kPullBackSeconds) ++after;
        EXPECT_GE(after, 1) << "no shot after the pull-back";
    }
}
