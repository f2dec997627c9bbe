// The house on the content bundle at 480 and 568 points, time in fixed frames: the first visit (every menu
// off, the roll from the roof to the ground floor, the name question, floor 0 made ready 0.4 s after the
// answer and its bubble 1.6 s later), a drag during the roll, later visits (floors of unlocked worlds made
// ready, the view brought to the last of them, locked floors answering with the notice), opening a floor
// for its price (one save; one gold short asks for gold), the help's OK, and the back and buy-gold
// buttons reaching the street.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "harness/BotButtons.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "meta/HousePopups.h"
#include "meta/IsBuyGoldLayer.h"
#include "platform/ImageIO.h"
#include "platform/SafeFile.h"
#include "sprites/CCSprite.h"
#include "street/HouseCell.h"
#include "street/HouseLayer.h"
#include "ui/NonSwallowingScrollLayer.h"
#include "support/NSString.h"

namespace {

// The first-visit roll crosses the house from the roof to the ground floor at 107.5 points a second: 5.519 s
// on a 480-point screen with ten floors, and 82.56 points more for every floor past ten (one a pack).
constexpr double kHouseRollPerExtraFloor = (HouseCell::kFloors - 10) * 82.56 / 107.5;

// The street as the house sees it: counts where the house sends the player.
class HouseHost : public CCScene, public HouseLayerParent {
public:
    void toMainLayerFromHouse() override { ++backs; }
    void toIpaFrom(int32_t backTo) override { goldShops.push_back(backTo); }
    int backs = 0;
    std::vector<int32_t> goldShops;
};

// Counts the save file's completed writes while it lives.
class HouseSaveWrites {
public:
    HouseSaveWrites() {
        platform::testing::setAtomicWriteHook([this](const char* stage) {
            if (std::string(stage) == "renamed") ++count;
        });
    }
    ~HouseSaveWrites() { platform::testing::setAtomicWriteHook({}); }
    int count = 0;
};

template <class T>
T* houseChildOf(CCNode* parent) {
    for (NSObject* o : *parent->children())
        if (auto* t = dynamic_cast<T*>(o)) return t;
    return nullptr;
}

template <class Base>
class HouseScreen : public Base {
protected:
    // The record the house reads, then the house on a fresh street; one frame enters it.
    HouseLayer* open() {
        host = obelCreate<HouseHost>();
        house = HouseLayer::node();
        host->addChild(house);
        this->start(host);
        return house;
    }
    void tapAt(CGPoint p) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(this->view->view);
        touches->play(menutest::tap(p.x, this->windowHeight() - p.y));
        this->frame();
    }
    void tapOn(CCNode* node) {
        ASSERT_NE(node, nullptr);
        const CGSize size = node->contentSize();
        tapAt(node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2)));
    }
    // A finger pulled from one window point to another in `steps` moves, a frame after each.
    void drag(CGPoint from, CGPoint to, int steps) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(this->view->view);
        const float h = this->windowHeight();
        touches->play({{menutest::kDown, from.x, h - from.y}});
        this->frame();
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            touches->play({{menutest::kMove, from.x + (to.x - from.x) * t, h - (from.y + (to.y - from.y) * t)}});
            this->frame();
        }
        touches->play({{menutest::kUp, to.x, h - to.y}});
        this->frame();
    }
    InputNameLayer* nameQuestion() { return houseChildOf<InputNameLayer>(house); }
    float contentY() { return house->container()->currentContentPosition().y; }
    float bottomY() { return HouseLayer::kContentHeight - this->windowHeight(); }
    // Frames until the name question shows (at most `limit` seconds); the seconds it took.
    double rollUntilQuestion(double limit = 8) {
        const double begin = this->now;
        while (!nameQuestion() && this->now - begin < limit) this->frame();
        return this->now - begin;
    }

    void checkFirstRoll(double notBefore, double by) {
        auto& t = *this;
    t.save()->setAskInputHouseName(true);
        t.save()->setMaxUnlockWorld(0);
    HouseLayer* h = t.open();
    for (int i = 0; i < HouseCell::kFloors; ++i) {
        ASSERT_NE(h->cell(i), nullptr);
        EXPECT_EQ(h->cell(i)->state(), 0) << "floor " << i;
    }
    EXPECT_FALSE(h->cell(0)->isEnabled()) << "floor 0's world is open: the floor waits for the name";
    EXPECT_TRUE(h->cell(1)->isEnabled());
    EXPECT_TRUE(h->menusLocked());
    EXPECT_FALSE(h->activeHouseMenu()->isTouchEnabled());
    EXPECT_FALSE(h->nameMenu()->isTouchEnabled());
    EXPECT_FALSE(h->sysMenu()->isTouchEnabled());
    EXPECT_FALSE(h->container()->isUserInteractionEnabled()) << "the strip stays locked after entering the stage";
    const double took = t.rollUntilQuestion();
    EXPECT_GE(took, notBefore);
    EXPECT_LE(took, by);
    EXPECT_FLOAT_EQ(t.contentY(), t.bottomY()) << "the roll stops at the ground floor";
    EXPECT_FALSE(h->rolling());
}


    // The house at the ground floor after the first roll, a name typed and OK, floor 0 ready with its
    // bubble; the golden is a quarter-size thumbnail (tests/game/street/data; OBEL_UPDATE_GOLDEN=1 writes
    // a missing one).
    void goldenAfterFirstRoll(const std::string& name) {
        this->save()->setAskInputHouseName(true);
        this->save()->setMaxUnlockWorld(0);
        open();
        rollUntilQuestion();
        InputNameLayer* q = nameQuestion();
        ASSERT_NE(q, nullptr);
        q->field()->setText("Rosa");
        q->cbComfirm();
        this->advance(2.5);
        const platform::Image full = this->shoot(name);
        const platform::Image small = platform::boxThumbnail(full, 4);
        std::string message;
        const std::string golden = std::string(OBEL_TEST_DATA_DIR) + "/" + name;
        EXPECT_TRUE(platform::matchesGolden(small, golden, 12, &message)) << golden << ": " << message;
    }

    Ref<HouseHost> host;
    HouseLayer* house = nullptr;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

