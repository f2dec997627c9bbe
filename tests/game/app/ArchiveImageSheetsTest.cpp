// Single images that are also frames of a shared sheet: the archive's "imagesheets.plist" names the sheet of
// each, and the archive's sprites (CheatSprite) take that frame, so pictures drawn together share a texture.
// An image the index does not place, or places in a sheet that cannot give it, keeps its own texture; the
// index's bad entries are left out.
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "TestBundle.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "render/ImagePrefetch.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/Foundation.h"
#include "support/NSData.h"
#include "support/PropertyList.h"
#include "support/ccGlobals.h"

using obeltest::Bytes;
using obeltest::bytesOf;
using obeltest::pngBytes;

namespace {

// A sheet texture of `scale` × (12 × 6): a red square of 4 × 4 at (1, 1) and a green one at (7, 1), each with
// its edges repeated one pixel around it (the rest transparent).
Bytes packedSheetPNG(int scale) {
    const int w = 12 * scale, h = 6 * scale;
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    auto fill = [&](int x0, int y0, int side, uint8_t r, uint8_t g) {
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x) {
                uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = r, p[1] = g, p[2] = 0, p[3] = 255;
            }
    };
    fill(0, 0, 6 * scale, 255, 0);
    fill(6 * scale, 0, 6 * scale, 0, 255);
    Bytes out;
    EXPECT_TRUE(platform::RasterImage::encodePNG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data(), out));
    return out;
}

// The sheet's property list at `scale`: frames "red.png" and "green.png", naming `texture`.
Bytes packedSheetPlist(int scale, const std::string& texture) {
    auto frame = [&](int x) {
        const std::string s = std::to_string(4 * scale);
        return Value::dictionary({{"frame", "{{" + std::to_string(x * scale) + "," + std::to_string(scale) + "},{" + s + "," + s + "}}"},
                                  {"offset", "{0,0}"},
                                  {"rotated", false},
                                  {"sourceSize", "{" + s + "," + s + "}"}});
    };
    return PropertyList::write(Value::dictionary({{"frames", Value::dictionary({{"red.png", frame(1)}, {"green.png", frame(7)}})},
                                                  {"metadata", Value::dictionary({{"format", 2}, {"textureFileName", texture}})}}),
                               PropertyList::Format::XML);
}

Bytes imageSheetIndex() {
    return PropertyList::write(Value::dictionary({{"red.png", "pack"},
                                                  {"green.png", "pack"},
                                                  {"blue.png", "missing"},   // no such sheet
                                                  {"lost.png", "pack"},      // not a frame of it
                                                  {"odd.png", "strange"}}),  // a sheet without its texture
                               PropertyList::Format::XML);
}

// Restores the content scale a test changed.
struct SheetScaleGuard {
    float saved = ccContentScale;
    ~SheetScaleGuard() { ccContentScale = saved; }
};

class ArchiveImageSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = obeltest::headlessGL();
        ASSERT_TRUE(gl);
        imageAr = bundle.pack("image.ar", {{"red.png", pngBytes(4, 4, {255, 0, 0, 255})},
                                           {"red-hd.png", pngBytes(8, 8, {255, 0, 0, 255})},
                                           {"green.png", pngBytes(4, 4, {0, 255, 0, 255})},
                                           {"blue.png", pngBytes(4, 4, {0, 0, 255, 255})},
                                           {"lost.png", pngBytes(2, 2, {9, 9, 9, 255})},
                                           {"odd.png", pngBytes(2, 2, {8, 8, 8, 255})},
                                           {"plain.png", pngBytes(3, 3, {7, 7, 7, 255})},
                                           {"pack.plist", packedSheetPlist(1, "pack.png")},
                                           {"pack.png", packedSheetPNG(1)},
                                           {"pack-hd.plist", packedSheetPlist(2, "pack-hd.png")},
                                           {"pack-hd.png", packedSheetPNG(2)},
                                           {"strange.plist", packedSheetPlist(1, "elsewhere.png")},
                                           {"imagesheets.plist", imageSheetIndex()}});
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(imageAr));
        textures = CCTextureCache::sharedTextureCache();
        frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    }
    void TearDown() override {
        frames->removeSpriteFrames();
        ArchiveLoader::end();
    }
    CCTexture2D* member(const std::string& name) { return textures->textureForKey(archiveTextureKey(name, imageAr)); }

    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
    obeltest::TestBundle bundle{"archive_image_sheets"};
    std::string imageAr;
    CCTextureCache* textures = nullptr;
    CCSpriteFrameCache* frames = nullptr;
};

}  // namespace

