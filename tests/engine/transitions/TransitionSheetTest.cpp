// A strip of frames of every transition between two coloured scenes (a row per class, from the first
// frame to the hand-over), laid out as "transitions_sheet.png" in the screenshot folder.
#include <gtest/gtest.h>

#include "ContactSheet.h"
#include "TransitionsTestSupport.h"

using namespace transitionstest;

namespace {

class TransitionSheetTest : public TransitionViewTest {
protected:
    TransitionSheetTest() : TransitionViewTest(96, 64) {}
    void TearDown() override {
        director->end();
        TransitionViewTest::TearDown();
    }
    // A scene of one colour with a smaller block of another in one corner, so moves and turns show.
    static CCScene* colouredScene(ccColor4B background, ccColor4B block, CGPoint at) {
        CCScene* s = CCScene::node();
        s->addChild(CCLayerColor::layerWithColor(background));
        CCLayerColor* b = CCLayerColor::layerWithColor(block, 40, 24);
        b->setPosition(at);
        s->addChild(b);
        return s;
    }
    static long distance(const platform::Image& a, const platform::Image& b) {
        long d = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) d += std::abs(a.rgba[i + c] - b.rgba[i + c]);
        return d;
    }
};

}  // namespace

TEST_F(TransitionSheetTest, StripsOfEveryTransition) {
    Ref<CCScene> blue, green;
    {
        AutoreleasePool p;
        blue = colouredScene(ccc4(30, 60, 200, 255), ccc4(250, 220, 40, 255), CGPoint(6, 6));
        green = colouredScene(ccc4(40, 170, 70, 255), ccc4(220, 40, 180, 255), CGPoint(50, 34));
        director->runWithScene(blue);
    }
    frame();
    platform::Image bluePicture = shot();  // the picture of the scene now running
    constexpr int kColumns = 7;
    ContactSheet sheet(kColumns, 96, 64);
    CCScene* from = blue;
    CCScene* to = green;
    for (const auto& [name, make] : allTransitions()) {
        SCOPED_TRACE(name);
        {
            AutoreleasePool p;
            director->replaceScene(make(1.2f, to));
        }
        // Frames 0.2 s apart: the first shows the transition's start, the last the incoming scene alone.
        std::vector<platform::Image> strip;
        for (int i = 0; i < 200 && director->runningScene() != to; ++i) {
            frame(0.05);
            if (i % 4 == 0) strip.push_back(shot());
        }
        frame(0.05);
        strip.push_back(shot());
        ASSERT_EQ(director->runningScene(), to);
        ASSERT_GE(strip.size(), static_cast<size_t>(kColumns));
        for (size_t i = 0; i + 1 < kColumns; ++i) sheet.add(strip[i]);
        sheet.add(strip.back());
        sheet.newRow();
        // Something moves: a middle frame is neither end picture.
        const platform::Image& middle = strip[strip.size() / 2];
        const platform::Image& last = strip.back();
        const long between = std::min(distance(middle, strip.front()), distance(middle, last));
        EXPECT_GT(between, 96L * 64 * 3) << name;
        // The next class goes back the other way.
        EXPECT_GT(distance(last, bluePicture), 0) << name;
        std::swap(from, to);
        bluePicture = last;
    }
    EXPECT_TRUE(sheet.write("transitions_sheet.png"));
}
