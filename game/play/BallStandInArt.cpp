/*
 * Paints balls, overlays and shadows with per-pixel arithmetic and registers them as sprite
 * frames, then writes loose images, an archive and two particle descriptions to a folder. install
 * first lists names with a drawing kind; the position in that list fixes the cell in the atlas,
 * for both the painting and the frame rectangles. The drawing helpers share a Canvas and blend
 * onto what is already there. The texture is made from the finished pixels, so all painting in the
 * atlas comes before it.
 */
#include "play/BallStandInArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "app/ArchivePacker.h"
#include "play/BallColor.h"
#include "platform/RasterImage.h"
#include "platform/SafeFile.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace BallStandInArt {
namespace {

constexpr int kCell = 28;  // pixels per frame cell (a ball is 26 across)
constexpr float kPi = 3.14159265358979f;

// RGBA bytes, row 0 at the top, fully transparent at first. Clipping is against the whole canvas
// and not the cell, so a helper drawing in the atlas must keep inside its own cell or it marks a
// neighbour.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0) {}
    // Source-over blending of a straight-alpha colour.
    void blend(int x, int y, uint32_t rgb, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        a = std::min(a, 1.0f);
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        const float da = p[3] / 255.0f;
        // The colour is later divided by this resulting alpha, which keeps it straight: over a
        // transparent pixel it is stored at full strength, and white at 0.5 over opaque black
        // gives 255 × 0.5 + 0.5 = 128.
        const float oa = a + da * (1 - a);
        const float c[3] = {float((rgb >> 16) & 255), float((rgb >> 8) & 255), float(rgb & 255)};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(oa > 0 ? (c[i] * a + p[i] * da * (1 - a)) / oa + 0.5f : 0);
        p[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
    }
};

// Coverage of a disc of radius r at the pixel centre distance d (one pixel of anti-aliasing).
float discCoverage(float d, float r) { return std::clamp(r - d + 0.5f, 0.0f, 1.0f); }

uint32_t scale(uint32_t rgb, float k) {
    auto ch = [&](int s) { return static_cast<uint32_t>(std::clamp(((rgb >> s) & 255) * k, 0.0f, 255.0f)) << s; };
    return ch(16) | ch(8) | ch(0);
}

// A shaded ball in the cell at (ox, oy); the band turns with `turn` degrees.
void drawBall(Canvas& c, int ox, int oy, uint32_t rgb, float turn, bool face) {
    const float cx = ox + kCell / 2.0f, cy = oy + kCell / 2.0f, r = 13;
    const float a = turn * kPi / 180;
    for (int y = oy; y < oy + kCell; ++y)
        for (int x = ox; x < ox + kCell; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float cov = discCoverage(d, r);
            if (cov <= 0) continue;
            // Light from the upper left.
            float k = 1.15f - 0.45f * (d / r) + 0.25f * (-dx - dy) / (2 * r);
            // Distance from the line through the centre at angle a, so the band is 5 pixels wide.
            // At 0 degrees this is |dy|, a level band, and at 90 it is |dx|, an upright one. Half
            // a turn gives the same line again, so roll frames f and f + 60 show the same band.
            const float across = std::fabs(dx * std::sin(a) - dy * std::cos(a));
            if (across < 2.5f) k *= face ? 1.35f : 0.55f;  // the band (a bright one on a face)
            c.blend(x, y, scale(rgb, k), cov);
        }
    if (face) {  // a white star in the middle marks a magic face
        for (int i = 0; i < 5; ++i) {
            const float t = i * 2 * kPi / 5 - kPi / 2;
            for (float s = 0; s < 6; s += 0.5f) c.blend(int(cx + s * std::cos(t)), int(cy + s * std::sin(t)), 0xffffff, 1);
        }
    }
}

// A ring with spokes in the overlay colour, lighter toward `phase` of an animation.
void drawOverlay(Canvas& c, int ox, int oy, int code, int phase) {
    const float cx = ox + kCell / 2.0f, cy = oy + kCell / 2.0f;
    const uint32_t hue[8] = {0xffd040, 0x40e0ff, 0xff60c0, 0x80ff60, 0xffa040, 0xa080ff, 0xff4040, 0x60ffd0};
    const uint32_t rgb = hue[static_cast<unsigned>(code) % 8];
    // The code modulo 8 picks both hue and spoke count: 13 gives 5, hence 0xa080ff with six
    // spokes. Codes 8 apart look alike at equal phase.
    const int spokes = static_cast<int>(static_cast<unsigned>(code) % 8) + 1;
    const float turn = phase * 0.35f;
    for (int y = oy; y < oy + kCell; ++y)
        for (int x = ox; x < ox + kCell; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Full within half a pixel of radius 12 and gone at 1.5 pixels, so the ring ends at
            // 13.5, inside the cell.
            const float ring = std::clamp(1.5f - std::fabs(d - 12), 0.0f, 1.0f);
            float spoke = 0;
            if (d < 12 && d > 4) {
                const float ang = std::atan2(dy, dx) - turn;
                const float step = 2 * kPi / spokes;
                // The remainder is the signed angle to the nearest spoke, and multiplying by d
                // turns it into pixels, which keeps a spoke equally wide along its length. With
                // four spokes, 10 degrees off is 0.87 pixels at d = 5, coverage 0.33, and 1.4
                // pixels at d = 8, no coverage.
                const float off = std::fabs(std::remainder(ang, step)) * d;
                spoke = std::clamp(1.2f - off, 0.0f, 1.0f);
            }
            c.blend(x, y, rgb, std::max(ring, spoke) * 0.9f);
        }
}

void drawRainbow(Canvas& c, int ox, int oy) {
    for (int band = 0; band < 7; ++band)
        for (int y = oy; y < oy + kCell; ++y)
            for (int x = ox; x < ox + kCell; ++x) {
                const float dx = x + 0.5f - (ox + 14), dy = y + 0.5f - (oy + 14);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 13.5f) continue;
                // Splits the 26 pixel height into seven stripes from top to bottom: dy = 0.5 gives
                // 3.63, stripe 3, colour 4. A pixel falls in one stripe, so the passes do not
                // overlap.
                const int b = std::min(6, static_cast<int>((dy + 13) / 26 * 7));
                if (b == band) c.blend(x, y, colorOf(band + 1), discCoverage(d, 13));
            }
}

