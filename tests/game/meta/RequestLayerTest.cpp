// The gift-request list: rows picked by touches through the real dispatcher (a row tapped twice loses its
// tick, a touch moving to another row picks nothing, the rows under the content's top, the hit rectangle's
// edges), an empty list that registers no handler, the buttons (select all, claim at 99 gold a life, close)
// and the scroll layer that hears its touches without swallowing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "meta/FaceBook.h"
#include "ui/NonSwallowingScrollLayer.h"
#include "meta/RequestLayer.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

namespace requestlisttest {

// A list that records the requests it deletes.
class RecordingRequestLayer : public RequestLayer {
public:
    void deleteAppRequestWithId(const std::string& id) override { deleted.push_back(id); }
    std::vector<std::string> deleted;
};

// The list is placed so that its content's top (list y 327 + 502 = 829) stands at GL y 440 and its left
// edge (list x 141) at GL x 0: the hit rectangle is GL (0, −62) to (510, 440), three rows of 114 points
// reach down to GL y 98.
constexpr float kContentTop = 440;
constexpr CGPoint kListPlace = {-141, kContentTop - 829};

class RequestListFixture : public scenetest::SceneFixture {
protected:
    // A list of `rows` requests from f0, f1 … with ids r0, r1 …, built and on the screen.
    RecordingRequestLayer* makeList(int rows, bool build = true) {
        auto* list = RequestLayer::node<RecordingRequestLayer>();
        for (int i = 0; i < rows; ++i)
            list->addRequest(FBInfo::infoWithId("f" + std::to_string(i), "Friend " + std::to_string(i)),
                             "r" + std::to_string(i));
        if (build) {
            list->initInterFace();
            list->initSubInterFace();
        }
        list->setPosition(kListPlace);
        running()->addChild(list, 10);
        frame();
        return list;
    }
    void play(const std::vector<menutest::Step>& steps) {
        menutest::TouchPlayer touches(view->view);
        touches.play(steps);
    }
    // A tap at a GL point.
    void tapGL(float x, float y) { play(menutest::tap(x, windowHeight() - y)); }
    // A tap at `below` points under the content's top, in the middle of the rows.
    void tapBelowTop(float below) { tapGL(200, kContentTop - below); }

    std::vector<int> ticked(RequestLayer* list) {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(list->rowCount()); ++i)
            if (list->isRowTicked(i)) out.push_back(i);
        return out;
    }
    static CCTexture2D* textureOf(const char* picture) { return CheatSprite::spriteWithFile(picture)->texture(); }
    LifeInfo* lives() { return save()->propInfo()->lifeInfo(); }
};

TEST_F(RequestListFixture, RowsAreBuiltFromTheTopDown) {
    RequestLayer* list = makeList(3);
    ASSERT_EQ(list->rowCount(), 3u);
    EXPECT_EQ(list->contentLayer()->contentSize(), CGSizeMake(510, 342));
    EXPECT_EQ(list->scrollLayer()->contentSize(), CGSizeMake(510, 502));
    EXPECT_EQ(list->scrollLayer()->position(), CGPointMake(141, 327));
    EXPECT_EQ(list->scrollLayer()->direction(), 2);
    for (int k = 0; k < 3; ++k) {
        auto* row = static_cast<CCNode*>(list->aeLayerArray()->objectAtIndex(k));
        EXPECT_EQ(row->position(), CGPointMake(0, 114.f * (2 - k))) << k;
        EXPECT_EQ(row->tag(), 0);
        ASSERT_NE(list->checkBoxOfRow(k), nullptr);
        EXPECT_EQ(list->checkBoxOfRow(k)->texture(), textureOf(RequestLayer::kEmptyBox));
    }
    EXPECT_EQ(list->photoArray()->count(), 3u);
}

TEST_F(RequestListFixture, ARowTappedTwiceLosesItsTick) {
    RequestLayer* list = makeList(3);
    tapBelowTop(130);
    EXPECT_EQ(ticked(list), std::vector<int>{1});
    EXPECT_EQ(list->checkBoxOfRow(1)->texture(), textureOf(RequestLayer::kTickedBox));
    tapBelowTop(130);
    EXPECT_TRUE(ticked(list).empty());
    EXPECT_EQ(list->checkBoxOfRow(1)->texture(), textureOf(RequestLayer::kEmptyBox));
}

