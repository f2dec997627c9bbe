#include <gtest/gtest.h>
#include <plist/plist.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CCFileUtils.h"
#include "support/SharedInstances.h"
#include "support/ccGlobals.h"

namespace fs = std::filesystem;

namespace {
// Device kinds of the running configuration.
enum { kPhone = 0, kRetinaPhone = 1, kTallPhone = 2, kTallRetinaPhone = 3, kTablet = 4, kRetinaTablet = 5 };

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "obel-fileutils-XXXXXX").string();
        _root = mkdtemp(tmpl.data());
        _bundle = _root + "/bundle";
        fs::create_directories(_bundle);
    }
    void TearDown() override {
        CCFileUtils::setDeviceKindProvider(nullptr);
        fs::remove_all(_root);
    }
    // The shared lookup for a device kind, over the temporary bundle.
    CCFileUtils* utils(int deviceKind) {
        CCFileUtils::setDeviceKindProvider([deviceKind] { return deviceKind; });
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        fu->buildSearchResolutionsOrder();
        fu->setBundlePath(_bundle);
        return fu;
    }
    std::string touch(const std::string& rel, const std::string& content = "x") {
        fs::path p = fs::path(_bundle) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << content;
        return p.string();
    }
    std::string inBundle(const std::string& rel) const { return (fs::path(_bundle) / rel).string(); }

    std::string _root, _bundle;
};

std::string plistXml(int version, const std::vector<std::pair<std::string, std::string>>& names) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>metadata</key><dict><key>version</key><integer>" +
        std::to_string(version) + "</integer></dict>\n<key>filenames</key><dict>\n";
    for (auto& [k, v] : names) s += "<key>" + k + "</key><string>" + v + "</string>\n";
    return s + "</dict>\n</dict>\n</plist>\n";
}
}  // namespace

TEST_F(FileUtilsTest, AbsoluteNamesAreAnsweredUnchangedWithKindZero) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string existing = touch("a.png");
    touch("a-hd.png");
    for (const std::string& name : {existing, std::string("/no/such/file.png")}) {
        int kind = 99;
        EXPECT_EQ(fu->fullPathForFilename(name, &kind), name);
        EXPECT_EQ(kind, 0);
    }
}

TEST_F(FileUtilsTest, RetinaPhonePrefersTheHdFileAndCachesTheAnswer) {
    CCFileUtils* fu = utils(kRetinaPhone);
    touch("a.png");
    std::string hd = touch("a-hd.png");
    int kind = 0;
    EXPECT_EQ(fu->fullPathForFilename("a.png", &kind), hd);
    EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay);
    fs::remove(hd);  // the second answer comes from the cache, without touching the disk
    kind = 0;
    EXPECT_EQ(fu->fullPathForFilename("a.png", &kind), hd);
    EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay);
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("a.png", &kind), inBundle("a.png"));
    EXPECT_TRUE(kind == kCCResolutionUnknown || kind == kCCResolutioniPhone) << kind;
}

TEST_F(FileUtilsTest, MissesAreNotCached) {
    CCFileUtils* fu = utils(kRetinaPhone);
    EXPECT_EQ(fu->fullPathForFilename("b.png"), "");
    EXPECT_EQ(fu->fullPathFromRelativePath("b.png"), "b.png");
    touch("b.png");
    EXPECT_EQ(fu->fullPathForFilename("b.png"), inBundle("b.png"));
}

TEST_F(FileUtilsTest, SuffixGoesBeforeTheExtensionAndIsNotDoubled) {
    CCFileUtils* fu = utils(kRetinaPhone);
    for (const char* f : {"a-hd.png", "a-hd-hd.png", "t-hd.pvr.ccz", "t.pvr.ccz", "m-hd.pvr.gz", "d-hd.plist",
                          "z-hd.ccz", "noext-hd", "sub/s-hd.png", "v.1-hd.png"})
        touch(f);
    struct Case { const char* asked; const char* found; } cases[] = {
        {"a.png", "a-hd.png"},           // plain name gets the suffix
        {"a-hd.png", "a-hd.png"},        // already carries it: not a-hd-hd.png
        {"t.pvr.ccz", "t-hd.pvr.ccz"},   // double extension kept whole
        {"m.pvr.gz", "m-hd.pvr.gz"},
        {"d.plist", "d-hd.plist"},
        {"z.ccz", "z-hd.ccz"},
        {"noext", "noext-hd"},
        {"sub/s.png", "sub/s-hd.png"},
        {"v.1.png", "v.1-hd.png"},
    };
    for (auto& c : cases) {
        int kind = 0;
        EXPECT_EQ(fu->fullPathForFilename(c.asked, &kind), inBundle(c.found)) << c.asked;
        EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay) << c.asked;
    }
    // getPathForFilename with an absolute name checks the suffixed file itself.
    EXPECT_EQ(fu->getPathForFilename(inBundle("t.pvr.ccz"), "-hd"), inBundle("t-hd.pvr.ccz"));
    EXPECT_EQ(fu->getPathForFilename(inBundle("q.png"), "-hd"), "");
}

