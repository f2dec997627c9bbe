// Every reader of outside files: regular files only, a size ceiling checked before anything is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileRead.h"
#include "support/NSData.h"
#include "support/NSObject.h"
#include "support/PropertyList.h"
#include "support/ZipUtils.h"
#include "support/ccUtils.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh directory of its own and removes it with everything in it afterwards, so
// names such as "huge" or "four" cannot clash between tests.
class OutsideFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
        // writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "obel-outside-XXXXXX").string();
        _dir = mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(_dir); }
    // The stream is a temporary that closes at the end of its statement, so the bytes are written
    // out before the path is handed back.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string p = _dir + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // A sparse file of `size` bytes: costs no disk, and nothing of it may be read when it is too large.
    std::string sparse(const std::string& name, uint64_t size) {
        const std::string p = write(name, "");
        fs::resize_file(p, size);
        return p;
    }
    std::string _dir;
};

std::string ccz(const std::string& body) {
    // compressBound gives the most room compress may need; compress then sets len to what it used,
    // and the buffer is cut to that.
    uLongf len = compressBound(body.size());
    std::string z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(body.data()), body.size());
    z.resize(len);
    const uint32_t n = static_cast<uint32_t>(body.size());
    std::string h = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // Most significant byte first, the cast keeping the low eight bits of each shift: the eight
    // letters of "inflated" add 0, 0, 0, 8.
    for (int s = 24; s >= 0; s -= 8) h += static_cast<char>(n >> s);
    return h + z;
}

// Runs one C-style reader and returns its result, negative on failure. A failing reader must leave
// the pointer null; a successful one hands over a buffer that is released here with free, which
// does nothing on null.
int answered(int (*reader)(const char*, unsigned char**), const std::string& path) {
    unsigned char* out = nullptr;
    const int n = reader(path.c_str(), &out);
    EXPECT_TRUE(n >= 0 || out == nullptr);
    std::free(out);
    return n;
}

}  // namespace

TEST_F(OutsideFilesTest, EveryReaderTakesOnlyRegularFilesWithinItsCeiling) {
    struct Reader {
        const char* name;
        uint64_t ceiling;
        std::string good;  // contents it reads
        std::function<bool(const std::string&)> reads;
    };
    const Reader readers[] = {
        {"NSData", NSData::kMaxFileSize, "bytes",
         [](const std::string& p) {
             AutoreleasePool pool;
             return NSData::dataWithContentsOfFile(p) != nullptr;
         }},
        {"ccReadWholeFile", kCCMaxReadSize, "bytes", [](const std::string& p) { return answered(ccReadWholeFile, p) >= 0; }},
        {"ccReadGzipFile", kCCMaxReadSize, "plain bytes", [](const std::string& p) { return answered(ccReadGzipFile, p) >= 0; }},
        {"ccReadCczFile", kCCMaxReadSize, ccz("inflated"), [](const std::string& p) { return answered(ccReadCczFile, p) >= 0; }},
        {"PropertyList", PropertyList::kMaxFileSize, "<plist version=\"1.0\"><array/></plist>",
         [](const std::string& p) {
             bool ok = false;
             PropertyList::readFile(p, &ok);
             return ok;
         }},
    };
    for (const Reader& r : readers) {
        EXPECT_TRUE(r.reads(write(std::string(r.name) + ".good", r.good))) << r.name;
        // This device has no end, so a reader that simply read until the end of the file would
        // never return.
        EXPECT_FALSE(r.reads("/dev/zero")) << r.name;
        EXPECT_FALSE(r.reads(_dir)) << r.name;
        EXPECT_FALSE(r.reads(_dir + "/missing")) << r.name;
        // One byte past the ceiling is the smallest size that must be refused.
        EXPECT_FALSE(r.reads(sparse(std::string(r.name) + ".huge", r.ceiling + 1))) << r.name;
        fs::remove(_dir + "/" + r.name + ".huge");
    }
    // A sparse file of gigabytes: refused, not read (it used to throw out of NSData).
    const std::string huge = sparse("huge", 3ull << 30);
    AutoreleasePool pool;
    EXPECT_EQ(NSData::dataWithContentsOfFile(huge), nullptr);
}

TEST_F(OutsideFilesTest, ReadFileAnswersWhyAndNeverBlocks) {
    // Not empty at the start, and filled with "abcd" by the first case, so the TooLarge case right
    // after it shows that a failed read clears what an earlier one left.
    std::vector<uint8_t> out = {1, 2, 3};
    const std::string fifo = _dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::size_t ceiling;
        platform::FileRead expected;
    };
    const std::string four = write("four", "abcd");
    // The ceiling is inclusive: four bytes pass under 4 and fail under 3, and an empty file passes
    // under 0. The path with a zero byte inside would name the existing file "four" if it were cut
    // there as a C string, so Missing shows that the whole path counts.
    const Case cases[] = {
        {four, 4, platform::FileRead::Ok},
        {four, 3, platform::FileRead::TooLarge},
        {write("empty", ""), 0, platform::FileRead::Ok},
        {fifo, 1 << 20, platform::FileRead::NotRegular},  // opened without waiting for a writer
        {"/dev/zero", 1 << 20, platform::FileRead::NotRegular},
        {_dir, 1 << 20, platform::FileRead::NotRegular},
        {_dir + "/missing", 1 << 20, platform::FileRead::Missing},
        {four + std::string("\0x", 2), 1 << 20, platform::FileRead::Missing},
        {"", 1 << 20, platform::FileRead::Missing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::readFile(c.path, c.ceiling, out), c.expected) << c.path;
        if (c.expected != platform::FileRead::Ok) {
            EXPECT_TRUE(out.empty()) << c.path;
        }
    }
    // Read again, since the failing cases at the end of the loop left the buffer empty.
    ASSERT_EQ(platform::readFile(four, 4, out), platform::FileRead::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcd");
    EXPECT_TRUE(platform::isRegularFile(four));
    EXPECT_FALSE(platform::isRegularFile(fifo));
    EXPECT_FALSE(platform::isRegularFile(four + std::string("\0", 1)));
    EXPECT_EQ(platform::regularFileSize(four), 4);
    // A size of -1 means no regular file, which keeps it apart from 0, the size of an empty one.
    EXPECT_EQ(platform::regularFileSize(_dir), -1);
    EXPECT_STREQ(platform::describe(platform::FileRead::NotRegular), "not a regular file");
}
