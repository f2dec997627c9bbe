/*
 * Checks how the text of a font descriptor becomes glyphs, kerning, a page name and padding, and
 * how loaded configurations are cached. Most tests pass text straight to the parser through
 * fromText; those on the BMFontFiles fixture write real files and go through lookup or the cache.
 * A malformed line costs only itself, while text that is not UTF-8 makes the whole configuration
 * null. The cache tests read retain counts, so they drain an inner autorelease pool first, leaving
 * just the references of the cache and the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "LabelTestSupport.h"
#include "director/CCDirector.h"
#include "labels/CCBMFontConfiguration.h"
#include "labels/CCLabelBMFont.h"
#include "support/NSObject.h"

using namespace labeltest;

namespace {

// Answers null when the parser refuses the text. The name is not opened: it supplies the folder
// that page names are joined to, and the default has none, so a page name comes out without a
// prefix.
CCBMFontConfiguration* fromText(const std::string& text, const std::string& name = "t.fnt") {
    return obelCreate<CCBMFontConfiguration>(
        [&](CCBMFontConfiguration* c) { return c->initWithFNTText(text, name); });
}

}  // namespace

TEST(BMFontConfiguration, ReadsGlyphsLineHeightPageAndKerning) {
    CCBMFontConfiguration* c = fromText(kTestFont, "fonts/test.fnt");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->commonHeight(), 20);
    // The folder comes from the name given to the parser, here "fonts/".
    EXPECT_EQ(c->atlasName(), "fonts/test.png");
    EXPECT_EQ(c->glyphCount(), 5u);
    const ccBMFontDef* b = c->fontDefForCharacter(u'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->charID, 66);
    EXPECT_EQ(b->rect, CGRectMake(10, 0, 10, 16));
    EXPECT_EQ(b->xOffset, 1);
    EXPECT_EQ(b->yOffset, 2);
    EXPECT_EQ(b->xAdvance, 12);
    // An advance smaller than the width is kept as it is.
    const ccBMFontDef* w = c->fontDefForCharacter(u'W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rect.size.width, 14);
    EXPECT_EQ(w->xAdvance, 12);
    // The pair key is first << 16 | second.
    EXPECT_EQ(ccBMFontKerningKey(65, 86), (65u << 16) | 86u);
    // The key depends on the order of the pair: A then B is (65 << 16) + 66 = 4259906 and is
    // listed, B then A is another key. A pair that is not listed reads 0, the same as no
    // adjustment.
    EXPECT_EQ(c->kerningAmountForKey(ccBMFontKerningKey(u'A', u'B')), -2);
    EXPECT_EQ(c->kerningAmountForKey(ccBMFontKerningKey(u'B', u'A')), 0);
    EXPECT_EQ(c->kerningCount(), 1u);
    EXPECT_TRUE(c->characterIsMember(u'A'));
    EXPECT_TRUE(c->characterIsMember(u' '));
    EXPECT_FALSE(c->characterIsMember(u'Z'));
    // Padding is never read by the reader.
    EXPECT_EQ(c->padding().left, 0);
    EXPECT_EQ(c->padding().top, 0);
    const std::string d = c->description();
    // The address differs between runs, so the start and the tail are compared separately; rfind
    // from position 0 is a test for the prefix.
    EXPECT_EQ(d.rfind("<CCBMFontConfiguration = 0x", 0), 0u) << d;
    EXPECT_NE(d.find("| Glphys:5 Kernings:1 | Image = fonts/test.png>"), std::string::npos) << d;
}

TEST(BMFontConfiguration, LinesAreIndependentOfTheirOrder) {
    // The glyph and the kerning come before the page and common lines, so the reader must not wait
    // for a header before it stores them.
    const std::string text =
        "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7 page=0 chnl=0\n"
        "kerning first=65 second=65 amount=3\n"
        "page id=0 file=\"p.png\"\n"
        "common lineHeight=33 base=20 scaleW=64 scaleH=64 pages=1 packed=0\n";
    CCBMFontConfiguration* c = fromText(text);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->commonHeight(), 33);
    EXPECT_EQ(c->atlasName(), "p.png");
    ASSERT_NE(c->fontDefForCharacter(u'A'), nullptr);
    EXPECT_EQ(c->fontDefForCharacter(u'A')->rect, CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(c->fontDefForCharacter(u'A')->xAdvance, 7);
    EXPECT_EQ(c->kerningAmountForKey(ccBMFontKerningKey(65, 65)), 3);
}

TEST(BMFontConfiguration, CharsCountLineIsSkippedButCharWithBlankIsAGlyph) {
    // "chars count=66" must not become a glyph of code 66; a carriage return before the line feed is harmless.
    CCBMFontConfiguration* c = fromText(
        "chars count=66\r\n"
        "char id=67 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0 chnl=0\r\n");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->characterIsMember(66));
    // An unknown code answers null, not an empty glyph, so callers have to check before they read
    // the fields.
    EXPECT_EQ(c->fontDefForCharacter(66), nullptr);
    EXPECT_TRUE(c->characterIsMember(67));
    EXPECT_EQ(c->glyphCount(), 1u);
}

// The counts follow the lines accepted, not the distinct codes: two lines for code 65 give a glyph
// count of 2, though a lookup finds just the second, with advance 9. The kerning pair behaves the
// same way.
TEST(BMFontConfiguration, DuplicatesAreCountedAndTheLastOneWins) {
    CCBMFontConfiguration* c = fromText(
        "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=0\n"
        "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=0\n"
        "kerning first=65 second=65 amount=-1\n"
        "kerning first=65 second=65 amount=-3\n"
        "page id=0 file=\"a.png\"\n"
        "page id=1 file=\"b.png\"\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fontDefForCharacter(u'A')->xAdvance, 9);
    EXPECT_EQ(c->kerningAmountForKey(ccBMFontKerningKey(65, 65)), -3);
    EXPECT_EQ(c->glyphCount(), 2u);
    EXPECT_EQ(c->kerningCount(), 2u);
    EXPECT_EQ(c->atlasName(), "b.png");  // one page per font: the last line wins
}

// A page name may carry folders of its own, which are kept behind the descriptor's: "ui/" and
// "fonts/a.png" give "ui/fonts/a.png".
TEST(BMFontConfiguration, PageNameJoinsTheDescriptorsFolder) {
    const std::string page = "page id=0 file=\"fonts/a.png\"\n";
    EXPECT_EQ(fromText(page, "ui/b.fnt")->atlasName(), "ui/fonts/a.png");
    EXPECT_EQ(fromText(page, "b.fnt")->atlasName(), "fonts/a.png");
    // Missing lines are no error: the page name stays empty and the line height stays 0.
    EXPECT_EQ(fromText("common lineHeight=5\n")->atlasName(), "");  // no page line
    EXPECT_EQ(fromText("page id=0 file=\"x.png\"\n")->commonHeight(), 0);  // no common line
}

TEST(BMFontConfiguration, ValuesAreReadByPositionAsLeadingIntegers) {
    // Keys are not looked at; a piece without digits reads 0; signs are honoured.
    CCBMFontConfiguration* c = fromText(
        "char id=90 q=  7 q=+8 q=x q=2 q=-3 q=-4 q=5\n");
    ASSERT_NE(c, nullptr);
    const ccBMFontDef* z = c->fontDefForCharacter(u'Z');
    ASSERT_NE(z, nullptr);
    // After the id come x, y, width, height, the two offsets and the advance, in that order.
    // Blanks before the 7 are skipped, the plus sign of +8 is accepted, and the letter in third
    // place makes the width 0.
    EXPECT_EQ(z->rect, CGRectMake(7, 8, 0, 2));
    EXPECT_EQ(z->xOffset, -3);
    EXPECT_EQ(z->yOffset, -4);
    EXPECT_EQ(z->xAdvance, 5);
}

// Each malformed line is skipped; the rest of the file still reads.
TEST(BMFontConfiguration, AbsurdLinesAreSkipped) {
    struct Case {
        const char* line;
        const char* why;
    };
    // Values out of range must be refused, not cut to size: 65536 cut to 16 bits would be 0, which
    // is why character 0 is looked up below. The twenty-digit advance is too large even for a
    // 64-bit integer, so the number reader has to cope with overflow.
    const Case cases[] = {
        {"char id=65536 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", "id above 16 bits"},
        {"char id=-1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", "negative id"},
        {"char id=70 x=-1 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", "negative x"},
        {"char id=70 x=0 y=0 width=16385 height=1 xoffset=0 yoffset=0 xadvance=1\n", "width beyond a page"},
        {"char id=70 x=0 y=0 width=1 height=-4 xoffset=0 yoffset=0 xadvance=1\n", "negative height"},
        {"char id=70 x=0 y=0 width=1 height=1 xoffset=32768 yoffset=0 xadvance=1\n", "offset above 16 bits"},
        {"char id=70 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=99999999999999999999\n", "huge advance"},
        {"char id=70 x=0 y=0 width=1 height=1\n", "missing fields"},
        {"char\n", "bare char"},
        {"kerning first=65 second=70000 amount=1\n", "kerning code above 16 bits"},
        {"kerning first=65 second=66 amount=40000\n", "kerning amount beyond 16 bits"},
        {"kerning first=65\n", "kerning without its values"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // The good line for code 71 follows the bad one, so finding it shows that reading went on.
        // A count of exactly 1 shows that the bad line left no glyph behind.
        CCBMFontConfiguration* c = fromText(std::string(k.line) +
                                            "char id=71 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->glyphCount(), 1u);
        EXPECT_TRUE(c->characterIsMember(71));
        EXPECT_FALSE(c->characterIsMember(70));
        EXPECT_FALSE(c->hasKerning());
        // A 17-bit id must not alias a 16-bit one.
        EXPECT_FALSE(c->characterIsMember(0));
    }
    // At the limits: the largest id and the 16-bit extremes are accepted.
    CCBMFontConfiguration* c = fromText(
        "char id=65535 x=16384 y=0 width=0 height=16384 xoffset=-32768 yoffset=32767 xadvance=-32768\n"
        "kerning first=0 second=65535 amount=-32768\n"
        "common lineHeight=32767\n");
    // These values sit right on the limits: 16384 passes where 16385 was refused above, a width of
    // 0 is allowed, and offsets, advance and kerning amount reach the ends of the signed 16-bit
    // range.
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->characterIsMember(0xFFFF));
    EXPECT_EQ(c->fontDefForCharacter(0xFFFF)->xOffset, -32768);
    EXPECT_EQ(c->kerningAmountForKey(ccBMFontKerningKey(0, 0xFFFF)), -32768);
    EXPECT_EQ(c->commonHeight(), 32767);
    // A line height outside 0 to 32767 is dropped with its line, so the result looks the same as
    // having no common line.
    EXPECT_EQ(fromText("common lineHeight=32768\n")->commonHeight(), 0);
    EXPECT_EQ(fromText("common lineHeight=-1\n")->commonHeight(), 0);
}

TEST(BMFontConfiguration, PageNamesThatLeaveTheBundleAreRefused) {
    // In the second name the first ".." only cancels "a"; the next one climbs above the folder.
    const char* refused[] = {
        "page id=0 file=\"../x.png\"\n",         // above the bundle
        "page id=0 file=\"a/../../x.png\"\n",
        "page id=0 file=\"/etc/x.png\"\n",      // absolute
        "page id=0 file=\"~/x.png\"\n",
        "page id=0 file=\"\"\n",
        "page id=0 file=x.png\n",               // no quotes
        "page id=0\n",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        CCBMFontConfiguration* c = fromText(line, "f.fnt");
        // A refused page name does not fail the font: the configuration exists and just has no
        // atlas name.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->atlasName(), "");
    }
    // The zero byte is appended on its own because a string built from a plain literal would end
    // at it, and the test would then see only an unclosed quote.
    std::string withNul = "page id=0 file=\"a";
    withNul += '\0';
    withNul += "b.png\"\n";
    EXPECT_EQ(fromText(withNul)->atlasName(), "");
    // A refused line leaves the name an earlier line gave.
    EXPECT_EQ(fromText("page id=0 file=\"p.png\"\npage id=0 file=\"../q.png\"\n", "f.fnt")->atlasName(), "p.png");
    // Names that stay inside the bundle are joined and normalised.
    EXPECT_EQ(fromText("page id=0 file=\"../x.png\"\n", "ui/f.fnt")->atlasName(), "x.png");
    // Dots count only as a whole path component: "." disappears, while "..a" and "b..png" are
    // ordinary names.
    EXPECT_EQ(fromText("page id=0 file=\"..a/./b..png\"\n", "f.fnt")->atlasName(), "..a/b..png");
}

TEST(BMFontConfiguration, NonUTF8TextIsRefused) {
    // The bytes ff and fe never occur in UTF-8. The valid glyph line before them does not save the
    // text, unlike the malformed lines above, which cost only themselves.
    EXPECT_EQ(fromText("char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n\xff\xfe"), nullptr);
    EXPECT_EQ(fromText("info face=\"\xc0\xaf\"\n"), nullptr);  // overlong form
    // Two-byte characters are accepted. The escape for a9 ends before the "t" because t is not a
    // hexadecimal digit; a letter from a to f there would become part of the escape.
    EXPECT_NE(fromText("info face=\"\xc3\xa9t\xc3\xa9\"\n"), nullptr);
    // A file without glyphs is a font with an empty character set.
    CCBMFontConfiguration* empty = fromText("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->glyphCount(), 0u);
    EXPECT_EQ(empty->characterSet().count(), 0u);
}

TEST(BMFontConfiguration, PaddingComesOnlyFromTheInfoReader) {
    CCBMFontConfiguration* c = fromText("");
    // Called by hand, since reading a descriptor leaves the padding at 0. The four numbers are
    // taken as top, right, bottom, left, and the comma list of spacing after them must not run
    // into them.
    c->parseInfoArguments(
        "info face=\"X\" size=1 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 a=0 padding=1,2,3,4 "
        "spacing=0,0");
    EXPECT_EQ(c->padding().top, 1);
    EXPECT_EQ(c->padding().right, 2);
    EXPECT_EQ(c->padding().bottom, 3);
    EXPECT_EQ(c->padding().left, 4);
}

class BMFontFiles : public ::testing::Test {
protected:
    // The running test's name goes into the request for the folder, so the tests do not ask for
    // the same one.
    void SetUp() override { dir = bundle(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    std::string dir;
};

TEST_F(BMFontFiles, FilesAreReadThroughLookupAndRefusedWhenUnfit) {
    writeFile(dir + "/ui/f.fnt", kTestFont);
    CCBMFontConfiguration* c = CCBMFontConfiguration::configurationWithFNTFile("ui/f.fnt");
    ASSERT_NE(c, nullptr);
    // The atlas name stays relative to the bundle: it takes "ui/" from the name asked for, not the
    // full path of the file found.
    EXPECT_EQ(c->atlasName(), "ui/test.png");
    EXPECT_EQ(CCBMFontConfiguration::configurationWithFNTFile("missing.fnt"), nullptr);
    // A folder can carry a font's file name, so finding the path is not enough to accept it.
    std::filesystem::create_directories(dir + "/folder.fnt");
    EXPECT_EQ(CCBMFontConfiguration::configurationWithFNTFile("folder.fnt"), nullptr);
    EXPECT_EQ(CCBMFontConfiguration::configurationWithFNTFile("../f.fnt"), nullptr);
    // One byte over the size limit is refused unread; at the limit it is read.
    std::string big(CCBMFontConfiguration::kMaxFileSize, '\n');
    // A file of line feeds alone is a valid font without glyphs, so the size is what separates
    // this result from the next one, which is a single byte longer.
    writeFile(dir + "/limit.fnt", big);
    EXPECT_NE(CCBMFontConfiguration::configurationWithFNTFile("limit.fnt"), nullptr);
    writeFile(dir + "/over.fnt", big + "\n");
    EXPECT_EQ(CCBMFontConfiguration::configurationWithFNTFile("over.fnt"), nullptr);
}

TEST_F(BMFontFiles, TheCacheReadsOnceUntilPurged) {
    writeFile(dir + "/f.fnt", "common lineHeight=10\n");
    Ref<CCBMFontConfiguration> held;
    {
        // The inner pool takes the autoreleased references with it when the block ends; otherwise
        // they could still be in the count checked below.
        AutoreleasePool pool;
        held = ccCachedFontConfiguration("f.fnt");
    }
    CCBMFontConfiguration* first = held.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->retainCount(), 2u);  // the cache and this test
    writeFile(dir + "/f.fnt", "common lineHeight=30\n");
    // The file now says 30, so the same pointer with a height of 10 shows that it was not read
    // again.
    EXPECT_EQ(ccCachedFontConfiguration("f.fnt"), first);
    EXPECT_EQ(first->commonHeight(), 10);
    // A failure is not remembered.
    EXPECT_EQ(ccCachedFontConfiguration("later.fnt"), nullptr);
    writeFile(dir + "/later.fnt", "common lineHeight=7\n");
    ASSERT_NE(ccCachedFontConfiguration("later.fnt"), nullptr);

    // A holder keeps its configuration across a purge; the next request reads the file again.
    CCLabelBMFont::purgeCachedData();
    EXPECT_EQ(held->commonHeight(), 10);
    EXPECT_EQ(held->retainCount(), 1u);
    CCBMFontConfiguration* again = ccCachedFontConfiguration("f.fnt");
    ASSERT_NE(again, nullptr);
    // Comparing addresses means something here because held keeps the first object alive, so its
    // memory cannot be reused for the second.
    EXPECT_NE(again, held.get());
    EXPECT_EQ(again->commonHeight(), 30);
}

TEST_F(BMFontFiles, TheDirectorsPurgeAndEndEmptyTheCache) {
    writeFile(dir + "/f.fnt", "common lineHeight=10\n");
    AutoreleasePool pool;
    // Declared after the outer pool, so it lets go of its configuration before that pool is
    // drained.
    Ref<CCBMFontConfiguration> c;
    {
        AutoreleasePool inner;
        c = ccCachedFontConfiguration("f.fnt");
    }
    EXPECT_EQ(c->retainCount(), 2u);  // the cache and this test
    CCDirector::sharedDirector()->purgeCachedData();
    EXPECT_EQ(c->retainCount(), 1u);
    {
        AutoreleasePool inner;
        // The purge left the cache without this font, so it is loaded again to give end()
        // something to release. The assignment also drops the first configuration, which c alone
        // still held.
        c = ccCachedFontConfiguration("f.fnt");
    }
    EXPECT_EQ(c->retainCount(), 2u);
    CCDirector::sharedDirector()->end();
    EXPECT_EQ(c->retainCount(), 1u);
}
