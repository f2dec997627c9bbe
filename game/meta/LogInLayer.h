// The daily login reward: the eight days of the gold ladder (days already collected ticked, today's day
// glowing, the days to come with their gold) and one button that collects today's gold. The bulletin flow
// opens it at most once a calendar day, with the day number the settings store's login counter gives.
//
//   scene->addChild(LogInLayer::layerWithTimes(day), 99);   // day 1 … 8
//
// The artwork comes from the keyframe animation "login_ru.json" ("-iphone5" on a tall screen): holders
// "#1" … "#8" take the day tiles, "#dlngluanniu_dljl.png" the collect button, whose menu stands at (0, 0)
// on the node of track 21 (the panel). Collecting adds the day's gold, saves, and plays "login_chu.json" on
// the same nodes; the pop-up leaves when that ends. The first tap switches the button off, so a second tap
// during the exit pays nothing. There is no close button.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"

class BubbleMenuItem;
class CCSprite;

class LogInLayer : public TopLayer {
public:
    static constexpr int kDays = 8;
    static constexpr std::array<int32_t, kDays> kGold{108, 218, 318, 518, 719, 918, 1118, 1388};
    static constexpr int kPanelTrack = 21;
    static constexpr const char* kEntryFile = "login_ru.json";
    static constexpr const char* kExitFile = "login_chu.json";
    static constexpr const char* kButtonHolder = "#dlngluanniu_dljl.png";
    static constexpr const char* kButtonImage = "dlngluanniu_dljl.png";
    static constexpr const char* kCollectedImage = "lingguo_kuang_dljl.png";
    static constexpr const char* kTickImage = "kajm_djxz_gou.png";
    static constexpr const char* kTodayImage = "guang_dljm.png";
    static constexpr const char* kComingImage = "wllq_dljl.png";
    static constexpr const char* kCoinImage = "jinbi_dljl.png";
    static constexpr const char* kGoldFont = "clothesPrice.fnt";
    static constexpr float kGoldScale = 0.65f;

    static LogInLayer* layerWithTimes(int times);
    ~LogInLayer() override;

    // Day numbers outside 1 … 8 are taken as the nearest of them (the counter never gives others).
    bool initWithTimes(int times);
    void initInterface();
    // The holder of a day's tile: "#%d".
    static std::string getKeyWithIndex(int day);
    void setAlreadyReceivingSprite();
    void setTodaySprite();
    void setUnclaimedSprite();
    // The day's coin and gold on a tile; nothing for a day outside the table.
    void addGoldToSprite(CCNode* sprite, int day);
    void setMenuItem();
    // The collect button's action (once).
    void collect();

    int times() const { return times_; }
    AeAnimation* ae() const { return ae_.get(); }
    BubbleMenuItem* collectButton() const { return button_; }
    bool collected() const { return collected_; }
    // The day's gold as shown ("1,118"); "" outside the table.
    std::string rewardText(int day) const;

private:
    int times_ = 1;
    Ref<AeAnimation> ae_;
    std::array<std::string, kDays> rewardsArray_;
    BubbleMenuItem* button_ = nullptr;  // in the menu on the panel's node
    bool collected_ = false;
};
