// Costs of the sound package: a play on a pooled source, loading an effect from WAV and from compressed
// files, and rendering the loopback mix.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "sound/CDSoundEngine.h"

namespace {
// Builds the input once, a one-second 440 Hz mono tone written in three formats, and deletes the
// folder when the process exits. Each benchmark makes its own engine on the loopback output and
// loads or plays these files through buffer 0.
struct Fixtures {
    std::string dir, wav, mp3, m4a;
    Fixtures() {
        dir = (std::filesystem::temp_directory_path() / "obel-bench-sound").string();
        std::filesystem::create_directories(dir);
        platform::PCM16 tone = platform::makeTone(440, 1.0, 44100, 1);
        wav = dir + "/tone.wav";
        mp3 = dir + "/tone.mp3";
        m4a = dir + "/tone.m4a";
        platform::encodeAudioFile(wav, tone);
        platform::encodeAudioFile(mp3, tone);
        platform::encodeAudioFile(m4a, tone);
    }
    ~Fixtures() {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixtures& fixtures() {
    // Built on the first call, so a run that needs no fixture encodes nothing.
    static Fixtures f;
    return f;
}

Ref<CDSoundEngine> makeEngine() {
    // Set before init, so the output mode is already chosen when the engine starts.
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    auto e = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
    e->init();
    return e;
}
}  // namespace

static void BM_PlaySound(benchmark::State& state) {
    auto e = makeEngine();
    e->loadBuffer(0, fixtures().wav);
    for (auto _ : state) benchmark::DoNotOptimize(e->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
}
BENCHMARK(BM_PlaySound);

// A member pointer lets the registrations below name a file without building the fixtures at
// static initialisation.
static void BM_LoadBuffer(benchmark::State& state, std::string Fixtures::*file) {
    auto e = makeEngine();
    // Resolved before the loop, which keeps first-use encoding out of the timing.
    const std::string path = fixtures().*file;
    for (auto _ : state) benchmark::DoNotOptimize(e->loadBuffer(0, path));
}
BENCHMARK_CAPTURE(BM_LoadBuffer, wav, &Fixtures::wav)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadBuffer, mp3, &Fixtures::mp3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadBuffer, m4a, &Fixtures::m4a)->Unit(benchmark::kMillisecond);

static void BM_RenderMixOf32Sources(benchmark::State& state) {
    auto e = makeEngine();
    e->loadBuffer(0, fixtures().wav);
    // Looped, since the tone lasts one second: at 44100 Hz, blocks of 1024 would use it up during
    // the 44th render.
    for (int i = 0; i < 32; ++i) e->playSound(0, 0, 1.0f, 0.0f, 0.1f, true);
    for (auto _ : state) benchmark::DoNotOptimize(platform::renderLoopback(1024));
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RenderMixOf32Sources);
