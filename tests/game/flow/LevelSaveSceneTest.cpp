// The level scene's stored levels: the survival file written on pause and resumed, a damaged one kept
// aside, the street hand-over data's sizes, a level back from the street paused at its score, a finished
// level back from the street handed to the level-end routing, and bad hand-over data.
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "SceneFixture.h"
#include "flow/StreetSavePack.h"
#include "platform/KeepAside.h"
#include "support/NSKeyedArchiver.h"

using scenetest::SceneFixture;

namespace {

// The last pack's last level, from the counts every table derives from.
constexpr int32_t kSavedLastPack = kClassicPackCount - 1, kSavedLastLevel = kLevelsPerClassicPack - 1;

// Collects the ids from the first ball up to, but not including, the tail ball, so two chains
// compare equal only with the same balls in the same order. A null chain gives an empty list, and
// two empty lists would match, so the survival tests first assert that the list is not empty.
std::vector<int32_t> chainIdsOf(NodeContainer* chain) {
    std::vector<int32_t> out;
    if (!chain) return out;
    for (ObelNode* n = chain->firstBall(); n != chain->tailBall(); n = n->nextNode()) out.push_back(n->uniqueID());
    return out;
}

// A file that can't be opened reads as an empty vector, so callers check the size before they
// slice off a header.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a short case leaves no tail of a longer one behind it. The stream closes on
// return, which puts the bytes in the file before a scene reads it.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds the expected bytes by shifting, so they don't depend on the host's byte order: {9, 24}
// gives 09 00 00 00 18 00 00 00. The unsigned cast makes -1 come out as four FF bytes.
std::vector<uint8_t> littleEndianWords(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> b;
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    return b;
}

// A level scene whose level-end routing only records what it is handed.
class EndRecordingScene : public GameScene {
public:
    // Counters rather than flags, so a result routed twice fails the test as surely as one never
    // routed.
    int wins = 0, fails = 0;
    WinFailLayerInfos handed;
    // Neither override calls the base class, so the level-end handling of GameScene doesn't run
    // and the record stays here for comparison.
    void doGameWin(WinFailLayerInfos info) override {
        ++wins;
        handed = info;
    }
    void doGameFail(WinFailLayerInfos info) override {
        ++fails;
        handed = info;
    }
};

class LevelSaveSceneTest : public SceneFixture {
protected:
    bool pauseMenuShown(GameScene* s) { return s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu) != nullptr; }
    // A record whose set fields lie within the ranges StreetSavePack::read accepts, so a test can
    // break one field and know that field caused the refusal. The values differ from one another,
    // so two swapped fields show up in a comparison.
    WinFailLayerInfos someRecord() {
        WinFailLayerInfos info;
        info.star = 2;
        info.bonusScore = 300;
        info.gameTime = 47;
        info.score = 12345;
        info.pack = 0;
        info.level = 1;
        info.gunAngle = 0.5f;
        info.gunPosition = CGPointMake(160, 40);
        return info;
    }
};

}  // namespace