TEST_F(ArchiveImageSheetsTest, APackedImagesSpriteShowsItsFrameOfTheSharedTexture) {
    SheetScaleGuard guard;
    ccContentScale = 1;
    CheatSprite* red = CheatSprite::spriteWithFile("red.png");
    CheatSprite* green = CheatSprite::spriteWithFile("green.png");
    ASSERT_TRUE(red && green);
    CCTexture2D* pack = member("pack.png");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(red->texture(), pack);
    EXPECT_EQ(green->texture(), pack);
    EXPECT_EQ(member("red.png"), nullptr) << "the image member itself is not loaded";
    EXPECT_EQ(red->textureRect(), CGRectMake(1, 1, 4, 4));
    EXPECT_EQ(green->textureRect(), CGRectMake(7, 1, 4, 4));
    EXPECT_EQ(red->contentSize(), CGSizeMake(4, 4)) << "the size of the picture alone";
    // The frames are in the cache under the images' names, as the simple player looks pictures up.
    ASSERT_NE(frames->spriteFrameByName("red.png"), nullptr);
    EXPECT_TRUE(red->isFrameDisplayed(frames->spriteFrameByName("red.png")));
    EXPECT_EQ(archiveImageFrame("green.png", imageAr), frames->spriteFrameByName("green.png"));
}

TEST_F(ArchiveImageSheetsTest, AnImageTheIndexDoesNotPlaceInAUsableSheetKeepsItsOwnTexture) {
    SheetScaleGuard guard;
    ccContentScale = 1;
    for (const char* name : {"plain.png", "blue.png", "lost.png", "odd.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(archiveImageFrame(name, imageAr), nullptr);
        CheatSprite* s = CheatSprite::spriteWithFile(name);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->texture(), nullptr);
        EXPECT_EQ(s->texture(), member(name));
        EXPECT_EQ(s->textureRect().origin, CGPointZero);
    }
    // An archive that is not open, or a name the archive does not hold at all.
    EXPECT_EQ(archiveImageFrame("red.png", bundle.path("never-opened.ar")), nullptr);
    EXPECT_EQ(CheatSprite::spriteWithFile("none.png")->texture(), nullptr);
}

// At a content scale of 2 the "-hd" name takes the "-hd" sheet's frame; a frame of that name from the other
// scale's sheet, or one the cache lost, is loaded again.
TEST_F(ArchiveImageSheetsTest, TheHdNameTakesTheHdSheetAndAStaleOrLostFrameIsLoadedAgain) {
    SheetScaleGuard guard;
    ccContentScale = 1;
    CheatSprite* plain = CheatSprite::spriteWithFile("red.png");
    ASSERT_EQ(plain->texture(), member("pack.png"));
    ccContentScale = 2;
    CheatSprite* hd = CheatSprite::spriteWithFile("red.png");
    ASSERT_NE(member("pack-hd.png"), nullptr);
    EXPECT_EQ(hd->texture(), member("pack-hd.png"));
    EXPECT_EQ(hd->textureRect(), CGRectMake(1, 1, 4, 4)) << "points: pixels (2, 2, 8, 8) at scale 2";
    EXPECT_EQ(hd->contentSize(), CGSizeMake(4, 4));
    EXPECT_EQ(frames->spriteFrameByName("red.png")->texture(), member("pack-hd.png"));

    frames->removeSpriteFrames();
    textures->removeAllTextures();
    CheatSprite* again = CheatSprite::spriteWithFile("green.png");
    ASSERT_NE(member("pack-hd.png"), nullptr);
    EXPECT_EQ(again->texture(), member("pack-hd.png"));
    EXPECT_EQ(again->textureRect(), CGRectMake(7, 1, 4, 4));
}

