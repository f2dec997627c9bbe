// The archive reader: members by exact name, missing members, unknown archives, reopening and ending, and
// the corrupt archives it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>

#include "TestBundle.h"
#include "app/ArchiveLoader.h"
#include "app/ArchivePacker.h"
#include "platform/ByteOrder.h"
#include "support/Foundation.h"
#include "support/NSKeyedArchiver.h"
#include "SanitizerBuild.h"

#if defined(OBEL_ADDRESS_SANITIZER)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

using obeltest::Bytes;
using obeltest::bytesOf;

namespace {

// The largest single allocation made while a scope is alive (sanitizer builds, where the allocator can
// tell; elsewhere it reports 0).
class LargestAllocation {
public:
    LargestAllocation() {
#if defined(OBEL_ADDRESS_SANITIZER)
        // Both hooks must be given, or none is installed.
        static const int installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
        EXPECT_NE(installed, 0);
#endif
        largest() = 0;
        tracking() = true;
    }
    ~LargestAllocation() { tracking() = false; }
    std::size_t value() const { return largest(); }
    static bool measured() {
#if defined(OBEL_ADDRESS_SANITIZER)
        return true;
#else
        return false;
#endif
    }

private:
    static std::atomic<std::size_t>& largest() {
        static std::atomic<std::size_t> v{0};
        return v;
    }
    static std::atomic<bool>& tracking() {
        static std::atomic<bool> v{false};
        return v;
    }
    static void onFree(const volatile void*) {}
    static void onMalloc(const volatile void*, std::size_t size) {
        if (!tracking()) return;
        std::size_t cur = largest();
        while (size > cur && !largest().compare_exchange_weak(cur, size)) {
        }
    }
};

std::string text(NSData* d) { return d ? std::string(reinterpret_cast<const char*>(d->bytes()), d->length()) : "<nil>"; }

Bytes le32(uint32_t v) {
    Bytes b;
    platform::appendLE32(b, v);
    return b;
}

// An archive with members written by hand: `body`, then the keyed archive of `index`, then its length
// (or `claimedLength` when given).
Bytes handMadeArchive(const Bytes& body, NSObject* index, int64_t claimedLength = -1) {
    NSData* archived = NSKeyedArchiver::archivedDataWithRootObject(index);
    EXPECT_NE(archived, nullptr);
    Bytes out = body;
    if (archived) out.insert(out.end(), archived->bytes(), archived->bytes() + archived->length());
    const uint32_t n = claimedLength >= 0 ? static_cast<uint32_t>(claimedLength) : static_cast<uint32_t>(archived->length());
    Bytes tail = le32(n);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

NSData* entry(uint32_t offset, uint32_t length) {
    Bytes b = le32(offset);
    Bytes l = le32(length);
    b.insert(b.end(), l.begin(), l.end());
    return NSData::dataWithVector(b);
}

class ArchiveLoaderTest : public ::testing::Test {
protected:
    obeltest::TestBundle bundle{"archive_loader"};
    ArchiveLoader* loader = ArchiveLoader::singleton();
};

}  // namespace

TEST_F(ArchiveLoaderTest, ReadsEveryMemberByItsExactName) {
    const std::string ar = bundle.pack("map.ar", {{"0-1/0-1.txt", bytesOf("{\"path_count\": 1}")},
                                                  {"1.plist", bytesOf("<plist/>")},
                                                  {"empty", {}},
                                                  {"b.png", bytesOf("BBBB")}});
    ASSERT_TRUE(loader->openArchiveFile(ar));
    EXPECT_EQ(text(loader->getData("0-1/0-1.txt", ar)), "{\"path_count\": 1}");
    EXPECT_EQ(text(loader->getData("1.plist", ar)), "<plist/>");
    EXPECT_EQ(text(loader->getData("b.png", ar)), "BBBB");
    // Reads in any order give the same bytes: nothing relies on the file position.
    EXPECT_EQ(text(loader->getData("1.plist", ar)), "<plist/>");
    EXPECT_EQ(text(loader->getData("0-1/0-1.txt", ar)), "{\"path_count\": 1}");

    // A missing member, or one differing only in letter case, is empty data, not nil.
    for (const char* name : {"B.png", "b.PNG", "0-1/0-1.TXT", "missing", "", "0-1"}) {
        NSData* d = loader->getData(name, ar);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->length(), 0u) << name;
    }
    // An archive that was never opened (also the same file under another spelling of its path) is nil.
    EXPECT_EQ(loader->getData("b.png", bundle.path("image.ar")), nullptr);
    EXPECT_EQ(loader->getData("b.png", bundle.dir() + "//map.ar"), nullptr);
}

