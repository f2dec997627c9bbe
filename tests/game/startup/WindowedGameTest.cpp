// The game in a real window as a new user meets it, on virtual screens of a portrait monitor (800 × 1100)
// and a laptop (1366 × 768), at the phone@2x and tall@2x profiles, in a window and full screen: the whole
// window is on the screen at the largest whole or half scale of the profile that fits, centred; the
// picture keeps its shape (black bars beside it full screen); and a real click of the X server's pointer
// at PLAY's drawn centre opens the world map. Each step waits on what the program reports or on the X
// server's answer, never on time.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "ScreenshotFiles.h"
#include "TempAppHome.h"
#include "WindowTestSupport.h"
#include "XvfbServer.h"
#include "menu/MenuScene.h"
#include "support/CCScheduler.h"
#include "menus/CCMenuItem.h"
#include "platform/DeviceProfile.h"
#include "harness/LaunchOptions.h"
#include "support/CCFileUtils.h"

namespace {

// Guards for a program that never gets there (a sanitizer build on a loaded machine is slow); the waits
// end as soon as the program reports.
constexpr double kWindowGuardSeconds = 900;

struct WindowedCase {
    const char* name;
    int screenW, screenH;
    const char* profile;
    bool fullscreen;
    int windowW, windowH;  // the window's expected size
};
void PrintTo(const WindowedCase& c, std::ostream* os) { *os << c.name; }


// PLAY's centre in view points (origin top left), from the menu's own layout at the profile.
CGPoint playButtonCentre(const std::string& profileName) {
    platform::ScopedDeviceProfile profile(profileName);
    const platform::DeviceProfile& p = platform::currentProfile();
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    HeadlessView view(static_cast<float>(p.pointsWidth), static_cast<float>(p.pointsHeight));
    if (!view) return CGPointZero;
    if (p.scale == 2) view.director->enableRetinaDisplay(true);
    MenuScene* menu = MenuScene::node();
    if (!menu) return CGPointZero;
    view.frame(menu);
    // The title animation brings the button to its place: 2 s of the scheduler's time, in frames.
    for (int i = 0; i < 120; ++i) view.director->scheduler()->update(1.0f / 60);
    CCMenuItem* play = menu->playItem();
    if (!play) return CGPointZero;
    const CGSize size = play->contentSize();
    const CGPoint world = play->convertToWorldSpace(ccp(size.width / 2, size.height / 2));
    return ccp(world.x, static_cast<float>(p.pointsHeight) - world.y);
}

std::size_t distinctColours(const platform::Image& img, long x0, long y0, long x1, long y1) {
    std::set<uint32_t> seen;
    for (long y = y0; y < y1; y += 7)
        for (long x = x0; x < x1; x += 7) {
            const uint8_t* p = img.pixel(static_cast<int>(x), static_cast<int>(y));
            seen.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return seen.size();
}

bool allBlack(const platform::Image& img, long x0, long y0, long x1, long y1) {
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const uint8_t* p = img.pixel(static_cast<int>(x), static_cast<int>(y));
            if (p[0] || p[1] || p[2]) return false;
        }
    return true;
}

LaunchParse parseWindowOptions(std::vector<std::string> args, LaunchOptions& o) {
    args.insert(args.begin(), "obel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::string error;
    return parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, &error);
}

// The window's options: full screen is a switch; a window scale from a quarter to eight, both ends in.
TEST(WindowOptions, FullScreenAndAWindowScaleWithinItsLimits) {
    LaunchOptions none;
    ASSERT_EQ(parseWindowOptions({}, none), LaunchParse::Run);
    EXPECT_FALSE(none.fullscreen);
    EXPECT_EQ(none.windowScale, 0.0f);
    LaunchOptions o;
    ASSERT_EQ(parseWindowOptions({"--fullscreen", "--window-scale", "1.5"}, o), LaunchParse::Run);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.windowScale, 1.5f);
    struct Case {
        const char* value;
        bool accepted;
        float scale;
    };
    for (const Case& c : {Case{"0.25", true, 0.25f}, Case{"8", true, 8.0f}, Case{"2", true, 2.0f},
                          Case{"0.24", false, 0}, Case{"8.01", false, 0}, Case{"0", false, 0}, Case{"-1", false, 0},
                          Case{"nan", false, 0}, Case{"inf", false, 0}, Case{"2x", false, 0}, Case{"", false, 0}}) {
        LaunchOptions w;
        EXPECT_EQ(parseWindowOptions({std::string("--window-scale=") + c.value}, w),
                  c.accepted ? LaunchParse::Run : LaunchParse::Error)
            << c.value;
        if (c.accepted) {
            EXPECT_EQ(w.windowScale, c.scale) << c.value;
        }
    }
    LaunchOptions missing;
    EXPECT_EQ(parseWindowOptions({"--window-scale"}, missing), LaunchParse::Error);
    EXPECT_EQ(parseWindowOptions({"--fullscreen=yes"}, missing), LaunchParse::Error);
}

class WindowedGameTest : public ::testing::TestWithParam<WindowedCase> {};

