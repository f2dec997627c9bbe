/*
 * Runs the application's sound around one shared manager, made either directly on first use or in
 * two steps, with the device opened on a worker and the object built on the main thread. The
 * static state that both paths share is guarded by one lock. Long files play through sources that
 * each own a streaming player; a finish notice travels from player to source to manager to the
 * registered listener. Resigning and interruptions change the session, then returning or resuming
 * restores it. A separate buffer manager gives sound files reusable engine ids.
 */
#include "sound/CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/AudioSession.h"
#include "platform/StreamingPlayer.h"
#include "platform/Threads.h"
#include "sound/CDUtilities.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"
#include "support/SharedInstances.h"

namespace {
constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// Recursive because locked functions call each other: initAsynchronously calls configure, and
// finishAsynchronousInit calls sharedManager. A plain mutex would deadlock there.
std::recursive_mutex gManagerLock;  // the class lock
CDAudioManager* gSharedManager = nullptr;
int gSharedManagerState = kAMStateUninitialised;
bool gConfigured = false;
int gConfiguredMode = kAMModeEffectsPlusMusicIfNoOtherAudio;
std::thread gAsynchInitialiser;
// Keeps the initialiser alive while the worker uses it through a raw pointer.
Ref<NSObject> gAsynchInitialiserObject;
double gRetryDelay = 0.5;

// Both creation paths register this, since a started worker needs joining even if no manager was
// ever made. Running it again is harmless because end() then finds nothing to release. The
// configured mode is cleared here and not in end(), so a manager made after a plain end() keeps
// the chosen mode.
void registerTeardown() {
    SharedInstances::registerReset("CDAudioManager", 10, [] {
        CDAudioManager::end();
        std::lock_guard<std::recursive_mutex> lock(gManagerLock);
        gConfigured = false;
        gConfiguredMode = kAMModeEffectsPlusMusicIfNoOtherAudio;
    });
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// CDLongAudioSource

CDLongAudioSource::CDLongAudioSource() = default;

// The token goes first, so a finish notice still waiting in the main queue finds it expired and
// does not touch this object.
CDLongAudioSource::~CDLongAudioSource() {
    _alive.reset();
    _audioSourcePlayer.reset();
}

// Must run before load(): without the token made here, the finish handler would hold an empty weak
// pointer and drop its notices.
bool CDLongAudioSource::init() {
    _state = kLAS_Init;
    _volume = 1.0f;
    _mute = false;
    enabled_ = true;
    _numberOfLoops = 0;
    _alive = std::make_shared<CDLongAudioSource*>(this);
    return true;
}

// Loading the path that is already loaded keeps the open player and only pauses and rewinds it,
// which makes a preload followed by a play cheap. Another path drops the old player before the new
// one is opened, so a failed load does not leave the previous sound playable.
void CDLongAudioSource::load(const std::string& filePath) {
    bool sameFile = false;
    if (_state == kLAS_Loaded) {
        if (filePath == _audioSourceFilePath) {
            sameFile = true;
            if (_audioSourcePlayer) {
                _audioSourcePlayer->pause();
                _audioSourcePlayer->setCurrentTime(0.0);
            }
        } else {
            _audioSourceFilePath.clear();
            _audioSourcePlayer.reset();
        }
    }
    if (!sameFile) {
        _audioSourceFilePath = filePath;
        std::string path = CDUtilities::fullPathFromRelativePath(filePath);
        auto player = std::make_unique<platform::StreamingPlayer>();
        if (!path.empty() && player->load(path)) {
            std::weak_ptr<CDLongAudioSource*> alive = _alive;
            platform::StreamingPlayer* raw = player.get();
            // The handler holds only a weak token, so it does not keep the source alive, and the
            // token is checked when the notice is delivered, not when it is posted. The raw player
            // pointer is merely passed along and never dereferenced, as the player may have been
            // replaced by then.
            player->setFinishHandler([alive, raw](bool successfully) {
                auto deliver = [alive, raw, successfully] {
                    if (auto self = alive.lock()) (*self)->audioPlayerDidFinishPlaying(raw, successfully);
                };
                if (MainQueue::isMainThread()) deliver();
                else MainQueue::post(deliver);
            });
            _audioSourcePlayer = std::move(player);
            // Sent only when a different file has been opened. The new player is already in place,
            // but the volume and loop count are applied after this call.
            if (_delegate) _delegate->cdAudioSourceFileDidChange(this);
        }
        // A file that cannot be opened leaves no player: every later operation does nothing.
    }
    if (_audioSourcePlayer) {
        // A new player knows nothing of settings made earlier on the source, so the stored values
        // are applied on each load.
        _audioSourcePlayer->setVolume(_mute ? 0.0f : _volume);
        _audioSourcePlayer->setNumberOfLoops(_numberOfLoops);
    }
    _state = kLAS_Loaded;
}

// An explicit play clears the mark left by resigning, so applicationDidBecomeActive will not start
// this source a second time.
void CDLongAudioSource::play() {
    if (!enabled_) return;
    _systemPaused = false;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

void CDLongAudioSource::stop() {
    if (_audioSourcePlayer) _audioSourcePlayer->stop();
}

void CDLongAudioSource::pause() {
    if (_audioSourcePlayer) _audioSourcePlayer->pause();
}

void CDLongAudioSource::rewind() {
    if (_audioSourcePlayer) _audioSourcePlayer->setCurrentTime(0.0);
}

// Leaves _systemPaused alone; applicationDidBecomeActive clears it after calling this.
void CDLongAudioSource::resume() {
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

bool CDLongAudioSource::isPlaying() const {
    if (_state == kLAS_Init) return false;
    return _audioSourcePlayer && _audioSourcePlayer->isPlaying();
}

// While muted, the new volume is only stored, and setMute(false) applies it: mute, setVolume(0.3),
// unmute ends at 0.3.
void CDLongAudioSource::setVolume(float newVolume) {
    _volume = newVolume;
    if (_state != kLAS_Init && !_mute && _audioSourcePlayer) _audioSourcePlayer->setVolume(newVolume);
}

void CDLongAudioSource::setMute(bool muteValue) {
    if (_mute == muteValue) return;
    if (_audioSourcePlayer) _audioSourcePlayer->setVolume(muteValue ? 0.0f : _volume);
    _mute = muteValue;
}

// Disabling pauses and rewinds. Enabling again does not restart anything; play() has to be called.
void CDLongAudioSource::setEnabled(bool enabledValue) {
    if (enabled_ == enabledValue) return;
    enabled_ = enabledValue;
    if (!enabled_) {
        pause();
        rewind();
    }
}

void CDLongAudioSource::setNumberOfLoops(int loopCount) {
    if (_audioSourcePlayer) _audioSourcePlayer->setNumberOfLoops(loopCount);
    _numberOfLoops = loopCount;
}

// The delegate learns only which source ended, not whether playback succeeded.
void CDLongAudioSource::audioPlayerDidFinishPlaying(platform::StreamingPlayer* player, bool flag) {
    (void)player;
    (void)flag;
    if (_delegate) _delegate->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(platform::StreamingPlayer* player) { (void)player; }

// Background music comes back only if the current mode allows it; other sources skip that check.
void CDLongAudioSource::audioPlayerEndInterruption(platform::StreamingPlayer* player) {
    (void)player;
    if (_backgroundMusic && !CDAudioManager::sharedManager()->willPlayBackgroundMusic()) return;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

// ---------------------------------------------------------------------------------------------------------
// CDAudioManager: class side

CDAudioManager* CDAudioManager::sharedManager() {
    // The lock is held through the whole creation, so two threads cannot each make a manager. The
    // pointer is set before the notification, so observers may call sharedManager() at once. Code
    // run from init() must not: the pointer is still null there and the recursive lock would let a
    // second creation begin.
    std::lock_guard<std::recursive_mutex> lock(gManagerLock);
    if (!gSharedManager) {
        int mode = gConfigured ? gConfiguredMode : kAMModeEffectsPlusMusicIfNoOtherAudio;
        auto* m = new CDAudioManager();
        m->init(mode);
        gSharedManager = m;
        gSharedManagerState = kAMStateInitialised;
        registerTeardown();
        NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_AudioManagerInitialised, nullptr);
    }
    return gSharedManager;
}

int CDAudioManager::sharedManagerState() {
    std::lock_guard<std::recursive_mutex> lock(gManagerLock);
    return gSharedManagerState;
}

void CDAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::recursive_mutex> lock(gManagerLock);
    // A second call, or one made after the manager exists, is ignored together with its mode.
    if (gSharedManagerState != kAMStateUninitialised) return;
    gSharedManagerState = kAMStateInitialising;
    configure(mode);
    registerTeardown();
    Ref<CDAsynchInitialiser> initialiser = Ref<CDAsynchInitialiser>::adopt(new CDAsynchInitialiser());
    // The worker only reads the object; it is released here, on the calling thread, after the join.
    gAsynchInitialiser = platform::startThread([initialiser = initialiser.get()] { initialiser->main(); });
    gAsynchInitialiserObject = initialiser.get();
}

namespace {
// On the main thread: the manager made and announced, unless it was ended meanwhile.
void finishAsynchronousInit() {
    // Both the queued call and waitForAsynchronousInit can arrive here, and the later one does
    // nothing. The state is back to uninitialised if end() came first, or already initialised if
    // someone called sharedManager() directly.
    std::lock_guard<std::recursive_mutex> lock(gManagerLock);
    if (gSharedManagerState == kAMStateInitialising && !gSharedManager) CDAudioManager::sharedManager();
}

// The worker, when there is one, has done its part (the device is open and waiting). The initialiser object
// belongs to the main thread, which made it: a worker that waited leaves its release to the main thread's own
// wait or end.
void joinInitialiser() {
    if (gAsynchInitialiser.joinable()) gAsynchInitialiser.join();
    if (MainQueue::isMainThread()) gAsynchInitialiserObject.reset();
}
}  // namespace

// Off the main thread, a return from here means only that the device step is over; the manager may
// not exist yet.
void CDAudioManager::waitForAsynchronousInit() {
    joinInitialiser();
    // The main thread need not wait for its queue's next drain; elsewhere the drain does it.
    if (MainQueue::isMainThread()) finishAsynchronousInit();
}

// The slow part, the device, on the worker; objects are made, counted and announced on the main thread.
void CDAsynchInitialiser::main() {
    // The device is prepared before the post, so the main thread does not begin the creation while
    // it is still being opened.
    CDSoundEngine::prepareOutput();
    MainQueue::post(finishAsynchronousInit);
}
// Affects only a manager created later; an existing one changes through setMode.
void CDAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(gManagerLock);
    gConfiguredMode = mode;
    gConfigured = true;
}

// The worker is joined first, so it cannot prepare an output after the discard. The pointer is
// detached under the lock but released outside it, so the destructor does not run with the lock
// held. A creation still queued then sees the uninitialised state and does nothing.
void CDAudioManager::end() {
    joinInitialiser();
    CDSoundEngine::discardPreparedOutput();  // opened by a creation that never finished
    CDAudioManager* m = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(gManagerLock);
        m = gSharedManager;
        gSharedManager = nullptr;
        gSharedManagerState = kAMStateUninitialised;
    }
    if (m) m->release();
}

void CDAudioManager::setSessionRetryDelay(double seconds) { gRetryDelay = seconds; }

// ---------------------------------------------------------------------------------------------------------
// CDAudioManager: instances

CDAudioManager::CDAudioManager() = default;

// The mode is applied before the engine is made, so the session category is already requested by
// then.
bool CDAudioManager::init(int mode) {
    _mode = mode;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _audioSessionActive = false;
    enabled_ = true;
    _isObservingAppEvents = false;
    _resignBehavior = kAMResignDoNothing;
    setMode(mode);
    _soundEngine = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
    _soundEngine->init();
    for (int i = 0; i < 2; ++i) {
        auto* s = new CDLongAudioSource();
        s->init();
        _audioSourceChannels.push_back(Ref<CDLongAudioSource>::adopt(s));
    }
    // Only channel 0 gets the flag and the delegate, so only its end reaches the completion
    // listener. _backgroundMusic is a plain pointer into the channel list, which owns the source.
    _audioSourceChannels[0]->setBackgroundMusic(true);
    _backgroundMusic = _audioSourceChannels[0];
    _backgroundMusic->setDelegate(this);
    NSNotificationCenter::defaultCenter()->addObserver(
        this, notification_selector(CDAudioManager::badAlContextHandler), kCDN_BadAlContext, nullptr);
    return true;
}

// Music stops while its source still exists, and the observers go before the members do, so no
// notification reaches a half-destroyed manager.
CDAudioManager::~CDAudioManager() {
    if (_backgroundMusic) stopBackgroundMusic();
    _soundEngine.reset();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    audioSessionSetActive(false);
    _backgroundMusic = nullptr;
    _audioSourceChannels.clear();
}

// _audioSessionActive changes only when the platform accepts the request; audioSessionResumed
// retries on the false result.
bool CDAudioManager::audioSessionSetActive(bool active) {
    if (!platform::AudioSession::shared().setActive(active)) return false;
    _audioSessionActive = active;
    return true;
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
    return platform::AudioSession::shared().setCategory(category);
}

bool CDAudioManager::isOtherAudioPlaying() const { return platform::AudioSession::shared().isOtherAudioPlaying(); }

// Sets the category and the flag that later play and resume calls consult. It does not stop music
// that is already playing.
void CDAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
        case kAMModeEffectsOnly:
            _audioSessionCategory = platform::AVAudioSessionCategoryAmbient;
            _willPlayBackgroundMusic = false;
            break;
        case kAMModeEffectsPlusMusic:
            _audioSessionCategory = platform::AVAudioSessionCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
            break;
        case kAMModeMediaPlayback:
            _audioSessionCategory = platform::AVAudioSessionCategoryPlayback;
            _willPlayBackgroundMusic = true;
            break;
        case kAMModePlayAndRecord:
            _audioSessionCategory = platform::AVAudioSessionCategoryPlayAndRecord;
            _willPlayBackgroundMusic = true;
            break;
        default:  // kAMModeEffectsPlusMusicIfNoOtherAudio and anything unknown
            // Decided afresh on each call. If other audio is playing, the ambient category mixes
            // with it and our music stays off; otherwise solo ambient silences others and our
            // music may play.
            if (isOtherAudioPlaying()) {
                _audioSessionCategory = platform::AVAudioSessionCategoryAmbient;
                _willPlayBackgroundMusic = false;
            } else {
                _audioSessionCategory = platform::AVAudioSessionCategorySoloAmbient;
                _willPlayBackgroundMusic = true;
            }
            break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

void CDAudioManager::badAlContextHandler(NSObject*) { badAlContextHandler(); }

// A bad context during an interruption, with none current, is treated as the end of that
// interruption. At other times nothing happens.
void CDAudioManager::badAlContextHandler() {
    if (_interrupted && !alcGetCurrentContext()) audioSessionResumed();
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || static_cast<std::size_t>(channel) >= _audioSourceChannels.size()) return nullptr;
    return _audioSourceChannels[channel];
}

// Null means a bad channel, not a bad file: a file that fails to open still returns the source,
// with a null audioSourcePlayer().
CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* s = audioSourceForChannel(channel);
    if (s) s->load(filePath);
    return s;
}

