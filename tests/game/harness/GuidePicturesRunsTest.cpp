// The in-level guides that wait for a touch, as a new player meets them on the first world-map stages, at the
// 480- and 568-point profiles: on stage 1, after its start page's OK, the clearing step stands the chain still
// with every ball but the first two shaded, and a finger taps the gun (a swap brings the lit balls' colour)
// in a glow; on stage 3 the gift guide's finger taps the tutorial gift. Each picture against its golden, the
// guide and the shades in the node tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "HarnessShots.h"
#include "TempAppHome.h"

namespace {

const std::string kGuideShotsProgram = OBEL_GAME_PROGRAM;
const std::string kGuideShotsBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kGuideShotsData = OBEL_TEST_DATA_DIR;
const std::string kGuideShotsArtefacts = OBEL_HARNESS_ARTEFACTS;

std::string guideShotsDir(const std::string& run) {
    const std::string dir = kGuideShotsArtefacts + "/guides-" + run;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string guideShotsText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int guideShotsCount(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(HarnessGuidePictures, TheFirstStagesClearingStepShowsAFingerTappingTheGun) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = guideShotsDir(std::string("clearing-") + p.name);
        // The start page's OK (160, 185 on the 480-point layout) at frame 90; the clearing step comes 3 s
        // after the start light, at about 6.7 s.
        const std::string script = dir + "/ok.txt";
        const int okY = p.height - (185 + p.shift);
        std::ofstream(script) << "90 down 160 " << okY << "\n91 up 160 " << okY << "\n";
        const ProgramRun r = runProgram({kGuideShotsProgram, "--headless", "--profile", p.name, "--bundle",
                                         kGuideShotsBundle, "--seed", "7", "--start", "world:0-0", "--touches", script,
                                         "--until", "time=7.6", "--shot", "7.5:" + dir + "/clearing.png", "--dump-tree",
                                         "7.5:" + dir + "/clearing.txt"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string tree = guideShotsText(dir + "/clearing.txt");
        EXPECT_EQ(guideShotsCount(tree, "GuideTopLayer tag=9999"), 1) << tree;
        EXPECT_EQ(guideShotsCount(tree, "xsjc_hand"), 1) << tree;
        EXPECT_GT(guideShotsCount(tree, "CCSprite tag=11599"), 10) << "the shaded balls\n" << tree;
        harnessshots::expectMatchesGolden(dir + "/clearing.png",
                                          kGuideShotsData + "/golden/guide_clearing_" + std::string(p.name) + ".png");
    }
}

TEST(HarnessGuidePictures, TheGiftGuidesFingerTapsTheTutorialGift) {
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = guideShotsDir(std::string("gift-") + p.name);
        // The gift guide comes when the gun has come in, at about 4.6 s; at 5.1 s the finger presses.
        const ProgramRun r = runProgram({kGuideShotsProgram, "--headless", "--profile", p.name, "--bundle",
                                         kGuideShotsBundle, "--seed", "7", "--start", "world:0-2", "--until", "time=5.2",
                                         "--shot", "5.1:" + dir + "/gift.png", "--dump-tree", "5.1:" + dir + "/gift.txt"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const std::string tree = guideShotsText(dir + "/gift.txt");
        EXPECT_EQ(guideShotsCount(tree, "xsjc_hand"), 1) << tree;
        // The finger rests where the game laid the gift.
        EXPECT_TRUE(std::regex_search(tree, std::regex("pos=\\(243\\.00," + std::to_string(368 + p.shift) +
                                                       "\\.00\\)[^\n]*xsjc_hand")))
            << tree;
        harnessshots::expectMatchesGolden(dir + "/gift.png",
                                          kGuideShotsData + "/golden/guide_gift_" + std::string(p.name) + ".png");
    }
}
