// The prop bar as the game program shows it on a world-map level (world:0-7) from a save whose frontier is
// 28 with stocked props (3 bombs, 2 single-point guns, 1 ball eater), at the 480-point ("phone") and 568-point
// ("tall") profiles: the bar in play, then the bomb, the ball eater and the single-point gun each pressed on
// the bar and shot at the chain by script. Each picture is compared, as a quarter-size thumbnail, with its
// golden (OBEL_UPDATE_GOLDEN=1 writes the missing ones); the run's sounds show each prop fired once and the
// save keeps one prop fewer of each.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "HarnessSaves.h"
#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameSaveInfos.h"
#include "app/PropInfo.h"

namespace {

const std::string kPropRunProgram = OBEL_GAME_PROGRAM;
const std::string kPropRunBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kPropRunData = OBEL_TEST_DATA_DIR;
const std::string kPropRunArtefacts = OBEL_HARNESS_ARTEFACTS;


// Taps at view points of the 480-point layout (y down): a press on a bar button, then a shot at the chain.
struct PropTap {
    double at;
    float x, y;
    const char* what;
};
constexpr PropTap kPropTaps[] = {
    {4.5, 29.75f, 458.75f, "the bomb on the bar"},
    {5.0, 285, 150, "shot at the chain"},
    {6.5, 112.75f, 459.25f, "the ball eater on the bar"},
    {7.0, 285, 120, "shot at the chain"},
    {10.5, 71.25f, 459.25f, "the single-point gun on the bar"},
    {11.0, 285, 100, "its first shot"},
};

struct PropShot {
    double at;
    const char* name;
};
constexpr PropShot kPropShots[] = {{4.4, "bar"}, {5.3, "bomb"}, {7.5, "eater"}, {11.1, "laser"}};

void writePropRunText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string propRunFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int propRunCount(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A touch script of the taps (each a press and its release 0.05 s later), `lift` points lower; `heading`
// is its first line.
std::string propTapScript(const std::string& heading, std::span<const PropTap> taps, float lift) {
    std::string out = "# " + heading + "\n";
    char line[96];
    for (const PropTap& t : taps) {
        out += std::string("# ") + t.what + "\n";
        std::snprintf(line, sizeof line, "%.2fs down %.2f %.2f\n%.2fs up %.2f %.2f\n", t.at, t.x, t.y + lift, t.at + 0.05,
                      t.x, t.y + lift);
        out += line;
    }
    return out;
}

struct PropCounts {
    int bombs = -1, guns = -1, eaters = -1;
};
PropCounts propsSaved(const std::string& data) {
    PropCounts out;
    harnesssaves::readSavedRecord(data, kPropRunBundle, std::nullopt, [&](GameSaveInfos& r) {
        if (!r.propInfo()) return;
        out.bombs = r.propInfo()->zhadanCount();
        out.guns = r.propInfo()->jiguangCount();
        out.eaters = r.propInfo()->chidouqiuCount();
    });
    return out;
}

}  // namespace

TEST(HarnessPropBar, TheBarsBombEaterAndGunFireFromTheBarAndMatchTheirGoldens) {
    TempAppHome temp;
    const std::string record = temp.root() + "/stocked.json";
    writePropRunText(record, "{\"record\": {\"version\": 10, \"nm_maxUnlockLevel\": 28, \"propInfo\": {\"zhadanCount\": 3, "
                             "\"jiguangCount\": 2, \"chidouqiuCount\": 1}}}\n");
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kPropRunArtefacts + "/props-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string script = temp.root() + "/fire-" + p.name + ".txt";
        writePropRunText(script,
                         propTapScript("The prop bar's props pressed and fired at the chain.", kPropTaps, p.shift));
        const std::string data = temp.root() + "/data-" + p.name;
        std::vector<std::string> args = {kPropRunProgram, "--headless", "--profile", p.name, "--bundle", kPropRunBundle,
                                         "--seed", "7", "--data", data, "--save", record, "--start", "world:0-7",
                                         "--touches", script, "--log", "sounds:" + dir + "/sounds.jsonl"};
        char at[32];
        for (const PropShot& s : kPropShots) {
            std::snprintf(at, sizeof at, "%.1f", s.at);
            args.insert(args.end(), {"--shot", std::string(at) + ":" + dir + "/" + s.name + ".png"});
        }
        args.insert(args.end(), {"--until", "time=11.2"});
        const ProgramRun r = runProgram(args);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string sounds = propRunFileText(dir + "/sounds.jsonl");
        for (const char* s : {"boom_click.mp3", "eatcStart.mp3", "lightline_click.mp3", "xecf.mp3", "singlePoint.mp3"})
            EXPECT_EQ(propRunCount(sounds, std::string("\"") + s + "\""), 1) << s;
        const PropCounts left = propsSaved(data);
        EXPECT_EQ(left.bombs, 2);
        EXPECT_EQ(left.guns, 1);
        EXPECT_EQ(left.eaters, 0);
        for (const PropShot& s : kPropShots)
            harnessshots::expectMatchesGolden(dir + "/" + s.name + ".png",
                                              kPropRunData + "/golden/props_" + s.name + "_" + p.name + ".png");
    }
}

// With no ball eater left, its press opens the prop-pack pop-up over the paused level (shot at 5.5 s); a
// scripted tap on its close button resumes the level, whose bar then fires a bomb. Nothing is bought.
TEST(HarnessPropBar, AnEmptyPropOpensThePackPopUpWhoseCloseResumesTheLevel) {
    TempAppHome temp;
    const std::string record = temp.root() + "/no-eater.json";
    writePropRunText(record, "{\"record\": {\"version\": 10, \"nm_maxUnlockLevel\": 28, \"propInfo\": {\"zhadanCount\": 3, "
                             "\"jiguangCount\": 2, \"chidouqiuCount\": 0}}}\n");
    // The close button stands at (270, 368) of the 480-point layout (the panel's corner), y up.
    constexpr PropTap kPopUpTaps[] = {
        {4.5, 112.75f, 459.25f, "the empty ball eater on the bar"},
        {6.0, 270, 112, "the pop-up's close"},
        {6.5, 29.75f, 458.75f, "the bomb on the bar"},
        {7.0, 285, 150, "shot at the chain"},
    };
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kPropRunArtefacts + "/props-popup-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string script = temp.root() + "/popup-" + p.name + ".txt";
        writePropRunText(script,
                         propTapScript("The prop-pack pop-up opened from the bar and closed.", kPopUpTaps, p.shift));
        const std::string data = temp.root() + "/popup-data-" + p.name;
        const ProgramRun r = runProgram({kPropRunProgram, "--headless", "--profile", p.name, "--bundle", kPropRunBundle,
                                         "--seed", "7", "--data", data, "--save", record, "--start", "world:0-7",
                                         "--touches", script, "--log", "sounds:" + dir + "/sounds.jsonl", "--shot",
                                         "5.5:" + dir + "/popup.png", "--until", "time=7.2"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string sounds = propRunFileText(dir + "/sounds.jsonl");
        EXPECT_EQ(propRunCount(sounds, "\"eatcStart.mp3\""), 0) << "no eater without stock";
        EXPECT_EQ(propRunCount(sounds, "\"boom_click.mp3\""), 1) << "the level and its bar came back";
        const PropCounts left = propsSaved(data);
        EXPECT_EQ(left.bombs, 2);
        EXPECT_EQ(left.eaters, 0);
        harnessshots::expectMatchesGolden(dir + "/popup.png", kPropRunData + "/golden/props_popup_" + p.name + ".png");
    }
}
