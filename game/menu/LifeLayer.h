// The lives pop-up: the number of lives on a big heart, the countdown to the next life, the VIP badge while
// an unlimited-lives period runs, the player's gold, three ways to buy lives (one life for 99 gold, five
// lives and an unlimited period through the store front) and the switch of the "lives are full again"
// reminder. It opens with "vip-ru.json" and leaves with "vip-chu.json" played on the same nodes.
//
//   LifeLayer* own = LifeLayer::layerWithIsRunUpdate(true);      // refreshes itself every 0.3 s
//   scene->addChild(own, 100);
//   LifeLayer* held = LifeLayer::layerWithIsRunUpdate(false);    // an opener refreshes it (tag 1856)
//   counter->addChild(held, 10, LifeLayer::kOpenedTag);
//
// Children of the panel are placed by screen points of the 320 × 480 layout as if the panel's centre stood
// at (160.25, 222.5) (266.5 on a tall window, where the points are 44 higher too): `panelPoint`.
#pragma once

#include <cstdint>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"
#include "support/ccTypes.h"

class BubbleMenu;
class BubbleMenuItem;
class CCLabelBMFont;
class CCMenu;
class CCMenuItem;
class CCMenuItemToggle;
class CCNode;
class CCSprite;

class LifeLayer : public TopLayer {
public:
    // The tag of a pop-up that a lives display opened and keeps up to date.
    static constexpr int kOpenedTag = 1856;
    static constexpr float kUpdateInterval = 0.3f;
    // The screen point the panel's centre stands for on the 480-point layout.
    static constexpr float kPanelCentreX = 160.25f, kPanelCentreY = 222.5f;
    // Where the purchase effect plays: the heart's point.
    static constexpr float kHeartX = 159.5f, kHeartY = 300.0f;
    static constexpr float kGoldCountSeconds = 1.0f;
    static constexpr const char* kFont = "clothesTotalGold.fnt";
    static constexpr const char* kEntryFile = "vip-ru.json";
    static constexpr const char* kExitFile = "vip-chu.json";
    static constexpr const char* kHeartFile = "heart.json";
    static constexpr const char* kPanelImage = "kuang.png";
    static constexpr const char* kHeartImage = "tilizhi_taoxin.png";
    static constexpr const char* kPurchaseEffect = "vip-1.plist";
    static constexpr const char* kPurchaseSound = "vip_1.mp3";
    static constexpr const char* kFiveLivesProduct = "com.quillaby.iphone.quillabyobel5";
    static constexpr const char* kUnlimitedProduct = "com.quillaby.iphone.quillabyobel6";

    static LifeLayer* layerWithIsRunUpdate(bool isRunUpdate) {
        return obelCreate<LifeLayer>([&](LifeLayer* l) { return l->initWithIsRunUpdate(isRunUpdate); });
    }
    ~LifeLayer() override;

    // Builds the pop-up, refreshes it once, and with `isRunUpdate` refreshes it every 0.3 s from then on.
    bool initWithIsRunUpdate(bool isRunUpdate);
    // Brings the lives up to date and shows them: count, countdown, badge, and the buy buttons or the
    // full-lives note.
    void update(float dt) override;
    // The gold label counts from the gold before the last one-life purchase (now + 99) down to now, in 1 s
    // and without the counting tick.
    void changeLabelGold();
    // "notification_buy_Life_Product": the purchase effect on the heart and its sound.
    void playParticle(NSObject* notification);

    // The panel-local position of a screen point of the 480-point layout (its tall-window twin on a tall
    // window gives the same local position).
    CGPoint panelPoint(float x, float y) const;

    CCLabelBMFont* labelValue() const { return labelValue_; }
    void setLabelValue(CCLabelBMFont* l) { labelValue_ = l; }
    CCLabelBMFont* labelTime() const { return labelTime_; }
    void setLabelTime(CCLabelBMFont* l) { labelTime_ = l; }
    CCSprite* vip() const { return vip_; }
    void setVip(CCSprite* s) { vip_ = s; }
    CCLabelBMFont* labelGold() const { return labelGold_; }
    BubbleMenu* menu() const { return menu_; }
    void setMenu(BubbleMenu* m) { menu_ = m; }
    BubbleMenu* menu2() const { return menu2_; }
    void setMenu2(BubbleMenu* m) { menu2_ = m; }
    CCSprite* helpSprite() const { return helpSprite_; }
    void setHelpSprite(CCSprite* s) { helpSprite_ = s; }
    CCSprite* panel() const { return bg; }

    bool isRunUpdate() const { return isRunUpdate_; }
    AeAnimation* entryAnimation() const { return entry_; }
    AeAnimation* heartAnimation() const { return heartAnimation_; }
    CCNode* heart() const { return heart_; }
    BubbleMenuItem* buyOneItem() const { return buyOne_; }
    BubbleMenuItem* buyFiveItem() const { return buyFive_; }
    BubbleMenuItem* buyUnlimitedItem() const { return buyUnlimited_; }
    CCMenuItem* closeItem() const { return close_; }
    CCMenuItemToggle* pushToggle() const { return pushToggle_; }
    // The two ask-friends buttons: built, in no menu.
    BubbleMenuItem* askFriendItem(int which) const { return which == 0 ? askFriend0_.get() : askFriend1_.get(); }
    // The buy menu hidden and the note shown (more than 4 lives or an unlimited period), or the reverse.
    void showFullLives(bool full);

private:
    void initBackGround();
    void buyOneLife();
    void buyInStore(const char* productId);
    void flipPush();
    void closeLayer();

    // The node tree owns these; the fields do not retain.
    CCLabelBMFont* labelValue_ = nullptr;
    CCLabelBMFont* labelTime_ = nullptr;
    CCSprite* vip_ = nullptr;
    CCLabelBMFont* labelGold_ = nullptr;
    BubbleMenu* menu_ = nullptr;
    BubbleMenu* menu2_ = nullptr;
    CCSprite* helpSprite_ = nullptr;
    CCSprite* bg = nullptr;
    CCNode* heart_ = nullptr;
    BubbleMenuItem* buyOne_ = nullptr;
    BubbleMenuItem* buyFive_ = nullptr;
    BubbleMenuItem* buyUnlimited_ = nullptr;
    CCMenuItem* close_ = nullptr;
    CCMenuItemToggle* pushToggle_ = nullptr;

    bool isRunUpdate_ = false;
    Ref<AeAnimation> entry_;
    Ref<AeAnimation> heartAnimation_;
    Ref<BubbleMenuItem> askFriend0_, askFriend1_;
};
