// Frames are handed to the rasteriser without waiting for it; every way of reading pixels back must still see
// the frame just presented, whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "SpriteTestSupport.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"

using namespace spritetest;

TEST(FrameReadBack, EveryReadBackSeesTheFrameJustPresented) {
    constexpr int kSize = 128;
    HeadlessView hv(kSize, kSize);
    ASSERT_TRUE(hv);
    const std::vector<uint8_t> white(32 * 32 * 4, 255);
    CCTexture2D* tex = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CGSizeMake(32, 32));
    });
    ASSERT_NE(tex, nullptr);
    // Thousands of half-transparent sprites keep the rasteriser busy well after the frame is presented...
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex, 3001);
    for (int i = 0; i < 3000; ++i) {
        CCSprite* s = CCSprite::spriteWithTexture(tex);
        s->setPosition(ccp(static_cast<float>(i * 37 % kSize), static_cast<float>(i * 91 % kSize)));
        s->setColor(ccc3(90, 90, 90));
        s->setOpacity(128);
        batch->addChild(s);
    }
    // ...and the last one, opaque, covers the middle in the colour of the frame.
    CCSprite* top = CCSprite::spriteWithTexture(tex);
    top->setScale(2);
    top->setPosition(ccp(kSize / 2, kSize / 2));
    batch->addChild(top);
    CCScene* scene = CCScene::node();
    scene->addChild(batch);

    const ccColor3B colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    bool first = true;
    for (const ccColor3B& c : colours) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        top->setColor(c);
        hv.frame(first ? scene : nullptr);  // draws and presents
        first = false;
        const platform::Image fromView = hv.view->readPixels();
        const platform::Image fromDirector = hv.director->takeScreenAsImage();
        const std::vector<uint8_t> fromContext = platform::GLContext::readPixels(kSize / 2, kSize / 2, 1, 1);
        ASSERT_EQ(fromContext.size(), 4u);
        for (const uint8_t* p : {fromView.pixel(kSize / 2, kSize / 2), fromDirector.pixel(kSize / 2, kSize / 2),
                                 fromContext.data()}) {
            EXPECT_EQ(p[0], c.r);
            EXPECT_EQ(p[1], c.g);
            EXPECT_EQ(p[2], c.b);
        }
        // Outside the top sprite the grey overdraw is there too, identical in every read-back.
        EXPECT_EQ(fromView.rgba, fromDirector.rgba);
        if (const char* dir = std::getenv("OBEL_TEST_OUTPUT"))
            platform::writePNG(std::string(dir) + "/frame_read_back.png", fromView);
    }
}
