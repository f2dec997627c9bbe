// File names read from descriptors (character maps, sprite sheets, animation lists) never lead out of the
// descriptor's folder or the bundle, and their numbers are checked before they become pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "SpriteTestSupport.h"
#include "labels/CCLabelAtlas.h"
#include "render/CCTextureCache.h"
#include "sprites/CCAnimationCache.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/SharedInstances.h"

using namespace spritetest;

namespace {

// Every case gets its own bundle with a good digits.png in it and a second picture just outside,
// so a name that escapes would find a real file. A null result therefore means refusal, not a
// missing picture.
class DataFileNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        // A folder per case: the cases may run at the same time in separate processes.
        root = tempDir(std::string("datanames_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        bundle = root + "/bundle";
        std::filesystem::create_directories(bundle + "/labels");
        ASSERT_TRUE(writeQuadrantPNG(root + "/outside.png", 240, 64));  // beside the bundle, never to be loaded
        ASSERT_TRUE(writeQuadrantPNG(bundle + "/digits.png", 240, 64));
        // The bundle path belongs to a shared object, so it must be set before a case loads
        // anything by relative name.
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
    }
    // Shared instances go first, while gl is still alive: fixture members are destroyed only after
    // TearDown, and GL objects can only be deleted with a context.
    void TearDown() override {
        SharedInstances::resetAll();
        std::filesystem::remove_all(root);
    }
    // Writes a character map under the bundle and returns rel, ready to pass to labelWithString. A
    // null width stands for 24, which cuts the 240-pixel picture into ten cells starting at
    // character 48, '0'. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value.
    std::string descriptor(const std::string& rel, const std::string& texture, NSObject* width = nullptr) {
        NSDictionary* d = NSDictionary::dictionaryWithEntries({{"textureFilename", str(texture)},
                                                               {"itemWidth", width ? width : integer(24)},
                                                               {"itemHeight", integer(64)},
                                                               {"firstChar", integer(48)}});
        EXPECT_TRUE(writePlist(bundle + "/" + rel, d));
        return rel;
    }
    std::unique_ptr<platform::GLContext> gl;
    std::string root, bundle;
};

}  // namespace

TEST_F(DataFileNamesTest, CharacterMapTexturesStayInsideTheBundle) {
    struct Case {
        std::string texture;
        bool made;
    };
    // Names count from the descriptor's folder, bundle/labels. One step up reaches
    // bundle/digits.png; two steps reach root/outside.png, which exists. The third name leaves the
    // bundle, enters it again and leaves once more, so looking for the bundle's name somewhere in
    // the path is not enough.
    const Case cases[] = {
        {"../digits.png", true},  // beside the labels folder, still in the bundle
        {"../../outside.png", false},
        {"../../bundle/../outside.png", false},
        {root + "/outside.png", false},
        {"~/outside.png", false},
        {"", false},
    };
    // The counter gives each case a new file name, so no case can be answered from an earlier
    // descriptor.
    int i = 0;
    for (const Case& c : cases) {
        const std::string rel = descriptor("labels/map" + std::to_string(i++) + ".plist", c.texture);
        CCLabelAtlas* byName = CCLabelAtlas::labelWithString("07", rel);
        EXPECT_EQ(byName != nullptr, c.made) << c.texture;
        // The descriptor asked by its full path answers the same.
        CCLabelAtlas* byPath = CCLabelAtlas::labelWithString("07", bundle + "/" + rel);
        EXPECT_EQ(byPath != nullptr, c.made) << c.texture;
    }
    // A null label alone would not show whether the picture had been loaded before being turned
    // down, so the cache is asked as well.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(root + "/outside.png"), nullptr);
    // A descriptor outside the bundle reaches no further than its own folder.
    std::filesystem::create_directories(root + "/docs");
    ASSERT_TRUE(writeQuadrantPNG(root + "/docs/own.png", 240, 64));
    // descriptor() writes only below the bundle, so the file is made there and then moved. Its
    // texture own.png exists only in docs, so the label can be made only by looking beside the
    // moved descriptor.
    descriptor("own.plist", "own.png");
    std::filesystem::rename(bundle + "/own.plist", root + "/docs/own.plist");
    EXPECT_NE(CCLabelAtlas::labelWithString("1", root + "/docs/own.plist"), nullptr);
    // From docs this name leads to root/outside.png, a real file one level above the descriptor's
    // folder.
    descriptor("up.plist", "../outside.png");
    std::filesystem::rename(bundle + "/up.plist", root + "/docs/up.plist");
    EXPECT_EQ(CCLabelAtlas::labelWithString("1", root + "/docs/up.plist"), nullptr);
}

