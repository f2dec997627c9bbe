/*
 * Plays short sounds through OpenAL with a limited set of sources and a growing table of buffers
 * indexed by sound id. init() opens or takes over an output, makes the names and puts all sources
 * in one group; a play then looks up the loaded buffer, picks a source from a group and starts it.
 * A CDSoundSource reserves its source until it is destroyed, so the group search passes it by.
 * Loads may run on worker threads, and loading and playing share _mutexBufferLoad. Without a
 * working output the engine still exists, but plays and loads are refused.
 */
#include "sound/CDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "platform/AudioDevice.h"
#include "platform/Threads.h"
#include "sound/CDUtilities.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"

namespace {
float gMixerOutputRate = CD_MIXER_DEFAULT_RATE;
bool gMixerRateSet = false;
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// CDSoundEngine

CDSoundEngine::CDSoundEngine() = default;

// Takes effect when an output is next opened; one already open keeps its rate. Until this has been
// called, openings use the default rate.
void CDSoundEngine::setMixerSampleRate(float sampleRate) {
    gMixerRateSet = true;
    gMixerOutputRate = sampleRate;
}

void CDSoundEngine::recordError() { lastErrorCode_ = alGetError(); }

void CDSoundEngine::_testGetGain() {
    if (sourceTotal_ < 1) return;
    ALuint s = _sources[0].sourceId;
    // The zero written first makes sure that a 0.7 read back comes from the second write. The
    // comparison is exact because the same float is expected back unchanged.
    alSourcef(s, AL_GAIN, 0.0f);
    alSourcef(s, AL_GAIN, 0.7f);
    ALfloat back = 0.0f;
    alGetSourcef(s, AL_GAIN, &back);
    getGainWorks_ = back == 0.7f;
    alGetError();
}

void CDSoundEngine::_generateSources() {
    _sources.assign(CD_MAX_SOURCES, _sourceInfo{});
    sourceTotal_ = 0;
    // OpenAL holds on to an error until it is read, so a stale one has to be cleared or it would
    // be blamed on the first alGenSources.
    alGetError();
    // Stops at the first source the device will not give, so the usable ones fill indices 0 to
    // sourceTotal_ - 1 without gaps. The table keeps CD_MAX_SOURCES entries, hence the usable
    // checks elsewhere.
    for (int i = 0; i < CD_MAX_SOURCES; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        if ((lastErrorCode_ = alGetError()) != AL_NO_ERROR) break;
        alSourcei(s, AL_BUFFER, 0);
        if ((lastErrorCode_ = alGetError()) != AL_NO_ERROR) {
            alDeleteSources(1, &s);
            alGetError();
            break;
        }
        _sources[i].sourceId = s;
        _sources[i].usable = true;
        ++sourceTotal_;
    }
}

void CDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    if (_buffers.empty()) return;
    // endIndex is inclusive. A name that cannot be made marks only its own entry as failed, and
    // the loop goes on.
    for (int i = startIndex; i <= endIndex && i < _bufferTotal; ++i) {
        ALuint b = 0;
        alGenBuffers(1, &b);
        ALenum err = alGetError();
        _buffers[i].bufferId = b;
        _buffers[i].bufferData = nullptr;
        _buffers[i].bufferState = err == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
        if (err != AL_NO_ERROR) lastErrorCode_ = err;
    }
}

namespace {
// An output opened ahead of the engine that takes it (CDSoundEngine::prepareOutput).
std::mutex gPreparedOutputLock;
ALCcontext* gPreparedOutput = nullptr;

ALCcontext* openOutputAtTheMixerRate() {
    if (!gMixerRateSet) gMixerOutputRate = CD_MIXER_DEFAULT_RATE;
    const float rate = gMixerOutputRate;
    cdApplyMixerOutputRate(rate);
    return platform::openAudioOutput(rate);
}
}  // namespace

void CDSoundEngine::prepareOutput() {
    // The device is opened before the lock is taken. A failed opening stores null, and an earlier
    // prepared output is closed in either case.
    ALCcontext* opened = openOutputAtTheMixerRate();
    std::lock_guard<std::mutex> lock(gPreparedOutputLock);
    if (gPreparedOutput) platform::closeAudioOutput(gPreparedOutput);
    gPreparedOutput = opened;
}

