// The stage start pop-up of the world map on the content bundle, driven by taps through the real touch
// dispatcher with frames of 1/64 s: paying for start props at the price's edges and the flags the stage
// starts with, the not-enough-gold question leading to the gold shop and back, the limit of three props,
// the unlock count that only grows, the target panel by stars and mode, the two ways of closing, the
// friend to beat, and the bot's knowledge of the close.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ArchivePictures.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "StarTables.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameArchive.h"
#include "app/GamePropInfo.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SaveFile.h"
#include "platform/AppFolders.h"
#include "harness/BotButtons.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapScene.h"
#include "map/WorldModeStartLayer.h"
#include "menus/CCMenuItem.h"
#include "meta/FaceBook.h"
#include "meta/IapLayer.h"
#include "meta/IsBuyGoldLayer.h"
#include "program/LoadingScene.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "support/NSUserDefaults.h"

namespace {

// The step is a power of two, so it is held exactly and 64 steps add up to one second with no
// rounding drift.
constexpr double kStageStartFrame = 1.0 / 64;
// World stages: packs 0-2 of 25 levels.
constexpr int32_t kStageStartPacks = 3, kStageStartLevels = 25;

// The tests share the settings engine's props, the save and the user defaults. SetUp therefore
// puts the props into a known state and stores them, and a test that loops over cases has to
// repeat whatever part of that its earlier cases changed. The helpers act on whichever scene
// `host` points to.
class StageStartFixture : public scenetest::SceneFixture {
protected:
    // The unlock number is set after setInfoNormal, so it is 1 whatever the reset leaves there.
    // Saving then gives the user defaults a record with the same content, so a test that later
    // reads storedProps compares against a known start and not against an earlier test's choice.
    void SetUp() override {
        SceneFixture::SetUp();
        GamePropInfo* p = settingsProps();
        p->setInfoNormal();
        p->setUnlockNumber(1);
        MorvantSettingEngine::sharedEngine()->savePropInfo();
        host = CCScene::node();
        start(host);
    }
    // The touch player was built on the fixture's view, so it is released before the base class
    // takes its own state down.
    void TearDown() override {
        touches.reset();
        SceneFixture::TearDown();
    }

    // The live props of the shared engine. The pop-up reads its first choice and the unlock count
    // from them, and storedProps reads the saved copy; a test that checks both shows that a choice
    // was taken over and also stored.
    static GamePropInfo* settingsProps() { return MorvantSettingEngine::sharedEngine()->gamePropInfo(); }
    // The start props as the user defaults hold them (nil when none are stored).
    static GamePropInfo* storedProps() {
        // The classes are registered before the data is decoded, so the helper does not depend on
        // some earlier call having done it.
        GameArchive::registerClasses();
        const Value v = NSUserDefaults::standardUserDefaults()->objectForKey("START_PROP_INFO");
        return v.isNull() ? nullptr : GameArchive::unarchive<GamePropInfo>(v.asData());
    }
    // The order is that of the panel's prop numbers: index 2 is isBallSlow and index 5 is
    // isMoreSame. Choosing props 0, 1 and 3 therefore has to give true, true, false, true, false,
    // false. Changing the order here would break every comparison with a list of chosen props.
    static std::vector<bool> flagsOf(GamePropInfo* p) {
        return {p->isAddExistTime(), p->isAddEruptOneTimes(), p->isBallSlow(), p->isBigBomb(), p->isOnlyUp(), p->isMoreSame()};
    }

    void steps(int frames) {
        for (int i = 0; i < frames; ++i) frame(kStageStartFrame);
    }
    // Adding 0.5 before the cast rounds to the nearest frame where a bare cast would cut off: 0.5
    // s gives 32.5 and so 32 frames, 0.3 s gives 19.7 and so 19.
    void seconds(double s) { steps(static_cast<int>(s * 64 + 0.5)); }

