// The simple player meets the score bar's prop guide: level 0-4 of the real bundle, from a save whose frontier
// opens the bomb (with three in stock), holds play under a guide that ends only by a press on the bomb. The
// bot presses the bomb the guide points at, so play goes on to the level's end; it used to leave the guide as
// a pop-up it does not know, take it off the screen and stall with play held.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempAppHome.h"

namespace {

const std::string kBotGuideProgram = OBEL_GAME_PROGRAM;
const std::string kBotGuideBundle = OBEL_CONTENT_BUNDLE_DIR;

std::string botGuideFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int botGuideCount(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(HarnessBotGuides, TheBotPressesThePropTheGuidePointsAtAndPlaysTheLevelToItsEnd) {
    TempAppHome temp;
    const std::string record = temp.root() + "/bombs.json";
    std::ofstream(record, std::ios::binary)
        << "{\"record\": {\"version\": 10, \"nm_maxUnlockLevel\": 4, \"propInfo\": {\"zhadanCount\": 3}}}\n";
    const std::string sounds = temp.root() + "/sounds.jsonl";
    const ProgramRun r = runProgram({kBotGuideProgram, "--headless", "--profile", "phone", "--bundle", kBotGuideBundle,
                                     "--seed", "7", "--data", temp.root() + "/data", "--save", record, "--start",
                                     "classic:0-4", "--bot", "--stall", "10", "--log", "sounds:" + sounds, "--until",
                                     "end"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(botGuideCount(r.out, "harness: endings won 1, failed 0"), 1) << r.out;
    EXPECT_EQ(botGuideCount(r.out, "GuideTopLayer"), 0) << "the guide was left as an unknown pop-up:\n" << r.out;
    // The press on the guided bomb fired it: one bomb used.
    EXPECT_EQ(botGuideCount(botGuideFileText(sounds), "\"boom_click.mp3\""), 1);
}
