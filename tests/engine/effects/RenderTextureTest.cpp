// The render texture: sizes, drawing into it and the GL state it restores, an upright read-back, auto
// draw, and saving into the documents folder only.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "EffectsTestSupport.h"
#include "actions/CCActionTransform.h"
#include "effects/CCRenderTexture.h"
#include "nodes/CCLayer.h"
#include "platform/Environment.h"
#include "platform/RasterImage.h"
#include "render/CCTexturePixelFormat.h"

using namespace effectstest;

namespace {

class RenderTextureTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view.frame(scene);  // the director's projection and viewport are set
        documents = ::testing::TempDir() + "/rt_documents_" + std::to_string(::getpid());
        std::filesystem::remove_all(documents);
        platform::setDocumentsDirectory(documents);
    }
    void TearDown() override {
        platform::setDocumentsDirectory("");
        ccSetTextureDeviceCapsOverride(nullptr);
        ccContentScale = 1;
        ViewTest::TearDown();
    }
    static std::vector<uint8_t> head(const std::string& path, size_t n) {
        std::ifstream f(path, std::ios::binary);
        std::vector<uint8_t> bytes(n);
        f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
        bytes.resize(static_cast<size_t>(f.gcount()));
        return bytes;
    }
    std::string documents;
};

}  // namespace

TEST_F(RenderTextureTest, SizesInPixelsAndPoints) {
    struct Case {
        bool npot;
        float scale;
        unsigned int pixels;
        float content;
    };
    const Case cases[] = {{true, 2, 640, 640}, {false, 2, 1024, 640}, {true, 1, 320, 320}, {false, 1, 512, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "npot " << c.npot << " scale " << c.scale);
        CCTextureDeviceCaps caps = ccTextureDeviceCaps();
        caps.supportsNPOT = c.npot;
        caps.maxTextureSize = 4096;
        ccSetTextureDeviceCapsOverride(&caps);
        ccContentScale = c.scale;
        CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(320, 320);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->texture()->pixelsWide(), c.pixels);
        EXPECT_EQ(rt->texture()->pixelsHigh(), c.pixels);
        EXPECT_EQ(rt->texture()->contentSizeInPixels(), CGSizeMake(c.content, c.content));
        EXPECT_EQ(rt->contentSize(), CGSizeMake(320, 320));  // points
        rt->setContentSize(CGSizeMake(10, 10));
        EXPECT_EQ(rt->contentSize(), CGSizeMake(320, 320));
        ccSetTextureDeviceCapsOverride(nullptr);
    }
    ccContentScale = 1;
    // Sizes that cannot make a texture are refused.
    for (int side : {0, -4, 100000})
        EXPECT_EQ(CCRenderTexture::renderTextureWithWidth(side, 16), nullptr) << side;
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(16, 16);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->sprite()->scaleY(), -1);
    EXPECT_TRUE(rt->sprite()->doesOpacityModifyRGB());
    EXPECT_EQ(rt->sprite()->parent(), rt);
    EXPECT_EQ(rt->depthRenderbuffer(), 0u);
    CCRenderTexture* deep = CCRenderTexture::renderTextureWithWidth(16, 16, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(deep, nullptr);
    EXPECT_NE(deep->depthRenderbuffer(), 0u);
}

