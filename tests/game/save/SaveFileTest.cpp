// The save file on disk: its key and layout, older files, unreadable files kept aside, migration,
// survival order, lives, gifts, and a writer killed at random moments.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>

#include "FileAge.h"
#include "SaveTestSupport.h"
#include "StarTables.h"
#include "app/GameArchive.h"
#include "app/GameDataManager.h"
#include "app/SaveDump.h"
#include "platform/AppFolders.h"
#include "platform/DeviceProfile.h"
#include "platform/KeepAside.h"
#include "platform/Keychain.h"
#include "platform/SafeFile.h"
#include "platform/SystemAlert.h"
#include "KXUtility/KXDevice.h"
#include "support/NSArray.h"
#include "support/NSNotificationCenter.h"
#include "support/PropertyList.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The test's own cipher and digest calls, independent of the code under test.
Bytes evpCipher(const Bytes& in, const Bytes& key, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(in.size() + 32);
    int n1 = 0, n2 = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, out.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return {};
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}
Bytes md5(const std::string& text) {
    Bytes out(16);
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), out.data(), &n, EVP_md5(), nullptr);
    return out;
}
Bytes bytesOfFile(const std::string& path) {
    const std::string s = slurp(path);
    return Bytes(s.begin(), s.end());
}
void putBytes(const std::string& path, const Bytes& b) { put(path, std::string(b.begin(), b.end())); }

std::string docs(const std::string& name) { return platform::applicationDocumentsPath() + "/" + name; }
std::string savePath() { return docs("savezr.dat"); }
// Empties the documents folder (the folder itself stays: the application folders made it once).
void clearDocuments() {
    for (const auto& e : fs::directory_iterator(platform::applicationDocumentsPath())) fs::remove_all(e.path());
}

Bytes storedSaveKey() {
    Bytes key;
    platform::Keychain::read(SaveFile::kSaveKeyService, SaveFile::kSaveKeyAccount, std::nullopt, &key);
    return key;
}
Bytes uuidKey() { return md5(*KXDevice::uuidForVelmora()); }

// A record with a recognisable gold count, archived (plain).
Bytes archivedRecord(int gold, int version = 10) {
    GameSaveInfos* s = GameSaveInfos::create();
    s->freshFill();
    s->version = version;
    GameDataManager::end();  // the setter below saves through a manager without a record: nothing
    s->setTotalGoldCount(gold);
    return GameArchive::archive(s);
}

GameDataManager* load() {
    GameDataManager::end();
    GameDataManager* m = GameDataManager::singleton();
    m->loadAll();
    return m;
}

int goldInFile(const std::string& path) {
    SaveFile::Read r = SaveFile::readCurrent(path);
    return r.status == SaveFile::Read::Status::Ok ? r.record->totalGoldCount() : -1;
}

// Clears the file-permission overrides (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) from this
// thread's effective capabilities while it lives, so a folder's mode bits hold for a test run as root too;
// the permitted set is untouched, so the destructor can raise them again.
class FileModesHold {
public:
    FileModesHold() {
        _header.version = _LINUX_CAPABILITY_VERSION_3;
        _header.pid = 0;
        if (::syscall(SYS_capget, &_header, _saved) != 0) return;
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        const uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        lowered[0].effective &= ~overrides;
        _held = ::syscall(SYS_capset, &_header, lowered) == 0;
    }
    ~FileModesHold() {
        if (_held) ::syscall(SYS_capset, &_header, _saved);
    }

private:
    __user_cap_header_struct _header{};
    __user_cap_data_struct _saved[2]{};
    bool _held = false;
};

// Whether a new file can be made in the folder (the check runs and cleans up after itself).
bool folderTakesNewFiles(const std::string& folder) {
    const std::string probe = folder + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

class SaveFiles : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        alerts = std::make_shared<platform::RecordingAlertPresenter>();
        platform::setAlertPresenter(alerts);
        LegacySaveKeys keys;
        keys.deviceIdentifier = "TEST-DEVICE-ID";
        keys.gameSvPassPhrases = {"TEST-GAMESV-1", "TEST-SHARED-2"};
        keys.saveDatPassPhrases = {"TEST-SAVEDAT-1", "TEST-SHARED-2"};
        GameDataManager::setLegacySaveKeys(keys);
        posts = 0;
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            GameDataManager::kBuyLifeNotification, nullptr, [this](NSNotification*) { ++posts; });
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        platform::setAlertPresenter(nullptr);
        GameDataManager::setLegacySaveKeys(std::nullopt);
        GameDataManager::setGiftAmountCap(1000000);
        SaveTest::TearDown();
    }
    std::vector<std::string> asideFiles() { return platform::keptAsideFiles(savePath(), "unreadable"); }

    std::shared_ptr<platform::RecordingAlertPresenter> alerts;
    int posts = 0;
    NSObject* observer = nullptr;
};

}  // namespace

