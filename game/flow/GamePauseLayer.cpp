#include "flow/GamePauseLayer.h"

#include "flow/GameScene.h"

GamePauseLayer* GamePauseLayer::layerWithPack(int32_t pack, int32_t level) {
    return obelCreate<GamePauseLayer>([&](GamePauseLayer* l) { return l->initWithPack(pack, level); });
}

bool GamePauseLayer::initWithPack(int32_t pack, int32_t level) {
    if (!TopLayer::init()) return false;
    pack_ = pack;
    level_ = level;
    return true;
}

void GamePauseLayer::ccTouchEnded(UITouch*, UIEvent*) {
    if (answered_) return;
    auto* scene = dynamic_cast<GameScene*>(parent() ? parent()->parent() : nullptr);
    if (!scene) return;
    answered_ = true;
    scene->doGameResume();
}
