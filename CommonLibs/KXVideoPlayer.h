// Full-screen movies over the game with the platform's movie player, without controls; a tap on the
// transparent overlay above the movie skips it unless skipping is off. One shared instance does the work
// on the main thread: a class operation called on the main thread runs at once, from another thread it is
// queued there and the caller goes on.
//
//   KXVideoPlayer::setDelegate(this);                  // movieStartsPlaying, moviePlaybackFinished
//   KXVideoPlayer::playMovieWithPath(bundle + "/start.mov");
//
// The delegate hears moviePlaybackFinished exactly once for each movie that started, also when no player
// can be made for the file (it then comes at once). A missing file starts nothing and tells nothing.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "overlay/MoviePlayer.h"
#include "overlay/UIView.h"

class NSNotification;

// Not retained; both operations are required.
class KXVideoPlayerDelegate {
public:
    virtual ~KXVideoPlayerDelegate() = default;
    virtual void movieStartsPlaying() = 0;
    virtual void moviePlaybackFinished() = 0;
};

// The transparent tap catcher over the movie.
class VideoOverlayView : public UIView {
public:
    bool initWithFrame(const CGRect& frame) override;
    bool touchBegan(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;
    void touchCancelled() override { _touch = false; }

private:
    bool _touch = false;
};

class KXVideoPlayer : public NSObject {
public:
    // The one instance, made on first use; it lives to the end of the process.
    static KXVideoPlayer* sharedInstance();

    // ---- Class operations --------------------------------------------------------------------------
    // Nothing for an empty path or one that names no regular file.
    static void playMovieWithPath(const std::string& path);
    static void setDelegate(KXVideoPlayerDelegate* delegate);
    static void setNoSkip(bool noSkip);
    static void userCancelPlaying();
    static void cancelPlaying();
    static bool isPlaying();
    static void updateOrientationWithOrientation(int32_t orientation);

    // ---- Instance operations -----------------------------------------------------------------------
    void playMovieAtURL(const std::string& path);
    void preparedToPlayerCallback(NSNotification* notification);
    void setupViewAndPlay();
    void movieFinishedCallback(MoviePlayer* player);
    void userCancelPlayingNow();
    void cancelPlayingNow();
    void updateOrientation(int32_t orientation);
    bool noSkip() const { return _noSkip; }
    bool playing() const { return _playing.load(); }
    MoviePlayer* movie() const { return _theMovie.get(); }
    VideoOverlayView* videoOverlayView() const { return _videoOverlayView.get(); }
    // The movie view's turn (radians) after the last orientation update.
    float movieRotation() const { return _movieRotation; }

    // Makes the players (tests give their own; empty: MoviePlayer::playerWithFile).
    static void setMovieFactory(std::function<MoviePlayer*(const std::string& path)> factory);

private:
    void endMovie(MoviePlayer* player);

    Ref<MoviePlayer> _theMovie;
    Ref<VideoOverlayView> _videoOverlayView;
    std::atomic<bool> _playing{false};
    std::atomic<bool> _noSkip{false};
    KXVideoPlayerDelegate* _delegate = nullptr;
    NSObject* _finishObserver = nullptr;
    float _movieRotation = 0;
};