TEST_F(SaveFiles, FirstLaunchWritesAFreshRecordUnderTheSaveKey) {
    testing::internal::CaptureStderr();
    GameDataManager* m = load();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(m->saveInfo(), nullptr);
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200);
    EXPECT_EQ(m->fileWrites(), 1);  // the fresh record, written once

    const Bytes file = bytesOfFile(savePath());
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.size() % 16, 0u);
    EXPECT_EQ(fs::status(savePath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const Bytes key = storedSaveKey();
    ASSERT_EQ(key.size(), 16u);
    const Bytes plain = evpCipher(file, key, false);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 8), "bplist00");
    bool ok = false;
    const Value archive = PropertyList::read(plain.data(), plain.size(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(archive["$archiver"].stringValue(), "NSKeyedArchiver");
    const Value& root = archive["$objects"][archive["$top"]["root"]["CF$UID"].integerValue()];
    EXPECT_EQ(root["key_gsv_goldcount"].intValue(), 200);
    EXPECT_EQ(root["key_gsv_version"].intValue(), GameSaveInfos::kCurrentVersion);

    // Not under MD5 of the device UUID, and the key is its own keychain item.
    const Bytes underUUID = evpCipher(file, uuidKey(), false);
    EXPECT_EQ(GameArchive::unarchive<GameSaveInfos>(underUUID), nullptr);
    EXPECT_NE(key, uuidKey());
    EXPECT_NE(std::string(SaveFile::kSaveKeyService), KXDevice::kUUIDService);
    EXPECT_NE(std::string(SaveFile::kSaveKeyAccount), KXDevice::kUUIDAccount);
    // The key appears in no log line and not in the file.
    std::string hex;
    for (uint8_t b : key) { char buf[3]; std::snprintf(buf, sizeof buf, "%02x", b); hex += buf; }
    EXPECT_EQ(log.find(hex), std::string::npos);
    EXPECT_EQ(log.find(std::string(key.begin(), key.end())), std::string::npos);
    EXPECT_EQ(std::search(file.begin(), file.end(), key.begin(), key.end()), file.end());
    EXPECT_EQ(std::search(plain.begin(), plain.end(), key.begin(), key.end()), plain.end());
}

TEST_F(SaveFiles, ARecordSurvivesAProcessRestart) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GameDataManager* m = load();
        m->saveInfo()->setTotalGoldCount(4321);
        m->saveInfo()->soundEnable = false;
        m->saveInfo()->setLevelLock(false, 0, 1);
        m->saveAll();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 4321);
    EXPECT_FALSE(m->saveInfo()->soundEnable);
    EXPECT_FALSE(m->saveInfo()->levelIsLockPack(0, 1));
}

TEST_F(SaveFiles, AReadSaysWhetherTheFileWasUnderTheOlderKey) {
    load();  // makes the save key
    const struct {
        const char* what;
        Bytes key;
        SaveFile::Read::Status status;
        bool older;
    } cases[] = {
        {"the save key", storedSaveKey(), SaveFile::Read::Status::Ok, false},
        {"the device key", uuidKey(), SaveFile::Read::Status::Ok, true},
        {"another key", md5("another device"), SaveFile::Read::Status::Unreadable, false},
    };
    for (const auto& c : cases) {
        putBytes(savePath(), evpCipher(archivedRecord(321), c.key, true));
        const SaveFile::Read r = SaveFile::readCurrent(savePath());
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.underOlderKey, c.older) << c.what;
        if (c.status == SaveFile::Read::Status::Ok) {
            ASSERT_NE(r.record.get(), nullptr) << c.what;
            EXPECT_EQ(r.record->totalGoldCount(), 321) << c.what;
        }
        const SaveDump::Result dump = SaveDump::dumpFile(savePath());
        EXPECT_EQ(dump.ok, c.status == SaveFile::Read::Status::Ok) << c.what;
        if (dump.ok) {
            EXPECT_EQ(dump.value["key"].stringValue(), c.older ? "device key" : "save key") << c.what;
        }
    }
}

TEST_F(SaveFiles, AFileUnderTheDeviceKeyIsReadAndRewrittenUnderTheSaveKey) {
    putBytes(savePath(), evpCipher(archivedRecord(777), uuidKey(), true));
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 777);
    EXPECT_TRUE(asideFiles().empty());
    m->minusLife();  // the next save
    const Bytes file = bytesOfFile(savePath());
    EXPECT_TRUE(evpCipher(file, uuidKey(), false).empty() ||
                GameArchive::unarchive<GameSaveInfos>(evpCipher(file, uuidKey(), false)) == nullptr);
    GameSaveInfos* back = GameArchive::unarchive<GameSaveInfos>(evpCipher(file, storedSaveKey(), false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->totalGoldCount(), 777);
    EXPECT_EQ(back->propInfo()->lifeInfo()->value(), 4);
}

TEST_F(SaveFiles, AnOlderVersionIsUpgradedAndSaved) {
    putBytes(savePath(), evpCipher(archivedRecord(300, 7), uuidKey(), true));
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->version, GameSaveInfos::kCurrentVersion);
    EXPECT_EQ(goldInFile(savePath()), 300);
    EXPECT_EQ(SaveFile::readCurrent(savePath()).underOlderKey, false);  // the upgrade saved it anew
}

TEST_F(SaveFiles, Fx7MigratesToTheCurrentFile) {
    const Bytes fx7 = evpCipher(archivedRecord(555), uuidKey(), true);
    putBytes(docs("savefx7.dat"), fx7);
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 555);
    EXPECT_EQ(goldInFile(savePath()), 555);
    EXPECT_EQ(bytesOfFile(docs("savefx7.dat")), fx7);  // untouched
    // Never read again once "savezr.dat" exists.
    putBytes(docs("savefx7.dat"), evpCipher(archivedRecord(1), uuidKey(), true));
    EXPECT_EQ(load()->saveInfo()->totalGoldCount(), 555);
}

TEST_F(SaveFiles, UnreadableFilesAreKeptAsideAndAFreshStateWritten) {
    // Each case makes the current file from a valid one (written first under the save key).
    struct Case { const char* name; std::function<Bytes(const Bytes& valid, const Bytes& key)> make; };
    const Case cases[] = {
        {"another key", [](const Bytes&, const Bytes&) { return evpCipher(archivedRecord(9), md5("another device"), true); }},
        {"truncated", [](const Bytes& v, const Bytes&) { return Bytes(v.begin(), v.end() - 5); }},
        {"last block changed", [](const Bytes& v, const Bytes&) { Bytes b = v; b[b.size() - 3] ^= 0x5A; return b; }},
        {"no keyed archive", [](const Bytes&, const Bytes& k) { const std::string t = "just some text"; return evpCipher(Bytes(t.begin(), t.end()), k, true); }},
        {"root of another class", [](const Bytes&, const Bytes& k) { return evpCipher(GameArchive::archive(PropInfo::infoFirst()), k, true); }},
        {"empty", [](const Bytes&, const Bytes&) { return Bytes(); }},
        {"too large", [](const Bytes&, const Bytes& k) { Bytes big((1u << 20) + 16, 'x'); return evpCipher(big, k, true); }},
    };
    for (const Case& c : cases) {
        clearDocuments();
        GameDataManager* m = load();
        m->saveInfo()->setTotalGoldCount(1234);
        const Bytes bad = c.make(bytesOfFile(savePath()), storedSaveKey());
        putBytes(savePath(), bad);
        m = load();
        EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200) << c.name;
        EXPECT_EQ(goldInFile(savePath()), 200) << c.name;
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(bytesOfFile(aside[0]), bad) << c.name;
    }
}