    // Taps the middle of the node wherever it stands at that moment, so a node still moving in its
    // entrance should be given time to settle first. On a null node the ASSERT leaves this helper
    // alone; the calling test records the failure and goes on.
    void tapNode(CCNode* node) {
        ASSERT_NE(node, nullptr);
        // One player is made at the first tap and kept for the rest of the test.
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        const CGSize s = node->contentSize();
        const CGPoint p = node->convertToWorldSpace(CGPoint(s.width / 2, s.height / 2));
        // World points count upwards from the bottom and touches downwards from the top, hence the
        // flip: on a 480-point window a node centred at y = 458 is touched at y = 22. The frame
        // after it lets the tap's effects be seen by the next check.
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
        frame(kStageStartFrame);
    }

    // The pop-up opened on the host as a map dot opens it, its entrance played out.
    WorldModeStartLayer* open(int32_t pack, int32_t level, int32_t location = WorldModeStartLayer::kLocationMap) {
        WorldModeStartLayer* l = WorldModeStartLayer::layerWithPack(pack, level, location);
        // The ASSERT macros return without a value and so cannot stand in a function that returns
        // a pointer. The failure is recorded here, and the null handed back is caught by the
        // caller's own ASSERT_NE.
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        host->addChild(l, 50);
        seconds(1);
        return l;
    }
    // The same with the prop panel brought in by the target panel's start.
    WorldModeStartLayer* openProps(int32_t pack, int32_t level) {
        // Goes through the target panel's button, because the prop panel and its nodes come in
        // through that tap. The second that follows plays its entrance, so the prop buttons are in
        // place when choose taps them.
        WorldModeStartLayer* l = open(pack, level);
        if (!l) return nullptr;
        tapNode(l->targetStartButton());
        seconds(1);
        EXPECT_NE(l->propAe(), nullptr);
        return l;
    }
    // Each tap toggles: a chosen prop is taken back, a free one is picked while fewer than three
    // are chosen. A locked prop has no item, so naming one here fails in tapNode.
    void choose(WorldModeStartLayer* l, std::initializer_list<int> props) {
        for (int i : props) tapNode(l->propItem(i));
    }

    static bool showsPicture(CCNode* node, const std::string& file) { return archivepictures::shows(node, file); }
    // A missing item, or one without a picture, gives 0, which matches neither the 255 of a lit
    // prop nor the 100 of a dimmed one, so such a prop fails the check either way.
    static uint8_t opacityOf(CCMenuItem* item) {
        auto* s = dynamic_cast<CCMenuItemSprite*>(item);
        auto* rgba = s ? dynamic_cast<CCRGBAProtocol*>(s->normalImage()) : nullptr;
        return rgba ? rgba->opacity() : 0;
    }
    // The tick is a child of the button's normal picture, found by its tag. A null item counts as
    // not ticked, since a dynamic_cast of null gives null.
    static bool ticked(CCMenuItem* item) {
        auto* s = dynamic_cast<CCMenuItemSprite*>(item);
        return s && s->normalImage() && s->normalImage()->getChildByTag(WorldModeStartLayer::kTickTag);
    }

    // A world stage of the bundle for which `want` holds (pack × 25 + level), or −1.
    template <class F>
    static int findStage(F want) {
        // Packs are searched in order and the first match wins; a stage without mode info is
        // skipped, so `want` is not handed a null. The result packs both numbers into one: pack 2,
        // level 7 gives 57, and callers get them back as 57 / 25 = 2 and 57 % 25 = 7.
        for (int p = 0; p < kStageStartPacks; ++p)
            for (int l = 0; l < kStageStartLevels; ++l)
                if (NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(p, l); m && want(m))
                    return p * kStageStartLevels + l;
        return -1;
    }
    // Pack and level count from 0 but the record's stage number from 1: pack 0, level 3 is stage
    // 4. The score of 1000 is the same for each star count, so a test that varies the stars varies
    // nothing else.
    void setStars(int32_t pack, int32_t level, int32_t stars) {
        NSMutableDictionary* record = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(record, pack * 25 + level + 1, 1000, stars);
        startables::putStageRecord(save(), GameSaveInfos::levelStarInfosKey(pack, level), record);
    }