void drawSoftDisc(Canvas& c, int ox, int oy, int size, uint32_t rgb, float alpha, float radius) {
    const float cx = ox + size / 2.0f, cy = oy + size / 2.0f;
    for (int y = oy; y < oy + size; ++y)
        for (int x = ox; x < ox + size; ++x) {
            const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
            // The factor 1.6 lifts the middle and blend caps it at 1: alpha 0.8 with radius 14
            // starts at 1.28 and is solid out to about 3 pixels, while 0.45 peaks at 0.72.
            c.blend(x, y, rgb, alpha * std::clamp(1 - d / radius, 0.0f, 1.0f) * 1.6f);
        }
}

// The ice shell over a frozen ball: a pale blue disc crossed by two white glints.
void drawIce(Canvas& c, int ox, int oy) {
    drawSoftDisc(c, ox, oy, kCell, 0xc8f0ff, 0.5f, 14);
    for (int i = 4; i < 24; ++i) {
        c.blend(ox + i, oy + i, 0xffffff, 0.9f);
        c.blend(ox + 27 - i, oy + i, 0xffffff, 0.9f);
    }
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return platform::writeOutputFile(path, bytes.data(), bytes.size(), error);
}

std::vector<uint8_t> png(const Canvas& c) {
    std::vector<uint8_t> out;
    platform::RasterImage::encodePNG(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), c.px.data(), out);
    return out;
}

// The animation frame counts of the effect codes (frames 0 … n − 1).
int animationFrames(int code) {
    switch (code) {
        case 1: case 2: case 5: case 10: case 11: return 10;
        case 4: return 12;
        case 3: case 6: case 9: return 11;
        case 13: case 15: case 20: case 24: return 9;
        case 23: return 2;  // the ball eater's two mouths
        // Other codes have one still frame. Code 16 must stay among them, since install gives it
        // one fixed name and would otherwise list that name several times.
        default: return 1;
    }
}