TEST_F(SaveFiles, AsideFilesNeverOverwriteEachOtherAndTheNewestThreeStay) {
    load();
    for (int i = 0; i < 5; ++i) {
        putBytes(savePath(), Bytes(32, static_cast<uint8_t>('a' + i)));  // the same second each time
        load();
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), std::min(i + 1, 3)) << i;
        EXPECT_EQ(bytesOfFile(aside.back()), Bytes(32, static_cast<uint8_t>('a' + i)));
    }
    const auto aside = asideFiles();
    EXPECT_EQ(bytesOfFile(aside[0]), Bytes(32, 'c'));
    EXPECT_EQ(bytesOfFile(aside[1]), Bytes(32, 'd'));
    EXPECT_NE(aside[0].find("savezr.dat.unreadable-20260310T040000Z"), std::string::npos);
}

TEST_F(SaveFiles, WithNoKeyNothingIsWrittenOrRenamed) {
    load()->saveInfo()->setTotalGoldCount(999);
    const Bytes before = bytesOfFile(savePath());
    // A keychain that cannot be read at all: its folder is a file.
    fs::remove_all(platform::Keychain::folderPath());
    put(platform::Keychain::folderPath(), "not a folder");
    KXDevice::uuidForVelmora();
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200);  // played from a fresh state in memory
    m->saveInfo()->setTotalGoldCount(5);
    EXPECT_FALSE(m->saveAll());
    EXPECT_EQ(bytesOfFile(savePath()), before);
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(SaveFiles, AnOlderFileWithNoKeyIsNotHiddenByAFreshOne) {
    const Bytes fx7 = evpCipher(archivedRecord(555), uuidKey(), true);
    putBytes(docs("savefx7.dat"), fx7);
    fs::remove_all(platform::Keychain::folderPath());
    put(platform::Keychain::folderPath(), "not a folder");
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200);
    EXPECT_FALSE(m->saveAll());
    EXPECT_FALSE(fs::exists(savePath()));
    EXPECT_EQ(bytesOfFile(docs("savefx7.dat")), fx7);
}

TEST_F(SaveFiles, AKeychainItemOfTheWrongLengthIsNoKeyAndIsReplaced) {
    // The item holds the key cut short, the key with a byte more, or nothing: none opens the save, which is
    // kept aside as unreadable; the next save stores a new key of 16 bytes and writes under it.
    struct Case {
        const char* what;
        std::function<Bytes(const Bytes&)> damage;
    };
    const Case cases[] = {
        {"15 bytes", [](const Bytes& k) { return Bytes(k.begin(), k.end() - 1); }},
        {"17 bytes", [](const Bytes& k) { Bytes b = k; b.push_back(0x42); return b; }},
        {"32 bytes", [](const Bytes& k) { Bytes b = k; b.insert(b.end(), k.begin(), k.end()); return b; }},
        {"empty", [](const Bytes&) { return Bytes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearDocuments();
        load()->saveInfo()->setTotalGoldCount(4321);
        const Bytes key = storedSaveKey();
        ASSERT_EQ(key.size(), 16u);
        const Bytes saved = bytesOfFile(savePath());
        const Bytes damaged = c.damage(key);
        ASSERT_EQ(platform::Keychain::write(SaveFile::kSaveKeyService, SaveFile::kSaveKeyAccount, std::nullopt, damaged),
                  platform::KeychainStatus::Success);
        EXPECT_EQ(SaveFile::storedSaveKey(), std::nullopt);
        GameDataManager* m = load();
        EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200);  // started afresh
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(bytesOfFile(aside[0]), saved);  // the old file kept as it was
        const Bytes renewed = storedSaveKey();
        ASSERT_EQ(renewed.size(), 16u);
        EXPECT_NE(renewed, damaged);
        EXPECT_EQ(goldInFile(savePath()), 200);
        m->saveInfo()->setTotalGoldCount(77);
        EXPECT_EQ(goldInFile(savePath()), 77);
        EXPECT_EQ(storedSaveKey(), renewed);
    }
    // With no file yet the damaged item is replaced at the first save all the same.
    clearDocuments();
    fs::create_directories(platform::Keychain::folderPath());
    ASSERT_EQ(platform::Keychain::write(SaveFile::kSaveKeyService, SaveFile::kSaveKeyAccount, std::nullopt, Bytes(15, 7)),
              platform::KeychainStatus::Success);
    load();
    EXPECT_EQ(storedSaveKey().size(), 16u);
    EXPECT_EQ(goldInFile(savePath()), 200);
}

TEST_F(SaveFiles, AKeychainThatCouldNotBeReadAtStartIsNotWrittenThroughLaterInTheRun) {
    // The keychain cannot be read while the game starts (its folder is away for a moment) and works again
    // later: the save, which only the stored key opens, must not be replaced by the fresh state in memory,
    // nor its key by a new one, for the rest of the run.
    load()->saveInfo()->setTotalGoldCount(999);
    const Bytes before = bytesOfFile(savePath());
    const Bytes key = storedSaveKey();
    const std::string folder = platform::Keychain::folderPath();
    fs::rename(folder, folder + ".away");
    put(folder, "not a folder");
    GameDataManager* m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200);
    fs::remove(folder);
    fs::rename(folder + ".away", folder);
    ASSERT_EQ(storedSaveKey(), key);  // readable again
    m->saveInfo()->setTotalGoldCount(5);
    EXPECT_FALSE(m->saveAll());
    EXPECT_EQ(bytesOfFile(savePath()), before);
    EXPECT_EQ(storedSaveKey(), key);
    EXPECT_TRUE(asideFiles().empty());
    // The next start reads it.
    EXPECT_EQ(load()->saveInfo()->totalGoldCount(), 999);
}

