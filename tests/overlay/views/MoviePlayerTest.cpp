// The movie players: the content kit's clip in the overlay, the finished notice (once, after observing),
// pause and resume, and files that cannot be played.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "OverlayFixture.h"
#include "overlay/FFmpegMoviePlayer.h"
#include "overlay/MoviePlayer.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/ImageIO.h"
#include "platform/MovieDecoder.h"
#include "platform/StreamingPlayer.h"
#include "sprites/CCSprite.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"
#include "ScreenshotFiles.h"

#include <AL/alc.h>

namespace {

const std::string kClip = std::string(OBEL_CONTENT_BUNDLE_DIR) + "/start.mov";

// The process id in the name keeps test processes that run side by side from writing to the same
// file.
std::string scratch(const std::string& name) { return ::testing::TempDir() + "/movie_" + std::to_string(::getpid()) + "_" + name; }

// A clip that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> clipBytes() {
    std::ifstream in(kClip, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string writeScratch(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch(name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a player or decoder gets the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Counts the finished notices of one player and when they came.
struct FinishCounter {
    // Observes p alone, so notices of other players are not counted. The clock is read through its
    // pointer when the notice comes, so it must outlive the counter. The lambda holds this, so a
    // counter has to stay where it was built.
    explicit FinishCounter(MoviePlayer* p, const double* clock) {
        token = NSNotificationCenter::defaultCenter()->addObserverForName(
            kMPMoviePlayerPlaybackDidFinishNotification, p, [this, clock](NSNotification*) {
                ++count;
                at = *clock;
            });
    }
    // Without the removal a late notice would write into a destroyed counter. The tests declare
    // the counter after the player's Ref, so it goes first.
    ~FinishCounter() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
    NSObject* token = nullptr;
    int count = 0;
    // Clock time of the latest notice; -1 until one has come.
    double at = -1;
};

class MoviePlayerTest : public OverlayFixture {
protected:
    // Steps the overlay in 1/60 s frames up to `seconds` of movie time.
    void run(double seconds) {
        // Rounding keeps 1.9 × 60 at 114 frames even if the floating-point product lands just
        // below it; truncation could lose a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) {
            // A pool for each frame frees that frame's autoreleased objects before the next one,
            // rather than at the end of a long run.
            AutoreleasePool pool;
            frame(1.0 / 60);
        }
    }
};

}  // namespace

TEST(MovieDecoder, TheKitsClipHoldsTwoSecondsOfPictures) {
    platform::MovieDecoder d;
    ASSERT_TRUE(d.open(kClip)) << d.error();
    EXPECT_EQ(d.info().width, 160);
    EXPECT_EQ(d.info().height, 240);
    EXPECT_NEAR(d.info().duration, 2.0, 0.01);
    EXPECT_TRUE(d.info().hasAudio);
    std::vector<uint8_t> rgba;
    // Starting at -1 lets a first picture at time 0 pass the strict comparison below.
    double t = -1, last = -1;
    int n = 0;
    while (d.nextFrame(rgba, &t)) {
        EXPECT_GT(t, last);
        last = t;
        ++n;
    }
    // nextFrame returns false both at the end and on an error; failed() tells the two apart.
    EXPECT_FALSE(d.failed()) << d.error();
    EXPECT_EQ(n, 20);
    // Twenty pictures over 2 s are 0.1 s apart, so the last one starts at 1.9 and not at 2.0.
    EXPECT_NEAR(last, 1.9, 0.01);
    // The decoder has run to its end here, so this also shows that a seek makes it deliver
    // pictures again. The 0.11 s tolerance is one picture step and a little more.
    ASSERT_TRUE(d.seek(1.0));
    ASSERT_TRUE(d.nextFrame(rgba, &t));
    EXPECT_NEAR(t, 1.0, 0.11);
}

TEST(MovieDecoder, FilesThatAreNoPlayableMovieAreRefused) {
    const std::vector<uint8_t> clip = clipBytes();
    // The cases below cut the clip by iterator arithmetic, which needs a clip that was really
    // read.
    ASSERT_GT(clip.size(), 1000u);
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    // The cut copies begin like a real movie, so a good start is not enough: even one missing byte
    // at the end is refused. The playlist is an FFmpeg concat script, plain text that names
    // another file, and must not be opened as a movie.
    std::vector<Case> cases = {
        {"empty", {}},
        {"half", std::vector<uint8_t>(clip.begin(), clip.begin() + static_cast<long>(clip.size() / 2))},
        {"all_but_one", std::vector<uint8_t>(clip.begin(), clip.end() - 1)},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
        {"playlist", [] {
             const std::string s = "ffconcat version 1.0\nfile '/etc/passwd'\n";
             return std::vector<uint8_t>(s.begin(), s.end());
         }()},
    };
    for (const Case& c : cases) {
        platform::MovieDecoder d;
        EXPECT_FALSE(d.open(writeScratch(c.name + ".mov", c.bytes))) << c.name;
        EXPECT_FALSE(d.error().empty()) << c.name;
    }
    // One decoder takes the remaining refusals in turn, without being replaced after a failed
    // open.
    platform::MovieDecoder d;
    EXPECT_FALSE(d.open(scratch("missing.mov")));
    EXPECT_FALSE(d.open(::testing::TempDir()));  // a folder
    // A sound file is no movie.
    platform::PCM16 tone = platform::makeTone(440, 0.2, 8000, 1);
    const std::string wav = scratch("tone.wav");
    ASSERT_TRUE(platform::writeWavFile(wav, tone));
    EXPECT_FALSE(d.open(wav));
}

TEST_F(MoviePlayerTest, TheNullPlayerFinishesAfterTheClipsDurationOnTheFixedClock) {
    // The switch matters while playerWithFile chooses the kind of player. It is set back at once,
    // so that a failing assertion later cannot leave it on for other tests.
    MoviePlayer::setUsesNullPlayer(true);
    Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
    MoviePlayer::setUsesNullPlayer(false);
    ASSERT_TRUE(p);
    EXPECT_EQ(dynamic_cast<FFmpegMoviePlayer*>(p.get()), nullptr);
    FinishCounter finished(p.get(), &now);
    p->prepareToPlay();
    EXPECT_NEAR(p->duration(), 2.0, 0.01);
    const double start = now;
    p->play();
    EXPECT_EQ(p->playbackState(), MPMoviePlaybackStatePlaying);
    // 114 frames stay short of the 2 s clip; the 12 that follow reach 2.1 s, so the finish has to
    // fall among them.
    run(1.9);
    EXPECT_EQ(finished.count, 0);
    run(0.2);
    EXPECT_EQ(finished.count, 1);
    // The finish may come on the frame after the clip's end: 2.017 s give or take two frames,
    // about 1.983 to 2.05 s.
    EXPECT_NEAR(finished.at - start, 2.0 + 1.0 / 60, 1.0 / 30);
    run(1);
    EXPECT_EQ(finished.count, 1);
    EXPECT_TRUE(p->hasFinished());
    p->play();  // a finished player stays finished
    run(1);
    EXPECT_EQ(finished.count, 1);
}

TEST_F(MoviePlayerTest, AMissingTruncatedOrCorruptFileEndsAtOnceWithOneNotice) {
    const std::vector<uint8_t> clip = clipBytes();
    const std::string files[] = {
        scratch("none.mov"),
        writeScratch("cut.mov", std::vector<uint8_t>(clip.begin(), clip.begin() + static_cast<long>(clip.size() * 3 / 4))),
        writeScratch("junk.mov", std::vector<uint8_t>(4096, 0xA5)),
    };
    // Both kinds of player must treat a bad file alike, so that callers need not know which one
    // they got.
    for (bool useNull : {true, false}) {
        for (const std::string& file : files) {
            MoviePlayer::setUsesNullPlayer(useNull);
            Ref<MoviePlayer> p(MoviePlayer::playerWithFile(file));
            MoviePlayer::setUsesNullPlayer(false);
            FinishCounter finished(p.get(), &now);
            p->play();
            EXPECT_TRUE(p->failedToOpen()) << file;
            EXPECT_EQ(finished.count, 0) << file;  // the caller may observe after play
            // The notice comes with the next frame and not inside play(), so an observer added
            // right after play() still gets it.
            frame();
            EXPECT_EQ(finished.count, 1) << file << " null " << useNull;
            run(3);
            EXPECT_EQ(finished.count, 1) << file;
        }
    }
}

TEST_F(MoviePlayerTest, TheKitsClipPlaysInTheOverlayAndFinishesOnce) {
    // With nothing to draw on, playerWithFile would choose the null player and the cast below
    // would give null.
    ASSERT_TRUE(OverlayRoot::canDraw());
    Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
    auto* decoding = dynamic_cast<FFmpegMoviePlayer*>(p.get());
    ASSERT_NE(decoding, nullptr);
    FinishCounter finished(p.get(), &now);
    p->prepareToPlay();
    p->setShouldAutoplay(false);
    p->setControlStyle(MPMovieControlStyleNone);
    p->view()->setFrame(CGRectMake(0, 0, 320, 480));
    overlay->addSubview(p->view());
    const double start = now;
    p->play();
    run(1.0);
    // At 0.1 s a picture, those from 0 to 0.9 make ten; the one due at 1.0 may or may not be up
    // yet.
    EXPECT_GE(decoding->picturesShown(), 10);
    platform::Image shot = view->view->readPixels();
    obeltest::writeShot(shot, "overlay_movie.png");
    // The picture fills the view's height (160 × 240 scaled by 2) and is not black in the middle; the
    // ball of the frame at 1 s rolls across the middle row.
    EXPECT_EQ(decoding->pictureSprite()->scale(), 2.0f);
    const uint8_t* mid = shot.pixel(160, 100);
    EXPECT_GT(mid[0] + mid[1] + mid[2], 60);
    EXPECT_FALSE(overlay->isModalShowing());  // tap-to-skip is the caller's: touches pass
    run(1.2);
    EXPECT_EQ(finished.count, 1);
    EXPECT_NEAR(finished.at - start, 2.0 + 1.0 / 60, 1.0 / 30);
    // As many as the decoder finds in the clip, so no picture was dropped or shown twice in the
    // count.
    EXPECT_EQ(decoding->picturesShown(), 20);
    run(1);
    EXPECT_EQ(finished.count, 1);
    p->view()->removeFromSuperview();
}

TEST_F(MoviePlayerTest, PausingStopsTheClockAndPlayResumesFromTheInitialTime) {
    MoviePlayer::setUsesNullPlayer(true);
    Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
    MoviePlayer::setUsesNullPlayer(false);
    FinishCounter finished(p.get(), &now);
    p->play();
    run(0.5);
    p->pause();
    EXPECT_EQ(p->playbackState(), MPMoviePlaybackStatePaused);
    // Here playableDuration tells how far the clip has played: 30 frames of 1/60 s make 0.5 s.
    const double played = p->playableDuration();
    EXPECT_NEAR(played, 0.5, 1.0 / 30);
    // Longer than the whole clip, so a clock that kept running while paused would finish it here.
    run(5);
    EXPECT_EQ(finished.count, 0);
    // The position must be set before play(), which resumes from it: 0.5 + 1.4 = 1.9 s is still
    // short of the end, and 0.2 s more passes it.
    p->setInitialPlaybackTime(played);
    p->play();
    run(1.4);
    EXPECT_EQ(finished.count, 0);
    run(0.2);
    EXPECT_EQ(finished.count, 1);
}

TEST_F(MoviePlayerTest, StoppingEndsThePlaybackWithOneNotice) {
    Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
    FinishCounter finished(p.get(), &now);
    p->play();
    run(0.3);
    // Two stops in a row, before a frame runs, still make one notice. The 3 s afterwards cover the
    // 1.7 s that were left, so the clip's own end adds none either.
    p->stop();
    p->stop();
    frame();
    EXPECT_EQ(finished.count, 1);
    run(3);
    EXPECT_EQ(finished.count, 1);
}

// Uses no fixture, so there is no view to draw on, and the null player is chosen without
// setUsesNullPlayer.
TEST(MoviePlayerWithoutView, TheNullPlayerIsChosenWhenNothingDraws) {
    Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
    ASSERT_TRUE(p);
    EXPECT_NE(dynamic_cast<NullMoviePlayer*>(p.get()), nullptr);
    EXPECT_NE(p->view(), nullptr);  // a view to place all the same
    int count = 0;
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kMPMoviePlayerPlaybackDidFinishNotification, p.get(), [&](NSNotification*) { ++count; });
    p->play();
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    ASSERT_NE(overlay, nullptr);
    // Steps the overlay by hand in place of a frame loop: 130 / 60 is about 2.17 s, past the end
    // of the 2 s clip.
    for (int i = 0; i < 130; ++i) overlay->advance(1.0 / 60);
    EXPECT_EQ(count, 1);
    // The lambda refers to the local count, so it must be removed before the test returns.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(MoviePlayerTest, TheSoundTrackPlaysThroughOpenALAndPausesWithThePicture) {
    // Loopback renders the sound into memory, where it can be measured, and the Manual drive
    // leaves feeding the player to pump(). Both are set before the output is opened and the player
    // made.
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    ALCcontext* ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    alcMakeContextCurrent(ctx);
    {
        // The inner block releases the player, and its sound with it, before the audio output is
        // closed.
        Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
        auto* decoding = dynamic_cast<FFmpegMoviePlayer*>(p.get());
        ASSERT_NE(decoding, nullptr);
        p->prepareToPlay();
        platform::StreamingPlayer* sound = decoding->soundPlayer();
        ASSERT_NE(sound, nullptr);
        // Pumps first, since nothing else feeds the player under the Manual drive, then renders a
        // block and measures the level of its first channel.
        auto loudness = [&] {
            sound->pump();
            std::vector<float> out = platform::renderLoopback(4096);
            return platform::rmsOfChannel(out, 0, 512);
        };
        EXPECT_LT(loudness(), 0.001);  // prepared, not playing
        p->play();
        run(0.1);
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_GT(loudness(), 0.01);
        p->pause();
        EXPECT_FALSE(sound->isPlaying());
        // This block is thrown away, as it may still hold the tail of what was playing; the next
        // one has to be silent.
        loudness();
        EXPECT_LT(loudness(), 0.001);
        p->play();
        EXPECT_TRUE(sound->isPlaying());
        p->stop();
        EXPECT_FALSE(sound->isPlaying());
    }
    platform::closeAudioOutput(ctx);
    // The drive and the output mode are global, so they go back to their usual values for the
    // tests that follow.
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Worker);
    platform::setAudioOutputMode(platform::AudioOutputMode::Default);
}

