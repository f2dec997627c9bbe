// The launch: the launch image, the world-map warm-up 0.1 s after entering (its pictures stay in the caches),
// the logo for 0.5 s, then the menu; the least menu starts the music and its button leads to level 0-1.
#include <algorithm>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "flow/GameScene.h"
#include "map/BigMapLayer.h"
#include "map/BigMapScene.h"
#include "menu/MenuScene.h"
#include "menus/CCMenuItem.h"
#include "program/LoadingScene.h"
#include "program/Logo2Scene.h"
#include "program/PreLoadingScene.h"
#include "render/CCTextureCache.h"
#include "render/ImagePrefetch.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "director/CCDirector.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "sprites/CCSpriteFrameCache.h"

using scenetest::SceneFixture;
using scenetest::TallSceneFixture;

namespace {
using scenetest::hasFrame;
// The only sprite child of the scene's only layer.
CCSprite* launchPicture(CCScene* scene) {
    if (!scene || scene->children() == nullptr || scene->children()->count() != 1) return nullptr;
    CCNode* layer = static_cast<CCNode*>(scene->children()->objectAtIndex(0));
    if (!layer->children() || layer->children()->count() != 1) return nullptr;
    return dynamic_cast<CCSprite*>(static_cast<CCNode*>(layer->children()->objectAtIndex(0)));
}
}  // namespace

class FirstScenesTest : public SceneFixture {};
class TallFirstScenesTest : public TallSceneFixture {};

TEST_F(FirstScenesTest, LaunchImageThenLogoThenWarmUpThenMenu) {
    // Held here: the scene is asked about its layer after the logo has replaced it.
    Ref<PreLoadingScene> pre = PreLoadingScene::node();
    start(pre.get());
    EXPECT_EQ(running(), pre.get());
    CCSprite* launch = launchPicture(pre);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->position(), ccp(160, 240));
    EXPECT_EQ(launch->contentSize(), CGSizeMake(320, 480));
    EXPECT_FALSE(hasFrame("bigmap_bg0.jpg"));
    BigMapLayer::forgetSharedStrips();
    // Frames of 1/64 s: an action's first step, in the frame after it ran, counts no time; the 0.1 s wait
    // ends in the seventh frame after that (0.109 s).
    for (int f = 1; f <= 7; ++f) frame();
    EXPECT_EQ(running(), pre.get());
    frame();
    auto* logo = dynamic_cast<Logo2Scene*>(running());
    ASSERT_NE(logo, nullptr);
    // The logo is drawn before the warm-up: nothing of the map is built yet.
    EXPECT_FALSE(hasFrame("bigmap_bg0.jpg"));
    EXPECT_EQ(BigMapLayer::sharedStripCount(), 0u);
    CCSprite* mark = launchPicture(logo);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->position(), ccp(160, 240));
    // The logo's first frame (which counts no time of its half second) runs the warm-up: it leaves the
    // map's pictures in the caches and lets go of the layer.
    frame();
    for (const char* name : {"bigmap_bg0.jpg", "bigmap_bg3.jpg", "bigmap_build2.png", "bigmap_cup1.png"})
        EXPECT_TRUE(hasFrame(name)) << name;
    EXPECT_EQ(pre->big(), nullptr);
    // The real map was built: its strips are sampled for the rest of the program.
    EXPECT_EQ(BigMapLayer::sharedStripCount(), 3u);
    // 0.5 s on the logo: 32 frames of 1/64 s after that first one reach exactly 0.5 s.
    for (int f = 2; f <= 32; ++f) frame();
    EXPECT_EQ(running(), logo);
    frame();
    auto* menu = dynamic_cast<MenuScene*>(running());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mode(), MenuScene::kModeMain);
    EXPECT_NE(menu->mainMenuLayer(), nullptr);
}

TEST_F(TallFirstScenesTest, TallScreensShowTheTallPictures) {
    PreLoadingScene* pre = PreLoadingScene::node();
    start(pre);
    CCSprite* launch = launchPicture(pre);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->contentSize(), CGSizeMake(320, 568));
    EXPECT_EQ(launch->position(), ccp(160, 284));
    shoot("launch-568.png");
    advance(0.2);
    CCSprite* mark = launchPicture(running());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->contentSize(), CGSizeMake(320, 568));
    shoot("logo-568.png");
}

TEST_F(FirstScenesTest, ScreenshotsOfTheLaunchImageAndTheLogo) {
    start(PreLoadingScene::node());
    const platform::Image launch = shoot("launch-480.png");
    // The title's gold in the upper third, the night blue at the top corner.
    const uint8_t* sky = launch.pixel(5, 5);
    EXPECT_GT(sky[2], sky[0]);
    advance(0.15);
    const platform::Image logo = shoot("logo-480.png");
    // Warm paper at the corner, the plum roundel above the centre.
    const uint8_t* paper = logo.pixel(5, 5);
    EXPECT_GT(paper[0], 230);
    EXPECT_GT(paper[1], 220);
    const uint8_t* roundel = logo.pixel(160 - 30, 240 - 40 + 20);
    EXPECT_GT(roundel[0], roundel[1] + 40);  // purple: red and blue over green
    EXPECT_GT(roundel[2], roundel[1] + 40);
}

