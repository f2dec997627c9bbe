/*
 * Checks path lookup, name splitting, size texts, file creation and removal, line reading and
 * writing at offsets, mostly against real files. Tests on the FileUtility fixture work inside a
 * temporary app home and compare what the utility answers with what is on the disk, so a right
 * answer with a wrong effect still fails. Line reading runs on in-memory streams instead. Two
 * failure tests need a child process, because a file size limit or a dropped user id would
 * otherwise stay with the whole test run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "KXUtility/KXFileUtility.h"
#include "LimitedChild.h"
#include "TempAppHome.h"
#include "support/NSData.h"

namespace {
namespace fs = std::filesystem;
using std::nullopt;
using std::optional;
using std::string;

// The length comes from the string, so zero bytes inside it are written like any others.
NSData* data(const string& s) { return NSData::dataWithBytes(s.data(), s.size()); }

class FileUtility : public ::testing::Test {
protected:
    TempAppHome home;
    // Asks the utility itself for the folder, so these tests also depend on the lookup checked in
    // FoldersComeFromThePlatformLayer.
    string dir() const { return KXFileUtility::applicationDocumentsPath(); }
};

TEST_F(FileUtility, FoldersComeFromThePlatformLayer) {
    EXPECT_EQ(KXFileUtility::applicationHomePath(), home.path());
    EXPECT_EQ(KXFileUtility::homePath(), home.path());
    EXPECT_EQ(KXFileUtility::applicationDocumentsPath(), home.path() + "/Documents");
    EXPECT_EQ(KXFileUtility::documentsPath(), home.path() + "/Documents");
    EXPECT_EQ(KXFileUtility::applicationLibraryPath(), home.path() + "/Library");
    EXPECT_EQ(KXFileUtility::applicationTmpPath(), home.path() + "/tmp");
    EXPECT_EQ(KXFileUtility::applicationResourcePath(), home.bundle());
    EXPECT_EQ(KXFileUtility::resourcePath(), home.bundle());
    for (const char* sub : {"/Documents", "/Library", "/tmp"}) EXPECT_TRUE(KXFileUtility::isDirectory(home.path() + sub));
}

struct NameCase {
    const char* name;
    const char* main;
    // An empty extension and no extension differ: "a." has "", which keeps its dot in "a@2x.",
    // while "noext" has none and gets no dot.
    optional<string> ext;
    const char* hd;
};
class FileNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(FileNames, SplitAtTheLastDot) {
    const auto& c = GetParam();
    EXPECT_EQ(KXFileUtility::mainName(c.name), c.main);
    EXPECT_EQ(KXFileUtility::extentionName(c.name), c.ext);
    EXPECT_EQ(KXFileUtility::rdImageFileNameWihtName(c.name), c.hd);
}
INSTANTIATE_TEST_SUITE_P(Table, FileNames,
                         ::testing::Values(NameCase{"ball.png", "ball", "png", "ball@2x.png"},
                                           NameCase{".profile", ".profile", "profile", ".profile@2x.profile"},
                                           NameCase{"a.b.c", "a.b", "c", "a.b@2x.c"},
                                           NameCase{"a.", "a", "", "a@2x."},
                                           NameCase{"noext", "noext", nullopt, "noext@2x"},  // never "(null)"
                                           NameCase{"", "", nullopt, "@2x"}));

struct SizeCase {
    double size;
    const char* text;
};
class ShortText : public ::testing::TestWithParam<SizeCase> {};
TEST_P(ShortText, StrictThresholds) { EXPECT_EQ(KXFileUtility::shortText(GetParam().size), GetParam().text); }
// A unit is left only when the size exceeds 1024 of it: 1024 stays "1024B", and 1025 / 1024 =
// 1.00098 prints as "1.00K". Bytes show no decimals, the larger units two.
INSTANTIATE_TEST_SUITE_P(Table, ShortText,
                         ::testing::Values(SizeCase{0, "0B"}, SizeCase{1023, "1023B"}, SizeCase{1024, "1024B"},
                                           SizeCase{1025, "1.00K"}, SizeCase{1536, "1.50K"},
                                           SizeCase{1048576, "1024.00K"}, SizeCase{1048577, "1.00M"},
                                           SizeCase{1073741824, "1024.00M"}, SizeCase{1073741825, "1.00G"},
                                           SizeCase{5.5 * 1073741824, "5.50G"},
                                           // The quotient is rounded to single precision first: 1.0649999… → 1.07.
                                           SizeCase{1090.5599989759999, "1.07K"}));

TEST_F(FileUtility, ExistenceTreatsFoldersAsMissing) {
    const string folder = dir() + "/sub", file = dir() + "/f.bin";
    ASSERT_TRUE(KXFileUtility::createDirectories(folder));
    put(file, "hello");
    // By default a folder counts as missing; passing false as the second argument lets it count.
    EXPECT_FALSE(KXFileUtility::exist(folder));
    EXPECT_TRUE(KXFileUtility::exist(folder, false));
    EXPECT_TRUE(KXFileUtility::isDirectory(folder));
    EXPECT_TRUE(KXFileUtility::exist(file));
    EXPECT_FALSE(KXFileUtility::isDirectory(file));
    EXPECT_TRUE(KXFileUtility::readable(file));
    EXPECT_FALSE(KXFileUtility::readable(folder));
    EXPECT_EQ(KXFileUtility::sizeOfFile(file), 5);
    // -1 stands for "no such file", which keeps it apart from the 0 of an empty file.
    EXPECT_EQ(KXFileUtility::sizeOfFile(folder), -1);
    EXPECT_EQ(KXFileUtility::sizeOfFile(dir() + "/missing"), -1);
    // Removing a folder answers YES and leaves it; removing a file removes it.
    EXPECT_TRUE(KXFileUtility::remove(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(KXFileUtility::remove(file));
    EXPECT_FALSE(fs::exists(file));
    // The answer is YES when there was nothing to remove.
    EXPECT_TRUE(KXFileUtility::remove(dir() + "/missing"));
}

TEST_F(FileUtility, CreateDirectories) {
    EXPECT_TRUE(KXFileUtility::createDirectories(dir() + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir() + "/a/b/c"));
    // Existing folders are a success, so callers may repeat the call; a plain file in the way is a
    // failure, both as the target and as a parent.
    EXPECT_TRUE(KXFileUtility::createDirectories(dir() + "/a/b"));
    put(dir() + "/plain", "x");
    EXPECT_FALSE(KXFileUtility::createDirectories(dir() + "/plain"));
    EXPECT_FALSE(KXFileUtility::createDirectories(dir() + "/plain/below"));
}

TEST_F(FileUtility, CreateHonoursOverwrite) {
    const string file = dir() + "/c.txt";
    EXPECT_TRUE(KXFileUtility::create(file, data("one"), false));
    EXPECT_EQ(slurp(file), "one");
    // A refused create must leave the old content alone, which the next check reads back.
    EXPECT_FALSE(KXFileUtility::create(file, data("two"), false));
    EXPECT_EQ(slurp(file), "one");
    EXPECT_TRUE(KXFileUtility::create(file, data("three"), true));
    EXPECT_EQ(slurp(file), "three");
    // Without data the call makes an empty file, so overwriting "three" leaves zero bytes.
    EXPECT_TRUE(KXFileUtility::create(file, true));
    EXPECT_EQ(slurp(file), "");
    // The parent folder is not created on the way; a caller has to make it first.
    EXPECT_FALSE(KXFileUtility::create(dir() + "/missing-folder/x", false));
}

TEST_F(FileUtility, SuggestFindsAFreeName) {
    EXPECT_EQ(KXFileUtility::suggest("a.txt", dir(), 0), "a.txt");
    put(dir() + "/a.txt", "");
    EXPECT_EQ(KXFileUtility::suggest("a.txt", dir(), 0), "a(1).txt");
    put(dir() + "/a(1).txt", "");
    EXPECT_EQ(KXFileUtility::suggest("a.txt", dir(), 0), "a(2).txt");
    // The number is a starting count, raised before its first use, so 5 leads to a(6) even though
    // a(2) is free.
    EXPECT_EQ(KXFileUtility::suggest("a.txt", dir(), 5), "a(6).txt");
    put(dir() + "/b", "");
    EXPECT_EQ(KXFileUtility::suggest("b", dir(), 0), "b(1)");
    // A missing name becomes "noname" and the given 7 is ignored.
    EXPECT_EQ(KXFileUtility::suggest(nullopt, dir(), 7), "noname");
    put(dir() + "/noname", "");
    EXPECT_EQ(KXFileUtility::suggest(nullopt, dir(), 7), "noname(1)");  // no name starts the counter at 0
    // A folder of that name does not count as taken (exist answers NO for folders).
    KXFileUtility::createDirectories(dir() + "/d.txt");
    // The folder made above leaves the name free, so a suggested name may still belong to a
    // folder.
    EXPECT_EQ(KXFileUtility::suggest("d.txt", dir(), 0), "d.txt");
}

// Reads every line of `bytes` the way a caller loops, with `none` shown as "<none>".
std::vector<string> lines(const string& bytes, std::size_t maxLength = KXFileUtility::kMaxLineLength,
                          int reads = 6) {
    // The cast is harmless because "rb" only reads. The stream borrows the string's memory, so it
    // must be closed before `bytes` goes away.
    std::FILE* f = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    // fmemopen may refuse a buffer of length zero, so empty input is read from an empty temporary
    // file.
    if (bytes.empty()) f = std::tmpfile();
    std::vector<string> out;
    // Reads a fixed number of times instead of stopping at the first none, since none can mean a
    // bad or overlong line as well as the end.
    for (int i = 0; i < reads; ++i) out.push_back(KXFileUtility::readLine(f, maxLength).value_or("<none>"));
    std::fclose(f);
    return out;
}

TEST(FileUtilityReadLine, TrailingLineFeedGivesOneEmptyLineThenNone) {
    // The end is reported by the read after the one that ran into it. Past "two\n" the third read
    // meets the end at once and gives "", and only the fourth gives none. Without the last line
    // feed, the read of "two" meets the end itself.
    EXPECT_EQ(lines("one\ntwo\n", KXFileUtility::kMaxLineLength, 5),
              (std::vector<string>{"one", "two", "", "<none>", "<none>"}));
    EXPECT_EQ(lines("one\ntwo", KXFileUtility::kMaxLineLength, 3), (std::vector<string>{"one", "two", "<none>"}));
    EXPECT_EQ(lines("\n\n", KXFileUtility::kMaxLineLength, 4), (std::vector<string>{"", "", "", "<none>"}));
    EXPECT_EQ(lines("", KXFileUtility::kMaxLineLength, 2), (std::vector<string>{"", "<none>"}));
    EXPECT_EQ(KXFileUtility::readLine(nullptr), nullopt);
}

TEST(FileUtilityReadLine, ByteFFIsDataNotTheEnd) {
    // The line holding 0xFF is not UTF-8 (none), but reading goes on with the next line; were 0xFF taken
    // for the end of the file, "a" and then "b" would come back instead.
    EXPECT_EQ(lines("a\xFF" "b\nc\n", KXFileUtility::kMaxLineLength, 4),
              (std::vector<string>{"<none>", "c", "", "<none>"}));
    // Valid multi-byte characters pass unchanged; "none" is for bytes that do not form UTF-8.
    EXPECT_EQ(lines("\xC3\xA9t\xC3\xA9\n", KXFileUtility::kMaxLineLength, 2),
              (std::vector<string>{"\xC3\xA9t\xC3\xA9", ""}));
}

TEST(FileUtilityReadLine, OverlongLinesAnswerNoneAndAreSkipped) {
    // The limit is inclusive: 8 bytes pass, 9 do not. The rest of the long line is consumed too;
    // otherwise the next read would return its tail instead of "ok".
    EXPECT_EQ(lines("12345678\n123456789\nok\n", 8, 4), (std::vector<string>{"12345678", "<none>", "ok", ""}));
}

TEST_F(FileUtility, AppendAtAnOffsetFillsGapsWithZeros) {
    const string file = dir() + "/a.bin";
    EXPECT_TRUE(KXFileUtility::append(data("ab"), file, 0));  // made when missing
    EXPECT_EQ(slurp(file), "ab");
    // The file is 2 bytes long, so offset 5 leaves bytes 2 to 4 to be filled with zeros, 7 in all.
    // The expected strings carry explicit lengths because a plain literal would end at the first
    // zero.
    EXPECT_TRUE(KXFileUtility::append(data("cd"), file, 5));
    EXPECT_EQ(slurp(file), string("ab\0\0\0cd", 7));
    // Writing inside the file replaces bytes in place and does not cut off what follows.
    EXPECT_TRUE(KXFileUtility::append(data("XY"), file, 1));
    EXPECT_EQ(slurp(file), string("aXY\0\0cd", 7));
    // With no offset the data goes to the end.
    EXPECT_TRUE(KXFileUtility::append(data("!"), file));
    EXPECT_EQ(slurp(file), string("aXY\0\0cd!", 8));
    // Text is also added at the end, with a line feed of its own: 8 + 4 + 1 = 13 bytes.
    EXPECT_TRUE(KXFileUtility::write("line", file));
    EXPECT_EQ(slurp(file), string("aXY\0\0cd!line\n", 13));
    EXPECT_FALSE(KXFileUtility::append(data("x"), file, -1));
}

TEST_F(FileUtility, AppendSeeksWithSixtyFourBitOffsets) {
    const string file = dir() + "/sparse.bin";
    const int64_t offset = (int64_t(1) << 32) + 3;  // beyond any 32-bit file position
    ASSERT_TRUE(KXFileUtility::append(data("end"), file, offset));
    // Cut to 32 bits the offset would be 3 and the file 6 bytes long, so the size alone reveals a
    // narrowed seek.
    EXPECT_EQ(KXFileUtility::sizeOfFile(file), offset + 3);
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::fseeko(f, offset, SEEK_SET), 0);
    // One byte more than is read, zeroed, so the text is terminated for the string comparison.
    char buf[4] = {};
    EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(buf, "end");
}

TEST_F(FileUtility, AFailedWriteAnswersNo) {
    // A full disk, made in a child whose files may not grow past their size (RLIMIT_FSIZE): every write
    // that would grow a file fails, in the test's own folder, whatever devices the machine has.
    const string fresh = dir() + "/fresh.bin", grown = dir() + "/grown.bin";
    put(grown, "abc");
    // A failed expectation inside a child process would not reach this one, so the lambda reports
    // by bits. Each bit means that one step went as wanted, and 15 means all four did.
    const int failures = runLimited(
        [&] {
            int code = 0;
            if (!KXFileUtility::append(data("lost"), fresh, 0)) code |= 1;
            if (!KXFileUtility::write("lost", grown)) code |= 2;
            if (!KXFileUtility::append(data("x"), grown, 3)) code |= 4;
            if (KXFileUtility::append(data("ab"), grown, 0)) code |= 8;  // within the size: written
            return code;
        },
        LimitedRun{.fileSizeBytes = 3});
    EXPECT_EQ(failures, 1 | 2 | 4 | 8);
    EXPECT_EQ(slurp(grown), "abc");  // the write within the limit put the same bytes back
    // Part of "lost" may have reached the disk before the limit, so up to 3 bytes are accepted, as
    // is -1 for no file.
    EXPECT_LE(KXFileUtility::sizeOfFile(fresh), 3);
}

TEST_F(FileUtility, AWriteToAReadOnlyFileAnswersNo) {
    // Both folders are opened to other users below, so that the unprivileged child can reach the
    // file and only the file's own mode can stop the write.
    const string folder = home.root() + "/shared";
    fs::create_directories(folder);
    ::chmod(home.root().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    const string file = folder + "/ro.bin";
    put(file, "keep");
    ::chmod(file.c_str(), 0444);
    if (::geteuid() != 0) {
        EXPECT_FALSE(KXFileUtility::append(data("x"), file, 0));
        EXPECT_EQ(slurp(file), "keep");
        return;
    }
    // Root writes anywhere: the check runs in a child that has given up root for "nobody".
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave through _exit: returning would run the remaining tests a second time,
    // and a normal exit would flush the parent's copied output buffers again.
    if (pid == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Exit code 77 marks a failed switch, apart from 0 for a refused write and 1 for an
        // accepted one.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(77);
        AutoreleasePool pool;
        ::_exit(KXFileUtility::append(data("x"), file, 0) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code has meaning only after a normal exit; a child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot switch to an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write to a read-only file answered YES";
    EXPECT_EQ(slurp(file), "keep");
}

}  // namespace