    // The gold of the save file as it stands on disk.
    static int32_t savedGold() {
        // A file that cannot be read gives −1, which none of the tests expects as an amount, so a
        // failed read cannot pass for an empty purse of 0.
        GameArchive::registerClasses();
        SaveFile::Read r = SaveFile::readCurrent(platform::applicationDocumentsPath() + "/savezr.dat");
        return r.status == SaveFile::Read::Status::Ok && r.record ? r.record->totalGoldCount() : -1;
    }

    CCScene* host = nullptr;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

// ---- paying and starting ---------------------------------------------------------------------------------

TEST_F(StageStartFixture, StartingPaysForTheChosenPropsAtThePriceEdgeAndStartsWithThoseFlagsOnly) {
    // The amounts stand around the price of 810: well above it, one above, exactly on it and one
    // below. Having exactly the price is enough and leaves 0.
    struct Case {
        int32_t gold;
        bool starts;
    };
    // Props 0, 1 and 3 cost 120 + 210 + 480 = 810.
    for (const Case c : {Case{1640, true}, Case{811, true}, Case{810, true}, Case{809, false}}) {
        SCOPED_TRACE(c.gold);
        // A case that starts the stage ends with the loading scene running, so the next one needs
        // a new host to open its pop-up on.
        start(host = CCScene::node());
        // The panel opens with the last choice already ticked. Without this reset the second case
        // would find props 0, 1 and 3 chosen by the first, and the three taps would take them back
        // instead of choosing them.
        settingsProps()->setInfoNormal();
        // Prop i is open when the count is at least i + 1, so 6 opens all six; prop 3 alone would
        // need 4.
        settingsProps()->setUnlockNumber(6);
        save()->setTotalGoldCount(c.gold);
        WorldModeStartLayer* l = openProps(0, 3);
        ASSERT_NE(l, nullptr);
        choose(l, {0, 1, 3});
        EXPECT_EQ(l->chosenPrice(), 810);
        tapNode(l->propStartButton());
        if (c.starts) {
            // The gold is checked in memory and again on disk, so a payment that was taken but not
            // yet written would show. With 1640 both have to read 830.
            EXPECT_EQ(save()->totalGoldCount(), c.gold - 810);
            EXPECT_EQ(savedGold(), c.gold - 810);
            const std::vector<bool> want = {true, true, false, true, false, false};
            EXPECT_EQ(flagsOf(settingsProps()), want);
            GamePropInfo* stored = storedProps();
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(flagsOf(stored), want);
            // One more frame lets the scene change take effect before the running scene is read.
            frame();
            // The stage chosen, through the route the program installs.
            auto* loading = dynamic_cast<LoadingScene*>(running());
            ASSERT_NE(loading, nullptr);
            // The stage is read from the loading scene as the one it will show next, so the test
            // does not have to wait for the load itself.
            auto* stage = dynamic_cast<GameScene*>(loading->nextScene());
            ASSERT_NE(stage, nullptr);
            EXPECT_EQ(stage->mode(), GameScene::kModeWorld);
            EXPECT_EQ(stage->pack(), 0);
            EXPECT_EQ(stage->level(), 3);
        } else {
            // One gold piece short, nothing is paid and the scene stays. The question is added as
            // a child of the pop-up, which is why it is looked for among the children.
            EXPECT_EQ(save()->totalGoldCount(), c.gold);
            IsBuyGoldLayer* ask = nullptr;
            for (NSObject* o : *l->children())
                if (auto* a = dynamic_cast<IsBuyGoldLayer*>(o)) ask = a;
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->zOrder(), WorldModeStartLayer::kIsBuyGoldZ);
            EXPECT_EQ(ask->par(), static_cast<PopLayerParent*>(l));
            EXPECT_EQ(running(), host);
            // The choice stays on the panel.
            EXPECT_EQ(l->selectCount(), 3);
        }
    }
}

// With 800 gold against a price of 810 the whole way round is walked: question, shop, back to the
// panel. The gold and the three chosen props have to come through it unchanged, since nothing is
// bought.
TEST_F(StageStartFixture, WithTooLittleGoldTheQuestionLeadsToTheShopAndClosingTheShopBringsThePanelBack) {
    settingsProps()->setUnlockNumber(6);
    save()->setTotalGoldCount(800);
    WorldModeStartLayer* l = openProps(0, 3);
    ASSERT_NE(l, nullptr);
    choose(l, {0, 1, 3});
    tapNode(l->propStartButton());
    IsBuyGoldLayer* ask = nullptr;
    for (NSObject* o : *l->children())
        if (auto* a = dynamic_cast<IsBuyGoldLayer*>(o)) ask = a;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(save()->totalGoldCount(), 800);
    seconds(0.5);
    // Full size before the answer is the baseline for the check that the panel has shrunk below
    // 0.2 after it; without it a panel that had not come in properly could pass.
    ASSERT_FLOAT_EQ(l->bgProp()->scale(), 1.0f);
    tapNode(ask->okButton());
    seconds(1);
    // The panel played its exit on its own nodes and the shop came in, told to come back here.
    EXPECT_LT(l->bgProp()->scale(), 0.2f);
    IapLayer* shop = nullptr;
    for (NSObject* o : *l->children())
        if (auto* s = dynamic_cast<IapLayer*>(o)) shop = s;
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->backTo(), IapLayer::kBackToStageStart);
    EXPECT_EQ(save()->totalGoldCount(), 800);
    // The shop gets time for its entrance, so its back button stands at its place when the tap is
    // aimed.
    seconds(2);
    tapNode(shop->backButton());
    // The shop leaves after its close delay; the extra second gives the panel time to grow back to
    // full size.
    seconds(IapLayer::kCloseDelay + 1);
    for (NSObject* o : *l->children()) EXPECT_EQ(dynamic_cast<IapLayer*>(o), nullptr);
    EXPECT_FLOAT_EQ(l->bgProp()->scale(), 1.0f);
    EXPECT_EQ(l->selectCount(), 3);
    EXPECT_EQ(l->parent(), host);
}