void CDSoundEngine::discardPreparedOutput() {
    ALCcontext* unused = nullptr;
    {
        std::lock_guard<std::mutex> lock(gPreparedOutputLock);
        // Taking the pointer out under the lock means that either this call or an engine starting
        // up gets the output, not both.
        unused = std::exchange(gPreparedOutput, nullptr);
    }
    if (unused) platform::closeAudioOutput(unused);
}

bool CDSoundEngine::_initOpenAL() {
    {
        std::lock_guard<std::mutex> lock(gPreparedOutputLock);
        context = std::exchange(gPreparedOutput, nullptr);
    }
    // A device that opens without a context is treated like no device at all.
    if (!context) context = openOutputAtTheMixerRate();
    if (!context) return false;
    alcMakeContextCurrent(context);
    _generateBuffers(0, _bufferTotal - 1);
    _generateSources();
    alGetError();
    if (sourceTotal_ == 0) {  // nothing to play on: not functioning
        if (!_buffers.empty()) {
            for (auto& b : _buffers) alDeleteBuffers(1, &b.bufferId);
            alGetError();
        }
        platform::closeAudioOutput(context);
        context = nullptr;
        return false;
    }
    return true;
}

// Answers true even when no output could be opened; that shows only in functioning_.
bool CDSoundEngine::init() {
    asynchLoadProgress_ = 0.0f;
    _bufferTotal = CD_BUFFERS_START;
    _buffers.assign(static_cast<std::size_t>(_bufferTotal), _bufferInfo{});
    if (_initOpenAL()) {
        int sizes[1] = {sourceTotal_};
        _setUpSourceGroups(sizes, 1);
        // Set before masterGain() is called, since that reads the listener only when the engine is
        // functioning.
        functioning_ = true;
        _preMuteGain = masterGain();
        mute_ = false;
        enabled_ = true;
        _testGetGain();
    } else {
        functioning_ = false;
    }
    return true;
}

CDSoundEngine::~CDSoundEngine() {
    // Workers call back into this engine, so they are joined before anything is torn down.
    waitForAsynchronousLoads();
    if (context) {
        alcMakeContextCurrent(context);
        stopAllSounds();
    }
    _freeSourceGroups();
    if (context) {
        for (auto& s : _sources) {
            if (!s.usable) continue;
            // OpenAL refuses to delete a buffer that a source still holds, so sources are detached
            // and deleted before the buffers.
            alSourcei(s.sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &s.sourceId);
            recordError();
        }
        for (auto& b : _buffers) alDeleteBuffers(1, &b.bufferId);
        alGetError();
        platform::closeAudioOutput(context);
        context = nullptr;
    }
    _buffers.clear();
    _sources.clear();
    // Sources that outlive the engine lose their pointer to it, so their destructors and
    // setSoundId() do not reach a dead object.
    for (CDSoundSource* s : _liveSoundSources) s->_engine = nullptr;
}

void CDSoundEngine::_freeSourceGroups() {
    _sourceGroups.clear();
    _sourceGroupTotal = 0;
}

bool CDSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    // Sizes below 1 or adding up to more than the sources would make a group walk forever or read past
    // the source table: refused, and the current groups stay.
    if (!definitions || total < 1) return false;
    // With 32 sources, {8, 24} is accepted, {8, 25} adds up to 33 and is refused, and {8} leaves
    // 24 sources outside every group.
    long sum = 0;
    for (int i = 0; i < total; ++i) {
        if (definitions[i] < 1) return false;
        sum += definitions[i];
    }
    if (sum > sourceTotal_) return false;
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _freeSourceGroups();
    }
    return _setUpSourceGroups(definitions, total);
}