// With behind set, particles start large, at size 18, with a maximum radius of 6; otherwise they
// start at size 8 with a maximum of 16. The colour runs from rgb to a transparent white.
NSMutableDictionary* particleDescription(uint32_t rgb, bool behind) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    const std::pair<const char*, double> values[] = {
        {"maxParticles", 24}, {"angle", 90}, {"angleVariance", 180}, {"duration", -1},
        {"blendFuncSource", 770}, {"blendFuncDestination", 1},
        {"startColorRed", ((rgb >> 16) & 255) / 255.0}, {"startColorGreen", ((rgb >> 8) & 255) / 255.0},
        {"startColorBlue", (rgb & 255) / 255.0}, {"startColorAlpha", 1}, {"finishColorRed", 1},
        {"finishColorGreen", 1}, {"finishColorBlue", 1}, {"finishColorAlpha", 0},
        {"startParticleSize", behind ? 18.0 : 8.0}, {"finishParticleSize", 2}, {"sourcePositionx", 0},
        {"sourcePositiony", 0}, {"sourcePositionVariancex", 4}, {"sourcePositionVariancey", 4},
        {"emitterType", 1}, {"maxRadius", behind ? 6.0 : 16.0}, {"maxRadiusVariance", 2}, {"minRadius", 0},
        {"rotatePerSecond", 180}, {"particleLifespan", 0.8}, {"particleLifespanVariance", 0.2}};
    for (const auto& [key, value] : values) d->setObject(NSNumber::numberWithDouble(value), key);
    d->setObject(NSString::stringWithUTF8String("sccparticle.png"), "textureFileName");
    return d;
}

}  // namespace

unsigned int colorOf(int color) {
    // Tested before the lookup, since ballColor3B answers black for 8 and white for other numbers
    // outside the range, where grey is wanted here. Colour 1, (230, 43, 87), packs to 0xe62b57.
    if (color < 1 || color > 7) return 0x909090;
    const ccColor3B c = ballColor3B(color);
    return (static_cast<unsigned int>(c.r) << 16) | (static_cast<unsigned int>(c.g) << 8) | c.b;
}