// Prop 0 costs 120 and there are 100 gold pieces, so the question comes up. After its cross,
// neither the question nor a shop may be left among the children, and the panel keeps its full
// size.
TEST_F(StageStartFixture, TheQuestionsCrossAnswersNothing) {
    settingsProps()->setUnlockNumber(6);
    save()->setTotalGoldCount(100);
    WorldModeStartLayer* l = openProps(0, 3);
    ASSERT_NE(l, nullptr);
    choose(l, {0});
    tapNode(l->propStartButton());
    IsBuyGoldLayer* ask = nullptr;
    for (NSObject* o : *l->children())
        if (auto* a = dynamic_cast<IsBuyGoldLayer*>(o)) ask = a;
    ASSERT_NE(ask, nullptr);
    seconds(0.5);
    tapNode(ask->closeButton());
    seconds(1);
    for (NSObject* o : *l->children()) {
        EXPECT_EQ(dynamic_cast<IapLayer*>(o), nullptr);
        EXPECT_EQ(dynamic_cast<IsBuyGoldLayer*>(o), nullptr);
    }
    EXPECT_FLOAT_EQ(l->bgProp()->scale(), 1.0f);
    EXPECT_EQ(save()->totalGoldCount(), 100);
}

// ---- choosing props --------------------------------------------------------------------------------------

