#include <gtest/gtest.h>

#include <string>

#include "HeadlessGL.h"
#include "LabelTestSupport.h"
#include "labels/CCLabelBMFont.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"

using namespace labeltest;

namespace {

class LabelBMFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl);
        dir = bundle(::testing::UnitTest::GetInstance()->current_test_info()->name());
        writeTestFont(dir);
    }
    CCLabelBMFont* label(const std::string& text, float width = -1, CCTextAlignment a = kCCTextAlignmentLeft,
                         const std::string& font = "test.fnt") {
        return CCLabelBMFont::labelWithString(text, font, width, a);
    }
    static CCSprite* glyph(CCLabelBMFont* l, int tag) { return dynamic_cast<CCSprite*>(l->getChildByTag(tag)); }
    static int visibleGlyphs(CCLabelBMFont* l) {
        int n = 0;
        for (unsigned int i = 0; i < l->childrenCount(); ++i)
            if (static_cast<CCNode*>(l->children()->objectAtIndex(i))->visible()) ++n;
        return n;
    }

    // The context first: the scale guard makes the shader cache, which compiles in it.
    std::unique_ptr<platform::GLContext> gl = obeltest::headlessGL();
    ScaleGuard scale{1};
    std::string dir;
};

}  // namespace

TEST_F(LabelBMFontTest, InitialState) {
    CCLabelBMFont* l = label("A");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->fntFile(), "test.fnt");
    EXPECT_EQ(l->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_EQ(l->color(), ccWHITE);
    EXPECT_EQ(l->opacity(), 255);
    EXPECT_TRUE(l->isCascadeColorEnabled());
    EXPECT_TRUE(l->isCascadeOpacityEnabled());
    EXPECT_EQ(l->width(), -1);
    EXPECT_EQ(l->alignment(), kCCTextAlignmentLeft);
    // The page image comes from the texture cache and has premultiplied alpha.
    EXPECT_EQ(l->texture(), CCTextureCache::sharedTextureCache()->addImage("test.png"));
    EXPECT_EQ(l->doesOpacityModifyRGB(), l->texture()->hasPremultipliedAlpha());
    EXPECT_EQ(l->childrenCount(), 1u);
    // Without a font: an empty label on an empty texture.
    CCLabelBMFont* bare = CCLabelBMFont::node<CCLabelBMFont>();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->childrenCount(), 0u);
    EXPECT_EQ(bare->contentSize(), CGSizeZero);
    EXPECT_EQ(bare->fntFile(), "");
}

