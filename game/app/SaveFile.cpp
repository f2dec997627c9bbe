/*
 * Turns a player's record into an enciphered file and back. Writing checks the record's limits
 * first, then gets the key, archives, enciphers and replaces the file; reading takes the bytes and
 * tries keys in turn until one gives a record that passes the same limit checks. A key has to be
 * in the keychain before a file is written under it, or that file could not be opened again. The
 * count of refused writes is the one piece of state kept here between calls.
 */
#include "SaveFile.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>

#include "GameArchive.h"
#include "GameSaveInfos.h"
#include "KXUtility/KXCrypto.h"
#include "KXUtility/KXDevice.h"
#include "platform/FileRead.h"
#include "platform/Keychain.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "support/PropertyList.h"
#include "support/NSData.h"

namespace SaveFile {
namespace {

// Atomic, so that threads which write and threads which ask for the count need no lock.
std::atomic<long> gRefusedWrites{0};

bool randomBytes(uint8_t* out, std::size_t n) {
    // getrandom may give fewer bytes than asked, so the loop goes on behind those already got:
    // after 10 of 16 the next call asks for 6 at offset 10. A call broken off by a signal (EINTR)
    // is made again.
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

NSData* dataOf(const std::vector<uint8_t>& v) { return NSData::dataWithBytes(v.data(), v.size()); }

// AES-128 with PKCS#7 padding: the plaintext and 1 to 16 bytes more.
std::size_t cipherSize(std::size_t plain) { return (plain / 16 + 1) * 16; }

std::string tooLarge(std::size_t bytes) {
    return "the save would take " + std::to_string(bytes) + " bytes: at most " + std::to_string(kMaxFileSize);
}

}  // namespace

std::optional<Key> storedSaveKey(bool* failed) {
    if (failed) *failed = false;
    std::vector<uint8_t> data;
    const platform::KeychainStatus s = platform::Keychain::read(kSaveKeyService, kSaveKeyAccount, std::nullopt, &data);
    if (s == platform::KeychainStatus::Success && data.size() == 16) return data;
    // Anything else under the item (a damaged item of another length) is no key either; it is replaced
    // only when a save needs a key, and a file under the old key is then kept aside as unreadable.
    if (s == platform::KeychainStatus::Failure && failed) *failed = true;
    // When `failed` was passed and is false, this means that no usable key exists yet, which
    // saveKeyForWriting takes as leave to make one.
    return std::nullopt;
}

std::optional<Key> saveKeyForWriting() {
    bool failed = false;
    if (auto key = storedSaveKey(&failed)) return key;
    // A keychain that cannot be read may still hold a key. Making another now could replace it,
    // and the files under it would no longer open.
    if (failed) return std::nullopt;
    Key key(16);
    if (!randomBytes(key.data(), key.size())) {
        platform::systemLog("Save key: the system's random source failed; nothing saved");
        return std::nullopt;
    }
    // Stored (atomically and durably by the keychain) before any file is enciphered under it.
    if (platform::Keychain::write(kSaveKeyService, kSaveKeyAccount, std::nullopt, key) != platform::KeychainStatus::Success) {
        platform::systemLog("Save key cannot be stored in the keychain; nothing saved");
        return std::nullopt;
    }
    // Read back, so a key another process stored at the same moment wins for both.
    return storedSaveKey();
}

// An MD5 digest has 16 bytes, the length of an AES-128 key, so it is used as it is. The empty key
// given on failure is turned away by the length tests in decode and encode.
Key md5KeyOfText(const std::string& text) {
    NSData* digest = md5Data(NSData::dataWithBytes(text.data(), text.size()));
    return digest ? digest->vector() : Key();
}

std::optional<Key> deviceUUIDKey() {
    const std::optional<std::string> uuid = KXDevice::uuidForVelmora();
    if (!uuid) return std::nullopt;
    return md5KeyOfText(*uuid);
}

GameSaveInfos* decode(const std::vector<uint8_t>& cipher, const Key& key) {
    // Cipher text comes in whole blocks of 16 bytes. A file of 1000 bytes (62 blocks and 8 bytes
    // over) was cut short or is something else.
    if (cipher.empty() || cipher.size() % 16 != 0 || key.size() != 16) return nullptr;
    NSData* plain = aesDecryptData(dataOf(cipher), dataOf(key));
    // A wrong key mostly ends here with bad padding. By chance the padding can still look right,
    // about once in 256 tries, and then the archive decoder has to reject the bytes.
    if (!plain || plain->length() == 0) return nullptr;
    GameSaveInfos* record = GameArchive::unarchive<GameSaveInfos>(plain->vector());
    if (record) {
        // The limits that write applies are applied on reading too, so a loaded record starts
        // inside them. The outside data is measured only when the lists pass, since that takes an
        // archive of its own.
        std::optional<std::string> past = record->listPastItsLimit();
        if (!past) past = outsidePastItsRoom(record);
        if (past) {
            platform::systemLog("Save file refused: " + *past);
            return nullptr;
        }
    }
    return record;
}

std::size_t outsideBytes(GameSaveInfos* record) {
    if (!record) return 0;
    const std::vector<uint8_t> plain = GameArchive::archive(record->outsidePart());
    // A binary property list uses wider offsets and references as the whole file grows, so the
    // size of this part by itself would be too low a measure.
    return static_cast<std::size_t>(PropertyList::widestBinarySize(plain.data(), plain.size()));
}

std::optional<std::string> outsidePastItsRoom(GameSaveInfos* record) {
    const std::size_t bytes = outsideBytes(record);
    // A null record measures 0 as well and gets this same answer.
    if (bytes == 0) return std::string("the record cannot be archived");
    if (bytes <= kMaxOutsideBytes) return std::nullopt;
    return "the data the game does not write itself would take " + std::to_string(bytes) + " bytes: at most " +
           std::to_string(kMaxOutsideBytes) + " (the game's own data keeps " + std::to_string(SaveRoom::kOwnData) +
           " bytes of the " + std::to_string(kMaxFileSize) + ")";
}

// An empty result can only mean failure, because padding makes even the shortest cipher text 16
// bytes long.
std::vector<uint8_t> encode(GameSaveInfos* record, const Key& key) {
    if (!record || key.size() != 16) return {};
    const std::vector<uint8_t> plain = GameArchive::archive(record);
    if (plain.empty()) return {};
    NSData* cipher = aesEncryptData(dataOf(plain), dataOf(key));
    return cipher ? cipher->vector() : std::vector<uint8_t>();
}

Read::Status readBytes(const std::string& path, std::vector<uint8_t>& out) {
    switch (platform::readFile(path, kMaxFileSize, out)) {
        case platform::FileRead::Ok: return Read::Status::Ok;
        case platform::FileRead::Missing: return Read::Status::Missing;
        // Too large, not a regular file, or not readable: the file cannot be the save.
        default: return Read::Status::Unreadable;
    }
}

// The file is read once and the keys are tried on the same bytes; the first that gives a record
// wins. With an empty key list an existing file comes out as Unreadable, never as NoKey.
Read readWithKeys(const std::string& path, const std::vector<Key>& keys) {
    Read r;
    std::vector<uint8_t> bytes;
    r.status = readBytes(path, bytes);
    if (r.status != Read::Status::Ok) return r;
    for (const Key& key : keys) {
        if (GameSaveInfos* record = decode(bytes, key)) {
            r.record = record;
            return r;
        }
    }
    r.status = Read::Status::Unreadable;
    return r;
}

Read readCurrent(const std::string& path) {
    Read r;
    std::vector<uint8_t> bytes;
    r.status = readBytes(path, bytes);
    if (r.status == Read::Status::Missing) return r;
    bool keychainFailed = false;
    const std::optional<Key> saveKey = storedSaveKey(&keychainFailed);
    // Tested before the file's own status: while the keychain fails, even a file that is too large
    // is answered with NoKey, so the caller does not treat it as damaged.
    if (keychainFailed) {
        r.status = Read::Status::NoKey;
        return r;
    }
    if (r.status != Read::Status::Ok) return r;  // unreadable whatever the key
    // A stored save key does not prove that the file is under it. The key may have been stored and
    // the write after it failed, so a failed decode goes on to the older key.
    if (saveKey) {
        if (GameSaveInfos* record = decode(bytes, *saveKey)) {
            r.record = record;
            return r;
        }
    }
    const std::optional<Key> uuidKey = deviceUUIDKey();
    // With one key still untried the file cannot be called unreadable, so the answer is NoKey.
    if (!uuidKey) {
        r.status = Read::Status::NoKey;
        return r;
    }
    if (GameSaveInfos* record = decode(bytes, *uuidKey)) {
        r.record = record;
        r.underOlderKey = true;
        return r;
    }
    r.status = Read::Status::Unreadable;
    return r;
}

std::optional<std::string> refusal(GameSaveInfos* record) {
    if (!record) return std::string("no record");
    if (std::optional<std::string> past = record->listPastItsLimit()) return past;
    const std::vector<uint8_t> plain = GameArchive::archive(record);
    if (plain.empty()) return std::string("the record cannot be archived");
    // The cipher's length follows from the plaintext's, so nothing is enciphered here: 1048575
    // bytes give (65535 + 1) * 16 = 1048576, which just fits, and one byte more gives 1048592,
    // which does not.
    if (cipherSize(plain.size()) > kMaxFileSize) return tooLarge(cipherSize(plain.size()));
    return outsidePastItsRoom(record);
}

long refusedWrites() { return gRefusedWrites.load(); }

bool write(const std::string& path, GameSaveInfos* record) {
    // A null record skips both checks and is turned away further down, where encode returns
    // nothing for it.
    std::optional<std::string> past = record ? record->listPastItsLimit() : std::nullopt;
    if (!past && record) past = outsidePastItsRoom(record);
    if (past) {
        ++gRefusedWrites;
        platform::systemLog("Save not written (" + *past + "); the file keeps the last state written");
        return false;
    }
    // Asked for only after the limit checks, so a record refused by them does not cause a new key
    // to be stored.
    const std::optional<Key> key = saveKeyForWriting();
    if (!key) return false;
    const std::vector<uint8_t> bytes = encode(record, *key);
    if (bytes.empty()) {
        ++gRefusedWrites;
        platform::systemLog("Save not written: the record cannot be archived");
        return false;
    }
    // A file the reader would refuse is never written: the old one stays.
    if (bytes.size() > kMaxFileSize) {
        ++gRefusedWrites;
        platform::systemLog("Save not written (" + tooLarge(bytes.size()) + "); the file keeps the last state written");
        return false;
    }
    std::string error;
    // Mode 0600 lets only the file's owner read and write it.
    if (!platform::writeFileAtomically(path, bytes.data(), bytes.size(), 0600, &error)) {
        platform::systemLog("Save not written (" + error + "); kept in memory until the next change");
        return false;
    }
    return true;
}

}  // namespace SaveFile
