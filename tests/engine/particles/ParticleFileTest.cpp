// Particle definition files: the keys and what they become, the texture name rules, the embedded image
// (decoded once), and refusal of bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "ParticleTestSupport.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"

using namespace particletest;

namespace {

// Runs definition lists through the particle loader and checks the system that comes out, or the
// nullptr for a refused list. A test usually takes the shared effect dictionary, changes a few
// keys, saves it with write and loads it back by its name relative to the bundle folder; some skip
// the file and call initWithDictionary. SetUp picks a bundle folder named after the running test,
// so it has to come before the first write or writePNG.
class ParticleFileTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        bundle = freshBundle(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Makes the parent folders first, so a name such as "fx/list.plist" works. A failed save is
    // recorded without stopping the test. The result is the full path, while the loader is given
    // the name alone.
    std::string write(const std::string& name, NSDictionary* d) {
        const std::string path = bundle + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(d->writeToFile(path, true));
        return path;
    }
    // All four channels of each pixel get the alpha value: 128 gives (128, 128, 128, 128). The
    // ASSERT returns from this helper alone, so after a failed encoding the calling test still
    // goes on.
    void writePNG(const std::string& name, int w, int h, uint8_t alpha) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, alpha);
        Bytes bytes;
        ASSERT_TRUE(platform::RasterImage::encodePNG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data(), bytes));
        writeFile(bundle + "/" + name, bytes);
    }
    std::string bundle;
};

}  // namespace

TEST_F(ParticleFileTest, KeysBecomeTheEmitterParameters) {
    NSMutableDictionary* d = effectDictionary();
    d->setObject(str("2.5"), "rotationStart");  // numeric strings read like numbers
    // A negative end size has to come through as written: endSize is checked to be −1 below, not 0
    // or the start size.
    d->setObject(num(-1), "finishParticleSize");
    write("fx.plist", d);
    auto* s = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("fx.plist");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->totalParticles(), 50u);
    EXPECT_FLOAT_EQ(s->emissionRate(), 25);  // 50 particles ÷ 2 s
    EXPECT_FLOAT_EQ(s->angle(), 90);
    EXPECT_FLOAT_EQ(s->angleVar(), 10);
    EXPECT_FLOAT_EQ(s->duration(), -1);
    EXPECT_EQ(s->startColor(), ccc4f(1, 0.5f, 0.2f, 1));
    EXPECT_EQ(s->endColor(), ccc4f(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(s->startSize(), 12);
    EXPECT_FLOAT_EQ(s->endSize(), -1);
    EXPECT_EQ(s->position(), ccp(40, 20));  // the node's position; the source position stays zero
    EXPECT_EQ(s->sourcePosition(), CGPointZero);
    EXPECT_EQ(s->posVar(), ccp(5, 0));
    EXPECT_FLOAT_EQ(s->startSpin(), 2.5f);
    EXPECT_EQ(s->gravity(), ccp(0, -30));
    EXPECT_FLOAT_EQ(s->speed(), 60);
    EXPECT_FLOAT_EQ(s->speedVar(), 10);
    EXPECT_FLOAT_EQ(s->life(), 2);
    EXPECT_FLOAT_EQ(s->lifeVar(), 0.5f);
    EXPECT_EQ(s->texture(), nullptr);  // no image named or embedded: it simulates, showing nothing
    EXPECT_FALSE(s->opacityModifyRGB());
    // The blend pair stays as written while there is no texture.
    EXPECT_EQ(s->blendFunc().src, static_cast<GLenum_t>(GL_ONE));
    EXPECT_EQ(s->blendFunc().dst, static_cast<GLenum_t>(GL_ONE_MINUS_SRC_ALPHA));
}

// Builds from the dictionary without a file. The dictionary holds the gravity keys and the radius
// keys together, so what is read depends on emitterType and not on which keys are present.
TEST_F(ParticleFileTest, RadiusKeysAreReadOnlyForTheirMode) {
    NSMutableDictionary* d = effectDictionary();
    d->setObject(num(1), "emitterType");
    d->setObject(num(80), "maxRadius");
    d->setObject(num(5), "maxRadiusVariance");
    d->setObject(num(-1), "minRadius");
    d->setObject(num(45), "rotatePerSecond");
    auto* s = obelCreate<CCParticleSystem>([&](CCParticleSystem* p) { return p->initWithDictionary(d); });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->emitterMode(), kCCParticleModeRadius);
    EXPECT_FLOAT_EQ(s->startRadius(), 80);
    EXPECT_FLOAT_EQ(s->startRadiusVar(), 5);
    EXPECT_FLOAT_EQ(s->endRadius(), -1);
    EXPECT_FLOAT_EQ(s->rotatePerSecond(), 45);
    EXPECT_FLOAT_EQ(s->speed(), 0);  // gravity keys are not read in radius mode
    EXPECT_EQ(s->gravity(), CGPointZero);
    // Random values are pinned before the particle is made, so the variances cannot blur the
    // result. Taken as an ordinary radius, −1 would shrink the particle from 80 over its 2 s life,
    // (−1 − 80) / 2 = −40.5 a second; the expected 0 shows that it is treated as a special value.
    fixRandom(kRandomMid);
    s->addParticle();
    EXPECT_FLOAT_EQ(s->particles()[0].modeB.deltaRadius, 0);  // minRadius −1 keeps the radius

    d->setObject(num(7), "emitterType");  // neither group: the motion parameters stay zero
    // The same dictionary still has maxRadius 80 and the gravity speed in it, so the zeros below
    // come from the unknown mode, not from missing keys.
    auto* other = obelCreate<CCParticleSystem>([&](CCParticleSystem* p) { return p->initWithDictionary(d); });
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->startRadius(), 0);
    EXPECT_FLOAT_EQ(other->speed(), 0);
}

