// The pop-up that starts a stage of the world map. Its first panel ("ks_ru.json") shows the stage's number,
// mode, the stars won so far and the target (the next star score, or the gold still to collect in a
// gold-mode stage); its start button brings in the prop panel ("ks_prop_ru.json"): six start props bought
// with gold, at most three at a time, of which the stage's unlock count opens the first ones. The prop
// panel's start button pays and enters the stage through the loading scene; without enough gold it asks
// the not-enough-gold question, whose OK plays the panel out ("ks_prop_chu.json") and opens the gold shop.
//
//   map->addChild(WorldModeStartLayer::layerWithPack(0, 3, WorldModeStartLayer::kLocationMap), 50);
//   endScreen->addChild(WorldModeStartLayer::layerWithPack(0, 3, WorldModeStartLayer::kLocationEndScreen), 50);
//
// Opened on the map (location 1) a close only removes the pop-up (the prop panel's close stores the choice
// first); opened from an end screen (location 0) a close goes to the world map and stores nothing. The
// scenes it leaves for are made by the program (`setRoutes`), so this screen stays below the loading scene.
//
// The choice of props lives in the settings' start-prop record: the pop-up starts from the last choice and
// stores it (with the unlock count, which only grows) when the stage starts or the map's prop panel closes.
// Paying saves the gold at once; the choice is stored right after in the settings (two stores).
//
// With three stars the target may become a friend's better score ("notification_facebook_get_friend_Score",
// object a PassFriendInfo) with that friend's photo ("notification_facebook_get_friend_photo", object the
// friend id); the pop-up only listens for them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "anim/AeAnimation.h"
#include "ui/PopLayerParent.h"
#include "ui/TopLayer.h"
#include "meta/FaceBook.h"
#include "meta/IapLayer.h"
#include "nodes/CCScene.h"

class BubbleMenu;
class BubbleMenuItem;
class CCLabelBMFont;
class CCMenu;
class CCMenuItem;
class CCSprite;
class NSMutableArray;

class UIImage;

class WorldModeStartLayer : public TopLayer, public PopLayerParent, public IapLayerOpener {
public:
    enum : int32_t { kLocationEndScreen = 0, kLocationMap = 1 };
    static constexpr int kPropCount = 6;
    static constexpr int kMaxChosen = 3;
    static constexpr int kTickTag = 4000;
    static constexpr float kTickScale = 0.6f;
    static constexpr int kIsBuyGoldZ = 9;
    static constexpr uint8_t kDimmedOpacity = 100;
    static constexpr float kTickDelay = 0.1f;
    static constexpr const char* kTargetFile = "ks_ru.json";
    static constexpr const char* kPropFile = "ks_prop_ru.json";
    static constexpr const char* kPropExitFile = "ks_prop_chu.json";  // no tall-screen variant
    static constexpr const char* kPanelImage = "ksjm.png";
    static constexpr const char* kNumberFont = "dng.fnt";
    static constexpr const char* kTargetFont = "mubiao.fnt";
    static constexpr const char* kPriceFont = "clothesPrice.fnt";
    static constexpr float kPriceScale = 0.55f;
    // On a prop's picture, as fractions of its size: the coin's lower left corner and the price's centre.
    static constexpr float kCoinAtX = 0.1f, kCoinAtY = 0.07f;
    static constexpr float kPriceAtX = 0.55f, kPriceAtY = 0.175f;
    static constexpr const char* kCoinImage = "kajm_djxz_jb.png";
    static constexpr const char* kFriendScoreNotification = "notification_facebook_get_friend_Score";
    static constexpr const char* kFriendPhotoNotification = "notification_facebook_get_friend_photo";

    // The props by index: picture, price in gold.
    static constexpr std::array<const char*, kPropCount> kPropImages = {
        "kajm_djxz_ycsj.png", "kajm_djxz_gjjy.png", "kajm_djxz_qsjm.png",
        "kajm_djxz_wldz.png", "kajm_djxz_zzbj.png", "kajm_djxz_zqpp.png"};
    static constexpr std::array<int32_t, kPropCount> kPrices = {120, 210, 280, 480, 680, 880};

    // Where leaving goes: the world map through the loading scene (pass flag, gold) and a world stage
    // through the loading scene (pack, level). Installed by the program; a missing maker logs and stays.
    struct Routes {
        std::function<CCScene*(bool pass, int32_t gold)> bigMap;
        std::function<CCScene*(int32_t pack, int32_t level)> gameWorld;
    };
    static void setRoutes(Routes routes);

    static WorldModeStartLayer* layerWithPack(int32_t pack, int32_t level, int32_t location) {
        return obelCreate<WorldModeStartLayer>(
            [&](WorldModeStartLayer* l) { return l->initWithPack(pack, level, location); });
    }
    // The veil, the stage's mode and the last choice of props, then the target panel.
    bool initWithPack(int32_t pack, int32_t level, int32_t location);
    ~WorldModeStartLayer() override;

