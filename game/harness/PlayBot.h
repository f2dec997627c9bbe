// A simple player for headless runs: each decision is a tap (a press, and the release on the next frame)
// in view points, delivered through the real touch path like a finger's.
//   - an overlay's OK button (a visible, enabled menu item whose picture or label says "ok", found through
//     the node tree) is pressed first;
//   - in play, with no ball in flight, it aims at a ball of the ready ball's colour that sits next to a
//     ball of the same colour (the shot makes a group), nearest the hole first; else, when the next ball
//     would make a group, it swaps (a tap on the shooter); else at a ball of the ready colour; else at the
//     ball nearest the hole;
//   - it waits a few frames between decisions so that a shot lands before the next is chosen.
//
//   harness::PlayBot bot;
//   for (const platform::WindowEvent& e : bot.step(runningScene, frame)) deliver(e);
#pragma once

#include <vector>

#include "platform/GLContext.h"
#include "support/ccTypes.h"

class CCMenuItem;
class CCNode;
class GameLayer;

namespace harness {

class PlayBot {
public:
    // Frames between two decisions.
    static constexpr long kDecisionGap = 12;

    std::vector<platform::WindowEvent> step(CCNode* runningScene, long frame);

    // The decision for a level controller in play: a view point to tap, and whether it is a swap.
    struct Aim {
        bool found = false;
        bool swap = false;
        CGPoint viewPoint;
    };
    static Aim chooseAim(GameLayer* layer);
    // An overlay's OK button under the node (nil when none shows).
    static CCMenuItem* findOkButton(CCNode* root);

    long shots() const { return _shots; }
    long swaps() const { return _swaps; }
    long presses() const { return _presses; }

private:
    bool _pressed = false;
    CGPoint _pressAt;
    long _nextDecision = 0;
    long _shots = 0, _swaps = 0, _presses = 0;
};

// The level controller of the running scene (nil outside a level).
GameLayer* gameLayerOf(CCNode* runningScene);

}  // namespace harness
