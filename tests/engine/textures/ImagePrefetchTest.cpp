#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TextureTestSupport.h"
#include "platform/RasterImage.h"
#include "render/CCTextureCache.h"
#include "render/ImagePrefetch.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"

using namespace textest;

namespace {

std::vector<uint8_t> pngBytes(uint32_t w, uint32_t h, uint8_t alpha) {
    std::vector<uint8_t> px(size_t(w) * h * 4, alpha);
    std::vector<uint8_t> bytes;
    platform::RasterImage::encodePNG(w, h, px.data(), bytes);
    return bytes;
}

class ImagePrefetchTest : public ::testing::Test {
protected:
    const std::string dir = "prefetch_bundle_" + std::to_string(::getpid());
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        MainQueue::setMainThread();
        bundle = ::testing::TempDir() + "/" + dir;
        std::filesystem::create_directories(bundle);
        writeTemp(dir + "/ball.png", pngBytes(8, 8, 255));
        writeTemp(dir + "/ball-hd.png", pngBytes(16, 16, 200));
        writeTemp(dir + "/wide-hd.png", pngBytes(6, 2, 255));
        writeTemp(dir + "/broken-hd.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
        cache = CCTextureCache::sharedTextureCache();
        ImagePrefetch::purgeShared();
    }
    void TearDown() override {
        pool.drain();
        ImagePrefetch::purgeShared();
        CCTextureCache::purgeSharedTextureCache();
        MainQueue::discardPending();
    }

    std::unique_ptr<platform::GLContext> gl;
    std::string bundle;
    CCTextureCache* cache = nullptr;
    AutoreleasePool pool;
};

}  // namespace

// The loader takes the picture decoded ahead: one decode in all, and the texture it would have made itself.
TEST_F(ImagePrefetchTest, AddImageTakesThePictureDecodedAhead) {
    const uint64_t before = ImagePrefetch::decodesFinished();
    std::string key;
    ASSERT_TRUE(cache->prefetchImage("ball.png", &key));
    EXPECT_EQ(key, "ball.png");
    EXPECT_TRUE(ImagePrefetch::shared().isPending("ball.png"));
    EXPECT_EQ(ImagePrefetch::shared().pendingFile("ball.png"), bundle + "/ball-hd.png");
    CCTexture2D* t = cache->addImage("ball.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ImagePrefetch::decodesFinished(), before + 1);  // waited for, not decoded again here
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 0u);
    EXPECT_EQ(t->pixelsWide(), 16u);
    EXPECT_EQ(t->resolutionType(), 2);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    EXPECT_EQ(cache->decodedFileCount(), 1u);
    EXPECT_EQ(cache->addImage("ball.png"), t);
}

// Nothing starts for a cached picture, a missing file or a picture already being decoded ahead.
TEST_F(ImagePrefetchTest, NothingStartsTwiceOrForWhatIsCachedOrMissing) {
    ASSERT_TRUE(cache->prefetchImage("ball.png"));
    EXPECT_FALSE(cache->prefetchImage("ball.png"));
    EXPECT_FALSE(cache->prefetchImage("ball-hd.png"));  // the same key in standard form
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 1u);
    EXPECT_FALSE(cache->prefetchImage("nothing.png"));
    ASSERT_NE(cache->addImage("wide.png"), nullptr);
    EXPECT_FALSE(cache->prefetchImage("wide.png"));
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 1u);
    EXPECT_FALSE(ImagePrefetch::shared().decodeBytes("empty", {}));
    EXPECT_FALSE(ImagePrefetch::shared().decodeFile("nofile", ""));
    EXPECT_FALSE(ImagePrefetch::shared().decodeBytes("", pngBytes(1, 1, 255)));
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 1u);
}

// A file that does not decode ahead gives what a decode at the point of use gives: no texture, nothing cached.
TEST_F(ImagePrefetchTest, AFailedDecodeAheadGivesNoTexture) {
    ASSERT_TRUE(cache->prefetchImage("broken.png"));
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("broken.png"), nullptr);
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 0u);
    std::unique_ptr<platform::RasterImage> image = platform::RasterImage::fromRGBA(1, 1, {1, 2, 3, 4});
    ASSERT_TRUE(ImagePrefetch::shared().decodeBytes("junk", {1, 2, 3}));
    EXPECT_TRUE(ImagePrefetch::shared().take("junk", image));
    EXPECT_EQ(image, nullptr);
}

// A decode ahead of another file than the key now resolves to is not taken: the loader decodes its own.
TEST_F(ImagePrefetchTest, ADecodeOfAnotherFileIsNotTaken) {
    ASSERT_TRUE(ImagePrefetch::shared().decodeFile("ball.png", bundle + "/wide-hd.png"));
    CCTexture2D* t = cache->addImage("ball.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 16u);
    EXPECT_EQ(t->pixelsHigh(), 16u);
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 0u);
}

// A picture no longer wanted (its screen left) is dropped whether its decode has finished or not; the
// loader then decodes by itself, and a reset with decodes in flight waits for them.
TEST_F(ImagePrefetchTest, DroppedDecodesAreThrownAwayAndTheLoaderDecodesItself) {
    ImagePrefetch& ahead = ImagePrefetch::shared();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(ahead.decodeBytes("k" + std::to_string(i), pngBytes(64, 64, 255)));
    ahead.drop("k0");
    ahead.drop("unknown");
    EXPECT_EQ(ahead.pendingCount(), 5u);
    std::unique_ptr<platform::RasterImage> image;
    EXPECT_FALSE(ahead.take("k0", image));
    EXPECT_EQ(image, nullptr);
    // Taken in the opposite order to the asking: each waits for its own.
    for (int i = 5; i >= 3; --i) {
        ASSERT_TRUE(ahead.take("k" + std::to_string(i), image));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), 64u);
    }
    ahead.dropAll();
    EXPECT_EQ(ahead.pendingCount(), 0u);

    ASSERT_TRUE(cache->prefetchImage("ball.png"));
    ahead.drop("ball.png");
    // The reset waits for the decodes in progress, so that none finishes during the count below.
    ImagePrefetch::purgeShared();
    const uint64_t before = ImagePrefetch::decodesFinished();
    CCTexture2D* t = cache->addImage("ball.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 16u);
    EXPECT_EQ(ImagePrefetch::decodesFinished(), before);  // decoded here, not ahead

    ImagePrefetch& again = ImagePrefetch::shared();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(again.decodeBytes("late" + std::to_string(i), pngBytes(256, 256, 255)));
    ImagePrefetch::purgeShared();
    EXPECT_EQ(ImagePrefetch::shared().pendingCount(), 0u);
}