TEST_F(RequestListFixture, ATouchMovingToAnotherRowSelectsNothing) {
    RequestLayer* list = makeList(3);
    const float top = windowHeight() - kContentTop;  // view y of the content's top
    play({{menutest::kDown, 200, top + 10}, {menutest::kMove, 200, top + 150}, {menutest::kUp, 200, top + 250}});
    EXPECT_TRUE(ticked(list).empty());
    EXPECT_EQ(list->lastSelectedIndex(), -1);
    // Moving away and back to the row it went down on still picks that row.
    play({{menutest::kDown, 200, top + 10}, {menutest::kMove, 200, top + 150}, {menutest::kUp, 200, top + 12}});
    EXPECT_EQ(ticked(list), std::vector<int>{0});
}

TEST_F(RequestListFixture, RowsCountFromTheContentsTop) {
    RequestLayer* list = makeList(3);
    struct Case {
        float below;  // points under the content's top
        int row;
    };
    // 10 and 120 under the top of the 342-point content: rows 0 and 1; a row's lower edge belongs to the next.
    for (const Case c : {Case{10, 0}, Case{120, 1}, Case{113, 0}, Case{114, 1}, Case{115, 1}, Case{227, 1},
                         Case{228, 2}, Case{341, 2}, Case{342, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.below);
        EXPECT_EQ(list->touchIndexAtPoint(CGPointMake(200, kContentTop - c.below)), c.row);
    }
    tapBelowTop(10);
    tapBelowTop(120);
    EXPECT_EQ(ticked(list), (std::vector<int>{0, 1}));
    // Under the last row, still inside the rectangle: claimed, but no row to tick.
    tapBelowTop(400);
    EXPECT_EQ(ticked(list), (std::vector<int>{0, 1}));
}

TEST_F(RequestListFixture, TheHitRectangleEdges) {
    RequestLayer* list = makeList(3);
    // The rectangle (141, 327, 510 × 502) of the list's space is GL (0, −62) … (510, 440) here: its lower and
    // left edges are inside, its upper and right edges outside.
    struct Case {
        float x, y;
        bool inside;
    };
    for (const Case c : {Case{0, 300, true}, Case{-1, 300, false}, Case{1, 300, true},             // left edge
                         Case{510, 300, false}, Case{509, 300, true}, Case{511, 300, false},        // right edge
                         Case{200, 440, false}, Case{200, 439, true}, Case{200, 441, false},        // top edge
                         Case{200, -62, true}, Case{200, -63, false}, Case{200, -61, true}}) {      // bottom edge
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(list->touchIndexAtPoint(CGPointMake(c.x, c.y)) != -1, c.inside);
    }
    // Through the dispatcher: a tap just above the rectangle is not the list's, one just under its top is.
    menutest::Log log;
    running()->addChild(menutest::Under::make("screen", &log, 0));
    frame();
    tapGL(200, kContentTop + 0.5f);
    EXPECT_EQ(log, (menutest::Log{"screen:began", "screen:ended"}));
    EXPECT_TRUE(ticked(list).empty());
    log.clear();
    tapGL(200, kContentTop - 0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ticked(list), std::vector<int>{0});
}

TEST_F(RequestListFixture, AnEmptyListOnAScreenTakesNoTouches) {
    menutest::Log log;
    running()->addChild(menutest::Under::make("map", &log, 0));
    // As the map's status bar adds it: made, never built.
    RecordingRequestLayer* list = makeList(0, false);
    CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher();
    EXPECT_FALSE(list->hasTouchHandler());
    EXPECT_EQ(d->findHandler(list), nullptr);
    tapBelowTop(10);
    EXPECT_EQ(log, (menutest::Log{"map:began", "map:ended"}));
    // Built empty: still no handler.
    list->initSubInterFace();
    EXPECT_EQ(d->findHandler(list), nullptr);
    log.clear();
    tapBelowTop(10);
    EXPECT_EQ(log, (menutest::Log{"map:began", "map:ended"}));
}

TEST_F(RequestListFixture, RowsBuiltOnTheScreenRegisterTheListUnderItsScrollLayerAndButtons) {
    menutest::Log log;
    running()->addChild(menutest::Under::make("map", &log, 0));
    RecordingRequestLayer* list = makeList(0, false);
    list->initInterFace();
    ASSERT_NE(list->closeItem(), nullptr);
    for (int i = 0; i < 2; ++i)
        list->addRequest(FBInfo::infoWithId("f" + std::to_string(i), "F"), "r" + std::to_string(i));
    list->initSubInterFace();
    EXPECT_TRUE(list->hasTouchHandler());
    EXPECT_NE(CCTouchDispatcher::sharedDispatcher()->findHandler(list), nullptr);
    tapBelowTop(10);
    EXPECT_EQ(ticked(list), std::vector<int>{0});
    EXPECT_TRUE(log.empty()) << "the list swallows what it claims";
    // The scroll layer still hears a drag on the list (it does not swallow, and is asked first).
    const float top = windowHeight() - kContentTop;
    play({{menutest::kDown, 200, top + 30}, {menutest::kMove, 200, top + 60}});
    EXPECT_EQ(list->scrollLayer()->rollingState(), static_cast<uint32_t>(KXCUIScrollLayer::kStateDragging));
    play({{menutest::kUp, 200, top + 60}});
    // The close button, inside the list's rectangle, is asked before the list.
    Ref<RequestLayer> keep(list);
    advance(1.0);
    const CGPoint at = list->closeItem()->parent()->convertToWorldSpace(list->closeItem()->position());
    ASSERT_GT(list->touchIndexAtPoint(at), -1) << "the button lies inside the list's rectangle";
    tapGL(at.x, at.y);
    EXPECT_EQ(list->parent(), nullptr);
}

TEST_F(RequestListFixture, LeavingTheScreenUnregisters) {
    RequestLayer* list = makeList(2);
    Ref<RequestLayer> keep(list);
    ASSERT_TRUE(list->hasTouchHandler());
    list->removeFromParentAndCleanup(false);
    EXPECT_FALSE(list->hasTouchHandler());
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher()->findHandler(list), nullptr);
    running()->addChild(list);
    EXPECT_TRUE(list->hasTouchHandler());
}

