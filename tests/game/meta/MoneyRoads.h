// The roads by which the game changes the player's gold and progress, each driven through the screen or
// service that takes it in play (the level scene's routing, the store front's answer, a bulletin panel's
// OK, the daily reward's collect, the world map's arrival, the dress-up shop's purchase, a house floor's
// offer, the stage start pop-up's props, the revive offer), on a scene of the content kit's bundle. Shared
// by the invariant test (every road at 0, a middle and the top gold) and the kill test (a child process
// running the roads until it is killed).
//
//   class T : public moneyroads::MoneyFixture {};
//   for (const moneyroads::Road& r : moneyroads::roads()) { r.run(*this); r.expectedGold(before); }
//   moneyroads::fingerprint(save());   // the money and progress of a record, as one comparable text
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "app/GamePropInfo.h"
#include "app/LifeInfo.h"
#include "app/MorvantSettingEngine.h"
#include "app/PropInfo.h"
#include "flow/HelpLifeLayer.h"
#include "play/WinFailLayerInfos.h"
#include "map/BigMapLayer.h"
#include "map/WorldModeStartLayer.h"
#include "menu/Girl.h"
#include "meta/BulletinLayer.h"
#include "meta/HousePopups.h"
#include "meta/LogInLayer.h"
#include "meta/zozedIAPSales.h"
#include "overlay/UIApplication.h"
#include "platform/StoreChannel.h"
#include "program/AppDelegate.h"
#include "street/ClothesLayer.h"
#include "street/HouseCell.h"
#include "support/NSArray.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace moneyroads {

constexpr int32_t kTopGold = 2147483647;
const std::string kRoadsGoldPack = "com.quillaby.iphone.quillabyobel2";
constexpr int32_t kRoadsGoldPackGold = 11358;
constexpr int32_t kClassicWinGold = 30;
constexpr int32_t kGiftGold = 500;
constexpr int32_t kDailyDay = 5, kDailyGold = 719;
constexpr int32_t kArrivalGold = 250;
constexpr int32_t kHouseFloor = 3;
constexpr int32_t kStagePropPrice = 120;

// A street for the shop: its routes go nowhere.
class RoadsStreet : public CCScene, public ClothesLayerParent {
public:
    void toMainLayerFromCloth() override {}
    void toIpaFrom(int32_t) override {}
};

// The money and progress of a record as one text: equal texts, equal states.
inline std::string fingerprint(GameSaveInfos* s) {
    if (!s) return "none";
    std::string out = "gold " + std::to_string(s->totalGoldCount());
    PropInfo* p = s->propInfo();
    out += " props " + std::to_string(p->riseAgainCount()) + "," + std::to_string(p->zhadanCount()) + "," +
           std::to_string(p->jiguangCount()) + "," + std::to_string(p->chidouqiuCount());
    out += " lives " + std::to_string(p->lifeInfo()->value()) + (p->lifeInfo()->isUnlimited() ? "u" : "");
    out += " worlds " + std::to_string(s->maxUnlockWorld()) + " stage " + std::to_string(s->nm_maxUnlockLevel()) + "/" +
           std::to_string(s->nm_lastSeletedLevel());
    std::vector<std::string> orders;
    if (s->pendingOrders())
        for (const auto& [serial, product] : *s->pendingOrders()) orders.push_back(serial.substr(serial.size() - 8));
    std::sort(orders.begin(), orders.end());
    out += " orders";
    for (const std::string& o : orders) out += " " + o;
    std::vector<int32_t> parts;
    if (s->ownParts())
        for (uint32_t i = 0; i < s->ownParts()->count(); ++i)
            if (auto* n = dynamic_cast<NSNumber*>(s->ownParts()->objectAtIndex(i))) parts.push_back(n->intValue());
    std::sort(parts.begin(), parts.end());
    out += " parts";
    for (int32_t part : parts) out += " " + std::to_string(part);
    out += " house";
    for (int32_t f = 0; f < 10; ++f) out += " " + std::to_string(s->houseState(f));
    out += " wear";
    for (int32_t slot = 0; slot < 6; ++slot) out += " " + std::to_string(s->clothesCurrentWearing(slot));
    out += " pack0";
    for (int32_t l = 0; l < 25; ++l) {
        NSNumber* stars = s->levelStarInfos() ? dynamic_cast<NSNumber*>(s->levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(0, l)))
                                              : nullptr;
        out += " " + std::string(s->levelIsLockPack(0, l) ? "L" : "o") + std::to_string(stars ? stars->intValue() : 0) + "g" +
               std::to_string(s->specialLevelGold(0, l));
    }
    out += " last " + std::to_string(s->lastPlayLevelOf(0));
    out += " scores";
    if (s->nm_levelStarInfos())
        for (int32_t n = 1; n <= 75; ++n)
            if (auto* r = dynamic_cast<NSDictionary*>(s->nm_levelStarInfos()->objectForKey(std::to_string(n))))
                out += " " + std::to_string(n) + ":" + std::to_string(ScoreInfo::getScore(r)) + "/" + std::to_string(ScoreInfo::getStar(r));
    out += " gifts " + std::to_string(s->lastSysGiftId() ? s->lastSysGiftId()->count() : 0);
    return out;
}

