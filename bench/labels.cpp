// Figures for text on the software rasteriser (headless EGL): a bitmap-font counter set to a new number
// (layout only: glyph sprites reused by index), a wrapped and centred bitmap-font paragraph, reading a
// descriptor of 95 glyphs with kerning, and a system-font label rendering a new number into a texture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "labels/CCBMFontConfiguration.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "support/CCFileUtils.h"

namespace {

// A descriptor of printable ASCII in 16 × 24 cells of a 256 × 256 page, with a kerning pair for every
// upper-case letter followed by a lower-case one.
std::string descriptor() {
    std::string text = "common lineHeight=28 base=22 scaleW=256 scaleH=256 pages=1 packed=0\npage id=0 file=\"b.png\"\n";
    for (int c = 32; c < 127; ++c) {
        // Glyphs lie 16 to a row: 'A' (65) has i = 33, so x = 16 and y = 48. The last one, i = 94,
        // starts at 224, 120, well inside the page.
        const int i = c - 32;
        text += "char id=" + std::to_string(c) + " x=" + std::to_string(i % 16 * 16) + " y=" +
                std::to_string(i / 16 * 24) + " width=14 height=22 xoffset=1 yoffset=3 xadvance=15 page=0 chnl=15\n";
    }
    // Steps of 5 pick a, f, k, p, u and z, so there are 26 × 6 = 156 pairs.
    for (int a = 'A'; a <= 'Z'; ++a)
        for (int b = 'a'; b <= 'z'; b += 5)
            text += "kerning first=" + std::to_string(a) + " second=" + std::to_string(b) + " amount=-1\n";
    return text;
}

// Gives the label benchmarks a current GL context and a bundle folder with b.fnt and its page
// b.png. Without a context the constructor stops early and writes nothing, so callers check gl
// before making a label. The pool is declared after the context and therefore destroyed before it.
struct Fixture {
    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
    std::string dir;

    Fixture() {
        platform::GLContextOptions o;
        o.width = 64;
        o.height = 64;
        o.headless = true;
        gl = platform::GLContext::create(o, nullptr);
        if (!gl) return;
        gl->makeCurrent();
        dir = (std::filesystem::temp_directory_path() / "obel_bench_labels").string();
        std::filesystem::create_directories(dir);
        FILE* f = std::fopen((dir + "/b.fnt").c_str(), "w");
        const std::string text = descriptor();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        // A plain white page is enough, since the figures concern layout and not what the glyphs
        // look like.
        platform::Image page{256, 256, std::vector<uint8_t>(256 * 256 * 4, 255)};
        platform::writePNG(dir + "/b.png", page);
        CCFileUtils::sharedFileUtils()->setBundlePath(dir);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BitmapFontCounter(benchmark::State& state) {
    if (!fixture().gl) return state.SkipWithError("no GL context");
    Ref<CCLabelBMFont> label(CCLabelBMFont::labelWithString("0", "b.fnt"));
    // Counting up gives a different string each time. It keeps seven digits up to 9999999, so
    // after the first call the number of glyphs stays the same for millions of iterations.
    unsigned long n = 1234567;
    for (auto _ : state) label->setString(std::to_string(n++));
    state.counters["glyph sprites"] = static_cast<double>(label->childrenCount());
}
BENCHMARK(BM_BitmapFontCounter);

void BM_BitmapFontWrappedParagraph(benchmark::State& state) {
    if (!fixture().gl) return state.SkipWithError("no GL context");
    // Each glyph advances by 15, so a width of 300 holds about 20 characters and both sentences
    // wrap over several lines. Alternating them means that the text differs on every call.
    Ref<CCLabelBMFont> label(CCLabelBMFont::labelWithString("", "b.fnt", 300, kCCTextAlignmentCenter));
    const std::string words[2] = {
        "Every level you clear fills the chest with gold; three stars open the next world on the map.",
        "Lives refill over time, and the shop sells bombs, guns and ball eaters for the hardest chains."};
    int i = 0;
    for (auto _ : state) label->setString(words[i++ & 1]);
}
BENCHMARK(BM_BitmapFontWrappedParagraph);

void BM_ReadDescriptor(benchmark::State& state) {
    // Parses text held in memory and does not call fixture(), so this figure is available without
    // a GL context too. Creating and freeing the configuration is part of the time.
    const std::string text = descriptor();
    for (auto _ : state) {
        auto c = Ref<CCBMFontConfiguration>::adopt(new CCBMFontConfiguration());
        benchmark::DoNotOptimize(c->initWithFNTText(text, "b.fnt"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDescriptor);

void BM_SystemFontNewNumber(benchmark::State& state) {
    if (!fixture().gl) return state.SkipWithError("no GL context");
    Ref<CCLabelTTF> label(CCLabelTTF::labelWithString("0", "Arial", 20));
    unsigned long n = 1234567;
    // The label is made before the loop, so only the change of text is timed; the number differs
    // each time, so the previous text never fits.
    for (auto _ : state) label->setString("Score " + std::to_string(n++));
}
BENCHMARK(BM_SystemFontNewNumber);

}  // namespace
