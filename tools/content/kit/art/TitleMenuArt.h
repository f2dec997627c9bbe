// The pictures of the title menu and the survival options: the title menu's background and its emblem
// ("zcd_bg.png", "zcd_emblem.png"; the buttons are MenuArt.cpp's), the survival options' three big
// buttons with their icons, the leaderboard button (the back button is the world pages' one), and the locked-survival notice's frame and
// picture. No words: every button carries an icon.
#pragma once

#include <string>

#include "art/Art.h"
#include "draw/Draw.h"

#include <vector>

namespace content {

// Where the emblem's ribbon, its stars and the arch's balls stand in a w x h emblem (points, y down).
struct TitleEmblemLayout {
    draw::Rect ribbon;
    std::vector<draw::Rect> stars, balls;
};
TitleEmblemLayout titleEmblemLayout(double w, double h);

// Draws the picture of one of these names at its points size and scale into *out; false for other names.
bool drawTitleMenuArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content
