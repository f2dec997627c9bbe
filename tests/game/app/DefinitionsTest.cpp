// Level mode definitions ("new.plist" in the bundle), level difficulty definitions ("1.plist" in "map.ar")
// and the absent statistics collector.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestBundle.h"
#include "app/ArchiveLoader.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/Statistics.h"
#include "support/PropertyList.h"

using obeltest::Bytes;
using obeltest::bytesOf;

namespace {

// XML unless a test asks for the binary format, as the tests of "map.ar" do.
Bytes plist(const Value& v, PropertyList::Format format = PropertyList::Format::XML) {
    return PropertyList::write(v, format);
}

// Writes "new.plist" into a bundle of its own and reads records back through the shared reader.
// The reader reads the file once, so a test has to write before its first info(), or call
// endSignleton() before the next one.
class ModeDefinitionsTest : public ::testing::Test {
protected:
    // Replaces the file on disk only; a reader that has already loaded the old content goes on
    // using it.
    void write(const Value& root) { bundle.writeFile("new.plist", plist(root)); }
    // Asks for the singleton on every call instead of keeping a pointer, so it still works after a
    // test has ended the reader.
    NewGameModeInfo* info(int pack, int level) {
        return NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    }
    obeltest::TestBundle bundle{"mode_definitions"};
};

void expectAllZero(NewGameModeInfo* m) {
    // A fatal failure returns from this helper only; the test that called it carries on.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mode(), 0);
    EXPECT_EQ(m->guideType(), 0);
    EXPECT_EQ(m->gold(), 0);
    EXPECT_EQ(m->bossType(), 0);
    EXPECT_EQ(m->bossLife(), 0);
    EXPECT_EQ(m->bossColorStart(), 0);
    EXPECT_EQ(m->bossColorEnd(), 0);
    EXPECT_EQ(m->bossAngryTimes(), 0);
    EXPECT_EQ(m->bossAngrySpeed(), 0);
    EXPECT_EQ(m->time(), 0.0f);
    EXPECT_EQ(m->timePropNumber(), 0);
    EXPECT_EQ(m->fog_Number(), 0);
    EXPECT_EQ(m->demon_Number(), 0);
    EXPECT_EQ(m->badBallType(), 0);
    EXPECT_EQ(m->propPercent(), 0.0f);
    EXPECT_EQ(m->eruptNeedTimes(), 0);
    EXPECT_EQ(m->unlockPropNumber(), 0);
    // Derived from the guide type rather than stored under a key of its own; type 0 gives kind 0.
    EXPECT_EQ(m->getGuideKind(), 0);
}

}  // namespace

TEST_F(ModeDefinitionsTest, EveryKeyReachesItsField) {
    // Neighbouring keys hold different values, such as boss colours 2 and 5 or 6, 7 and 8 for the
    // three counts, so reading one in place of the other shows up.
    write(Value::dictionary({{"0-1", Value::dictionary({
                                         {"key_NewGameMode", 3},
                                         {"LEVEL_GUIDE", 2},
                                         {"key_gold", 120},
                                         {"key_boss_type", 4},
                                         {"key_boss_life", 50},
                                         {"key_boss_color_start", 2},
                                         {"key_boss_color_end", 5},
                                         {"key_bossAngryTimes", 3},
                                         {"key_bossAngrySpeed", 700},
                                         {"key_time", 61.5},
                                         {"key_timePropNumber", 6},
                                         {"key_fog_Number", 7},
                                         {"key_demon_Number", 8},
                                         {"key_prop_type", 5},
                                         {"key_prop_percent", 0.25},
                                         {"key_eruptNeedTimes", 30},
                                         {"key_unlockPropNumber", 2},
                                     })}}));
    NewGameModeInfo* m = info(0, 1);
    EXPECT_EQ(m->mode(), 3);
    EXPECT_EQ(m->guideType(), 2);
    EXPECT_EQ(m->gold(), 120);
    EXPECT_EQ(m->bossType(), 4);
    EXPECT_EQ(m->bossLife(), 50);
    EXPECT_EQ(m->bossColorStart(), 2);
    EXPECT_EQ(m->bossColorEnd(), 5);
    EXPECT_EQ(m->bossAngryTimes(), 3);
    EXPECT_EQ(m->bossAngrySpeed(), 700);
    // 61.5 and the 0.25 further down are exact in binary, so narrowing them to float loses nothing
    // and exact equality holds.
    EXPECT_EQ(m->time(), 61.5f);
    EXPECT_EQ(m->timePropNumber(), 6);
    EXPECT_EQ(m->fog_Number(), 7);
    EXPECT_EQ(m->demon_Number(), 8);
    // Filled from "key_prop_type": the key and the accessor do not share a name.
    EXPECT_EQ(m->badBallType(), 5);
    EXPECT_EQ(m->propPercent(), 0.25f);
    EXPECT_EQ(m->eruptNeedTimes(), 30);
    EXPECT_EQ(m->unlockPropNumber(), 2);
    // Guide type 2 belongs to kind 2, as the table in the next test lists.
    EXPECT_EQ(m->getGuideKind(), 2);
}