class HouseTest : public HouseScreen<scenetest::SceneFixture> {};
class HouseTallTest : public HouseScreen<scenetest::TallSceneFixture> {};

// A fresh record still has the house to name; a later visit has named it.
void laterVisit(GameSaveInfos* s) { s->setAskInputHouseName(false); }

void freshFirstVisit(GameSaveInfos* s) {
    s->setAskInputHouseName(true);
    s->setMaxUnlockWorld(0);
}

// ---- the first visit ----

TEST_F(HouseTest, FirstVisitRollsAboutFiveAndAHalfSecondsThenAsksTheName) {
    // (1073.28 − 480) / 107.5 = 5.519 s with ten floors.
    checkFirstRoll(5.5 + kHouseRollPerExtraFloor, 5.55 + kHouseRollPerExtraFloor);
}

TEST_F(HouseTallTest, FirstVisitRollsAboutFourPointSevenSecondsOnTheTallScreen) {
    // (1073.28 − 568) / 107.5 = 4.700 s with ten floors.
    checkFirstRoll(4.68 + kHouseRollPerExtraFloor, 4.72 + kHouseRollPerExtraFloor);
}

// OK and the close cross both end the first visit.
TEST_F(HouseTest, AnsweringTheNameReadiesFloorZeroAfterFourTenthsAndItsBubbleAfterOnePointSix) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "close");
        freshFirstVisit(save());
        save()->setHouseName(NSString::stringWithUTF8String(""));
        for (int i = 0; i < HouseCell::kFloors; ++i) save()->sethouseState(0, i);
        open();
        rollUntilQuestion();
        InputNameLayer* q = nameQuestion();
        ASSERT_NE(q, nullptr);
        if (ok) q->field()->setText("Rosa");
        ok ? q->cbComfirm() : q->cbCancel();
        frame();
        EXPECT_FALSE(save()->askInputHouseName());
        EXPECT_FALSE(house->menusLocked());
        EXPECT_TRUE(house->container()->isUserInteractionEnabled());
        EXPECT_EQ(std::string(house->houseNameLabel()->string()), ok ? "Rosa" : "");
        advance(0.36);
        EXPECT_EQ(house->cell(0)->state(), 0) << "not before 0.4 s";
        EXPECT_NE(house->cell(0)->padlock(), nullptr);
        advance(0.06);
        EXPECT_EQ(house->cell(0)->state(), 1);
        EXPECT_EQ(save()->houseState(0), 1) << "saved as ready";
        EXPECT_TRUE(house->cell(0)->isEnabled());
        EXPECT_EQ(house->cell(1)->state(), 0);
        EXPECT_EQ(sounds->effectCount("prepare.mp3"), ok ? 1 : 2);
        advance(1.5);
        EXPECT_EQ(house->prepareHelp(0)->opacity(), 0) << "the bubble waits 1.6 s";
        advance(0.35);
        EXPECT_EQ(house->prepareHelp(0)->opacity(), 255);
        EXPECT_EQ(house->prepareHelp(1)->opacity(), 0);
    }
}

