// Archive members as textures, sprite frames and sprites (a headless GL context makes the textures), the
// property-list reader of bytes, and a drawn frame of archive sprites.
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "TestBundle.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "nodes/CCScene.h"
#include "platform/ImageIO.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/ccGlobals.h"
#include "ScreenshotFiles.h"

using obeltest::Bytes;
using obeltest::bytesOf;
using obeltest::pngBytes;

namespace {

// A sheet texture 8 × 4: left half red, right half green.
Bytes sheetPNG() {
    // Four bytes a pixel in RGBA order, 8 * 4 * 4 = 128 bytes in all, with rows following each
    // other without padding.
    std::vector<uint8_t> px(8 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Row-major offset: pixel (5, 2) starts at (2 * 8 + 5) * 4 = 84.
            uint8_t* p = &px[(y * 8 + x) * 4];
            // Column 3 is the last red one and column 4 the first green one. The frame rects in
            // sheetPlist cut at the same place, so "red.png" and "green.png" each cover a single
            // colour.
            p[0] = x < 4 ? 255 : 0;
            p[1] = x < 4 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    Bytes out;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function returning Bytes.
    EXPECT_TRUE(platform::RasterImage::encodePNG(8, 4, px.data(), out));
    return out;
}

// A format 2 sheet of the two halves, naming `textureFileName` in its metadata (none when it is null).
Bytes sheetPlist(PropertyList::Format format = PropertyList::Format::XML, const Value& textureFileName = "other.png") {
    // Every frame is untrimmed: the offset is zero and the source size equals the 4 × 4 rect, so a
    // sprite of it is exactly as large as the rect.
    auto frame = [](const char* rect) {
        return Value::dictionary({{"frame", rect}, {"offset", "{0,0}"}, {"rotated", false}, {"sourceSize", "{4,4}"}});
    };
    Value metadata = Value::dictionary({{"format", 2}});
    // A null name leaves the key out altogether, which is a different case from an empty string
    // stored under it. Callers pass Value() for the first and "" for the second.
    if (!textureFileName.isNull()) metadata.set("textureFileName", textureFileName);
    Value sheet = Value::dictionary({{"frames", Value::dictionary({{"red.png", frame("{{0,0},{4,4}}")},
                                                                   {"green.png", frame("{{4,0},{4,4}}")}})},
                                     {"metadata", metadata}});
    return PropertyList::write(sheet, format);
}
// The name has no default here, so each caller has to say what the metadata holds, be it a path, a
// number or nothing.
Bytes sheetNaming(const Value& textureFileName) { return sheetPlist(PropertyList::Format::XML, textureFileName); }

// Restores the content scale a test changed.
struct ScaleGuard {
    // Read at construction, so the guard has to be declared before the test changes
    // ccContentScale. The destructor also runs when an ASSERT leaves the test early, which keeps a
    // changed scale from reaching the next test.
    float saved = ccContentScale;
    ~ScaleGuard() { ccContentScale = saved; }
};

// Gives each test a GL context, a bundle folder of its own and an opened "image.ar". Tests read
// members through the ArchiveLoader singleton and look at the results in the shared texture cache,
// so cache state inside one test depends on the order of its calls.
class ArchiveResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context comes before anything that decodes a member, since making a texture needs a
        // current GL context. A failed ASSERT in SetUp keeps the test body from running.
        gl = obeltest::headlessGL();
        ASSERT_TRUE(gl);
        // The picture sizes differ on purpose: "b.png" is 4 pixels wide and "b-hd.png" 8, so the
        // width of a texture tells which member was read. "broken.png" starts like a PNG but holds
        // no picture, and "bad.plist" breaks off inside its dictionary.
        imageAr = bundle.pack("image.ar", {{"a.png", pngBytes(4, 2, {255, 0, 0, 255})},
                                           {"b.png", pngBytes(4, 4, {0, 0, 255, 255})},
                                           {"b-hd.png", pngBytes(8, 8, {255, 255, 0, 255})},
                                           {"photo.jpg", jpegBytes()},
                                           {"broken.png", bytesOf("\x89PNG not really")},
                                           {"sheet.plist", sheetPlist()},
                                           {"sheet.png", sheetPNG()},
                                           {"bad.plist", bytesOf("<plist><dict><key>frames</key>")}});
        // Packing only writes the archive to disk. Members can be read once the loader has opened
        // it, as the never-opened archives in the tests below show by giving nothing.
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(imageAr));
        cache = CCTextureCache::sharedTextureCache();
    }
    // The odd width of 3 is used by the point size test, where it gives a fraction: 3 pixels at
    // scale 2 are 1.5 points.
    static Bytes jpegBytes() {
        // A tiny JPEG (3 × 2) from the platform's own test corpus is not at hand; PNG bytes under a .jpg
        // name decode just the same (the decoder sniffs the content).
        return pngBytes(3, 2, {0, 255, 0, 255});
    }

    // Declared before the bundle, so it is destroyed after it.
    std::unique_ptr<platform::GLContext> gl;
    obeltest::TestBundle bundle{"archive_resources"};
    std::string imageAr;
    // Borrowed from the shared cache; the fixture neither retains nor releases it.
    CCTextureCache* cache = nullptr;
};

}  // namespace

