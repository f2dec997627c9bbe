// The room the game's own data can take in a save file: the bytes the largest record the game itself can
// write holds on top of a record of nothing but outside data (GameSaveInfos::outsidePart). The save file
// keeps that room free (SaveFile::outsideBytes), so no step of the game ever makes a save the writer
// refuses, however much a record brought from outside holds.
//
//   SaveRoom::kOwnData                        // 319,841 bytes with ten packs of 25 levels
//   SaveRoom::ownOtherInfoKeys()              // the 526 allOtherInfos keys and their room
//
// Worked out from the keyed archive's layout in a binary property list, every width at its widest (the
// outside part is measured the same way, PropertyList::widestBinarySize): an offset-table entry, an object
// reference and a UID's bytes 4 each, a number 9 bytes (marker and 8 bytes: a negative or 64-bit integer, or
// a real), a text of n ASCII characters 1 + n bytes below 15 characters and 3 + n below 256 (its length in a
// following integer object), a text in UTF-16 2 bytes a unit. Values the writer stores once for several
// equal ones are counted every time. tests/game/save/SaveRoomTest.cpp builds the largest record the game
// can write through its own operations and holds the sum to its real size.
#pragma once

#include <cstddef>

#include "GameSaveInfos.h"

namespace SaveRoom {

constexpr std::size_t kWidth = 4;   // an offset-table entry, an object reference, a UID's bytes
constexpr std::size_t kNumber = 9;  // the widest number
// The longest product identifier of the store ("com.quillaby.iphone.quillabyobel10") and an order serial
// naming it: "quillaby_" + identifier + "_" + 32 hexadecimal digits + "zq".
constexpr std::size_t kLongestProductId = 34;
constexpr std::size_t kLongestOrderSerial = 9 + kLongestProductId + 1 + 32 + 2;
// The longest gift id the game keeps: an int32 as "%d" writes it ("-2147483648").
constexpr std::size_t kLongestGiftId = 11;

constexpr std::size_t digits(std::size_t n) { return n < 10 ? 1 : 1 + digits(n / 10); }
// A text's bytes: the marker, the length when it does not fit the marker's 4 bits, the characters.
constexpr std::size_t lengthBytes(std::size_t n) { return n < 15 ? 0 : n < 256 ? 2 : n < 65536 ? 3 : 5; }
constexpr std::size_t ascii(std::size_t n) { return 1 + lengthBytes(n) + n; }
constexpr std::size_t utf16(std::size_t units) { return 1 + lengthBytes(units) + 2 * units; }
// A coded object's record: a dictionary of `keys` keys (their key texts are counted apart) and values.
constexpr std::size_t record(std::size_t keys) { return 1 + lengthBytes(keys) + 2 * keys * kWidth; }
// A list of references.
constexpr std::size_t list(std::size_t n) { return 1 + lengthBytes(n) + n * kWidth; }

// An object of the list and its offset-table entry.
constexpr std::size_t object(std::size_t bytes) { return bytes + kWidth; }
// An object of the archive: its place in "$objects", the object, the UID that names it and one reference
// to that UID from what holds it.
constexpr std::size_t archived(std::size_t bytes) { return kWidth + object(bytes) + object(1 + kWidth) + kWidth; }
// A dictionary entry: its key text and its value, both objects of the archive.
constexpr std::size_t entry(std::size_t keyLength, std::size_t valueBytes) { return archived(ascii(keyLength)) + archived(valueBytes); }
// A class's description, once in an archive: {"$classes": [name, "NSObject"], "$classname": name}.
constexpr std::size_t classObject(std::size_t nameLength) {
    return archived(record(2)) + object(list(2)) + object(ascii(nameLength)) + object(ascii(8));
}
// A key of coded records met for the first time.
constexpr std::size_t recordKey(std::size_t length) { return object(ascii(length)); }

constexpr std::size_t kWorlds = GameSaveInfos::kWorldCount;
constexpr std::size_t kLevels = GameSaveInfos::kLevelsPerWorld;
constexpr std::size_t kSlots = GameSaveInfos::kClothesSlots;
constexpr std::size_t kWorldDigits = digits(kWorlds - 1), kLevelDigits = digits(kLevels - 1);

// allOtherInfos: "lok_W-L" and "spgold_W-L" of every level, "housestate_W" and "lastpllv_W" of every
// world, "girlwearing_S" of every clothes slot (GameSaveInfos::isOwnOtherKey), each holding a number.
struct OtherKeys {
    std::size_t keys, bytes;
};
constexpr OtherKeys ownOtherInfoKeys() {
    const std::size_t levelKey = kWorldDigits + 1 + kLevelDigits;
    const std::size_t keys = 2 * kWorlds * kLevels + 2 * kWorlds + kSlots;
    const std::size_t bytes = kWorlds * kLevels * (entry(4 + levelKey, kNumber) + entry(7 + levelKey, kNumber)) +
                              kWorlds * (entry(11 + kWorldDigits, kNumber) + entry(9 + kWorldDigits, kNumber)) +
                              kSlots * entry(12 + digits(kSlots - 1), kNumber);
    return {keys, bytes};
}
static_assert(ownOtherInfoKeys().keys == GameSaveInfos::kOwnOtherKeys, "every allOtherInfos key of the game has its room");

constexpr std::size_t kLevelKey = digits(GameSaveInfos::kMaxLevelRecords);

// The record's own numbers: 9 integers and 5 switches, each a value of its own at the widest.
constexpr std::size_t kRecordNumbers = 14 * object(kNumber);
// The house name.
constexpr std::size_t kHouseName = archived(utf16(GameSaveInfos::kMaxHouseNameUnits));
// Props and lives: four prop counts; the lives' count, switch and unlimited periods; the two dates, each an
// NSDate ({"NS.time": seconds, "$class"}), their class and their key.
constexpr std::size_t kPropsAndLives =
    7 * object(kNumber) + 2 * (archived(record(2)) + object(kNumber)) + classObject(6) + recordKey(7);
// levelStarInfos: a number under each level's running number.
constexpr std::size_t kLevelStars = GameSaveInfos::kMaxLevelRecords * entry(kLevelKey, kNumber);
// nm_levelStarInfos: under each level's running number a mutable dictionary ({"NS.keys": [...],
// "NS.objects": [...], "$class"}) of "l", "c" and "t" (numbers, or "l" as a text of at most 3 digits), and
// the three key texts once.
constexpr std::size_t kStageRecords =
    GameSaveInfos::kMaxLevelRecords *
        (archived(ascii(kLevelKey)) + archived(record(3)) + 2 * object(list(3)) + 3 * archived(kNumber)) +
    3 * archived(ascii(1));
// achievementInfos: under each world's number an AchievementInfo ({"key_isCombo", "key_isGetAllStars",
// "key_isNoGold", "$class"}), its class and its three keys once.
constexpr std::size_t kAchievements =
    GameSaveInfos::kMaxAchievements * (archived(ascii(kWorldDigits)) + archived(record(4)) + 3 * object(kNumber)) +
    classObject(15) + recordKey(11) + recordKey(17) + recordKey(12);
// ownParts, lastSysGiftId and pendingOrders, each at its count limit.
constexpr std::size_t kOwnParts = GameSaveInfos::kMaxOwnParts * archived(kNumber);
constexpr std::size_t kGiftIds = GameSaveInfos::kMaxGiftIds * archived(ascii(kLongestGiftId));
constexpr std::size_t kPendingOrders =
    GameSaveInfos::kMaxPendingOrders * (archived(ascii(kLongestOrderSerial)) + archived(ascii(kLongestProductId)));
// The lists the game's entries join ("$objects"; the keys and objects of allOtherInfos, levelStarInfos,
// nm_levelStarInfos, achievementInfos and pendingOrders; the objects of ownParts and lastSysGiftId) may
// each need their length written apart: 5 bytes more each at most.
constexpr std::size_t kListLengths = 13 * 5;

constexpr std::size_t kOwnData = kRecordNumbers + kHouseName + kPropsAndLives + ownOtherInfoKeys().bytes + kLevelStars +
                                 kStageRecords + kAchievements + kOwnParts + kGiftIds + kPendingOrders + kListLengths;

}  // namespace SaveRoom
