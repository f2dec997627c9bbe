// The kit's path shapes, read from its source folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelGen.h"

inline std::vector<content::Shape> shapes() {
    std::vector<content::Shape> s;
    std::string error;
    EXPECT_TRUE(content::readShapes(std::string(OBEL_SOURCE_DIR) + "/tools/content/shapes.json", &s, &error)) << error;
    return s;
}