// The key is "arch-", then the last path component of the archive, then the member name, joined
// without a separator: "image.ar" and "a.png" run together as "image.ara.png".
TEST_F(ArchiveResourcesTest, TextureKeyIsArchPlusArchiveFileNamePlusMember) {
    EXPECT_EQ(archiveTextureKey("a.png", imageAr), "arch-image.ara.png");
    // The folder of the archive is dropped, so the same file name elsewhere gives the same key.
    // ArchivesOfOneFileNameShareKeys shows what follows from that.
    EXPECT_EQ(archiveTextureKey("a.png", "/somewhere/else/image.ar"), "arch-image.ara.png");
    EXPECT_EQ(archiveTextureKey("loadingbj-hd.jpg", "image.ar"), "arch-image.arloadingbj-hd.jpg");
    // Only the archive loses its folder; the member keeps its own path, so members of one base
    // name in different folders do not collide.
    EXPECT_EQ(archiveTextureKey("0-1/0-1-0.png", "/b/map.ar"), "arch-map.ar0-1/0-1-0.png");
    // Textures made from loose image bytes have another prefix, which keeps a name such as "head"
    // apart from archive members.
    EXPECT_EQ(ResourcePackage::keyForTextureCache("head"), "KXPack-head");
}

// Follows one texture through its life by its retain count: made, found again, kept while in use,
// purged, and made anew.
TEST_F(ArchiveResourcesTest, OneTexturePerMemberUntilPurged) {
    const std::string key = "arch-image.ara.png";
    CCTexture2D* t = nullptr;
    {
        // References handed to the autorelease pool while the texture is made are given up at the
        // closing brace. Without the inner pool the count checked below could still include them.
        AutoreleasePool inner;
        t = addArchiveTextureName(cache, "a.png", imageAr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelsWide(), 4u);
        EXPECT_EQ(t->pixelsHigh(), 2u);
        // The same pointer, not just an equal picture: the second request is answered from the
        // cache.
        EXPECT_EQ(addArchiveTextureName(cache, "a.png", imageAr), t);
        EXPECT_EQ(cache->textureForKey(key), t);
    }
    EXPECT_EQ(t->retainCount(), 1u) << "the cache's table holds the only reference";

    // A purge drops what only the cache holds; a texture in use stays.
    {
        // The Ref adds a second reference, so the purge finds a count above 1 and leaves the
        // texture. At the closing brace the count is back to 1 and the next purge removes it.
        Ref<CCTexture2D> user(t);
        cache->removeUnusedTextures();
        EXPECT_EQ(cache->textureForKey(key), t);
    }
    cache->removeUnusedTextures();
    // The last reference went with the purge, so t must not be dereferenced from here on. Nor is
    // it compared with the new texture, which may be allocated at the same address.
    EXPECT_EQ(cache->textureForKey(key), nullptr);
    // The next request decodes the member again.
    CCTexture2D* again = addArchiveTextureName(cache, "a.png", imageAr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixelsWide(), 4u);
    EXPECT_EQ(cache->textureForKey(key), again);
}