bool CDAudioManager::isBackgroundMusicPlaying() const { return _backgroundMusic && _backgroundMusic->isPlaying(); }

// An empty output route is taken to mean that the device is muted.
bool CDAudioManager::isDeviceMuted() const { return platform::AudioSession::shared().route().empty(); }

// Muting sets the sources' volume to zero and does not pause them, so playing music runs on
// silently.
void CDAudioManager::setMute(bool muteValue) {
    if (_mute == muteValue) return;
    _mute = muteValue;
    if (_soundEngine) _soundEngine->setMute(muteValue);
    for (auto& c : _audioSourceChannels) c->setMute(muteValue);
}

void CDAudioManager::setEnabled(bool enabledValue) {
    if (enabled_ == enabledValue) return;
    enabled_ = enabledValue;
    if (_soundEngine) _soundEngine->setEnabled(enabledValue);
    for (auto& c : _audioSourceChannels) c->setEnabled(enabledValue);
}

// Also pauses and rewinds the music if this same file is playing.
void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { _backgroundMusic->load(filePath); }

// A loop count of -1 repeats without end and 0 plays once. When the mode forbids music or the
// manager is muted, the file is loaded but not started, and unmuting later does not start it.
void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    _backgroundMusic->load(filePath);
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->play();
}

void CDAudioManager::stopBackgroundMusic() { _backgroundMusic->stop(); }
void CDAudioManager::pauseBackgroundMusic() { _backgroundMusic->pause(); }
void CDAudioManager::rewindBackgroundMusic() { _backgroundMusic->rewind(); }

