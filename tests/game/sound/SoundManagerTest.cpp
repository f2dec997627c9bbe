// The sound manager against the recording sink, with the director's frame loop driven by hand: the
// ball-hit quiet period, the same-colour loop, the fail roll, the switches and the music by situation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "TempAppHome.h"
#include "TestBundle.h"
#include "app/GameDataManager.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirectorDisplayLink.h"
#include "support/PropertyList.h"

namespace {

using Kind = RecordingSoundSink::Kind;

// Frames of 1/64 s (exact in binary, so the scheduler's sums are exact), from t = 1 s.
constexpr double kFrame = 1.0 / 64;

// A store that counts its writes (each one is a save).
class CountingStore : public SoundSwitchStore {
public:
    bool soundEnable() override { return sound; }
    bool musicEnable() override { return music; }
    void setSoundEnable(bool enable) override {
        sound = enable;
        ++soundWrites;
    }
    void setMusicEnable(bool enable) override {
        music = enable;
        ++musicWrites;
    }
    bool sound = true, music = true;
    int soundWrites = 0, musicWrites = 0;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        rec = RecordingSoundSink::sink();
        SoundManager::setSoundSink(rec.get());
        store = Ref<CountingStore>::adopt(new CountingStore());
        SoundManager::setSwitchStore(store.get());
        frame();  // the first frame has no delta time
    }
    void TearDown() override { SoundManager::end(); }
    SoundManager* sm() { return SoundManager::singleton(); }
    void frame() {
        now += kFrame;
        director->mainLoop(now);
    }
    void advance(double seconds) {
        for (double end = now + seconds - 1e-9; now < end;) frame();
    }

    CCDirectorDisplayLink* director = nullptr;
    Ref<RecordingSoundSink> rec;
    Ref<CountingStore> store;
    double now = 1.0;
};

}  // namespace

TEST_F(SoundManagerTest, CreationAppliesTheStoredSwitches) {
    store->sound = false;
    SoundManager* m = sm();
    EXPECT_EQ(m, SoundManager::singleton());
    // Each switch stored (and saved) once again, and its volume set.
    EXPECT_EQ(store->soundWrites, 1);
    EXPECT_EQ(store->musicWrites, 1);
    EXPECT_EQ(rec->effectsVolume(), 0);
    EXPECT_EQ(rec->musicVolume(), 1);
    EXPECT_EQ(m->bgType(), 0);
    EXPECT_FALSE(m->rollSoundPlay());
    EXPECT_FALSE(m->ballHitBallPlay());
    EXPECT_EQ(rec->music(), "");  // no music until a screen starts it
}

TEST_F(SoundManagerTest, EffectsByName) {
    sm()->effect("levelgold.mp3");
    sm()->effect("levelgold.mp3", 1.5f);
    sm()->menuClick();
    sm()->menuClick2();
    sm()->effect("levelgold.mp3");
    EXPECT_EQ(rec->effectCount("levelgold.mp3"), 3);
    EXPECT_EQ(rec->effects(), (std::vector<std::string>{"levelgold.mp3", "levelgold.mp3", "menuClick1.mp3",
                                                        "menuClick2.mp3", "levelgold.mp3"}));
    // The pitched form: pan 0, gain 1.
    const auto& pitched = rec->requests()[rec->requests().size() - 4];
    EXPECT_EQ(pitched.kind, Kind::EffectPitch);
    EXPECT_EQ(pitched.pitch, 1.5f);
    EXPECT_EQ(pitched.pan, 0.0f);
    EXPECT_EQ(pitched.gain, 1.0f);
    EXPECT_EQ(rec->requests().back().kind, Kind::Effect);
}

TEST_F(SoundManagerTest, BallHitsWithinTheQuietPeriodPlayOnce) {
    const double first = now;
    int calls = 0;
    // Ten hits spread over the first 0.1 s.
    for (int i = 0; i < 10; ++i) {
        sm()->ballHitBallEffect();
        ++calls;
        if (i % 2 == 1) frame();
    }
    EXPECT_LE(now - first, 0.1);
    EXPECT_EQ(rec->effectCount("ballhitball.mp3"), 1);
    // A hit every frame from now on: the next sound comes once 0.15 s of frame time has passed since the
    // first frame after the first hit.
    while (rec->effectCount("ballhitball.mp3") == 1 && now - first < 1) {
        frame();
        sm()->ballHitBallEffect();
    }
    ASSERT_EQ(rec->effectCount("ballhitball.mp3"), 2);
    const double gap = rec->requests().back().time - first;
    EXPECT_GE(gap, 0.15);
    EXPECT_LE(gap, 0.15 + 2 * kFrame);
}

