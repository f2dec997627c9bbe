#include "levels/LevelGen.h"

#include "util/Hash.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace content {

namespace {

Point pointOf(const Value& v) { return {v["x"].doubleValue(), v["y"].doubleValue()}; }
Value valueOf(Point p) {
    Value v = Value::dictionary();
    // One decimal: the files stay short and read back the same everywhere.
    v.set("x", std::round(p.x * 10) / 10);
    v.set("y", std::round(p.y * 10) / 10);
    return v;
}

bool isGoldLevel(int level) { return level == 5 || level == 11 || level == 17 || level == 23; }
bool isTimeLevel(int level) { return level == 8 || level == 20; }
bool isBossLevel(int level) { return level == 24; }
// Bad balls come on levels 3 and 14 of every pack; pack 1 brings one more on level 19 (the score-loss ball), so
// that every bad ball that has a guide page is met within the first two packs.
bool isBadBallLevel(int pack, int level) { return level == 3 || level == 14 || (pack == 1 && level == 19); }

// The bad ball of a level (its "key_prop_type", 0 for none), for a level of the common mode.
int badBallTypeOf(int pack, int level) {
    if (!isBadBallLevel(pack, level)) return 0;
    if (pack == 1 && level == 19) return 7;
    return (pack + level) % 7 + 1;
}

// The start guide page that explains a bad ball type: gun rotation (2), slow shots (4), demon (5) and score
// loss (7); the others have none.
int badBallGuideOf(int type) {
    switch (type) {
    case 2: return 10;
    case 4: return 12;
    case 5: return 13;
    case 7: return 15;
    default: return 0;
    }
}

}  // namespace

bool readShapes(const std::string& path, std::vector<Shape>* shapes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    return parseShapes(text.str(), path, shapes, error);
}

bool parseShapes(const std::string& text, const std::string& path, std::vector<Shape>* shapes, std::string* error) {
    bool ok = false;
    const Value doc = Value::fromJSONString(text, &ok);
    if (!ok || doc["shapes"].size() == 0) {
        *error = path + ": not a shapes file";
        return false;
    }
    for (const Value& s : doc["shapes"].asArray()) {
        Shape shape;
        shape.name = s["name"].stringValue();
        for (const Value& p : s["paths"].asArray()) {
            std::vector<Point> points;
            for (const Value& q : p.asArray()) points.push_back(pointOf(q));
            if (points.size() < 4) {
                *error = path + ": shape " + shape.name + " has a path of fewer than 4 waypoints";
                return false;
            }
            shape.paths.push_back(points);
        }
        if (shape.paths.empty() || shape.paths.size() > 2) {
            *error = path + ": shape " + shape.name + " needs one or two paths";
            return false;
        }
        shape.obel = pointOf(s["obel_pos"]);
        shape.base = pointOf(s["base_pos"]);
        shape.boss = pointOf(s["boss_pos"]);
        for (const Value& g : s["gift_points"].asArray()) shape.gifts.push_back(pointOf(g));
        for (const Value& t : s["tunnels"].asArray()) {
            const int a = t[0].intValue(), b = t[1].intValue();
            if (a < 0 || b <= a || b >= static_cast<int>(shape.paths[0].size())) {
                *error = path + ": shape " + shape.name + " has a bad tunnel";
                return false;
            }
            shape.tunnels.push_back({a, b});
        }
        shape.mirror = s["mirror"].boolValue();
        shape.shift = s["shift"].intValue();
        if (s.contains("ball_scale")) shape.ballScale = s["ball_scale"].doubleValue();
        if (!(shape.ballScale > 0.2 && shape.ballScale <= 2)) {
            *error = path + ": shape " + shape.name + " has a ball_scale outside 0.2-2";
            return false;
        }
        shapes->push_back(shape);
    }
    return true;
}

std::vector<Point> anchorsThrough(const std::vector<Point>& w) {
    std::vector<Point> a{w.front()};  // entry 0 is not used by the reader
    const std::size_t n = w.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Point p0 = w[i > 0 ? i - 1 : i], p1 = w[i], p2 = w[i + 1], p3 = w[i + 2 < n ? i + 2 : i + 1];
        // Catmull-Rom tangents: control points a sixth of the neighbours' span from the ends, near the chord.
        const Point c1{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6};
        const Point c2{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6};
        if (i == 0) a.push_back(p1);
        a.push_back(c1);
        a.push_back(c2);
        a.push_back(p2);
    }
    return a;
}

