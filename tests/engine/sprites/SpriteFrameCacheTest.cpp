/*
 * Drives the shared sprite frame cache with sheets built in memory and checks the frames it hands
 * back. frameFor makes one frame entry in a chosen sheet format and sheet wraps it in a root
 * dictionary. That goes to the cache either directly or through writePlist and a path in a
 * temporary directory. The tests then look frames up by name and compare geometry, object identity
 * and retain counts. The cache is one shared object, and the frameCount checks count on it holding
 * nothing when a test begins. The purge tests must also drain the autorelease pool before they
 * purge, because pending autoreleases count as owners.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

using namespace spritetest;

namespace {

// Makes the GL context before fetching the cache, as the tests create textures. A fatal failure in
// SetUp makes gtest skip the test body, so the bodies use the cache without checking it first.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    }
    std::unique_ptr<platform::GLContext> gl;
    CCSpriteFrameCache* cache = nullptr;
};

// One frame "a.png": pixel rect (10, 20, 64, 32), offset (3, -2), untrimmed 70 × 40, rotated in formats
// 2 and 3, with an alias in format 3.
NSDictionary* frameFor(int format) {
    switch (format) {
    case 0:
        // Format 0 gives each number a key of its own. The width is stored as -70 and the height
        // as a positive 40, so the expected 70 × 40 shows that the sign is dropped.
        return NSDictionary::dictionaryWithEntries({{"x", num(10)}, {"y", num(20)}, {"width", num(64)},
                                                    {"height", num(32)}, {"offsetX", num(3)}, {"offsetY", num(-2)},
                                                    {"originalWidth", integer(-70)}, {"originalHeight", integer(40)}});
    case 1:
        return NSDictionary::dictionaryWithEntries(
            {{"frame", str("{{10,20},{64,32}}")}, {"offset", str("{3,-2}")}, {"sourceSize", str("{70,40}")}});
    // Same strings as format 1 plus the rotated flag; the rectangle is still written as 64 × 32.
    case 2:
        return NSDictionary::dictionaryWithEntries({{"frame", str("{{10,20},{64,32}}")},
                                                    {"offset", str("{3,-2}")},
                                                    {"rotated", boolean(true)},
                                                    {"sourceSize", str("{70,40}")}});
    // Serves format 3. The size inside textureRect is deliberately different from spriteSize: a
    // reader that took it from there would give 999 × 999 instead of the expected 64 × 32.
    default:
        return NSDictionary::dictionaryWithEntries(
            {{"textureRect", str("{{10,20},{999,999}}")}, {"spriteSize", str("{64,32}")},
             {"textureRotated", boolean(true)}, {"spriteOffset", str("{3,-2}")},
             {"spriteSourceSize", str("{70,40}")}, {"aliases", NSArray::arrayWithObjects({str("alias_a")})}});
    }
}

// The format number and the frame's layout are chosen separately, so a caller can pair a valid
// frame with an unknown format such as 7. With withMetadata false the format argument is not
// written anywhere.
NSDictionary* sheet(int format, NSDictionary* frame, bool withMetadata = true) {
    NSDictionary* frames = NSDictionary::dictionaryWithEntries({{"a.png", frame}});
    if (!withMetadata) return NSDictionary::dictionaryWithEntries({{"frames", frames}});
    NSDictionary* meta = NSDictionary::dictionaryWithEntries({{"format", integer(format)}});
    return NSDictionary::dictionaryWithEntries({{"frames", frames}, {"metadata", meta}});
}

struct FormatCase {
    int format;
    float scale;
};

// Adds the format and scale parameter to the cache fixture, whose SetUp runs for each instance.
class SheetFormatTest : public SpriteFrameCacheTest, public ::testing::WithParamInterface<FormatCase> {};

}  // namespace

TEST_P(SheetFormatTest, FrameGeometryInPixelsAndPoints) {
    const FormatCase c = GetParam();
    ScaleGuard scale(c.scale);
    // Format and scale both go into the directory name, for example format3_2, so the eight
    // instances load eight different paths. The cache skips a path it has already loaded, so a
    // shared path could leave a later case looking at an earlier frame.
    const std::string dir = tempDir("format" + std::to_string(c.format) + "_" + std::to_string(int(c.scale)));
    ASSERT_TRUE(writeQuadrantPNG(dir + "/sheet.png", 128, 64));
    // The format 0 sheet is written without metadata, so this case also checks that a sheet naming
    // no format is read as format 0.
    ASSERT_TRUE(writePlist(dir + "/sheet.plist", sheet(c.format, frameFor(c.format), c.format != 0)));

    cache->addSpriteFramesWithFile(dir + "/sheet.plist");
    CCSpriteFrame* f = cache->spriteFrameByName("a.png");
    ASSERT_NE(f, nullptr);
    // One expectation serves the four formats: a rotated frame keeps width 64 and height 32, they
    // are not swapped.
    EXPECT_TRUE(CGRectEqualToRect(f->rectInPixels(), CGRectMake(10, 20, 64, 32)));
    // Points are pixels divided by the content scale: at scale 2, (10, 20, 64, 32) becomes (5, 10,
    // 32, 16).
    EXPECT_TRUE(CGRectEqualToRect(f->rect(), CGRectMake(10 / c.scale, 20 / c.scale, 64 / c.scale, 32 / c.scale)));
    EXPECT_EQ(f->offsetInPixels().x, 3);
    EXPECT_EQ(f->offsetInPixels().y, -2);
    EXPECT_FLOAT_EQ(f->offset().x, 3 / c.scale);
    EXPECT_EQ(f->originalSizeInPixels().width, 70);  // format 0 reads -70 as its absolute value
    EXPECT_EQ(f->originalSizeInPixels().height, 40);
    EXPECT_FLOAT_EQ(f->originalSize().width, 70 / c.scale);
    EXPECT_EQ(f->rotated(), c.format >= 2);
    // The texture name comes from the sheet's own path with "png" for its extension.
    EXPECT_EQ(f->textureFilename(), dir + "/sheet.png");
    ASSERT_NE(f->texture(), nullptr);
    // The file is 128 pixels wide, and the texture reports that at scale 1 and at scale 2 alike.
    EXPECT_EQ(f->texture()->pixelsWide(), 128u);
    // An alias leads to the very same frame object, not to a copy, hence the pointer comparison.
    if (c.format == 3) { EXPECT_EQ(cache->spriteFrameByName("alias_a"), f); }
    else EXPECT_EQ(cache->spriteFrameByName("alias_a"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SheetFormatTest,
                         ::testing::Values(FormatCase{0, 1}, FormatCase{1, 1}, FormatCase{2, 1}, FormatCase{3, 1},
                                           FormatCase{0, 2}, FormatCase{1, 2}, FormatCase{2, 2}, FormatCase{3, 2}));

TEST_F(SpriteFrameCacheTest, MetadataTextureNameAndLoadedFileSet) {
    const std::string dir = tempDir("meta");
    ASSERT_TRUE(writeQuadrantPNG(dir + "/pics.png", 128, 64));
    // The metadata names pics.png while the sheet is s.plist, so a name derived from the sheet's
    // path (s.png) would fail the check below. The name is resolved against the sheet's directory.
    NSDictionary* meta =
        NSDictionary::dictionaryWithEntries({{"format", integer(1)}, {"textureFileName", str("pics.png")}});
    NSDictionary* d = NSDictionary::dictionaryWithEntries(
        {{"frames", NSDictionary::dictionaryWithEntries({{"a.png", frameFor(1)}})}, {"metadata", meta}});
    ASSERT_TRUE(writePlist(dir + "/s.plist", d));
    cache->addSpriteFramesWithFile(dir + "/s.plist");
    CCSpriteFrame* first = cache->spriteFrameByName("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textureFilename(), std::filesystem::path(dir + "/pics.png").lexically_normal().string());
    EXPECT_TRUE(cache->isFileLoaded(dir + "/s.plist"));
    // A second read of the same file does nothing: the frame object stays the same.
    cache->addSpriteFramesWithFile(dir + "/s.plist");
    EXPECT_EQ(cache->spriteFrameByName("a.png"), first);
    // Adding the dictionary again replaces the frame by a new one.
    first->retain();
    // Adding a dictionary is not held back by the loaded-file set. The retain above keeps the old
    // frame allocated; otherwise the new one could be placed at the same address and the
    // comparison below would prove nothing.
    cache->addSpriteFramesWithDictionary(d, dir + "/pics.png");
    EXPECT_NE(cache->spriteFrameByName("a.png"), first);
    first->release();
    // A removal by name empties the loaded-file set, so the file is read again.
    cache->removeSpriteFrameByName("a.png");
    EXPECT_EQ(cache->spriteFrameByName("a.png"), nullptr);
    EXPECT_FALSE(cache->isFileLoaded(dir + "/s.plist"));
    cache->addSpriteFramesWithFile(dir + "/s.plist");
    EXPECT_NE(cache->spriteFrameByName("a.png"), nullptr);
}

// The first call finds no file. Had it recorded the path anyway, the second call would be skipped
// as already loaded and the frame would never appear.
TEST_F(SpriteFrameCacheTest, UnreadableSheetIsNotRecordedAsLoaded) {
    const std::string dir = tempDir("late");
    cache->addSpriteFramesWithFile(dir + "/later.plist");
    EXPECT_FALSE(cache->isFileLoaded(dir + "/later.plist"));
    ASSERT_TRUE(writePlist(dir + "/later.plist", sheet(1, frameFor(1))));
    cache->addSpriteFramesWithFile(dir + "/later.plist");
    EXPECT_NE(cache->spriteFrameByName("a.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, BadSheetsAddNothingAndDoNotCrash) {
    const std::string dir = tempDir("bad");
    // Not a property list at all.
    {
        std::FILE* f = std::fopen((dir + "/junk.plist").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The XML breaks off inside a key, after frames has been opened, so the parser meets a
        // plausible start and no end.
        std::fputs("<?xml version=\"1.0\"?><plist><dict><key>frames</key><dict><key>a", f);
        std::fclose(f);
    }
    cache->addSpriteFramesWithFile(dir + "/junk.plist");
    // Unknown format, frames of the wrong kind, absurd and negative rectangles, a texture that is missing.
    cache->addSpriteFramesWithDictionary(sheet(7, frameFor(1)), std::string("x.png"));
    cache->addSpriteFramesWithDictionary(NSDictionary::dictionaryWithEntries({{"frames", str("nope")}}),
                                         std::string("x.png"));
    // The metadata and the other fields are well formed here and in the negative case, which
    // leaves the rectangle as the reason for refusal.
    NSDictionary* huge = NSDictionary::dictionaryWithEntries(
        {{"frame", str("{{0,0},{1e30,5}}")}, {"offset", str("{0,0}")}, {"sourceSize", str("{1,1}")}});
    cache->addSpriteFramesWithDictionary(sheet(1, huge), std::string("x.png"));
    NSDictionary* negative = NSDictionary::dictionaryWithEntries(
        {{"frame", str("{{0,0},{-4,5}}")}, {"offset", str("{0,0}")}, {"sourceSize", str("{1,1}")}});
    cache->addSpriteFramesWithDictionary(sheet(1, negative), std::string("x.png"));
    // One count covers the bad sheets together. A missing texture would not keep a frame out, as
    // the next step shows, so the zero comes from the sheets' contents.
    EXPECT_EQ(cache->frameCount(), 0u);
    EXPECT_EQ(cache->spriteFrameByName("a.png"), nullptr);

    // A frame whose texture file does not exist: the frame is there, its texture is nil, and a sprite
    // made from it is empty.
    cache->addSpriteFramesWithDictionary(sheet(1, frameFor(1)), dir + "/missing.png");
    CCSpriteFrame* f = cache->spriteFrameByName("a.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->texture(), nullptr);
    CCSprite* s = CCSprite::spriteWithSpriteFrame(f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), nullptr);
    // An unknown name gives nil, and a sprite of it is an empty sprite.
    EXPECT_EQ(cache->spriteFrameByName("nothing.png"), nullptr);
    CCSprite* empty = CCSprite::spriteWithSpriteFrameName("nothing.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->contentSize().width, 0);
    EXPECT_EQ(empty->texture(), nullptr);
}

TEST_F(SpriteFrameCacheTest, UnusedFramePurgeKeepsFramesHeldElsewhere) {
    CCTexture2D* tex = makeTexture(64, 64);
    ASSERT_NE(tex, nullptr);
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(0, 0, 8, 8)), "held");
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(8, 0, 8, 8)), "loose");
    // The factory's frames are autoreleased; without this drain the pool would still own them and
    // the purge would take "loose" for a frame in use.
    AutoreleasePool::current()->drain();  // only the cache holds the frames now
    Ref<CCSpriteFrame> holder = cache->spriteFrameByName("held");
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->spriteFrameByName("held"), holder.get());
    EXPECT_EQ(cache->spriteFrameByName("loose"), nullptr);
    // The cache and the holder are the two owners; the lookups by name add none.
    EXPECT_EQ(holder->retainCount(), 2u);
    holder = nullptr;
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->frameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, UnusedFramePurgeKeepsTheFramesLiveSpritesShow) {
    CCTexture2D* tex = makeTexture(64, 64);
    ASSERT_NE(tex, nullptr);
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(0, 0, 8, 8)), "shown");
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(8, 0, 8, 8)), "was shown");
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(16, 0, 8, 8)), "loose");
    Ref<CCSprite> sprite = CCSprite::spriteWithSpriteFrameName("was shown");
    ASSERT_NE(sprite, nullptr);
    // The sprite lets go of "was shown" here, which leaves that frame to the cache alone once the
    // pool is drained.
    sprite->setDisplayFrame(cache->spriteFrameByName("shown"));  // the later frame replaces the earlier
    AutoreleasePool::current()->drain();  // only the cache and the sprite hold frames now

    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->frameCount(), 1u);
    CCSpriteFrame* shown = cache->spriteFrameByName("shown");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->retainCount(), 2u);  // the cache and the sprite
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));
    // A new sprite by the same name still gets the picture.
    CCSprite* again = CCSprite::spriteWithSpriteFrameName("shown");
    EXPECT_EQ(again->texture(), tex);
    EXPECT_EQ(again->textureRect().size.width, 8);

    // Once the sprites are gone the frame is unused.
    sprite = nullptr;
    // The sprite made by name above is autoreleased and still holds "shown", so clearing the Ref
    // is not enough; the pool has to drain before the purge.
    AutoreleasePool::current()->drain();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->frameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, FrameCopyAndUnitSetters) {
    ScaleGuard scale(2);
    CCTexture2D* tex = makeTexture(64, 64);
    // The factory takes pixels, so at scale 2 the rectangle reads (5, 10, 32, 16) in points.
    CCSpriteFrame* f = CCSpriteFrame::frameWithTexture(tex, CGRectMake(10, 20, 64, 32), true, ccp(4, 6),
                                                       CGSizeMake(80, 40));
    EXPECT_TRUE(CGRectEqualToRect(f->rect(), CGRectMake(5, 10, 32, 16)));
    // copy() gives the caller a reference of its own, which adopt takes over. The copy is compared
    // before setRect below changes the original.
    Ref<CCSpriteFrame> c = Ref<CCSpriteFrame>::adopt(f->copy());
    EXPECT_NE(c.get(), f);
    EXPECT_EQ(c->texture(), tex);
    EXPECT_TRUE(CGRectEqualToRect(c->rectInPixels(), f->rectInPixels()));
    EXPECT_TRUE(c->rotated());
    // setRect takes points and does update the pixel rectangle: (1, 1, 2, 2) becomes (2, 2, 4, 4).
    f->setRect(CGRectMake(1, 1, 2, 2));
    EXPECT_TRUE(CGRectEqualToRect(f->rectInPixels(), CGRectMake(2, 2, 4, 4)));
    // The untrimmed-size setters leave the other unit alone.
    f->setOriginalSize(CGSizeMake(1, 1));
    // Had the setter converted as setRect does, this would be 2.
    EXPECT_EQ(f->originalSizeInPixels().width, 80);
}

TEST_F(SpriteFrameCacheTest, RemoveByTextureAndByDictionary) {
    CCTexture2D* a = makeTexture(16, 16);
    CCTexture2D* b = makeTexture(16, 16);
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(a, CGRectMake(0, 0, 8, 8)), "a1");
    cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(b, CGRectMake(0, 0, 8, 8)), "b1");
    // Both frames have the same rectangle, so the texture alone decides which one goes.
    cache->removeSpriteFramesFromTexture(a);
    EXPECT_EQ(cache->spriteFrameByName("a1"), nullptr);
    EXPECT_NE(cache->spriteFrameByName("b1"), nullptr);
    cache->addSpriteFramesWithDictionary(sheet(3, frameFor(3)), b);
    // The dictionary is built anew, so removal goes by the frame names in it and not by object
    // identity. "b1" shares the texture b but is not named there, and stays.
    cache->removeSpriteFramesFromDictionary(sheet(3, frameFor(3)));
    EXPECT_EQ(cache->spriteFrameByName("a.png"), nullptr);
    EXPECT_NE(cache->spriteFrameByName("b1"), nullptr);
}
