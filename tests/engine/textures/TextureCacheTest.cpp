#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "TextureTestSupport.h"
#include "platform/RasterImage.h"
#include "render/CCTextureCache.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"

using namespace textest;

namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    // Per process: the cases of this suite may run in parallel processes.
    const std::string dir = "texcache_bundle_" + std::to_string(::getpid());
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        MainQueue::setMainThread();
        bundle = ::testing::TempDir() + "/" + dir;
        std::filesystem::create_directories(bundle);
        writePNG("ball.png", 8, 8, 255);
        writePNG("ball-hd.png", 16, 16, 255);
        writePNG("bg.png", 4, 2, 128);
        writePNG("a.png", 2, 2, 255);
        writePNG("b.png", 3, 3, 255);
        writePNG("c.png", 5, 5, 255);
        writeTemp(dir + "/broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
        writeTemp(dir + "/tex.pvr", pvrV2(4, 4, 0x12, 64));
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
        cache = CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        pool.drain();
        CCTextureCache::purgeSharedTextureCache();
        MainQueue::discardPending();
    }
    void writePNG(const std::string& name, uint32_t w, uint32_t h, uint8_t alpha) {
        std::vector<uint8_t> px(size_t(w) * h * 4, alpha);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::RasterImage::encodePNG(w, h, px.data(), bytes));
        writeTemp(dir + "/" + name, bytes);
    }
    // Runs main-queue work until `done` or the loads run out.
    void drainUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            if (MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<platform::GLContext> gl;
    std::string bundle;
    CCTextureCache* cache = nullptr;
    AutoreleasePool pool;
};

class Receiver : public NSObject {
public:
    void loaded(NSObject* texture) {
        order.push_back(static_cast<CCTexture2D*>(texture));
        onMain.push_back(MainQueue::isMainThread());
    }
    std::vector<CCTexture2D*> order;
    std::vector<bool> onMain;
};

}  // namespace

TEST_F(TextureCacheTest, SameNameGivesTheSameTextureWithoutReadingAgain) {
    CCTexture2D* a = cache->addImage("ball.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pixelsWide(), 16u);  // the retina phone finds the -hd file
    EXPECT_EQ(a->resolutionType(), 2);
    EXPECT_EQ(cache->decodedFileCount(), 1u);
    EXPECT_EQ(cache->addImage("ball.png"), a);
    EXPECT_EQ(cache->addImage("ball-hd.png"), a);  // the same key in standard form
    EXPECT_EQ(cache->decodedFileCount(), 1u);
    EXPECT_EQ(cache->textureForKey("ball.png"), a);
    EXPECT_EQ(a->retainCount(), 2u);  // the cache's reference and the autorelease pool's
    EXPECT_EQ(cache->textures().size(), 1u);
}

TEST_F(TextureCacheTest, FailuresCacheNothing) {
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("never-stored.png"), nullptr);
    EXPECT_TRUE(cache->textures().empty());
    CCTexture2D* pvr = cache->addImage("tex.pvr");  // routed through the PVR loader
    ASSERT_NE(pvr, nullptr);
    EXPECT_FLOAT_EQ(pvr->maxS(), 1.f);
    EXPECT_EQ(cache->addPVRImage("tex.pvr"), pvr);
}

// A file counts as decoded once its bytes went to the image decoder, on either road: a name the lookup does not
// find and a PVR file (read by its own loader) do not count, a broken image does; a load asked for ahead on the
// loader thread counts as one asked for on the spot.
TEST_F(TextureCacheTest, AFileCountsAsDecodedWhenTheDecoderReadItOnEitherRoad) {
    struct Case {
        const char* name;
        unsigned long decoded;
        bool loads;
    };
    const Case cases[] = {{"missing.png", 0, false}, {"tex.pvr", 0, true}, {"broken.png", 1, false}, {"a.png", 1, true}};
    for (const bool ahead : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (ahead ? ", asynchronously" : ", on the spot"));
            CCTextureCache::purgeSharedTextureCache();
            cache = CCTextureCache::sharedTextureCache();
            CCTexture2D* loaded = nullptr;
            if (ahead) {
                bool delivered = false;
                cache->addImageAsync(c.name, [&](CCTexture2D* t) {
                    loaded = t;
                    delivered = true;
                });
                drainUntil([&] { return delivered; });
                ASSERT_TRUE(delivered);
            } else {
                loaded = cache->addImage(c.name);
            }
            EXPECT_EQ(loaded != nullptr, c.loads);
            EXPECT_EQ(cache->decodedFileCount(), c.decoded);
        }
}