bool CDSoundEngine::_setUpSourceGroups(const int* definitions, int total) {
    try {
        _sourceGroups.assign(static_cast<std::size_t>(total), _sourceGroup{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    _sourceGroupTotal = static_cast<unsigned>(total);
    int before = 0;
    for (int i = 0; i < total; ++i) {
        _sourceGroup& g = _sourceGroups[i];
        g.startIndex = g.currentIndex = 0;
        g.enabled = g.nonInterruptible = false;
        g.totalSources = definitions[i];
        g.sourceStatuses.resize(static_cast<std::size_t>(std::max(definitions[i], 0)));
        // A slot holds the source index times two, with the low bit free for the reservation mark.
        // With groups {8, 24}, slot 3 of the second is (8 + 3) * 2 = 22, and 23 while reserved.
        for (int j = 0; j < definitions[i]; ++j) g.sourceStatuses[j] = (before + j) * 2;
        before += definitions[i];
    }
    return true;
}

void CDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    _redefineSourceGroups(sourceGroupDefinitions, total);
}

void CDSoundEngine::defineSourceGroups(const std::vector<int>& sourceGroupDefinitions) {
    _redefineSourceGroups(sourceGroupDefinitions.data(), static_cast<int>(sourceGroupDefinitions.size()));
}

// Empties one sound id by deleting its buffer and making a new one, so the id stays usable while
// its OpenAL name is replaced. Sources that last used it are found through attachedBufferId.
bool CDSoundEngine::unloadBuffer(int soundId) {
    if (!bufferInRange(soundId) || !functioning_) return false;
    ALuint name = _buffers[soundId].bufferId;
    for (auto& s : _sources) {
        if (!s.usable || s.attachedBufferId != name) continue;
        // A playing source does not accept a new buffer, and an attached buffer cannot be deleted,
        // hence the order stop, detach, delete.
        alSourceStop(s.sourceId);
        alSourcei(s.sourceId, AL_BUFFER, 0);
        ALenum err = alGetError();
        if (err != AL_NO_ERROR) lastErrorCode_ = err;
        else s.attachedBufferId = 0;
    }
    alGetError();
    alDeleteBuffers(1, &name);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        _buffers[soundId].bufferState = CD_BS_FAILED;
        return false;
    }
    ALuint fresh = 0;
    alGenBuffers(1, &fresh);
    err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        _buffers[soundId].bufferState = CD_BS_FAILED;
        return false;
    }
    _buffers[soundId] = _bufferInfo{};
    _buffers[soundId].bufferId = fresh;
    return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest*>& loadRequests) {
    std::lock_guard<std::mutex> lock(_engineLock);
    asynchLoadProgress_ = 0.0f;
    auto* loader = new CDAsynchBufferLoader();
    loader->init(loadRequests, this);
    // The list keeps the loader alive while the thread uses its bare pointer, until
    // waitForAsynchronousLoads() joins it.
    Ref<CDAsynchBufferLoader> held = Ref<CDAsynchBufferLoader>::adopt(loader);
    std::thread worker = platform::startThread([loader] {
        AutoreleasePool pool;
        loader->main();
    });
    _loaders.emplace_back(std::move(held), std::move(worker));
}

void CDSoundEngine::waitForAsynchronousLoads() {
    std::vector<std::pair<Ref<CDAsynchBufferLoader>, std::thread>> loaders;
    {
        std::lock_guard<std::mutex> lock(_engineLock);
        // Swapped out under the lock and joined without it. The references are dropped only after
        // every thread has ended.
        loaders.swap(_loaders);
    }
    for (auto& [loader, thread] : loaders)
        if (thread.joinable()) thread.join();
}

bool CDSoundEngine::_resizeBuffers(int increment) {
    // Subtracting from the limit avoids the overflow that adding the two first could cause.
    if (increment <= 0 || increment > kMaxBufferTotal - _bufferTotal) return false;
    try {
        _buffers.resize(static_cast<std::size_t>(_bufferTotal + increment));
    } catch (const std::bad_alloc&) {
        return false;
    }
    int first = _bufferTotal;
    _bufferTotal += increment;
    _generateBuffers(first, _bufferTotal - 1);
    return true;
}

