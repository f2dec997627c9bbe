// Levels that open with a start guide or a goal overlay: the guide's OK pressed on every page, the goal
// touched, as a player would, so a test that wants the level in play gets its controller.
//
//   director->replaceScene(s); frame(); frame();
//   obeltest::pressStartGuides(s);   // s->gameLayer() is there now, also on a guide level
#pragma once

#include "flow/GameScene.h"
#include "play/GuideTopLayer.h"
#include "flow/HintLayer.h"

namespace obeltest {

// Presses OK on the scene's start guide until the level starts (at most two pages), or touches its goal
// overlay; true when one was there.
inline bool pressStartGuides(GameScene* s) {
    bool pressed = false;
    for (int page = 0; page < 2 && s && !s->gameLayer(); ++page) {
        GuideTopLayer* guide = nullptr;
        HintLayer* goal = nullptr;
        if (CCArray* children = s->children())
            for (NSObject* o : *children) {
                if ((guide = dynamic_cast<GuideTopLayer*>(o))) break;
                if ((goal = dynamic_cast<HintLayer*>(o))) break;
            }
        if (guide) guide->okPressed();
        else if (goal) goal->ccTouchBegan(nullptr, nullptr);
        else break;
        pressed = true;
    }
    return pressed;
}

}  // namespace obeltest
