// The level modes as CI plays them on the test bundle's mode fixtures at the 480- and 568-point profiles,
// each compared with its golden picture and checked against the run's logs and node dumps: the simple
// player beats the boss of 0-9 (a cleared ball flying to the boss, the life bar shrunk, the run-out of state
// 10); the time limit of 0-8 in its warning, under 5 s; the cloud of 0-10 above the shooter; the fog of 0-11
// over its balls; and the fire cannon of 0-11 erupting with the extra-charge start prop. The simple player
// also plays each fixture to an end without stalling.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameArchive.h"
#include "app/GamePropInfo.h"
#include "support/PropertyList.h"
#include "support/Value.h"

namespace {

namespace fs = std::filesystem;

const std::string kModeProgram = OBEL_GAME_PROGRAM;
const std::string kModeBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kModeData = OBEL_TEST_DATA_DIR;
const std::string kModeArtefacts = OBEL_HARNESS_ARTEFACTS;
constexpr double kModeFrame = 1.0 / 60;


std::string modeArtefacts(const std::string& run) {
    const std::string dir = kModeArtefacts + "/mode-" + run;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

ProgramRun playMode(const harnessshots::Profile& p, std::vector<std::string> args) {
    args.insert(args.begin(), {kModeProgram, "--headless", "--profile", p.name, "--bundle", kModeBundle, "--seed", "7"});
    return runProgram(args);
}

void expectModeGolden(const std::string& shot, const std::string& name, const harnessshots::Profile& p) {
    harnessshots::expectMatchesGolden(shot, kModeData + "/golden/mode_" + name + "_" + p.name + ".png");
}

std::string modeFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool modeHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The frame of the first "state A -> B" line of a --states timeline (-1 when absent).
long modeTransitionFrame(const std::string& out, int from, int to) {
    std::smatch m;
    const std::regex line("frame +([0-9]+): state " + std::to_string(from) + " -> " + std::to_string(to) + "\n");
    return std::regex_search(out, m, line) ? std::stol(m[1]) : -1;
}

// The frame of the first "state A -> B" line into state `to`, from any state (-1 when absent).
long modeFrameInto(const std::string& out, int to) {
    std::smatch m;
    const std::regex line("frame +([0-9]+): state -?[0-9]+ -> " + std::to_string(to) + "\n");
    return std::regex_search(out, m, line) ? std::stol(m[1]) : -1;
}

// The frames of a notification in a --log notifications file, in order.
std::vector<long> notificationFrames(const std::string& log, const std::string& name) {
    std::vector<long> frames;
    const std::regex line("\\{\"frame\":([0-9]+),\"name\":\"" + name + "\"");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) frames.push_back(std::stol((*it)[1]));
    return frames;
}

// The run time of frame n (frame 1 is drawn at 0 s), as --shot and --dump-tree take it.
std::string timeOfFrame(long frame, double later = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(frame - 1) * kModeFrame + later);
    return text;
}

// One node of a --dump-tree file ("CLASS tag=T z=Z pos=(X,Y) ... visible|hidden ..."), with its depth.
struct DumpedNode {
    std::string cls;
    int tag = -1;
    double x = 0, y = 0;
    bool visible = true;
    int depth = 0;
    std::string line;
};

std::vector<DumpedNode> dumpedNodes(const std::string& dump) {
    std::vector<DumpedNode> nodes;
    std::istringstream in(dump);
    std::string line;
    const std::regex head("^( *)([A-Za-z_][A-Za-z0-9_]*) tag=(-?[0-9]+) z=-?[0-9]+ pos=\\((-?[0-9.]+),(-?[0-9.]+)\\)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, head)) continue;
        DumpedNode n;
        n.depth = static_cast<int>(m[1].length()) / 2;
        n.cls = m[2];
        n.tag = std::stoi(m[3]);
        n.x = std::stod(m[4]);
        n.y = std::stod(m[5]);
        n.visible = modeHas(line, " visible");
        n.line = line;
        nodes.push_back(n);
    }
    return nodes;
}

