// The frame lookup of the menu screens: a frame in the cache is the cache's own; a frame that no sheet
// loaded, or one the cache dropped, comes from the "image.ar" member of the same name (the frame of the
// shared sheet the archive packs it into, for the world pages' and the level grid's pictures, whatever
// sheet is loaded); a name neither holds gives nil (and an empty sprite, so screens still build).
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
    for (const char* name : {"back.png", "title.png", "titleMask.png", "jb-levelsel.png", "fh-w.png"}) {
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
    CCSpriteFrame* cached = cache()->spriteFrameByName("back.png");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(menuSpriteFrame("back.png"), cached);
    CCSprite* s = menuSprite("back.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), cached->texture());
    EXPECT_NE(s->texture(), memberTexture("back.png"));
}

TEST_F(MenuFramesFixture, AFramePurgedAsUnusedIsFoundAgainInTheArchive) {
    loadStreetSheet();
    ASSERT_NE(cache()->spriteFrameByName("title.png"), nullptr);
    cache()->removeUnusedSpriteFrames();  // as on leaving the street
    ASSERT_EQ(cache()->spriteFrameByName("title.png"), nullptr);
    CCSprite* s = menuSprite("title.png");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(memberTexture("title.png"), nullptr);
    EXPECT_EQ(s->texture(), memberTexture("title.png"));
    EXPECT_GT(s->contentSize().width, 0);
}

// The world pages' and the level grid's pictures are frames of one shared sheet each (worldpack, levelpack):
// every one comes on its sheet's texture, before and after the street's sheet is loaded (which holds none of
// them, so no screen draws them from two textures), and again after a purge. The gold plate is the
// archive's own picture at its own size whatever is loaded.
TEST_F(MenuFramesFixture, TheClassicMenusPicturesComeFromTheirSharedSheetWhateverIsLoaded) {
    const struct {
        const char* name;
        const char* sheet;
    } pictures[] = {{"d2-w.png", "worldpack"},     {"suo-l.png", "worldpack"},     {"t2-w.png", "worldpack"},
                    {"xycm.png", "worldpack"},     {"cm1-l.png", "levelpack"},     {"3-levelsel.png", "levelpack"},
                    {"g20-levelsel.png", "levelpack"}, {"kuai1-levelsel.png", "levelpack"},
                    {"guanqiajb_7.png", "levelpack"}, {"dui-levelsel.png", "levelpack"}};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round == 0 ? "nothing loaded" : round == 1 ? "the street's sheet loaded" : "after a purge");
        if (round == 1) loadStreetSheet();
        if (round == 2) cache()->removeUnusedSpriteFrames();
        for (const auto& p : pictures) {
            SCOPED_TRACE(p.name);
            CCSpriteFrame* f = menuSpriteFrame(p.name);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->texture(), memberTexture(std::string(p.sheet) + ".png"));
            EXPECT_EQ(menuSprite(p.name)->texture(), f->texture());
        }
        CCSpriteFrame* plate = menuSpriteFrame("jb-levelsel.png");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->texture(), memberTexture("jb-levelsel.png"));
        EXPECT_EQ(plate->rect().size.width, 120);
        EXPECT_EQ(plate->rect().size.height, 26);
    }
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
