// The overlays between entering a level and play, and the first-time help bubbles: the start-prop display
// and the start delay, the level-goal overlay, the start guides with their OK pages, the prop and in-level
// guides' touch rules, and the help bubble. The overlays' animations are small fixture files (data/) laid
// over the content bundle, so the checks do not depend on the finished pictures' animations.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArchivePictures.h"
#include "LogLines.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GamePropInfo.h"
#include "app/Layout.h"
#include "app/MorvantSettingEngine.h"
#include "flow/FreshHelp.h"
#include "play/GuideTopLayer.h"
#include "flow/HintLayer.h"
#include "flow/ShowPropLayer.h"
#include "labels/CCLabelTTF.h"
#include "support/CCScheduler.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"

namespace {

namespace fs = std::filesystem;

// Levels of the overlay bundle's "new.plist" (pack 0): their tutorial type and mode.
struct OverlayLevel {
    // The last three are written into the level's entry as LEVEL_GUIDE, key_NewGameMode and
    // key_boss_type; the level itself makes the key, so level 3 becomes "0-3".
    int level, guide, mode, boss;
};
constexpr OverlayLevel kOverlayLevels[] = {
    {1, 1, 0, 0},   // no overlay: play starts at once
    {2, -1, 0, 0},  // goal overlay, common mode
    {3, 12, 0, 0},  // start guide with the bad-ball page
    {4, 3, 0, 0},   // start guide of one page
    {5, 6, 0, 0},   // start guide whose page has no OK frame
    {6, -1, 3, 2},  // goal overlay of a boss level (boss 2)
    {7, 0, 0, 0},   // start guide of type 0
};

// The content bundle with the fixture animations and a "new.plist" of the overlay levels laid over it: a
// folder of links to the bundle's files, the fixtures copied in.
std::string makeOverlayBundle(bool withStrings = true) {
    // mkdtemp writes the folder's real name over the six X's, so it needs the string's own
    // writable buffer, and the string holds the finished path afterwards.
    std::string pattern = (fs::temp_directory_path() / "obel-overlays-XXXXXX").string();
    // Without a temporary folder the tests run on the content bundle itself; the fixture's
    // destructor compares against this same path so as not to delete it.
    if (!::mkdtemp(pattern.data())) return OBEL_CONTENT_BUNDLE_DIR;
    const fs::path dir = pattern, content = OBEL_CONTENT_BUNDLE_DIR, data = OBEL_TEST_DATA_DIR;
    for (const fs::directory_entry& e : fs::directory_iterator(content)) {
        const std::string name = e.path().filename().string();
        // Names that are written further down get no link. copy_file throws when its target
        // exists, and writing "new.plist" through a link would change the content bundle's own
        // file.
        if (name == "new.plist" || fs::exists(data / name)) continue;
        // Both the plain table and the language folders are left out, so neither can supply a
        // text.
        if (!withStrings && (name == "Localizable.strings" || name.ends_with(".lproj"))) continue;
        fs::create_symlink(e.path(), dir / name);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(data)) fs::copy_file(e.path(), dir / e.path().filename());
    // Starts from the content bundle's list, so levels outside the table above keep their entries.
    Ref<NSMutableDictionary> levels = NSMutableDictionary::dictionaryWithDictionary(
        NSDictionary::dictionaryWithContentsOfFile((content / "new.plist").string()));
    for (const OverlayLevel& l : kOverlayLevels) {
        const std::string key = "0-" + std::to_string(l.level);
        auto* old = dynamic_cast<NSDictionary*>(levels->objectForKey(key));
        // An existing entry is copied and then changed in three keys, which keeps the rest of the
        // level's data; a level the list does not have gets an entry of those three keys alone.
        NSMutableDictionary* entry = old ? NSMutableDictionary::dictionaryWithDictionary(old) : NSMutableDictionary::dictionary();
        entry->setObject(NSNumber::numberWithInt(l.guide), "LEVEL_GUIDE");
        entry->setObject(NSNumber::numberWithInt(l.mode), "key_NewGameMode");
        entry->setObject(NSNumber::numberWithInt(l.boss), "key_boss_type");
        levels->setObject(entry, key);
    }
    levels->writeToFile((dir / "new.plist").string(), true);
    // The variant without texts still has a strings file, but an empty one.
    if (!withStrings) NSDictionary::dictionary()->writeToFile((dir / "Localizable.strings").string(), true);
    return dir.string();
}

// Builds an overlay bundle for each test and removes it afterwards. The tests enter a scene, move
// time on by frames and tap in window points, then look at which overlays and game layers are left
// in the tree.
class OverlaySceneTest : public scenetest::SceneFixture {
protected:
    ~OverlaySceneTest() override {
        std::error_code ignored;
        // remove_all deletes the links and not the files they point to, so the content bundle
        // stays whole. The error code form keeps the destructor from throwing.
        if (bundle_ != OBEL_CONTENT_BUNDLE_DIR) fs::remove_all(bundle_, ignored);
    }
    std::string bundleDir() const override { return bundle_; }
    void SetUp() override {
        SceneFixture::SetUp();
        pressStartGuidesOnPlay = false;  // the overlays are what these tests look at
        GameScene::loadPlaySheets();
        // The chosen props and the reached guide type live in the shared engine and would
        // otherwise carry over from the test before.
        MorvantSettingEngine::sharedEngine()->gamePropInfo()->setInfoNormal();
        MorvantSettingEngine::sharedEngine()->setInteger(0, "REACH_GUIDE_TYPE");
    }
    // A tap in window points (origin lower left) through the real touch path.
    void tap(CGPoint p) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        // The touch player counts y from the top, the tests from the bottom: in a window 568
        // points high a tap at y 100 is played at 468.
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
    }
    static bool showsPicture(CCNode* node, const char* archiveFile) { return archivepictures::shows(node, archiveFile); }
    static bool showsFrame(CCNode* node, const std::string& frame) {
        auto* s = dynamic_cast<CCSprite*>(node);
        CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
        // A frame name the cache does not know gives false, so a missing sheet fails the
        // expectation and does not crash the test.
        return s && f && s->isFrameDisplayed(f);
    }
    template <class T>
    static T* childOf(CCNode* parent) {
        // Looks at direct children alone and returns the first of the type. The parent must have a
        // child array, since it is dereferenced unchecked.
        for (NSObject* o : *parent->children())
            if (auto* t = dynamic_cast<T*>(o)) return t;
        return nullptr;
    }
    // Counts the layers, where gameLayer() gives just one, so a level started twice shows as 2.
    int gameLayers(GameScene* s) { return countOf<GameLayer>(s->mainContentLayer()); }
    // The OK of a guide, pressed through the touch path at its centre.
    void pressOk(GuideTopLayer* g) {
        // A fatal assertion leaves this helper and not the test that called it; the test runs on
        // after a guide without an OK.
        ASSERT_NE(g->okButton(), nullptr);
        const CGSize size = g->okButton()->contentSize();
        tap(g->okButton()->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2)));
    }

    // Built by the member initializer, so the folder is ready before SetUp runs and bundleDir() is
    // asked for it.
    std::string bundle_ = makeOverlayBundle();
    std::unique_ptr<menutest::TouchPlayer> touches;
};

