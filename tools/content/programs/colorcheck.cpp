// Checks that the seven ball colours read apart: takes the roll frames of each colour from the built sheets in
// image.ar (the pixels that ship), measures each ball's mean appearance frame by frame, simulates protanopia,
// deuteranopia and tritanopia, and prints per condition the smallest CIEDE2000 distance between two balls of
// the same frame, over every frame (or the one given), with its pair and frame. Exits 1 when a condition falls
// below its threshold (or the sheets cannot be read), 0 otherwise.
//
//   colorcheck --image-ar BUNDLE/image.ar [--frame N] [--stamp FILE]
//   colorcheck --draw [--frame N]       measures the kit's drawing functions (no build needed: for tuning)
//              [--contact-sheet OUT.png [--hd]]   also draws every colour's frames 0/30/60/90 and every
//                                                 special-ball face and overlay on a ball, as the game layers
//                                                 them (from the "-hd" sheets with --hd)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/Art.h"
#include "checks/ColorCheck.h"
#include "app/ArchiveLoader.h"
#include "platform/RasterImage.h"
#include "support/NSData.h"
#include "support/NSObject.h"
#include "support/PropertyList.h"

using namespace content;

namespace {

// Frames of the sheets of image.ar, read as the game reads them: the sheet's property list names each
// frame's rectangle in the shared texture.
class SheetReader {
public:
    explicit SheetReader(std::string archive) : archive_(std::move(archive)) {}
    bool open() { return ArchiveLoader::singleton()->openArchiveFile(archive_); }

    // The frame `name` of sheet `sheet` (plain or "-hd"), or an empty picture with `*error` set.
    Picture frame(const std::string& sheet, const std::string& name, bool hd, std::string* error) {
        const std::string suffix = hd ? "-hd" : "";
        const Value* plist = sheetList(sheet + suffix + ".plist", error);
        if (!plist) return {};
        const Value& entry = (*plist)["frames"][name];
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(entry["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4) {
            *error = "no frame " + name + " in " + sheet + suffix + ".plist";
            return {};
        }
        std::string texture = (*plist)["metadata"]["textureFileName"].stringValue();
        if (texture.empty()) texture = sheet + suffix + ".png";
        const platform::RasterImage* image = textureImage(texture, error);
        if (!image) return {};
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || static_cast<uint32_t>(x + w) > image->width() ||
            static_cast<uint32_t>(y + h) > image->height()) {
            *error = "frame " + name + " lies outside " + texture;
            return {};
        }
        Picture p(w, h);
        for (int row = 0; row < h; ++row)
            std::copy_n(image->pixels().data() + (static_cast<std::size_t>(y + row) * image->width() + x) * 4, w * 4,
                        p.at(0, row));
        return p;
    }

private:
    const Value* sheetList(const std::string& member, std::string* error) {
        auto found = lists_.find(member);
        if (found != lists_.end()) return &found->second;
        NSData* d = ArchiveLoader::singleton()->getData(member, archive_);
        if (!d || d->length() == 0) {
            *error = "no " + member + " in " + archive_;
            return nullptr;
        }
        bool ok = false;
        Value v = PropertyList::read(d->bytes(), d->length(), &ok);
        if (!ok) {
            *error = member + " does not parse";
            return nullptr;
        }
        return &lists_.emplace(member, std::move(v)).first->second;
    }
    const platform::RasterImage* textureImage(const std::string& member, std::string* error) {
        auto found = textures_.find(member);
        if (found != textures_.end()) return found->second.get();
        NSData* d = ArchiveLoader::singleton()->getData(member, archive_);
        if (!d || d->length() == 0) {
            *error = "no " + member + " in " + archive_;
            return nullptr;
        }
        auto image = platform::RasterImage::fromBytes(d->bytes(), d->length(), error);
        if (!image) return nullptr;
        return textures_.emplace(member, std::move(image)).first->second.get();
    }

