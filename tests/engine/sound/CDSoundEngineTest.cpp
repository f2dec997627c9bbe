/*
 * Exercises the sound engine from loading a file into a numbered buffer, through choosing a source
 * from a group, to the samples that come out of a loopback device. The fixture builds a new engine
 * and a short tone for each test, and the tests either render blocks and measure their level or
 * ask OpenAL for a source's state. A buffer must be loaded before it can be played, and groups are
 * defined before the plays that rely on their layout. Later tests cover reserved sources, loading
 * on another thread, interrupt groups and an engine with no output device.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <fstream>
#include <set>

#include "SoundTestSupport.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"
#include "sound/CDSoundEngine.h"

using namespace soundtest;

namespace {
class SoundEngineTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        engine = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
        engine->init();
        // Without a working context the remaining checks would fail for reasons of their own, so
        // setup gives up here.
        ASSERT_TRUE(engine->functioning());
        tone = writeTone(dir, "tone.wav", 0.5);
    }
    void TearDown() override { engine.reset(); }

    // Renders a block and answers (left RMS, right RMS) after the start-up ramp.
    std::pair<double, double> levels(std::size_t frames = 4096) {
        // Rendering moves the device forward, so each call hears the next stretch of sound. The
        // first kRamp frames are left out of the measurement because the level is still settling
        // there.
        std::vector<float> out = render(frames);
        return {platform::rmsOfChannel(out, 0, kRamp), platform::rmsOfChannel(out, 1, kRamp)};
    }
    // The two failure answers mean different things: CD_PLAY_REFUSED comes from an unloaded or bad
    // buffer, a disabled engine or a silenced group, and CD_SOURCE_NONE from a group that does not
    // exist or has no source to give.
    static bool isSource(CDALuint id) { return id != CD_PLAY_REFUSED && id != CD_SOURCE_NONE; }

    Ref<CDSoundEngine> engine;
    std::string tone;
};
}  // namespace

TEST_F(SoundEngineTest, StartsWithOneGroupOfAllSourcesAndSixtyFourBuffers) {
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
}

TEST_F(SoundEngineTest, PlayedToneIsHeardAndStops) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    CDALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    ASSERT_TRUE(isSource(id));
    auto [l, r] = levels();
    EXPECT_GT(l, 0.15);
    EXPECT_GT(r, 0.15);
    engine->stopSound(id);
    // This block is thrown away so that the tail of the stopped sound does not count in the next
    // measurement.
    render(1024);
    auto [l2, r2] = levels();
    EXPECT_LT(l2 + r2, 0.001);
}

TEST_F(SoundEngineTest, LoopingContinuesPastTheEndAndAOneShotDoesNot) {
    std::string shortTone = writeTone(dir, "short.wav", 0.1);  // 4410 frames
    ASSERT_TRUE(engine->loadBuffer(3, shortTone));
    for (bool loop : {true, false}) {
        CDALuint id = engine->playSound(3, 0, 1.0f, 0.0f, 1.0f, loop);
        ASSERT_TRUE(isSource(id));
        // 20000 frames are more than four lengths of the 4410-frame tone, so a one-shot is long
        // finished while a loop has wrapped several times.
        render(20000);  // well past the end
        auto [l, r] = levels();
        if (loop) {
            EXPECT_GT(l, 0.15) << "a looping sound goes on";
        } else {
            EXPECT_LT(l, 0.001) << "a one-shot ends";
        }
        // The looping pass would otherwise still be heard in the one-shot pass.
        engine->stopAllSounds();
        render(1024);
    }
}

TEST_F(SoundEngineTest, PanAndGainShapeTheRenderedChannels) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    // The bounds are wide on purpose: they tell a sounding channel from a silent one without
    // fixing the mixer's exact levels. A hard pan must leave the far channel at 0.01 or less.
    struct Case { float pan, gain; double minL, maxL, minR, maxR; } cases[] = {
        {0.0f, 1.0f, 0.15, 1.0, 0.15, 1.0},
        {-1.0f, 1.0f, 0.2, 1.0, 0.0, 0.01},
        {1.0f, 1.0f, 0.0, 0.01, 0.2, 1.0},
        {0.0f, 0.0f, 0.0, 0.001, 0.0, 0.001},
    };
    double fullCentre = 0;
    for (const Case& c : cases) {
        CDALuint id = engine->playSound(0, 0, 1.0f, c.pan, c.gain, true);
        ASSERT_TRUE(isSource(id));
        auto [l, r] = levels();
        EXPECT_GE(l, c.minL) << c.pan << "/" << c.gain;
        EXPECT_LE(l, c.maxL) << c.pan << "/" << c.gain;
        EXPECT_GE(r, c.minR) << c.pan << "/" << c.gain;
        EXPECT_LE(r, c.maxR) << c.pan << "/" << c.gain;
        // The full level at the centre is kept as the reference for the half-gain check after the
        // loop.
        if (c.pan == 0.0f && c.gain == 1.0f) fullCentre = l;
        engine->stopAllSounds();
        render(1024);
    }
    ASSERT_TRUE(isSource(engine->playSound(0, 0, 1.0f, 0.0f, 0.5f, true)));
    auto [half, unused] = levels();
    (void)unused;
    // Comparing a ratio keeps the check independent of the tone's own amplitude; gain 0.5 must
    // halve the level to within 0.05.
    EXPECT_NEAR(half / fullCentre, 0.5, 0.05);
}

// The sounds loop, so no source falls free by itself. After 32 plays have used 32 different
// sources, the 33rd takes over the first one and the 34th the second, which shows that the search
// moves on after a steal instead of taking the same source again.
TEST_F(SoundEngineTest, AFullInterruptibleGroupStealsTheOldestSource) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    std::vector<CDALuint> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
    EXPECT_EQ(std::set<CDALuint>(ids.begin(), ids.end()).size(), 32u);
    for (CDALuint id : ids) ASSERT_TRUE(isSource(id));
    CDALuint again = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_EQ(again, ids[0]);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), ids[1]);
}

TEST_F(SoundEngineTest, AFullNonInterruptibleGroupAnswersSourceNone) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    // The sizes add up to the 32 sources: group 0 gets indices 0 and 1, and group 1 gets 2 to 31.
    engine->defineSourceGroups(std::vector<int>{2, 30});
    ASSERT_EQ(engine->sourceGroupTotal(), 2u);
    // With this flag set a full group turns a new sound away instead of cutting off a playing one.
    engine->setSourceGroupNonInterruptible(0, true);
    CDALuint a = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    CDALuint b = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_TRUE(isSource(a));
    ASSERT_TRUE(isSource(b));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), CD_SOURCE_NONE);
    // The other group is unaffected; its sources follow group 0's.
    CDALuint c = engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(c, engine->_sourceIdAtIndex(2));
    // Stopping the sound frees its slot, so the next play must find a and leave b, which is still
    // looping, alone.
    engine->stopSound(a);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), a);
}

// Groups take consecutive runs of the sources; an interruptible group rotates through its own run and never
// reaches one past its last slot (the first source of the next group), and stopping or silencing a group
// stops only its own run.
TEST_F(SoundEngineTest, EachGroupRotatesThroughItsOwnSourcesOnly) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    // The runs are indices 0 to 2, then 3 alone, then 4 to 31. The one-source group in the middle
    // shows up an off-by-one at either of its borders.
    engine->defineSourceGroups(std::vector<int>{3, 1, 28});
    ASSERT_EQ(engine->sourceGroupTotal(), 3u);
    auto source = [&](int index) { return engine->_sourceIdAtIndex(index); };
    std::vector<CDALuint> group0;
    // Seven plays make two full turns through three sources and start a third.
    for (int i = 0; i < 7; ++i) group0.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
    EXPECT_EQ(group0, (std::vector<CDALuint>{source(0), source(1), source(2), source(0), source(1), source(2), source(0)}));
    // The one-source group always answers its one source; the last group starts right after it.
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, true), source(3));
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, true), source(3));
    EXPECT_EQ(engine->playSound(0, 2, 1.0f, 0.0f, 1.0f, true), source(4));
    std::vector<CDALuint> last;
    // One play went to this group already, so play i of the loop is number i + 2 of the group. At
    // i = 26 that is the 28th, on source 31, and at i = 27 the 29th, back on source 4.
    for (int i = 0; i < 28; ++i) last.push_back(engine->playSound(0, 2, 1.0f, 0.0f, 1.0f, true));
    EXPECT_EQ(last.back(), source(4)) << "the 29th play of a group of 28 comes round to its first source";
    EXPECT_EQ(last[26], source(31)) << "the group's last source is the engine's last";

    // Asks OpenAL itself, so the answer does not depend on the engine's own bookkeeping.
    auto playing = [](CDALuint id) {
        ALint state = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    };
    ASSERT_TRUE(playing(source(2)));
    ASSERT_TRUE(playing(source(3)));
    engine->stopSourceGroup(0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(playing(source(i))) << i;
    EXPECT_TRUE(playing(source(3))) << "the next group's source plays on";
    engine->setSourceGroupEnabled(1, true);  // silences group 1 alone
    EXPECT_FALSE(playing(source(3)));
    EXPECT_TRUE(playing(source(4)));
    EXPECT_TRUE(isSource(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
    // A silenced group refuses the play, whereas group 3, beyond the valid 0 to 2, answers that
    // there is no source.
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), CD_PLAY_REFUSED);
    EXPECT_EQ(engine->playSound(0, 3, 1.0f, 0.0f, 1.0f, false), CD_SOURCE_NONE) << "one past the last group";
    EXPECT_FALSE(engine->sourceGroupEnabled(3));
    engine->setSourceGroupEnabled(3, true);  // out of range: nothing
    engine->setSourceGroupNonInterruptible(3, true);
    // The out-of-range setters must not have touched the last valid group, so it still plays.
    EXPECT_TRUE(isSource(engine->playSound(0, 2, 1.0f, 0.0f, 1.0f, false)));
}

// A reserved source is found in its own group's slots: reserving the last slot of a group leaves the first
// slot of the next group free, and the group's slot one past its last answers "not reserved".
TEST_F(SoundEngineTest, ReservingTheLastSourceOfAGroupLeavesTheNextGroupAlone) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    engine->defineSourceGroups(std::vector<int>{2, 2, 28});
    // The reserved sources are held by this pool, and their slots stay taken until it goes out of
    // scope at the end of the test.
    AutoreleasePool pool;
    CDSoundSource* first = engine->soundSourceForSound(0, 0);
    CDSoundSource* second = engine->soundSourceForSound(0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sourceId(), engine->_sourceIdAtIndex(1));
    EXPECT_TRUE(engine->_sourceGroupSlotReserved(0, 1));
    // Slot 2 of group 0 would be engine index 2, which is slot 0 of group 1. Neither way of asking
    // may call it reserved.
    EXPECT_FALSE(engine->_sourceGroupSlotReserved(0, 2));
    EXPECT_FALSE(engine->_sourceGroupSlotReserved(1, 0));
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr) << "both of its sources reserved";
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_SOURCE_NONE);
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), engine->_sourceIdAtIndex(2));
}

TEST_F(SoundEngineTest, ASilencedGroupRefusesUntilEnabledAgain) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    CDALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_TRUE(isSource(id));
    // After true the getter answers true, playing sounds stop and new plays are refused; false
    // opens the group again.
    engine->setSourceGroupEnabled(0, true);  // silences
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_PLAY_REFUSED);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_TRUE(isSource(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
}

TEST_F(SoundEngineTest, RefusalsOfDisabledEngineAndUnloadedBuffer) {
    EXPECT_EQ(engine->playSound(5, 0, 1.0f, 0.0f, 1.0f, false), CD_PLAY_REFUSED);  // empty buffer
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    CDALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // Disabling must stop the looping sound that is already playing as well as refuse new ones.
    engine->setEnabled(false);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_PLAY_REFUSED);
    engine->setEnabled(true);
    EXPECT_TRUE(isSource(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
}

TEST_F(SoundEngineTest, BadBufferAndGroupIdsAreRefusedNotRead) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    EXPECT_EQ(engine->playSound(-1, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    // The table starts with 64 buffers, so 63 is the last valid id. Playing does not grow the
    // table to fit an id, unlike loading.
    EXPECT_EQ(engine->playSound(64, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    EXPECT_EQ(engine->playSound(100000, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    EXPECT_EQ(engine->playSound(0, 1, 1, 0, 1, false), CD_SOURCE_NONE);
    EXPECT_EQ(engine->playSound(0, -3, 1, 0, 1, false), CD_SOURCE_NONE);
    EXPECT_FALSE(engine->sourceGroupEnabled(7));
    EXPECT_EQ(engine->soundSourceForSound(0, 9), nullptr);
    EXPECT_EQ(engine->soundSourceForSound(999, 0), nullptr);
    EXPECT_FALSE(engine->unloadBuffer(-1));
    EXPECT_FALSE(engine->loadBuffer(-1, tone));
    // Groups that would walk forever or past the sources are refused; the old groups stay.
    engine->defineSourceGroups(std::vector<int>{0});
    // 20 + 20 asks for 40 sources where there are 32. A group of size 0 and an empty list are
    // refused as well, and the single group from startup stays usable.
    engine->defineSourceGroups(std::vector<int>{20, 20});
    engine->defineSourceGroups(std::vector<int>{});
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_TRUE(isSource(engine->playSound(0, 0, 1, 0, 1, false)));
}

TEST_F(SoundEngineTest, BufferTableGrowsInStepsOfSixteenToFitTheId) {
    // Id 70 lies outside the 64 slots; one step of 16 gives 80, which covers ids up to 79. Id 80
    // is the first that needs another step, to 96.
    EXPECT_TRUE(engine->loadBuffer(70, tone));
    EXPECT_EQ(engine->bufferTotal(), 80);
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_TRUE(isSource(engine->playSound(70, 0, 1, 0, 1, false)));
    EXPECT_TRUE(engine->loadBuffer(80, tone));
    EXPECT_EQ(engine->bufferTotal(), 96);
}

TEST_F(SoundEngineTest, WaveReaderTakesPcm8And16AndRefusesTheRest) {
    // Unsigned 8-bit samples rest at 128, so this is one second of stereo silence: 44100 frames of
    // two bytes.
    std::vector<uint8_t> bytes8(44100 * 2, 128);
    std::string s8 = dir.file("stereo8.wav");
    ASSERT_TRUE(platform::writeWavFile(s8, 2, 44100, 8, bytes8.data(), bytes8.size()));
    EXPECT_TRUE(engine->loadBuffer(1, s8));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 1.0f);

    std::vector<int16_t> stereo16(44100 * 2, 0);
    std::string s16 = dir.file("stereo16.wav");
    ASSERT_TRUE(platform::writeWavFile(s16, 2, 44100, 16, stereo16.data(), stereo16.size() * 2));
    EXPECT_TRUE(engine->loadBuffer(2, s16));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(2), 1.0f);
    // A 16-bit stereo frame takes 4 bytes, so one second is 176400 bytes.
    EXPECT_EQ(engine->bufferSizeInBytes(2), 44100 * 4);
    EXPECT_EQ(engine->bufferFrequencyInHertz(2), 44100);

    // The file is well formed, with 4410 frames of three bytes, so its sample depth alone is the
    // reason to refuse it.
    std::vector<uint8_t> bytes24(4410 * 3, 0);
    std::string s24 = dir.file("deep.wav");
    ASSERT_TRUE(platform::writeWavFile(s24, 1, 44100, 24, bytes24.data(), bytes24.size()));
    EXPECT_FALSE(engine->loadBuffer(3, s24));
    EXPECT_EQ(engine->bufferState(3), CD_BS_FAILED);
    // A buffer that failed to load answers −1 as its duration, which cannot be mistaken for a very
    // short sound.
    EXPECT_EQ(engine->bufferDurationInSeconds(3), -1.0f);
    EXPECT_EQ(engine->playSound(3, 0, 1, 0, 1, false), CD_PLAY_REFUSED);

    std::string quad = dir.file("quad.wav");
    std::vector<int16_t> q(400 * 4, 0);
    ASSERT_TRUE(platform::writeWavFile(quad, 4, 44100, 16, q.data(), q.size() * 2));
    EXPECT_FALSE(engine->loadBuffer(4, quad));
}

TEST_F(SoundEngineTest, ExtensionChoosesTheReaderWhateverItsCase) {
    // A capital ".WAV" goes to the wave reader: it reads a real wave file and refuses an mp3 in disguise.
    std::string upper = dir.file("TONE.WAV");
    // The bytes are the same as in the lower-case file, so a different result could come only from
    // the name.
    std::filesystem::copy_file(tone, upper);
    EXPECT_TRUE(engine->loadBuffer(0, upper));
    if (!platform::hasAudioEncoder("libmp3lame")) GTEST_SKIP() << "no mp3 encoder";
    std::string mp3 = dir.file("tone.mp3");
    ASSERT_TRUE(platform::encodeAudioFile(mp3, platform::makeTone(440, 0.5, 44100, 1)));
    // Had the content decided, this file would decode like the plain mp3 below. The refusal shows
    // that the extension decides.
    std::string disguised = dir.file("disguised.Wav");
    std::filesystem::copy_file(mp3, disguised);
    EXPECT_FALSE(engine->loadBuffer(1, disguised));
    EXPECT_TRUE(engine->loadBuffer(2, mp3));  // decoded
    // A wave file with no extension also goes to the wave reader.
    std::string bare = dir.file("bare");
    std::filesystem::copy_file(tone, bare);
    EXPECT_TRUE(engine->loadBuffer(3, bare));
}

TEST_F(SoundEngineTest, CompressedFilesDecodeToTheirFrameCount) {
    struct Case { const char* name; const char* encoder; int channels; } cases[] = {
        {"m.mp3", "libmp3lame", 1}, {"s.mp3", "libmp3lame", 2}, {"m.m4a", "aac", 1}, {"s.m4a", "aac", 2}};
    int id = 10;
    for (const Case& c : cases) {
        // Which encoders are present depends on the machine, so a missing one skips its row and
        // not the whole test.
        if (!platform::hasAudioEncoder(c.encoder)) continue;
        std::string path = dir.file(c.name);
        ASSERT_TRUE(platform::encodeAudioFile(path, platform::makeTone(440, 1.0, 44100, c.channels)));
        ASSERT_TRUE(engine->loadBuffer(id, path)) << c.name;
        // Decoded samples take 2 bytes per channel: one second of stereo is 176400 / 4 = 44100
        // frames.
        int frames = engine->bufferSizeInBytes(id) / (2 * c.channels);
        // MP3 and AAC work in whole blocks with padding around the sound, so a count within one
        // frame of 44100 means that the padding is not left in the buffer.
        EXPECT_NEAR(frames, 44100, 1) << c.name;
        EXPECT_NEAR(engine->bufferDurationInSeconds(id), 1.0f, 1e-4f) << c.name;
        ++id;
    }
}

TEST_F(SoundEngineTest, MissingTruncatedAndNonAudioFilesFailTheBuffer) {
    EXPECT_FALSE(engine->loadBuffer(0, dir.file("missing.wav")));
    EXPECT_EQ(engine->bufferState(0), CD_BS_FAILED);
    EXPECT_FALSE(engine->loadBuffer(1, dir.file("missing.mp3")));
    std::string text = dir.file("readme.mp3");
    std::ofstream(text) << "not a sound";
    EXPECT_FALSE(engine->loadBuffer(2, text));
    std::string cut = dir.file("cut.wav");
    std::filesystem::copy_file(tone, cut);
    // The RIFF header takes 12 bytes and the chunk header 8, so byte 30 falls inside the 16-byte
    // format data, and the sample rate and depth cannot all be read.
    std::filesystem::resize_file(cut, 30);  // inside the format chunk
    EXPECT_FALSE(engine->loadBuffer(3, cut));
    // A wave whose data length runs past the end plays what is there.
    std::string longer = dir.file("longer.wav");
    std::filesystem::copy_file(tone, longer);
    // A plain wave header is 44 bytes long, which leaves 1000 bytes of samples although the header
    // still declares the full length.
    std::filesystem::resize_file(longer, 44 + 1000);
    EXPECT_TRUE(engine->loadBuffer(4, longer));
    EXPECT_EQ(engine->bufferSizeInBytes(4), 1000);
    // A failed buffer can be loaded again.
    EXPECT_TRUE(engine->loadBuffer(0, tone));
}

// OpenAL does not let a buffer be refilled while a source holds it, so the sources playing the old
// sound have to be stopped and detached before the new data goes in.
TEST_F(SoundEngineTest, LoadingOverASoundStopsItsSourcesAndReplacesIt) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    CDALuint id = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_TRUE(isSource(id));
    // The new sound differs in length and channel count, so the duration tells which of the two
    // the buffer holds.
    std::string other = writeTone(dir, "other.wav", 0.25, 2);
    ASSERT_TRUE(engine->loadBuffer(0, other));
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_NEAR(engine->bufferDurationInSeconds(0), 0.25f, 1e-4f);
    ASSERT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(engine->bufferState(0), CD_BS_EMPTY);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
}

// Muting sets the listener's gain to 0 while the engine remembers the master gain. The test reads
// both sides, because masterGain() alone cannot tell whether anything is audible.
TEST_F(SoundEngineTest, MuteKeepsTheMasterGainToRestore) {
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    ALfloat listener = -1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.5f);
    engine->setMute(true);
    engine->setMasterGain(0.8f);  // while muted: only the gain restored later
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.8f);
}

TEST_F(SoundEngineTest, AReservedSourceIsSkippedByPlaysAndFreedWithItsObject) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    engine->defineSourceGroups(std::vector<int>{2, 30});
    CDALuint first = 0;
    {
        // The pool marks the life of the reservation: when this scope closes, the source object
        // goes and its slot must be free again, which the last line of the test checks.
        AutoreleasePool pool;
        CDSoundSource* s = engine->soundSourceForSound(0, 0);
        ASSERT_NE(s, nullptr);
        first = s->sourceId();
        EXPECT_TRUE(engine->_sourceGroupSlotReserved(0, 0));
        EXPECT_EQ(s->soundId(), 0);
        EXPECT_FLOAT_EQ(s->pitch(), 1.0f);
        EXPECT_FLOAT_EQ(s->gain(), 1.0f);
        EXPECT_FALSE(s->looping());
        EXPECT_NEAR(s->durationInSeconds(), 0.5f, 1e-4f);
        // Plays in the group all go to the other source.
        CDALuint p1 = engine->playSound(0, 0, 1, 0, 1, false);
        // Group 0 has two sources and one is reserved, so the second play has to take over the one
        // used by the first.
        CDALuint p2 = engine->playSound(0, 0, 1, 0, 1, false);
        EXPECT_EQ(p1, p2);
        EXPECT_NE(p1, first);
        s->setLooping(true);
        s->setPan(-1.0f);
        EXPECT_TRUE(s->play());
        EXPECT_TRUE(s->isPlaying());
        // This sound is panned to the centre and would be heard on the right, where only the
        // reserved source's hard-left pan should show.
        engine->stopSound(p1);
        auto [l, r] = levels();
        EXPECT_GT(l, 0.2);
        EXPECT_LT(r, 0.01);
        s->setMute(true);
        EXPECT_FLOAT_EQ(s->gain(), 1.0f);  // the gain restored later
        // Lets the change to silence run through before the level is measured.
        render(1024);
        auto [lm, rm] = levels();
        EXPECT_LT(lm + rm, 0.001);
        s->setMute(false);
        s->setEnabled(false);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FALSE(s->play());
    }
    EXPECT_FALSE(engine->_sourceGroupSlotReserved(0, 0));
}

TEST_F(SoundEngineTest, ASoundSourceOutlivingItsEngineIsHarmless) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    // The Ref keeps the source object alive past the engine. With the engine gone it must answer
    // that it is not playing, and its release must not try to free a slot there.
    Ref<CDSoundSource> s = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(s);
    engine.reset();
    EXPECT_FALSE(s->isPlaying());
    s.reset();
}

// The loader only reads and fills buffers; its news reaches the observers on the main thread, from the main
// queue, never on the loader's thread.
TEST_F(SoundEngineTest, BackgroundLoadingFillsTheBuffersAndNotifiesOnTheMainThread) {
    // The current thread has to be marked as the main one before the observer compares against it.
    MainQueue::setMainThread();
    // The counters are atomic because a notice sent from the wrong thread would change them while
    // this thread reads them.
    std::atomic<int> notices{0};
    std::atomic<int> noticesOffMain{0};
    NSNotificationCenter* nc = NSNotificationCenter::defaultCenter();
    NSObject* token = nc->addObserverForName(kCDN_AsynchLoadComplete, nullptr, [&](NSNotification*) {
        ++notices;
        if (!MainQueue::isMainThread()) ++noticesOffMain;
    });
    std::string second = writeTone(dir, "second.wav", 0.25);
    engine->loadBuffersAsynchronously({CDBufferLoadRequest::requestWith(0, tone),
                                       CDBufferLoadRequest::requestWith(1, second),
                                       CDBufferLoadRequest::requestWith(90, dir.file("missing.wav"))});
    // Waiting covers the reading and filling only; the notice still sits in the main queue, so the
    // count below is 0 until the drain.
    engine->waitForAsynchronousLoads();
    EXPECT_EQ(notices.load(), 0);  // not before the main thread drains its queue
    MainQueue::drain();
    nc->removeObserver(token);
    EXPECT_EQ(notices.load(), 1);
    EXPECT_EQ(noticesOffMain.load(), 0);
    // The missing file counts as dealt with, so progress still reaches 1 and one notice covers the
    // three requests.
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(0));
    EXPECT_TRUE(engine->validateBufferId(1));
    EXPECT_FALSE(engine->validateBufferId(90));
    // Id 90 needs two steps of 16 beyond 64, and the table keeps that size although the file was
    // not found.
    EXPECT_EQ(engine->bufferTotal(), 96);
}

TEST_F(SoundEngineTest, InterruptTargetGroupPassesMuteAndEnabledToEveryMember) {
    ASSERT_TRUE(engine->loadBuffer(0, tone));
    Ref<CDSoundSource> s = engine->soundSourceForSound(0, 0);
    Ref<CDAudioInterruptTargetGroup> group = obelCreate<CDAudioInterruptTargetGroup>();
    group->setMute(true);
    group->addAudioInterruptTarget(engine.get());  // takes the group's state on joining
    EXPECT_TRUE(engine->mute());
    group->addAudioInterruptTarget(s.get());
    EXPECT_TRUE(s->mute());
    group->setEnabled(false);
    EXPECT_FALSE(engine->enabled());
    EXPECT_FALSE(s->enabled());
    // Leaving the group does not restore anything: the source keeps its mute, while the later
    // change reaches the engine that stayed.
    group->removeAudioInterruptTarget(s.get());
    group->setMute(false);
    EXPECT_FALSE(engine->mute());
    EXPECT_TRUE(s->mute());
    EXPECT_EQ(group->count(), 1u);
}

// With no output device the engine must stay usable as an object: loads and plays are refused,
// stopping does nothing, and the master gain is still stored and read back.
TEST(SoundEngineWithoutDevice, IsNotFunctioningAndRefusesEverything) {
    platform::setAudioOutputMode(platform::AudioOutputMode::None);
    TempDir dir;
    std::string tone = writeTone(dir, "t.wav");
    Ref<CDSoundEngine> e = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
    e->init();
    EXPECT_FALSE(e->functioning());
    EXPECT_FALSE(e->loadBuffer(0, tone));
    EXPECT_EQ(e->playSound(0, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    EXPECT_EQ(e->soundSourceForSound(0, 0), nullptr);
    e->stopAllSounds();
    e->setMasterGain(0.3f);
    EXPECT_FLOAT_EQ(e->masterGain(), 0.3f);
    e->setMute(true);
    e->setMute(false);
    // The output mode is shared by the whole process, so it is put back for the tests that follow.
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
}