// The same bundle without any strings table entry.
class OverlayNoStringsTest : public OverlaySceneTest {
protected:
    OverlayNoStringsTest() {
        std::error_code ignored;
        fs::remove_all(bundle_, ignored);
        bundle_ = makeOverlayBundle(false);
    }
};

class OverlayTallTest : public OverlaySceneTest {
protected:
    // The tap helper reads this height too, so taps are turned over for the tall window without
    // further change.
    float windowHeight() const override { return 568; }
};

GamePropInfo* chooseProps(std::initializer_list<int> flags) {
    GamePropInfo* p = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    // Clears the earlier choice first: calls do not add up, and an empty list means no props. A
    // number outside 1 to 6 sets nothing.
    p->setInfoNormal();
    for (int f : flags) {
        switch (f) {
            case 1: p->setIsAddExistTime(true); break;
            case 2: p->setAddEruptOneTimes(true); break;
            case 3: p->setBallSlow(true); break;
            case 4: p->setIsBigBomb(true); break;
            case 5: p->setIsOnlyUp(true); break;
            case 6: p->setIsMoreSame(true); break;
        }
    }
    return p;
}

}  // namespace

// ---- the start-prop display ----

TEST_F(OverlaySceneTest, ChosenPropsFillTheSlotsInTheirOrder) {
    struct Case {
        std::initializer_list<int> flags;
        std::vector<const char*> slots;  // pictures of slots 1, 2, 3 (nullptr: empty)
    };
    // Two props leave slot 1 empty and take slots 2 and 3, while one prop takes slot 1 and three
    // take them all. Within the slots the pictures follow the prop numbers upwards.
    const Case cases[] = {
        {{1, 4, 6}, {"kajm_djxz_ycsj.png", "kajm_djxz_wldz.png", "kajm_djxz_zqpp.png"}},
        {{2, 5}, {nullptr, "kajm_djxz_gjjy.png", "kajm_djxz_zzbj.png"}},
        {{3}, {"kajm_djxz_qsjm.png", nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        chooseProps(c.flags);
        // The layer is made after the choice, because what it shows is settled from the engine's
        // prop info by the time node() returns.
        ShowPropLayer* show = ShowPropLayer::node();
        ASSERT_NE(show->animation(), nullptr);
        EXPECT_EQ(show->selectCount(), static_cast<int>(c.flags.size()));
        EXPECT_FLOAT_EQ(show->waitTime(), 1.5f) << "the whole animation";
        EXPECT_EQ(show->opacity(), ShowPropLayer::kVeilAlpha);
        for (int slot = 1; slot <= 3; ++slot) {
            // The animation file names its places with a leading '#' and the slot's number, for
            // example "#kajm_djxz_zqpp2.png" and "#tilizhi_guang2.png" for slot 2. The lookup uses
            // these names even though the sprite there now shows another picture.
            char holder[40], glow[40];
            std::snprintf(holder, sizeof holder, "#kajm_djxz_zqpp%d.png", slot);
            std::snprintf(glow, sizeof glow, "#tilizhi_guang%d.png", slot);
            const char* want = c.slots[slot - 1];
            CCNode* picture = show->animation()->getSpriteWithFilename(holder);
            // An empty slot must lose its glow as well as its picture, or a light would shine on
            // nothing.
            if (!want) {
                EXPECT_EQ(picture, nullptr) << c.flags.size() << " props, slot " << slot;
                EXPECT_EQ(show->animation()->getSpriteWithFilename(glow), nullptr);
                continue;
            }
            EXPECT_TRUE(showsPicture(picture, want)) << c.flags.size() << " props, slot " << slot << ": " << want;
            EXPECT_TRUE(showsPicture(show->animation()->getSpriteWithFilename(glow), "tilizhi_guang.png"));
        }
    }
}

TEST_F(OverlaySceneTest, PropPicturesByIndexAndTheFirstSlot) {
    EXPECT_TRUE(showsPicture(ShowPropLayer::getSpriteWithIndex(1), "kajm_djxz_ycsj.png"));
    EXPECT_TRUE(showsPicture(ShowPropLayer::getSpriteWithIndex(6), "kajm_djxz_zqpp.png"));
    // Indices run from 1 to 6. Outside them the caller still gets a sprite, one without a texture,
    // so it can be added without a null check.
    for (int outside : {0, 7, -1}) {
        CCSprite* s = ShowPropLayer::getSpriteWithIndex(outside);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->texture(), nullptr) << outside;
    }
    EXPECT_EQ(ShowPropLayer::firstSlotForCount(1), 1);
    EXPECT_EQ(ShowPropLayer::firstSlotForCount(2), 2);
    EXPECT_EQ(ShowPropLayer::firstSlotForCount(3), 1);
    chooseProps({});
    EXPECT_EQ(ShowPropLayer::node()->waitTime(), 0.0f) << "nothing chosen, nothing shown";
}

TEST_F(OverlaySceneTest, TheLevelWaitsForTheWholePropAnimation) {
    chooseProps({1, 4, 6});
    // Level 0-1 starts play at once (tutorial type 1): only the props' animation stands before it.
    GameScene* s = enter(GameScene::sceneWithClassic(0, 1));
    ASSERT_NE(s->showPropLayer(), nullptr);
    EXPECT_EQ(s->showPropLayer()->parent(), s);
    // Stops two frames short of the 1.5 s and then goes two frames past it. The margin allows for
    // rounding in the summed frame times while still pinning the end to within a few frames.
    advance(1.5 - 2 * kFrame);
    EXPECT_EQ(s->gameLayer(), nullptr) << "still showing the props";
    advance(4 * kFrame);
    EXPECT_NE(s->gameLayer(), nullptr);
    EXPECT_EQ(s->showPropLayer(), nullptr);
    EXPECT_EQ(countOf<ShowPropLayer>(s), 0);
}

// ---- the level-goal overlay ----

TEST_F(OverlaySceneTest, ABossLevelsGoalShowsItsBossTwice) {
    // Level 6 of the table has boss 2. The places in the animation are named for boss 5, so
    // finding boss 2's picture there shows that both were exchanged.
    HintLayer* hint = HintLayer::layerWithPack(0, 6, nullptr);
    running()->addChild(hint);
    ASSERT_NE(hint->animation(), nullptr);
    EXPECT_TRUE(showsPicture(hint->animation()->getSpriteWithFilename("#guoguantj_boss5-1.png"), "guoguantj_boss2.png"));
    EXPECT_TRUE(showsPicture(hint->animation()->getSpriteWithFilename("#guoguantj_boss5.png"), "guoguantj_boss2.png"));
    EXPECT_EQ(hint->opacity(), 0) << "no veil";
}

TEST_F(OverlaySceneTest, ATouchInTheFirstFrameStartsPlayOnceAndTheEndDoesNotStartItAgain) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 2));
    HintLayer* hint = s->hintLayer();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->parent(), s);
    EXPECT_EQ(hint->zOrder(), GameScene::kZHintLayer);
    EXPECT_EQ(s->gameLayer(), nullptr);
    // No time is advanced between finding the overlay and this tap, so the animation has nearly
    // its whole 2 s still to run when play starts.
    tap(CGPointMake(160, 240));
    EXPECT_NE(s->gameLayer(), nullptr) << "play starts at the touch";
    EXPECT_EQ(countOf<HintLayer>(s), 0);
    EXPECT_EQ(s->hintLayer(), nullptr);
    // The pointer is kept because a count of one would also be met by a second layer that had
    // replaced the first.
    GameLayer* first = s->gameLayer();
    advance(3.0);  // past the animation's end (2 s)
    EXPECT_EQ(gameLayers(s), 1) << "no second start";
    EXPECT_EQ(s->gameLayer(), first);
}

