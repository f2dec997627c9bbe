// The short animation that turns the gun into the cannon.
#include "flow/DpxlLayer.h"

DpxlLayer* DpxlLayer::layerWithBulletColor(int32_t bulletColor, int32_t readyColor) {
    return obelCreate<DpxlLayer>([&](DpxlLayer* d) { return d->initWithBulletColor(bulletColor, readyColor); });
}

bool DpxlLayer::initWithBulletColor(int32_t, int32_t) { return CCLayer::init(); }
