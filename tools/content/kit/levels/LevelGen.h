// The level generator: from the hand-authored shapes (tools/content/shapes.json: waypoints in the 768 × 1024
// design space, shooter, base, boss, gift points and tunnels) it makes every classic level (packs 0 to
// kPacks − 1, levels 0 to kLevelsPerPack − 1): the path file, the mode record ("new.plist") and the difficulty record ("1.plist"), the
// background and the tunnel pictures. Everything follows from (pack, level), so the same inputs give the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/LevelCounts.h"
#include "support/Value.h"

namespace content {

struct Point {
    double x = 0, y = 0;
};

struct Shape {
    std::string name;
    std::vector<std::vector<Point>> paths;  // waypoints of path 1 (and 2)
    Point obel, base, boss;
    std::vector<Point> gifts;
    std::vector<std::pair<int, int>> tunnels;  // waypoint indices on path 1
    bool mirror = false;
    int shift = 0;
    // The share of the track's ball capacity a level on this shape gets, against other shapes ("ball_scale",
    // default 1): below 1 where the shooter sees less of the track (below rows of it).
    double ballScale = 1;
};

// Reads the shapes file; false with a message when it is malformed.
bool readShapes(const std::string& path, std::vector<Shape>* shapes, std::string* error);
// The same from the file's text (`path` names it in messages).
bool parseShapes(const std::string& text, const std::string& path, std::vector<Shape>* shapes, std::string* error);

struct Level {
    int pack = 0, level = 0;
    std::string shapeName;
    Value pathFile;    // the JSON object of "P-L/P-L.txt"
    Value mode;        // the "new.plist" entry
    Value difficulty;  // the "1.plist" entry
    // Tunnel pictures in "shadow_points" order: size in points.
    std::vector<std::pair<int, int>> tunnelPictureSizes;
    // The anchor lists (design space), for drawing the background's track.
    std::vector<std::vector<Point>> anchors;
    // Whether "P-L/P-L.jpg" and its "-hd" twin are written (the test bundle's "plain" level has none).
    bool background = true;
};

constexpr int kPacks = kClassicPackCount;
constexpr int kLevelsPerPack = kLevelsPerClassicPack;

// A list of classic levels "P-L,P-L,…" (pack 0 to kPacks − 1, level 0 to kLevelsPerPack − 1), in campaign
// order without repeats; false with a message naming the bad item for anything else (an empty list too).
bool parseLevelList(const std::string& text, std::vector<std::pair<int, int>>* levels, std::string* error);

// The guide type ("LEVEL_GUIDE") of a campaign level: the start pages (0 shooting, 3 swapping; 10, 12, 13 and
// 15 before the first level of a bad ball), the level goals (−1) and the prop guides (5, 7, 9) of the first
// packs; elsewhere 2 (the gift guide) on levels with gift points, else 1 (play starts at once).
int campaignGuideType(int pack, int level, bool gifts);

// Whether the shapes hold every shape the campaign names: the spiral, the ring and each pack's own (a pack's
// level on a missing shape would take the file's first). False with a message naming the pack and the
// shapes it lacks; `path` names the file in it.
bool checkCampaignShapes(const std::vector<Shape>& shapes, const std::string& path, std::string* error);

// The classic level (pack, level).
Level generateLevel(const std::vector<Shape>& shapes, int pack, int level);

// The test bundle's levels: "win" (one colour, few balls: any shot clears), "fail" (a short, fast path
// that reaches its hole within seconds) and "plain" (the "win" level without its background pictures), all
// starting play at once (guide type 1).
Level testWinLevel(const std::vector<Shape>& shapes, int pack, int level);
Level testFailLevel(const std::vector<Shape>& shapes, int pack, int level);
Level testPlainLevel(const std::vector<Shape>& shapes, int pack, int level);

// The test bundle's 0-0: the campaign's first level, starting play at once (guide type 1) as it always did.
Level testFirstLevel(const std::vector<Shape>& shapes);
// A "win" level whose guide type is `guide` (−1 a goal, 7 a prop guide, 12 a start guide of two pages...);
// a bad ball's guide page (10, 12, 13, 15) brings that bad ball into the chain.
Level testGuideLevel(const std::vector<Shape>& shapes, int pack, int level, int guide);
// A boss level (mode 3) of a boss type with its goal overlay (guide −1): one colour, a boss of little life.
Level testBossGoalLevel(const std::vector<Shape>& shapes, int pack, int level, int bossType);
// A time-limit level (mode 2) of `seconds` on the campaign's first track: a chain of three colours (a time
// level's chain is as long as the game makes it, whatever the ball count) far from the hole when the time
// runs out.
Level testTimeLevel(const std::vector<Shape>& shapes, int pack, int level, double seconds);
// A boss level (mode 3) on the campaign's boss track, playing at once: 30 balls of two colours that both hurt
// the boss, a boss of `life` with one anger (at half its life) and an anger push of 2.
Level testBossLevel(const std::vector<Shape>& shapes, int pack, int level, int bossType, int life);
// A "win" level with a bad-ball type: 6 (a cloud above the shooter from the start) keeps the one-colour
// chain; 3 (fog) gets 24 balls of two colours, three of them fogged, and a cannon that needs two charges.
Level testBadBallLevel(const std::vector<Shape>& shapes, int pack, int level, int badBallType);
// A "win" level whose star scores are `oneStar`, twice and three times it: the same play ends with fewer
// stars (the win screen's two-star and no-star fixtures).
Level testWinLevelWithStars(const std::vector<Shape>& shapes, int pack, int level, int oneStar);
// A "win" level on the campaign level's own track and background (the survival order's second level).
Level testSurvivalNextLevel(const std::vector<Shape>& shapes, int pack, int level);

// The gentle cubic anchor list through the waypoints (entry 0 unused, then start, control, control, end,
// and three entries for every further segment).
std::vector<Point> anchorsThrough(const std::vector<Point>& waypoints);

}  // namespace content
