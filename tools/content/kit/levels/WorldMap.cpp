/*
 * Builds the world map's description as a `Value` and draws a preview picture from such a
 * description. `bigMap` lays out the background pieces, two edge chains per strip, level dots and
 * buildings in content points with y up, and turns them into file units on the way out.
 * `drawBigMap` goes the other way: it reads positions back from the description, flips y against
 * the picture's height and paints pieces, strips, buildings and dots in that order. Both sides
 * rely on parallel arrays, so a file name and its centre, or the two edges of a strip, must keep
 * the same index.
 */
#include "levels/WorldMap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace content {

namespace {

// Holds content points (y up), picture points (y down) and texture coordinates alike, so the frame
// depends on where a value came from; `readPoint` gives content points, and the `at` helper in
// `drawBigMap` gives picture points.
struct P {
    double x, y;
};

// Content points to file units (the inverse of v × 0.5 − 0.64), rounded to hundredths.
double fileUnit(double c) { return std::round((c + 0.64) * 2 * 100) / 100; }
// Positions enter the description through here, so layout code stays in content points. For
// example, x = 80 is written as (80 + 0.64) × 2 = 161.28.
Value point(P c) { return Value::dictionary({{"x", fileUnit(c.x)}, {"y", fileUnit(c.y)}}); }

// Packs stack upwards 520 points apart: 90, 610, 1130. A pack's last row sits 352 above its base
// and its buildings 440 above, which leaves 80 points before the next base.
double packBase(int pack) { return 90.0 + pack * 520.0; }

// The 25 dots of a pack: five rows of five, rows alternating direction, from the bottom up.
std::vector<P> dots(int pack) {
    std::vector<P> out;
    for (int l = 0; l < kMapLevels; ++l) {
        // Odd rows run backwards so that consecutive dots stay neighbours: dot 4 is row 0, column
        // 4 (x = 400), and dot 5 is row 1, also column 4, straight above it. The chain in `edge`
        // depends on this, as it joins dots in index order.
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
    // Each segment adds its unit normal to both of its dots, so an inner dot gets the sum of two
    // and the end dots get one. The normal points left of the direction of travel: on a row
    // running right a positive side lies above the dots, on a row running left below them.
    std::vector<P> normal(n, {0, 0});
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = d[i + 1].x - d[i].x, dy = d[i + 1].y - d[i].y, len = std::hypot(dx, dy);
        const P nn{-dy / len, dx / len};
        normal[i].x += nn.x, normal[i].y += nn.y;
        normal[i + 1].x += nn.x, normal[i + 1].y += nn.y;
    }
    std::vector<P> shifted(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The sum is scaled back to unit length, so a dot moves by exactly `side` along the
        // bisector. At a right-angled turn with side 11 that is about 7.8 points off either
        // segment, so the band narrows there. The lower bound avoids dividing by zero if two
        // normals cancel.
        const double len = std::max(1e-9, std::hypot(normal[i].x, normal[i].y));
        shifted[i] = {d[i].x + normal[i].x / len * side, d[i].y + normal[i].y / len * side};
    }
    // The start is stored twice to fill the unused entry 0; segment k then begins at index 1 + 3k.
    // 25 dots give 24 segments and 74 entries.
    std::vector<P> out{shifted[0], shifted[0]};
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const P a = shifted[i], b = shifted[i + 1];
        // Control points at the thirds of the chord make the cubic a straight line, so the strip
        // follows the offset dots without bulging.
        out.push_back({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3});
        out.push_back({a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3});
        out.push_back(b);
    }
    return out;
}

// Order matters: the building comes first, then the cups, then their shadows at the same places.
// `drawBigMap` stops after the first four records and so leaves the shadows out.
std::vector<std::pair<std::string, P>> builds(int pack) {
    const double y = packBase(pack) + 440;
    return {{"bigmap_build" + std::to_string(pack) + ".png", {390, y}},
            {"bigmap_cup0.png", {80, y}},       {"bigmap_cup1.png", {140, y}},       {"bigmap_cup2.png", {200, y}},
            {"bigmap_cupshadow0.png", {80, y}}, {"bigmap_cupshadow1.png", {140, y}}, {"bigmap_cupshadow2.png", {200, y}}};
}

P readPoint(const Value& v) { return {mapContent(v["x"].doubleValue()), mapContent(v["y"].doubleValue())}; }

}  // namespace

