// What a soak run relies on: a level played to its end and left frees all it made, so a second play of
// the same level ends with exactly as many live objects and cached textures as the first. The first play
// fills the shared caches (the level's sheets, fonts and pictures); the second must add nothing.
#include "SceneFixture.h"
#include "flow/HelpLifeLayer.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrameCache.h"

namespace {

class LevelReplayLeakTest : public scenetest::SceneFixture {
protected:
    struct Counts {
        long objects = 0;
        unsigned int textures = 0;
        std::size_t frames = 0;
    };

    // Level 0-1 from its start to the fail hand-off (the chain pushed into its hole at once, the revive
    // offer refused), then a plain scene in its place; the counts once the level is gone.
    Counts playToTheFailAndLeave() {
        {
            // What the test itself autoreleases goes when this pool does, as the frame loop's pools do.
            AutoreleasePool calls;
            GameScene* s = play(GameScene::sceneWithClassic(0, 1));
            EXPECT_NE(s->gameLayer(), nullptr);
            if (!s->gameLayer()) return {};
            // The offer's pop-up is part of the play: it opens and is refused through its own close.
            HelpLifeLayer* offer = ballAtTheHole(s);
            EXPECT_NE(offer, nullptr);
            frame();
            if (offer) offer->clickNo();
            for (int i = 0; i < 4000 && s->failEndings() == 0; ++i) frame();
            EXPECT_EQ(s->failEndings(), 1) << "the level reaches its fail hand-off";
            director->replaceScene(CCScene::node());
        }
        for (int i = 0; i < 3; ++i) frame();
        Counts c;
        c.objects = NSObject::liveObjectCount();
        CCTextureCache::sharedTextureCache()->dumpCachedTextureInfo(&c.textures);
        c.frames = CCSpriteFrameCache::sharedSpriteFrameCache()->frameCount();
        return c;
    }
};

TEST_F(LevelReplayLeakTest, ASecondPlayOfALevelLeavesNothingMoreBehindThanTheFirst) {
    const Counts once = playToTheFailAndLeave();
    const Counts twice = playToTheFailAndLeave();
    EXPECT_EQ(twice.objects, once.objects);
    EXPECT_EQ(twice.textures, once.textures);
    EXPECT_EQ(twice.frames, once.frames);
}

}  // namespace