TEST_F(ArchiveLoaderTest, MemberAtOffsetZeroWithLengthZeroIsEmptyData) {
    AutoreleasePool pool;
    NSDictionary* index = NSDictionary::dictionaryWithEntries({{"nothing", entry(0, 0)}, {"abc", entry(0, 3)}});
    const std::string ar = bundle.writeFile("zero.ar", handMadeArchive(bytesOf("abc"), index));
    ASSERT_TRUE(loader->openArchiveFile(ar));
    NSData* d = loader->getData("nothing", ar);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->length(), 0u);
    EXPECT_EQ(text(loader->getData("abc", ar)), "abc");
}

TEST_F(ArchiveLoaderTest, MembersAtTheEdgesOfTheMembersArea) {
    AutoreleasePool pool;
    // The last member ends exactly where the index begins; the index fills the rest of the file.
    NSDictionary* index = NSDictionary::dictionaryWithEntries({{"head", entry(0, 2)}, {"tail", entry(2, 4)}});
    const std::string ar = bundle.writeFile("edge.ar", handMadeArchive(bytesOf("HHTTTT"), index));
    ASSERT_TRUE(loader->openArchiveFile(ar));
    EXPECT_EQ(text(loader->getData("tail", ar)), "TTTT");
    // An index that is the whole file (no members) is a valid, empty archive.
    const std::string onlyIndex = bundle.writeFile("only.ar", handMadeArchive({}, NSDictionary::dictionary()));
    EXPECT_TRUE(loader->openArchiveFile(onlyIndex));
    EXPECT_EQ(loader->getData("x", onlyIndex)->length(), 0u);
}

TEST_F(ArchiveLoaderTest, OpeningOnePathTwiceKeepsTheSecondIndex) {
    const std::string ar = bundle.pack("image.ar", {{"a.png", bytesOf("first")}, {"old", bytesOf("o")}});
    Ref<ArchiveFileHandle> firstHandle;
    {
        AutoreleasePool pool;
        ASSERT_TRUE(loader->openArchiveFile(ar));
        EXPECT_EQ(text(loader->getData("a.png", ar)), "first");
        firstHandle = loader->bundleForArchive(ar)->handle();
    }

    // Replace the file (a new inode, as the packer writes) and open the path again.
    bundle.pack("image.ar", {{"a.png", bytesOf("second!")}, {"new", bytesOf("n")}});
    {
        AutoreleasePool pool;
        ASSERT_TRUE(loader->openArchiveFile(ar));
    }
    EXPECT_EQ(text(loader->getData("a.png", ar)), "second!");
    EXPECT_EQ(loader->getData("old", ar)->length(), 0u);
    EXPECT_EQ(text(loader->getData("new", ar)), "n");
    // The first file was closed and its handle went with the replaced bundle.
    EXPECT_FALSE(firstHandle->isOpen());
    EXPECT_EQ(firstHandle->retainCount(), 1u);

    // A refused reopen drops the registration: reads never reach the stale file.
    bundle.writeFile("image.ar", bytesOf("xx"));
    EXPECT_FALSE(loader->openArchiveFile(ar));
    EXPECT_EQ(loader->getData("a.png", ar), nullptr);
}

TEST_F(ArchiveLoaderTest, EndForgetsEveryArchiveUntilOpenedAgain) {
    const std::string map = bundle.pack("map.ar", {{"1.plist", bytesOf("p")}});
    const std::string image = bundle.pack("image.ar", {{"a.png", bytesOf("a")}});
    Ref<ArchiveFileHandle> handle;
    {
        AutoreleasePool pool;
        ASSERT_TRUE(loader->openArchiveFile(map));
        ASSERT_TRUE(loader->openArchiveFile(image));
        handle = loader->bundleForArchive(map)->handle();
    }
    ArchiveLoader::end();
    EXPECT_EQ(handle->retainCount(), 1u);  // the loader's bundles are gone
    EXPECT_FALSE(handle->isOpen());

    ArchiveLoader* fresh = ArchiveLoader::singleton();
    EXPECT_EQ(fresh->getData("1.plist", map), nullptr);
    EXPECT_EQ(fresh->getData("a.png", image), nullptr);
    ASSERT_TRUE(fresh->openArchiveFile(image));
    EXPECT_EQ(text(fresh->getData("a.png", image)), "a");
    EXPECT_EQ(fresh->getData("1.plist", map), nullptr);
}

