// Shared set-up of the sound tests: a temporary folder with generated fixtures, the loopback device, and
// the long-audio player driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/StreamingPlayer.h"
#include "support/MainQueue.h"

namespace soundtest {

// A fresh temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "obel-sound-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        char* p = mkdtemp(buf.data());
        _path = p ? p : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    std::string file(const std::string& name) const { return (std::filesystem::path(_path) / name).string(); }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Writes a tone as a 16-bit WAV and answers its path.
inline std::string writeTone(const TempDir& dir, const std::string& name, double seconds = 0.5, int channels = 1,
                             double frequency = 440.0, int rate = 44100, double amplitude = 0.5) {
    std::string path = dir.file(name);
    platform::PCM16 pcm = platform::makeTone(frequency, seconds, rate, channels, amplitude);
    EXPECT_TRUE(platform::writeWavFile(path, pcm));
    return path;
}

// Every test of this binary plays on a clockless loopback device, and music advances only when pumped.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
        platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
        MainQueue::setMainThread();
    }
    // Renders frames and answers the RMS of each channel after the start-up ramp.
    static std::vector<float> render(std::size_t frames) { return platform::renderLoopback(frames); }
    static constexpr std::size_t kRamp = 512;
    TempDir dir;
};

}  // namespace soundtest