void CDAudioManager::resumeBackgroundMusic() {
    if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->resume();
}

// The listener is not retained, so it must be cleared here with null before it is destroyed. Both
// arguments are needed for a call to be made.
void CDAudioManager::setBackgroundMusicCompletionListener(NSObject* listener, SEL_CallFunc selector) {
    _backgroundMusicCompletionListener = listener;
    _backgroundMusicCompletionSelector = selector;
}

// The observers are added at most once. A later call with autoHandle false changes the behaviour
// but does not remove them. Without them, the owner has to call the application methods itself.
void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
    if (!_isObservingAppEvents && autoHandle) {
        NSNotificationCenter* nc = NSNotificationCenter::defaultCenter();
        nc->addObserver(this, notification_selector(CDAudioManager::applicationWillResignActive),
                        UIApplicationWillResignActiveNotification, nullptr);
        nc->addObserver(this, notification_selector(CDAudioManager::applicationDidBecomeActive),
                        UIApplicationDidBecomeActiveNotification, nullptr);
        nc->addObserver(this, notification_selector(CDAudioManager::applicationWillTerminate),
                        UIApplicationWillTerminateNotification, nullptr);
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive(NSObject*) { applicationWillResignActive(); }
void CDAudioManager::applicationDidBecomeActive(NSObject*) { applicationDidBecomeActive(); }
void CDAudioManager::applicationWillTerminate(NSObject*) { stopBackgroundMusic(); }

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Done for each behaviour, even kAMResignDoNothing; setMode restores the proper category on
    // return.
    audioSessionSetCategory(platform::AVAudioSessionCategoryAmbient);
    switch (_resignBehavior) {
        case kAMResignStop:
            for (auto& c : _audioSourceChannels) c->stop();
            break;
        case kAMResignStopAndResume:
            for (auto& c : _audioSourceChannels) {
                // Recorded before the stop, since afterwards isPlaying() could no longer tell.
                // Sources that were silent get false and stay silent on return.
                c->setSystemPaused(c->isPlaying());
                c->stop();
            }
            break;
        default:
            break;
    }
}