TEST_F(OverlaySceneTest, WithoutATouchTheGoalEndsWithItsAnimation) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 2));
    ASSERT_NE(s->hintLayer(), nullptr);
    // The fixture animation lasts 2 s; the check brackets its end by two frames on either side.
    advance(2.0 - 2 * kFrame);
    EXPECT_EQ(s->gameLayer(), nullptr);
    advance(4 * kFrame);
    EXPECT_EQ(gameLayers(s), 1);
    EXPECT_EQ(countOf<HintLayer>(s), 0);
}

TEST_F(OverlaySceneTest, AGoalOverlayForAnotherTutorialTypeLeavesWithoutStartingPlay) {
    // The map is of level 4, whose tutorial type is 3, while the scene plays level 1. The overlay
    // is thus put by hand over a level that has already started, and must not start another.
    Ref<MapReader> map = obelCreate<MapReader>([](MapReader* m) { return m->initWithPack(0, 4); });
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    HintLayer* hint = HintLayer::layerWithPack(0, 4, map);  // tutorial type 3
    s->addChild(hint, GameScene::kZHintLayer);
    EXPECT_FALSE(hint->isTouchEnabled());
    EXPECT_EQ(hint->animation(), nullptr);
    // The overlay has no animation whose end could remove it, so it has to leave by itself within
    // this time.
    advance(0.6);
    EXPECT_EQ(countOf<HintLayer>(s), 0);
    // The overlay is gone from the tree but has not handed the level back; these are separate
    // outcomes, and the second is what would start play again.
    EXPECT_FALSE(hint->handedBack());
    EXPECT_EQ(gameLayers(s), 1) << "only the level's own start";
}

