// Draw calls a frame as the game counts them itself (--draw-calls), held to their budgets at the 480- and
// 568-point profiles: a level in play at most 20 (the median of its frames of play) and no frame of the run,
// clear bursts included, above 60, on level 0-1 and on the boss level 0-24 of the bundle as the simple player
// plays them; at most 20 in every frame of the world map arriving after a stage, at rest and panning (forty
// stages open, so a screenful of dots, stars and numbers), of the title menu, the street, the win screen and
// the fail screen. The counts are the same on every machine (the fixed clock, the seeded player), so a budget
// that breaks is a change of the drawing, not of the machine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"

namespace {

const std::string kDrawRunsProgram = OBEL_GAME_PROGRAM;
const std::string kDrawRunsBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kDrawRunsTestBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;

struct DrawCallFigures {
    double median = -1;
    long most = -1;
    long mostFrame = 0;
    long frames = 0;
};

// The --draw-calls lines of a run's output, by stretch name ("the run" for the whole run).
std::map<std::string, DrawCallFigures> drawCallsOf(const std::string& out) {
    std::map<std::string, DrawCallFigures> figures;
    static const std::regex line(
        "harness: draw calls a frame in ([^(]+) \\(frames ([0-9]+)-([0-9]+)[^)]*\\): median ([0-9.]+), most ([0-9]+) at frame ([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        DrawCallFigures f;
        f.frames = std::stol((*it)[3]) - std::stol((*it)[2]) + 1;
        f.median = std::stod((*it)[4]);
        f.most = std::stol((*it)[5]);
        f.mostFrame = std::stol((*it)[6]);
        figures[(*it)[1]] = f;
    }
    return figures;
}

struct DrawBudget {
    const char* stretch;
    double median;  // at most, over the stretch's frames
    long most;      // at most, in any frame of it
};

void expectWithinBudgets(const std::string& out, const std::vector<DrawBudget>& budgets) {
    const std::map<std::string, DrawCallFigures> figures = drawCallsOf(out);
    for (const DrawBudget& b : budgets) {
        SCOPED_TRACE(b.stretch);
        const auto found = figures.find(b.stretch);
        ASSERT_NE(found, figures.end()) << out;
        const DrawCallFigures& f = found->second;
        EXPECT_GT(f.frames, 10);
        EXPECT_GT(f.median, 0) << "nothing drawn";
        EXPECT_LE(f.median, b.median);
        EXPECT_LE(f.most, b.most) << "at frame " << f.mostFrame;
    }
}

void writeDrawRunText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Forty stages open, most with stars, the gold-mode stage 6 with gold left.
std::string fortyStagesOpen() {
    std::string stars;
    for (int i = 1; i < 40; ++i) {
        if (!stars.empty()) stars += ", ";
        stars += "\"" + std::to_string(i) + "\": {\"l\": \"" + std::to_string(i) + "\", \"c\": 900, \"t\": " +
                 std::to_string(i % 3 + 1) + "}";
    }
    return "{\"record\": {\"version\": 10, \"totalGoldCount\": 500, \"nm_maxUnlockLevel\": 40, \"nm_lastSeletedLevel\": 39, "
           "\"nm_levelStarInfos\": {" + stars + "}, \"allOtherInfos\": {\"spgold_0-5\": 300}}}\n";
}

// Drags on the map: up at 4 s, down at 5 s.
const char* const kMapPan =
    "4.0s down 160 300\n4.05s move 160 280\n4.1s move 160 250\n4.15s move 160 220\n4.2s move 160 190\n"
    "4.3s move 160 170\n4.4s up 160 170\n"
    "5.0s down 160 150\n5.1s move 160 200\n5.2s move 160 260\n5.3s move 160 330\n5.35s up 160 330\n";

}  // namespace

TEST(HarnessDrawCallRuns, TheMapTheTitleMenuAndTheStreetDrawAtMost20CallsAFrame) {
    TempAppHome temp;
    const std::string record = temp.root() + "/forty.json";
    writeDrawRunText(record, fortyStagesOpen());
    const std::string script = temp.root() + "/pan.txt";
    writeDrawRunText(script, kMapPan);
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const ProgramRun r = runProgram(
            {kDrawRunsProgram, "--headless", "--profile", p.name, "--bundle", kDrawRunsBundle, "--seed", "7", "--data",
             temp.root() + "/data-" + p.name, "--save", record, "--touches", script, "--start", "map:pass:100",
             "--next-start", "7:menu", "--next-start", "10:street:1", "--until", "time=13", "--draw-calls",
             "arrive:0.3-3.5", "--draw-calls", "rest:3.5-3.99", "--draw-calls", "pan:4-6.9", "--draw-calls",
             "menu:8-9.9", "--draw-calls", "street:11-12.9"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        expectWithinBudgets(r.out, {{"arrive", 20, 20}, {"rest", 20, 20}, {"pan", 20, 20}, {"menu", 20, 20},
                                    {"street", 20, 20}});
    }
}

TEST(HarnessDrawCallRuns, Level01InPlayAtMost20CallsAFrameBurstsAt60AndItsWinScreenAt20) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        // The guide is answered by 5.4 s and the level won at 22.8 s; the win screen goes on to the map at 31 s.
        const ProgramRun r = runProgram({kDrawRunsProgram, "--headless", "--profile", p.name, "--bundle", kDrawRunsBundle,
                                         "--seed", "3", "--bot", "--start", "classic:0-1", "--until", "scene=BigMapScene",
                                         "--draw-calls", "play:6-22", "--draw-calls", "win:28-30.9"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("harness: endings won 1, failed 0"), std::string::npos) << r.out;
        expectWithinBudgets(r.out, {{"play", 20, 60}, {"the run", 20, 60}, {"win", 20, 20}});
    }
}

