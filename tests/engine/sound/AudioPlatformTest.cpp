#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "SoundTestSupport.h"

using namespace soundtest;

namespace {
// Number of frames an encoded 1 s tone decodes back to, per container.
struct CodecCase {
    const char* ext;
    const char* encoder;
};
}  // namespace

class AudioCodecRoundTrip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(AudioCodecRoundTrip, EncodedToneDecodesToItsFrameCountAndLevel) {
    const CodecCase c = GetParam();
    if (c.encoder && !platform::hasAudioEncoder(c.encoder)) GTEST_SKIP() << "no encoder " << c.encoder;
    TempDir dir;
    for (int channels : {1, 2}) {
        platform::PCM16 tone = platform::makeTone(440.0, 1.0, 44100, channels, 0.5);
        std::string path = dir.file(std::string("tone") + std::to_string(channels) + c.ext);
        std::string err;
        ASSERT_TRUE(platform::encodeAudioFile(path, tone, 128000, &err)) << err;
        platform::PCM16 back;
        ASSERT_TRUE(platform::decodeAudioFile(path, back, &err)) << err;
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.sampleRate, 44100);
        EXPECT_NEAR(static_cast<double>(back.frames()), 44100.0, 1.0) << c.ext;
        // A sine of amplitude 0.5 has an RMS of 0.354 (in the middle, away from codec edges).
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t i = 4410 * channels; i < back.samples.size() - 4410 * channels; ++i, ++n)
            sum += (back.samples[i] / 32768.0) * (back.samples[i] / 32768.0);
        EXPECT_NEAR(std::sqrt(sum / n), 0.354, 0.02) << c.ext;
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioCodecRoundTrip,
                         ::testing::Values(CodecCase{".wav", nullptr}, CodecCase{".mp3", "libmp3lame"},
                                           CodecCase{".m4a", "aac"}),
                         [](const auto& info) { return std::string(info.param.ext + 1); });

// Cut and damaged files are the hostile-file tests' (HostileSoundFileTest.cpp).
TEST(AudioCodec, MissingAndNonAudioFilesAreRefused) {
    TempDir dir;
    platform::PCM16 pcm;
    EXPECT_FALSE(platform::decodeAudioFile(dir.file("absent.mp3"), pcm));
    std::string text = dir.file("notes.mp3");
    {
        FILE* f = fopen(text.c_str(), "wb");
        fputs("this is not a sound file at all\n", f);
        fclose(f);
    }
    EXPECT_FALSE(platform::decodeAudioFile(text, pcm));
    EXPECT_EQ(pcm.frames(), 0u);
}

TEST(AudioCodec, StreamDecoderReadsPiecesAndRewinds) {
    TempDir dir;
    std::string path = dir.file("t.wav");
    ASSERT_TRUE(platform::writeWavFile(path, platform::makeTone(440, 0.25, 22050, 2)));
    platform::AudioStreamDecoder d;
    ASSERT_TRUE(d.open(path));
    EXPECT_EQ(d.channels(), 2);
    EXPECT_EQ(d.sampleRate(), 22050);
    std::vector<int16_t> buf(1000 * 2);
    std::size_t total = 0, got;
    while ((got = d.read(buf.data(), 1000)) > 0) total += got;
    EXPECT_EQ(total, 5513u);
    ASSERT_TRUE(d.rewind());
    EXPECT_EQ(d.read(buf.data(), 1000), 1000u);
}

class AudioLoopback : public LoopbackTest {};