// ---- start guides ----

TEST_F(OverlaySceneTest, AType12GuideShowsItsBadBallPageAndItsSecondOkStartsTheLevel) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 3));
    GuideTopLayer* g = childOf<GuideTopLayer>(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->zOrder(), GameScene::kZStartGuide);
    EXPECT_EQ(g->type(), 12);
    // Step 2 stands for two OKs still to come, the guide's own page and the bad-ball page; the
    // one-page guide of type 3 below begins at 1.
    EXPECT_EQ(g->step(), 2);
    EXPECT_EQ(fs::path(g->pageFile()).filename(), "xinshou12.json");
    EXPECT_EQ(g->opacity(), TopLayer::kVeilAlpha);
    ASSERT_NE(g->okButton(), nullptr);
    // The button takes the place of the page's sprite under key "3", so a lookup by that key now
    // finds the button itself.
    EXPECT_EQ(g->page()->spritesDictionary()->objectForKey("3"), g->okButton());
    // One node stands between the button and the "xsjc.png" sprite; that node carries the z order
    // of 100, which lifts the button over the sprite's other children.
    EXPECT_EQ(g->okButton()->parent()->parent(), g->page()->getSpriteWithFilename("xsjc.png"));
    EXPECT_EQ(g->okButton()->parent()->zOrder(), 100);
    frame();
    pressOk(g);
    EXPECT_EQ(s->gameLayer(), nullptr) << "the first OK shows the second page";
    EXPECT_TRUE(g->onBadBallPage());
    EXPECT_EQ(fs::path(g->pageFile()).filename(), "xinshou16.json");
    // The picture follows from the guide's type: badBallPictureOfType(12) is 15, hence the frame
    // "im15_0.png" on both balls of the second page.
    for (const char* key : {"7", "8"})
        EXPECT_TRUE(showsFrame(dynamic_cast<CCNode*>(g->page()->spritesDictionary()->objectForKey(key)), "im15_0.png")) << key;
    frame();
    // The button is asked for anew through the guide, as the second page has its own place for it.
    pressOk(g);
    EXPECT_EQ(gameLayers(s), 1) << "the second OK starts the level";
    EXPECT_EQ(countOf<GuideTopLayer>(s), 0);
}

TEST_F(OverlaySceneTest, AType3GuideEndsAfterOneOk) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 4));
    GuideTopLayer* g = childOf<GuideTopLayer>(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step(), 1);
    frame();
    pressOk(g);
    EXPECT_EQ(gameLayers(s), 1);
    EXPECT_EQ(countOf<GuideTopLayer>(s), 0);
    // Runs on well after the OK, so that a late ending of the removed guide would show as a second
    // game layer.
    advance(2.0);
    EXPECT_EQ(gameLayers(s), 1);
}

TEST_F(OverlaySceneTest, AStartGuideWithoutItsOkFrameStartsTheLevelWhenItsPageEnds) {
    // Capturing has to begin before the scene is entered, since the message about the missing OK
    // place is logged while the guide is being put up.
    testing::internal::CaptureStderr();
    GameScene* s = play(GameScene::sceneWithClassic(0, 5));
    const std::string log = obeltest::logMessages(testing::internal::GetCapturedStderr());
    GuideTopLayer* g = childOf<GuideTopLayer>(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->okButton(), nullptr);
    EXPECT_TRUE(obeltest::has(log, "has no place for its OK button")) << log;
    // The fixture page of this guide lasts 1 s, and with no button to press its end is the one
    // thing left that can start the level.
    advance(1.0 - 2 * kFrame);
    EXPECT_EQ(s->gameLayer(), nullptr);
    advance(4 * kFrame);
    EXPECT_EQ(gameLayers(s), 1) << "the level starts all the same";
    EXPECT_EQ(countOf<GuideTopLayer>(s), 0);
}

