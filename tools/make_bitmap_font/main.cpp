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
#include <sstream>
#include <string>

#include "BitmapFontMaker.h"
#include "platform/SafeFile.h"

namespace {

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
                 "  --hd                  also write PATH-hd.fnt / PATH-hd.png at twice the size\n");
}

bool parseColour(const std::string& text, bmfont::Colour* c) {
    if (text.size() != 6 && text.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        char* end = nullptr;
        const std::string byte = text.substr(i * 2, 2);
        v[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        if (!end || *end) return false;
    }
    *c = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
    return true;
}

bool parseNumber(const std::string& text, double low, double high, double* out) {
    char* end = nullptr;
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
    const std::string text = bmfont::descriptor(font, fileNameOf(png));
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
    o.characters = bmfont::asciiCharacters();
    std::string out;
    bool hd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "make_bitmap_font: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto fail = [&](const std::string& v) {
            std::fprintf(stderr, "make_bitmap_font: bad value '%s' for %s\n", v.c_str(), a.c_str());
            std::exit(2);
        };
        double number = 0;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--font") {
            o.font = value();
        } else if (a == "--size") {
            const std::string v = value();
            if (!parseNumber(v, 1, 1024, &number)) fail(v);
            o.size = static_cast<float>(number);
        } else if (a == "--out") {
            out = value();
        } else if (a == "--chars") {
            const std::string v = value();
            if (!bmfont::decodeUTF8(v, &o.characters)) fail(v);
        } else if (a == "--chars-file") {
            const std::string v = value();
            std::ifstream in(v, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (!in || !bmfont::decodeUTF8(text.str(), &o.characters)) fail(v);
        } else if (a == "--fill") {
            const std::string v = value();
            if (!parseColour(v, &o.fill)) fail(v);
        } else if (a == "--fill-bottom") {
            const std::string v = value();
            if (!parseColour(v, &o.fillBottom)) fail(v);
            o.gradient = true;
        } else if (a == "--outline") {
            const std::string v = value();
            if (!parseColour(v, &o.outline)) fail(v);
        } else if (a == "--outline-width") {
            const std::string v = value();
            if (!parseNumber(v, 0, 64, &number)) fail(v);
            o.outlineWidth = static_cast<float>(number);
        } else if (a == "--shadow") {
            const std::string v = value();
            if (!parseColour(v, &o.shadowColour)) fail(v);
            o.shadow = true;
        } else if (a == "--shadow-offset") {
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%d,%d", &o.shadowDX, &o.shadowDY) != 2 || std::abs(o.shadowDX) > 64 ||
                std::abs(o.shadowDY) > 64)
                fail(v);
        } else if (a == "--padding") {
            const std::string v = value();
            if (!parseNumber(v, 0, 64, &number)) fail(v);
            o.padding = static_cast<int>(number);
        } else if (a == "--max-page") {
            const std::string v = value();
            if (!parseNumber(v, 64, 16384, &number)) fail(v);
            o.maxPageSide = static_cast<int>(number);
        } else if (a == "--no-kerning") {
            o.kerning = false;
        } else if (a == "--hd") {
            hd = true;
        } else {
            std::fprintf(stderr, "make_bitmap_font: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (o.font.empty() || o.size <= 0 || out.empty()) {
        usage(stderr);
        return 2;
    }
    if (!writeFont(o, out)) return 1;
    if (hd) {
        bmfont::Options twice = o;
        twice.size *= 2;
        twice.outlineWidth *= 2;
        twice.shadowDX *= 2;
        twice.shadowDY *= 2;
        twice.padding *= 2;
        if (!writeFont(twice, out + "-hd")) return 1;
    }
    return 0;
}
