// The time warning's red veil on the content bundle: below five seconds the countdown plays its warning,
// whose veil covers the whole window on the 480-point and on the 568-point screen (the tall window plays the
// warning's "-iphone5" twin, which stretches the veil to its height).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SceneFixture.h"
#include "play/TimeLayer.h"
#include "sprites/CCSprite.h"

namespace {

// The first sprite of the size under `node`, depth first.
CCSprite* veilSpriteUnder(CCNode* node, CGSize size) {
    if (!node || !node->children()) return nullptr;
    for (NSObject* o : *node->children()) {
        auto* n = static_cast<CCNode*>(o);
        auto* s = dynamic_cast<CCSprite*>(n);
        if (s && s->contentSize().width == size.width && s->contentSize().height == size.height) return s;
        if (CCSprite* found = veilSpriteUnder(n, size)) return found;
    }
    return nullptr;
}

template <class Base>
class TimeWarningVeilBase : public Base {
protected:
    // A time-limit level's countdown at the window's origin (where the level controller puts it), run down
    // to just under five seconds: the warning plays. The veil's window rectangle (x0, y0, x1, y1).
    void expectTheVeilCoversTheWindow() {
        const std::vector<int> timed = this->levelsWhere([](NewGameModeInfo* m) { return m->mode() == 2; });
        ASSERT_FALSE(timed.empty()) << "the first pack has a time-limit level";
        CCScene* scene = CCScene::node();
        this->start(scene);
        TimeLayer* t = TimeLayer::layerWithPack(0, timed.front());
        ASSERT_NE(t, nullptr);
        t->setPosition(CGPointZero);
        scene->addChild(t);
        t->setRemainSecond(TimeLayer::kWarningSeconds + 0.01f);
        for (int i = 0; i < 3 && t->warningsPlayed() == 0; ++i) {
            t->updateRemainSecondAndReturnIsOver(static_cast<float>(this->kFrame), 0);
            this->frame();
        }
        ASSERT_EQ(t->warningsPlayed(), 1);
        this->advance(0.25);  // the first flash at its brightest
        CCSprite* veil = veilSpriteUnder(t, CGSizeMake(320, 480));
        ASSERT_NE(veil, nullptr) << TimeLayer::kWarningVeil;
        const CGSize size = veil->contentSize();
        const CGPoint a = veil->convertToWorldSpace(CGPointZero), b = veil->convertToWorldSpace(CGPointMake(size.width, size.height));
        const float h = this->windowHeight();
        EXPECT_LE(std::min(a.x, b.x), 0.5f);
        EXPECT_GE(std::max(a.x, b.x), 319.5f);
        EXPECT_LE(std::min(a.y, b.y), 0.5f) << "the veil reaches the window's bottom";
        EXPECT_GE(std::max(a.y, b.y), h - 0.5f) << "the veil reaches the window's top";
        EXPECT_LE(std::max(a.y, b.y) - std::min(a.y, b.y), h + 1) << "and no further";
        EXPECT_GT(veil->opacity(), 150);
        this->shoot("time-warning-" + std::to_string(static_cast<int>(h)) + ".png");
    }
};

class TimeWarningVeil : public TimeWarningVeilBase<scenetest::SceneFixture> {};
class TimeWarningVeilTall : public TimeWarningVeilBase<scenetest::TallSceneFixture> {};

}  // namespace

TEST_F(TimeWarningVeil, CoversTheWholeWindow) { expectTheVeilCoversTheWindow(); }

TEST_F(TimeWarningVeilTall, CoversTheWholeTallWindow) { expectTheVeilCoversTheWindow(); }
