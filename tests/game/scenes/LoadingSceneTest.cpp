// The loading scene: its eight destinations and their sheets, the sheet-a-frame loading after 0.15 s and the
// hand-over in the frame after the last sheet, the tip cycle through the save record, the layout on 480- and
// 568-point windows, the letters' bounce, and pictures of the screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LogLines.h"
#include "SceneFixture.h"
#include "flow/GameScene.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapScene.h"
#include "math/CGPointExtension.h"
#include "menu/MenuScene.h"
#include "program/LoadingScene.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "street/StreetScene.h"
#include "support/NSData.h"
#include "support/NSString.h"

using scenetest::SceneFixture;
using scenetest::TallSceneFixture;

namespace {

using scenetest::hasFrame;

std::vector<std::string> names(CCArray* a) {
    std::vector<std::string> out;
    for (uint32_t i = 0; a && i < a->count(); ++i) out.push_back(static_cast<NSString*>(a->objectAtIndex(i))->UTF8String());
    return out;
}

const std::vector<std::string> kGameSheets = {"colorpack1", "colorpack2", "colorpack3", "colorpack4", "colorpack5",
                                              "colorpack6", "colorpack7", "pack0",      "pack1"};
const std::vector<std::string> kStreetSheets = {"spack1", "spack2", "hpack1"};

// A frame each sheet holds and no other does.
std::string sampleFrame(const std::string& sheet) {
    if (sheet.rfind("colorpack", 0) == 0) return sheet.substr(9) + "_0.png";
    if (sheet == "pack0") return "pao.png";
    if (sheet == "pack1") return "zh1.png";
    if (sheet == "spack1") return "back.png";
    if (sheet == "spack2") return "zbt.png";
    if (sheet == "hpack1") return "yun-ho.png";
    return "";
}

}  // namespace

class LoadingSceneTest : public SceneFixture {};
class TallLoadingSceneTest : public TallSceneFixture {};