// The nodes of a class (and, when `parentClass` is given, whose parent is of that class).
std::vector<const DumpedNode*> nodesOf(const std::vector<DumpedNode>& nodes, const std::string& cls,
                                       const std::string& parentClass = {}) {
    std::vector<const DumpedNode*> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].cls != cls) continue;
        if (!parentClass.empty()) {
            const DumpedNode* parent = nullptr;
            for (std::size_t j = i; j-- > 0;)
                if (nodes[j].depth == nodes[i].depth - 1) {
                    parent = &nodes[j];
                    break;
                }
            if (!parent || parent->cls != parentClass) continue;
        }
        out.push_back(&nodes[i]);
    }
    return out;
}

}  // namespace

namespace {

// The user defaults of a player who chose the extra-charge start prop (four fire shots an eruption).
void writeExtraChargeDefaults(const std::string& path) {
    GameArchive::registerClasses();
    GamePropInfo* props = GamePropInfo::create();
    props->setAddEruptOneTimes(true);
    const std::vector<uint8_t> archived = GameArchive::archive(props);
    ASSERT_FALSE(archived.empty());
    ASSERT_TRUE(PropertyList::writeFile(
        Value::dictionary({{"START_PROP_INFO", Value::data(archived.data(), archived.size())}}), path));
}

// The gun's sprite: the level controller's child at the gun's drawing level (7) standing right above the
// charge bar (the shooter and the cannon base share their x on the fixtures' track).
const DumpedNode* gunOf(const std::vector<DumpedNode>& nodes) {
    // The gun: the level controller's one sprite at the gun's depth with the gun's 60 x 90 frame.
    const DumpedNode* gun = nullptr;
    for (const DumpedNode* n : nodesOf(nodes, "CCSprite", "GameLayer"))
        if (modeHas(n->line, " z=7 ") && modeHas(n->line, ",60.00,90.00)")) {
            if (gun) return nullptr;
            gun = n;
        }
    return gun;
}

}  // namespace

// The simple player plays each mode fixture to its end (a win, a fail or the time running out) without a
// stall: the boss level too, where it aims at the chain whose clears hurt the boss.
TEST(HarnessModeRuns, TheSimplePlayerPlaysEachModeFixtureToAnEnd) {
    for (const char* level : {"0-8", "0-9", "0-10", "0-11"}) {
        SCOPED_TRACE(level);
        const ProgramRun r = playMode(harnessshots::kProfiles[0], {"--start", std::string("classic:") + level, "--bot", "--states",
                                                         "--until", "end", "--frames", "7200"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("harness: endings won [01], failed [01]\n"))) << r.out;
        EXPECT_FALSE(modeHas(r.out, "endings won 0, failed 0")) << r.out;
        EXPECT_GT(modeTransitionFrame(r.out, 2, 0), 0) << "play began: " << r.out;
    }
}

