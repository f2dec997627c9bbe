/*
 * Builds small bundles on disk and checks which path CCFileUtils answers for a name on a given
 * device kind, along with its caches, lookup lists and refusal of names that leave their folder;
 * hdFileName is checked last. Fixture tests create files with touch() and mostly reach the shared
 * object through utils(), which sets the device kind and bundle folder. That object keeps its
 * settings and cached answers between calls, so tests call purgeCachedEntries() or
 * SharedInstances::resetAll() where a later check must not see earlier state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BinaryPlist.h"
#include "support/CCFileUtils.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"
#include "support/ccGlobals.h"

namespace fs = std::filesystem;

namespace {
// Device kinds of the running configuration.
enum { kPhone = 0, kRetinaPhone = 1, kTallPhone = 2, kTallRetinaPhone = 3, kTablet = 4, kRetinaTablet = 5 };

// Gives each test its own temporary root with the bundle one level below it. Tests can therefore
// place real files beside the bundle, where a name with ".." would reach them.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer
        // rather than a temporary or a literal.
        std::string tmpl = (fs::temp_directory_path() / "obel-fileutils-XXXXXX").string();
        _root = mkdtemp(tmpl.data());
        _bundle = _root + "/bundle";
        fs::create_directories(_bundle);
    }
    void TearDown() override {
        // The provider is set on the class, not on this fixture, so it would otherwise outlive the
        // test and keep reporting its device kind.
        CCFileUtils::setDeviceKindProvider(nullptr);
        fs::remove_all(_root);
    }
    // The shared lookup for a device kind, over the temporary bundle.
    CCFileUtils* utils(int deviceKind) {
        // Captures the kind by value because the provider is called after this function has
        // returned.
        CCFileUtils::setDeviceKindProvider([deviceKind] { return deviceKind; });
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        // The shared object may already exist with an order built for another kind, so the order
        // is rebuilt after the provider changes.
        fu->buildSearchResolutionsOrder();
        fu->setBundlePath(_bundle);
        return fu;
    }
    // Creates missing parent folders and returns the full path, ready to compare with a lookup's
    // answer. The unnamed stream closes at the end of its statement, so the content is written out
    // before the return. The string is written by length, which lets binary lists with zero bytes
    // pass through.
    std::string touch(const std::string& rel, const std::string& content = "x") {
        fs::path p = fs::path(_bundle) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << content;
        return p.string();
    }
    // Joins without normalising, so ".." stays in the result. An absolute argument would replace
    // the bundle folder instead of being appended to it.
    std::string inBundle(const std::string& rel) const { return (fs::path(_bundle) / rel).string(); }

    std::string _root, _bundle;
};

// Names are pasted in without XML escaping, so callers must not pass characters such as & or <.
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
        // Starting from 99 shows that the lookup really writes 0, and does not just leave the
        // variable alone. The a-hd.png beside the existing file shows that an absolute name gets
        // no suffix even when a suffixed file is there.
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
    // Cleared so that the next check proves the cache holds the resolution kind as well as the
    // path.
    kind = 0;
    EXPECT_EQ(fu->fullPathForFilename("a.png", &kind), hd);
    EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay);
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("a.png", &kind), inBundle("a.png"));
    // Once a-hd.png is gone, both the "iphone" and the "default" entry can match the plain file,
    // so either kind is accepted.
    EXPECT_TRUE(kind == kCCResolutionUnknown || kind == kCCResolutioniPhone) << kind;
}

TEST_F(FileUtilsTest, MissesAreNotCached) {
    CCFileUtils* fu = utils(kRetinaPhone);
    EXPECT_EQ(fu->fullPathForFilename("b.png"), "");
    // On a miss this variant hands the name back, while fullPathForFilename answers an empty
    // string.
    EXPECT_EQ(fu->fullPathFromRelativePath("b.png"), "b.png");
    // Had the miss above been remembered, this new file would stay invisible until a purge.
    touch("b.png");
    EXPECT_EQ(fu->fullPathForFilename("b.png"), inBundle("b.png"));
}

TEST_F(FileUtilsTest, SuffixGoesBeforeTheExtensionAndIsNotDoubled) {
    CCFileUtils* fu = utils(kRetinaPhone);
    // Two of these are decoys: a-hd-hd.png would be found if the suffix were added twice, and
    // t.pvr.ccz if the plain name were tried before the suffixed one.
    for (const char* f : {"a-hd.png", "a-hd-hd.png", "t-hd.pvr.ccz", "t.pvr.ccz", "m-hd.pvr.gz", "d-hd.plist",
                          "z-hd.ccz", "noext-hd", "sub/s-hd.png", "v.1-hd.png"})
        touch(f);
    // Where the suffix goes depends on the extension. v.1.png is cut at its last dot and gives
    // v.1-hd.png, but t.pvr.ccz is cut before .pvr; a cut at the last dot would look for
    // t.pvr-hd.ccz.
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
    // The odd starting value shows that a fallback to the plain file still reports a kind.
    int kind = 99;
    EXPECT_EQ(fu->fullPathForFilename("ball.png", &kind), plain);
    EXPECT_TRUE(kind == kCCResolutionUnknown || kind == kCCResolutioniPhone) << kind;
}

TEST_F(FileUtilsTest, SearchOrderFollowsTheDeviceKind) {
    using V = std::vector<std::string>;
    // With phone files enabled, a tablet tries its own entries first, then the two hd phone
    // entries, then "default"; plain "iphone" is not added. An unknown kind such as -1 gets only
    // "default", even with the flag on.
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
        // utils() has already built the order at this point, so the flag has to show in the order
        // without another explicit build.
        fu->setEnableiPhoneResourcesOniPad(c.phonesOnTablet);
        EXPECT_EQ(fu->searchResolutionsOrder(), c.order) << "device " << c.device << " " << c.phonesOnTablet;
        // Drops the object so that the flag and order of one case cannot carry over into the next.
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
    // p-ipad.png does not exist and phone suffixes are not in the order yet, so p-hd.png is passed
    // over for the plain file.
    EXPECT_EQ(fu->fullPathForFilename("p.png"), inBundle("p.png"));
    // The plain answer for p.png is cached by now and would hide the effect of the new setting.
    // After the purge the order is ipad, iphone5hd, iphonehd, default, so p-hd.png is reached
    // before p.png.
    fu->purgeCachedEntries();
    fu->setEnableFallbackSuffixes(true);  // older name
    EXPECT_TRUE(fu->isEnablediPhoneResourcesOniPad());
    EXPECT_EQ(fu->fullPathForFilename("p.png", &kind), inBundle("p-hd.png"));
    EXPECT_EQ(kind, kCCResolutioniPhoneRetinaDisplay);
}

TEST_F(FileUtilsTest, GameConfigurationOfSuffixes) {
    CCFileUtils* fu = utils(kRetinaTablet);
    // An empty suffix makes the "ipad" entry match the plain file. The order starts with "ipadhd",
    // now "-hd", so g-hd.png still wins over g.png.
    fu->setiPadSuffix("");
    fu->setiPadRetinaDisplaySuffix("-hd");
    fu->setiPhoneRetinaDisplaySuffix("-hd");
    std::string hd = touch("g-hd.png");
    touch("g.png");
    EXPECT_EQ(fu->fullPathForFilename("g.png"), hd);
    EXPECT_EQ(fu->suffixesDict().at("ipadhd"), "-hd");
    // The class form changes the same shared object, which is why the result can be read through
    // fu.
    CCFileUtils::setRetinaDisplaySuffix("-retina");  // older class form
    EXPECT_EQ(fu->suffixesDict().at("iphonehd"), "-retina");
}

TEST_F(FileUtilsTest, DirectoryMode) {
    CCFileUtils* fu = utils(kRetinaPhone);
    fu->setSearchMode(kCCFileUtilsSearchDirectoryMode);
    std::string hd = touch("resources-iphonehd/a.png");
    touch("a.png");
    // In directory mode the resolution folder goes between the name's own folder and its last
    // part, so sub/b.png is looked up as sub/resources-iphone/b.png. The iphonehd folder is tried
    // first and is missing here.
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
    // "one" does not exist and is passed over, and the empty entry means the bundle itself. c.png
    // is in both "two" and the bundle, so the answer shows which entry was tried first.
    fu->setSearchPath({"one", "two", ""});
    EXPECT_EQ(fu->fullPathForFilename("c.png"), second);
    std::string outside = _root + "/abs";
    fs::create_directories(outside);
    std::ofstream(outside + "/d-hd.png") << "x";
    // An absolute entry is used as it is, not joined to the bundle, and suffixes still apply
    // inside it: d.png is found as d-hd.png.
    fu->setSearchPath({outside});
    EXPECT_EQ(fu->fullPathForFilename("d.png"), outside + "/d-hd.png");
}

TEST_F(FileUtilsTest, RemoveSuffixAndStandarizePath) {
    CCFileUtils* fu = utils(kRetinaPhone);
    // An empty result means that the suffix was not in the last part of the path, which is
    // different from an unchanged path. Removing an empty suffix counts as success and returns the
    // path as given. Repeated suffixes go together, so a-hd-hd.png becomes a.png.
    struct R { const char* suffix; const char* path; const char* want; } removals[] = {
        {"-hd", "a.png", ""},  // nil: no suffix in it
        {"", "a.png", "a.png"},
        {"-hd", "dir/a-hd-hd.png", "dir/a.png"},
        {"-hd", "dir-hd/a.png", ""},  // only the last component counts
        {"-hd", "/abs/x-hd.pvr.ccz", "/abs/x.pvr.ccz"},
    };
    for (auto& r : removals) EXPECT_EQ(fu->removeSuffix(r.suffix, r.path), r.want) << r.suffix << " " << r.path;

    // The path is also tidied: "." and doubled slashes go, and ".." is folded where a folder
    // precedes it but kept at the start of a relative path. Suffixes are tried in search order,
    // and the first that applies ends the search.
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
        // a-hd.png is asked for under three device kinds with different answers, so each case
        // needs a fresh object.
        SharedInstances::resetAll();
    }
}

TEST_F(FileUtilsTest, RemoveSuffixFromFileIsCachedByPath) {
    CCFileUtils* fu = utils(kRetinaPhone);
    EXPECT_EQ(fu->removeSuffixFromFile("k-hd.png"), "k.png");
    fu->setiPhoneRetinaDisplaySuffix("-retina");  // setters do not empty the caches
    EXPECT_EQ(fu->removeSuffixFromFile("k-hd.png"), "k.png");
    fu->purgeCachedEntries();
    // With "-retina" configured, "-hd" is just part of the name and stays.
    EXPECT_EQ(fu->removeSuffixFromFile("k-hd.png"), "k-hd.png");
}

TEST_F(FileUtilsTest, LookupDictionaryOfVersionOneOnly) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string real = touch("real.png");
    // Maps the alias to a different file than v1.plist does, so a version 2 list that was wrongly
    // taken in would show by its value.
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
    // alias.png has no file of its own: the table replaces the name first, then real.png is
    // searched for. The miss a few lines up was not cached, so no purge is needed.
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), real);
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("alias.png"), real);
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");  // another version leaves the table as it was
    EXPECT_EQ(fu->filenameLookup().at("alias.png"), "real.png");
}

TEST_F(FileUtilsTest, LookupDictionaryInBinaryForm) {
    CCFileUtils* fu = utils(kRetinaPhone);
    const Value list = Value::dictionary({{"metadata", Value::dictionary({{"version", 1}})},
                                          {"filenames", Value::dictionary({{"b.png", "real.png"}})}});
    const std::vector<uint8_t> bin = PropertyList::write(list, PropertyList::Format::Binary);
    touch("lookup.plist", std::string(bin.begin(), bin.end()));
    fu->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(fu->filenameLookup().at("b.png"), "real.png");
}

// A binary lookup list {metadata: {version: 1}, filenames: {names…}, junk: extra objects} with two-byte
// references. `filenames` holds byte strings (a NUL may sit inside); `junk` is object 8 + names.size() * 2,
// and junk objects refer to each other through `ref`.
std::vector<uint8_t> ref(std::size_t i) { return {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}; }

// Object 0 is the root dictionary, 1 to 3 are its keys, 4 and 5 the metadata and filenames
// dictionaries, 6 and 7 the version key and its number. The name strings follow, then the junk.
// The root refers to the first junk object, so `junk` must not be empty.
std::string lookupWithJunk(const std::vector<std::pair<std::string, std::string>>& names,
                           const std::vector<std::vector<uint8_t>>& junk) {
    // The length sits in the low four bits of the marker, so "metadata" starts with 0x58. Strings
    // must stay below 15 bytes, because 15 announces a separate length in this format.
    auto ascii = [](const std::string& s) {
        std::vector<uint8_t> o = {static_cast<uint8_t>(0x50 | s.size())};
        o.insert(o.end(), s.begin(), s.end());
        return o;
    };
    auto refs = [](uint8_t marker, std::initializer_list<std::size_t> list) {
        std::vector<uint8_t> o = {marker};
        for (std::size_t i : list) {
            auto r = ref(i);
            o.insert(o.end(), r.begin(), r.end());
        }
        return o;
    };
    const std::size_t n = names.size(), junkAt = 8 + 2 * n;
    // The low half of a dictionary marker is its entry count, and all key references come before
    // the values. 0xD3 with {1, 2, 3, 4, 5, junkAt} therefore pairs 1 with 4, 2 with 5 and 3 with
    // the junk. `names` must also stay below 15 entries.
    std::vector<std::vector<uint8_t>> objects = {
        refs(0xD3, {1, 2, 3, 4, 5, junkAt}), ascii("metadata"), ascii("filenames"), ascii("junk"),
        refs(0xD1, {6, 7}), {static_cast<uint8_t>(0xD0 | n)}, ascii("version"), {0x10, 1}};
    // The first pass adds the key references and the second the values. For two names that gives
    // 8, 10 and then 9, 11.
    for (int part = 0; part < 2; ++part)
        for (std::size_t i = 0; i < n; ++i) {
            auto r = ref(8 + 2 * i + part);
            objects[5].insert(objects[5].end(), r.begin(), r.end());
        }
    // Key and value alternate here, which is what puts key i at 8 + 2i and its value at 9 + 2i, as
    // the references above assume.
    for (const auto& [k, v] : names) {
        objects.push_back(ascii(k));
        objects.push_back(ascii(v));
    }
    objects.insert(objects.end(), junk.begin(), junk.end());
    const std::vector<uint8_t> b = testplist::bplist(objects, 0, 2);
    return std::string(b.begin(), b.end());
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(FileUtilsTest, LookupDictionaryIsReadOnlyThroughTheBoundedReader) {
    CCFileUtils* fu = utils(kRetinaPhone);
    touch("real.png");
    const std::size_t junkAt = 8 + 2;  // after one name pair
    // Each array holds the next one twice: 2^22 copies of the last object once shared references are
    // copied out.
    std::vector<std::vector<uint8_t>> doubling;
    for (std::size_t i = 0; i < 22; ++i) {
        auto r = ref(junkAt + i + 1);
        doubling.push_back({0xA2, r[0], r[1], r[0], r[1]});
    }
    // Lands at junkAt + 22, the object that the last array refers to twice.
    doubling.push_back({0x10, 7});
    std::vector<std::vector<uint8_t>> deep;  // nested one-element arrays, deeper than any list of ours
    for (std::size_t i = 0; i < 5000; ++i) {
        auto r = ref(junkAt + i + 1);
        deep.push_back({0xA1, r[0], r[1]});
    }
    // Ends the chain; without it the last array would point past the object table, and the list
    // would be malformed rather than merely deep.
    deep.push_back({0x10, 7});
    // Closing tags in a comment ahead of a nest far deeper than the XML reader's recursion survives.
    const std::string deepXml = "<!-- " + repeat("</array>", 200000) +
                                " --><plist version=\"1.0\"><dict><key>metadata</key><dict><key>version</key>"
                                "<integer>1</integer></dict><key>filenames</key><dict><key>a.png</key>"
                                "<string>real.png</string></dict><key>junk</key>" +
                                repeat("<array>", 200000) + "</dict></plist>";
    const std::string hostile[] = {
        lookupWithJunk({{"a.png", "real.png"}}, doubling),
        lookupWithJunk({{"a.png", "real.png"}}, deep),
        deepXml,
    };
    for (const std::string& bytes : hostile) {
        touch("hostile.plist", bytes);
        fu->loadFilenameLookupDictionaryFromFile("hostile.plist");
        // Each of these lists carries version 1 and a valid a.png entry, so an empty table shows
        // that the whole list was refused, not just its junk.
        EXPECT_TRUE(fu->filenameLookup().empty());
    }
    touch("fine.plist", lookupWithJunk({{"a.png", "real.png"}}, {{0x10, 7}}));  // the same list, harmless
    fu->loadFilenameLookupDictionaryFromFile("fine.plist");
    EXPECT_EQ(fu->filenameLookup(), (CCFileUtils::Dictionary{{"a.png", "real.png"}}));
    // A NUL in a key or a replacement: that entry is left out, the others are kept.
    touch("nul.plist", lookupWithJunk({{std::string("a\0b.png", 7), "real.png"},
                                       {"c.png", "real.png"},
                                       {"d.png", std::string("re\0al.png", 9)}},
                                      {{0x10, 0}}));
    // The explicit lengths keep the NUL inside the strings. Built from the bare literals they
    // would end at "a" and "re", and the test would see ordinary names.
    fu->loadFilenameLookupDictionaryFromFile("nul.plist");
    EXPECT_EQ(fu->filenameLookup(), (CCFileUtils::Dictionary{{"c.png", "real.png"}}));
    // Replacements are names from data: none may lead out of the bundle.
    touch("escape.plist", plistXml(1, {{"x.png", "../outside.png"},
                                       {"y.png", "/etc/hostname"},
                                       {"z.png", "~/z.png"},
                                       {"w.png", "sub/../../outside.png"},
                                       {"ok.png", "sub/../real.png"}}));
    fu->loadFilenameLookupDictionaryFromFile("escape.plist");
    EXPECT_EQ(fu->filenameLookup(), (CCFileUtils::Dictionary{{"ok.png", "sub/../real.png"}}));
    // The table keeps the replacement as written, but the found path is folded to real.png. No
    // "sub" folder was created in this test, so the folding works on the text and not on the disk.
    EXPECT_EQ(fu->fullPathForFilename("ok.png"), inBundle("real.png"));
}

TEST_F(FileUtilsTest, OnlyRegularFilesAreFoundAndNamesWithANulNever) {
    CCFileUtils* fu = utils(kRetinaPhone);
    touch("dir/inner.png");
    const std::string a = touch("a.png");
    // A pipe exists under its name but is not a regular file, so a check for mere existence would
    // accept it.
    ASSERT_EQ(::mkfifo(inBundle("pipe.png").c_str(), 0600), 0);
    // A C call stops reading at the NUL, so "a.png\0.x" would pass for the existing a.png. The
    // last entry shows that the rule also covers absolute names, which are otherwise returned
    // unchanged.
    const std::string refused[] = {"dir", "dir/", "pipe.png", std::string("..\0/x", 5), std::string("a.png\0.x", 9),
                                   std::string("dir\0", 4), a + std::string("\0x", 2)};
    for (const std::string& name : refused) {
        EXPECT_EQ(fu->fullPathForFilename(name), "") << name;
        EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions(name), "") << name;
    }
    EXPECT_EQ(fu->fullPathForFilename("a.png"), a);
    EXPECT_EQ(fu->fullPathForFilename("dir/inner.png"), inBundle("dir/inner.png"));
    // An absolute search-path folder is left no more than the bundle.
    std::ofstream(_root + "/secret.png") << "s";
    touch("res/in.png");
    touch("res/sub/other.png");
    fu->setSearchPath({inBundle("res")});
    // From res this name leads to the secret.png created above, so the empty answer comes from the
    // refusal and not from a missing file.
    EXPECT_EQ(fu->fullPathForFilename("../../secret.png"), "");
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("../../secret.png"), "");
    EXPECT_EQ(fu->fullPathForFilename("in.png"), inBundle("res/in.png"));
    // This variant keeps the ".." in its answer, unlike fullPathForFilename. The path can be
    // opened only because res/sub exists, which is why other.png was created there.
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("sub/../in.png"), inBundle("res/sub/../in.png"));
}

TEST_F(FileUtilsTest, NamesFromDataFilesStayInTheirFolder) {
    CCFileUtils* fu = utils(kRetinaPhone);
    const std::string docs = _root + "/docs/a.plist";
    struct Case {
        std::string name, dataFile, expected;
    };
    // How far a name may climb depends on where its data file lies. Inside the bundle the limit is
    // the bundle, so "../t.png" works from labels/ but not from the top. For a data file elsewhere
    // the limit is its own folder, so even "../bundle/t.png" is refused.
    const Case cases[] = {
        {"t.png", "labels/a.plist", "labels/t.png"},
        {"./sub/t.png", "labels/a.plist", "labels/sub/t.png"},
        {"../t.png", "labels/a.plist", "t.png"},
        {"t.png", "a.plist", "t.png"},
        {"../t.png", "a.plist", ""},
        {"../../t.png", "labels/a.plist", ""},
        {"x/../../../t.png", "labels/a.plist", ""},
        {"../t.png", inBundle("labels/a.plist"), inBundle("t.png")},
        {"../../t.png", inBundle("labels/a.plist"), ""},
        {"t.png", docs, _root + "/docs/t.png"},
        {"../t.png", docs, ""},
        {"../bundle/t.png", docs, ""},
        {"/etc/hostname", "labels/a.plist", ""},
        {"~/t.png", "labels/a.plist", ""},
        {"", "labels/a.plist", ""},
        {std::string("t.png\0../x", 11), "labels/a.plist", ""},
        {"t.png", std::string("labels\0/a.plist", 15), ""},
    };
    // None of these files is created: the answer is worked out from the names alone and does not
    // promise that the file exists.
    for (const Case& c : cases) EXPECT_EQ(fu->pathForNameInFile(c.name, c.dataFile), c.expected) << c.name << " in " << c.dataFile;
    EXPECT_TRUE(CCFileUtils::isSafeDataName("sheets/a.plist"));
    EXPECT_TRUE(CCFileUtils::isSafeDataName("sheets/../a.plist"));
    // Depth is what counts: "sheets" goes down one level, the first ".." returns to the start and
    // the second leaves it.
    EXPECT_FALSE(CCFileUtils::isSafeDataName("sheets/../../a.plist"));
    EXPECT_FALSE(CCFileUtils::isSafeDataName("/a.plist"));
    EXPECT_FALSE(CCFileUtils::isSafeDataName(std::string("a\0", 2)));
    EXPECT_FALSE(CCFileUtils::isSafeDataName(""));
}

TEST_F(FileUtilsTest, IgnoringResolutionsFindsThePlainFile) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::string plain = touch("a.png");
    touch("a-hd.png");
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("a.png"), plain);
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("none.png"), "");
    EXPECT_EQ(fu->fullPathFromRelativePathIgnoringResolutions("none.png"), "none.png");
    // An absolute name comes back unchanged here too, although no such file was created.
    EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions("/abs/q.png"), "/abs/q.png");
}

TEST_F(FileUtilsTest, NamesThatClimbOutOfTheBundleAreRefused) {
    CCFileUtils* fu = utils(kRetinaPhone);
    std::ofstream(_root + "/secret.png") << "s";
    // Both the plain and the suffixed file exist outside the bundle, so a name that slipped
    // through would give a path instead of an empty answer.
    std::ofstream(_root + "/secret-hd.png") << "s";
    std::string inside = touch("sub/in.png");
    touch("a.png");
    // The last name leaves the bundle, enters it again by its folder name and leaves once more.
    for (const char* name : {"../secret.png", "sub/../../secret.png", "./../secret.png", "sub/../../bundle/../secret.png"}) {
        EXPECT_EQ(fu->fullPathForFilename(name), "") << name;
        EXPECT_EQ(fu->fullPathForFilenameIgnoringResolutions(name), "") << name;
        EXPECT_FALSE(fu->iPhoneRetinaDisplayFileExistsAtPath(name)) << name;
    }
    // The name itself is harmless here; it is the search path entry that leads outside.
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
    // f.png exists but f-hd.png does not, and the plain file alone is not enough.
    EXPECT_FALSE(fu->iPhoneRetinaDisplayFileExistsAtPath("f.png"));
    EXPECT_TRUE(fu->iPadFileExistsAtPath("t.png"));  // the plain t.png need not exist
    EXPECT_FALSE(fu->iPadRetinaDisplayFileExistsAtPath("t.png"));
    EXPECT_TRUE(fu->fileExistsAtPath(inBundle("e.png"), "-hd"));
}

TEST_F(FileUtilsTest, BundleFolderFromTheEnvironment) {
    setenv("OBEL_BUNDLE_DIR", _bundle.c_str(), 1);
    // The environment is read again only by a new object. The test calls sharedFileUtils()
    // directly because utils() would set the bundle path itself and hide the value under test.
    SharedInstances::resetAll();
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->bundlePath(), _bundle);
    unsetenv("OBEL_BUNDLE_DIR");
    SharedInstances::resetAll();
    std::string def = CCFileUtils::sharedFileUtils()->bundlePath();
    EXPECT_EQ(fs::path(def).filename(), "bundle");
    // The temporary folder is called "bundle" too, so the check on the last part alone would not
    // tell the default from the old value.
    EXPECT_NE(def, _bundle);
}

TEST_F(FileUtilsTest, SharedObjectIsRecreatedAfterTeardown) {
    CCFileUtils* a = utils(kRetinaPhone);
    EXPECT_EQ(CCFileUtils::sharedFileUtils(), a);
    // sharedFileUtils() does not retain on behalf of the caller: two calls still leave a count of
    // one.
    EXPECT_EQ(a->retainCount(), 1u);
    SharedInstances::resetAll();
    // `a` must not be used after the reset. The new object may get the same address, so the test
    // checks for default settings and does not compare the pointers.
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
                // Offsets each thread by its number, so threads in the same round ask for
                // different names while all of them keep returning to the same 20.
                int i = (round + t) % 20;
                std::string n = "n" + std::to_string(i);
                if (fu->fullPathForFilename(n + ".png") != inBundle(n + "-hd.png")) ++wrong;
                if (fu->standarizePath(n + "-hd.png") != n + ".png") ++wrong;
            }
        });
    for (int round = 0; round < 200; ++round) fu->purgeCachedEntries();
    // Joining comes before the count is read, and a std::thread destroyed while still joinable
    // would terminate the program.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(HdFileName, InsertsHdOnlyAtContentScaleTwo) {
    // The scale is a global shared with the other tests in the process, so it is put back at the
    // end. EXPECT_EQ carries on after a failure, so the restoring line is still reached.
    float saved = ccContentScale;
    // A scale of 1.5 adds nothing, just like 1. In "a.b/c" the dot belongs to the folder, so the
    // suffix goes at the end of the name.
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