TEST_F(ModeDefinitionsTest, GuideKindByGuideType) {
    // Kind 3 is for types -1, 5, 7 and 9, kind 2 for 1 and 2, and the rest give 0. The even types
    // between 5 and 9 and the neighbours -2 and 11 are listed to show that the choice goes by
    // single values, not by a range.
    const struct {
        int guide, kind;
    } cases[] = {{-1, 3}, {5, 3}, {7, 3}, {9, 3}, {1, 2}, {2, 2}, {0, 0},  {3, 0},
                 {4, 0},  {6, 0}, {8, 0}, {10, 0}, {-2, 0}, {11, 0}, {100, 0}};
    Value root = Value::dictionary();
    // Adding 10 keeps the level in the key from going negative: type -2 is stored as "1-8" and
    // type 100 as "1-110". The types differ, so no entry overwrites another.
    for (const auto& c : cases) root.set("1-" + std::to_string(c.guide + 10), Value::dictionary({{"LEVEL_GUIDE", c.guide}}));
    // All entries go into one file before the first lookup, because the reader would not notice a
    // later write.
    write(root);
    for (const auto& c : cases) EXPECT_EQ(info(1, c.guide + 10)->getGuideKind(), c.kind) << "guide " << c.guide;
}

TEST_F(ModeDefinitionsTest, NumbersGivenAsTextReadAsNumbers) {
    // Covers leading blanks, trailing letters, a sign, and a fraction given for a whole number.
    write(Value::dictionary({{"2-4", Value::dictionary({{"key_gold", "120"},
                                                        {"key_time", " 45.5"},
                                                        {"key_prop_percent", "0.3abc"},
                                                        {"LEVEL_GUIDE", "-1"},
                                                        {"key_NewGameMode", "1"},
                                                        {"key_boss_life", "12.9"}})}}));
    NewGameModeInfo* m = info(2, 4);
    EXPECT_EQ(m->gold(), 120);
    EXPECT_EQ(m->time(), 45.5f);
    // Reading stops at the first character that is no part of the number, so "0.3abc" gives 0.3
    // and not zero.
    EXPECT_EQ(m->propPercent(), 0.3f);
    // The text "-1" keeps its sign: it becomes guide type -1, which is kind 3.
    EXPECT_EQ(m->getGuideKind(), 3);
    EXPECT_EQ(m->mode(), 1);
    // Cut off towards zero, not rounded: "12.9" gives 12.
    EXPECT_EQ(m->bossLife(), 12);
}