// An image that cannot be found costs the system its texture but not its creation, hence the
// ASSERT on the system and a separate check of the texture.
TEST_F(ParticleFileTest, TextureNamesAreLookedUpBesideTheList) {
    writePNG("fx/spark.png", 4, 4, 255);
    struct Case {
        const char* textureName;
        bool found;
    };
    // A list in "fx": a bare name is looked up in "fx"; a name already in "fx" is kept as it is.
    const Case cases[] = {{"spark.png", true}, {"fx/spark.png", true}, {"other/spark.png", false}};
    // Each pass overwrites the same list, so the loader has to read the file anew on each call; a
    // result remembered by path would give the third case the texture of the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textureName);
        NSMutableDictionary* d = effectDictionary();
        d->setObject(str(c.textureName), "textureFileName");
        write("fx/list.plist", d);
        auto* s = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("fx/list.plist");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->texture() != nullptr, c.found);
    }
}

TEST_F(ParticleFileTest, BlendFunctionFollowsTheTexture) {
    writePNG("soft.png", 4, 4, 128);
    NSMutableDictionary* d = effectDictionary();
    d->setObject(str("soft.png"), "textureFileName");
    write("a.plist", d);
    auto* s = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("a.plist");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->texture(), nullptr);
    // Whether a decoded PNG comes out premultiplied is asked of the texture, not assumed.
    // Premultiplied colours already contain their alpha and need GL_ONE as source factor; straight
    // ones need GL_SRC_ALPHA, or their transparent parts would blend too bright.
    const bool premultiplied = s->texture()->hasPremultipliedAlpha();
    EXPECT_EQ(s->opacityModifyRGB(), premultiplied);
    EXPECT_EQ(s->blendFunc().src, static_cast<GLenum_t>(premultiplied ? GL_ONE : GL_SRC_ALPHA));

    // Both kinds of texture, set on a system with the default pair.
    std::vector<uint8_t> px(16 * 4, 200);
    // Raw pixels, 4 × 4 with 4 bytes each, pass through no image decoder, which gives a texture
    // with straight alpha for the other branch.
    CCTexture2D* straight = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4));
    });
    ASSERT_NE(straight, nullptr);
    ASSERT_FALSE(straight->hasPremultipliedAlpha());
    auto* q = CCParticleSystem::particleWithTotalParticles<CCParticleSystemQuad>(4);
    q->setTexture(straight);
    EXPECT_EQ(q->blendFunc().src, static_cast<GLenum_t>(GL_SRC_ALPHA));
    EXPECT_EQ(q->blendFunc().dst, static_cast<GLenum_t>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_FALSE(q->opacityModifyRGB());
}