TEST_F(ArchiveLoaderTest, CloseForgetsOneArchiveAndIgnoresUnknownPaths) {
    const std::string map = bundle.pack("map.ar", {{"1.plist", bytesOf("p")}});
    const std::string image = bundle.pack("image.ar", {{"a.png", bytesOf("a")}});
    ASSERT_TRUE(loader->openArchiveFile(map));
    ASSERT_TRUE(loader->openArchiveFile(image));
    Ref<ArchiveFileHandle> handle(loader->bundleForArchive(map)->handle());
    loader->closeArchiveFile(bundle.path("nothing.ar"));
    loader->closeArchiveFile(map);
    EXPECT_FALSE(handle->isOpen());
    EXPECT_EQ(loader->getData("1.plist", map), nullptr);
    EXPECT_EQ(text(loader->getData("a.png", image)), "a");
}

TEST_F(ArchiveLoaderTest, ResourceArchivePathIsTheBundleFolderSlashTheName) {
    EXPECT_EQ(resourceArchivePath("image.ar"), bundle.dir() + "/image.ar");
    const std::string ar = bundle.pack("image.ar", {{"a.png", bytesOf("a")}});
    EXPECT_EQ(ar, resourceArchivePath("image.ar"));
}

TEST_F(ArchiveLoaderTest, AReplacedIndexIsCheckedAgainstTheFileWhenRead) {
    AutoreleasePool pool;
    const std::string ar = bundle.pack("map.ar", {{"a", bytesOf("aaaa")}});
    ASSERT_TRUE(loader->openArchiveFile(ar));
    const uint64_t size = loader->bundleForArchive(ar)->handle()->size();
    loader->bundleForArchive(ar)->setFileInfos(NSDictionary::dictionaryWithEntries({
        {"huge", entry(0, 0xFFFFFFF0u)},
        {"past", entry(static_cast<uint32_t>(size), 1)},
        {"short", NSData::dataWithBytes("1234567", 7)},
        {"whole", entry(0, static_cast<uint32_t>(size))},
    }));
    LargestAllocation largest;
    EXPECT_EQ(loader->getData("huge", ar), nullptr);
    EXPECT_EQ(loader->getData("past", ar), nullptr);
    EXPECT_EQ(loader->getData("short", ar)->length(), 0u);  // not an entry: no such member
    if (LargestAllocation::measured()) { EXPECT_LT(largest.value(), 4096u); }
    // The tracker sees the reads it guards: reading the whole file allocates its size once.
    EXPECT_EQ(loader->getData("whole", ar)->length(), size);
    if (LargestAllocation::measured()) { EXPECT_GE(largest.value(), size); }
}

namespace {

struct CorruptCase {
    const char* name;
    std::function<Bytes()> make;
};

Bytes goodArchive() { return obeltest::archiveBytes({{"a.png", bytesOf("AAAA")}, {"b.png", bytesOf("BB")}}); }

}  // namespace

TEST_F(ArchiveLoaderTest, AnIndexOfMoreMembersThanABundleUsesIsRefused) {
    AutoreleasePool pool;
    // Empty members, as cheap a member as an index can name.
    auto archiveOf = [&](std::size_t members, const char* name) {
        ArchivePacker packer;
        for (std::size_t i = 0; i < members; ++i) packer.addMember("m" + std::to_string(i), {});
        const std::string path = bundle.path(name);
        std::string error;
        EXPECT_TRUE(packer.writeToFile(path, &error)) << error;
        return path;
    };
    auto reason = [](const std::string& path) {
        std::string why;
        AutoreleasePool inner;
        return ArchiveLoader::readIndex(ArchiveFileHandle::fileHandleForReadingAtPath(path), &why) ? "" : why;
    };
    // At the limit: opened, every member there.
    const std::string atLimit = archiveOf(ArchiveLoader::kMaxMembers, "at-limit.ar");
    ASSERT_TRUE(loader->openArchiveFile(atLimit));
    EXPECT_EQ(loader->bundleForArchive(atLimit)->fileInfos()->count(), ArchiveLoader::kMaxMembers);
    EXPECT_NE(loader->getData("m" + std::to_string(ArchiveLoader::kMaxMembers - 1), atLimit), nullptr);
    // One member over: refused once decoded.
    const std::string oneOver = archiveOf(ArchiveLoader::kMaxMembers + 1, "one-over.ar");
    EXPECT_FALSE(loader->openArchiveFile(oneOver));
    EXPECT_EQ(reason(oneOver), "more members than the member limit");
    // Twice the limit and more: refused from the index's object count, before it is parsed.
    const std::string many = archiveOf(2 * ArchiveLoader::kMaxMembers + 1, "many.ar");
    EXPECT_FALSE(loader->openArchiveFile(many));
    EXPECT_EQ(reason(many), "index written with more objects than an index of the member limit holds");
}

