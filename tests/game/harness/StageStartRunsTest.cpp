// The stage start pop-up as the game program shows it (--start stage:0-3: the pop-up over the map scene, as a
// map dot opens it), at the 480-point ("phone") and 568-point ("tall") profiles, from a save of 1640 gold and
// settings that open every start prop: a script brings in the prop panel, chooses props 0, 1 and 3 and starts
// the stage. The panel with the choice and the stage after the start are compared, as quarter-size
// thumbnails, with their goldens (OBEL_UPDATE_GOLDEN=1 writes the missing ones); the save keeps 830 gold and
// the settings the three props.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"
#include "app/GameArchive.h"
#include "app/GamePropInfo.h"
#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "platform/AppFolders.h"
#include "support/NSObject.h"
#include "support/NSUserDefaults.h"
#include "support/PropertyList.h"

namespace {

const std::string kStageRunProgram = OBEL_GAME_PROGRAM;
const std::string kStageRunBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kStageRunData = OBEL_TEST_DATA_DIR;
const std::string kStageRunArtefacts = OBEL_HARNESS_ARTEFACTS;


// The buttons in view points (y down) of the 480-point window; 44 lower on the tall one, where the panel
// stands in the middle of the taller window.
struct StageRunTap {
    int frame;
    float x, y;
    const char* what;
};
constexpr StageRunTap kStageRunTaps[] = {
    {60, 160, 362, "the target panel's start"},
    {110, 90, 168, "prop 0"},
    {130, 160, 168, "prop 1"},
    {150, 90, 230, "prop 3"},
    {200, 160, 362, "the prop panel's start"},
};

void writeStageRunText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string stageRunScript(const harnessshots::Profile& p) {
    const float down = p.shift;
    std::string s = "# The stage start pop-up: the prop panel, props 0, 1 and 3, then the start.\n";
    for (const StageRunTap& t : kStageRunTaps) {
        const std::string at = std::to_string(t.x) + " " + std::to_string(t.y + down);
        s += "# " + std::string(t.what) + "\n" + std::to_string(t.frame) + " down " + at + "\n" +
             std::to_string(t.frame + 1) + " up " + at + "\n";
    }
    return s;
}

// Settings that open all six start props (and choose none).
bool writeStageRunDefaults(const std::string& path) {
    GameArchive::registerClasses();
    GamePropInfo* props = GamePropInfo::create();
    props->setUnlockNumber(6);
    const std::vector<uint8_t> archived = GameArchive::archive(props);
    return !archived.empty() &&
           PropertyList::writeFile(Value::dictionary({{"START_PROP_INFO", Value::data(archived.data(), archived.size())}}),
                                   path, PropertyList::Format::XML);
}

}  // namespace

TEST(HarnessStageStart, ChoosingThreePropsByScriptPaysForThemStartsTheStageAndMatchesTheGoldens) {
    TempAppHome temp;
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        const std::string dir = kStageRunArtefacts + "/stage-start-" + p.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string data = temp.root() + "/data-" + p.name, record = temp.root() + "/gold.json",
                          defaults = temp.root() + "/defaults.plist", script = temp.root() + "/stage-" + p.name + ".txt";
        writeStageRunText(record, "{\"record\": {\"version\": 10, \"totalGoldCount\": 1640}}\n");
        ASSERT_TRUE(writeStageRunDefaults(defaults));
        writeStageRunText(script, stageRunScript(p));
        const ProgramRun r = runProgram({kStageRunProgram, "--headless", "--profile", p.name, "--bundle", kStageRunBundle,
                                         "--seed", "7", "--data", data, "--save", record, "--defaults", defaults,
                                         "--start", "stage:0-3", "--touches", script, "--shot", "3.0:" + dir + "/chosen.png",
                                         "--shot", "4.6:" + dir + "/started.png", "--until", "time=4.7"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("scene GameScene"), std::string::npos) << r.out;
        harnessshots::expectMatchesGolden(dir + "/chosen.png", kStageRunData + "/golden/stage_start_chosen_" + p.name + ".png");
        harnessshots::expectMatchesGolden(dir + "/started.png", kStageRunData + "/golden/stage_start_started_" + p.name + ".png");

        // 1640 − (120 + 210 + 480) gold in the save, and the three props in the settings.
        AutoreleasePool pool;
        platform::ScopedApplicationHome home(data, kStageRunBundle);
        GameArchive::registerClasses();
        SaveFile::Read saved = SaveFile::readCurrent(platform::applicationDocumentsPath() + "/savezr.dat");
        ASSERT_EQ(saved.status, SaveFile::Read::Status::Ok);
        EXPECT_EQ(saved.record->totalGoldCount(), 830);
        NSUserDefaults::resetStandardUserDefaults();
        GamePropInfo* props =
            GameArchive::unarchive<GamePropInfo>(NSUserDefaults::standardUserDefaults()->objectForKey("START_PROP_INFO").asData());
        ASSERT_NE(props, nullptr);
        EXPECT_TRUE(props->isAddExistTime());
        EXPECT_TRUE(props->isAddEruptOneTimes());
        EXPECT_FALSE(props->isBallSlow());
        EXPECT_TRUE(props->isBigBomb());
        EXPECT_FALSE(props->isOnlyUp());
        EXPECT_FALSE(props->isMoreSame());
        EXPECT_EQ(props->unlockNumber(), 6);
        NSUserDefaults::resetStandardUserDefaults();
    }
}