// Name i belongs to piece i counted from the bottom, the order in which `bigMap` computes the
// centres.
std::vector<std::string> bigMapPieceNames() {
    std::vector<std::string> out;
    for (int i = 0; i < kMapPieces; ++i) out.push_back("bigmap_bg" + std::to_string(i) + ".jpg");
    return out;
}

// These must stay the names that `builds` writes into the records; the cups and shadows are shared
// by the packs, so they are listed once.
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
        // Piece 0 is centred half a piece above y = 0 and each further one a full piece height
        // higher, so they stack without gaps.
        centres.append(point({kMapPieceW / 2.0, kMapPieceH / 2.0 + i * kMapPieceH}));
    }
    map.set("bg_filenames", files);
    map.set("bg_pos_array", centres);
    Value edges1 = Value::array(), edges2 = Value::array(), levels = Value::array(), records = Value::array();
    for (int p = 0; p < kMapPacks; ++p) {
        Value e1 = Value::array(), e2 = Value::array(), l = Value::array(), b = Value::array();
        // The same offset to either side gives a band 22 points wide on straight stretches. Both
        // chains come from the same dots and so have equal lengths, which `drawBigMap` requires
        // before it pairs them.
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

namespace {

// A picture as a Cairo surface (premultiplied), for drawing it through a transform; the caller destroys it.
cairo_surface_t* bigMapSurfaceOf(const Picture& p) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        // Rows are found through the stride, since Cairo may pad them beyond width × 4 bytes.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            const uint32_t a = c[3];
            // ARGB32 expects colours already multiplied by alpha; adding 127 rounds to nearest. A
            // colour of 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
            auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
            row[x] = (a << 24) | (pre(c[0]) << 16) | (pre(c[1]) << 8) | pre(c[2]);
        }
    }
    // Cairo must be told that the pixels were written directly, or it may go on using what it had
    // cached.
    cairo_surface_mark_dirty(s);
    return s;
}

