/*
 * Checks a level's settings and path data for values that would make it unplayable or unfair, and
 * returns what it finds as a list. The scalar settings come first, then the limits that depend on
 * the chain length, then each path's anchors, samples and tunnel ends. Settings and samples are
 * read from the map, while anchors and tunnel ends are counted in the raw path file, so both must
 * describe the same level. Nothing is changed or repaired.
 */
#include "LevelTraps.h"

#include <algorithm>
#include <cmath>

#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "support/CCArray.h"

namespace content {

namespace {

constexpr int kMinAnchors = 5;
constexpr int kMinSamples = 1002;  // end heads stand up to 1001 samples before the end
constexpr float kWindowWidth = 320, kWindowHeight = 480;

// Both ends are inclusive and may be equal, so a range of a single colour passes.
bool colourRangeOK(int start, int end) { return start >= 1 && start <= end && end <= 7; }
// Unlike the colours, this range may start at 0.
bool magicRangeOK(int start, int end) { return start >= 0 && start <= end && end <= 10; }

}  // namespace

// Gives a short fixed text for reports. The return after the switch answers for values that are
// not in the enum.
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
    }
    return "?";
}

// Gathers problems instead of stopping at the first, so one kind of trap can appear several times
// and an empty list means none was found. The remaining checks run even when computed is false, so
// the map's info objects must exist in that case too.
std::vector<LevelProblem> checkLevelTraps(MapReader* map, bool computed, const Value& pathFile,
                                          const std::function<bool(int)>& guideHasOK) {
    std::vector<LevelProblem> out;
    auto report = [&out](Trap t, std::string m) { out.push_back({t, std::move(m)}); };
    const MapDiffcultyInfo* d = map->mapDiffcultyInfo();
    const NewGameModeInfo* m = map->newGameModeInfo();
    if (!computed) report(Trap::Unplayable, "the path reader refuses it: " + map->loadError());

    // Written as "not above 0" rather than "at most 0", so that NaN is reported as well; the other
    // time and scale checks use the same form.
    if (!(d->speedScale() > 0)) report(Trap::SpeedScale, "key_speed_scale is not above 0");
    if (d->total_balls() < 1) report(Trap::BallCount, "key_total_balls is below 1");
    if (!(d->fast_part() > 0)) report(Trap::FastPart, "key_fast_part is not above 0");
    const ColorInfo* c = d->colorInfo();
    // The easy mode has its own colour and magic settings, which are held to the same ranges and
    // reported apart.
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
    // A missing top score is reported alone; only when it is positive is the order tested. Scores
    // 100, 200, 300 pass, while 100, 100, 300 fail because the rise must be strict.
    if (s->threeStarScore() <= 0) report(Trap::ThreeStarScore, "key_three_Star_Score is not above 0");
    else if (!(0 < s->oneStarScore() && s->oneStarScore() < s->twoStarScore() && s->twoStarScore() < s->threeStarScore()))
        report(Trap::ThreeStarScore, "the star scores do not rise 0 < one < two < three");

    // guideHasOK is asked only for guide kind 0, so the caller's lookup is not run for other
    // kinds.
    if (m->getGuideKind() == 0 && !guideHasOK(m->guideType()))
        report(Trap::GuideType, "LEVEL_GUIDE " + std::to_string(m->guideType()) +
                                    " opens a start guide without its OK button (index 3, \"xsjc.png\")");
    if (m->eruptNeedTimes() <= 0) report(Trap::CannonCharge, "key_eruptNeedTimes is not above 0");
    // The gold, time and boss settings matter only in their own mode (1, 2 and 3), so a level of
    // another mode may leave them at zero.
    if (m->mode() == 1 && m->gold() <= 0) report(Trap::GoldAmount, "a gold-mode level without key_gold");
    if (m->mode() == 2 && !(m->time() > 0)) report(Trap::TimeLimit, "a time-limit level whose key_time is not above 0");
    if (m->mode() == 3 && (m->bossLife() <= 0 || !colourRangeOK(m->bossColorStart(), m->bossColorEnd())))
        report(Trap::Boss, "a boss level without boss life or with boss colours outside 1..7");

    // Any path count other than 2 is treated as one path, so the checks below still run on path 1.
    const int paths = map->pathCount() == 2 ? 2 : 1;
    // With two paths the balls are split and the half is cut to a whole number: 45 balls give a
    // chain of 22.
    const int chain = paths == 2 ? static_cast<int>(d->total_balls() * 0.5f) : d->total_balls();
    // Doubling the count avoids rounding the half: with a chain of 23, 11 fogs pass (22) and 12
    // are reported (24). The demon check below works the same way.
    if (m->badBallType() == 3 && m->fog_Number() * 2 > chain)
        report(Trap::FogCount, "key_fog_Number " + std::to_string(m->fog_Number()) + " is above half the chain of " +
                                   std::to_string(chain));
    if (m->badBallType() == 5 && m->demon_Number() * 2 > chain)
        report(Trap::DemonCount, "key_demon_Number " + std::to_string(m->demon_Number()) +
                                     " is above half the chain of " + std::to_string(chain));

    for (int path = 1; path <= paths; ++path) {
        const std::string name = "path " + std::to_string(path);
        // The first path's tunnel key carries no number, unlike its anchor key, so the names are
        // chosen by hand and not built from the path number.
        const std::size_t anchors = pathFile[path == 1 ? "anchor_points1" : "anchor_points2"].size();
        if (anchors < static_cast<std::size_t>(kMinAnchors))
            report(Trap::Anchors, name + " has " + std::to_string(anchors) + " anchors (at least 5)");
        const int32_t length = map->lengthOfPath(path);
        // A path of 1001 samples is reported and one of 1002 passes.
        if (length < kMinSamples)
            report(Trap::Samples, name + " has " + std::to_string(length) + " samples (more than 1001 needed)");
        for (int32_t i = 0; i < length; ++i) {
            const CGPoint p = map->infoOf(i, path)->position();
            // The window's edges count as inside. Negating the whole test also catches NaN
            // positions.
            if (!(p.x >= 0 && p.x <= kWindowWidth && p.y >= 0 && p.y <= kWindowHeight)) {
                report(Trap::OutsideWindow, name + " sample " + std::to_string(i) + " lies outside the window");
                // One report per path is enough, as a track that leaves the window usually has
                // many samples outside.
                break;
            }
        }
        const std::size_t ends = pathFile[path == 1 ? "shadow_start_end_points" : "shadow2_start_end_points"].size();
        // Ends come as start and end pairs, so an odd count leaves one without a partner; none at
        // all is fine.
        if (ends % 2 != 0) report(Trap::TunnelEnds, name + " has an odd number of tunnel ends");
    }
    if (m->guideType() == 2 && map->gifts()->count() == 0)
        report(Trap::GiftPoints, "the gift guide (LEVEL_GUIDE 2) on a level without gift points");
    return out;
}

// The two marks are looked for separately over all tracks and both must turn up, in any order. An
// empty animation gives false.
bool startGuideHasOKButton(const Value& animation) {
    bool index3 = false, button = false;
    for (const Value& track : animation.asArray()) {
        if (track["index"].intValue() == 3) index3 = true;
        if (track["filename"].stringValue() == "xsjc.png") button = true;
    }
    return index3 && button;
}

}  // namespace content
