// A simple player for headless runs: each decision is a tap (a press, and the release on the next frame)
// in view points, delivered through the real touch path like a finger's.
//   - a button of the bot's table (BotButtons.h: a visible, enabled menu item known by its picture,
//     holder or word) is pressed first, the one whose meaning the table prefers; while a pop-up shows,
//     only a button of the topmost pop-up, and none while an alert shows;
//   - a tutorial guide of the table (BotButtons.h) is answered as it asks: a start guide by its OK, the
//     shooter guide on the shooter, the gift guide towards the gift, the first level's clearing step by a
//     shot between the two lit balls, the guide after it anywhere, a prop guide by a press on its prop;
//   - on the world map with no pop-up, the frontier dot (the highest open stage) is tapped, the map dragged
//     to it first when it lies off the window; after a win the bot goes on (a win without a star: the map,
//     not replay); out of lives it buys one for gold in the lives pop-up when it has the gold, else it
//     closes the pop-up and then closes stage start pop-ups, goes from a fail screen to the map and waits
//     there until a life is back (refilled) or a level plays;
//   - an overlay that closes at any touch (BotButtons.h: the level-goal overlay, a help bubble) gets a
//     tap in the middle of the window;
//   - a pop-up it does not know (a visible TopLayer holding no button of the table, or an alert) stops
//     its aiming; after kPopUpPatience seconds of run time it leaves it with a report line: a tap beside
//     the pop-up's buttons (which closes a pop-up that closes on any touch), an alert answered with its
//     cancel button (else its default one); a pop-up still there kPopUpPatience seconds later is taken
//     off the screen, with a second line;
//   - in play, with no ball in flight, it aims at a ball of the ready ball's colour that sits next to a
//     ball of the same colour (the shot makes a group), nearest the hole first; else, when the next ball
//     would make a group, it swaps (a tap on the shooter); else at a ball of the ready colour; else at the
//     ball nearest the hole;
//   - it waits a few frames between decisions so that a shot lands before the next is chosen.
//
//   harness::PlayBot bot;
//   bot.setSecondsPerFrame(step);                 // run time, for its patience with pop-ups
//   for (const platform::WindowEvent& e : bot.step(runningScene, frame)) deliver(e);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harness/BotButtons.h"
#include "platform/GLContext.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCMenuItem;
class CCNode;
class GameLayer;

namespace harness {

// The bot's presses since its last progress (a shot, a swap, or a press of a button not pressed since):
// a bot that only presses buttons it pressed before (a pop-up opened, closed, opened again) for a bounded
// time goes round in a cycle. Keys name what was pressed ("BigMapScene ksjm-x.png").
//
//   watch.press("MenuScene zcd_play_a.png", frame);   watch.progress(frame);
//   if (watch.cycling(frame, 1.0 / 60, 20)) …           // 20 s of presses with no progress
class PressCycleWatch {
public:
    // Presses since the last progress before a cycle can be reported.
    static constexpr long kMinPresses = 4;
    void press(const std::string& key, long frame);
    void progress(long frame);
    // Whether at least kMinPresses presses came since the last progress and that progress lies `seconds`
    // or more of run time back.
    bool cycling(long frame, double secondsPerFrame, double seconds) const;
    long pressesSinceProgress() const { return _presses; }
    std::size_t keysSinceProgress() const { return _keys.size(); }
    long progressFrame() const { return _since; }

private:
    std::vector<std::string> _keys;
    long _presses = 0;
    long _since = 0;
};

class PlayBot {
public:
    // Frames between two decisions.
    static constexpr long kDecisionGap = 12;
    // Seconds of run time the bot waits on a pop-up it does not know before it leaves it (and again
    // before it takes one that stays off the screen).
    static constexpr double kPopUpPatience = 3.0;

    // The length of a frame of the run (1/60 s unless set).
    void setSecondsPerFrame(double seconds) {
        if (seconds > 0) _secondsPerFrame = seconds;
    }
    // Where the bot's report lines go (a pop-up left); by default stdout, as "harness: bot: …".
    void setReporter(std::function<void(const std::string&)> reporter) { _reporter = std::move(reporter); }

    std::vector<platform::WindowEvent> step(CCNode* runningScene, long frame);

    // The decision for a level controller in play: a view point to tap, and whether it is a swap.
    struct Aim {
        bool found = false;
        bool swap = false;
        CGPoint viewPoint;
    };
    static Aim chooseAim(GameLayer* layer);
    // The answer to the first level's clearing step: a shot between chain 1's two lit (first) balls, or a swap
    // first when only the next ball has their colour; not found while a ball flies or play does not run.
    static Aim aimIntoGap(GameLayer* layer);
    // The button of the table the bot presses now under the node, and its row (nil when none shows).
    static CCMenuItem* findButton(CCNode* root, const BotButtonRow** row = nullptr);
    // The older name: the button the bot presses (an OK button is one).
    static CCMenuItem* findOkButton(CCNode* root) { return findButton(root); }
    // The topmost pop-up under the node that holds no button of the table but close buttons (nil when
    // none shows).
    static CCNode* findUnknownPopUp(CCNode* root);

    long shots() const { return _shots; }
    long swaps() const { return _swaps; }
    long presses() const { return _presses; }
    // Unknown pop-ups left after the bot's patience, and those it then took off the screen.
    long popUpsLeft() const { return _popUpsLeft; }
    long popUpsRemoved() const { return _popUpsRemoved; }
    // Frontier dots of the world map tapped.
    long dotTaps() const { return _dotTaps; }
    // Drags of the world map towards a frontier dot off the window.
    long mapDrags() const { return _drags; }
    // Whether the bot has closed the lives pop-up and holds back from starting a stage until a level plays
    // or the player's record holds a life again.
    bool outOfLives() const { return _noLives; }
    // Whether it waits for a life to refill (out of lives, the record holding none): not a stall.
    bool waitingForALife() const;
    // The bot's presses since its last progress (see PressCycleWatch).
    const PressCycleWatch& cycleWatch() const { return _cycle; }
    // Starts the watch afresh (a soak leaves a stalled level for the next).
    void restartCycleWatch(long frame) { _cycle.progress(frame); }

private:
    // The pop-up the bot waits on (an unknown TopLayer or an alert); answers whether it blocks the
    // decision, and may choose a tap at `at`.
    bool handleUnknownPopUp(CCNode* running, long frame, bool* tap, CGPoint* at);
    void report(const std::string& line);
    // Puts a finger down at `at` (lifted on the next step) and waits a decision gap before the next one.
    void pressDown(CGPoint at, long frame, std::vector<platform::WindowEvent>& out);

    bool _pressed = false;
    CGPoint _pressAt;
    long _nextDecision = 0;
    long _shots = 0, _swaps = 0, _presses = 0;
    double _secondsPerFrame = 1.0 / 60.0;
    std::function<void(const std::string&)> _reporter;
    WeakRef<NSObject> _popUp;  // the unknown pop-up showing, since frame _popUpSince
    long _popUpSince = 0;
    int _popUpStage = 0;       // 0 waiting, 1 left (tapped or answered), 2 taken off
    long _popUpsLeft = 0, _popUpsRemoved = 0;
    long _dotTaps = 0, _drags = 0;
    std::vector<platform::WindowEvent> _queued;  // the rest of a drag, one event a frame
    bool _noLives = false;
    PressCycleWatch _cycle;
};

// The level controller of the running scene (nil outside a level).
GameLayer* gameLayerOf(CCNode* runningScene);

}  // namespace harness