TEST_F(LevelSaveSceneTest, ThePausedSurvivalLevelIsWrittenAndResumedAtItsScore) {
    GameScene* s = play(GameScene::sceneWithSurvival(false));
    GameLayer* level = intoPlay(s, 4321);
    ASSERT_NE(level, nullptr);
    // Taken before the scene is replaced, because the resumed level is compared with these ids and
    // not with the old layer.
    const std::vector<int32_t> ids = chainIdsOf(level->path1);
    ASSERT_FALSE(ids.empty());
    s->doGamePause();
    const std::vector<uint8_t> bytes = fileBytes(GameScene::survivalFilePath());
    // More than the eight header bytes: this makes the slice below valid and shows that something
    // follows the header.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), littleEndianWords({s->pack(), s->level()}));
    // Start at -1, which no level uses, so a reader that reports success without filling them in
    // fails the comparisons with the resumed scene.
    int32_t pack = -1, level_ = -1;
    Ref<GameLayerSavePack> saved;
    std::string why;
    ASSERT_TRUE(GameScene::readSurvivalFile(bytes.data(), bytes.size(), &pack, &level_, &saved, &why)) << why;
    EXPECT_EQ(saved->sInfo.basicScore, 4321);

    // Passing true asks for the stored run. The mode tells the outcomes apart:
    // kModeSurvivalContinue when the file was used, kModeSurvivalNew when a fresh run began.
    GameScene* again = play(GameScene::sceneWithSurvival(true));
    EXPECT_EQ(again->mode(), GameScene::kModeSurvivalContinue);
    EXPECT_EQ(again->pack(), pack);
    EXPECT_EQ(again->level(), level_);
    ASSERT_NE(again->gameLayer(), nullptr);
    EXPECT_FALSE(again->gameLayer()->isClassicMode());
    EXPECT_EQ(chainIdsOf(again->gameLayer()->path1), ids);
    EXPECT_EQ(again->gameLayer()->sInfo.basicScore, 4321);
    ASSERT_NE(again->gameMenuLayer(), nullptr);
    // Both the bar's target and its current value are checked: a bar that had only its target set
    // would still be showing another score.
    EXPECT_FLOAT_EQ(again->gameMenuLayer()->targetBarScore(), 4321.0f);
    EXPECT_FLOAT_EQ(again->gameMenuLayer()->currentBarScore(), 4321.0f) << "the bar shows the score at once";
    EXPECT_FALSE(pauseMenuShown(again)) << "a resumed survival game plays at once";
}

// Survival levels whose pack and level differ (the survival order's first two, 0-0 and 1-1, do not): the
// file names the level in play, pack first, and resuming plays that level with its chain and score.
TEST_F(LevelSaveSceneTest, ASurvivalLevelIsWrittenAndResumedByItsPackAndItsLevel) {
    struct Case {
        int32_t pack, level;
    };
    // With 2-0 or 0-3, a writer or reader that swaps the two words names a different level, 0-2 or
    // 3-0, and the case fails. With 0-0 or 1-1 the swap would go unnoticed.
    for (const Case& c : {Case{2, 0}, Case{0, 3}, Case{3, 23}}) {
        SCOPED_TRACE(testing::Message() << c.pack << "-" << c.level);
        // A precondition of the case: a level outside the survival order is refused on reading, as
        // the damaged-file test shows with 9-24, so the resume below could not succeed.
        ASSERT_GT(GameDataManager::singleton()->survialLevelNumberWith(c.pack, c.level), 0) << "in the survival order";
        GameScene* s = play(GameScene::sceneWithMode(GameScene::kModeSurvivalNew, c.pack, c.level));
        GameLayer* level = intoPlay(s, 1234);
        ASSERT_NE(level, nullptr);
        const std::vector<int32_t> ids = chainIdsOf(level->path1);
        ASSERT_FALSE(ids.empty());
        s->doGamePause();
        const std::vector<uint8_t> bytes = fileBytes(GameScene::survivalFilePath());
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), littleEndianWords({c.pack, c.level}));

        GameScene* again = play(GameScene::sceneWithSurvival(true));
        EXPECT_EQ(again->mode(), GameScene::kModeSurvivalContinue);
        EXPECT_EQ(again->pack(), c.pack);
        EXPECT_EQ(again->level(), c.level);
        ASSERT_NE(again->gameLayer(), nullptr);
        // The map's own numbers are checked apart from the scene's, so a scene that reports the
        // right level but has loaded another map is caught.
        EXPECT_EQ(again->gameLayer()->mapData->packNumber(), c.pack);
        EXPECT_EQ(again->gameLayer()->mapData->levelNumber(), c.level);
        EXPECT_EQ(chainIdsOf(again->gameLayer()->path1), ids);
        EXPECT_EQ(again->gameLayer()->sInfo.basicScore, 1234);
        // An empty scene takes the place of the resumed one before the file is removed, so the
        // next case starts with neither this level nor its file.
        start(CCScene::node());
        GameScene::cleanSurvivalData();
    }
}

