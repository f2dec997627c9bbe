// What the content programs make when told: `levelgen --levels` generates the levels asked for and no
// others, byte for byte as the full campaign has them, and `ballgallery --sheets` draws the bundle's own
// ball frames, which live inside its "image.ar".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/LevelCounts.h"
#include "art/Art.h"
#include "levels/LevelGen.h"
#include "ProgramRuns.h"
#include "ScreenshotFiles.h"
#include "platform/ImageIO.h"
#include "support/PropertyList.h"

namespace {

const std::string kContentSource = OBEL_SOURCE_DIR;
const std::string kBuiltBundle = OBEL_CONTENT_BUNDLE_DIR;
// The build's own full run of levelgen (the campaign's files before they are packed into map.ar).
const std::string kBuiltLevels = std::filesystem::path(OBEL_CONTENT_BUNDLE_DIR).parent_path().string() + "/stage/map";

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
    return names;
}

TEST(LevelgenLevels, OnlyTheLevelsAskedForAreWrittenAsTheCampaignHasThem) {
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string logs = temp.path() + "/logs", chosen = temp.path() + "/chosen", refused = temp.path() + "/refused";
    std::filesystem::create_directories(logs);
    const std::string shapes = kContentSource + "/tools/content/shapes.json";
    auto command = [&](const std::string& out, const std::string& levels) {
        return std::vector<std::string>{programPath("levelgen"), "--shapes", shapes, "--map-dir", out + "/map",
                                        "--bundle-dir", out + "/bundle", "--levels", levels, "--stamp", out + "/stamp"};
    };
    // The last level of the last pack (at both limits), the first level, and a repeat; then one level past
    // the last pack's end.
    const std::string last = std::to_string(kClassicPackCount - 1) + "-" + std::to_string(kLevelsPerClassicPack - 1);
    const std::string pastLast = std::to_string(kClassicPackCount - 1) + "-" + std::to_string(kLevelsPerClassicPack);
    const std::vector<ProgramResult> r =
        runSideBySide({command(chosen, last + ",0-0," + last), command(refused, pastLast)}, logs);

    ASSERT_EQ(r[0].exitCode, 0) << r[0].err;
    EXPECT_NE(r[0].out.find("levelgen: 2 levels from "), std::string::npos) << r[0].out;
    EXPECT_EQ(namesIn(chosen + "/map"), (std::set<std::string>{"0-0", last, "1.plist"}));
    EXPECT_EQ(namesIn(chosen + "/bundle"), std::set<std::string>{"new.plist"});
    EXPECT_TRUE(std::filesystem::exists(chosen + "/stamp"));
    for (const std::string& key : {std::string("0-0"), last}) {
        const std::set<std::string> files = namesIn(chosen + "/map/" + key);
        EXPECT_EQ(files, namesIn(kBuiltLevels + "/" + key)) << key;
        for (const std::string& f : files) {
            const std::string name = key + "/" + f;
            EXPECT_TRUE(programruns::fileText(chosen + "/map/" + name) == programruns::fileText(kBuiltLevels + "/" + name))
                << name << " differs from the full campaign's";
        }
    }
    // The tables hold the chosen levels, each with the campaign's record.
    const Value difficulty = PropertyList::readFile(chosen + "/map/1.plist");
    const Value mode = PropertyList::readFile(chosen + "/bundle/new.plist");
    const Value builtDifficulty = PropertyList::readFile(kBuiltLevels + "/1.plist");
    const Value builtMode = PropertyList::readFile(kBuiltBundle + "/new.plist");
    EXPECT_EQ(difficulty.size(), 2u);
    EXPECT_EQ(mode.size(), 2u);
    for (const std::string& key : {std::string("0-0"), last}) {
        EXPECT_TRUE(difficulty.contains(key)) << key;
        EXPECT_EQ(difficulty[key], builtDifficulty[key]) << key;
        EXPECT_TRUE(mode.contains(key)) << key;
        EXPECT_EQ(mode[key], builtMode[key]) << key;
    }

    EXPECT_EQ(r[1].exitCode, 2);
    EXPECT_NE(r[1].err.find("levelgen: --levels: no level " + pastLast), std::string::npos) << r[1].err;
    EXPECT_FALSE(std::filesystem::exists(refused)) << "a refused list still wrote files";
}