// The key holds no folder, so a member of a second "image.ar" is answered with the texture cached
// from the first one.
TEST_F(ArchiveResourcesTest, ArchivesOfOneFileNameShareKeys) {
    const std::string other = bundle.pack("elsewhere/image.ar", {{"a.png", pngBytes(2, 2, {0, 0, 255, 255})}});
    // Opened as well, so that a cache miss would really decode the 2 pixel wide picture and the
    // width check below could tell the two apart.
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(other));
    CCTexture2D* first = addArchiveTextureName(cache, "a.png", imageAr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(addArchiveTextureName(cache, "a.png", other), first);
    EXPECT_EQ(first->pixelsWide(), 4u);  // the first archive's picture
}

TEST_F(ArchiveResourcesTest, NoTextureAndNothingCachedWithoutADecodableMember) {
    // The archive path is kept as a std::string because bundle.path and the fixture supply strings
    // that the table has to own while the loop runs.
    struct Case {
        const char* name;
        std::string archive;
    } cases[] = {
        {"missing.png", imageAr},
        {"A.png", imageAr},  // names are case-sensitive
        {"broken.png", imageAr},
        {"sheet.plist", imageAr},
        {"a.png", bundle.path("never-opened.ar")},
    };
    for (const Case& c : cases) {
        // The cases cover a name not in the archive, a name in the wrong case, bytes that do not
        // decode, a member that is a property list, and an archive the loader has not opened.
        EXPECT_EQ(addArchiveTextureName(cache, c.name, c.archive), nullptr) << c.name;
        // A failure leaves no entry behind under the key, so a failed name cannot be mistaken for
        // a cached texture later.
        EXPECT_EQ(cache->textureForKey(archiveTextureKey(c.name, c.archive)), nullptr) << c.name;
        // The sprite function still returns an object when the texture is missing. Callers
        // therefore have to look at texture(), not at the sprite pointer, to learn whether the
        // member was read.
        CCSprite* s = spriteWithArchName(c.name, c.archive);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->texture(), nullptr) << c.name;
        EXPECT_EQ(s->contentSize(), CGSizeZero) << c.name;
    }
    // A null cache is answered with null, even for a member that decodes.
    EXPECT_EQ(addArchiveTextureName(nullptr, "a.png", imageAr), nullptr);
}

TEST_F(ArchiveResourcesTest, ATexturesPointSizeIsItsPixelSizeOverTheContentScale) {
    ScaleGuard guard;
    // Set before the texture and the sprite are made, so both take their sizes at scale 2.
    ccContentScale = 2.0f;
    CCTexture2D* t = addArchiveTextureName(cache, "b-hd.png", imageAr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->contentSizeInPixels(), CGSizeMake(8, 8));
    // 8 pixels / 2 = 4 points on both axes, while the pixel size above stays 8 × 8.
    EXPECT_EQ(t->contentSize(), CGSizeMake(4, 4));
    CCSprite* s = spriteWithArchName("photo.jpg", imageAr);
    ASSERT_NE(s->texture(), nullptr);
    // 3 × 2 pixels at scale 2: the half point is kept, not rounded. The texture rect below is in
    // points too and covers the whole picture.
    EXPECT_EQ(s->contentSize(), CGSizeMake(1.5f, 1));
    EXPECT_EQ(s->textureRect(), CGRectMake(0, 0, 1.5f, 1));
}

TEST_F(ArchiveResourcesTest, CheatSpriteReadsTheHdMemberOnlyAtScaleTwo) {
    ScaleGuard guard;
    // The test for scale 2 is an exact comparison. 1.9999999f is stored as about 1.99999988, the
    // float just below 2, and still reads the plain member; so does 3.0f, although it is above 2.
    const struct {
        float scale;
        unsigned pixels;
    } cases[] = {{1.0f, 4}, {1.5f, 4}, {2.0f, 8}, {3.0f, 4}, {1.9999999f, 4}};
    for (const auto& c : cases) {
        ccContentScale = c.scale;
        CheatSprite* s = CheatSprite::spriteWithFile("b.png");
        ASSERT_NE(s, nullptr) << c.scale;
        // The upcast comes first so that dynamic_cast has to check the object's real type; from
        // the static type CheatSprite the check would prove nothing.
        EXPECT_NE(dynamic_cast<CheatSprite*>(static_cast<CCSprite*>(s)), nullptr);
        ASSERT_NE(s->texture(), nullptr) << c.scale;
        EXPECT_EQ(s->texture()->pixelsWide(), c.pixels) << c.scale;
        const std::string member = c.pixels == 8 ? "b-hd.png" : "b.png";
        // The texture is cached under the member that was really read. Changing the scale
        // therefore does not return the other size from the cache, though the caller asks for
        // "b.png" every time.
        EXPECT_EQ(cache->textureForKey(archiveTextureKey(member, imageAr)), s->texture()) << c.scale;
    }
    // Always from the bundle's image.ar: a file of the same name in the bundle folder is not read.
    ccContentScale = 1.0f;
    // A decodable picture in the folder and no "c.png" in the archive: a fallback to loose files
    // would give the sprite a texture.
    bundle.writeFile("c.png", pngBytes(2, 2, {9, 9, 9, 255}));
    CheatSprite* fromBundleName = CheatSprite::spriteWithFile("c.png");
    ASSERT_NE(fromBundleName, nullptr);
    EXPECT_EQ(fromBundleName->texture(), nullptr);
}

