// The revive offer as the game program plays it on the test bundle's fail level 0-2 (seed 7): the offer
// over the level while its countdown runs, at the 480-point ("phone") and 568-point ("tall") profiles; and
// three revives bought through the store's sandbox channel (OBEL_STORE_CHANNEL=sandbox) from a save without
// any: the first tap on save-me logs in, the second buys, the grant counts the stock up to x3 and the level
// goes on 2 s later with one revive used. Pictures are compared, as quarter-size thumbnails, with their
// goldens (OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "support/Value.h"

namespace {

const std::string kReviveProgram = OBEL_GAME_PROGRAM;
const std::string kReviveTestBundle = OBEL_CONTENT_TEST_BUNDLE_DIR;
const std::string kReviveData = OBEL_TEST_DATA_DIR;
const std::string kReviveArtefacts = OBEL_HARNESS_ARTEFACTS;
const std::string kReviveSavetool = OBEL_SAVETOOL_PROGRAM;


// The save-me button stands at (160, 170) of the 480-point composition (y up), 44 higher on the tall one;
// as a view point (y down):
std::string saveMeViewPoint(const harnessshots::Profile& p) {
    return "160 " + std::to_string(p.height - (170 + p.shift));
}

// The frame of the first "state A -> B" line of a --states timeline (-1 when absent).
long reviveTransition(const std::string& out, int from, int to) {
    std::smatch m;
    const std::regex line("frame +([0-9]+): state " + std::to_string(from) + " -> " + std::to_string(to) + "\n");
    return std::regex_search(out, m, line) ? std::stol(m[1]) : -1;
}

bool reviveHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The artefacts folder of a run, emptied.
std::string reviveRunFolder(const std::string& run) {
    const std::string dir = kReviveArtefacts + "/" + run;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A save without revives in the temporary folder: save-me then buys.
std::string saveWithoutRevives(const TempAppHome& temp) {
    const std::string save = temp.root() + "/no-revives.json";
    put(save, "{\"record\": {\"version\": 10, \"propInfo\": {\"riseAgainCount\": 0}}}\n");
    return save;
}

}  // namespace

TEST(HarnessCiRuns, TheReviveOfferWaitsOverTheLevelWithItsCountdown) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = reviveRunFolder("revive-" + std::string(p.name));
        // No touches: the offer opens, its countdown starts 1.2 s later, and 1.5 s into it the label reads 8.
        const ProgramRun r = runProgram({kReviveProgram, "--headless", "--profile", p.name, "--bundle", kReviveTestBundle,
                                         "--start", "classic:0-2", "--seed", "7", "--touches", kReviveData + "/empty.txt",
                                         "--states", "--shot-on", "node=HelpLifeLayer:" + dir + "/opened.png",
                                         "--dump-tree", "6.3:" + dir + "/offer.txt", "--shot", "6.3:" + dir + "/offer.png",
                                         "--until", "time=6.3"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const long offer = reviveTransition(r.out, 0, 5);
        ASSERT_GT(offer, 0) << r.out;
        EXPECT_EQ(reviveTransition(r.out, 5, 7), -1) << "the offer waits for an answer: " << r.out;
        EXPECT_TRUE(reviveHas(r.out, "state 5\n")) << r.out;
        const std::string tree = slurp(dir + "/offer.txt");
        EXPECT_TRUE(reviveHas(tree, "HelpLifeLayer")) << tree;
        harnessshots::expectMatchesGolden(dir + "/opened.png",
                                          kReviveData + "/golden/revive_opened_" + std::string(p.name) + ".png");
        harnessshots::expectMatchesGolden(dir + "/offer.png",
                                          kReviveData + "/golden/revive_offer_" + std::string(p.name) + ".png");
    }
}

TEST(HarnessCiRuns, ThreeRevivesBoughtInTheSandboxStoreSaveTheFailLevel) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = reviveRunFolder("revive-sandbox-" + std::string(p.name));
        const std::string save = saveWithoutRevives(temp);
        // The offer opens at about frame 219 and its buttons come on 72 frames later: a tap at 300 logs in
        // to the sandbox, a tap at 330 buys; the grant comes half a second later.
        const std::string touches = temp.root() + "/save-me-" + p.name + ".txt";
        const std::string at = saveMeViewPoint(p);
        put(touches, "# Taps the revive offer's save-me twice.\n300 down " + at + "\n301 up " + at + "\n330 down " + at +
                         "\n331 up " + at + "\n");
        const std::string data = temp.root() + "/data-" + p.name;
        const std::string store = dir + "/store.jsonl";
        ScopedEnv channel("OBEL_STORE_CHANNEL", std::string("sandbox"));
        const ProgramRun r = runProgram({kReviveProgram, "--headless", "--profile", p.name, "--bundle", kReviveTestBundle,
                                         "--start", "classic:0-2", "--seed", "7", "--data", data, "--save", save,
                                         "--date", "2026-06-13T12:00:00", "--touches", touches, "--log", "store:" + store,
                                         "--states", "--shot", "6.6:" + dir + "/bought.png", "--until", "time=9"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string log = slurp(store);
        EXPECT_TRUE(std::regex_search(log, std::regex(R"("call":"sale","argument":"com\.quillaby\.iphone\.quillabyobel7")")))
            << log;
        EXPECT_TRUE(reviveHas(log, "\"call\":\"pending\"")) << log;
        EXPECT_TRUE(reviveHas(log, "\"call\":\"grant\"")) << log;
        // The grant half a second after the second tap, and the level goes on 2.0 s (120 frames, and the
        // frames the delay and the answer start on) after the grant.
        std::smatch grant;
        ASSERT_TRUE(std::regex_search(log, grant, std::regex(R"(\{"frame":([0-9]+),"call":"grant")"))) << log;
        const long granted = std::stol(grant[1]);
        EXPECT_EQ(granted, 331 + 29) << log;
        const long resumed = reviveTransition(r.out, 5, 0);
        EXPECT_GE(resumed, granted + 120) << r.out;
        EXPECT_LE(resumed, granted + 123) << r.out;
        EXPECT_EQ(reviveTransition(r.out, 5, 7), -1) << r.out;
        EXPECT_TRUE(reviveHas(r.out, "endings won 0, failed 0")) << r.out;
        // Three bought, one used.
        const ProgramRun dump = runProgram({kReviveSavetool, "dump", data + "/Documents/savezr.dat"});
        ASSERT_EQ(dump.exitCode, 0) << dump.out;
        bool ok = false;
        const Value root = Value::fromJSONString(dump.out, &ok);
        ASSERT_TRUE(ok) << dump.out;
        EXPECT_EQ(root["record"]["propInfo"]["riseAgainCount"].intValue(), 2) << dump.out;
        harnessshots::expectMatchesGolden(dir + "/bought.png",
                                          kReviveData + "/golden/revive_bought_" + std::string(p.name) + ".png");
    }
}

// The default store channel is the stand-in: save-me without a revive asks it to log in, and its "store is
// not available" panel shows over the offer while the countdown stands still; a touch closes the panel,
// and the countdown starts again at 9 (8 at the first tick), as after a failed purchase. Pictured after the
// answer at both profiles.
TEST(HarnessCiRuns, TheStoresNotAvailableAnswerStartsTheReviveCountdownAgain) {
    TempAppHome temp;
    // The countdown's digit in a node-tree dump (the label the offer's animation holds under "6"; "" when none).
    auto countdownIn = [](const std::string& tree) {
        std::smatch m;
        return std::regex_search(tree, m, std::regex(R"re(CCLabelBMFont tag=6 [^\n]*text="([0-9])")re")) ? m[1].str() : std::string();
    };
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = reviveRunFolder("revive-unavailable-" + std::string(p.name));
        const std::string save = saveWithoutRevives(temp);
        // The offer's buttons come on at about frame 291: save-me at frame 420 (the countdown at 6), a touch
        // on the panel at 480 closes it.
        const std::string touches = temp.root() + "/unavailable-" + p.name + ".txt";
        const std::string at = saveMeViewPoint(p);
        put(touches, "# Save-me, then a touch that closes the store's panel.\n420 down " + at + "\n421 up " + at +
                         "\n480 down 160 100\n481 up 160 100\n");
        ScopedEnv channel("OBEL_STORE_CHANNEL", std::nullopt);
        const ProgramRun r = runProgram(
            {kReviveProgram, "--headless", "--profile", p.name, "--bundle", kReviveTestBundle, "--start", "classic:0-2",
             "--seed", "7", "--data", temp.root() + "/data-" + p.name, "--save", save, "--touches", touches, "--states",
             "--dump-tree", "7.9:" + dir + "/panel.txt", "--shot", "7.9:" + dir + "/panel.png", "--dump-tree",
             "8.5:" + dir + "/answered.txt", "--shot", "8.5:" + dir + "/answered.png", "--dump-tree", "9.5:" + dir + "/later.txt",
             "--until", "time=9.5"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(reviveTransition(r.out, 5, 7), -1) << "the offer waits: " << r.out;
        const std::string panel = slurp(dir + "/panel.txt"), answered = slurp(dir + "/answered.txt"), later = slurp(dir + "/later.txt");
        EXPECT_TRUE(reviveHas(panel, "StoreUnavailablePanel")) << panel;
        EXPECT_EQ(countdownIn(panel), "6") << "standing still under the panel: " << panel;
        EXPECT_FALSE(reviveHas(answered, "StoreUnavailablePanel")) << answered;
        EXPECT_EQ(countdownIn(answered), "8") << answered;
        EXPECT_EQ(countdownIn(later), "7") << later;
        harnessshots::expectMatchesGolden(dir + "/answered.png",
                                          kReviveData + "/golden/revive_unavailable_" + std::string(p.name) + ".png");
    }
}