// The keychain answers reads with a failure while its writes still go through: a save in that state must
// neither replace the stored key with a new one (every earlier save would become unreadable) nor write the
// file under any key.
TEST_F(SaveFiles, AKeychainWhoseReadsFailWhileItsWritesWorkNeitherReplacesTheKeyNorTheSave) {
    GameDataManager* m = load();
    m->saveInfo()->setTotalGoldCount(777);
    ASSERT_TRUE(m->saveAll());
    const Bytes before = bytesOfFile(savePath());
    const Bytes key = storedSaveKey();
    ASSERT_EQ(key.size(), 16u);
    struct ReadFault {
        ReadFault() {
            platform::testing::setKeychainReadFault([](std::string_view service) { return service == SaveFile::kSaveKeyService; });
        }
        ~ReadFault() { platform::testing::setKeychainReadFault(nullptr); }
    };
    {
        ReadFault fault;
        m->saveInfo()->setTotalGoldCount(5);
        EXPECT_FALSE(m->saveAll());
        EXPECT_EQ(SaveFile::readCurrent(savePath()).status, SaveFile::Read::Status::NoKey);
    }
    EXPECT_EQ(storedSaveKey(), key);
    EXPECT_EQ(bytesOfFile(savePath()), before);
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(load()->saveInfo()->totalGoldCount(), 777);
}

TEST_F(SaveFiles, AnUnreadableSaveThatCannotBeKeptAsideIsNeverWrittenOverThatRun) {
    load();
    const Bytes bad = evpCipher(archivedRecord(31), md5("another device"), true);
    putBytes(savePath(), bad);
    const std::string folder = platform::applicationDocumentsPath();
    GameDataManager* m = nullptr;
    {
        // The documents folder takes no new name for a moment, so the file cannot be moved aside.
        FileModesHold modes;
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (folderTakesNewFiles(folder)) {
            fs::permissions(folder, fs::perms::owner_all);
            GTEST_SKIP() << "file modes do not hold for this process";
        }
        testing::internal::CaptureStderr();
        m = load();
        const std::string log = testing::internal::GetCapturedStderr();
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_NE(log.find("cannot be kept aside"), std::string::npos) << log;
    }
    ASSERT_TRUE(folderTakesNewFiles(folder));
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 200);  // played from a fresh state in memory
    EXPECT_TRUE(asideFiles().empty());
    // Later writes would succeed, yet the file stays as it was for the rest of the run.
    m->saveInfo()->setTotalGoldCount(5);
    EXPECT_FALSE(m->saveAll());
    EXPECT_EQ(bytesOfFile(savePath()), bad);
    EXPECT_TRUE(asideFiles().empty());
    // The next start, able to keep it aside, does so and starts afresh.
    load();
    ASSERT_EQ(asideFiles().size(), 1u);
    EXPECT_EQ(bytesOfFile(asideFiles()[0]), bad);
    EXPECT_EQ(goldInFile(savePath()), 200);
}

TEST_F(SaveFiles, WhenTheSaveKeyCannotBeStoredNoFileIsWritten) {
    fs::create_directories(platform::applicationDocumentsPath());
    put(platform::Keychain::folderPath(), "not a folder");
    GameDataManager* m = load();
    ASSERT_NE(m->saveInfo(), nullptr);
    EXPECT_FALSE(m->saveAll());
    EXPECT_FALSE(fs::exists(savePath()));
    EXPECT_FALSE(m->addOneLife() && fs::exists(savePath()));
}

TEST_F(SaveFiles, AFailedWriteIsReportedAndRetriedAtTheNextChange) {
    GameDataManager* m = load();
    // The documents folder cannot take the temporary file: a folder stands where a file must go.
    const std::string blocker = platform::applicationDocumentsPath();
    fs::permissions(blocker, fs::perms::owner_all);
    m->saveInfo()->setTotalGoldCount(10);
    EXPECT_EQ(goldInFile(savePath()), 10);
    fs::remove(savePath());
    fs::create_directory(savePath());  // "savezr.dat" is a folder now: the rename fails
    EXPECT_FALSE(m->saveAll());
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 10);  // kept in memory
    fs::remove(savePath());
    m->saveInfo()->setTotalGoldCount(11);  // the next change writes
    EXPECT_EQ(goldInFile(savePath()), 11);
}

TEST_F(SaveFiles, LegacyGameSvWithEachOfItsKeys) {
    const std::string keys[] = {"TEST-DEVICE-ID", "TEST-GAMESV-1", "TEST-SHARED-2"};
    int gold = 600;
    for (const std::string& k : keys) {
        clearDocuments();
        const Bytes legacy = evpCipher(archivedRecord(++gold, 4), md5(k), true);
        putBytes(docs("game.sv"), legacy);
        GameDataManager* m = load();
        EXPECT_EQ(m->saveInfo()->totalGoldCount(), gold) << k;
        EXPECT_EQ(m->saveInfo()->version, GameSaveInfos::kCurrentVersion) << k;
        EXPECT_EQ(goldInFile(savePath()), gold) << k;  // the state at hand is written
        EXPECT_EQ(m->fileWrites(), 1) << k;
        EXPECT_EQ(bytesOfFile(docs("game.sv")), legacy) << k;
        EXPECT_TRUE(alerts->shown.empty());
    }
    // A key of the other file's list does not open it: a fresh state.
    clearDocuments();
    putBytes(docs("game.sv"), evpCipher(archivedRecord(42), md5("TEST-SAVEDAT-1"), true));
    GameDataManager* fresh = load();
    EXPECT_EQ(fresh->saveInfo()->totalGoldCount(), 200);
    EXPECT_EQ(goldInFile(savePath()), 200);
    EXPECT_EQ(fresh->fileWrites(), 1);  // the fresh record, written once
    EXPECT_TRUE(fs::exists(docs("game.sv")));
}

