// Where a streamed track tells that a pass ended and that it finished: the pass end when the pass's last frame
// was mixed, the finish once, after the last pass only. Told however the queue of buffers stood when the
// decoder met the end (still holding the pass, or already heard to its last buffer), whatever drives the player
// (a worker on an output with its own clock, or the hand), and never from a mark left over from before a seek
// or a stop.
#include <AL/alc.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Frames a buffer of the player's queue holds, and the buffers queued at once.
constexpr std::size_t kQueueChunk = 8192;
constexpr std::size_t kQueueLength = 4;

// A mono 44.1 kHz track of exactly `frames` frames, loud throughout.
std::string writeTrackOfFrames(const TempDir& dir, std::size_t frames) {
    platform::PCM16 pcm = platform::makeTone(440, static_cast<double>(frames) / 44100.0, 44100, 1, 0.5);
    pcm.samples.resize(frames, 1000);
    const std::string path = dir.file("track" + std::to_string(frames) + ".wav");
    EXPECT_TRUE(platform::writeWavFile(path, pcm));
    return path;
}

// A player pumped by hand on the hand-rendered loopback output; what it tells is written down with the frames
// rendered so far.
class HandPumpedStream : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        ctx = platform::openAudioOutput(44100);
        ASSERT_NE(ctx, nullptr);
        alcMakeContextCurrent(ctx);
        platform::StreamingPlayer::setPassEndObserver([this](const std::string&) { ends.push_back(rendered); });
    }
    void TearDown() override {
        platform::StreamingPlayer::setPassEndObserver({});
        alcMakeContextCurrent(nullptr);
        if (ctx) platform::closeAudioOutput(ctx);
    }
    // A new player of the track, with nothing told and nothing rendered yet.
    std::unique_ptr<platform::StreamingPlayer> load(const std::string& path, int loops) {
        rendered = 0;
        ends.clear();
        finishes.clear();
        auto p = std::make_unique<platform::StreamingPlayer>();
        EXPECT_EQ(p->drive(), platform::StreamingPlayer::Drive::Manual);
        EXPECT_TRUE(p->load(path));
        p->setNumberOfLoops(loops);
        p->setFinishHandler([this](bool ok) {
            EXPECT_TRUE(ok);
            finishes.push_back(rendered);
        });
        return p;
    }
    // Renders `frames` in blocks of `block`, pumping after each.
    void renderAndPump(platform::StreamingPlayer& p, std::size_t frames, std::size_t block) {
        for (std::size_t done = 0; done < frames; done += block) {
            platform::renderLoopback(block);
            rendered += block;
            p.pump();
        }
    }
    ALCcontext* ctx = nullptr;
    std::size_t rendered = 0;
    std::vector<std::size_t> ends, finishes;
};

// Each frame count the mixing reached when something was told lies in the block that mixed the frame `at`.
void expectToldInTheBlocksOf(const std::vector<std::size_t>& told, const std::vector<std::size_t>& at,
                             std::size_t block, const char* what) {
    ASSERT_EQ(told.size(), at.size()) << what;
    for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(told[i], at[i]) << what << " " << i << " told before its frame was mixed";
        EXPECT_LT(told[i], at[i] + block) << what << " " << i << " told a block or more after it was mixed";
    }
}

// A length at the edge of a number of buffers, one frame below it and one above, once; and at the edge, looping
// once.
struct TrackAtAnEdge {
    std::size_t frames;
    int loops;
};
std::vector<TrackAtAnEdge> tracksAtTheEdge(std::size_t edge) {
    return {{edge, 0}, {edge - 1, 0}, {edge + 1, 0}, {edge, 1}};
}

}  // namespace