// A start guide of type 0 has the shooter rule too (its shooter place unset: the window's corner); a
// touch there ends the guide and must still start the level.
TEST_F(OverlaySceneTest, AStartGuideThatATouchRuleEndsStillStartsTheLevel) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 7));
    GuideTopLayer* g = childOf<GuideTopLayer>(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type(), 0);
    frame();
    // With the shooter's place at (0, 0) this tap is about 14 points away, inside the 25 points
    // the rule allows.
    tap(CGPointMake(10, 10));
    EXPECT_EQ(countOf<GuideTopLayer>(s), 0);
    EXPECT_EQ(gameLayers(s), 1) << "the level starts";
}

// A start guide hands its level back once, however often the ending reaches it: the OK pressed again, a
// second finger on the shooter rule's place, and the OK's action delivered once more after the guide left.
TEST_F(OverlaySceneTest, AStartGuideHandsItsLevelBackOnceWhateverReachesItAgain) {
    struct Case {
        const char* name;
        int level;
        bool byOk;  // else by the shooter rule of type 0 (its place unset: the window's corner)
    };
    for (const Case& c : {Case{"OK of a one-page guide", 4, true}, Case{"the type-0 shooter rule", 7, false}}) {
        SCOPED_TRACE(c.name);
        GameScene* s = play(GameScene::sceneWithClassic(0, c.level));
        // The reference keeps the guide alive once it has left the scene, because its ending is
        // called on it directly further down.
        Ref<GuideTopLayer> g(childOf<GuideTopLayer>(s));
        ASSERT_NE(g.get(), nullptr);
        frame();
        // The place is worked out before the first tap: after it the guide is out of the tree, and
        // the later taps must land on the same spot of the window.
        const CGPoint at = c.byOk ? g->okButton()->convertToWorldSpace(CGPointMake(g->okButton()->contentSize().width / 2,
                                                                                  g->okButton()->contentSize().height / 2))
                                  : CGPointMake(10, 10);
        tap(at);
        ASSERT_EQ(gameLayers(s), 1);
        // Remembered so that the last check can tell the first game layer from one that took its
        // place.
        GameLayer* started = s->gameLayer();
        EXPECT_EQ(countOf<GuideTopLayer>(s), 0);
        EXPECT_EQ(g->parent(), nullptr);
        // The second tap at once, then the next frame.
        tap(at);
        frame();
        tap(at);
        // The ending delivered to the guide once more.
        if (c.byOk) g->okPressed();
        else g->touchAt(CGPointMake(1, 1));
        advance(2.0);
        EXPECT_EQ(gameLayers(s), 1) << "one start";
        EXPECT_EQ(s->gameLayer(), started);
        // An empty scene replaces the level, so the next case does not begin with this one's
        // layers running.
        start(CCScene::node());
    }
}

namespace {
// A guide's parent whose taking of the level sets the guide's ending off once more before the guide has left
// it (an OK press or a touch rule reaching the guide while its hand-back runs).
class ReenteringGuideParent : public CCLayer, public GuideTopLayerParent {
public:
    // Called from inside the hand-back, while the guide is still this node's child; a test sets it
    // to the guide's ending.
    std::function<void()> again;
    std::vector<MapReader*> maps;
    void didClickGuideWithMap(MapReader* map) override {
        maps.push_back(map);
        // Re-enters on the first hand-back alone. If the guide did let a second one through, it
        // would be recorded in maps and the test would fail, where an unlimited call would recurse
        // without end.
        if (maps.size() == 1 && again) again();
    }
};
}  // namespace

// The guide's own mark is what keeps the second hand-back out while it still has its parent.
TEST_F(OverlaySceneTest, AStartGuideReachedAgainDuringItsHandBackHandsTheLevelBackOnce) {
    struct Case {
        const char* name;
        int level;
        bool byOk;
    };
    for (const Case& c : {Case{"OK of a one-page guide", 4, true}, Case{"the type-0 shooter rule", 7, false}}) {
        SCOPED_TRACE(c.name);
        GameScene* s = play(GameScene::sceneWithClassic(0, c.level));
        Ref<GuideTopLayer> g(childOf<GuideTopLayer>(s));
        ASSERT_NE(g.get(), nullptr);
        // Makes sure there is a map, or the comparison with the one handed back could pass as null
        // against null.
        ASSERT_NE(g->mapData(), nullptr);
        Ref<ReenteringGuideParent> parent = Ref<ReenteringGuideParent>::adopt(new ReenteringGuideParent());
        ASSERT_TRUE(parent->init());
        // Moved without cleanup, so the guide's actions and scheduled calls are not thrown away on
        // the way to its new parent.
        g->removeFromParentAndCleanup(false);
        parent->addChild(g.get());
        auto end = [&, byOk = c.byOk] {
            if (byOk) g->okPressed();
            else g->touchAt(CGPointMake(1, 1));
        };
        // Has to be set before the first ending: the path is end, the guide, didClickGuideWithMap,
        // then end again while the outer call has not yet returned.
        parent->again = end;
        end();
        ASSERT_EQ(parent->maps.size(), 1u) << "handed back more than once";
        EXPECT_EQ(parent->maps[0], g->mapData());
        EXPECT_EQ(g->parent(), nullptr);
        end();  // after it left: nothing
        EXPECT_EQ(parent->maps.size(), 1u);
        start(CCScene::node());
    }
}

