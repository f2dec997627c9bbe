// The level-data traps: what breaks a level although every file reads. Applied to a level as the game reads
// it (its path file sampled by `MapReader`, its difficulty and mode records), so a level that would stop,
// divide by zero or never start is caught before it ships; and the track's geometry as a player sees it
// (window points, 320 × 480): stretches that overlap without crossing cleanly, balls rolling into the
// shooter's swap zone, an end hole that another stretch covers, tunnels that protect nothing or hide the end,
// gifts dropped onto the balls, balls under the score bar, samples that jump.
//
//   MapReader* map = ...; map->comput();
//   for (const content::LevelProblem& p : content::checkLevelTraps(map, pathJSON, guideHasOKButton)) ...
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/Value.h"

class MapReader;

namespace content {

// Trap identifiers, one per rule.
enum class Trap {
    Unplayable,      // the path reader refuses the level
    SpeedScale,      // "key_speed_scale" ≤ 0: the chains stop after the fast entry
    BallCount,       // "key_total_balls" < 1
    FastPart,        // "key_fast_part" ≤ 0
    ColourRange,     // a normal or easy range outside 1 ≤ start ≤ end ≤ 7
    MagicRange,      // a normal or easy magic range outside 0 ≤ start ≤ end ≤ 10, or a time scale ≤ 0
    ThreeStarScore,  // the three-star score ≤ 0 (or the thresholds not rising)
    GuideType,       // a guide that opens a start guide without an OK button
    CannonCharge,    // "key_eruptNeedTimes" ≤ 0
    TimeLimit,       // a time-limit level without time
    FogCount,        // fog balls above half the shorter chain
    DemonCount,      // demon balls above half the shorter chain
    Anchors,         // a path of fewer than five anchors
    Samples,         // a path of at most 1001 samples
    OutsideWindow,   // a sample outside the 320 × 480 window
    TunnelEnds,      // an odd number of tunnel ends
    GiftPoints,      // a level that drops gifts without gift points
    GoldAmount,      // a gold-mode level without gold
    Boss,            // a boss level without life, or with boss colours outside 1–7
    Crossing,        // two stretches of track within a ball's width of each other that do not cross cleanly
                     // (at 40 degrees or more, clear of the end hole)
    GunClearance,    // a sample within 45 points of the shooter (its swap zone is 25.3 points)
    EndHole,         // an end hole away from its path's last sample, or with another stretch over it
    TunnelRange,     // a tunnel that runs backwards, holds less than a ball, overlaps another, reaches the end
                     // heads, or whose end lies off its path
    GiftClearance,   // a gift point within 41.2 points of a track (gift hit radius and a ball's)
    ScoreBar,        // track under the score bar (the bottom 58 points) past the path's first fifth
    SampleGap,       // two neighbouring samples more than 1.5 points apart (the balls would jump)
};

// Limits of the geometric traps, in window points.
namespace traplimits {
constexpr float kStretchClearance = 28;   // a ball (26) and a little air between two stretches
constexpr float kMinCrossingAngle = 40;   // degrees between the two stretches where they cross
constexpr float kGunClearance = 45;       // swap zone (25.3), a ball's radius and the gun picture's shoulder
constexpr float kHoleClearance = 30;      // hole radius (15) and a ball's radius, with air
constexpr float kGiftClearance = 41.2f;   // gift hit radius (28.2) and a ball's radius
constexpr float kScoreBarTop = 58;        // the score bar covers the window's bottom 58 points
constexpr float kScoreBarEntrance = 0.2f; // the part of a path that may enter from under the bar
constexpr float kMaxSampleGap = 1.5f;
constexpr int kEndHeadSamples = 1001;     // end heads stand up to this many samples before the end
}  // namespace traplimits

const char* trapName(Trap trap);

struct LevelProblem {
    Trap trap;
    std::string message;
};

// A level's track as the player sees it, in window points (320 × 480, y up): the samples of each path in
// order, each path's tunnels as sample ranges (entrance, exit) with the points the level file gives for their
// ends, each path's end hole, the shooter and the gift points.
struct TrackGeometry {
    struct Point {
        float x = 0, y = 0;
    };
    struct Tunnel {
        int entrance = 0, exit = 0;
        Point entrancePoint, exitPoint;
    };
    std::vector<std::vector<Point>> paths;
    std::vector<std::vector<Tunnel>> tunnels;  // one list per path
    std::vector<Point> holes;                  // one per path
    Point gun;
    std::vector<Point> gifts;
};

// The geometric traps (Crossing, GunClearance, EndHole, TunnelRange, GiftClearance, ScoreBar, SampleGap) of a
// track; empty when it is sound. `checkLevelTraps` applies them to the sampled level.
std::vector<LevelProblem> checkTrackGeometry(const TrackGeometry& track);


// Checks a level read through the game's readers. `map` has been initialised (its difficulty and mode records
// come with it) and `comput` has run; `pathFile` is the level's path file as read (tunnel ends are counted
// there, before the reader drops an odd one); `startGuideHasOKButton(type)` answers whether the start-guide
// file of a guide type holds the OK button. Answers every problem found (empty: the level is sound).
std::vector<LevelProblem> checkLevelTraps(MapReader* map, bool computed, const Value& pathFile,
                                          const std::function<bool(int)>& startGuideHasOKButton);

// Whether a start-guide animation (a JSON array of tracks) holds a track of index 3 and the image track
// "xsjc.png": the OK button of a start guide is placed there.
bool startGuideHasOKButton(const Value& animation);

}  // namespace content