TEST_F(RequestListFixture, SelectAllTicksEveryRow) {
    RequestLayer* list = makeList(3);
    tapBelowTop(10);
    list->selectAll();
    EXPECT_EQ(ticked(list), (std::vector<int>{0, 1, 2}));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(list->checkBoxOfRow(k)->texture(), textureOf(RequestLayer::kTickedBox)) << k;
    tapBelowTop(130);
    EXPECT_EQ(ticked(list), (std::vector<int>{0, 2}));
}

struct ClaimCase {
    const char* name;
    int gold;
    std::vector<int> rows;  // ticked by touch
    int livesBought;
    int goldAfter;
};

class RequestClaim : public RequestListFixture, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(RequestClaim, BuysALifePerTickedRowWhileTheGoldLasts) {
    const ClaimCase& c = GetParam();
    save()->setTotalGoldCount(c.gold);
    const int livesBefore = lives()->value();
    RecordingRequestLayer* list = makeList(3);
    Ref<RequestLayer> keep(list);
    for (int row : c.rows) tapBelowTop(114.f * row + 20);
    ASSERT_EQ(ticked(list), c.rows);
    list->claim();
    EXPECT_EQ(lives()->value() - livesBefore, c.livesBought);
    EXPECT_EQ(save()->totalGoldCount(), c.goldAfter);
    std::vector<std::string> ids;
    for (int row : c.rows) ids.push_back("r" + std::to_string(row));
    EXPECT_EQ(list->deleted, ids);
    EXPECT_EQ(list->parent(), nullptr) << "the list closes";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestClaim,
    ::testing::Values(ClaimCase{"exactlyOneLife", 99, {0, 2}, 1, 0}, ClaimCase{"oneShort", 98, {0, 2}, 0, 98},
                      ClaimCase{"twoLives", 250, {0, 2}, 2, 52}, ClaimCase{"oneRowOneAbove", 100, {1}, 1, 1},
                      ClaimCase{"nothingTicked", 500, {}, 0, 500}),
    [](const ::testing::TestParamInfo<ClaimCase>& i) { return std::string(i.param.name); });

