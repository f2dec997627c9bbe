// The gold shop: a modal layer selling four gold packs for real money (three rows of 2000, 11358 and 273388
// gold, and a promoted pack of 4288 on a sign a shovel digs up). A pack is bought through the store front;
// when the purchase has been delivered ("notification_iap_success" with the product identifier) the shop
// counts its gold display up to the new total in one second.
//
//   opener->addChild(IapLayer::layerWithBackTo(IapLayer::kBackToMapStatus), 20);   // the opener is the parent
//
// `backTo` says who opened the shop and how closing (the back button, then kCloseDelay) returns:
//   0 street hub, 1 dress-up shop, 2 house  -> the parent's `backFromIpaTo(backTo)`; the parent removes it
//   3 stage start pop-up                    -> the parent's `backFromIapLayer()`, then the shop removes itself
//   4 world map's status bar                -> the shop removes itself
// A parent that is no IapLayerOpener is not told; the shop then removes itself, so its veil never stays.
//
// Pictures: sheet frames of "spack1" (the opener loads the sheet), and "yuanpan-iap.png", "yuncai-vip.png",
// "chanzi.png" and "cuxiao.png" of "image.ar". Positions are window points of the 480-point layout, 44 higher
// on a 568-point window.
#pragma once

#include <cstdint>
#include <string>

#include "ui/TopLayer.h"
#include "support/ccTypes.h"

class BubbleMenu;
class CCLabelBMFont;
class CCMenu;
class CCMenuItem;
class CCSprite;

// What the shop's parent hears when the shop closes (both optional).
class IapLayerOpener {
public:
    virtual ~IapLayerOpener() = default;
    // backTo 0-2: the shop is done; the opener removes it.
    virtual void backFromIpaTo(int32_t backTo) { (void)backTo; }
    // backTo 3: called just before the shop removes itself.
    virtual void backFromIapLayer() {}
};

class IapLayer : public TopLayer {
public:
    enum : int32_t { kBackToStreet = 0, kBackToDressUp = 1, kBackToHouse = 2, kBackToStageStart = 3, kBackToMapStatus = 4 };
    static constexpr int kPackCount = 4;  // rows 0-2 and the promoted pack (3)
    static constexpr const char* kDeliveredNotification = "notification_iap_success";
    static constexpr const char* kProductPrefix = "com.quillaby.iphone.quillabyobel";
    static constexpr const char* kAnalyticsEvent = "Other_Data";
    // Entrance and closing times (seconds).
    static constexpr float kRollTime = 0.7f;       // wheel and container
    static constexpr float kSpringDelay = 0.6f, kSpringTime = 0.8f, kSpringPeriod = 0.9f;
    static constexpr float kShovelBackDelay = 1.2f, kShovelBackTime = 0.4f;
    static constexpr float kCloseShovelBackDelay = 0.5f, kOutTime = 0.4f;
    static constexpr float kCloseDelay = 0.7f;
    static constexpr float kCountTime = 1.0f;
    // How far things start from their places: wheel widths to the side, shovel heights below, cloud
    // heights above.
    static constexpr float kRollWidths = 1.5f, kShovelDepth = 1.2f, kCloudHeights = 2.5f;
    static constexpr float kRowStep = 43.1375f;
    // The turn of the container while it rolls 1.5 wheel widths: 3 radians, 540/π degrees.
    static constexpr float kRollDegrees = static_cast<float>(540.0 / 3.14159265358979323846);

    static IapLayer* layerWithBackTo(int32_t backTo);
    // Builds the shop and starts its entrance; observes the delivered-purchase notification.
    virtual bool initWithBackTo(int32_t backTo);
    ~IapLayer() override;

    // Buys pack `type` (0-2 the rows, 3 the promoted pack; any other value buys nothing): touches back on,
    // the analytics record {"Buy_Gold": product}, the store front's delegate set to the application
    // delegate and `sale` with the product.
    void addConfirm(int32_t type);
    // The notification's object (the delivered product's identifier) to buyGoldSuccessWithIapId.
    void buyGoldSuccess(NSObject* notification);
    // Counts the gold display from (gold − the pack's gold) to the player's gold in kCountTime (by 0 for
    // a product that is no gold pack) and records {"Buy_Gold_Success": id}.
    void buyGoldSuccessWithIapId(const std::string& iapId);
    // The back button's work: the exit animation, then after kCloseDelay the way back by `backTo`.
    void close();

    // The product identifier of pack `type` (empty outside 0-3) and the gold a product brings by the shop's
    // table (0 for any other identifier).
    static std::string productOfType(int32_t type);
    static int32_t goldOfProduct(const std::string& productId);

    int32_t backTo() const { return backTo_; }
    bool isClosing() const { return closing_; }
    CCSprite* wheel() const { return wheel_; }
    CCLayer* container() const { return container_; }
    CCSprite* cha() const { return cha_; }
    CCLabelBMFont* totalGold() const { return totalGold_; }
    BubbleMenu* iapMenu() const { return iapMenu_; }
    BubbleMenu* iapMenu2() const { return iapMenu2_; }
    CCMenu* menu() const { return menu_; }
    CCSprite* cloud() const { return cloud_; }
    CCSprite* title() const { return title_; }
    // The buttons: rows 0-2, the promoted pack (3), and back.
    CCMenuItem* packButton(int32_t type) const { return type >= 0 && type < kPackCount ? packButtons_[type] : nullptr; }
    CCMenuItem* backButton() const { return backButton_; }

    // The places things roll and spring to (window points for the current window).
    static CGPoint wheelPlace();
    static CGPoint shovelPlace();
    static CGPoint cloudPlace();
    static CGPoint titlePlace();
    // Where the shovel and the promoted pack's menu start (below their places) for this shop's shovel.
    CGPoint shovelStart() const;
    CGPoint promotedStart() const;

private:
    void buildContainer(float wheelWidth);
    void setMenusTouchEnabled(bool enabled);
    void finishClosing();

    int32_t backTo_ = kBackToMapStatus;
    bool closing_ = false;
    CCSprite* wheel_ = nullptr;       // children of the shop
    CCLayer* container_ = nullptr;
    CCSprite* cha_ = nullptr;
    CCLabelBMFont* totalGold_ = nullptr;
    BubbleMenu* iapMenu_ = nullptr;
    BubbleMenu* iapMenu2_ = nullptr;
    CCMenu* menu_ = nullptr;
    CCSprite* cloud_ = nullptr;
    CCSprite* title_ = nullptr;
    CCMenuItem* packButtons_[kPackCount] = {};
    CCMenuItem* backButton_ = nullptr;
};
