// The save file: the keyed archive of the player's record, enciphered whole with AES-128-ECB and PKCS#7
// padding (no header, magic or checksum; the length is a multiple of 16), in the documents folder.
//
// Keys. New files are enciphered under the save key: 16 random bytes made once from the system's random
// source and kept in the keychain under their own service and account, never derived from anything a
// server sees, never logged and never written into a file. Readers try the save key, then the older key
// (MD5 of the device UUID text), so files written before stay readable. Files older still ("game.sv",
// "save.dat") are read with the keys of the migration setting only (see LegacySaveKeys).
//
//   SaveFile::Read r = SaveFile::readCurrent(path);     // Ok, Missing, Unreadable or NoKey
//   SaveFile::write(path, record);                      // atomic and durable; false when not written
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SaveRoom.h"
#include "support/NSObject.h"

class GameSaveInfos;

namespace SaveFile {

constexpr std::size_t kMaxFileSize = 1u << 20;
// The largest archive whose cipher fits kMaxFileSize (the padding adds 1 to 16 bytes).
constexpr std::size_t kMaxArchiveSize = kMaxFileSize - 1;
// The most the data the game never writes itself may take (outsideBytes): the rest of the file is the room
// of the game's own data at its largest, so the game's own next step always fits.
constexpr std::size_t kMaxOutsideBytes = kMaxArchiveSize - SaveRoom::kOwnData;
constexpr const char* kSaveKeyService = "com.varel.pelvanox.savekey";
constexpr const char* kSaveKeyAccount = "savezr";
// The tag of unreadable files kept aside ("savezr.dat.unreadable-<UTC time>"), and how many are kept.
constexpr const char* kAsideTag = "unreadable";
constexpr std::size_t kAsideKept = 3;

using Key = std::vector<uint8_t>;

struct Read {
    enum class Status {
        Ok,          // `record` holds the decoded record
        Missing,     // no file
        Unreadable,  // a file no key opens (damaged, truncated, foreign), or too large, or no regular file
        NoKey,       // no key can be had to try: the file is left alone
    };
    Status status = Status::Missing;
    Ref<GameSaveInfos> record;
    bool underOlderKey = false;  // opened with MD5 of the device UUID (to be rewritten under the save key)
};

// The save key from the keychain: the key, nullopt when there is none yet; `failed` tells a keychain that
// cannot be read.
std::optional<Key> storedSaveKey(bool* failed = nullptr);
// The save key for writing: the stored one, or a new one stored (durably) first. nullopt when no key can
// be stored; nothing may then be written.
std::optional<Key> saveKeyForWriting();
// MD5 of the ASCII bytes of a text (the older keys).
Key md5KeyOfText(const std::string& text);
// MD5 of the device UUID text, or nullopt when the UUID is unavailable.
std::optional<Key> deviceUUIDKey();

// Deciphers and decodes bytes under one key: the record, or nil (wrong key, bad padding, no archive, a
// root of another class, a list past its limit).
GameSaveInfos* decode(const std::vector<uint8_t>& cipher, const Key& key);
// Archives and enciphers a record under a key (empty on failure).
std::vector<uint8_t> encode(GameSaveInfos* record, const Key& key);

// Reads "savezr.dat" or "savefx7.dat": the save key first, then MD5 of the device UUID.
Read readCurrent(const std::string& path);
// Reads an older file with a list of keys tried in order.
Read readWithKeys(const std::string& path, const std::vector<Key>& keys);
// The bytes of a save-sized regular file (Missing, Unreadable or Ok in `status`).
Read::Status readBytes(const std::string& path, std::vector<uint8_t>& out);

// The bytes the record's outside data (GameSaveInfos::outsidePart) takes in its archive, every width at its
// widest (PropertyList::widestBinarySize): what that data can come to in any save holding it. 0 when it
// cannot be archived.
std::size_t outsideBytes(GameSaveInfos* record);
// Why the record's outside data leaves the game's own data too little room, or nullopt.
std::optional<std::string> outsidePastItsRoom(GameSaveInfos* record);

// Why the record cannot be a save file, or nullopt: a list past its limit, an encoding larger than the
// reader takes (kMaxFileSize), or outside data past kMaxOutsideBytes. The reader refuses such a record,
// the writer does not write it; the dump loader asks the same question before it writes anything.
std::optional<std::string> refusal(GameSaveInfos* record);

// Archives, enciphers under the save key and replaces the file atomically (temporary file, fsync,
// rename, fsync of the folder). False, with one log line, when anything fails or the record is refused
// (above); the file is then as it was. A record the reader took is never refused for the game's own
// changes: the lists' limits count what the game does not write, and its outside data left the room.
bool write(const std::string& path, GameSaveInfos* record);

// How many writes of this process were refused for the record itself (a list past its limit, a record that
// cannot be archived, a file larger than the reader takes): a state the game can never write, unlike a
// full disk or a missing key, which a later write may get past. The play harness fails its run on any.
long refusedWrites();

}  // namespace SaveFile
