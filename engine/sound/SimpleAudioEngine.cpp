/*
 * Forwards sound requests either to the audio manager (music, mute, enabled) or to its sound
 * engine (effects), both reached through file-level pointers that init() fills. An effect's file
 * name is first turned into a buffer id by the buffer manager, and the sound engine plays that id.
 * While a pointer is null, the calls that depend on it do nothing or return a refusal, false, zero
 * or null. end() takes the whole set down, and the next sharedEngine() builds it again.
 */
#include "sound/SimpleAudioEngine.h"

#include <mutex>

#include "sound/CDAudioManager.h"
#include "support/SharedInstances.h"

namespace {
// Recursive, so a thread already inside sharedEngine() or end() can enter either of them again
// without blocking itself.
std::recursive_mutex gClassLock;
SimpleAudioEngine* gSharedEngine = nullptr;
// Borrowed from CDAudioManager and not retained here; set by init(), cleared by end() and by the
// destructor.
CDAudioManager* am = nullptr;
CDSoundEngine* soundEngine = nullptr;
// Owned with one reference, which end() gives up, or init() when it puts a new manager in place.
CDBufferManager* gBufferManager = nullptr;
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> lock(gClassLock);
    if (!gSharedEngine) {
        auto* e = new SimpleAudioEngine();
        e->init();
        gSharedEngine = e;
        SharedInstances::registerReset("SimpleAudioEngine", 20, [] { SimpleAudioEngine::end(); });
    }
    return gSharedEngine;
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> lock(gClassLock);
    // Cleared before the manager is ended, so a later call through the facade finds null and not
    // an ended manager.
    am = nullptr;
    CDAudioManager::end();
    if (gBufferManager) gBufferManager->release();
    gBufferManager = nullptr;
    if (gSharedEngine) gSharedEngine->release();
    gSharedEngine = nullptr;
}

CDBufferManager* SimpleAudioEngine::bufferManager() { return gBufferManager; }

SimpleAudioEngine::SimpleAudioEngine() = default;

SimpleAudioEngine::~SimpleAudioEngine() {
    am = nullptr;
    soundEngine = nullptr;
    // The buffer manager is released by end().
}

bool SimpleAudioEngine::init() {
    am = CDAudioManager::sharedManager();
    soundEngine = am->soundEngine();
    // A repeated init() would otherwise leak the buffer manager made by the first.
    if (gBufferManager) gBufferManager->release();
    gBufferManager = new CDBufferManager();
    gBufferManager->initWithEngine(soundEngine);
    mute_ = false;
    enabled_ = true;
    return true;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    if (am) am->preloadBackgroundMusic(filePath);
}
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    if (am) am->playBackgroundMusic(filePath, loop);
}
void SimpleAudioEngine::stopBackgroundMusic() {
    if (am) am->stopBackgroundMusic();
}
void SimpleAudioEngine::pauseBackgroundMusic() {
    if (am) am->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
    if (am) am->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
    if (am) am->rewindBackgroundMusic();
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() const { return am && am->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() const { return am && am->willPlayBackgroundMusic(); }

CDALuint SimpleAudioEngine::playEffect(const std::string& filePath) { return playEffect(filePath, 1.0f, 0.0f, 1.0f); }

CDALuint SimpleAudioEngine::playEffect(const std::string& filePath, float pitch, float pan, float gain) {
    if (!gBufferManager || !soundEngine) return CD_PLAY_REFUSED;
    // An id of -1 means the file gave no buffer. The value returned to the caller is the one from
    // playSound(), not this buffer id, and it is what stopEffect() expects.
    int soundId = gBufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return CD_PLAY_REFUSED;
    return soundEngine->playSound(soundId, 0, pitch, pan, gain, false);
}

void SimpleAudioEngine::stopEffect(CDALuint soundId) {
    if (soundEngine) soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    // The result is dropped, so a file that gives no buffer goes unnoticed here.
    if (gBufferManager) gBufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    if (gBufferManager) gBufferManager->releaseBufferForFile(filePath);
}

CDSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    if (!gBufferManager || !soundEngine) return nullptr;
    int soundId = gBufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    return soundEngine->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setMute(bool muteValue) {
    if (mute_ == muteValue) return;
    mute_ = muteValue;
    if (am) am->setMute(muteValue);
}

void SimpleAudioEngine::setEnabled(bool enabledValue) {
    if (enabled_ == enabledValue) return;
    enabled_ = enabledValue;
    if (am) am->setEnabled(enabledValue);
}

// Zero stands both for silent music and for no music channel at all.
float SimpleAudioEngine::backgroundMusicVolume() const {
    return am && am->backgroundMusic() ? am->backgroundMusic()->volume() : 0.0f;
}

// Without a music channel the value is dropped, not kept for later.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (am && am->backgroundMusic()) am->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() const { return soundEngine ? soundEngine->masterGain() : 0.0f; }

void SimpleAudioEngine::setEffectsVolume(float volume) {
    if (soundEngine) soundEngine->setMasterGain(volume);
}
