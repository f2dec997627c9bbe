// The lives pop-up as the game program shows it (--start lives: the counter's pop-up on a plain host), at the
// 480-point ("phone") and 568-point ("tall") profiles, from a save of 4 lives and 99 gold at a fixed date:
// as it opens, and after a scripted tap buys one life (5 lives, 0 gold in the save, the purchase sound once);
// and from 0 and 1 lives, where the price must show and the tap buy from exactly the price but not one below it.
// Each picture is compared, as a quarter-size thumbnail, with its golden (OBEL_UPDATE_GOLDEN=1 writes the
// missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HarnessSaves.h"
#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameSaveInfos.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"

namespace {

const std::string kLivesProgram = OBEL_GAME_PROGRAM;
const std::string kLivesBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kLivesData = OBEL_TEST_DATA_DIR;
const std::string kLivesArtefacts = OBEL_HARNESS_ARTEFACTS;

// 2026-06-13T12:00:00 UTC: the run's calendar and the moment the save's refill clock started.
const char* const kLivesRunDate = "2026-06-13T12:00:00";
constexpr double kLivesRunMoment = 1781352000;


void writeLivesText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string livesFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `lives` lives, the next one coming in ten minutes, and `gold` gold.
std::string livesRecord(int lives, int gold) {
    return "{\"record\": {\"version\": 10, \"totalGoldCount\": " + std::to_string(gold) +
           ", \"propInfo\": {\"lifeInfo\": {\"value\": " + std::to_string(lives) +
           ", \"startTime\": " + std::to_string(static_cast<long long>(kLivesRunMoment)) + "}}}}\n";
}

int livesOccurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct LivesRun {
    ProgramRun run;
    std::string dir, data;
};

// The pop-up from a save of `lives` lives and `gold` gold, shot at `shotAt` (and, when `firstShot` is named, at
// 1.4 s too: before a tap at 1.5 s).
LivesRun runLivesPopUp(const harnessshots::Profile& p, const std::string& temp, const std::string& touches, double shotAt,
                       const std::string& shot, int lives = 4, int gold = 99, const std::string& firstShot = "") {
    LivesRun out;
    out.dir = kLivesArtefacts + "/lives-" + p.name;
    std::filesystem::create_directories(out.dir);
    out.data = temp + "/data-" + shot;
    const std::string record = temp + "/lives-" + std::to_string(lives) + "-" + std::to_string(gold) + ".json";
    writeLivesText(record, livesRecord(lives, gold));
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", shotAt);
    std::vector<std::string> args = {kLivesProgram, "--headless", "--profile", p.name, "--bundle", kLivesBundle, "--seed",
                                     "7", "--data", out.data, "--save", record, "--date", kLivesRunDate, "--start",
                                     "lives", "--touches", touches, "--log",
                                     "sounds:" + out.dir + "/" + shot + "-sounds.jsonl", "--shot",
                                     std::string(at) + ":" + out.dir + "/" + shot + ".png", "--until",
                                     "time=" + std::to_string(static_cast<int>(shotAt) + 1)};
    if (!firstShot.empty()) {
        args.push_back("--shot");
        args.push_back("1.4:" + out.dir + "/" + firstShot + ".png");
    }
    out.run = runProgram(args);
    return out;
}

// Taps the one-life button at 1.5 s (90 frames); answers the script's path.
std::string buyOneScript(const harnessshots::Profile& p, const std::string& temp) {
    // The one-life button stands at (160.5, 205.25) of the 480-point layout, 44 higher on the tall window
    // (view points, y down).
    const float y = static_cast<float>(p.height) - (205.25f + p.shift);
    const std::string script = temp + "/buy-" + p.name + ".txt";
    writeLivesText(script, "# Taps the lives pop-up's one-life button.\n90 down 160.5 " + std::to_string(y) +
                               "\n91 up 160.5 " + std::to_string(y) + "\n");
    return script;
}

struct LivesSaved {
    int32_t lives = -1, gold = -1;
};
LivesSaved livesSaved(const std::string& data, double moment) {
    LivesSaved out;
    harnesssaves::readSavedRecord(data, kLivesBundle, moment, [&](GameSaveInfos& r) {
        if (!r.propInfo()) return;
        out.lives = r.propInfo()->lifeInfo()->value();
        out.gold = r.totalGoldCount();
    });
    return out;
}

}  // namespace

