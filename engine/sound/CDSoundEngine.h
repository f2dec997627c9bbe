// The OpenAL sound engine: short sounds loaded into numbered buffers and played on pooled sources taken
// round-robin from source groups.
//
// Usage:
//   CDSoundEngine* e = new CDSoundEngine(); e->init();          // owned by the audio manager in the game
//   e->loadBuffer(0, "shot.mp3");                                // buffer id 0
//   ALuint id = e->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);     // source name, CD_PLAY_REFUSED or CD_SOURCE_NONE
//   e->stopSound(id);
//   e->defineSourceGroups({8, 24});                              // group 0: 8 sources, group 1: 24
//   CDSoundSource* s = e->soundSourceForSound(0, 1);             // a source reserved for one caller
//
// With no sound device the engine is not functioning: plays are refused, loads fail, nothing crashes.
// Buffer and group ids from callers are range-checked (before any arithmetic on them). A load with no
// sound in it (null or empty data, a file the readers refuse) leaves the buffer failed, so its plays are
// refused rather than silent. Loading may happen on a worker (asynchronous
// loads); playing and the group operations belong to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "sound/CDOpenALSupport.h"
#include "support/NSObject.h"

struct ALCcontext_struct;
typedef struct ALCcontext_struct ALCcontext;

using CDALuint = unsigned int;

inline constexpr CDALuint CD_PLAY_REFUSED = 0xFEEDBAB;
inline constexpr CDALuint CD_SOURCE_NONE = 0xFEEDFAC;
inline constexpr int CD_MAX_SOURCES = 32;
inline constexpr int CD_BUFFERS_START = 64;
inline constexpr int CD_BUFFERS_INCREMENT = 16;
inline constexpr float CD_MIXER_DEFAULT_RATE = 44100.0f;

// Posted with no object: a play failed while no OpenAL context was current; a background load finished
// (posted on the main thread, from the main queue, once the loader is done).
inline constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
inline constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

enum : int { CD_BS_EMPTY = 0, CD_BS_LOADED = 1, CD_BS_FAILED = 2 };

// Objects that can be muted and switched off together.
class CDAudioInterruptProtocol {
public:
    virtual ~CDAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

// Objects with a transport: play, pause, stop, rewind, each answering success.
class CDAudioTransportProtocol {
public:
    virtual ~CDAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

struct _bufferInfo {
    CDALuint bufferId = 0;
    int bufferState = CD_BS_EMPTY;
    void* bufferData = nullptr;  // always null: PCM is freed after upload
    CDALenum format = 0;
    CDALsizei sizeInBytes = 0;
    CDALsizei frequencyInHertz = 0;
};

struct _sourceInfo {
    bool usable = false;  // created (nothing reads it)
    CDALuint sourceId = 0;
    CDALuint attachedBufferId = 0;
};

struct _sourceGroup {
    int startIndex = 0;    // where the next search begins
    int currentIndex = 0;  // the slot examined during a search
    int totalSources = 0;
    bool enabled = false;  // set means silenced (see setSourceGroupEnabled)
    bool nonInterruptible = false;
    std::vector<int> sourceStatuses;  // source index * 2, plus 1 while reserved
};

class CDSoundSource;
class CDAsynchBufferLoader;

class CDSoundEngine : public NSObject, public CDAudioInterruptProtocol {
public:
    CDSoundEngine();
    ~CDSoundEngine() override;

    bool init() override;

    // The buffer table never grows past this many ids; a load into a higher id is refused.
    static constexpr int kMaxBufferTotal = 1 << 16;

    // Group definitions; sizes must be at least 1 and add up to no more than sourceTotal (else refused).
    void defineSourceGroups(const int* sourceGroupDefinitions, int total);
    void defineSourceGroups(const std::vector<int>& sourceGroupDefinitions);
    unsigned int sourceGroupTotal() const { return _sourceGroupTotal; }

    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, void* soundData, CDALenum format, CDALsizei size, CDALsizei freq);
    // Opens the output device ahead of the engine (slow on some systems, so a worker may do it); the next
    // engine made takes it instead of opening its own. Discarding closes one nobody took.
    static void prepareOutput();
    static void discardPreparedOutput();

    // Starts loading on a worker; progress in asynchLoadProgress(), "kCDN_AsynchLoadComplete" at the end.
    void loadBuffersAsynchronously(const std::vector<class CDBufferLoadRequest*>& loadRequests);
    // Waits for every asynchronous load started so far (tests, shutdown).
    void waitForAsynchronousLoads();
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    int bufferTotal() const { return _bufferTotal; }
    int bufferState(int soundId) const;

    CDALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    void stopSound(CDALuint sourceId);
    void stopSourceGroup(int sourceGroupId);
    void stopAllSounds();

    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // YES silences the group (and stops it); NO lets it play again.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // YES for a silenced group.
    bool sourceGroupEnabled(int sourceGroupId) const;