TEST_F(OverlaySceneTest, GuideFilesAndBadBallPictures) {
    EXPECT_EQ(fs::path(GuideTopLayer::guideFilePath(12)).filename(), "xinshou12.json");
    EXPECT_EQ(fs::path(GuideTopLayer::guideFilePath(16)).parent_path(), fs::path(bundle_));
    // Type and expected picture number: 12 gives 15 and 13 gives 13, while a type without a bad
    // ball, such as 11, gives 0.
    const int pictures[][2] = {{10, 20}, {12, 15}, {13, 13}, {15, 17}, {11, 0}, {14, 0}, {0, 0}};
    for (const auto& [type, picture] : pictures) EXPECT_EQ(GuideTopLayer::badBallPictureOfType(type), picture) << type;
}

TEST_F(OverlayTallTest, GuideFilesOnATallScreenAreTheIphone5Twins) {
    // The twin's name puts "-iphone5" before the extension, so type 12 becomes
    // "xinshou12-iphone5.json".
    EXPECT_EQ(fs::path(GuideTopLayer::guideFilePath(12)).filename(), "xinshou12-iphone5.json");
    EXPECT_EQ(GuideTopLayer::vipTarget().y, 412);
}

// ---- prop and in-level guides ----

TEST_F(OverlaySceneTest, APropGuideIsRecordedAsReachedEvenWhenRemovedAtOnce) {
    MorvantSettingEngine* settings = MorvantSettingEngine::sharedEngine();
    ASSERT_EQ(settings->getReachGuideType(), 0);
    // This guide is never added to a scene, and type 3 leaves the setting at the 0 that SetUp
    // wrote.
    GuideTopLayer::propGuideWithType(3);
    EXPECT_EQ(settings->getReachGuideType(), 0) << "only prop types 5, 7, 9";
    {
        // Held by a reference, since removing it from its parent would otherwise leave nothing to
        // keep it for the opacity check. No frame passes between adding and removing, so the
        // record cannot depend on the guide having run.
        Ref<GuideTopLayer> g = GuideTopLayer::propGuideWithType(7);
        running()->addChild(g);
        g->removeFromParentAndCleanup(true);
        EXPECT_EQ(g->opacity(), 0) << "no veil";
    }
    EXPECT_EQ(settings->getReachGuideType(), 7);
}

TEST_F(OverlaySceneTest, TheTouchRulesByType) {
    const CGPoint shooter = CGPointMake(160, 200);
    const CGPoint target = GuideTopLayer::vipTarget();
    const double aim = std::atan2(target.y - shooter.y, target.x - shooter.x);
    // Gives a point 80 points from the shooter, turned by so many degrees from the line to the
    // target; off(0) would lie exactly on that line.
    auto off = [&](double degrees) {
        const double a = aim + degrees * 3.14159265358979323846 / 180;
        return CGPointMake(shooter.x + 80 * std::cos(a), shooter.y + 80 * std::sin(a));
    };
    struct Case {
        const char* what;
        int type;
        CGPoint at;
        bool swallowed, stays;
    };
    // The cases stand close on both sides of each limit: 25 points ends the type 0 guide and 26
    // does not, 9 degrees either way passes for type 2 and 11 does not. A touch on the shooter
    // itself has no direction and must not count as aimed at the target.
    const Case cases[] = {
        {"type 0, 25 points from the shooter", 0, CGPointMake(shooter.x + 25, shooter.y), false, false},
        {"type 0, 26 points away", 0, CGPointMake(shooter.x, shooter.y - 26), true, true},
        {"type 1, anywhere", 1, CGPointMake(10, 10), false, true},
        {"type 2, 9 degrees off", 2, off(9), false, false},
        {"type 2, 9 degrees off the other way", 2, off(-9), false, false},
        {"type 2, 11 degrees off", 2, off(11), true, true},
        {"type 2, exactly on the shooter", 2, shooter, true, true},
        {"type 4, anywhere", 4, CGPointMake(300, 400), false, false},
        {"type 3, anywhere", 3, CGPointMake(160, 240), true, true},
    };
    for (const Case& c : cases) {
        GameScene* s = play(GameScene::sceneWithClassic(0, 1));
        GameMenuLayer* bar = s->gameMenuLayer();
        GuideTopLayer* g = GuideTopLayer::normalGuideWithType(c.type);
        // Set before the touch, because the rules of types 0 and 2 measure distance and direction
        // from this place.
        g->setObelPosition(shooter);
        bar->addChild(g, 10, GameMenuLayer::kTagFreshHelpStartUp);
        // Paused by hand, as the guide is added here without the bar's own call; the check that
        // play resumes would mean nothing on a running layer.
        s->gameLayer()->pause();
        // touchAt returns whether the touch is swallowed. A touch that ends the guide is let
        // through, and type 1 lets it through while staying up.
        EXPECT_EQ(g->touchAt(c.at), c.swallowed) << c.what;
        EXPECT_EQ(g->parent() != nullptr, c.stays) << c.what;
        if (!c.stays && (c.type == 0 || c.type == 2)) {
            EXPECT_EQ(bar->getChildByTag(GameMenuLayer::kTagFreshHelpStartUp), nullptr) << c.what;
            EXPECT_FALSE(director->scheduler()->isTargetPaused(s->gameLayer())) << c.what << ": play resumes";
            // The two types part here: after type 2 the level takes touches again, after type 0 it
            // is still closed to them when the guide has gone.
            EXPECT_EQ(s->gameLayer()->isTouchEnabled(), c.type == 2) << c.what;
        }
    }
}

