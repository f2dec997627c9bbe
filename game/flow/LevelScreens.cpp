/*
 * Keeps one set of makers, built empty on first use and replaced whole by the setter.
 */
#include "flow/LevelScreens.h"

#include <utility>

namespace {
LevelScreens& screens() {
    static LevelScreens s;
    return s;
}
}  // namespace

void setLevelScreens(LevelScreens s) { screens() = std::move(s); }

const LevelScreens& levelScreens() { return screens(); }
