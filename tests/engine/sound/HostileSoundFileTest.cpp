// Damaged and hostile sound files, made by the tests: every reader answers the failure value, except that
// uncompressed data cut short keeps its whole frames before the cut and says so in the log; both readers
// accept the same files; playlists saved under a sound's name open nothing else; ids near the int limit
// are refused before any arithmetic.
#include <AL/al.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <random>

#include "LogLines.h"
#include "SoundTestSupport.h"
#include "platform/AudioSession.h"
#include "sound/CDAudioManager.h"
#include "sound/CDOpenALSupport.h"
#include "sound/CDSoundEngine.h"
#include "sound/SimpleAudioEngine.h"

using namespace soundtest;

namespace {
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A copy of the first `size` bytes of `src`.
std::string cutCopy(const TempDir& dir, const std::string& src, const std::string& name, std::size_t size) {
    std::string path = dir.file(name);
    writeBytes(path, readBytes(src).substr(0, size));
    return path;
}

// A copy with `count` bytes of fixed noise written over the middle of the file.
std::string noisyCopy(const TempDir& dir, const std::string& src, const std::string& name, std::size_t count) {
    std::string bytes = readBytes(src);
    std::mt19937 noise(12);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + count && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(noise() & 0xFF);
    std::string path = dir.file(name);
    writeBytes(path, bytes);
    return path;
}

// The wave reader's answer for a file, freeing the block: its size in bytes, or -1 when refused.
int waveReaderBytes(const std::string& path, int* rate = nullptr) {
    CDALsizei size = 0, freq = 0;
    CDALenum format = 0;
    void* pcm = CDReadPCMFromWaveFile(path, &size, &format, &freq);
    if (!pcm) return -1;
    std::free(pcm);
    if (rate) *rate = freq;
    return size;
}

// Reads a stream decoder to its end; answers the frames read.
std::size_t drain(platform::AudioStreamDecoder& d) {
    std::vector<int16_t> buf(4096 * 2);
    std::size_t total = 0, got;
    while ((got = d.read(buf.data(), 4096)) > 0) total += got;
    return total;
}

class HostileSoundFileTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::AudioSession::shared().reset();
        engine = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
        engine->init();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override {
        engine.reset();
        SimpleAudioEngine::end();
    }
    // Loads into a fresh id and answers whether it loaded; a refused load must leave the buffer failed
    // and every play of it refused.
    bool loads(const std::string& path) {
        int id = nextId++;
        bool ok = engine->loadBuffer(id, path);
        if (!ok) {
            EXPECT_EQ(engine->bufferState(id), CD_BS_FAILED) << path;
            EXPECT_EQ(engine->playSound(id, 0, 1, 0, 1, false), CD_PLAY_REFUSED) << path;
        }
        return ok;
    }
    std::string encodedTone(const std::string& name, int channels = 1) {
        std::string path = dir.file(name);
        EXPECT_TRUE(platform::encodeAudioFile(path, platform::makeTone(440, 1.0, 44100, channels)));
        return path;
    }

    Ref<CDSoundEngine> engine;
    int nextId = 0;
};
}  // namespace

TEST_F(HostileSoundFileTest, CompressedFilesThatDoNotDecodeWholeAreRefusedByEveryReader) {
    struct Codec { const char* ext; const char* encoder; } codecs[] = {{".mp3", "libmp3lame"}, {".m4a", "aac"}};
    int tried = 0;
    for (const Codec& c : codecs) {
        if (!platform::hasAudioEncoder(c.encoder)) continue;
        ++tried;
        const std::string whole = encodedTone(std::string("whole") + c.ext);
        const std::size_t size = std::filesystem::file_size(whole);
        // The whole file is the control: it decodes, streams and loads.
        platform::PCM16 pcm;
        ASSERT_TRUE(platform::decodeAudioFile(whole, pcm)) << c.ext;
        EXPECT_EQ(pcm.frames(), 44100u);
        EXPECT_FALSE(pcm.truncated);
        EXPECT_TRUE(loads(whole));
        const std::vector<std::pair<std::string, std::string>> damaged = {
            {"cut in half", cutCopy(dir, whole, std::string("half") + c.ext, size / 2)},
            {"cut inside a frame", cutCopy(dir, whole, std::string("inside") + c.ext, size / 2 + 37)},
            {"cut before its last frame", cutCopy(dir, whole, std::string("last") + c.ext, size - 200)},
            {"noise over the middle", noisyCopy(dir, whole, std::string("noise") + c.ext, 600)},
        };
        for (const auto& [what, path] : damaged) {
            SCOPED_TRACE(std::string(c.ext) + " " + what);
            std::string error;
            EXPECT_FALSE(platform::decodeAudioFile(path, pcm, &error));
            EXPECT_EQ(pcm.frames(), 0u);
            EXPECT_FALSE(error.empty());
            // The stream decoder either refuses it at once or reports the error at the end, never a clean end.
            platform::AudioStreamDecoder d;
            if (d.open(path)) {
                drain(d);
                EXPECT_TRUE(d.failed());
                EXPECT_FALSE(d.error().empty());
            }
            EXPECT_FALSE(loads(path));
        }
    }
    if (tried == 0) GTEST_SKIP() << "no mp3 or aac encoder";
}