TEST_F(ModeDefinitionsTest, ValuesOfTheWrongKindOrOutOfRangeReadAsZeroOrSaturate) {
    // Two kinds of overflow with different results. Float fields fall back to 0 when the value
    // does not fit, while whole-number fields stop at the largest int.
    write(Value::dictionary({{"0-0", Value::dictionary({{"key_time", 1e300},
                                                        {"key_prop_percent", "4e38"},
                                                        {"key_gold", Value::dictionary({{"x", 1}})},
                                                        {"key_boss_life", 1e12},
                                                        {"key_fog_Number", "99999999999"},
                                                        {"LEVEL_GUIDE", Value::array({1})}})},
                             {"0-1", "not an entry"}}));
    NewGameModeInfo* m = info(0, 0);
    EXPECT_EQ(m->time(), 0.0f);
    // The largest float is about 3.4e38, so "4e38" does not fit, though it is a valid double.
    EXPECT_EQ(m->propPercent(), 0.0f);
    EXPECT_EQ(m->gold(), 0);
    // 1e12 is far above 2147483647 and saturates; the number given as text below does the same.
    EXPECT_EQ(m->bossLife(), INT32_MAX);
    EXPECT_EQ(m->fog_Number(), INT32_MAX);
    EXPECT_EQ(m->guideType(), 0);
    // An entry that is text instead of a dictionary counts as a missing one.
    expectAllZero(info(0, 1));
}

TEST_F(ModeDefinitionsTest, AMissingEntryOrFileGivesTheAllZeroRecord) {
    write(Value::dictionary({{"0-1", Value::dictionary({{"key_NewGameMode", 1}})}}));
    expectAllZero(info(0, 2));
    // Looked up under "-1-1". A negative pack needs no check of its own, there is simply no such
    // entry.
    expectAllZero(info(-1, 1));
    // The reader still holds the table it loaded. It has to be ended here, or the lookups below
    // would not see that the file is gone.
    NewGameModeReader::endSignleton();

    std::filesystem::remove(bundle.path("new.plist"));
    expectAllZero(info(0, 1));
    // With nothing loaded the table is null, not an empty dictionary; the lookup above copes with
    // that.
    EXPECT_TRUE(NewGameModeReader::getSingleton()->dataDic().isNull());
    NewGameModeReader::endSignleton();

    // Bytes that are no property list, a valid list whose root is an array, and an empty file.
    for (const Bytes& bad : {bytesOf("garbage"), plist(Value::array({1, 2})), Bytes{}}) {
        bundle.writeFile("new.plist", bad);
        expectAllZero(info(0, 1));
        // Ended in every round, since otherwise the second and third content would not be read at
        // all.
        NewGameModeReader::endSignleton();
    }
    // A folder, or a file beyond the size cap, is not read.
    std::filesystem::remove(bundle.path("new.plist"));
    // The path now exists but is a folder, so checking for existence alone would not be enough.
    std::filesystem::create_directories(bundle.path("new.plist"));
    expectAllZero(info(0, 1));
    NewGameModeReader::endSignleton();
    // The folder has to go before a file can be written under the same name.
    std::filesystem::remove(bundle.path("new.plist"));
    // The entry sets mode 1, so the record would not be all zero if the file were read.
    Bytes big = plist(Value::dictionary({{"0-1", Value::dictionary({{"key_NewGameMode", 1}})}}));
    // One byte over the limit. The filling is blanks, which XML allows after the root element, so
    // the size is the only reason to turn the file down.
    big.resize(NewGameModeReader::kMaxFileBytes + 1, ' ');
    bundle.writeFile("new.plist", big);
    expectAllZero(info(0, 1));
}

TEST_F(ModeDefinitionsTest, OneSharedReaderReadingTheFileOnceUntilEnded) {
    write(Value::dictionary({{"0-1", Value::dictionary({{"key_NewGameMode", 1}})}}));
    // This pointer is used up to endSignleton() and not after it; later lookups fetch the
    // singleton again.
    NewGameModeReader* reader = NewGameModeReader::getSingleton();
    EXPECT_EQ(NewGameModeReader::getSingleton(), reader);
    // Changes the mode on disk from 1 to 2 behind the reader's back, so the next two checks can
    // tell the loaded table from a fresh one.
    write(Value::dictionary({{"0-1", Value::dictionary({{"key_NewGameMode", 2}})}}));
    EXPECT_EQ(info(0, 1)->mode(), 1) << "the file is read once";
    NewGameModeReader::endSignleton();
    EXPECT_EQ(info(0, 1)->mode(), 2) << "read again after endSignleton";

    // Every call makes a new record with the same fields.
    NewGameModeInfo* a = info(0, 1);
    NewGameModeInfo* b = info(0, 1);
    // Different objects with equal fields: a change made to one record does not show in another
    // one.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->mode(), b->mode());
}