    // The target panel / the prop panel.
    void initImage();
    void initPropImage();

    // The prop picture with a gold coin in its lower left corner.
    CCSprite* getAddGoldSprite(const std::string& image);
    // The item's price (by its tag) with thousands separators, on the item's normal image.
    void addLabelToPropItem(CCMenuItem* item);

    void initSelectedSprite();
    void changeSelectedSprite();
    void addSelectedSpriteWithIndex(int32_t index, bool isInit);
    void selectItem(CCMenuItem* item);
    // The description of prop `index` (−1 the general one) in place of the one shown.
    void changeIntroduceWithIndex(int32_t index);

    // Pays for the chosen props and enters the stage; without enough gold asks the not-enough-gold question.
    void startGame();
    // The choice into the settings' start-prop record, stored in the user defaults.
    void setPropWithBuyComplete();

    // The friend to beat (three stars only).
    void getPassMeInfo(NSObject* notification);
    void getAPhoto(NSObject* notification);
    void changeTargetSpriteWithImage(UIImage* image);

    // The target panel's close / start, the prop panel's close.
    void closeTarget();
    void startTarget();
    void closeProp();

    // The not-enough-gold question's answers and the gold shop's return.
    void confirm(NSObject* popup) override;
    void cancel(NSObject* popup) override;
    void backFromIapLayer() override;

    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }
    int32_t mode() const { return mode_; }
    int32_t location() const { return location_; }
    int32_t selectCount() const { return selectCount_; }
    bool isSelected(int32_t index) const;
    // The sum of the prices of the chosen props.
    int32_t chosenPrice() const;
    // The star count the target panel was built for.
    int32_t stars() const { return stars_; }
    // The target number shown (the star score, the gold to collect or the friend's score).
    int32_t targetNumber() const { return targetNumber_; }

    CCSprite* bg() const { return bg_; }
    CCSprite* bgProp() const { return bgProp_; }
    BubbleMenu* menu() const { return menu_; }
    AeAnimation* starAe() const { return starAe_.get(); }
    AeAnimation* propAe() const { return propAe_.get(); }
    CCSprite* targetSprite() const { return targetSprite_; }
    CCLabelBMFont* targetLabel() const { return targetLabel_; }
    CCSprite* currentShowSprite() const { return currentShowSprite_; }
    // The picture name of the description shown ("" before the prop panel).
    const std::string& currentShowName() const { return currentShowName_; }
    PassFriendInfo* passMeInfo() const { return passMeInfo_.get(); }
    // The prop item of `index`, nil when the prop is locked (or before the prop panel).
    CCMenuItem* propItem(int32_t index) const;
    // The lock picture of `index`, nil when the prop is open.
    CCSprite* propLock(int32_t index) const;
    CCMenuItem* targetCloseButton() const { return targetClose_; }
    CCMenuItem* targetStartButton() const { return targetStart_; }
    CCMenuItem* propCloseButton() const { return propClose_; }
    CCMenuItem* propStartButton() const { return propStart_; }
    bool isObservingFriends() const { return observingFriends_; }

    // The description picture name of `index` (−1 the general one).
    static std::string introduceImage(int32_t index);

private:
    void leaveToMap();
    // A sprite (the picture, or a plain node when the picture is missing) put in place of holder `holder`.
    CCSprite* placeSprite(AeAnimation* ae, const std::string& image, const std::string& holder);

    int32_t pack_ = 0, level_ = 0, mode_ = 0, location_ = kLocationMap;
    int32_t stars_ = 0, targetNumber_ = 0;
    Ref<NSMutableArray> selectArray_;
    int32_t selectCount_ = 0;
    Ref<AeAnimation> starAe_;
    Ref<AeAnimation> propAe_;
    Ref<PassFriendInfo> passMeInfo_;
    CCSprite* bg_ = nullptr;               // nodes of the animations (held by their dictionaries)
    CCSprite* bgProp_ = nullptr;
    BubbleMenu* menu_ = nullptr;
    CCSprite* currentShowSprite_ = nullptr;
    std::string currentShowName_;
    CCSprite* targetSprite_ = nullptr;
    CCLabelBMFont* targetLabel_ = nullptr;
    CCMenuItem* targetClose_ = nullptr;
    CCMenuItem* targetStart_ = nullptr;
    CCMenuItem* propClose_ = nullptr;
    CCMenuItem* propStart_ = nullptr;
    std::array<CCMenuItem*, kPropCount> propItems_{};
    std::array<CCSprite*, kPropCount> propLocks_{};
    bool observingFriends_ = false;
    bool leaving_ = false;
};
