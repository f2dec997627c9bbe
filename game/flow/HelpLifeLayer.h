// The second-chance offer: a modal pop-up over a level about to be lost, with the player's stock of
// revives, a countdown from 9, a save-me button and a close button. Save-me uses a stocked revive at once;
// without one it buys a pack of three (product 7) through the store front, counts the new stock up and
// then uses one. The answer goes to the level controller through HelpLifeProtocol.
//
//   HelpLifeLayer* offer = HelpLifeLayer::layerWithType(0);   // 0: a ball reached the hole, 1: the demon
//   offer->setDelegate(levelController);
//   scene->contentLayer()->addChild(offer, 4);
//
// The buttons are off for the first 1.2 s; the countdown then ticks each second ("CountDown.mp3" on every
// change) and stops at 0, where the offer keeps waiting for an answer. While a purchase is open the
// countdown stands still; a failed purchase restarts it at 9.
#pragma once

#include <cstdint>
#include <string>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"

class CCLabelBMFont;
class CCMenu;
class CCMenuItem;
class CCParticleSystemQuad;
class HelpLifeProtocol;

class HelpLifeLayer : public TopLayer {
public:
    static constexpr const char* kAnimationFile = "hktx_ru.json";
    static constexpr const char* kCountDownFont = "hktx_daojishi.fnt";
    static constexpr const char* kStockFont = "hktx_shu.fnt";
    static constexpr const char* kSaveMeImage = "hktx_jiuwo.png";
    static constexpr const char* kCloseImage = "hktx_x.png";
    static constexpr const char* kCountDownSound = "CountDown.mp3";
    static constexpr const char* kReviveSound = "hukoutuoxian+3.mp3";
    static constexpr const char* kPurchaseEffect = "+3-3.plist";
    static constexpr const char* kReviveProduct = "com.quillaby.iphone.quillabyobel7";
    static constexpr const char* kPurchaseNotification = "notification_iap_success";
    static constexpr const char* kPurchaseFailedNotification = "notification_iap_failed";
    // The animation's holders: the stock label, the countdown, the save-me and the close button.
    static constexpr const char* kStockKey = "5";
    static constexpr const char* kCountDownKey = "6";
    static constexpr const char* kSaveMeKey = "2";
    static constexpr const char* kCloseKey = "3";
    static constexpr float kCountFrom = 9;
    static constexpr float kMenuDelay = 1.2f;
    static constexpr float kStockCountSeconds = 0.5f;
    static constexpr float kAnswerDelay = 2.0f;
    static constexpr int kMenuZ = 100;
    static constexpr int kPackSize = 3;

    static HelpLifeLayer* layerWithType(int32_t type) {
        return obelCreate<HelpLifeLayer>([&](HelpLifeLayer* l) { return l->initWithType(type); });
    }
    ~HelpLifeLayer() override;

    bool initWithType(int32_t type);
    // Builds the animation and the buttons.
    void initImage(int32_t type);
    // The countdown's tick.
    void update(float dt) override;
    // "notification_iap_success": the revive pack's delivery leads to clickYesBefore; other products are
    // not this offer's.
    void clickYesWithNof(NSObject* notification);
    // "notification_iap_failed": the countdown starts again at 9.
    void iapFailed(NSObject* notification = nullptr);
    // The delivered pack: the stock counts x0 … x3 with the effect, and the revive is used 2.0 s later.
    void clickYesBefore();
    void clickYes();
    void clickNo();
    void removeSelf();
    // The save-me and close buttons' handlers.
    void saveMe();
    void close();

    HelpLifeProtocol* delegate() const { return delegate_; }
    void setDelegate(HelpLifeProtocol* delegate) { delegate_ = delegate; }

    int32_t type() const { return type_; }
    float lifeTime() const { return lifeTime_; }
    CCLabelBMFont* countDownLabel() const { return countDownLabel_; }
    CCLabelBMFont* stockLabel() const { return labelCount; }
    CCMenu* menu() const { return menu_; }
    CCMenuItem* saveMeItem() const { return saveMeItem_; }
    CCMenuItem* closeItem() const { return closeItem_; }
    AeAnimation* animation() const { return animation_; }
    bool isBuying() const { return buying_; }

private:
    // 1.2 s after opening: the countdown starts and the buttons come on.
    void startCountDown(float dt);

    int32_t type_ = 0;
    // The node tree owns these; the fields do not retain.
    CCLabelBMFont* countDownLabel_ = nullptr;
    float lifeTime_ = 0;
    HelpLifeProtocol* delegate_ = nullptr;  // not retained: the level controller outlives its offer
    CCMenu* menu_ = nullptr;
    CCLabelBMFont* labelCount = nullptr;
    CCParticleSystemQuad* particle = nullptr;
    CCMenuItem* saveMeItem_ = nullptr;
    CCMenuItem* closeItem_ = nullptr;
    Ref<AeAnimation> animation_;
    bool buying_ = false;    // a purchase is open: the countdown stands still
    bool answering_ = false; // the pack was delivered: the answer is on its way
};