TEST_F(OverlaySceneTest, DirectionsInRawDegrees) {
    const CGPoint o = CGPointMake(100, 100);
    EXPECT_FLOAT_EQ(GuideTopLayer::computerAngleWithPoint(CGPointMake(110, 100), o), 0);
    // Angles grow clockwise, against the usual sense: a point 10 below the origin gives 90 and one
    // 10 above gives -90.
    EXPECT_FLOAT_EQ(GuideTopLayer::computerAngleWithPoint(CGPointMake(100, 90), o), 90);
    EXPECT_FLOAT_EQ(GuideTopLayer::computerAngleWithPoint(CGPointMake(100, 110), o), -90);
    EXPECT_FLOAT_EQ(GuideTopLayer::computerAngleWithPoint(CGPointMake(90, 100), o), 180);
    // No wrap-around: just below and just above the left direction are almost 360 degrees apart.
    EXPECT_NEAR(GuideTopLayer::computerAngleWithPoint(CGPointMake(90, 99.9f), o), 179.43, 0.01);
    // Worked out: 10 to the left and 0.1 up is 0.57 degrees off the left direction, so the result
    // is -179.43, where the point 0.1 down gives 179.43. Code that compares two such angles near
    // the left must expect this jump.
    EXPECT_NEAR(GuideTopLayer::computerAngleWithPoint(CGPointMake(90, 100.1f), o), -179.43, 0.01);
    EXPECT_EQ(GuideTopLayer::computerAngleWithPoint(o, o), 0.0f) << "no direction: 0, not NaN";
}

TEST_F(OverlaySceneTest, ATouchExactlyOnTheShooterGoesThroughTheRealTouchPath) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    // Lets the bar put the guide up itself, so its type and the shooter's place come from the game
    // and not from the test.
    s->gameMenuLayer()->showHitVipGuide();
    GuideTopLayer* g = childOf<GuideTopLayer>(s->gameMenuLayer());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type(), 2);
    const CGPoint shooter = g->obelPosition();
    EXPECT_EQ(shooter, s->mapReader()->obelPosition());
    tap(shooter);
    EXPECT_EQ(g->parent(), s->gameMenuLayer()) << "swallowed; the guide stays";
}

TEST_F(OverlaySceneTest, TheStartUpGuideOnTheScoreBarEndsAtATouchOnTheShooter) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    GameMenuLayer* bar = s->gameMenuLayer();
    bar->showFreshHelpStartUp();
    auto* g = dynamic_cast<GuideTopLayer*>(bar->getChildByTag(GameMenuLayer::kTagFreshHelpStartUp));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->zOrder(), 10);
    EXPECT_EQ(g->type(), 0);
    EXPECT_EQ(g->obelPosition(), s->mapReader()->obelPosition());
    s->doGamePause();
    EXPECT_EQ(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu), nullptr) << "no pause under the guide";
    // Ten points beside the shooter is within the 25-point rule of type 0, so the tap ends the
    // guide.
    tap(CGPointMake(g->obelPosition().x + 10, g->obelPosition().y));
    EXPECT_EQ(bar->getChildByTag(GameMenuLayer::kTagFreshHelpStartUp), nullptr);
}

// ---- help bubbles ----

namespace {
struct ConfirmCounter : PopLayerParent {
    void confirm(NSObject* popup) override {
        ++confirms;
        last = popup;
    }
    int confirms = 0;
    // Kept for comparing addresses; it is not dereferenced and holds no reference.
    NSObject* last = nullptr;
};

CCLabelTTF* labelOf(CCNode* bubble) {
    for (NSObject* o : *bubble->children())
        if (auto* l = dynamic_cast<CCLabelTTF*>(o)) return l;
    return nullptr;
}
}  // namespace

