// The strings table: the text of a key in the chosen language, the key itself when missing, the language
// choice and its fallbacks, and tables that cannot be used (logged, never shown as text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempAppHome.h"
#include "TestBundle.h"
#include "app/Localized.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"

using obeltest::Bytes;
using obeltest::TestBundle;

namespace {

Bytes plist(const Value& v) {
    bool ok = false;
    Bytes out = PropertyList::write(v, PropertyList::Format::XML, &ok);
    EXPECT_TRUE(ok);
    return out;
}

Bytes table(const char* tip, const char* note = "Lives are full") {
    return plist(Value::dictionary({{"fresh_2", tip}, {"local_notifaction", note}}));
}

class LocalizedTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle.writeFile("Localizable.strings", table("Match three."));
        bundle.writeFile("zh-Hans.lproj/Localizable.strings", table("三个同色就消除。", "体力满了"));
    }
    void TearDown() override { SharedInstances::resetAll(); }
    TestBundle bundle{"strings"};
};

}  // namespace

TEST_F(LocalizedTest, TextOfTheKeyOrTheKeyItself) {
    Localized::setLanguages({"en"});
    EXPECT_EQ(Localized::text("fresh_2"), "Match three.");
    EXPECT_EQ(Localized::text("local_notifaction"), "Lives are full");
    EXPECT_EQ(Localized::text("fresh_3"), "fresh_3");
    EXPECT_EQ(Localized::text(""), "");
    EXPECT_EQ(Localized::tableName(), "Localizable.strings");
}

TEST_F(LocalizedTest, LanguageChoiceAndFallbacks) {
    struct Case {
        std::vector<std::string> languages;
        const char* tip;
        const char* table;
    };
    const std::vector<Case> cases = {
        {{"zh-Hans"}, "三个同色就消除。", "zh-Hans.lproj/Localizable.strings"},
        {{"de", "zh-Hans"}, "三个同色就消除。", "zh-Hans.lproj/Localizable.strings"},  // the first one with a table
        {{"zh-Hant"}, "Match three.", "Localizable.strings"},                          // no table of its own: English
        {{"fr"}, "Match three.", "Localizable.strings"},
        {{"../zh-Hans"}, "Match three.", "Localizable.strings"},  // a tag that is not a plain name is not looked up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.front());
        Localized::setLanguages(c.languages);
        EXPECT_EQ(Localized::text("fresh_2"), c.tip);
        EXPECT_EQ(Localized::tableName(), c.table);
    }
}

TEST_F(LocalizedTest, BaseLanguageFolderServesItsRegions) {
    bundle.writeFile("pt.lproj/Localizable.strings", table("Combine três."));
    Localized::setLanguages({"pt-PT"});
    EXPECT_EQ(Localized::text("fresh_2"), "Combine três.");
    EXPECT_EQ(Localized::candidateNames({"pt-PT", "en"}),
              (std::vector<std::string>{"pt-PT.lproj/Localizable.strings", "pt.lproj/Localizable.strings",
                                        "en.lproj/Localizable.strings", "Localizable.strings"}));
}

TEST_F(LocalizedTest, LanguageFromTheEnvironment) {
    ScopedEnv pin("OBEL_LANGUAGE", std::nullopt);
    ScopedEnv list("LANGUAGE", std::nullopt);
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv messages("LC_MESSAGES", std::nullopt);
    {
        ScopedEnv lang("LANG", std::string("zh_CN.UTF-8"));
        Localized::setLanguages({});
        EXPECT_EQ(Localized::text("fresh_2"), "三个同色就消除。");
    }
    {
        ScopedEnv lang("LANG", std::string("C"));
        Localized::setLanguages({});
        EXPECT_EQ(Localized::text("fresh_2"), "Match three.");
    }
}

// A table that cannot be used is logged and the next one is tried; with none left, keys show.
TEST_F(LocalizedTest, UnusableTablesAreSkippedWithALog) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"not a property list", obeltest::bytesOf("fresh_2 = \"x\";")},
        {"truncated", [] { Bytes b = table("x"); b.resize(b.size() / 2); return b; }()},
        {"an array", plist(Value::array({"fresh_2", "x"}))},
        {"too large", Bytes(Localized::kMaxFileSize + 1, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bundle.writeFile("zh-Hans.lproj/Localizable.strings", c.bytes);
        Localized::setLanguages({"zh-Hans"});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Localized::text("fresh_2"), "Match three.");  // the English table after it
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("zh-Hans.lproj/Localizable.strings"), std::string::npos) << log;
        // Broken English as well: only keys are left.
        bundle.writeFile("Localizable.strings", c.bytes);
        Localized::reload();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Localized::text("fresh_2"), "fresh_2");
        EXPECT_EQ(Localized::tableName(), "");
        ::testing::internal::GetCapturedStderr();
        bundle.writeFile("Localizable.strings", table("Match three."));
    }
}

TEST_F(LocalizedTest, DirectoryInPlaceOfATableIsNotRead) {
    bundle.writeFile("fr.lproj/Localizable.strings/inner", table("x"));
    Localized::setLanguages({"fr"});
    EXPECT_EQ(Localized::text("fresh_2"), "Match three.");
}

TEST_F(LocalizedTest, SizeCapAndValuesThatAreNotText) {
    // A dictionary padded to exactly the cap is read; one byte more is not.
    Bytes exact = plist(Value::dictionary({{"a", "b"}, {"n", 5}, {"d", Value::dictionary({{"x", "y"}})}}));
    exact.insert(exact.end(), Localized::kMaxFileSize - exact.size(), '\n');
    Localized::Table t;
    std::string error;
    ASSERT_TRUE(Localized::parseTable(exact.data(), exact.size(), t, &error)) << error;
    EXPECT_EQ(t, (Localized::Table{{"a", "b"}}));  // the number and the dictionary are left out
    exact.push_back('\n');
    EXPECT_FALSE(Localized::parseTable(exact.data(), exact.size(), t, &error));
    EXPECT_EQ(error, "too large");
    EXPECT_TRUE(t.empty());
    // A key whose value is not text reads as the key.
    bundle.writeFile("Localizable.strings", plist(Value::dictionary({{"fresh_2", 7}})));
    Localized::setLanguages({"en"});
    EXPECT_EQ(Localized::text("fresh_2"), "fresh_2");
}

// The content kit's tables hold every tip, in both languages.
TEST(LocalizedContentTest, BundleTablesHoldEveryTip) {
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    for (const char* lang : {"en", "zh-Hans"}) {
        Localized::setLanguages({lang});
        for (int i = 2; i <= 15; ++i) {
            const std::string key = "fresh_" + std::to_string(i);
            EXPECT_NE(Localized::text(key), key) << lang;
        }
        EXPECT_NE(Localized::text("local_notifaction"), "local_notifaction") << lang;
    }
    Localized::setLanguages({"zh-Hans"});
    EXPECT_EQ(Localized::text("fresh_15"), "别让球链滚进洞里！");
    SharedInstances::resetAll();
}
