// A 480 × 320 headless view with a scene, and touches played through the real dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "HeadlessView.h"
#include "MenuTouches.h"
#include "app/BubbleMenu.h"
#include "app/BubbleMenuItem.h"
#include "nodes/CCScene.h"

namespace popuptest {

using namespace menutest;

class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        scene = CCScene::node();
    }
    // Runs the scene: touch-enabled layers on it register with the dispatcher.
    void start() {
        view.frame(scene);
        player = std::make_unique<TouchPlayer>(view.view);
    }
    void play(const std::vector<Step>& steps) { player->play(steps); }

    HeadlessView view{480, 320};
    std::unique_ptr<TouchPlayer> player;
    Log log;
    CCScene* scene = nullptr;
};

}  // namespace popuptest