TEST_P(WindowedGameTest, TheWholeWindowIsOnTheScreenAndAClickOnPlayStartsTheGame) {
    const WindowedCase& c = GetParam();
    const CGPoint play = playButtonCentre(c.profile);
    ASSERT_GT(play.x, 0) << "the menu has no PLAY button at " << c.profile;

    obeltest::XvfbServer x(c.screenW, c.screenH);
    ASSERT_TRUE(x) << x.error();
    TempAppHome home(OBEL_CONTENT_BUNDLE_DIR);
    std::vector<std::string> command = {OBEL_PROGRAM_PATH, "--bundle", OBEL_CONTENT_BUNDLE_DIR, "--home", home.path(),
                                        "--profile", c.profile, "--states", "--until", "scene=BigMapScene",
                                        // The menu shows within about 40 frames and the map within another 40
                                        // of the click: a run that gets nowhere ends after a count of frames
                                        // (never a time), with a failure.
                                        "--frames", "3600"};
    if (c.fullscreen) command.push_back("--fullscreen");
    wintest::RunningProgram game(obeltest::onDisplay(x.display(), command));
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitForOutput("scene MenuScene", kWindowGuardSeconds)) << game.output();
    EXPECT_NE(game.output().find("obel: window"), std::string::npos) << game.output();

    // The window: its size, wholly on the screen, centred.
    const auto w = obeltest::findWindow(x.display(), "^Obel$");
    ASSERT_TRUE(w) << "no Obel window on " << x.display();
    EXPECT_EQ(w->width, c.windowW);
    EXPECT_EQ(w->height, c.windowH);
    EXPECT_GE(w->x, 0);
    EXPECT_GE(w->y, 0);
    EXPECT_LE(w->x + w->width, c.screenW);
    EXPECT_LE(w->y + w->height, c.screenH);
    EXPECT_EQ(w->x, (c.screenW - c.windowW) / 2);
    EXPECT_EQ(w->y, (c.screenH - c.windowH) / 2);

    // Where the picture is: as large as fits the window, its shape kept, centred.
    const platform::DeviceProfile p = *platform::profileNamed(c.profile);
    const double k = std::min(double(w->width) / p.pointsWidth, double(w->height) / p.pointsHeight);
    const double ox = (double(w->width) - p.pointsWidth * k) / 2, oy = (double(w->height) - p.pointsHeight * k) / 2;

    // What the screen shows: the menu over the picture's area, black bars beside it.
    const platform::Image screen = wintest::captureScreen(x.display());
    ASSERT_EQ(screen.width, c.screenW);
    ASSERT_EQ(screen.height, c.screenH);
    obeltest::writeShot(screen, std::string("window-") + c.name + ".png");
    const long px0 = w->x + std::lround(ox), py0 = w->y + std::lround(oy);
    const long px1 = px0 + std::lround(p.pointsWidth * k), py1 = py0 + std::lround(p.pointsHeight * k);
    EXPECT_GT(distinctColours(screen, px0 + 2, py0 + 2, px1 - 2, py1 - 2), 20u) << "the picture is blank";
    if (px0 - w->x >= 4) {
        EXPECT_TRUE(allBlack(screen, w->x, w->y, px0 - 1, w->y + w->height)) << "the left bar";
        EXPECT_TRUE(allBlack(screen, px1 + 1, w->y, w->x + w->width, w->y + w->height)) << "the right bar";
    }
    if (py0 - w->y >= 4) {
        EXPECT_TRUE(allBlack(screen, w->x, w->y, w->x + w->width, py0 - 1)) << "the top bar";
        EXPECT_TRUE(allBlack(screen, w->x, py1 + 1, w->x + w->width, w->y + w->height)) << "the bottom bar";
    }

    // A real click at PLAY's drawn centre (the title animation has long ended): the loading scene, then
    // the world map.
    const long sx = w->x + std::lround(ox + play.x * k), sy = w->y + std::lround(oy + play.y * k);
    ASSERT_TRUE(obeltest::clickAt(x.display(), sx, sy));
    EXPECT_EQ(game.waitForExit(kWindowGuardSeconds), 0) << "clicked at " << sx << "," << sy << "\n" << game.output();
    EXPECT_NE(game.output().find("scene BigMapScene"), std::string::npos) << game.output();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowedGameTest,
    ::testing::Values(
        // 2 × 320 × 480 fits 1100 high; 2 × 568 does not, 1.5 × 568 = 852 does.
        WindowedCase{"800x1100_phone2x", 800, 1100, "phone@2x", false, 640, 960},
        WindowedCase{"800x1100_tall2x", 800, 1100, "tall@2x", false, 480, 852},
        // 768 high: 1.5 × 480 = 720 fits; 1.5 × 568 = 852 does not, 568 does.
        WindowedCase{"1366x768_phone2x", 1366, 768, "phone@2x", false, 480, 720},
        WindowedCase{"1366x768_tall2x", 1366, 768, "tall@2x", false, 320, 568},
        WindowedCase{"800x1100_phone2x_fullscreen", 800, 1100, "phone@2x", true, 800, 1100},
        WindowedCase{"800x1100_tall2x_fullscreen", 800, 1100, "tall@2x", true, 800, 1100},
        WindowedCase{"1366x768_phone2x_fullscreen", 1366, 768, "phone@2x", true, 1366, 768},
        WindowedCase{"1366x768_tall2x_fullscreen", 1366, 768, "tall@2x", true, 1366, 768}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
