/*
 * Builds the description of the big map (background pieces, path strips, level dots, buildings)
 * and draws a picture from such a description. bigMap lays everything out in content points with y
 * upwards and stores it in file units through point. drawBigMap reads the points back through
 * readPoint, flips y and paints in layers: pieces, strips, dots, then buildings and cups. The
 * pictures it places come from the caller's function.
 */
#include "WorldMap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace content {

namespace {

struct P {
    double x, y;
};

// Content points to file units (the inverse of v × 0.5 − 0.64), rounded to hundredths.
double fileUnit(double c) { return std::round((c + 0.64) * 2 * 100) / 100; }
// Content x 80 is stored as (80 + 0.64) × 2 = 161.28, and 161.28 × 0.5 − 0.64 gives 80 back.
Value point(P c) { return Value::dictionary({{"x", fileUnit(c.x)}, {"y", fileUnit(c.y)}}); }

// Packs stack upwards 520 points apart: pack 0 starts at 90, pack 1 at 610. Whatever a pack places
// must stay within that span; its buildings stand highest, centred 440 above the base.
double packBase(int pack) { return 90.0 + pack * 520.0; }

// The 25 dots of a pack: five rows of five, rows alternating direction, from the bottom up.
std::vector<P> dots(int pack) {
    std::vector<P> out;
    for (int l = 0; l < kMapLevels; ++l) {
        // Odd rows run right to left so that successive dots stay neighbours: level 4 is row 0,
        // column 4, and level 5 is row 1, column 4, just above it.
        const int row = l / 5, col = row % 2 == 0 ? l % 5 : 4 - l % 5;
        // A little wave so the path is not a grid.
        out.push_back({80.0 + col * 80.0, packBase(pack) + row * 88.0 + 14.0 * std::sin(l * 1.3 + pack)});
    }
    return out;
}

// One edge of a pack's strip: the dots' chain offset by `side` points along its normal, as a cubic chain
// (entry 0 unused, then start, and per segment two control points and its end: 3k + 2 points).
std::vector<P> edge(int pack, double side) {
    const std::vector<P> d = dots(pack);
    const std::size_t n = d.size();
    std::vector<P> normal(n, {0, 0});
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = d[i + 1].x - d[i].x, dy = d[i + 1].y - d[i].y, len = std::hypot(dx, dy);
        // The normal points to the left of the direction of travel: a step of (80, 0) gives (0,
        // 1). Each segment adds its normal to both its ends, so an inner dot gets the sum of two
        // and an end dot just one.
        const P nn{-dy / len, dx / len};
        normal[i].x += nn.x, normal[i].y += nn.y;
        normal[i + 1].x += nn.x, normal[i + 1].y += nn.y;
    }
    std::vector<P> shifted(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by the length keeps the edge `side` points from the dot however the path bends;
        // the floor prevents a division by zero if two normals cancel.
        const double len = std::max(1e-9, std::hypot(normal[i].x, normal[i].y));
        shifted[i] = {d[i].x + normal[i].x / len * side, d[i].y + normal[i].y / len * side};
    }
    // The start is doubled so that the real chain begins at index 1; 25 dots give 2 + 24 × 3 = 74
    // points.
    std::vector<P> out{shifted[0], shifted[0]};
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const P a = shifted[i], b = shifted[i + 1];
        // Control points at one and two thirds of the way make the cubic a straight line.
        out.push_back({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3});
        out.push_back({a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3});
        out.push_back(b);
    }
    return out;
}

// The order matters: drawBigMap paints only the first four entries, so the building and the three
// cups must come before the shadows, which share the cups' positions.
std::vector<std::pair<std::string, P>> builds(int pack) {
    const double y = packBase(pack) + 440;
    return {{"bigmap_build" + std::to_string(pack) + ".png", {390, y}},
            {"bigmap_cup0.png", {80, y}},       {"bigmap_cup1.png", {140, y}},       {"bigmap_cup2.png", {200, y}},
            {"bigmap_cupshadow0.png", {80, y}}, {"bigmap_cupshadow1.png", {140, y}}, {"bigmap_cupshadow2.png", {200, y}}};
}

// The result still has y upwards; drawBigMap does the flip.
P readPoint(const Value& v) { return {mapContent(v["x"].doubleValue()), mapContent(v["y"].doubleValue())}; }

}  // namespace

std::vector<std::string> bigMapPieceNames() {
    std::vector<std::string> out;
    for (int i = 0; i < kMapPieces; ++i) out.push_back("bigmap_bg" + std::to_string(i) + ".jpg");
    return out;
}

std::vector<std::string> bigMapBuildNames() {
    std::vector<std::string> out;
    for (int p = 0; p < kMapPacks; ++p) out.push_back("bigmap_build" + std::to_string(p) + ".png");
    for (int k = 0; k < 3; ++k) out.push_back("bigmap_cup" + std::to_string(k) + ".png");
    for (int k = 0; k < 3; ++k) out.push_back("bigmap_cupshadow" + std::to_string(k) + ".png");
    return out;
}