TEST(HarnessLives, ThePopUpOverTheCounterMatchesItsGoldenWithFourLivesAnd99Gold) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const LivesRun r = runLivesPopUp(p, temp.root(), kLivesData + "/empty.txt", 1.5, "opened");
        ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
        const std::string shot = r.dir + "/opened.png";
        EXPECT_EQ(harnessshots::thumbnail(shot).height, p.height / harnessshots::kThumbDivisor);
        harnessshots::expectMatchesGolden(shot, kLivesData + "/golden/lives_opened_" + p.name + ".png");
        // Nothing was bought.
        EXPECT_EQ(livesOccurrences(livesFileText(r.dir + "/opened-sounds.jsonl"), "vip_1.mp3"), 0);
    }
}

TEST(HarnessLives, BuyingOneLifeByScriptLeavesFiveLivesAndNoGoldAndMatchesItsGolden) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const LivesRun r = runLivesPopUp(p, temp.root(), buyOneScript(p, temp.root()), 3.0, "bought");
        ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
        const LivesSaved saved = livesSaved(r.data, kLivesRunMoment + 4);
        EXPECT_EQ(saved.lives, 5);
        EXPECT_EQ(saved.gold, 0);
        const std::string sounds = livesFileText(r.dir + "/bought-sounds.jsonl");
        EXPECT_EQ(livesOccurrences(sounds, "vip_1.mp3"), 1) << sounds;
        EXPECT_EQ(livesOccurrences(sounds, "winfaillabelCounter.mp3"), 0) << sounds;
        harnessshots::expectMatchesGolden(r.dir + "/bought.png", kLivesData + "/golden/lives_bought_" + p.name + ".png");
    }
}

// With no life and with one the pop-up shows the count on the heart and the one-life button with its price (99
// gold); a tap buys exactly one life from exactly 99 gold (0 left). With 98 gold (one below the price) the tap
// changes nothing and plays no purchase sound. Pictures: before the tap ("few-opened-<lives>") and after it
// ("few-bought-<lives>"), at both profiles.
TEST(HarnessLives, WithFewLivesThePriceShowsAndOneLifeIsBoughtOnlyFromNinetyNineGold) {
    struct Case {
        int lives, gold;
        int livesAfter, goldAfter;
        bool golden;
    };
    const Case cases[] = {{0, 99, 1, 0, true}, {1, 99, 2, 0, true}, {0, 98, 0, 98, false}};
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + std::to_string(c.lives) + " lives, " + std::to_string(c.gold) + " gold");
            const std::string tag = std::to_string(c.lives) + "-" + std::to_string(c.gold);
            const LivesRun r = runLivesPopUp(p, temp.root(), buyOneScript(p, temp.root()), 3.0, "few-bought-" + tag,
                                             c.lives, c.gold, "few-opened-" + tag);
            ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
            const LivesSaved saved = livesSaved(r.data, kLivesRunMoment + 4);
            EXPECT_EQ(saved.lives, c.livesAfter);
            EXPECT_EQ(saved.gold, c.goldAfter);
            const std::string sounds = livesFileText(r.dir + "/few-bought-" + tag + "-sounds.jsonl");
            EXPECT_EQ(livesOccurrences(sounds, "vip_1.mp3"), c.livesAfter - c.lives) << sounds;
            if (!c.golden) continue;
            const std::string name = std::to_string(c.lives) + "_" + p.name + ".png";
            harnessshots::expectMatchesGolden(r.dir + "/few-opened-" + tag + ".png",
                                              kLivesData + "/golden/lives_few_opened_" + name);
            harnessshots::expectMatchesGolden(r.dir + "/few-bought-" + tag + ".png",
                                              kLivesData + "/golden/lives_few_bought_" + name);
        }
    }
}