// A resumed movie starts its sound where the picture starts: the seek moves the sound track to the same
// time (and back to the start for 0), not only on rewinds.
TEST_F(MoviePlayerTest, ASeekToAStoredTimeMovesTheSoundTrackWithThePicture) {
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    ALCcontext* ctx = platform::openAudioOutput(44100);
    ASSERT_NE(ctx, nullptr);
    alcMakeContextCurrent(ctx);
    // Opened only to learn the sound track's own sample rate, which turns seconds into the frame
    // counts compared below.
    platform::AudioStreamDecoder track;
    ASSERT_TRUE(track.open(kClip)) << track.error();
    const double rate = track.sampleRate();
    track.close();
    {
        Ref<MoviePlayer> p(MoviePlayer::playerWithFile(kClip));
        auto* decoding = dynamic_cast<FFmpegMoviePlayer*>(p.get());
        ASSERT_NE(decoding, nullptr);
        p->prepareToPlay();
        platform::StreamingPlayer* sound = decoding->soundPlayer();
        ASSERT_NE(sound, nullptr);
        // Playing a little first means that the seeks start from a used sound track and a position
        // other than 0.
        p->play();
        run(0.3);
        p->pause();
        struct Case {
            double at;
        };
        // One jump forward, one back and one to the very start, as each may take a different path
        // in the sound track.
        for (const Case c : {Case{1.25}, Case{0.5}, Case{0.0}}) {
            p->setInitialPlaybackTime(c.at);
            p->play();
            // The frames before the stored time count as played; what the device took since is a part of
            // one chunk at most.
            const double frames = static_cast<double>(sound->framesPlayed());
            // One frame of slack covers rounding. At a rate of 44100, for example, 1.25 s is frame
            // 55125, so the count must lie from 55124 up to, but not including, 57330.
            EXPECT_GE(frames, c.at * rate - 1) << c.at;
            EXPECT_LT(frames, c.at * rate + 0.05 * rate) << c.at;
            // No frame has run since play(), so the movie's clock must still be exactly at the
            // stored time.
            EXPECT_NEAR(p->currentPlaybackTime(), c.at, 1e-9) << c.at;
            p->pause();
        }
        p->stop();
    }
    platform::closeAudioOutput(ctx);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Worker);
    platform::setAudioOutputMode(platform::AudioOutputMode::Default);
}