// An activation without an earlier resign is ignored. setMode runs before the resume check because
// it recalculates _willPlayBackgroundMusic: in the if-no-other-audio mode, music the user started
// meanwhile keeps all channels from resuming.
void CDAudioManager::applicationDidBecomeActive() {
    if (!_resigned) return;
    _resigned = false;
    setMode(_mode);
    if (_resignBehavior == kAMResignStopAndResume && _willPlayBackgroundMusic) {
        for (auto& c : _audioSourceChannels) {
            if (c->systemPaused()) {
                c->resume();
                c->setSystemPaused(false);
            }
        }
    }
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) {
    (void)audioSource;
    if (_backgroundMusicCompletionSelector && _backgroundMusicCompletionListener)
        (_backgroundMusicCompletionListener->*_backgroundMusicCompletionSelector)();
}

void CDAudioManager::beginInterruption() { audioSessionInterrupted(); }
void CDAudioManager::endInterruption() { audioSessionResumed(); }

void CDAudioManager::audioSessionInterrupted() {
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) alcMakeContextCurrent(nullptr);
    alGetError();
}

// The flag is cleared first, so a bad-context notice arriving during the retries does not start
// another resume. There is one attempt plus up to ten retries, and with the default delay of 0.5 s
// the calling thread can block for about 5 s. The context is restored even if activation never
// succeeds.
void CDAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    for (int attempt = 0; attempt < 10 && !active; ++attempt) {
        if (gRetryDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(gRetryDelay));
        active = audioSessionSetActive(true);
    }
    if (!alcGetCurrentContext() && _soundEngine && _soundEngine->openALContext())
        alcMakeContextCurrent(_soundEngine->openALContext());
    // Reading the error clears it, so a later check does not pick up one left from here.
    alGetError();
}

