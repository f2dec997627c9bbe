// The lives counter of the level grid: a heart with the number of lives, the VIP badge during an
// unlimited-lives period and the countdown to the next life, refreshed every 0.3 s. Tapping the heart opens
// the lives pop-up without a timer of its own (tag 1856, z 10); the counter's refresh keeps it up to date.
//
//   CountDownLayer* counter = CountDownLayer::node();
//   grid->addChild(counter);
//   if (GameDataManager::singleton()->isNoLife()) counter->addLifeLayer();   // as if the heart was tapped
#pragma once

#include <string>

#include "nodes/CCLayer.h"

class BubbleMenuItem;
class CCLabelBMFont;
class CCSprite;
class LifeLayer;

class CountDownLayer : public CCLayer {
public:
    static constexpr float kUpdateInterval = 0.3f;
    static constexpr const char* kFont = "clothesTotalGold.fnt";
    static constexpr const char* kHeartImage = "tilizhi_taoxin2.png";
    static constexpr const char* kTimeImage = "time.png";
    // The counter's places on the 480-point layout (44 higher on a tall window).
    static constexpr float kTimeX = 28.5f, kTimeY = 413.0f;
    static constexpr float kHeartX = 29.2f, kHeartY = 394.0f;
    static constexpr float kCountdownScale = 0.5f;
    // Places on the heart, as fractions of its size.
    static constexpr float kCountAtX = 0.4f, kCountAtY = 0.6f;
    static constexpr float kBadgeAtX = 0.47f, kBadgeAtY = 0.6f, kBadgeScale = 0.5f;

    static CountDownLayer* node() { return obelCreate<CountDownLayer>(); }

    // Builds the counter, refreshes it once and every 0.3 s from then on.
    bool init() override;
    // The counter's texts and badge, and the same on an open pop-up (tag 1856).
    void update(float dt) override;
    // Activates the heart, as a tap would: the pop-up opens.
    void addLifeLayer();
    // The number with a leading zero below 10 ("07"), else as it is ("12").
    static std::string changeStringIfGreaterThan10(int value);

    CCLabelBMFont* labelValue() const { return labelValue_; }
    CCLabelBMFont* labelTime() const { return labelTime_; }
    CCSprite* spriteVip() const { return spriteVip_; }
    BubbleMenuItem* itemTaoXin() const { return itemTaoXin_; }
    // The pop-up the heart opened, while it is a child of the counter.
    LifeLayer* openLifeLayer() const;

private:
    void openLifeLayerFromHeart();

    // Owned by the node tree.
    CCLabelBMFont* labelValue_ = nullptr;
    CCLabelBMFont* labelTime_ = nullptr;
    CCSprite* spriteVip_ = nullptr;
    BubbleMenuItem* itemTaoXin_ = nullptr;
};