TEST_F(StageStartFixture, AFourthPickShowsOnlyTheGeneralDescriptionWithTheOthersDimmed) {
    settingsProps()->setUnlockNumber(6);
    WorldModeStartLayer* l = openProps(0, 3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->currentShowName(), "kajm_djxz_z.png");
    // Two props chosen: the description is that of the last one picked, and all six stay lit
    // because a third pick is still possible.
    choose(l, {0, 1});
    EXPECT_EQ(l->currentShowName(), "kajm_djxz_z2.png");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(opacityOf(l->propItem(i)), 255) << i;
    choose(l, {2});
    EXPECT_EQ(l->currentShowName(), "kajm_djxz_z3.png");
    EXPECT_TRUE(showsPicture(l->currentShowSprite(), "kajm_djxz_z3.png"));
    // The description has to stand where the panel's composition places the picture of that name,
    // so the expected point is asked of the composition and not written down as numbers.
    const CGPoint shownAt = l->currentShowSprite()->position(), placeAt = l->propAe()->getPositionWithFileName("#kajm_djxz_z3.png");
    EXPECT_FLOAT_EQ(shownAt.x, placeAt.x);
    EXPECT_FLOAT_EQ(shownAt.y, placeAt.y);
    EXPECT_EQ(l->currentShowSprite()->parent(), l->bgProp());
    // Three chosen: the rest dim.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(opacityOf(l->propItem(i)), i < 3 ? 255 : 100) << i;
    // A tap on a dimmed prop still has an effect: the pick is refused, but the description changes
    // from that of prop 2 to the general one.
    choose(l, {4});
    EXPECT_EQ(l->selectCount(), 3);
    EXPECT_FALSE(l->isSelected(4));
    EXPECT_FALSE(ticked(l->propItem(4)));
    EXPECT_EQ(l->currentShowName(), "kajm_djxz_z.png");
    EXPECT_TRUE(showsPicture(l->currentShowSprite(), "kajm_djxz_z.png"));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(opacityOf(l->propItem(i)), i < 3 ? 255 : 100) << i;
    // Taking one back: the description stays, everything lights up again, and a new pick is possible.
    choose(l, {1});
    EXPECT_EQ(l->selectCount(), 2);
    EXPECT_FALSE(ticked(l->propItem(1)));
    EXPECT_EQ(l->currentShowName(), "kajm_djxz_z.png");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(opacityOf(l->propItem(i)), 255) << i;
    choose(l, {5});
    EXPECT_TRUE(l->isSelected(5));
    EXPECT_TRUE(ticked(l->propItem(5)));
    // Props 0, 2 and 5 are chosen now. Prop 1, taken back above, no longer adds its 210, so the
    // sum is 1280.
    EXPECT_EQ(l->chosenPrice(), 120 + 280 + 880);
}

TEST_F(StageStartFixture, ThePanelStartsFromTheLastChoiceAndALockedChoiceStillCounts) {
    settingsProps()->setUnlockNumber(1);
    settingsProps()->setIsAddExistTime(true);
    settingsProps()->setIsMoreSame(true);  // prop 5: locked with an unlock count of 1
    // The stage must not ask for more than one unlocked prop: opening the panel raises the count
    // to the stage's own, and a high enough one would unlock prop 5 and spoil the case.
    const int stage = findStage([](NewGameModeInfo* m) { return m->unlockPropNumber() <= 1; });
    ASSERT_GE(stage, 0);
    WorldModeStartLayer* l = openProps(stage / 25, stage % 25);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->selectCount(), 2);
    EXPECT_TRUE(ticked(l->propItem(0)));
    EXPECT_EQ(l->propItem(5), nullptr);
    // The locked prop 5 has no button, yet its 880 is part of the sum of 1000, and it also fills
    // one of the three places.
    EXPECT_EQ(l->chosenPrice(), 120 + 880);
}

