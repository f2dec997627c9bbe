// The one owner of the application's sound: the OpenAL effects engine, two long audio sources (channel 0
// is the background music), the audio-session mode, and what happens when the application resigns or an
// audio interruption comes. Beside it: `CDLongAudioSource` (a long file streamed by the platform player)
// and `CDBufferManager` (file names to engine buffer ids, freed ids reused last-in-first-out).
//
// Usage:
//   CDAudioManager::configure(kAMModeEffectsPlusMusic);          // optional, before the first use
//   CDAudioManager* am = CDAudioManager::sharedManager();
//   am->setResignBehavior(kAMResignDoNothing, true);             // follow the application notifications
//   am->playBackgroundMusic("music.m4a", true);
//   am->soundEngine()->playSound(...);
//   CDAudioManager::end();                                       // releases everything
//
// The music player finishes on its worker; the finish notice reaches the delegate on the main thread
// (through MainQueue, drained by the frame loop), or at once when the player is pumped on the main thread.
// Application activity arrives as the notifications "UIApplicationWillResignActiveNotification",
// "UIApplicationDidBecomeActiveNotification" and "UIApplicationWillTerminateNotification" of the default
// notification centre.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sound/CDSoundEngine.h"
#include "support/NSObject.h"
#include "support/Selectors.h"

namespace platform {
class StreamingPlayer;
}

// Posted with no object when the shared manager has been created (always on the main thread).
inline constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

enum tAudioManagerMode : int {
    kAMModeEffectsOnly = 0,
    kAMModeEffectsPlusMusic = 1,
    kAMModeEffectsPlusMusicIfNoOtherAudio = 2,
    kAMModeMediaPlayback = 3,
    kAMModePlayAndRecord = 4,
};

enum tAudioManagerResignBehavior : int {
    kAMResignDoNothing = 0,
    kAMResignStopAndResume = 1,
    kAMResignStop = 2,
};

enum tAudioManagerState : int {
    kAMStateUninitialised = 0,
    kAMStateInitialising = 1,
    kAMStateInitialised = 2,
};

enum tAudioSourceChannel : int {
    kASC_Left = 0,
    kASC_Right = 1,
};

enum tLongAudioSourceState : int {
    kLAS_Init = 0,
    kLAS_Loaded = 1,
};

class CDLongAudioSource;

// Told when a long audio source finishes or loads a new file (both optional).
class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) { (void)audioSource; }
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) { (void)audioSource; }
};

class CDLongAudioSource : public NSObject, public CDAudioInterruptProtocol {
public:
    CDLongAudioSource();
    ~CDLongAudioSource() override;
    bool init() override;

    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void rewind();
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float newVolume);
    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loopCount);

    // Player callbacks.
    void audioPlayerDidFinishPlaying(platform::StreamingPlayer* player, bool flag);
    void audioPlayerBeginInterruption(platform::StreamingPlayer* player);
    void audioPlayerEndInterruption(platform::StreamingPlayer* player);

    // The player of the loaded file, or nullptr (nothing loaded, or the file could not be opened).
    platform::StreamingPlayer* audioSourcePlayer() const { return _audioSourcePlayer.get(); }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }
    CDLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(CDLongAudioSourceDelegate* d) { _delegate = d; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool b) { _backgroundMusic = b; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool b) { _systemPaused = b; }
    int state() const { return _state; }

private:
    std::unique_ptr<platform::StreamingPlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    int _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr;  // not retained
    bool _mute = false;
    bool enabled_ = true;
    bool _backgroundMusic = false;
    bool _systemPaused = false;
    int _state = kLAS_Init;
    std::shared_ptr<CDLongAudioSource*> _alive;  // finish notices from the worker check it on the main thread
};

class CDAudioManager : public NSObject, public CDLongAudioSourceDelegate, public CDAudioInterruptProtocol {
public:
    static CDAudioManager* sharedManager();
    static int sharedManagerState();
    // Opens the sound device on a worker thread, then creates the shared manager on the main thread at the
    // main queue's next drain (sharedManagerState() tells when it is there).
    static void initAsynchronously(int mode);
    static void configure(int mode);
    static void end();
    // Waits for the worker of initAsynchronously; on the main thread also finishes the creation there.
    static void waitForAsynchronousInit();
    // Pause between the session activation retries after an interruption (0.5 s; tests shorten it).
    static void setSessionRetryDelay(double seconds);

    CDAudioManager();
    ~CDAudioManager() override;
    using NSObject::init;
    bool init(int mode);

    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(const std::string& category);
    bool isOtherAudioPlaying() const;
    void setMode(int mode);
    void badAlContextHandler();
    void badAlContextHandler(NSObject* notification);

    CDLongAudioSource* audioSourceForChannel(int channel) const;
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);
    bool isBackgroundMusicPlaying() const;
    bool isDeviceMuted() const;

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    void setBackgroundMusicCompletionListener(NSObject* listener, SEL_CallFunc selector);
    void setResignBehavior(int resignBehavior, bool autoHandle);

    void applicationWillResignActive(NSObject* notification);
    void applicationDidBecomeActive(NSObject* notification);
    void applicationWillTerminate(NSObject* notification);
    void applicationWillResignActive();
    void applicationDidBecomeActive();

    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;

    void beginInterruption();
    void endInterruption();
    void audioSessionInterrupted();
    void audioSessionResumed();

    CDSoundEngine* soundEngine() const { return _soundEngine; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    int mode() const { return _mode; }
    int resignBehavior() const { return _resignBehavior; }
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool isObservingAppEvents() const { return _isObservingAppEvents; }

private:
    Ref<CDSoundEngine> _soundEngine;
    CDLongAudioSource* _backgroundMusic = nullptr;
    std::vector<Ref<CDLongAudioSource>> _audioSourceChannels;
    std::string _audioSessionCategory;
    int _mode = kAMModeEffectsPlusMusicIfNoOtherAudio;
    SEL_CallFunc _backgroundMusicCompletionSelector = nullptr;
    NSObject* _backgroundMusicCompletionListener = nullptr;  // not retained
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAMResignDoNothing;
};

// Creates the shared audio manager on the worker thread that runs `main` (see initAsynchronously).
class CDAsynchInitialiser : public NSObject {
public:
    void main();
};

// Sound file names to sound-engine buffer ids; -1 means no buffer.
class CDBufferManager : public NSObject {
public:
    using NSObject::init;
    bool initWithEngine(CDSoundEngine* theSoundEngine);
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);
    std::size_t loadedCount() const { return _loadedBuffers.size(); }

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    CDSoundEngine* _soundEngine = nullptr;  // not retained
    int _nextBufferId = 0;
};