TEST_F(LabelBMFontTest, KerningMovesTheSecondGlyphAndShrinksTheWidth) {
    writeFile(dir + "/plain.fnt", std::string(kTestFont).substr(0, std::string(kTestFont).find("kernings")));
    CCLabelBMFont* kerned = label("AB");
    CCLabelBMFont* plain = label("AB", -1, kCCTextAlignmentLeft, "plain.fnt");
    ASSERT_NE(kerned, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(kerned->kerningAmountForFirst(u'A', u'B'), -2);
    EXPECT_EQ(plain->kerningAmountForFirst(u'A', u'B'), 0);
    // A at pen 0: centre 5; line top 20, y offset 2, height 16: centre 10.
    EXPECT_EQ(glyph(kerned, 0)->position(), ccp(5, 10));
    // B: pen 10 + x offset 1 + half width 5, kerned by -2.
    EXPECT_EQ(glyph(plain, 1)->position(), ccp(16, 10));
    EXPECT_EQ(glyph(kerned, 1)->position(), ccp(14, 10));
    EXPECT_EQ(plain->contentSize(), CGSizeMake(22, 20));
    EXPECT_EQ(kerned->contentSize(), CGSizeMake(20, 20));
    EXPECT_EQ(glyph(kerned, 1)->textureRect(), CGRectMake(10, 0, 10, 16));
}

TEST_F(LabelBMFontTest, LineFeeds) {
    // A trailing line feed opens no line.
    CCLabelBMFont* one = label("A\n");
    EXPECT_EQ(one->contentSize(), CGSizeMake(10, 20));
    EXPECT_EQ(glyph(one, 0)->position(), ccp(5, 10));
    // A line feed in the middle: the second line is one line height lower and starts at x = 0; the kerning
    // pair spans the break (the previous character is kept).
    CCLabelBMFont* two = label("A\nB");
    EXPECT_EQ(two->contentSize(), CGSizeMake(10, 40));
    EXPECT_EQ(glyph(two, 0)->position(), ccp(5, 30));
    EXPECT_EQ(glyph(two, 1), nullptr);  // the line feed has no glyph
    EXPECT_EQ(glyph(two, 2)->position(), ccp(4, 10));
}

TEST_F(LabelBMFontTest, AdvanceNarrowerThanTheInkWidensTheContent) {
    CCLabelBMFont* l = label("W");
    EXPECT_EQ(glyph(l, 0)->position(), ccp(7, 10));
    EXPECT_EQ(l->contentSize(), CGSizeMake(14, 20));  // advance 12 + (14 - 12)
    l->setString("WA");
    EXPECT_EQ(l->contentSize(), CGSizeMake(22, 20));  // the last glyph's advance equals its width
}

TEST_F(LabelBMFontTest, CharactersTheFontLacksAreSkipped) {
    CCLabelBMFont* l = label("AZA");
    EXPECT_EQ(glyph(l, 1), nullptr);
    EXPECT_EQ(glyph(l, 2)->position(), ccp(15, 10));
    EXPECT_EQ(l->contentSize(), CGSizeMake(20, 20));
    // Text beyond 16 bits per character (a surrogate pair) is two units without glyphs.
    l->setString("A\xF0\x9F\x98\x80" "A");
    EXPECT_EQ(glyph(l, 3)->position(), ccp(15, 10));
}

TEST_F(LabelBMFontTest, ShorterTextsHideSpritesAndReuseThem) {
    CCLabelBMFont* l = label("ABC");
    ASSERT_EQ(l->childrenCount(), 3u);
    CCSprite* a = glyph(l, 0);
    l->setString("C");
    EXPECT_EQ(l->childrenCount(), 3u);
    EXPECT_EQ(visibleGlyphs(l), 1);
    EXPECT_EQ(glyph(l, 0), a);  // reused
    EXPECT_EQ(a->textureRect(), CGRectMake(20, 0, 10, 16));
    EXPECT_EQ(l->contentSize(), CGSizeMake(10, 20));
    // An empty text hides everything and leaves the content size.
    l->setString("");
    EXPECT_EQ(visibleGlyphs(l), 0);
    EXPECT_EQ(l->contentSize(), CGSizeMake(10, 20));
    // A counter set again and again makes sprites only for new indices.
    for (int i = 0; i < 50; ++i) l->setString(std::to_string(i % 3 == 0 ? 0 : 1) + "AB");
    EXPECT_EQ(l->childrenCount(), 3u);
}

TEST_F(LabelBMFontTest, WrapsAtWordsWithinTheWidth) {
    // Words of three C (30 points) and spaces of 5: the third word ends exactly at 100.
    CCLabelBMFont* l = label("CCC CCC CCC CCC", 100);
    EXPECT_EQ(l->string(), "CCC CCC CCC\nCCC");
    EXPECT_EQ(l->contentSize(), CGSizeMake(100, 40));
    // One below the limit the third word moves down.
    l->setWidth(99.9f);
    EXPECT_EQ(l->string(), "CCC CCC\nCCC CCC");
    // A word wider than the width stands alone after empty lines: one line feed when it first passes the
    // width, one more for each further character beyond the width from the word's start.
    l->setWidth(100);
    l->setString("CCC CCC CCC CCCCCCCCCCCC");
    EXPECT_EQ(l->string(), "CCC CCC CCC\n\n\nCCCCCCCCCCCC");
    EXPECT_EQ(l->contentSize(), CGSizeMake(120, 80));
    // No width: no wrapping.
    l->setWidth(0);
    EXPECT_EQ(l->string(), "CCC CCC CCC CCCCCCCCCCCC");
}

TEST_F(LabelBMFontTest, WrappingKeepsLineFeedsAndEveryCharacter) {
    CCLabelBMFont* l = label("CC CC\nCC", 1000);
    EXPECT_EQ(l->string(), "CC CC\nCC");
    // Sprites hidden from an earlier, longer text do not shift the characters.
    l->setString("CCCCCCCC");
    l->setString("C\nC");
    EXPECT_EQ(l->string(), "C\nC");
    EXPECT_EQ(glyph(l, 2)->position(), ccp(5, 10));
    // A blank the font lacks is kept (it takes no room) and ends the word.
    writeFile(dir + "/nospace.fnt", testFontWithoutSpace());
    CCLabelBMFont* n = label("CCC CCC", 1000, kCCTextAlignmentLeft, "nospace.fnt");
    EXPECT_EQ(n->string(), "CCC CCC");
    n->setWidth(35);
    EXPECT_EQ(n->string(), "CCC\nCCC");
}

TEST_F(LabelBMFontTest, CentreAndRightAlignmentMoveEachLine) {
    // Advances equal widths: the first line ends 120 points from the origin, the second at 60.
    const std::string text = "CCCCCCCCCCCC\nCCCCCC";
    CCLabelBMFont* centre = label(text, -1, kCCTextAlignmentCenter);
    EXPECT_EQ(centre->contentSize().width, 120);
    EXPECT_EQ(glyph(centre, 0)->position().x, 5);    // first line stays
    EXPECT_EQ(glyph(centre, 13)->position().x, 35);  // second line moves by 60 - 60 / 2
    EXPECT_EQ(glyph(centre, 18)->position().x, 85);
    CCLabelBMFont* right = label(text, -1, kCCTextAlignmentRight);
    EXPECT_EQ(glyph(right, 0)->position().x, 5);
    EXPECT_EQ(glyph(right, 13)->position().x, 65);  // by 120 - 60
    // Switching back to the left lays the glyphs out again.
    right->setAlignment(kCCTextAlignmentLeft);
    EXPECT_EQ(glyph(right, 13)->position().x, 5);
    // Centred and wrapped (the loading screen's label): each wrapped line is centred on its own.
    CCLabelBMFont* wrapped = label("CCC CCC CCC CCC", 100, kCCTextAlignmentCenter);
    EXPECT_EQ(wrapped->string(), "CCC CCC CCC\nCCC");
    EXPECT_EQ(glyph(wrapped, 12)->position().x, 5 + 35);  // 50 - 30 / 2
    // An odd right edge halves in integers: "AB" (kerned) ends at 19, so it moves 20 - 19 / 2 = 11.
    CCLabelBMFont* odd = label("CCCC\nAB", -1, kCCTextAlignmentCenter);
    EXPECT_EQ(odd->contentSize().width, 40);
    EXPECT_EQ(glyph(odd, 5)->position().x, 5 + 11);
    EXPECT_EQ(glyph(odd, 6)->position().x, 14 + 11);
}

TEST_F(LabelBMFontTest, ColourAndOpacityCascadeToTheGlyphs) {
    CCNode* parent = CCNode::node();  // not a colour node
    CCLabelBMFont* l = label("AB");
    parent->addChild(l);
    l->setColor(ccc3(255, 0, 0));
    EXPECT_EQ(glyph(l, 0)->displayedColor(), ccc3(255, 0, 0));
    l->setOpacity(128);
    EXPECT_EQ(l->displayedOpacity(), 128);
    EXPECT_EQ(glyph(l, 1)->displayedOpacity(), 128);
    // Glyphs made later take the label's displayed values.
    l->setString("ABC");
    EXPECT_EQ(glyph(l, 2)->displayedColor(), ccc3(255, 0, 0));
    EXPECT_EQ(glyph(l, 2)->displayedOpacity(), 128);
    EXPECT_EQ(glyph(l, 2)->doesOpacityModifyRGB(), l->doesOpacityModifyRGB());
    // A colour parent cascading its colour multiplies in.
    CCNodeRGBA* tint = CCNodeRGBA::node();
    tint->setCascadeColorEnabled(true);
    tint->setColor(ccc3(128, 128, 128));
    CCLabelBMFont* tinted = label("A");
    tint->addChild(tinted);
    tinted->setColor(ccc3(255, 100, 0));
    EXPECT_EQ(glyph(tinted, 0)->displayedColor(), ccc3(128, 50, 0));
    // With colour cascading off the glyphs keep their colour.
    l->setCascadeColorEnabled(false);
    l->setColor(ccc3(0, 0, 255));
    EXPECT_EQ(l->color(), ccc3(0, 0, 255));
    EXPECT_EQ(glyph(l, 0)->displayedColor(), ccc3(255, 0, 0));
    l->setOpacityModifyRGB(false);
    EXPECT_FALSE(glyph(l, 0)->doesOpacityModifyRGB());
}

TEST_F(LabelBMFontTest, AnchorPointAndContentScale) {
    CCLabelBMFont* l = label("AB");
    CCSprite* b = glyph(l, 1);
    b->setPosition(ccp(99, 99));
    l->setAnchorPoint(ccp(0.5f, 0.5f));  // the same: nothing is laid out
    EXPECT_EQ(b->position(), ccp(99, 99));
    l->setAnchorPoint(ccp(0, 0));
    EXPECT_EQ(b->position(), ccp(14, 10));
    EXPECT_EQ(l->anchorPointInPoints(), CGPointZero);

    ScaleGuard twice(2);
    CCLabelBMFont* hd = label("AB");
    // Pixel metrics halve into points.
    EXPECT_EQ(glyph(hd, 1)->position(), ccp(7, 5));
    EXPECT_EQ(glyph(hd, 1)->textureRect(), CGRectMake(5, 0, 5, 8));
    EXPECT_EQ(hd->contentSize(), CGSizeMake(10, 10));
}

TEST_F(LabelBMFontTest, ImageOffsetShiftsTheGlyphRectangles) {
    CCLabelBMFont* l = CCLabelBMFont::labelWithString("B", "test.fnt", -1, kCCTextAlignmentLeft, ccp(3, 4));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(glyph(l, 0)->textureRect(), CGRectMake(13, 4, 10, 16));
    EXPECT_EQ(l->imageOffset(), ccp(3, 4));
}

// A frame showing the font's page inside a larger texture (a sheet): the glyphs come from that texture, each
// rectangle moved by the frame's place (pixels, in points at the content scale), laid out where they were, and
// the opacity folds into their colour as that texture's alpha asks (the sheet here is not premultiplied, the
// page is); another descriptor, by either road (setFnt, setFntFile), goes back to its own page, the offset given
// at init and the page's premultiplication. No frame, a rotated frame or a label without a font change nothing.
TEST_F(LabelBMFontTest, APageFrameOfASheetGivesTheGlyphsFromItsTexture) {
    CCTexture2D* sheet = obeltest::quadrantTexture(128, 64);
    ASSERT_NE(sheet, nullptr);
    writeTestFont(dir, "twin.fnt");  // another descriptor of the same page
    struct Road {
        const char* name;
        void (*back)(CCLabelBMFont*);
    };
    const Road roads[] = {{"setFnt", [](CCLabelBMFont* l) { l->setFnt("test.fnt"); }},
                          {"setFntFile", [](CCLabelBMFont* l) { l->setFntFile("twin.fnt"); }}};
    for (const Road& road : roads)
        for (const float scale : {1.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << road.name << ", scale " << scale);
            ScaleGuard guard(scale);
            CCLabelBMFont* l = CCLabelBMFont::labelWithString("AB", "test.fnt", -1, kCCTextAlignmentLeft, ccp(3, 4));
            ASSERT_NE(l, nullptr);
            CCTexture2D* page = l->texture();
            ASSERT_NE(page->hasPremultipliedAlpha(), sheet->hasPremultipliedAlpha());
            const CGPoint bAt = glyph(l, 1)->position();
            const CGSize size = l->contentSize();
            // The page at pixels (40, 8) of the sheet.
            ASSERT_TRUE(l->setPageFrame(CCSpriteFrame::frameWithTexture(sheet, CGRectMake(40, 8, 64, 32), false,
                                                                        CGPointZero, CGSizeMake(64, 32))));
            EXPECT_EQ(l->texture(), sheet);
            EXPECT_EQ(glyph(l, 0)->texture(), sheet);
            EXPECT_EQ(l->imageOffset(), ccp(40 / scale, 8 / scale));
            EXPECT_EQ(glyph(l, 0)->textureRect(), CGRectMake(40 / scale, 8 / scale, 10 / scale, 16 / scale));
            EXPECT_EQ(glyph(l, 1)->textureRect(), CGRectMake(50 / scale, 8 / scale, 10 / scale, 16 / scale));
            EXPECT_EQ(glyph(l, 1)->position(), bAt);
            EXPECT_EQ(l->contentSize(), size);
            EXPECT_EQ(l->childrenCount(), 2u);
            EXPECT_EQ(l->doesOpacityModifyRGB(), sheet->hasPremultipliedAlpha());
            EXPECT_EQ(glyph(l, 1)->doesOpacityModifyRGB(), sheet->hasPremultipliedAlpha());
            // Later texts stay on the sheet.
            l->setString("BA");
            EXPECT_EQ(glyph(l, 0)->textureRect(), CGRectMake(50 / scale, 8 / scale, 10 / scale, 16 / scale));
            // Refused: nothing changes.
            EXPECT_FALSE(l->setPageFrame(nullptr));
            EXPECT_FALSE(l->setPageFrame(CCSpriteFrame::frameWithTexture(sheet, CGRectMake(0, 0, 32, 64), true,
                                                                         CGPointZero, CGSizeMake(64, 32))));
            EXPECT_EQ(l->texture(), sheet);
            EXPECT_EQ(l->imageOffset(), ccp(40 / scale, 8 / scale));
            // Its own page again: the offset it was made with, the page's premultiplication.
            road.back(l);
            EXPECT_EQ(l->texture(), page);
            EXPECT_EQ(l->imageOffset(), ccp(3, 4));
            EXPECT_EQ(glyph(l, 0)->textureRect(), CGRectMake(10 / scale + 3, 4, 10 / scale, 16 / scale));
            EXPECT_EQ(l->doesOpacityModifyRGB(), page->hasPremultipliedAlpha());
            EXPECT_EQ(glyph(l, 0)->doesOpacityModifyRGB(), page->hasPremultipliedAlpha());
            EXPECT_EQ(glyph(l, 1)->doesOpacityModifyRGB(), page->hasPremultipliedAlpha());
        }
    CCLabelBMFont* none = CCLabelBMFont::node<CCLabelBMFont>();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->setPageFrame(CCSpriteFrame::frameWithTexture(sheet, CGRectMake(0, 0, 64, 32))));
    EXPECT_NE(none->texture(), sheet);
}

