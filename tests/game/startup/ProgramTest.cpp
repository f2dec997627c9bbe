// The game program itself: headless runs with pictures of the first scenes, a SIGTERM that saves and quits,
// and (where Xvfb is installed) a real window on a virtual display of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LimitedChild.h"
#include "LogLines.h"
#include "TempAppHome.h"
#include "WindowTestSupport.h"
#include "XvfbServer.h"
#include "app/GameDataManager.h"
#include "platform/ImageIO.h"

namespace fs = std::filesystem;

namespace {

// A running program with its standard output read through a pipe.
using Child = wintest::RunningProgram;

// How many pixels of two pictures of one size differ by more than a little.
long differingPixels(const platform::Image& a, const platform::Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
                ++n;
                break;
            }
    return n;
}

// Distinct colours among a sample of pixels (a blank picture has one).
std::size_t colours(const platform::Image& img) {
    std::vector<uint32_t> seen;
    for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 97) {
        const uint32_t c = uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2];
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        if (seen.size() > 50) break;
    }
    return seen.size();
}

platform::Image readImage(const std::string& path) {
    platform::Image img;
    std::string error;
    EXPECT_TRUE(platform::readPNG(path, img, &error)) << path << ": " << error;
    return img;
}

class ProgramTest : public ::testing::Test {
protected:
    std::vector<std::string> command(std::vector<std::string> extra) {
        std::vector<std::string> args = {OBEL_PROGRAM_PATH, "--bundle", OBEL_CONTENT_BUNDLE_DIR, "--home", home.path(),
                                         "--profile", "phone"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    TempAppHome home{OBEL_CONTENT_BUNDLE_DIR};
};

TEST_F(ProgramTest, SigtermSavesAndEndsTheProgramOnItsOwn) {
    Child game(command({"--headless", "--frames", "0"}));
    ASSERT_GT(game.pid(), 0);
    ASSERT_TRUE(game.waitForOutput("obel: first frame", 60)) << game.output();
    const std::string save = home.path() + "/Documents/savezr.dat";
    struct stat before {};
    ASSERT_EQ(::stat(save.c_str(), &before), 0) << "start-up writes the fresh state";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.waitForExit(60), 0) << game.output();
    EXPECT_NE(game.output().find("obel: quit after"), std::string::npos) << game.output();
    struct stat after {};
    ASSERT_EQ(::stat(save.c_str(), &after), 0);
    // Written again on the way out (a new file replaced the old one).
    EXPECT_TRUE(after.st_mtim.tv_sec > before.st_mtim.tv_sec ||
                (after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec > before.st_mtim.tv_nsec));
    // And it reads back: no unreadable copy is put aside, the record is there.
    GameDataManager::singleton()->loadAll();
    EXPECT_NE(GameDataManager::singleton()->saveInfo(), nullptr);
    for (const auto& e : fs::directory_iterator(home.path() + "/Documents"))
        EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << e.path();
    GameDataManager::end();
}

// The program installs the crash log before anything else: a fatal signal sent to a running game leaves its
// cause, its sender and the stack on standard error, and still ends the program with that signal.
TEST_F(ProgramTest, AFatalSignalSentToTheRunningGameIsLoggedWithItsStack) {
    std::vector<std::string> args = command({"--headless", "--frames", "0"});
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});  // the log is on standard error
    Child game(args);
    ASSERT_GT(game.pid(), 0);
    ASSERT_TRUE(game.waitForOutput("obel: first frame", 60)) << game.output();
    ASSERT_EQ(::kill(game.pid(), SIGILL), 0);
    EXPECT_EQ(game.waitForExit(60), -1) << game.output();
    EXPECT_EQ(game.endingSignal(), SIGILL) << game.output();
    const std::string& out = game.output();
    const std::string cause = "Fatal SIGILL (illegal instruction), sent by process " + std::to_string(::getpid()) + "\n";
    ASSERT_NE(out.find(cause), std::string::npos) << out;
    const std::size_t stack = out.find("Stack (", out.find(cause));
    ASSERT_NE(stack, std::string::npos) << out;
    int counted = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + stack, "Stack (%d frames)", &counted), 1);
    EXPECT_GT(counted, 2);
    // The frames carry names: the program exports its symbols.
    EXPECT_NE(out.find("obel(", stack), std::string::npos) << out.substr(stack);
}

