// A machine without a sound card: the system's default sound output does not open, the program plays on the
// silent output of its own, and standard error holds one line of the program's own saying so, not the sound
// libraries' reports (ALSA's errors of its configuration, OpenAL's own error). The child stands for such a
// machine whatever this one has: OpenAL may use only its ALSA driver (ALSOFT_DRIVERS) and ALSA reads a
// configuration of the test's own that names no device (ALSA_CONFIG_PATH), so the default device is unknown.
// A user who asked for OpenAL's log (ALSOFT_LOGLEVEL) still gets it.
//
// The child is a copy of this process, and OpenAL reads its environment when its first device opens: no test
// of this binary opens a sound output in the parent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LimitedChild.h"
#include "LogLines.h"
#include "platform/AudioDevice.h"

namespace {

struct MissingDeviceCase {
    const char* name;
    const char* openALLogLevel;  // the user's ALSOFT_LOGLEVEL; nullptr: unset
    bool openALLineKept;
};

class MissingSoundDevice : public ::testing::TestWithParam<MissingDeviceCase> {};

TEST_P(MissingSoundDevice, IsOneLineInTheProgramsOwnWordsBeforeItPlaysSilently) {
    const MissingDeviceCase& c = GetParam();
    const std::filesystem::path dir = ::testing::TempDir();
    const std::string config = (dir / "no-devices.conf").string();
    const std::string errors = (dir / "sound-errors.txt").string();
    std::ofstream(config) << "# no devices\n";
    const int code = runLimited(
        [&] {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 10;
            ::setenv("ALSOFT_DRIVERS", "alsa", 1);
            ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
            if (c.openALLogLevel) ::setenv("ALSOFT_LOGLEVEL", c.openALLogLevel, 1);
            else ::unsetenv("ALSOFT_LOGLEVEL");
            platform::setAudioOutputMode(platform::AudioOutputMode::Default);
            ALCcontext* output = platform::openAudioOutput(44100);
            if (!output) return 11;
            // The silent output of our own: clocked, so not the tests' hand-rendered one.
            const bool handRendered = platform::loopbackActive();
            platform::closeAudioOutput(output);
            const char* level = std::getenv("ALSOFT_LOGLEVEL");
            const std::string expectedLevel = c.openALLogLevel ? c.openALLogLevel : "0";
            if (!level || level != expectedLevel) return 12;
            return handRendered ? 13 : 0;
        },
        LimitedRun{.timeoutSeconds = 60});
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    const std::string err = text.str();
    ASSERT_EQ(code, 0) << "10: no standard error, 11: no output, 12: OpenAL's log level, 13: not the silent one\n"
                       << err;
    EXPECT_FALSE(obeltest::has(err, "ALSA lib")) << err;
    EXPECT_EQ(obeltest::has(err, "AL lib: (EE)"), c.openALLineKept) << err;
    const std::string ours = "sound: no sound device opened (Unknown PCM default); the game plays silently\n";
    if (c.openALLineKept) EXPECT_TRUE(obeltest::has(obeltest::logMessages(err), ours)) << err;
    else EXPECT_EQ(obeltest::logMessages(err), ours);
}

INSTANTIATE_TEST_SUITE_P(
    Sound, MissingSoundDevice,
    ::testing::Values(MissingDeviceCase{"OpenALsLogUnset", nullptr, false},
                      MissingDeviceCase{"OpenALsLogAskedFor", "1", true},
                      MissingDeviceCase{"OpenALsLogSetOff", "0", false}),
    [](const ::testing::TestParamInfo<MissingDeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