TEST_F(AudioLoopback, DeviceRendersASourcePannedAndAtGain) {
    ALCcontext* ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(platform::loopbackActive());
    alcMakeContextCurrent(ctx);
    platform::PCM16 tone = platform::makeTone(440, 1.0, 44100, 1, 0.5);
    ALuint buf = 0, src = 0;
    alGenBuffers(1, &buf);
    alBufferData(buf, AL_FORMAT_MONO16, tone.samples.data(), static_cast<ALsizei>(tone.samples.size() * 2), 44100);
    alGenSources(1, &src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
    struct Case { float pan, gain; bool leftLoud, rightLoud; } cases[] = {
        {0.0f, 1.0f, true, true}, {-1.0f, 1.0f, true, false}, {1.0f, 1.0f, false, true}, {0.0f, 0.0f, false, false}};
    for (const Case& c : cases) {
        alSource3f(src, AL_POSITION, c.pan, 0, 0);
        alSourcef(src, AL_GAIN, c.gain);
        alSourceRewind(src);
        alSourcePlay(src);
        std::vector<float> out = platform::renderLoopback(4096);
        double l = platform::rmsOfChannel(out, 0, kRamp), r = platform::rmsOfChannel(out, 1, kRamp);
        EXPECT_EQ(l > 0.05, c.leftLoud) << "pan " << c.pan << " gain " << c.gain << " left " << l;
        EXPECT_EQ(r > 0.05, c.rightLoud) << "pan " << c.pan << " gain " << c.gain << " right " << r;
        alSourceStop(src);
    }
    alDeleteSources(1, &src);
    alDeleteBuffers(1, &buf);
    platform::closeAudioOutput(ctx);
    EXPECT_FALSE(platform::loopbackActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// The silent device of a machine without a sound card mixes on a clock thread of its own. A second context
// made on the device (the music's companion context) reallocates its mixing buffers: made while a block was
// mixed, it corrupted the heap ("malloc(): unsorted double linked list corrupted": a crash at the end of a
// harness run, which starts its music then). The clock is held inside its first block (its observer waits
// there) while the companion is asked for: the companion is made only after the block.
TEST_F(AudioLoopback, ACompanionContextIsNeverMadeWhileTheSilentDeviceMixes) {
    platform::setAudioOutputMode(platform::AudioOutputMode::Silent);
    std::atomic<int> phase{0};  // 1: the clock is inside a block; 2: the companion is being asked for
    std::atomic<bool> companionMade{false}, madeDuringBlock{false};
    platform::setSilentMixObserver([&] {
        int idle = 0;
        if (!phase.compare_exchange_strong(idle, 1)) return;  // only the first block is held
        for (int i = 0; i < 500 && phase.load() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Time enough for a companion made without waiting for the block to be made.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        madeDuringBlock = companionMade.load();
    });
    ALCcontext* ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    EXPECT_FALSE(platform::loopbackActive()) << "the silent device is clocked, not pumped";
    for (int i = 0; i < 500 && phase.load() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(phase.load(), 1) << "the clock never mixed";
    phase = 2;
    EXPECT_NE(platform::companionContext(ctx), nullptr);
    companionMade = true;
    platform::closeAudioOutput(ctx);
    platform::setSilentMixObserver(nullptr);
    EXPECT_FALSE(madeDuringBlock);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// Every device the game opens, and the music's companion context on it, has no auxiliary sends: the game
// makes no effect slots, and each send would add its state to every one of the context's voices (about
// 1 MB a context). The default device falls back to the silent one on a machine without a sound card.
TEST_F(AudioLoopback, EveryOutputAndItsCompanionAreMadeWithoutAuxiliarySends) {
    for (platform::AudioOutputMode mode :
         {platform::AudioOutputMode::Loopback, platform::AudioOutputMode::Silent, platform::AudioOutputMode::Default}) {
        platform::setAudioOutputMode(mode);
        ALCcontext* ctx = platform::openAudioOutput(44100);
        ASSERT_NE(ctx, nullptr) << static_cast<int>(mode);
        ALCdevice* device = alcGetContextsDevice(ctx);
        ALCint sends = -1;
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
        EXPECT_EQ(sends, 0) << "mode " << static_cast<int>(mode);
        ASSERT_NE(platform::companionContext(ctx), nullptr);
        sends = -1;
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
        EXPECT_EQ(sends, 0) << "mode " << static_cast<int>(mode) << ", with the companion context";
        platform::closeAudioOutput(ctx);
    }
}

TEST_F(AudioLoopback, NoneModeOpensNothing) {
    platform::setAudioOutputMode(platform::AudioOutputMode::None);
    EXPECT_EQ(platform::openAudioOutput(44100), nullptr);
}

TEST_F(AudioLoopback, StreamingPlayerLoopsAndFinishesWhenPumped) {
    ALCcontext* ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    alcMakeContextCurrent(ctx);
    std::string path = writeTone(dir, "m.wav", 0.3);  // 13230 frames
    int finished = 0;
    {
        platform::StreamingPlayer p;
        ASSERT_TRUE(p.load(path));
        p.setFinishHandler([&](bool ok) { ++finished; EXPECT_TRUE(ok); });
        p.setNumberOfLoops(2);  // three passes: 39690 frames
        ASSERT_TRUE(p.play());
        std::size_t rendered = 0;
        double lastLoud = 0;
        while (rendered < 44100 * 2) {
            std::vector<float> out = platform::renderLoopback(2048);
            rendered += 2048;
            if (platform::rmsOfChannel(out, 0) > 0.1) lastLoud = static_cast<double>(rendered);
            p.pump();
        }
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(p.isPlaying());
        // Heard through all three passes (well past one pass of 13230 frames), then silent.
        EXPECT_GT(lastLoud, 36000.0);
        EXPECT_LT(lastLoud, 46000.0);
        // Volume 0 silences it; the listener gain of the effects' context does not touch it.
        alListenerf(AL_GAIN, 0.0f);
        p.setVolume(1.0f);
        p.setNumberOfLoops(-1);
        ASSERT_TRUE(p.play());
        std::vector<float> out = platform::renderLoopback(4096);
        EXPECT_GT(platform::rmsOfChannel(out, 0, kRamp), 0.1);
        p.setVolume(0.0f);
        platform::renderLoopback(1024);
        out = platform::renderLoopback(2048);
        EXPECT_LT(platform::rmsOfChannel(out, 0), 0.001);
        // Closing the device under a live player leaves it quiet, not crashing.
        platform::closeAudioOutput(ctx);
        EXPECT_FALSE(p.isPlaying());
        EXPECT_FALSE(p.play());
        p.pump();
    }
    EXPECT_EQ(finished, 1);
}
