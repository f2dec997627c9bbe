// Sound that follows the frames: while a run of fixed-step frames holds the audio to its frames, the silent
// output mixes only when the loop advances it, on the loop's thread, and the music players are serviced
// there, so a track ends on the frame its length gives whatever the machine does meanwhile.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Output frames of one 1/60 s frame at the engine's 44100 Hz.
constexpr std::size_t kFrameMix = 735;

// Every test of this file plays on the silent output held to the frames; the setting is put back after.
class AudioFollowingFrames : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::setAudioOutputMode(platform::AudioOutputMode::Silent);
        platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Worker);
        platform::setAudioFollowsFrames(true);
    }
    void TearDown() override {
        platform::StreamingPlayer::setPassEndObserver({});
        platform::setSilentMixObserver(nullptr);
        if (ctx) {
            alcMakeContextCurrent(nullptr);
            platform::closeAudioOutput(ctx);
        }
        platform::setAudioFollowsFrames(false);
        platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
        platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    }
    ALCcontext* open() {
        ctx = platform::openAudioOutput(44100);
        if (ctx) alcMakeContextCurrent(ctx);
        return ctx;
    }
    ALCcontext* ctx = nullptr;
};

}  // namespace

TEST_F(AudioFollowingFrames, TheSilentOutputMixesOnlyWhenAdvancedAndOnTheAdvancingThread) {
    std::atomic<int> blocks{0}, blocksElsewhere{0};
    const std::thread::id self = std::this_thread::get_id();
    platform::setSilentMixObserver([&] {
        ++blocks;
        if (std::this_thread::get_id() != self) ++blocksElsewhere;
    });
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(platform::loopbackActive()) << "the frames' device is not the tests' hand-rendered loopback";
    // A clock of its own would have mixed four blocks of 1024 frames in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(blocks.load(), 0);
    EXPECT_EQ(platform::advanceAudio(1.0 / 60.0), kFrameMix);
    EXPECT_EQ(blocks.load(), 1);
    EXPECT_EQ(blocksElsewhere.load(), 0);
    EXPECT_EQ(platform::advanceAudio(0.0), 0u) << "no time, no mix";
    EXPECT_EQ(blocks.load(), 1);
}

// The fractions of a step add up over the calls: however the second is cut, a second of steps mixes one
// second of sound, each step the whole frames its end reaches.
TEST_F(AudioFollowingFrames, StepsOfASecondMixExactlyASecondOfSound) {
    ASSERT_NE(open(), nullptr);
    struct Case { int steps; std::size_t least, most; } cases[] = {
        {60, 735, 735},   // 1/60 s: whole frames every step
        {1000, 44, 45},   // 1 ms: 44.1 frames, 44 or 45 a step
        {48, 918, 919},   // 1/48 s: 918.75 frames
        {7, 6300, 6300},  // 1/7 s: 6300 frames
    };
    for (const Case& c : cases) {
        std::size_t total = 0, least = SIZE_MAX, most = 0;
        for (int i = 0; i < c.steps; ++i) {
            const std::size_t n = platform::advanceAudio(1.0 / c.steps);
            total += n;
            least = std::min(least, n);
            most = std::max(most, n);
        }
        EXPECT_EQ(total, 44100u) << c.steps << " steps";
        EXPECT_EQ(least, c.least) << c.steps << " steps";
        EXPECT_EQ(most, c.most) << c.steps << " steps";
    }
}

TEST_F(AudioFollowingFrames, APlayerMadeWhileTheSoundFollowsTheFramesIsServicedByThem) {
    ASSERT_NE(open(), nullptr);
    platform::StreamingPlayer framed;
    EXPECT_EQ(framed.drive(), platform::StreamingPlayer::Drive::Frames);
    platform::setAudioFollowsFrames(false);
    platform::StreamingPlayer clocked;
    EXPECT_EQ(clocked.drive(), platform::StreamingPlayer::Drive::Worker);
    // Tests that pump by hand keep doing so.
    platform::setAudioFollowsFrames(true);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    platform::StreamingPlayer manual;
    EXPECT_EQ(manual.drive(), platform::StreamingPlayer::Drive::Manual);
}

