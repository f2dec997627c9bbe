// The ball-frame helper: frame names, the 840 fixed frame slots (a missing frame leaves its slot empty),
// colours and frames outside the range, the same-colour-clear descriptions, and numbers with grouping in the
// C locale and in locales with other groupings.
#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <memory>

#include "HeadlessGL.h"
#include "TempAppHome.h"
#include "TestBundle.h"
#include "app/Helper.h"
#include "platform/GLContext.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"

namespace {

// Exercises the shared Helper object: frame names, the frame table copied from the sprite frame
// cache, dictionaries read from the bundle, and number text. The fixture gives each test a bundle
// and a small GL context, which the texture behind the frames needs. Helper keeps its state
// between calls, so a test must call updateFrameCaches() after changing the cache, and
// Helper::end() before it expects a new singleton to pick up changed files or environment.
// Expected frames come straight from the cache, so the tests compare pointers and not pixels.
class HelperTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to make textures
    // without a context.
    void SetUp() override {
        gl = obeltest::headlessGL(8, 8);
        ASSERT_TRUE(gl);
    }
    // Every roll frame but the skipped one, cut from one small texture made in code.
    void loadFramesExcept(const std::string& skipped) {
        // All frames share this texture and the same 4 by 4 corner. That is enough because each
        // frame is a separate object and the tests tell them apart by address.
        CCTexture2D* t = obeltest::quadrantTexture(8, 8);
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        // Colours count from 1 and frames from 0, which gives 7 * 120 = 840 names. With one of
        // them skipped, 839 frames reach the cache.
        for (int c = 1; c <= 7; ++c)
            for (int f = 0; f < 120; ++f) {
                const std::string name = std::to_string(c) + "_" + std::to_string(f) + ".png";
                if (name != skipped) cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(t, CGRectMake(0, 0, 4, 4)), name);
            }
    }
    static CCSpriteFrame* named(const std::string& name) {
        return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    }

    obeltest::TestBundle bundle{"helper"};
    std::unique_ptr<platform::GLContext> gl;
};

// A locale whose numbers group as given, with the given separator.
struct Grouping : std::numpunct<char> {
    Grouping(char sep, std::string groups) : sep_(sep), groups_(std::move(groups)) {}
    char do_thousands_sep() const override { return sep_; }
    // Each byte is a group size, counted from the right, and the last size repeats. CHAR_MAX
    // instead ends the grouping, so the remaining digits stay together.
    std::string do_grouping() const override { return groups_; }
    char sep_;
    std::string groups_;
};

}  // namespace

TEST_F(HelperTest, FrameNamesAreColourMajor) {
    Helper* h = Helper::singleton();
    EXPECT_EQ(h, Helper::singleton());
    const struct {
        int color, frame;
        const char* name;
    } cases[] = {{1, 0, "1_0.png"},   {7, 119, "7_119.png"}, {3, 45, "3_45.png"}, {2, 119, "2_119.png"},
                 {0, 0, ""},          {8, 0, ""},            {1, 120, ""},        {1, -1, ""},
                 {INT_MIN, 0, ""},    {1, INT_MAX, ""}};
    // A bad pair must give an empty name and not run on into a neighbour: (1, 120) may not become
    // 2_0.png. The INT_MIN and INT_MAX rows catch index arithmetic done before the range check.
    for (const auto& c : cases) EXPECT_EQ(h->frameName(c.color, c.frame), c.name) << c.color << "," << c.frame;
}

TEST_F(HelperTest, FrameSlotsStayFixedWhenAFrameIsMissing) {
    Helper* h = Helper::singleton();
    EXPECT_EQ(h->frame(2, 0), nullptr);  // nothing before the first refill
    loadFramesExcept("3_5.png");
    h->updateFrameCaches();
    EXPECT_EQ(h->frame(2, 0), named("2_0.png"));
    EXPECT_EQ(h->frame(1, 0), named("1_0.png"));
    // This slot and 3_6 lie after the gap left by 3_5. If the table were packed, both would hold
    // the frame that follows the one asked for.
    EXPECT_EQ(h->frame(7, 119), named("7_119.png"));
    EXPECT_EQ(h->frame(3, 6), named("3_6.png"));
    EXPECT_EQ(h->frame(3, 4), named("3_4.png"));
    EXPECT_EQ(h->frame(3, 5), nullptr);
    // The comparison with named() would also pass if both sides were null, so this proves that the
    // frame is really there.
    EXPECT_NE(h->frame(3, 6), nullptr);
    for (auto [c, f] : {std::pair{0, 0}, {8, 0}, {1, 120}, {1, -1}, {-5, -5}}) EXPECT_EQ(h->frame(c, f), nullptr);
    // A refill after the sheets change follows the cache.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("2_0.png");
    // The refill must empty the slot of a frame that has left the cache and not keep the old
    // pointer, while 2_1 stays in its own slot.
    h->updateFrameCaches();
    EXPECT_EQ(h->frame(2, 0), nullptr);
    EXPECT_EQ(h->frame(2, 1), named("2_1.png"));
}