TEST_F(LevelSaveSceneTest, ADamagedSurvivalFileStartsANewRunAndIsKeptAside) {
    // The first eight bytes are a valid header for level 0-0, so this case gets past the header
    // and fails on the archive behind it.
    const std::vector<uint8_t> garbage = {0, 0, 0, 0, 0, 0, 0, 0, 'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each case stops the reader at a different point: seven bytes is one short of the two-word
    // header, 40-1 and 9-24 are complete headers naming unusable levels, and 0-0 alone is a good
    // header with no archive after it.
    const Case cases[] = {
        {"seven bytes", {0, 0, 0, 0, 0, 0, 0}},
        {"no level", littleEndianWords({40, 1})},
        {"a level outside the survival order", littleEndianWords({9, 24})},
        {"the header alone", littleEndianWords({0, 0})},
        {"no archive after the header", garbage},
    };
    const std::string path = GameScene::survivalFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files kept by an earlier case or test are removed first, since the count of exactly one
        // below must refer to this case's file.
        for (const std::string& f : platform::keptAsideFiles(path, "unreadable")) std::filesystem::remove(f);
        writeBytes(path, c.bytes);
        GameScene* s = play(GameScene::sceneWithSurvival(true));
        EXPECT_EQ(s->mode(), GameScene::kModeSurvivalNew);
        // goToFirstSurvialLevel fills both by reference. The expected level is asked of the data
        // manager, so the test holds no copy of the survival order.
        int32_t first = -1, firstLevel = -1;
        GameDataManager::singleton()->goToFirstSurvialLevel(first, firstLevel);
        EXPECT_EQ(s->pack(), first);
        EXPECT_EQ(s->level(), firstLevel);
        ASSERT_NE(s->gameLayer(), nullptr);
        EXPECT_FALSE(s->gameLayer()->isClassicMode());
        // Nothing may remain under the survival path, or the next start would meet the same
        // damaged file again.
        EXPECT_FALSE(GameScene::haveSurvivalData());
        const std::vector<std::string> kept = platform::keptAsideFiles(path, "unreadable");
        ASSERT_EQ(kept.size(), 1u) << "the damaged file is kept, not deleted";
        // The kept file must hold the bytes as they were written, not merely exist.
        EXPECT_EQ(fileBytes(kept[0]), c.bytes);
    }
    // No file at all: a new run, nothing kept.
    for (const std::string& f : platform::keptAsideFiles(path, "unreadable")) std::filesystem::remove(f);
    GameScene::cleanSurvivalData();
    GameScene* s = play(GameScene::sceneWithSurvival(true));
    EXPECT_EQ(s->mode(), GameScene::kModeSurvivalNew);
    EXPECT_TRUE(platform::keptAsideFiles(path, "unreadable").empty());
}