// Each initialiser builds its destination at once (before the screen is drawn) and names its sheets.
TEST_F(LoadingSceneTest, EachInitialiserBuildsItsDestinationAndNamesItsSheets) {
    NSData* data = NSData::dataWithBytes("ab", 2);
    NSObject* back = NSString::stringWithUTF8String("back");
    struct Case {
        const char* what;
        std::function<LoadingScene*()> make;
        std::function<bool(CCScene*)> destination;
        std::vector<std::string> sheets;
    };
    const std::vector<Case> cases = {
        {"big map", [] { return LoadingScene::sceneToBigMapSceneWithIsPass(true, 120); },
         [](CCScene* s) { auto* m = dynamic_cast<BigMapScene*>(s); return m && m->isPass() && m->gold() == 120; }, {}},
        {"world level", [] { return LoadingScene::sceneToGameWorldWithPack(2, 7); },
         [](CCScene* s) { auto* g = dynamic_cast<GameScene*>(s); return g && g->mode() == GameScene::kModeWorld && g->pack() == 2 && g->level() == 7; },
         kGameSheets},
        {"classic level", [] { return LoadingScene::sceneToGameClassicWithPack(0, 1); },
         [](CCScene* s) { auto* g = dynamic_cast<GameScene*>(s); return g && g->mode() == GameScene::kModeClassic && g->pack() == 0 && g->level() == 1; },
         kGameSheets},
        {"survival", [] { return LoadingScene::sceneToGameSurvival(false); },
         [](CCScene* s) { auto* g = dynamic_cast<GameScene*>(s); return g && g->mode() == GameScene::kModeSurvivalNew; }, kGameSheets},
        {"street level", [&] { return LoadingScene::sceneToGameWithStreetSavePack(data); },
         [](CCScene* s) { auto* g = dynamic_cast<GameScene*>(s); return g && g->mode() == GameScene::kModeStreet; }, kGameSheets},
        {"street", [&] { return LoadingScene::sceneToStreetLastScene(3, data); },
         [&](CCScene* s) { auto* t = dynamic_cast<StreetScene*>(s); return t && t->lastScene() == 3 && t->saveData() == data; },
         kStreetSheets},
        {"level menu", [&] { return LoadingScene::sceneToMenuClassicBack(back); },
         [&](CCScene* s) { auto* m = dynamic_cast<MenuScene*>(s); return m && m->mode() == MenuScene::kModeLevels && m->gameSceneObject() == back; }, {}},
        {"main menu", [] { return LoadingScene::sceneToMenuMain(); },
         [](CCScene* s) { auto* m = dynamic_cast<MenuScene*>(s); return m && m->mode() == MenuScene::kModeMain; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadingScene* s = c.make();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(c.destination(s->nextScene()));
        EXPECT_EQ(s->nextScene()->retainCount(), 1u);  // the loading scene's own reference only
        EXPECT_EQ(s->resInfos(), nullptr);             // made when the screen is built
        start(s);
        EXPECT_EQ(running(), s);
        EXPECT_EQ(names(s->resInfos()), c.sheets);
        EXPECT_EQ(s->resInfos()->capacity(), 10u);
    }
}

// A level: nothing before 0.15 s; then one sheet a frame, last name first; the destination in the tenth.
// (The scheduler's timers start counting in the first frame after they were scheduled, without a call.)
TEST_F(LoadingSceneTest, LevelLoadsNineSheetsInNineFramesThenReplacesItselfInTheTenth) {
    LoadingScene* s = LoadingScene::sceneToGameClassicWithPack(0, 1);
    Ref<CCScene> next = s->nextScene();
    start(s);
    frame();
    EXPECT_FLOAT_EQ(s->cheatDelay(), 0.0f);
    for (const std::string& sheet : kGameSheets) EXPECT_FALSE(hasFrame(sampleFrame(sheet))) << sheet;
    // Frames of 1/64 s: 9/64 s is below 0.15 s, 10/64 s is not.
    for (int f = 1; f <= 9; ++f) {
        frame();
        EXPECT_EQ(s->resInfos()->count(), 9u) << "frame " << f;
    }
    EXPECT_FLOAT_EQ(s->cheatDelay(), 9.0f / 64);
    std::vector<std::string> order(kGameSheets.rbegin(), kGameSheets.rend());
    for (std::size_t k = 0; k < order.size(); ++k) {
        frame();
        EXPECT_EQ(s->resInfos()->count(), 8u - k);
        for (std::size_t j = 0; j < order.size(); ++j)
            EXPECT_EQ(hasFrame(sampleFrame(order[j])), j <= k) << "after load " << k << ": " << order[j];
        EXPECT_EQ(running(), s);
    }
    frame();
    EXPECT_EQ(running(), next.get());
}

// Pictures only the texture cache holds leave it twice: when loading starts (what the screen left behind
// cached) and when the loading screen leaves (its own background); a picture something else holds stays.
TEST_F(LoadingSceneTest, PicturesOnlyTheTextureCacheHoldsLeaveItWhenLoadingStartsAndWhenTheScreenLeaves) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    const uint8_t white[4] = {255, 255, 255, 255};
    auto cacheOne = [&](const std::string& key) {
        Ref<CCTexture2D> t = Ref<CCTexture2D>::adopt(new CCTexture2D());
        EXPECT_TRUE(t->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)));
        cache->textures()[key] = t;
        return t;
    };
    cacheOne("left behind");
    Ref<CCTexture2D> held = cacheOne("held elsewhere");
    auto keyOf = [&](CCTexture2D* t) {
        for (const auto& [key, texture] : cache->textures())
            if (texture.get() == t) return key;
        return std::string();
    };

    LoadingScene* s = LoadingScene::sceneToGameClassicWithPack(0, 1);
    Ref<CCScene> next = s->nextScene();
    start(s);
    frame();
    ASSERT_GT(s->childrenCount(), 0u);
    auto* background = dynamic_cast<CCSprite*>(s->children()->objectAtIndex(0));
    ASSERT_NE(background, nullptr);
    const std::string backgroundKey = keyOf(background->texture());
    ASSERT_FALSE(backgroundKey.empty());
    for (int f = 1; f <= 9; ++f) frame();
    EXPECT_NE(cache->textureForKey("left behind"), nullptr) << "before the start delay";
    frame();  // loading starts
    EXPECT_EQ(cache->textureForKey("left behind"), nullptr);
    EXPECT_EQ(cache->textureForKey("held elsewhere"), held.get());
    EXPECT_NE(cache->textureForKey(backgroundKey), nullptr) << "the screen still shows it";
    while (running() == s && s->resInfos()->count() > 0) frame();
    EXPECT_NE(cache->textureForKey(backgroundKey), nullptr);
    frame();
    ASSERT_EQ(running(), next.get());
    EXPECT_EQ(cache->textureForKey(backgroundKey), nullptr);
    EXPECT_EQ(cache->textureForKey("held elsewhere"), held.get());
}