TEST_F(SoundManagerTest, ABulletHitSilencesBallHitsAndRestartsTheQuietPeriod) {
    sm()->bulletHitBallEffect();
    sm()->ballHitBallEffect();
    EXPECT_EQ(rec->effects(), (std::vector<std::string>{"bullethitball.mp3"}));
    EXPECT_TRUE(sm()->ballHitBallPlay());
    advance(0.1);
    // A second bullet always plays and starts the period again.
    const double second = now;
    sm()->bulletHitBallEffect();
    advance(0.1);
    sm()->ballHitBallEffect();  // 0.2 s after the first bullet, 0.1 s after the second
    EXPECT_EQ(rec->effectCount("ballhitball.mp3"), 0);
    EXPECT_EQ(rec->effectCount("bullethitball.mp3"), 2);
    advance(0.15 - 0.1 + kFrame);  // the period after the second bullet has passed
    sm()->ballHitBallEffect();
    EXPECT_EQ(rec->effectCount("ballhitball.mp3"), 1);
    EXPECT_GE(now - second, 0.15);
}

TEST_F(SoundManagerTest, TheQuietPeriodStandsStillWhileTheDirectorIsPaused) {
    sm()->ballHitBallEffect();
    frame();
    director->pause();
    advance(2);
    sm()->ballHitBallEffect();
    EXPECT_EQ(rec->effectCount("ballhitball.mp3"), 1);
    EXPECT_TRUE(sm()->ballHitBallPlay());
    director->resume();
    advance(0.2);
    EXPECT_FALSE(sm()->ballHitBallPlay());
    sm()->ballHitBallEffect();
    EXPECT_EQ(rec->effectCount("ballhitball.mp3"), 2);
}

TEST_F(SoundManagerTest, TheSameColourLoopRepeatsEveryFourAndAHalfSecondsUntilEnded) {
    sm()->startSameColorClear();
    sm()->startSameColorClear();  // already on: nothing
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 1);
    const uint32_t firstId = sm()->sameColorID();
    EXPECT_NE(firstId, 0u);
    advance(4.4);
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 1);
    advance(0.2);
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 2);
    const uint32_t secondId = sm()->sameColorID();
    EXPECT_NE(secondId, firstId);  // the last played is the one kept
    advance(2);
    sm()->endSameColorClear();
    EXPECT_EQ(rec->stoppedEffects(), (std::vector<uint32_t>{secondId}));
    EXPECT_EQ(sm()->sameColorID(), 0u);
    sm()->endSameColorClear();  // off: nothing more is stopped
    EXPECT_EQ(rec->stoppedEffects().size(), 1u);
    advance(10);
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 2);
    // A new start plays at once and counts its 4.5 s from itself, not from the old loop's phase.
    sm()->startSameColorClear();
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 3);
    advance(4.4);
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 3);
    advance(0.2);
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 4);
}

TEST_F(SoundManagerTest, TheFailRollPlaysOnceAndStopsByItsId) {
    sm()->endFailRoll();  // without a roll: nothing to stop, the state stays clear
    EXPECT_TRUE(rec->stoppedEffects().empty());
    EXPECT_EQ(sm()->rollSoundID(), 0u);
    EXPECT_FALSE(sm()->rollSoundPlay());
    sm()->startFailRoll();
    const uint32_t id = sm()->rollSoundID();
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(sm()->rollSoundPlay());
    sm()->startFailRoll();
    EXPECT_EQ(rec->effectCount("rollin.mp3"), 1);
    EXPECT_EQ(sm()->rollSoundID(), id);
    sm()->endFailRoll();
    EXPECT_EQ(rec->stoppedEffects(), (std::vector<uint32_t>{id}));
    EXPECT_EQ(sm()->rollSoundID(), 0u);
    EXPECT_FALSE(sm()->rollSoundPlay());
    sm()->startFailRoll();
    EXPECT_EQ(rec->effectCount("rollin.mp3"), 2);
}

