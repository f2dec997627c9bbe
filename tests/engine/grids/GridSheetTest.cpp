// Every grid effect at progress 0.5 on one picture, drawn through the director under its 3D
// projection, laid out as a contact sheet ("grid_effects_sheet.png" in the screenshot folder).
#include <gtest/gtest.h>

#include <functional>

#include "ContactSheet.h"
#include "GridsTestSupport.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionTiledGrid.h"
#include "sprites/CCSprite.h"
#include "support/ccRandom.h"

using namespace gridstest;

namespace {

// The quadrant picture with a dark 8-point checker over it, so warps show in the lines.
CCTexture2D* checkerTexture(int w, int h) {
    // Only the three colour bytes are halved and alpha keeps its value, so the darker squares stay
    // as opaque as the rest. The square at the origin stays bright, since (0 + 0) % 2 is 0; from x
    // = 8 in the same row the sum is 1 and the pixel is darkened.
    std::vector<uint8_t> px = obeltest::quadrantPixels(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (((x / 8) + (y / 8)) % 2)
                for (int c = 0; c < 3; ++c) px[(static_cast<size_t>(y) * w + x) * 4 + c] /= 2;
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), CGSize(static_cast<float>(w), static_cast<float>(h)));
    });
}

// The view has the size of the picture and of a sheet cell, so a sprite at (60, 40) fills the
// window exactly.
class GridSheetTest : public GridViewTest {
protected:
    GridSheetTest() : GridViewTest(120, 80) {}
};

}  // namespace

TEST_F(GridSheetTest, EveryEffectAtHalfway) {
    // 12 × 8 cells over 120 × 80 points make cells of 10 × 10, which do not line up with the
    // 8-point checker.
    const CGSize g(12, 8);
    const CGPoint centre(60, 40);
    // The table holds factories, not actions, so each effect is built inside the loop, after the
    // random source and the projection are in place. The lambdas refer to g and centre, which must
    // outlive the table.
    const std::vector<std::pair<const char*, std::function<CCGridAction*()>>> effects = {
        {"Waves3D", [&] { return CCWaves3D::actionWithDuration(1, g, 2, 12); }},
        {"FlipX3D", [] { return CCFlipX3D::actionWithDuration(1); }},
        {"FlipY3D", [] { return CCFlipY3D::actionWithDuration(1); }},
        {"Lens3D", [&] { return CCLens3D::actionWithDuration(1, g, centre, 40); }},
        {"Ripple3D", [&] { return CCRipple3D::actionWithDuration(1, g, centre, 60, 2, 30); }},
        {"Shaky3D", [&] { return CCShaky3D::actionWithDuration(1, g, 3, false); }},
        {"Liquid", [&] { return CCLiquid::actionWithDuration(1, g, 2, 6); }},
        {"Waves", [&] { return CCWaves::actionWithDuration(1, g, 2, 6, true, true); }},
        {"Twirl", [&] { return CCTwirl::actionWithDuration(1, g, centre, 1, 2); }},
        {"PageTurn3D", [&] { return CCPageTurn3D::actionWithDuration(1, g); }},
        {"ShakyTiles3D", [&] { return CCShakyTiles3D::actionWithDuration(1, g, 3, false); }},
        {"ShatteredTiles3D", [&] { return CCShatteredTiles3D::actionWithDuration(1, g, 4, false); }},
        {"ShuffleTiles", [&] { return CCShuffleTiles::actionWithDuration(1, g, 7u); }},
        {"FadeOutTRTiles", [&] { return CCFadeOutTRTiles::actionWithDuration(1, g); }},
        {"FadeOutBLTiles", [&] { return CCFadeOutBLTiles::actionWithDuration(1, g); }},
        {"FadeOutUpTiles", [&] { return CCFadeOutUpTiles::actionWithDuration(1, g); }},
        {"FadeOutDownTiles", [&] { return CCFadeOutDownTiles::actionWithDuration(1, g); }},
        {"TurnOffTiles", [&] { return CCTurnOffTiles::actionWithDuration(1, g, 3u); }},
        {"WavesTiles3D", [&] { return CCWavesTiles3D::actionWithDuration(1, g, 2, 12); }},
        {"JumpTiles3D", [&] { return CCJumpTiles3D::actionWithDuration(1, g, 2, 12); }},
        {"SplitRows", [] { return CCSplitRows::actionWithDuration(1, 4u); }},
        {"SplitCols", [] { return CCSplitCols::actionWithDuration(1, 4u); }},
    };
    ccScopedRandomSource fixed(42);
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection3D);
    CCTexture2D* picture = checkerTexture(120, 80);
    ContactSheet sheet(6, 120, 80);
    platform::Image plain;
    // A new scene and sprite for each effect keep the grid of the previous one out of the next
    // picture.
    for (const auto& [name, make] : effects) {
        SCOPED_TRACE(name);
        CCScene* scene = CCScene::node();
        CCSprite* sprite = CCSprite::spriteWithTexture(picture);
        sprite->setPosition(centre);
        scene->addChild(sprite);
        // The reference is taken once, in the first pass, before an effect has touched the sprite
        // but already under the 3D projection. Later passes can share it because their scenes are
        // built alike.
        if (plain.empty()) {
            view.frame(scene);
            plain = view.view->readPixels();
        }
        CCGridAction* effect = make();
        // Starting must come before the update. Calling update directly puts the effect at exactly
        // 0.5 without letting frame time pass.
        effect->startWithTarget(sprite);
        effect->update(0.5f);
        view.frame(scene);
        const platform::Image shot = view.view->readPixels();
        // Added before the checks, so an effect that fails them can still be seen on the sheet.
        sheet.add(shot);
        // Every effect changes the picture halfway, except the twirl and the jumping tiles, whose phase
        // (cos(pi/2 + pi × twirls), sin(pi × jumps)) is zero there.
        const bool still = std::string(name) == "Twirl" || std::string(name) == "JumpTiles3D";
        int changed = 0;
        // Steps over whole RGBA pixels and sums the three colour differences, leaving alpha out. A
        // pixel off by 8 in each channel gives 24 and is not counted; 9 in each gives 27 and is.
        for (size_t i = 0; i < shot.rgba.size(); i += 4)
            if (std::abs(shot.rgba[i] - plain.rgba[i]) + std::abs(shot.rgba[i + 1] - plain.rgba[i + 1]) +
                    std::abs(shot.rgba[i + 2] - plain.rgba[i + 2]) > 24)
                ++changed;
        // The two still effects depend on the whole numbers passed above: one twirl gives
        // cos(3pi/2) and two jumps give sin(2pi), both zero. A fractional count would need the
        // other limit.
        if (still) {
            EXPECT_LT(changed, 8) << name;
        } else {
            EXPECT_GT(changed, 40) << name;
        }
    }
    EXPECT_TRUE(sheet.write("grid_effects_sheet.png"));
    // The director is shared by the tests of the process, so the projection is set back to 2D.
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
}
