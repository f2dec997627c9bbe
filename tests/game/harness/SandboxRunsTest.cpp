// The store's sandbox channel as the game program plays it (OBEL_STORE_CHANNEL=sandbox for the run), on
// the gold shop (--start shop). A scripted tap on the 11358-gold pack first logs in (the sandbox login
// succeeds at once, and the login asks the score server for the player's records, method 4); a second tap
// buys: one pending order, the waiting layer with its "sandbox" mark, then one grant of the same order
// half a second later. The save is read back with savetool; the pictures of the waiting layer and of the
// shop after the purchase are compared, as quarter-size thumbnails, with their goldens at the 480-point
// ("phone") and 568-point ("tall") profiles (OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "support/Value.h"

namespace {

const std::string kSandboxProgram = OBEL_GAME_PROGRAM;
const std::string kSandboxBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kSandboxData = OBEL_TEST_DATA_DIR;
const std::string kSandboxArtefacts = OBEL_HARNESS_ARTEFACTS;
const std::string kSandboxSavetool = OBEL_SAVETOOL_PROGRAM;
const std::string kMergeFixture = OBEL_SOURCE_DIR "/tools/gameserver-standin/fixtures/scoredb-merge.json";

constexpr int kStartGold = 500;
constexpr int kPackTwoGold = 11358;


// The second pack's button stands at (225, 198.6125) of the 480-point layout (y up), 44 higher on the tall
// window; as a view point (y down):
float packTwoViewY(const harnessshots::Profile& p) {
    return static_cast<float>(p.height) - (241.75f - 43.1375f + p.shift);
}

// A tap (down and up one frame later) at each of `frames` on the second pack.
std::string packTwoTaps(const harnessshots::Profile& p, const std::vector<int>& frames) {
    const std::string at = "225 " + std::to_string(packTwoViewY(p));
    std::string script = "# Taps the gold shop's second pack.\n";
    for (int f : frames) script += std::to_string(f) + " down " + at + "\n" + std::to_string(f + 1) + " up " + at + "\n";
    return script;
}

struct SandboxRun {
    ProgramRun run;
    std::string dir, data, store;
};

SandboxRun runSandboxShop(const harnessshots::Profile& p, const std::string& temp, const std::string& label,
                          const std::vector<int>& tapFrames, std::vector<std::string> extra) {
    SandboxRun out;
    out.dir = kSandboxArtefacts + "/sandbox-" + p.name;
    std::filesystem::create_directories(out.dir);
    out.data = temp + "/data-" + label + "-" + p.name;
    out.store = out.dir + "/" + label + "-store.jsonl";
    std::filesystem::remove(out.store);
    const std::string save = temp + "/gold.json";
    put(save, "{\"record\": {\"version\": 10, \"totalGoldCount\": " + std::to_string(kStartGold) + "}}\n");
    const std::string touches = temp + "/taps-" + label + "-" + p.name + ".txt";
    put(touches, packTwoTaps(p, tapFrames));
    ScopedEnv channel("OBEL_STORE_CHANNEL", std::string("sandbox"));
    std::vector<std::string> args = {kSandboxProgram, "--headless", "--profile", p.name, "--bundle", kSandboxBundle,
                                     "--seed", "7", "--data", out.data, "--save", save, "--date",
                                     "2026-06-13T12:00:00", "--start", "shop", "--touches", touches, "--log",
                                     "store:" + out.store};
    args.insert(args.end(), extra.begin(), extra.end());
    out.run = runProgram(args);
    return out;
}

// The save of a data folder as savetool dumps it (the record object; null when it cannot be read).
Value savedRecord(const std::string& data) {
    const ProgramRun dump = runProgram({kSandboxSavetool, "dump", data + "/Documents/savezr.dat"});
    EXPECT_EQ(dump.exitCode, 0) << dump.out;
    bool ok = false;
    const Value root = Value::fromJSONString(dump.out, &ok);
    EXPECT_TRUE(ok) << dump.out;
    return ok ? root["record"] : Value();
}

std::vector<std::string> sandboxLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(HarnessSandbox, BuyingTheSecondPackGrantsItsGoldOnceWithTheSandboxMarkOnTheWaitingLayer) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        // 2.5 s: the shop's entrance is over; the first tap logs in, the second (3.5 s) buys; the waiting
        // layer is up at 3.7 s and the payment completes half a second after the tap.
        const std::string tree = temp.root() + "/waiting-" + p.name + ".txt";
        const SandboxRun r = runSandboxShop(
            p, temp.root(), "buy", {150, 210},
            {"--dump-tree", "3.7:" + tree, "--shot", "3.7:" + std::string(kSandboxArtefacts) + "/sandbox-" + p.name +
                                                       "/waiting.png",
             "--shot", "6.5:" + kSandboxArtefacts + "/sandbox-" + p.name + "/bought.png", "--until", "time=7"});
        ASSERT_EQ(r.run.exitCode, 0) << r.run.out;

