// A machine without a sound card: the system's default sound output does not open, the program plays on the
// silent output of its own, and standard error holds one line of the program's own saying so, not the sound
// libraries' reports (ALSA's errors of its configuration, OpenAL's own error). The child stands for such a
// machine whatever this one has: OpenAL may use only its ALSA driver (ALSOFT_DRIVERS) and ALSA reads a
// configuration of the test's own that names no device (ALSA_CONFIG_PATH), so the default device is unknown.
// A user who asked for OpenAL's log (ALSOFT_LOGLEVEL) still gets it.
//
// A sound server that takes the connection and never answers (the PulseAudio client waits 30 s for it) holds
// the start at most the system device's wait; the game then has no sound, and says so in one line.
//
// The children are copies of this process, and OpenAL reads its environment and sets up its drivers when its
// first device opens: no test of this binary opens a sound output in the parent.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A PulseAudio server that never answers: it takes every connection on its socket and holds it, silent, until
// the test ends.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const std::string& path) {
        _fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (_fd < 0 || path.size() >= sizeof address.sun_path) return;
        path.copy(address.sun_path, path.size());
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_fd, 8) != 0) return;
        _listening = true;
        _thread = std::thread([this] {
            while (!_stop) {
                pollfd p{_fd, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                _held.push_back(c);
                ++_connections;
            }
        });
    }
    ~SilentSoundServer() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
        for (const int c : _held) ::close(c);
        if (_fd >= 0) ::close(_fd);
    }
    bool listening() const { return _listening; }
    int connections() const { return _connections.load(); }

private:
    int _fd = -1;
    bool _listening = false;
    std::atomic<bool> _stop{false};
    std::atomic<int> _connections{0};
    std::vector<int> _held;
    std::thread _thread;
};

TEST(SystemSoundDevice, ASoundServerThatNeverAnswersHoldsTheStartOnlyTheWait) {
    if (void* pulse = ::dlopen("libpulse.so.0", RTLD_LAZY | RTLD_LOCAL)) ::dlclose(pulse);
    else GTEST_SKIP() << "no PulseAudio client library for OpenAL to use";
    const std::filesystem::path dir = ::testing::TempDir();
    const std::string socket = (dir / "pulse-native").string();
    const std::string errors = (dir / "server-errors.txt").string();
    SilentSoundServer server(socket);
    ASSERT_TRUE(server.listening());
    // The server holds the opening 30 s; a start that waited for it would run into the child's alarm.
    const int code = runLimited(
        [&] {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 10;
            ::setenv("ALSOFT_DRIVERS", "pulse", 1);
            ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
            ::unsetenv("ALSOFT_LOGLEVEL");
            platform::setAudioOutputMode(platform::AudioOutputMode::Default);
            platform::setSystemDeviceWait(0.2);
            return platform::openAudioOutput(44100) != nullptr ? 11 : 0;
        },
        LimitedRun{.timeoutSeconds = 20});
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    ASSERT_EQ(code, 0) << "10: no standard error, 11: an output, -14: held by the server\n"
                       << text.str();
    EXPECT_GE(server.connections(), 1) << "the sound libraries never asked the server";
    EXPECT_EQ(obeltest::logMessages(text.str()), "sound: the sound device did not open within 0.2 s; the game has no "
                                                  "sound\n");
}

}  // namespace