// Fills the buffer of one sound id, growing the table when the id lies past its end. The lock is
// held throughout, so playSound() sees the entry either before or after the load. OpenAL copies
// the samples, so soundData stays the caller's to free.
bool CDSoundEngine::loadBufferFromData(int soundId, void* soundData, CDALenum format, CDALsizei size, CDALsizei freq) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    // Ids are checked before the growth arithmetic, which would overflow near the int limit.
    if (!functioning_ || soundId < 0 || soundId >= kMaxBufferTotal) return false;
    if (soundId >= _bufferTotal) {
        // Rounds the growth up to whole steps. Were the table 100 long and the step 50, id 100
        // would add (0 / 50 + 1) * 50 = 50 entries and id 160 would add 100.
        int increment = ((soundId - _bufferTotal) / CD_BUFFERS_INCREMENT + 1) * CD_BUFFERS_INCREMENT;
        if (!_resizeBuffers(increment)) return false;
    }
    // No data, or none to hear: the buffer is failed, so a play of it is refused rather than silent.
    if (!soundData || size <= 0) {
        _buffers[soundId].bufferState = CD_BS_FAILED;
        return false;
    }
    // A failed entry goes through here as well as a loaded one, so a later load can bring it back
    // with a new buffer.
    if (_buffers[soundId].bufferState != CD_BS_EMPTY && !unloadBuffer(soundId)) return false;
    alGetError();
    alBufferData(_buffers[soundId].bufferId, format, soundData, size, freq);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        _buffers[soundId].bufferState = CD_BS_FAILED;
        return false;
    }
    _buffers[soundId].format = format;
    _buffers[soundId].sizeInBytes = size;
    _buffers[soundId].frequencyInHertz = freq;
    _buffers[soundId].bufferState = CD_BS_LOADED;
    return true;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) return false;
    CDALsizei size = 0, freq = 0;
    CDALenum format = 0;
    // Reading and decoding happen before the buffer lock is taken, so plays are not held up by
    // them. A null result is passed on and marks the sound id as failed.
    void* data = CDReadAudioFileForOpenAL(path, &size, &format, &freq);
    bool result = loadBufferFromData(soundId, data, format, size, freq);
    std::free(data);
    return result;
}

bool CDSoundEngine::validateBufferId(int soundId) const {
    return bufferInRange(soundId) && _buffers[soundId].bufferState == CD_BS_LOADED;
}

int CDSoundEngine::bufferState(int soundId) const {
    return bufferInRange(soundId) ? _buffers[soundId].bufferState : -1;
}

// The factor is frames per byte, so bytes times factor over the rate gives seconds: 88200 bytes of
// mono 16-bit at 44100 Hz are 88200 * 0.5 / 44100 = 1. An id that is not loaded gives -1, an
// unknown format 0.
float CDSoundEngine::bufferDurationInSeconds(int soundId) const {
    if (!validateBufferId(soundId)) return -1.0f;
    const _bufferInfo& b = _buffers[soundId];
    float factor = 0.0f;
    switch (b.format) {
        case AL_FORMAT_MONO8: factor = 1.0f; break;
        case AL_FORMAT_MONO16: factor = 0.5f; break;
        case AL_FORMAT_STEREO8: factor = 0.5f; break;
        case AL_FORMAT_STEREO16: factor = 0.25f; break;
        default: break;
    }
    if (b.frequencyInHertz == 0) return 0.0f;
    return static_cast<float>(b.sizeInBytes) * factor / static_cast<float>(b.frequencyInHertz);
}

int CDSoundEngine::bufferSizeInBytes(int soundId) const {
    return validateBufferId(soundId) ? _buffers[soundId].sizeInBytes : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) const {
    return validateBufferId(soundId) ? _buffers[soundId].frequencyInHertz : -1;
}

float CDSoundEngine::masterGain() const {
    if (mute_ || !functioning_) return _preMuteGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue) {
    if (mute_ || !functioning_) {
        _preMuteGain = newGainValue;
    } else {
        alListenerf(AL_GAIN, newGainValue);
    }
}

