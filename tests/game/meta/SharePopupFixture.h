// Shared by the not-enough-gold and sharing tests: a game scene on the content bundle at 480 or 568
// points (scenetest::SceneFixture) with a plain coloured screen under the pop-ups, taps through the real
// touch path, and the pop-ups' golden thumbnails (a quarter of the window, tests/game/meta/data/share;
// OBEL_UPDATE_GOLDEN=1 writes a missing one). The full shot goes to OBEL_SCREENSHOT_DIR to be looked at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ScreenshotFiles.h"
#include "app/SoundSink.h"
#include "nodes/CCLayer.h"
#include "platform/ImageIO.h"

namespace sharepopup {

inline constexpr int kThumbDivisor = 4;
inline constexpr int kThumbTolerance = 12;

// The screen under a pop-up: a full-window layer that takes touches (so a test sees when its touches are
// switched back on) and counts the touches it hears.
class ScreenUnder : public CCLayer {
public:
    bool init() override {
        if (!CCLayer::init()) return false;
        setTouchMode(kCCTouchesOneByOne);
        return true;
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

template <class Base>
class PopupScene : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        scene = CCScene::node();
        scene->addChild(CCLayerColor::layerWithColor(ccc4(70, 120, 170, 255)), -1);
        under = obelCreate<ScreenUnder>();
        scene->addChild(under, 0);
        this->start(scene);
    }
    void TearDown() override {
        touchPlayer.reset();
        Base::TearDown();
    }
    // A tap in window points (origin lower left) through the real touch path; one frame follows.
    void tapAt(CGPoint p) {
        if (!touchPlayer) touchPlayer = std::make_unique<menutest::TouchPlayer>(this->view->view);
        touchPlayer->play(menutest::tap(p.x, this->windowHeight() - p.y));
        this->frame();
    }
    // A tap on the middle of a node (a button).
    void tapOn(CCNode* node) {
        ASSERT_NE(node, nullptr);
        const CGSize size = node->contentSize();
        tapAt(node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2)));
    }
    int clicks(const char* file) { return this->sounds->effectCount(file); }

    // The window's thumbnail matches the golden picture of the name (the full shot is written as well).
    void expectGolden(const std::string& name) {
        const platform::Image full = this->shoot(name);
        const platform::Image small = platform::boxThumbnail(full, kThumbDivisor);
        ASSERT_EQ(small.width, 320 / kThumbDivisor);
        ASSERT_EQ(small.height, static_cast<int>(this->windowHeight()) / kThumbDivisor);
        std::string message;
        const std::string golden = std::string(OBEL_TEST_DATA_DIR) + "/share/" + name;
        EXPECT_TRUE(platform::matchesGolden(small, golden, kThumbTolerance, &message)) << golden << ": " << message;
    }

    CCScene* scene = nullptr;
    ScreenUnder* under = nullptr;  // a child of the scene
    std::unique_ptr<menutest::TouchPlayer> touchPlayer;
};

}  // namespace sharepopup
