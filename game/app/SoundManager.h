// The game's one sound service: effects by file name, the throttled ball sounds, the looping fail roll
// and same-colour sounds, the background music by situation and by the level's mode, and the player's
// sound and music switches.
//
//   SoundManager::singleton()->menuClick();
//   SoundManager::singleton()->ballHitBallEffect();         // at most once per 0.15 s of frame time
//   SoundManager::singleton()->playBGWithPack(2, 7);        // the level's music by its mode
//   SoundManager::singleton()->musicEnable(false);          // stored in the saved state and saved
//
// Every request goes to a `SoundSink` (the engine's audio facade unless a test sets a recording one).
// The switches are kept in a `SoundSwitchStore` (the saved state); the manager keeps no copy. The two
// timers run on the director's scheduler, so they stand still while the director is paused.
#pragma once

#include <cstdint>
#include <string>

#include "support/NSObject.h"

class SoundSink;

// Where the player's sound and music switches live. Reading gives the stored switch; writing stores it
// and saves the state at once.
class SoundSwitchStore : public NSObject {
public:
    virtual bool soundEnable() = 0;
    virtual bool musicEnable() = 0;
    virtual void setSoundEnable(bool enable) = 0;
    virtual void setMusicEnable(bool enable) = 0;
};

// The switches in the saved state: the save record's `soundEnable` and `musicEnable`, saved at once on
// every change (GameDataManager's `saveAll`). The default store.
class GameSaveSwitchStore : public SoundSwitchStore {
public:
    static GameSaveSwitchStore* store() { return obelCreate<GameSaveSwitchStore>(); }
    // Without a record (before the saved state is loaded) both read as on, as in a fresh record.
    bool soundEnable() override;
    bool musicEnable() override;
    void setSoundEnable(bool enable) override;
    void setMusicEnable(bool enable) override;
};

// Switches held in memory only, both on at first (tests and tools that must not touch the save file).
class MemorySoundSwitchStore : public SoundSwitchStore {
public:
    static MemorySoundSwitchStore* store() { return obelCreate<MemorySoundSwitchStore>(); }
    bool soundEnable() override { return _sound; }
    bool musicEnable() override { return _music; }
    void setSoundEnable(bool enable) override { _sound = enable; }
    void setMusicEnable(bool enable) override { _music = enable; }

private:
    bool _sound = true, _music = true;
};

class SoundManager : public NSObject {
public:
    // Which background music was started last.
    enum BGType : int32_t { kBGNormal = 0, kBGSpecial = 1, kBGMap = 2, kBGTime = 3, kBGBoss = 4 };
    static constexpr float kBallHitQuietPeriod = 0.15f;
    static constexpr float kSameColorPeriod = 4.5f;

    // The shared manager, made on first use (applying the stored switches).
    static SoundManager* singleton();
    // Releases the shared manager (its timers stop); the next `singleton` makes a new one.
    static void end();

    // Where sound requests go (retained). nullptr restores the engine sink. Takes effect at once, also
    // for a manager that already exists.
    static void setSoundSink(SoundSink* sink);
    static SoundSink* soundSink();
    // Where the switches are kept (retained). nullptr restores the default store, the saved state.
    static void setSwitchStore(SoundSwitchStore* store);
    static SoundSwitchStore* switchStore();

    SoundManager();
    ~SoundManager() override;
    // Applies the stored switches (which stores and saves them again), then clears the play flags.
    bool init() override;
    void preload() {}

    // Effects.
    void effect(const std::string& file);
    // With the pitch, pan 0 and gain 1.
    void effect(const std::string& file, float pitch);
    void menuClick();
    void menuClick2();
    // "ballhitball.mp3", at most once per quiet period.
    void ballHitBallEffect();
    // "bullethitball.mp3", always; starts a new quiet period of the ball-hit sound.
    void bulletHitBallEffect();
    // Ends the quiet period (the scheduler calls it once).
    void ballHitBallCoolDown(float dt);
    // "rollin.mp3" once until `endFailRoll`.
    void startFailRoll();
    void endFailRoll();
    // "samecolorclear.mp3" now and every 4.5 s until `endSameColorClear`.
    void startSameColorClear();
    void updateSameColorClear(float dt);
    void endSameColorClear();

    // The switches: stored (and saved), and the volume set to 1 or 0.
    void soundEnable(bool enable);
    void musicEnable(bool enable);
    // Volumes only: the music and the effects keep running.
    void pauseBG();
    void resumeBG();  // only when the music switch is on
    void pauseSoundEffect();
    void resumeSoundEffect();  // only when the sound switch is on

    // Music.
    void stopBG();             // the music stops (the type stays until the next one starts)
    void playBG();             // "bg1.m4a", always restarted
    void changeBGToNormal();   // "bg1.m4a" unless type 0 already plays
    void changeBGToSpecial();  // "bg2.m4a" unless type 1 already plays
    void changeBGToMap();      // "ditu_bgn.mp3" unless type 2 already plays
    // The level's music by its mode; restarted for every known mode, unchanged for any other.
    void playBGWithPack(int32_t pack, int32_t level);

    uint32_t rollSoundID() const { return rollSoundID_; }
    uint32_t sameColorID() const { return sameColorID_; }
    bool rollSoundPlay() const { return rollSoundPlay_; }
    bool ballHitBallPlay() const { return ballHitBallPlay_; }
    int32_t bgType() const { return bgType_; }

private:
    static SoundSink* sink();
    void startQuietPeriod();
    void switchMusic(const std::string& file, int32_t type);

    uint32_t rollSoundID_ = 0;
    uint32_t sameColorID_ = 0;
    bool rollSoundPlay_ = false;
    bool ballHitBallPlay_ = false;
    int32_t bgType_ = kBGNormal;
};
