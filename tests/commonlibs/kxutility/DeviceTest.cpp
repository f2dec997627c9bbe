/*
 * Checks the facts about the device that KXDevice and its helpers answer: identity, network,
 * screen, locale and time zone. The identity has two layers, a keychain in a temporary home and a
 * copy in memory, and the tests clear or damage one to see what the other gives. Environment
 * variables and profiles are set by scoped objects, and network changes happen in a forked child,
 * to keep them away from other tests. The tests of the command-line program are built only when
 * KXDEVICE_PATH is defined, and the network ones skip where the machine does not fit.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXNetworkUtility.h"
#include "TempAppHome.h"
#include "platform/DeviceProfile.h"
#include "platform/Keychain.h"
#include "platform/Locale.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {
namespace fs = std::filesystem;
using platform::Keychain;
using platform::KeychainStatus;
using std::nullopt;
using std::optional;
using std::string;

bool isUpperHex32(const string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); });
}
// Reads the keychain directly, past KXDevice and its cache, so tests can see what was really
// stored. A status other than Success, a missing item included, gives nullopt.
optional<string> storedUUID() {
    std::vector<uint8_t> bytes;
    if (Keychain::read(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt, &bytes) != KeychainStatus::Success)
        return nullopt;
    return string(bytes.begin(), bytes.end());
}
// Clears the copy in memory along with the other shared instances and leaves the keychain alone,
// which is what a fresh process would see.
void forgetCachedUUID() { SharedInstances::resetAll(); }

class DeviceUUID : public ::testing::Test {
protected:
    TempAppHome home;
    // Runs before home is destroyed. Without it an identity cached here would answer in the next
    // test, whose keychain is empty.
    void TearDown() override { forgetCachedUUID(); }
};

TEST_F(DeviceUUID, MadeOnceKeptInTheKeychainAnsweredWithoutHyphens) {
    const optional<string> first = KXDevice::uuidForVelmora();
    ASSERT_TRUE(first);
    EXPECT_TRUE(isUpperHex32(*first)) << *first;
    const optional<string> stored = storedUUID();
    ASSERT_TRUE(stored);
    // The stored form is 8-4-4-4-12 digits with hyphens at 8, 13, 18 and 23: 32 + 4 = 36
    // characters. Index 14 therefore opens the third group (version) and index 19 the fourth
    // (variant).
    ASSERT_EQ(stored->size(), 36u);
    EXPECT_EQ((*stored)[8], '-');
    EXPECT_EQ((*stored)[14], '4');  // version 4
    EXPECT_NE(string("89AB").find((*stored)[19]), string::npos) << "RFC 4122 variant";
    string bare = *stored;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    EXPECT_EQ(bare, *first);
    EXPECT_EQ(KXDevice::uuidForVelmora(), first);
    forgetCachedUUID();  // a new run of the game (or a reinstall): the keychain still has it
    EXPECT_EQ(KXDevice::uuidForVelmora(), first);
}

TEST_F(DeviceUUID, ANewUUIDIsNotCachedUntilReadBack) {
    const optional<string> made = KXDevice::uuidForVelmora();  // made and stored, not cached
    ASSERT_TRUE(made);
    ASSERT_EQ(Keychain::remove(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt), KeychainStatus::Success);
    const optional<string> second = KXDevice::uuidForVelmora();  // the cache was empty: another new one
    ASSERT_TRUE(second);
    EXPECT_NE(second, made);
    const optional<string> third = KXDevice::uuidForVelmora();  // read back from the keychain and cached
    EXPECT_EQ(third, second);
    ASSERT_EQ(Keychain::remove(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt), KeychainStatus::Success);
    EXPECT_EQ(KXDevice::uuidForVelmora(), third);  // from the memory cache
}

TEST_F(DeviceUUID, StoredTextIsCheckedAndNormalised) {
    const string lower = "0a1b2c3d-4e5f-4a7b-8c9d-0e1f2a3b4c5d";
    Keychain::write(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt, std::vector<uint8_t>(lower.begin(), lower.end()));
    EXPECT_EQ(KXDevice::uuidForVelmora(), optional<string>("0A1B2C3D4E5F4A7B8C9D0E1F2A3B4C5D"));
    // The valid text was read back and so cached; without this the bad texts below would never be
    // looked at.
    forgetCachedUUID();
    // The second text has the 32 digits without hyphens, the third ends in g, which is no hex
    // digit; both are refused, not repaired.
    for (const string bad : {"hello", "0a1b2c3d4e5f4a7b8c9d0e1f2a3b4c5d", "0a1b2c3d-4e5f-4a7b-8c9d-0e1f2a3b4c5g"}) {
        Keychain::write(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt, std::vector<uint8_t>(bad.begin(), bad.end()));
        EXPECT_EQ(KXDevice::uuidForVelmora(), nullopt) << bad;
        EXPECT_EQ(storedUUID(), optional<string>(bad)) << "the stored identity is left alone";
    }
}

// An identity one character short or long of the 36 of a UUID is no identity, whatever its characters.
TEST_F(DeviceUUID, AStoredIdentityOfTheWrongLengthIsNone) {
    const string good = "0a1b2c3d-4e5f-4a7b-8c9d-0e1f2a3b4c5d";
    // These are 35, 37, 37 and 37 characters; the last keeps its hyphens and digits valid but
    // makes the first group nine long. The copy of good is needed because insert changes the
    // string it is called on.
    for (const string& bad : {good.substr(0, 35), good + "e", good + "-", string(good).insert(8, "0")}) {
        forgetCachedUUID();
        Keychain::write(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt, std::vector<uint8_t>(bad.begin(), bad.end()));
        EXPECT_EQ(KXDevice::uuidForVelmora(), nullopt) << bad.size() << " characters: " << bad;
        EXPECT_EQ(storedUUID(), optional<string>(bad)) << "left alone";
    }
}

// A read that fails while writes would succeed (a passing I/O error): the identity is not known, so none is
// answered and none is made; the stored one is neither replaced nor cached, and answers once reads work again.
TEST_F(DeviceUUID, AFailedReadNeitherInventsNorReplacesTheIdentity) {
    // The destructor removes the fault even when an ASSERT leaves the test early, so later tests
    // can read the keychain.
    struct FaultGuard {
        ~FaultGuard() { platform::testing::setKeychainReadFault(nullptr); }
    } guard;
    const string stored = "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D";
    // A failed read must not be taken for a missing item, so both a filled and an empty keychain
    // are tried; the answer is nullopt either way.
    for (const bool present : {true, false}) {
        forgetCachedUUID();
        Keychain::removeAll(KXDevice::kUUIDService, nullopt);
        if (present) {
            ASSERT_EQ(Keychain::write(KXDevice::kUUIDService, KXDevice::kUUIDAccount, nullopt,
                                      std::vector<uint8_t>(stored.begin(), stored.end())),
                      KeychainStatus::Success);
        }
        int reads = 0;
        platform::testing::setKeychainReadFault([&](std::string_view service) {
            if (service == KXDevice::kUUIDService) ++reads;
            return service == KXDevice::kUUIDService;
        });
        EXPECT_EQ(KXDevice::uuidForVelmora(), nullopt) << present;
        // Shows that the empty answer came from a failed read, not from a call that never asked
        // the keychain.
        EXPECT_GE(reads, 1) << present;
        // Cleared before storedUUID, which goes through the same read, and before reads, captured
        // by reference, goes out of scope.
        platform::testing::setKeychainReadFault(nullptr);
        EXPECT_EQ(storedUUID(), present ? optional<string>(stored) : nullopt) << "nothing written: " << present;
        if (present) {
            EXPECT_EQ(KXDevice::uuidForVelmora(), optional<string>("0A1B2C3D4E5F4A7B8C9D0E1F2A3B4C5D"));
        }
    }
}

TEST_F(DeviceUUID, AnUnusableKeychainGivesNoIdentity) {
    fs::create_directories(fs::path(Keychain::folderPath()).parent_path());
    std::ofstream(Keychain::folderPath()) << "in the way";
    EXPECT_EQ(KXDevice::uuidForVelmora(), nullopt);
    // A second call must also find nothing: the identity that could not be stored is not kept in
    // memory.
    EXPECT_EQ(KXDevice::uuidForVelmora(), nullopt);
}

#ifdef KXDEVICE_PATH
TEST_F(DeviceUUID, KxdeviceProgramPrintsTheSameUUIDEachRun) {
    // Each run is a process of its own, so equal output can come only from the keychain under
    // home.
    const ProgramRun a = runProgram({KXDEVICE_PATH, "--home", home.path(), "uuid"});
    const ProgramRun b = runProgram({KXDEVICE_PATH, "--home", home.path(), "uuid"});
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    ASSERT_EQ(a.out.size(), 33u);
    EXPECT_TRUE(isUpperHex32(a.out.substr(0, 32))) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(KXDevice::uuidForVelmora(), optional<string>(a.out.substr(0, 32)));  // the same keychain
    const ProgramRun all = runProgram({KXDEVICE_PATH, "--home", home.path(), "--profile", "tablet"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_NE(all.out.find("uuid: " + a.out.substr(0, 32) + "\n"), string::npos) << all.out;
    EXPECT_NE(all.out.find("system-version: 6.1.0\n"), string::npos) << all.out;
    EXPECT_NE(all.out.find("identifier: "), string::npos) << all.out;
    EXPECT_NE(all.out.find("language: "), string::npos) << all.out;
    EXPECT_EQ(runProgram({KXDEVICE_PATH, "bogus"}).exitCode, 2);
}

TEST_F(DeviceUUID, KxdeviceProgramInventsNothingWhenTheKeychainIsUnwritable) {
    fs::create_directories(home.path() + "/Documents");
    std::ofstream(home.path() + "/Documents/keychain") << "in the way";
    const ProgramRun run = runProgram({KXDEVICE_PATH, "--home", home.path(), "uuid"});
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.exitCode, -1);
}
#endif

TEST(Device, LegacyIdentifierWithoutEn0IsTheDefault) {
    if (macAddressOfEn0()) GTEST_SKIP() << "this machine has an interface named en0";
    EXPECT_EQ(KXDevice::uniqueIdentifier(), "00000000000000000000000000000000");
    EXPECT_EQ(KXDevice::uniqueIdentifierWithDefaultValue("fallback"), "fallback");
    EXPECT_EQ(KXNetworkUtility::macAddress(), nullopt);
}

// In a network namespace of its own, with an interface "en0" at 02:00:00:00:00:01. The child answers 77
// when the machine does not allow that, 0 when every check held, else the number of the failed check.
TEST(Device, LegacyIdentifierAndNetworkFactsOfAnEn0) {
    // unshare moves the calling process into the new namespace, so a child does it and the test
    // process keeps its network. The child leaves through _exit, which skips the exit handlers
    // inherited from the parent.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AutoreleasePool pool;
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        auto ip = [](std::vector<string> args) {
            args.insert(args.begin(), "ip");
            return runProgram(args).exitCode == 0;
        };
        if (KXNetworkUtility::isNetworkReachable()) ::_exit(1);  // a fresh namespace has no routes
        if (macAddressOfEn0()) ::_exit(2);
        // A dummy interface where the kernel has them, else a tap or a veth pair.
        if (!ip({"link", "add", "en0", "type", "dummy"}) && !ip({"tuntap", "add", "dev", "en0", "mode", "tap"}) &&
            !ip({"link", "add", "en0", "type", "veth", "peer", "name", "en1"}))
            ::_exit(77);
        if (!ip({"link", "set", "en0", "address", "02:00:00:00:00:01"}) || !ip({"link", "set", "en0", "up"}) ||
            !ip({"addr", "add", "10.9.0.2/24", "dev", "en0"}))
            ::_exit(77);
        if (KXNetworkUtility::macAddress() != optional<string>("02:00:00:00:00:01")) ::_exit(3);
        // MD5 of the text "02:00:00:00:00:01".
        if (KXDevice::uniqueIdentifier() != "664AF1A949E673A78E2E548696F69CD8") ::_exit(4);
        if (KXDevice::uniqueIdentifierWithDefaultValue("x") != "664AF1A949E673A78E2E548696F69CD8") ::_exit(5);
        const std::vector<string> names = KXNetworkUtility::activeInterfaceNames();
        if (std::find(names.begin(), names.end(), "en0") == names.end()) ::_exit(6);
        if (KXNetworkUtility::isNetworkReachable()) ::_exit(7);  // an address, but no default route yet
        // An address with its /24 route is not enough for isNetworkReachable; it changes its
        // answer only when the default route appears.
        if (!ip({"route", "add", "default", "dev", "en0"})) ::_exit(77);
        if (!KXNetworkUtility::isNetworkReachable()) ::_exit(8);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so a crash fails here and is not read as a
    // check number.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "network namespaces or virtual interfaces are not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
}

TEST(Device, IdiomAndRetinaFollowTheProfile) {
    struct Case {
        const char* profile;
        int idiom;
        bool retina;
    };
    for (const Case& c : {Case{"phone", 1, false}, Case{"phone@2x", 1, true}, Case{"tall@2x", 1, true},
                          Case{"tablet", 2, false}, Case{"tablet@2x", 2, true}}) {
        platform::ScopedDeviceProfile p(c.profile);
        EXPECT_EQ(KXDevice::userInterfaceIdiom(), c.idiom) << c.profile;
        EXPECT_EQ(KXDevice::isRetina(), c.retina) << c.profile;
    }
    platform::DeviceProfile three = *platform::profileNamed("phone");
    // Scale 3 is above 2 yet not retina, so a change to a simple greater-than test would break
    // this.
    three.scale = 3.0f;
    platform::ScopedDeviceProfile p(three);
    EXPECT_FALSE(KXDevice::isRetina());
}

TEST(Device, NamesOfTheMachine) {
    // Passing one byte less than the size keeps the last one zero, since gethostname may leave a
    // cut name unterminated.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(KXDevice::deviceName(), host);
    struct utsname u {};
    ::uname(&u);
    EXPECT_EQ(KXDevice::platform(), u.machine);
    EXPECT_TRUE(KXDevice::carrierInformations().isNull());
}

struct LocaleCase {
    const char* lcAll;
    const char* language;  // LANGUAGE
    const char* setting;   // OBEL_LANGUAGE
    const char* languageCode;
    optional<string> country;
    const char* uiLanguage;
};
class DeviceLocale : public ::testing::TestWithParam<LocaleCase> {};
TEST_P(DeviceLocale, FromTheEnvironment) {
    const auto& c = GetParam();
    auto opt = [](const char* v) { return v ? optional<string>(v) : nullopt; };
    // LC_MESSAGES and LANG are fixed too, so the settings of the machine running the test cannot
    // change the result.
    ScopedEnv all("LC_ALL", opt(c.lcAll)), messages("LC_MESSAGES", nullopt), lang("LANG", nullopt),
        language("LANGUAGE", opt(c.language)), setting("OBEL_LANGUAGE", opt(c.setting));
    EXPECT_EQ(KXDevice::localLanguageCode(), c.languageCode);
    EXPECT_EQ(KXDevice::localCountryCode(), c.country);
    EXPECT_EQ(KXDevice::userInterfaceLanguageCode(), c.uiLanguage);
}
// Language and country follow LC_ALL, but the interface language takes the first entry of LANGUAGE
// or OBEL_LANGUAGE when one is set: "zh_HK:en" gives zh-Hant and "fr,en" gives fr. The C locale
// names no country and counts as en.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceLocale,
    ::testing::Values(LocaleCase{"zh_CN.UTF-8", nullptr, nullptr, "zh", "CN", "zh-Hans"},
                      LocaleCase{"en_US.UTF-8", nullptr, nullptr, "en", "US", "en"},
                      LocaleCase{"zh_TW.UTF-8", nullptr, nullptr, "zh", "TW", "zh-Hant"},
                      LocaleCase{"C", nullptr, nullptr, "en", nullopt, "en"},
                      LocaleCase{nullptr, nullptr, nullptr, "en", nullopt, "en"},
                      LocaleCase{"de_DE@euro", nullptr, nullptr, "de", "DE", "de"},
                      LocaleCase{"en_US.UTF-8", "zh_HK:en", nullptr, "en", "US", "zh-Hant"},
                      LocaleCase{"zh_CN.UTF-8", nullptr, "fr,en", "zh", "CN", "fr"}));

TEST(Device, PhoneLanguageTags) {
    // The charset after the dot is dropped. Chinese is sorted by script, CN, SG and no region as
    // Hans, TW, HK and MO as Hant; elsewhere the region goes for en_US and pt_BR but stays for
    // en_GB and pt_PT.
    const std::pair<const char*, const char*> table[] = {
        {"zh_CN.UTF-8", "zh-Hans"}, {"zh_SG", "zh-Hans"}, {"zh", "zh-Hans"}, {"zh_TW", "zh-Hant"},
        {"zh_HK.Big5", "zh-Hant"},  {"zh_MO", "zh-Hant"}, {"en_US.UTF-8", "en"}, {"en_GB.UTF-8", "en-GB"},
        {"pt_PT", "pt-PT"},         {"pt_BR", "pt"},      {"C", "en"},           {"POSIX", "en"},
        {"C.UTF-8", "en"},          {"", "en"},           {"zh-Hans", "zh-Hans"}, {"ja_JP.eucJP", "ja"}};
    for (const auto& [posix, tag] : table) EXPECT_EQ(platform::phoneLanguageTag(posix), tag) << posix;
}

// The braces end each ScopedEnv before the next begins. A leading colon and the zoneinfo folder
// are stripped from TZ, so both forms give the bare zone name.
TEST(Device, TimeZoneName) {
    {
        ScopedEnv tz("TZ", string(":Asia/Shanghai"));
        EXPECT_EQ(KXDevice::localTimeZone(), "Asia/Shanghai");
    }
    {
        ScopedEnv tz("TZ", string("/usr/share/zoneinfo/Europe/Paris"));
        EXPECT_EQ(KXDevice::localTimeZone(), "Europe/Paris");
    }
    {
        ScopedEnv tz("TZ", string("UTC"));
        EXPECT_EQ(KXDevice::localTimeZone(), "UTC");
    }
    ScopedEnv tz("TZ", nullopt);
    EXPECT_FALSE(KXDevice::localTimeZone().empty());
}

}  // namespace