TEST_F(HostileSoundFileTest, UncompressedDataCutShortKeepsItsWholeFramesInBothReadersAndSaysSo) {
    struct Case { int channels, bits; std::size_t dataKept, wholeFrameBytes; } cases[] = {
        {1, 16, 1000, 1000}, {1, 16, 1001, 1000}, {2, 16, 1003, 1000}, {2, 8, 1001, 1000}, {1, 8, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.bits) + " bit, " +
                     std::to_string(c.dataKept) + " bytes kept");
        std::vector<uint8_t> data(8820, 100);
        std::string whole = dir.file("whole.wav");
        ASSERT_TRUE(platform::writeWavFile(whole, c.channels, 44100, c.bits, data.data(), data.size()));
        // The whole file is no cut and logs nothing.
        testing::internal::CaptureStderr();
        EXPECT_EQ(waveReaderBytes(whole), 8820);
        EXPECT_TRUE(loads(whole));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        std::string cut = cutCopy(dir, whole, "cut.wav", 44 + c.dataKept);
        const std::size_t frames = c.wholeFrameBytes / (c.channels * c.bits / 8);
        testing::internal::CaptureStderr();
        EXPECT_EQ(waveReaderBytes(cut), static_cast<int>(c.wholeFrameBytes));
        platform::PCM16 pcm;
        EXPECT_TRUE(platform::decodeAudioFile(cut, pcm));
        EXPECT_EQ(pcm.frames(), frames);
        EXPECT_TRUE(pcm.truncated);
        // Through the engine, by either reader (the extension chooses it).
        std::string disguised = dir.file("cut.snd");
        std::filesystem::copy_file(cut, disguised, std::filesystem::copy_options::overwrite_existing);
        int viaWave = nextId, viaDecoder = nextId + 1;
        EXPECT_TRUE(loads(cut));
        EXPECT_TRUE(loads(disguised));
        EXPECT_EQ(engine->bufferSizeInBytes(viaWave), static_cast<int>(c.wholeFrameBytes));
        EXPECT_EQ(engine->bufferSizeInBytes(viaDecoder), static_cast<int>(frames * c.channels * 2));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(cut + " ends inside its sample data; keeping the " + std::to_string(c.wholeFrameBytes) +
                           " bytes before the cut"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(disguised + " ends inside its sample data"), std::string::npos) << log;
    }
}

