/*
 * Checks the pictures the content tool draws and the texture sheets it packs them into, by
 * comparing pixels and reading the written property lists back. Pictures come straight from the
 * drawing calls, so a repeated call with the same arguments serves as the expected value. The
 * packing tests follow one path: make frames, pack them, parse the plist, scan each frame's
 * rectangle from its string, then hold the rectangles against the texture bounds and one another.
 * Where pixels are checked too, the rectangle says where in the texture to look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "art/Art.h"
#include "draw/Sheet.h"
#include "support/PropertyList.h"

using content::Picture;

namespace {
// Counts the pixels whose red, green and blue differences add up to more than 30; alpha is left
// out. Differences of 10, 10 and 10 make 30 and do not count, 10, 10 and 11 do. The loop runs over
// the size of a and indexes b alike, so both pictures must have the same dimensions.
int differingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                std::abs(a.rgba[i + 2] - b.rgba[i + 2]) > 30)
            ++n;
    return n;
}
}  // namespace

TEST(ContentArt, BallFramesRollOneTurnIn120FramesAndTheTwinIsTwiceTheSize) {
    const Picture f0 = content::drawBall(3, 0, 1), f1 = content::drawBall(3, 1, 1), f10 = content::drawBall(3, 10, 1);
    ASSERT_EQ(f0.width, 26);
    ASSERT_EQ(f0.height, 26);
    const Picture hd = content::drawBall(3, 0, 2);
    EXPECT_EQ(hd.width, 52);
    EXPECT_EQ(hd.height, 52);
    // Neighbouring frames differ a little, frames a sixth of a turn apart a lot; the turn closes on frame 0.
    const int step = differingPixels(f0, f1), far = differingPixels(f0, f10);
    EXPECT_GT(step, 0);
    EXPECT_GT(far, step);
    // Frame 120 must wrap round to frame 0. Zero here means that no pixel passes the tolerance of
    // differingPixels, not that the bytes are equal.
    EXPECT_EQ(differingPixels(content::drawBall(3, 120, 1), f0), 0);
    // Frame 119 is one step short of the full turn, so it must lie nearer to frame 0 than frame 10
    // does; a jump at the loop's seam would fail here.
    EXPECT_LT(differingPixels(content::drawBall(3, 119, 1), f0), far);
    // Corners are transparent, the centre opaque.
    EXPECT_EQ(f0.at(0, 0)[3], 0);
    EXPECT_EQ(f0.at(13, 13)[3], 255);
}

TEST(ContentArt, BallsShowTheirDisplayColour) {
    for (int c = 1; c <= 7; ++c) {
        const Picture p = content::drawBall(c, 30, 1);  // the band stands edge-on away from the centre here
        const content::RGB want = content::ballColor(c);
        long r = 0, g = 0, b = 0, n = 0;
        // The window covers columns and rows 8 to 17, the middle 100 pixels of the 26 × 26 ball,
        // so the transparent corners do not enter the sums.
        for (int y = 8; y < 18; ++y)
            for (int x = 8; x < 18; ++x) {
                r += p.at(x, y)[0], g += p.at(x, y)[1], b += p.at(x, y)[2], ++n;
            }
        // The brightest channel of the display colour is the brightest of the ball.
        const int wantMax = std::max({want.r, want.g, want.b});
        const long gotMax = std::max({r, g, b});
        // Each channel has its own check, because a display colour may have two equally bright
        // channels. Then both conditions hold and the two sums must tie exactly at the maximum.
        if (want.r == wantMax) {
            EXPECT_EQ(r, gotMax) << c;
        }
        if (want.g == wantMax) {
            EXPECT_EQ(g, gotMax) << c;
        }
        if (want.b == wantMax) {
            EXPECT_EQ(b, gotMax) << c;
        }
    }
}

TEST(ContentArt, LabelledShapesAndTheirTwinsAreDrawnTheSameEveryTime) {
    const Picture a = content::drawNamed("pause.png", 30, 30, 1), b = content::drawNamed("pause.png", 30, 30, 1);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_EQ(content::drawNamed("pause.png", 30, 30, 2).width, 60);
    // Same size, different name: the name itself must change the drawing, or differently named
    // placeholders could not be told apart.
    EXPECT_NE(content::encodePNG(a), content::encodePNG(content::drawNamed("pause2.png", 30, 30, 1)));
    // The suffix goes before the last extension and the folder part stays; a name that already
    // carries "@2x" gets it all the same.
    EXPECT_EQ(content::hdName("0-1/0-1-0.png"), "0-1/0-1-0-hd.png");
    EXPECT_EQ(content::hdName("bj0-l.jpg"), "bj0-l-hd.jpg");
    EXPECT_EQ(content::hdName("Default-568h@2x.png"), "Default-568h@2x-hd.png");
}

TEST(ContentArt, SheetFramesDoNotOverlapAndCarryFormat2Geometry) {
    std::vector<content::SheetFrame> frames;
    // Widths run from 10 to 40 in steps of 5 and heights are 12, 21 or 30, so the packer meets
    // mixed sizes: frame 8 is 15 × 30. The 40-wide frames alone rule out the 32-pixel limit tried
    // at the end.
    for (int i = 0; i < 40; ++i)
        frames.push_back({"f" + std::to_string(i) + ".png", content::drawLabelled("f", 10 + i % 7 * 5, 12 + i % 3 * 9, 1, false)});
    content::PackedSheet sheet;
    std::string error;
    ASSERT_TRUE(content::packSheet(frames, "s.png", 1, 2048, &sheet, &error)) << error;
    const Value plist = PropertyList::read(sheet.plist.data(), sheet.plist.size());
    EXPECT_EQ(plist["metadata"]["format"].intValue(), 2);
    EXPECT_EQ(plist["metadata"]["textureFileName"].stringValue(), "s.png");
    ASSERT_EQ(plist["frames"].size(), 40u);
    struct R { int x, y, w, h; };
    std::vector<R> rects;
    for (const auto& [name, f] : plist["frames"].asDictionary()) {
        R r{};
        // A count of 4 means that every number was read; the assertion stops the test before a
        // half-filled rectangle is compared.
        ASSERT_EQ(std::sscanf(f["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h), 4);
        EXPECT_EQ(f["offset"].stringValue(), "{0,0}");
        EXPECT_FALSE(f["rotated"].boolValue());
        EXPECT_EQ(f["sourceSize"].stringValue(), "{" + std::to_string(r.w) + "," + std::to_string(r.h) + "}");
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, sheet.texture.width);
        EXPECT_LE(r.y + r.h, sheet.texture.height);
        // Two rectangles are apart when one ends before the other begins on either axis; touching
        // edges pass. As rects holds the earlier frames, each pair is compared once.
        for (const R& o : rects)
            EXPECT_TRUE(r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y) << name;
        rects.push_back(r);
    }
    // Frames that do not fit are refused.
    EXPECT_FALSE(content::packSheet(frames, "s.png", 1, 32, &sheet, &error));
}

// A frame packed with its edges repeated around it: its rectangle leaves the repeated pixels out and holds
// the picture's own pixels; the ring around it holds the nearest edge pixel, as a texture of the picture
// alone clamped at its edges would give a filter reaching past them.
TEST(ContentArt, FramesPackedWithRepeatedEdgesHoldThePictureAndItsEdgesAround) {
    content::Picture picture(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = picture.at(x, y);
            p[0] = static_cast<uint8_t>(40 * x + 1);
            p[1] = static_cast<uint8_t>(100 * y + 2);
            p[2] = 7;
            // The half-transparent middle column would show up any change the packer made to
            // colour or alpha on the way.
            p[3] = static_cast<uint8_t>(x == 1 ? 128 : 255);
        }
    const content::Picture wide = content::withEdges(picture, 2);
    ASSERT_EQ(wide.width, 7);
    ASSERT_EQ(wide.height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // Clamping maps a widened position back to its source: columns 0 to 2 give 0, column 3
            // gives 1, columns 4 to 6 give 2; rows 0 to 2 give 0 and rows 3 to 5 give 1.
            const int sx = std::clamp(x - 2, 0, 2), sy = std::clamp(y - 2, 0, 1);
            ASSERT_TRUE(std::equal(picture.at(sx, sy), picture.at(sx, sy) + 4, wide.at(x, y))) << x << "," << y;
        }
    EXPECT_EQ(content::withEdges(picture, 0).rgba, picture.rgba);

    std::vector<content::SheetGroup> sheet(1);
    sheet[0].name = "shared";
    // The last value tells the packer how wide the repeated ring is, so the 7 × 6 picture is
    // listed as 3 × 2.
    sheet[0].frames.push_back({"a.png", wide, 2});
    sheet[0].frames.push_back({"b.png", content::withEdges(content::drawLabelled("b", 9, 5, 1, false), 2), 2});
    content::PackedGroup packed;
    std::string error;
    ASSERT_TRUE(content::packSheets(sheet, "shared.png", 0, 2048, true, &packed, &error)) << error;
    const Value plist = PropertyList::read(packed.plists[0].data(), packed.plists[0].size());
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(plist["frames"]["a.png"]["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(plist["frames"]["a.png"]["sourceSize"].stringValue(), "{3,2}");
    // The ring needs two pixels to the left and above, which also keeps the negative offsets below
    // inside the texture.
    EXPECT_GE(x, 2);
    EXPECT_GE(y, 2);
    for (int dy = -2; dy < 4; ++dy)
        for (int dx = -2; dx < 5; ++dx)
            ASSERT_TRUE(std::equal(wide.at(dx + 2, dy + 2), wide.at(dx + 2, dy + 2) + 4, packed.texture.at(x + dx, y + dy)))
                << dx << "," << dy;
    ASSERT_EQ(std::sscanf(plist["frames"]["b.png"]["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 5);
}

// Sheets packed together: one texture, each plist holding its own frames only and naming that texture, no
// two frames overlapping; a compact texture is only as tall as its frames need (a multiple of 4 rows),
// otherwise a power of two.
TEST(ContentArt, SheetsSharingATextureListTheirOwnFramesAndNameIt) {
    // Uses EXPECT because a fatal gtest assertion cannot stand in a function that returns a value.
    auto rectOf = [](const Value& f) {
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(std::sscanf(f["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4);
        return std::array<int, 4>{x, y, w, h};
    };
    for (const bool compact : {false, true}) {
        std::vector<content::SheetGroup> sheets(3);
        for (int s = 0; s < 3; ++s) {
            sheets[s].name = "c" + std::to_string(s + 1);
            for (int f = 0; f < 50; ++f)
                sheets[s].frames.push_back({std::to_string(s + 1) + "_" + std::to_string(f) + ".png",
                                            content::drawBall(s + 1, f, 1)});
        }
        content::PackedGroup packed;
        std::string error;
        ASSERT_TRUE(content::packSheets(sheets, "shared.png", 1, 2048, compact, &packed, &error)) << error;
        ASSERT_EQ(packed.plists.size(), 3u);
        // 150 frames of 26 × 26 a pixel apart: eight rows of 18 and one of 6 in 512 columns, 244 rows used.
        EXPECT_EQ(packed.texture.width, 512);
        // A ball takes 27 pixels with its gap: 18 make 486, while 19 would need 513. So 150 balls
        // fill nine rows, 243 pixels, which gives 244 as a multiple of 4 and 256 as a power of
        // two.
        EXPECT_EQ(packed.texture.height, compact ? 244 : 256);
        // Declared outside the sheet loop, so frames are also checked against those of the other
        // sheets.
        std::vector<std::array<int, 4>> all;
        for (int s = 0; s < 3; ++s) {
            const Value plist = PropertyList::read(packed.plists[s].data(), packed.plists[s].size());
            EXPECT_EQ(plist["metadata"]["textureFileName"].stringValue(), "shared.png");
            EXPECT_EQ(plist["metadata"]["size"].stringValue(),
                      "{" + std::to_string(packed.texture.width) + "," + std::to_string(packed.texture.height) + "}");
            ASSERT_EQ(plist["frames"].size(), 50u) << s;
            for (const auto& [name, f] : plist["frames"].asDictionary()) {
                EXPECT_EQ(name.substr(0, 2), std::to_string(s + 1) + "_") << name;
                const auto r = rectOf(f);
                EXPECT_LE(r[0] + r[2] + 1, packed.texture.width) << name;
                EXPECT_LE(r[1] + r[3] + 1, packed.texture.height) << name;
                // Strict comparisons demand the free pixel between frames: a ball from 0 to 26
                // needs its neighbour to start at 27 or later.
                for (const auto& o : all)
                    EXPECT_TRUE(r[0] + r[2] < o[0] || o[0] + o[2] < r[0] || r[1] + r[3] < o[1] || o[1] + o[3] < r[1])
                        << name;
                all.push_back(r);
                // The frame's pixels are the ball's.
                const int colour = s + 1, frame = std::stoi(name.substr(2));
                // The frame's name gives the ball to redraw: "2_37.png" is colour 2, frame 37, as
                // stoi stops at the dot.
                const content::Picture ball = content::drawBall(colour, frame, 1);
                for (int y = 0; y < r[3]; y += 5)
                    for (int x = 0; x < r[2]; x += 5)
                        ASSERT_TRUE(std::equal(ball.at(x, y), ball.at(x, y) + 4, packed.texture.at(r[0] + x, r[1] + y)))
                            << name << " " << x << "," << y;
            }
        }
    }
    // One sheet packs as it always did: the same texture and plist as the single-sheet form.
    std::vector<content::SheetFrame> frames;
    for (int f = 0; f < 10; ++f) frames.push_back({"1_" + std::to_string(f) + ".png", content::drawBall(1, f, 1)});
    content::PackedSheet single;
    content::PackedGroup group;
    std::string error;
    ASSERT_TRUE(content::packSheet(frames, "one.png", 1, 2048, &single, &error)) << error;
    // Compact is off here, to match packSheet; the group's name must leave no trace in the plist,
    // since packSheet is never given one.
    ASSERT_TRUE(content::packSheets({{"one", frames}}, "one.png", 1, 2048, false, &group, &error)) << error;
    EXPECT_EQ(group.texture.rgba, single.texture.rgba);
    EXPECT_EQ(group.plists.at(0), single.plist);
}