// A menu: no sheet; the destination comes in the first frame at or past 0.15 s.
TEST_F(LoadingSceneTest, MenuLoadsNoSheetAndGoesOnAfterTheStartDelay) {
    LoadingScene* s = LoadingScene::sceneToMenuMain();
    Ref<CCScene> next = s->nextScene();
    start(s);
    for (int f = 0; f <= 9; ++f) frame();
    EXPECT_EQ(running(), s);
    frame();
    EXPECT_EQ(running(), next.get());
    EXPECT_FALSE(hasFrame("pao.png"));
}

// The start delay counts the scheduler's time: a paused director holds the loading scene.
TEST_F(LoadingSceneTest, PausedDirectorHoldsTheLoading) {
    LoadingScene* s = LoadingScene::sceneToMenuMain();
    start(s);
    director->pause();
    advance(1.0);
    EXPECT_EQ(running(), s);
    EXPECT_FLOAT_EQ(s->cheatDelay(), 0.0f);
    director->resume();
    advance(0.2);
    EXPECT_NE(running(), s);
}

// The street sheets: hpack1, spack2, spack1.
TEST_F(LoadingSceneTest, StreetLoadsItsThreeSheetsLastFirst) {
    LoadingScene* s = LoadingScene::sceneToStreetLastScene(1, nullptr);
    start(s);
    for (int f = 0; f <= 10; ++f) frame();
    EXPECT_TRUE(hasFrame(sampleFrame("hpack1")));
    EXPECT_EQ(names(s->resInfos()), (std::vector<std::string>{"spack1", "spack2"}));
    frame();
    frame();
    EXPECT_TRUE(hasFrame(sampleFrame("spack1")));
    EXPECT_EQ(running(), s);
    frame();
    EXPECT_TRUE(dynamic_cast<StreetScene*>(running()));
}

// The tip shown is the record's; the record moves on to the next (15 and beyond wrap to 2).
TEST_F(LoadingSceneTest, TipsFollowTheSaveRecordAndMoveItOn) {
    struct Case {
        int32_t shown, next;
    };
    for (const Case c : {Case{2, 3}, Case{9, 10}, Case{14, 15}, Case{15, 2}, Case{16, 2}, Case{99, 2}, Case{0, 1},
                         Case{1, 2}, Case{-3, -2}}) {
        SCOPED_TRACE(c.shown);
        save()->loadingHelpID = c.shown;
        LoadingScene* s = LoadingScene::sceneToMenuMain();
        start(s);
        EXPECT_EQ(s->tipNumber(), c.shown);
        EXPECT_EQ(save()->loadingHelpID, c.next);
        ASSERT_NE(s->tipLabel(), nullptr);
        const std::string key = "fresh_" + std::to_string(c.shown);
        std::string text = s->tipLabel()->string();
        std::replace(text.begin(), text.end(), '\n', ' ');  // the label wraps at the window's width
        EXPECT_EQ(text, Localized::text(key));
        if (c.shown >= 2 && c.shown <= 15) {
            EXPECT_NE(s->tipLabel()->string(), key);  // the table has every tip
            ASSERT_NE(s->tipPicture(), nullptr);
            EXPECT_GT(s->tipPicture()->contentSize().width, 0);
        } else {
            EXPECT_EQ(s->tipLabel()->string(), key);  // no such tip: the key itself, and no picture to show
            if (s->tipPicture()) {
                EXPECT_EQ(s->tipPicture()->contentSize().width, 0);
            }
        }
    }
}

TEST_F(LoadingSceneTest, TipsCycleTwoToFifteenAcrossScreens) {
    save()->loadingHelpID = 2;
    std::vector<int32_t> shown;
    for (int i = 0; i < 15; ++i) {
        LoadingScene* s = LoadingScene::sceneToMenuMain();
        start(s);
        shown.push_back(s->tipNumber());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2}));
}

TEST_F(LoadingSceneTest, LayoutOnTheShortScreen) {
    for (int32_t tip : {2, 14, 15}) {
        SCOPED_TRACE(tip);
        save()->loadingHelpID = tip;
        LoadingScene* s = LoadingScene::sceneToMenuMain();
        start(s);
        EXPECT_EQ(s->border(0), nullptr);
        EXPECT_EQ(s->border(1), nullptr);
        const CGPoint expected = tip == 14 ? ccp(148.5f, 313.75f) : tip == 15 ? ccp(163, 318.25f) : ccp(161, 295.5f);
        ASSERT_NE(s->tipPicture(), nullptr);
        EXPECT_EQ(s->tipPicture()->position(), expected);
        CCLabelBMFont* label = s->tipLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->position().x, 160);
        EXPECT_FLOAT_EQ(label->position().y + label->contentSize().height / 2, 242);
        EXPECT_GT(label->contentSize().height, 0);
        // Letters stand where the table puts them (their bounce has not begun in the first frame).
        EXPECT_EQ(s->letter(0)->position(), ccp(191.25f, 35.25f));
        EXPECT_EQ(s->letter(4)->position(), ccp(251.75f, 37));
        EXPECT_EQ(s->letter(9)->position(), ccp(305.25f, 30));
    }
}