TEST_F(TextureCacheTest, ImagesUnderCallerKeys) {
    auto red = platform::RasterImage::fromRGBA(2, 2, std::vector<uint8_t>(16, 200));
    auto blue = platform::RasterImage::fromRGBA(4, 4, std::vector<uint8_t>(64, 100));
    CCTexture2D* t = cache->addCGImage(red.get(), "mine");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache->addCGImage(blue.get(), "mine"), t);  // the key wins over the other image
    EXPECT_EQ(t->pixelsWide(), 2u);
    CCTexture2D* loose = cache->addUIImage(blue.get(), "");
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(loose, t);
    EXPECT_EQ(cache->textures().size(), 1u);
    // The table is public: entries written by others behave like the cache's own.
    cache->textures()["archive:x"] = loose;
    EXPECT_EQ(cache->textureForKey("archive:x"), loose);
    cache->removeTexture(loose);
    EXPECT_EQ(cache->textureForKey("archive:x"), nullptr);
}

TEST_F(TextureCacheTest, RemovalRules) {
    CCTexture2D* a = cache->addImage("a.png");
    CCTexture2D* b = cache->addImage("b.png");
    CCTexture2D* c = cache->addImage("c.png");
    ASSERT_TRUE(a && b && c);
    cache->textures()["alias-of-c"] = c;
    Ref<CCTexture2D> usedBySprite(b);
    pool.drain();  // only the cache (and the sprite) hold them now
    EXPECT_EQ(a->retainCount(), 1u);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("a.png"), nullptr);     // only the cache held it
    EXPECT_EQ(cache->textureForKey("b.png"), b);           // a sprite still uses it
    EXPECT_EQ(cache->textureForKey("c.png"), c);           // two keys: two references
    EXPECT_EQ(cache->textureForKey("alias-of-c"), c);
    cache->removeTexture(c);
    EXPECT_EQ(cache->textureForKey("c.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("alias-of-c"), nullptr);
    cache->removeTexture(nullptr);
    cache->removeTextureForKey("b.png");
    EXPECT_EQ(cache->textureForKey("b.png"), nullptr);
    EXPECT_EQ(usedBySprite->retainCount(), 1u);
    cache->addImage("bg.png");
    cache->removeAllTextures();
    EXPECT_TRUE(cache->textures().empty());
}

TEST_F(TextureCacheTest, DescriptionAndTotals) {
    cache->addImage("a.png");
    cache->addImage("bg.png");
    unsigned count = 0;
    unsigned long bytes = 0;
    cache->dumpCachedTextureInfo(&count, &bytes);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 2u * 2 * 4 + 4u * 2 * 4);
    const std::string d = cache->description();
    EXPECT_EQ(d.rfind("<CCTextureCache = 0x", 0), 0u) << d;
    EXPECT_NE(d.find("| num of textures =  2 | keys: "), std::string::npos) << d;
    EXPECT_NE(d.find("bg.png"), std::string::npos);
}

TEST_F(TextureCacheTest, AsyncHitCallsBackBeforeReturning) {
    CCTexture2D* a = cache->addImage("a.png");
    Ref<Receiver> r = Ref<Receiver>::adopt(new Receiver());
    cache->addImageAsync("a.png", r.get(), callfuncO_selector(Receiver::loaded));
    ASSERT_EQ(r->order.size(), 1u);
    EXPECT_EQ(r->order[0], a);
    CCTexture2D* viaBlock = nullptr;
    cache->addImageAsync("a.png", [&](CCTexture2D* t) { viaBlock = t; });
    EXPECT_EQ(viaBlock, a);
}

