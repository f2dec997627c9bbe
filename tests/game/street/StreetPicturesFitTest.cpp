// The street's pictures at the sizes its screens lay out, on the content bundle: the house's floors meet
// one another, the ground floor and the roof without a gap, their frames hide the floors' edges and seams,
// the roof reaches over the walls and holds the chimney where the smoke starts, a locked floor's boards and
// a readied floor's renovation cover the whole floor, the house leaves sky on both sides for the clouds and
// its name sign holds the longest name; the hub's pictograms and ribbons stay on their signs, the pictograms
// in one column; the VIP screen's cloud stands on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DressFixture.h"
#include "SceneFixture.h"
#include "ui/CheatSprite.h"
#include "app/GameSaveInfos.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCScene.h"
#include "program/LoadingScene.h"
#include "sprites/CCSprite.h"
#include "street/HouseCell.h"
#include "street/HouseLayer.h"
#include "street/StreetMainLayer.h"
#include "street/VipLayer.h"
#include "support/NSString.h"

namespace {

// A node's box in window points (scale and anchor applied).
struct FitBox {
    float minX, minY, maxX, maxY;
    float width() const { return maxX - minX; }
};

FitBox fitBoxOf(CCNode* n) {
    const CGSize s = n->contentSize();
    const CGPoint a = n->convertToWorldSpace(CGPointMake(0, 0));
    const CGPoint b = n->convertToWorldSpace(CGPointMake(s.width, s.height));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The child of `parent` showing the archive picture `file` (archive pictures share one texture a name).
CCSprite* fitChildShowing(CCNode* parent, const char* file) {
    CheatSprite* probe = CheatSprite::spriteWithFile(file);
    if (!probe || !probe->texture() || !parent->children()) return nullptr;
    for (NSObject* o : *parent->children())
        if (auto* s = dynamic_cast<CCSprite*>(o); s && s->texture() == probe->texture()) return s;
    return nullptr;
}

class FitHouseHost : public CCScene, public HouseLayerParent {};

template <class Base>
class HousePicturesFit : public Base {
protected:
    // A later visit: floors 0 and 1 open, 2 ready, the rest locked; the view at the bottom.
    HouseLayer* openHouse() {
        GameSaveInfos* s = this->save();
        s->setAskInputHouseName(false);
        s->setMaxUnlockWorld(2);
        for (int i = 0; i < HouseCell::kFloors; ++i) s->sethouseState(i < 2 ? 2 : i == 2 ? 1 : 0, i);
        host = obelCreate<FitHouseHost>();
        HouseLayer* house = HouseLayer::node();
        host->addChild(house);
        this->start(host);
        return house;
    }
    FitBox floorPicture(HouseLayer* h, int i) {
        CCNode* image = h->cell(i)->normalImage();
        EXPECT_NE(image, nullptr) << "floor " << i;
        return image ? fitBoxOf(image) : FitBox{};
    }
    FitBox wallOf(HouseLayer* h, int i) {
        CCSprite* wall = fitChildShowing(h->cell(i), "qiangti-ho.png");
        EXPECT_NE(wall, nullptr) << "floor " << i;
        return wall ? fitBoxOf(wall) : FitBox{};
    }
    void checkTheHouseMeets() {
        HouseLayer* h = openHouse();
        CCNode* content = h->houseContent();
        CCSprite* ground = fitChildShowing(content, "1f-ho.png");
        CCSprite* roof = fitChildShowing(content, "wuding-ho.png");
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(roof, nullptr);
        const FitBox g = fitBoxOf(ground), r = fitBoxOf(roof);
        const FitBox wall0 = wallOf(h, 0);

        // Floor 0 stands on the ground floor, every floor on the one below, the roof on the top floor.
        EXPECT_GE(g.maxY, floorPicture(h, 0).minY) << "a gap under floor 0";
        EXPECT_LE(g.maxY - floorPicture(h, 0).minY, 2.0f) << "the ground floor covers floor 0";
        for (int i = 0; i + 1 < HouseCell::kFloors; ++i) {
            const FitBox low = floorPicture(h, i), high = floorPicture(h, i + 1);
            EXPECT_GE(low.maxY, high.minY) << "a gap between floors " << i << " and " << i + 1;
            EXPECT_LE(low.maxY - high.minY, 2.0f) << "floor " << i << " covers the one above";
            // The frame's ledge hides the seam: it reaches over the lower floor's top.
            EXPECT_GE(wallOf(h, i).maxY, low.maxY) << "floor " << i;
        }
        const FitBox top = floorPicture(h, HouseCell::kFloors - 1);
        EXPECT_LE(r.minY, wallOf(h, HouseCell::kFloors - 1).maxY) << "a gap under the roof";
        EXPECT_GT(r.maxY, top.maxY + 30) << "the roof stands over the top floor";

        // The frames' pillars (10 points) hide every floor picture's sides; the ground floor is as wide as
        // the frames, the roof wider.
        for (int i = 0; i < HouseCell::kFloors; ++i) {
            const FitBox f = floorPicture(h, i), w = wallOf(h, i);
            EXPECT_LE(w.minX, f.minX) << "floor " << i;
            EXPECT_GE(w.maxX, f.maxX) << "floor " << i;
            EXPECT_LE(f.minX - w.minX, 10.0f) << "floor " << i << "'s left edge shows beside the pillar";
            EXPECT_LE(w.maxX - f.maxX, 10.0f) << "floor " << i << "'s right edge shows beside the pillar";
        }
        EXPECT_NEAR(g.minX, wall0.minX, 0.5f);
        EXPECT_NEAR(g.maxX, wall0.maxX, 0.5f);
        EXPECT_LE(r.minX, wall0.minX - 4) << "the roof's eaves reach over the walls";
        EXPECT_GE(r.maxX, wall0.maxX + 4);
        // Sky on both sides, where the clouds pass behind the house.
        EXPECT_GE(wall0.minX, 30.0f);
        EXPECT_LE(wall0.maxX, 290.0f);

        // The smoke starts at the chimney, on the roof.
        const CGPoint smoke = content->convertToWorldSpace(CGPointMake(HouseLayer::kSmokeX, HouseLayer::kSmokeY));
        EXPECT_GT(smoke.x, r.minX);
        EXPECT_LT(smoke.x, r.maxX);
        EXPECT_GT(smoke.y, r.maxY - 20);
        EXPECT_LT(smoke.y, r.maxY);

        // A locked floor's boards and a ready floor's renovation cover the whole finished picture.
        const FitBox open = floorPicture(h, 0);
        const FitBox ready = floorPicture(h, 2);
        EXPECT_NEAR(ready.width(), open.width(), 0.01f);
        EXPECT_NEAR(ready.maxY - ready.minY, open.maxY - open.minY, 0.01f);
        CCSprite* boards = fitChildShowing(h->cell(5)->normalImage(), "suoding-ho.png");
        ASSERT_NE(boards, nullptr);
        const FitBox b = fitBoxOf(boards), locked = floorPicture(h, 5);
        EXPECT_LE(b.minX, locked.minX);
        EXPECT_GE(b.maxX, locked.maxX);
        EXPECT_LE(b.minY, locked.minY);
        EXPECT_GE(b.maxY, locked.maxY);

        // The name sign holds a ten-character name (the longest the name question takes).
        h->houseNameLabel()->setString("Candy Lane");
        ASSERT_EQ(h->nameMenu()->childrenCount(), 1u);
        auto* signItem = static_cast<CCMenuItemSprite*>(h->nameMenu()->children()->objectAtIndex(0));
        const FitBox s = fitBoxOf(signItem), label = fitBoxOf(h->houseNameLabel());
        EXPECT_LT(label.width(), s.width() - 16) << "the name runs over the sign's rim";
    }

    Ref<FitHouseHost> host;
};

class HousePicturesFitTest : public HousePicturesFit<scenetest::SceneFixture> {};
class HousePicturesFitTallTest : public HousePicturesFit<scenetest::TallSceneFixture> {};

}  // namespace

TEST_F(HousePicturesFitTest, FloorsGroundAndRoofMeetAndCoverTheirEdges) { checkTheHouseMeets(); }

TEST_F(HousePicturesFitTallTest, FloorsGroundAndRoofMeetAndCoverTheirEdgesOnTheTallScreen) { checkTheHouseMeets(); }

namespace {

// The shop's fixture: the street's sheets and the clothes catalogue the VIP screen's girl is dressed from.
class StreetPicturesFitTest : public dressfixture::DressFixtureOn<scenetest::SceneFixture> {};

}  // namespace

TEST_F(StreetPicturesFitTest, TheHubsPictogramsAndRibbonsStayOnTheirSignsInOneColumn) {
    StreetMainLayer* hub = StreetMainLayer::node();
    street->addChild(hub);
    frame();
    advance(1.5);
    float columnMin = 1e9f, columnMax = -1e9f;
    for (CCMenuItem* item : {hub->clothesSign(), hub->vipSign(), hub->houseSign()}) {
        auto* sign = dynamic_cast<CCMenuItemSprite*>(item);
        ASSERT_NE(sign, nullptr);
        CCNode* board = sign->normalImage();
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->childrenCount(), 2u) << "the ribbon and the pictogram";
        const FitBox b = fitBoxOf(board);
        for (NSObject* o : *board->children()) {
            const FitBox c = fitBoxOf(static_cast<CCNode*>(o));
            EXPECT_GE(c.minX, b.minX) << "a picture hangs off the sign's left end";
            EXPECT_LE(c.maxX, b.maxX);
            EXPECT_GE(c.minY, b.minY);
            EXPECT_LE(c.maxY, b.maxY);
        }
        const FitBox thing = fitBoxOf(static_cast<CCNode*>(board->children()->objectAtIndex(1)));
        const float x = (thing.minX + thing.maxX) / 2;
        columnMin = std::min(columnMin, x);
        columnMax = std::max(columnMax, x);
        // The sign's picture reaches the screen's right edge; the board drawn on it ends inside the screen (the
        // kit's StreetHouseArt.TheHubsSignsEndInsideTheScreen holds that).
        EXPECT_GE(b.maxX, 320.0f);
    }
    EXPECT_LE(columnMax - columnMin, 3.0f) << "the three pictograms stand in one column";
}

TEST_F(StreetPicturesFitTest, TheVipCloudStandsOnTheScreenWithItsText) {
    VipLayer* v = openVip();
    ASSERT_NE(v, nullptr);
    advance(2.0);
    CCNode* cloud = v->getChildByTag(VipLayer::kTagCloud);
    ASSERT_NE(cloud, nullptr);
    const FitBox c = fitBoxOf(cloud), t = fitBoxOf(v->helpTxt());
    EXPECT_GE(c.minX, 0.0f) << "the cloud is cut by the screen's left edge";
    EXPECT_LE(c.maxX, 320.0f);
    EXPECT_GE(t.minX, c.minX);
    EXPECT_LE(t.maxX, c.maxX);
}
