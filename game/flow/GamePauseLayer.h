// The pause menu over a paused level, in its least form: the dark veil of a pop-up, which swallows every
// touch and continues the level when the finger lifts (the level scene's `doGameResume`). Its buttons
// (help, map, replay, the sound switches) come with the pause menu's own screen.
//
//   content->addChild(GamePauseLayer::layerWithPack(pack, level), 1, GameScene::kTagPauseMenu);
#pragma once

#include <cstdint>

#include "app/TopLayer.h"

class GamePauseLayer : public TopLayer {
public:
    static GamePauseLayer* layerWithPack(int32_t pack, int32_t level);
    virtual bool initWithPack(int32_t pack, int32_t level);

    void ccTouchEnded(UITouch* touch, UIEvent* event) override;

    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }

private:
    int32_t pack_ = 0, level_ = 0;
    bool answered_ = false;  // the level is continuing: later touches change nothing
};