TEST_F(StageStartFixture, TheUnlockCountOpensTheFirstPropsAndOnlyGrows) {
    // The two stages are searched for in the bundle and not fixed by number, so the test survives
    // a change of the level data as long as one stage of each kind exists.
    const int low = findStage([](NewGameModeInfo* m) { return m->unlockPropNumber() <= 1; });
    const int high = findStage([](NewGameModeInfo* m) { return m->unlockPropNumber() >= 3; });
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    const int32_t highCount = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(high / 25, high % 25)->unlockPropNumber();
    // A stage of count 1 on fresh settings: prop 0 is a button, the rest locks.
    WorldModeStartLayer* l = openProps(low / 25, low % 25);
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->propItem(0), nullptr);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(l->propItem(i), nullptr) << i;
        EXPECT_TRUE(showsPicture(l->propLock(i), "kajm_suo2.png")) << i;
    }
    EXPECT_EQ(settingsProps()->unlockNumber(), 1);
    l->removeFromParentAndCleanup(true);
    // A stage of a higher count opens props up to count − 1 (prop i when the count is at least i + 1).
    l = openProps(high / 25, high % 25);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(settingsProps()->unlockNumber(), highCount);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(l->propItem(i) != nullptr, highCount >= i + 1) << i;
    // Closing on the map stores the count with the choice.
    tapNode(l->propCloseButton());
    // The stored copy is read after the close, since closing the prop panel on the map is the step
    // that writes it.
    GamePropInfo* stored = storedProps();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->unlockNumber(), highCount);
    // Back on a stage of count 1 the higher count stays.
    l = openProps(low / 25, low % 25);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(settingsProps()->unlockNumber(), highCount);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(l->propItem(i) != nullptr, highCount >= i + 1) << i;
}

// ---- the target panel ------------------------------------------------------------------------------------

TEST_F(StageStartFixture, TheTargetFollowsTheStarsWon) {
    const int stage = findStage([](NewGameModeInfo* m) { return m->mode() == 0; });
    ASSERT_GE(stage, 0);
    const int32_t pack = stage / 25, level = stage % 25;
    StarInfo* scores = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(pack, level)->starInfo();
    ASSERT_NE(scores, nullptr);
    struct Case {
        int32_t stars;
        const char* image;
        int32_t score;
    };
    // The target is the score for the next star, so no stars aim at the first and two at the
    // third; with all three won there is no fourth, and the third stays.
    const Case cases[] = {{0, "ksjm_mb_1x", scores->oneStarScore()},
                          {1, "ksjm_mb_2x", scores->twoStarScore()},
                          {2, "ksjm_mb_3x", scores->threeStarScore()},
                          {3, "ksjm_mb_3x", scores->threeStarScore()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        // With no stars nothing is written, so the first case also covers a stage without a
        // record. It has to stay first: the records of the later cases remain in the save.
        if (c.stars > 0) setStars(pack, level, c.stars);
        WorldModeStartLayer* l = open(pack, level);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->stars(), c.stars);
        EXPECT_TRUE(showsPicture(l->targetSprite(), std::string(c.image) + ".png"));
        // The picture put in for the target has to be found in the composition under its own name,
        // or a lookup by name would miss it.
        EXPECT_EQ(l->starAe()->getSpriteWithFilename(std::string("#") + c.image), l->targetSprite());
        EXPECT_EQ(l->targetNumber(), c.score);
        EXPECT_EQ(l->targetLabel()->string(), Helper::singleton()->stringWithComma(c.score));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(showsPicture(l->starAe()->getSpriteWithFilename("#ksjm_keng_" + std::to_string(i)), "ksjm_keng.png"));
            CCNode* berry = l->starAe()->getSpriteWithFilename("#caomei_" + std::to_string(i));
            // A berry exists for each star won and is absent otherwise: with two stars numbers 1
            // and 2 are there and 3 is null, while all three hollows are shown in each case.
            EXPECT_EQ(berry != nullptr, i <= c.stars) << i;
            if (berry) {
                EXPECT_TRUE(showsPicture(berry, "caomei-1.png"));
            }
        }
        EXPECT_TRUE(showsPicture(l->starAe()->getSpriteWithFilename("#ksjm_pt"), "ksjm_pt.png"));
        EXPECT_EQ(l->starAe()->getSpriteWithFilename("#ksjm_yiduijinbi"), nullptr);
        EXPECT_EQ(l->isObservingFriends(), c.stars >= 3);
        auto* number = dynamic_cast<CCLabelBMFont*>(l->starAe()->getSpriteWithFilename("#dng"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->string(), std::to_string(pack * 25 + level + 1));
        l->removeFromParentAndCleanup(true);
    }
}

