// The pause menu and the help pages as the game program shows them over level 0-2, at the 480-point
// ("phone") and 568-point ("tall") profiles: a scripted tap on the score bar's pause button opens the menu,
// a tap right of the circle's centre opens the help. The device identifier in the help's corner comes from
// a keychain laid beforehand, so the pictures are the same on every run. Each picture is compared, as a
// quarter-size thumbnail, with its golden (OBEL_UPDATE_GOLDEN=1 writes the missing ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "KXUtility/KXDevice.h"
#include "TempAppHome.h"
#include "platform/AppFolders.h"
#include "platform/Keychain.h"

namespace {

const std::string kPauseProgram = OBEL_GAME_PROGRAM;
const std::string kPauseBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kPauseData = OBEL_TEST_DATA_DIR;
const std::string kPauseArtefacts = OBEL_HARNESS_ARTEFACTS;
const char* const kPauseDeviceId = "0A1B2C3D-4E5F-4061-8273-9A8B7C6D5E4F";


// Taps in view points (y down): the pause button at (282, 19) of the 480-point layout and 100 points right
// of the circle's centre (158.5, 243), both 44 higher on the tall window.
std::string pauseHelpScript(const harnessshots::Profile& p) {
    const std::string pauseY = std::to_string(p.height - (19 + p.shift));
    const std::string helpY = std::to_string(p.height - (243 + p.shift));
    return "# Pauses the level, then opens the help pages from the pause menu's circle.\n"
           "3s down 282 " + pauseY + "\n3s up 282 " + pauseY + "\n"
           "4.5s down 258.5 " + helpY + "\n4.5s up 258.5 " + helpY + "\n";
}

}  // namespace

TEST(HarnessPauseHelp, ThePauseMenuAndAHelpPageReachedByTapsMatchTheirGoldens) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kPauseArtefacts + "/pause-help-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string data = temp.root() + "/data-" + p.name;
        {
            platform::ScopedApplicationHome scope(data, kPauseBundle);
            const std::string id = kPauseDeviceId;
            ASSERT_EQ(platform::Keychain::add(KXDevice::kUUIDService, KXDevice::kUUIDAccount, std::nullopt,
                                              std::vector<uint8_t>(id.begin(), id.end())),
                      platform::KeychainStatus::Success);
        }
        const std::string script = temp.root() + "/pause-help-" + p.name + ".txt";
        std::ofstream(script, std::ios::binary) << pauseHelpScript(p);
        const std::string tree = dir + "/help-tree.txt";
        const ProgramRun r = runProgram({kPauseProgram, "--headless", "--profile", p.name, "--bundle", kPauseBundle,
                                         "--seed", "7", "--data", data, "--start", "classic:0-7", "--touches", script,
                                         "--shot", "4.3:" + dir + "/pause.png", "--shot", "5.5:" + dir + "/help.png",
                                         "--dump-tree", "5.5:" + tree, "--until", "time=5.6"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        std::ifstream in(tree);
        const std::string dumped((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(dumped.find("GamePauseLayer"), std::string::npos) << dumped;
        EXPECT_NE(dumped.find("HelpLayer"), std::string::npos) << dumped;
        harnessshots::expectMatchesGolden(dir + "/pause.png", kPauseData + "/golden/pause_menu_" + p.name + ".png");
        harnessshots::expectMatchesGolden(dir + "/help.png", kPauseData + "/golden/help_page_" + p.name + ".png");
    }
}