namespace {

// The shape of a level, mirrored and shifted as (pack, level) choose.
Shape placedShape(const Shape& s, int pack, int level) {
    Shape out = s;
    const uint32_t h = stableHash(std::to_string(pack) + "-" + std::to_string(level));
    const bool mirror = s.mirror && (h & 1);
    const double shift = s.shift ? static_cast<double>(static_cast<int>((h >> 1) % (2 * s.shift + 1)) - s.shift) : 0;
    auto place = [&](Point p) { return Point{(mirror ? 768 - p.x : p.x) + shift, p.y}; };
    for (auto& path : out.paths)
        for (Point& p : path) p = place(p);
    out.obel = place(s.obel);
    out.base = place(s.base);
    out.boss = place(s.boss);
    for (Point& g : out.gifts) g = place(g);
    return out;
}

Value pointList(const std::vector<Point>& points) {
    Value list = Value::array();
    for (Point p : points) list.append(valueOf(p));
    return list;
}

Level levelFromShape(const Shape& shape, int pack, int level) {
    Level out;
    out.pack = pack;
    out.level = level;
    out.shapeName = shape.name;
    Value f = Value::dictionary();
    f.set("path_count", static_cast<int>(shape.paths.size()));
    for (std::size_t i = 0; i < shape.paths.size(); ++i) out.anchors.push_back(anchorsThrough(shape.paths[i]));
    f.set("anchor_points1", pointList(out.anchors[0]));
    f.set("anchor_points2", pointList(out.anchors.size() > 1 ? out.anchors[1] : std::vector<Point>{}));
    f.set("obel_pos", valueOf(shape.obel));
    f.set("boss_pos", valueOf(shape.boss));
    f.set("base_pos", valueOf(shape.base));
    f.set("end_pos1", valueOf(shape.paths[0].back()));
    f.set("end_pos2", valueOf(shape.paths.size() > 1 ? shape.paths[1].back() : Point{}));
    f.set("gift_points", pointList(shape.gifts));
    std::vector<Point> tunnelEnds, pictures;
    for (auto [a, b] : shape.tunnels) {
        const Point pa = shape.paths[0][a], pb = shape.paths[0][b];
        tunnelEnds.push_back(pa);
        tunnelEnds.push_back(pb);
        // The picture covers the track between the ends (through the waypoints between them).
        double minX = pa.x, maxX = pa.x, minY = pa.y, maxY = pa.y;
        for (int k = a; k <= b; ++k) {
            minX = std::min(minX, shape.paths[0][k].x), maxX = std::max(maxX, shape.paths[0][k].x);
            minY = std::min(minY, shape.paths[0][k].y), maxY = std::max(maxY, shape.paths[0][k].y);
        }
        pictures.push_back({(minX + maxX) / 2, (minY + maxY) / 2});
        out.tunnelPictureSizes.push_back({static_cast<int>(std::lround((maxX - minX) * 0.47)) + 40,
                                          static_cast<int>(std::lround((maxY - minY) * 0.47)) + 40});
    }
    f.set("shadow_count", static_cast<int>(pictures.size()));
    f.set("shadow_points", pointList(pictures));
    f.set("shadow_start_end_points", pointList(tunnelEnds));
    f.set("shadow2_start_end_points", Value::array());
    out.pathFile = f;
    return out;
}

void setColours(Value& d, const std::string& prefix, int count) {
    d.set(prefix + "color_total", count);
    d.set(prefix + "color_start1", 1);
    d.set(prefix + "color_end1", count);
    d.set(prefix + "color_start2", 1);
    d.set(prefix + "color_end2", std::max(1, count - 1));
}

void setContinuity(Value& d, const std::string& prefix, double p5, double p4, double p2) {
    d.set(prefix + "continulty_part5", p5);
    d.set(prefix + "continulty_part4", p4);
    d.set(prefix + "continulty_part2", p2);
}

void setMagic(Value& d, const std::string& prefix, double scale, int start, int end) {
    d.set(prefix + "add_magic_effect_time_scale", scale);
    d.set(prefix + "add_magic_effect_start", start);
    d.set(prefix + "add_magic_effect_end", end);
}

Value difficultyRecord(int pack, int level, int balls, double speed, double fastPart, int colours, int magicEnd) {
    Value d = Value::dictionary();
    d.set("key_pack", pack);
    d.set("key_level", level);
    d.set("key_total_balls", balls);
    d.set("key_fast_part", fastPart);
    d.set("key_speed_scale", speed);
    d.set("key_path1_reverse", false);
    d.set("key_path2_reverse", false);
    setColours(d, "key_", colours);
    setContinuity(d, "key_", 0.9, 0.7, 0.4);
    setMagic(d, "key_", 1.0, 0, magicEnd);
    d.set("key_add_balloon_is", pack >= 1 && level % 4 == 2);
    d.set("key_add_balloon_start_part_Percent", 0.3);
    d.set("key_add_balloon_next_time", 25);
    d.set("key_bonus_Game_Time", 60 + 2 * level);
    const int one = 1000 + 200 * pack + 20 * level;
    d.set("key_one_Star_Score", one);
    d.set("key_two_Star_Score", 2 * one);
    d.set("key_three_Star_Score", 3 * one);
    setColours(d, "key_easyMode_", std::max(1, std::min(colours, std::max(3, colours - 1))));
    setContinuity(d, "key_easyMode_", 0.85, 0.6, 0.3);
    setMagic(d, "key_easyMode_", 1.0, 0, std::min(magicEnd, 4));
    return d;
}

Value modeRecord(int mode, int guide, int eruptNeedTimes, int unlockProps) {
    Value m = Value::dictionary();
    m.set("key_NewGameMode", mode);
    m.set("LEVEL_GUIDE", guide);
    m.set("key_eruptNeedTimes", eruptNeedTimes);
    m.set("key_unlockPropNumber", unlockProps);
    return m;
}

}  // namespace

