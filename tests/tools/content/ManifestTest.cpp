/*
 * Feeds short manifest texts to the parser and compares the entries, attributes and errors that
 * come back, then reads the shipped manifest from the source tree and checks its totals. Texts
 * that must parse mostly go through one helper that reports the parser's error; texts that must be
 * refused call the parser directly, so that both its false result and its message can be checked.
 * Expected names for packs and levels are built from the game's count constants and follow them,
 * while the totals of frames, sounds, particles and fonts are literals that must change together
 * with the manifest.
 */
#include <gtest/gtest.h>

#include "app/LevelCounts.h"
#include "util/Manifest.h"

using content::Manifest;

namespace {
// A failed parse is only recorded here, since a fatal assertion cannot be used in a function that
// returns a value. The manifest comes back regardless, so a test that indexes its entries must
// first assert how many there are.
Manifest parsed(const std::string& text) {
    Manifest m;
    std::string error;
    EXPECT_TRUE(content::parseManifest(text, &m, &error)) << error;
    return m;
}
}  // namespace

// With two values of c and three of f, the entry for a pair stands at (c - 1) * 3 + f: index 2 is
// c=1, f=2 and index 3 is c=2, f=0.
TEST(ContentManifest, VariablesExpandToEveryCombinationLastChangingFastest) {
    const Manifest m = parsed("frame colorpack{c} {c}_{f}.png c=1..2 f=0..2 size=26x26 issue=21\n");
    ASSERT_EQ(m.entries.size(), 6u);
    EXPECT_EQ(m.entries[0].name, "1_0.png");
    EXPECT_EQ(m.entries[0].container, "colorpack1");
    EXPECT_EQ(m.entries[2].name, "1_2.png");
    EXPECT_EQ(m.entries[3].name, "2_0.png");
    EXPECT_EQ(m.entries[3].container, "colorpack2");
    EXPECT_EQ(m.entries[5].width, 26);
    EXPECT_EQ(m.entries[5].height, 26);
    EXPECT_EQ(m.entries[5].issue, "21");
    EXPECT_EQ(m.entries[5].variables.at("f"), "2");
}

TEST(ContentManifest, ListsQuotesCommentsAndAttributes) {
    // The list "s=,2" starts with an empty text, so its first name has nothing between
    // "ballHighLight" and ".png". That one line yields entries 0 and 1, which puts the particle at
    // 2, the font at 3 and the frame at 4.
    const Manifest m = parsed(
        "# a comment\n"
        "image image.ar ballHighLight{s}.png s=,2   # the plain and the second\n"
        "particle bundle \"jiguang 1-3.plist\" issue=14\n"
        "font bundle clothesPrice.fnt glyphs=\"0123456789,+$ \" texture=levelpack\n"
        "frame pack0 im16_0.png size=30x30 edges=repeat\n"
        "\n");
    ASSERT_EQ(m.entries.size(), 5u);
    EXPECT_EQ(m.entries[3].attributes.at("texture"), "levelpack");
    EXPECT_EQ(m.entries[4].attributes.at("edges"), "repeat");
    EXPECT_EQ(m.entries[0].name, "ballHighLight.png");
    EXPECT_EQ(m.entries[1].name, "ballHighLight2.png");
    EXPECT_EQ(m.entries[2].name, "jiguang 1-3.plist");
    // Inside quotes the comma does not split the value into a list and the trailing blank is kept.
    EXPECT_EQ(m.entries[3].attributes.at("glyphs"), "0123456789,+$ ");
    EXPECT_EQ(m.ofKind("image").size(), 2u);
    EXPECT_EQ(m.entries[0].line, 2);
}

// A line naming one file per pack or per level follows the game's counts; ranges and texts mix in one list.
TEST(ContentManifest, RangesEndAtTheGamesCountsAndMixWithTexts) {
    auto names = [](const std::string& line) {
        std::string out;
        // The loop reads a member of the temporary manifest directly, which keeps the whole
        // temporary alive until the loop ends.
        for (const content::Entry& e : parsed(line + "\n").entries) out += (out.empty() ? "" : " ") + e.name;
        return out;
    };
    std::string packs, packsAndEnd, levels;
    for (int p = 0; p < kClassicPackCount; ++p) packs += (p ? " p" : "p") + std::to_string(p);
    packsAndEnd = packs + " pend";
    // Stops one short of the count because lastLevel is the count less one, just as lastPack is.
    for (int l = 1; l < kLevelsPerClassicPack; ++l) levels += (l > 1 ? " l" : "l") + std::to_string(l);
    EXPECT_EQ(names("image image.ar p{i} i=0..lastPack"), packs);
    EXPECT_EQ(names("image image.ar p{i} i=0..lastPack,end"), packsAndEnd);
    EXPECT_EQ(names("image image.ar l{i} i=1..lastLevel"), levels);
    EXPECT_EQ(names("image image.ar a{i} i=0..2,5..6,x"), "a0 a1 a2 a5 a6 ax");
    EXPECT_EQ(names("image image.ar a{i} i=lastPack..lastPack"), "a" + std::to_string(kClassicPackCount - 1));
    // A count's name plus a whole number: the house's floors, one a pack, numbered from 2.
    std::string floors;
    // The range 2..lastPack+2 holds as many values as there are packs: pack 0 gives f2, and the
    // last pack gives the count plus one.
    for (int p = 0; p < kClassicPackCount; ++p) floors += (p ? " f" : "f") + std::to_string(p + 2);
    EXPECT_EQ(names("image image.ar f{i} i=2..lastPack+2"), floors);
    EXPECT_EQ(names("image image.ar l{i} i=lastLevel+1..lastLevel+1"), "l" + std::to_string(kLevelsPerClassicPack));
    // Only a known count name, a plus and plain digits are accepted: a missing, non-numeric or
    // signed offset, a minus, an unknown name and a five-digit offset are each refused.
    for (const char* bad : {"2..lastPack+", "2..lastPack+x", "2..lastPack-1", "2..lastPack+-1", "2..last+2", "2..lastPack+12345"}) {
        Manifest m;
        std::string error;
        EXPECT_FALSE(content::parseManifest(std::string("image image.ar f{i} i=") + bad + "\n", &m, &error)) << bad;
    }
}