TEST_F(HostileSoundFileTest, AWaveWithNoWholeFrameIsAFailedLoadAndItsPlayIsRefused) {
    std::string tone = writeTone(dir, "tone.wav", 0.1);
    const uint8_t oneByte[4] = {1, 2, 3, 4};
    struct Case { const char* what; std::string path; } cases[] = {
        {"an empty data chunk (a bare 44-byte header)", dir.file("empty.wav")},
        {"a bare header whose data chunk declares sound", cutCopy(dir, tone, "header.wav", 44)},
        {"less than one mono 16-bit frame", dir.file("byte.wav")},
        {"less than one stereo 16-bit frame", dir.file("three.wav")},
    };
    ASSERT_TRUE(platform::writeWavFile(cases[0].path, 1, 44100, 16, nullptr, 0));
    ASSERT_TRUE(platform::writeWavFile(cases[2].path, 1, 44100, 16, oneByte, 1));
    ASSERT_TRUE(platform::writeWavFile(cases[3].path, 2, 44100, 16, oneByte, 3));
    EXPECT_EQ(std::filesystem::file_size(cases[0].path), 44u);
    EXPECT_EQ(std::filesystem::file_size(cases[1].path), 44u);
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    ASSERT_NE(sae->playEffect(tone), CD_PLAY_REFUSED);  // the control plays
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(waveReaderBytes(c.path), -1);
        platform::PCM16 pcm;
        EXPECT_FALSE(platform::decodeAudioFile(c.path, pcm));
        EXPECT_FALSE(loads(c.path));
        EXPECT_EQ(sae->playEffect(c.path), CD_PLAY_REFUSED);
        EXPECT_EQ(SimpleAudioEngine::bufferManager()->bufferForFile(c.path, false), -1);
    }
    // Data of no length given straight to the engine is a failed load too.
    int16_t sample = 1000;
    EXPECT_FALSE(engine->loadBufferFromData(7, &sample, AL_FORMAT_MONO16, 0, 44100));
    EXPECT_EQ(engine->bufferState(7), CD_BS_FAILED);
    EXPECT_EQ(engine->playSound(7, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    EXPECT_TRUE(engine->loadBufferFromData(7, &sample, AL_FORMAT_MONO16, 2, 44100));
}

TEST_F(HostileSoundFileTest, BothReadersAcceptTheSameSampleRates) {
    struct Case { uint32_t rate; bool accepted; } cases[] = {
        {0, false},         {999, false},         {1000, true},         {22050, true},
        {768000, true},     {768001, false},      {0x7FFFFFFFu, false}, {0x80000000u, false},
        {0xFFFFFFFFu, false},
    };
    ASSERT_EQ(platform::kMinSampleRate, 1000);
    ASSERT_EQ(platform::kMaxSampleRate, 768000);
    std::string tone = writeTone(dir, "tone.wav", 0.05);
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate));
        // The rate and byte-rate fields of the header, rewritten.
        std::string bytes = readBytes(tone);
        const uint32_t byteRate = c.rate * 2u;
        for (int i = 0; i < 4; ++i) {
            bytes[24 + i] = static_cast<char>((c.rate >> (8 * i)) & 0xFF);
            bytes[28 + i] = static_cast<char>((byteRate >> (8 * i)) & 0xFF);
        }
        std::string wav = dir.file("rate.wav"), snd = dir.file("rate.snd");
        writeBytes(wav, bytes);
        writeBytes(snd, bytes);
        int rate = 0;
        EXPECT_EQ(waveReaderBytes(wav, &rate) > 0, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(rate, static_cast<int>(c.rate));
        }
        platform::PCM16 pcm;
        EXPECT_EQ(platform::decodeAudioFile(wav, pcm), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(pcm.sampleRate, static_cast<int>(c.rate));
        }
        platform::AudioStreamDecoder d;
        EXPECT_EQ(d.open(wav), c.accepted);
        // The engine takes it by either reader, or by neither.
        int viaWave = nextId;
        EXPECT_EQ(loads(wav), c.accepted);
        EXPECT_EQ(loads(snd), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(engine->bufferFrequencyInHertz(viaWave), static_cast<int>(c.rate));
        }
    }
}

TEST_F(HostileSoundFileTest, APlaylistSavedUnderASoundsNameOpensNothingElse) {
    // The files the playlists name are real sounds beside them.
    writeTone(dir, "other.wav", 0.5);
    const bool mp3 = platform::hasAudioEncoder("libmp3lame");
    if (mp3) encodedTone("other.mp3");
    const std::string concat = "ffconcat version 1.0\nfile other.wav\n";
    const std::string hls = std::string("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\n") +
                            (mp3 ? "other.mp3" : "other.wav") + "\n#EXT-X-ENDLIST\n";
    struct Case { const char* name; const std::string& text; } cases[] = {
        {"concat.mp3", concat}, {"concat.m4a", concat}, {"hls.mp3", hls}, {"hls.m4a", hls}};
    Ref<CDLongAudioSource> music = obelCreate<CDLongAudioSource>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name);
        writeBytes(path, c.text);
        platform::PCM16 pcm;
        std::string error;
        EXPECT_FALSE(platform::decodeAudioFile(path, pcm, &error));
        EXPECT_EQ(pcm.frames(), 0u);
        EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
        platform::AudioStreamDecoder d;
        EXPECT_FALSE(d.open(path));
        EXPECT_FALSE(loads(path));
        platform::StreamingPlayer player;
        EXPECT_FALSE(player.load(path));
        music->load(path);
        EXPECT_EQ(music->audioSourcePlayer(), nullptr);
    }
    // Only regular files are opened: a folder or a device under a sound's name is refused at once.
    std::filesystem::create_directory(dir.file("folder.mp3"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.mp3"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.wav"));
    for (const char* name : {"folder.mp3", "zero.mp3", "zero.wav"}) {
        platform::PCM16 pcm;
        EXPECT_FALSE(platform::decodeAudioFile(dir.file(name), pcm)) << name;
        EXPECT_EQ(waveReaderBytes(dir.file(name)), -1) << name;
        EXPECT_FALSE(loads(dir.file(name))) << name;
    }
}