bool parseLevelList(const std::string& text, std::vector<std::pair<int, int>>* levels, std::string* error) {
    std::set<std::pair<int, int>> chosen;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Digits only: no signs, spaces or leading "+" that sscanf would let through.
        const std::size_t dash = item.find('-');
        auto digits = [](const std::string& s) {
            return !s.empty() && s.size() <= 4 && s.find_first_not_of("0123456789") == std::string::npos;
        };
        if (dash == std::string::npos || !digits(item.substr(0, dash)) || !digits(item.substr(dash + 1))) {
            *error = "'" + item + "' is not a level P-L";
            return false;
        }
        const int pack = std::stoi(item.substr(0, dash)), level = std::stoi(item.substr(dash + 1));
        if (pack >= kPacks || level >= kLevelsPerPack) {
            *error = "no level " + item + " (packs 0-" + std::to_string(kPacks - 1) + ", levels 0-" +
                     std::to_string(kLevelsPerPack - 1) + ")";
            return false;
        }
        chosen.insert({pack, level});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    levels->assign(chosen.begin(), chosen.end());
    return true;
}

namespace {

// The shapes each pack brings (the campaign's first levels, 0-0 and 0-1, run on the spiral; boss levels on the
// ring): long single tracks with the shooter inside first, then shorter and bending tracks, tracks that
// cross themselves, tunnels and two-path boards. Every name is a shape of tools/content/shapes.json
// (`checkCampaignShapes` says which one is missing).
const std::vector<const char*> kPackShapes[] = {
    {"coil", "columns", "ring", "long-coil"},
    {"oval", "meander", "snake"},
    {"short-coil", "wide-meander", "tunnel"},
    {"hook", "arch", "coil-tunnel", "short-columns"},
    {"s-bend", "zigzag", "twin-columns", "meander-tunnel"},
    {"eight", "bowl", "twin-hook"},
    {"infinity", "short-meander", "twin"},
    {"eight-tunnel", "twin-meander", "columns-tunnel"},
    {"twin-zigzag", "twin-coil"},
    {"twin-arch"},
};
static_assert(std::size(kPackShapes) == kPacks,
              "kPackShapes (tools/content/kit/levels/LevelGen.cpp) holds one row per classic pack: name the new "
              "pack's shapes, new ones of its own added to tools/content/shapes.json");

// The level's shape: even levels take the pack's own new shapes in turn (stepping on every eighth level, so
// that levels 4, 12 and 20 differ), odd ones the shapes of the two packs before (pack 0 its own and the
// spiral).
std::string shapeOfLevel(int pack, int level) {
    if (pack == 0 && level <= 1) return "spiral";
    if (isBossLevel(level)) return "ring";
    const auto& own = kPackShapes[static_cast<std::size_t>(pack)];
    if (level % 2 == 0) return own[static_cast<std::size_t>(level / 2 + level / 8) % own.size()];
    std::vector<const char*> earlier;
    for (int p = std::max(0, pack - 2); p < pack; ++p)
        for (const char* n : kPackShapes[static_cast<std::size_t>(p)]) earlier.push_back(n);
    if (earlier.empty()) {
        earlier = own;
        earlier.push_back("spiral");
    }
    return earlier[static_cast<std::size_t>(level * 3 + pack) % earlier.size()];
}

// The shapes the campaign names besides the packs' own: its first levels' and the boss levels'.
constexpr const char* kCampaignShapes[] = {"spiral", "ring"};

// The track's length in window points (along the waypoints), all paths together.
double trackLength(const Shape& s) {
    double length = 0;
    for (const auto& path : s.paths)
        for (std::size_t i = 1; i < path.size(); ++i)
            length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y) * 0.47;
    return length;
}

}  // namespace