TEST(HarnessDrawCallRuns, TheBossLevelInPlayAtMost20CallsAFrameAndBurstsAt60) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        // Play from 4.9 s; the boss is beaten at 10.8 s and the run-out follows.
        const ProgramRun r = runProgram({kDrawRunsProgram, "--headless", "--profile", p.name, "--bundle", kDrawRunsBundle,
                                         "--seed", "3", "--bot", "--start", "classic:0-24", "--until", "end",
                                         "--draw-calls", "play:5-10.5"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("harness: endings won 1, failed 0"), std::string::npos) << r.out;
        expectWithinBudgets(r.out, {{"play", 20, 60}, {"the run", 20, 60}});
    }
}

TEST(HarnessDrawCallRuns, TheFailScreenDrawsAtMost20CallsAFrame) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        // The test bundle's "fail" level, its revive offer closed (at (274, 347) of the 480-point layout) at
        // frame 300: the fail screen from 7.3 s.
        const std::string script = temp.root() + "/close-" + p.name + ".txt";
        const std::string at = "274 " + std::to_string(p.height - (347 + p.shift));
        writeDrawRunText(script, "300 down " + at + "\n301 up " + at + "\n");
        const ProgramRun r = runProgram({kDrawRunsProgram, "--headless", "--profile", p.name, "--bundle",
                                         kDrawRunsTestBundle, "--seed", "7", "--start", "classic:0-2", "--touches", script,
                                         "--until", "time=12.6", "--draw-calls", "fail:7.5-12.5"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("harness: endings won 0, failed 1"), std::string::npos) << r.out;
        expectWithinBudgets(r.out, {{"fail", 20, 20}});
    }
}

// One level of every classic pack and every boss level (the last of each pack), at both profiles, as the
// simple player plays their first 15 seconds: play from 5 s at most 20 calls a frame (median) and no frame
// above 60. A level whose effects split the batches of its chain (a glow between two balls, sparks between
// score labels, a special ball's face from another texture than its neighbours') breaks it. The runs go four
// at a time.
TEST(HarnessDrawCallRuns, OneLevelOfEveryPackAndEveryBossLevelKeepTheirBudgetInPlay) {
    struct Row {
        std::string level;
        const char* seed;
        double median;  // at most
    };
    std::vector<Row> rows = {{"0-5", "3", 20},  {"1-8", "3", 20},  {"2-12", "3", 20}, {"3-16", "3", 20},
                             {"4-20", "7", 20}, {"5-3", "3", 20},  {"6-15", "3", 20}, {"7-10", "3", 20},
                             {"8-18", "3", 20}, {"9-22", "3", 20}};
    for (int pack = 0; pack < 10; ++pack) rows.push_back({std::to_string(pack) + "-24", "3", 20});
    struct Job {
        const Row* row;
        const harnessshots::Profile* profile;
        ProgramRun run;
    };
    std::vector<Job> jobs;
    for (const Row& row : rows)
        for (const harnessshots::Profile& p : harnessshots::kProfiles) jobs.push_back({&row, &p, {}});
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) {
                Job& j = jobs[i];
                j.run = runProgram({kDrawRunsProgram, "--headless", "--profile", std::string(j.profile->name) + "@2x",
                                    "--bundle", kDrawRunsBundle, "--seed", j.row->seed, "--bot", "--start",
                                    "classic:" + j.row->level, "--until", "time=15", "--draw-calls", "play:5-15"});
            }
        });
    for (std::thread& t : workers) t.join();
    for (const Job& j : jobs) {
        SCOPED_TRACE(j.row->level + " at " + j.profile->name + "@2x");
        ASSERT_EQ(j.run.exitCode, 0) << j.run.out;
        expectWithinBudgets(j.run.out, {{"play", j.row->median, 60}, {"the run", j.row->median, 60}});
        const std::map<std::string, DrawCallFigures> figures = drawCallsOf(j.run.out);
        if (figures.count("play"))
            std::printf("draw calls in play: %s %s@2x median %.1f most %ld\n", j.row->level.c_str(), j.profile->name,
                        figures.at("play").median, figures.at("play").most);
    }
}

// A stretch no frame falls in fails the run, naming it; every stretch is summed up from its own frames.
TEST(HarnessDrawCallRuns, AStretchTheRunNeverReachesFailsIt) {
    const ProgramRun r = runProgramJoined({kDrawRunsProgram, "--headless", "--profile", "phone", "--bundle", kDrawRunsBundle,
                                     "--seed", "7", "--start", "menu", "--until", "time=2", "--draw-calls", "early:0-0.5",
                                     "--draw-calls", "late:5-"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("no frame from 5.000 s on for --draw-calls late"), std::string::npos) << r.out;
    const std::map<std::string, DrawCallFigures> figures = drawCallsOf(r.out);
    ASSERT_TRUE(figures.count("early")) << r.out;
    EXPECT_EQ(figures.at("early").frames, 31);  // frames 1 to 31, at 0 to 0.5 s
    ASSERT_TRUE(figures.count("the run"));
    EXPECT_EQ(figures.at("the run").frames, 121);
}