TEST_F(ModeDefinitionsTest, GoldModeOnlyForModeOne) {
    write(Value::dictionary({{"0-0", Value::dictionary({{"key_NewGameMode", 0}})},
                             {"0-1", Value::dictionary({{"key_NewGameMode", 1}})},
                             {"0-2", Value::dictionary({{"key_NewGameMode", 2}})},
                             {"0-3", Value::dictionary({{"key_NewGameMode", 3}})}}));
    EXPECT_FALSE(NewGameModeReader::isGoldModeWithPack(0, 0));
    EXPECT_TRUE(NewGameModeReader::isGoldModeWithPack(0, 1));
    EXPECT_FALSE(NewGameModeReader::isGoldModeWithPack(0, 2));
    EXPECT_FALSE(NewGameModeReader::isGoldModeWithPack(0, 3));
    // There is no "0-4" entry, so the record is all zero and mode 0 is not gold.
    EXPECT_FALSE(NewGameModeReader::isGoldModeWithPack(0, 4));
}

TEST(LevelDefinitionKey, PackDashLevel) {
    EXPECT_EQ(levelDefinitionKey(0, 1), "0-1");
    EXPECT_EQ(levelDefinitionKey(12, 24), "12-24");
    // The dash is always added and the pack keeps its sign, so a negative pack starts the key with
    // a dash of its own. Numbers are not padded here, unlike the keys of Statistics further down.
    EXPECT_EQ(levelDefinitionKey(-1, 3), "-1-3");
}

// ---- Difficulty ------------------------------------------------------------------------------------------

namespace {

// As above, but the definitions are the member "1.plist" of an archive. The table passes through
// two stages that have to be in order: the archive is packed and opened, then the reader loads
// from it on first use.
class DifficultyDefinitionsTest : public ::testing::Test {
protected:
    // Has to run before the first info() of a test, because the reader loads its table once.
    void pack(const Value& root, PropertyList::Format format = PropertyList::Format::XML) {
        bundle.pack("map.ar", {{"1.plist", plist(root, format)}});
        // Opening follows packing, so the loader sees the archive just written. On failure the
        // ASSERT leaves this helper, not the test.
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
    }
    MapDiffcultyInfo* info(int p, int l) { return MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(p, l); }
    obeltest::TestBundle bundle{"difficulty_definitions"};
};

void expectAllZero(MapDiffcultyInfo* d) {
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pack(), 0);
    EXPECT_EQ(d->level(), 0);
    EXPECT_EQ(d->total_balls(), 0);
    EXPECT_EQ(d->fast_part(), 0.0f);
    EXPECT_EQ(d->speedScale(), 0.0f);
    EXPECT_FALSE(d->path1Reverse());
    EXPECT_FALSE(d->path2Reverse());
    // The normal and the easy records are checked alike, as an easy record exists even when the
    // entry has no easy keys.
    for (ColorInfo* c : {d->colorInfo(), d->easyGameModeInfo()->colorInfo()}) {
        ASSERT_NE(c, nullptr);
        // The bitwise OR of the five numbers is 0 only when every one of them is 0. The price is
        // that a failure does not say which one was set.
        EXPECT_EQ(c->color_total() | c->color_start1() | c->color_end1() | c->color_start2() | c->color_end2(), 0);
    }
    for (ContinultyInfo* c : {d->continultyInfo(), d->easyGameModeInfo()->continultyInfo()}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->part5(), 0.0f);
        EXPECT_EQ(c->part4(), 0.0f);
        EXPECT_EQ(c->part2(), 0.0f);
    }
    for (AddMagicEffectInfo* m : {d->addMagicEffectInfo(), d->easyGameModeInfo()->addMagicEffectInfo()}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->scale(), 0.0f);
        EXPECT_EQ(m->start(), 0);
        EXPECT_EQ(m->end(), 0);
    }
    // The balloon and star records exist once per level; there is no easy variant to check.
    ASSERT_NE(d->addBalloonInfo(), nullptr);
    EXPECT_FALSE(d->addBalloonInfo()->isAddBalloon());
    EXPECT_EQ(d->addBalloonInfo()->add_Balloon_Next_Time(), 0);
    EXPECT_EQ(d->addBalloonInfo()->add_Balloon_Start_Part_Percent(), 0.0f);
    ASSERT_NE(d->starInfo(), nullptr);
    EXPECT_EQ(d->starInfo()->bonusGameTime(), 0);
    EXPECT_EQ(d->starInfo()->oneStarScore(), 0);
    EXPECT_EQ(d->starInfo()->twoStarScore(), 0);
    EXPECT_EQ(d->starInfo()->threeStarScore(), 0);
}

