// Plays a sound file headless on the loopback device and prints the level of what was rendered.
//
//   play_audio FILE [--seconds N] [--music] [--loop] [--volume V] [--pan P] [--out OUT.wav]
//     plays FILE as an effect (or, with --music, as background music) for N seconds (default 3) and
//     prints the RMS and peak of each channel; --out writes the rendered mix as a 16-bit stereo WAV.
//   play_audio --generate-fixtures DIR
//     writes a 440 Hz tone of one second as tone.wav, tone.mp3 and tone.m4a into DIR.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/CommandLine.h"
#include "platform/StreamingPlayer.h"
#include "sound/CDAudioManager.h"
#include "sound/SimpleAudioEngine.h"
#include "support/MainQueue.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {

// Either encodes one synthesized tone into three files, or renders a sound on the loopback device
// and measures it. For a render, main sets loopback output and manual streaming before it first
// asks for the shared engine, starts the sound, then pulls the mix block by block, pumping the
// music player and draining the main queue itself between blocks. The collected interleaved stereo
// samples feed the printed levels and the optional WAV. After a render the shared instances are
// reset before main returns.
int generateFixtures(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    platform::PCM16 tone = platform::makeTone(440.0, 1.0, 44100, 1, 0.5);
    int failures = 0;
    // Only the path differs between the three calls, so the extension alone can select the format.
    for (const char* name : {"tone.wav", "tone.mp3", "tone.m4a"}) {
        std::string path = (std::filesystem::path(dir) / name).string();
        std::string err;
        if (platform::encodeAudioFile(path, tone, 128000, &err)) {
            std::printf("wrote %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), err.c_str());
            // A failure does not stop the loop, so the other formats are still tried; one to three
            // failures all give exit status 1.
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string file, out, fixtures;
    double seconds = 3.0, volumeValue = 1.0, panValue = 0.0;
    bool music = false, loop = false;
    std::vector<std::string> words;
    platform::CommandLine cl("play_audio",
                             "usage: play_audio FILE [--seconds N] [--music] [--loop] [--volume V] [--pan P] [--out OUT.wav]\n"
                             "       play_audio --generate-fixtures DIR\n");
    cl.text("--generate-fixtures", "DIR", &fixtures)
        .number("--seconds", "N", &seconds, 0, 3600)
        .number("--volume", "V", &volumeValue, -1e6, 1e6)
        .number("--pan", "P", &panValue, -1e6, 1e6)
        .text("--out", "OUT.wav", &out)
        .flag("--music", &music)
        .flag("--loop", &loop)
        .operands(&words, 0, 1);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    // Fixture mode wins over everything else: a FILE or playback option given with it is ignored.
    if (!fixtures.empty()) return generateFixtures(fixtures);
    if (words.empty()) return cl.refuse("FILE is required");
    // Written as a negation so that a NaN is refused as well.
    if (!(seconds > 0.0)) return cl.refuse("--seconds needs a number above 0");
    file = words[0];
    const float volume = static_cast<float>(volumeValue), pan = static_cast<float>(panValue);
    // A name on the command line is relative to the working folder, not to the bundle.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    // If the path cannot be made absolute, the name stays as it was typed.
    if (!ec) file = absolute.string();

    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    AutoreleasePool pool;
    int rc = 0;
    {
        SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
        CDAudioManager* am = CDAudioManager::sharedManager();
        // A working engine is not enough: the samples come from renderLoopback, so the loopback
        // device must be the active one.
        if (!am->soundEngine()->functioning() || !platform::loopbackActive()) {
            std::fprintf(stderr, "no loopback audio device\n");
            // This return skips the reset at the end of main, so it needs its own.
            SharedInstances::resetAll();
            return 1;
        }
        if (music) {
            sae->setBackgroundMusicVolume(volume);
            sae->playBackgroundMusic(file, loop);
            // The play call's result is not available here, so success is read from the playing
            // state.
            if (!sae->isBackgroundMusicPlaying()) {
                std::fprintf(stderr, "cannot play %s as music\n", file.c_str());
                rc = 1;
            }
        } else {
            CDALuint id = sae->playEffect(file, 1.0f, pan, volume);
            if (id == CD_PLAY_REFUSED || id == CD_SOURCE_NONE) {
                std::fprintf(stderr, "cannot play %s as an effect (0x%X)\n", file.c_str(), id);
                rc = 1;
            } else if (loop) {
                // Effects never loop through the facade: replay when the source stops.
                sae->stopEffect(id);
                // The first play has shown that the file is playable; its source is stopped so
                // that it does not sound together with the looping one.
                CDSoundEngine* e = am->soundEngine();
                int buffer = SimpleAudioEngine::bufferManager()->bufferForFile(file, false);
                e->playSound(buffer, 0, 1.0f, pan, volume, true);
            }
        }
        if (rc == 0) {
            const int rate = platform::loopbackRate();
            // Counted in frames of two samples: 3 s at 44100 Hz is 132300 frames, or 264600 floats
            // in mix.
            const std::size_t total = static_cast<std::size_t>(seconds * rate);
            std::vector<float> mix;
            mix.reserve(total * 2);
            for (std::size_t done = 0; done < total;) {
                // The last block may be shorter: 132300 frames make 129 blocks of 1024 and one of
                // 204.
                std::size_t n = std::min<std::size_t>(1024, total - done);
                std::vector<float> block = platform::renderLoopback(n);
                mix.insert(mix.end(), block.begin(), block.end());
                done += n;
                // With the manual drive, streaming advances through this call, in step with
                // rendered frames and not with real time. The player can be null, as when no music
                // was started.
                if (auto* p = am->backgroundMusic()->audioSourcePlayer()) p->pump();
                MainQueue::drain();
            }
            double peak[2] = {0, 0};
            // Even indexes are left and odd ones right. Peaks are taken before clamping, so a
            // value above 1 means the WAV is clipped.
            for (std::size_t i = 0; i < mix.size(); ++i) peak[i & 1] = std::max(peak[i & 1], std::fabs(double(mix[i])));
            std::printf("file %s as %s, %.2f s at %d Hz\n", file.c_str(), music ? "music" : "effect", seconds, rate);
            std::printf("rms left %.4f right %.4f, peak left %.4f right %.4f\n", platform::rmsOfChannel(mix, 0),
                        platform::rmsOfChannel(mix, 1), peak[0], peak[1]);
            if (!out.empty()) {
                std::vector<int16_t> pcm(mix.size());
                // Clamping first keeps the conversion within 16 bits: 1.5 becomes 32767 and -1.0
                // becomes -32767.
                for (std::size_t i = 0; i < mix.size(); ++i)
                    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
                // The last argument is in bytes, two for each sample.
                if (!platform::writeWavFile(out, 2, rate, 16, pcm.data(), pcm.size() * 2)) {
                    std::fprintf(stderr, "cannot write %s\n", out.c_str());
                    rc = 1;
                }
            }
        }
    }
    // The autorelease pool is still alive here; it is destroyed only when main returns.
    SharedInstances::resetAll();
    return rc;
}