TEST_F(SaveFiles, SaveDatWinsAndTheCompensationQuestion) {
    struct Case { const char* system; int answer; int gold; bool alert; };
    const Case cases[] = {{"7.1", 1, 5200, true}, {"7.1", 0, 801, true}, {"6.1.0", -1, 801, false}};
    for (const Case& c : cases) {
        clearDocuments();
        alerts->shown.clear();
        platform::DeviceProfile profile = platform::currentProfile();
        profile.systemVersion = c.system;
        platform::ScopedDeviceProfile scoped(profile);
        putBytes(docs("game.sv"), evpCipher(archivedRecord(700), md5("TEST-DEVICE-ID"), true));
        GameSaveInfos* record = GameSaveInfos::create();
        record->freshFill();
        GameDataManager::end();
        record->setTotalGoldCount(801);
        startables::putStageRecord(record, "9", NSMutableDictionary::dictionary());
        putBytes(docs("save.dat"), evpCipher(GameArchive::archive(record), md5("TEST-SAVEDAT-1"), true));

        GameDataManager* m = load();
        EXPECT_EQ(m->saveInfo()->totalGoldCount(), 801) << c.system;
        ASSERT_EQ(alerts->shown.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts->shown[0].title, "升级系统导致存档丢失");
            EXPECT_EQ(alerts->shown[0].cancelButtonTitle, "自己重玩");
            EXPECT_EQ(alerts->shown[0].otherButtonTitles, std::vector<std::string>{"接受补偿"});
            EXPECT_FALSE(fs::exists(savePath()));  // a successful read of "save.dat" writes nothing
            alerts->answer(0, c.answer);
            EXPECT_EQ(goldInFile(savePath()), c.gold);
        }
        EXPECT_EQ(m->saveInfo()->totalGoldCount(), c.gold);
        EXPECT_EQ(m->saveInfo()->maxUnlockWorld(), c.answer == 1 ? 6 : 0);
        EXPECT_NE(m->saveInfo()->nm_levelStarInfos()->objectForKey("9"), nullptr);  // score records stay
    }
}

TEST_F(SaveFiles, SurvivalOrder) {
    GameDataManager* m = load();
    struct Case { int pack, level, nextPack, nextLevel, index; };
    const Case cases[] = {{3, 24, 0, 0, 63}, {1, 1, 2, 0, 1}, {0, 0, 1, 1, 0}, {9, 9, 1, 1, 0}, {2, 16, 3, 24, 62}, {3, 7, 0, 5, 23}};
    for (const Case& c : cases) {
        EXPECT_EQ(m->survialLevelNumberWith(c.pack, c.level), c.index);
        int32_t p = c.pack, l = c.level;
        m->goToNextSurvialLevel(p, l);
        EXPECT_EQ(std::make_pair(p, l), std::make_pair(c.nextPack, c.nextLevel)) << c.pack << "-" << c.level;
    }
    EXPECT_EQ(m->survialLevelInfos()->count(), 64u);
    int32_t p = 5, l = 5;
    m->goToFirstSurvialLevel(p, l);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(l, 0);
}

TEST_F(SaveFiles, LivesForGold) {
    GameDataManager* m = load();
    m->minusLife();
    m->saveInfo()->setTotalGoldCount(98);
    EXPECT_FALSE(m->addOneLife());
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(m->saveInfo()->propInfo()->lifeInfo()->value(), 4);
    m->saveInfo()->setTotalGoldCount(99);
    EXPECT_TRUE(m->addOneLife());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), 0);
    EXPECT_EQ(goldInFile(savePath()), 0);
    EXPECT_EQ(m->saveInfo()->propInfo()->lifeInfo()->value(), 5);
    m->addFiveLife();
    EXPECT_EQ(posts, 2);
    for (int i = 0; i < 10; ++i) m->minusLife();
    EXPECT_TRUE(m->isNoLife());
    m->setLifeUnlimited();
    EXPECT_EQ(posts, 3);
    EXPECT_TRUE(m->isLifeUnlimited());
    EXPECT_FALSE(m->isNoLife());
    EXPECT_TRUE(SaveFile::readCurrent(savePath()).record->propInfo()->lifeInfo()->isUnlimited());
}