// Holds every key the reader tests use. Easy values differ from the normal ones in most places,
// such as a colour total of 3 against 4, so a mix-up of the two sets shows. One reverse flag is a
// boolean and the other a number, to cover both forms.
Value fullEntry() {
    return Value::dictionary({
        {"key_pack", 1},
        {"key_level", 7},
        {"key_total_balls", 60},
        {"key_fast_part", 0.35},
        {"key_speed_scale", 1.25},
        {"key_path1_reverse", true},
        {"key_path2_reverse", 0},
        {"key_color_total", 4},
        {"key_color_start1", 1},
        {"key_color_end1", 4},
        {"key_color_start2", 2},
        {"key_color_end2", 3},
        {"key_continulty_part5", 0.9},
        {"key_continulty_part4", 0.7},
        {"key_continulty_part2", 0.4},
        {"key_add_magic_effect_time_scale", 1.5},
        {"key_add_magic_effect_start", 0},
        {"key_add_magic_effect_end", 4},
        {"key_add_balloon_is", 1},
        {"key_add_balloon_start_part_Percent", 0.6},
        {"key_add_balloon_next_time", 40},
        {"key_bonus_Game_Time", 60},
        {"key_one_Star_Score", 1000},
        {"key_two_Star_Score", 2000},
        {"key_three_Star_Score", 3000},
        {"key_easyMode_color_total", 3},
        {"key_easyMode_color_start1", 1},
        {"key_easyMode_color_end1", 3},
        {"key_easyMode_color_start2", 1},
        {"key_easyMode_color_end2", 2},
        {"key_easyMode_continulty_part5", 0.8},
        {"key_easyMode_continulty_part4", 0.6},
        {"key_easyMode_continulty_part2", 0.3},
        {"key_easyMode_add_magic_effect_time_scale", 0.5},
        {"key_easyMode_add_magic_effect_start", 2},
        {"key_easyMode_add_magic_effect_end", 3},
    });
}

}  // namespace