class MoneyFixture : public scenetest::SceneFixture {
public:
    using scenetest::SceneFixture::save;

    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath(kClothesArchiveName)));
        ASSERT_TRUE(loadClothesInfos());
        for (const char* sheet : {"spack1", "spack2", "hpack1"}) LoadingScene::loadSheet(sheet);
        BigMapLayer::forgetSharedStrips();
        channel = std::make_shared<platform::TestStoreChannel>();
        channel->setLoggedIn(true, "money-player");
        platform::setStoreChannel(channel);
        app = obelCreate<AppDelegate>();
        UIApplication::sharedApplication()->setDelegate(app.get());
    }
    void TearDown() override {
        if (director && running()) running()->removeAllChildrenWithCleanup(true);
        BigMapLayer::forgetSharedStrips();
        zozedIAPSales::sharedInstance()->setDelegate(nullptr);
        zozedIAPSales::purgeSharedInstance();
        platform::setStoreChannel(nullptr);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        app.reset();
        SceneFixture::TearDown();
    }

    // A new empty scene, entered.
    CCScene* host() {
        CCScene* s = CCScene::node();
        start(s);
        return s;
    }
    // Ends whatever the road left running.
    void leave() { start(CCScene::node()); }

    // ---- the roads' own steps ----------------------------------------------------------------------------

    // A level scene in play: start props bought on a stage pop-up (and kept in the settings) show first.
    GameScene* playLevel(GameScene* scene) {
        GameScene* s = play(scene);
        for (int f = 0; f < 64 * 8 && !s->gameLayer(); ++f) {
            frame();
            obeltest::pressStartGuides(s);  // the level's guide comes after the props
        }
        return s;
    }
    // A level started (the level scene records the level chosen: a change of its own).
    void startLevel(int32_t mode, int32_t pack, int32_t level) {
        levelScene = playLevel(GameScene::sceneWithMode(mode, pack, level));
        ASSERT_NE(levelScene->gameLayer(), nullptr);
    }
    // The started level won.
    void winLevel(int32_t pack, int32_t level, int32_t gold, double after) {
        ASSERT_TRUE(levelScene);
        GameScene* s = levelScene;
        WinFailLayerInfos info;
        info.star = 3;
        info.gameTime = 47;
        info.score = 12345;
        info.gold = gold;
        info.pack = pack;
        info.level = level;
        s->doGameWin(info);
        frame();
        advance(after);
        leave();
        levelScene = nullptr;
    }
    // The order of a purchase, recorded before the payment (the channel does not answer by itself).
    std::string orderGoldPack() {
        zozedIAPSales* front = zozedIAPSales::sharedInstance();
        front->setDelegate(app.get());
        channel->payments.push_back({false, std::nullopt, 0, false});
        const std::size_t paid = channel->paidRecords().size();
        front->sale(kRoadsGoldPack);
        if (channel->paidRecords().size() == paid) return std::string();
        return channel->paidRecords().back().at("orderSerial");
    }
    // The channel's answer: the payment completed.
    void answerPayment(const std::string& serial) {
        zozedIAPSales::sharedInstance()->setDelegate(app.get());
        channel->post(platform::StoreEvent::PaymentSucceeded, {0, serial});
        frame();
        leave();
    }
    void takeGift(int64_t id) {
        CCScene* h = host();
        BulletinLayer* panel = BulletinLayer::node<BulletinLayer>();
        ASSERT_NE(panel, nullptr);
        const Value record = Value::dictionary({{"title", "Gift"}, {"content", "Gold"}, {"m", 2}, {"t", 2}, {"id", id},
                                                {"p", Value::dictionary({{"1", kGiftGold}, {"5", 1}})}});
        panel->setBulletins(NSArray::arrayWithObjects({record.toObject()}));
        h->addChild(panel, 99);
        panel->showBulletin();
        advance(0.3);
        ASSERT_NE(panel->okItem(), nullptr);
        panel->okItem()->activate();
        advance(0.2);
        leave();
    }
    void collectDaily() {
        CCScene* h = host();
        LogInLayer* l = LogInLayer::layerWithTimes(kDailyDay);
        ASSERT_NE(l, nullptr);
        h->addChild(l, 99);
        advance(1.0);
        l->collect();
        advance(0.1);
        leave();
    }
    // The first gold-mode stage of pack 0 with its gold, chosen last on the map (one write).
    int32_t prepareGoldStage(int32_t left) {
        int32_t level = -1;
        for (int32_t l = 0; l < 25 && level < 0; ++l)
            if (NewGameModeReader::isGoldModeWithPack(0, l)) level = l;
        EXPECT_GE(level, 0);
        GameDataManager::Transaction once;
        save()->setNm_maxUnlockLevel(std::max(save()->nm_maxUnlockLevel(), 25));
        save()->setNm_lastSeletedLevel(level + 1);
        save()->setSpecialLevelGold(left, 0, level);
        return level;
    }
    void arriveOnTheMap() {
        CCScene* h = host();
        BigMapLayer* map = BigMapLayer::layerWithIsPass(false, kArrivalGold);
        ASSERT_NE(map, nullptr);
        h->addChild(map);
        frame();
        advance(0.2);
        leave();
        BigMapLayer::forgetSharedStrips();
    }
    // The first priced part not owned (type, id, cost), or id −1.
    static std::tuple<int32_t, int32_t, int32_t> partForSale() {
        CCArray* all = GameDataManager::singleton()->allClothesInfos();
        for (int32_t type = 0; all && type < static_cast<int32_t>(all->count()); ++type) {
            auto* d = dynamic_cast<NSDictionary*>(all->objectAtIndex(static_cast<uint32_t>(type)));
            std::vector<GirlPartInfo*> parts;
            if (d)
                for (const auto& [k, v] : *d) parts.push_back(static_cast<GirlPartInfo*>(v.get()));
            std::sort(parts.begin(), parts.end(), [](GirlPartInfo* a, GirlPartInfo* b) { return a->partID < b->partID; });
            for (GirlPartInfo* p : parts)
                if (p->partCost > 0 && !GameDataManager::singleton()->isOwnPart(p->partID)) return {type, p->partID, p->partCost};
        }
        return {-1, -1, 0};
    }
    void buyClothes(int32_t type, int32_t id) {
        Ref<RoadsStreet> street = obelCreate<RoadsStreet>();
        start(street.get());
        ClothesLayer* shop = ClothesLayer::layerWithGateItem(-1);
        ASSERT_NE(shop, nullptr);
        street->addChild(shop);
        frame();
        advance(ClothesLayer::kEnterTime + 0.1);
        ClothesConfirmLayer* q = ClothesConfirmLayer::layerWithPart(id, type, shop);
        ASSERT_NE(q, nullptr);
        shop->addChild(q, ClothesLayer::kZConfirm);
        shop->confirmBuy(q);
        frame();
        leave();
    }
    void openHouseFloor(int32_t floor) {
        CCScene* h = host();
        HouseCell* cell = HouseCell::cellWithState(1, floor);
        ASSERT_NE(cell, nullptr);
        h->addChild(cell);
        OpenHouseCellLayer* offer = OpenHouseCellLayer::layerWithPrice(HouseCell::priceOfFloor(floor));
        ASSERT_NE(offer, nullptr);
        h->addChild(offer, HouseCell::kPopupZ);
        cell->confirm(offer);
        frame();
        leave();
    }
    void startStageWithAProp() {
        CCScene* h = host();
        WorldModeStartLayer* pop = WorldModeStartLayer::layerWithPack(0, 3, WorldModeStartLayer::kLocationMap);
        ASSERT_NE(pop, nullptr);
        h->addChild(pop, 50);
        advance(1.0);
        // The target panel's start brings the prop panel in.
        ASSERT_NE(pop->targetStartButton(), nullptr);
        pop->targetStartButton()->activate();
        advance(1.0);
        ASSERT_NE(pop->propItem(0), nullptr);
        pop->selectItem(pop->propItem(0));
        pop->startGame();
        frame();
        leave();
        // The stage never played: its start props are put back, so the next level starts plainly.
        if (GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo()) {
            props->setInfoNormal();
            MorvantSettingEngine::sharedEngine()->savePropInfo();
        }
    }
    // The started level's ball at the hole, saved by a stocked revive.
    void reviveWithAStockedProp() {
        ASSERT_TRUE(levelScene);
        HelpLifeLayer* offer = ballAtTheHole(levelScene);
        ASSERT_NE(offer, nullptr);
        advance(1.3);  // the buttons come on
        offer->saveMe();
        frame();
        leave();
        levelScene = nullptr;
    }

    std::shared_ptr<platform::TestStoreChannel> channel;
    Ref<AppDelegate> app;
    int64_t nextGiftId = 1;
    std::string pendingSerial;
    Ref<GameScene> levelScene;
    ScopedEnv noServer{"OBEL_GAME_SERVER", std::nullopt};
};