// The queue held the whole pass and was heard to its last buffer before the decoder was asked for more (the
// mix ran past the pass between two services): the decoder's end then finds nothing of the pass still queued,
// and the pass end is told at that service, as is the finish. Lengths of exactly the queue, one frame below and
// one above (the last frame then goes into a buffer of its own, queued after the underrun), once and looping.
TEST_F(HandPumpedStream, AQueueHeardToItsLastBufferBeforeTheDecoderEndedStillTellsTheEnd) {
    const std::size_t whole = kQueueChunk * kQueueLength;  // 32768 frames: the four buffers exactly
    for (const TrackAtAnEdge& c : tracksAtTheEdge(whole)) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.loops << " loops");
        auto p = load(writeTrackOfFrames(dir, c.frames), c.loops);
        ASSERT_TRUE(p->play());
        EXPECT_TRUE(ends.empty()) << "told before anything was mixed";
        const int passes = c.loops + 1;
        for (int pass = 1; pass <= passes; ++pass) {
            // A whole pass and a little more mixed in one go, then one service.
            platform::renderLoopback(c.frames + 4096);
            rendered += c.frames + 4096;
            p->pump();
            // The frame past the queue (whole + 1) is queued only at this service: heard at the next.
            if (c.frames > whole) renderAndPump(*p, 4096, 4096);
            EXPECT_EQ(ends.size(), static_cast<std::size_t>(pass)) << "after pass " << pass;
        }
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(finishes, std::vector<std::size_t>{ends.back()});
        EXPECT_FALSE(p->isPlaying());
    }
}

// Heard as it is mixed, a pass longer than the queue is told ended in the block that mixes its last frame,
// wherever the decoder met the end: at the edge of a buffer (the end found by a read of nothing, after the
// buffer holding the last frames was queued and while it still waits behind three others), one frame before
// it, one after. Looping once, each pass.
TEST_F(HandPumpedStream, APassLongerThanTheQueueIsToldEndedWhenItsLastFrameIsMixed) {
    constexpr std::size_t kBlock = 512;
    const std::size_t edge = kQueueChunk * (kQueueLength + 1);  // 40960 frames: five buffers exactly
    for (const TrackAtAnEdge& c : tracksAtTheEdge(edge)) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.loops << " loops");
        auto p = load(writeTrackOfFrames(dir, c.frames), c.loops);
        ASSERT_TRUE(p->play());
        renderAndPump(*p, c.frames * static_cast<std::size_t>(c.loops + 1) + 8192, kBlock);
        std::vector<std::size_t> at;
        for (int pass = 1; pass <= c.loops + 1; ++pass) at.push_back(c.frames * static_cast<std::size_t>(pass));
        expectToldInTheBlocksOf(ends, at, kBlock, "pass end");
        expectToldInTheBlocksOf(finishes, {at.back()}, kBlock, "finish");
    }
}

// A mark of a pass's end stays with the buffer that held it only while that buffer is queued. A seek, and a stop
// followed by playing from the start (the music played again after a stop), unqueue every buffer: the buffer
// that held the end of the old pass comes back holding the middle of the new one, and its mixing tells nothing.
// Two passes of 10,000 frames (a pass fills two buffers), played from 2,205 frames in: the passes end heard at
// 7,795 and 17,795 frames, the finish with the second.
TEST_F(HandPumpedStream, MarksOfAPassEndAreDroppedBySeeksAndStops) {
    constexpr std::size_t kBlock = 512;
    const std::string track = writeTrackOfFrames(dir, 10000);
    enum class Road { SeekWhilePlaying, StopThenSeekThenPlay, SeekWhileStopped };
    for (const Road road : {Road::SeekWhilePlaying, Road::StopThenSeekThenPlay, Road::SeekWhileStopped}) {
        SCOPED_TRACE(static_cast<int>(road));
        auto p = load(track, 1);
        // The first service queues both passes and marks the end of each; part of the first is heard.
        ASSERT_TRUE(p->play());
        renderAndPump(*p, 2048, kBlock);
        ASSERT_TRUE(ends.empty());
        switch (road) {
            case Road::SeekWhilePlaying: p->setCurrentTime(0.05); break;
            case Road::StopThenSeekThenPlay:
                p->stop();
                p->setCurrentTime(0.0);
                ASSERT_TRUE(p->play());
                p->setCurrentTime(0.05);
                break;
            case Road::SeekWhileStopped:
                p->stop();
                p->setCurrentTime(0.05);
                ASSERT_TRUE(p->play());
                break;
        }
        ASSERT_TRUE(ends.empty()) << "a seek inside the pass ends nothing";
        rendered = 0;
        renderAndPump(*p, 30000, kBlock);
        expectToldInTheBlocksOf(ends, {7795, 17795}, kBlock, "pass end");
        expectToldInTheBlocksOf(finishes, {17795}, kBlock, "finish");
    }
}