// Frames go into the cache before the files are written, so a failed write returns false with the
// frames already registered and the files written earlier still in the folder.
bool install(const std::string& dir, std::string* error) {
    // The names and how each is drawn, in atlas order.
    struct Item {
        std::string name;
        int kind;  // 0 roll, 1 face, 2 overlay, 3 rainbow, 4 fresh shadow, 5 shadow, 6 gun shadow, 7 ice
        // For a roll, colour and frame; for a face, colour; for an overlay, code and frame. The
        // other kinds ignore both.
        int a, b;
    };
    std::vector<Item> items;
    char name[32];
    for (int c = 1; c <= 7; ++c)
        for (int f = 0; f < 120; ++f) {
            std::snprintf(name, sizeof name, "%d_%d.png", c, f);
            items.push_back({name, 0, c, f});
        }
    for (int c = 1; c <= 7; ++c) {
        std::snprintf(name, sizeof name, "mb%d.png", c);
        items.push_back({name, 1, c, 0});
    }
    for (int code = 0; code <= 48; ++code)
        for (int f = 0; f < animationFrames(code); ++f) {
            if (code == 16) {  // no bad-ball overlay of its own: the frame is the frozen ball's ice shell
                items.push_back({"im16_0.png", 7, 0, 0});
                continue;
            }
            std::snprintf(name, sizeof name, "im%d_%d.png", code, f);
            items.push_back({name, 2, code, f});
        }
    items.push_back({"rainbow.png", 3, 0, 0});
    items.push_back({"freshShadow.png", 4, 0, 0});
    items.push_back({"shadow.png", 5, 0, 0});
    items.push_back({"touying.png", 6, 0, 0});

    const int columns = 32;
    // Rounds up so that a part-filled last row gets its space: 1019 items give 1050 / 32 = 32
    // rows, an atlas of 896 by 896 pixels.
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    Canvas atlas(columns * kCell, rows * kCell);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const int ox = static_cast<int>(i % columns) * kCell, oy = static_cast<int>(i / columns) * kCell;
        switch (it.kind) {
            case 0: drawBall(atlas, ox, oy, colorOf(it.a), it.b * 3.0f, false); break;
            case 1: drawBall(atlas, ox, oy, colorOf(it.a), 45, true); break;
            case 2:
                if (it.a == 23) drawBall(atlas, ox, oy, 0x303030, it.b * 60.0f, true);  // the ball eater's mouth
                else drawOverlay(atlas, ox, oy, it.a, it.b);
                break;
            case 3: drawRainbow(atlas, ox, oy); break;
            case 4: drawSoftDisc(atlas, ox, oy, kCell, 0x000000, 0.8f, 14); break;
            case 5: drawSoftDisc(atlas, ox, oy, kCell, 0x000000, 0.45f, 13); break;
            case 6: drawSoftDisc(atlas, ox, oy, kCell, 0x000000, 0.35f, 14); break;
            case 7: drawIce(atlas, ox, oy); break;
        }
    }
    CCTexture2D* texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(atlas.px.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(atlas.w),
                               static_cast<unsigned>(atlas.h),
                               CGSizeMake(static_cast<float>(atlas.w), static_cast<float>(atlas.h)));
    });
    if (!texture) {
        if (error) *error = "cannot make the atlas texture (is a GL context current?)";
        return false;
    }
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Uses the same index arithmetic as the painting loop, so both must change together. The
    // rectangle leaves out the cell's outer pixel, which holds nothing of a ball or ring and keeps
    // texture filtering from picking up the neighbouring cell.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Atlas rows run top-down in the pixels; texture rectangles count from the top too.
        const CGRect rect = CGRectMake(static_cast<float>(i % columns) * kCell + 1, static_cast<float>(i / columns) * kCell + 1, 26, 26);
        cache->addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect), items[i].name);
    }

    // Single images: bomb shot, bad-ball mark, fog (bundle files); highlights ("image.ar").
    auto single = [&](auto draw) {
        Canvas c(kCell, kCell);
        draw(c);
        return png(c);
    };
    const std::map<std::string, std::vector<uint8_t>> files = {
        {"im22_0.png", single([](Canvas& c) {
             drawBall(c, 0, 0, 0x282828, 0, false);
             for (int y = 1; y < 6; ++y) c.blend(14 + y / 2, y, 0xffa020, 1);
         })},
        {"xe.png", single([](Canvas& c) {
             for (int i = 0; i < 3; ++i)
                 for (float s = 3; s < 13; s += 0.5f) {
                     // Three arms 120 degrees apart; the angle grows with the distance, from 0.36
                     // at s = 3 to 1.5 at s = 12.5 for the first, so the arms curl.
                     const float t = i * 2 * kPi / 3 + s * 0.12f;
                     c.blend(int(14 + s * std::cos(t)), int(14 + s * std::sin(t)), 0x200020, 1);
                 }
         })},
        {"im18_0.png", single([](Canvas& c) { drawSoftDisc(c, 0, 0, kCell, 0xd0d0d8, 0.85f, 15); })},
        {"sccparticle.png", single([](Canvas& c) { drawSoftDisc(c, 6, 6, 16, 0xffffff, 1, 8); })},
    };
    for (const auto& [file, bytes] : files)
        if (!writeFile(dir + "/" + file, bytes, error)) return false;

    ArchivePacker packer;
    packer.addMember("ballHighLight.png", single([](Canvas& c) { drawSoftDisc(c, 0, 0, kCell, 0xffffff, 0.55f, 13); }));
    packer.addMember("ballHighLight2.png", single([](Canvas& c) { drawSoftDisc(c, 0, 0, kCell, 0xfff0a0, 0.9f, 14); }));
    if (!packer.writeToFile(dir + "/image.ar", error)) return false;

    // The second description is not tried once the first has failed. These calls are given no
    // error string to fill, so the reason is supplied here.
    if (!particleDescription(0xffffff, false)->writeToFile(dir + "/sccpointed.plist", true) ||
        !particleDescription(0xffe060, true)->writeToFile(dir + "/sccpointed2.plist", true)) {
        if (error) *error = "cannot write the particle descriptions";
        return false;
    }
    return true;
}

}  // namespace BallStandInArt
