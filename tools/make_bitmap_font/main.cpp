// make_bitmap_font: draws a bitmap font (a ".fnt" text descriptor and its page PNG) from an installed
// font, for the engine's bitmap-font labels. Used at build time for test fonts and the game's content.
//
//   make_bitmap_font --font Arial --size 32 --out build/fonts/score
//       writes build/fonts/score.fnt and build/fonts/score.png (printable ASCII, white)
//   make_bitmap_font --font TrebuchetMS-Bold --size 40 --chars "0123456789+x" --fill ffe040
//       --fill-bottom ff8000 --outline 402000 --outline-width 3 --shadow 000000a0 --hd --out content/combo
//       also writes combo-hd.fnt / combo-hd.png at twice the size
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "BitmapFontMaker.h"
#include "platform/CommandLine.h"
#include "platform/SafeFile.h"

namespace {

// The defaults quoted in this text repeat the initial values of bmfont::Options and the ASCII set
// chosen in main; nothing ties them together, so change both at once.
void usage(FILE* f) {
    std::fprintf(f,
                 "usage: make_bitmap_font --font NAME --size PX --out PATH [options]\n"
                 "  --font NAME           font as the game names it (Arial, TrebuchetMS-Bold, ...) or an installed family\n"
                 "  --size PX             pixel size of the em\n"
                 "  --out PATH            writes PATH.fnt and PATH.png (the descriptor names the page by its file name)\n"
                 "  --chars TEXT          the glyph set, UTF-8 (default: printable ASCII)\n"
                 "  --chars-file FILE     the glyph set from a UTF-8 file (line feeds ignored)\n"
                 "  --fill RRGGBB[AA]     glyph colour (default ffffff)\n"
                 "  --fill-bottom RRGGBB[AA]  vertical gradient from --fill at the top to this at the bottom\n"
                 "  --outline RRGGBB[AA]  outline colour (default 000000)\n"
                 "  --outline-width PX    outline width (default 0: none)\n"
                 "  --shadow RRGGBB[AA]   draw a shadow in this colour\n"
                 "  --shadow-offset DX,DY shadow offset in pixels, y down (default 2,2)\n"
                 "  --padding PX          empty pixels around every glyph (default 1)\n"
                 "  --max-page PX         largest page side (default 4096)\n"
                 "  --no-kerning          write no kerning pairs\n"
                 "  --hd                  also write PATH-hd.fnt / PATH-hd.png at twice the size\n"
                 "  --help                this text\n");
}

// Reads two characters per channel in base 16 and scales 0…255 to 0…1. Alpha starts at 255, so six
// digits give an opaque colour: "ffe040" becomes 255, 224, 64, 255, or about 1, 0.88, 0.25, 1. `c`
// is written only after every pair has parsed, so a refused text leaves the earlier colour in
// place.
bool parseColour(const std::string& text, bmfont::Colour* c) {
    if (text.size() != 6 && text.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        char* end = nullptr;
        const std::string byte = text.substr(i * 2, 2);
        v[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        // strtoul stops at the first character that is no hex digit; anything left in the pair, as
        // in "g0", refuses the whole colour.
        if (!end || *end) return false;
    }
    *c = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
    return true;
}

// The number must reach the end of the text, so "12px" is refused, and both limits are allowed
// values. The range test is written as a negated "inside" test so that NaN, which strtod accepts
// and which fails every comparison, is refused too.
bool parseNumber(const std::string& text, double low, double high, double* out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older value would
    // make a good number fail.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end || errno || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Draws one font and writes OUT.fnt and OUT.png.
bool writeFont(const bmfont::Options& options, const std::string& out) {
    bmfont::Font font;
    std::string error;
    if (!bmfont::make(options, &font, &error)) {
        std::fprintf(stderr, "make_bitmap_font: %s\n", error.c_str());
        return false;
    }
    const std::string png = out + ".png", fnt = out + ".fnt";
    // The descriptor gets only the file name, since the page lies beside it: for
    // "build/fonts/score" it names "score.png".
    const std::string text = bmfont::descriptor(font, fileNameOf(png));
    // The page goes first; if it cannot be written, || skips the descriptor, and `error` holds the
    // message of the write that failed.
    if (!platform::writeOutputFile(png, font.pagePNG.data(), font.pagePNG.size(), &error) ||
        !platform::writeOutputFile(fnt, text, &error)) {
        std::fprintf(stderr, "make_bitmap_font: %s\n", error.c_str());
        return false;
    }
    std::printf("make_bitmap_font: %s: %s %dpx, %zu glyphs, %zu kerning pairs, page %dx%d\n", fnt.c_str(),
                font.face.c_str(), font.size, font.glyphs.size(), font.kernings.size(), font.pageWidth,
                font.pageHeight);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bmfont::Options o;
    // Set before parsing, so that --chars or --chars-file replaces the default set.
    o.characters = bmfont::asciiCharacters();
    std::string out;
    bool hd = false;
    // A row whose value `read` refuses is refused as "bad value 'V' for --name".
    auto row = [](std::function<bool(const std::string&)> read) {
        return [read = std::move(read)](const std::string& v, std::string*) { return read(v); };
    };
    auto number = [&](double low, double high, auto store) {
        // Captures by value because `low`, `high` and `store` are gone once `number` returns,
        // while the handler runs later, inside parse. `store` itself refers to `o`, which lives
        // until main ends.
        return row([=](const std::string& v) {
            double n = 0;
            if (!parseNumber(v, low, high, &n)) return false;
            store(n);
            return true;
        });
    };
    platform::CommandLine cl("make_bitmap_font", usage);
    // --fill-bottom and --shadow also store the parse result as their switch, so giving the colour
    // turns the effect on. --outline sets just the colour; the width stays 0 until --outline-width
    // is given. Padding and page side are cut to whole pixels: 1.5 becomes 1.
    cl.text("--font", "NAME", &o.font)
        .option("--size", "PX", number(1, 1024, [&](double n) { o.size = static_cast<float>(n); }))
        .text("--out", "PATH", &out)
        .option("--chars", "TEXT", row([&](const std::string& v) { return bmfont::decodeUTF8(v, &o.characters); }))
        .option("--chars-file", "FILE", row([&](const std::string& v) {
                    std::ifstream in(v, std::ios::binary);
                    std::stringstream text;
                    text << in.rdbuf();
                    // Copying through rdbuf() does not change the state of `in`, so this test
                    // tells whether the file could be opened.
                    return in && bmfont::decodeUTF8(text.str(), &o.characters);
                }))
        .option("--fill", "RRGGBB[AA]", row([&](const std::string& v) { return parseColour(v, &o.fill); }))
        .option("--fill-bottom", "RRGGBB[AA]", row([&](const std::string& v) { return o.gradient = parseColour(v, &o.fillBottom); }))
        .option("--outline", "RRGGBB[AA]", row([&](const std::string& v) { return parseColour(v, &o.outline); }))
        .option("--outline-width", "PX", number(0, 64, [&](double n) { o.outlineWidth = static_cast<float>(n); }))
        .option("--shadow", "RRGGBB[AA]", row([&](const std::string& v) { return o.shadow = parseColour(v, &o.shadowColour); }))
        .option("--shadow-offset", "DX,DY", row([&](const std::string& v) {
                    // Both numbers are needed, each from -64 to 64: "3,-4" puts the shadow 3
                    // pixels right and 4 up.
                    return std::sscanf(v.c_str(), "%d,%d", &o.shadowDX, &o.shadowDY) == 2 && std::abs(o.shadowDX) <= 64 &&
                           std::abs(o.shadowDY) <= 64;
                }))
        .option("--padding", "PX", number(0, 64, [&](double n) { o.padding = static_cast<int>(n); }))
        .option("--max-page", "PX", number(64, 16384, [&](double n) { o.maxPageSide = static_cast<int>(n); }))
        .flag("--no-kerning", [&] { o.kerning = false; })
        .flag("--hd", &hd);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    // --size accepts nothing below 1, so a size still at 0 means the option was not given.
    if (o.font.empty() || o.size <= 0 || out.empty()) return cl.refuse("--font, --size and --out are required");
    if (!writeFont(o, out)) return 1;
    if (hd) {
        // Every pixel measure of the drawing doubles: size 40, outline 3, shadow 2,2 and padding 1
        // become 80, 6, 4,4 and 2. The page limit stays as it was, so a set that fits at normal
        // size can still fail here. A new pixel measure in Options needs its own line below.
        bmfont::Options twice = o;
        twice.size *= 2;
        twice.outlineWidth *= 2;
        twice.shadowDX *= 2;
        twice.shadowDY *= 2;
        twice.padding *= 2;
        // A failure here ends with 1, though the normal-size pair is already on disk.
        if (!writeFont(twice, out + "-hd")) return 1;
    }
    return 0;
}