    float masterGain() const;
    void setMasterGain(float newGainValue);
    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    ALCcontext* openALContext() const { return context; }
    int lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float p) { asynchLoadProgress_.store(p); }
    bool getGainWorks() const { return getGainWorks_; }
    int sourceTotal() const { return sourceTotal_; }

    // The mixer rate of engines initialised afterwards.
    static void setMixerSampleRate(float sampleRate);

    // Internal operations, used by CDSoundSource and the tests.
    void _testGetGain();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _initOpenAL();
    void _freeSourceGroups();
    bool _redefineSourceGroups(const int* definitions, int total);
    bool _setUpSourceGroups(const int* definitions, int total);
    bool _resizeBuffers(int increment);
    void _lockSource(int sourceIndex, bool lock);
    CDALuint _getSourceIndexForSourceGroup(int sourceGroupId);
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(CDSoundSource* soundSource);
    void _dumpSourceGroupsInfo() {}
    CDALuint _sourceIdAtIndex(int sourceIndex) const;
    bool _sourceGroupSlotReserved(int sourceGroupId, int slot) const;

protected:
    std::vector<_bufferInfo> _buffers;
    std::vector<_sourceInfo> _sources;
    std::vector<_sourceGroup> _sourceGroups;
    ALCcontext* context = nullptr;
    unsigned int _sourceGroupTotal = 0;
    float _preMuteGain = 1.0f;
    std::mutex _mutexBufferLoad;
    std::mutex _engineLock;  // taken while an asynchronous load is started
    bool mute_ = false;
    bool enabled_ = false;
    int lastErrorCode_ = 0;
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int _bufferTotal = 0;

private:
    friend class CDSoundSource;
    bool groupInRange(int g) const { return g >= 0 && static_cast<unsigned>(g) < _sourceGroupTotal; }
    bool bufferInRange(int b) const { return b >= 0 && b < _bufferTotal; }
    bool sourceIsPlaying(int sourceIndex) const;
    void recordError();

    std::vector<CDSoundSource*> _liveSoundSources;  // told when the engine goes first
    std::vector<std::pair<Ref<CDAsynchBufferLoader>, std::thread>> _loaders;
};

// One source reserved for a caller, with its own pitch, pan, gain, looping and transport.
class CDSoundSource : public NSObject, public CDAudioTransportProtocol, public CDAudioInterruptProtocol {
public:
    using NSObject::init;
    bool init(CDALuint theSourceId, unsigned int index, CDSoundEngine* engine);
    ~CDSoundSource() override;

    float pitch() const;
    void setPitch(float pitchValue);
    float gain() const;
    void setGain(float gainValue);
    float pan() const;
    void setPan(float panValue);
    bool looping() const;
    void setLooping(bool loopingValue);
    bool isPlaying() const;
    int soundId() const { return _soundId; }
    void setSoundId(int soundId);
    float durationInSeconds() const;
    int lastError() const { return lastError_; }

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    CDALuint sourceId() const { return _sourceId; }
    unsigned int sourceIndex() const { return _sourceIndex; }

private:
    friend class CDSoundEngine;
    void recordError() const;

    mutable int lastError_ = 0;
    CDALuint _sourceId = 0;
    unsigned int _sourceIndex = 0;
    CDSoundEngine* _engine = nullptr;  // not retained; cleared when the engine goes first
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

// Mutes or disables several audio objects together.
class CDAudioInterruptTargetGroup : public NSObject, public CDAudioInterruptProtocol {
public:
    bool init() override;
    // `target` must be an NSObject (it is retained).
    void addAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget);
    void removeAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget);
    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool newEnabledValue) override;
    std::size_t count() const { return children_.size(); }

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<std::pair<Ref<NSObject>, CDAudioInterruptProtocol*>> children_;
};

class CDBufferLoadRequest : public NSObject {
public:
    using NSObject::init;
    bool init(int theSoundId, const std::string& theFilePath);
    static CDBufferLoadRequest* requestWith(int soundId, const std::string& filePath);
    const std::string& filePath() const { return _filePath; }
    int soundId() const { return _soundId; }

private:
    std::string _filePath;
    int _soundId = -1;
};

// Loads a list of buffers in order on a worker thread. The engine keeps the loader and joins its thread
// before it goes, so the engine outlives the load without the loader retaining it.
class CDAsynchBufferLoader : public NSObject {
public:
    using NSObject::init;
    bool init(const std::vector<CDBufferLoadRequest*>& loadRequests, CDSoundEngine* theSoundEngine);
    void main();

private:
    std::vector<Ref<CDBufferLoadRequest>> _loadRequests;
    CDSoundEngine* _soundEngine = nullptr;
};
