// The dress-up girl's content: the clothes catalogue (our own format, "clothes.json", a member of "clothes.ar"
// that the game reads, and a bundle file beside it) and
// the archive "clothes.ar" with the body, the parts' icons and pieces and the icon overlays in its three
// folders: "Clothes/" (big figure at 1×, small figure at 2×), "Clothes-hd/" (big figure at 2×) and
// "ClothesSmall/" (small figure at 1×, half the big size).
//
// clothes.json: a JSON array of parts, one object each:
//   {"id": 50, "type": 0, "cost": 300, "pieces": [{"z": 5, "x": 128.0, "y": 560.0}, …]}
// id unique across all types; type the slot 0–5 (head ornament, garment, suit, glasses, hairstyle, face);
// cost in gold; pieces in drawing order (piece k from 1 is the image "id-k.png"), z the depth among the
// figure's children (negative: behind the body), x and y the piece's centre in the big figure's authoring
// units (points ÷ 0.43) from the body's lower-left corner. A face part has exactly one piece, since
// "id-2.png" is its blink picture.
#pragma once

#include <string>
#include <vector>

#include "art/Art.h"
#include "support/Value.h"

namespace content {

inline constexpr const char* kClothesArchive = "clothes.ar";
inline constexpr const char* kClothesCatalogue = "clothes.json";
inline constexpr const char* kClothesFolders[] = {"Clothes/", "Clothes-hd/", "ClothesSmall/"};
// The body in big-figure points.
inline constexpr int kBodyW = 110, kBodyH = 260;

struct ClothesPiece {
    int z = 0;
    double x = 0, y = 0;   // authoring units
    int w = 0, h = 0;      // picture size in big-figure points
};
struct ClothesPart {
    int id = 0, type = 0, cost = 0;
    std::vector<ClothesPiece> pieces;
};

// The default parts 0 (garment), 2 (face) and 3 (hairstyle), suit 40, the 40 key clothes of the classic
// worlds, and a few more so every slot offers a choice.
std::vector<ClothesPart> clothesCatalogue();
std::string clothesCatalogueJSON();
// The key clothes ids of the classic packs at levels 5, 11, 17 and 23 (kKeyClothes of app/KeyClothes.h,
// pack by pack).
std::vector<int> keyClothesIds();

// What is wrong with a catalogue read back (empty when nothing): ids, types, faces, defaults, key clothes.
std::vector<std::string> clothesCatalogueProblems(const Value& catalogue);

// Every member of "clothes.ar" a catalogue needs, with the folder, as (member, width, height) in the
// folder's pixels.
struct ClothesMember {
    std::string name;
    int width, height;
};
std::vector<ClothesMember> clothesMembers(const std::vector<ClothesPart>& parts);

// The picture of a "clothes.ar" image (the name without its folder: "shenzi.png", "id-0.png", "id-k.png",
// "iconShadow.png", "iconLight.png") at a points size and scale: the body, a part's icon or a piece, drawn
// in the big figure's points and scaled to the size asked (the small folder's pictures are half size).
// Answers false for a name that is none of these.
bool drawClothesPicture(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content
