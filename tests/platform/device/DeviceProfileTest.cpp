/*
 * Checks the named device profiles, the rule that picks one of them, and the timer that drives
 * frames. Profiles are looked up by name and compared with expected sizes. The choice between
 * command line, OBEL_DEVICE and default is tested by changing the process environment, which is
 * put back at the end. The timer tests hand run a callback, which it calls until the callback
 * returns false or the frame limit is reached.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/DeviceProfile.h"
#include "platform/FrameTimer.h"

namespace {
using platform::InterfaceIdiom;

// Sizes in points, in pixels and of the preferred mode are separate because they can differ:
// "tall" has 320x568 pixels but prefers a 640x1136 mode.
struct ProfileCase {
    const char* name;
    int pw, ph;
    int pixW, pixH;
    int modeW, modeH;
    InterfaceIdiom idiom;
};

class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTable, HasItsScreen) {
    const auto& c = GetParam();
    auto p = platform::profileNamed(c.name);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pointsWidth, c.pw);
    EXPECT_EQ(p->pointsHeight, c.ph);
    EXPECT_EQ(p->pixelWidth(), c.pixW);
    EXPECT_EQ(p->pixelHeight(), c.pixH);
    EXPECT_EQ(p->preferredModeWidth, c.modeW);
    EXPECT_EQ(p->preferredModeHeight, c.modeH);
    EXPECT_EQ(p->idiom, c.idiom);
    EXPECT_EQ(p->systemVersion, "6.1.0");
}

INSTANTIATE_TEST_SUITE_P(
    AllProfiles, ProfileTable,
    ::testing::Values(ProfileCase{"phone", 320, 480, 320, 480, 320, 480, InterfaceIdiom::Phone},
                      ProfileCase{"phone@2x", 320, 480, 640, 960, 640, 960, InterfaceIdiom::Phone},
                      ProfileCase{"tall", 320, 568, 320, 568, 640, 1136, InterfaceIdiom::Phone},
                      ProfileCase{"tall@2x", 320, 568, 640, 1136, 640, 1136, InterfaceIdiom::Phone},
                      ProfileCase{"tablet", 768, 1024, 768, 1024, 768, 1024, InterfaceIdiom::Pad},
                      ProfileCase{"tablet@2x", 768, 1024, 1536, 2048, 1536, 2048, InterfaceIdiom::Pad}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a test name, so "phone@2x"
        // becomes "phone_2x".
        std::string n = info.param.name;
        for (auto& ch : n)
            if (ch == '@') ch = '_';
        return n;
    });

TEST(DeviceProfile, CommandLineBeatsEnvironmentWhichBeatsDefault) {
    const char* saved = std::getenv("OBEL_DEVICE");
    // Copied before the environment changes, since unsetenv and setenv may invalidate the pointer
    // from getenv; afterwards that pointer serves only as a was-it-set flag.
    std::string savedValue = saved ? saved : "";
    unsetenv("OBEL_DEVICE");
    char prog[] = "demo", flag[] = "--profile", tablet[] = "tablet", joined[] = "--profile=tall@2x";
    char* none[] = {prog};
    EXPECT_EQ(platform::profileFromCommandLine(1, none)->name, "phone@2x");
    setenv("OBEL_DEVICE", "phone", 1);
    EXPECT_EQ(platform::profileFromCommandLine(1, none)->name, "phone");
    char* args[] = {prog, flag, tablet};
    EXPECT_EQ(platform::profileFromCommandLine(3, args)->name, "tablet");
    char* args2[] = {prog, joined};
    EXPECT_EQ(platform::profileFromCommandLine(2, args2)->name, "tall@2x");
    char bad[] = "watch";
    char* args3[] = {prog, flag, bad};
    // An unknown name gives no profile at all, although OBEL_DEVICE still holds the valid "phone".
    EXPECT_FALSE(platform::profileFromCommandLine(3, args3));
    if (saved) setenv("OBEL_DEVICE", savedValue.c_str(), 1);
    else unsetenv("OBEL_DEVICE");
}

TEST(DeviceProfile, ScopedProfileRestoresThePrevious) {
    const std::string before = platform::currentProfile().name;
    {
        // Picks a profile other than the current one, so the switch is visible whatever was set
        // before.
        platform::ScopedDeviceProfile s(before == "tablet" ? "phone" : "tablet");
        EXPECT_NE(platform::currentProfile().name, before);
    }
    EXPECT_EQ(platform::currentProfile().name, before);
}

TEST(FrameTimer, FixedStepsAreExactAndRunStopsWhereAsked) {
    platform::FrameTimer t(platform::FrameTimer::Mode::FixedStep);
    std::vector<double> stamps;
    long n = t.run([&](double ts) { stamps.push_back(ts); return true; }, 4);
    EXPECT_EQ(n, 4);
    ASSERT_EQ(stamps.size(), 4u);
    EXPECT_DOUBLE_EQ(stamps[0], 0.0);
    EXPECT_DOUBLE_EQ(stamps[3], 3.0 / 60.0);
    // Four stamps exist already: two frames add the fifth and sixth, and the third finds six and
    // stops.
    n = t.run([&](double) { return stamps.size() < 6 ? (stamps.push_back(0), true) : false; });
    EXPECT_EQ(n, 3);  // two frames that continue, then the one that answers false
    t.setInterval(0);  // ignored
    EXPECT_DOUBLE_EQ(t.interval(), 1.0 / 60.0);
}

TEST(FrameTimer, RealTimeStampsNeverGoBack) {
    platform::FrameTimer t(platform::FrameTimer::Mode::RealTime, 0.001);
    double prev = -1;
    t.run([&](double ts) { EXPECT_GE(ts, prev); prev = ts; return true; }, 3);
}

}  // namespace
