// What the director empties: a memory warning (`purgeCachedData`) drops the file-lookup cache and, only
// while there is a view, the textures nothing else holds; sprite frames, animations and shaders stay.
// `end` empties every engine cache, the file lookup's included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "HeadlessView.h"
#include "platform/ImageIO.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTextureCache.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCAnimationCache.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

namespace {

class CachePurgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = ::testing::TempDir() + "/cache_purge_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(bundle);
        std::filesystem::create_directories(bundle);
        for (const char* name : {"kept.png", "loose.png", "looked-up.png"}) writeImage(name);
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
    }
    void TearDown() override { std::filesystem::remove_all(bundle); }

    void writeImage(const std::string& name) {
        platform::Image img{4, 4, std::vector<uint8_t>(4 * 4 * 4, 200)};
        ASSERT_TRUE(platform::writePNG(bundle + "/" + name, img));
    }
    // Looks a name up (the answer is cached), then deletes the file: a cached answer outlives it.
    std::string lookUpThenDelete(const std::string& name) {
        const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
        std::filesystem::remove(bundle + "/" + name);
        EXPECT_EQ(CCFileUtils::sharedFileUtils()->fullPathForFilename(name), path);  // from the cache
        return path;
    }
    bool lookupCacheEmptied(const std::string& name) {
        return CCFileUtils::sharedFileUtils()->fullPathForFilename(name).empty();  // the disk is asked again
    }
    // A texture only the cache holds, one held elsewhere, a frame and an animation only their caches hold.
    void fillCaches() {
        AutoreleasePool pool;
        CCTextureCache* textures = CCTextureCache::sharedTextureCache();
        kept = textures->addImage("kept.png");
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(textures->addImage("loose.png"), nullptr);
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            CCSpriteFrame::frameWithTexture(kept, CGRectMake(0, 0, 2, 2)), "frame");
        CCAnimationCache::sharedAnimationCache()->addAnimation(CCAnimation::animation(), "anim");
    }
    std::string bundle;
    Ref<CCTexture2D> kept;
};

}  // namespace

TEST_F(CachePurgeTest, AMemoryWarningWithoutAViewKeepsTexturesFramesAnimationsAndShaders) {
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    CCDirector* director = CCDirector::sharedDirector();
    ASSERT_EQ(director->view(), nullptr);
    fillCaches();
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    CCGLProgram* program = shaders->programForKey(kCCShader_PositionTextureColor);
    ASSERT_NE(program, nullptr);
    lookUpThenDelete("looked-up.png");

    director->purgeCachedData();
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey("loose.png"), nullptr);  // no view
    EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("frame"), nullptr);
    EXPECT_NE(CCAnimationCache::sharedAnimationCache()->animationByName("anim"), nullptr);
    EXPECT_EQ(CCShaderCache::sharedShaderCache(), shaders);  // not rebuilt
    EXPECT_EQ(shaders->programForKey(kCCShader_PositionTextureColor), program);
    EXPECT_TRUE(lookupCacheEmptied("looked-up.png"));

    kept.reset();
    director->end();  // empties the GL caches while this context is current
}

TEST_F(CachePurgeTest, AMemoryWarningWithAViewDropsOnlyTheTexturesNothingElseHolds) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    fillCaches();
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    lookUpThenDelete("looked-up.png");

    hv.director->purgeCachedData();
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(textures->textureForKey("loose.png"), nullptr);
    EXPECT_EQ(textures->textureForKey("kept.png"), kept.get());
    EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("frame"), nullptr);
    EXPECT_NE(CCAnimationCache::sharedAnimationCache()->animationByName("anim"), nullptr);
    EXPECT_EQ(CCShaderCache::sharedShaderCache(), shaders);
    EXPECT_TRUE(lookupCacheEmptied("looked-up.png"));

    // The view's memory-warning hook does the same.
    writeImage("loose.png");
    { AutoreleasePool pool; ASSERT_NE(textures->addImage("loose.png"), nullptr); }
    hv.director->didReceiveMemoryWarning();
    EXPECT_EQ(textures->textureForKey("loose.png"), nullptr);
    kept.reset();
}

TEST_F(CachePurgeTest, EndEmptiesEveryCacheTheFileLookupsIncluded) {
    HeadlessView hv;
    ASSERT_TRUE(hv);
    fillCaches();
    lookUpThenDelete("looked-up.png");
    kept.reset();

    hv.director->end();
    hv.director = nullptr;  // ended already
    EXPECT_TRUE(lookupCacheEmptied("looked-up.png"));
    // The shared caches were released: the next access makes new, empty ones.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("kept.png"), nullptr);
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("frame"), nullptr);
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("anim"), nullptr);
}
