// The lives pop-up as the game program shows it (--start lives: the counter's pop-up on a plain host), at the
// 480-point ("phone") and 568-point ("tall") profiles, from a save of 4 lives and 99 gold at a fixed date:
// as it opens, and after a scripted tap buys one life (5 lives, 0 gold in the save, the purchase sound once).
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

// Four lives, the fifth coming in ten minutes, and 99 gold.
std::string fourLivesRecord() {
    return "{\"record\": {\"version\": 10, \"totalGoldCount\": 99, \"propInfo\": {\"lifeInfo\": {\"value\": 4, "
           "\"startTime\": " + std::to_string(static_cast<long long>(kLivesRunMoment)) + "}}}}\n";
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

LivesRun runLivesPopUp(const harnessshots::Profile& p, const std::string& temp, const std::string& touches, double shotAt,
                       const std::string& shot) {
    LivesRun out;
    out.dir = kLivesArtefacts + "/lives-" + p.name;
    std::filesystem::create_directories(out.dir);
    out.data = temp + "/data-" + shot;
    const std::string record = temp + "/four-lives.json";
    writeLivesText(record, fourLivesRecord());
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", shotAt);
    out.run = runProgram({kLivesProgram, "--headless", "--profile", p.name, "--bundle", kLivesBundle, "--seed", "7",
                          "--data", out.data, "--save", record, "--date", kLivesRunDate, "--start", "lives",
                          "--touches", touches, "--log", "sounds:" + out.dir + "/" + shot + "-sounds.jsonl", "--shot",
                          std::string(at) + ":" + out.dir + "/" + shot + ".png", "--until",
                          "time=" + std::to_string(static_cast<int>(shotAt) + 1)});
    return out;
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
        // The one-life button stands at (160.5, 205.25) of the 480-point layout, 44 higher on the tall window;
        // the script taps it at 1.5 s (view points, y down).
        const float y = static_cast<float>(p.height) - (205.25f + p.shift);
        const std::string script = temp.root() + "/buy-" + p.name + ".txt";
        writeLivesText(script, "# Taps the lives pop-up's one-life button.\n90 down 160.5 " + std::to_string(y) +
                                   "\n91 up 160.5 " + std::to_string(y) + "\n");
        const LivesRun r = runLivesPopUp(p, temp.root(), script, 3.0, "bought");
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