// A shapes file that lacks a shape of the last pack stops the content step with a message that names the
// pack and the shape, and writes nothing.
TEST(LevelgenLevels, AShapesFileLackingAPacksShapeStopsTheStepNamingThePack) {
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    std::vector<content::Shape> shapes;
    std::string error;
    ASSERT_TRUE(content::readShapes(kContentSource + "/tools/content/shapes.json", &shapes, &error)) << error;
    // An even level takes a shape of the pack's own.
    const std::string gone = content::generateLevel(shapes, kClassicPackCount - 1, 2).shapeName;
    Value file = Value::fromJSONString(programruns::fileText(kContentSource + "/tools/content/shapes.json"));
    ASSERT_TRUE(file.isDictionary());
    Value* list = file.mutableDictionary().find("shapes");
    ASSERT_NE(list, nullptr);
    auto& items = list->mutableArray();
    const std::size_t before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Value& s) { return s["name"].stringValue() == gone; }),
                items.end());
    ASSERT_EQ(items.size(), before - 1) << gone;
    const std::string lacking = temp.path() + "/lacking.json", out = temp.path() + "/out", logs = temp.path() + "/logs";
    std::ofstream(lacking) << file.toJSONString(1);
    std::filesystem::create_directories(logs);
    const ProgramResult r = runSideBySide(
        {{programPath("levelgen"), "--shapes", lacking, "--map-dir", out + "/map", "--bundle-dir", out + "/bundle"}}, logs)[0];
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("levelgen: " + lacking + ": pack " + std::to_string(kClassicPackCount - 1) + " lacks its shapes " + gone),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(out + "/map")) << "a refused shapes file still wrote levels";
}

// `artgen` frames a bundle font's page in the shared sheet its "texture=" names, beside the sheet's images, under
// the page's name: the page's frame and the index's entry are there when the page is drawn; a page that cannot be
// drawn (a glyph the labels cannot show) or one named as a picture of the sheet already has (the font "cm1-l.fnt"
// beside the image "cm1-l.png") stops the step, naming the font, with the step's failure.
TEST(ArtgenFontPages, APagesFrameJoinsItsSheetAndAPageThatCannotBeFramedStopsTheStep) {
    struct Case {
        const char* what;
        const char* font;     // the font's manifest line
        int exitCode;
        const char* said;     // in standard error ("" when it succeeds)
    };
    const Case cases[] = {
        {"a page drawn", "font bundle digits.fnt glyphs=\"0123\" texture=pages", 0, ""},
        {"a glyph the labels cannot show", "font bundle wide.fnt glyphs=\"0\xF0\x9F\x98\x80\" texture=pages", 1,
         "artgen: wide.fnt: characters beyond U+FFFF"},
        {"a page named as an image of the sheet", "font bundle cm1-l.fnt glyphs=\"0123\" texture=pages", 1,
         "cm1-l.fnt: a frame has the same name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramTempFolder temp;
        ASSERT_FALSE(temp.path().empty());
        const std::string manifest = temp.path() + "/manifest.txt", images = temp.path() + "/image",
                          bundle = temp.path() + "/bundle", logs = temp.path() + "/logs";
        std::ofstream(manifest) << "image image.ar cm1-l.png size=16x16 texture=pages\n" << c.font << "\n";
        for (const std::string& d : {images, bundle, logs}) std::filesystem::create_directories(d);
        const ProgramResult r = runSideBySide(
            {{programPath("artgen"), "--manifest", manifest, "--image-dir", images, "--bundle-dir", bundle}}, logs)[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode != 0) {
            EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
            continue;
        }
        EXPECT_EQ(r.err, "");
        for (const std::string suffix : {"", "-hd"}) {
            const Value sheet = PropertyList::readFile(images + "/pages" + suffix + ".plist");
            EXPECT_TRUE(sheet["frames"]["cm1-l.png"].isDictionary()) << suffix;
            EXPECT_TRUE(sheet["frames"]["digits.png"].isDictionary()) << suffix;
        }
        const Value index = PropertyList::readFile(images + "/imagesheets.plist");
        EXPECT_EQ(index["cm1-l.png"].stringValue(), "pages");
        EXPECT_EQ(index["digits.png"].stringValue(), "pages");
    }
}

// The mean colour of the pixels of a box that are not the gallery's background.
struct BoxColour {
    int counted = 0;
    double r = 0, g = 0, b = 0;
};

BoxColour colourOfBox(const platform::Image& img, int x0, int y0, int side) {
    BoxColour c;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            const uint8_t* p = img.pixel(x, y);
            // The slate background is (41, 51, 61).
            if (std::abs(p[0] - 41) + std::abs(p[1] - 51) + std::abs(p[2] - 61) < 40) continue;
            ++c.counted;
            c.r += p[0], c.g += p[1], c.b += p[2];
        }
    if (c.counted) c.r /= c.counted, c.g /= c.counted, c.b /= c.counted;
    return c;
}

// The hue of a colour in degrees: shading and highlights change a ball's brightness, not its hue.
double hueOf(double r, double g, double b) {
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 1e-9) return 0;
    double h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

