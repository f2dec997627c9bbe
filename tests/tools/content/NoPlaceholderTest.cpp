#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/Art.h"
#include "util/Manifest.h"

namespace {

// The manifest's pictures, as the art step draws them (40 points a side where the manifest gives no size).
std::vector<content::Entry> allManifestPictures() {
    content::Manifest m;
    std::string error;
    EXPECT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    std::vector<content::Entry> out;
    for (const content::Entry& e : m.entries)
        if (e.kind == "frame" || e.kind == "image" || e.kind == "mapimage" || e.kind == "bundleimage") {
            content::Entry sized = e;
            if (!sized.width) sized.width = 40;
            if (!sized.height) sized.height = 40;
            out.push_back(sized);
        }
    return out;
}

bool drawnAsPlaceholder(const content::Entry& e) {
    const content::Picture drawn = content::drawNamed(e.name, e.width, e.height, 1);
    for (bool round : {false, true})
        if (drawn.rgba == content::drawLabelled(e.name, e.width, e.height, 1, round).rgba) return true;
    return false;
}

}  // namespace

// Every picture the game reads is finished art: none falls through to the labelled placeholder (a tinted
// shape with its name written in).
TEST(ContentNoPlaceholder, EveryManifestPictureIsDrawnByItsPainter) {
    const std::vector<content::Entry> pictures = allManifestPictures();
    ASSERT_GT(pictures.size(), 1000u);
    std::vector<std::string> labelled;
    for (const content::Entry& e : pictures)
        if (drawnAsPlaceholder(e)) labelled.push_back(e.container + ":" + e.name);
    std::string list;
    for (const std::string& n : labelled) list += " " + n;
    EXPECT_TRUE(labelled.empty()) << labelled.size() << " placeholders:" << list;
}

// The check itself tells a placeholder from a picture: a name no painter knows is caught, a drawn one is not.
TEST(ContentNoPlaceholder, TheCheckCatchesAnUnknownNameAndPassesADrawnOne) {
    content::Entry unknown;
    unknown.name = "no-painter-draws-this.png";
    unknown.width = 30;
    unknown.height = 20;
    EXPECT_TRUE(drawnAsPlaceholder(unknown));
    content::Entry roundUnknown = unknown;
    roundUnknown.name = "mbunknown.png";
    roundUnknown.height = 30;
    EXPECT_TRUE(drawnAsPlaceholder(roundUnknown));
    content::Entry drawn = unknown;
    drawn.name = "pause.png";
    drawn.height = 30;
    EXPECT_FALSE(drawnAsPlaceholder(drawn));
}