        // The store log: login and the score request on the first tap, one pending order on the second, one
        // grant of that same order 29 frames (0.5 s) later, and nothing more until the run's end.
        const std::vector<std::string> lines = sandboxLines(slurp(r.store));
        const std::string serial = R"((quillaby_com\.quillaby\.iphone\.quillabyobel2_[0-9a-f]{32}zq))";
        const std::vector<std::string> expected = {
            R"(\{"frame":151,"call":"setDelegate","argument":"AppDelegate"\})",
            R"(\{"frame":151,"call":"sale","argument":"com\.quillaby\.iphone\.quillabyobel2"\})",
            R"(\{"frame":151,"call":"getAllScores","argument":"sandbox-player"\})",
            R"(\{"frame":211,"call":"setDelegate","argument":"AppDelegate"\})",
            R"(\{"frame":211,"call":"sale","argument":"com\.quillaby\.iphone\.quillabyobel2"\})",
            R"(\{"frame":211,"call":"pending","argument":")" + serial + R"("\})",
            R"(\{"frame":240,"call":"grant","argument":")" + serial + R"("\})",
            R"(\{"frame":421,"call":"setDelegate","argument":""\})",
        };
        ASSERT_EQ(lines.size(), expected.size()) << slurp(r.store);
        std::vector<std::string> serials;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(lines[i], m, std::regex(expected[i]))) << lines[i];
            if (m.size() > 1) serials.push_back(m[1]);
        }
        ASSERT_EQ(serials.size(), 2u);
        EXPECT_EQ(serials[0], serials[1]) << "the grant is of the pending order";

        // The save holds the pack's gold once.
        const Value record = savedRecord(r.data);
        EXPECT_EQ(record["totalGoldCount"].longLongValue(), kStartGold + kPackTwoGold);

        // The waiting layer stands above the shop and carries the sandbox mark.
        const std::string nodes = slurp(tree);
        const std::size_t waiting = nodes.find("AndroidIAPWaitingLayer");
        const std::size_t shop = nodes.find("IapLayer tag");
        ASSERT_NE(waiting, std::string::npos) << nodes;
        ASSERT_NE(shop, std::string::npos) << nodes;
        // The dump lists children in drawing order: the waiting layer comes after (over) the shop.
        EXPECT_GT(waiting, shop) << nodes;
        EXPECT_NE(nodes.find("text=\"sandbox\"", waiting), std::string::npos) << nodes;

        harnessshots::expectMatchesGolden(r.dir + "/waiting.png",
                                          kSandboxData + "/golden/sandbox_waiting_" + p.name + ".png");
        harnessshots::expectMatchesGolden(r.dir + "/bought.png",
                                          kSandboxData + "/golden/sandbox_bought_" + p.name + ".png");
    }
}

// The login alone (one tap) against the server stand-in with the method-4 fixture: the login asks for the
// player's records as the sandbox player, the five records are merged into the save (the highest level with
// a star opens the next), and nothing is bought.
TEST(HarnessSandbox, TheSandboxLoginMergesTheServersRecordsIntoTheSave) {
    TempAppHome temp;
    const harnessshots::Profile& p = harnessshots::kProfiles[0];
    const std::string server = temp.root() + "/server.jsonl";
    const SandboxRun r = runSandboxShop(p, temp.root(), "login", {150},
                                        {"--server", "standin:" + kMergeFixture, "--log", "server:" + server,
                                         "--until", "time=4"});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
    const std::string store = slurp(r.store);
    EXPECT_NE(store.find(R"({"frame":151,"call":"getAllScores","argument":"sandbox-player"})"), std::string::npos)
        << store;
    EXPECT_EQ(store.find("\"pending\""), std::string::npos) << store;
    EXPECT_EQ(store.find("\"grant\""), std::string::npos) << store;
    std::vector<std::string> asks;
    for (const std::string& line : sandboxLines(slurp(server)))
        if (line.find("\"path\":\"/ios/scoredb/api.php\"") != std::string::npos &&
            line.find("\"m\":4") != std::string::npos)
            asks.push_back(line);
    ASSERT_EQ(asks.size(), 1u) << slurp(server);
    EXPECT_NE(asks[0].find("\"i\":\"sandbox-player\""), std::string::npos) << asks[0];

    const Value record = savedRecord(r.data);
    EXPECT_EQ(record["totalGoldCount"].longLongValue(), kStartGold);
    const Value& levels = record["nm_levelStarInfos"];
    ASSERT_TRUE(levels.isDictionary()) << record.toJSONString();
    struct Level {
        const char* key;
        long long score, stars;
    };
    for (const Level& l : {Level{"1", 5810, 3}, Level{"2", 7420, 2}, Level{"3", 9100, 3}, Level{"4", 3050, 1},
                           Level{"5", 1200, 0}}) {
        SCOPED_TRACE(l.key);
        EXPECT_EQ(levels[l.key]["c"].longLongValue(), l.score);
        EXPECT_EQ(levels[l.key]["t"].longLongValue(), l.stars);
    }
    EXPECT_EQ(levels.asDictionary().size(), 5u);
    // Level 4 is the highest with a star: level 5 is open.
    EXPECT_EQ(record["nm_maxUnlockLevel"].longLongValue(), 5);
}