TEST_F(LevelSaveSceneTest, TheStreetHandOverHasTheHeaderThenTheRecordOrTheArchive) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    ASSERT_NE(intoPlay(s, 100), nullptr);
    const WinFailLayerInfos info = someRecord();
    uint8_t record[WinFailLayerInfos::kByteSize];
    info.writeBytes(record);
    // Kinds 1 and 2 are a won and a failed level. Both carry the 60-byte record after a header of
    // four 4-byte words, hence 16 + 60 = 76 bytes.
    for (int32_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        Ref<NSData> d = s->streetSave(kind, info);
        ASSERT_EQ(d->length(), 76u);
        const std::vector<uint8_t> bytes(d->bytes(), d->bytes() + d->length());
        // The header words are pack, level, mode and kind, in that order; here 0, 1, 0 for
        // classic, then the kind.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), littleEndianWords({0, 1, 0, kind}));
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.end()), std::vector<uint8_t>(record, record + 60));
    }
    Ref<NSData> level = s->streetSave(0, info);
    ASSERT_GT(level->length(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(level->bytes(), level->bytes() + 16), littleEndianWords({0, 1, 0, 0}));
    // The archive starts straight after the 16 header bytes. The cast gives null both for a failed
    // unarchive and for a root of another type, so the assert below covers both.
    auto* pack = dynamic_cast<GameLayerSavePack*>(
        NSKeyedUnarchiver::unarchiveObjectWithBytes(level->bytes() + 16, level->length() - 16));
    ASSERT_NE(pack, nullptr) << "kind 0 is the header and the archive";
    EXPECT_EQ(pack->sInfo.basicScore, 100);
    // An unknown kind yields the bare header with no payload. StreetSavePack::read refuses such
    // data, as the "kind 3" case of the last test shows.
    for (int32_t kind : {3, -1}) EXPECT_EQ(s->streetSave(kind, info)->length(), 16u) << kind;
}

