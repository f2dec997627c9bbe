// The sound manager on the real engine: every operation through SimpleAudioEngine and OpenAL on the null
// device (no sound card in CI), with sounds of the game's file names in a test bundle.
#include <AL/al.h>
#include <gtest/gtest.h>

#include "TestBundle.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirectorDisplayLink.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "sound/CDAudioManager.h"
#include "sound/CDSoundEngine.h"
#include "sound/SimpleAudioEngine.h"
#include "support/MainQueue.h"
#include "support/PropertyList.h"

TEST(SoundManagerEngine, EveryOperationPlaysOnTheNullDeviceWithoutAnError) {
    platform::setAudioOutputMode(platform::AudioOutputMode::Default);  // ALSOFT_DRIVERS=null in tests
    platform::AudioSession::shared().reset();
    MainQueue::setMainThread();
    obeltest::TestBundle bundle("sound_engine");
    // Short tones stored as WAV under the game's names: the decoder goes by the content.
    const platform::PCM16 tone = platform::makeTone(440, 0.1, 22050, 1);
    for (const char* name : {"menuClick1.mp3", "menuClick2.mp3", "ballhitball.mp3", "bullethitball.mp3", "rollin.mp3",
                             "samecolorclear.mp3", "levelgold.mp3", "bg1.m4a", "bg2.m4a", "ditu_bgn.mp3",
                             "bg_time.mp3", "boss_bg.mp3", "commonCustoms_bg.mp3"})
        ASSERT_TRUE(platform::writeWavFile(bundle.path(name), tone)) << name;
    bundle.writeFile("new.plist", PropertyList::write(Value::dictionary({{"0-1", Value::dictionary({{"key_NewGameMode", 3}})}}),
                                                      PropertyList::Format::XML));
    NewGameModeReader::endSignleton();

    auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    double t = 1;
    director->mainLoop(t);
    SoundManager::setSwitchStore(MemorySoundSwitchStore::store());  // the save file stays out of it
    SoundManager* sm = SoundManager::singleton();  // the engine sink by default
    ASSERT_NE(dynamic_cast<EngineSoundSink*>(SoundManager::soundSink()), nullptr);
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    ASSERT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    alGetError();  // start clean

    sm->playBG();
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    sm->menuClick();
    sm->menuClick2();
    sm->effect("levelgold.mp3", 1.2f);
    sm->ballHitBallEffect();
    sm->bulletHitBallEffect();
    sm->startFailRoll();
    EXPECT_NE(sm->rollSoundID(), 0u);
    EXPECT_NE(sm->rollSoundID(), CD_PLAY_REFUSED);
    sm->startSameColorClear();
    EXPECT_NE(sm->sameColorID(), 0u);
    for (int i = 0; i < 20; ++i) director->mainLoop(t += 0.25);  // the loop plays again; the cool-down ends
    EXPECT_FALSE(sm->ballHitBallPlay());
    sm->endSameColorClear();
    sm->endFailRoll();
    sm->pauseBG();
    EXPECT_EQ(sae->backgroundMusicVolume(), 0.0f);
    sm->resumeBG();
    EXPECT_EQ(sae->backgroundMusicVolume(), 1.0f);
    sm->pauseSoundEffect();
    EXPECT_EQ(sae->effectsVolume(), 0.0f);
    sm->resumeSoundEffect();
    EXPECT_EQ(sae->effectsVolume(), 1.0f);
    sm->changeBGToMap();
    sm->playBGWithPack(0, 1);
    EXPECT_EQ(sm->bgType(), 4);
    sm->changeBGToNormal();
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    sm->musicEnable(false);
    EXPECT_EQ(sae->backgroundMusicVolume(), 0.0f);
    sm->soundEnable(false);
    EXPECT_EQ(sae->effectsVolume(), 0.0f);
    sm->soundEnable(true);
    sm->musicEnable(true);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    SoundManager::end();
    NewGameModeReader::endSignleton();
}