TEST_F(HouseTest, ADragDuringTheFirstRollLeavesTheRollAndTheGroundFloorViewAsTheyWere) {
    freshFirstVisit(save());
    open();
    advance(2.0);
    const float before = contentY();
    // Up the screen, then down: either could push the strip when it took the touch.
    drag(ccp(160, 150), ccp(160, 400), 6);
    drag(ccp(160, 400), ccp(160, 60), 6);
    EXPECT_NEAR(contentY(), before + HouseLayer::kRollSpeed * 16 * kFrame, 0.01) << "only the roll moved the view";
    const double took = rollUntilQuestion();
    EXPECT_GE(2.0 + 16 * kFrame + took, 5.5 + kHouseRollPerExtraFloor);
    EXPECT_LE(2.0 + 16 * kFrame + took, 5.55 + kHouseRollPerExtraFloor);
    advance(1.0);
    EXPECT_FLOAT_EQ(contentY(), bottomY());
    EXPECT_EQ(house->container()->rollingState(), KXCUIScrollLayer::kStateRest);
}

// ---- later visits ----

TEST_F(HouseTest, UnlockedWorldsReadyTheirFloorsAndTheViewShowsTheLastOne) {
    laterVisit(save());
    save()->setMaxUnlockWorld(3);
    save()->sethouseState(2, 0);
    save()->sethouseState(2, 1);
    open();
    EXPECT_FALSE(house->rolling());
    EXPECT_EQ(nameQuestion(), nullptr);
    EXPECT_EQ(house->lastPreparedFloor(), 3);
    EXPECT_FLOAT_EQ(contentY(), (HouseCell::kFloors - 3) * 82.56f);  // (10 − 3) × 82.56 with ten floors
    EXPECT_FALSE(house->cell(2)->isEnabled());
    advance(0.36);
    EXPECT_EQ(house->cell(2)->state(), 0);
    advance(0.06);
    for (int i = 0; i < HouseCell::kFloors; ++i) {
        const int want = i < 2 ? 2 : i < 4 ? 1 : 0;
        EXPECT_EQ(house->cell(i)->state(), want) << "floor " << i;
        EXPECT_EQ(save()->houseState(i), want) << "floor " << i;
    }
    // Floor 4 (world not open) answers with the notice only; its OK gives the menus back.
    tapOn(house->cell(4));
    LockCellHelp* notice = houseChildOf<LockCellHelp>(house);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(houseChildOf<OpenHouseCellLayer>(house), nullptr);
    EXPECT_TRUE(house->menusLocked());
    EXPECT_EQ(house->cell(4)->state(), 0);
    tapOn(notice->okButton());
    EXPECT_EQ(houseChildOf<LockCellHelp>(house), nullptr);
    EXPECT_FALSE(house->menusLocked());
}

TEST_F(HouseTest, ASecondVisitWithEveryFloorOpenShowsNoBubbleAndNoRoll) {
    laterVisit(save());
    save()->setMaxUnlockWorld(kClassicPackCount - 1);
    for (int i = 0; i < HouseCell::kFloors; ++i) save()->sethouseState(2, i);
    save()->houseHelp = 1;
    open();
    advance(2.5);
    EXPECT_FALSE(house->rolling());
    EXPECT_EQ(nameQuestion(), nullptr);
    EXPECT_EQ(house->helpMenu(), nullptr);
    EXPECT_EQ(house->lastPreparedFloor(), 0);
    // One floor a classic pack, no more.
    EXPECT_NE(house->cell(kClassicPackCount - 1), nullptr);
    EXPECT_EQ(house->cell(kClassicPackCount), nullptr);
    // (floors − 0) × 82.56 lies below the ground floor: the strip holds it at its edge.
    EXPECT_FLOAT_EQ(contentY(), bottomY());
    for (int i = 0; i < HouseCell::kFloors; ++i) {
        EXPECT_EQ(house->prepareHelp(i)->opacity(), 0) << "floor " << i;
        EXPECT_EQ(house->cell(i)->state(), 2);
    }
    EXPECT_EQ(sounds->effectCount("prepare.mp3"), 0);
}

// ---- opening a floor ----

struct OpenFloorCase {
    int floor;
    int gold;
    bool opens;
};

class HouseOpenTest : public HouseTest, public ::testing::WithParamInterface<OpenFloorCase> {};

