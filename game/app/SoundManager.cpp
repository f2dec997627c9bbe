/*
 * Plays the game's effects and background music through one shared manager, which sends playback
 * to a replaceable sink and keeps the sound and music switches in a replaceable store. Manager,
 * sink and store are created on first use and dropped together by the registered reset. Switching
 * off or pausing only sets a volume to 0, so playback and timers carry on unheard. Set a custom
 * sink or store before the first singleton() call, because init() reads the switches and sets the
 * volumes then. Rate limits and repeats run on the director's scheduler with the manager as
 * target.
 */
#include "app/SoundManager.h"

#include "app/GameDataManager.h"
#include "app/NewGameModeReader.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "support/CCScheduler.h"
#include "support/SharedInstances.h"

namespace {

struct Shared {
    Ref<SoundManager> manager;
    Ref<SoundSink> sink;
    Ref<SoundSwitchStore> store;
};
Shared& shared() {
    static Shared s;
    return s;
}

CCScheduler* scheduler() { return CCDirector::sharedDirector()->scheduler(); }

// Before the director (100): a manager with pending timers is unscheduled while the scheduler exists.
constexpr int kResetOrder = 110;

// Called before a slot is filled, whichever of manager, sink or store comes first, so none of them
// is left without a reset. end() alone drops just the manager; the reset clears the other two as
// well.
void registerSoundReset() {
    SharedInstances::registerReset("SoundManager", kResetOrder, [] {
        SoundManager::end();
        shared().sink = nullptr;
        shared().store = nullptr;
    });
}

}  // namespace

// ---- The switches in the saved state --------------------------------------------------------------------

bool GameSaveSwitchStore::soundEnable() {
    GameSaveInfos* info = GameDataManager::singleton()->saveInfo();
    // Without a record the switch reads as on, and the setters below drop the change.
    return info ? info->soundEnable : true;
}

bool GameSaveSwitchStore::musicEnable() {
    GameSaveInfos* info = GameDataManager::singleton()->saveInfo();
    return info ? info->musicEnable : true;
}

// A switch set to the value the record already holds writes nothing: the record on disk holds it too (every
// change of the record is saved by its owner), and the launch sets both switches from the save.
void GameSaveSwitchStore::setSoundEnable(bool enable) {
    GameDataManager* m = GameDataManager::singleton();
    if (GameSaveInfos* info = m->saveInfo(); info && info->soundEnable != enable) {
        info->soundEnable = enable;
        m->saveAll();
    }
}

void GameSaveSwitchStore::setMusicEnable(bool enable) {
    GameDataManager* m = GameDataManager::singleton();
    if (GameSaveInfos* info = m->saveInfo(); info && info->musicEnable != enable) {
        info->musicEnable = enable;
        m->saveAll();
    }
}

// ---- Life ---------------------------------------------------------------------------------------------

SoundManager* SoundManager::singleton() {
    Shared& s = shared();
    if (!s.manager) {
        registerSoundReset();
        s.manager = Ref<SoundManager>::adopt(new SoundManager());
        if (!s.manager->init()) s.manager = nullptr;
    }
    return s.manager.get();
}

void SoundManager::end() {
    // Taking the reference out of the slot first keeps the manager alive until its timers are
    // gone, while a later singleton() call builds a new one.
    Ref<SoundManager> m = std::move(shared().manager);
    if (!m) return;
    // Pending timers hold the manager; they end with it.
    if (CCDirector::hasSharedDirector())
        if (CCScheduler* s = scheduler()) s->unscheduleAllForTarget(m.get());
}

// Null brings the engine's sink back at the next use. The volumes are not carried over: a new sink
// gets them from the next switch, pause or resume call.
void SoundManager::setSoundSink(SoundSink* sink) {
    registerSoundReset();
    shared().sink = sink;
}

SoundSink* SoundManager::soundSink() { return sink(); }

SoundSink* SoundManager::sink() {
    Shared& s = shared();
    if (!s.sink) {
        registerSoundReset();
        s.sink = EngineSoundSink::sink();
    }
    return s.sink.get();
}

void SoundManager::setSwitchStore(SoundSwitchStore* store) {
    registerSoundReset();
    shared().store = store;
}

SoundSwitchStore* SoundManager::switchStore() {
    Shared& s = shared();
    if (!s.store) {
        registerSoundReset();
        s.store = GameSaveSwitchStore::store();
    }
    return s.store.get();
}

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

bool SoundManager::init() {
    // Each switch is read and handed back to its setter: the stored value stays as it was, so
    // nothing is saved, but the sink gets its volume. Music saved as off gives volume 0.
    soundEnable(switchStore()->soundEnable());
    musicEnable(switchStore()->musicEnable());
    rollSoundPlay_ = false;
    ballHitBallPlay_ = false;
    return true;
}

// ---- Effects ------------------------------------------------------------------------------------------

void SoundManager::effect(const std::string& file) { sink()->playEffect(file); }
void SoundManager::effect(const std::string& file, float pitch) { sink()->playEffect(file, pitch, 0.0f, 1.0f); }
void SoundManager::menuClick() { effect("menuClick1.mp3"); }
void SoundManager::menuClick2() { effect("menuClick2.mp3"); }

void SoundManager::startQuietPeriod() {
    CCScheduler* s = scheduler();
    // Removing the pending timer makes the whole period count from the latest hit.
    s->unscheduleSelector(schedule_selector(SoundManager::ballHitBallCoolDown), this);
    s->scheduleSelector(schedule_selector(SoundManager::ballHitBallCoolDown), this, kBallHitQuietPeriod, false);
}