void CDSoundEngine::setMute(bool newMuteValue) {
    if (newMuteValue == mute_) return;
    if (newMuteValue) {
        // Read before mute_ is set, because masterGain() answers _preMuteGain once muted. From a
        // gain of 0.8, muting silences the listener but masterGain() still says 0.8; a 0.5 set
        // meanwhile takes effect on unmuting.
        _preMuteGain = masterGain();
        mute_ = true;
        if (functioning_) alListenerf(AL_GAIN, 0.0f);
    } else {
        mute_ = false;
        if (functioning_) alListenerf(AL_GAIN, _preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabledValue) {
    if (enabled_ == enabledValue) return;
    enabled_ = enabledValue;
    if (!enabled_) stopAllSounds();
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (auto& g : _sourceGroups) {
        for (int& slot : g.sourceStatuses) {
            // A source sits in at most one slot, so the first match ends the search; a source
            // outside every group is left unmarked.
            if ((slot >> 1) == sourceIndex) {
                slot = lock ? (slot | 1) : (slot & ~1);
                return;
            }
        }
    }
}

bool CDSoundEngine::sourceIsPlaying(int sourceIndex) const {
    ALint state = 0;
    alGetSourcei(_sources[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Walks the group once round from startIndex and takes the first slot that is not reserved. In a
// group of three with startIndex 1 and slot 1 reserved, slot 2 is taken and startIndex becomes 0.
// When nothing is free, the start stays where it was and CD_SOURCE_NONE is answered.
CDALuint CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (!groupInRange(sourceGroupId)) return CD_SOURCE_NONE;
    _sourceGroup& g = _sourceGroups[sourceGroupId];
    if (g.totalSources < 1) return CD_SOURCE_NONE;
    const int start = g.startIndex;
    g.currentIndex = start;
    do {
        int slot = g.sourceStatuses[g.currentIndex];
        if ((slot & 1) == 0) {
            int sourceIndex = slot >> 1;
            // An interruptible group hands out a source that is still playing, and playSound()
            // then cuts it off; a nonInterruptible one passes it over.
            if (!g.nonInterruptible || !sourceIsPlaying(sourceIndex)) {
                g.startIndex = (g.currentIndex + 1) % g.totalSources;
                return static_cast<CDALuint>(sourceIndex);
            }
        }
        g.currentIndex = (g.currentIndex + 1) % g.totalSources;
    } while (g.currentIndex != start);
    return CD_SOURCE_NONE;
}

// Answers the OpenAL source name, which stopSound() takes. CD_PLAY_REFUSED means the engine, the
// buffer or the group's flag ruled the play out; CD_SOURCE_NONE means there was no such group, no
// source to use or an OpenAL error.
CDALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    if (!enabled_ || !functioning_) return CD_PLAY_REFUSED;
    ALuint bufferName = 0;
    {
        // A load on the worker may grow the table while we read it.
        std::lock_guard<std::mutex> lock(_mutexBufferLoad);
        if (!bufferInRange(soundId) || _buffers[soundId].bufferState != CD_BS_LOADED) return CD_PLAY_REFUSED;
        bufferName = _buffers[soundId].bufferId;
    }
    if (!groupInRange(sourceGroupId)) return CD_SOURCE_NONE;
    // A set enabled flag blocks the group here; groups start with it cleared.
    if (_sourceGroups[sourceGroupId].enabled) return CD_PLAY_REFUSED;
    CDALuint index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == CD_SOURCE_NONE) return CD_SOURCE_NONE;
    ALuint source = _sources[index].sourceId;
    alGetError();
    if (sourceIsPlaying(static_cast<int>(index))) alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(bufferName));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the x coordinate of the source; OpenAL positions mono buffers only, so stereo ones
    // play without it.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Errors from the settings above are dropped, so only the start of playback decides the
    // result.
    alGetError();
    alSourcePlay(source);
    ALenum err = alGetError();
    if (err == AL_NO_ERROR) {
        // unloadBuffer() needs this to find the sources holding the buffer.
        _sources[index].attachedBufferId = bufferName;
        return source;
    }
    lastErrorCode_ = err;
    if (!alcGetCurrentContext()) NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_BadAlContext, nullptr);
    return CD_SOURCE_NONE;
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
    if (!soundSource || !bufferInRange(soundId) || !functioning_) return false;
    if (soundSource->isPlaying()) soundSource->stop();
    alGetError();
    alSourcei(soundSource->_sourceId, AL_BUFFER, static_cast<ALint>(_buffers[soundId].bufferId));
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        return false;
    }
    _sources[soundSource->_sourceIndex].attachedBufferId = _buffers[soundId].bufferId;
    soundSource->_soundId = soundId;
    return true;
}

CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    CDALuint index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == CD_SOURCE_NONE) return nullptr;
    // Reserved before anything else, so neither a play nor another source object is given it; the
    // destructor clears the mark.
    _lockSource(static_cast<int>(index), true);
    auto* result = new CDSoundSource();
    result->init(_sources[index].sourceId, index, this);
    if (!_soundSourceAttachToBuffer(result, soundId)) {
        result->release();  // frees the reservation
        return nullptr;
    }
    // The source may carry settings from its last user, so they are put back to defaults.
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    // The caller must retain the object to keep it; once the last reference goes, the source
    // returns to its group.
    return ccAutorelease(result);
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    _lockSource(static_cast<int>(soundSource->_sourceIndex), false);
    std::erase(_liveSoundSources, soundSource);
}

CDALuint CDSoundEngine::_sourceIdAtIndex(int sourceIndex) const {
    return sourceIndex >= 0 && sourceIndex < sourceTotal_ ? _sources[sourceIndex].sourceId : 0;
}

bool CDSoundEngine::_sourceGroupSlotReserved(int sourceGroupId, int slot) const {
    if (!groupInRange(sourceGroupId) || slot < 0 || slot >= _sourceGroups[sourceGroupId].totalSources) return false;
    return (_sourceGroups[sourceGroupId].sourceStatuses[slot] & 1) != 0;
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || !groupInRange(sourceGroupId)) return;
    // The shift drops the reservation bit, so sources held by a CDSoundSource are stopped as well.
    for (int slot : _sourceGroups[sourceGroupId].sourceStatuses) alSourceStop(_sources[slot >> 1].sourceId);
    alGetError();
}