// The pop-up reads the stars of its own stage: of two common stages whose pack and level are each other's,
// the one with three stars and the one with one.
TEST_F(StageStartFixture, ThePopUpShowsItsOwnStagesStars) {
    // Starting the level at pack + 1 leaves out stages that are their own mirror, and the bound of
    // three keeps the level usable as a pack. That leaves the pairs 0-1, 0-2 and 1-2. Were pack
    // and level mixed up in the key, the pop-up would show 1 star where 3 are set and the reverse.
    int a = -1;
    for (int pack = 0; pack < kStageStartPacks && a < 0; ++pack)
        for (int level = pack + 1; level < kStageStartPacks && a < 0; ++level)
            if (NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level)->mode() == 0 &&
                NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(level, pack)->mode() == 0)
                a = pack * 25 + level;
    ASSERT_GE(a, 0) << "two common stages whose pack and level swap";
    const int32_t pack = a / 25, level = a % 25;
    setStars(pack, level, 3);
    setStars(level, pack, 1);
    for (const auto& [p, l, stars] : {std::tuple{pack, level, 3}, std::tuple{level, pack, 1}}) {
        SCOPED_TRACE(std::to_string(p) + "-" + std::to_string(l));
        WorldModeStartLayer* popUp = open(p, l);
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->stars(), stars);
        popUp->removeFromParentAndCleanup(true);
    }
}

TEST_F(StageStartFixture, AGoldModeStageShowsTheGoldStillToCollect) {
    const int stage = findStage([](NewGameModeInfo* m) { return m->mode() == 1; });
    ASSERT_GE(stage, 0);
    const int32_t pack = stage / 25, level = stage % 25;
    // The amount comes first, then pack and level. 1234 is long enough for the label to need its
    // comma.
    save()->setSpecialLevelGold(1234, pack, level);
    WorldModeStartLayer* l = open(pack, level);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->mode(), 1);
    EXPECT_EQ(l->targetNumber(), 1234);
    EXPECT_EQ(l->targetLabel()->string(), "1,234");
    EXPECT_TRUE(showsPicture(l->targetSprite(), "ksjm_mb_jb.png"));
    EXPECT_TRUE(showsPicture(l->starAe()->getSpriteWithFilename("#ksjm_yiduijinbi"), "ksjm_yiduijinbi.png"));
    EXPECT_TRUE(showsPicture(l->starAe()->getSpriteWithFilename("#ksjm_jb"), "ksjm_jb.png"));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(l->starAe()->getSpriteWithFilename("#ksjm_keng_" + std::to_string(i)), nullptr);
    EXPECT_FALSE(l->isObservingFriends());
}

TEST_F(StageStartFixture, WithThreeStarsAFriendsBetterScoreBecomesTheTarget) {
    const int stage = findStage([](NewGameModeInfo* m) { return m->mode() == 0; });
    ASSERT_GE(stage, 0);
    const int32_t pack = stage / 25, level = stage % 25;
    setStars(pack, level, 3);
    WorldModeStartLayer* l = open(pack, level);
    ASSERT_NE(l, nullptr);
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    // Another kind of object is no friend.
    centre->postNotificationName(WorldModeStartLayer::kFriendScoreNotification, NSString::stringWithUTF8String("x"));
    EXPECT_EQ(l->passMeInfo(), nullptr);
    // The score has five digits and the label is expected without a comma, unlike the stage's own
    // target, which is written with one.
    PassFriendInfo* better = PassFriendInfo::infoWithId("f7", "Ann", nullptr, 98765, 1);
    centre->postNotificationName(WorldModeStartLayer::kFriendScoreNotification, better);
    EXPECT_EQ(l->passMeInfo(), better);
    EXPECT_EQ(l->targetLabel()->string(), "98765");
    // A photo of someone else changes nothing; without the friend's record there is no picture either.
    CCSprite* before = l->targetSprite();
    centre->postNotificationName(WorldModeStartLayer::kFriendPhotoNotification, NSString::stringWithUTF8String("f8"));
    centre->postNotificationName(WorldModeStartLayer::kFriendPhotoNotification, NSString::stringWithUTF8String("f7"));
    EXPECT_EQ(l->targetSprite(), before);
    // Below three stars nothing listens.
    l->removeFromParentAndCleanup(true);
    setStars(pack, level, 2);
    l = open(pack, level);
    ASSERT_NE(l, nullptr);
    // The same friend is announced to a pop-up opened with two stars: it has to keep no record of
    // the friend and go on showing its own target.
    centre->postNotificationName(WorldModeStartLayer::kFriendScoreNotification, better);
    EXPECT_EQ(l->passMeInfo(), nullptr);
    EXPECT_NE(l->targetLabel()->string(), "98765");
}

