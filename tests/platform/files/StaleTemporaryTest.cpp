// The one clean-up rule for atomic writers' temporaries: a temporary goes only when it is older than a
// minute (either way of the clock) and no writer holds its lock; names that are not temporaries, folders
// and links stay. A writer paused in the middle of its write, whose temporary is made to look old, still
// renames it into place after another process cleaned the folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "FileAge.h"
#include "TempAppHome.h"
#include "platform/SafeFile.h"

namespace {
namespace fs = std::filesystem;

class StaleTemporaries : public ::testing::Test {
protected:
    TempAppHome home;
    std::string at(const std::string& name) const { return home.root() + "/" + name; }
};

TEST_F(StaleTemporaries, TheNamesOfTemporaries) {
    EXPECT_TRUE(platform::isAtomicWriteTemporaryName(platform::atomicWriteTemporaryPrefix("savezr.dat") + "a1B2c3"));
    EXPECT_TRUE(platform::isAtomicWriteTemporaryName(".defaults.plist.tmp-XXXXXX"));
    EXPECT_TRUE(platform::isAtomicWriteTemporaryName(".x.tmp-000000"));
    for (const char* other : {"", ".tmp-abcdef", "x.tmp-abcdef", ".x.tmp-abcde", ".x.tmp-abcdefg",
                              ".x.tmp-abc!ef", ".x.tmp_abcdef", ".x.TMP-abcdef", "savezr.dat", ".lock"})
        EXPECT_FALSE(platform::isAtomicWriteTemporaryName(other)) << other;
}

TEST_F(StaleTemporaries, OnlyOldUnlockedTemporariesGo) {
    struct Case {
        const char* name;
        long age;  // seconds from now
        bool locked;
        bool goes;
    };
    const Case cases[] = {
        {".save.tmp-young0", 0, false, false},          // just written: a live writer's
        {".save.tmp-edge55", -55, false, false},        // short of a minute (a few seconds' margin for a slow run)
        {".save.tmp-edge60", -60, false, true},         // a minute: stale
        {".save.tmp-old120", -120, false, true},
        {".save.tmp-lockd0", -3600, true, false},       // an hour old, but a writer holds it
        {".save.tmp-futur0", 3600, false, true},        // from a clock that ran ahead
        {".save.tmp-futr55", 55, false, false},         // a clock set back a little while it wrote
        {"save.tmp-nodot0", -3600, false, false},       // not a temporary's name
        {".save.tmp-short", -3600, false, false},
        {"savezr.dat", -3600, false, false},
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        put(at(c.name), "t");
        ASSERT_TRUE(setModificationAge(at(c.name), c.age));
        if (c.locked) {
            const int fd = ::open(at(c.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
    }
    // Old, but not a regular file: a folder, a link and a FIFO named like temporaries (the FIFO is never
    // opened: that would wait for a writer).
    ASSERT_EQ(::mkfifo(at(".save.tmp-fifo00").c_str(), 0600), 0);
    ASSERT_TRUE(setModificationAge(at(".save.tmp-fifo00"), -3600));
    fs::create_directory(at(".save.tmp-folder"));
    ASSERT_TRUE(setModificationAge(at(".save.tmp-folder"), -3600));
    fs::create_symlink(at("savezr.dat"), at(".save.tmp-link00"));
    ASSERT_TRUE(setModificationAge(at(".save.tmp-link00"), -3600));

    int goes = 0;
    for (const Case& c : cases) goes += c.goes;
    EXPECT_EQ(platform::removeStaleTemporaries(home.root()), goes);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(at(c.name))), !c.goes) << c.name;
    EXPECT_TRUE(fs::is_directory(at(".save.tmp-folder")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at(".save.tmp-fifo00"))));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at(".save.tmp-link00"))));
    EXPECT_EQ(slurp(at("savezr.dat")), "t");
    // Once its writer has gone, the locked one goes too.
    for (int fd : locks) ::close(fd);
    EXPECT_EQ(platform::removeStaleTemporaries(home.root()), 1);
    EXPECT_FALSE(fs::exists(at(".save.tmp-lockd0")));
    EXPECT_EQ(platform::removeStaleTemporaries(at("missing")), 0);
}

TEST_F(StaleTemporaries, AWriterPausedInItsWriteStillRenamesItsTemporaryIntoPlace) {
    const std::string target = at("savezr.dat");
    put(target, "old");
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stops once its temporary is written, until the parent has cleaned the folder.
        platform::testing::setAtomicWriteHook([&](const char* stage) {
            if (std::strcmp(stage, "temporary-written") != 0) return;
            char c = 'w';
            if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(3);
        });
        std::string error;
        const bool ok = platform::writeFileAtomically(target, "new", 3, 0600, &error);
        ::_exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    std::string temporary;
    for (const auto& e : fs::directory_iterator(home.root()))
        if (platform::isAtomicWriteTemporaryName(e.path().filename().string())) temporary = e.path().string();
    ASSERT_FALSE(temporary.empty());
    ASSERT_TRUE(setModificationAge(temporary, -3600));  // as if the writer had been stopped for an hour: only its lock speaks for it
    EXPECT_EQ(platform::removeStaleTemporaries(home.root()), 0);
    EXPECT_TRUE(fs::exists(temporary));
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the paused writer could not rename its temporary into place";
    EXPECT_EQ(slurp(target), "new");
    EXPECT_FALSE(fs::exists(temporary));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

}  // namespace
