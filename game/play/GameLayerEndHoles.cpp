// End holes, from the controller's side: the end-head layers of both paths, showing and hiding them as a
// chain's front comes near its hole, and the warning sound, which repeats every 1.1 s while any layer shows
// (once for both chains, not twice).
#include "app/SoundManager.h"
#include "play/EndHead.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"

void GameLayer::addEndHeadLayers() {
    if (!mapData || endHeadLayer1) return;
    auto addLayer = [this](int32_t path) -> EndHeadLayer* {
        EndHeadLayer* l = EndHeadLayer::layerWithMap(mapData, path);
        if (l) addChild(l, l->inshadow() ? kZEndHeadInTunnel : kZEndHead);
        return l;
    };
    endHeadLayer1 = addLayer(1);
    if (path2) endHeadLayer2 = addLayer(2);
}

void GameLayer::showEndHeads(int32_t path) {
    if (EndHeadLayer* l = path == 1 ? endHeadLayer1 : endHeadLayer2) l->show();
}

void GameLayer::hideEndHeads(int32_t path) {
    if (EndHeadLayer* l = path == 1 ? endHeadLayer1 : endHeadLayer2) l->hide();
}

void GameLayer::playEndWaringSound(float dt) {
    const bool shown = (endHeadLayer1 && endHeadLayer1->currentState() == 0) ||
                       (endHeadLayer2 && endHeadLayer2->currentState() == 0);
    if (!shown) return;
    playingEndWarningSoundTimer -= dt;
    if (playingEndWarningSoundTimer <= 0) {
        playingEndWarningSoundTimer = 1.1f;
        SoundManager::singleton()->effect("endWarning.mp3");
    }
}
