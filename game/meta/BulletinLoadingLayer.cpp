#include "meta/BulletinLoadingLayer.h"

BulletinLoadingLayer* BulletinLoadingLayer::layerWithConditionGift(const std::string& giftName) {
    return obelCreate<BulletinLoadingLayer>([&](BulletinLoadingLayer* l) { return l->initWithConditionGift(giftName); });
}

bool BulletinLoadingLayer::initWithConditionGift(const std::string& giftName) {
    if (!init()) return false;
    _conditionGift = giftName;
    return true;
}