TEST_F(ProgramTest, HeadlessTheLaunchImageTheLogoAndTheMenuFollowEachOther) {
    const std::string dir = home.root();
    // The title menu fades in for about 0.6 s and its first sparkles come 2.5 s after it: between the two
    // it stands still.
    const ProgramRun run = runProgram(command({"--headless", "--frames", "100", "--shot", "0.05:" + dir + "/launch.png",
                                               "--shot", "0.4:" + dir + "/logo.png", "--shot", "1.5:" + dir + "/menu.png",
                                               "--screenshot", dir + "/last.png", "--timing"}));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Frames of exactly 1/60 s: 0.1 s of launch picture, then 0.5 s of logo; the menu's first frame is the
    // 38th drawn by the loop (the launch picture's first frame is drawn when the window is laid out).
    EXPECT_NE(run.out.find("the main menu's first frame (frame 38)"), std::string::npos) << run.out;
    // The world-map warm-up of the launch scene is reported as its own share of that start-up: present, and
    // neither nothing nor more than the whole.
    std::smatch whole, warmUp;
    ASSERT_TRUE(std::regex_search(run.out, whole, std::regex("the main menu's first frame \\(frame [0-9]+\\) drawn "
                                                              "([0-9]+\\.[0-9]+) s after the process started")))
        << run.out;
    ASSERT_TRUE(std::regex_search(run.out, warmUp, std::regex("the world-map warm-up took ([0-9]+\\.[0-9]+) s of the "
                                                               "start-up")))
        << run.out;
    EXPECT_GT(std::stod(warmUp[1]), 0.0) << run.out;
    EXPECT_LE(std::stod(warmUp[1]), std::stod(whole[1])) << run.out;
    const platform::Image launch = readImage(dir + "/launch.png");
    const platform::Image logo = readImage(dir + "/logo.png");
    const platform::Image menu = readImage(dir + "/menu.png");
    const platform::Image last = readImage(dir + "/last.png");
    ASSERT_EQ(launch.width, 320);
    ASSERT_EQ(launch.height, 480);
    for (const platform::Image* img : {&launch, &logo, &menu}) EXPECT_GT(colours(*img), 1u) << "a blank picture";
    const long pixels = 320 * 480;
    EXPECT_GT(differingPixels(launch, logo), pixels / 20);
    EXPECT_GT(differingPixels(logo, menu), pixels / 20);
    EXPECT_EQ(differingPixels(menu, last), 0) << "the menu stays";
    // A scale-1 phone draws the plain logo picture pixel for pixel, not its double-size "-hd" twin.
    EXPECT_LT(differingPixels(logo, readImage(std::string(OBEL_CONTENT_BUNDLE_DIR) + "/velmora.png")), pixels / 100);
}

// The media decoders and the HTTP client are opened when a sound file, a movie or a server is first asked
// for, not at the start: a run to the title menu that plays no sound and talks to no server loads neither
// (the loader's own report, LD_DEBUG, names every library it loads).
TEST_F(ProgramTest, AStartToTheTitleMenuLoadsNoMediaOrHttpLibrary) {
    const LimitedProgram run = runProgramLimited(command({"--headless", "--start", "menu", "--until", "scene=MenuScene"}),
                                                 LimitedRun{.environment = {"LD_DEBUG=files"}});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The report is there: the image decoder the launch picture needs is named.
    ASSERT_NE(run.err.find("file=libpng16"), std::string::npos);
    for (const char* lib : {"file=libavformat", "file=libavcodec", "file=libavutil", "file=libswresample",
                            "file=libswscale", "file=libcurl"})
        EXPECT_EQ(run.err.find(lib), std::string::npos) << lib << " was loaded";
}

// Started where no sound card answers, the game says so in one line of its own and plays on silently: none of
// the sound libraries' own reports (ALSA's errors, OpenAL's) reach standard error. The machine without a card is
// made as tests/platform/device/SoundDeviceLogTest.cpp makes it: OpenAL may use only its ALSA driver, and ALSA
// reads a configuration that names no device; the run asks for the system's device (OBEL_AUDIO=default) and
// leaves OpenAL's log level to the program (unset).
TEST_F(ProgramTest, WithoutASoundCardTheGameSaysSoInOneLineOfItsOwn) {
    const std::string config = home.root() + "/no-devices.conf";
    { std::ofstream(config) << "# no devices\n"; }
    const LimitedProgram run = runProgramLimited(
        command({"--headless", "--frames", "30"}),
        LimitedRun{.environment = {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + config, "OBEL_AUDIO=default",
                                   "ALSOFT_LOGLEVEL"}});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("obel: quit after 30 frames"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("AL lib"), std::string::npos) << run.err;
    std::istringstream lines(obeltest::logMessages(run.err));
    std::vector<std::string> sound;
    for (std::string line; std::getline(lines, line);)
        if (line.find("sound") != std::string::npos) sound.push_back(line);
    EXPECT_EQ(sound, std::vector<std::string>{"sound: no sound device opened (Unknown PCM default); the game plays "
                                              "silently"})
        << run.err;
}

