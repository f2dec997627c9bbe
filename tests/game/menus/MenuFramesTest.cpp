// The frame lookup of the menu screens: a frame in the cache is the cache's own; a frame that no sheet
// loaded, or one the cache dropped, comes from the "image.ar" member of the same name; a name neither
// holds gives nil (and an empty sprite, so screens still build).
#include <gtest/gtest.h>

#include <string>

#include "SceneFixture.h"
#include "app/ArchiveExtensions.h"
#include "menu/MenuFrames.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"

namespace {

class MenuFramesFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        cache()->removeSpriteFrames();
    }
    static CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }
    static void loadStreetSheet() {
        addArchiveFrameName(cache(), "spack1.plist", "spack1.png", resourceArchivePath("image.ar"));
    }
    // The texture the archive member of that name makes (cached under its archive key).
    static CCTexture2D* memberTexture(const std::string& name) {
        return CCTextureCache::sharedTextureCache()->textureForKey(archiveTextureKey(name, resourceArchivePath("image.ar")));
    }
};

TEST_F(MenuFramesFixture, AFrameNoSheetLoadedComesFromTheArchiveMemberOfTheSameName) {
    for (const char* name : {"d2-w.png", "cm1-l.png", "xycm.png", "guanqiajb_7.png", "3-levelsel.png", "fh-w.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(cache()->spriteFrameByName(name), nullptr);
        CCSpriteFrame* f = menuSpriteFrame(name);
        ASSERT_NE(f, nullptr);
        CCTexture2D* member = memberTexture(name);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(f->texture(), member);
        // The whole member.
        EXPECT_EQ(f->rect().size.width, member->contentSize().width);
        EXPECT_EQ(f->rect().size.height, member->contentSize().height);
        EXPECT_GT(f->rect().size.width, 0);
        // Not put into the cache: a sheet loaded later is not shadowed.
        EXPECT_EQ(cache()->spriteFrameByName(name), nullptr);
    }
}

TEST_F(MenuFramesFixture, AFrameTheCacheHoldsIsTheCachesOwn) {
    loadStreetSheet();
    CCSpriteFrame* cached = cache()->spriteFrameByName("d2-w.png");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(menuSpriteFrame("d2-w.png"), cached);
    CCSprite* s = menuSprite("d2-w.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), cached->texture());
    EXPECT_NE(s->texture(), memberTexture("d2-w.png"));
}

TEST_F(MenuFramesFixture, AFramePurgedAsUnusedIsFoundAgainInTheArchive) {
    loadStreetSheet();
    ASSERT_NE(cache()->spriteFrameByName("cm1-l.png"), nullptr);
    cache()->removeUnusedSpriteFrames();  // as on leaving the street
    ASSERT_EQ(cache()->spriteFrameByName("cm1-l.png"), nullptr);
    CCSprite* s = menuSprite("cm1-l.png");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(memberTexture("cm1-l.png"), nullptr);
    EXPECT_EQ(s->texture(), memberTexture("cm1-l.png"));
    EXPECT_GT(s->contentSize().width, 0);
}

TEST_F(MenuFramesFixture, ANameNeitherHoldsGivesNilAndAnEmptySprite) {
    EXPECT_EQ(menuSpriteFrame("no-such-picture.png"), nullptr);
    CCSprite* s = menuSprite("no-such-picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->contentSize().width, 0);
    EXPECT_EQ(s->contentSize().height, 0);
}

}  // namespace
