#include "meta/BulletinLoadingLayer.h"

BulletinLoadingLayer* BulletinLoadingLayer::layerWithConditionGift(const std::string& giftName) {
    return obelCreate<BulletinLoadingLayer>([&](BulletinLoadingLayer* l) { return l->initWithConditionGift(giftName); });
}

bool BulletinLoadingLayer::initWithConditionGift(const std::string& giftName) {
    if (!init()) return false;
    _conditionGift = giftName;
    return true;
}

BulletinLoadingLayer* BulletinLoadingLayer::layerWithRedeemCode(const std::string& code) {
    return obelCreate<BulletinLoadingLayer>([&](BulletinLoadingLayer* l) { return l->initWithRedeemCode(code); });
}

bool BulletinLoadingLayer::initWithRedeemCode(const std::string& code) {
    if (!init()) return false;
    _redeemCode = code;
    return true;
}