// Takes the source name from playSound(), not a table index. If the source has since been given to
// another sound, that sound is the one stopped.
void CDSoundEngine::stopSound(CDALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::stopAllSounds() {
    if (!functioning_) return;
    for (auto& s : _sources)
        if (s.usable) alSourceStop(s.sourceId);
    alGetError();
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (groupInRange(sourceGroupId)) _sourceGroups[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (!groupInRange(sourceGroupId)) return;
    _sourceGroups[sourceGroupId].enabled = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    return groupInRange(sourceGroupId) && _sourceGroups[sourceGroupId].enabled;
}

// ---------------------------------------------------------------------------------------------------------
// CDSoundSource

bool CDSoundSource::init(CDALuint theSourceId, unsigned int index, CDSoundEngine* engine) {
    _sourceId = theSourceId;
    _sourceIndex = index;
    _engine = engine;
    enabled_ = true;
    mute_ = false;
    _soundId = -1;
    ALfloat g = 1.0f;
    alGetSourcef(_sourceId, AL_GAIN, &g);
    recordError();
    _preMuteGain = g;
    // A bare pointer, removed by the destructor; the engine uses the list to cut the link when it
    // goes first.
    if (_engine) _engine->_liveSoundSources.push_back(this);
    return true;
}

CDSoundSource::~CDSoundSource() {
    if (_engine) _engine->_soundSourcePreRelease(this);
}

// Each call replaces the last result, so lastError_ tells of the latest recorded OpenAL call only,
// getters included.
void CDSoundSource::recordError() const { lastError_ = alGetError(); }

void CDSoundSource::setPitch(float pitchValue) {
    alSourcef(_sourceId, AL_PITCH, pitchValue);
    recordError();
}

void CDSoundSource::setGain(float gainValue) {
    if (mute_) {
        _preMuteGain = gainValue;
    } else {
        alSourcef(_sourceId, AL_GAIN, gainValue);
        recordError();
    }
}

void CDSoundSource::setPan(float panValue) {
    alSource3f(_sourceId, AL_POSITION, panValue, 0.0f, 0.0f);
    recordError();
}

void CDSoundSource::setLooping(bool loopingValue) {
    alSourcei(_sourceId, AL_LOOPING, loopingValue ? AL_TRUE : AL_FALSE);
    recordError();
}

bool CDSoundSource::isPlaying() const {
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

float CDSoundSource::pitch() const {
    ALfloat v = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &v);
    recordError();
    return v;
}

float CDSoundSource::pan() const {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    recordError();
    return x;
}

float CDSoundSource::gain() const {
    if (mute_) return _preMuteGain;
    ALfloat v = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &v);
    recordError();
    return v;
}

bool CDSoundSource::looping() const {
    ALint v = 0;
    alGetSourcei(_sourceId, AL_LOOPING, &v);
    recordError();
    return v == AL_TRUE;
}

bool CDSoundSource::stop() {
    alSourceStop(_sourceId);
    recordError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::pause() {
    alSourcePause(_sourceId);
    recordError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind() {
    alSourceRewind(_sourceId);
    recordError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::play() {
    if (!enabled_) return false;
    alSourcePlay(_sourceId);
    recordError();
    if (lastError_ == AL_NO_ERROR) return true;
    if (!alcGetCurrentContext()) NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_BadAlContext, nullptr);
    return false;
}

void CDSoundSource::setSoundId(int soundId) {
    if (_engine) _engine->_soundSourceAttachToBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds() const {
    return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

void CDSoundSource::setMute(bool muteValue) {
    if (mute_ == muteValue) return;
    if (muteValue) {
        _preMuteGain = gain();
        // The flag is set last, because setGain() on a muted source only stores the value: the
        // other way round, 0 would overwrite the saved gain and the source would go on sounding.
        // Unmuting clears the flag first for the same reason.
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabledValue) {
    if (enabled_ == enabledValue) return;
    enabled_ = enabledValue;
    if (!enabled_) stop();
}

// ---------------------------------------------------------------------------------------------------------
// CDAudioInterruptTargetGroup

bool CDAudioInterruptTargetGroup::init() {
    mute_ = false;
    enabled_ = true;
    children_.reserve(32);
    return true;
}

// Brings the newcomer to the group's current state and keeps it alive. A target that is not an
// NSObject cannot be retained and is ignored.
void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget) {
    auto* obj = dynamic_cast<NSObject*>(interruptibleTarget);
    if (!obj) return;
    interruptibleTarget->setMute(mute_);
    interruptibleTarget->setEnabled(enabled_);
    children_.emplace_back(Ref<NSObject>(obj), interruptibleTarget);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget) {
    // A target added twice has two entries, and both go here.
    std::erase_if(children_, [&](const auto& c) { return c.second == interruptibleTarget; });
}

void CDAudioInterruptTargetGroup::setMute(bool newMuteValue) {
    // An unchanged value is not passed on, so a child altered on its own keeps its state until the
    // group's value changes.
    if (newMuteValue == mute_) return;
    mute_ = newMuteValue;
    for (auto& c : children_) c.second->setMute(newMuteValue);
}

void CDAudioInterruptTargetGroup::setEnabled(bool newEnabledValue) {
    if (newEnabledValue == enabled_) return;
    enabled_ = newEnabledValue;
    for (auto& c : children_) c.second->setEnabled(newEnabledValue);
}

// ---------------------------------------------------------------------------------------------------------
// Background loading

bool CDBufferLoadRequest::init(int theSoundId, const std::string& theFilePath) {
    _soundId = theSoundId;
    _filePath = theFilePath;
    return true;
}

CDBufferLoadRequest* CDBufferLoadRequest::requestWith(int soundId, const std::string& filePath) {
    return obelCreate<CDBufferLoadRequest>([&](CDBufferLoadRequest* r) { return r->init(soundId, filePath); });
}

bool CDAsynchBufferLoader::init(const std::vector<CDBufferLoadRequest*>& loadRequests, CDSoundEngine* theSoundEngine) {
    _loadRequests.assign(loadRequests.begin(), loadRequests.end());
    _soundEngine = theSoundEngine;
    return true;
}

// Runs on the worker thread and loads the requests one after another. A failed load neither stops
// the rest nor is reported here.
void CDAsynchBufferLoader::main() {
    if (!_soundEngine) return;
    _soundEngine->setAsynchLoadProgress(0.0f);
    // Four requests give steps of 0.25; a null request is skipped but still counted.
    const float step = _loadRequests.empty() ? 0.0f : 1.0f / static_cast<float>(_loadRequests.size());
    for (const auto& r : _loadRequests) {
        if (r) _soundEngine->loadBuffer(r->soundId(), r->filePath());
        _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
    }
    // Sets the end exactly, since steps such as 1/3 may not add up to 1 and an empty list adds
    // nothing.
    _soundEngine->setAsynchLoadProgress(1.0f);
    // The worker only reads files and fills the device's buffers: the news, and its observers, belong to the
    // main thread.
    MainQueue::post([] { NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_AsynchLoadComplete, nullptr); });
}