namespace {

// An output with its own clock (the silent output's mixing thread, as a sound card mixes) and a player its own
// worker services.
class ClockedStream : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::setAudioOutputMode(platform::AudioOutputMode::Silent);
        platform::setAudioFollowsFrames(false);
        platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Worker);
        ctx = platform::openAudioOutput(44100);
        ASSERT_NE(ctx, nullptr);
        alcMakeContextCurrent(ctx);
    }
    void TearDown() override {
        platform::StreamingPlayer::setPassEndObserver({});
        alcMakeContextCurrent(nullptr);
        if (ctx) platform::closeAudioOutput(ctx);
        platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
        platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    }
    ALCcontext* ctx = nullptr;
};

}  // namespace

// A track looping twice on an output with its own clock: its worker tells the end of each of the three passes,
// and the finish once, with the last, never at the end of a pass that loops.
TEST_F(ClockedStream, ALoopingTrackTellsItsFinishOnlyAfterItsLastPass) {
    const std::string track = writeTone(dir, "loop.wav", 0.05);  // 2205 frames a pass
    std::mutex m;
    int ends = 0;
    std::vector<int> finishesAfterEnds;
    platform::StreamingPlayer::setPassEndObserver([&](const std::string& path) {
        EXPECT_EQ(path, track);
        std::lock_guard<std::mutex> lock(m);
        ++ends;
    });
    platform::StreamingPlayer p;
    ASSERT_EQ(p.drive(), platform::StreamingPlayer::Drive::Worker);
    ASSERT_TRUE(p.load(track));
    p.setNumberOfLoops(2);
    p.setFinishHandler([&](bool ok) {
        EXPECT_TRUE(ok);
        std::lock_guard<std::mutex> lock(m);
        finishesAfterEnds.push_back(ends);
    });
    ASSERT_TRUE(p.play());
    // The three passes take 0.15 s of the clock; a busy machine gets ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto finished = [&] {
        std::lock_guard<std::mutex> lock(m);
        return !finishesAfterEnds.empty();
    };
    while (!finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Time for the worker to tell anything more (it looks every 10 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(p.isPlaying());
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(finishesAfterEnds, std::vector<int>{3});
}

// A player whose device closed under it keeps no mark of the old device's buffers: loaded again on a new
// device, whose buffers bear the old numbers, it tells the new track's end only. The old track (10,000 frames)
// had its end marked on its second buffer; the new one (20,000 frames) holds its middle there.
TEST_F(HandPumpedStream, APlayerLoadedAgainOnANewDeviceKeepsNoMarkOfTheOld) {
    constexpr std::size_t kBlock = 512;
    auto p = load(writeTrackOfFrames(dir, 10000), 0);
    ASSERT_TRUE(p->play());
    renderAndPump(*p, 2048, kBlock);
    ASSERT_TRUE(ends.empty());
    alcMakeContextCurrent(nullptr);
    platform::closeAudioOutput(ctx);
    EXPECT_FALSE(p->isLoaded());
    ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    alcMakeContextCurrent(ctx);
    ASSERT_TRUE(p->load(writeTrackOfFrames(dir, 20000)));
    rendered = 0;
    ASSERT_TRUE(p->play());
    renderAndPump(*p, 30000, kBlock);
    expectToldInTheBlocksOf(ends, {20000}, kBlock, "pass end");
    expectToldInTheBlocksOf(finishes, {20000}, kBlock, "finish");
}