// The logo's and the map's pictures are decoded on workers from the launch on; the logo and the warm-up take
// them, and nothing decoded ahead is left over once the warm-up ran.
TEST_F(FirstScenesTest, TheLaunchDecodesTheLogoAndTheMapAheadAndTheWarmUpTakesThem) {
    ImagePrefetch& ahead = ImagePrefetch::shared();
    ahead.dropAll();
    Ref<PreLoadingScene> pre = PreLoadingScene::node();
    start(pre.get());
    // Not before the launch picture's frame has been drawn: the frame after that starts them.
    frame();
    EXPECT_TRUE(pre->prefetched().empty());
    EXPECT_EQ(ahead.pendingCount(), 0u);
    frame();
    const std::vector<std::string> keys = pre->prefetched();
    auto asked = [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    const std::string imageAr = resourceArchivePath("image.ar");
    EXPECT_TRUE(asked("velmora.png"));
    for (const char* member : {"bigmap_bg0.jpg", "bigmap_bg3.jpg", "spack1.png", "bigmap_path0.png"})
        EXPECT_TRUE(asked(archiveTextureKey(hdFileName(member), imageAr))) << member;
    EXPECT_EQ(ahead.pendingCount(), keys.size());
    for (int f = 3; f <= 8; ++f) frame();
    ASSERT_NE(dynamic_cast<Logo2Scene*>(running()), nullptr);
    EXPECT_FALSE(ahead.isPending("velmora.png"));
    Ref<Logo2Scene> logo(dynamic_cast<Logo2Scene*>(running()));
    frame();
    EXPECT_TRUE(hasFrame("bigmap_bg0.jpg"));
    EXPECT_TRUE(pre->prefetched().empty());
    EXPECT_EQ(ahead.pendingCount(), 0u);
    // The frame after the logo's first one starts the title menu's pictures; the menu takes them as it
    // enters, and the frame after forgets any it did not.
    EXPECT_TRUE(logo->prefetched().empty());
    frame();
    const std::vector<std::string> menuKeys = logo->prefetched();
    ASSERT_FALSE(menuKeys.empty());
    const std::string backdrop = archiveTextureKey(hdFileName("zcd_bg.png"), imageAr);
    EXPECT_TRUE(ahead.isPending(backdrop) || std::find(menuKeys.begin(), menuKeys.end(), backdrop) == menuKeys.end());
    EXPECT_EQ(ahead.pendingCount(), menuKeys.size());
    while (!dynamic_cast<MenuScene*>(running())) frame();
    EXPECT_LT(ahead.pendingCount(), menuKeys.size());
    frame();
    EXPECT_EQ(ahead.pendingCount(), 0u);
    EXPECT_TRUE(logo->prefetched().empty());
}

// A launch scene that leaves before its warm-up forgets what it had decoded ahead, whether the decodes have
// finished or not; one that leaves before they start starts none.
TEST_F(FirstScenesTest, ALaunchThatLeavesEarlyDropsItsPicturesDecodedAhead) {
    ImagePrefetch& ahead = ImagePrefetch::shared();
    ahead.dropAll();
    for (int framesOnStage : {1, 2, 3}) {
        WeakRef<CCScene> gone;
        {
            AutoreleasePool inner;
            PreLoadingScene* pre = PreLoadingScene::node();
            gone = pre;
            start(pre);
            for (int f = 1; f < framesOnStage; ++f) frame();
            EXPECT_EQ(ahead.pendingCount() > 0, framesOnStage >= 3) << framesOnStage;
            CCDirector::sharedDirector()->replaceScene(MenuScene::node());
            frame();
        }
        frame();
        frame();
        EXPECT_FALSE(gone) << framesOnStage;
        EXPECT_EQ(ahead.pendingCount(), 0u) << framesOnStage;
    }
    // The map decodes its pictures itself when it is built later.
    BigMapLayer* map = BigMapLayer::layerWithIsPass(false, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(hasFrame("bigmap_bg0.jpg"));
}

// Nothing calls the second road, but it keeps its rule: the menu only once the warm-up ran.
TEST_F(FirstScenesTest, SecondRoadGoesToTheMenuOnlyOnceLoaded) {
    Ref<PreLoadingScene> pre = PreLoadingScene::node();
    CCScene* before = running();
    pre->loadAssetsThenGotoMainMenu(0);
    frame();
    EXPECT_EQ(running(), before);
    EXPECT_FALSE(pre->isLoaded());
    pre->loadLongTimeRes(0);
    EXPECT_TRUE(pre->isLoaded());
    EXPECT_TRUE(hasFrame("bigmap_bg1.jpg"));
    EXPECT_EQ(pre->big(), nullptr);
    pre->loadAssetsThenGotoMainMenu(0);
    frame();
    EXPECT_NE(dynamic_cast<MenuScene*>(running()), nullptr);
}

// A scene replaced before it ever entered is freed with everything it holds.
TEST_F(FirstScenesTest, ScenesThatNeverRanAreFreed) {
    WeakRef<CCScene> pre, logo, loading, next;
    {
        AutoreleasePool inner;
        pre = PreLoadingScene::node();
        logo = Logo2Scene::node();
        LoadingScene* l = LoadingScene::sceneToGameClassicWithPack(0, 1);
        loading = l;
        next = l->nextScene();
    }
    EXPECT_FALSE(pre);
    EXPECT_FALSE(logo);
    EXPECT_FALSE(loading);
    EXPECT_FALSE(next);
}

TEST_F(FirstScenesTest, TheTitleMenuStartsItsMusicLaterAndItsPlayGoesThroughTheLoadingSceneToTheMap) {
    MenuScene* menu = MenuScene::node();
    start(menu);
    EXPECT_NE(sounds->music(), "bg1.m4a");
    advance(2.6);
    EXPECT_EQ(sounds->music(), "bg1.m4a");
    ASSERT_NE(menu->playItem(), nullptr);
    menu->playItem()->activate();
    frame();
    auto* loading = dynamic_cast<LoadingScene*>(running());
    ASSERT_NE(loading, nullptr);
    CCScene* map = loading->nextScene();
    ASSERT_NE(dynamic_cast<BigMapScene*>(map), nullptr);
    advance(0.35);
    EXPECT_EQ(running(), map);
}
