// The one object the game plays sound through: effects by file name on the OpenAL engine (group 0) and
// background music on the audio manager's channel 0.
//
// Usage:
//   SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
//   CDALuint id = sae->playEffect("shot.mp3");          // loads on first use; CD_PLAY_REFUSED when it cannot
//   sae->stopEffect(id);
//   sae->playBackgroundMusic("music.m4a", true);
//   sae->setEffectsVolume(0.0f);                         // the engine's master gain
//   SimpleAudioEngine::end();                            // tears down the facade and the audio manager
#pragma once

#include <string>

#include "sound/CDSoundEngine.h"
#include "support/NSObject.h"

class CDAudioManager;
class CDBufferManager;

class SimpleAudioEngine : public NSObject, public CDAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();

    SimpleAudioEngine();
    ~SimpleAudioEngine() override;
    bool init() override;

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;

    CDALuint playEffect(const std::string& filePath);
    CDALuint playEffect(const std::string& filePath, float pitch, float pan, float gain);
    void stopEffect(CDALuint soundId);
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source reserved for the caller with the file's sound attached, or nullptr.
    CDSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    // The buffer manager of the facade (tests).
    static CDBufferManager* bufferManager();

private:
    bool mute_ = false;
    bool enabled_ = true;
};
