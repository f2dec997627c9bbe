// The gift guide of a level of guide type 2 on the content bundle, at the 480- and 568-point windows: once
// the gun has come in, the level waits paused with touches on, the tutorial gift stands at (243, 368) (44
// points higher on the tall window) and the score bar shows the guide; a tap towards the gift ends the
// guide and play goes on.
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "flow/GameMenuLayer.h"
#include "flow/GameScene.h"
#include "play/GuideTopLayer.h"
#include "play/MagicBonus.h"
#include "support/CCScheduler.h"

namespace {

class GiftGuide : public scenetest::SceneFixture {
protected:
    static GuideTopLayer* giftGuideOn(CCNode* bar) {
        for (NSObject* o : *bar->children())
            if (auto* g = dynamic_cast<GuideTopLayer*>(o); g && g->type() == 2) return g;
        return nullptr;
    }
    void waitsForTheGiftGuide(float giftY) {
        const std::vector<int> levels = levelsWhere([](NewGameModeInfo* m) { return m->guideType() == 2; });
        ASSERT_FALSE(levels.empty()) << "no level of the first pack has the gift guide";
        GameScene* s = play(GameScene::sceneWithClassic(0, levels.front()));
        GameLayer* level = s->gameLayer();
        ASSERT_NE(level, nullptr);
        for (int i = 0; i < 10 * 64 && !level->magicBonusDrop(); ++i) frame();
        MagicBonus* gift = level->magicBonusDrop();
        ASSERT_NE(gift, nullptr) << "the gift guide never came";
        EXPECT_FLOAT_EQ(gift->corePosition().x, 243);
        EXPECT_FLOAT_EQ(gift->corePosition().y, giftY);
        CCScheduler* scheduler = director->scheduler();
        EXPECT_TRUE(scheduler->isTargetPaused(level));
        EXPECT_TRUE(level->isTouchEnabled());
        GuideTopLayer* guide = giftGuideOn(s->gameMenuLayer());
        ASSERT_NE(guide, nullptr);
        // It waits: a second later the level is still paused and the gift still there.
        advance(1.0);
        EXPECT_TRUE(scheduler->isTargetPaused(level));
        EXPECT_EQ(level->magicBonusDrop(), gift);
        // No pause menu opens under the guide (it would take the menu's touches and play could never go on).
        s->doGamePause();
        advance(0.5);
        EXPECT_EQ(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu), nullptr);
        // A tap on the gift (the direction the guide asks for) ends the guide, and play goes on.
        const CGPoint at = guide->convertToWorldSpace(GuideTopLayer::vipTarget());
        menutest::TouchPlayer touches(view->view);
        touches.play(menutest::tap(at.x, windowHeight() - at.y));
        frame();
        EXPECT_EQ(giftGuideOn(s->gameMenuLayer()), nullptr);
        EXPECT_FALSE(scheduler->isTargetPaused(level));
        // Once it is gone, a pause opens the menu again.
        s->doGamePause();
        advance(0.5);
        EXPECT_NE(s->mainContentLayer()->getChildByTag(GameScene::kTagPauseMenu), nullptr);
    }
};

class TallGiftGuide : public GiftGuide {
protected:
    float windowHeight() const override { return 568; }
};

}  // namespace

TEST_F(GiftGuide, AGiftGuideLevelWaitsPausedForATapTowardsTheTutorialGift) { waitsForTheGiftGuide(368); }

TEST_F(TallGiftGuide, OnATallWindowTheTutorialGiftStandsFortyFourPointsHigher) { waitsForTheGiftGuide(412); }