bool checkCampaignShapes(const std::vector<Shape>& shapes, const std::string& path, std::string* error) {
    auto missing = [&](const char* name) {
        return std::none_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.name == name; });
    };
    for (const char* name : kCampaignShapes)
        if (missing(name)) {
            *error = path + ": the campaign's shape " + name + " is missing";
            return false;
        }
    for (int pack = 0; pack < kPacks; ++pack) {
        const auto& own = kPackShapes[pack];
        std::string absent;
        for (const char* name : own)
            if (missing(name)) absent += std::string(absent.empty() ? "" : ", ") + name;
        if (own.empty() || !absent.empty()) {
            *error = path + ": pack " + std::to_string(pack) + " lacks its shapes" +
                     (own.empty() ? std::string(": kPackShapes (tools/content/kit/levels/LevelGen.cpp) names none")
                                  : " " + absent + ": add them to the shapes file");
            return false;
        }
    }
    return true;
}

Level generateLevel(const std::vector<Shape>& shapes, int pack, int level) {
    auto named = [&](const std::string& n) -> const Shape& {
        for (const Shape& s : shapes)
            if (s.name == n) return s;
        return shapes.front();
    };
    const Shape& shape = named(shapeOfLevel(pack, level));
    Level out = levelFromShape(placedShape(shape, pack, level), pack, level);

    // The knobs. The chain holds a share of the balls that fill the track (a ball is 26 points), rising
    // with the pack and the shape's own weight (a shooter below rows of track sees less of them); speed
    // and colours rise with the pack. The campaign's first level stays the gentle one it always was.
    const double fill = (0.62 + 0.05 * pack + 0.002 * level) * shape.ballScale;
    int balls = static_cast<int>(std::lround(trackLength(shape) / 26 * fill));
    balls = std::clamp(balls, 14, 120);
    int colours = pack < 3 ? 4 : pack < 6 ? 5 : 6;
    double speed = 1.0 + 0.04 * pack + 0.002 * level;
    double fastPart = 0.3;
    if (pack == 0 && level <= 1) colours = 4;
    if (pack == 0 && level == 0) {
        balls = 40;
        speed = 1.0;
        fastPart = 0.35;
    }
    const int magicEnd = std::min(10, 2 + pack + level / 5);
    out.difficulty = difficultyRecord(pack, level, balls, speed, fastPart, colours, magicEnd);

    const bool gifts = out.pathFile["gift_points"].size() > 0;
    const int mode = isGoldLevel(level) ? 1 : isTimeLevel(level) ? 2 : isBossLevel(level) ? 3 : 0;
    const int guide = campaignGuideType(pack, level, gifts);
    Value m = modeRecord(mode, guide, 30 - pack, std::min(6, 1 + pack));
    if (mode == 1) m.set("key_gold", 100 + 20 * pack);
    if (mode == 2) {
        m.set("key_time", 120.0 - 3 * pack);
        m.set("key_timePropNumber", 2);
    }
    if (mode == 3) {
        m.set("key_boss_type", pack % 5 + 1);
        m.set("key_boss_life", 20 + 5 * pack);
        m.set("key_boss_color_start", 1);
        m.set("key_boss_color_end", colours);
        m.set("key_bossAngryTimes", 3);
        m.set("key_bossAngrySpeed", 2 + pack / 3);
    }
    if (isBadBallLevel(pack, level) && mode == 0) {
        const int type = badBallTypeOf(pack, level);
        m.set("key_prop_type", type);
        m.set("key_prop_percent", 0.3);
        // Fog and demon balls stay far below the shorter chain (at most a fifth of it).
        const int chain = out.pathFile["path_count"].intValue() == 2 ? balls / 2 : balls;
        if (type == 3) m.set("key_fog_Number", std::max(1, chain / 5));
        if (type == 5) m.set("key_demon_Number", std::max(1, chain / 5));
    }
    out.mode = m;
    return out;
}