TEST_F(LevelSaveSceneTest, ALevelBackFromTheStreetIsPausedAtItsScoreWithItsChains) {
    struct Case {
        const char* name;
        // A function, not a ready scene, so each level is created when its turn in the loop comes
        // and not while the table is being built.
        std::function<GameScene*()> make;
        int32_t mode;
        bool classic;
    };
    const Case cases[] = {
        {"classic", [] { return GameScene::sceneWithClassic(0, 1); }, GameScene::kModeClassic, true},
        {"world", [] { return GameScene::sceneWithWorld(0, 2); }, GameScene::kModeWorld, false},
        {"survival", [] { return GameScene::sceneWithSurvival(false); }, GameScene::kModeSurvivalNew, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* s = play(c.make());
        GameLayer* level = intoPlay(s, 2500);
        ASSERT_NE(level, nullptr);
        s->doGamePause();
        const std::vector<int32_t> ids = chainIdsOf(level->path1);
        // The record is left at its defaults because kind 0 carries the level's archive instead of
        // a record.
        Ref<NSData> data = s->streetSave(0, {});
        GameScene* back = play(GameScene::sceneWithStreetSavePack(data));
        // The mode travels in the header, so a new survival run comes back as kModeSurvivalNew and
        // does not turn into kModeSurvivalContinue.
        EXPECT_EQ(back->mode(), c.mode);
        EXPECT_EQ(back->pack(), s->pack());
        EXPECT_EQ(back->level(), s->level());
        ASSERT_NE(back->gameLayer(), nullptr);
        EXPECT_EQ(back->gameLayer()->isClassicMode(), c.classic);
        EXPECT_EQ(chainIdsOf(back->gameLayer()->path1), ids);
        ASSERT_NE(back->gameMenuLayer(), nullptr);
        EXPECT_FLOAT_EQ(back->gameMenuLayer()->currentBarScore(), 2500.0f);
        EXPECT_TRUE(pauseMenuShown(back)) << "play resumes only when the player continues";
        // The level layer is hidden while the pause menu is up, although its chains and score are
        // already restored.
        EXPECT_FALSE(back->gameLayer()->isVisible());
        EXPECT_TRUE(back->loadError().empty());
    }
}

TEST_F(LevelSaveSceneTest, AFinishedLevelBackFromTheStreetGoesToTheLevelEndRoutingWithItsRecord) {
    const WinFailLayerInfos info = someRecord();
    for (int32_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        Ref<NSData> data = StreetSavePack::dataWith(0, 1, GameScene::kModeWorld, kind, info, nullptr);
        ASSERT_EQ(data->length(), 76u);
        // The scene is built and initialised by hand because sceneWithStreetSavePack returns a
        // plain GameScene, whose level-end routing would not be recorded.
        auto* s = obelCreate<EndRecordingScene>([&](EndRecordingScene* e) { return e->initWithStreetSavePack(data); });
        play(s);
        // Both counters are checked for each kind, so a won level that also reaches the fail
        // routing is caught: kind 1 must give 1 and 0, kind 2 must give 0 and 1.
        EXPECT_EQ(s->wins, kind == 1 ? 1 : 0);
        EXPECT_EQ(s->fails, kind == 2 ? 1 : 0);
        EXPECT_EQ(s->handed, info);
        EXPECT_EQ(s->mode(), GameScene::kModeWorld);
        EXPECT_EQ(s->pack(), 0);
        EXPECT_EQ(s->level(), 1);
        // A finished level has nothing left to play, so no game layer is built for it.
        EXPECT_EQ(s->gameLayer(), nullptr);
    }
}

// A won level handed back from the street is checked as a save is before anything of it is stored: each
// field one past its end (and at it) on both sides; what is refused goes back to the menu hub with the
// field named, and the player's record is as it was.
TEST_F(LevelSaveSceneTest, AFinishedLevelsRecordOutOfRangeIsRefusedAndNothingIsStored) {
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    struct Case {
        // Each case changes a valid record through edit. The refusal text is matched as part of
        // the message, so it may stop before the range, as "pack -1 is out of range" does.
        const char* name;
        std::function<void(WinFailLayerInfos&)> edit;
        std::string refusal;  // empty: used
    };
    const std::string packRange = "must be from 0 to " + std::to_string(kSavedLastPack);
    const std::string levelRange = "must be from 0 to " + std::to_string(kSavedLastLevel);
    // The accepted cases sit on the ends of the ranges and the refused ones just past them: 0 and
    // 3 stars pass, -1 and 4 do not. The gun needs its own cases because NaN compares false with
    // every bound, so a plain "below or above the range" test would let it through.
    const Case cases[] = {
        {"a valid record", [](WinFailLayerInfos&) {}, ""},
        {"no star", [](WinFailLayerInfos& r) { r.star = 0; }, ""},
        {"three stars", [](WinFailLayerInfos& r) { r.star = 3; }, ""},
        {"four stars", [](WinFailLayerInfos& r) { r.star = 4; }, "stars 4 is out of range: must be from 0 to 3"},
        {"-1 stars", [](WinFailLayerInfos& r) { r.star = -1; }, "stars -1 is out of range: must be from 0 to 3"},
        {"2^31-1 stars", [&](WinFailLayerInfos& r) { r.star = kTop; }, "stars 2147483647 is out of range: must be from 0 to 3"},
        {"the top score and gold", [&](WinFailLayerInfos& r) { r.score = kTop, r.gold = kTop; }, ""},
        {"a negative score", [](WinFailLayerInfos& r) { r.score = -1; }, "score -1 is out of range: must be from 0 to 2147483647"},
        {"negative gold", [](WinFailLayerInfos& r) { r.gold = -1; }, "gold -1 is out of range: must be from 0 to 2147483647"},
        {"a negative bonus", [](WinFailLayerInfos& r) { r.bonusScore = -1; }, "bonus score -1 is out of range"},
        {"a negative time", [](WinFailLayerInfos& r) { r.gameTime = -1; }, "play time -1 is out of range"},
        {"negative drops", [](WinFailLayerInfos& r) { r.vipGifts = -1; }, "bonus drops -1 is out of range"},
        {"a negative combo", [](WinFailLayerInfos& r) { r.maxCombo = -1; }, "combo -1 is out of range"},
        {"a negative chain", [](WinFailLayerInfos& r) { r.maxSysCombo = -1; }, "chain -1 is out of range"},
        {"the last pack's last level", [](WinFailLayerInfos& r) { r.pack = kSavedLastPack, r.level = kSavedLastLevel; }, ""},
        {"one pack past the last", [](WinFailLayerInfos& r) { r.pack = kSavedLastPack + 1; },
         "pack " + std::to_string(kSavedLastPack + 1) + " is out of range: " + packRange},
        {"pack -1", [](WinFailLayerInfos& r) { r.pack = -1; }, "pack -1 is out of range"},
        {"one level past the last", [](WinFailLayerInfos& r) { r.level = kSavedLastLevel + 1; },
         "level " + std::to_string(kSavedLastLevel + 1) + " is out of range: " + levelRange},
        {"level -1", [](WinFailLayerInfos& r) { r.level = -1; }, "level -1 is out of range"},
        {"a gun at no angle", [](WinFailLayerInfos& r) { r.gunAngle = std::numeric_limits<float>::quiet_NaN(); }, "gun is not a finite"},
        {"a gun nowhere", [](WinFailLayerInfos& r) { r.gunPosition.y = std::numeric_limits<float>::infinity(); }, "gun is not a finite"},
    };
    for (const Case& c : cases) {
        // Won and failed levels carry the same record, so every edit must give the same verdict
        // for both.
        for (int32_t kind : {StreetSavePack::kKindWon, StreetSavePack::kKindFailed}) {
            SCOPED_TRACE(std::string(c.name) + (kind == StreetSavePack::kKindWon ? ", won" : ", failed"));
            WinFailLayerInfos info = someRecord();
            c.edit(info);
            // The header always names the valid level 0-1, so a refused pack or level comes from
            // the record itself. The accepted case with the last pack's last level also shows that
            // the record need not name the header's level.
            Ref<NSData> data = StreetSavePack::dataWith(0, 1, GameScene::kModeClassic, kind, info, nullptr);
            StreetSavePack read;
            std::string why;
            const bool used = c.refusal.empty();
            EXPECT_EQ(StreetSavePack::read(data->bytes(), data->length(), &read, &why), used) << why;
            if (!used) {
                EXPECT_NE(why.find(std::string("the finished level's ") + c.refusal), std::string::npos) << why;
            }
        }
    }
    // Through the level scene: a refused won record stores nothing; a valid one stores its stars.
    for (const int32_t stars : {kTop, -1, 4, 3}) {
        SCOPED_TRACE(stars);
        // The manager is dropped, its save file deleted and a new one loaded, in that order, so no
        // stars or gold from an earlier pass can be mistaken for something this pass stored.
        GameDataManager::end();
        std::remove(GameDataManager::savePath(GameDataManager::kSaveFileName).c_str());
        GameDataManager::singleton()->loadAll();
        const int32_t gold = save()->totalGoldCount();
        WinFailLayerInfos info = someRecord();
        info.star = stars;
        // A non-zero amount, so gold credited from a refused record would move the total away from
        // the value read above.
        info.gold = 40;
        CCScene* hub = nullptr;
        GameScene::setMenuHubSceneMaker([&] { return hub = CCScene::node(); });
        Ref<NSData> data = StreetSavePack::dataWith(0, 1, GameScene::kModeClassic, StreetSavePack::kKindWon, info, nullptr);
        GameScene* s = enter(GameScene::sceneWithStreetSavePack(data));
        frame();
        const NSDictionary* starRecords = save()->levelStarInfos();
        // Null when there is no star dictionary or no number under the key for level 0-1; either
        // way, no stars are stored for that level.
        auto* stored = dynamic_cast<NSNumber*>(starRecords ? starRecords->objectForKey(GameSaveInfos::levelStarInfosKey(0, 1)) : nullptr);
        if (stars == 3) {
            EXPECT_TRUE(s->loadError().empty()) << s->loadError();
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->intValue(), 3);
        } else {
            EXPECT_NE(s->loadError().find("the finished level's stars " + std::to_string(stars) + " is out of range"), std::string::npos)
                << s->loadError();
            EXPECT_EQ(stored, nullptr);
            EXPECT_EQ(save()->totalGoldCount(), gold);
            EXPECT_EQ(running(), hub);
        }
        GameScene::setMenuHubSceneMaker(nullptr);
    }
}