// ---- closing ---------------------------------------------------------------------------------------------

TEST_F(StageStartFixture, ClosingOnTheMapOnlyRemovesThePopUpAndFromAnEndScreenGoesToTheMap) {
    struct Case {
        int32_t location;
        bool propPanel;
    };
    for (const Case c : {Case{WorldModeStartLayer::kLocationMap, false}, Case{WorldModeStartLayer::kLocationMap, true},
                         Case{WorldModeStartLayer::kLocationEndScreen, false},
                         Case{WorldModeStartLayer::kLocationEndScreen, true}}) {
        SCOPED_TRACE(std::to_string(c.location) + (c.propPanel ? " props" : " target"));
        start(host = CCScene::node());
        settingsProps()->setInfoNormal();
        settingsProps()->setUnlockNumber(6);
        // Storing the cleared choice matters for the order of the cases: the second one stores
        // isBallSlow as true, and without a fresh record the two end-screen cases after it would
        // read that and fail.
        MorvantSettingEngine::sharedEngine()->savePropInfo();
        WorldModeStartLayer* l = open(0, 3, c.location);
        ASSERT_NE(l, nullptr);
        // Closing takes the pop-up off its parent, which may hold the last reference. This one
        // keeps the object alive for the parent check below.
        Ref<WorldModeStartLayer> keep(l);
        if (c.propPanel) {
            tapNode(l->targetStartButton());
            seconds(1);
            choose(l, {2});
            tapNode(l->propCloseButton());
        } else {
            tapNode(l->targetCloseButton());
        }
        frame();
        if (c.location == WorldModeStartLayer::kLocationMap) {
            EXPECT_EQ(l->parent(), nullptr);
            EXPECT_EQ(running(), host);
        } else {
            auto* loading = dynamic_cast<LoadingScene*>(running());
            ASSERT_NE(loading, nullptr);
            EXPECT_NE(dynamic_cast<BigMapScene*>(loading->nextScene()), nullptr);
        }
        // Only the map's prop panel stores the choice on closing.
        GamePropInfo* stored = storedProps();
        ASSERT_NE(stored, nullptr);
        // Prop 2 is picked in both prop-panel cases, but the flag may reach the user defaults in
        // one of the four, the map's. From the end screen the same pick is dropped.
        EXPECT_EQ(stored->isBallSlow(), c.propPanel && c.location == WorldModeStartLayer::kLocationMap);
    }
}

// The two close buttons are different nodes, and the second is there once the prop panel has come
// in, so each is looked up while its own panel is showing.
TEST_F(StageStartFixture, TheBotKnowsTheCloseOfBothPanels) {
    WorldModeStartLayer* l = open(0, 3);
    ASSERT_NE(l, nullptr);
    const harness::BotButtonRow* row = harness::botButtonRowFor(l->targetCloseButton());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Close);
    tapNode(l->targetStartButton());
    seconds(1);
    row = harness::botButtonRowFor(l->propCloseButton());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Close);
}

}  // namespace