int campaignGuideType(int pack, int level, bool gifts) {
    // The first levels teach: shooting into the chain (a start page with OK), swapping at the shooter, then
    // (after the first gift points, 0-2, with their gift guide) the level goal; each new kind of level shows
    // its goal the first time (gold 0-5, time 0-8, boss 0-24).
    struct Fixed {
        int pack, level, guide;
    };
    static constexpr Fixed kFixed[] = {
        {0, 0, 0}, {0, 1, 3}, {0, 6, -1}, {0, 5, -1}, {0, 8, -1}, {0, 24, -1},
        // Prop guides where the prop bar has just opened the prop: the bomb from the fourth level, the
        // single-point gun from the twelfth, the ball eater from the twenty-eighth.
        {0, 4, 5}, {0, 12, 7}, {1, 4, 9},
    };
    for (const Fixed& f : kFixed)
        if (f.pack == pack && f.level == level) return f.guide;
    // A bad ball's page stands before the first level that brings it.
    if (const int page = badBallGuideOf(badBallTypeOf(pack, level)); page != 0 && !isGoldLevel(level) &&
                                                                      !isTimeLevel(level) && !isBossLevel(level)) {
        bool earlier = false;
        for (int p = 0; p <= pack && !earlier; ++p)
            for (int l = 0; l < (p == pack ? level : kLevelsPerPack) && !earlier; ++l)
                earlier = badBallTypeOf(p, l) == badBallTypeOf(pack, level) && !isGoldLevel(l) && !isTimeLevel(l) &&
                          !isBossLevel(l);
        if (!earlier) return page;
    }
    // Play straight away; only the first level with gift points (0-2) stops once to show how a gift is hit.
    return gifts && pack == 0 && level == 2 ? 2 : 1;
}

Level testWinLevel(const std::vector<Shape>& shapes, int pack, int level) {
    Level out = generateLevel(shapes, 0, 0);
    out.pack = pack;
    out.level = level;
    out.difficulty = difficultyRecord(pack, level, 6, 1.0, 0.3, 1, 0);
    out.difficulty.set("key_add_balloon_is", false);
    out.mode = modeRecord(0, 1, 30, 1);
    return out;
}

Level testWinLevelWithStars(const std::vector<Shape>& shapes, int pack, int level, int oneStar) {
    Level out = testWinLevel(shapes, pack, level);
    // The time bonus of level 1, so the play scores as the "win" level does.
    out.difficulty.set("key_bonus_Game_Time", 62);
    out.difficulty.set("key_one_Star_Score", oneStar);
    out.difficulty.set("key_two_Star_Score", 2 * oneStar);
    out.difficulty.set("key_three_Star_Score", 3 * oneStar);
    return out;
}

Level testPlainLevel(const std::vector<Shape>& shapes, int pack, int level) {
    Level out = testWinLevel(shapes, pack, level);
    out.background = false;
    return out;
}

