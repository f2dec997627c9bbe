/*
 * Feeds hand-made pointer events and text scripts into CCTouchInput and checks what arrives at the
 * other side of the view. An event goes from the input to the view and on to the view's touch
 * delegate, which is a recorder in the fixture's tests and a real CCTouchDispatcher in one other.
 * The recorder copies each delivery, so phases, places, tap counts and touch identity can be
 * compared after the events have played. The tap tests set time through the events' stamps instead
 * of waiting. Parsing and file loading of scripts are checked without a view.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "nodes/CCTouchDispatcher.h"
#include "support/NSSet.h"

namespace {
using platform::WindowEvent;

// Stands in for the view's touch delegate (the dispatcher in a running game).
class Recorder : public CCTouchDelegate {
public:
    // One delivery as it looked on arrival. Place and tap count are copied because the same touch
    // object comes back with later values; the pointer is kept for comparing identity and is not
    // followed afterwards.
    struct Entry {
        std::string phase;
        UITouch* touch;
        CGPoint location;
        unsigned tapCount;
    };
    void record(const char* phase, NSSet* touches) {
        // Takes one touch from the set, which is enough while each event concerns a single
        // pointer; a set of several would still leave one entry.
        auto* t = static_cast<UITouch*>(touches->anyObject());
        entries.push_back({phase, t, t->locationInView(), t->tapCount()});
    }
    // The tap counts of the touches that began, in order.
    std::vector<unsigned> tapCounts() const {
        // Reads the count at the press, so a touch gives one number however it goes on, and a
        // press that is cancelled later is in the list too.
        std::vector<unsigned> counts;
        for (const Entry& e : entries)
            if (e.phase == "began") counts.push_back(e.tapCount);
        return counts;
    }
    void touchesBegan(NSSet* t, UIEvent*) override { record("began", t); }
    void touchesMoved(NSSet* t, UIEvent*) override { record("moved", t); }
    void touchesEnded(NSSet* t, UIEvent*) override { record("ended", t); }
    void touchesCancelled(NSSet* t, UIEvent*) override { record("cancelled", t); }
    std::vector<Entry> entries;
};

// Sets no time stamp, so the tests that call it directly check phases, places and identity, not
// tap counts; those go through pointerAt.
WindowEvent pointer(WindowEvent::Type type, float x, float y, int64_t id = 0) {
    WindowEvent e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.pointerId = id;
    return e;
}

WindowEvent pointerAt(WindowEvent::Type type, float x, float y, double t, int64_t id = 0) {
    WindowEvent e = pointer(type, x, y, id);
    e.timestamp = t;
    return e;
}

// A press and a release of one pointer at one place.
void tapAt(CCTouchInput& input, float x, float y, double down, double up, int64_t id = 0) {
    input.handlePointer(pointerAt(WindowEvent::Type::PointerDown, x, y, down, id));
    input.handlePointer(pointerAt(WindowEvent::Type::PointerUp, x, y, up, id));
}

class TouchInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = Ref<CCGLView>::adopt(new CCGLView());  // no surface: only its touch forwarding is used
        view->setTouchDelegate(&recorder);
    }
    // Declared before the view so that it is destroyed after the fixture lets go of the view,
    // which was given its address.
    Recorder recorder;
    Ref<CCGLView> view;
};
}  // namespace

TEST_F(TouchInputTest, OneTouchObjectLivesFromPressToRelease) {
    CCTouchInput input(view);
    input.handlePointer(pointer(WindowEvent::Type::PointerDown, 10, 20));
    input.handlePointer(pointer(WindowEvent::Type::PointerMoved, 15, 25));
    input.handlePointer(pointer(WindowEvent::Type::PointerUp, 16, 26));
    ASSERT_EQ(recorder.entries.size(), 3u);
    EXPECT_EQ(recorder.entries[0].phase, "began");
    EXPECT_EQ(recorder.entries[2].phase, "ended");
    EXPECT_EQ(recorder.entries[0].touch, recorder.entries[1].touch);
    EXPECT_EQ(recorder.entries[1].touch, recorder.entries[2].touch);
    // Read after the release at (16, 26): the entry still holds the place of the move because it
    // was copied on delivery.
    EXPECT_EQ(recorder.entries[1].location, CGPointMake(15, 25));
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

// A second press of a pointer that is already down is not a new touch: the touch in progress goes on and
// its release ends it.
TEST_F(TouchInputTest, ASecondPressOfAPressedPointerIsIgnored) {
    CCTouchInput input(view);
    input.handlePointer(pointer(WindowEvent::Type::PointerDown, 10, 20, 3));
    // Neither a second "began" nor a jump to (40, 50) may come of this: the three entries below
    // are the first press, the move and the release.
    input.handlePointer(pointer(WindowEvent::Type::PointerDown, 40, 50, 3));
    EXPECT_EQ(input.activeTouchCount(), 1u);
    input.handlePointer(pointer(WindowEvent::Type::PointerMoved, 11, 21, 3));
    input.handlePointer(pointer(WindowEvent::Type::PointerUp, 12, 22, 3));
    ASSERT_EQ(recorder.entries.size(), 3u);
    EXPECT_EQ(recorder.entries[0].phase, "began");
    EXPECT_EQ(recorder.entries[0].location, CGPointMake(10, 20));
    EXPECT_EQ(recorder.entries[1].phase, "moved");
    EXPECT_EQ(recorder.entries[2].phase, "ended");
    EXPECT_EQ(recorder.entries[1].touch, recorder.entries[0].touch);
    EXPECT_EQ(recorder.entries[2].touch, recorder.entries[0].touch);
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

TEST_F(TouchInputTest, FingersAreTrackedApartAndStrayEventsIgnored) {
    CCTouchInput input(view);
    input.handlePointer(pointer(WindowEvent::Type::PointerMoved, 1, 1, 7));  // never pressed
    input.handlePointer(pointer(WindowEvent::Type::PointerDown, 1, 1, 1));
    input.handlePointer(pointer(WindowEvent::Type::PointerDown, 2, 2, 2));
    input.handlePointer(pointer(WindowEvent::Type::PointerCancelled, 3, 3, 1));
    input.handlePointer(pointer(WindowEvent::Type::PointerUp, 4, 4, 1));  // already cancelled
    // Five events leave three entries: two presses and the cancel. The move of pointer 7 and the
    // late release of pointer 1 have no touch to act on and reach no delegate.
    ASSERT_EQ(recorder.entries.size(), 3u);
    // Both pointers are down at the same time here, so two touches must be two objects.
    EXPECT_NE(recorder.entries[0].touch, recorder.entries[1].touch);
    EXPECT_EQ(recorder.entries[2].phase, "cancelled");
    EXPECT_EQ(recorder.entries[2].touch, recorder.entries[0].touch);
    // Pointer 2 is still down; cancelling pointer 1 did not touch it.
    EXPECT_EQ(input.activeTouchCount(), 1u);
}

TEST_F(TouchInputTest, ScriptPlaysInFrameOrder) {
    // Frames may be given as numbers or as seconds, at 60 frames a second: 0.1s is frame 6, which
    // puts that press between the events of frames 3 and 7.
    CCTouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# a tap and a drag\n"
                             "2 down 10 10\n"
                             "3 up 10 10\n"
                             "0.1s down 50 60 1\n"  // frame 6
                             "7 move 55 65 1\n"
                             "8 up 55 65 1\n",
                             &error))
        << error;
    EXPECT_EQ(script.lastFrame(), 8);
    CCTouchInput input(view);
    script.playUntil(1, input);
    EXPECT_TRUE(recorder.entries.empty());
    // The frame given is included, so the events of frames 2 and 3 both play. Each call goes on
    // where the last one stopped: the next adds three entries for a total of five, with no event
    // repeated.
    script.playUntil(3, input);
    EXPECT_EQ(recorder.entries.size(), 2u);
    script.playUntil(100, input);
    ASSERT_EQ(recorder.entries.size(), 5u);
    EXPECT_EQ(recorder.entries[3].location, CGPointMake(55, 65));
    EXPECT_TRUE(script.finished());
}

TEST(TouchScript, MalformedLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 down 1\n", "line 1"},
        {"\n1 press 1 1\n", "line 2: unknown phase"},
        {"x down 1 1\n", "line 1: bad frame"},
        {"-3 down 1 1\n", "line 1: bad frame"},
        {"1.5 down 1 1\n", "whole"},
        {"2ms down 1 1\n", "bad frame"},
        {"1 down nan 1\n", "line 1"},
        {"1 down 1 1 0\n2 up 1 1 9223372036854775808\n", "line 2: bad pointer id"},
        {"1 down 1 1 2147483648\n", "line 1: bad pointer id"},
        {"1 down 1 1 -1\n", "line 1: bad pointer id"},
        {"1 down 1 1 7x\n", "line 1: bad pointer id"},
        {"1 down 1 1 finger\n", "line 1: bad pointer id"},
        {"#\n\n1 down 1 1 3 4\n", "line 3: unexpected '4'"},
    };
    for (const Case& c : cases) {
        CCTouchScript script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        // A refused text leaves no events at all, even when an earlier line was good, as in the
        // case whose second line has the bad id.
        EXPECT_TRUE(script.events().empty());
    }
    CCTouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 down 1 1 2147483647\n", &error)) << error;
    EXPECT_EQ(script.events().at(0).pointerId, 2147483647);
    EXPECT_FALSE(script.loadFile("/nonexistent/touches.txt", &error));
}

TEST(TouchScript, LoadsOnlyRegularFilesWithinTheCeiling) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("touch-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fine = (dir / "taps.txt").string(), huge = (dir / "huge.txt").string();
    {
        // Both streams are closed by the end of this block, so the tap text is written out and the
        // huge file exists, still empty, before it is resized.
        std::ofstream(fine) << "1 down 5 5 1\n2 up 5 5 1\n";
        std::ofstream out(huge);  // a sparse file one byte over the ceiling: nothing of it may be read
    }
    std::filesystem::resize_file(huge, CCTouchScript::kMaxFileSize + 1);
    struct Case {
        std::string path;
        const char* message;
    };
    // One case for each reason to refuse. /dev/zero never reaches an end, so a loader that read
    // first and checked the size afterwards would not return.
    const Case refused[] = {
        {"/dev/zero", "not a regular file"},
        {dir.string(), "not a regular file"},
        {huge, "too large"},
        {(dir / "missing.txt").string(), "cannot open"},
    };
    for (const Case& c : refused) {
        CCTouchScript script;
        std::string error;
        EXPECT_FALSE(script.loadFile(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << " -> " << error;
        EXPECT_TRUE(script.events().empty());
    }
    {
        const std::string line = "3 down 1 2\n";  // at the ceiling: read
        // The event line takes 11 bytes and newlines fill the rest, so the file is exactly
        // kMaxFileSize long. The blank lines make no events, which leaves one.
        std::ofstream(huge, std::ios::trunc) << line << std::string(CCTouchScript::kMaxFileSize - line.size(), '\n');
    }
    CCTouchScript script;
    std::string error;
    EXPECT_TRUE(script.loadFile(huge, &error)) << error;
    EXPECT_EQ(script.events().size(), 1u);
    // Loads into a script that already holds an event: the count of two, not three, shows that a
    // load replaces the earlier events.
    ASSERT_TRUE(script.loadFile(fine, &error)) << error;
    ASSERT_EQ(script.events().size(), 2u);
    EXPECT_EQ(script.events()[1].pointerId, 1);
    std::filesystem::remove_all(dir);
}

TEST(TouchScript, DrivesTheRealDispatcher) {
    // The whole path: script → input → view → dispatcher → a targeted delegate.
    struct Tapper : NSObject, CCTouchOneByOneDelegate {
        // Returning true claims the touch; the dispatcher sends a touch's end only to a targeted
        // delegate that claimed its beginning, so false would leave the ended count at zero.
        bool ccTouchBegan(UITouch*, UIEvent*) override { ++began; return true; }
        void ccTouchEnded(UITouch*, UIEvent*) override { ++ended; }
        int began = 0, ended = 0;
    };
    Ref<CCTouchDispatcher> dispatcher = Ref<CCTouchDispatcher>::adopt(new CCTouchDispatcher());
    dispatcher->init();
    Ref<Tapper> tapper = Ref<Tapper>::adopt(new Tapper());
    dispatcher->addTargetedDelegate(tapper, 0, true);
    Ref<CCGLView> view = Ref<CCGLView>::adopt(new CCGLView());
    view->setTouchDelegate(dispatcher);
    CCTouchInput input(view);
    CCTouchScript script;
    // The error pointer may be null when the caller doesn't want the message.
    ASSERT_TRUE(script.parse("1 down 5 5\n2 up 5 5\n3 down 6 6\n4 up 6 6\n", nullptr));
    // A single call past the last frame plays the four events in order, giving two full taps.
    script.playUntil(10, input);
    EXPECT_EQ(tapper->began, 2);
    EXPECT_EQ(tapper->ended, 2);
}

// Tap counting: a press soon after and near the same pointer's previous release continues the series.
TEST_F(TouchInputTest, QuickTapsCountOneTwoThreeAndAPauseStartsAgain) {
    CCTouchInput input(view);
    // The gaps from release to next press are 0.15, 0.15, 0.55 and 0.05 s. The press after the
    // long gap counts as tap one of a new series, so the quick one after it is two.
    tapAt(input, 100, 100, 1.00, 1.05);
    tapAt(input, 102, 99, 1.20, 1.25);
    tapAt(input, 98, 101, 1.40, 1.45);
    tapAt(input, 100, 100, 2.00, 2.05);  // 0.55 s after the last release
    tapAt(input, 100, 100, 2.10, 2.15);
    EXPECT_EQ(recorder.tapCounts(), (std::vector<unsigned>{1, 2, 3, 1, 2}));
}

// The window is measured from the previous release (time and place), both limits inclusive.
TEST_F(TouchInputTest, TapWindowLimitsInTimeAndPlace) {
    struct Case {
        const char* name;
        double pressAfterRelease;  // seconds
        float dx, dy;              // points from the release
        unsigned expected;
    };
    const double frame = 1.0 / 60.0;
    // Distance is measured in a straight line: (12, 16) is exactly 20 points away and still
    // counts, while (12, 16.2) is about 20.16 and does not. Adding up 18 frames can land a hair
    // above the interval, so the comparison needs some tolerance, but less than the millisecond
    // that must already start a new series.
    const Case cases[] = {
        {"at once, same place", 0.0, 0, 0, 2},
        {"at the interval", CCTouchInput::kTapInterval, 0, 0, 2},
        {"18 frames of 1/60 s (the interval summed in floating point)", 18 * frame, 0, 0, 2},
        {"a frame beyond the interval", CCTouchInput::kTapInterval + frame, 0, 0, 1},
        {"a millisecond beyond the interval", CCTouchInput::kTapInterval + 0.001, 0, 0, 1},
        {"at the distance, diagonally", 0.1, 12, 16, 2},
        {"at the distance, across", 0.1, -20, 0, 2},
        {"just beyond the distance", 0.1, 12, 16.2f, 1},
        {"just beyond the distance, down", 0.1, 0, 20.1f, 1},
        {"a press stamped before the release", -0.01, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The fixture's recorder is shared by the cases, so it is emptied for each. The input is
        // made anew as well, or a previous case's last release could carry its series into this
        // one and the first tap would not count as one.
        recorder.entries.clear();
        CCTouchInput input(view);
        // 10 s plus 17/60 s has no exact binary form, so the gaps computed from it carry the
        // rounding that real frame times would.
        const double release = 10.0 + 17 * frame;
        tapAt(input, 150, 200, release - 0.05, release);
        tapAt(input, 150 + c.dx, 200 + c.dy, release + c.pressAfterRelease, release + c.pressAfterRelease + 0.05);
        EXPECT_EQ(recorder.tapCounts(), (std::vector<unsigned>{1, c.expected})) << c.name;
    }
}

// A long press that moved: the next tap is measured against where and when it was released, not pressed.
TEST_F(TouchInputTest, TheSeriesGoesOnFromTheReleaseNotThePress) {
    CCTouchInput input(view);
    input.handlePointer(pointerAt(WindowEvent::Type::PointerDown, 10, 10, 0.0));
    input.handlePointer(pointerAt(WindowEvent::Type::PointerMoved, 80, 90, 0.5));
    input.handlePointer(pointerAt(WindowEvent::Type::PointerUp, 100, 100, 1.0));
    // This press is 5 points and 0.2 s from the release, but about 131 points and 1.2 s from the
    // press, so only measuring from the release gives two. It also shows that a press held for a
    // second and dragged still counts as the first of a series.
    tapAt(input, 105, 100, 1.2, 1.25);
    EXPECT_EQ(recorder.tapCounts(), (std::vector<unsigned>{1, 2}));
}

TEST_F(TouchInputTest, AnotherPointerDoesNotContinueTheSeries) {
    CCTouchInput input(view);
    tapAt(input, 100, 100, 1.0, 1.05, 0);
    tapAt(input, 100, 100, 1.1, 1.15, 1);  // another finger at the same place
    tapAt(input, 100, 100, 1.2, 1.25, 0);  // the first finger's series goes on
    tapAt(input, 100, 100, 1.3, 1.35, 1);
    // Each pointer keeps its own series: both second taps come 0.15 s after their own pointer's
    // release, and the other finger's tap in between neither continues nor breaks it.
    EXPECT_EQ(recorder.tapCounts(), (std::vector<unsigned>{1, 1, 2, 2}));
}

TEST_F(TouchInputTest, ACancelEndsTheSeries) {
    CCTouchInput input(view);
    tapAt(input, 100, 100, 1.0, 1.05);
    input.handlePointer(pointerAt(WindowEvent::Type::PointerDown, 100, 100, 1.1));
    input.handlePointer(pointerAt(WindowEvent::Type::PointerCancelled, 100, 100, 1.15));
    // Only 0.15 s after the release at 1.05, this press would continue the series if that release
    // were still remembered; the cancel drops it, so the count is one again. The cancelled press
    // itself had already been delivered as two.
    tapAt(input, 100, 100, 1.2, 1.25);
    tapAt(input, 100, 100, 1.3, 1.35);
    EXPECT_EQ(recorder.tapCounts(), (std::vector<unsigned>{1, 2, 1, 2}));
}

// Scripted touches played with the frame time as their time stamp pass through the same counting.
TEST_F(TouchInputTest, ScriptedTapsCountByTheirFrameTimes) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<unsigned> expected;
    };
    // The first case has 7 frames between release and press, about 0.12 s, and some 2 points. In
    // the second 0.5s is frame 30, 27 frames or 0.45 s after the release. The third keeps the
    // short gap but moves 100 points.
    const Case cases[] = {
        {"two quick taps", "1 down 40 40\n3 up 40 40\n10 down 42 41\n12 up 42 41\n", {1, 2}},
        {"far apart in time", "1 down 40 40\n3 up 40 40\n0.5s down 40 40\n32 up 40 40\n", {1, 1}},
        {"far apart in place", "1 down 40 40\n3 up 40 40\n10 down 140 40\n12 up 140 40\n", {1, 1}},
    };
    for (const Case& c : cases) {
        recorder.entries.clear();
        CCTouchScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.script, &error)) << error;
        CCTouchInput input(view);
        // Steps frame by frame because the time passed in stamps the events played by that call.
        // One call for the whole script would give them all the same time, and the taps far apart
        // in time would count as a series.
        for (long frame = 0; frame <= script.lastFrame(); ++frame) script.playUntil(frame, input, frame / 60.0);
        EXPECT_EQ(recorder.tapCounts(), c.expected) << c.name;
    }
}