TEST_F(DifficultyDefinitionsTest, EveryKeyReachesItsField) {
    // Stored in the binary format, while most tests here use XML, so both ways into the reader are
    // covered.
    pack(Value::dictionary({{"1-7", fullEntry()}}), PropertyList::Format::Binary);
    MapDiffcultyInfo* d = info(1, 7);
    EXPECT_EQ(d->pack(), 1);
    EXPECT_EQ(d->level(), 7);
    EXPECT_EQ(d->total_balls(), 60);
    // 0.35 has no exact binary form. The stored double is narrowed to float and must give the same
    // value as the literal 0.35f.
    EXPECT_EQ(d->fast_part(), 0.35f);
    EXPECT_EQ(d->speedScale(), 1.25f);
    EXPECT_TRUE(d->path1Reverse());
    EXPECT_FALSE(d->path2Reverse());
    ColorInfo* c = d->colorInfo();
    EXPECT_EQ(c->color_total(), 4);
    EXPECT_EQ(c->color_start1(), 1);
    EXPECT_EQ(c->color_end1(), 4);
    EXPECT_EQ(c->color_start2(), 2);
    EXPECT_EQ(c->color_end2(), 3);
    EXPECT_EQ(d->continultyInfo()->part5(), 0.9f);
    EXPECT_EQ(d->continultyInfo()->part4(), 0.7f);
    EXPECT_EQ(d->continultyInfo()->part2(), 0.4f);
    EXPECT_EQ(d->addMagicEffectInfo()->scale(), 1.5f);
    // A start of 0 looks the same as a missing key. The easy record, whose start is 2, is what
    // shows that such a key is read.
    EXPECT_EQ(d->addMagicEffectInfo()->start(), 0);
    EXPECT_EQ(d->addMagicEffectInfo()->end(), 4);
    EXPECT_TRUE(d->addBalloonInfo()->isAddBalloon());
    EXPECT_EQ(d->addBalloonInfo()->add_Balloon_Start_Part_Percent(), 0.6f);
    EXPECT_EQ(d->addBalloonInfo()->add_Balloon_Next_Time(), 40);
    EXPECT_EQ(d->starInfo()->bonusGameTime(), 60);
    EXPECT_EQ(d->starInfo()->oneStarScore(), 1000);
    EXPECT_EQ(d->starInfo()->twoStarScore(), 2000);
    EXPECT_EQ(d->starInfo()->threeStarScore(), 3000);
    // The easy keys carry their own prefix and fill a separate set of the same record types.
    EasyGameModeInfo* e = d->easyGameModeInfo();
    EXPECT_EQ(e->colorInfo()->color_total(), 3);
    EXPECT_EQ(e->colorInfo()->color_start1(), 1);
    EXPECT_EQ(e->colorInfo()->color_end1(), 3);
    EXPECT_EQ(e->colorInfo()->color_start2(), 1);
    EXPECT_EQ(e->colorInfo()->color_end2(), 2);
    EXPECT_EQ(e->continultyInfo()->part5(), 0.8f);
    EXPECT_EQ(e->continultyInfo()->part4(), 0.6f);
    EXPECT_EQ(e->continultyInfo()->part2(), 0.3f);
    EXPECT_EQ(e->addMagicEffectInfo()->scale(), 0.5f);
    EXPECT_EQ(e->addMagicEffectInfo()->start(), 2);
    EXPECT_EQ(e->addMagicEffectInfo()->end(), 3);
}

TEST_F(DifficultyDefinitionsTest, BooleansAsBooleansNumbersOrText) {
    const struct {
        Value stored;
        // 0.5 counts as true, so a number is compared with zero rather than first cut down to a
        // whole one. The last case, a null Value, stands for a key that is absent.
        bool expected;
    } cases[] = {{true, true}, {false, false}, {1, true}, {0, false}, {2, true}, {0.5, true},
                 {"YES", true}, {"1", true}, {"NO", false}, {"0", false}, {Value(), false}};
    Value root = Value::dictionary();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Value entry = Value::dictionary();
        // For the null case the entry stays empty, so what is tested is a missing key and not a
        // stored null.
        if (!cases[i].stored.isNull()) {
            entry.set("key_path1_reverse", cases[i].stored);
            entry.set("key_path2_reverse", cases[i].stored);
            entry.set("key_add_balloon_is", cases[i].stored);
        }
        // The index of the case becomes the level, giving keys "3-0" to "3-10", and the loop below
        // finds its case the same way.
        root.set("3-" + std::to_string(i), entry);
    }
    // Packed once with all cases, ahead of the first lookup.
    pack(root);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MapDiffcultyInfo* d = info(3, static_cast<int>(i));
        EXPECT_EQ(d->path1Reverse(), cases[i].expected) << i;
        EXPECT_EQ(d->path2Reverse(), cases[i].expected) << i;
        EXPECT_EQ(d->addBalloonInfo()->isAddBalloon(), cases[i].expected) << i;
    }
}

