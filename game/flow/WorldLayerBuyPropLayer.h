// The prop-pack pop-up: the prop bar opens it over the paused level when the player presses a prop that
// is used up. It offers a pack of three of that prop through the store front (products 8, 9 and 10 for
// the bomb, the single-point gun and the ball eater), shows the confirmation when that product has been
// delivered (the buy button goes), and on close resumes the level with whatever was delivered kept.
//
//   WorldLayerBuyPropLayer* p = WorldLayerBuyPropLayer::layerWithPropType(0);
//   propBar->addChild(p, 3);         // the bar has paused the level and set its isShowBuyProp
//
// The panel is "djgm_zdq_ru.json", "djgm_jgq_ru.json" or "djgm_cdq_ru.json" ("-iphone5" twins on a tall
// window): the close button stands in for "#ksjm-x", the buy button for "#djgm-6", both in one menu on the
// panel's node "ksjm.png". The confirmation is "djgm_determine.json".
#pragma once

#include <cstdint>
#include <string>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"

class BubbleMenuItem;

// The prop bar that opened the pop-up (and paused the level for it): told when the pop-up closes.
class WorldLayerBuyPropLayerParent {
public:
    virtual void didCloseBuyProp() = 0;

protected:
    ~WorldLayerBuyPropLayerParent() = default;
};

class WorldLayerBuyPropLayer : public TopLayer {
public:
    static constexpr const char* kIapSuccess = "notification_iap_success";
    static constexpr const char* kClosedNotice = "notification_iap_success_second";
    static constexpr const char* kPanelNode = "ksjm.png";
    static constexpr const char* kCloseHolder = "#ksjm-x";
    static constexpr const char* kBuyHolder = "#djgm-6";
    static constexpr const char* kCloseImage = "ksjm-x.png";
    static constexpr const char* kBuyImage = "djgm-6.png";
    static constexpr const char* kConfirmFile = "djgm_determine.json";

    static WorldLayerBuyPropLayer* layerWithPropType(int32_t type) {
        return obelCreate<WorldLayerBuyPropLayer>([&](WorldLayerBuyPropLayer* l) { return l->initWithPropType(type); });
    }
    // The store product and the panel file of a prop type (empty outside 0 … 2).
    static std::string productOfType(int32_t type);
    static std::string panelFileOfType(int32_t type);

    // No pop-up for a type outside 0 … 2.
    bool initWithPropType(int32_t type);
    ~WorldLayerBuyPropLayer() override;

    // "notification_iap_success": the confirmation when the object names this pop-up's product.
    void addPropFromNoti(NSObject* notification);
    // Hides the buy button and plays the confirmation (once).
    void addProp();
    // The buy button: the store front, with the application delegate as its delegate, sells the product.
    void buy();
    // The close button: the closed notice, the confirmation away, the opener told (it resumes the level),
    // and the pop-up away.
    void close();

    int32_t type() const { return type_; }
    AeAnimation* ae() const { return ae_; }
    AeAnimation* subae() const { return subae_; }
    BubbleMenuItem* closeItem() const { return closeItem_; }
    BubbleMenuItem* buyItem() const { return buyItem_; }
    bool isDelivered() const { return delivered_; }

private:
    int32_t type_ = 0;
    Ref<AeAnimation> ae_;
    Ref<AeAnimation> subae_;
    BubbleMenuItem* closeItem_ = nullptr;  // in the menu on the panel
    BubbleMenuItem* buyItem_ = nullptr;
    bool delivered_ = false;
};
