/*
 * Shows a level's goal animation and gives the map back to the scene, or removes itself when the
 * level's guide type asks for no goal. initWithPack chooses between the two; on the goal path a
 * touch and the end of the animation both lead to handBack, where handedBack_ lets just the first
 * one through.
 */
#include "flow/HintLayer.h"

#include <cstdio>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/CheatSprite.h"
#include "play/GuideTopLayer.h"

bool HintLayer::showsGoalForGuideType(int32_t guideType) {
    return guideType == -1 || guideType == 5 || guideType == 7 || guideType == 9;
}

// The reader's entry for the pack and level wins; the map's own info is used only when there is
// none. Without either, no goal is shown.
bool HintLayer::initWithPack(int32_t pack, int32_t level, MapReader* map) {
    if (!TopLayer::initNotBlack()) return false;
    info_ = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    if (!info_ && map) info_ = map->newGameModeInfo();
    mapData_ = map;
    if (info_ && showsGoalForGuideType(info_->guideType())) {
        initInterface();
        return true;
    }
    setTouchEnabled(false);
    setOpacity(0);
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.5f),
                                  CCCallBlock::actionWithBlock([this] { removeFromParentAndCleanup(true); })));
    return true;
}

void HintLayer::initInterface() {
    const int32_t mode = info_ ? info_->mode() : 0;
    char name[32];
    std::snprintf(name, sizeof name, "ggtj_%d.json", mode);
    animation_ = AeAnimation::animationWithJsonFile(aeAnimationPath(name));
    if (!animation_) {
        handBack();
        return;
    }
    addChild(animation_->layer());
    // info_ cannot be null in this branch, because the mode falls back to 0 without it. Each
    // replacement gets a sprite of its own, since a node can have only one parent.
    if (mode == 3) {
        char boss[40];
        std::snprintf(boss, sizeof boss, "guoguantj_boss%d.png", info_->bossType());
        animation_->replaceSpriteWithFileName(CheatSprite::spriteWithFile(boss), "#guoguantj_boss5-1.png");
        animation_->replaceSpriteWithFileName(CheatSprite::spriteWithFile(boss), "#guoguantj_boss5.png");
    }
    animation_->playWithAutoRemove(false);
    // The step is an action of the overlay: leaving the stage with clean-up (a touch) cancels it.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(animation_->endPoint()),
                                  CCCallBlock::actionWithBlock([this] { handBack(); })));
}

bool HintLayer::ccTouchBegan(UITouch*, UIEvent*) {
    handBack();
    return true;
}

// The flag is set before the scene is called, so a call back into this method during the hand-over
// does nothing. A parent of another type gets no map, but the overlay still leaves.
void HintLayer::handBack() {
    if (handedBack_) return;
    handedBack_ = true;
    Ref<HintLayer> keep(this);  // the scene may hold the last reference
    Ref<MapReader> map = mapData_;
    if (auto* scene = dynamic_cast<GuideTopLayerParent*>(parent())) scene->didClickGuideWithMap(map);
    removeFromParentAndCleanup(true);
}