TEST_F(DifficultyDefinitionsTest, NumbersAsTextAndPackAndLevelFromTheEntryItself) {
    pack(Value::dictionary({{"2-3", Value::dictionary({{"key_pack", "2"},
                                                       {"key_speed_scale", "0.8"},
                                                       {"key_total_balls", "45"},
                                                       {"key_three_Star_Score", " 3000 "}})}}));
    MapDiffcultyInfo* d = info(2, 3);
    EXPECT_EQ(d->pack(), 2);
    // The record reports what the entry says, not what was asked for: the lookup was for level 3,
    // but without "key_level" the field stays 0.
    EXPECT_EQ(d->level(), 0) << "no key_level in the entry";
    EXPECT_EQ(d->speedScale(), 0.8f);
    EXPECT_EQ(d->total_balls(), 45);
    // Blanks on both sides of the number do no harm.
    EXPECT_EQ(d->starInfo()->threeStarScore(), 3000);
}

TEST_F(DifficultyDefinitionsTest, AMissingEntryGivesZerosWithEverySubRecord) {
    // The table itself loads and has a full entry, so the zeros below come from the missing key
    // "0-1" alone.
    pack(Value::dictionary({{"0-0", fullEntry()}}));
    MapDiffcultyInfo* d = info(0, 1);
    expectAllZero(d);
    // Normal and easy records are separate objects, even when equal.
    EXPECT_NE(d->colorInfo(), d->easyGameModeInfo()->colorInfo());
    // If both modes shared one object, changing a value for the easy mode would change the normal
    // one too.
    EXPECT_NE(d->continultyInfo(), d->easyGameModeInfo()->continultyInfo());
    EXPECT_NE(d->addMagicEffectInfo(), d->easyGameModeInfo()->addMagicEffectInfo());
    EXPECT_NE(info(0, 0), info(0, 0)) << "a new record every call";
}

TEST_F(DifficultyDefinitionsTest, WithoutAReadableTableEveryLevelIsZero) {
    // No archive open.
    expectAllZero(info(0, 0));
    // Lets the next info() start with a new reader, which then looks at the archive packed in the
    // loop.
    MapDiffcultyReader::endSignleton();
    // An archive without "1.plist", or whose "1.plist" is no dictionary.
    for (const Bytes& member : {bytesOf("<plist><array/></plist>"), bytesOf("garbage"), Bytes{}}) {
        // The three contents are a list with an array as its root, bytes that are no list, and a
        // member without any bytes. The archive is valid in all three rounds, so the failure lies
        // in the member.
        bundle.pack("map.ar", {{"1.plist", member}, {"other", bytesOf("x")}});
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
        expectAllZero(info(0, 0));
        // A table that could not be used is left null, the same state the mode reader has without
        // its file.
        EXPECT_TRUE(MapDiffcultyReader::getSingleton()->dataDic().isNull());
        // Without this the next round would see the null table kept by this reader and not the new
        // archive.
        MapDiffcultyReader::endSignleton();
    }
    // A complete entry for the level asked for, but in a member of another name, so the zeros show
    // that only "1.plist" is consulted. The loop ended the last reader, so this archive is really
    // read.
    bundle.pack("map.ar", {{"2.plist", plist(Value::dictionary({{"0-0", fullEntry()}}))}});
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
    expectAllZero(info(0, 0));
}

TEST(StatisticsTest, NoCollectorExists) {
    // Asked three times to show that the call does not create a collector on a later try.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Statistics::getSingleton(), nullptr);
    // What the callers do: every report is sent to nothing.
    if (Statistics* s = Statistics::getSingleton()) s->addFailedTimesWithWorld(0, 1);
    // Ending a collector that does not exist must do nothing, and must not lead to one being made.
    Statistics::endSignleton();
    EXPECT_EQ(Statistics::getSingleton(), nullptr);
}

TEST(StatisticsTest, LevelKeysOfTheFileLayout) {
    // The level is padded to two digits and the world is not: 7 becomes "07", while 10 stays as it
    // is. The function is static, so the keys can be built without a collector.
    EXPECT_EQ(Statistics::getKeyWithWorld(3, 7), "3-07");
    EXPECT_EQ(Statistics::getKeyWithWorld(0, 0), "0-00");
    EXPECT_EQ(Statistics::getKeyWithWorld(0, 9), "0-09");
    EXPECT_EQ(Statistics::getKeyWithWorld(3, 10), "3-10");
    EXPECT_EQ(Statistics::getKeyWithWorld(9, 24), "9-24");
}