TEST_F(FileUtilsTest, MissingHdFallsBackToThePlainFile) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string plain = touch("ball.png");
    int kind = 99;
    EXPECT_EQ(fu->fullPathForFilename("ball.png", &kind), plain);
    EXPECT_TRUE(kind == kCCResolutionUnknown || kind == kCCResolutioniPhone) << kind;
}

TEST_F(FileUtilsTest, SearchOrderFollowsTheDeviceKind) {
    using V = std::vector<std::string>;
    struct Case { int device; bool phonesOnTablet; V order; } cases[] = {
        {kPhone, false, {"iphone", "default"}},
        {kRetinaPhone, false, {"iphonehd", "iphone", "default"}},
        {kTallPhone, false, {"iphone5", "iphone", "default"}},
        {kTallRetinaPhone, false, {"iphone5hd", "iphonehd", "iphone5", "iphone", "default"}},
        {kTablet, false, {"ipad", "default"}},
        {kTablet, true, {"ipad", "iphone5hd", "iphonehd", "default"}},
        {kRetinaTablet, false, {"ipadhd", "ipad", "default"}},
        {kRetinaTablet, true, {"ipadhd", "ipad", "iphone5hd", "iphonehd", "default"}},
        {-1, true, {"default"}},
    };
    for (auto& c : cases) {
        CCFileUtils* fu = utils(c.device);
        fu->setEnableiPhoneResourcesOniPad(c.phonesOnTablet);
        EXPECT_EQ(fu->searchResolutionsOrder(), c.order) << "device " << c.device << " " << c.phonesOnTablet;
        SharedInstances::resetAll();
    }
}

TEST_F(FileUtilsTest, TabletLooksForTabletFilesThenPhoneFilesWhenEnabled) {
    CCFileUtils* fu = utils(kTablet);
    touch("p.png");
    touch("p-hd.png");
    std::string ipad = touch("i-ipad.png");
    touch("i.png");
    int kind = 0;
    EXPECT_EQ(fu->fullPathForFilename("i.png", &kind), ipad);
    EXPECT_EQ(kind, kCCResolutioniPad);
    EXPECT_EQ(fu->fullPathForFilename("p.png"), inBundle("p.png"));
    fu->purgeCachedEntries();
    fu->setEnableFallbackSuffixes(true);  // older name
    EXPECT_TRUE(fu->isEnablediPhoneResourcesOniPad());
    EXPECT_EQ(fu->fullPathForFilename("p.png", &kind), inBundle("p-hd.png"));
    EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay);
}

TEST_F(FileUtilsTest, GameConfigurationOfSuffixes) {
    CCFileUtils* fu = utils(kRetinaTablet);
    fu->setiPadSuffix("");
    fu->setiPadRetinaDisplaySuffix("-hd");
    fu->setiPhoneRetinaDisplaySuffix("-hd");
    std::string hd = touch("g-hd.png");
    touch("g.png");
    EXPECT_EQ(fu->fullPathForFilename("g.png"), hd);
    EXPECT_EQ(fu->suffixesDict().at("ipadhd"), "-hd");
    CCFileUtils::setRetinaDisplaySuffix("-retina");  // older class form
    EXPECT_EQ(fu->suffixesDict().at("iphonehd"), "-retina");
}

TEST_F(FileUtilsTest, DirectoryMode) {
    CCFileUtils* fu = utils(kRetinaPhone);
    fu->setSearchMode(kCCFileUtilsSearchDirectoryMode);
    std::string hd = touch("resources-iphonehd/a.png");
    touch("a.png");
    std::string sub = touch("sub/resources-iphone/b.png");
    int kind = 0;
    EXPECT_EQ(fu->fullPathForFilename("a.png", &kind), hd);
    EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay);
    EXPECT_EQ(fu->fullPathForFilename("sub/b.png", &kind), sub);
    EXPECT_EQ(kind, kCCResolutioniPhone);
    // standarizePath does not strip suffixes in directory mode.
    EXPECT_EQ(fu->standarizePath("a-hd.png"), "a-hd.png");
}