TEST_F(LabelBMFontTest, UnreadableFontsAndPagesAreRefused) {
    EXPECT_EQ(label("A", -1, kCCTextAlignmentLeft, "missing.fnt"), nullptr);
    writeFile(dir + "/nopage.fnt", "common lineHeight=20\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n");
    EXPECT_EQ(label("A", -1, kCCTextAlignmentLeft, "nopage.fnt"), nullptr);
    writeFile(dir + "/lostpage.fnt", "page id=0 file=\"gone.png\"\n");
    EXPECT_EQ(label("A", -1, kCCTextAlignmentLeft, "lostpage.fnt"), nullptr);
    std::filesystem::create_directories(dir + "/dir.png");
    writeFile(dir + "/dirpage.fnt", "page id=0 file=\"dir.png\"\n");
    EXPECT_EQ(label("A", -1, kCCTextAlignmentLeft, "dirpage.fnt"), nullptr);
    // A page outside the bundle is not reached, even when it exists.
    writePage(dir + "/../outside.png");
    writeFile(dir + "/escape.fnt", "page id=0 file=\"../outside.png\"\n");
    EXPECT_EQ(label("A", -1, kCCTextAlignmentLeft, "escape.fnt"), nullptr);

    // Switching to an unreadable font changes nothing.
    CCLabelBMFont* l = label("AB");
    l->setFntFile("missing.fnt");
    EXPECT_EQ(l->fntFile(), "test.fnt");
    EXPECT_EQ(glyph(l, 1)->position(), ccp(14, 10));
    l->setFnt("lostpage.fnt");
    EXPECT_EQ(l->childrenCount(), 2u);
}