TEST_F(HostileSoundFileTest, SoundIdsNearTheIntLimitAreRefusedBeforeAnyArithmetic) {
    std::string tone = writeTone(dir, "tone.wav", 0.05);
    int16_t sample = 1000;
    const int limit = CDSoundEngine::kMaxBufferTotal;
    for (int id : {INT_MAX, INT_MAX - 1, INT_MAX - CD_BUFFERS_INCREMENT + 1, INT_MAX - CD_BUFFERS_INCREMENT, limit + 1,
                   limit}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(engine->loadBuffer(id, tone));
        EXPECT_FALSE(engine->loadBufferFromData(id, &sample, AL_FORMAT_MONO16, 2, 44100));
        EXPECT_EQ(engine->bufferTotal(), CD_BUFFERS_START);
        EXPECT_EQ(engine->bufferState(id), -1);
        EXPECT_EQ(engine->playSound(id, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    }
    // The last id the table can hold loads, growing it to its limit.
    EXPECT_TRUE(engine->loadBuffer(limit - 1, tone));
    EXPECT_EQ(engine->bufferTotal(), limit);
    EXPECT_NE(engine->playSound(limit - 1, 0, 1, 0, 1, false), CD_PLAY_REFUSED);
    EXPECT_FALSE(engine->loadBuffer(limit, tone));
    EXPECT_EQ(engine->bufferTotal(), limit);
}

TEST_F(HostileSoundFileTest, MusicCutShortPlaysItsStartThenFinishesAndSaysHow) {
    if (!platform::hasAudioEncoder("libmp3lame")) GTEST_SKIP() << "no mp3 encoder";
    const std::string whole = encodedTone("music.mp3");
    const std::string cut = cutCopy(dir, whole, "cut.mp3", std::filesystem::file_size(whole) * 6 / 10);
    const std::string wav = writeTone(dir, "music.wav", 1.0);
    const std::string cutWav = cutCopy(dir, wav, "cut.wav", 44 + 44100);  // half a second of mono 16-bit
    // A cut MP4 is refused before it plays: its sample table points past the end of the file.
    if (platform::hasAudioEncoder("aac")) {
        const std::string m4a = encodedTone("music.m4a");
        platform::StreamingPlayer refused;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(refused.load(cutCopy(dir, m4a, "cut.m4a", std::filesystem::file_size(m4a) * 6 / 10)));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("cut.m4a refused: the file ends before its last sample"),
                  std::string::npos);
    }
    struct Case {
        std::string path;
        int loops;
        bool finishedOk;
        double heardFrom, heardTo;  // the last loud block ends in this range of rendered frames
        std::string log;
    } cases[] = {
        {whole, 0, true, 40000, 48000, ""},
        // A compressed file cut at 0.6 s: heard up to the cut, then it ends although it loops forever.
        {cut, -1, false, 20000, 34000,
         "music " + cut + ": damaged packet: a frame cut short; stopping after the part before it\n"},
        // Uncompressed data cut at 0.5 s: the part before the cut is the music, looped like a whole file.
        {cutWav, 1, true, 40000, 48000,
         "music " + cutWav + " ends inside its sample data; playing the part before the cut\n"
         "music " + cutWav + " ends inside its sample data; playing the part before the cut\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::StreamingPlayer p;
        std::vector<bool> finishes;
        ASSERT_TRUE(p.load(c.path));
        p.setFinishHandler([&](bool ok) { finishes.push_back(ok); });
        p.setNumberOfLoops(c.loops);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(p.play());
        double firstLevel = -1, lastLoud = 0;
        std::size_t rendered = 0;
        while (rendered < 44100 * 3) {
            std::vector<float> out = render(2048);
            rendered += 2048;
            double level = platform::rmsOfChannel(out, 0, rendered == 2048 ? kRamp : 0);
            if (firstLevel < 0) firstLevel = level;
            if (level > 0.1) lastLoud = static_cast<double>(rendered);
            p.pump();
        }
        EXPECT_EQ(obeltest::logMessages(testing::internal::GetCapturedStderr()), c.log);
        EXPECT_GT(firstLevel, 0.2);  // the start is heard
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0], c.finishedOk);
        EXPECT_FALSE(p.isPlaying());
        EXPECT_GT(lastLoud, c.heardFrom);
        EXPECT_LT(lastLoud, c.heardTo);
    }
}