// The bot beats the boss of 0-9: a cleared ball flies to the boss, its life bar has shrunk to its last point
// before the last hit, and after its death the chain runs out (state 10) before the win (9).
TEST(HarnessModeRuns, TheBotBeatsTheBossAndTheChainRunsOut) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = modeArtefacts(std::string("boss-") + p.name);
        // Where the first clear is (the cleared balls set off towards the boss then) ...
        const ProgramRun first = playMode(p, {"--start", "classic:0-9", "--bot", "--states", "--log",
                                              "notifications:" + dir + "/first.jsonl", "--until", "end"});
        ASSERT_EQ(first.exitCode, 0) << first.out;
        const std::vector<long> clears =
            notificationFrames(modeFileText(dir + "/first.jsonl"), "notification_update_score_bar_display");
        ASSERT_FALSE(clears.empty()) << first.out;
        // The boss dies (state 11: its extra score) once the sixth hit lands, then the chain runs out (10).
        const long death = modeTransitionFrame(first.out, 0, 11), runOut = modeTransitionFrame(first.out, 11, 10);
        ASSERT_GT(death, clears.front()) << "the boss died: " << first.out;
        ASSERT_GT(runOut, death) << "the chain ran out: " << first.out;
        EXPECT_GT(modeFrameInto(first.out, 9), runOut) << "the win follows the run-out: " << first.out;
        EXPECT_TRUE(modeHas(first.out, "harness: endings won 1, failed 0")) << first.out;
        // ... and the same run again, with pictures of a ball in flight, of the bar shrunk to its last point of
        // life (0.1 s before the last hit: the hits of one clear land 0.2 s apart) and of the run-out.
        const std::string flying = timeOfFrame(clears.front(), 0.35), shrunk = timeOfFrame(death, -0.1);
        const ProgramRun r = playMode(
            p, {"--start", "classic:0-9", "--bot", "--states", "--log", "notifications:" + dir + "/run.jsonl", "--shot",
                flying + ":" + dir + "/flying.png", "--dump-tree", flying + ":" + dir + "/flying.txt", "--shot",
                shrunk + ":" + dir + "/shrunk.png", "--dump-tree", shrunk + ":" + dir + "/shrunk.txt", "--shot-on",
                "state=10:" + dir + "/runout.png", "--until", "state=9"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(modeTransitionFrame(r.out, 0, 11), death) << "the same run";
        EXPECT_EQ(modeTransitionFrame(r.out, 11, 10), runOut) << "the same run";
        // In flight: a cleared ball's sprite above the boss (z 101), shrinking on its way.
        const std::vector<DumpedNode> inFlight = dumpedNodes(modeFileText(dir + "/flying.txt"));
        bool ballInFlight = false;
        for (const DumpedNode* n : nodesOf(inFlight, "Ball", "GameLayer"))
            ballInFlight = ballInFlight || (modeHas(n->line, " z=101 ") && n->visible && !modeHas(n->line, "scale=(1.00,1.00)"));
        EXPECT_TRUE(ballInFlight) << "a cleared ball flies to the boss";
        // The life bar: the boss layer holds its panel (tag 99) with the bar, a progress timer, in it.
        const std::vector<DumpedNode> bar = dumpedNodes(modeFileText(dir + "/shrunk.txt"));
        const std::vector<const DumpedNode*> bosses = nodesOf(bar, "BossLayer", "GameLayer");
        ASSERT_EQ(bosses.size(), 1u);
        bool panel = false, timer = false;
        // The boss layer's subtree: the nodes after it that lie deeper.
        for (std::size_t i = static_cast<std::size_t>(bosses[0] - bar.data()) + 1;
             i < bar.size() && bar[i].depth > bosses[0]->depth; ++i) {
            panel = panel || (bar[i].tag == 99 && bar[i].depth == bosses[0]->depth + 1);
            timer = timer || bar[i].cls == "CCProgressTimer";
        }
        EXPECT_TRUE(panel) << "the life-bar panel (tag 99) on the boss";
        EXPECT_TRUE(timer) << "the life bar";
        expectModeGolden(dir + "/flying.png", "boss_flying", p);
        expectModeGolden(dir + "/shrunk.png", "boss_bar", p);
        expectModeGolden(dir + "/runout.png", "boss_runout", p);
    }
}

// The time limit of 0-8 (10 s) ends the level when the time is up, 10 s (600 frames) after play began (time runs
// in play only), with the chain left alone still far from the hole.
TEST(HarnessModeRuns, TheTimeLimitEndsTheLevelTenSecondsIntoPlay) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const ProgramRun r =
            playMode(p, {"--start", "classic:0-8", "--touches", kModeData + "/empty.txt", "--states", "--until", "state=9"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const long play = modeTransitionFrame(r.out, 2, 0);
        ASSERT_GT(play, 0) << r.out;
        EXPECT_EQ(modeTransitionFrame(r.out, 0, 9) - play, 600) << r.out;
        EXPECT_EQ(modeTransitionFrame(r.out, 0, 8), -1) << "no fail roll: " << r.out;
    }
}

