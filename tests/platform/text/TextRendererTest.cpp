/*
 * Checks fonts, text measuring and text drawing against real glyphs on the machine running the
 * tests. A font is looked up by name and size, then passed either to the measuring call or to a
 * draw into an in-memory bitmap. Drawn results are mostly judged by sums of coverage over the
 * bitmap's halves, not by stored pictures, so small differences in glyph shape do not break them.
 * The expected families, the CJK fallback and one font file must be installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/RasterImage.h"
#include "platform/TextRenderer.h"

using namespace platform;

namespace {

// Sums of coverage bytes, not counts of pixels. Each pixel goes into the total, one horizontal
// half and one vertical half, so left + right and top + bottom both equal the total.
struct Ink {
    uint64_t total = 0;
    uint64_t left = 0, right = 0, top = 0, bottom = 0;
};

// Works for both bitmap kinds by reading one byte per pixel. The halves split at width / 2 and
// height / 2 rounded down, so the middle column or row of an odd size counts as right or bottom.
Ink inkOf(const TextBitmap& b) {
    Ink ink;
    const uint32_t bpp = b.bytesPerPixel();
    for (uint32_t y = 0; y < b.height(); ++y)
        for (uint32_t x = 0; x < b.width(); ++x) {
            // A coverage pixel is its single byte; an RGBA pixel gives its alpha at offset 3. In a
            // 64 wide RGBA bitmap, x = 2, y = 1 reads byte (64 + 2) × 4 + 3 = 267.
            const uint8_t v = b.pixels()[(static_cast<size_t>(y) * b.width() + x) * bpp + (bpp == 4 ? 3 : 0)];
            ink.total += v;
            (x < b.width() / 2 ? ink.left : ink.right) += v;
            (y < b.height() / 2 ? ink.top : ink.bottom) += v;
        }
    return ink;
}

// Writes the bitmap as a PNG in the test's temporary directory for a person to look at; no check
// depends on it.
void saveForReview(const TextBitmap& b, const std::string& name) {
    std::vector<uint8_t> rgba(static_cast<size_t>(b.width()) * b.height() * 4);
    for (size_t i = 0; i < static_cast<size_t>(b.width()) * b.height(); ++i) {
        // Coverage becomes opaque grey: 0 turns black and 255 white.
        if (b.bytesPerPixel() == 1) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = b.pixels()[i];
            rgba[i * 4 + 3] = 255;
        } else {
            // The bytes are copied as they are, so the colours stay multiplied by alpha.
            for (int c = 0; c < 4; ++c) rgba[i * 4 + c] = b.pixels()[i * 4 + c];
        }
    }
    RasterImage::writePNG(::testing::TempDir() + "/" + name + ".png", b.width(), b.height(), rgba.data());
}

}  // namespace

TEST(TextFonts, GameNamesResolveThroughTheAliasTable) {
    struct Case { const char* name; const char* family; bool bold; };
    // The rows cover letter case, bold asked for by a suffix, and an alias that is bold although
    // its name does not say so (Marker Felt).
    const Case cases[] = {
        {"Arial", "Liberation Sans", false},
        {"arial", "Liberation Sans", false},
        {"Arial-BoldMT", "Liberation Sans", true},
        {"Helvetica", "Liberation Sans", false},
        {"TrebuchetMS-Bold", "Quicksand", true},
        {"Marker Felt", "Comfortaa", true},
        {"DejaVu Serif", "DejaVu Serif", false},        // installed family, no alias
        {"Liberation Mono-Bold", "Liberation Mono", true},
    };
    for (const auto& c : cases) {
        auto f = Font::named(c.name, 20);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->family(), c.family) << c.name;
        EXPECT_EQ(f->bold(), c.bold) << c.name;
        EXPECT_EQ(f->size(), 20.f);
    }
    // An unknown family yields null instead of some default font, so callers have to check the
    // result.
    EXPECT_EQ(Font::named("No Such Font Family", 20), nullptr);
    EXPECT_EQ(Font::named("", 20), nullptr);
    EXPECT_EQ(Font::named("Arial", 0), nullptr);
}

TEST(TextFonts, RegisteringAFileMakesItsFamilyUsable) {
    // An installed font file stands in for a game-supplied one.
    const std::string family = registerFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    EXPECT_EQ(family, "DejaVu Sans Mono");
    EXPECT_NE(Font::named(family, 12), nullptr);
    EXPECT_EQ(registerFontFile("/nonexistent/font.ttf"), "");
}

TEST(TextMeasure, WidthLimitWrapsAndEmptyTextIsZero) {
    auto font = Font::named("Arial", 20);
    ASSERT_NE(font, nullptr);
    // Zero for a limit means no limit, which makes this the one-line baseline for the comparisons
    // below.
    const TextSize one = measureText("Hello world again", *font, 0, 0, LineBreakMode::WordWrap);
    EXPECT_GT(one.width, 100.f);
    EXPECT_GT(one.height, 15.f);
    EXPECT_LT(one.height, 40.f);
    const TextSize wrapped = measureText("Hello world again", *font, 70, 0, LineBreakMode::WordWrap);
    EXPECT_LE(wrapped.width, 70.f);
    // Two lines would give about 2 × the baseline and three about 3 ×, so 2.5 tells them apart.
    EXPECT_GE(wrapped.height, 2.5f * one.height);  // three lines
    // Room for one and a half lines: the second does not fit whole and is not counted.
    const TextSize cut = measureText("Hello world again", *font, 70, one.height * 1.5f, LineBreakMode::WordWrap);
    EXPECT_FLOAT_EQ(cut.height, one.height);  // only the lines that fit
    const TextSize tail = measureText("Hello world again", *font, 70, 0, LineBreakMode::TruncateTail);
    EXPECT_FLOAT_EQ(tail.height, one.height);  // truncated to one line
    const TextSize empty = measureText("", *font, 0, 0, LineBreakMode::WordWrap);
    EXPECT_EQ(empty.width, 0.f);
    EXPECT_EQ(empty.height, 0.f);
    const TextSize bigger = measureText("Hello world again", *Font::named("Arial", 40), 0, 0, LineBreakMode::WordWrap);
    EXPECT_GT(bigger.width, 1.8f * one.width);
}

TEST(TextDraw, CoverageWhereTheGlyphsAreAndAlignment) {
    auto font = Font::named("Arial", 24);
    ASSERT_NE(font, nullptr);
    Ink ink[3];
    const TextHAlign aligns[3] = {TextHAlign::Left, TextHAlign::Center, TextHAlign::Right};
    for (int i = 0; i < 3; ++i) {
        // A new bitmap for each alignment, so ink from one pass cannot count in the next.
        TextBitmap b(256, 64, TextBitmap::Kind::Coverage);
        ASSERT_TRUE(drawText(b, "Hi", *font, {0, 0, 256, 64}, aligns[i], LineBreakMode::WordWrap, {}));
        ink[i] = inkOf(b);
        if (i == 0) saveForReview(b, "text_left");
    }
    // Without this check, the zero checks below would also pass on a blank bitmap.
    EXPECT_GT(ink[0].total, 0u);
    EXPECT_EQ(ink[0].right, 0u);  // left: all ink in the left half
    EXPECT_EQ(ink[2].left, 0u);   // right: all ink in the right half
    EXPECT_GT(ink[1].left, 0u);   // centre: both halves
    EXPECT_GT(ink[1].right, 0u);
    EXPECT_EQ(ink[0].bottom, 0u);  // one line of 24 px at the top of a 64 px box
}

TEST(TextDraw, RectangleOffsetMovesTheInkAndLinesBeyondTheBoxAreNotDrawn) {
    auto font = Font::named("Arial", 20);
    TextBitmap top(128, 128, TextBitmap::Kind::Coverage);
    TextBitmap low(128, 128, TextBitmap::Kind::Coverage);
    // The halves meet at row 64, so a box over rows 0 to 39 and one over rows 80 to 119 each lie
    // wholly in one half. The equal totals show that the offset moves the glyphs without changing
    // or cutting them.
    drawText(top, "Ab", *font, {0, 0, 128, 40}, TextHAlign::Left, LineBreakMode::WordWrap, {});
    drawText(low, "Ab", *font, {0, 80, 128, 40}, TextHAlign::Left, LineBreakMode::WordWrap, {});
    EXPECT_EQ(inkOf(top).bottom, 0u);
    EXPECT_EQ(inkOf(low).top, 0u);
    EXPECT_EQ(inkOf(top).total, inkOf(low).total);

    TextBitmap clipped(128, 128, TextBitmap::Kind::Coverage);
    // The narrow box forces several lines. One line at this size is over 15 high, so two cannot
    // fit in 30, while the bitmap goes on to row 127 and would show any that spilled over.
    drawText(clipped, "one two three four five six", *font, {0, 0, 60, 30}, TextHAlign::Left,
             LineBreakMode::WordWrap, {});
    for (uint32_t y = 30; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x) ASSERT_EQ(clipped.pixels()[y * 128 + x], 0) << x << "," << y;
}

TEST(TextDraw, ChineseTextFallsBackToAnInstalledCjkFont) {
    auto font = Font::named("Arial", 24);
    TextBitmap b(200, 40, TextBitmap::Kind::Coverage);
    ASSERT_TRUE(drawText(b, "你好世界", *font, {0, 0, 200, 40}, TextHAlign::Left, LineBreakMode::WordWrap, {}));
    saveForReview(b, "text_chinese");
    EXPECT_GT(inkOf(b).total, 4u * 255u * 20u);  // real glyphs, not empty boxes
    const TextSize s = measureText("你好世界", *font, 0, 0, LineBreakMode::WordWrap);
    EXPECT_GT(s.width, 80.f);  // four full-width glyphs
}

TEST(TextDraw, StrokeAndShadowInColour) {
    auto font = Font::named("TrebuchetMS-Bold", 28);
    TextEffects plain;
    plain.fill[0] = 1; plain.fill[1] = 0; plain.fill[2] = 0;
    TextBitmap a(160, 48, TextBitmap::Kind::RGBA);
    drawText(a, "Ok", *font, {4, 4, 150, 40}, TextHAlign::Left, LineBreakMode::WordWrap, plain);
    TextEffects fx = plain;
    fx.stroke = true;
    fx.strokeWidth = 3;
    fx.strokeColor[2] = 1;  // blue outline
    fx.shadow = true;
    fx.shadowDX = 4;
    fx.shadowDY = 4;
    fx.shadowBlur = 2;
    TextBitmap b(160, 48, TextBitmap::Kind::RGBA);
    drawText(b, "Ok", *font, {4, 4, 150, 40}, TextHAlign::Left, LineBreakMode::WordWrap, fx);
    saveForReview(b, "text_stroke_shadow");
    // For RGBA the ink is the alpha sum, so the change of colour plays no part in this comparison.
    EXPECT_GT(inkOf(b).total, inkOf(a).total);  // outline and shadow add coverage
    bool red = false, blue = false;
    for (size_t i = 0; i < b.pixels().size(); i += 4) {
        const uint8_t* p = &b.pixels()[i];
        // Only opaque pixels are searched, because there the premultiplied colour equals the plain
        // one. One pixel of each colour is enough: red shows the fill is not covered by the
        // outline, blue that the outline is drawn.
        if (p[3] == 255 && p[0] > 200 && p[2] < 40) red = true;
        if (p[3] == 255 && p[2] > 200 && p[0] < 40) blue = true;
        ASSERT_LE(p[0], p[3]);  // premultiplied
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

TEST(TextFonts, SizesAndEffectNumbersFromOutsideAreBounded) {
    // Beyond kMaxFontSize no font is made: FreeType fails far above it and Cairo then leaks its font face.
    EXPECT_NE(Font::named("Arial", kMaxFontSize), nullptr);
    // The first size is the next float above the limit, so together with the check above it pins
    // the limit as inclusive. NaN needs its own case since every ordered comparison with it is
    // false.
    for (float size : {std::nextafter(kMaxFontSize, 1e9f), 1e5f, 1e6f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -1.f})
        EXPECT_EQ(Font::named("Arial", size), nullptr) << size;
    // Limits and blurs of any size measure and draw without overflowing a conversion or taking long.
    auto font = Font::named("Arial", 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e9 is beyond a signed 32-bit integer and 1e30 beyond a 64-bit one; converting such a float,
    // or NaN, straight to an integer is undefined in C++.
    for (float limit : {nan, 1e30f, -5.f, 3e9f}) {
        const TextSize s = measureText("Hello world", *font, limit, limit, LineBreakMode::TruncateTail);
        EXPECT_TRUE(std::isfinite(s.width) && std::isfinite(s.height)) << limit;
    }
    TextBitmap plain(64, 32, TextBitmap::Kind::RGBA), blurred(64, 32, TextBitmap::Kind::RGBA);
    TextEffects fx;
    fx.shadow = true;
    drawText(plain, "Hi", *font, {0, 0, 64, 32}, TextHAlign::Left, LineBreakMode::WordWrap, fx);
    // One bitmap serves all these passes, so only the return value is checked here.
    for (float blur : {nan, -3.f, 1e30f, 1e9f}) {
        fx.shadowBlur = blur;
        EXPECT_TRUE(drawText(blurred, "Hi", *font, {0, 0, 64, 32}, TextHAlign::Left, LineBreakMode::WordWrap, fx));
    }
    fx.shadowBlur = nan;  // no blur at all: the same pixels as none
    // The pixel comparison needs a fresh bitmap, drawn once like the plain one.
    TextBitmap again(64, 32, TextBitmap::Kind::RGBA);
    drawText(again, "Hi", *font, {0, 0, 64, 32}, TextHAlign::Left, LineBreakMode::WordWrap, fx);
    EXPECT_EQ(again.pixels(), plain.pixels());
}
