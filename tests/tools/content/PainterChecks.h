// What every painter of the kit must hold for the manifest names it owns: it claims each of them, draws it
// at the entry's size at both scales, draws something (not a hollow picture), the kit's `drawNamed` reaches
// the same painter, and a second call gives the same bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "art/Art.h"
#include "util/Manifest.h"

namespace paintercheck {

using Painter = bool (*)(const std::string& name, int width, int height, int scale, content::Picture* out);

// The manifest's picture entries (images, sheet frames and bundle images) that `keep` accepts.
inline std::vector<content::Entry> manifestPictures(const std::function<bool(const content::Entry&)>& keep) {
    content::Manifest m;
    std::string error;
    EXPECT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    std::vector<content::Entry> out;
    for (const content::Entry& e : m.entries)
        if ((e.kind == "image" || e.kind == "frame" || e.kind == "bundleimage") && keep(e)) out.push_back(e);
    return out;
}

// The manifest's picture entries of exactly these names.
inline std::vector<content::Entry> manifestPicturesNamed(const std::set<std::string>& names) {
    return manifestPictures([&](const content::Entry& e) { return names.count(e.name) > 0; });
}

// A name drawn by the painter, which must claim it.
inline content::Picture drawWith(Painter painter, const std::string& name, int w, int h, int scale) {
    content::Picture p;
    EXPECT_TRUE(painter(name, w, h, scale, &p)) << name;
    return p;
}

// Every entry at scales 1 and 2: claimed, of the entry's size times the scale, at least `minOpaque` of its
// pixels visible (alpha above 40), the same picture through `drawNamed`, the same bytes on a second call.
inline void expectDrawsEveryEntry(Painter painter, const std::vector<content::Entry>& entries, double minOpaque = 0.25) {
    for (const content::Entry& e : entries) {
        for (int scale : {1, 2}) {
            const content::Picture p = drawWith(painter, e.name, e.width, e.height, scale);
            EXPECT_EQ(p.width, e.width * scale) << e.name;
            EXPECT_EQ(p.height, e.height * scale) << e.name;
            int visible = 0;
            for (int i = 0; i < p.width * p.height; ++i) visible += p.rgba[static_cast<std::size_t>(i) * 4 + 3] > 40;
            EXPECT_GT(visible, p.width * p.height * minOpaque) << e.name;
            EXPECT_EQ(content::drawNamed(e.name, e.width, e.height, scale).rgba, p.rgba) << e.name << ": the kit reaches it";
            EXPECT_EQ(drawWith(painter, e.name, e.width, e.height, scale).rgba, p.rgba) << e.name << ": same bytes";
        }
    }
}

// The mean colour of a picture's opaque pixels (alpha 250 and above), each channel 0 to 255.
struct MeanColour {
    double r = 0, g = 0, b = 0;
};
inline MeanColour meanColourOf(const content::Picture& p) {
    MeanColour m;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            if (c[3] < 250) continue;
            m.r += c[0], m.g += c[1], m.b += c[2], ++n;
        }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// The largest difference of any channel (alpha included) between two columns of a picture: 0 when the columns
// are the same pixels, as they must be where a texture repeats or one piece of a strip meets the next.
inline int columnDifference(const content::Picture& p, int a, int b) {
    int worst = 0;
    for (int y = 0; y < p.height; ++y)
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(p.at(a, y)[k]) - int(p.at(b, y)[k])));
    return worst;
}

}  // namespace paintercheck