TEST_F(SoundManagerTest, SwitchesAreStoredAtOnceAndSetTheVolumes) {
    sm()->playBG();
    sm()->musicEnable(false);
    EXPECT_FALSE(store->music);
    EXPECT_EQ(store->musicWrites, 2);  // creation, then the switch
    EXPECT_EQ(rec->musicVolume(), 0);
    // A pop-up closing does not bring the music back while the switch is off.
    sm()->pauseBG();
    sm()->resumeBG();
    EXPECT_EQ(rec->musicVolume(), 0);
    rec->clear();
    sm()->musicEnable(true);
    EXPECT_EQ(rec->musicVolume(), 1);
    EXPECT_EQ(rec->music(), "bg1.m4a");  // the same music, neither stopped nor started again
    ASSERT_EQ(rec->requests().size(), 1u);
    EXPECT_EQ(rec->requests()[0].kind, Kind::MusicVolume);
    // Pausing and resuming with the switch on.
    sm()->pauseBG();
    EXPECT_EQ(rec->musicVolume(), 0);
    sm()->resumeBG();
    EXPECT_EQ(rec->musicVolume(), 1);

    sm()->soundEnable(false);
    EXPECT_FALSE(store->sound);
    EXPECT_EQ(rec->effectsVolume(), 0);
    sm()->resumeSoundEffect();
    EXPECT_EQ(rec->effectsVolume(), 0);
    sm()->soundEnable(true);
    sm()->pauseSoundEffect();
    EXPECT_EQ(rec->effectsVolume(), 0);
    EXPECT_TRUE(store->sound);  // pausing is not switching
    sm()->resumeSoundEffect();
    EXPECT_EQ(rec->effectsVolume(), 1);
    // Effects are still requested while the volume is 0: the switch is a volume.
    sm()->soundEnable(false);
    sm()->menuClick();
    EXPECT_EQ(rec->effectCount("menuClick1.mp3"), 1);
}

TEST_F(SoundManagerTest, SwitchesSurviveARestartOfTheManager) {
    sm()->soundEnable(false);
    sm()->musicEnable(false);
    SoundManager::end();
    rec->clear();
    SoundManager* again = sm();
    EXPECT_FALSE(store->sound);
    EXPECT_FALSE(store->music);
    EXPECT_EQ(rec->effectsVolume(), 0);
    EXPECT_EQ(rec->musicVolume(), 0);
    again->resumeBG();
    EXPECT_EQ(rec->musicVolume(), 0);
}

// The default store: the save record, written to the save file at every switch.
TEST(SoundManagerSaved, SwitchesLiveInTheSaveRecordAndSurviveARestart) {
    TempAppHome home;
    GameDataManager::singleton()->loadAll();
    Ref<RecordingSoundSink> rec(RecordingSoundSink::sink());
    SoundManager::setSoundSink(rec.get());
    ASSERT_NE(dynamic_cast<GameSaveSwitchStore*>(SoundManager::switchStore()), nullptr);
    SoundManager* sm = SoundManager::singleton();
    GameSaveInfos* info = GameDataManager::singleton()->saveInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->soundEnable);  // a new player hears everything
    EXPECT_TRUE(info->musicEnable);
    EXPECT_EQ(rec->effectsVolume(), 1);
    EXPECT_EQ(rec->musicVolume(), 1);
    sm->soundEnable(false);
    sm->musicEnable(false);
    EXPECT_FALSE(info->soundEnable);
    EXPECT_FALSE(info->musicEnable);

    // A new run: everything made again from the save file.
    SoundManager::end();
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    EXPECT_FALSE(GameDataManager::singleton()->saveInfo()->soundEnable);
    EXPECT_FALSE(GameDataManager::singleton()->saveInfo()->musicEnable);
    rec->clear();
    sm = SoundManager::singleton();
    EXPECT_EQ(rec->effectsVolume(), 0);
    EXPECT_EQ(rec->musicVolume(), 0);
    sm->resumeBG();
    sm->resumeSoundEffect();
    EXPECT_EQ(rec->effectsVolume(), 0);
    EXPECT_EQ(rec->musicVolume(), 0);
    // Turning music back on is saved too.
    sm->musicEnable(true);
    SoundManager::end();
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    EXPECT_TRUE(GameDataManager::singleton()->saveInfo()->musicEnable);
    EXPECT_FALSE(GameDataManager::singleton()->saveInfo()->soundEnable);
    SoundManager::end();
    GameDataManager::end();
}