Level testFailLevel(const std::vector<Shape>& shapes, int pack, int level) {
    // The spiral cut to its last eight waypoints: a short track the chain runs down at speed.
    const Shape* spiral = &shapes.front();
    for (const Shape& s : shapes)
        if (s.name == "spiral") spiral = &s;
    Shape shape = *spiral;
    auto& path = shape.paths[0];
    if (path.size() > 8) path.erase(path.begin(), path.end() - 8);
    Level out = levelFromShape(shape, pack, level);
    out.difficulty = difficultyRecord(pack, level, 60, 6.0, 0.9, 4, 0);
    out.difficulty.set("key_add_balloon_is", false);
    out.mode = modeRecord(0, 1, 30, 1);
    return out;
}

Level testFirstLevel(const std::vector<Shape>& shapes) {
    Level out = generateLevel(shapes, 0, 0);
    out.mode.set("LEVEL_GUIDE", 1);
    return out;
}

Level testGuideLevel(const std::vector<Shape>& shapes, int pack, int level, int guide) {
    Level out = testWinLevel(shapes, pack, level);
    out.mode.set("LEVEL_GUIDE", guide);
    // A bad ball's page comes with its bad ball in the chain.
    for (int type : {2, 4, 5, 7})
        if (badBallGuideOf(type) == guide) {
            out.mode.set("key_prop_type", type);
            out.mode.set("key_prop_percent", 0.3);
            if (type == 5) out.mode.set("key_demon_Number", 1);
        }
    return out;
}

namespace {

// A test level's boss: its kind and life, hurt by colours 1 to `lastColour`, angry `angryTimes` times
// with a push of 2.
void setTestBoss(Value& mode, int bossType, int life, int lastColour, int angryTimes) {
    mode.set("key_boss_type", bossType);
    mode.set("key_boss_life", life);
    mode.set("key_boss_color_start", 1);
    mode.set("key_boss_color_end", lastColour);
    mode.set("key_bossAngryTimes", angryTimes);
    mode.set("key_bossAngrySpeed", 2);
}

}  // namespace

Level testBossGoalLevel(const std::vector<Shape>& shapes, int pack, int level, int bossType) {
    Level out = testGuideLevel(shapes, pack, level, -1);
    out.mode.set("key_NewGameMode", 3);
    setTestBoss(out.mode, bossType, 3, 1, 3);
    return out;
}

Level testTimeLevel(const std::vector<Shape>& shapes, int pack, int level, double seconds) {
    Level out = generateLevel(shapes, 0, 0);
    out.pack = pack;
    out.level = level;
    out.difficulty = difficultyRecord(pack, level, 40, 1.0, 0.35, 3, 0);
    out.difficulty.set("key_add_balloon_is", false);
    out.mode = modeRecord(2, 1, 30, 1);
    out.mode.set("key_time", seconds);
    out.mode.set("key_timePropNumber", 0);
    return out;
}

Level testBossLevel(const std::vector<Shape>& shapes, int pack, int level, int bossType, int life) {
    // The campaign's boss track (the ring, with its boss place), renumbered.
    Level out = generateLevel(shapes, 0, 24);
    out.pack = pack;
    out.level = level;
    out.difficulty = difficultyRecord(pack, level, 30, 1.0, 0.3, 2, 0);
    out.difficulty.set("key_add_balloon_is", false);
    out.mode = modeRecord(3, 1, 30, 1);
    setTestBoss(out.mode, bossType, life, 2, 1);
    return out;
}

Level testBadBallLevel(const std::vector<Shape>& shapes, int pack, int level, int badBallType) {
    Level out = testWinLevel(shapes, pack, level);
    out.mode.set("key_prop_type", badBallType);
    if (badBallType == 3) {
        // Fog wants a chain to cover: two colours, three fogged balls, and a cannon that erupts at the second
        // clear of two or more balls.
        out.difficulty = difficultyRecord(pack, level, 24, 1.0, 0.3, 2, 0);
        out.difficulty.set("key_add_balloon_is", false);
        out.mode.set("key_fog_Number", 3);
        out.mode.set("key_eruptNeedTimes", 2);
    }
    return out;
}

Level testSurvivalNextLevel(const std::vector<Shape>& shapes, int pack, int level) {
    Level out = generateLevel(shapes, pack, level);
    out.difficulty = difficultyRecord(pack, level, 6, 1.0, 0.3, 1, 0);
    out.difficulty.set("key_add_balloon_is", false);
    out.mode = modeRecord(0, 1, 30, 1);
    return out;
}

}  // namespace content