TEST_F(ProgramTest, UnknownOptionsAndAMissingBundleAreRefused) {
    EXPECT_EQ(runProgram({OBEL_PROGRAM_PATH, "--fly"}).exitCode, 2);
    EXPECT_EQ(runProgram({OBEL_PROGRAM_PATH, "--bundle", home.root() + "/nothing", "--headless"}).exitCode, 1);
    const ProgramRun help = runProgram({OBEL_PROGRAM_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos) << help.out;
}

// The frame number the run reported for a picture ("harness: frame N (…) written to FILE"), or -1.
long frameOfShot(const std::string& out, const std::string& file) {
    const std::size_t at = out.find(" written to " + file);
    const std::size_t start = out.rfind("harness: frame ", at);
    if (at == std::string::npos || start == std::string::npos) return -1;
    return std::atol(out.c_str() + start + std::strlen("harness: frame "));
}

// In a real window on a virtual X display, on the window's own clock: the same three scenes. Each picture is
// of the first frame a scene is drawn in, whatever time that frame comes at (a loaded machine draws fewer,
// later frames), and the run ends with the menu's first frame.
TEST_F(ProgramTest, UnderXvfbTheWindowShowsTheLaunchImageTheLogoAndTheMenu) {
    obeltest::XvfbServer x(640, 960);
    ASSERT_TRUE(x) << x.error();
    const std::string dir = home.root();
    const std::vector<std::string> game =
        command({"--frames", "3000", "--until", "scene=MenuScene", "--shot-on", "scene=PreLoadingScene:" + dir + "/xlaunch.png",
                 "--shot-on", "scene=Logo2Scene:" + dir + "/xlogo.png", "--shot-on", "scene=MenuScene:" + dir + "/xmenu.png"});
    const ProgramRun run = runProgram(obeltest::onDisplay(x.display(), game));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("obel: window"), std::string::npos) << run.out;
    const long launchFrame = frameOfShot(run.out, dir + "/xlaunch.png");
    const long logoFrame = frameOfShot(run.out, dir + "/xlogo.png");
    const long menuFrame = frameOfShot(run.out, dir + "/xmenu.png");
    EXPECT_EQ(launchFrame, 1) << run.out;
    EXPECT_LT(launchFrame, logoFrame) << run.out;
    EXPECT_LT(logoFrame, menuFrame) << run.out;
    const platform::Image launch = readImage(dir + "/xlaunch.png");
    const platform::Image logo = readImage(dir + "/xlogo.png");
    const platform::Image menu = readImage(dir + "/xmenu.png");
    EXPECT_EQ(menu.width, 320);
    EXPECT_EQ(menu.height, 480);
    for (const platform::Image* img : {&launch, &logo, &menu}) EXPECT_GT(colours(*img), 1u);
    EXPECT_GT(differingPixels(launch, logo), 320 * 480 / 20);
    EXPECT_GT(differingPixels(logo, menu), 320 * 480 / 20);
}

// The tests' program runner: the pipe a run reads its output from is no inheritance of the programs started
// after it (runs on several threads each wait for the end of their own pipe only), and a run joined to its
// standard error gets both streams in one text.
TEST(ProgramRunner, APipeOfOneRunIsNotHeldByAProgramStartedAfterIt) {
    pid_t first = -1;
    const int out = spawnWithPipedOutput({"/bin/sh", "-c", "echo first"}, &first);
    ASSERT_GE(out, 0);
    ASSERT_GT(first, 0);
    EXPECT_NE(::fcntl(out, F_GETFD) & FD_CLOEXEC, 0);
    const std::string fd = std::to_string(out);
    const ProgramRun second =
        runProgram({"/bin/sh", "-c", "if [ -e /proc/$$/fd/" + fd + " ]; then echo held; else echo free; fi"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, "free\n");
    std::string text;
    char buf[64];
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out);
    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_EQ(text, "first\n");
    const ProgramRun joined = runProgramJoined({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(joined.exitCode, 3);
    EXPECT_EQ(joined.out, "out\nerr\n");
}

}  // namespace