// Frame animations of single pictures take the same frames: a packed picture's is its sheet's frame, any
// other's covers the whole of its member's own texture.
TEST_F(ArchiveImageSheetsTest, AFrameOfAPackedPictureIsItsSheetsFrame) {
    SheetScaleGuard guard;
    ccContentScale = 1;
    CCSpriteFrame* red = CheatSprite::frameWithFile("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red, frames->spriteFrameByName("red.png"));
    EXPECT_EQ(red->texture(), member("pack.png"));
    EXPECT_EQ(red->rect(), CGRectMake(1, 1, 4, 4));
    CCSpriteFrame* plain = CheatSprite::frameWithFile("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->texture(), member("plain.png"));
    EXPECT_EQ(plain->rect(), CGRectMake(0, 0, 3, 3));
    EXPECT_EQ(frames->spriteFrameByName("plain.png"), nullptr);
    EXPECT_EQ(CheatSprite::frameWithFile("none.png"), nullptr);
}

TEST(ArchiveImageSheetIndex, OnlyPlainNamesOfADictionaryAreRead) {
    AutoreleasePool pool;
    auto index = [](const Value& v) {
        const Bytes b = PropertyList::write(v, PropertyList::Format::XML);
        return parseImageSheetIndex(NSData::dataWithBytes(b.data(), b.size()));
    };
    const std::map<std::string, std::string> read = index(Value::dictionary({{"a.png", "pack"},
                                                                              {"b.png", "pack"},
                                                                              {"c.png", "../up"},
                                                                              {"d.png", "sub/pack"},
                                                                              {"e.png", ""},
                                                                              {"sub/f.png", "pack"},
                                                                              {"g.png", 3},
                                                                              {"h.png", ".."},
                                                                              {"i.png", std::string(255, 'x')},
                                                                              {"j.png", std::string(256, 'x')}}));
    const std::map<std::string, std::string> expected = {{"a.png", "pack"}, {"b.png", "pack"}, {"i.png", std::string(255, 'x')}};
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(index(Value::array({Value("a.png"), Value("pack")})).empty());
    EXPECT_TRUE(index(Value("pack")).empty());
    EXPECT_TRUE(parseImageSheetIndex(nullptr).empty());
    const Bytes broken = bytesOf("<plist><dict><key>a.png</key>");
    EXPECT_TRUE(parseImageSheetIndex(NSData::dataWithBytes(broken.data(), broken.size())).empty());
    // A name holding a NUL (a binary list can carry one) is no plain name.
    const std::string nul("a\0b.png", 7);
    const Bytes binary = PropertyList::write(Value::dictionary({{nul, "pack"}, {"c.png", std::string("pa\0ck", 5)}}),
                                             PropertyList::Format::Binary);
    for (const auto& [image, sheet] : parseImageSheetIndex(NSData::dataWithBytes(binary.data(), binary.size()))) {
        EXPECT_EQ(image.find('\0'), std::string::npos);
        EXPECT_EQ(sheet.find('\0'), std::string::npos);
    }
}

// Decoding ahead picks the texture member the loads will ask for: a packed image's sheet texture, a sheet's
// named texture when the archive holds it, else the member itself; the loads then take those decodes.
TEST_F(ArchiveImageSheetsTest, PicturesDecodedAheadAreTheTexturesTheLoadsAskFor) {
    SheetScaleGuard guard;
    ccContentScale = 1;
    ImagePrefetch& ahead = ImagePrefetch::shared();
    ahead.dropAll();
    const uint64_t started = ImagePrefetch::decodesFinished();
    struct Case {
        const char* name;
        const char* key;  // the member decoded ahead; nullptr: none
    };
    const Case cases[] = {
        {"red.png", "pack.png"},    // a frame of the shared sheet
        {"green.png", nullptr},     // the same sheet: already being decoded
        {"plain.png", "plain.png"}, // in no sheet
        {"blue.png", "blue.png"},   // its sheet is missing
        {"odd.png", "odd.png"},     // its sheet lacks its texture
        {"nothing.png", nullptr},   // not in the archive
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        EXPECT_EQ(prefetchArchivePicture(c.name, imageAr, &keys), c.key != nullptr) << c.name;
        if (c.key) {
            EXPECT_EQ(keys, std::vector<std::string>{archiveTextureKey(c.key, imageAr)}) << c.name;
        } else {
            EXPECT_TRUE(keys.empty()) << c.name;
        }
    }
    // A sheet naming a texture the archive lacks: its image member.
    std::vector<std::string> keys;
    EXPECT_FALSE(prefetchArchiveSheet("strange.plist", "odd.png", imageAr, &keys));  // odd.png is pending
    ahead.drop(archiveTextureKey("odd.png", imageAr));
    EXPECT_TRUE(prefetchArchiveSheet("strange.plist", "odd.png", imageAr, &keys));
    EXPECT_EQ(keys, std::vector<std::string>{archiveTextureKey("odd.png", imageAr)});
    EXPECT_EQ(ahead.pendingCount(), 4u);

    CheatSprite* red = CheatSprite::spriteWithFile("red.png");
    CheatSprite* plain = CheatSprite::spriteWithFile("plain.png");
    ASSERT_TRUE(red && plain);
    EXPECT_EQ(red->texture(), member("pack.png"));
    EXPECT_EQ(plain->texture(), member("plain.png"));
    EXPECT_EQ(plain->texture()->pixelsWide(), 3u);
    EXPECT_FALSE(ahead.isPending(archiveTextureKey("pack.png", imageAr)));
    EXPECT_FALSE(ahead.isPending(archiveTextureKey("plain.png", imageAr)));
    // Taken (waited for), not dropped: at least those two decodes have finished.
    EXPECT_GE(ImagePrefetch::decodesFinished(), started + 2);
    // Cached now: nothing starts again.
    EXPECT_FALSE(prefetchArchivePicture("red.png", imageAr, nullptr));
    EXPECT_FALSE(prefetchArchiveImage("plain.png", imageAr, nullptr));
    dropArchivePrefetches({archiveTextureKey("blue.png", imageAr), archiveTextureKey("odd.png", imageAr)});
    EXPECT_EQ(ahead.pendingCount(), 0u);
}