// ---------------------------------------------------------------------------------------------------------
// CDBufferManager

bool CDBufferManager::initWithEngine(CDSoundEngine* theSoundEngine) {
    _soundEngine = theSoundEngine;
    // Space reserved in advance, not a limit on the number of sounds.
    _loadedBuffers.reserve(64);
    _nextBufferId = 0;
    return true;
}

// Freed ids are used before new ones: a gets 0, b gets 1, and after a is released, c gets 0. A
// failed load puts its id back for the next file and returns -1. The path is the key exactly as
// written, so two spellings of one file take two buffers.
int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto it = _loadedBuffers.find(filePath);
    if (it != _loadedBuffers.end()) return it->second;
    if (!create) return -1;
    int soundId;
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (_soundEngine && _soundEngine->loadBuffer(soundId, filePath)) {
        _loadedBuffers[filePath] = soundId;
        return soundId;
    }
    _freedBuffers.push_back(soundId);
    return -1;
}

// Looks up with create false, so an unknown name is not loaded just to be released. There is no
// use count: one release unloads the sound for every caller, and an id kept afterwards may come to
// mean another file.
void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    int soundId = bufferForFile(filePath, false);
    if (soundId == -1) return;
    if (_soundEngine) _soundEngine->unloadBuffer(soundId);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(soundId);
}