TEST_F(FileUtilsTest, SearchPathEntriesAreTriedInOrder) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string second = touch("two/c.png");
    touch("c.png");
    fu->setSearchPath({"one", "two", ""});
    EXPECT_EQ(fu->fullPathForFilename("c.png"), second);
    std::string outside = _root + "/abs";
    fs::create_directories(outside);
    std::ofstream(outside + "/d-hd.png") << "x";
    fu->setSearchPath({outside});
    EXPECT_EQ(fu->fullPathForFilename("d.png"), outside + "/d-hd.png");
}

TEST_F(FileUtilsTest, RemoveSuffixAndStandarizePath) {
    CCFileUtils* fu = utils(kRetinaPhone);
    struct R { const char* suffix; const char* path; const char* want; } removals[] = {
        {"-hd", "a.png", ""},  // nil: no suffix in it
        {"", "a.png", "a.png"},
        {"-hd", "dir/a-hd-hd.png", "dir/a.png"},
        {"-hd", "dir-hd/a.png", ""},  // only the last component counts
        {"-hd", "/abs/x-hd.pvr.ccz", "/abs/x.pvr.ccz"},
    };
    for (auto& r : removals) EXPECT_EQ(fu->removeSuffix(r.suffix, r.path), r.want) << r.suffix << " " << r.path;

    struct S { int device; const char* path; const char* want; } stds[] = {
        {kRetinaPhone, "a-hd.png", "a.png"},
        {kRetinaPhone, "a.png", "a.png"},
        {kRetinaPhone, "dir/./sub//a-hd.png", "dir/sub/a.png"},
        {kRetinaPhone, "/x/../y/a-hd.png", "/y/a.png"},
        {kRetinaPhone, "../a-hd.png", "../a.png"},
        {kPhone, "a-hd.png", "a-hd.png"},  // "iphone" comes first and its suffix is empty
        {kTallRetinaPhone, "a-iphone5hd.png", "a.png"},
        {kTallRetinaPhone, "a-hd.png", "a.png"},  // "iphone5hd" misses, then "iphonehd" strips
    };
    for (auto& s : stds) {
        EXPECT_EQ(utils(s.device)->standarizePath(s.path), s.want) << s.device << " " << s.path;
        SharedInstances::resetAll();
    }
}

TEST_F(FileUtilsTest, RemoveSuffixFromFileIsCachedByPath) {
    CCFileUtils* fu = utils(kRetinaPhone);
    EXPECT_EQ(fu->removeSuffixFromFile("k-hd.png"), "k.png");
    fu->setiPhoneRetinaDisplaySuffix("-retina");  // setters do not empty the caches
    EXPECT_EQ(fu->removeSuffixFromFile("k-hd.png"), "k.png");
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->removeSuffixFromFile("k-hd.png"), "k-hd.png");
}

TEST_F(FileUtilsTest, LookupDictionaryOfVersionOneOnly) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string real = touch("real.png");
    touch("v2.plist", plistXml(2, {{"alias.png", "other.png"}}));
    touch("v1.plist", plistXml(1, {{"alias.png", "real.png"}}));
    touch("broken.plist", "<plist><dict><key>metadata</key>");
    touch("notdict.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");

    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    fu->loadFilenameLookupDictionaryFromFile("broken.plist");
    fu->loadFilenameLookupDictionaryFromFile("notdict.plist");
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");
    EXPECT_TRUE(fu->filenameLookup().empty());
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), "");

    fu->loadFilenameLookupDictionaryFromFile("v1.plist");
    EXPECT_EQ(fu->filenameLookup().at("alias.png"), "real.png");
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), real);
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("alias.png"), real);
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");  // another version leaves the table as it was
    EXPECT_EQ(fu->filenameLookup().at("alias.png"), "real.png");
}

TEST_F(FileUtilsTest, LookupDictionaryInBinaryForm) {
    CCFileUtils* fu = utils(kRetinaPhone);
    plist_t root = nullptr;
    std::string xml = plistXml(1, {{"b.png", "real.png"}});
    plist_from_xml(xml.data(), xml.size(), &root);
    ASSERT_NE(root, nullptr);
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root, &bin, &len);
    touch("lookup.plist", std::string(bin, len));
    std::free(bin);
    plist_free(root);
    fu->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(fu->filenameLookup().at("b.png"), "real.png");
}

TEST_F(FileUtilsTest, IgnoringResolutionsFindsThePlainFile) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string plain = touch("a.png");
    touch("a-hd.png");
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("a.png"), plain);
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("none.png"), "");
    EXPECT_EQ(fu->fullPathFromRelativePathIgnoringResolutions("none.png"), "none.png");
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("/abs/q.png"), "/abs/q.png");
}