// A track of L frames played before a frame's mix ends in the n-th mix, n the least with n × 735 ≥ L: its
// pass end and its finish reach their listeners then, on the advancing thread, and not a step earlier.
// Lengths at a step's edge, one frame below it and one above; longer than the player's queue of buffers;
// and a looping track, each pass told.
TEST_F(AudioFollowingFrames, ATrackEndsInTheStepItsLengthGives) {
    ASSERT_NE(open(), nullptr);
    struct Case { std::size_t frames; int loops; std::vector<int> passEnds; } cases[] = {
        {kFrameMix * 12, 0, {12}},
        {kFrameMix * 12 - 1, 0, {12}},
        {kFrameMix * 12 + 1, 0, {13}},
        {kFrameMix * 60 + 1, 0, {61}},  // 44101 frames: more than the four buffers queued at once
        {10000, 2, {14, 28, 41}},       // three passes of 10000 frames: 13.6, 27.2, 40.8 steps
    };
    const std::thread::id self = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.loops << " loops");
        platform::PCM16 pcm = platform::makeTone(440, static_cast<double>(c.frames) / 44100.0, 44100, 1, 0.5);
        pcm.samples.resize(c.frames, 1000);
        const std::string path = dir.file("t" + std::to_string(c.frames) + ".wav");
        ASSERT_TRUE(platform::writeWavFile(path, pcm));
        std::vector<int> ends, finishes;
        int step = 0;
        bool elsewhere = false;
        platform::StreamingPlayer::setPassEndObserver([&](const std::string& p) {
            EXPECT_EQ(p, path);
            ends.push_back(step);
            elsewhere = elsewhere || std::this_thread::get_id() != self;
        });
        platform::StreamingPlayer p;
        ASSERT_TRUE(p.load(path));
        p.setNumberOfLoops(c.loops);
        p.setFinishHandler([&](bool ok) {
            EXPECT_TRUE(ok);
            finishes.push_back(step);
            elsewhere = elsewhere || std::this_thread::get_id() != self;
        });
        ASSERT_TRUE(p.play());
        for (step = 1; step <= c.passEnds.back() + 30; ++step) platform::advanceAudio(1.0 / 60.0);
        EXPECT_EQ(ends, c.passEnds);
        EXPECT_EQ(finishes, std::vector<int>{c.passEnds.back()});
        EXPECT_FALSE(elsewhere);
        EXPECT_FALSE(p.isPlaying());
    }
}

