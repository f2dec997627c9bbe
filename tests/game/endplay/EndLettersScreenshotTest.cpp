// A headless picture of the win run on a level of the content bundle: every ball on the paths is cleared
// in one removal, the level wins, and 0.9 s later the four end letters stand over the level while the
// "+100" sparkles of the run bonus rise along the emptied paths. Written to OBEL_SCREENSHOT_DIR (or the
// test's temporary folder) to be looked at; the test checks that the letters change the picture where
// they stand.
#include "ScreenshotFiles.h"
#include "ShootingTestSupport.h"
#include "StartGuides.h"
#include "flow/GameScene.h"
#include "platform/ImageIO.h"
#include "play/GameLayer.h"

namespace {

using obeltest::differingPixels;

class EndLettersScreenshotTest : public shoottest::ShootTest {
protected:
    platform::Image shoot(const std::string& name) {
        frame();
        platform::Image img = view.view->readPixels();
        obeltest::writeShot(img, name);
        return img;
    }
    // Clears every ball of the chain: those not yet on the path leave quietly, the rest in one removal.
    static void clearChain(GameLayer* l, NodeContainer* chain) {
        CCArray* onPath = CCArray::array();
        std::vector<ObelNode*> waiting;
        for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode())
            if (b->postionIndex() > 0)
                onPath->addObject(b);
            else
                waiting.push_back(b);
        for (ObelNode* b : waiting) {
            if (b->body()) b->body()->removeFromParent();
            if (b->bodyShadow()) b->bodyShadow()->removeFromParent();
            chain->removeNode(b);
        }
        l->removeNodes(onPath, chain, 0);
    }
};

TEST_F(EndLettersScreenshotTest, TheFourEndLettersAfterAClear) {
    GameScene* gameScene = GameScene::sceneWithMode(GameScene::kModeClassic, 0, 1);
    director->replaceScene(gameScene);
    frame();
    frame();
    obeltest::pressStartGuides(gameScene);
    GameLayer* l = gameScene->gameLayer();
    ASSERT_NE(l, nullptr);
    l->startLightFinish();
    advance(3.0);  // the fast entry is over: play
    ASSERT_EQ(l->gameState, GameLayer::kStatePlay);
    const platform::Image before = shoot("endplay-0-playing.png");
    l->sInfo.basicScore = 100000;  // well above the level's one-star score
    clearChain(l, l->path1);
    if (l->path2) clearChain(l, l->path2);
    EXPECT_EQ(l->gameState, GameLayer::kStateWon);
    EXPECT_GT(l->winIndex1, 0);
    advance(0.3);
    shoot("endplay-1-growing.png");
    advance(0.6);  // 0.9 s: all four letters stand at full size
    const platform::Image letters = shoot("endplay-2-letters.png");
    // The letters stand between x 71 and 253, y (from the top) 220 … 274 on a 480-point window.
    EXPECT_GT(differingPixels(before, letters, 75, 225, 250, 270), 3000);
    EXPECT_EQ(sounds->effectCount("endlabel1.mp3"), 1);
    EXPECT_GT(sounds->effectCount("endstar.mp3"), 0);
    advance(2.0);
    shoot("endplay-3-after.png");
    EXPECT_TRUE(l->winLabelEffectsDone);
}

}  // namespace