// The time limit of 0-8 in its last 5 s: 6.5 s into play the dial reads "0:03" and the warning plays.
TEST(HarnessModeRuns, TheTimeLimitWarnsInItsLastFiveSeconds) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = modeArtefacts(std::string("time-") + p.name);
        const std::string empty = kModeData + "/empty.txt";
        const ProgramRun first = playMode(p, {"--start", "classic:0-8", "--touches", empty, "--states", "--until", "state=9"});
        ASSERT_EQ(first.exitCode, 0) << first.out;
        const long play = modeTransitionFrame(first.out, 2, 0);
        ASSERT_GT(play, 0) << first.out;
        const std::string warning = timeOfFrame(play, 6.5);
        const ProgramRun r = playMode(p, {"--start", "classic:0-8", "--touches", empty, "--states", "--shot",
                                          warning + ":" + dir + "/warning.png", "--dump-tree",
                                          warning + ":" + dir + "/warning.txt", "--until", "state=9"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::vector<DumpedNode> nodes = dumpedNodes(modeFileText(dir + "/warning.txt"));
        const std::vector<const DumpedNode*> dials = nodesOf(nodes, "TimeLayer", "GameLayer");
        ASSERT_EQ(dials.size(), 1u);
        bool label = false;
        for (const DumpedNode& n : nodes) label = label || (n.depth > dials[0]->depth && modeHas(n.line, "text=\"0:03\""));
        EXPECT_TRUE(label) << "the dial reads 0:03";
        expectModeGolden(dir + "/warning.png", "time_warning", p);
    }
}

// The cloud of 0-10 (bad-ball type 6) comes with the level, 100 points above the shooter, and drifts
// sideways at that height.
TEST(HarnessModeRuns, TheCloudStandsAboveTheShooter) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = modeArtefacts(std::string("cloud-") + p.name);
        const ProgramRun r =
            playMode(p, {"--start", "classic:0-10", "--touches", kModeData + "/empty.txt", "--states", "--dump-tree",
                         "0.4:" + dir + "/start.txt", "--dump-tree", "6:" + dir + "/play.txt", "--shot",
                         "6:" + dir + "/cloud.png", "--until", "time=6"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        ASSERT_GT(modeTransitionFrame(r.out, 2, 0), 0) << "play began before 6 s: " << r.out;
        const std::vector<DumpedNode> start = dumpedNodes(modeFileText(dir + "/start.txt"));
        const std::vector<DumpedNode> play = dumpedNodes(modeFileText(dir + "/play.txt"));
        const std::vector<const DumpedNode*> bars = nodesOf(start, "EruptLayer", "GameLayer");
        const std::vector<const DumpedNode*> early = nodesOf(start, "Cloud"), late = nodesOf(play, "Cloud");
        ASSERT_EQ(bars.size(), 1u);
        ASSERT_EQ(early.size(), 1u) << "one cloud, from the start";
        ASSERT_EQ(late.size(), 1u);
        const DumpedNode* gun = gunOf(play);
        ASSERT_NE(gun, nullptr) << "the gun in play";
        // Placed at the shooter + (0, 100); 0.4 s later it has drifted less than a point and a half.
        EXPECT_NEAR(early[0]->y, gun->y + 100, 0.01);
        EXPECT_NEAR(late[0]->y, gun->y + 100, 0.01);
        EXPECT_NEAR(early[0]->x, gun->x, 1.5);
        EXPECT_TRUE(late[0]->visible);
        expectModeGolden(dir + "/cloud.png", "cloud", p);
    }
}

