/*
 * Builds a fixed catalogue of dress-up parts, writes it as JSON, checks a parsed catalogue for
 * faults and lists the image files the parts need with their pixel sizes. The id table and the key
 * ids give each part a type, and the type picks its pieces. The JSON carries only placement and
 * depth, so piece sizes reach the image list through the part structs alone. Nothing is kept
 * between calls: the catalogue is rebuilt each time, with the same result.
 */
#include "Clothes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace content {

namespace {

// Scales piece positions only, not widths and heights: x 55 becomes about 127.91.
constexpr double kAuthoring = 1 / 0.43;

// The pieces of a part of a type, placed on the body (points from its lower-left corner).
std::vector<ClothesPiece> piecesFor(int type, int variant) {
    auto piece = [](int z, double x, double y, int w, int h) {
        return ClothesPiece{z, x * kAuthoring, y * kAuthoring, w, h};
    };
    // Shifts one piece by 0, 2 or 4 points so that parts of one type differ. Id 50 gives 50 % 3 =
    // 2, so a garment's lower piece sits at y 99 before scaling.
    const double wiggle = (variant % 3) * 2.0;
    switch (type) {
        case 0: return {piece(6, 55, 246 - wiggle, 56, 30)};                                   // head ornament
        case 1: return {piece(2, 55, 150, 76, 70), piece(1, 55, 95 + wiggle, 84, 60)};          // garment
        case 2: return {piece(2, 55, 140, 84, 100), piece(-1, 55, 60, 60, 50)};                 // suit
        case 3: return {piece(5, 55, 205, 52, 18)};                                            // glasses
        case 4: return {piece(-2, 55, 200, 80, 90), piece(4, 55 + wiggle, 228, 70, 40)};        // hairstyle
        default: return {piece(3, 55, 205, 44, 40)};                                           // face: one piece
    }
}

}  // namespace

// The order matters: types are dealt out by position, so inserting or moving an id changes the
// type of those after it.
std::vector<int> keyClothesIds() {
    return {50, 71, 60, 62, 11, 51, 41, 31, 75, 44, 63, 32, 4,  55, 65, 13, 57, 7,  35, 21,
            48, 8,  66, 37, 58, 23, 49, 67, 80, 81, 79, 78, 82, 83, 84, 85, 86, 88, 89, 90};
}

std::vector<ClothesPart> clothesCatalogue() {
    std::map<int, int> types{{0, 1}, {2, 5}, {3, 4}, {40, 2}, {1, 5}, {5, 5}, {6, 0}, {9, 3}, {10, 4}, {12, 1}};
    // The key clothes take the slots in turn (faces too: they show on the figure as well).
    const int cycle[] = {1, 0, 4, 3, 2, 5};
    int n = 0;
    // The counter advances only for ids not already in the table, which keep their type. Thus 50
    // gets type 1, 71 type 0, 60 type 4, and the seventh, 41, type 1 again.
    for (int id : keyClothesIds())
        if (!types.count(id)) types[id] = cycle[n++ % 6];
    std::vector<ClothesPart> out;
    for (const auto& [id, type] : types) {
        ClothesPart p;
        p.id = id;
        p.type = type;
        // Paid parts cost 100 to 500 in steps of 50; id 50 gives 50 % 9 = 5, so 350.
        p.cost = id == 0 || id == 2 || id == 3 ? 0 : 100 + (id % 9) * 50;
        p.pieces = piecesFor(type, id);
        out.push_back(p);
    }
    return out;
}

std::string clothesCatalogueJSON() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ClothesPart& p : clothesCatalogue()) {
        nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
        for (const ClothesPiece& c : p.pieces)
            pieces.push_back({{"z", c.z}, {"x", std::round(c.x * 100) / 100}, {"y", std::round(c.y * 100) / 100}});
        list.push_back({{"id", p.id}, {"type", p.type}, {"cost", p.cost}, {"pieces", pieces}});
    }
    return list.dump(1) + "\n";
}

// An empty result means no problem was found; except for a non-list or empty list, checking goes
// on so that one call reports everything.
std::vector<std::string> clothesCatalogueProblems(const Value& catalogue) {
    std::vector<std::string> out;
    if (!catalogue.isArray() || catalogue.size() == 0) return {"not a JSON list of parts"};
    std::map<int, int> typeOf;
    for (const Value& p : catalogue.asArray()) {
        const int id = p["id"].intValue(), type = p["type"].intValue();
        const std::string what = "part " + std::to_string(id);
        if (!p["id"].isNumber() || id < 0) out.push_back("a part without an id");
        // On a duplicate id, emplace keeps the first type, and the default check below uses that
        // one.
        if (!typeOf.emplace(id, type).second) out.push_back(what + " is given twice");
        if (type < 0 || type > 5) out.push_back(what + " has type " + std::to_string(type));
        if (p["cost"].intValue() < 0) out.push_back(what + " costs less than nothing");
        const std::size_t pieces = p["pieces"].size();
        if (pieces == 0) out.push_back(what + " has no pieces");
        // A face's second image name, "-2", is taken by its blink in clothesMembers, so a second
        // piece would claim the same file.
        if (type == 5 && pieces != 1) out.push_back(what + " is a face with " + std::to_string(pieces) + " pieces");
        for (const Value& c : p["pieces"].asArray())
            if (!c["z"].isNumber() || !c["x"].isNumber() || !c["y"].isNumber()) out.push_back(what + " has a piece without z, x, y");
    }
    const std::pair<int, int> defaults[] = {{0, 1}, {3, 4}, {2, 5}};
    for (const auto& [id, type] : defaults) {
        auto it = typeOf.find(id);
        if (it == typeOf.end() || it->second != type)
            out.push_back("default part " + std::to_string(id) + " of type " + std::to_string(type) + " is missing");
    }
    for (int id : keyClothesIds())
        if (!typeOf.count(id)) out.push_back("key clothes " + std::to_string(id) + " is missing");
    return out;
}

std::vector<ClothesMember> clothesMembers(const std::vector<ClothesPart>& parts) {
    std::vector<ClothesMember> out;
    // Big 1× in "Clothes/", 2× in "Clothes-hd/", half size in "ClothesSmall/".
    auto all = [&](const std::string& name, int w, int h) {
        out.push_back({std::string("Clothes/") + name, w, h});
        out.push_back({std::string("Clothes-hd/") + name, 2 * w, 2 * h});
        // Integer halving rounds down, and the floor of 1 keeps a one-pixel side from becoming 0.
        out.push_back({std::string("ClothesSmall/") + name, std::max(1, w / 2), std::max(1, h / 2)});
    };
    all("shenzi.png", kBodyW, kBodyH);
    all("iconShadow.png", 50, 50);
    all("iconLight.png", 50, 50);
    for (const ClothesPart& p : parts) {
        const std::string id = std::to_string(p.id);
        all(id + "-0.png", 50, 50);
        // Piece files count from 1 because "-0" is the 50 × 50 picture added above.
        for (std::size_t k = 0; k < p.pieces.size(); ++k)
            all(id + "-" + std::to_string(k + 1) + ".png", p.pieces[k].w, p.pieces[k].h);
        // The blink takes its size from the first piece, so a face must have one.
        if (p.type == 5) all(id + "-2.png", p.pieces[0].w, p.pieces[0].h);  // the blink
    }
    return out;
}

}  // namespace content