TEST_F(TallLoadingSceneTest, LayoutOnTheTallScreenHasBordersAndRisesBy44) {
    save()->loadingHelpID = 14;
    LoadingScene* s = LoadingScene::sceneToMenuMain();
    start(s);
    ASSERT_NE(s->border(0), nullptr);
    ASSERT_NE(s->border(1), nullptr);
    EXPECT_EQ(s->border(0)->anchorPoint(), ccp(0, 0));
    EXPECT_EQ(s->border(0)->position(), ccp(0, 0));
    EXPECT_EQ(s->border(1)->anchorPoint(), ccp(1, 1));
    EXPECT_EQ(s->border(1)->position(), ccp(320, 568));
    EXPECT_GT(s->border(0)->contentSize().height, 0);
    EXPECT_EQ(s->tipPicture()->position(), ccp(148.5f, 357.75f));
    CCLabelBMFont* label = s->tipLabel();
    EXPECT_FLOAT_EQ(label->position().y + label->contentSize().height / 2, 286);
    for (int i = 0; i < LoadingScene::kLetterCount; ++i)
        EXPECT_EQ(s->letter(i)->position(), ccpAdd(LoadingScene::letterPosition(i, false), ccp(0, 44))) << i;
}

// Each letter waits i × 0.08 s, then rises 4.7 points in 0.1 s, falls back in 0.1 s and rests 0.7 s, forever.
TEST_F(LoadingSceneTest, LettersBounceOneAfterAnother) {
    LoadingScene* s = LoadingScene::sceneToMenuMain();
    start(s);
    // Keep the scene: the menu would come after 0.15 s.
    s->unscheduleAllSelectors();
    const int n = LoadingScene::kLetterCount;
    std::vector<float> base(n), peak(n, -1e9f), low(n, 1e9f);
    std::vector<double> firstMove(n, -1);
    for (int i = 0; i < n; ++i) base[i] = s->letter(i)->position().y;
    const double t0 = now;
    while (now - t0 < 1.8) {
        frame();
        for (int i = 0; i < n; ++i) {
            const float y = s->letter(i)->position().y;
            peak[i] = std::max(peak[i], y);
            low[i] = std::min(low[i], y);
            if (firstMove[i] < 0 && y != base[i]) firstMove[i] = now - t0;
        }
    }
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(peak[i] - base[i], 4.7f, 1e-3f);
        EXPECT_NEAR(low[i], base[i], 1e-3f);  // never below where it stands
        // Moves after its delay: the delay's and the bounce's first steps count no time, and the delay ends on a
        // whole frame, so the first move comes at most four frames after i × 0.08 s.
        EXPECT_GT(firstMove[i], i * 0.08);
        EXPECT_LE(firstMove[i], i * 0.08 + 4 * kFrame + 1e-9);
        if (i > 0) {
            EXPECT_NEAR(firstMove[i] - firstMove[i - 1], 0.08, kFrame + 1e-9);
        }
    }
    EXPECT_EQ(running(), s);
    // A cycle lasts 0.9 s: letter 0 stands where it stood 0.9 s ago (57.6 frames: compare across 0.90625 s).
    const float a = s->letter(0)->position().y;
    for (int f = 0; f < 58; ++f) frame();
    EXPECT_NEAR(s->letter(0)->position().y, a, 0.05f);
}

TEST_F(LoadingSceneTest, ScreenshotOnTheShortScreen) {
    save()->loadingHelpID = 3;
    LoadingScene* s = LoadingScene::sceneToMenuMain();
    start(s);
    s->unscheduleAllSelectors();
    advance(0.3);
    const platform::Image img = shoot("loading-480.png");
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 480);
    // The tip card's cream fill just above its centre (image rows run top down).
    const uint8_t* card = img.pixel(161 + 60, 480 - 320);
    EXPECT_GT(card[0], 180);
    EXPECT_GT(card[1], 160);
    // The dusk-blue sky at the top.
    const uint8_t* sky = img.pixel(10, 10);
    EXPECT_LT(sky[0], 90);
    EXPECT_GT(sky[2], sky[0] + 80);
}