TEST_F(FileUtilsTest, NamesThatClimbOutOfTheBundleAreRefused) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::ofstream(_root + "/secret.png") << "s";
    std::ofstream(_root + "/secret-hd.png") << "s";
    std::string inside = touch("sub/in.png");
    touch("a.png");
    for (const char* name : {"../secret.png", "sub/../../secret.png", "./../secret.png", "sub/../../bundle/../secret.png"}) {
        EXPECT_EQ(fu->fullPathForFilename(name), "") << name;
        EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions(name), "") << name;
        EXPECT_FALSE(fu->iPhoneRetinaDisplayFileExistsAtPath(name)) << name;
    }
    fu->setSearchPath({".."});
    EXPECT_EQ(fu->fullPathForFilename("secret.png"), "");
    fu->setSearchPath({""});
    // ".." that stays inside is fine.
    EXPECT_EQ(fu->fullPathForFilename("sub/../a.png"), fs::path(inBundle("a.png")).string());
    EXPECT_EQ(fu->fullPathForFilename("sub/in.png"), inside);
}

TEST_F(FileUtilsTest, FileExistsWithSuffix) {
    CCFileUtils* fu = utils(kRetinaPhone);
    touch("e.png");
    touch("e-hd.png");
    touch("f.png");
    touch("t-ipad.png");
    EXPECT_TRUE(fu->iPhoneRetinaDisplayFileExistsAtPath("e.png"));
    EXPECT_FALSE(fu->iPhoneRetinaDisplayFileExistsAtPath("f.png"));
    EXPECT_TRUE(fu->iPadFileExistsAtPath("t.png"));  // the plain t.png need not exist
    EXPECT_FALSE(fu->iPadRetinaDisplayFileExistsAtPath("t.png"));
    EXPECT_TRUE(fu->fileExistsAtPath(inBundle("e.png"), "-hd"));
}

TEST_F(FileUtilsTest, BundleFolderFromTheEnvironment) {
    setenv("OBEL_BUNDLE_DIR", _bundle.c_str(), 1);
    SharedInstances::resetAll();
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->bundlePath(), _bundle);
    unsetenv("OBEL_BUNDLE_DIR");
    SharedInstances::resetAll();
    std::string def = CCFileUtils::sharedFileUtils()->bundlePath();
    EXPECT_EQ(fs::path(def).filename(), "bundle");
    EXPECT_NE(def, _bundle);
}

TEST_F(FileUtilsTest, SharedObjectIsRecreatedAfterTeardown) {
    CCFileUtils* a = utils(kRetinaPhone);
    EXPECT_EQ(CCFileUtils::sharedFileUtils(), a);
    EXPECT_EQ(a->retainCount(), 1u);
    SharedInstances::resetAll();
    CCFileUtils* b = CCFileUtils::sharedFileUtils();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->filenameLookup().empty());
    EXPECT_EQ(b->searchPath(), std::vector<std::string>{""});
    EXPECT_EQ(b->searchMode(), kCCFileUtilsSearchSuffixMode);
}

TEST_F(FileUtilsTest, ConcurrentLookupsAndPurges) {
    CCFileUtils* fu = utils(kRetinaPhone);
    for (int i = 0; i < 20; ++i) {
        touch("n" + std::to_string(i) + ".png");
        touch("n" + std::to_string(i) + "-hd.png");
    }
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                int i = (round + t) % 20;
                std::string n = "n" + std::to_string(i);
                if (fu->fullPathForFilename(n + ".png") != inBundle(n + "-hd.png")) ++wrong;
                if (fu->standarizePath(n + "-hd.png") != n + ".png") ++wrong;
            }
        });
    for (int round = 0; round < 200; ++round) fu->purgeCachedEntries();
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(HdFileName, InsertsHdOnlyAtContentScaleTwo) {
    float saved = ccContentScale;
    struct Case { float scale; const char* in; const char* out; } cases[] = {
        {2, "ball.png", "ball-hd.png"}, {1, "ball.png", "ball.png"}, {2, "dir/ball.pvr", "dir/ball-hd.pvr"},
        {2, "noext", "noext-hd"},      {1.5f, "ball.png", "ball.png"}, {2, "a.b/c", "a.b/c-hd"},
    };
    for (auto& c : cases) {
        ccContentScale = c.scale;
        EXPECT_EQ(hdFileName(c.in), c.out) << c.scale << " " << c.in;
    }
    ccContentScale = saved;
}
