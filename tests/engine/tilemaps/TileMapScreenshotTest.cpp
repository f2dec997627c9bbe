// Headless renders of an orthogonal and an isometric map, compared with golden pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "HeadlessGL.h"
#include "TileMapTestSupport.h"
#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GL.h"
#include "render/CCShaderCache.h"
#include "render/CCTextureCache.h"
#include "support/ccGlobals.h"
#include "tilemaps/CCTMXTiledMap.h"

using namespace tmtest;

namespace {

// Diamond tiles for an isometric map: 4 × 2 tiles of tw × th, each a filled diamond with a dark rim and
// transparent corners.
platform::Image diamondPicture(int columns, int rows, int tw, int th) {
    platform::Image img = tilesetPicture(columns, rows, tw, th);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float dx = std::fabs((x % tw) + 0.5f - tw / 2.f) / (tw / 2.f);
            const float dy = std::fabs((y % th) + 0.5f - th / 2.f) / (th / 2.f);
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            if (dx + dy > 1) {
                p[0] = p[1] = p[2] = p[3] = 0;
            } else if (dx + dy > 0.85f) {
                p[0] = p[1] = p[2] = 30;
            } else if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                // The square frame of the flat picture has no place inside a diamond.
                const uint8_t* centre = &img.rgba[(static_cast<size_t>(y / th * th + th / 2) * img.width + x / tw * tw + tw / 2) * 4];
                p[0] = centre[0], p[1] = centre[1], p[2] = centre[2];
            }
        }
    return img;
}

class TileMapScreenshot : public GLFixture {
protected:
    void start(int w, int h) {
        W = w;
        H = h;
        startGL(w, h);
        gl->bindDefaultFramebuffer();
        glViewport(0, 0, w, h);
        glClearColor(0.05f, 0.05f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        obeltest::loadOrtho(static_cast<float>(w), static_cast<float>(h));
    }
    platform::Image shot() { return platform::Image{W, H, gl->readPixels()}; }
    // RGB at a point measured from the lower left.
    static void expectRGB(const platform::Image& img, int x, int y, int r, int g, int b, const char* what) {
        const uint8_t* p = img.pixel(x, img.height - 1 - y);
        EXPECT_NEAR(p[0], r, 4) << what;
        EXPECT_NEAR(p[1], g, 4) << what;
        EXPECT_NEAR(p[2], b, 4) << what;
    }
    void matchGolden(const platform::Image& img, const char* name) {
        std::string message;
        EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/" + name, 3, &message)) << message;
    }

    int W = 0, H = 0;
};

}  // namespace

TEST_F(TileMapScreenshot, OrthogonalMapWithFlipsAndASecondLayer) {
    start(160, 96);
    ASSERT_TRUE(writeTilesetPNG(dir + "/tiles.png", 4, 2, 16, 16));
    const uint32_t H_ = kCCTMXTileHorizontalFlag, V = kCCTMXTileVerticalFlag, D = kCCTMXTileDiagonalFlag;
    std::vector<uint32_t> ground;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ground.push_back(static_cast<uint32_t>(1 + (x + y) % 4));
    std::vector<uint32_t> things(60, 0);
    things[0] = 5;                // top-left: tile 5 plain
    things[1] = 5 | H_;           // flipped across
    things[2] = 5 | V;            // flipped upside down
    things[3] = 5 | D | H_;       // turned 90° clockwise
    things[4] = 5 | D | V;        // turned 270°
    things[59] = 8;               // bottom-right: grey tile 8
    const std::string doc = mapDocument("orthogonal", 10, 6, 16, 16,
                                        tilesetElement("tiles", 1, 16, 16, "tiles.png") +
                                            layerElement("ground", 10, 6, ground, Encoding::Zlib) +
                                            layerElement("things", 10, 6, things, Encoding::Gzip, " opacity=\"1\""));
    writeFile(dir + "/map.tmx", doc);
    CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(dir + "/map.tmx");
    ASSERT_NE(map, nullptr);
    const unsigned long calls = ccDrawCallCount;
    map->visit();
    EXPECT_EQ(ccDrawCallCount, calls + 1);  // the two small layers of one tile set share a draw call
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const platform::Image img = shot();

    // Ground cell (5, 2) holds tile 1 + (7 % 4) = 4 (yellow); it sits at x 80 … 96, y 48 … 64 from the bottom.
    expectRGB(img, 88, 56, 230, 200, 40, "ground tile 4");
    // Tile 5 (purple) at the top left with its white dot in its top-left corner.
    expectRGB(img, 10, 88, 160, 60, 200, "tile 5 body");
    expectRGB(img, 3, 92, 255, 255, 255, "tile 5 dot, top left");
    // Flipped across: the dot in the top-right corner.
    expectRGB(img, 16 + 12, 92, 255, 255, 255, "flipped: dot top right");
    expectRGB(img, 16 + 3, 92, 160, 60, 200, "flipped: no dot top left");
    // Flipped upside down: the dot in the bottom-left corner.
    expectRGB(img, 32 + 3, 83, 255, 255, 255, "upside down: dot bottom left");
    // Turned clockwise: the dot in the top-right corner.
    expectRGB(img, 48 + 12, 92, 255, 255, 255, "turned 90: dot top right");
    // Turned 270: the dot in the bottom-left corner.
    expectRGB(img, 64 + 3, 83, 255, 255, 255, "turned 270: dot bottom left");
    // Tile 8 (grey) at the bottom right.
    expectRGB(img, 152, 8, 120, 120, 120, "tile 8");
    matchGolden(img, "ortho_map.png");
}

TEST_F(TileMapScreenshot, IsometricMap) {
    start(192, 96);
    ASSERT_TRUE(platform::writePNG(dir + "/iso.png", diamondPicture(4, 2, 32, 16)));
    std::vector<uint32_t> ground;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ground.push_back(x == y ? 7u : static_cast<uint32_t>(1 + (x * 3 + y) % 3));
    const std::string doc = mapDocument("isometric", 6, 6, 32, 16,
                                        tilesetElement("iso", 1, 32, 16, "iso.png") + layerElement("ground", 6, 6, ground));
    writeFile(dir + "/iso.tmx", doc);
    CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(dir + "/iso.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->contentSize().width, 192);
    map->visit();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const platform::Image img = shot();
    // Cell (0, 0) is the top diamond, centred at (96, 88); the diagonal x == y runs down the middle in
    // orange (tile 7), cell (5, 5) at the bottom, centred at (96, 8).
    expectRGB(img, 96, 88, 240, 130, 30, "top cell, tile 7");
    expectRGB(img, 96, 8, 240, 130, 30, "bottom cell, tile 7");
    // Cell (5, 0) is the rightmost diamond, centred at (176, 48): tile 1 + 15 % 3 = 1 (red).
    expectRGB(img, 176, 48, 220, 40, 40, "right cell");
    // The corners of the picture lie outside every diamond: background.
    expectRGB(img, 2, 2, 13, 13, 25, "corner");
    matchGolden(img, "iso_map.png");
}