TEST_F(DataFileNamesTest, CharacterMapCellSizesAreCheckedBeforeConversion) {
    struct Case {
        NSObject* width;
        bool made;
    };
    // A negative or huge number turned into an unsigned width first could pass as a large valid
    // one: -1 becomes 4294967295 in 32 bits. NaN and 1e30 fit no integer type, and converting them
    // is undefined in C++, so the range check has to come before the conversion. Numeric strings
    // follow the same rule, as "24" and "-24" show.
    const Case cases[] = {
        {integer(24), true},
        {num(24.9), true},
        {str("24"), true},
        {integer(-1), false},
        {integer(4294967295LL), false},
        {integer(0), false},
        {num(NAN), false},
        {num(-1e30), false},
        {num(1e30), false},
        {integer(CCLabelAtlas::kMaxItemPixels + 1), false},
        {str("-24"), false},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Only the width varies; the texture name is one that the bundle accepts, so a null label
        // comes from the width.
        const std::string rel = descriptor("labels/size" + std::to_string(i++) + ".plist", "../digits.png", c.width);
        EXPECT_EQ(CCLabelAtlas::labelWithString("07", rel) != nullptr, c.made) << rel;
    }
}

TEST_F(DataFileNamesTest, SheetTexturesAndListedSheetsStayInsideTheBundle) {
    // Writes a format 2 sheet with a single 8 × 8 frame named after the sheet's own path. Asking
    // the cache for that frame name later tells whether this very sheet was read.
    auto sheet = [&](const std::string& rel, const std::string& texture) {
        NSDictionary* frame = NSDictionary::dictionaryWithEntries(
            {{"frame", str("{{0,0},{8,8}}")}, {"offset", str("{0,0}")}, {"rotated", boolean(false)},
             {"sourceColorRect", str("{{0,0},{8,8}}")}, {"sourceSize", str("{8,8}")}});
        NSDictionary* d = NSDictionary::dictionaryWithEntries(
            {{"frames", NSDictionary::dictionaryWithEntries({{rel + ".frame", frame}})},
             {"metadata", NSDictionary::dictionaryWithEntries({{"format", integer(2)}, {"textureFileName", str(texture)}})}});
        EXPECT_TRUE(writePlist(bundle + "/" + rel, d));
    };
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    sheet("labels/in.plist", "../digits.png");
    sheet("labels/out.plist", "../../outside.png");
    frames->addSpriteFramesWithFile("labels/in.plist");
    frames->addSpriteFramesWithFile("labels/out.plist");
    // The same sheet by its full path: another spelling must not get round the refusal.
    frames->addSpriteFramesWithFile(bundle + "/labels/out.plist");
    ASSERT_NE(frames->spriteFrameByName("labels/in.plist.frame"), nullptr);
    // The stored name is relative to the bundle, with the step up already resolved:
    // labels/../digits.png becomes digits.png.
    EXPECT_EQ(frames->spriteFrameByName("labels/in.plist.frame")->textureFilename(), "digits.png");
    EXPECT_EQ(frames->spriteFrameByName("labels/out.plist.frame"), nullptr);
    EXPECT_FALSE(frames->isFileLoaded("labels/out.plist"));

    // An animation list names sheets relative to the bundle: an absolute or escaping one is not read.
    std::filesystem::create_directories(root + "/elsewhere");
    sheet("abs.plist", "../digits.png");
    std::filesystem::rename(bundle + "/abs.plist", root + "/elsewhere/abs.plist");
    // Without animations, the list has nothing to offer but its sheets. Both entries lead to the
    // same moved file, one by absolute path and one by climbing out of the bundle.
    NSDictionary* list = NSDictionary::dictionaryWithEntries(
        {{"animations", NSDictionary::dictionary()},
         {"properties", NSDictionary::dictionaryWithEntries(
                            {{"format", integer(2)},
                             {"spritesheets", NSArray::arrayWithObjects({str(root + "/elsewhere/abs.plist"),
                                                                         str("../elsewhere/abs.plist")})}})}});
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithDictionary(list);
    EXPECT_EQ(frames->spriteFrameByName("abs.plist.frame"), nullptr);
    EXPECT_FALSE(frames->isFileLoaded(root + "/elsewhere/abs.plist"));
}
