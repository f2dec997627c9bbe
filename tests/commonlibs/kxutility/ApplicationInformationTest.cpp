/*
 * Checks what the application reports about itself from its bundle's Info.plist, and which web
 * addresses it will hand to the system. The bundle tests set up a temporary application home, put
 * a property list or pictures in it, then query KXApplicationInformation and the Bundle functions,
 * which must agree with the file as it stands at that moment. Language and device profile are
 * process-wide inputs, so they are overridden by scoped objects that must outlive the query they
 * affect. The opener tests replace the platform's URL backend with a recorder, so nothing reaches
 * a real browser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXNSBundleExtention.h"
#include "KXUtility/KXRatingUtility.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/UIImage.h"
#include "TempAppHome.h"
#include "platform/DeviceProfile.h"
#include "platform/RasterImage.h"
#include "platform/URLOpener.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"

namespace {
namespace fs = std::filesystem;
using std::nullopt;
using std::optional;
using std::string;
namespace Bundle = NSBundle_KXNSBundleExtention;

const string kFixture = string(OBEL_TEST_DATA_DIR) + "/bundle";

TEST(ApplicationInformation, ReadsTheFixture) {
    TempAppHome home(kFixture);
    KXApplicationInformation* info = KXApplicationInformation::instance();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dictionary()["CFBundleIdentifier"].asString(), "com.quillaby.obel.test");
    auto* id = dynamic_cast<NSString*>(info->valueForItem("CFBundleIdentifier"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->str(), "com.quillaby.obel.test");
    EXPECT_EQ(dynamic_cast<NSString*>(info->valueForItem("CFBundleVersion"))->str(), "1.2.3");
    auto* files = dynamic_cast<NSArray*>(info->valueForItem("CFBundleIconFiles"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->count(), 2u);
    auto* store = dynamic_cast<NSNumber*>(info->valueForItem("KXAppStoreID"));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->intValue(), 123);
    EXPECT_EQ(info->valueForItem("NoSuchKey"), nullptr);
    EXPECT_EQ(info->valueForItem("CFBundleIconFile"), nullptr);  // the fixture has no picture

    EXPECT_EQ(Bundle::version()->GnuVersion(), "1.2.3");
    EXPECT_EQ(Bundle::iTunesSaleID(), 123u);
    EXPECT_EQ(Bundle::bundleName(), optional<string>("Obel EN"));
}

// A lookup tries the current language first, then the development region, then the plain
// Info.plist value. The inner blocks end one language override before the next begins.
TEST(ApplicationInformation, LocalizedEntriesComeFirst) {
    TempAppHome home(kFixture);
    {
        ScopedEnv lang("OBEL_LANGUAGE", string("zh-Hans"));
        // Hex escapes spell out the UTF-8 bytes, so the expectation does not depend on the source
        // file's encoding.
        EXPECT_EQ(Bundle::displayTitle(), optional<string>("\xE6\xAC\xA7\xE8\xB4\x9D"));
        EXPECT_EQ(Bundle::bundleName(), optional<string>("obel"));  // not localized there: the plain value
    }
    {
        ScopedEnv lang("OBEL_LANGUAGE", string("fr"));  // no "fr.lproj": the development region's
        EXPECT_EQ(Bundle::displayTitle(), optional<string>("Obel!"));
    }
    ScopedEnv lang("OBEL_LANGUAGE", string("../.."));  // never a path
    EXPECT_EQ(Bundle::displayTitle(), optional<string>("Obel!"));
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own home and
// no Info.plist left by another.
class TempBundle : public ::testing::Test {
protected:
    TempAppHome home;
    // A failed ASSERT here returns from this helper only; the calling test records the failure but
    // keeps running.
    void writeInfo(const Value& info) { ASSERT_TRUE(PropertyList::writeFile(info, home.bundle() + "/Info.plist")); }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it back. Binary mode keeps the bytes exactly as given.
    void writeRaw(const string& bytes) { std::ofstream(home.bundle() + "/Info.plist", std::ios::binary) << bytes; }
};

TEST_F(TempBundle, StoreIdentifierTable) {
    struct Case {
        Value stored;
        uint64_t saleID;
        int itemValue;
    };
    // The two readings differ on purpose. The sale ID takes a whole unsigned 64-bit number or
    // gives 0, so "12abc" and "-5" are 0, while the item value keeps leading digits and sign,
    // giving 12 and -5. At the top, 18446744073709551615 still fits the sale ID, one more
    // overflows to 0, and the item value stops at INT32_MAX for both.
    const Case cases[] = {{Value("123"), 123, 123},
                          {Value(), 0, 0},  // missing
                          {Value("12abc"), 0, 12},
                          {Value(456), 456, 456},
                          {Value("-5"), 0, -5},
                          {Value(""), 0, 0},
                          {Value("18446744073709551615"), UINT64_MAX, INT32_MAX},
                          {Value("18446744073709551616"), 0, INT32_MAX},
                          {Value::array({1}), 0, 0}};
    for (const Case& c : cases) {
        Value info = Value::dictionary({{"CFBundleVersion", "2.0"}});
        // A null case leaves the key out entirely, which is how the missing entry is tested.
        if (!c.stored.isNull()) info.set("KXAppStoreID", c.stored);
        writeInfo(info);
        EXPECT_EQ(Bundle::iTunesSaleID(), c.saleID) << c.stored.toJSONString();
        auto* n = dynamic_cast<NSNumber*>(KXApplicationInformation::instance()->valueForItem("KXAppStoreID"));
        // This key yields a number object even when absent, unlike other missing keys, which yield
        // null.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->intValue(), c.itemValue) << c.stored.toJSONString();
    }
}

TEST_F(TempBundle, IconRuleTable) {
    struct Case {
        const char* profile;
        Value files;  // CFBundleIconFiles (null: absent)
        Value file;   // CFBundleIconFile (null: absent)
        optional<string> expected;
    };
    const Value both = Value::array({"Icon.png", "Icon-72.png"});
    // A list entry wins only if it suits the device; otherwise the single file is used. With just
    // Icon.png listed, a tablet falls back to legacy.png, but once Icon-72.png is listed too it
    // takes that. No match and no single file gives no name.
    const Case cases[] = {
        {"phone", Value::array({"Icon.png"}), Value("legacy.png"), "Icon.png"},
        {"tablet", Value::array({"Icon.png"}), Value("legacy.png"), "legacy.png"},
        {"tablet", both, Value("legacy.png"), "Icon-72.png"},
        {"phone@2x", both, Value(), "Icon.png"},
        {"phone", Value::array({"Icon@2x.png"}), Value("legacy.png"), "legacy.png"},
        {"phone", Value(), Value("legacy.png"), "legacy.png"},
        {"phone", Value(), Value(), nullopt},
        {"tablet", Value("Icon-72.png"), Value(), nullopt},  // not a list
    };
    for (const Case& c : cases) {
        Value info = Value::dictionary();
        if (!c.files.isNull()) info.set("CFBundleIconFiles", c.files);
        if (!c.file.isNull()) info.set("CFBundleIconFile", c.file);
        writeInfo(info);
        platform::ScopedDeviceProfile p(c.profile);
        EXPECT_EQ(Bundle::adaptiveIconFilename(), c.expected) << c.profile << " " << c.files.toJSONString();
    }
}

TEST_F(TempBundle, MalformedListsGiveMissingValues) {
    // In order: empty, not XML, a root that is not a dictionary, XML cut off midway, and a file
    // one byte over the size limit.
    const string bad[] = {"", "garbage", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>",
                          "<?xml version=\"1.0\"?><plist><dict><key>a</key>", string(KXApplicationInformation::kMaxFileSize + 1, ' ')};
    for (const string& bytes : bad) {
        writeRaw(bytes);
        KXApplicationInformation* info = KXApplicationInformation::instance();
        ASSERT_NE(info, nullptr);
        // Only the first 40 bytes are printed, since the last case is larger than the size limit.
        EXPECT_TRUE(info->dictionary().isNull()) << bytes.substr(0, 40);
        EXPECT_EQ(info->valueForItem("CFBundleIdentifier"), nullptr);
        EXPECT_EQ(dynamic_cast<NSNumber*>(info->valueForItem("KXAppStoreID"))->intValue(), 0);
        EXPECT_EQ(Bundle::iTunesSaleID(), 0u);
        EXPECT_EQ(Bundle::displayTitle(), nullopt);
        EXPECT_EQ(Bundle::version()->value(), 0u);
    }
    // The file has to go first, because a folder cannot be created under a name a file already
    // holds.
    fs::remove(home.bundle() + "/Info.plist");
    fs::create_directories(home.bundle() + "/Info.plist");  // a folder by that name
    EXPECT_TRUE(KXApplicationInformation::instance()->dictionary().isNull());
}

TEST_F(TempBundle, EachInstanceReadsAfresh) {
    writeInfo(Value::dictionary({{"CFBundleVersion", "1.0"}}));
    KXApplicationInformation* first = KXApplicationInformation::instance();
    writeInfo(Value::dictionary({{"CFBundleVersion", "2.0"}}));
    KXApplicationInformation* second = KXApplicationInformation::instance();
    EXPECT_NE(first, second);
    // The first instance still answers 1.0 after the file was rewritten, so it holds what it read
    // at creation.
    EXPECT_EQ(first->dictionary()["CFBundleVersion"].asString(), "1.0");
    EXPECT_EQ(second->dictionary()["CFBundleVersion"].asString(), "2.0");
}

TEST_F(TempBundle, IconFileItemIsThePicture) {
    // Four bytes per pixel, so 4 x 4 pixels need 64 bytes. Only sizes are checked later, not
    // colours.
    const std::vector<uint8_t> red(4 * 4 * 4, 0xFF);
    ASSERT_TRUE(platform::RasterImage::writePNG(home.bundle() + "/Icon.png", 4, 4, red.data()));
    // The temporary vector lives until the full statement ends, so its data pointer stays valid
    // throughout the call.
    ASSERT_TRUE(platform::RasterImage::writePNG(home.bundle() + "/Icon@2x.png", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF).data()));
    writeInfo(Value::dictionary({{"CFBundleIconFile", "Icon.png"}}));
    {
        platform::ScopedDeviceProfile p("phone");
        auto* icon = dynamic_cast<UIImage*>(KXApplicationInformation::instance()->valueForItem("CFBundleIconFile"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->image()->width(), 4u);
        EXPECT_EQ(icon->scale(), 1.0f);
    }
    {
        platform::ScopedDeviceProfile p("phone@2x");
        auto* icon = dynamic_cast<UIImage*>(KXApplicationInformation::instance()->valueForItem("CFBundleIconFile"));
        ASSERT_NE(icon, nullptr);
        // The @2x file is chosen although the list names Icon.png: 8 pixels at scale 2 cover the
        // same 4 points as the plain picture.
        EXPECT_EQ(icon->image()->width(), 8u);
        EXPECT_EQ(icon->scale(), 2.0f);
    }
    // The first three names point outside the bundle's own files, and ../Icon.png is refused even
    // though an Icon.png exists inside. The last is well formed but has no file.
    for (const char* name : {"../Icon.png", "/etc/passwd", "..", "Missing.png"}) {
        writeInfo(Value::dictionary({{"CFBundleIconFile", name}}));
        EXPECT_EQ(KXApplicationInformation::instance()->valueForItem("CFBundleIconFile"), nullptr) << name;
    }
    EXPECT_NE(UIImage::imageNamed("Icon"), nullptr);  // ".png" assumed
}

class RecordingOpener : public ::testing::Test {
protected:
    std::vector<string> opened;
    void SetUp() override {
        // The recorder captures this fixture by pointer, so TearDown must remove it before the
        // object is destroyed.
        platform::setURLOpenerBackend([this](const string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { platform::setURLOpenerBackend(nullptr); }
};

TEST_F(RecordingOpener, StorePagesGoThroughTheOpener) {
    KXRatingUtility::iTunesWithID(123);
    KXRatingUtility::reviewWithID(123);  // "itms-apps:" is refused before the backend
    EXPECT_EQ(opened, (std::vector<string>{"http://itunes.apple.com/us/app/id123?mt=8"}));
    EXPECT_EQ(KXRatingUtility::reviewURLWithID(0),
              "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=0");
    // The identifier is printed as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(KXRatingUtility::iTunesURLWithID(3000000000u), "http://itunes.apple.com/us/app/id-1294967296?mt=8");
}

TEST_F(RecordingOpener, OnlyHttpAndHttpsAreOpened) {
    // The scheme is matched without regard to case but must start the string, so a leading space
    // fails. A host is required, and spaces or line breaks are refused.
    const std::pair<const char*, bool> table[] = {
        {"https://example.com/", true},  {"HTTP://example.com", true},   {"http://a", true},
        {"javascript:alert(1)", false},  {"file:///etc/passwd", false},  {"itms-apps://itunes.apple.com/x", false},
        {"https://", false},             {"http:///etc/passwd", false},  {"https://a b", false},
        {"https://a\nb", false},         {"ftp://example.com", false},   {"", false},
        {"httpx://example.com", false},  {" https://example.com", false}};
    for (const auto& [url, ok] : table) {
        opened.clear();
        EXPECT_EQ(platform::openURL(url), ok) << url;
        // Checks the backend as well as the result: a refused address must never have been passed
        // on.
        EXPECT_EQ(opened.size(), ok ? 1u : 0u) << url;
    }
    platform::setURLOpenerBackend(nullptr);
    EXPECT_FALSE(platform::openURL("https://example.com/"));  // no browser: not opened
}

}  // namespace