// One road: its steps, each a whole change of its own or none (the last is the road's own: a win, a
// purchase's grant, a gift, …; those before it bring the game where the road starts: a level started, an
// order recorded, a floor made ready), and the gold it leaves from a purse of `before` (saturated at the
// top, refused when short), asked before its last step.
struct Road {
    using Step = std::function<void(MoneyFixture&)>;
    std::string name;
    std::vector<Step> steps;
    std::function<int64_t(MoneyFixture&, int64_t before)> expectedGold;
};

inline int64_t plus(int64_t before, int64_t amount) { return std::min<int64_t>(before + amount, kTopGold); }
inline int64_t minusIfAffordable(int64_t before, int64_t price) { return before >= price ? before - price : before; }

inline const std::vector<Road>& roads() {
    auto same = [](MoneyFixture&, int64_t g) { return g; };
    auto start = [](int32_t mode, int32_t pack, int32_t level) {
        return [=](MoneyFixture& f) { f.startLevel(mode, pack, level); };
    };
    static const std::vector<Road> all = {
        {"classic win",
         {start(GameScene::kModeClassic, 0, 3), [](MoneyFixture& f) { f.winLevel(0, 3, kClassicWinGold, 1.6); }},
         [](MoneyFixture&, int64_t g) { return plus(g, kClassicWinGold); }},
        {"world win", {start(GameScene::kModeWorld, 0, 2), [](MoneyFixture& f) { f.winLevel(0, 2, kClassicWinGold, 1.6); }},
         same},
        {"survival win",
         {start(GameScene::kModeSurvivalNew, 0, 0), [](MoneyFixture& f) { f.winLevel(0, 0, kClassicWinGold, 2.0); }}, same},
        {"purchase",
         {[](MoneyFixture& f) {
              f.pendingSerial = f.orderGoldPack();
              ASSERT_FALSE(f.pendingSerial.empty());
          },
          [](MoneyFixture& f) { f.answerPayment(f.pendingSerial); }},
         [](MoneyFixture&, int64_t g) { return plus(g, kRoadsGoldPackGold); }},
        {"bulletin gift", {[](MoneyFixture& f) { f.takeGift(f.nextGiftId++); }},
         [](MoneyFixture&, int64_t g) { return plus(g, kGiftGold); }},
        {"daily reward", {[](MoneyFixture& f) { f.collectDaily(); }},
         [](MoneyFixture&, int64_t g) { return plus(g, kDailyGold); }},
        {"map arrival", {[](MoneyFixture& f) { f.prepareGoldStage(300); }, [](MoneyFixture& f) { f.arriveOnTheMap(); }},
         [](MoneyFixture&, int64_t g) { return plus(g, kArrivalGold); }},
        {"clothes",
         {[](MoneyFixture& f) {
              // Every priced part owned: the wardrobe starts again with the defaults.
              if (std::get<1>(MoneyFixture::partForSale()) >= 0) return;
              CCArray* defaults = CCArray::array();
              for (int32_t slot = 0; slot < GameSaveInfos::kClothesSlots; ++slot)
                  if (GameSaveInfos::defaultIDOfPart(slot) >= 0)
                      defaults->addObject(NSNumber::numberWithInt(GameSaveInfos::defaultIDOfPart(slot)));
              f.save()->setOwnParts(defaults);
              GameDataManager::singleton()->saveAll();
          },
          [](MoneyFixture& f) {
              const auto [type, id, cost] = MoneyFixture::partForSale();
              ASSERT_GE(id, 0);
              f.buyClothes(type, id);
          }},
         [](MoneyFixture&, int64_t g) { return minusIfAffordable(g, std::get<2>(MoneyFixture::partForSale())); }},
        {"house floor",
         {[](MoneyFixture& f) { f.save()->sethouseState(1, kHouseFloor); }, [](MoneyFixture& f) { f.openHouseFloor(kHouseFloor); }},
         [](MoneyFixture&, int64_t g) { return minusIfAffordable(g, HouseCell::priceOfFloor(kHouseFloor)); }},
        {"stage start props", {[](MoneyFixture& f) { f.startStageWithAProp(); }},
         [](MoneyFixture&, int64_t g) { return minusIfAffordable(g, kStagePropPrice); }},
        {"revive",
         {[](MoneyFixture& f) {
              if (f.save()->propInfo()->riseAgainCount() < 1) GameDataManager::singleton()->addRiseAgain3();
          },
          start(GameScene::kModeClassic, 0, 1), [](MoneyFixture& f) { f.reviveWithAStockedProp(); }},
         same},
    };
    return all;
}

}  // namespace moneyroads