// A finish that ends another player (the game changes its music when one ends) while the frames service
// their players: the one ended is skipped, not serviced after it is gone.
TEST_F(AudioFollowingFrames, AFinishMayEndAnotherPlayerInTheSameService) {
    ASSERT_NE(open(), nullptr);
    const std::string shortTrack = writeTone(dir, "short.wav", 0.05);
    const std::string longTrack = writeTone(dir, "long.wav", 2.0);
    auto first = std::make_unique<platform::StreamingPlayer>();
    auto second = std::make_unique<platform::StreamingPlayer>();
    ASSERT_TRUE(first->load(shortTrack));
    ASSERT_TRUE(second->load(longTrack));
    int finished = 0;
    first->setFinishHandler([&](bool) {
        ++finished;
        second.reset();
    });
    second->setFinishHandler([&](bool) { ADD_FAILURE() << "the second player was ended before its track"; });
    ASSERT_TRUE(second->play());
    ASSERT_TRUE(first->play());
    for (int i = 0; i < 20; ++i) platform::advanceAudio(1.0 / 60.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(second, nullptr);
}

// A player ended takes only itself off the frames' service: whichever of three players goes (the first made,
// the middle one, the last), the other two are still serviced and finish in the steps their lengths give
// (0.05 s: the 3rd step of 735 frames, 0.1 s: the 6th, 0.15 s: the 9th).
TEST_F(AudioFollowingFrames, APlayerEndedLeavesTheOthersServiced) {
    ASSERT_NE(open(), nullptr);
    const double seconds[] = {0.05, 0.1, 0.15};
    const int finishStep[] = {3, 6, 9};
    for (int ended = 0; ended < 3; ++ended) {
        SCOPED_TRACE(testing::Message() << "player " << ended << " ended");
        std::unique_ptr<platform::StreamingPlayer> players[3];
        std::vector<int> finishes[3];
        int step = 0;
        for (int i = 0; i < 3; ++i) {
            players[i] = std::make_unique<platform::StreamingPlayer>();
            ASSERT_TRUE(players[i]->load(writeTone(dir, "p" + std::to_string(i) + ".wav", seconds[i])));
            players[i]->setFinishHandler([&finishes, &step, i](bool) { finishes[i].push_back(step); });
            ASSERT_TRUE(players[i]->play());
        }
        players[ended].reset();
        for (step = 1; step <= 15; ++step) platform::advanceAudio(1.0 / 60.0);
        for (int i = 0; i < 3; ++i) {
            if (i == ended) continue;
            EXPECT_EQ(finishes[i], std::vector<int>{finishStep[i]}) << "player " << i;
            EXPECT_FALSE(players[i]->isPlaying()) << "player " << i;
        }
        EXPECT_TRUE(finishes[ended].empty());
    }
}

// A seek past the end ends the pass there: told at once, with the finish, without waiting for a frame.
TEST_F(AudioFollowingFrames, ASeekPastTheEndEndsThePassAtOnce) {
    ASSERT_NE(open(), nullptr);
    const std::string track = writeTone(dir, "seek.wav", 0.5);
    int ends = 0, finishes = 0;
    platform::StreamingPlayer::setPassEndObserver([&](const std::string&) { ++ends; });
    platform::StreamingPlayer p;
    ASSERT_TRUE(p.load(track));
    p.setFinishHandler([&](bool) { ++finishes; });
    ASSERT_TRUE(p.play());
    platform::advanceAudio(1.0 / 60.0);
    p.setCurrentTime(0.25);  // inside: the pass goes on
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(finishes, 0);
    p.setCurrentTime(0.75);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(p.isPlaying());
}

// The frame step mixes only the outputs that follow the frames: a silent output opened before the frames held
// the sound keeps its clock thread, and the tests' hand-rendered loopback output mixes only when rendered. With
// one output of each kind open, a step mixes one block on the stepping thread and answers the frames of the
// output that follows; with none that follows, it mixes nothing.
TEST_F(AudioFollowingFrames, OutputsOnAClockOfTheirOwnAreNotMixedByTheFrameStep) {
    std::atomic<int> blocksHere{0};
    const std::thread::id self = std::this_thread::get_id();
    platform::setSilentMixObserver([&] {
        if (std::this_thread::get_id() == self) ++blocksHere;
    });
    struct Opened { platform::AudioOutputMode mode; bool followsFrames; } outputs[] = {
        {platform::AudioOutputMode::Silent, false},    // its own clock thread
        {platform::AudioOutputMode::Loopback, false},  // rendered by hand
        {platform::AudioOutputMode::Loopback, true},   // rendered by hand while the frames hold the sound
    };
    std::vector<ALCcontext*> opened;
    for (const Opened& o : outputs) {
        platform::setAudioOutputMode(o.mode);
        platform::setAudioFollowsFrames(o.followsFrames);
        ALCcontext* c = platform::openAudioOutput(44100);
        ASSERT_NE(c, nullptr) << static_cast<int>(o.mode);
        opened.push_back(c);
    }
    platform::setAudioFollowsFrames(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform::advanceAudio(1.0 / 60.0), 0u) << "step " << i;
    EXPECT_EQ(blocksHere.load(), 0) << "an output that does not follow the frames was mixed by their step";
    const std::vector<float> byHand = platform::renderLoopback(64);
    EXPECT_EQ(byHand.size(), 128u) << "the hand-rendered output is still the loopback one";

    platform::setAudioOutputMode(platform::AudioOutputMode::Silent);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(platform::advanceAudio(1.0 / 60.0), kFrameMix);
    EXPECT_EQ(blocksHere.load(), 1) << "one output follows the frames: one block mixed by the step";
    platform::setSilentMixObserver(nullptr);
    for (ALCcontext* c : opened) platform::closeAudioOutput(c);
}