TEST_F(ArchiveLoaderTest, CorruptArchivesAreNotOpened) {
    AutoreleasePool outer;
    const std::vector<CorruptCase> cases = {
        {"empty file", [] { return Bytes{}; }},
        {"three bytes", [] { return Bytes{1, 0, 0}; }},
        {"trailer only, claiming one byte", [] { return le32(1); }},
        {"index length larger than the file",
         [] {
             Bytes b = goodArchive();
             const uint32_t n = static_cast<uint32_t>(b.size() - 4 + 1);  // one byte before the file
             std::memcpy(&b[b.size() - 4], le32(n).data(), 4);
             return b;
         }},
        {"index length 0xFFFFFFFF",
         [] {
             Bytes b = goodArchive();
             std::memcpy(&b[b.size() - 4], le32(0xFFFFFFFFu).data(), 4);
             return b;
         }},
        {"index length one short",
         [] {
             Bytes b = goodArchive();
             const uint32_t n = platform::readLE32(&b[b.size() - 4]);
             std::memcpy(&b[b.size() - 4], le32(n - 1).data(), 4);
             return b;
         }},
        {"an entry of 7 bytes",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", NSData::dataWithBytes("1234567", 7)}})); }},
        {"an entry of 9 bytes",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", NSData::dataWithBytes("123456789", 9)}})); }},
        {"an entry that is a string",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", NSString::stringWithUTF8String("0 3")}})); }},
        {"an offset beyond the file",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", entry(1000000, 1)}})); }},
        {"a member one byte into the index",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", entry(1, 3)}})); }},
        {"a length of 0xFFFFFFFF",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", entry(0, 0xFFFFFFFFu)}})); }},
        {"offset + length wrapping 32 bits",
         [] { return handMadeArchive(bytesOf("abc"), NSDictionary::dictionaryWithEntries({{"a", entry(0xFFFFFFFFu, 2)}})); }},
        {"overlapping members",
         [] {
             return handMadeArchive(bytesOf("abcdef"),
                                    NSDictionary::dictionaryWithEntries({{"a", entry(0, 4)}, {"b", entry(3, 3)}}));
         }},
        {"an index that is plain text",
         [] {
             Bytes b = bytesOf("members...hello, I am no keyed archive");
             Bytes t = le32(37);
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }},
        {"an index whose root is a string", [] { return handMadeArchive({}, NSString::stringWithUTF8String("index")); }},
        {"an index whose root is an array", [] { return handMadeArchive({}, NSArray::arrayWithObjects({entry(0, 0)})); }},
        {"an index that is a plain property list",
         [] {
             Bytes b = bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
             Bytes t = le32(static_cast<uint32_t>(b.size()));
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }},
        {"a truncated archive",
         [] {
             Bytes b = goodArchive();
             b.resize(b.size() - 9);
             return b;
         }},
    };
    const long before = NSObject::liveObjectCount();
    for (const CorruptCase& c : cases) {
        AutoreleasePool pool;
        const Bytes bytes = c.make();
        const std::string ar = bundle.writeFile("corrupt.ar", bytes);
        LargestAllocation largest;
        EXPECT_FALSE(loader->openArchiveFile(ar)) << c.name;
        EXPECT_EQ(loader->getData("a", ar), nullptr) << c.name;
        EXPECT_EQ(loader->getData("a.png", ar), nullptr) << c.name;
        EXPECT_EQ(loader->bundleForArchive(ar), nullptr) << c.name;
        // Nothing larger than the file (and a little bookkeeping) was allocated.
        if (LargestAllocation::measured()) { EXPECT_LE(largest.value(), bytes.size() + 4096) << c.name; }
    }
    EXPECT_EQ(NSObject::liveObjectCount(), before);

    // Not a regular file: a folder, a FIFO (refused without waiting for a writer), a missing path, the empty
    // path, a name holding a NUL.
    const std::string good = bundle.writeFile("good.ar", goodArchive());
    std::filesystem::create_directories(bundle.path("folder.ar"));
    ASSERT_EQ(::mkfifo(bundle.path("fifo.ar").c_str(), 0600), 0);
    for (const std::string& p : {bundle.path("folder.ar"), bundle.path("fifo.ar"), bundle.path("missing.ar"), std::string(),
                                 good + std::string(1, '\0') + "x"}) {
        EXPECT_FALSE(loader->openArchiveFile(p)) << p;
        EXPECT_EQ(loader->getData("a", p), nullptr) << p;
    }
    // The good archive opens, so the cases above fail for their fault alone.
    EXPECT_TRUE(loader->openArchiveFile(good));
}