TEST_F(SaveFiles, PropsAndClothesSave) {
    GameDataManager* m = load();
    EXPECT_TRUE(m->minusProp(0));
    EXPECT_EQ(SaveFile::readCurrent(savePath()).record->propInfo()->zhadanCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(m->minusProp(0));
    EXPECT_FALSE(m->minusProp(0));
    EXPECT_FALSE(m->minusProp(5));
    m->addProp3(2);
    m->minuesRiseAgain();
    m->addRiseAgain3();
    SaveFile::Read r = SaveFile::readCurrent(savePath());
    EXPECT_EQ(r.record->propInfo()->chidouqiuCount(), 6);
    EXPECT_EQ(r.record->propInfo()->riseAgainCount(), 5);
    EXPECT_EQ(GameDataManager::getProInfo(), m->saveInfo()->propInfo());

    EXPECT_FALSE(m->isOwnPart(44));
    m->ownPart(44);
    m->ownPart(44);
    EXPECT_TRUE(m->isOwnPart(44));
    EXPECT_EQ(SaveFile::readCurrent(savePath()).record->ownParts()->count(), 4u);
    EXPECT_FALSE(m->haveSuit());
    m->saveInfo()->setCurrentWearingClothes(12, 2);
    EXPECT_TRUE(m->haveSuit());
    EXPECT_EQ(GameDataManager::partTypeFrom("sui"), 2);
    EXPECT_EQ(GameDataManager::partTypeFrom("eye"), 5);
    EXPECT_EQ(GameDataManager::partTypeFrom("hat"), -1);
    EXPECT_EQ(GameDataManager::clothesKey(17), "clk17");
}

TEST_F(SaveFiles, ServerGifts) {
    GameDataManager* m = load();
    GameSaveInfos* s = m->saveInfo();
    PropInfo* p = s->propInfo();
    GameDataManager::setGiftAmountCap(1000);
    struct Case {
        const char* name;
        Value gift;
        int gold, lives, riseAgain, bombs, lasers, eaters, posts;
        bool unlimited;
        std::size_t ids;
    };
    auto gift = [](Value id, Value parts) { return Value::dictionary({{"id", std::move(id)}, {"p", std::move(parts)}}); };
    const Case cases[] = {
        {"gold", gift(7, Value::dictionary({{"1", 50}})), 250, 5, 3, 3, 3, 3, 0, false, 1},
        {"the same id again", gift("7", Value::dictionary({{"1", "50"}})), 300, 5, 3, 3, 3, 3, 0, false, 1},
        {"lives and props", gift(8, Value::dictionary({{"2", 2}, {"4", 1}, {"5", 2}, {"6", 3}, {"7", 4}})), 300, 7, 4, 5, 6, 7, 1, false, 2},
        {"unlimited with 0", gift(9, Value::dictionary({{"3", 0}})), 300, 7, 4, 5, 6, 7, 1, false, 3},
        {"negative amounts", gift(10, Value::dictionary({{"1", -500}, {"2", -1}, {"5", "-3"}})), 300, 7, 4, 5, 6, 7, 1, false, 4},
        {"huge amount clamped", gift(11, Value::dictionary({{"1", 9e18}})), 1300, 7, 4, 5, 6, 7, 1, false, 5},
        {"malformed entries skipped", gift(12, Value::dictionary({{"x", 5}, {"6", Value::array()}, {"1", "ten"}, {"7", 1}, {"99", 3}})),
         1300, 7, 4, 5, 6, 8, 1, false, 6},
        {"no id: nothing", gift(Value(), Value::dictionary({{"1", 5}})), 1300, 7, 4, 5, 6, 8, 1, false, 6},
        {"unlimited with 2", gift(13, Value::dictionary({{"3", 2}})), 1300, 7, 4, 5, 6, 8, 3, true, 7},
    };
    for (const Case& c : cases) {
        m->recvSystemGifts(c.gift);
        EXPECT_EQ(s->totalGoldCount(), c.gold) << c.name;
        EXPECT_EQ(p->lifeInfo()->value(), c.lives) << c.name;
        EXPECT_EQ(p->riseAgainCount(), c.riseAgain) << c.name;
        EXPECT_EQ(p->zhadanCount(), c.bombs) << c.name;
        EXPECT_EQ(p->jiguangCount(), c.lasers) << c.name;
        EXPECT_EQ(p->chidouqiuCount(), c.eaters) << c.name;
        EXPECT_EQ(posts, c.posts) << c.name;
        EXPECT_EQ(p->lifeInfo()->isUnlimited(), c.unlimited) << c.name;
        EXPECT_EQ(s->lastSysGiftId()->count(), c.ids) << c.name;
        EXPECT_EQ(goldInFile(savePath()), c.gold) << c.name;
    }
    // Additions saturate at the 32-bit limit.
    GameDataManager::setGiftAmountCap(2147483647);
    s->setTotalGoldCount(2147483000);
    m->recvSystemGifts(gift(14, Value::dictionary({{"1", 5000}})));
    EXPECT_EQ(s->totalGoldCount(), 2147483647);
    // The Foundation form.
    m->recvSystemGifts(NSDictionary::dictionaryWithEntries(
        {{"id", NSNumber::numberWithInt(15)}, {"p", NSDictionary::dictionaryWithEntries({{"5", NSString::stringWithUTF8String("2")}})}}));
    EXPECT_EQ(p->zhadanCount(), 7);
}

// The application home on a memory file system when there is one, while it lives: a kill tests the atomic
// replacement, not the disk, and flushes there cost nothing, so hundreds of kills land inside saves quickly.
class KillTestHome {
public:
    KillTestHome() {
        char pattern[] = "/dev/shm/obel-kill-XXXXXX";
        if (fs::is_directory("/dev/shm") && ::mkdtemp(pattern)) _dir = pattern;
        if (!_dir.empty()) _home.emplace(_dir + "/home");
    }
    ~KillTestHome() {
        _home.reset();
        if (!_dir.empty()) fs::remove_all(_dir);
    }
    bool inMemory() const { return !_dir.empty(); }

private:
    std::string _dir;
    std::optional<platform::ScopedApplicationHome> _home;
};

// Forks `kills` children one after another; each runs `saveLoop(reportSaved)` (which never returns and
// calls reportSaved() after each finished save) until it is killed at a random moment after its first
// save; then `afterKill(i)` checks the file.
void killWhileSaving(const KillTestHome& home, int kills, const std::function<void(const std::function<void()>&)>& saveLoop,
                     const std::function<void(int)>& afterKill) {
    std::mt19937 rng(7);
    for (int i = 0; i < kills; ++i) {
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(saved[0]);
            saveLoop([&] { [[maybe_unused]] ssize_t n = ::write(saved[1], "s", 1); });
            ::_exit(0);
        }
        ::close(saved[1]);
        // Once the child has saved (it is running, whatever the machine's load), a random moment: kills
        // land before, inside and between the following saves.
        struct pollfd p = {saved[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the child never saved";
        ::usleep(std::uniform_int_distribution<int>(0, home.inMemory() ? 3000 : 60000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ::close(saved[0]);
        afterKill(i);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_F(SaveFiles, AKilledWriterLeavesTheOldOrTheNewState) {
    KillTestHome shm;
    GameDataManager* m = load();
    int lastSeen = 200;
    const int kKills = 200;
    killWhileSaving(
        shm, kKills,
        [&](const std::function<void()>& reportSaved) {
            // The child goes on from the state on disk (known to the parent), saves in a loop and reports
            // each finished save.
            for (int32_t gold = lastSeen + 1;; ++gold) {
                m->saveInfo()->setTotalGoldCount(gold);
                reportSaved();
            }
        },
        [&](int i) {
            const int gold = goldInFile(savePath());
            // Never unreadable (-1), never older than a state already on disk.
            ASSERT_GE(gold, lastSeen) << "kill " << i;
            lastSeen = gold;
        });
    EXPECT_GE(lastSeen, 200 + kKills);  // every child saved at least once
    // Leftover temporary files are never taken for the save, and a start removes them once they are a
    // minute old (a younger one may be another running game's).
    m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), lastSeen);
    ageAtomicWriteTemporaries(platform::applicationDocumentsPath(), -2 * platform::kStaleTemporarySeconds);
    m = load();
    EXPECT_EQ(m->saveInfo()->totalGoldCount(), lastSeen);
    EXPECT_TRUE(asideFiles().empty());
    for (const auto& e : fs::directory_iterator(platform::applicationDocumentsPath()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(SaveFiles, AStartingGameLeavesTheSaveTemporaryOfAnotherRunningGameAlone) {
    GameDataManager* m = load();
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The running game: its save stops once the temporary is written, until the other game started.
        platform::testing::setAtomicWriteHook([&](const char* stage) {
            if (std::strcmp(stage, "temporary-written") != 0) return;
            char c = 'w';
            if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(3);
        });
        m->saveInfo()->setTotalGoldCount(777);
        ::_exit(goldInFile(savePath()) == 777 ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    load();  // a second game starting on the same data folder
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the running game's save was not written";
    EXPECT_EQ(goldInFile(savePath()), 777);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

TEST_F(SaveFiles, DumpRefusesARecordWhoseSharedArraysWouldCopyOutWithoutBound) {
    GameDataManager* m = load();
    // Arrays that each hold the one below twice, 30 deep: a save of a few kilobytes that is 2^30 leaves
    // when copied out as a tree.
    NSObject* level = NSString::stringWithUTF8String("leaf");
    for (int i = 0; i < 30; ++i) level = NSArray::arrayWithObjects({level, level});
    m->saveInfo()->setOtherInfo("shared", level);
    ASSERT_TRUE(m->saveAll());
    EXPECT_LT(fs::file_size(savePath()), 64u << 10);
    SaveDump::Result r = SaveDump::dumpFile(savePath());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("shares its parts"), std::string::npos) << r.error;
    EXPECT_TRUE(r.value.isNull());
    // The same sharing a few levels deep is shown, every copy whole.
    NSObject* shallow = NSString::stringWithUTF8String("leaf");
    for (int i = 0; i < 3; ++i) shallow = NSArray::arrayWithObjects({shallow, shallow});
    m->saveInfo()->setOtherInfo("shared", shallow);
    ASSERT_TRUE(m->saveAll());
    r = SaveDump::dumpFile(savePath());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["record"]["allOtherInfos"]["shared"][1][0][1].stringValue(), "leaf");
}

TEST_F(SaveFiles, DumpShowsTheRecordWithoutTheKey) {
    GameDataManager* m = load();
    m->saveInfo()->setTotalGoldCount(3210);
    m->minusLife();
    SaveDump::Result r = SaveDump::dumpFile(savePath());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["key"].stringValue(), "save key");
    const Value& record = r.value["record"];
    EXPECT_EQ(record["totalGoldCount"].intValue(), 3210);
    EXPECT_EQ(record["propInfo"]["lifeInfo"]["value"].intValue(), 4);
    EXPECT_DOUBLE_EQ(record["propInfo"]["lifeInfo"]["startTime"].doubleValue(), kTestEpoch);
    EXPECT_TRUE(record["allOtherInfos"]["lok_0-1"].boolValue());
    EXPECT_EQ(record["ownParts"].size(), 3u);
    EXPECT_EQ(record["version"].intValue(), GameSaveInfos::kCurrentVersion);
    const std::string json = r.value.toJSONString(2);
    std::string hex;
    for (uint8_t b : storedSaveKey()) { char buf[3]; std::snprintf(buf, sizeof buf, "%02x", b); hex += buf; }
    EXPECT_EQ(json.find(hex), std::string::npos);

    putBytes(savePath(), Bytes(48, 7));
    r = SaveDump::dumpFile(savePath());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("unreadable"), std::string::npos);
    EXPECT_FALSE(SaveDump::dumpFile(docs("missing.dat")).ok);
}

// ---------------------------------------------------------------------------------------------------
// Transactions: several changes, one write.

namespace {

// Counts the finished atomic writes (of any file) while it lives.
class AtomicWriteCounter {
public:
    AtomicWriteCounter() {
        platform::testing::setAtomicWriteHook([this](const char* stage) {
            if (std::strcmp(stage, "renamed") == 0) ++_writes;
        });
    }
    ~AtomicWriteCounter() { platform::testing::setAtomicWriteHook({}); }
    int writes() const { return _writes; }

private:
    int _writes = 0;
};

struct SavedTriple {
    int gold = -1, bonus = -1, house = -1;
};
SavedTriple tripleInFile(const std::string& path) {
    SaveFile::Read r = SaveFile::readCurrent(path);
    if (r.status != SaveFile::Read::Status::Ok) return {};
    return {r.record->totalGoldCount(), r.record->selectedBonus(), r.record->houseState(0)};
}

}  // namespace

TEST_F(SaveFiles, ThreeChangesInATransactionWriteOnceAtItsEnd) {
    GameDataManager* m = load();
    GameSaveInfos* s = m->saveInfo();
    AtomicWriteCounter counter;
    {
        GameDataManager::Transaction t;
        EXPECT_TRUE(m->inTransaction());
        s->setTotalGoldCount(1234);
        s->sethouseState(2, 0);
        m->minusLife();
        EXPECT_EQ(counter.writes(), 0);
        EXPECT_EQ(goldInFile(savePath()), 200);  // the file still holds the state before
        EXPECT_TRUE(m->saveAll());               // deferred, not refused
        EXPECT_EQ(counter.writes(), 0);
    }
    EXPECT_FALSE(m->inTransaction());
    EXPECT_EQ(counter.writes(), 1);
    SaveFile::Read r = SaveFile::readCurrent(savePath());
    ASSERT_EQ(r.status, SaveFile::Read::Status::Ok);
    EXPECT_EQ(r.record->totalGoldCount(), 1234);
    EXPECT_EQ(r.record->houseState(0), 2);
    EXPECT_EQ(r.record->propInfo()->lifeInfo()->value(), 4);
    // Outside a transaction every setter writes at once, as before.
    s->setTotalGoldCount(1235);
    s->setSelectedBonus(1);
    EXPECT_EQ(counter.writes(), 3);
    EXPECT_EQ(goldInFile(savePath()), 1235);
    // A transaction in which nothing asked to save writes nothing.
    { GameDataManager::Transaction t; }
    EXPECT_EQ(counter.writes(), 3);
}

TEST_F(SaveFiles, NestedTransactionsWriteOnceAtTheOutermostEnd) {
    GameDataManager* m = load();
    GameSaveInfos* s = m->saveInfo();
    AtomicWriteCounter counter;
    {
        GameDataManager::Transaction outer;
        s->setTotalGoldCount(301);
        {
            GameDataManager::Transaction middle(m);
            s->setSelectedBonus(5);
            {
                GameDataManager::Transaction inner;
                s->sethouseState(1, 0);
            }
            EXPECT_EQ(counter.writes(), 0) << "the innermost end wrote";
        }
        EXPECT_EQ(counter.writes(), 0) << "a middle end wrote";
        EXPECT_TRUE(m->inTransaction());
        s->setTotalGoldCount(302);
    }
    EXPECT_EQ(counter.writes(), 1);
    const SavedTriple t = tripleInFile(savePath());
    EXPECT_EQ(t.gold, 302);
    EXPECT_EQ(t.bonus, 5);
    EXPECT_EQ(t.house, 1);
    // Two transactions one after the other write once each.
    { GameDataManager::Transaction a; s->setTotalGoldCount(303); }
    { GameDataManager::Transaction b; s->setTotalGoldCount(304); }
    EXPECT_EQ(counter.writes(), 3);
}

TEST_F(SaveFiles, LeavingATransactionEarlyWritesWhatChangedInMemory) {
    GameDataManager* m = load();
    GameSaveInfos* s = m->saveInfo();
    AtomicWriteCounter counter;
    // An exception: the change made before it stays in memory, so the file follows it.
    try {
        GameDataManager::Transaction t;
        s->setTotalGoldCount(777);
        throw std::runtime_error("purchase failed half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(m->inTransaction());
    EXPECT_EQ(counter.writes(), 1);
    EXPECT_EQ(goldInFile(savePath()), 777);
    EXPECT_EQ(s->totalGoldCount(), 777);
    // An early return from inside nested scopes.
    auto spend = [&](int price) {
        GameDataManager::Transaction t;
        s->setTotalGoldCount(s->totalGoldCount() - price);
        GameDataManager::Transaction inner;
        if (s->totalGoldCount() < 700) return false;
        s->setSelectedBonus(9);
        return true;
    };
    EXPECT_FALSE(spend(100));
    EXPECT_EQ(counter.writes(), 2);
    EXPECT_EQ(goldInFile(savePath()), 677);
    // The manager ended inside a transaction (a reset) is held until the scope ends, then written and freed.
    {
        GameDataManager::Transaction t;
        s->setTotalGoldCount(650);
        GameDataManager::end();
    }
    EXPECT_EQ(counter.writes(), 3);
    EXPECT_EQ(goldInFile(savePath()), 650);
}

TEST_F(SaveFiles, AProcessKilledInsideATransactionLeavesTheStateBeforeIt) {
    KillTestHome shm;
    GameDataManager* m = load();
    m->saveInfo()->setSelectedBonus(200);
    m->saveInfo()->sethouseState(200, 0);
    int lastSeen = 200;
    const int kKills = 200;
    killWhileSaving(
        shm, kKills,
        [&](const std::function<void()>& reportSaved) {
            // Three changes that each save at once outside a transaction, with pauses between them so that
            // kills land inside the scope as well as inside its write.
            GameSaveInfos* s = m->saveInfo();
            for (int32_t n = lastSeen + 1;; ++n) {
                {
                    GameDataManager::Transaction t;
                    s->setTotalGoldCount(n);
                    ::usleep(300);
                    s->setSelectedBonus(n);
                    ::usleep(300);
                    s->sethouseState(n, 0);
                }
                reportSaved();
            }
        },
        [&](int i) {
            const SavedTriple t = tripleInFile(savePath());
            // Never unreadable, never older than a state already on disk, never part of a transaction.
            ASSERT_GE(t.gold, lastSeen) << "kill " << i;
            ASSERT_EQ(t.bonus, t.gold) << "kill " << i << ": the file holds half a transaction";
            ASSERT_EQ(t.house, t.gold) << "kill " << i << ": the file holds half a transaction";
            lastSeen = t.gold;
        });
    EXPECT_GE(lastSeen, 200 + kKills);  // every child finished at least one transaction
}