TEST_P(HouseOpenTest, OpeningAFloorPaysItsPriceInOneSaveOrAsksForGold) {
    const OpenFloorCase c = GetParam();
    laterVisit(save());
    save()->setMaxUnlockWorld(kClassicPackCount - 1);
    for (int i = 0; i < HouseCell::kFloors; ++i) save()->sethouseState(i == c.floor ? 1 : 2, i);
    save()->houseHelp = 1;
    save()->setTotalGoldCount(c.gold);
    open();
    house->container()->setCurrentContentPosition(ccp(0, (HouseCell::kFloors - 1 - c.floor) * HouseLayer::kFloorStep));
    advance(0.1);
    const int price = 50 * c.floor + 50;
    EXPECT_EQ(house->cell(c.floor)->price(), price);
    // High on the floor: the name sign stands over the lower part of floor 0.
    HouseCell* floorCell = house->cell(c.floor);
    tapAt(floorCell->convertToWorldSpace(ccp(floorCell->contentSize().width / 2, floorCell->contentSize().height * 0.9f)));
    OpenHouseCellLayer* offer = houseChildOf<OpenHouseCellLayer>(house);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(std::string(offer->priceLabel()->string()), std::to_string(price));
    EXPECT_TRUE(house->menusLocked());
    HouseSaveWrites writes;
    tapOn(offer->okButton());
    if (c.opens) {
        EXPECT_EQ(writes.count, 1) << "the gold and the floor in one write";
        EXPECT_EQ(save()->totalGoldCount(), c.gold - price);
        EXPECT_EQ(save()->houseState(c.floor), 2);
        EXPECT_EQ(house->cell(c.floor)->state(), 2);
        EXPECT_EQ(std::string(house->totalGoldLabel()->string()), std::to_string(c.gold - price));
        EXPECT_EQ(houseChildOf<IsBuyGoldLayer>(house), nullptr);
        EXPECT_TRUE(house->menusLocked()) << "menus off while the floor opens";
        advance(3.9);
        EXPECT_TRUE(house->menusLocked());
        advance(0.2);
        EXPECT_FALSE(house->menusLocked());
    } else {
        EXPECT_EQ(writes.count, 0);
        EXPECT_EQ(save()->totalGoldCount(), c.gold);
        EXPECT_EQ(save()->houseState(c.floor), 1);
        IsBuyGoldLayer* ask = houseChildOf<IsBuyGoldLayer>(house);
        ASSERT_NE(ask, nullptr);
        EXPECT_TRUE(house->menusLocked());
        tapOn(ask->okButton());
        EXPECT_EQ(host->goldShops, std::vector<int32_t>{2});
    }
}

INSTANTIATE_TEST_SUITE_P(Prices, HouseOpenTest,
                         ::testing::Values(OpenFloorCase{9, 500, true}, OpenFloorCase{9, 499, false},
                                           OpenFloorCase{0, 50, true}, OpenFloorCase{0, 49, false},
                                           OpenFloorCase{4, 251, true}));

// ---- the help and the street's buttons ----

TEST_F(HouseTest, TheHelpsOkClosesItAndMarksItSeenWithoutWritingTheSave) {
    laterVisit(save());
    save()->setMaxUnlockWorld(0);
    save()->sethouseState(2, 0);
    open();
    ASSERT_NE(house->helpMenu(), nullptr);
    EXPECT_NE(house->getChildByTag(HouseLayer::kHelpBoxTag), nullptr);
    HouseSaveWrites writes;
    tapOn(static_cast<CCNode*>(house->helpMenu()->children()->objectAtIndex(0)));
    EXPECT_EQ(house->helpMenu(), nullptr);
    EXPECT_EQ(house->getChildByTag(HouseLayer::kHelpBoxTag), nullptr);
    EXPECT_EQ(house->getChildByTag(HouseLayer::kHelpGirlTag), nullptr);
    EXPECT_EQ(save()->houseHelp, 1);
    EXPECT_EQ(writes.count, 0);
}

TEST_F(HouseTest, BackAndBuyGoldReachTheStreet) {
    laterVisit(save());
    save()->houseHelp = 1;
    open();
    advance(0.5);
    CCArray* items = house->sysMenu()->children();
    ASSERT_EQ(items->count(), 2u);
    tapOn(static_cast<CCNode*>(items->objectAtIndex(0)));
    EXPECT_EQ(host->backs, 1);
    tapOn(static_cast<CCNode*>(items->objectAtIndex(1)));
    EXPECT_EQ(host->goldShops, std::vector<int32_t>{2});
}

