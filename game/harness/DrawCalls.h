// Draw calls a frame, as the game itself counts them (the engine's draw-call counter read after each frame):
// the whole run's and those of named stretches of it, each summed up as the median, the most and the frame
// that had the most. On the fixed clock the counts are the same on every machine, so a run can hold a screen
// to its budget.
//
//   --draw-calls play:2-9.5     # the frames drawn from 2 to 9.5 seconds of run time
//   --draw-calls burst:12-      # from 12 seconds to the end of the run
//
//   DrawCallTally tally;
//   tally.addFrame(frame, seconds, draws);               // after each frame
//   DrawCallSummary s = tally.summary(window.from, window.to);
//   std::puts(drawCallLine(window.name, s, true).c_str());
#pragma once

#include <string>
#include <vector>

namespace harness {

// A named stretch of a run: the frames drawn from `from` to `to` seconds of run time, both included
// (`to` < 0: to the end of the run).
struct DrawCallWindow {
    std::string name;
    double from = 0;
    double to = -1;
};
// "NAME:FROM-TO" or "NAME:FROM-" with FROM ≤ TO in seconds and NAME of letters, digits, '-' and '_'.
bool parseDrawCallWindow(const std::string& text, DrawCallWindow& out);

struct DrawCallSummary {
    long frames = 0;                 // 0: no frame of the run fell in the stretch
    long firstFrame = 0, lastFrame = 0;
    double firstTime = 0, lastTime = 0;
    double median = 0;               // the middle count (the mean of the two middle ones for an even number)
    unsigned long most = 0;
    long mostFrame = 0;              // the first frame with the most
};

class DrawCallTally {
public:
    void addFrame(long frame, double seconds, unsigned long draws);
    // The frames whose time lies in [from, to] (`to` < 0: no end).
    DrawCallSummary summary(double from, double to) const;
    DrawCallSummary wholeRun() const { return summary(0, -1); }
    bool empty() const { return _frames.empty(); }

private:
    struct Frame {
        long frame;
        double seconds;
        unsigned long draws;
    };
    std::vector<Frame> _frames;
};

// "harness: draw calls a frame in NAME (frames A-B, T1-T2 s): median M, most X at frame F" (the times left out
// when `withTimes` is false).
std::string drawCallLine(const std::string& name, const DrawCallSummary& s, bool withTimes);

}  // namespace harness