TEST_F(ParticleFileTest, AnEmbeddedImageIsDecodedOnceAndShared) {
    const Bytes png = discPNG(16, 16);
    ASSERT_FALSE(png.empty());
    // The same image is packed once with a gzip wrapper and once with a zlib one; both have to be
    // accepted.
    for (const Bytes& packed : {gzipOf(png), zlibOf(png)}) {
        // Both passes use the key "embedded.png". Without emptying the cache the second pass would
        // find the texture of the first, and the decode count would not rise.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        NSMutableDictionary* d = effectDictionary();
        d->setObject(str("embedded.png"), "textureFileName");  // no such file
        d->setObject(str(base64Of(packed)), "textureImageData");
        write("e.plist", d);
        // The counter belongs to the class and may already stand above zero from earlier loads, so
        // the check compares the difference: two systems, one decode.
        const unsigned long before = CCParticleSystem::embeddedImageDecodeCount();
        auto* a = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("e.plist");
        auto* b = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("e.plist");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(a->texture(), nullptr);
        EXPECT_EQ(a->texture(), b->texture());
        EXPECT_EQ(a->texture()->pixelsWide(), 16u);
        EXPECT_EQ(CCParticleSystem::embeddedImageDecodeCount(), before + 1);
        EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("embedded.png"), a->texture());
    }
}

