// The status bar at the top of the world map (and of a world stage's end screen): the lives with the refill
// countdown and the VIP badge of an unlimited-lives period, the player's gold and the total of stars. Its
// layout is the animation "mapStatus.json" ("mapStatus-iphone5.json" on a 568-point window, whose layer
// then stands 44 points higher); the bar's buttons and labels take the places of its holder layers.
//
//   MapStatusLayer* bar = MapStatusLayer::node();
//   mapScene->addChild(bar, 99);
//   bar->setLabelGoldAdd(120);          // a piece of gold that reached the bar: added and saved
//
// The lives button opens the lives pop-up without a timer of its own (tag 1856, z 10); the bar's own refresh,
// every 0.3 s, keeps the bar and that pop-up up to date. The gold button opens the gold shop, which removes
// itself when closed. The star total is the one at the bar's creation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/AeAnimation.h"
#include "nodes/CCLayer.h"

class BubbleMenuItem;
class CCLabelBMFont;
class CCSprite;
class LifeLayer;
class RequestLayer;

class MapStatusLayer : public CCLayer {
public:
    static constexpr float kUpdateInterval = 0.3f;
    static constexpr int kLifeLayerZ = 10;
    // How much higher the layout's layer stands on a 568-point window.
    static constexpr float kTallLift = 44;
    static constexpr const char* kLayoutFile = "mapStatus.json";
    static constexpr const char* kLivesHolder = "#shengmingzhidi_ddl.png";
    static constexpr const char* kGoldHolder = "#caomeidi_ddl.png";
    static constexpr const char* kStarsHolder = "#caomei.png";
    static constexpr const char* kLivesImage = "shengmingzhidi_ddl.png";
    static constexpr const char* kGoldImage = "caomeidi_ddl.png";
    static constexpr const char* kVipImage = "VIP.png";
    static constexpr const char* kLivesFont = "clothesTotalGold.fnt";
    static constexpr const char* kGoldFont = "clothesPrice.fnt";

    template <class T = MapStatusLayer>
    static T* node() { return obelCreate<T>(); }
    ~MapStatusLayer() override;

    // Builds the bar, refreshes it once and every 0.3 s from then on, and adds the (empty) friend-request list.
    bool init() override;
    // The sheets, the layout animation, the two buttons, the labels and the badge.
    void initInterFace();
    // Starts decoding the status bar's sheet textures ahead (BigMapLayer::prefetchPictures); the keys started
    // are appended to `keys`.
    static void prefetchPictures(std::vector<std::string>* keys);
    // Brings the lives up to date and shows them, the badge and the gold, on the bar and on the lives pop-up
    // it opened.
    void update(float dt) override;
    // The gold label shows the player's gold, less the gold held back.
    void reSetGoldLabel();
    // Gold already in the save that the label does not count yet (the world map's flying gold pieces).
    void setGoldHeldBack(int32_t gold) { goldHeldBack_ = gold; }
    int32_t goldHeldBack() const { return goldHeldBack_; }
    // Adds gold to the player's gold (a sum past the integer range stays at its end) and writes the save
    // file; the label follows at the next refresh.
    void setLabelGoldAdd(int32_t gold);
    // "0%d" below 10, "%d" otherwise.
    static std::string changeStringIfGreaterThan10(int32_t n);

    CCLabelBMFont* labelLife() const { return labelLife_; }
    CCLabelBMFont* labelTime() const { return labelTime_; }
    CCLabelBMFont* labelGold() const { return labelGold_; }
    CCLabelBMFont* labelStars() const { return labelStars_; }
    CCSprite* spriteVip() const { return spriteVip_; }
    BubbleMenuItem* lifeItem() const { return lifeItem_; }
    BubbleMenuItem* goldItem() const { return goldItem_; }
    AeAnimation* animation() const { return animation_; }
    RequestLayer* requestLayer() const { return requestLayer_; }
    // The lives pop-up the bar opened, while it is the bar's child.
    LifeLayer* openLifeLayer() const;
    // The lowest edge of the bar's buttons and plates in the window where they come to rest: the bar drops in
    // from above the window as it is made. The window's height when the layout has none.
    float restingBottom() const;

private:
    void openLifeLayerFromButton();
    void openGoldShop();

    // Owned by the node tree.
    CCLabelBMFont* labelLife_ = nullptr;
    CCLabelBMFont* labelTime_ = nullptr;
    CCLabelBMFont* labelGold_ = nullptr;
    CCLabelBMFont* labelStars_ = nullptr;
    CCSprite* spriteVip_ = nullptr;
    BubbleMenuItem* lifeItem_ = nullptr;
    BubbleMenuItem* goldItem_ = nullptr;
    RequestLayer* requestLayer_ = nullptr;
    Ref<AeAnimation> animation_;
    int32_t goldHeldBack_ = 0;
};
