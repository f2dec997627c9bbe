/*
 * Drives KXVideoPlayer's static calls through start, skip, cancel, natural end and failure, and
 * counts what the delegate hears. The fixture's recorder is the delegate, so a test starts a clip,
 * steps frames or taps, then compares the start and finish counts with isPlaying(). The settings
 * are static and outlive a test, so SetUp puts them in a known state and TearDown undoes them.
 * Clips run on the null player, except where a test needs the movie's view.
 */
#include <fstream>
#include <string>

#include "KXVideoPlayer.h"
#include "OverlayFixture.h"

namespace {

const std::string kVideoClip = std::string(OBEL_CONTENT_BUNDLE_DIR) + "/start.mov";

// Counts rather than flags, so that a second finish for the same clip shows up as 2.
class VideoRecorder : public KXVideoPlayerDelegate {
public:
    void movieStartsPlaying() override { ++starts; }
    void moviePlaybackFinished() override { ++finishes; }
    int starts = 0, finishes = 0;
};

class KXVideoPlayerTest : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        MoviePlayer::setUsesNullPlayer(true);  // the clip's duration, no decoding
        KXVideoPlayer::setDelegate(&rec);
        KXVideoPlayer::setNoSkip(false);
    }
    void TearDown() override {
        // Cancelling comes first, while rec is still the delegate and alive to hear a finish. The
        // pointer to it is cleared next, because rec goes with the fixture.
        KXVideoPlayer::cancelPlaying();
        KXVideoPlayer::setDelegate(nullptr);
        KXVideoPlayer::setMovieFactory({});
        MoviePlayer::setUsesNullPlayer(false);
        OverlayFixture::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    VideoRecorder rec;
};

TEST_F(KXVideoPlayerTest, MissingFileDoesNothing) {
    KXVideoPlayer::playMovieWithPath(::testing::TempDir() + "/no_such_clip.mov");
    KXVideoPlayer::playMovieWithPath("");
    KXVideoPlayer::playMovieWithPath(::testing::TempDir());  // a folder
    EXPECT_EQ(rec.starts, 0);
    EXPECT_FALSE(KXVideoPlayer::isPlaying());
}

TEST_F(KXVideoPlayerTest, TapSkipsAndFinishesOnce) {
    KXVideoPlayer::playMovieWithPath(kVideoClip);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_TRUE(KXVideoPlayer::isPlaying());
    frames(2);
    tap(CGPointMake(100, 100));
    EXPECT_FALSE(KXVideoPlayer::isPlaying());
    EXPECT_EQ(KXVideoPlayer::sharedInstance()->videoOverlayView(), nullptr);
    frames(5);  // the player's own finish notice finds no observer
    EXPECT_EQ(rec.finishes, 1);
}

TEST_F(KXVideoPlayerTest, NoSkipIgnoresTaps) {
    KXVideoPlayer::setNoSkip(true);
    KXVideoPlayer::playMovieWithPath(kVideoClip);
    frames(2);
    tap(CGPointMake(100, 100));
    frames(2);
    EXPECT_TRUE(KXVideoPlayer::isPlaying());
    EXPECT_EQ(rec.finishes, 0);
    KXVideoPlayer::cancelPlaying();  // the program may still cancel
    EXPECT_FALSE(KXVideoPlayer::isPlaying());
    EXPECT_EQ(rec.finishes, 1);
}

TEST_F(KXVideoPlayerTest, CancelWithNothingPlayingDoesNothing) {
    KXVideoPlayer::cancelPlaying();
    KXVideoPlayer::userCancelPlaying();
    EXPECT_EQ(rec.starts + rec.finishes, 0);
}

TEST_F(KXVideoPlayerTest, ClipRunsOutWithOneFinish) {
    KXVideoPlayer::playMovieWithPath(kVideoClip);
    const double length = KXVideoPlayer::sharedInstance()->movie()->duration();
    ASSERT_GT(length, 0);
    // At 60 frames a second a 2 s clip takes 120 frames; the 10 extra leave room for the finish to
    // arrive.
    frames(int(length * 60) + 10);
    EXPECT_FALSE(KXVideoPlayer::isPlaying());
    EXPECT_EQ(rec.finishes, 1);
}

TEST_F(KXVideoPlayerTest, MovieViewAndOverlayFramesOnThePortraitWindow) {
    MoviePlayer::setUsesNullPlayer(false);  // a player with a view
    KXVideoPlayer::playMovieWithPath(kVideoClip);
    KXVideoPlayer* p = KXVideoPlayer::sharedInstance();
    ASSERT_NE(p->movie(), nullptr);
    ASSERT_NE(p->movie()->view(), nullptr);
    // The 480 × 320 frame is centred on the 320 × 480 window: -80 + 240 = 160 and 80 + 160 = 240.
    EXPECT_TRUE(CGRectEqualToRect(p->movie()->view()->frame(), CGRectMake(-80, 80, 480, 320)));
    ASSERT_NE(p->videoOverlayView(), nullptr);
    EXPECT_TRUE(CGRectEqualToRect(p->videoOverlayView()->frame(), CGRectMake(0, 0, 480, 320)));
    EXPECT_FLOAT_EQ(p->movieRotation(), 0);  // portrait: unturned
    // Orientations 3 and 4 give a quarter turn, in radians, in opposite directions; 1 keeps the
    // last turn instead of going back to 0.
    KXVideoPlayer::updateOrientationWithOrientation(3);
    EXPECT_NEAR(p->movieRotation(), 1.5707964f, 1e-6);
    KXVideoPlayer::updateOrientationWithOrientation(4);
    EXPECT_NEAR(p->movieRotation(), -1.5707964f, 1e-6);
    KXVideoPlayer::updateOrientationWithOrientation(1);
    EXPECT_NEAR(p->movieRotation(), -1.5707964f, 1e-6);  // unchanged
}

TEST_F(KXVideoPlayerTest, DamagedClipStillEndsWithOneFinish) {
    const std::string bad = ::testing::TempDir() + "/kx_damaged_clip.mov";
    std::ofstream(bad) << "not a movie at all";
    KXVideoPlayer::playMovieWithPath(bad);
    // The file exists, so a start is reported, unlike for a missing path; the unreadable content
    // then leads to an ordinary finish.
    EXPECT_EQ(rec.starts, 1);
    frames(5);
    EXPECT_EQ(rec.finishes, 1);
    EXPECT_FALSE(KXVideoPlayer::isPlaying());
    std::remove(bad.c_str());
}

TEST_F(KXVideoPlayerTest, NoPlayerForTheClipEndsAtOnce) {
    KXVideoPlayer::setMovieFactory([](const std::string&) -> MoviePlayer* { return nullptr; });
    // Start and finish both arrive inside this call, before a frame runs.
    KXVideoPlayer::playMovieWithPath(kVideoClip);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_EQ(rec.finishes, 1);
    EXPECT_FALSE(KXVideoPlayer::isPlaying());
    frames(3);
    EXPECT_EQ(rec.finishes, 1);
}

}  // namespace
