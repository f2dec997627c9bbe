// The street's screens reached through the hub and the first start, with scripted taps: the VIP screen
// after choosing bonus 3 (the check mark on the fourth bonus), and the house after its first-visit roll
// with a name typed into the name pop-up and OK; the dress-up shop's share picture at 10:00 and 22:00 of a
// fixed day (day and night backgrounds). Goldens on the 480-point phone; the house's also on the 568-point one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "HarnessShots.h"
#include "TempAppHome.h"

namespace {

const std::string kStreetScreensProgram = OBEL_GAME_PROGRAM;
const std::string kStreetScreensBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kStreetScreensData = OBEL_TEST_DATA_DIR;

// One run from `start` with the touch script `script`, shot at `shotAt` seconds; the shot's path.
std::string streetScreensRun(TempAppHome& home, const std::string& name, const std::string& start,
                             const std::string& script, const std::string& shotAt,
                             const std::vector<std::string>& more = {}, const std::string& profile = "phone") {
    const std::string touches = home.root() + "/" + name + ".txt";
    std::ofstream(touches) << script;
    const std::string shot = home.root() + "/" + name + ".png";
    std::vector<std::string> args = {kStreetScreensProgram, "--headless", "--profile", profile, "--bundle",
                                     kStreetScreensBundle, "--seed", "7", "--states", "--data", home.root() + "/data-" + name,
                                     "--start", start, "--touches", touches, "--shot", shotAt + ":" + shot, "--until",
                                     "time=" + shotAt + "1"};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramRun r = runProgram(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("scene MenuScene"), std::string::npos) << "the run stays in the street";
    return shot;
}

}  // namespace

TEST(HarnessStreetScreens, TheVipScreenAfterChoosingBonusThree) {
    TempAppHome home;
    // The hub's VIP sign (236.75, 171.5) once the hub's menu is awake, then bonus 3's button (224.5, 102.5)
    // once the VIP menus take touches (view points, y down).
    const std::string shot = streetScreensRun(home, "vip", "street:1",
                                              "2.0s down 236 308\n2.05s up 236 308\n3.5s down 224 377\n3.55s up 224 377\n",
                                              "4.4");
    harnessshots::expectMatchesGolden(shot, kStreetScreensData + "/golden/street_vip_bonus3_phone.png");
}

TEST(HarnessStreetScreens, TheHouseAfterItsFirstRollWithANameTypedAndOk) {
    // The roll ends after about 5.5 s and the name pop-up opens; a name, then its OK (113, 262.5), which stays
    // at its place from the bottom on the tall screen. After the answer the house's first-visit help opens,
    // alone: the name pop-up has left.
    for (const harnessshots::Profile& p : harnessshots::kProfiles) {
        SCOPED_TRACE(p.name);
        TempAppHome home;
        const std::string y = std::to_string(p.height - 263);
        const std::string shot = streetScreensRun(home, "house", "street:3",
                                                  "6.5s text \"Candy Lane\"\n7.0s down 113 " + y + "\n7.05s up 113 " + y + "\n",
                                                  "8.5", {}, p.name);
        harnessshots::expectMatchesGolden(shot, kStreetScreensData + "/golden/street_house_named_" + p.name + ".png");
    }
}

TEST(HarnessStreetScreens, TheSharePictureByDayAndByNight) {
    TempAppHome home;
    // The shop (the level grid's street) and its share button (103.75, 40.75); the preview shows the picture.
    for (const char* hour : {"10", "22"}) {
        SCOPED_TRACE(hour);
        const std::string shot =
            streetScreensRun(home, std::string("share") + hour, "street:2", "2.0s down 103 439\n2.05s up 103 439\n", "3.5",
                             {"--date", std::string("2026-06-13T") + hour + ":00:00", "--tz", "UTC"});
        harnessshots::expectMatchesGolden(shot, kStreetScreensData + "/golden/street_share_" + hour + "h_phone.png");
    }
}
