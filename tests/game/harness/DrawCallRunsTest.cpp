// Draw calls a frame as the game counts them itself (--draw-calls), held to their budgets at the 480- and
// 568-point profiles: a level in play at most 20 (the median of its frames of play) and no frame of the run,
// clear bursts included, above 60, on level 0-1 and on the boss level 0-24 of the bundle as the simple player
// plays them; at most 20 in every frame of the world map arriving after a stage, at rest and panning (forty
// stages open, so a screenful of dots, stars and numbers), of the title menu, the street, the win screen and
// the fail screen; the classic world pages, the level grid (a new player's and a whole world's) and levels with
// frozen balls held to what they draw now. The counts are the same on every machine (the fixed clock, the
// seeded player), so a budget that breaks is a change of the drawing, not of the machine.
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
#include "app/GameSaveInfos.h"
#include "app/SaveDump.h"
#include "support/Foundation.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"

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

// World 0 of the classic grid as a new player has it (level 1 open), or whole: every level open, 1 to 3
// stars on each normal level, gold left on each gold-mode level, level 21 selected next (its start button
// shown). Both in the player's own first clothes, so the grid's girl is drawn as she is.
std::string classicWorldRecord(bool whole) {
    AutoreleasePool pool;
    GameSaveInfos* r = GameSaveInfos::create();
    r->freshFill();
    if (whole) {
        NSMutableDictionary* stars = NSMutableDictionary::dictionary();
        for (int level = 0; level < 25; ++level) {
            r->setOtherInfo("lok_0-" + std::to_string(level), NSNumber::numberWithBool(false));
            if (level % 6 != 5) stars->setObject(NSNumber::numberWithInt(level % 3 + 1), GameSaveInfos::levelStarInfosKey(0, level));
        }
        r->setLevelStarInfos(stars);
        r->setOtherInfo("lastpllv_0", NSNumber::numberWithInt(20));
    }
    bool ok = false;
    const Value record = SaveDump::describe(r, &ok);
    EXPECT_TRUE(ok);
    return Value::dictionary({{"record", record}}).toJSONString(1) + "\n";
}

// Runs of the game program, four at a time: each job's arguments, then its run.
struct DrawRunJob {
    std::vector<std::string> args;
    ProgramRun run;
};

void runDrawJobs(std::vector<DrawRunJob>& jobs) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) jobs[i].run = runProgram(jobs[i].args);
        });
    for (std::thread& t : workers) t.join();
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
    };
    std::vector<Job> jobs;
    std::vector<DrawRunJob> runs;
    for (const Row& row : rows)
        for (const harnessshots::Profile& p : harnessshots::kProfiles) {
            jobs.push_back({&row, &p});
            runs.push_back({{kDrawRunsProgram, "--headless", "--profile", std::string(p.name) + "@2x", "--bundle",
                             kDrawRunsBundle, "--seed", row.seed, "--bot", "--start", "classic:" + row.level, "--until",
                             "time=15", "--draw-calls", "play:5-15"},
                            {}});
        }
    runDrawJobs(runs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        const ProgramRun& run = runs[i].run;
        SCOPED_TRACE(j.row->level + " at " + j.profile->name + "@2x");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        expectWithinBudgets(run.out, {{"play", j.row->median, 60}, {"the run", j.row->median, 60}});
        const std::map<std::string, DrawCallFigures> figures = drawCallsOf(run.out);
        if (figures.count("play"))
            std::printf("draw calls in play: %s %s@2x median %.1f most %ld\n", j.row->level.c_str(), j.profile->name,
                        figures.at("play").median, figures.at("play").most);
    }
}

// The classic world pages and the level grid at rest, and levels with frozen balls in play, at both
// profiles, each held to what it draws now (median and most a frame), well inside the budget (20, 60): a
// lost optimisation turns its row red. What each row holds: the world pages' pictures on one sheet and the
// pages' clear holders drawing nothing (all pages in a call or two, 49 before); the grid's road, cells,
// stars and buttons on one sheet with its numbers' and gold's font pages framed there (a new player's grid
// 49 calls before, a whole world's 88); a frozen ball's ice shell on the balls' texture (7-14, frozen from the
// start, 27 before; 3-24, frozen by its boss from 15 s, 24 before); and, in those levels' chains, the balls'
// glows put off after their run (drawn in place they take a call or two more). The runs go four at a time.
TEST(HarnessDrawCallRuns, TheClassicMenusAndFrozenBallsKeepWhatTheyDrawNow) {
    struct Row {
        const char* what;
        std::vector<std::string> args;  // after the program, profile and bundle (a run's data folder follows)
        std::vector<DrawBudget> phone, tall;  // budgets at phone@2x and tall@2x
    };
    TempAppHome temp;
    const std::string fresh = temp.root() + "/fresh.json", whole = temp.root() + "/whole.json";
    writeDrawRunText(fresh, classicWorldRecord(false));
    writeDrawRunText(whole, classicWorldRecord(true));
    // The world pages from 1 s (their entrance is over), the grid from 3.5 s (its start button has popped).
    auto menus = [](const std::string& record) {
        return std::vector<std::string>{"--seed", "7", "--save", record, "--start", "worlds", "--next-start",
                                        "2:levels:0", "--until", "time=3.9", "--draw-calls", "worlds:1-1.9",
                                        "--draw-calls", "levels:3.5-3.9"};
    };
    const std::vector<Row> rows = {
        {"a new player's world pages and grid", menus(fresh), {{"worlds", 6, 6}, {"levels", 14, 14}},
         {{"worlds", 8, 8}, {"levels", 16, 16}}},
        {"a whole world's pages and grid", menus(whole), {{"worlds", 6, 6}, {"levels", 14, 14}},
         {{"worlds", 8, 8}, {"levels", 16, 16}}},
        {"7-14, frozen balls from the start",
         {"--seed", "3", "--bot", "--start", "classic:7-14", "--until", "time=10", "--draw-calls", "play:5-10"},
         {{"play", 12, 13}}, {{"play", 12, 13}}},
        {"3-24, balls frozen by the boss",
         {"--seed", "11", "--bot", "--start", "classic:3-24", "--until", "time=22", "--draw-calls", "play:15-22"},
         {{"play", 15, 22}}, {{"play", 16, 23}}},
    };
    std::vector<DrawRunJob> runs;
    for (const Row& row : rows)
        for (const harnessshots::Profile& p : harnessshots::kProfiles) {
            std::vector<std::string> args = {kDrawRunsProgram, "--headless", "--profile", std::string(p.name) + "@2x",
                                             "--bundle", kDrawRunsBundle};
            args.insert(args.end(), row.args.begin(), row.args.end());
            args.insert(args.end(), {"--data", temp.root() + "/data-" + std::to_string(runs.size())});
            runs.push_back({args, {}});
        }
    runDrawJobs(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Row& row = rows[i / 2];
        const harnessshots::Profile& p = harnessshots::kProfiles[i % 2];
        SCOPED_TRACE(std::string(row.what) + " at " + p.name + "@2x");
        const ProgramRun& run = runs[i].run;
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const std::vector<DrawBudget>& budgets = i % 2 == 0 ? row.phone : row.tall;
        expectWithinBudgets(run.out, budgets);
        const std::map<std::string, DrawCallFigures> figures = drawCallsOf(run.out);
        for (const DrawBudget& b : budgets)
            if (figures.count(b.stretch))
                std::printf("draw calls: %s, %s, %s@2x: median %.1f most %ld\n", row.what, b.stretch, p.name,
                            figures.at(b.stretch).median, figures.at(b.stretch).most);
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