TEST_F(RequestListFixture, TheClaimButtonBuysAndCloses) {
    save()->setTotalGoldCount(300);
    const int livesBefore = lives()->value();
    RecordingRequestLayer* list = makeList(3);
    Ref<RequestLayer> keep(list);
    list->selectAll();
    list->claimItem()->activate();
    EXPECT_EQ(lives()->value() - livesBefore, 3);
    EXPECT_EQ(save()->totalGoldCount(), 3);
    EXPECT_EQ(list->deleted, (std::vector<std::string>{"r0", "r1", "r2"}));
    EXPECT_EQ(list->parent(), nullptr);
}

TEST_F(RequestListFixture, AFriendsNewPictureReplacesTheirRowsPicture) {
    RequestLayer* list = makeList(2);
    NSObject* first = list->photoArray()->objectAtIndex(0);
    auto* old = static_cast<CCNode*>(list->photoArray()->objectAtIndex(1));
    CCNode* parent = old->parent();
    ASSERT_NE(parent, nullptr);
    const CGPoint at = old->position();
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendPhoto,
                                                                NSString::stringWithUTF8String("f1"));
    auto* fresh = static_cast<CCNode*>(list->photoArray()->objectAtIndex(1));
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->parent(), parent);
    EXPECT_EQ(fresh->position(), at);
    EXPECT_EQ(fresh->zOrder(), 9999);
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(list->photoArray()->objectAtIndex(0), first) << "the other friend's row keeps its picture";
    // Another id, or no id, changes nothing.
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendPhoto,
                                                                NSString::stringWithUTF8String("stranger"));
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendPhoto, nullptr);
    EXPECT_EQ(list->photoArray()->objectAtIndex(1), fresh);
}

TEST_F(RequestListFixture, RefusesRequestsWithoutASender) {
    RequestLayer* list = makeList(0, false);
    EXPECT_FALSE(list->addRequest(nullptr, "r"));
    EXPECT_FALSE(list->addRequest(FBInfo::infoWithId(""), "r"));
    EXPECT_TRUE(list->addRequest(FBInfo::infoWithId("f"), ""));
    EXPECT_EQ(list->friendArray()->count(), 1u);
    EXPECT_EQ(list->requestIdArray()->count(), 1u);
}

class RequestListTall : public RequestListFixture {
protected:
    float windowHeight() const override { return 568; }
};

TEST_F(RequestListTall, TheListStands44PointsHigherOnATallWindow) {
    RequestLayer* list = makeList(3);
    EXPECT_EQ(list->scrollLayer()->position(), CGPointMake(141, 371));
    // Everything 44 points higher: the content's top at GL 484, the rectangle's foot at −18.
    EXPECT_EQ(list->touchIndexAtPoint(CGPointMake(200, kContentTop + 44 - 10)), 0);
    EXPECT_EQ(list->touchIndexAtPoint(CGPointMake(200, kContentTop + 44 - 120)), 1);
    EXPECT_EQ(list->touchIndexAtPoint(CGPointMake(200, kContentTop + 44)), -1);
    EXPECT_NE(list->touchIndexAtPoint(CGPointMake(200, -18)), -1);
    EXPECT_EQ(list->touchIndexAtPoint(CGPointMake(200, -19)), -1);
    tapGL(200, kContentTop + 44 - 10);
    EXPECT_EQ(ticked(list), std::vector<int>{0});
}

TEST(RequestScrollLayer, ListensAtMinus128WithoutSwallowing) {
    HeadlessView view(320, 480);
    ASSERT_TRUE(view);
    CCScene* scene = CCScene::node();
    auto* scroll = NonSwallowingScrollLayer::node<NonSwallowingScrollLayer>();
    scene->addChild(scroll);
    view.frame(scene);
    auto* handler = dynamic_cast<CCTargetedTouchHandler*>(CCTouchDispatcher::sharedDispatcher()->findHandler(scroll));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), -128);
    EXPECT_FALSE(handler->swallowsTouches());
}

}  // namespace requestlisttest