TEST_F(TextureCacheTest, AsyncLoadsAreDeliveredInOrderOnTheMainThread) {
    Ref<Receiver> r = Ref<Receiver>::adopt(new Receiver());
    const char* names[] = {"c.png", "a.png", "missing.png", "bg.png", "b.png"};
    for (const char* n : names) cache->addImageAsync(n, r.get(), callfuncO_selector(Receiver::loaded));
    EXPECT_TRUE(r->order.empty());  // nothing before the main thread drains
    EXPECT_EQ(r->retainCount(), 6u);  // each request keeps its target
    std::vector<std::string> blockOrder;
    cache->addImageAsync("a.png", [&](CCTexture2D* t) { blockOrder.push_back(t ? "a" : "nil"); });
    drainUntil([&] { return r->order.size() == 5 && blockOrder.size() == 1; });
    ASSERT_EQ(r->order.size(), 5u);
    EXPECT_EQ(r->order[0]->pixelsWide(), 5u);
    EXPECT_EQ(r->order[1]->pixelsWide(), 2u);
    EXPECT_EQ(r->order[2], nullptr);  // a failed load delivers nil
    EXPECT_EQ(r->order[3]->pixelsWide(), 4u);
    EXPECT_EQ(r->order[4]->pixelsWide(), 3u);
    for (bool main : r->onMain) EXPECT_TRUE(main);
    EXPECT_EQ(blockOrder, std::vector<std::string>{"a"});
    EXPECT_EQ(cache->textureForKey("c.png"), r->order[0]);
    EXPECT_EQ(cache->addImage("a.png"), r->order[1]);
    EXPECT_EQ(r->retainCount(), 1u);  // targets are let go after delivery
}

TEST_F(TextureCacheTest, PendingLoadsOfAPurgedCacheAreDropped) {
    Ref<Receiver> r = Ref<Receiver>::adopt(new Receiver());
    cache->addImageAsync("a.png", r.get(), callfuncO_selector(Receiver::loaded));
    CCTextureCache::purgeSharedTextureCache();  // waits for a decode in progress
    MainQueue::drain();
    EXPECT_TRUE(r->order.empty());
    EXPECT_EQ(r->retainCount(), 1u);
}

TEST_F(TextureCacheTest, SharedCacheIsRecreatedAfterAPurge) {
    CCTexture2D* a = cache->addImage("a.png");
    Ref<CCTexture2D> keep(a);
    CCTextureCache::purgeSharedTextureCache();
    CCTextureCache* again = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(again->textureForKey("a.png"), nullptr);
    EXPECT_NE(again->addImage("a.png"), a);
}

namespace {
// A target that notes which thread ends it.
class ThreadNotingTarget : public NSObject {
public:
    static inline std::atomic<int> endedOnMain{0};
    static inline std::atomic<int> endedElsewhere{0};
    ~ThreadNotingTarget() override { ++(MainQueue::isMainThread() ? endedOnMain : endedElsewhere); }
    void loaded(NSObject*) { ++delivered; }
    int delivered = 0;
};
}  // namespace

// The main queue may drop a delivery (a reset of the shared instances does): the target the request holds is
// then let go on the main thread, never by the loader's thread, even when the loader is slower to finish its
// task than the main thread is to drop what the task posted.
TEST_F(TextureCacheTest, ADroppedDeliveryReleasesNothingOnTheLoaderThread) {
    ThreadNotingTarget::endedOnMain = 0;
    ThreadNotingTarget::endedElsewhere = 0;
    std::atomic<bool> dropped{false};
    SerialQueue::setTaskReturnedHook([&] {
        while (!dropped) std::this_thread::yield();
    });
    auto* target = new ThreadNotingTarget();
    cache->addImageAsync("missing.png", target, callfuncO_selector(ThreadNotingTarget::loaded));
    target->release();  // the request's reference is now the only one
    while (MainQueue::pendingCount() == 0) std::this_thread::yield();
    MainQueue::discardPending();
    dropped = true;
    CCTextureCache::purgeSharedTextureCache();  // waits for the loader; what the cache still holds goes here
    SerialQueue::setTaskReturnedHook({});
    cache = nullptr;
    EXPECT_EQ(ThreadNotingTarget::endedElsewhere.load(), 0);
    EXPECT_EQ(ThreadNotingTarget::endedOnMain.load(), 1);
}
