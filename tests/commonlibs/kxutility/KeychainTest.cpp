/*
 * Tests a keychain kept as one file per service, both through the typed store and through the
 * byte-level calls beneath it. Typed values become bytes filed under a service, an account and an
 * optional group, and every change replaces the service's file. The fixture's temporary home holds
 * those files, and child processes show that values cross process borders and survive a writer's
 * sudden death. Other tests damage files, fill them to their limits and check that refused writes
 * leave earlier values alone. The last two call the encoder and parser directly, without touching
 * the disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "FileAge.h"
#include "KXUtility/KXKeyChainStore.h"
#include "TempAppHome.h"
#include "platform/Keychain.h"
#include "platform/SafeFile.h"
#include "support/NSData.h"
#include "support/PropertyList.h"

namespace {
namespace fs = std::filesystem;
using platform::Keychain;
using platform::KeychainStatus;
using std::nullopt;
using std::optional;
using std::string;

std::vector<uint8_t> vec(const string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Runs `body` in a child process (its own autorelease pool) and answers its exit status, or −signal.
template <class Body>
int inChild(Body body) {
    // Empties the stdio buffers first, since the child inherits a copy of pending output and could
    // print it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code;
        {
            // The inner scope destroys the pool before _exit, which runs no destructors.
            AutoreleasePool pool;
            code = body();
        }
        ::_exit(code);
    }
    int status = 0;
    // A failed fork or wait answers −1000, which cannot be mistaken for an exit status (0 to 255)
    // or a negated signal number.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1000;
    // A child ended by SIGKILL answers −9, so a test can tell a kill from a normal return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class KeychainStore : public ::testing::Test {
protected:
    TempAppHome home;
    // Builds the path through the keychain's own naming, so tests can inspect, replace or damage
    // the exact file that a service uses.
    string file(const string& service) const { return Keychain::folderPath() + "/" + Keychain::fileNameForService(service); }
};

TEST_F(KeychainStore, TypedFormsAndTheirMissingAnswers) {
    // Nothing is stored yet, so each getter gives its own missing answer: none, null, −1, −1.0 or
    // false.
    EXPECT_EQ(KXKeyChainStore::stringForKey("s"), nullopt);
    EXPECT_EQ(KXKeyChainStore::dataForKey("d"), nullptr);
    EXPECT_EQ(KXKeyChainStore::intForKey("i"), -1);
    EXPECT_EQ(KXKeyChainStore::floatForKey("f"), -1.0f);
    EXPECT_FALSE(KXKeyChainStore::boolForKey("b"));

    EXPECT_TRUE(KXKeyChainStore::setString("h\xC3\xA9llo", "s"));
    // The length is passed explicitly because the data begins with a zero byte.
    EXPECT_TRUE(KXKeyChainStore::setData(NSData::dataWithBytes("\0\1\2", 3), "d"));
    EXPECT_TRUE(KXKeyChainStore::setInt(-123456, "i"));
    EXPECT_TRUE(KXKeyChainStore::setFloat(0.5f, "f"));
    EXPECT_TRUE(KXKeyChainStore::setBool(true, "b"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("s"), optional<string>("h\xC3\xA9llo"));
    EXPECT_EQ(KXKeyChainStore::dataForKey("d")->vector(), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(KXKeyChainStore::intForKey("i"), -123456);
    EXPECT_EQ(KXKeyChainStore::floatForKey("f"), 0.5f);
    EXPECT_TRUE(KXKeyChainStore::boolForKey("b"));

    // The stored bytes: int and float 4 little-endian bytes, bool one byte.
    EXPECT_EQ(KXKeyChainStore::dataForKey("f")->vector(), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x3F}));
    // −123456 is 0xFFFE1DC0 in two's complement, so its lowest byte, 0xC0, comes first.
    EXPECT_EQ(KXKeyChainStore::dataForKey("i")->vector(), (std::vector<uint8_t>{0xC0, 0x1D, 0xFE, 0xFF}));
    EXPECT_EQ(KXKeyChainStore::dataForKey("b")->vector(), (std::vector<uint8_t>{1}));
    KXKeyChainStore::setBool(false, "b");
    EXPECT_EQ(KXKeyChainStore::dataForKey("b")->vector(), (std::vector<uint8_t>{0}));

    // A stored −1 and a missing integer read alike.
    KXKeyChainStore::setInt(-1, "i");
    // A caller that must tell the two apart has to ask dataForKey, which answers null only for the
    // missing item.
    EXPECT_EQ(KXKeyChainStore::intForKey("i"), -1);
    // Items shorter than their type read as missing.
    KXKeyChainStore::setData(NSData::dataWithBytes("\x05", 1), "short");
    EXPECT_EQ(KXKeyChainStore::intForKey("short"), -1);
    EXPECT_EQ(KXKeyChainStore::floatForKey("short"), -1.0f);
    // A bool needs just one byte, so the item too short for the numeric reads still counts, and
    // any non-zero first byte, here 5, is true.
    EXPECT_TRUE(KXKeyChainStore::boolForKey("short"));
    KXKeyChainStore::setData(NSData::data(), "empty");
    EXPECT_FALSE(KXKeyChainStore::boolForKey("empty"));
    EXPECT_EQ(KXKeyChainStore::dataForKey("empty")->length(), 0u);  // present, though empty
}

// Typed reads at the edge of their width: an item one byte short of an integer or a float reads as
// missing (never four bytes from a three-byte item), one of exactly four bytes or longer reads its first four.
TEST_F(KeychainStore, TypedReadsAtTheirWidth) {
    // One stored item with the answer expected from each typed getter. The float is given as its
    // bit pattern so that it can be compared exactly.
    struct Case {
        std::vector<uint8_t> stored;
        int32_t asInt;
        optional<uint32_t> floatBits;  // none: the missing answer −1.0
        bool asBool;
    };
    // Four bytes are read in little-endian order, so 01 02 03 04 gives 0x04030201. The bool looks
    // at the first byte alone: 00 00 00 3F is a non-zero integer yet reads false. The last row
    // drops its four trailing zeros and reads FE FF FF FF as −2.
    const Case cases[] = {
        {{0x01, 0x02, 0x03}, -1, nullopt, true},                     // one short: missing
        {{0x00, 0x00, 0x80}, -1, nullopt, false},                    // one short, first byte 0
        {{0x01, 0x02, 0x03, 0x04}, 0x04030201, 0x04030201u, true},   // exactly four
        {{0x00, 0x00, 0x00, 0x3F, 0x7F}, 0x3F000000, 0x3F000000u, false},  // one more: the first four
        {{0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}, -2, 0xFFFFFFFEu, true},
    };
    for (const Case& c : cases) {
        const string bytes = ::testing::PrintToString(c.stored);
        ASSERT_TRUE(KXKeyChainStore::setData(NSData::dataWithBytes(c.stored.data(), c.stored.size()), "k")) << bytes;
        EXPECT_EQ(KXKeyChainStore::intForKey("k"), c.asInt) << bytes;
        const float f = KXKeyChainStore::floatForKey("k");
        uint32_t bits;
        // Copies the bits out because the pattern 0xFFFFFFFE is a NaN, which never equals itself,
        // so comparing floats would fail on a correct read.
        std::memcpy(&bits, &f, sizeof bits);
        if (c.floatBits) {
            EXPECT_EQ(bits, *c.floatBits) << bytes;
        } else {
            EXPECT_EQ(f, -1.0f) << bytes;
        }
        EXPECT_EQ(KXKeyChainStore::boolForKey("k"), c.asBool) << bytes;
        // Runs after all the typed reads, so it would catch one that rewrote or shortened the
        // item.
        EXPECT_EQ(KXKeyChainStore::dataForKey("k")->vector(), c.stored) << "reading changes nothing: " << bytes;
    }
}

TEST_F(KeychainStore, NilValuesRemoveAndNilKeysAreRefused) {
    KXKeyChainStore::setBool(true, "b");
    EXPECT_TRUE(KXKeyChainStore::removeItemForKey("b"));
    EXPECT_FALSE(KXKeyChainStore::boolForKey("b"));
    EXPECT_TRUE(KXKeyChainStore::removeItemForKey("b"));  // nothing there: nothing to do

    KXKeyChainStore::setString("x", "s");
    // Setting a null value is a removal and reports success, as does removing an item that does
    // not exist.
    EXPECT_TRUE(KXKeyChainStore::setString(nullopt, "s"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("s"), nullopt);
    KXKeyChainStore::setString("x", "d");
    EXPECT_TRUE(KXKeyChainStore::setData(nullptr, "d"));
    EXPECT_EQ(KXKeyChainStore::dataForKey("d"), nullptr);

    // A null key is refused for writes and removals with false, while reads give the usual missing
    // answer.
    EXPECT_FALSE(KXKeyChainStore::setString("v", nullopt));
    EXPECT_FALSE(KXKeyChainStore::setInt(1, nullopt));
    EXPECT_EQ(KXKeyChainStore::stringForKey(nullopt), nullopt);
    EXPECT_EQ(KXKeyChainStore::intForKey(nullopt), -1);
    EXPECT_FALSE(KXKeyChainStore::removeItemForKey(nullopt));
    // Three items were stored and removed in the default service; taking out the last one must
    // delete the file rather than leave an empty one.
    EXPECT_FALSE(fs::exists(file(KXKeyChainStore::defaultService())));  // nothing left, no file
}

TEST_F(KeychainStore, ServicesAndGroupsAreSeparate) {
    // The bundle identifier in this property list becomes the default service, so it has to be in
    // place before the first call that names no service.
    put(home.bundle() + "/Info.plist",
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
        R"(<key>CFBundleIdentifier</key><string>com.quillaby.obel.test</string></dict></plist>)");
    EXPECT_EQ(KXKeyChainStore::defaultService(), "com.quillaby.obel.test");
    KXKeyChainStore::setString("a", "k", "svcA");
    // The item lives in svcA, so neither the default service nor svcB may see it, although the
    // account name is the same.
    EXPECT_EQ(KXKeyChainStore::stringForKey("k"), nullopt);
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svcB"), nullopt);
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svcA"), optional<string>("a"));
    KXKeyChainStore::setString("default", "k");
    // Naming the default service outright reaches the same item as leaving the service out.
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "com.quillaby.obel.test"), optional<string>("default"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svcA"), optional<string>("a"));

    // Groups: a query without a group sees every group; with one, only that group.
    KXKeyChainStore::setString("g1", "gk", "svcG", "group1");
    KXKeyChainStore::setString("g2", "other", "svcG", "group2");
    EXPECT_EQ(KXKeyChainStore::stringForKey("gk", "svcG"), optional<string>("g1"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("gk", "svcG", "group1"), optional<string>("g1"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("gk", "svcG", "group2"), nullopt);
    // Removal with a group clears only that group's items: group2's item survives until the next
    // call, which names no group.
    EXPECT_TRUE(KXKeyChainStore::removeAllItemsForService("svcG", "group1"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("gk", "svcG"), nullopt);
    EXPECT_EQ(KXKeyChainStore::stringForKey("other", "svcG"), optional<string>("g2"));
    EXPECT_TRUE(KXKeyChainStore::removeAllItemsForService("svcG"));
    EXPECT_EQ(KXKeyChainStore::stringForKey("other", "svcG"), nullopt);

    // Despite its name, this clears the default service only; the item in svcA is still there
    // afterwards.
    EXPECT_TRUE(KXKeyChainStore::removeAllItems());
    EXPECT_EQ(KXKeyChainStore::stringForKey("k"), nullopt);
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svcA"), optional<string>("a"));
    KXKeyChainStore::synchronize();
}

TEST_F(KeychainStore, FilesAreReadableByTheUserAlone) {
    KXKeyChainStore::setString("secret", "k", "svc");
    struct stat st {};
    ASSERT_EQ(::stat(file("svc").c_str(), &st), 0);
    // The mask drops the file-type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(Keychain::folderPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A replacement is a newly created file renamed into place, so the mode has to be set again on
    // every write and is not simply inherited from the first.
    KXKeyChainStore::setString("changed", "k", "svc");  // a replacement keeps the mode
    ASSERT_EQ(::stat(file("svc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KeychainStore, ServiceNamesCannotLeaveTheFolder) {
    EXPECT_EQ(Keychain::fileNameForService("com.quillaby.obel"), "com.quillaby.obel.keychain");
    // Only the slash is escaped here and the dots stay. Without a separator the name is a single
    // path component and cannot climb out of the folder.
    EXPECT_EQ(Keychain::fileNameForService("../x"), "..%2Fx.keychain");
    // The suffix turns the parent-folder name into an ordinary file name.
    EXPECT_EQ(Keychain::fileNameForService(".."), "...keychain");
    // The explicit length keeps the embedded zero byte, which must be escaped too, or the name
    // would end there when passed on as a C string.
    EXPECT_EQ(Keychain::fileNameForService(string("a\0/b", 4)), "a%00%2Fb.keychain");
    EXPECT_EQ(Keychain::fileNameForService(""), ".keychain");
    KXKeyChainStore::setString("v", "k", "../../escape");
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "../../escape"), optional<string>("v"));
    EXPECT_TRUE(fs::exists(Keychain::folderPath() + "/..%2F..%2Fescape.keychain"));
}

TEST_F(KeychainStore, EveryTypedFormCrossesProcesses) {
    const int wrote = inChild([] {
        // The chain stops at the first write that fails, and the child reports it as exit status
        // 1. The checks belong in the parent, because a failed expectation in the child would not
        // reach this process's results.
        bool ok = KXKeyChainStore::setString("text", "s", "x") && KXKeyChainStore::setInt(42, "i", "x") &&
                  KXKeyChainStore::setFloat(2.25f, "f", "x") && KXKeyChainStore::setBool(true, "b", "x") &&
                  KXKeyChainStore::setData(NSData::dataWithBytes("\xFF\x00", 2), "d", "x", "grp");
        return ok ? 0 : 1;
    });
    ASSERT_EQ(wrote, 0);
    EXPECT_EQ(KXKeyChainStore::stringForKey("s", "x"), optional<string>("text"));
    EXPECT_EQ(KXKeyChainStore::intForKey("i", "x"), 42);
    EXPECT_EQ(KXKeyChainStore::floatForKey("f", "x"), 2.25f);
    EXPECT_TRUE(KXKeyChainStore::boolForKey("b", "x"));
    // This item was written with a group, and the group has to cross to the other process along
    // with the bytes.
    EXPECT_EQ(KXKeyChainStore::dataForKey("d", "x", "grp")->vector(), (std::vector<uint8_t>{0xFF, 0x00}));

    // And back: what this process changes, a new process sees (nothing is cached).
    KXKeyChainStore::setInt(43, "i", "x");
    KXKeyChainStore::removeItemForKey("s", "x");
    // The child exits with 0 only if it sees both the new integer and the removal.
    EXPECT_EQ(inChild([] { return KXKeyChainStore::intForKey("i", "x") == 43 && !KXKeyChainStore::stringForKey("s", "x") ? 0 : 1; }),
              0);
}

TEST_F(KeychainStore, ConcurrentWritersLoseNothing) {
    // The other process starts first: forking while this process's writers hold locks could leave the
    // child waiting on a lock no thread of its own will release.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child records failures in its exit status and leaves through _exit, so it never goes on
    // to run the rest of the test.
    if (child == 0) {
        int code = 0;
        for (int i = 0; i < 10; ++i)
            if (Keychain::write("busy", "child-" + std::to_string(i), nullopt, vec("v")) != KeychainStatus::Success)
                code = 1;
        ::_exit(code);
    }
    std::vector<std::thread> threads;
    // Four threads and the child each write ten distinct accounts into one service, 50 items in
    // one file. If two writers both started from the same old contents, the later one would drop
    // the other's item.
    for (int t = 0; t < 4; ++t) {
        // Captures the thread number by value, because the loop variable changes while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i)
                Keychain::write("busy", "t" + std::to_string(t) + "-" + std::to_string(i), nullopt, vec("v"));
        });
    }
    // Every writer, the child included, must finish before the reads below, otherwise an item
    // could be absent merely because it was not written yet.
    for (auto& th : threads) th.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<uint8_t> out;
    for (int i = 0; i < 10; ++i) {
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(Keychain::read("busy", "t" + std::to_string(t) + "-" + std::to_string(i), nullopt, &out),
                      KeychainStatus::Success);
        EXPECT_EQ(Keychain::read("busy", "child-" + std::to_string(i), nullopt, &out), KeychainStatus::Success);
    }
}

TEST_F(KeychainStore, AWriterKilledAtAnyStageLeavesAReadableValue) {
    // The two values differ in length and letter, so a mixture or a cut-off value would match
    // neither.
    const string oldValue(5000, 'o'), newValue(7000, 'n');
    ASSERT_EQ(Keychain::write("svc", "k", nullopt, vec(oldValue)), KeychainStatus::Success);
    struct Stage {
        const char* name;
        bool newVisible;
    };
    // The rename is the moment of change: a writer killed before it leaves the old value, one
    // killed after it leaves the new.
    for (const Stage& stage : {Stage{"temporary-half-written", false}, Stage{"temporary-written", false},
                               Stage{"renamed", true}}) {
        // Restores the old value before each stage, so that every round starts alike.
        ASSERT_EQ(Keychain::write("svc", "k", nullopt, vec(oldValue)), KeychainStatus::Success);
        const int result = inChild([&] {
            // The hook is installed inside the child, so it kills only that process and this one's
            // own writes are unaffected.
            platform::testing::setAtomicWriteHook([&](const char* s) {
                if (std::strcmp(s, stage.name) == 0) ::raise(SIGKILL);
            });
            Keychain::write("svc", "k", nullopt, vec(newValue));
            return 0;
        });
        // Proves that the named stage was reached; a child whose hook never matched would have
        // returned 0.
        ASSERT_EQ(result, -SIGKILL) << stage.name;
        std::vector<uint8_t> out;
        ASSERT_EQ(Keychain::read("svc", "k", nullopt, &out), KeychainStatus::Success) << stage.name;
        EXPECT_EQ(string(out.begin(), out.end()), stage.newVisible ? newValue : oldValue) << stage.name;
    }
    // The dead writers' temporary files are cleared by the next writer once they are a minute old.
    ASSERT_EQ(Keychain::write("svc", "other", nullopt, vec("x")), KeychainStatus::Success);
    // Expects two temporaries, one from each writer killed before its rename; the third was
    // renamed away. Finding both also shows that the write just above left fresh ones alone.
    // Moving their times back by twice the stale limit makes them old enough to be cleared without
    // waiting.
    EXPECT_EQ(ageAtomicWriteTemporaries(Keychain::folderPath(), -2 * platform::kStaleTemporarySeconds), 2);
    ASSERT_EQ(Keychain::write("svc", "other", nullopt, vec("y")), KeychainStatus::Success);
    for (const auto& e : fs::directory_iterator(Keychain::folderPath()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), string::npos) << e.path();
}

TEST_F(KeychainStore, KilledAtRandomMomentsTheValueIsAlwaysWhole) {
    // Large values make each write take longer, which widens the window in which a kill can land
    // in the middle. The different lengths and letters expose any blend.
    const string a(200000, 'a'), b(150000, 'b');
    ASSERT_EQ(Keychain::write("race", "k", nullopt, vec(a)), KeychainStatus::Success);
    // The fixed seed gives the same sequence of delays on every run, though where a kill lands
    // still depends on scheduling.
    std::mt19937 rng(1234);
    for (int round = 0; round < 8; ++round) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Alternates the two values until it is killed after 2 to 22 milliseconds. The parent
            // then waits for the child's end before reading, so no write is still running.
            for (int i = 0;; ++i) Keychain::write("race", "k", nullopt, vec(i % 2 ? a : b));
        }
        ::usleep(2000 + rng() % 20000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::vector<uint8_t> out;
        ASSERT_EQ(Keychain::read("race", "k", nullopt, &out), KeychainStatus::Success) << round;
        const string got(out.begin(), out.end());
        // Either value is acceptable, since nobody knows which write came last; only a partial or
        // mixed one is an error.
        EXPECT_TRUE(got == a || got == b) << "round " << round << ": " << got.size() << " bytes";
    }
}

// One way to spoil a keychain file. The maker gets the good bytes of the service and those of
// another service and returns what to put in the file.
struct Damage {
    const char* name;
    std::function<string(const string& good, const string& otherService)> make;
};

TEST_F(KeychainStore, DamagedFilesReadAsMissingAndAreKeptAside) {
    ASSERT_EQ(Keychain::write("other", "k", nullopt, vec("elsewhere")), KeychainStatus::Success);
    ASSERT_EQ(Keychain::write("svc", "k", nullopt, vec("value")), KeychainStatus::Success);
    const string good = slurp(file("svc")), otherFile = slurp(file("other"));
    // The other service's file is intact in itself and must be refused only because it belongs to
    // a different service. The oversized one adds the full limit to a non-empty file, so it is
    // certain to exceed it.
    const Damage damages[] = {
        {"empty", [](const string&, const string&) { return string(); }},
        {"truncated", [](const string& g, const string&) { return g.substr(0, g.size() - 1); }},
        {"one byte flipped", [](const string& g, const string&) { string d = g; d[g.size() / 2] ^= 0x20; return d; }},
        {"garbage", [](const string&, const string&) { return string("not a keychain file at all"); }},
        {"another service's file", [](const string&, const string& o) { return o; }},
        {"oversized", [](const string& g, const string&) { return g + string(Keychain::kMaxFileSize, 'x'); }},
    };
    for (const Damage& d : damages) {
        // Clears the copy kept in the previous round, so that the comparison at the end can only
        // match this round's bytes.
        fs::remove(file("svc") + ".damaged");
        const string bad = d.make(good, otherFile);
        put(file("svc"), bad);
        std::vector<uint8_t> out;
        // Damage must read as a missing item and not as a failure, so that callers carry on and
        // can store a new value.
        EXPECT_EQ(Keychain::read("svc", "k", nullopt, &out), KeychainStatus::ItemNotFound) << d.name;
        EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svc"), nullopt) << d.name;
        ASSERT_TRUE(KXKeyChainStore::setString("fresh", "k", "svc")) << d.name;
        EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svc"), optional<string>("fresh")) << d.name;
        // After the new value is stored, the damaged bytes must still exist unchanged beside the
        // new file.
        EXPECT_EQ(slurp(file("svc") + ".damaged"), bad) << d.name;
    }
}

TEST_F(KeychainStore, AnUnusableFolderIsAFailureNotAnEmptyKeychain) {
    // Creates only the parent, leaving the folder's own path free for the plain file that blocks
    // it.
    fs::create_directories(fs::path(Keychain::folderPath()).parent_path());
    put(Keychain::folderPath(), "a file where the folder should be");
    std::vector<uint8_t> out;
    // Failure, unlike ItemNotFound, tells the caller that the keychain could not be looked at, so
    // the item may well exist.
    EXPECT_EQ(Keychain::read("svc", "k", nullopt, &out), KeychainStatus::Failure);
    EXPECT_EQ(Keychain::write("svc", "k", nullopt, vec("v")), KeychainStatus::Failure);
    EXPECT_EQ(Keychain::add("svc", "k", nullopt, vec("v")), KeychainStatus::Failure);
    EXPECT_FALSE(KXKeyChainStore::setString("v", "k", "svc"));
    // The typed getter cannot pass on this difference: an unreachable folder and a missing item
    // both come back as none.
    EXPECT_EQ(KXKeyChainStore::stringForKey("k", "svc"), nullopt);
}

TEST_F(KeychainStore, AddRefusesDuplicates) {
    EXPECT_EQ(Keychain::add("svc", "k", nullopt, vec("first")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::add("svc", "k", nullopt, vec("second")), KeychainStatus::DuplicateItem);
    // The group is part of an item's identity, so the same account in another group is no
    // duplicate.
    EXPECT_EQ(Keychain::add("svc", "k", string("grp"), vec("grouped")), KeychainStatus::Success);
    std::vector<uint8_t> out;
    Keychain::read("svc", "k", string("grp"), &out);
    EXPECT_EQ(string(out.begin(), out.end()), "grouped");
    // With no group given both items qualify, and the ungrouped one is the answer.
    Keychain::read("svc", "k", nullopt, &out);
    EXPECT_EQ(string(out.begin(), out.end()), "first");
    EXPECT_EQ(Keychain::remove("svc", "k", nullopt), KeychainStatus::Success);  // every group
    EXPECT_EQ(Keychain::read("svc", "k", string("grp"), &out), KeychainStatus::ItemNotFound);
    // At this level removing nothing is reported as ItemNotFound, whereas the typed store's
    // removeItemForKey counts it as success.
    EXPECT_EQ(Keychain::remove("svc", "k", nullopt), KeychainStatus::ItemNotFound);
}

// The file's size limit holds its last byte: a file of exactly the limit is written and read, one byte more
// is refused and the value before stays.
TEST_F(KeychainStore, AFileOfExactlyTheSizeLimitIsKept) {
    ASSERT_EQ(Keychain::write("svc", "k", nullopt, vec("old")), KeychainStatus::Success);
    // Encoding the item with no data measures everything around the value. Each value byte then
    // adds one file byte, so the limit minus this overhead fills the file exactly.
    const std::size_t overhead = Keychain::encode("svc", {{"k", nullopt, {}}}).size();
    const std::vector<uint8_t> fits(Keychain::kMaxFileSize - overhead, 'f');
    ASSERT_EQ(Keychain::write("svc", "k", nullopt, fits), KeychainStatus::Success);
    EXPECT_EQ(fs::file_size(file("svc")), Keychain::kMaxFileSize);
    std::vector<uint8_t> out;
    ASSERT_EQ(Keychain::read("svc", "k", nullopt, &out), KeychainStatus::Success);
    EXPECT_EQ(out, fits);
    EXPECT_EQ(Keychain::write("svc", "k", nullopt, std::vector<uint8_t>(fits.size() + 1, 'o')), KeychainStatus::Failure);
    // The file is already full, so even a one-byte value under a new account must be refused.
    EXPECT_EQ(Keychain::add("svc", "other", nullopt, vec("x")), KeychainStatus::Failure);
    ASSERT_EQ(Keychain::read("svc", "k", nullopt, &out), KeychainStatus::Success);
    EXPECT_EQ(out, fits);
    // Hitting the limit is a refused write, not damage, so nothing may be set aside.
    EXPECT_FALSE(fs::exists(file("svc") + ".damaged"));
}

// A service holds up to kMaxItems items: a full one still takes updates, not one item more.
TEST_F(KeychainStore, AFullServiceTakesUpdatesButNoNewItem) {
    std::vector<platform::KeychainItem> items;
    for (std::size_t i = 0; i < Keychain::kMaxItems; ++i) items.push_back({"a" + std::to_string(i), nullopt, vec("v")});
    // No keychain write has run yet to create the folder, and the full file is put in place by
    // hand.
    fs::create_directories(Keychain::folderPath());
    // Encodes all the items in one go instead of rewriting the growing file once per item.
    const std::vector<uint8_t> full = Keychain::encode("svc", items);
    put(file("svc"), string(full.begin(), full.end()));
    std::vector<uint8_t> out;
    const string last = "a" + std::to_string(Keychain::kMaxItems - 1);
    ASSERT_EQ(Keychain::read("svc", last, nullopt, &out), KeychainStatus::Success);
    // An update replaces an item and leaves the count at kMaxItems, so the limit must be tested on
    // the resulting count and not on whether the file is full beforehand.
    EXPECT_EQ(Keychain::write("svc", last, nullopt, vec("changed")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::write("svc", "one-more", nullopt, vec("v")), KeychainStatus::Failure);
    EXPECT_EQ(Keychain::read("svc", "one-more", nullopt, &out), KeychainStatus::ItemNotFound);
    ASSERT_EQ(Keychain::read("svc", last, nullopt, &out), KeychainStatus::Success);
    EXPECT_EQ(out, vec("changed"));
    // Removing one makes room for one.
    EXPECT_EQ(Keychain::remove("svc", "a0", nullopt), KeychainStatus::Success);
    EXPECT_EQ(Keychain::add("svc", "one-more", nullopt, vec("v")), KeychainStatus::Success);
}

// Account and group names are stored with 16-bit lengths: 65,535 bytes are kept whole, 65,536 refused.
TEST_F(KeychainStore, NamesUpToTheirSixteenBitLength) {
    const string longest(0xFFFF, 'n'), tooLong(0x10000, 'n');
    std::vector<uint8_t> out;
    EXPECT_EQ(Keychain::write("svc", longest, nullopt, vec("a")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::read("svc", longest, nullopt, &out), KeychainStatus::Success);
    // A name one byte shorter must not match, which shows that the whole length is compared.
    EXPECT_EQ(Keychain::read("svc", longest.substr(1), nullopt, &out), KeychainStatus::ItemNotFound);
    EXPECT_EQ(Keychain::write("svc", "g", longest, vec("b")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::read("svc", "g", longest, &out), KeychainStatus::Success);
    EXPECT_EQ(out, vec("b"));
    EXPECT_EQ(Keychain::write("svc", tooLong, nullopt, vec("c")), KeychainStatus::Failure);
    EXPECT_EQ(Keychain::add("svc", "g2", tooLong, vec("c")), KeychainStatus::Failure);
    // Cutting the refused name to 65,535 bytes gives the longest name stored earlier. It must
    // still hold "a"; had the length been cut silently, it would now hold "c".
    EXPECT_EQ(Keychain::read("svc", tooLong.substr(0, 0xFFFF), nullopt, &out), KeychainStatus::Success);
    EXPECT_EQ(out, vec("a")) << "the refused write did not land cut short on the longest name";
}

TEST(KeychainFile, ItemCountAndSizeLimitsAreInclusive) {
    // All the items share one account name, and the parser still accepts them: it checks the
    // count, not uniqueness.
    std::vector<platform::KeychainItem> items(Keychain::kMaxItems, platform::KeychainItem{"a", nullopt, {}});
    std::vector<uint8_t> bytes = Keychain::encode("s", items);
    auto parsed = Keychain::parse("s", bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->size(), Keychain::kMaxItems);
    items.push_back(items.back());
    // The encoder does not enforce the limit; it writes one item too many and the parser refuses
    // the result.
    bytes = Keychain::encode("s", items);
    EXPECT_FALSE(Keychain::parse("s", bytes.data(), bytes.size()));

    const std::size_t overhead = Keychain::encode("s", {{"a", nullopt, {}}}).size();
    bytes = Keychain::encode("s", {{"a", nullopt, std::vector<uint8_t>(Keychain::kMaxFileSize - overhead, 1)}});
    ASSERT_EQ(bytes.size(), Keychain::kMaxFileSize);
    EXPECT_TRUE(Keychain::parse("s", bytes.data(), bytes.size()));
    bytes = Keychain::encode("s", {{"a", nullopt, std::vector<uint8_t>(Keychain::kMaxFileSize - overhead + 1, 1)}});
    EXPECT_FALSE(Keychain::parse("s", bytes.data(), bytes.size()));
    // The smallest file: no items.
    bytes = Keychain::encode("", {});
    // The fixed parts add up to 15 bytes, the least a file can have.
    ASSERT_EQ(bytes.size(), 4u + 1 + 2 + 4 + 4);
    parsed = Keychain::parse("", bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->empty());
}

TEST(KeychainFile, EncodeParseRoundTripAndLimits) {
    // Covers a missing group, a named one and an empty one, as well as an item without data. The
    // missing and the empty group must remain distinct after the round trip.
    const std::vector<platform::KeychainItem> items = {
        {"a", nullopt, {1, 2, 3}}, {"b", string("g"), {}}, {string(300, 'x'), string(""), std::vector<uint8_t>(1000, 7)}};
    const std::vector<uint8_t> bytes = Keychain::encode("svc", items);
    auto parsed = Keychain::parse("svc", bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, items);
    // The bytes are sound, but parsing takes the expected service name and refuses a file made for
    // another.
    EXPECT_FALSE(Keychain::parse("other", bytes.data(), bytes.size()));
    // Tries prefixes of 0, 7, 14 and so on bytes; each is incomplete and must be refused without
    // an item being returned.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) EXPECT_FALSE(Keychain::parse("svc", bytes.data(), cut)) << cut;
    EXPECT_FALSE(Keychain::parse("svc", nullptr, 0));
}

}  // namespace
