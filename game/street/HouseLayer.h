// The street's house: a tall house of shop floors (one per classic world) on a vertically scrolling
// sky, with a turning sun, drifting clouds, chimney smoke, a name sign and a first-visit help.
//
//   HouseLayer* house = HouseLayer::node();   // the parent should be a HouseLayerParent
//   street->addChild(house);
//
// A floor becomes ready 0.4 s after the house opens once its world is unlocked, and opens for gold. On the
// first visit (`askInputHouseName`) the house rolls from the roof to the ground floor with every menu off
// and then asks for the house name; answering (OK or close) ends the first visit and floor 0 becomes ready
// 0.4 s later. Random numbers (clouds, smoke) come from the engine's random source (ccRandom).
#pragma once

#include <cstdint>
#include <map>

#include "KXControls/KXCUIScrollLayer.h"
#include "ui/PopLayerParent.h"
#include "nodes/CCLayer.h"
#include "street/HouseCell.h"
#include "support/CCArray.h"

class BubbleInTableMenu;
class CCLabelBMFont;
class CCLabelTTF;
class CCMenu;
class CCSprite;
class NonSwallowingScrollLayer;
class PopHelp;

// What the house's parent (the street) hears.
class HouseLayerParent {
public:
    virtual ~HouseLayerParent() = default;
    // The back button.
    virtual void toMainLayerFromHouse() {}
    // The buy-gold button and the not-enough-gold question's OK, with 2 (back to the house).
    virtual void toIpaFrom(int32_t backTo) { (void)backTo; }
};

class HouseLayer : public CCLayer, public HouseCellDelegate, public PopLayerParent, public KXCUIScrollLayerDelegate {
public:
    static constexpr float kFloorStep = 82.56f;
    static constexpr float kFirstFloorDY = 112.56f;
    // The house grows with its floors: the strip holds the ground floor and the first floor's rise, a step
    // a floor, and above the top floor the roof, the chimney's smoke and some sky (1073.28 with ten floors).
    static constexpr float kAboveFloors = 247.68f;
    static constexpr float kContentHeight = kAboveFloors + kFloorStep * HouseCell::kFloors;
    static constexpr float kRollSpeed = 107.5f;  // points a second
    static constexpr float kPrepareDelay = 0.4f;
    static constexpr float kHelpFade = 0.2f;
    static constexpr ccColor3B kTopColor{119, 237, 215};
    static constexpr ccColor3B kBottomColor{142, 232, 216};
    static constexpr ccColor3B kGroundColor{233, 166, 170};
    static constexpr float kCloudY[4] = {666.393f, 533.307f, 302.613f, 163.292f};
    // The smoke leaves the chimney on the roof and rises past the strip's top.
    static constexpr float kSmokeX = 210.0f, kSmokeY = kContentHeight - 52.03f;
    static constexpr float kSmokeTopY = kContentHeight + 76.97f;
    static constexpr float kNameX = 159.75f, kNameY = 133.5f;
    static constexpr float kBackX = 289.5f, kBackY = 33.5f;
    static constexpr float kBuyGoldX = 29.75f, kBuyGoldY = 31.75f;
    static constexpr float kHelpOkX = 182.25f;
    // Tags of the help's two sprites on the screen.
    static constexpr int kHelpBoxTag = 1041, kHelpGirlTag = 1042;
    // The bot's names of the back button and the help's OK.
    static constexpr const char* kBackName = "#house_back";
    static constexpr const char* kHelpOkName = "#house_help_ok";

    static HouseLayer* node();
    ~HouseLayer() override;

    bool init() override;
    void onEnter() override;
    // Clouds and smoke.
    void update(float dt) override;
    void updateFreshRoll(float dt);
    void addHelp(int32_t which);
    void updateGoldLabel() override;

    void lockMenu() override;
    void unlockMenu() override;
    void showPrepareHelp(int32_t floor) override;
    void hidePrepareHelp(int32_t floor) override;
    void addOpenSmoke(CGPoint at) override;
    void addCellPopup(CCNode* popup) override;
    void toGoldShopFromCell() override;

    void confirm(NSObject* popup) override;
    void cancel(NSObject* popup) override;

    // The screen's parts, for tests and the harness.
    NonSwallowingScrollLayer* container() const { return container_; }
    CCLayer* houseContent() const { return content_; }
    BubbleInTableMenu* activeHouseMenu() const { return activeHouseMenu_; }
    CCMenu* nameMenu() const { return nameMenu_; }
    CCMenu* sysMenu() const { return sysMenu_; }
    CCMenu* helpMenu() const { return helpMenu_; }
    CCLabelTTF* houseNameLabel() const { return houseNamel_; }
    CCLabelBMFont* totalGoldLabel() const { return totalGold_; }
    CCArray* clouds() const { return clouds_; }
    HouseCell* cell(int32_t floor) const;
    PopHelp* prepareHelp(int32_t floor) const;
    bool rolling() const { return rolling_; }
    bool menusLocked() const { return locked_; }
    // The floor brought into view on a later visit (the last one made ready, else 0).
    int32_t lastPreparedFloor() const { return lastPrepared_; }

private:
    void answerName(NSObject* popup);
    void closeHelp();
    void addSmokePuff();

    CCMenu* nameMenu_ = nullptr;
    CCMenu* sysMenu_ = nullptr;
    CCMenu* helpMenu_ = nullptr;
    BubbleInTableMenu* activeHouseMenu_ = nullptr;
    NonSwallowingScrollLayer* container_ = nullptr;
    CCLayer* content_ = nullptr;
    CCLabelTTF* houseNamel_ = nullptr;
    CCLabelBMFont* totalGold_ = nullptr;
    Ref<CCArray> clouds_;
    std::map<int32_t, Ref<PopHelp>> prepareHelps_;
    std::map<int32_t, Ref<HouseCell>> cells_;
    float smokeTimer_ = 0;
    bool rolling_ = false;
    bool locked_ = false;
    int32_t lastPrepared_ = 0;
};