TEST_F(RenderTextureTest, ClearingRestoresTheClearValuesAndTheTarget) {
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(32, 32, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(rt, nullptr);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClearStencil(3);
    GLint fbo = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, viewport);

    rt->beginWithClear(1, 0, 0, 1, 0.5f, 7);
    GLint inside = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &inside);
    EXPECT_EQ(static_cast<GLuint>(inside), rt->framebuffer());
    rt->end();

    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.1f);
    EXPECT_FLOAT_EQ(colour[3], 0.4f);
    GLint stencil = 0, after = 0, viewportAfter[4];
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_EQ(stencil, 3);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, fbo);
    glGetIntegerv(GL_VIEWPORT, viewportAfter);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewportAfter[i], viewport[i]);

    auto image = rt->newCGImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels()[0], 255);
    EXPECT_EQ(image->pixels()[1], 0);

    rt->clear(0, 0, 1, 1);
    image = rt->newCGImage();
    EXPECT_EQ(image->pixels()[2], 255);
    rt->clearDepth(1);
    rt->begin();
    rt->clearStencil(9);
    rt->end();
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_EQ(stencil, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTextureTest, ReadBackIsUpright) {
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(32, 32);
    ASSERT_NE(rt, nullptr);
    CCLayerColor* square = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 8, 8);  // at the lower left
    rt->beginWithClear(0, 0, 0, 1);
    square->visit();
    rt->end();
    auto image = rt->getUIImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 32u);
    EXPECT_EQ(image->alphaInfo(), platform::ImageAlphaInfo::PremultipliedLast);
    auto px = [&](int x, int yFromTop) { return image->pixels().data() + (static_cast<size_t>(yFromTop) * 32 + x) * 4; };
    EXPECT_TRUE(rgbNear(px(2, 29), 255, 0, 0));  // bottom rows of the image
    EXPECT_TRUE(rgbNear(px(2, 2), 0, 0, 0));     // top rows stay clear
    EXPECT_TRUE(rgbNear(px(20, 29), 0, 0, 0));

    // Shown through its sprite, the texture appears the right way up on screen too.
    rt->setPosition(ccp(48, 48));
    scene->addChild(rt);
    const platform::Image shot = frame();
    EXPECT_TRUE(rgbNear(at(shot, 34, 34), 255, 0, 0));  // the lower-left corner of the 32 × 32 picture
    EXPECT_TRUE(rgbNear(at(shot, 34, 60), 0, 0, 0));
}

TEST_F(RenderTextureTest, AutoDrawRendersTheOtherChildrenEveryFrame) {
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(32, 32);
    ASSERT_NE(rt, nullptr);
    rt->clear(1, 0, 0, 1);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(ccc4f(0, 0, 1, 1));
    scene->addChild(rt);
    frame();  // auto draw off: only the sprite is drawn, nothing is cleared
    EXPECT_TRUE(rgbNear(rt->newCGImage()->pixels().data(), 255, 0, 0));

    rt->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 16, 32));  // the left half
    rt->setAutoDraw(true);
    frame();
    auto image = rt->newCGImage();
    EXPECT_TRUE(rgbNear(image->pixels().data() + 4 * 4, 0, 255, 0));   // left: the child
    EXPECT_TRUE(rgbNear(image->pixels().data() + 24 * 4, 0, 0, 255));  // right: the clear colour
}