TEST_F(LabelBMFontTest, SwitchingFonts) {
    writeFile(dir + "/wide/wide.fnt",
              "common lineHeight=30\npage id=0 file=\"wide.png\"\n"
              "char id=65 x=0 y=0 width=20 height=20 xoffset=0 yoffset=0 xadvance=20\n");
    writePage(dir + "/wide/wide.png");
    CCLabelBMFont* l = label("AA");
    l->setFntFile("wide/wide.fnt");
    EXPECT_EQ(l->fntFile(), "wide/wide.fnt");
    EXPECT_EQ(l->texture(), CCTextureCache::sharedTextureCache()->addImage("wide/wide.png"));
    EXPECT_EQ(glyph(l, 1)->position(), ccp(30, 20));
    EXPECT_EQ(l->contentSize(), CGSizeMake(40, 30));
    // setFnt makes the glyphs anew on the other page without recording the name.
    CCSprite* old = glyph(l, 0);
    Ref<CCSprite> keep(old);
    l->setFnt("test.fnt");
    EXPECT_EQ(l->fntFile(), "wide/wide.fnt");
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(l->childrenCount(), 2u);
    EXPECT_EQ(glyph(l, 1)->position(), ccp(15, 10));
}

TEST_F(LabelBMFontTest, NoObjectOutlivesTheLabels) {
    ccCachedFontConfiguration("test.fnt");
    CCTextureCache::sharedTextureCache()->addImage("test.png");
    const long baseline = NSObject::liveObjectCount();
    {
        AutoreleasePool pool;
        CCNode* parent = CCNode::node();
        for (int i = 0; i < 5; ++i) {
            CCLabelBMFont* l = label("CCC CCC AB\nW", 40, kCCTextAlignmentCenter);
            l->setString("A");
            l->setString("ABCABC");
            parent->addChild(l);
        }
        parent->removeAllChildrenWithCleanup(true);
    }
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}