    std::string archive_;
    std::map<std::string, Value> lists_;
    std::map<std::string, std::unique_ptr<platform::RasterImage>> textures_;
};

// `src` over `dst` at (x, y) added: light adds to what is below (the game's additive overlays).
void addOver(const Picture& src, Picture* dst, int x, int y) {
    for (int row = 0; row < src.height; ++row)
        for (int col = 0; col < src.width; ++col) {
            if (x + col >= dst->width || y + row >= dst->height) continue;
            const uint8_t* s = src.at(col, row);
            uint8_t* d = dst->at(x + col, y + row);
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(std::min(255, d[k] + s[k] * s[3] / 255));
        }
}

// Every colour's frames 0, 30, 60, 90 in a row; then each code's overlays on the face of each colour, and
// the single pictures on a ball.
bool drawContactSheet(SheetReader& sheets, bool hd, const std::string& out, std::string* error) {
    const int cell = (hd ? 52 : 26) + 6;
    struct Code {
        int code, frames;
    };
    const std::vector<Code> codes = {{1, 10}, {3, 11}, {4, 12}, {5, 10}, {6, 11}, {7, 1},  {8, 1},  {9, 11},
                                     {10, 10}, {11, 10}, {13, 9}, {15, 9}, {17, 1}, {20, 9}, {23, 8}, {24, 9}, {48, 1}};
    const int columns = 12 + 1 + 7;  // the longest animation, a gap, the seven colours
    const int rows = 7 + static_cast<int>(codes.size()) + 2;
    Picture sheet(columns * cell, rows * cell);
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = 60, sheet.rgba[i + 1] = 72, sheet.rgba[i + 2] = 64, sheet.rgba[i + 3] = 255;
    }
    auto at = [&](int col, int row) { return std::pair{col * cell + 3, row * cell + 3}; };
    for (int c = 1; c <= 7; ++c) {
        for (int k = 0; k < 4; ++k) {
            Picture f = sheets.frame("colorpack" + std::to_string(c), std::to_string(c) + "_" + std::to_string(k * 30) + ".png", hd, error);
            if (f.rgba.empty()) return false;
            auto [x, y] = at(k, c - 1);
            blend(f, &sheet, x, y);
        }
        Picture face = sheets.frame("pack0", "mb" + std::to_string(c) + ".png", hd, error);
        if (face.rgba.empty()) return false;
        auto [x, y] = at(5, c - 1);
        blend(face, &sheet, x, y);
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int row = 7 + static_cast<int>(i);
        for (int f = 0; f < codes[i].frames; ++f) {
            // Frame 0 on each of the first colours' faces, then the animation on colour 1 … in turn.
            const int colour = f % 7 + 1;
            Picture face = sheets.frame("pack0", "mb" + std::to_string(colour) + ".png", hd, error);
            Picture over = sheets.frame("pack0", "im" + std::to_string(codes[i].code) + "_" + std::to_string(f) + ".png", hd, error);
            if (face.rgba.empty() || over.rgba.empty()) return false;
            auto [x, y] = at(f, row);
            if (codes[i].code != 23) blend(face, &sheet, x, y);
            if (codes[i].code == 48 || codes[i].code == 23) blend(over, &sheet, x, y);
            else addOver(over, &sheet, x, y);
        }
        // Frame 0 on the face of every colour.
        for (int colour = 1; colour <= 7; ++colour) {
            Picture face = sheets.frame("pack0", "mb" + std::to_string(colour) + ".png", hd, error);
            Picture over = sheets.frame("pack0", "im" + std::to_string(codes[i].code) + "_0.png", hd, error);
            if (face.rgba.empty() || over.rgba.empty()) return false;
            auto [x, y] = at(columns - 7 + colour - 1, row);
            if (codes[i].code != 23) blend(face, &sheet, x, y);
            if (codes[i].code == 48 || codes[i].code == 23) blend(over, &sheet, x, y);
            else addOver(over, &sheet, x, y);
        }
    }
    // The rainbow ball and the shadow under a ball.
    {
        Picture rainbow = sheets.frame("pack0", "rainbow.png", hd, error);
        Picture shadow = sheets.frame("pack0", "shadow.png", hd, error);
        Picture ball = sheets.frame("colorpack4", "4_0.png", hd, error);
        if (rainbow.rgba.empty() || shadow.rgba.empty() || ball.rgba.empty()) return false;
        auto [x, y] = at(0, rows - 2);
        blend(rainbow, &sheet, x, y);
        auto [sx, sy] = at(1, rows - 2);
        blend(shadow, &sheet, sx + 2, sy + 3);
        blend(ball, &sheet, sx, sy);
    }
    std::vector<uint8_t> png = encodePNG(sheet);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file) {
        *error = "cannot write " + out;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string archive, stamp, contact;
    int frame = -1;  // every frame
    bool hd = false, draw = false;  // --draw: measure the drawing functions instead of the built sheets
    const char* usage = "usage: colorcheck (--image-ar IMAGE.ar | --draw) [--frame N] [--stamp FILE] "
                        "[--contact-sheet OUT.png [--hd]]\n";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool takesValue = a == "--image-ar" || a == "--stamp" || a == "--contact-sheet" || a == "--frame";
        if (takesValue && i + 1 >= argc) {
            const char* what = a == "--frame" ? "N" : a == "--contact-sheet" ? "OUT.png" : "FILE";
            std::fprintf(stderr, "colorcheck: %s needs %s\n%s", a.c_str(), what, usage);
            return 2;
        }
        if (a == "--image-ar") archive = argv[++i];
        else if (a == "--stamp") stamp = argv[++i];
        else if (a == "--contact-sheet") contact = argv[++i];
        else if (a == "--frame") {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            frame = *argv[i] && *end == 0 && v >= 0 && v < kRollFrames ? static_cast<int>(v) : -2;  // -2: refused
        } else if (a == "--hd") hd = true;
        else if (a == "--draw") draw = true;
        else {
            std::fprintf(stderr, "colorcheck: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
    }
    if ((archive.empty() && !draw) || frame < -1 || frame >= kRollFrames) {
        std::fprintf(stderr, "colorcheck: give --image-ar (or --draw), and a frame 0..%d\n", kRollFrames - 1);
        return 2;
    }
    AutoreleasePool pool;
    SheetReader sheets(archive);
    if (!draw && !sheets.open()) {
        std::fprintf(stderr, "colorcheck: cannot open %s\n", archive.c_str());
        return 1;
    }
    // Both scales ship: the plain sheets and their "-hd" twins are each held to the thresholds.
    std::string error;
    int code = 0;
    for (const bool twin : {false, true}) {
        // Every frame of the turn (or the one asked for); the worst frame of each condition is reported.
        std::vector<colorcheck::Row> worst;
        std::vector<int> worstFrame;
        const int first = frame < 0 ? 0 : frame, last = frame < 0 ? kRollFrames - 1 : frame;
        for (int f = first; f <= last; ++f) {
            std::array<Picture, 7> balls;
            for (int c = 1; c <= 7; ++c) {
                balls[c - 1] = draw ? drawBall(c, f, twin ? 2 : 1)
                                    : sheets.frame("colorpack" + std::to_string(c),
                                                   std::to_string(c) + "_" + std::to_string(f) + ".png", twin, &error);
                if (balls[c - 1].rgba.empty()) {
                    std::fprintf(stderr, "colorcheck: %s\n", error.c_str());
                    return 1;
                }
            }
            const std::vector<colorcheck::Row> rows = colorcheck::measure(balls);
            if (rows.empty()) {
                std::fprintf(stderr, "colorcheck: a ball frame %d has no opaque pixel\n", f);
                return 1;
            }
            if (worst.empty()) worst = rows, worstFrame.assign(rows.size(), f);
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].distance < worst[i].distance) worst[i] = rows[i], worstFrame[i] = f;
        }
        const std::vector<colorcheck::Row>& rows = worst;
        std::printf("colorcheck: %s%s; mean appearance (alpha-weighted, linear light); CIEDE2000\n",
                    frame < 0 ? "worst of the 120 frames" : ("frame " + std::to_string(frame)).c_str(),
                    twin ? ", -hd sheets" : ", plain sheets");
        std::string t = colorcheck::table(rows, colorcheck::kThresholds);
        if (frame < 0) {  // the frame of each row at the end of its line
            std::size_t at = t.find('\n') + 1;
            for (int f : worstFrame) {
                const std::size_t end = t.find('\n', at);
                const std::string note = "  (frame " + std::to_string(f) + ")";
                t.insert(end, note);
                at = end + note.size() + 1;
            }
        }
        std::fputs(t.c_str(), stdout);
        code = std::max(code, colorcheck::exitCode(rows, colorcheck::kThresholds));
    }
    if (!contact.empty() && !draw && !drawContactSheet(sheets, hd, contact, &error)) {
        std::fprintf(stderr, "colorcheck: contact sheet: %s\n", error.c_str());
        return 1;
    }
    if (code != 0) {
        std::fprintf(stderr, "colorcheck: two ball colours read too alike (see the table)\n");
        return code;
    }
    if (!stamp.empty()) {
        std::ofstream out(stamp);
        out << "ok\n";
        if (!out) {
            std::fprintf(stderr, "colorcheck: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
