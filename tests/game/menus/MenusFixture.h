// The fixture of the menu screens' tests: a game scene fixture with "clothes.ar" open and its catalogue
// read, taps through the real touch path, the advertising hooks counted, and a menu scene that records the
// routes its screens send it (and, when asked, also takes them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "StarTables.h"
#include "app/ArchiveLoader.h"
#include "menu/Advertising.h"
#include "menu/Girl.h"
#include "menu/MenuScene.h"
#include "support/NSNumber.h"

namespace menustest {

// Records the routes; with `follow` also takes them.
class RecordingHub : public MenuScene {
public:
    std::vector<std::string> routes;
    bool follow = false;

    void toLevelFromWorld(int32_t world) override {
        routes.push_back("level " + std::to_string(world));
        if (follow) MenuScene::toLevelFromWorld(world);
    }
    void toWorldFromLevel() override {
        routes.push_back("world");
        if (follow) MenuScene::toWorldFromLevel();
    }
    void toMainMenuFromWorld() override {
        routes.push_back("main");
        if (follow) MenuScene::toMainMenuFromWorld();
    }
    void toGame(int32_t pack, int32_t level) override {
        routes.push_back("game " + std::to_string(pack) + "-" + std::to_string(level));
    }
    void toStreetFromLevelSel() override { routes.push_back("street"); }
    void toStreetFromLevelSel(int32_t clothesId) override { routes.push_back("street " + std::to_string(clothesId)); }
};

class MenusFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath(kClothesArchiveName)));
        ASSERT_TRUE(loadClothesInfos());
        setMenuAdvertising({[this] { ++fullscreenAds; }, [this] { ++bannerAds; }});
        hub = MenuScene::node<RecordingHub>();
        start(hub);
    }
    void TearDown() override {
        setMenuAdvertising({});
        touches.reset();
        SceneFixture::TearDown();
    }

    // A tap on a node's middle through the real touch path.
    void tapNode(CCNode* node) {
        const CGSize s = node->contentSize();
        tapAt(node->convertToWorldSpace(CGPoint(s.width / 2, s.height / 2)));
    }
    void tapAt(CGPoint p) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
    }
    void setStars(int32_t pack, int32_t level, int32_t stars) {
        startables::putClassicStars(save(), GameSaveInfos::levelStarInfosKey(pack, level), NSNumber::numberWithInt(stars));
    }

    RecordingHub* hub = nullptr;
    int fullscreenAds = 0, bannerAds = 0;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

class TallMenusFixture : public MenusFixture {
protected:
    float windowHeight() const override { return 568; }
};

}  // namespace menustest