Value bigMap() {
    Value map = Value::dictionary();
    Value files = Value::array(), centres = Value::array();
    const std::vector<std::string> pieces = bigMapPieceNames();
    for (int i = 0; i < kMapPieces; ++i) {
        files.append(pieces[i]);
        // Piece 0 lies at the bottom and each next centre is one piece height further up, so the
        // pieces meet without gaps.
        centres.append(point({kMapPieceW / 2.0, kMapPieceH / 2.0 + i * kMapPieceH}));
    }
    map.set("bg_filenames", files);
    map.set("bg_pos_array", centres);
    Value edges1 = Value::array(), edges2 = Value::array(), levels = Value::array(), records = Value::array();
    for (int p = 0; p < kMapPacks; ++p) {
        Value e1 = Value::array(), e2 = Value::array(), l = Value::array(), b = Value::array();
        // Offsets of 11 and −11 make the strip 22 points wide at each dot, with the dots on its
        // middle line.
        for (const P& q : edge(p, 11)) e1.append(point(q));
        for (const P& q : edge(p, -11)) e2.append(point(q));
        for (const P& q : dots(p)) l.append(point(q));
        for (const auto& [file, at] : builds(p)) b.append(Value::dictionary({{"cord", point(at)}, {"file", file}}));
        edges1.append(e1), edges2.append(e2), levels.append(l), records.append(b);
    }
    map.set("path_points_array1", edges1);
    map.set("path_points_array2", edges2);
    map.set("level_points_array", levels);
    map.set("builds_array", records);
    map.set("working_pos", point({240, 840}));
    return map;
}

std::string bigMapJSON() { return bigMap().toOrderedJSON().dump(1) + "\n"; }

std::vector<std::string> bigMapProblems(const Value& map) { return bigmap::descriptionProblems(map); }

Picture drawBigMap(const Value& map, const std::function<Picture(const std::string&)>& picture) {
    const int W = kMapPieceW, H = kMapPieceH * kMapPieces;
    Picture out(W, H);
    // Turns a centre with y upwards into a top-left corner with y downwards: on a map 1000 high, a
    // picture 100 high centred at y 50 starts at 1000 − 50 − 50 = 900 and ends at the bottom edge.
    auto place = [&](const Picture& p, P centre) {
        blend(p, &out, static_cast<int>(std::lround(centre.x - p.width / 2.0)),
              static_cast<int>(std::lround(H - centre.y - p.height / 2.0)));
    };
    for (std::size_t i = 0; i < map["bg_filenames"].size(); ++i)
        place(picture(map["bg_filenames"][i].asString()), readPoint(map["bg_pos_array"][i]));
    // The strips as bands between their two edges, and the dots, drawn with Cairo over the pieces.
    Canvas canvas(W, H, 1);
    cairo_t* cr = canvas.cr;
    auto at = [&](const Value& v) {
        const P c = readPoint(v);
        return P{c.x, H - c.y};
    };
    for (std::size_t s = 0; s < map["path_points_array1"].size(); ++s) {
        const Value& e1 = map["path_points_array1"][s];
        const Value& e2 = map["path_points_array2"][s];
        // Fewer than five points hold no whole segment, and edges of unequal length cannot be
        // paired, so such a strip is left out.
        if (e1.size() < 5 || e2.size() != e1.size()) continue;
        const std::size_t n = e1.size();
        P p = at(e1[1]);
        cairo_move_to(cr, p.x, p.y);
        for (std::size_t m = 1; m + 3 <= n - 1; m += 3) {
            const P a = at(e1[m + 1]), b = at(e1[m + 2]), c = at(e1[m + 3]);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
        }
        // Index of the last whole segment's end: n = 74 gives 1 + 3 × 24 = 73. Points left over
        // after it are ignored.
        const std::size_t last = 1 + 3 * ((n - 2) / 3);
        p = at(e2[last]);
        cairo_line_to(cr, p.x, p.y);
        // The second edge is walked backwards with its control points swapped, so both edges form
        // one closed outline. The last round has m = 4 and ends at index 1, which keeps the unused
        // entry 0 out.
        for (std::size_t m = last; m >= 4; m -= 3) {
            const P a = at(e2[m - 1]), b = at(e2[m - 2]), c = at(e2[m - 3]);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.93, 0.82, 0.55, 0.9);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.45, 0.3, 0.12, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    const double hues[3][3] = {{0.95, 0.35, 0.4}, {0.3, 0.6, 0.95}, {0.4, 0.8, 0.35}};
    for (std::size_t p = 0; p < map["level_points_array"].size(); ++p)
        for (std::size_t l = 0; l < map["level_points_array"][p].size(); ++l) {
            const P c = at(map["level_points_array"][p][l]);
            // The stroke at the end of each round clears the path, so no line joins this dot to
            // the one before.
            cairo_arc(cr, c.x, c.y, 9, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, hues[p % 3][0], hues[p % 3][1], hues[p % 3][2]);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    // The canvas goes on before the buildings are placed, so that they cover the strips and dots.
    blend(canvas.picture(), &out, 0, 0);
    for (std::size_t p = 0; p < map["builds_array"].size(); ++p)
        for (std::size_t k = 0; k < map["builds_array"][p].size() && k < 4; ++k)  // building and won cups
            place(picture(map["builds_array"][p][k]["file"].asString()), readPoint(map["builds_array"][p][k]["cord"]));
    return out;
}

}  // namespace content
