/*
 * Checks a level for settings and track shapes that would trip up play, and returns what it finds
 * as a list of LevelProblem entries; an empty list means no check failed. Control enters at
 * checkLevelTraps, which reads the numbers from a MapReader that has already tried to load the
 * level, and counts list entries in the raw path JSON. When the paths were computed, it copies
 * samples, tunnels, holes, gun and gifts into a TrackGeometry and hands that to
 * checkTrackGeometry. That function measures each path by itself, then leaves comparisons between
 * stretches of track to checkCrossings. Nothing is kept between calls: the findings travel in the
 * returned vectors.
 */
#include "levels/LevelTraps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "support/CCArray.h"
#include "support/NSValue.h"

namespace content {

namespace {

// One cubic segment: the unused entry 0, then start, control, control and end, which is what
// anchorsThrough makes of two waypoints. Every further segment adds three.
constexpr int kMinAnchors = 5;
constexpr int kMinSamples = 1002;  // end heads stand up to 1001 samples before the end
constexpr float kWindowWidth = 320, kWindowHeight = 480;

// Both ends are inclusive and may be equal: a one-colour level, with the range 1 to 1, passes.
bool colourRangeOK(int start, int end) { return start >= 1 && start <= end && end <= 7; }
// Here 0 is a valid start and end, so the range 0 to 0 that the test levels use passes.
bool magicRangeOK(int start, int end) { return start >= 0 && start <= end && end <= 10; }

}  // namespace

// The switch has no default, so a compiler with switch warnings on can point at a new Trap that
// still needs a name. The "?" after it is for a value that no case matches.
const char* trapName(Trap trap) {
    switch (trap) {
        case Trap::Unplayable: return "unplayable";
        case Trap::SpeedScale: return "speed scale";
        case Trap::BallCount: return "ball count";
        case Trap::FastPart: return "fast-entry part";
        case Trap::ColourRange: return "colour range";
        case Trap::MagicRange: return "magic range";
        case Trap::ThreeStarScore: return "star scores";
        case Trap::GuideType: return "guide type";
        case Trap::CannonCharge: return "fire-cannon charge";
        case Trap::TimeLimit: return "time limit";
        case Trap::FogCount: return "fog count";
        case Trap::DemonCount: return "demon count";
        case Trap::Anchors: return "anchors";
        case Trap::Samples: return "samples";
        case Trap::OutsideWindow: return "outside the window";
        case Trap::TunnelEnds: return "tunnel ends";
        case Trap::GiftPoints: return "gift points";
        case Trap::GoldAmount: return "gold";
        case Trap::Boss: return "boss";
        case Trap::Crossing: return "crossing";
        case Trap::GunClearance: return "gun clearance";
        case Trap::EndHole: return "end hole";
        case Trap::TunnelRange: return "tunnel range";
        case Trap::GiftClearance: return "gift clearance";
        case Trap::ScoreBar: return "score bar";
        case Trap::SampleGap: return "sample gap";
    }
    return "?";
}

namespace {

using TrackPoint = TrackGeometry::Point;
constexpr double kTrapPi = 3.14159265358979323846;
constexpr double kBall = 26;          // a ball's width
// The crossing check compares nodes pairwise, so its work grows with the square of their number:
// halving this step makes about four times as many pairs.
constexpr double kNodeStep = 2;       // the crossing check walks the track in steps of about this length
constexpr double kHoleOnPath = 2;     // an end hole farther than this from its path's last sample is misplaced
constexpr double kTunnelEndOnPath = 13;  // a tunnel end farther than a ball's radius from its path lies off it
// Points placed exactly at a limit (in a test, or by an author) read back a rounding away from it: these
// margins keep them on the side they were meant for.
constexpr double kAngleTolerance = 0.01;  // degrees
constexpr double kTolerance = 1e-3;       // points

// The coordinates are widened to double before they are subtracted, so that the difference is not
// rounded in a narrower type.
double distance(TrackPoint a, TrackPoint b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }
std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
// Turns the zero-based index used in TrackGeometry into the path numbers 1 and 2 that the path
// file's keys use.
std::string pathName(std::size_t p) { return "path " + std::to_string(p + 1); }

// Arc length from the first sample to each sample.
std::vector<double> arcLengths(const std::vector<TrackPoint>& path) {
    // The result has one entry per sample, starts at 0 and never falls, so it can be indexed like
    // the path itself. Samples at 0, 3 and 7 along a line give 0, 3 and 7; an empty path gives an
    // empty list.
    std::vector<double> s(path.size(), 0.0);
    for (std::size_t i = 1; i < path.size(); ++i) s[i] = s[i - 1] + distance(path[i - 1], path[i]);
    return s;
}

// A point of the track kept for the crossing check: its path, sample and arc length.
struct Node {
    std::size_t path;
    // The index in the full path, not among the kept nodes, so that a message names a sample the
    // author can look up.
    std::size_t sample;
    double arc;
    TrackPoint p;
};

// A place where two stretches cross: where it lies along each of them, and the angle between them
// in degrees, 0 to 90. The two paths are the same when a path crosses itself.
struct Cross {
    std::size_t pathA, pathB;
    double arcA, arcB, angle;
};

// Two stretches are different when they lie on different paths or far enough apart along one path that
// they cannot be neighbours on a bend: a hairpin whose two sides stay a clearance apart turns on a radius of
// half the clearance, so its sides are half a turn (π × clearance / 2) apart along the track.
bool differentStretches(const Node& a, const Node& b) {
    return a.path != b.path || std::abs(a.arc - b.arc) > kTrapPi * traplimits::kStretchClearance / 2;
}

// Where segments ab and cd cross (strictly or at an end): true, with the fraction along ab.
bool segmentsCross(TrackPoint a, TrackPoint b, TrackPoint c, TrackPoint d, double* t) {
    // With r = b - a and s = d - c, the crossing solves a + u·r = c + v·s; den is the cross
    // product of r and s.
    const double rx = double(b.x) - a.x, ry = double(b.y) - a.y, sx = double(d.x) - c.x, sy = double(d.y) - c.y;
    const double den = rx * sy - ry * sx;
    // Parallel segments, and segments of no length, have no single crossing point. Stretches that
    // run side by side are left to the clearance pass of checkCrossings.
    if (den == 0) return false;
    const double qx = double(c.x) - a.x, qy = double(c.y) - a.y;
    // For a (0,0), b (2,0), c (1,-1), d (1,1): den is 4, u = 2/4 = 0.5 and v = 2/4 = 0.5, so they
    // cross halfway along both.
    const double u = (qx * sy - qy * sx) / den, v = (qx * ry - qy * rx) / den;
    // Both ends count, so a crossing exactly on a node is found by each segment that meets there.
    // The duplicates do no harm: the list of crossings only serves to excuse near pairs.
    if (u < 0 || u > 1 || v < 0 || v > 1) return false;
    *t = u;
    return true;
}

// The angle between two undirected directions, 0–90 degrees.
double lineAngle(TrackPoint a, TrackPoint b, TrackPoint c, TrackPoint d) {
    const double rx = double(b.x) - a.x, ry = double(b.y) - a.y, sx = double(d.x) - c.x, sy = double(d.y) - c.y;
    const double n = std::hypot(rx, ry) * std::hypot(sx, sy);
    // A segment without length has no direction; 90 makes it count as a clean crossing instead of
    // dividing by zero.
    if (n == 0) return 90;
    // The absolute value ignores which way each segment runs, so 150 degrees becomes 30. The min
    // keeps a quotient rounded just above 1 from making acos return NaN.
    const double c0 = std::min(1.0, std::abs(rx * sx + ry * sy) / n);
    return std::acos(c0) * 180 / kTrapPi;
}

// Works in two passes over thinned-out nodes: the first collects the crossings and reports a too
// shallow one, the second looks for stretches that come too near without such a crossing to
// explain it. At most one problem is added per call. The arcs must hold one list per path, as long
// as that path.
void checkCrossings(const TrackGeometry& g, const std::vector<std::vector<double>>& arcs,
                    std::vector<LevelProblem>* out) {
    // The track in steps of about kNodeStep, every path's last sample kept.
    std::vector<std::vector<Node>> nodes(g.paths.size());
    // A sample is kept once it lies kNodeStep past the last kept one: with samples 0.5 apart,
    // these are samples 0, 4, 8 and so on. Samples farther apart than the step are all kept.
    for (std::size_t p = 0; p < g.paths.size(); ++p) {
        const auto& path = g.paths[p];
        for (std::size_t i = 0; i < path.size(); ++i)
            if (nodes[p].empty() || arcs[p][i] - nodes[p].back().arc >= kNodeStep || i + 1 == path.size())
                nodes[p].push_back({p, i, arcs[p][i], path[i]});
    }
    // Every crossing of two different stretches.
    std::vector<Cross> crossings;
    // Only the first shallow crossing is reported, as one bad place can show up in several
    // neighbouring segments.
    bool shallowReported = false;
    // Starting pb at pa, and j after i on the same path, visits each pair of segments once and
    // includes a path crossing itself.
    for (std::size_t pa = 0; pa < nodes.size(); ++pa)
        for (std::size_t pb = pa; pb < nodes.size(); ++pb)
            for (std::size_t i = 0; i + 1 < nodes[pa].size(); ++i)
                for (std::size_t j = pa == pb ? i + 1 : 0; j + 1 < nodes[pb].size(); ++j) {
                    const Node &a = nodes[pa][i], &a2 = nodes[pa][i + 1], &b = nodes[pb][j], &b2 = nodes[pb][j + 1];
                    // All four pairings of ends must be far enough apart along the track;
                    // otherwise neighbouring segments, which share a node, would count as crossing
                    // there.
                    if (!differentStretches(a, b) || !differentStretches(a2, b2) || !differentStretches(a, b2) ||
                        !differentStretches(a2, b))
                        continue;
                    double t = 0;
                    if (!segmentsCross(a.p, a2.p, b.p, b2.p, &t)) continue;
                    const double angle = lineAngle(a.p, a2.p, b.p, b2.p);
                    // The fraction t along the segment, turned into arc length: with ends at arc
                    // 100 and 102, t = 0.5 gives 101.
                    const double arcA = a.arc + t * (a2.arc - a.arc);
                    // The arc on b: its nearer end is close enough for the excuse below.
                    const double arcB = distance(b.p, a.p) < distance(b2.p, a.p) ? b.arc : b2.arc;
                    crossings.push_back({pa, pb, arcA, arcB, angle});
                    // The tolerance favours the level: a crossing drawn at exactly the smallest
                    // allowed angle passes in spite of rounding.
                    if (angle + kAngleTolerance < traplimits::kMinCrossingAngle && !shallowReported) {
                        shallowReported = true;
                        out->push_back({Trap::Crossing, pathName(pa) + " sample " + std::to_string(a.sample) +
                                                            " crosses " + pathName(pb) + " sample " +
                                                            std::to_string(b.sample) + " at " + fixed1(angle) +
                                                            " degrees (at least " +
                                                            fixed1(traplimits::kMinCrossingAngle) + ")"});
                    }
                }
    // The stretches around a shallow crossing also lie too near each other, so the second pass
    // would report the same place again.
    if (shallowReported) return;
    // Two different stretches nearer than the clearance must be the two sides of a clean crossing: within
    // clearance / sin(angle) of it along both (and a node step of slack).
    auto excused = [&](const Node& a, const Node& b) {
        for (const Cross& c : crossings) {
            if (c.angle + kAngleTolerance < traplimits::kMinCrossingAngle) continue;
            // At r points from the crossing, one line is r × sin(angle) away from the other, so
            // the two stay within the clearance for clearance / sin(angle). At 90 degrees that is
            // the clearance itself, at 30 degrees twice it; the slack adds 4 points.
            const double reach = traplimits::kStretchClearance / std::sin(c.angle * kTrapPi / 180) + 2 * kNodeStep;
            auto near = [&](const Node& n, std::size_t path, double arc) {
                return n.path == path && std::abs(n.arc - arc) <= reach;
            };
            // Both ways round are tried because, where a path crosses itself, either node may lie
            // on either of the two stretches.
            if ((near(a, c.pathA, c.arcA) && near(b, c.pathB, c.arcB)) ||
                (near(a, c.pathB, c.arcB) && near(b, c.pathA, c.arcA)))
                return true;
        }
        return false;
    };
    for (std::size_t pa = 0; pa < nodes.size(); ++pa)
        for (std::size_t pb = pa; pb < nodes.size(); ++pb)
            for (std::size_t i = 0; i < nodes[pa].size(); ++i)
                for (std::size_t j = pa == pb ? i + 1 : 0; j < nodes[pb].size(); ++j) {
                    const Node &a = nodes[pa][i], &b = nodes[pb][j];
                    if (!differentStretches(a, b)) continue;
                    const double d = distance(a.p, b.p);
                    // The distance is tested first, so the search through the crossings runs only
                    // for pairs that are too near.
                    if (d >= traplimits::kStretchClearance - kTolerance || excused(a, b)) continue;
                    out->push_back({Trap::Crossing, pathName(pa) + " sample " + std::to_string(a.sample) + " and " +
                                                        pathName(pb) + " sample " + std::to_string(b.sample) + " are " +
                                                        fixed1(d) + " points apart without crossing cleanly (at least " +
                                                        fixed1(traplimits::kStretchClearance) + ")"});
                    // One finding is enough: the nodes next to this pair would mostly repeat it.
                    return;
                }
}

}  // namespace

// Within a path, the checks for sample gap, gun, score bar and each gift stop at the first
// offending sample, so that one misplaced bend gives one message and not hundreds.
std::vector<LevelProblem> checkTrackGeometry(const TrackGeometry& g) {
    std::vector<LevelProblem> out;
    std::vector<std::vector<double>> arcs;
    // Filled for all paths before the main loop, because the end-hole check of one path also reads
    // the arc lengths of the others.
    for (const auto& path : g.paths) arcs.push_back(arcLengths(path));

    for (std::size_t p = 0; p < g.paths.size(); ++p) {
        const auto& path = g.paths[p];
        // The code below takes the last sample and the last arc length, which an empty path lacks.
        // Its entry in arcs stays, so the indices still match.
        if (path.empty()) continue;
        const double total = arcs[p].back();
        for (std::size_t i = 1; i < path.size(); ++i) {
            const double gap = distance(path[i - 1], path[i]);
            if (gap > traplimits::kMaxSampleGap + kTolerance) {
                out.push_back({Trap::SampleGap, pathName(p) + " samples " + std::to_string(i - 1) + " and " +
                                                    std::to_string(i) + " are " + fixed1(gap) + " points apart"});
                break;
            }
        }
        for (std::size_t i = 0; i < path.size(); ++i) {
            // Distances are measured to the samples, not to the lines between them; the gap check
            // above limits how far the track can run between two measurements.
            const double d = distance(path[i], g.gun);
            if (d < traplimits::kGunClearance - kTolerance) {
                out.push_back({Trap::GunClearance, pathName(p) + " sample " + std::to_string(i) + " is " + fixed1(d) +
                                                       " points from the gun (at least " +
                                                       fixed1(traplimits::kGunClearance) + ")"});
                break;
            }
        }
        // The track may enter under the bar: a sample counts only past the kScoreBarEntrance share
        // of the path's length. That share is taken from arc length, so uneven sample spacing does
        // not shift it.
        for (std::size_t i = 0; i < path.size(); ++i)
            if (path[i].y < traplimits::kScoreBarTop && arcs[p][i] > traplimits::kScoreBarEntrance * total) {
                out.push_back({Trap::ScoreBar, pathName(p) + " sample " + std::to_string(i) + " runs under the score bar (y " +
                                                   fixed1(path[i].y) + ") past its first fifth"});
                break;
            }
        for (std::size_t k = 0; k < g.gifts.size(); ++k)
            for (std::size_t i = 0; i < path.size(); ++i) {
                const double d = distance(path[i], g.gifts[k]);
                if (d < traplimits::kGiftClearance - kTolerance) {
                    out.push_back({Trap::GiftClearance, "gift point " + std::to_string(k) + " is " + fixed1(d) +
                                                            " points from " + pathName(p) + " sample " +
                                                            std::to_string(i) + " (at least " +
                                                            fixed1(traplimits::kGiftClearance) + ")"});
                    break;
                }
            }
        // The end hole: at the path's last sample, with no other stretch of track over it.
        if (p < g.holes.size()) {
            const TrackPoint hole = g.holes[p];
            const double off = distance(hole, path.back());
            if (off > kHoleOnPath + kTolerance)
                out.push_back({Trap::EndHole, pathName(p) + "'s end hole lies " + fixed1(off) +
                                                  " points from its last sample"});
            // Ends the search over all paths at the first sample too near, which gives one finding
            // per hole.
            bool covered = false;
            for (std::size_t q = 0; q < g.paths.size() && !covered; ++q)
                for (std::size_t i = 0; i < g.paths[q].size(); ++i) {
                    // Its own path's approach is not over it.
                    if (q == p && total - arcs[q][i] <= 2 * traplimits::kHoleClearance) continue;
                    // The samples passed over above are the last two clearances of the hole's own
                    // path, which has to run into it. An earlier part of the same path that loops
                    // back over the hole is still measured.
                    const double d = distance(g.paths[q][i], hole);
                    if (d < traplimits::kHoleClearance - kTolerance) {
                        out.push_back({Trap::EndHole, pathName(q) + " sample " + std::to_string(i) + " runs " + fixed1(d) +
                                                          " points from " + pathName(p) + "'s end hole (at least " +
                                                          fixed1(traplimits::kHoleClearance) + ")"});
                        covered = true;
                        break;
                    }
                }
        }
        // Tunnels: forwards, at least a ball long, apart, clear of the end heads, their ends on the path.
        if (p < g.tunnels.size()) {
            const auto& tunnels = g.tunnels[p];
            const int n = static_cast<int>(path.size());
            for (std::size_t k = 0; k < tunnels.size(); ++k) {
                const auto& t = tunnels[k];
                const std::string name = pathName(p) + " tunnel " + std::to_string(k);
                // The checks further down index the path and its arc lengths with both ends, so a
                // tunnel that fails this test is dropped before them.
                auto inside = [n](int i) { return i >= 0 && i < n; };
                if (!inside(t.entrance) || !inside(t.exit)) {
                    out.push_back({Trap::TunnelRange, name + " lies outside its path's samples"});
                    continue;
                }
                if (t.exit <= t.entrance) {
                    out.push_back({Trap::TunnelRange, name + " runs backwards (samples " + std::to_string(t.entrance) +
                                                          " to " + std::to_string(t.exit) + ")"});
                    continue;
                }
                // Measured along the track, so a bent tunnel is not taken for a short one because
                // its ends lie close together.
                const double length = arcs[p][t.exit] - arcs[p][t.entrance];
                if (length < kBall - kTolerance)
                    out.push_back({Trap::TunnelRange, name + " is " + fixed1(length) + " points long (less than a ball)"});
                if (t.exit >= n - traplimits::kEndHeadSamples)
                    out.push_back({Trap::TunnelRange, name + " reaches the end heads (exit sample " +
                                                          std::to_string(t.exit) + " of " + std::to_string(n) + ")"});
                // Looking only at earlier tunnels reports each pair once. A shared sample is an
                // overlap: 100 to 200 and 200 to 300 overlap, while 201 to 300 would not.
                for (std::size_t j = 0; j < k; ++j)
                    if (tunnels[j].entrance <= t.exit && t.entrance <= tunnels[j].exit)
                        out.push_back({Trap::TunnelRange, name + " overlaps tunnel " + std::to_string(j)});
                // Each end comes both as a sample index and as a point, and the two must agree to
                // within half a ball. The worse end is the one named.
                const double dIn = distance(t.entrancePoint, path[t.entrance]);
                const double dOut = distance(t.exitPoint, path[t.exit]);
                if (std::max(dIn, dOut) > kTunnelEndOnPath + kTolerance)
                    out.push_back({Trap::TunnelRange, name + " has an end " + fixed1(std::max(dIn, dOut)) +
                                                          " points off its path"});
            }
        }
    }
    checkCrossings(g, arcs, &out);
    return out;
}

// The map must already hold the level, and `computed` tells whether its paths could be worked out.
// The settings are checked either way, so one run lists as many problems as it can; the geometry
// needs the computed samples.
std::vector<LevelProblem> checkLevelTraps(MapReader* map, bool computed, const Value& pathFile,
                                          const std::function<bool(int)>& guideHasOK) {
    std::vector<LevelProblem> out;
    auto report = [&out](Trap t, std::string m) { out.push_back({t, std::move(m)}); };
    const MapDiffcultyInfo* d = map->mapDiffcultyInfo();
    const NewGameModeInfo* m = map->newGameModeInfo();
    if (!computed) report(Trap::Unplayable, "the path reader refuses it: " + map->loadError());

    // Written as "not above 0" rather than "at most 0", so that a NaN, which fails every
    // comparison, is reported too.
    if (!(d->speedScale() > 0)) report(Trap::SpeedScale, "key_speed_scale is not above 0");
    if (d->total_balls() < 1) report(Trap::BallCount, "key_total_balls is below 1");
    if (!(d->fast_part() > 0)) report(Trap::FastPart, "key_fast_part is not above 0");
    const ColorInfo* c = d->colorInfo();
    // Easy mode has its own colour and magic ranges, held to the same limits as the normal ones.
    const ColorInfo* ec = d->easyGameModeInfo()->colorInfo();
    if (!colourRangeOK(c->color_start1(), c->color_end1()) || !colourRangeOK(c->color_start2(), c->color_end2()))
        report(Trap::ColourRange, "a colour range is outside 1 <= start <= end <= 7");
    if (!colourRangeOK(ec->color_start1(), ec->color_end1()) || !colourRangeOK(ec->color_start2(), ec->color_end2()))
        report(Trap::ColourRange, "an easy-mode colour range is outside 1 <= start <= end <= 7");
    const AddMagicEffectInfo* mg = d->addMagicEffectInfo();
    const AddMagicEffectInfo* emg = d->easyGameModeInfo()->addMagicEffectInfo();
    if (!magicRangeOK(mg->start(), mg->end()) || !(mg->scale() > 0))
        report(Trap::MagicRange, "the magic range is outside 0..10 or its time scale is not above 0");
    if (!magicRangeOK(emg->start(), emg->end()) || !(emg->scale() > 0))
        report(Trap::MagicRange, "the easy-mode magic range is outside 0..10 or its time scale is not above 0");
    const StarInfo* s = d->starInfo();
    // A missing or negative top score gets its own message, and the else keeps the order check
    // from reporting the same record twice. Scores of 1000, 2000 and 3000 pass; equal neighbours
    // do not.
    if (s->threeStarScore() <= 0) report(Trap::ThreeStarScore, "key_three_Star_Score is not above 0");
    else if (!(0 < s->oneStarScore() && s->oneStarScore() < s->twoStarScore() && s->twoStarScore() < s->threeStarScore()))
        report(Trap::ThreeStarScore, "the star scores do not rise 0 < one < two < three");

    // The callback is asked only about guides of kind 0, the start guides; other kinds need no OK
    // button here.
    if (m->getGuideKind() == 0 && !guideHasOK(m->guideType()))
        report(Trap::GuideType, "LEVEL_GUIDE " + std::to_string(m->guideType()) +
                                    " opens a start guide without its OK button (index 3, \"xsjc.png\")");
    if (m->eruptNeedTimes() <= 0) report(Trap::CannonCharge, "key_eruptNeedTimes is not above 0");
    // Gold, time and boss values are checked only in the mode they belong to (1, 2 and 3), so a
    // level of another mode may leave them out.
    if (m->mode() == 1 && m->gold() <= 0) report(Trap::GoldAmount, "a gold-mode level without key_gold");
    if (m->mode() == 2 && !(m->time() > 0)) report(Trap::TimeLimit, "a time-limit level whose key_time is not above 0");
    if (m->mode() == 3 && (m->bossLife() <= 0 || !colourRangeOK(m->bossColorStart(), m->bossColorEnd())))
        report(Trap::Boss, "a boss level without boss life or with boss colours outside 1..7");

    const int paths = map->pathCount() == 2 ? 2 : 1;
    // With two paths each chain gets half the balls, rounded down: 41 balls make chains of 20. Ten
    // fogged balls then pass and eleven are reported.
    const int chain = paths == 2 ? static_cast<int>(d->total_balls() * 0.5f) : d->total_balls();
    if (m->badBallType() == 3 && m->fog_Number() * 2 > chain)
        report(Trap::FogCount, "key_fog_Number " + std::to_string(m->fog_Number()) + " is above half the chain of " +
                                   std::to_string(chain));
    if (m->badBallType() == 5 && m->demon_Number() * 2 > chain)
        report(Trap::DemonCount, "key_demon_Number " + std::to_string(m->demon_Number()) +
                                     " is above half the chain of " + std::to_string(chain));

    for (int path = 1; path <= paths; ++path) {
        const std::string name = "path " + std::to_string(path);
        const std::size_t anchors = pathFile[path == 1 ? "anchor_points1" : "anchor_points2"].size();
        if (anchors < static_cast<std::size_t>(kMinAnchors))
            report(Trap::Anchors, name + " has " + std::to_string(anchors) + " anchors (at least 5)");
        const int32_t length = map->lengthOfPath(path);
        if (length < kMinSamples)
            report(Trap::Samples, name + " has " + std::to_string(length) + " samples (more than 1001 needed)");
        for (int32_t i = 0; i < length; ++i) {
            const CGPoint p = map->infoOf(i, path)->position();
            // The window's edges count as inside, and the negated form also catches a NaN
            // coordinate.
            if (!(p.x >= 0 && p.x <= kWindowWidth && p.y >= 0 && p.y <= kWindowHeight)) {
                report(Trap::OutsideWindow, name + " sample " + std::to_string(i) + " lies outside the window");
                break;
            }
        }
        // Counted in the path file, because the loop that pairs the ends further down would pass
        // over an odd last entry without a word.
        const std::size_t ends = pathFile[path == 1 ? "shadow_start_end_points" : "shadow2_start_end_points"].size();
        if (ends % 2 != 0) report(Trap::TunnelEnds, name + " has an odd number of tunnel ends");
    }
    if (m->guideType() == 2 && map->gifts()->count() == 0)
        report(Trap::GiftPoints, "the gift guide (LEVEL_GUIDE 2) on a level without gift points");

    // The track's geometry, once every path has samples.
    if (computed) {
        TrackGeometry g;
        auto point = [](CGPoint p) { return TrackGeometry::Point{p.x, p.y}; };
        for (int path = 1; path <= paths; ++path) {
            std::vector<TrackGeometry::Point> samples;
            const int32_t length = map->lengthOfPath(path);
            for (int32_t i = 0; i < length; ++i) samples.push_back(point(map->infoOf(i, path)->position()));
            g.paths.push_back(std::move(samples));
            std::vector<TrackGeometry::Tunnel> tunnels;
            CCArray* ends = path == 1 ? map->shadowStartEndPositions1() : map->shadowStartEndPositions2();
            // The ends come in pairs, the entrance at an even index and the exit after it. Testing
            // i + 1 against the count avoids subtracting from an unsigned count of 0; a null list
            // means no tunnels.
            for (uint32_t i = 0; ends && i + 1 < ends->count(); i += 2) {
                auto* in = static_cast<ShadowPointInfo*>(ends->objectAtIndex(i));
                auto* exit = static_cast<ShadowPointInfo*>(ends->objectAtIndex(i + 1));
                tunnels.push_back({in->index(), exit->index(), point(in->position()), point(exit->position())});
            }
            // Added even when empty: paths, tunnels and holes share one index in TrackGeometry, so
            // each path must add one entry to each of them.
            g.tunnels.push_back(std::move(tunnels));
            g.holes.push_back(point(path == 1 ? map->endHolePosition1() : map->endHolePosition2()));
        }
        g.gun = point(map->obelPosition());
        for (NSObject* o : *map->gifts()) g.gifts.push_back(point(static_cast<NSValue*>(o)->CGPointValue()));
        for (LevelProblem& p : checkTrackGeometry(g)) out.push_back(std::move(p));
    }
    return out;
}

// Takes a guide's animation as an array of tracks and wants both signs of the button: a track with
// index 3 and a track showing its picture. They may come in any order, and an empty array gives
// false.
bool startGuideHasOKButton(const Value& animation) {
    bool index3 = false, button = false;
    for (const Value& track : animation.asArray()) {
        if (track["index"].intValue() == 3) index3 = true;
        if (track["filename"].stringValue() == "xsjc.png") button = true;
    }
    return index3 && button;
}

}  // namespace content
