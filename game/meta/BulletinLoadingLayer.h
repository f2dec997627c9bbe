// Least form: the loading layer that asks the game's server for a conditional gift (bulletin protocol,
// request method 2) and shows what comes back. Here it records the gift's name and asks nothing: it draws
// nothing and takes no touches, so a creator that adds it to the running scene changes nothing on screen.
// The bulletins issue replaces this class in place.
//
//   scene->addChild(BulletinLoadingLayer::layerWithConditionGift("chong600"));
#pragma once

#include <string>

#include "nodes/CCLayer.h"

class BulletinLoadingLayer : public CCLayer {
public:
    static BulletinLoadingLayer* layerWithConditionGift(const std::string& giftName);
    // The redeem-code exchange (request method 4) with the code as typed.
    static BulletinLoadingLayer* layerWithRedeemCode(const std::string& code);
    bool init() override { return CCLayer::init(); }
    bool initWithConditionGift(const std::string& giftName);
    bool initWithRedeemCode(const std::string& code);
    const std::string& redeemCode() const { return _redeemCode; }
    const std::string& conditionGift() const { return _conditionGift; }

private:
    std::string _conditionGift;
    std::string _redeemCode;
};