TEST_F(ArchiveResourcesTest, SheetFramesComeWithTheArchiveTextureAndAreReplacedOnReload) {
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    // The order of arguments is sheet member, image member, archive. The sheet's own metadata
    // names "other.png", which this archive lacks, so the image member given here is used.
    addArchiveFrameName(frames, "sheet.plist", "sheet.png", imageAr);
    CCSpriteFrame* red = frames->spriteFrameByName("red.png");
    CCSpriteFrame* green = frames->spriteFrameByName("green.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    CCTexture2D* sheet = cache->textureForKey(archiveTextureKey("sheet.png", imageAr));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(red->texture(), sheet) << "the sheet names no member (\"other.png\"): its image member";
    // The rect arrives as the sheet states it, so "green.png" starts at column 4, where sheetPNG
    // turns green.
    EXPECT_EQ(green->rect(), CGRectMake(4, 0, 4, 4));

    // The sheet is not remembered as loaded: a second call parses it again and replaces the frames.
    Ref<CCSpriteFrame> oldRed(red);
    addArchiveFrameName(frames, "sheet.plist", "sheet.png", imageAr);
    EXPECT_NE(frames->spriteFrameByName("red.png"), oldRed.get());
    // Only the frames are made again; the texture still comes from the cache under its key.
    EXPECT_EQ(frames->spriteFrameByName("red.png")->texture(), sheet);

    // A sheet that does not parse, or is missing, adds nothing.
    const std::size_t count = frames->frameCount();
    addArchiveFrameName(frames, "bad.plist", "sheet.png", imageAr);
    addArchiveFrameName(frames, "nothing.plist", "sheet.png", imageAr);
    // The sheet member exists in "image.ar", but it is looked up in the archive that was asked
    // for, and that one is not open.
    addArchiveFrameName(frames, "sheet.plist", "sheet.png", bundle.path("never-opened.ar"));
    EXPECT_EQ(frames->frameCount(), count);
}

// A sheet's frames take the texture member its metadata names, beside the sheet member, when the archive
// holds it and it decodes; else the image member they were given. Names that leave the archive's top
// folder are refused even when a member of that literal name exists.
TEST(ArchiveSheetTextureName, FollowedWhenAMemberOfTheSameArchive) {
    AutoreleasePool pool;
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    obeltest::TestBundle bundle("archive_sheet_texture");
    // "../evil.png", "/abs.png" and "~home.png" are real members with decodable pictures. Falling
    // back to "sheet.png" for them can thus only come from refusing the name, not from failing to
    // find it.
    const std::string imageAr =
        bundle.pack("image.ar", {{"sheet.png", pngBytes(8, 4, {255, 0, 0, 255})},
                                 {"named.png", pngBytes(16, 4, {0, 0, 255, 255})},
                                 {"sub/tex.png", pngBytes(8, 8, {0, 255, 0, 255})},
                                 {"../evil.png", pngBytes(8, 2, {255, 255, 255, 255})},
                                 {"/abs.png", pngBytes(8, 2, {255, 255, 255, 255})},
                                 {"~home.png", pngBytes(8, 2, {255, 255, 255, 255})},
                                 {"broken.png", bytesOf("\x89PNG not really")},
                                 {"member.plist", sheetNaming("named.png")},
                                 {"dotted.plist", sheetNaming("./x/../named.png")},
                                 {"missing.plist", sheetNaming("absent.png")},
                                 {"folder.plist", sheetNaming("sub")},
                                 {"undecodable.plist", sheetNaming("broken.png")},
                                 {"unnamed.plist", sheetNaming(Value())},
                                 {"empty.plist", sheetNaming("")},
                                 {"number.plist", sheetNaming(7)},
                                 {"escape.plist", sheetNaming("../evil.png")},
                                 {"escape2.plist", sheetNaming("sub/../../evil.png")},
                                 {"absolute.plist", sheetNaming("/abs.png")},
                                 {"home.plist", sheetNaming("~home.png")},
                                 {"sub/beside.plist", sheetNaming("tex.png")},
                                 {"sub/up.plist", sheetNaming("../named.png")},
                                 {"sub/escape.plist", sheetNaming("../../evil.png")}});
    ArchiveLoader* loader = ArchiveLoader::singleton();
    ASSERT_TRUE(loader->openArchiveFile(imageAr));
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    // A name is resolved against the folder of the sheet member. "./x/../named.png" reduces to
    // "named.png", and "tex.png" named by "sub/beside.plist" becomes "sub/tex.png". From
    // "sub/up.plist", "../named.png" stays within the archive and is followed, while
    // "../../evil.png" climbs one level too far and is refused.
    const struct {
        const char* sheet;
        const char* texture;  // the member whose texture the frames take
    } cases[] = {
        {"member.plist", "named.png"},
        {"dotted.plist", "named.png"},
        {"missing.plist", "sheet.png"},
        {"folder.plist", "sheet.png"},
        {"undecodable.plist", "sheet.png"},
        {"unnamed.plist", "sheet.png"},
        {"empty.plist", "sheet.png"},
        {"number.plist", "sheet.png"},
        {"escape.plist", "sheet.png"},
        {"escape2.plist", "sheet.png"},
        {"absolute.plist", "sheet.png"},
        {"home.plist", "sheet.png"},
        {"sub/beside.plist", "sub/tex.png"},
        {"sub/up.plist", "named.png"},
        {"sub/escape.plist", "sheet.png"},
    };
    for (const auto& c : cases) {
        // Both caches are emptied for every case. Frames left from the previous sheet would
        // satisfy the lookups below, and textures left from it would break the checks that a
        // member was not decoded.
        frames->removeSpriteFrames();
        textures->removeAllTextures();
        addArchiveFrameName(frames, c.sheet, "sheet.png", imageAr);
        CCSpriteFrame* red = frames->spriteFrameByName("red.png");
        ASSERT_NE(red, nullptr) << c.sheet;
        CCTexture2D* expected = textures->textureForKey(archiveTextureKey(c.texture, imageAr));
        // Recorded as a failure without leaving the test, so the remaining cases still run. Going
        // on with a null would also let a frame without a texture pass the comparison below.
        if (!expected) {
            ADD_FAILURE() << c.sheet << ": " << c.texture << " was not made";
            continue;
        }
        EXPECT_EQ(red->texture(), expected) << c.sheet;
        EXPECT_EQ(frames->spriteFrameByName("green.png")->texture(), expected) << c.sheet;
        // A refused or missing name decodes nothing; the given member is not read when the named one serves.
        for (const char* never : {"../evil.png", "/abs.png", "~home.png", "absent.png", "broken.png"})
            EXPECT_EQ(textures->textureForKey(archiveTextureKey(never, imageAr)), nullptr) << c.sheet << " " << never;
        // Turned into a std::string to compare the characters; two const char pointers would be
        // compared by address.
        if (std::string(c.texture) != "sheet.png") {
            EXPECT_EQ(textures->textureForKey(archiveTextureKey("sheet.png", imageAr)), nullptr) << c.sheet;
        }
    }
    // The name is looked up in the archive the sheet came from: the same sheet in an archive without the
    // named member keeps its image member.
    const std::string other = bundle.pack("other/image.ar", {{"member.plist", sheetNaming("named.png")},
                                                             {"own.png", pngBytes(4, 4, {9, 9, 9, 255})}});
    ASSERT_TRUE(loader->openArchiveFile(other));
    textures->removeAllTextures();
    // Puts the first archive's "named.png" into the cache under the very key the second archive
    // would use for it. Looking for the name in the cache alone would find this texture, so the
    // frames take "own.png" only if the archive itself is asked.
    ASSERT_NE(addArchiveTextureName(textures, "named.png", imageAr), nullptr);
    addArchiveFrameName(frames, "member.plist", "own.png", other);
    ASSERT_NE(frames->spriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(frames->spriteFrameByName("red.png")->texture(), textures->textureForKey(archiveTextureKey("own.png", other)));
}

// Sheets naming one texture member share one texture, however often each is loaded.
TEST(ArchiveSheetTextureName, SheetsNamingOneMemberShareItsTexture) {
    AutoreleasePool pool;
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    obeltest::TestBundle bundle("archive_shared_texture");
    // Builds a sheet of one frame whose metadata names "shared.png". The frame name is a parameter
    // because both sheets load into one frame cache, where equal names would replace each other.
    auto sheetOf = [](const std::string& frameName, const char* rect) {
        Value frame = Value::dictionary({{"frame", rect}, {"offset", "{0,0}"}, {"rotated", false}, {"sourceSize", "{4,4}"}});
        return PropertyList::write(
            Value::dictionary({{"frames", Value::dictionary({{frameName, frame}})},
                               {"metadata", Value::dictionary({{"format", 2}, {"textureFileName", "shared.png"}})}}),
            PropertyList::Format::Binary);
    };
    const std::string imageAr = bundle.pack("image.ar", {{"shared.png", sheetPNG()},
                                                         {"one.plist", sheetOf("1_0.png", "{{0,0},{4,4}}")},
                                                         {"two.plist", sheetOf("2_0.png", "{{4,0},{4,4}}")}});
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(imageAr));
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    // The second round parses both sheets again while the texture is already cached, and must end
    // with one shared texture as the first did.
    for (int round = 0; round < 2; ++round) {
        // Neither "one.png" nor "two.png" is in the archive, so a texture can only come through
        // the name in the metadata.
        addArchiveFrameName(frames, "one.plist", "one.png", imageAr);
        addArchiveFrameName(frames, "two.plist", "two.png", imageAr);
        CCSpriteFrame* one = frames->spriteFrameByName("1_0.png");
        CCSpriteFrame* two = frames->spriteFrameByName("2_0.png");
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        // Checked before the comparison, since two frames without a texture would also count as
        // equal.
        ASSERT_NE(one->texture(), nullptr);
        EXPECT_EQ(one->texture(), two->texture()) << round;
        EXPECT_EQ(one->texture(), CCTextureCache::sharedTextureCache()->textureForKey(archiveTextureKey("shared.png", imageAr)));
        EXPECT_EQ(two->rect(), CGRectMake(4, 0, 4, 4));
    }
}

TEST_F(ArchiveResourcesTest, SpriteFromImageBytesSharesOneTexturePerName) {
    NSData* bytes = NSData::dataWithVector(pngBytes(6, 3, {0, 0, 255, 255}));
    // The name alone forms the key, "KXPack-" and "head"; the bytes have no part in it.
    CCSprite* a = spriteWithData(bytes, "head");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->texture(), nullptr);
    EXPECT_EQ(cache->textureForKey("KXPack-head"), a->texture());
    EXPECT_EQ(a->contentSize(), CGSizeMake(6, 3));
    // The same name gives the cached texture, whatever bytes come with it.
    CCSprite* b = spriteWithData(NSData::dataWithVector(pngBytes(2, 2, {255, 0, 0, 255})), "head");
    EXPECT_EQ(b->texture(), a->texture());
    // Bytes that are no image give a sprite without texture and cache nothing.
    CCSprite* c = spriteWithData(NSData::dataWithVector(bytesOf("text")), "text");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->texture(), nullptr);
    EXPECT_EQ(cache->textureForKey("KXPack-text"), nullptr);
    // Null data still gives a sprite, as undecodable bytes do; what it lacks is the texture.
    EXPECT_EQ(spriteWithData(nullptr, "none")->texture(), nullptr);
}

