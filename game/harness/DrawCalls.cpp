/*
 * Turns one draw-call count a frame into the figures a run reports for named stretches of time.
 * Text is parsed into a window, whose edges later select frames from the tally, and the summary
 * becomes one line. The tally keeps the single frames, so windows may overlap; the first and last
 * frame of a summary are right only if frames were added in time order.
 */
#include "harness/DrawCalls.h"
#include "harness/HarnessOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harness {
namespace {

// Frame times are multiples of the clock's step: a window's edge on a frame's time takes that frame.
constexpr double kEdge = 1e-6;
// A window's edges: seconds, at most a week.
constexpr double kMaxWindowSeconds = 7 * 24 * 3600.0;

}  // namespace

bool parseDrawCallWindow(const std::string& text, DrawCallWindow& out) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 64) return false;
    DrawCallWindow w;
    w.name = text.substr(0, colon);
    for (char c : w.name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    const std::string range = text.substr(colon + 1);
    // The search starts after the colon, so the name may hold dashes: "pop-up:2-9.5" gives pop-up
    // and the range 2 to 9.5.
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) return false;
    if (!parseSeconds(range.substr(0, dash), kMaxWindowSeconds, &w.from)) return false;
    const std::string to = range.substr(dash + 1);
    // An empty end leaves `to` at -1, which summary reads as no end.
    if (!to.empty()) {
        if (!parseSeconds(to, kMaxWindowSeconds, &w.to) || w.to < w.from) return false;
    }
    // Written only here, so a refused text leaves the caller's window as it was.
    out = w;
    return true;
}

void DrawCallTally::addFrame(long frame, double seconds, unsigned long draws) { _frames.push_back({frame, seconds, draws}); }

DrawCallSummary DrawCallTally::summary(double from, double to) const {
    DrawCallSummary s;
    std::vector<unsigned long> counts;
    for (const Frame& f : _frames) {
        if (f.seconds + kEdge < from || (to >= 0 && f.seconds > to + kEdge)) continue;
        if (s.frames == 0) {
            s.firstFrame = f.frame;
            s.firstTime = f.seconds;
        }
        s.lastFrame = f.frame;
        s.lastTime = f.seconds;
        ++s.frames;
        // Strictly more, so a tie keeps the earlier frame; the empty test lets a first frame with
        // 0 draws set mostFrame too.
        if (counts.empty() || f.draws > s.most) {
            s.most = f.draws;
            s.mostFrame = f.frame;
        }
        counts.push_back(f.draws);
    }
    if (counts.empty()) return s;
    const std::size_t mid = counts.size() / 2;
    // Afterwards nothing before mid is larger than counts[mid], so the lower middle is the largest
    // of the front part: for 10, 40, 20, 30 mid is 2, upper 30, lower 20 and the median 25.
    std::nth_element(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(mid), counts.end());
    const double upper = static_cast<double>(counts[mid]);
    if (counts.size() % 2 == 1) {
        s.median = upper;
    } else {
        const double lower = static_cast<double>(*std::max_element(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(mid)));
        s.median = (lower + upper) / 2;
    }
    return s;
}

std::string drawCallLine(const std::string& name, const DrawCallSummary& s, bool withTimes) {
    char buf[256];
    if (withTimes)
        std::snprintf(buf, sizeof buf,
                      "harness: draw calls a frame in %s (frames %ld-%ld, %.3f-%.3f s): median %g, most %lu at frame %ld",
                      name.c_str(), s.firstFrame, s.lastFrame, s.firstTime, s.lastTime, s.median, s.most, s.mostFrame);
    else
        std::snprintf(buf, sizeof buf, "harness: draw calls a frame in %s (frames %ld-%ld): median %g, most %lu at frame %ld",
                      name.c_str(), s.firstFrame, s.lastFrame, s.median, s.most, s.mostFrame);
    return buf;
}

}  // namespace harness