TEST_F(ParticleFileTest, BadEmbeddedImagesLeaveTheSystemWithoutTexture) {
    const Bytes png = discPNG(8, 8);
    // One byte more than the cap, all zeros, so it packs into a small stream and its size shows
    // only while inflating.
    Bytes bomb(CCParticleSystem::kMaxEmbeddedImageSize + 1, 0);  // inflates beyond the cap
    const Bytes packedBomb = gzipOf(bomb);
    bomb.clear();
    Bytes truncated = gzipOf(png);
    // Half the stream keeps the gzip header but loses the end of the data and the trailer, so the
    // failure comes during inflation and not at the first bytes.
    truncated.resize(truncated.size() / 2);
    // The cases fail at different stages: base64 decoding, recognising the compression, inflating,
    // and reading the result as an image. A valid PNG that is not compressed is refused too.
    const std::pair<const char*, std::string> cases[] = {
        {"not base64", "@@@@"},
        {"not compressed", base64Of(png)},
        {"truncated stream", base64Of(truncated)},
        {"compressed text", base64Of(gzipOf(Bytes{'h', 'e', 'l', 'l', 'o'}))},
        {"inflates past the cap", base64Of(packedBomb)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        NSMutableDictionary* d = effectDictionary();
        d->setObject(str("x.png"), "textureFileName");
        d->setObject(str(text), "textureImageData");
        auto* s = obelCreate<CCParticleSystemQuad>([&](CCParticleSystemQuad* p) { return p->initWithDictionary(d); });
        ASSERT_NE(s, nullptr);  // the system itself is fine
        EXPECT_EQ(s->texture(), nullptr);
        // At 25 particles a second, half a second gives about 12, enough for the count to be above
        // zero.
        s->update(0.5f);  // and it runs
        EXPECT_GT(s->particleCount(), 0u);
    }
}

TEST_F(ParticleFileTest, BadFilesAndCountsAreRefused) {
    struct Case {
        const char* name;
        NSObject* maxParticles;  // nil: the key is missing
    };
    // These pass through a saved list, as a real file would. Converted carelessly to a 32-bit
    // unsigned count, −5 would become 4294967291 and 1e12 would wrap to 3567587328, so the range
    // has to be checked before the conversion.
    const Case counts[] = {
        {"missing", nullptr},
        {"zero", num(0)},
        {"negative", num(-5)},
        {"one above the limit", num(kCCParticleMaxTotalParticles + 1)},
        {"absurd", num(1e12)},
        {"not a number", str("many")},
        {"a dictionary", NSDictionary::dictionary()},
    };
    for (const Case& c : counts) {
        SCOPED_TRACE(c.name);
        NSMutableDictionary* d = effectDictionary();
        // The shared dictionary comes with a count of its own, so the missing case has to take the
        // key out.
        if (c.maxParticles) d->setObject(c.maxParticles, "maxParticles");
        else d->removeObjectForKey("maxParticles");
        write("bad.plist", d);
        EXPECT_EQ(CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("bad.plist"), nullptr);
    }
    // Together with the refused limit + 1 above, this fixes the limit as inclusive.
    NSMutableDictionary* atLimit = effectDictionary();
    atLimit->setObject(num(kCCParticleMaxTotalParticles), "maxParticles");
    write("limit.plist", atLimit);
    auto* limit = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("limit.plist");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->totalParticles(), kCCParticleMaxTotalParticles);

    // Files that are no particle list.
    writeFile(bundle + "/garbage.plist", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'});
    writeFile(bundle + "/array.plist",
              Bytes(std::begin("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"),
                    std::end("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>") - 1));
    // A folder with a list's name: the path exists but cannot be read as a file.
    std::filesystem::create_directories(bundle + "/folder.plist");
    const std::string big = bundle + "/big.plist";
    writeFile(big, {});
    // Extends the empty file to one byte past the size limit without writing the content out.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(CCParticleSystem::kMaxFileSize) + 1), 0);
    for (const char* name : {"garbage.plist", "array.plist", "folder.plist", "big.plist", "missing.plist"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(name), nullptr);
    }
    EXPECT_EQ(obelCreate<CCParticleSystem>([](CCParticleSystem* p) { return p->initWithDictionary(nullptr); }), nullptr);
}

TEST_F(ParticleFileTest, TextureNamesFromTheFileCannotLeaveTheListsFolder) {
    // A picture outside the bundle, and one in the bundle that an escaping name would reach.
    writePNG("inside.png", 4, 4, 255);
    // Lies next to the bundle folder and starts with the same characters: for a bundle "/t/A" it
    // is "/t/A_outside.png". A plain comparison of path beginnings would take it for a file
    // inside.
    const std::string outside = bundle + "_outside.png";
    {
        std::vector<uint8_t> px(16 * 4, 255);
        Bytes bytes;
        ASSERT_TRUE(platform::RasterImage::encodePNG(4, 4, px.data(), bytes));
        writeFile(outside, bytes);
    }
    // In turn: an absolute path, a step up from the bundle, the same step hidden behind "fx/", a
    // name that stays in the bundle but leaves the list's folder, and a name with a zero byte. The
    // explicit length 15 keeps that byte and the ".jpg" after it; otherwise the string would end
    // at "inside.png".
    const std::string escapes[] = {outside, "../" + std::filesystem::path(outside).filename().string(),
                                   "fx/../../" + std::filesystem::path(outside).filename().string(),
                                   "fx/../inside.png", std::string("inside.png\0.jpg", 15)};
    for (const std::string& name : escapes) {
        SCOPED_TRACE(name);
        NSMutableDictionary* d = effectDictionary();
        d->setObject(str(name), "textureFileName");
        write("fx/list.plist", d);
        auto* s = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("fx/list.plist");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->texture(), nullptr);
    }
    // The picture is outside the bundle folder, so it is removed separately.
    std::filesystem::remove(outside);
}
