#include "art/Clothes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/KeyClothes.h"
#include "art/Art.h"
#include "draw/Draw.h"

namespace content {

namespace {

constexpr double kAuthoring = 1 / 0.43;

// The pieces of a part of a type, placed on the body (points from its lower-left corner).
std::vector<ClothesPiece> piecesFor(int type, int variant) {
    auto piece = [](int z, double x, double y, int w, int h) {
        return ClothesPiece{z, x * kAuthoring, y * kAuthoring, w, h};
    };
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

std::vector<int> keyClothesIds() {
    std::vector<int> out;
    for (const auto& row : kKeyClothes) out.insert(out.end(), std::begin(row), std::end(row));
    return out;
}

std::vector<ClothesPart> clothesCatalogue() {
    std::map<int, int> types{{0, 1}, {2, 5}, {3, 4}, {40, 2}, {1, 5}, {5, 5}, {6, 0}, {9, 3}, {10, 4}, {12, 1}};
    // The key clothes take the slots in turn (faces too: they show on the figure as well).
    const int cycle[] = {1, 0, 4, 3, 2, 5};
    int n = 0;
    for (int id : keyClothesIds())
        if (!types.count(id)) types[id] = cycle[n++ % 6];
    std::vector<ClothesPart> out;
    for (const auto& [id, type] : types) {
        ClothesPart p;
        p.id = id;
        p.type = type;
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

std::vector<std::string> clothesCatalogueProblems(const Value& catalogue) {
    std::vector<std::string> out;
    if (!catalogue.isArray() || catalogue.size() == 0) return {"not a JSON list of parts"};
    std::map<int, int> typeOf;
    for (const Value& p : catalogue.asArray()) {
        const int id = p["id"].intValue(), type = p["type"].intValue();
        const std::string what = "part " + std::to_string(id);
        if (!p["id"].isNumber() || id < 0) out.push_back("a part without an id");
        if (!typeOf.emplace(id, type).second) out.push_back(what + " is given twice");
        if (type < 0 || type > 5) out.push_back(what + " has type " + std::to_string(type));
        if (p["cost"].intValue() < 0) out.push_back(what + " costs less than nothing");
        const std::size_t pieces = p["pieces"].size();
        if (pieces == 0) out.push_back(what + " has no pieces");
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
        out.push_back({std::string("ClothesSmall/") + name, std::max(1, w / 2), std::max(1, h / 2)});
    };
    all("shenzi.png", kBodyW, kBodyH);
    all("iconShadow.png", 50, 50);
    all("iconLight.png", 50, 50);
    for (const ClothesPart& p : parts) {
        const std::string id = std::to_string(p.id);
        all(id + "-0.png", 50, 50);
        for (std::size_t k = 0; k < p.pieces.size(); ++k)
            all(id + "-" + std::to_string(k + 1) + ".png", p.pieces[k].w, p.pieces[k].h);
        if (p.type == 5) all(id + "-2.png", p.pieces[0].w, p.pieces[0].h);  // the blink
    }
    return out;
}

}  // namespace content

// ---- the pictures ------------------------------------------------------------------------------------------

namespace content {

namespace clothesart {

namespace d = draw;
constexpr double kTurn = 2 * std::numbers::pi;
const d::Colour kSkin = d::hex(0xF6D2B8);
const d::Colour kShoe = d::hex(0x6B3F4A);

// A part's own colour: a soft tint from its id; hair from a palette of hair colours.
d::Colour partTint(int id) { return d::mix(d::tintOf("part" + std::to_string(id * 7 + 3)), d::kPanel, 0.1); }
d::Colour hairTint(int id) {
    static const uint32_t kHair[] = {0x6B4230, 0x3B2A2A, 0xE0B560, 0xB8563A, 0x7A4A7E, 0x9A6A3A};
    return d::hex(kHair[static_cast<unsigned>(id) % 6]);
}

// Shapes are drawn in the big figure's points with y down; a piece's box is its own picture.
// A closed polygon through points given as fractions of the w × h box.
void polygon(cairo_t* cr, double w, double h, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [fx, fy] : points) {
        if (first) cairo_move_to(cr, w * fx, h * fy);
        else cairo_line_to(cr, w * fx, h * fy);
        first = false;
    }
    cairo_close_path(cr);
}

// The body (110 × 260): legs with shoes, a plain cream slip, arms, neck and a round head.
void body(cairo_t* cr) {
    const double H = kBodyH;
    auto up = [&](double y) { return H - y; };  // authoring y (up from the feet) to picture y
    for (double x : {42.0, 58.0}) {  // legs and shoes
        d::roundedRect(cr, {x, up(95), 10, 88}, 4);
        d::inkedFill(cr, kSkin);
        d::roundedRect(cr, {x - 2, up(10), 14, 9}, 4);
        d::inkedFill(cr, kShoe);
    }
    for (int side : {-1, 1}) {  // arms
        const double x = side < 0 ? 25 : 77;
        d::roundedRect(cr, {x, up(178), 8, 70}, 4);
        d::inkedFill(cr, kSkin);
        d::ellipsePath(cr, x + 4, up(106), 5, 5, d::PathStart::Joined);
        d::inkedFill(cr, kSkin);
    }
    d::roundedRect(cr, {50, up(192), 10, 16}, 3);  // neck
    d::inkedFill(cr, kSkin);
    d::roundedRect(cr, {32, up(182), 46, 92}, 14);  // the slip
    d::inkedFill(cr, d::kPanel);
    d::ellipsePath(cr, 55, up(212), 25, 26, d::PathStart::Joined);  // head
    d::inkedFill(cr, kSkin);
    d::ellipsePath(cr, 47, up(222), 6, 4, d::PathStart::Joined);  // light on the forehead, from the top left
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
    cairo_fill(cr);
}

// A face (44 × 40): eyes (open, or closed for the blink), rosy cheeks and a smile; the eyes' colour by id.
void face(cairo_t* cr, double w, double h, int id, bool blink) {
    const d::Colour eye = d::darker(d::tintOf("eye" + std::to_string(id)), 0.45);
    for (int side : {-1, 1}) {
        const double ex = w / 2 + side * w * 0.2, ey = h * 0.42;
        if (blink) {
            cairo_arc(cr, ex, ey - 1, w * 0.08, 0.15 * std::numbers::pi, 0.85 * std::numbers::pi);
            d::setSource(cr, d::kInk);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        } else {
            d::ellipsePath(cr, ex, ey, w * 0.07, h * 0.12, d::PathStart::Joined);
            d::inkedFill(cr, eye);
            d::ellipsePath(cr, ex - w * 0.025, ey - h * 0.05, w * 0.025, h * 0.035, d::PathStart::Joined);
            d::setSource(cr, d::kTextLight);
            cairo_fill(cr);
        }
        d::ellipsePath(cr, w / 2 + side * w * 0.3, h * 0.62, w * 0.08, h * 0.06, d::PathStart::Joined);
        d::setSource(cr, d::withAlpha(d::kWarn, 0.45));
        cairo_fill(cr);
    }
    cairo_arc(cr, w / 2, h * 0.6, w * 0.1, 0.2 * std::numbers::pi, 0.8 * std::numbers::pi);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The hair behind the head (80 × 90): a long rounded fall of the hair colour with a lighter streak.
void hairBack(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = hairTint(id);
    d::roundedRect(cr, {w * 0.12, h * 0.05, w * 0.76, h * 0.92}, w * 0.35);
    d::inkedFill(cr, c);
    cairo_move_to(cr, w * 0.25, h * 0.25);
    cairo_curve_to(cr, w * 0.2, h * 0.5, w * 0.22, h * 0.7, w * 0.26, h * 0.88);
    d::setSource(cr, d::withAlpha(d::lighter(c, 0.35), 0.8));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// The fringe over the forehead (70 × 40): a cap of hair with three locks.
void fringe(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = hairTint(id);
    cairo_move_to(cr, w * 0.06, h * 0.92);
    cairo_curve_to(cr, w * 0.02, h * 0.1, w * 0.98, h * 0.1, w * 0.94, h * 0.92);
    for (int i = 3; i >= 1; --i) cairo_curve_to(cr, w * (i * 0.25 + 0.05), h * 0.5, w * (i * 0.25 - 0.05), h * 0.5, w * (i * 0.25 - 0.1), h * 0.8);
    cairo_close_path(cr);
    d::inkedFill(cr, c);
    cairo_arc(cr, w * 0.32, h * 0.34, w * 0.08, std::numbers::pi, 1.6 * std::numbers::pi);
    d::setSource(cr, d::withAlpha(d::lighter(c, 0.4), 0.9));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// A head ornament (56 × 30): a bow of the part's colour with a round knot.
void bow(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = partTint(id);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, w / 2, h / 2);
        cairo_line_to(cr, w / 2 + side * w * 0.45, h * 0.12);
        cairo_line_to(cr, w / 2 + side * w * 0.45, h * 0.88);
        cairo_close_path(cr);
        d::inkedFill(cr, c);
    }
    d::ellipsePath(cr, w / 2, h / 2, w * 0.12, h * 0.28, d::PathStart::Joined);
    d::inkedFill(cr, d::darker(c, 0.2));
    d::ellipsePath(cr, w * 0.2, h * 0.35, w * 0.05, h * 0.08, d::PathStart::Joined);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
    cairo_fill(cr);
}

// Glasses (52 × 18): two round lenses with a bridge, rims of the part's colour.
void glasses(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = d::darker(partTint(id), 0.2);
    for (int side : {-1, 1}) {
        d::ellipsePath(cr, w / 2 + side * w * 0.24, h / 2, w * 0.18, h * 0.36, d::PathStart::Joined);
        d::setSource(cr, d::withAlpha(d::kTextLight, 0.35));
        cairo_fill_preserve(cr);
        d::setSource(cr, d::kInk);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke_preserve(cr);
        d::setSource(cr, c);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, w / 2 - w * 0.06, h / 2);
    cairo_line_to(cr, w / 2 + w * 0.06, h / 2);
    d::setSource(cr, d::kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A blouse (76 × 70): body and short sleeves of the part's colour, a collar, buttons.
void blouse(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = partTint(id);
    polygon(cr, w, h, {{0.28, 0.08}, {0.72, 0.08}, {0.98, 0.3}, {0.88, 0.45}, {0.8, 0.38}, {0.8, 0.96}, {0.2, 0.96},
                       {0.2, 0.38}, {0.12, 0.45}, {0.02, 0.3}});
    d::inkedFill(cr, c);
    polygon(cr, w, h, {{0.36, 0.08}, {0.5, 0.24}, {0.64, 0.08}});
    d::inkedFill(cr, d::kPanel);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w / 2, h * (0.4 + i * 0.17), 2.2, 0, kTurn);
        d::inkedFill(cr, d::kAccent);
    }
}

// A skirt (84 × 60): flared, of a darker shade of the part's colour, with pleats.
void skirt(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = d::darker(partTint(id), 0.15);
    polygon(cr, w, h, {{0.26, 0.05}, {0.74, 0.05}, {0.97, 0.92}, {0.03, 0.92}});
    d::inkedFill(cr, c);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, w * (0.26 + i * 0.12), h * 0.12);
        cairo_line_to(cr, w * (0.03 + i * 0.235), h * 0.88);
        d::setSource(cr, d::withAlpha(d::kInk, 0.35));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, w * 0.26, h * 0.05, w * 0.48, h * 0.12);
    d::inkedFill(cr, d::kAccent);
}

// A suit's dress (84 × 100): one long gown over torso and skirt, with a sash and a glint.
void gown(cairo_t* cr, double w, double h, int id) {
    const d::Colour c = partTint(id);
    polygon(cr, w, h, {{0.3, 0.04}, {0.7, 0.04}, {0.74, 0.42}, {0.98, 0.96}, {0.02, 0.96}, {0.26, 0.42}});
    d::inkedFill(cr, c);
    cairo_rectangle(cr, w * 0.25, h * 0.38, w * 0.5, h * 0.07);
    d::inkedFill(cr, d::kAccent);
    cairo_move_to(cr, w * 0.36, h * 0.1);
    cairo_line_to(cr, w * 0.34, h * 0.32);
    d::setSource(cr, d::withAlpha(d::kTextLight, 0.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A suit's train behind the legs (60 × 50): a soft fall of a darker shade.
void train(cairo_t* cr, double w, double h, int id) {
    cairo_move_to(cr, w * 0.2, 0);
    cairo_curve_to(cr, w * 0.05, h * 0.5, w * 0.02, h * 0.8, 0, h * 0.96);
    cairo_line_to(cr, w, h * 0.96);
    cairo_curve_to(cr, w * 0.98, h * 0.8, w * 0.95, h * 0.5, w * 0.8, 0);
    cairo_close_path(cr);
    d::inkedFill(cr, d::darker(partTint(id), 0.25));
}

// Draws piece k of a part (or its blink picture) into a box of its big size.
void piece(cairo_t* cr, double w, double h, const ClothesPart& p, int k, bool blink) {
    switch (p.type) {
        case 0: return bow(cr, w, h, p.id);
        case 1: return k == 1 ? blouse(cr, w, h, p.id) : skirt(cr, w, h, p.id);
        case 2: return k == 1 ? gown(cr, w, h, p.id) : train(cr, w, h, p.id);
        case 3: return glasses(cr, w, h, p.id);
        case 4: return k == 1 ? hairBack(cr, w, h, p.id) : fringe(cr, w, h, p.id);
        default: return face(cr, w, h, p.id, blink);
    }
}

// A part's icon (50 × 50): a cream disc with the part's first piece fitted in (a face on a bit of skin).
void icon(cairo_t* cr, double w, double h, const ClothesPart& p) {
    cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, kTurn);
    d::inkedFill(cr, d::kPanel);
    const ClothesPiece& first = p.pieces.front();
    const double s = std::min((w - 12) / first.w, (h - 12) / first.h);
    cairo_save(cr);
    cairo_translate(cr, w / 2 - first.w * s / 2, h / 2 - first.h * s / 2);
    cairo_scale(cr, s, s);
    if (p.type == 5) {
        d::ellipsePath(cr, first.w / 2, first.h / 2, first.w / 2, first.h / 2, d::PathStart::Joined);
        d::inkedFill(cr, kSkin);
    }
    piece(cr, first.w, first.h, p, 1, false);
    cairo_restore(cr);
    // A part sold in the shop carries its price in gold along the disc's foot, on a dark pill, so the player
    // reads it before trying the part on.
    if (p.cost > 0) {
        const d::Rect pill{w * 0.1, h - 16.5, w * 0.8, 14};
        d::roundedRect(cr, pill, pill.h / 2);
        d::inkedFill(cr, d::kPanelDark);
        d::price(cr, pill.inset(1.2), d::Money::Gold, std::to_string(p.cost));
    }
}

}  // namespace clothesart

bool drawClothesPicture(const std::string& name, int w, int h, int scale, Picture* out) {
    namespace c = clothesart;
    namespace d = draw;
    auto make = [&](double bigW, double bigH, auto paint) {
        Canvas canvas(w, h, scale);
        cairo_scale(canvas.cr, w / bigW, h / bigH);
        paint(canvas.cr);
        *out = canvas.picture();
        return true;
    };
    if (name == "shenzi.png") return make(kBodyW, kBodyH, [](cairo_t* cr) { c::body(cr); });
    if (name == "iconShadow.png")
        return make(50, 50, [](cairo_t* cr) {
            cairo_arc(cr, 25, 26, 23, 0, c::kTurn);
            d::setSource(cr, d::withAlpha(d::kInk, 0.35));
            cairo_fill(cr);
        });
    if (name == "iconLight.png")
        return make(50, 50, [](cairo_t* cr) {
            d::ring(cr, {2, 2, 46, 46}, 3, d::withAlpha(d::kAccent, 0.9));
            cairo_arc(cr, 16, 15, 5, 0, c::kTurn);
            d::setSource(cr, d::withAlpha(d::kTextLight, 0.7));
            cairo_fill(cr);
        });
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || dash == 0 || name.size() < dash + 6 || name.compare(name.size() - 4, 4, ".png") != 0)
        return false;
    const int id = std::atoi(name.c_str()), k = std::atoi(name.c_str() + dash + 1);
    for (const ClothesPart& p : clothesCatalogue()) {
        if (p.id != id) continue;
        if (k == 0) return make(50, 50, [&](cairo_t* cr) { c::icon(cr, 50, 50, p); });
        const bool blink = p.type == 5 && k == 2;
        if (!blink && (k < 1 || k > static_cast<int>(p.pieces.size()))) return false;
        const ClothesPiece& pc = p.pieces[blink ? 0 : k - 1];
        return make(pc.w, pc.h, [&](cairo_t* cr) { c::piece(cr, pc.w, pc.h, p, blink ? 1 : k, blink); });
    }
    return false;
}

}  // namespace content