TEST_F(OverlaySceneTest, AnyTouchClosesAHelpBubbleAndItsOpenerHearsOnce) {
    for (bool onTheBubble : {false, true}) {
        ConfirmCounter opener;
        FreshHelp* help = FreshHelp::customerHelp();
        help->setPar(&opener);
        running()->addChild(help, 1);
        frame();
        // Waits until the bubble has finished moving, as the tap's place is read from where it
        // rests.
        advance(0.6);
        const CGPoint at = onTheBubble ? help->bubble()->convertToWorldSpace(CGPointZero) : CGPointMake(20, 450);
        // Closing removes the bubble from its parent, and the checks after the tap still read it.
        Ref<FreshHelp> keep(help);
        tap(at);
        EXPECT_EQ(opener.confirms, 1) << (onTheBubble ? "on the bubble" : "elsewhere");
        EXPECT_EQ(opener.last, help);
        EXPECT_EQ(help->parent(), nullptr);
        tap(at);
        EXPECT_EQ(opener.confirms, 1) << "closed once";
    }
}

TEST_F(OverlaySceneTest, TheBubbleIsANineSliceAroundItsText) {
    FreshHelp* help = FreshHelp::startUpClear(CGPointMake(300, 200));
    running()->addChild(help);
    CCNode* b = help->bubble();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->position(), CGPointMake(300, 200));
    // 6 edges and corners of each side, the fill, the text.
    EXPECT_EQ(b->children()->count(), 10u);
    // The fill comes to 108.385 by 1.025 points and sits at minus half of each, so it is centred
    // on the bubble's position. The sums are kept in float so that they round as the expected
    // values are compared, in single precision.
    const float w = 138.885f - 30.5f, h = 27.025f - 26.0f;
    auto* fill = childOf<CCLayerColor>(b);
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->contentSize().width, w);
    EXPECT_FLOAT_EQ(fill->contentSize().height, h);
    EXPECT_EQ(fill->position(), CGPointMake(-w / 2, -h / 2));
    EXPECT_EQ(fill->color().r, 255);
    EXPECT_EQ(fill->color().g, 247);
    EXPECT_EQ(fill->color().b, 153);
    auto* bottom = dynamic_cast<CCSprite*>(b->children()->objectAtIndex(0));
    ASSERT_NE(bottom, nullptr);
    // The edge's scale includes the content scale factor, which stretches a picture one pixel wide
    // over the fill: at a factor of 2 that pixel is half a point, so 108.385 points need a scale
    // of 216.77.
    EXPECT_FLOAT_EQ(bottom->scaleX(), w * director->contentScaleFactor());
    CCLabelTTF* label = labelOf(b);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color().r, 57);
    EXPECT_EQ(label->color().g, 15);
    advance(0.6);
    EXPECT_NEAR(b->position().x, 65, 1e-3) << "moved 235 points to the left";
}

TEST_F(OverlayNoStringsTest, AMissingStringShowsAnEmptyBubble) {
    EXPECT_EQ(FreshHelp::hintText("no_such_hint_key"), "");
    for (FreshHelp* help : {FreshHelp::customerHelp(), FreshHelp::barHelp(), FreshHelp::startUpClear(CGPointMake(200, 100))}) {
        CCLabelTTF* label = labelOf(help->bubble());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), "") << "no key shown in its place";
        // The children are still ten, so the missing text empties the label and leaves out neither
        // it nor an edge.
        EXPECT_EQ(help->bubble()->children()->count(), 10u) << "the bubble all the same";
    }
}

TEST_F(OverlaySceneTest, AHintShowsItsLocalizedText) {
    FreshHelp* help = FreshHelp::customerHelp();
    // The fallback differs from the empty text a bubble shows for a missing string, so a lost
    // table entry fails here and does not pass as two equal blanks.
    EXPECT_EQ(labelOf(help->bubble())->string(), Localized::text("fresh_help_customer", "(none)"));
}

TEST_F(OverlaySceneTest, TheCustomerHintRestsOnANormalScreen) {
    FreshHelp* help = FreshHelp::customerHelp();
    running()->addChild(help);
    advance(0.6);
    // The bubble moves into place, so this is its resting point after 0.6 s and not where it was
    // put at first.
    EXPECT_NEAR(help->bubble()->position().y, 83.19, 1e-3);
    EXPECT_NEAR(help->bubble()->position().x, 156.745, 1e-3);
}

TEST_F(OverlayTallTest, TheCustomerHintRests44PointsHigherOnATallScreen) {
    FreshHelp* help = FreshHelp::customerHelp();
    running()->addChild(help);
    advance(0.6);
    // The 44 points are half the 88 by which the tall window exceeds 480, so the hint keeps its
    // distance from the window's middle: it rests at 127.19.
    EXPECT_NEAR(help->bubble()->position().y, 83.19 + 44, 1e-3);
}

TEST_F(OverlaySceneTest, TheScoreBarsCustomerHelpHasAShadeAndTheLevelAsOpener) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    GameMenuLayer* bar = s->gameMenuLayer();
    bar->showFreshHelpCustomer();
    CCNode* shade = bar->getChildByTag(GameMenuLayer::kTagFreshHelpShade);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(dynamic_cast<CCLayerColor*>(shade)->opacity(), 100);
    FreshHelp* help = childOf<FreshHelp>(bar);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->zOrder(), 1);
    // The cast is needed to compare like with like: the address of a layer's PopLayerParent part
    // may differ from that of the layer itself.
    EXPECT_EQ(help->par(), dynamic_cast<PopLayerParent*>(s->gameLayer()));
}
