// The least end layer's looks on the content kit's bundle: its panel shows as many filled stars as the
// record's stars (clamped to the three it has), its three buttons are pictures with pressed twins and no
// word, the fail's replay is its own picture, and the labels are the heading and the numbers.
#include <algorithm>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "app/BubbleMenuItem.h"
#include "flow/LevelEndLayer.h"
#include "harness/BotButtons.h"
#include "labels/CCLabelProtocol.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"

namespace {

// The pictures (plain names, as the texture cache keys them) and the label texts under a node, in order.
struct EndLayerShown {
    // A picture is entered once for each sprite that draws it, so three empty stars give three
    // equal entries; the star counts below rest on that.
    std::vector<std::string> pictures;
    std::vector<std::string> texts;
};

// Walks the tree depth first, a node before its children and children in array order, so the texts
// come out in tree order and can be compared as one list.
void endLayerCollect(CCNode* node, EndLayerShown& out) {
    if (!node) return;
    if (auto* l = dynamic_cast<CCLabelProtocol*>(node)) out.texts.push_back(l->string());
    // The two casts are independent: a node that is both a label and a sprite is looked up here as
    // well. The cache is searched by texture pointer because the file name is its key; a texture
    // the cache does not hold adds nothing.
    if (auto* s = dynamic_cast<CCSprite*>(node); s && s->texture())
        for (const auto& [key, t] : CCTextureCache::sharedTextureCache()->textures())
            if (t.get() == s->texture()) out.pictures.push_back(harness::plainPictureName(key));
    // A node may have no child array at all, which ends the walk there.
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) endLayerCollect(static_cast<CCNode*>(c->objectAtIndex(i)), out);
}

EndLayerShown endLayerShown(CCNode* node) {
    EndLayerShown out;
    endLayerCollect(node, out);
    return out;
}

long endLayerCount(const std::vector<std::string>& v, const std::string& s) { return std::count(v.begin(), v.end(), s); }

class EndLayerLooks : public scenetest::SceneFixture {};

}  // namespace

TEST_F(EndLayerLooks, ThePanelFillsAsManyStarsAsTheRecordHasOfItsThree) {
    struct Case {
        int32_t stars;
        int filled;
    };
    // The counts outside 0 to 3 show the clamp at both ends: -1 fills none and 4 fills three. The
    // win flag follows the stars, so the records of -1 and 0 go through the failed layer.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}}) {
        WinFailLayerInfos info;
        info.star = c.stars;
        LevelEndLayer* l = LevelEndLayer::layerWithRecord(info, c.stars > 0, GameScene::kModeClassic);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->filledStars(), c.filled) << c.stars;
        const EndLayerShown shown = endLayerShown(l);
        EXPECT_EQ(endLayerCount(shown.pictures, "jsjm_star_on.png"), c.filled) << c.stars;
        // Filled and empty stars must add up to the three places: a record of 2 shows two filled
        // and one empty, a record of 4 three filled and none empty.
        EXPECT_EQ(endLayerCount(shown.pictures, "jsjm_star_off.png"), LevelEndLayer::kStarCount - c.filled) << c.stars;
        EXPECT_EQ(endLayerCount(shown.pictures, "jsjm_panel.png"), 1) << c.stars;
        EXPECT_EQ(endLayerCount(shown.pictures, "jsjm_coin.png"), 1) << c.stars;
    }
}

TEST_F(EndLayerLooks, TheButtonsArePicturesWithPressedTwinsAndNoWord) {
    struct Case {
        bool won;
        LevelEndLayer::Route route;
        const char* normal;
        const char* pressed;
    };
    using R = LevelEndLayer::Route;
    // Map and Menu expect the same pictures for a win and a fail; Replay is the one route whose
    // pair changes with the result.
    for (const Case c : {Case{true, R::Map, "jsjm_map_a.png", "jsjm_map_b.png"},
                         Case{false, R::Map, "jsjm_map_a.png", "jsjm_map_b.png"},
                         Case{true, R::Menu, "jsjm_menu_a.png", "jsjm_menu_b.png"},
                         Case{false, R::Menu, "jsjm_menu_a.png", "jsjm_menu_b.png"},
                         Case{true, R::Replay, "jsjm_replay_a.png", "jsjm_replay_b.png"},
                         Case{false, R::Replay, "jsjm_retry_a.png", "jsjm_retry_b.png"}}) {
        WinFailLayerInfos info;
        LevelEndLayer* l = LevelEndLayer::layerWithRecord(info, c.won, GameScene::kModeWorld);
        ASSERT_NE(l, nullptr);
        BubbleMenuItem* b = l->button(c.route);
        ASSERT_NE(b, nullptr) << c.normal;
        const EndLayerShown normal = endLayerShown(b->normalImage()), pressed = endLayerShown(b->selectedImage());
        // The whole list is compared, so a second picture under the button's image fails as much
        // as a wrong one.
        EXPECT_EQ(normal.pictures, std::vector<std::string>{c.normal});
        EXPECT_EQ(pressed.pictures, std::vector<std::string>{c.pressed});
        EXPECT_TRUE(endLayerShown(b).texts.empty()) << c.normal;
        EXPECT_GT(b->contentSize().width, 40) << c.normal << ": the picture was loaded";
    }
    EXPECT_STREQ(LevelEndLayer::kReplayWinPicture, "jsjm_replay_a.png");
    EXPECT_STREQ(LevelEndLayer::kReplayFailPicture, "jsjm_retry_a.png");
}

TEST_F(EndLayerLooks, TheLabelsAreTheHeadingTheScoreAndTheGold) {
    WinFailLayerInfos info;
    info.star = 2;
    info.score = 5810;
    info.gold = 8;
    for (bool won : {true, false}) {
        LevelEndLayer* l = LevelEndLayer::layerWithRecord(info, won, GameScene::kModeClassic);
        ASSERT_NE(l, nullptr);
        // The order is that of the tree walk. The score label groups its thousands, so 5810 reads
        // "5,810", while the result text further down keeps the plain number.
        const std::vector<std::string> expected{won ? "Level clear" : "Level failed", "Score", "5,810", "8"};
        EXPECT_EQ(endLayerShown(l).texts, expected);
        EXPECT_EQ(l->headingText(), expected[0]);
        // The same text is expected after a win and a fail: the result line carries the numbers
        // and leaves the outcome to the heading.
        EXPECT_EQ(l->resultText(), "Stars 2   Score 5810   Gold 8");
    }
}
