// The in-level guides that wait for a touch, as a new player meets them on the first world-map stages, at the
// 480- and 568-point profiles: on stage 1, after its start page's OK, the clearing step stands the chain still
// with every ball but the first two shaded, and a finger taps the gun (a swap brings the lit balls' colour)
// in a glow, then another taps between the two lit balls (the shot); on stage 3 the gift guide's finger taps the tutorial gift. Each picture against its golden, the
// guide and the shades in the node tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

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
        EXPECT_EQ(guideShotsCount(tree, "xsjc_hand"), 2) << "a finger for the swap, one for the shot\n" << tree;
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

namespace {

// Where the clearing step's picture taps, in its order (the gun, then the gap between the two lit balls), on
// the 480-point layout: the fingers of "xinshou1.json" as the content kit's manifest places them.
std::vector<std::pair<double, double>> clearingFingers() {
    std::ifstream in(OBEL_SOURCE_DIR "/tools/content/manifest.txt");
    std::vector<std::pair<double, double>> out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("anim bundle xinshou1.json ", 0) != 0) continue;
        const std::regex finger("img:xsjc_hand\\.png(?:~[-0-9.]+)?=([0-9.]+),([0-9.]+)");
        for (std::sregex_iterator m(line.begin(), line.end(), finger), end; m != end; ++m)
            out.emplace_back(std::stod((*m)[1]), std::stod((*m)[2]));
    }
    return out;
}

}  // namespace

// A new player does what the clearing step's picture shows: its first finger taps the gun (the swap brings
// the lit balls' colour), its second taps between the two lit balls. A touch where the second finger taps
// ends the step (the shades go, the chain moves on); one where the first taps only swaps, and the step stays.
TEST(HarnessGuidePictures, TheClearingStepsSecondFingerTapsWhereTheShotEndsIt) {
    const auto fingers = clearingFingers();
    ASSERT_EQ(fingers.size(), 2u) << "the clearing step shows the swap and then the shot";
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        for (std::size_t which : {0u, 1u}) {
            SCOPED_TRACE(std::string(p.name) + (which ? ": the second finger's place" : ": the first finger's place"));
            const std::string dir = guideShotsDir("clearing-tap-" + std::to_string(which) + "-" + p.name);
            const std::string script = dir + "/touches.txt";
            const int okY = p.height - (185 + p.shift);
            const double x = fingers[which].first, y = p.height - (fingers[which].second + p.shift);
            std::ofstream(script) << "90 down 160 " << okY << "\n91 up 160 " << okY << "\n7.7s down " << x << " " << y
                                  << "\n7.75s up " << x << " " << y << "\n";
            const ProgramRun r = runProgram({kGuideShotsProgram, "--headless", "--profile", p.name, "--bundle",
                                             kGuideShotsBundle, "--seed", "7", "--start", "world:0-0", "--touches",
                                             script, "--until", "time=9.6", "--dump-tree", "7.6:" + dir + "/before.txt",
                                             "--dump-tree", "9.5:" + dir + "/after.txt"});
            ASSERT_EQ(r.exitCode, 0) << r.out;
            const std::string before = guideShotsText(dir + "/before.txt");
            ASSERT_GT(guideShotsCount(before, "CCSprite tag=11599"), 10) << "the step stands\n" << before;
            const std::string after = guideShotsText(dir + "/after.txt");
            if (which == 1) {
                EXPECT_EQ(guideShotsCount(after, "CCSprite tag=11599"), 0) << after;
                EXPECT_EQ(guideShotsCount(after, "xsjc_hand"), 0) << after;
            } else {
                EXPECT_GT(guideShotsCount(after, "CCSprite tag=11599"), 10) << after;
            }
        }
    }
}