// The fog of 0-11 (bad-ball type 3): three fogged balls, each fog over its ball once the ball is on the
// board.
TEST(HarnessModeRuns, TheFogCoversItsBalls) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = modeArtefacts(std::string("fog-") + p.name);
        const ProgramRun r =
            playMode(p, {"--start", "classic:0-11", "--touches", kModeData + "/empty.txt", "--states", "--dump-tree",
                         "6:" + dir + "/fog.txt", "--shot", "6:" + dir + "/fog.png", "--until", "time=6"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::vector<DumpedNode> nodes = dumpedNodes(modeFileText(dir + "/fog.txt"));
        const std::vector<const DumpedNode*> fogs = nodesOf(nodes, "BallFog");
        EXPECT_EQ(fogs.size(), 3u) << "three fogged balls";
        int covering = 0;
        for (const DumpedNode* f : fogs) {
            if (!f->visible) continue;
            bool overBall = false;
            for (const DumpedNode* b : nodesOf(nodes, "Ball", "GameLayer"))
                overBall = overBall || (b->visible && std::hypot(b->x - f->x, b->y - f->y) < 0.5);
            EXPECT_TRUE(overBall) << f->line;
            covering += overBall;
        }
        EXPECT_GE(covering, 2) << "fog over the balls on the board";
        expectModeGolden(dir + "/fog.png", "fog", p);
    }
}

// The fire cannon of 0-11 erupts at its second charge (two clears of two or more balls by the simple player),
// with the extra-charge start prop chosen.
TEST(HarnessModeRuns, TheCannonErupts) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = modeArtefacts(std::string("erupt-") + p.name);
        writeExtraChargeDefaults(dir + "/props.plist");
        const ProgramRun r = playMode(
            p, {"--start", "classic:0-11", "--defaults", dir + "/props.plist", "--bot", "--log",
                "notifications:" + dir + "/n.jsonl", "--shot-on", "notification=notification_Erupt_Start:" + dir + "/erupt.png",
                "--until", "notification=notification_Erupt_Start"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string log = modeFileText(dir + "/n.jsonl");
        EXPECT_EQ(notificationFrames(log, "notification_Erupt_Start").size(), 1u) << log;
        expectModeGolden(dir + "/erupt.png", "erupt", p);
    }
}

// With the extra-charge start prop an eruption gives four fire shots: four shots leave the gun from the
// eruption's start to the cannon's end ("notification_Erupt_End"), and then the gun is back.
TEST(HarnessModeRuns, TheExtraChargePropGivesFourFireShots) {
    const harnessshots::Profile& p = harnessshots::kProfiles[0];
    const std::string dir = modeArtefacts("erupt-shots");
    writeExtraChargeDefaults(dir + "/props.plist");
    const ProgramRun r = playMode(p, {"--start", "classic:0-11", "--defaults", dir + "/props.plist", "--bot", "--log",
                                      "notifications:" + dir + "/n.jsonl", "--log", "sounds:" + dir + "/s.jsonl",
                                      "--until", "notification=notification_Erupt_End"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string log = modeFileText(dir + "/n.jsonl");
    const std::vector<long> starts = notificationFrames(log, "notification_Erupt_Start");
    const std::vector<long> ends = notificationFrames(log, "notification_Erupt_End");
    ASSERT_EQ(starts.size(), 1u) << log;
    ASSERT_EQ(ends.size(), 1u) << log;
    // The sounds log keeps the frame clock's time, which starts at 1 s: frame n's sounds at 1 + (n − 1) / 60 s; the
    // shot that ends the eruption is logged one frame after the notification's frame.
    const double from = 1.0 + static_cast<double>(starts[0] - 1) * kModeFrame;
    const double to = 1.0 + static_cast<double>(ends[0]) * kModeFrame;
    int shots = 0;
    const std::string sounds = modeFileText(dir + "/s.jsonl");
    const std::regex leave("\\{\"time\":([0-9.]+),\"kind\":\"effect\",\"file\":\"bulletleave.mp3\"");
    for (std::sregex_iterator it(sounds.begin(), sounds.end(), leave), end; it != end; ++it) {
        const double t = std::stod((*it)[1]);
        shots += t >= from - 0.002 && t <= to + 0.002;  // the log's four decimals, well within a frame
    }
    EXPECT_EQ(shots, 4) << sounds;
}
