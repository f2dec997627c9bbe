// Keeping unreadable files aside: the copy just kept is never removed in the same call, whatever the time
// stamp in the older copies' names says (a clock that once ran ahead), and the copies are ordered by their
// real age, the modification time, then the name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileAge.h"
#include "TempAppHome.h"
#include "platform/KeepAside.h"
#include "platform/WallClock.h"

namespace {
namespace fs = std::filesystem;

class KeepAsideFiles : public ::testing::Test {
protected:
    TempAppHome home;
    std::string save() const { return home.root() + "/savezr.dat"; }
    // A kept copy as an earlier run left it: its name's stamp and its modification time.
    std::string copy(const std::string& stamp, long age, const std::string& bytes) {
        const std::string path = save() + ".unreadable-" + stamp;
        put(path, bytes);
        EXPECT_TRUE(setModificationAge(path, age));
        return path;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const std::string& p : platform::keptAsideFiles(save(), "unreadable"))
            out.push_back(fs::path(p).filename().string());
        return out;
    }
};

TEST_F(KeepAsideFiles, TheCopyJustKeptStaysWhenOlderCopiesAreStampedInTheFuture) {
    // Three copies made while the clock ran years ahead; the oldest of them by its real age is "b".
    copy("20990101T000000Z", -300, "a");
    copy("20990101T000001Z", -900, "b");
    copy("20990101T000002Z", -600, "c");
    put(save(), "now");
    const auto kept = platform::keepFileAside(save(), "unreadable", 3);
    ASSERT_TRUE(kept.has_value());
    ASSERT_TRUE(fs::exists(*kept)) << "the copy just kept aside was removed";
    EXPECT_EQ(slurp(*kept), "now");
    EXPECT_FALSE(fs::exists(save()));
    const std::string keptName = fs::path(*kept).filename().string();
    EXPECT_EQ(names(), (std::vector<std::string>{"savezr.dat.unreadable-20990101T000002Z",
                                                 "savezr.dat.unreadable-20990101T000000Z", keptName}));
}

TEST_F(KeepAsideFiles, TheNewestByModificationTimeStayBesideTheOneJustKept) {
    // The copy just kept keeps the modification time the file had: older than all the others here.
    copy("20200101T000000Z", -30, "newest");
    copy("20200101T000001Z", -60, "middle");
    copy("20200101T000002Z", -90, "oldest");
    put(save(), "just kept");
    ASSERT_TRUE(setModificationAge(save(), -3600));
    for (std::size_t keep : {3u, 2u, 1u}) {
        SCOPED_TRACE(keep);
        put(save(), "just kept " + std::to_string(keep));
        ASSERT_TRUE(setModificationAge(save(), -3600));
        const auto kept = platform::keepFileAside(save(), "unreadable", keep);
        ASSERT_TRUE(kept.has_value());
        const auto all = platform::keptAsideFiles(save(), "unreadable");
        ASSERT_EQ(all.size(), keep);
        EXPECT_EQ(all.front(), *kept);  // oldest by its time, kept all the same
        if (keep >= 2) {
            EXPECT_EQ(slurp(all.back()), "newest");
        }
    }
}

TEST_F(KeepAsideFiles, EqualTimesAreOrderedByName) {
    // Within one stamp the counters order the copies (numerically: "-10" after "-9").
    for (const char* suffix : {"-10", "", "-9", "-1"}) copy(std::string("20200101T000000Z") + suffix, -100, suffix);
    // Same modification time to the nanosecond.
    const auto all = platform::keptAsideFiles(save(), "unreadable");
    ASSERT_EQ(all.size(), 4u);
    struct timespec when[2] = {{1600000000, 0}, {1600000000, 0}};
    for (const std::string& p : all) ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), when, 0), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"savezr.dat.unreadable-20200101T000000Z",
                                                 "savezr.dat.unreadable-20200101T000000Z-1",
                                                 "savezr.dat.unreadable-20200101T000000Z-9",
                                                 "savezr.dat.unreadable-20200101T000000Z-10"}));
    // An older modification time goes first whatever the name says.
    ASSERT_TRUE(setModificationAge(save() + ".unreadable-20200101T000000Z-10", -1000000000));
    EXPECT_EQ(names().front(), "savezr.dat.unreadable-20200101T000000Z-10");
}

}  // namespace
