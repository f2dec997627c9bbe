// The level-goal overlay: between the level's start and play it shows the level's goal as the animation
// "ggtj_<mode>.json" of the level's mode (0 common, 1 gold, 2 time limit, 3 boss; the "-iphone5" twin on a
// tall screen), without a veil, and takes every touch (priority -128). The first touch, or else the end of
// the animation, hands the level's map back to the level scene (`didClickGuideWithMap`), which starts play;
// the map goes back exactly once. On a boss level the two boss pictures of the animation show the level's
// boss ("guoguantj_boss<bossType>.png").
//
// Only the goal kinds of tutorial (-1, 5, 7, 9) get the overlay; for any other the overlay is invisible,
// takes no touch and leaves after 0.5 s without handing the map back (the scene never makes one then).
//
//   HintLayer* hint = HintLayer::layerWithPack(pack, level, map);
//   scene->addChild(hint, 4);
#pragma once

#include <cstdint>

#include "anim/AeAnimation.h"
#include "app/NewGameModeReader.h"
#include "ui/TopLayer.h"
#include "play/MapReader.h"

class HintLayer : public TopLayer {
public:
    static HintLayer* layerWithPack(int32_t pack, int32_t level, MapReader* map) {
        return obelCreate<HintLayer>([&](HintLayer* l) { return l->initWithPack(pack, level, map); });
    }
    // Whether a tutorial type asks for the goal overlay.
    static bool showsGoalForGuideType(int32_t guideType);

    bool initWithPack(int32_t pack, int32_t level, MapReader* map);
    void initInterface();
    // Hands the map back and leaves: every touch.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;

    NewGameModeInfo* info() const { return info_; }
    MapReader* mapData() const { return mapData_; }
    AeAnimation* animation() const { return animation_; }
    bool handedBack() const { return handedBack_; }

private:
    // The map to the level scene (once), then off the stage with clean-up (which cancels the end step).
    void handBack();

    Ref<NewGameModeInfo> info_;
    Ref<MapReader> mapData_;
    Ref<AeAnimation> animation_;
    bool handedBack_ = false;
};
