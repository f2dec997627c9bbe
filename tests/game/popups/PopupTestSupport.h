// Touches played through the real dispatcher on a 480 × 320 headless view (menutest::TouchFixture).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "HeadlessView.h"
#include "MenuTouches.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "nodes/CCScene.h"

namespace popuptest {

using namespace menutest;

}  // namespace popuptest