// The save file's identity: every save writes a new file and renames it over the old one.
ino_t saveFileInode() {
    struct stat st {};
    return ::stat(GameDataManager::savePath(GameDataManager::kSaveFileName).c_str(), &st) == 0 ? st.st_ino : 0;
}

// The launch sets both switches from the save: a switch set to the value the record holds writes nothing
// (two saves of the whole record were a tenth of the launch); a switch that changes is saved.
TEST(SoundManagerSaved, ASwitchSetToTheValueItHoldsWritesNoSave) {
    TempAppHome home;
    GameDataManager::singleton()->loadAll();  // a new player: the record is saved once
    const ino_t fresh = saveFileInode();
    ASSERT_NE(fresh, 0u);
    Ref<RecordingSoundSink> rec(RecordingSoundSink::sink());
    SoundManager::setSoundSink(rec.get());
    SoundManager* sm = SoundManager::singleton();
    EXPECT_EQ(rec->effectsVolume(), 1);
    EXPECT_EQ(rec->musicVolume(), 1);
    EXPECT_EQ(saveFileInode(), fresh) << "the launch wrote the save again";
    sm->soundEnable(true);
    sm->musicEnable(true);
    EXPECT_EQ(saveFileInode(), fresh);
    sm->soundEnable(false);
    const ino_t soundOff = saveFileInode();
    EXPECT_NE(soundOff, fresh);
    sm->soundEnable(false);
    EXPECT_EQ(saveFileInode(), soundOff);
    sm->musicEnable(false);
    EXPECT_NE(saveFileInode(), soundOff);
    EXPECT_FALSE(GameDataManager::singleton()->saveInfo()->soundEnable);
    EXPECT_FALSE(GameDataManager::singleton()->saveInfo()->musicEnable);
    SoundManager::end();
    GameDataManager::end();
}

TEST(SoundManagerSaved, WithoutARecordBothSwitchesReadAsOn) {
    TempAppHome home;  // nothing loaded
    Ref<RecordingSoundSink> rec(RecordingSoundSink::sink());
    SoundManager::setSoundSink(rec.get());
    SoundManager::singleton();
    EXPECT_EQ(rec->effectsVolume(), 1);
    EXPECT_EQ(rec->musicVolume(), 1);
    SoundManager::end();
    GameDataManager::end();
}

TEST_F(SoundManagerTest, EndStopsThePendingTimersAndFreesTheManager) {
    sm()->startSameColorClear();
    sm()->ballHitBallEffect();
    const long before = NSObject::liveObjectCount();
    SoundManager::end();
    EXPECT_LT(NSObject::liveObjectCount(), before);
    advance(5);
    EXPECT_EQ(rec->effectCount("samecolorclear.mp3"), 1);
    // A new manager starts clear.
    EXPECT_EQ(sm()->sameColorID(), 0u);
    EXPECT_FALSE(sm()->ballHitBallPlay());
    sm()->ballHitBallEffect();
    EXPECT_EQ(rec->effectCount("ballhitball.mp3"), 2);
}

// ---- Music ----------------------------------------------------------------------------------------------

namespace {

class MusicTest : public SoundManagerTest {
protected:
    void SetUp() override {
        SoundManagerTest::SetUp();
        auto level = [](int mode, int boss) {
            return Value::dictionary({{"key_NewGameMode", mode}, {"key_boss_type", boss}});
        };
        bundle.writeFile("new.plist", PropertyList::write(Value::dictionary({
                                                              {"0-0", level(0, 0)},
                                                              {"0-1", level(1, 0)},
                                                              {"0-2", level(2, 0)},
                                                              {"0-3", level(3, 3)},
                                                              {"0-4", level(3, 4)},
                                                              {"0-5", level(3, 1)},
                                                              {"0-6", level(3, 0)},
                                                              {"0-7", level(4, 0)},
                                                              {"0-8", level(-1, 3)},
                                                          }),
                                                          PropertyList::Format::XML));
        NewGameModeReader::endSignleton();
    }
    void TearDown() override {
        NewGameModeReader::endSignleton();
        SoundManagerTest::TearDown();
    }
    obeltest::TestBundle bundle{"sound_music"};
};

}  // namespace