TEST_F(RenderTextureTest, SavesJPEGOrPNGIntoTheDocumentsFolderOnly) {
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(32, 16);
    ASSERT_NE(rt, nullptr);
    rt->clear(0, 1, 0, 1);
    ASSERT_TRUE(rt->saveToFile("shot.png"));  // JPEG, whatever the name says
    EXPECT_EQ(head(documents + "/shot.png", 3), (std::vector<uint8_t>{0xFF, 0xD8, 0xFF}));
    ASSERT_TRUE(rt->saveToFile("shot2.png", kCCImageFormatPNG));
    EXPECT_EQ(head(documents + "/shot2.png", 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    auto back = platform::RasterImage::fromFile(documents + "/shot2.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 32u);
    EXPECT_EQ(back->height(), 16u);
    EXPECT_TRUE(rgbNear(back->pixels().data(), 0, 255, 0));
    auto jpeg = platform::RasterImage::fromFile(documents + "/shot.png");
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(rgbNear(jpeg->pixels().data(), 0, 255, 0, 8));

    EXPECT_FALSE(rt->saveToFile("other.tif", 2));
    EXPECT_FALSE(std::filesystem::exists(documents + "/other.tif"));
    const std::string refused[] = {"", ".", "..", "../escape.png", "sub/dir.png", "/tmp/abs.png",
                                   std::string("nul\0.png", 8)};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(rt->saveToFile(name, kCCImageFormatPNG));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(documents).parent_path() / "escape.png"));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(documents)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

TEST_F(RenderTextureTest, ASaveNeverGoesThroughALinkOrIntoAFIFO) {
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->clear(1, 0, 0, 1);
    namespace fs = std::filesystem;
    fs::create_directories(documents);
    const std::string outside = documents + "-outside.png";
    { std::ofstream(outside) << "not ours"; }
    fs::create_symlink(outside, documents + "/linked.png");
    ASSERT_EQ(::mkfifo((documents + "/fifo.png").c_str(), 0600), 0);
    // A reader holds the FIFO open, so that a writer opening it would not wait: what it wrote would show.
    const int reader = ::open((documents + "/fifo.png").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(rt->saveToFile("linked.png", kCCImageFormatPNG));
    EXPECT_FALSE(rt->saveToFile("fifo.png", kCCImageFormatPNG));
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
    ::close(reader);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not ours");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(documents + "/linked.png")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(documents + "/fifo.png")));
    fs::remove(outside);
}

// A screen nobody looks at is not rasterised: the frame is drawn draw by draw as ever (the same draw
// calls), the screen keeps its clear colour, and a render texture drawn in that frame still gets its
// pixels. Turned back on, the next frame shows the scene again.
TEST_F(RenderTextureTest, AnUnrasterisedScreenStaysClearWhileRenderTexturesStillDraw) {
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255)));
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(32, 32);
    ASSERT_NE(rt, nullptr);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(ccc4f(0, 0, 1, 1));
    rt->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 16, 32));  // the left half
    rt->setAutoDraw(true);
    rt->setPosition(ccp(70, 70));
    scene->addChild(rt);
    CCDirector* director = CCDirector::sharedDirector();

    unsigned long before = ccDrawCallCount;
    platform::Image shot = frame();
    const unsigned long seenDraws = ccDrawCallCount - before;
    EXPECT_TRUE(rgbNear(at(shot, 10, 10), 0, 255, 0));

    director->setScreenRasterised(false);
    EXPECT_FALSE(director->screenRasterised());
    rt->setClearColor(ccc4f(1, 1, 0, 1));  // this frame's texture differs from the last one's
    before = ccDrawCallCount;
    shot = frame();
    EXPECT_EQ(ccDrawCallCount - before, seenDraws);
    EXPECT_TRUE(rgbNear(at(shot, 10, 10), 0, 0, 0));  // the clear colour only
    EXPECT_TRUE(rgbNear(at(shot, 70, 70), 0, 0, 0));
    auto image = rt->newCGImage();
    EXPECT_TRUE(rgbNear(image->pixels().data() + 4 * 4, 255, 0, 0));     // left: the child
    EXPECT_TRUE(rgbNear(image->pixels().data() + 24 * 4, 255, 255, 0));  // right: this frame's clear colour

    director->setScreenRasterised(true);
    shot = frame();
    EXPECT_TRUE(rgbNear(at(shot, 10, 10), 0, 255, 0));
    EXPECT_TRUE(rgbNear(at(shot, 60, 60), 255, 0, 0));  // the texture's red half, drawn at its place
}

// A frame drawn onto an unrasterised screen is drawn once more, rasterised, for a picture: the same pixels
// as the frame drawn rasterised, and nothing moves meanwhile (actions, the frame count, the draw counter).
TEST_F(RenderTextureTest, ARedrawShowsTheUnrasterisedFrameAsItStands) {
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255)));
    CCLayerColor* box = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 16, 16);
    box->setPosition(ccp(40, 40));
    scene->addChild(box);
    CCDirector* director = CCDirector::sharedDirector();
    const platform::Image watched = frame();
    EXPECT_TRUE(rgbNear(at(watched, 45, 45), 255, 0, 0));

    director->setScreenRasterised(false);
    EXPECT_TRUE(rgbNear(at(frame(), 10, 10), 0, 0, 0));
    const unsigned long draws = ccDrawCallCount;
    const unsigned int frames = director->totalFrames();
    director->redrawScene();
    EXPECT_FALSE(director->isRedrawing());
    EXPECT_FALSE(director->screenRasterised());
    EXPECT_EQ(ccDrawCallCount, draws);
    EXPECT_EQ(director->totalFrames(), frames);
    EXPECT_TRUE(view.view->readPixels().rgba == watched.rgba) << "the redrawn frame differs from the watched one";

    // A moving node stays where the frame drew it.
    box->runAction(CCMoveBy::actionWithDuration(10, ccp(50, 0)));
    director->setScreenRasterised(false);
    frame();
    frame();
    const CGPoint drawnAt = box->position();
    director->redrawScene();
    EXPECT_EQ(box->position(), drawnAt);
    const int x = static_cast<int>(drawnAt.x) + 8;
    EXPECT_TRUE(rgbNear(at(view.view->readPixels(), x, 48), 255, 0, 0));
}
