// The street: the meta-game's own scene. It hosts one content layer at a time (the street hub, the VIP
// bonus, the dress-up shop, the house or the gold shop), switches between them, and knows where the player
// came from, so that leaving the street returns there, including back into a paused level.
//
//   director->replaceScene(StreetScene::sceneWithLastScene(StreetScene::kBackToLevels, gateItemData(17)));
//
// `backTo` decides the first layer and where leaving goes:
//   0 a paused level    hub            the loading scene resumes the level from the hand-over data; with no
//                                      data, or data that holds no level, the street goes to the title menu
//                                      as soon as it enters (there is nothing to come back to)
//   1 survival options  hub            a new menu hub with the title menu
//   2 level grid        dress-up shop  the menu hub showing the level grid (the shop opens on the gate item
//                       (gate item)    the data carries, −1 when none)
//   3 first start       house          the loading scene into classic pack 0, level 0
//   4 end of a pack     house          the menu hub showing the classic world pages
// Any other value leaves the player in the street when leaving is asked for.
//
// Each switch removes the old layer with clean-up and makes a new one, so every layer starts fresh. The
// layers call the scene back through the operations below. Destroying the scene drops the sprite frames
// and cached textures no node uses any more.
#pragma once

#include <functional>

#include <cstdint>

#include "meta/IapLayer.h"
#include "nodes/CCScene.h"
#include "street/ClothesLayer.h"
#include "street/HouseLayer.h"
#include "street/StreetMainLayer.h"
#include "street/VipLayer.h"
#include "support/NSData.h"

class CCLayer;
class CCNode;
class StreetMainLayer;

class StreetScene : public CCScene,
                    public IapLayerOpener,
                    public VipLayerParent,
                    public ClothesLayerParent,
                    public HouseLayerParent,
                    public StreetMainLayerParent {
public:
    enum : int32_t { kBackToLevel = 0, kBackToTitle = 1, kBackToLevels = 2, kBackToFirstLevel = 3, kBackToWorlds = 4 };
    // Which layer `toIpaFrom` takes off and `backFromIpaTo` brings back.
    enum : int32_t { kFromHub = 0, kFromClothes = 1, kFromHouse = 2 };
    static constexpr int kTagBackground = 1589;
    static constexpr float kTallHeight = 568;

    // The scenes beyond the street (the loading scene's destinations and the menus) are the program's: it
    // hands them in, so the street stays below it and includes no other screen. Without a route that way
    // out does nothing.
    struct Routes {
        std::function<CCScene*(NSData* savePack)> gameWithStreetSavePack;  // the paused level, resumed
        std::function<CCScene*(int32_t pack, int32_t level)> gameClassic;  // a classic level's loading scene
        std::function<CCScene*()> menuMain;                                // the title menu
        std::function<CCScene*()> menuLevels;                              // the level choice
        std::function<CCScene*()> menuWorldEnd;                            // the menus after a world's end
    };
    static void setRoutes(Routes routes);

    template <class T = StreetScene>
    static T* sceneWithLastScene(int32_t lastScene, NSData* saveData) {
        return obelCreate<T>([&](T* s) { return s->initWithLastScene(lastScene, saveData); });
    }
    // The hand-over data of `backTo` 2: the gate item as four little-endian bytes.
    static NSData* gateItemData(int32_t item);
    // The gate item that data holds: −1 for nil or data of another length.
    static int32_t gateItemOf(NSData* data);

    ~StreetScene() override;
    // Stores `backTo` and the hand-over data (retained).
    virtual bool initWithLastScene(int32_t lastScene, NSData* saveData);
    // The street's sprite sheets, the background and the first layer (after the scene's own enter).
    void onEnter() override;

    // ---- the operations the layers call ----
    // Leaves the street by `backTo`: replaces the running scene (nothing for an unknown value).
    void back() override;
    void toVip() override;
    void toClothes() override;
    void toHouse() override;
    void toMainLayerFromVip() override;
    // With backTo 2 leaves the street; otherwise the hub again.
    void toMainLayerFromCloth() override;
    // With backTo 3 or 4 leaves the street; otherwise the hub again.
    void toMainLayerFromHouse() override;
    // Takes off the layer of that kind (none for another kind) and opens the gold shop with it.
    void toIpaFrom(int32_t kind) override;
    // Takes off the gold shop; kind 2 a new house, 1 a new dress-up shop, 0 a new hub, another nothing.
    void backFromIpaTo(int32_t kind) override;

    // The scene leaving goes to (autoreleased), or nil when `backTo` names no way out.
    CCScene* sceneForLeaving();
    // Whether the hand-over data holds a paused level the level scene can resume.
    bool hasLevelToResume() const;
    // The dress-up shop's gate item: the data's item with backTo 2, else −1.
    int32_t gateItem() const { return backTo_ == kBackToLevels ? gateItemOf(saveData_) : -1; }

    int32_t lastScene() const { return backTo_; }
    int32_t backTo() const { return backTo_; }
    NSData* saveData() const { return saveData_; }
    StreetMainLayer* streetMainLayer() const { return streetMainLayer_; }
    CCNode* vipLayer() const { return vipLayer_; }
    CCNode* clothesLayer() const { return clothesLayer_; }
    CCNode* houseLayer() const { return houseLayer_; }
    IapLayer* iapLayer() const { return iapLayer_; }
    // The one content layer shown (nil between an exit and the next layer).
    CCNode* shownLayer() const;

protected:
    // The content layers (virtual so tests can stand in simpler ones); nil when one cannot be made.
    virtual CCLayer* makeVipLayer();
    virtual CCLayer* makeClothesLayer(int32_t gateItem);
    virtual CCLayer* makeHouseLayer();
    // Replaces the running scene (virtual so tests can record it).
    virtual void replaceWith(CCScene* next);

private:
    void loadSheets();
    void addBackground();
    void showHub();
    void showVip();
    void showClothes(int32_t gate);
    void showHouse();
    // Takes a layer off with clean-up and clears its field.
    void removeLayer(CCNode*& field);
    void removeHub();

    int32_t backTo_ = 0;
    Ref<NSData> saveData_;
    bool entered_ = false;
    // The layers while shown (the scene's child list owns them).
    StreetMainLayer* streetMainLayer_ = nullptr;
    CCNode* vipLayer_ = nullptr;
    CCNode* clothesLayer_ = nullptr;
    CCNode* houseLayer_ = nullptr;
    IapLayer* iapLayer_ = nullptr;
};