// ---- clouds and smoke ----

TEST_F(HouseTest, CloudsDriftBetweenTwentyFiveAndFortyFivePointsASecondAndSmokeRisesEverySecond) {
    laterVisit(save());
    save()->houseHelp = 1;
    open();
    std::vector<float> xs;
    for (NSObject* o : *house->clouds()) xs.push_back(static_cast<CCNode*>(o)->position().x);
    ASSERT_EQ(xs.size(), 4u);
    frame();
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const float moved = static_cast<CCNode*>(house->clouds()->objectAtIndex(k))->position().x - xs[k];
        EXPECT_GE(moved, 25 * kFrame - 1e-4) << "cloud " << k;
        EXPECT_LT(moved, 45 * kFrame) << "cloud " << k;
    }
    // Nothing else is added to the house content while nobody touches it.
    auto puffs = [&] { return static_cast<int>(house->houseContent()->children()->count()); };
    const int before = puffs();
    advance(2.5);
    EXPECT_EQ(puffs() - before, 2) << "a puff every second";
}

}  // namespace

// ---- the picture after the first roll ----

TEST_F(HouseTest, AfterTheFirstRollAndTheName) { goldenAfterFirstRoll("house-after-roll.png"); }
TEST_F(HouseTallTest, AfterTheFirstRollAndTheNameOnTheTallScreen) { goldenAfterFirstRoll("house-after-roll-tall.png"); }

// The bot leaves the house by its back button and answers the locked-floor notice with OK.
TEST_F(HouseTest, TheBotKnowsTheBackButtonAndTheLockedFloorNoticesOk) {
    laterVisit(save());
    save()->houseHelp = 1;
    open();
    auto* back = static_cast<CCMenuItem*>(house->sysMenu()->children()->objectAtIndex(0));
    const harness::BotButtonRow* row = harness::botButtonRowFor(back);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Close);
    EXPECT_EQ(harness::botButtonRowFor(static_cast<CCMenuItem*>(house->sysMenu()->children()->objectAtIndex(1))), nullptr)
        << "buy gold leads to the shop: not a way out";
    house->cell(9)->cellTouch();
    LockCellHelp* notice = houseChildOf<LockCellHelp>(house);
    ASSERT_NE(notice, nullptr);
    const harness::BotButtonRow* ok = harness::botButtonRowFor(notice->okButton());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->meaning, harness::ButtonMeaning::Confirm);
}

// On the first visit the name question comes first and the house's help after its answer: the two never
// stand over each other. Both answers bring the help, whose OK then takes touches.
TEST_F(HouseTest, OnTheFirstVisitTheHelpWaitsForTheNamesAnswer) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "close");
        freshFirstVisit(save());
        save()->houseHelp = 0;
        open();
        EXPECT_EQ(house->helpMenu(), nullptr) << "no help during the roll";
        EXPECT_EQ(house->getChildByTag(HouseLayer::kHelpBoxTag), nullptr);
        rollUntilQuestion();
        InputNameLayer* q = nameQuestion();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(house->helpMenu(), nullptr) << "no help under the name question";
        EXPECT_EQ(house->getChildByTag(HouseLayer::kHelpGirlTag), nullptr);
        ok ? q->cbComfirm() : q->cbCancel();
        frame();
        ASSERT_NE(house->helpMenu(), nullptr) << "the help follows the answer";
        EXPECT_NE(house->getChildByTag(HouseLayer::kHelpBoxTag), nullptr);
        EXPECT_NE(house->getChildByTag(HouseLayer::kHelpGirlTag), nullptr);
        EXPECT_TRUE(house->helpMenu()->isTouchEnabled());
        tapOn(static_cast<CCNode*>(house->helpMenu()->children()->objectAtIndex(0)));
        EXPECT_EQ(house->helpMenu(), nullptr);
        EXPECT_EQ(save()->houseHelp, 1);
        host->removeAllChildrenWithCleanup(true);
    }
}

// A later answer of the name (from the name sign) brings no help once it was seen.
TEST_F(HouseTest, RenamingTheHouseLaterBringsNoHelp) {
    laterVisit(save());
    save()->houseHelp = 1;
    open();
    EXPECT_EQ(house->helpMenu(), nullptr);
    Ref<InputNameLayer> q(InputNameLayer::node());
    q->setPar(house);
    house->addChild(q);
    q->cbComfirm();
    frame();
    EXPECT_EQ(house->helpMenu(), nullptr);
}