TEST(DictionaryFromData, OnlyPropertyListDictionaries) {
    AutoreleasePool pool;
    // Holds a nested array of mixed kinds, so that the comparison after the round trip reaches
    // below the root.
    const Value dict = Value::dictionary({{"k", 3}, {"list", Value::array({1, "two"})}});
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        Bytes b = PropertyList::write(dict, format);
        NSDictionary* d = dictionaryWithContentsOfData(NSData::dataWithVector(b));
        ASSERT_NE(d, nullptr);
        // A failed dynamic_cast gives null, which here means that the object is not a mutable
        // dictionary.
        EXPECT_EQ(dynamic_cast<NSMutableDictionary*>(d), nullptr) << "the root is immutable";
        // Converted back to a Value because that comparison goes by content, whereas comparing the
        // objects would compare pointers.
        EXPECT_EQ(Value::fromObject(d), dict);
    }
    // Two valid property lists with the wrong root, an array and a string, then JSON, a binary
    // header with nothing valid behind it, and no bytes at all. Well-formed input is thus not
    // enough: the root has to be a dictionary.
    const Bytes notDictionaries[] = {
        PropertyList::write(Value::array({1, 2}), PropertyList::Format::XML),
        PropertyList::write(Value("text"), PropertyList::Format::Binary),
        bytesOf("{\"json\": 1}"),
        bytesOf("bplist00 broken"),
        {},
    };
    for (const Bytes& b : notDictionaries) EXPECT_EQ(dictionaryWithContentsOfData(NSData::dataWithVector(b)), nullptr);
    EXPECT_EQ(dictionaryWithContentsOfData(nullptr), nullptr);
}