TEST_F(HelperTest, SameColourClearDescriptionsFromTheBundle) {
    EXPECT_EQ(Helper::singleton()->sameColorClearEffect1(), nullptr);
    EXPECT_EQ(Helper::singleton()->sameColorClearEffect2(), nullptr);
    // The singleton above was made while the bundle had neither file. Ending it lets the next one
    // read the files written below.
    Helper::end();
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(NSNumber::numberWithInt(24), "maxParticles");
    ASSERT_TRUE(d->writeToFile(bundle.path("sccpointed.plist"), true));
    // The second file exists but cannot be parsed. It must give null without spoiling the first
    // dictionary.
    bundle.writeFile("sccpointed2.plist", obeltest::bytesOf("not a property list"));
    Helper* h = Helper::singleton();
    ASSERT_NE(h->sameColorClearEffect1(), nullptr);
    EXPECT_NE(h->sameColorClearEffect1()->objectForKey("maxParticles"), nullptr);
    EXPECT_EQ(h->sameColorClearEffect2(), nullptr);
}

TEST_F(HelperTest, TheUsersLocaleDecidesAndTheCLocaleGroupsByThree) {
    // LC_ALL outranks the other locale variables, so the result does not depend on the machine's
    // settings. It has to be set before the new Helper is made.
    ScopedEnv all("LC_ALL", std::string("C"));
    Helper::end();
    EXPECT_EQ(Helper::singleton()->stringWithComma(0), "0");
    EXPECT_EQ(Helper::singleton()->stringWithComma(1000), "1,000");
    EXPECT_EQ(Helper::singleton()->stringWithComma(1234567), "1,234,567");
    // An unknown locale name is no error: the C rules apply.
    ScopedEnv unknown("LC_ALL", std::string("xx_NOWHERE.UTF-8"));
    Helper::end();
    EXPECT_EQ(Helper::singleton()->stringWithComma(1234567), "1,234,567");
}

TEST_F(HelperTest, NumbersWithGrouping) {
    Helper* h = Helper::singleton();
    h->setNumberLocale(std::locale::classic());  // no grouping of its own: "," every three digits
    // -999 checks that the sign is not counted as a digit, which would give "-,999". INT32_MIN has
    // no positive counterpart in 32 bits, so its magnitude needs a wider or unsigned type.
    const struct {
        int32_t n;
        const char* text;
    } plain[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},      {-1000, "-1,000"},
                 {100000, "100,000"}, {1234567, "1,234,567"}, {-999, "-999"},       {INT32_MAX, "2,147,483,647"},
                 {INT32_MIN, "-2,147,483,648"}};
    for (const auto& c : plain) EXPECT_EQ(h->stringWithComma(c.n), c.text) << c.n;

    // With "\3\2", 123456789 splits from the right into 789, then 56, 34 and 12. With CHAR_MAX
    // after the 3, 1234567 gives up one group and leaves 1234 whole.
    const struct {
        char sep;
        std::string groups;
        int32_t n;
        const char* text;
    } grouped[] = {
        {'.', "\3", 1234567, "1.234.567"},         {'.', "\3", 0, "0"},
        {',', "\3\2", 123456789, "12,34,56,789"},  {',', "\3\2", 1000, "1,000"},
        {' ', "\4", 12345678, "1234 5678"},        {',', std::string("\3") + char(CHAR_MAX), 1234567, "1234,567"},
        {',', "\1", -123, "-1,2,3"},
    };
    for (const auto& g : grouped) {
        // The locale owns the facet and deletes it with its last copy, because Grouping leaves the
        // facet's reference count argument at 0.
        h->setNumberLocale(std::locale(std::locale::classic(), new Grouping(g.sep, g.groups)));
        EXPECT_EQ(h->stringWithComma(g.n), g.text) << g.n;
    }
}