TEST_F(LevelSaveSceneTest, BadStreetDataGoesBackToTheMenuHub) {
    std::vector<uint8_t> won = littleEndianWords({0, 1, 0, 1});
    // The resize fills the 60 record bytes with zeros. Zero stars, score and time and a gun at 0
    // are all within range, so this record is accepted, and the 75 and 77 byte copies differ from
    // it only in length.
    won.resize(76);
    std::vector<uint8_t> short75 = won, long77 = won;
    short75.resize(75);
    long77.resize(77);
    // Kind 0, so the rest is taken as an archive. The text opens with the signature of a binary
    // property list but has no valid content after it, so a check of the signature alone would not
    // be enough.
    std::vector<uint8_t> garbageArchive = littleEndianWords({0, 1, 0, 0});
    for (char ch : std::string("bplist00 but no archive")) garbageArchive.push_back(static_cast<uint8_t>(ch));
    std::vector<uint8_t> otherRoot = littleEndianWords({0, 1, 0, 0});
    // A well-formed archive whose root is an array and not a level's save pack: it unarchives, so
    // only the check of the root's type can refuse it.
    NSData* foreign = NSKeyedArchiver::archivedDataWithRootObject(NSArray::array());
    otherRoot.insert(otherRoot.end(), foreign->bytes(), foreign->bytes() + foreign->length());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool used;
    };
    // The 19-word cases are 4 header words and 15 zero words, 76 bytes, so their length is right
    // and only the named field can decide. Of the modes, 0, 1, 2 and 4 are accepted, while -1, 3
    // and 5 are refused: 3 is a gap inside the range, which a simple upper and lower bound would
    // miss.
    const Case cases[] = {
        {"fifteen bytes", std::vector<uint8_t>(15, 0), false},
        {"a won level of 76 bytes", won, true},
        {"a won level of 75 bytes", short75, false},
        {"a won level of 77 bytes", long77, false},
        {"one pack past the last", littleEndianWords({kSavedLastPack + 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"one level past the last", littleEndianWords({0, kSavedLastLevel + 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"mode 3", littleEndianWords({0, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"the last pack's last level", littleEndianWords({kSavedLastPack, kSavedLastLevel, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true},
        {"pack -1", littleEndianWords({-1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"level -1", littleEndianWords({0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"mode 1", littleEndianWords({0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true},
        {"mode 2", littleEndianWords({0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true},
        {"mode 4", littleEndianWords({0, 1, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true},
        {"mode 5", littleEndianWords({0, 1, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"mode -1", littleEndianWords({0, 1, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"kind 3", littleEndianWords({0, 1, 0, 3}), false},
        {"a level in play without its archive", littleEndianWords({0, 1, 0, 0}), false},
        {"a level in play with a broken archive", garbageArchive, false},
        {"an archive of something else", otherRoot, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreetSavePack read;
        EXPECT_EQ(StreetSavePack::read(c.bytes.data(), c.bytes.size(), &read), c.used);
        // Accepted data ends here; the rest of the loop is about the way back to the hub.
        if (c.used) continue;
        CCScene* hub = nullptr;
        GameScene::setMenuHubSceneMaker([&] { return hub = CCScene::node(); });
        GameScene* s = enter(GameScene::sceneWithStreetSavePack(NSData::dataWithBytes(c.bytes.data(), c.bytes.size())));
        // The error is already set once the scene has been entered, while the hub is looked for
        // only after a further frame.
        EXPECT_FALSE(s->loadError().empty());
        EXPECT_EQ(s->gameLayer(), nullptr);
        frame();
        EXPECT_EQ(running(), hub);
        // The maker refers to this pass's local hub, so it is cleared before that variable ends.
        GameScene::setMenuHubSceneMaker(nullptr);
    }
}
