// The fixture of the dress-up shop's and VIP screen's tests: a game scene on the content kit's bundle with
// "clothes.ar" open and its catalogue read, the street's sheets loaded, a host scene that records what the
// screens ask of it, taps through the real touch path, save writes and analytics events counted.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXStatistics/KXStatisticsEngine.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "app/ArchiveLoader.h"
#include "menu/Girl.h"
#include "platform/Analytics.h"
#include "platform/SafeFile.h"
#include "render/CCTextureCache.h"
#include "street/ClothesLayer.h"
#include "street/VipLayer.h"

namespace dressfixture {

// Stands in for the street scene: logs the calls of the screens it hosts.
class RecordingStreet : public CCScene, public ClothesLayerParent, public VipLayerParent {
public:
    void toMainLayerFromCloth() override { calls.push_back("toMainLayerFromCloth"); }
    void toIpaFrom(int32_t kind) override { calls.push_back("toIpaFrom " + std::to_string(kind)); }
    void toMainLayerFromVip() override { calls.push_back("toMainLayerFromVip"); }
    std::vector<std::string> calls;
};

// Counts the save-file writes that finished while it lives.
class WriteCounter {
public:
    WriteCounter() {
        platform::testing::setAtomicWriteHook([this](const char* stage) {
            if (std::strcmp(stage, "renamed") == 0) ++count;
        });
    }
    ~WriteCounter() { platform::testing::setAtomicWriteHook({}); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;
    int count = 0;
};

template <class Base>
class DressFixtureOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath(kClothesArchiveName)));
        ASSERT_TRUE(loadClothesInfos());
        for (const char* sheet : {"spack1", "spack2", "hpack1"}) LoadingScene::loadSheet(sheet);
        analytics = std::make_shared<platform::RecordingAnalyticsSink>();
        platform::Analytics::setSink(analytics);
        KXStatisticsEngine::sharedInstance()->start("dress");
        analytics->events.clear();
        street = obelCreate<RecordingStreet>();
        this->start(street.get());
        touches = std::make_unique<menutest::TouchPlayer>(this->view->view);
    }
    void TearDown() override {
        touches.reset();
        KXStatisticsEngine::purgeSharedInstance();
        platform::Analytics::setSink(nullptr);
        street.reset();
        Base::TearDown();
    }

    // A shop on the host; the frame after it enters (the entrance's first tick).
    ClothesLayer* openShop(int32_t gateItem, bool settle = true) {
        if (shop) shop->removeFromParentAndCleanup(true);
        shop = ClothesLayer::layerWithGateItem(gateItem);
        EXPECT_NE(shop, nullptr);
        if (!shop) return nullptr;
        street->addChild(shop);
        this->frame();
        if (settle) this->advance(ClothesLayer::kEnterTime + 0.1);
        return shop;
    }
    VipLayer* openVip() {
        if (vip) vip->removeFromParentAndCleanup(true);
        vip = VipLayer::node();
        EXPECT_NE(vip, nullptr);
        if (!vip) return nullptr;
        street->addChild(vip);
        this->frame();
        return vip;
    }

    // A tap at window points (origin lower left) through the real touch path, and one frame.
    void tapAt(CGPoint p) {
        touches->play(menutest::tap(p.x, this->windowHeight() - p.y));
        this->frame();
    }
    // A tap on the centre of a node.
    void tapOn(CCNode* node) {
        ASSERT_NE(node, nullptr);
        const CGSize s = node->contentSize();
        tapAt(node->convertToWorldSpace(CGPointMake(s.width / 2, s.height / 2)));
    }
    void tapTab(int t) {
        const float y = ClothesLayer::kTabY + (this->windowHeight() > 480 ? 44.0f : 0.0f);
        tapAt(CGPointMake(ClothesLayer::kTabX[t], y));
    }
    void tapIcon(int type, int id) {
        CCMenuItemSprite* icon = shop ? shop->iconOf(type, id) : nullptr;
        ASSERT_NE(icon, nullptr) << "no icon " << id << " in tab " << type;
        tapOn(icon);
    }

    // The part ids of a type in the shipped catalogue, ascending.
    static std::vector<int32_t> partsOf(int32_t type) {
        std::vector<int32_t> out;
        CCArray* all = GameDataManager::singleton()->allClothesInfos();
        auto* d = dynamic_cast<NSDictionary*>(all->objectAtIndex(static_cast<uint32_t>(type)));
        for (const auto& [k, v] : *d) {
            (void)k;
            out.push_back(static_cast<GirlPartInfo*>(v.get())->partID);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The first part of a type that costs something (so it is not owned in a fresh record).
    static int32_t pricedPartOf(int32_t type) {
        for (int32_t id : partsOf(type))
            if (GirlPartInfo* p = clothesInfoOf(type, id); p && p->partCost > 0) return id;
        return -1;
    }
    static int32_t costOf(int32_t type, int32_t id) {
        GirlPartInfo* p = clothesInfoOf(type, id);
        return p ? p->partCost : -1;
    }
    static void useCatalogue(const std::string& json) {
        GameDataManager::singleton()->setAllClothesInfos(
            clothesInfosFromBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    }
    // Whether the girl shows the first piece of a part.
    static bool girlShows(Girl* g, int32_t id) {
        if (!g) return false;
        CCTexture2D* t = CCTextureCache::sharedTextureCache()->textureForKey(
            archiveTextureKey(Girl::memberName(std::to_string(id) + "-1.png", true, 1), resourceArchivePath(kClothesArchiveName)));
        if (!t) return false;
        for (NSObject* o : *g->children())
            if (static_cast<CCSprite*>(o)->texture() == t) return true;
        return false;
    }
    static bool hasOverlay(CCMenuItemSprite* icon, int tag) {
        return icon && icon->normalImage() && icon->normalImage()->getChildByTag(tag) != nullptr;
    }
    std::vector<std::pair<std::string, std::string>> analyticsEvents() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : analytics->events)
            for (const auto& [k, v] : e.parameters) out.emplace_back(e.name + " " + k, v);
        return out;
    }
    template <class T>
    int childrenOf(CCNode* parent) {
        int n = 0;
        for (NSObject* o : *parent->children())
            if (dynamic_cast<T*>(o)) ++n;
        return n;
    }

    std::shared_ptr<platform::RecordingAnalyticsSink> analytics;
    Ref<RecordingStreet> street;
    ClothesLayer* shop = nullptr;  // children of the street
    VipLayer* vip = nullptr;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

using DressFixture = DressFixtureOn<scenetest::SceneFixture>;
using TallDressFixture = DressFixtureOn<scenetest::TallSceneFixture>;

}  // namespace dressfixture