TEST_F(MusicTest, EachModeAndBossTypeHasItsMusic) {
    const struct {
        int level;
        const char* music;
        int type;
    } cases[] = {
        {0, "commonCustoms_bg.mp3", 0}, {1, "bg2.m4a", 1},         {2, "bg_time.mp3", 3},
        {3, "miwu_boss_bg.mp3", 4},     {4, "bingdong_boss_bg.mp3", 4}, {5, "boss_bg.mp3", 4},
        {6, "boss_bg.mp3", 4},          {9, "commonCustoms_bg.mp3", 0},  // no entry: the all-zero record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        sm()->changeBGToMap();  // something else first
        rec->clear();
        sm()->playBGWithPack(0, c.level);
        ASSERT_EQ(rec->requests().size(), 2u);
        EXPECT_EQ(rec->requests()[0].kind, Kind::StopMusic);
        EXPECT_EQ(rec->requests()[1].kind, Kind::Music);
        EXPECT_EQ(rec->requests()[1].name, c.music);
        EXPECT_TRUE(rec->requests()[1].loop);
        EXPECT_EQ(sm()->bgType(), c.type);
    }
}

TEST_F(MusicTest, AnUnknownModeKeepsTheMusicAndTheType) {
    for (int level : {7, 8}) {
        sm()->changeBGToMap();
        rec->clear();
        sm()->playBGWithPack(0, level);
        EXPECT_TRUE(rec->requests().empty());
        EXPECT_EQ(sm()->bgType(), 2);
        EXPECT_EQ(rec->music(), "ditu_bgn.mp3");
    }
}

TEST_F(MusicTest, AClassicLevelsMusicSurvivesChangeBGToNormal) {
    sm()->playBG();
    sm()->playBGWithPack(0, 0);
    EXPECT_EQ(rec->music(), "commonCustoms_bg.mp3");
    rec->clear();
    sm()->changeBGToNormal();
    EXPECT_TRUE(rec->requests().empty());
    // After a gold level it goes back to the menu music.
    sm()->playBGWithPack(0, 1);
    sm()->changeBGToNormal();
    EXPECT_EQ(rec->music(), "bg1.m4a");
    EXPECT_EQ(sm()->bgType(), 0);
}

TEST_F(MusicTest, ABossLevelRestartsTheBossMusic) {
    sm()->playBGWithPack(0, 5);
    sm()->playBGWithPack(0, 5);
    EXPECT_EQ(rec->musicStarts("boss_bg.mp3"), 2);
}

TEST_F(MusicTest, SituationChangesStartOnlyWhenTheTypeDiffers) {
    // At creation the type is 0 with nothing playing: the first change to normal does nothing.
    sm()->changeBGToNormal();
    EXPECT_TRUE(rec->requests().size() == 2u);  // only the two volumes of creation
    sm()->playBG();
    sm()->playBG();  // always restarts
    EXPECT_EQ(rec->musicStarts("bg1.m4a"), 2);
    const struct {
        void (SoundManager::*change)();
        const char* music;
        int type;
    } changes[] = {{&SoundManager::changeBGToMap, "ditu_bgn.mp3", 2},
                   {&SoundManager::changeBGToSpecial, "bg2.m4a", 1},
                   {&SoundManager::changeBGToNormal, "bg1.m4a", 0}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.music);
        rec->clear();
        (sm()->*c.change)();
        EXPECT_EQ(rec->music(), c.music);
        EXPECT_EQ(sm()->bgType(), c.type);
        ASSERT_EQ(rec->requests().size(), 2u);
        EXPECT_EQ(rec->requests()[0].kind, Kind::StopMusic);
        (sm()->*c.change)();  // the same again: nothing
        EXPECT_EQ(rec->requests().size(), 2u);
    }
}