TEST(ContentManifest, OneFrameNameMayLiveInTwoSheetsButNotTwiceInOne) {
    EXPECT_EQ(parsed("frame spack1 fh-w.png\nframe hpack1 fh-w.png\n").framesOf("hpack1").size(), 1u);
    Manifest m;
    std::string error;
    EXPECT_FALSE(content::parseManifest("frame spack1 a.png\nframe spack1 a.png\n", &m, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(ContentManifest, MalformedLinesAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"sprite image.ar a.png\n", "unknown kind"},
        {"image image.ar\n", "needs KIND"},
        {"image image.ar a{i}.png i=3..1\n", "bad range"},
        {"image image.ar a{i}.png i=1..x\n", "bad range"},
        {"image image.ar a{j}.png i=1..2\n", "unknown variable"},
        {"image image.ar a.png size=0x4\n", "bad size"},
        {"image image.ar a.png size=4x\n", "bad size"},
        {"image image.ar \"a.png\n", "unclosed quote"},
        {"image image.ar a.png loose\n", "KEY=VALUE"},
        {"image image.ar a.png size=1x8 thin=z\n", "bad thin side"},
        {"image image.ar a{i}.png i=0..lastPacks\n", "bad range"},
        {"image image.ar a{i}.png i=lastPack..0\n", "bad range"},
        {"image image.ar a{i}.png i=0..2,,x\n", "bad range"},
        {"image image.ar a{i}.png i=0..2,\n", "bad range"},
        {"image image.ar a{i}.png i=0..2,5..x\n", "bad range"},
        // An end with anything after its digits is no number: never read as the digits alone.
        {"image image.ar a{i}.png i=0..3x\n", "bad range"},
        {"image image.ar a{i}.png i=1x..3\n", "bad range"},
        {"frame s a.png edges=clamp\n", "bad edges"},
    };
    for (const auto& c : cases) {
        Manifest m;
        std::string error;
        EXPECT_FALSE(content::parseManifest(c.text, &m, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST(ContentManifest, TheShippedManifestNamesEverySheetFrameAndLevel) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(content::readManifest(std::string(OBEL_SOURCE_DIR) + "/tools/content/manifest.txt", &m, &error)) << error;
    EXPECT_EQ(m.ofKind("level").size(), static_cast<std::size_t>(kClassicLevelCount));
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(m.framesOf("colorpack" + std::to_string(c)).size(), 120u) << c;
    EXPECT_EQ(m.framesOf("loadpack1").size(), 10u);
    // Sounds and music are counted together, so moving an entry from one kind to the other leaves
    // this total unchanged.
    EXPECT_EQ(m.ofKind("sound").size() + m.ofKind("music").size(), 105u);
    EXPECT_EQ(m.ofKind("particle").size(), 47u);
    EXPECT_EQ(m.ofKind("font").size(), 25u);
    // Every frame's sheet is a sheet of the manifest.
    for (const content::Entry* f : m.ofKind("frame")) {
        bool found = false;
        // A match is kept once found, so later sheets cannot clear it.
        for (const content::Entry* s : m.ofKind("sheet")) found = found || s->name == f->container;
        EXPECT_TRUE(found) << f->name << " in " << f->container;
    }
}

// A thin side is one pixel at every scale; the other side and unthin pictures scale with the points.
TEST(ContentManifest, ThinSidesAreOnePixelAtEveryScale) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(content::parseManifest("image image.ar e.png size=1x13 thin=x\nimage image.ar l.png size=15x1 thin=y\n"
                                       "image image.ar c.png size=15x13\n", &m, &error)) << error;
    ASSERT_EQ(m.entries.size(), 3u);
    // `entry` is an index into the parsed entries, in the order of the three lines above; `w` and
    // `h` are the pixels expected at `scale`.
    struct Case {
        int entry, scale, w, h;
    };
    // For example, entry 0 is 1x13 with thin=x: at scale 2 its width stays 1 and its height
    // becomes 26. Entry 2 has no thin side, so 15x13 becomes 30x26.
    const Case cases[] = {{0, 1, 1, 13}, {0, 2, 1, 26}, {1, 1, 15, 1}, {1, 2, 30, 1}, {2, 1, 15, 13}, {2, 2, 30, 26}};
    for (const Case& c : cases) {
        const content::PixelSize s = content::pixelSize(m.entries[static_cast<std::size_t>(c.entry)], c.scale);
        EXPECT_EQ(s.width, c.w) << c.entry << " at " << c.scale;
        EXPECT_EQ(s.height, c.h) << c.entry << " at " << c.scale;
    }
}
