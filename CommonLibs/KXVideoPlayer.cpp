#include "KXVideoPlayer.h"

#include <filesystem>
#include <mutex>
#include <numbers>

#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "overlay/OverlayRoot.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"

namespace {

std::function<MoviePlayer*(const std::string&)>& movieFactorySlot() {
    static std::function<MoviePlayer*(const std::string&)> factory;
    return factory;
}

// Runs at once on the main thread; from another thread queues it there without waiting.
void performOnMain(std::function<void()> task) {
    if (MainQueue::isMainThread()) task();
    else MainQueue::post(std::move(task));
}

// The interface orientation of the desktop window: portrait, always.
constexpr int32_t kVideoStatusBarOrientation = 1;

}  // namespace

// ---- VideoOverlayView ----------------------------------------------------------------------------------------

bool VideoOverlayView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setBackgroundColor(ccColor4B{0, 0, 0, 0});
    return true;
}

bool VideoOverlayView::touchBegan(const CGPoint& point) {
    if (!CGRectContainsPoint(bounds(), point)) return false;
    _touch = true;
    return true;
}

void VideoOverlayView::touchEnded(const CGPoint& point) {
    const bool was = _touch;
    _touch = false;
    if (was && CGRectContainsPoint(bounds(), point)) KXVideoPlayer::userCancelPlaying();
}

// ---- KXVideoPlayer: class operations -------------------------------------------------------------------------

KXVideoPlayer* KXVideoPlayer::sharedInstance() {
    static std::once_flag once;
    static KXVideoPlayer* instance = nullptr;
    std::call_once(once, [] {
        instance = new KXVideoPlayer();
        instance->init();
    });
    return instance;
}

void KXVideoPlayer::setMovieFactory(std::function<MoviePlayer*(const std::string&)> factory) {
    movieFactorySlot() = std::move(factory);
}

void KXVideoPlayer::playMovieWithPath(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
    performOnMain([path] { sharedInstance()->playMovieAtURL(path); });
}

void KXVideoPlayer::setDelegate(KXVideoPlayerDelegate* delegate) {
    performOnMain([delegate] { sharedInstance()->_delegate = delegate; });
}

void KXVideoPlayer::setNoSkip(bool noSkip) { sharedInstance()->_noSkip = noSkip; }
void KXVideoPlayer::userCancelPlaying() { performOnMain([] { sharedInstance()->userCancelPlayingNow(); }); }
void KXVideoPlayer::cancelPlaying() { performOnMain([] { sharedInstance()->cancelPlayingNow(); }); }
bool KXVideoPlayer::isPlaying() { return sharedInstance()->playing(); }

void KXVideoPlayer::updateOrientationWithOrientation(int32_t orientation) {
    performOnMain([orientation] { sharedInstance()->updateOrientation(orientation); });
}

// ---- KXVideoPlayer: instance operations ----------------------------------------------------------------------

void KXVideoPlayer::playMovieAtURL(const std::string& path) {
    Ref<KXVideoPlayer> keep(this);
    _playing = true;
    if (_delegate) _delegate->movieStartsPlaying();
    auto& factory = movieFactorySlot();
    _theMovie = factory ? factory(path) : MoviePlayer::playerWithFile(path);
    if (!_theMovie) {
        // No player for the file: the movie has already been announced, so it ends at once rather than
        // leaving the caller waiting for a finish that would never come.
        _playing = false;
        if (_delegate) _delegate->moviePlaybackFinished();
        return;
    }
    _theMovie->setControlStyle(MPMovieControlStyleNone);
    MoviePlayer* player = _theMovie.get();
    _finishObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        kMPMoviePlayerPlaybackDidFinishNotification, player, [this, player](NSNotification*) { movieFinishedCallback(player); });
    // The platform's player prepares at once when asked; a file that does not open still shows and ends
    // through the player's one finish notice.
    _theMovie->prepareToPlay();
    setupViewAndPlay();
}

void KXVideoPlayer::preparedToPlayerCallback(NSNotification*) {
    if (_theMovie && _theMovie->isPreparedToPlay()) setupViewAndPlay();
}

void KXVideoPlayer::setupViewAndPlay() {
    if (!_theMovie) return;
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    const CGSize window = overlay->viewSize();
    if (UIView* view = _theMovie->view()) {
        // A landscape-shaped view on the portrait window, centred on it.
        overlay->addSubview(view);
        view->setHidden(false);
        view->setFrame(CGRectMake(0, 0, window.height, window.width));
        view->setCenter(CGPointMake(window.width / 2, window.height / 2));
        updateOrientation(kVideoStatusBarOrientation);
    }
    _theMovie->play();
    if (!_theMovie) return;  // ended while starting
    const CGSize win = CCDirector::sharedDirector()->winSize();
    _videoOverlayView = obelCreate<VideoOverlayView>(
        [&](VideoOverlayView* v) { return v->initWithFrame(CGRectMake(0, 0, win.height, win.width)); });
    if (_videoOverlayView) overlay->addSubview(_videoOverlayView.get());
}

void KXVideoPlayer::updateOrientation(int32_t orientation) {
    if (!_theMovie || !_theMovie->view()) return;
    constexpr float half = std::numbers::pi_v<float> / 2;
    if (orientation == 3) _movieRotation = half;
    else if (orientation == 4) _movieRotation = -half;
    else return;
    // The node turns clockwise for positive degrees, as the view's transform does on a y-down screen.
    _theMovie->view()->setRotation(_movieRotation * 180 / std::numbers::pi_v<float>);
}

void KXVideoPlayer::movieFinishedCallback(MoviePlayer* player) {
    if (!player || player != _theMovie.get()) return;
    endMovie(player);
}

void KXVideoPlayer::endMovie(MoviePlayer* player) {
    Ref<KXVideoPlayer> keep(this);
    Ref<MoviePlayer> hold(player);
    if (_finishObserver) {
        NSNotificationCenter::defaultCenter()->removeObserver(_finishObserver);
        _finishObserver = nullptr;
    }
    if (UIView* view = player->view()) view->removeFromSuperview();
    _theMovie.reset();
    _playing = false;
    _movieRotation = 0;
    if (_videoOverlayView) {
        _videoOverlayView->removeFromSuperview();
        _videoOverlayView.reset();
    }
    if (_delegate) _delegate->moviePlaybackFinished();
}

void KXVideoPlayer::userCancelPlayingNow() {
    if (!_noSkip) cancelPlayingNow();
}

void KXVideoPlayer::cancelPlayingNow() {
    if (!_theMovie) return;
    Ref<MoviePlayer> player(_theMovie.get());
    player->stop();
    // The platform's finish notice comes on the next overlay step; the movie ends now, and the notice
    // then finds no observer.
    if (_theMovie.get() == player.get()) endMovie(player.get());
}
