// The movie player: plays a movie file with no controls over the whole view and posts
// kMPMoviePlayerPlaybackDidFinishNotification (object: the player) once, on the main thread, when it ends.
//
//   MoviePlayer* p = MoviePlayer::playerWithFile(bundlePath + "/start.mov");
//   p->prepareToPlay();
//   p->view()->setFrame(CGRectMake(0, 0, 320, 480));
//   OverlayRoot::sharedOverlay()->addSubview(p->view());
//   NSNotificationCenter::defaultCenter()->addObserver(this, sel, kMPMoviePlayerPlaybackDidFinishNotification, p);
//   p->play();
//
// Two players: `FFmpegMoviePlayer` decodes the pictures into a texture drawn in its view and the sound
// into an OpenAL source (when an OpenAL context is current); `NullMoviePlayer` shows nothing and ends
// after the file's duration. `playerWithFile` gives the decoding player when views draw, else the null one
// (headless tools and tests without a view; `setUsesNullPlayer` forces it).
//
// Time runs on the overlay's clock (the fixed step headless), so a paused director does not stop a movie.
// A missing, cut or damaged file ends playback at once: the notice comes on the next overlay step, after
// the caller had the chance to observe it, and exactly once. Tapping to skip is the caller's: `stop` ends
// the movie and posts the notice too.
#pragma once

#include <string>

#include "overlay/UIView.h"

inline constexpr const char* kMPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";

enum MPMoviePlaybackState { MPMoviePlaybackStateStopped = 0, MPMoviePlaybackStatePlaying = 1, MPMoviePlaybackStatePaused = 2 };
enum MPMovieControlStyle { MPMovieControlStyleNone = 0, MPMovieControlStyleEmbedded = 1, MPMovieControlStyleFullscreen = 2 };

class MoviePlayer : public NSObject {
public:
    static MoviePlayer* playerWithFile(const std::string& path);
    static void setUsesNullPlayer(bool on);
    static bool usesNullPlayer();

    ~MoviePlayer() override;
    virtual bool initWithFile(const std::string& path);

    // Opens the file (play does so when it was not done).
    void prepareToPlay();
    bool isPreparedToPlay() const { return _prepared; }
    void play();
    void pause();
    // Ends playback; the finished notice follows as for a movie that ran out.
    void stop();

    // The time the next play starts from (seconds); the current time jumps there at play.
    void setInitialPlaybackTime(double seconds);
    double initialPlaybackTime() const { return _initialTime; }
    double currentPlaybackTime() const { return _time; }
    // How far the movie has been played out (its buffered part), in seconds.
    virtual double playableDuration() const { return _time; }
    // The file's duration, 0 before preparing or when it declares none.
    double duration() const { return _duration; }
    MPMoviePlaybackState playbackState() const { return _state; }
    bool hasFinished() const { return _finished; }
    // Whether the file could not be played (it ended at once).
    bool failedToOpen() const { return _openFailed; }

    void setShouldAutoplay(bool on) { _autoplay = on; }
    bool shouldAutoplay() const { return _autoplay; }
    void setControlStyle(MPMovieControlStyle style) { _controlStyle = style; }
    MPMovieControlStyle controlStyle() const { return _controlStyle; }

    // The picture over the whole view; the caller gives it its frame and places it on the overlay.
    UIView* view() const { return _view.get(); }
    const std::string& path() const { return _path; }

protected:
    // Opens the file; answers the duration through `duration`. False when it cannot be played.
    virtual bool openMovie(double* duration) = 0;
    // Shows the movie at `time`; false when it cannot go on (a damaged picture).
    virtual bool showTime(double time) = 0;
    // Whether every picture was shown (the end may come before the declared duration).
    virtual bool picturesEnded() const { return false; }
    virtual void startSound() {}
    virtual void pauseSound() {}
    virtual void seekTo(double time) { (void)time; }
    // Ends playback and posts the notice on the next overlay step (once).
    void finish();

    Ref<UIView> _view;

private:
    void tick(double dt);
    void stopTicking();

    std::string _path;
    bool _prepared = false;
    bool _openFailed = false;
    bool _finished = false;
    bool _autoplay = true;
    MPMovieControlStyle _controlStyle = MPMovieControlStyleEmbedded;
    MPMoviePlaybackState _state = MPMoviePlaybackStateStopped;
    double _initialTime = -1;
    double _time = 0;
    double _duration = 0;
    uint64_t _ticker = 0;
};

// Shows nothing; ends after the file's duration, at once when the file does not open.
class NullMoviePlayer : public MoviePlayer {
protected:
    bool openMovie(double* duration) override;
    bool showTime(double) override { return true; }
    bool picturesEnded() const override { return true; }
};