TEST_F(TallLoadingSceneTest, ScreenshotOnTheTallScreen) {
    save()->loadingHelpID = 14;
    LoadingScene* s = LoadingScene::sceneToMenuMain();
    start(s);
    s->unscheduleAllSelectors();
    advance(0.3);
    const platform::Image img = shoot("loading-568.png");
    ASSERT_EQ(img.height, 568);
    // The gold rule where each 44-point border meets the background (image rows run top down).
    const uint8_t* bottom = img.pixel(5, 568 - 44 + 3);
    const uint8_t* top = img.pixel(5, 44 - 3);
    for (const uint8_t* p : {bottom, top}) {
        EXPECT_GT(p[0], 180);
        EXPECT_GT(p[1], 140);
        EXPECT_LT(p[2], 120);
    }
}

// The Chinese tips are drawn with the same font, which holds their characters, and fit the window's width.
TEST_F(LoadingSceneTest, ChineseTipsFitAndShow) {
    Localized::setLanguages({"zh-Hans"});
    for (int32_t tip = LoadingScene::kFirstTip; tip <= LoadingScene::kLastTip; ++tip) {
        SCOPED_TRACE(tip);
        save()->loadingHelpID = tip;
        LoadingScene* s = LoadingScene::sceneToMenuMain();
        start(s);
        s->unscheduleAllSelectors();
        ASSERT_NE(s->tipLabel(), nullptr);
        EXPECT_EQ(s->tipLabel()->string().find("fresh_"), std::string::npos);
        EXPECT_LE(s->tipLabel()->contentSize().width, 320.0f);
        EXPECT_FLOAT_EQ(s->tipLabel()->position().y + s->tipLabel()->contentSize().height / 2, 242);
        if (tip == 4) shoot("loading-480-zh.png");
    }
}

// Without the program's routes (a tool or test that installs none) every way out of the menus, the street
// and the map is logged in the screen's words, and the screen stays: nothing replaces it.
TEST_F(LoadingSceneTest, AWayOutWithoutItsRouteIsLoggedAndTheScreenStays) {
    LoadingScene::removeRoutes();
    struct Case {
        const char* what;
        std::function<CCScene*()> make;       // the screen, entered before the way out is taken
        std::function<void(CCScene*)> leave;  // the way out
        const char* logged;
    };
    const Case cases[] = {
        {"menus to the map", [] { return MenuScene::node(); },
         [](CCScene* s) { static_cast<MenuScene*>(s)->toBigMapFromMainMenu(); }, "MenuScene: no way to the world map"},
        {"menus to survival", [] { return MenuScene::node(); },
         [](CCScene* s) { static_cast<MenuScene*>(s)->toSurvivalGame(false); }, "MenuScene: no way to a survival game"},
        {"menus to the street", [] { return MenuScene::node(); },
         [](CCScene* s) { static_cast<MenuScene*>(s)->toStreetFromMainLayer(); }, "MenuScene: no way to the street"},
        {"menus to level 3-7", [] { return MenuScene::node(); },
         [](CCScene* s) { static_cast<MenuScene*>(s)->toGame(3, 7); }, "MenuScene: no way to a classic level"},
        {"street to the title menu", [] { return StreetScene::sceneWithLastScene(StreetScene::kBackToTitle, nullptr); },
         [](CCScene* s) { static_cast<StreetScene*>(s)->back(); }, "StreetScene: no way to the screen it came from"},
        {"street to the level grid", [] { return StreetScene::sceneWithLastScene(StreetScene::kBackToLevels, nullptr); },
         [](CCScene* s) { static_cast<StreetScene*>(s)->back(); }, "StreetScene: no way to the screen it came from"},
        {"map to the main menu", [] { return BigMapScene::sceneWithIsPass(false, 0); },
         [](CCScene* s) {
             auto* layer = static_cast<BigMapScene*>(s)->mapLayer();
             ASSERT_NE(layer, nullptr);
             ASSERT_NE(layer->backButton(), nullptr);
             layer->backButton()->activate();
         },
         "BigMapLayer: no way to the main menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCScene* screen = c.make();
        ASSERT_NE(screen, nullptr);
        start(screen);
        ASSERT_EQ(running(), screen);
        testing::internal::CaptureStderr();
        c.leave(screen);
        frame();
        const std::string log = obeltest::logMessages(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(obeltest::has(log, std::string(c.logged) + "\n")) << log;
        EXPECT_EQ(running(), screen);
    }
}