// Points of one cubic segment at equal arc-length steps of about one point, the ends left out (as the game
// samples a strip's edges).
std::vector<P> bigMapEdgeSamples(P a, P b, P c, P d) {
    auto at = [&](double t) {
        const double u = 1 - t;
        return P{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                 u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
    };
    constexpr int kSteps = 256;
    // Running arc length at 257 evenly spaced parameters, used below to turn a distance back into
    // a parameter.
    std::vector<double> length{0};
    P prev = a;
    for (int i = 1; i <= kSteps; ++i) {
        const P q = at(double(i) / kSteps);
        length.push_back(length.back() + std::hypot(q.x - prev.x, q.y - prev.y));
        prev = q;
    }
    // A segment 80.5 points long gives n = 80 and so 79 samples about 1.006 apart. Below a length
    // of 2 the result is empty, which callers must handle.
    const int n = static_cast<int>(std::floor(length.back()));
    std::vector<P> out;
    for (int j = 1; j < n; ++j) {
        const double want = length.back() * j / n;
        const auto it = std::lower_bound(length.begin(), length.end(), want);
        // Entry k is the first at or beyond the wanted length, held to at least 1 so that k − 1
        // exists. The wanted length stays below the total, so the search does not run off the end;
        // f then interpolates within that step.
        const std::size_t k = std::max<std::size_t>(1, static_cast<std::size_t>(it - length.begin()));
        const double f = (want - length[k - 1]) / std::max(1e-9, length[k] - length[k - 1]);
        out.push_back(at((k - 1 + f) / kSteps));
    }
    return out;
}

// One triangle of a strip with its texture: the texture's (u, v) in 0 … 1 at each corner, repeated.
void bigMapTexturedTriangle(cairo_t* cr, cairo_surface_t* texture, int tw, int th, const P (&at)[3], const P (&uv)[3]) {
    // The affine map from texture pixels to picture points through the three corners.
    const double u0 = uv[0].x * tw, v0 = uv[0].y * th, u1 = uv[1].x * tw, v1 = uv[1].y * th, u2 = uv[2].x * tw, v2 = uv[2].y * th;
    const double det = (u1 - u0) * (v2 - v0) - (u2 - u0) * (v1 - v0);
    // Texture corners on one line determine no affine map, and the divisions below would blow up.
    if (std::abs(det) < 1e-9) return;
    const double xx = ((at[1].x - at[0].x) * (v2 - v0) - (at[2].x - at[0].x) * (v1 - v0)) / det;
    const double xy = ((at[2].x - at[0].x) * (u1 - u0) - (at[1].x - at[0].x) * (u2 - u0)) / det;
    const double yx = ((at[1].y - at[0].y) * (v2 - v0) - (at[2].y - at[0].y) * (v1 - v0)) / det;
    const double yy = ((at[2].y - at[0].y) * (u1 - u0) - (at[1].y - at[0].y) * (u2 - u0)) / det;
    cairo_matrix_t m;
    cairo_matrix_init(&m, xx, yx, xy, yy, at[0].x - xx * u0 - xy * v0, at[0].y - yx * u0 - yy * v0);
    // Cairo's pattern matrix leads from the picture to the texture, the reverse of the map just
    // built. The inversion fails when the picture corners lie on one line, and such a triangle has
    // no area to paint.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(texture);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // Save and restore confine the clip to this triangle; without them successive clips would
    // intersect and later triangles would vanish.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, at[0].x, at[0].y);
    cairo_line_to(cr, at[1].x, at[1].y);
    cairo_line_to(cr, at[2].x, at[2].y);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

}  // namespace

Picture drawBigMap(const Value& map, const std::function<Picture(const std::string&)>& picture) {
    const int W = kMapPieceW, H = kMapPieceH * kMapPieces;
    Picture out(W, H);
    auto place = [&](const Picture& p, P centre) {
        // Turns a centre with y up into the top-left pixel with y down: a picture 40 high centred
        // at y = 530 starts at row H − 550.
        blend(p, &out, static_cast<int>(std::lround(centre.x - p.width / 2.0)),
              static_cast<int>(std::lround(H - centre.y - p.height / 2.0)));
    };
    for (std::size_t i = 0; i < map["bg_filenames"].size(); ++i)
        place(picture(map["bg_filenames"][i].asString()), readPoint(map["bg_pos_array"][i]));
    // The strips over the pieces as the game lays them: each edge sampled about every point, the band cut into
    // quads of about ten samples, each quad showing u and v from 0.1 to 0.9 of the strip's texture. Packs 0 and 1
    // are shown open and pack 2 locked, so both looks are seen. A strip without its texture is a plain band.
    Canvas canvas(W, H, 1);
    cairo_t* cr = canvas.cr;
    auto at = [&](const Value& v) {
        const P c = readPoint(v);
        return P{c.x, H - c.y};
    };
    constexpr int kOpenPacks = 2;
    for (std::size_t s = 0; s < map["path_points_array1"].size(); ++s) {
        const Value& e1 = map["path_points_array1"][s];
        const Value& e2 = map["path_points_array2"][s];
        // Five entries are the least that hold one segment: the unused one, the start and three
        // more. Equal sizes let one index address both edges.
        if (e1.size() < 5 || e2.size() != e1.size()) continue;
        const std::size_t n = e1.size();
        const Picture texture = picture(s < kOpenPacks ? "bigmap_path" + std::to_string(s + 1) + ".png" : "bigmap_path0.png");
        if (texture.width > 0) {
            cairo_surface_t* surface = bigMapSurfaceOf(texture);
            // Hard triangle edges inside the band, so neighbouring triangles leave no seam.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            for (std::size_t m = 1; m + 3 <= n - 1; m += 3) {
                const std::vector<P> s1 = bigMapEdgeSamples(at(e1[m]), at(e1[m + 1]), at(e1[m + 2]), at(e1[m + 3]));
                const std::vector<P> s2 = bigMapEdgeSamples(at(e2[m]), at(e2[m + 1]), at(e2[m + 2]), at(e2[m + 3]));
                if (s1.empty() || s2.empty()) continue;
                // The longer edge sets the number of quads and both edges are cut into that many,
                // so the cuts stay paired round a bend. With 79 and 85 samples k is 8 and the
                // steps are 9 and 10.
                const std::size_t c1 = s1.size(), c2 = s2.size(), k = std::max(c1, c2) / 10;
                const std::size_t step1 = k ? c1 / k : 0, step2 = k ? c2 / k : 0;
                auto quad = [&](std::size_t a1, std::size_t b1, std::size_t a2, std::size_t b2) {
                    const P c[4] = {s1[a1], s2[a2], s1[b1], s2[b2]};
                    // u runs along the strip and v across it from the first edge to the second, so
                    // every quad repeats the same part of the texture. The two triangles share the
                    // diagonal between corners 1 and 2.
                    const P t[4] = {{0.1, 0.1}, {0.1, 0.9}, {0.9, 0.1}, {0.9, 0.9}};
                    bigMapTexturedTriangle(cr, surface, texture.width, texture.height, {c[0], c[1], c[2]}, {t[0], t[1], t[2]});
                    bigMapTexturedTriangle(cr, surface, texture.width, texture.height, {c[1], c[2], c[3]}, {t[1], t[2], t[3]});
                };
                for (std::size_t q = 1; q < k; ++q) quad((q - 1) * step1, q * step1, (q - 1) * step2, q * step2);
                // The last quad runs to the final samples and takes up what the whole-number steps
                // leave over: in the example above, 63 to 78 and 70 to 84. With fewer than 20
                // samples on the longer edge it is the whole segment.
                const std::size_t from1 = k > 1 ? (k - 1) * step1 : 0, from2 = k > 1 ? (k - 1) * step2 : 0;
                quad(from1, c1 - 1, from2, c2 - 1);
            }
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            cairo_surface_destroy(surface);
            continue;
        }
        P p = at(e1[1]);
        cairo_move_to(cr, p.x, p.y);
        for (std::size_t m = 1; m + 3 <= n - 1; m += 3) {
            const P a = at(e1[m + 1]), b = at(e1[m + 2]), c = at(e1[m + 3]);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
        }
        // Index of the last complete segment's end, matching where the loop above stopped: 73 for
        // 74 entries, and still 73 for 75.
        const std::size_t last = 1 + 3 * ((n - 2) / 3);
        p = at(e2[last]);
        cairo_line_to(cr, p.x, p.y);
        // The second edge is walked backwards to close the outline, so each segment's control
        // points are taken in reverse order. Stopping at 4 ends on entry 1, the start, and keeps
        // the unsigned index from wrapping.
        for (std::size_t m = last; m >= 4; m -= 3) {
            const P a = at(e2[m - 1]), b = at(e2[m - 2]), c = at(e2[m - 3]);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.93, 0.82, 0.55, 0.9);
        // Keeps the outline so the stroke below can draw the border on the same path.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.45, 0.3, 0.12, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // The strips go onto the picture here so that buildings, cups and dots placed afterwards lie
    // over them.
    blend(canvas.picture(), &out, 0, 0);
    for (std::size_t p = 0; p < map["builds_array"].size(); ++p)
        for (std::size_t k = 0; k < map["builds_array"][p].size() && k < 4; ++k)  // building and won cups
            place(picture(map["builds_array"][p][k]["file"].asString()), readPoint(map["builds_array"][p][k]["cord"]));
    // The dots with their pictures (open in the open packs, with one to three stars; locked in the others), or
    // plain discs when the pictures are missing.
    constexpr double kStarX[3] = {-10, -1, 9};
    const Picture openDot = picture("dot0_1.png"), lockedDot = picture("dot1_1.png"), star = picture("dot0_0.png");
    // Fallback discs are gathered on their own canvas and blended at the end, since `place` writes
    // straight into the output picture.
    Canvas discs(W, H, 1);
    const double hues[3][3] = {{0.95, 0.35, 0.4}, {0.3, 0.6, 0.95}, {0.4, 0.8, 0.35}};
    for (std::size_t p = 0; p < map["level_points_array"].size(); ++p)
        for (std::size_t l = 0; l < map["level_points_array"][p].size(); ++l) {
            const P content = readPoint(map["level_points_array"][p][l]);
            // The star count below cycles through 1, 2 and 3 by overall dot number: dots 0, 1 and
            // 2 of pack 0 get one, two and three, and pack 1 starts at 1 + 25 % 3 = 2.
            const bool open = p < kOpenPacks;
            const Picture& dot = open ? openDot : lockedDot;
            if (dot.width > 0) {
                place(dot, content);
                if (open && star.width > 0)
                    for (int n = 0; n < static_cast<int>(1 + (p * 25 + l) % 3); ++n)
                        place(star, {content.x + kStarX[n], content.y - 8});  // as the game places them
                continue;
            }
            const P c = at(map["level_points_array"][p][l]);
            cairo_arc(discs.cr, c.x, c.y, 9, 0, 2 * M_PI);
            cairo_set_source_rgb(discs.cr, hues[p % 3][0], hues[p % 3][1], hues[p % 3][2]);
            cairo_fill_preserve(discs.cr);
            cairo_set_source_rgb(discs.cr, 1, 1, 1);
            cairo_set_line_width(discs.cr, 2);
            cairo_stroke(discs.cr);
        }
    blend(discs.picture(), &out, 0, 0);
    return out;
}

}  // namespace content