void SoundManager::ballHitBallEffect() {
    // A hit inside the quiet period is dropped and does not lengthen it.
    if (ballHitBallPlay_) return;
    ballHitBallPlay_ = true;
    effect("ballhitball.mp3");
    startQuietPeriod();
}

// Unlike a ball hitting a ball, this plays even during the quiet period, then restarts it, so ball
// hits stay silent for a full period after the last bullet hit.
void SoundManager::bulletHitBallEffect() {
    ballHitBallPlay_ = true;
    effect("bullethitball.mp3");
    startQuietPeriod();
}

void SoundManager::ballHitBallCoolDown(float) {
    ballHitBallPlay_ = false;
    // The timer would repeat, so it removes itself after its first call.
    scheduler()->unscheduleSelector(schedule_selector(SoundManager::ballHitBallCoolDown), this);
}

void SoundManager::startFailRoll() {
    // The flag stays set until endFailRoll(), even if the effect has finished by itself, so
    // repeated starts play it once.
    if (rollSoundPlay_) return;
    rollSoundPlay_ = true;
    rollSoundID_ = sink()->playEffect("rollin.mp3");
}

void SoundManager::endFailRoll() {
    // Without a roll there is no id to stop (0 names no effect).
    if (rollSoundID_ != 0) sink()->stopEffect(rollSoundID_);
    rollSoundID_ = 0;
    rollSoundPlay_ = false;
}

void SoundManager::startSameColorClear() {
    if (sameColorID_ != 0) return;
    sameColorID_ = sink()->playEffect("samecolorclear.mp3");
    scheduler()->scheduleSelector(schedule_selector(SoundManager::updateSameColorClear), this, kSameColorPeriod, false);
}

// The new id replaces the old one, so endSameColorClear() stops the latest playback.
void SoundManager::updateSameColorClear(float) { sameColorID_ = sink()->playEffect("samecolorclear.mp3"); }

void SoundManager::endSameColorClear() {
    if (sameColorID_ == 0) return;
    // With the timer left in place, the next tick would play the effect again and set a new id.
    scheduler()->unscheduleSelector(schedule_selector(SoundManager::updateSameColorClear), this);
    sink()->stopEffect(sameColorID_);
    sameColorID_ = 0;
}

// ---- Switches and volumes -----------------------------------------------------------------------------

void SoundManager::soundEnable(bool enable) {
    switchStore()->setSoundEnable(enable);
    sink()->setEffectsVolume(enable ? 1.0f : 0.0f);
}

void SoundManager::musicEnable(bool enable) {
    switchStore()->setMusicEnable(enable);
    sink()->setBackgroundMusicVolume(enable ? 1.0f : 0.0f);
}

void SoundManager::pauseBG() { sink()->setBackgroundMusicVolume(0.0f); }

void SoundManager::resumeBG() {
    // The pause leaves the stored switch alone, so it decides here: a player who turned music off
    // stays muted after a pause and resume.
    if (switchStore()->musicEnable()) sink()->setBackgroundMusicVolume(1.0f);
}

void SoundManager::pauseSoundEffect() { sink()->setEffectsVolume(0.0f); }

void SoundManager::resumeSoundEffect() {
    if (switchStore()->soundEnable()) sink()->setEffectsVolume(1.0f);
}

// ---- Music --------------------------------------------------------------------------------------------

void SoundManager::switchMusic(const std::string& file, int32_t type) {
    sink()->stopBackgroundMusic();
    sink()->playBackgroundMusic(file, true);
    bgType_ = type;
}

void SoundManager::stopBG() { sink()->stopBackgroundMusic(); }

void SoundManager::playBG() {
    sink()->playBackgroundMusic("bg1.m4a", true);
    bgType_ = kBGNormal;
}

void SoundManager::changeBGToNormal() {
    // The check compares types, not files: after playBGWithPack() chose "commonCustoms_bg.mp3" as
    // kBGNormal, this call leaves that track playing.
    if (bgType_ != kBGNormal) switchMusic("bg1.m4a", kBGNormal);
}

void SoundManager::changeBGToSpecial() {
    if (bgType_ != kBGSpecial) switchMusic("bg2.m4a", kBGSpecial);
}

void SoundManager::changeBGToMap() {
    if (bgType_ != kBGMap) switchMusic("ditu_bgn.mp3", kBGMap);
}

void SoundManager::playBGWithPack(int32_t pack, int32_t level) {
    // A level without mode info keeps the current music.
    NewGameModeInfo* info = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    if (!info) return;
    switch (info->mode()) {
        case 0: switchMusic("commonCustoms_bg.mp3", kBGNormal); break;
        case 1: switchMusic("bg2.m4a", kBGSpecial); break;
        case 2: switchMusic("bg_time.mp3", kBGTime); break;
        case 3:
            // The boss type picks only the file, and the music type is kBGBoss throughout: mode 3
            // with boss type 4 plays "bingdong_boss_bg.mp3", with boss type 1 "boss_bg.mp3".
            switch (info->bossType()) {
                case 3: switchMusic("miwu_boss_bg.mp3", kBGBoss); break;
                case 4: switchMusic("bingdong_boss_bg.mp3", kBGBoss); break;
                default: switchMusic("boss_bg.mp3", kBGBoss); break;
            }
            break;
        default: break;  // the current music keeps playing
    }
}
