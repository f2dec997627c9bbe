/*
 * Runs a movie's life from opening to the finished notice, leaving pictures and sound to the
 * subclass. `play` prepares the file if needed, applies a requested start time, shows the first
 * picture, starts the sound and then registers a ticker with the overlay. Each tick advances
 * `_time` and asks the subclass to show that moment. Running out, damage, a failed opening and
 * `stop` all lead to `finish`, whose `_finished` flag is permanent: a finished player does not
 * play again.
 */
#include "overlay/MoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "sprites/CCSprite.h"
#include "support/CCArray.h"

#include "overlay/FFmpegMoviePlayer.h"
#include "overlay/OverlayRoot.h"
#include "platform/MovieDecoder.h"
#include "platform/SystemLog.h"
#include "support/NSNotificationCenter.h"

namespace {
bool gUseNull = false;

// The movie's view: black over the whole view; the picture (when there is one) fitted inside.
class MovieView : public UIView {
protected:
    void frameChanged() override {
        if (CCArray* kids = children())
            for (NSObject* o : *kids)
                if (auto* s = dynamic_cast<CCSprite*>(o)) fit(s);
    }

public:
    void fit(CCSprite* s) {
        const CGSize pic = s->contentSize();
        if (pic.width <= 0 || pic.height <= 0) return;
        // The smaller ratio keeps the whole picture visible. A 480×320 picture in a 320×480 view
        // gets min(0.67, 1.5) = 0.67, so it is about 320×213, centred at (160, 240).
        const float k = std::min(_frame.size.width / pic.width, _frame.size.height / pic.height);
        s->setScale(k);
        s->setPosition(CGPointMake(_frame.size.width / 2, _frame.size.height / 2));
    }
};
}  // namespace

MoviePlayer* MoviePlayer::playerWithFile(const std::string& path) {
    if (gUseNull || !OverlayRoot::canDraw())
        return obelCreate<NullMoviePlayer>([&](NullMoviePlayer* p) { return p->initWithFile(path); });
    return obelCreate<FFmpegMoviePlayer>([&](FFmpegMoviePlayer* p) { return p->initWithFile(path); });
}

void MoviePlayer::setUsesNullPlayer(bool on) { gUseNull = on; }
bool MoviePlayer::usesNullPlayer() { return gUseNull; }

bool MoviePlayer::initWithFile(const std::string& path) {
    if (!NSObject::init()) return false;
    _path = path;
    MovieView* v = obelCreate<MovieView>([](MovieView* m) { return m->initWithFrame(CGRectZero); });
    if (!v) return false;
    _view = v;
    return true;
}

MoviePlayer::~MoviePlayer() { stopTicking(); }

void MoviePlayer::prepareToPlay() {
    if (_prepared) return;
    // Set before opening, so a file that failed is not tried again by a later `play`.
    _prepared = true;
    double d = 0;
    if (!openMovie(&d)) {
        _openFailed = true;
        platform::systemLog("Movie: cannot play " + _path);
        return;
    }
    _duration = d;
}

void MoviePlayer::play() {
    if (_finished) return;
    prepareToPlay();
    if (_openFailed) {
        finish();
        return;
    }
    // A negative value means no start was requested. The request is used up here, so resuming
    // after a pause continues from `_time`.
    if (_initialTime >= 0) {
        _time = std::min(_initialTime, _duration);
        seekTo(_time);
        _initialTime = -1;
    }
    // Checked after the seek, so `play` on a running movie can still jump to a new start time.
    if (_state == MPMoviePlaybackStatePlaying) return;
    _state = MPMoviePlaybackStatePlaying;
    if (!showTime(_time)) {
        finish();
        return;
    }
    startSound();
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (overlay && !_ticker) _ticker = overlay->addTicker(this, [this](double dt) { tick(dt); });
}

void MoviePlayer::pause() {
    if (_state != MPMoviePlaybackStatePlaying) return;
    _state = MPMoviePlaybackStatePaused;
    pauseSound();
    stopTicking();
}

void MoviePlayer::stop() {
    if (_finished) return;
    finish();
}

void MoviePlayer::setInitialPlaybackTime(double seconds) {
    // NaN, infinite and negative times become 0, which still counts as a request and rewinds at
    // the next `play`.
    _initialTime = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void MoviePlayer::tick(double dt) {
    if (_state != MPMoviePlaybackStatePlaying || _finished) return;
    _time += dt;
    if (!showTime(_time)) {
        platform::systemLog("Movie: playback of " + _path + " stopped on a damaged picture");
        finish();
        return;
    }
    // The end: the declared duration has passed, or (with none declared) the pictures ran out.
    if ((_duration > 0 && _time >= _duration) || (_duration <= 0 && picturesEnded())) finish();
}

void MoviePlayer::stopTicking() {
    if (!_ticker) return;
    // `currentOverlay` creates nothing, so destroying a player late cannot bring a new overlay
    // into being.
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->cancel(_ticker);
    _ticker = 0;
}

void MoviePlayer::finish() {
    if (_finished) return;
    // Set first, so a nested or repeated call returns early and the notice is not queued twice.
    _finished = true;
    _state = MPMoviePlaybackStateStopped;
    pauseSound();
    stopTicking();
    // The notice comes on the next overlay step: a caller that starts playing and then observes still hears
    // it, and observers may release the player from inside.
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    auto post = [this](bool) {
        Ref<MoviePlayer> keep(this);
        NSNotificationCenter::defaultCenter()->postNotificationName(kMPMoviePlayerPlaybackDidFinishNotification, this);
    };
    // A tween of length 0 completes on the next advance. The overlay holds its owner weakly, so a
    // player freed before then posts nothing.
    if (overlay) overlay->tween(this, 0, OverlayCurve::Linear, {}, post);
    else post(true);
}

// Probing reads the duration without decoding pictures for display. If it is 0, the first tick
// ends the movie, since this player reports its pictures as ended.
bool NullMoviePlayer::openMovie(double* duration) {
    platform::MovieInfo info;
    std::string error;
    if (!platform::probeMovie(path(), &info, &error)) {
        platform::systemLog("Movie: " + error);
        return false;
    }
    *duration = info.duration;
    return true;
}