// The ball colour (1 to 7) whose hue is nearest the box's.
int nearestBallColour(const BoxColour& c) {
    const double hue = hueOf(c.r, c.g, c.b);
    int best = 0;
    double bestDistance = 1e18;
    for (int colour = 1; colour <= 7; ++colour) {
        const content::RGB k = content::ballColor(colour);
        const double d = std::abs(hue - hueOf(k.r, k.g, k.b));
        const double around = std::min(d, 360 - d);
        if (around < bestDistance) bestDistance = around, best = colour;
    }
    return best;
}

TEST(BallGallerySheets, TheRollFramesAreReadFromTheBundlesImageArchive) {
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string logs = temp.path() + "/logs", empty = temp.path() + "/empty";
    std::filesystem::create_directories(logs);
    std::filesystem::create_directories(empty);
    const std::string picture = temp.path() + "/balls.png";
    const std::vector<ProgramResult> r =
        runSideBySide({{programPath("ballgallery"), "--sheets", kBuiltBundle, "--out", picture},
                       {programPath("ballgallery"), "--sheets", empty, "--out", temp.path() + "/none.png"}},
                      logs);

    ASSERT_EQ(r[0].exitCode, 0) << r[0].err;
    platform::Image img;
    std::string error;
    ASSERT_TRUE(platform::readPNG(picture, img, &error)) << error;
    obeltest::writeShot(img, "ballgallery-sheets.png");
    // Rows: colours 1 (top) to 7, 32 pixels each; the first three columns are the roll frames at 0, 45 and
    // 90 degrees. The middle of each cell shows a ball of that row's colour.
    ASSERT_GE(img.width, 3 * 32);
    ASSERT_EQ(img.height, 7 * 32);
    for (int colour = 1; colour <= 7; ++colour)
        for (int column = 0; column < 3; ++column) {
            const BoxColour c = colourOfBox(img, column * 32 + 8, (colour - 1) * 32 + 8, 16);
            EXPECT_GT(c.counted, 16 * 16 * 3 / 4) << "colour " << colour << ", roll column " << column << " is blank";
            EXPECT_EQ(nearestBallColour(c), colour) << "colour " << colour << ", roll column " << column << ": mean "
                                                    << c.r << ", " << c.g << ", " << c.b;
        }

    // A folder without ball sheets is said to be one, not drawn blank.
    EXPECT_EQ(r[1].exitCode, 1);
    EXPECT_NE(r[1].err.find("holds no ball sheets"), std::string::npos) << r[1].err;
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/none.png"));
}

}  // namespace

// colorcheck reads the built sheets out of image.ar and passes them; a missing archive fails (1), a frame
// outside the turn or a bad option is refused (2), and --draw measures the drawing functions the same way.
TEST(ColorcheckProgram, TheBuiltSheetsPassAndBadInputIsRefused) {
    ProgramTempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string logs = temp.path() + "/logs";
    std::filesystem::create_directories(logs);
    const std::string archive = kBuiltBundle + "/image.ar", stamp = temp.path() + "/stamp";
    const std::vector<ProgramResult> r = runSideBySide(
        {{programPath("colorcheck"), "--image-ar", archive, "--frame", "0", "--stamp", stamp},
         {programPath("colorcheck"), "--image-ar", temp.path() + "/none.ar"},
         {programPath("colorcheck"), "--image-ar", archive, "--frame", "120"},
         {programPath("colorcheck"), "--image-ar", archive, "--frame", "7x"},
         {programPath("colorcheck"), "--draw", "--frame", "119"}},
        logs);
    ASSERT_EQ(r[0].exitCode, 0) << r[0].out << r[0].err;
    for (const char* condition : {"normal", "protanopia", "deuteranopia", "tritanopia"})
        EXPECT_NE(r[0].out.find(std::string("\n") + condition), std::string::npos) << condition << "\n" << r[0].out;
    EXPECT_NE(r[0].out.find("-hd sheets"), std::string::npos) << r[0].out;
    EXPECT_EQ(r[0].out.find("BELOW"), std::string::npos) << r[0].out;
    EXPECT_TRUE(std::filesystem::exists(stamp));
    EXPECT_EQ(r[1].exitCode, 1) << r[1].err;
    EXPECT_NE(r[1].err.find("cannot open"), std::string::npos) << r[1].err;
    EXPECT_EQ(r[2].exitCode, 2) << r[2].err;
    EXPECT_EQ(r[3].exitCode, 2) << r[3].err;
    EXPECT_EQ(r[4].exitCode, 0) << r[4].out << r[4].err;
    EXPECT_NE(r[4].out.find("frame 119"), std::string::npos) << r[4].out;
}
