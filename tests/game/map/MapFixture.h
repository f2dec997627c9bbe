// The world map's tests: a scene fixture on the content bundle whose host scene shows one map at a time, the
// process-wide strips forgotten before and after each test, an empty friends list, and helpers that read
// the map's labels, strips and recorded sounds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SceneFixture.h"
#include "StarTables.h"
#include "anim/AeAnimation.h"
#include "app/NewGameModeReader.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapLayer.h"
#include "map/BigMapLayer_path.h"
#include "menus/CCMenuItem.h"
#include "meta/FaceBook.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"

namespace maptest {

class MapFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        BigMapLayer::forgetSharedStrips();
        FaceBook* fb = FaceBook::getSingleton();
        fb->removeAllFriends();
        fb->myFbInfo()->setFBId("");
        host = CCScene::node();
        start(host);
    }
    void TearDown() override {
        if (host) host->removeAllChildrenWithCleanup(true);
        FaceBook::getSingleton()->removeAllFriends();
        // The strips hold GL textures: they go before the view does.
        BigMapLayer::forgetSharedStrips();
        SceneFixture::TearDown();
    }

    // A new map on the host (the former one goes), after one frame.
    BigMapLayer* showMap(bool isPass, int32_t gold) {
        host->removeAllChildrenWithCleanup(true);
        BigMapLayer* map = BigMapLayer::layerWithIsPass(isPass, gold);
        if (!map) return nullptr;
        host->addChild(map);
        frame();
        return map;
    }

    // The texture file of process-wide strip i ("" when none).
    static std::string stripTexture(std::size_t i) {
        BigMapLayer_path* strip = BigMapLayer::sharedStrip(i);
        return strip ? strip->textureFile() : std::string();
    }

    // The first stage of pack 0 that is (or is not) a gold-mode stage, or −1.
    static int stageWhere(bool goldMode) {
        for (int l = 0; l < 25; ++l)
            if (NewGameModeReader::isGoldModeWithPack(0, l) == goldMode) return l;
        return -1;
    }
    void setStars(int32_t pack, int32_t level, int32_t stars) {
        NSMutableDictionary* record = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(record, pack * 25 + level + 1, 1000, stars);
        startables::putStageRecord(save(), GameSaveInfos::levelStarInfosKey(pack, level), record);
    }

    // The gold label of the dot of running number n (nil when it has none).
    static CCLabelBMFont* goldLabel(BigMapLayer* map, int n) {
        auto* item = dynamic_cast<CCMenuItemSprite*>(map->dots()[static_cast<std::size_t>(n - 1)]);
        CCNode* normal = item ? item->normalImage() : nullptr;
        return normal ? dynamic_cast<CCLabelBMFont*>(normal->getChildByTag(BigMapLayer::kGoldLabelTag)) : nullptr;
    }
    static CCLabelBMFont* childLabel(CCNode* node, const std::string& text) {
        if (!node->children()) return nullptr;
        for (NSObject* o : *node->children())
            if (auto* l = dynamic_cast<CCLabelBMFont*>(o); l && l->string() == text) return l;
        return nullptr;
    }
    template <class T>
    static T* lastChildOf(CCNode* node) {
        T* found = nullptr;
        if (node->children())
            for (NSObject* o : *node->children())
                if (auto* t = dynamic_cast<T*>(o)) found = t;
        return found;
    }

    // The length of the award animation file.
    static float buildAnimationTime() {
        Ref<AeAnimation> a(AeAnimation::animationWithJsonFile(CCFileUtils::sharedFileUtils()->bundlePath() + "/ditu_build.json"));
        return a ? a->endPoint() : -1;
    }
    // How many times an effect was asked for.
    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& r : sounds->requests())
            if ((r.kind == RecordingSoundSink::Kind::Effect || r.kind == RecordingSoundSink::Kind::EffectPitch) &&
                r.name.find(file) != std::string::npos)
                ++n;
        return n;
    }

    CCScene* host = nullptr;
};

class TallMapFixture : public MapFixture {
protected:
    float windowHeight() const override { return 568; }
};

// A copy of the content bundle (links to its files) whose "BigMap.txt" is the given text.
class BrokenBundle {
public:
    explicit BrokenBundle(const std::string& text)
        : dir_(::testing::TempDir() + "/broken_map_bundle_" + std::to_string(::getpid())) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const auto& e : std::filesystem::directory_iterator(OBEL_CONTENT_BUNDLE_DIR))
            if (e.path().filename() != "BigMap.txt") std::filesystem::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
        std::ofstream(dir_ + "/BigMap.txt", std::ios::binary) << text;
    }
    ~BrokenBundle() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

class TruncatedMapFixture : public MapFixture {
protected:
    std::string bundleDir() const override { return broken.dir(); }
    BrokenBundle broken{"{\"bg_filenames\": [\"bigmap_b"};
};

}  // namespace maptest