// One frame with a CheatSprite (left, blue) and a sprite of a sheet frame (right, green), both read from a
// packed archive.
TEST(ArchiveSpritesScreenshot, CheatSpriteAndSheetFrame) {
    // 64 × 32 gives each sprite a 32 × 32 half, with a margin of clear colour around its 16 × 16
    // square.
    HeadlessView view(64, 32);
    ASSERT_TRUE(view);
    obeltest::TestBundle bundle("archive_screenshot");
    bundle.pack("image.ar", {{"b.png", pngBytes(16, 16, {40, 80, 255, 255})},
                             {"sheet.plist", sheetPlist(PropertyList::Format::Binary)},
                             {"sheet.png", sheetPNG()}});
    // Opened before any sprite is made: CheatSprite takes just a member name and reads it from the
    // bundle's "image.ar".
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar")));
    addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), "sheet.plist", "sheet.png",
                        resourceArchivePath("image.ar"));

    CCScene* scene = CCScene::node();
    CheatSprite* cheat = CheatSprite::spriteWithFile("b.png");
    // A sprite is centred on its position, so this one covers 8 to 24 on both axes.
    cheat->setPosition(ccp(16, 16));
    scene->addChild(cheat);
    CCSprite* green = CCSprite::spriteWithSpriteFrameName("green.png");
    // Without a texture the sprite would draw nothing and the pixel checks would fail with less to
    // go on.
    ASSERT_NE(green->texture(), nullptr);
    // The frame is 4 × 4, so four times that covers 40 to 56 across and 8 to 24 up.
    green->setScale(4);  // 16 × 16 points
    green->setPosition(ccp(48, 16));
    scene->addChild(green);
    view.frame(scene);

    // Read back after the frame is drawn; before that the view holds neither sprite.
    const platform::Image shot = view.view->readPixels();
    obeltest::writeShot(shot, "archive_sprites.png");
    // Positions count up from the bottom, image rows down from the top. In a 32 pixel high shot y
    // = 16 is row 32 - 1 - 16 = 15, and y = 2 is row 29.
    auto rgb = [&](int x, int yFromBottom) { return shot.pixel(x, shot.height - 1 - yFromBottom); };
    // Samples the middle of the sprite, far from its edges, with room for a difference of 3 per
    // channel from rounding in the renderer.
    EXPECT_NEAR(rgb(16, 16)[0], 40, 3);
    EXPECT_NEAR(rgb(16, 16)[1], 80, 3);
    EXPECT_NEAR(rgb(16, 16)[2], 255, 3);
    EXPECT_NEAR(rgb(48, 16)[0], 0, 3);
    EXPECT_NEAR(rgb(48, 16)[1], 255, 3);
    EXPECT_NEAR(rgb(2, 2)[2], 0, 3) << "outside the sprites the clear colour stays";
    // Between the two sprites and above both, as they end at y = 24.
    EXPECT_NEAR(rgb(32, 28)[1], 0, 3);
    std::string message;
    // Compares the whole picture, which also catches wrong edges and placement that the single
    // samples above miss. The tolerance is the same 3.
    EXPECT_TRUE(platform::matchesGolden(shot, std::string(OBEL_TEST_DATA_DIR) + "/archive_sprites.png", 3, &message))
        << message;
}
