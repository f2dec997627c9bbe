// The title menu: its buttons in the animation's holders and the menu's order, the sound and music switches,
// the music and sparkles 2.5 s after creation, the tall layout, the help pages disabling and re-enabling the
// buttons, the connect and logout buttons off the screen, the caption rule, and the two bulletin exchanges
// of every creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "anim/AeAnimation.h"
#include "ui/CheatSprite.h"
#include "menu/HelpLayer.h"
#include "menu/MainMenuLayer.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/BulletinLoadingLayer.h"
#include "particles/CCParticleSystemQuad.h"

namespace {

// A fixture for the title menu, written once for both screen heights: the base class decides
// whether the scene is short or tall. A test calls open() to put a new hub on screen and get its
// title layer, then moves time with advance() against the clock now and reads what was played from
// sounds. The helpers look at the layer's own children instead of asking the layer, so they also
// see pictures and sparkles it has no accessor for.
template <class Base>
class TitleBase : public Base {
protected:
    // Each call builds a new hub and repoints hub, so a title pointer from an earlier call belongs
    // to the earlier hub. start() is reached through this-> because it comes from a base that
    // depends on the template parameter.
    MainMenuLayer* open() {
        hub = MenuScene::node();
        this->start(hub);
        return hub->mainMenuLayer();
    }
    // The particle systems of the layer, in child order.
    static std::vector<CCParticleSystemQuad*> sparkles(CCNode* layer) {
        // The order must be kept: the tests tell the sparkles apart by index, [0] being the play
        // one and [1] the first list one.
        std::vector<CCParticleSystemQuad*> out;
        for (NSObject* o : *layer->children())
            if (auto* p = dynamic_cast<CCParticleSystemQuad*>(o)) out.push_back(p);
        return out;
    }
    // Children of the layer showing the archive picture `name` (the texture a CheatSprite of it gets).
    static int picturesOf(CCNode* layer, const char* name) {
        // The match is by texture pointer, so it relies on a second load of the same name giving
        // the same texture object.
        CheatSprite* probe = CheatSprite::spriteWithFile(name);
        // -1 keeps a picture that cannot be loaded apart from one that is loaded but not shown, so
        // a check for 0 fails instead of passing by accident.
        if (!probe) return -1;
        int n = 0;
        for (NSObject* o : *layer->children())
            if (auto* s = dynamic_cast<CCSprite*>(o); s && s->texture() == probe->texture()) ++n;
        return n;
    }
    // Where the file puts a sparkle.
    static CGPoint filePosition(const char* file) {
        // The particle system is made only to read its position and is never added to a scene; a
        // file that gives none yields (-1, -1).
        CCParticleSystemQuad* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(file);
        return p ? p->position() : ccp(-1, -1);
    }

    MenuScene* hub = nullptr;
};
using TitleFixture = TitleBase<scenetest::SceneFixture>;
using TallTitleFixture = TitleBase<scenetest::TallSceneFixture>;

TEST_F(TitleFixture, TheMenuHoldsPlayHelpSoundAndMusicInOrderAndTheSocialButtonsStayOff) {
    MainMenuLayer* title = open();
    ASSERT_NE(title, nullptr);
    CCMenu* menu = title->menu();
    ASSERT_NE(menu, nullptr);
    // The exact count has to hold before the indexed reads below, and it also rules out a fifth
    // button in the menu.
    ASSERT_EQ(menu->children()->count(), 4u);
    EXPECT_EQ(menu->children()->objectAtIndex(0), title->playItem());
    EXPECT_EQ(menu->children()->objectAtIndex(1), title->helpItem());
    EXPECT_EQ(menu->children()->objectAtIndex(2), title->soundToggle());
    EXPECT_EQ(menu->children()->objectAtIndex(3), title->musicToggle());
    EXPECT_EQ(title->soundToggle()->tag(), 1159);
    EXPECT_EQ(title->musicToggle()->tag(), 1160);
    // The buttons stand in the animation's holders of their names.
    AeAnimation* ae = title->animation();
    ASSERT_NE(ae, nullptr);
    // These compare pointers: the lookup by holder name must return the very button the layer
    // hands out, not another sprite with the same picture.
    EXPECT_EQ(ae->getSpriteWithFilename("#zcd_play_a.png"), title->playItem());
    EXPECT_EQ(ae->getSpriteWithFilename("#Help_a.png"), title->helpItem());
    EXPECT_EQ(ae->getSpriteWithFilename("#sound.png"), title->soundToggle());
    EXPECT_EQ(ae->getSpriteWithFilename("#music.png"), title->musicToggle());
    EXPECT_EQ(ae->getSpriteWithFilename("#Logout_gunzi.png"), title->gun());
    // Connect and logout are built but belong to no menu, so nothing shows them.
    ASSERT_NE(title->connectItem(), nullptr);
    ASSERT_NE(title->logOutItem(), nullptr);
    EXPECT_EQ(title->connectItem()->parent(), nullptr);
    EXPECT_EQ(title->logOutItem()->parent(), nullptr);
    // Not logged in: the connect look, the logout and its decoration hidden.
    EXPECT_TRUE(title->connectItem()->isVisible());
    EXPECT_FALSE(title->logOutItem()->isVisible());
    EXPECT_FALSE(title->gun()->isVisible());
}

// The position is half the button's size plus the caption's start minus the button's start. It
// needs no scene, so this is a plain TEST.
TEST(TitleCaption, ACaptionSitsAtHalfTheButtonPlusTheStartDifference) {
    struct Case {
        CGSize button;
        CGPoint buttonStart, captionStart, want;
    };
    // With equal starts the caption lands in the button's middle, wherever the button stands. In
    // the second row the difference is (12.5, -5), so (45, 20) becomes (57.5, 15); in the third
    // (30, 15) plus (-10, 8) gives (20, 23).
    const Case cases[] = {
        {CGSizeMake(90, 40), ccp(100, 200), ccp(100, 200), ccp(45, 20)},
        {CGSizeMake(90, 40), ccp(100, 200), ccp(112.5f, 195), ccp(57.5f, 15)},
        {CGSizeMake(60, 30), ccp(0, 0), ccp(-10, 8), ccp(20, 23)},
    };
    for (const Case& c : cases) {
        const CGPoint got = MainMenuLayer::captionPosition(c.button, c.buttonStart, c.captionStart);
        EXPECT_FLOAT_EQ(got.x, c.want.x);
        EXPECT_FLOAT_EQ(got.y, c.want.y);
    }
}

TEST_F(TitleFixture, TheSwitchesStartFromTheSaveAndOnlySwitchingOnClicks) {
    struct Case {
        bool on;
        unsigned index;
    };
    // Index 0 is on and 1 is off. Sound and music are set opposite to each other, so a toggle that
    // read the other one's switch would fail: with sound off the indexes are 1 and 0.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.on);
        SoundManager::singleton()->soundEnable(c.on);
        SoundManager::singleton()->musicEnable(!c.on);
        MainMenuLayer* title = open();
        EXPECT_EQ(title->soundToggle()->selectedIndex(), c.index);
        EXPECT_EQ(title->musicToggle()->selectedIndex(), 1 - c.index);
    }
    // Sound off: the first press switches it on with the click, the second off without a sound.
    SoundManager::singleton()->soundEnable(false);
    // The last round left the sound on, so a new title is opened after switching it off to start
    // from index 1.
    MainMenuLayer* title = open();
    CCMenuItemToggle* sound = title->soundToggle();
    ASSERT_EQ(sound->selectedIndex(), 1u);
    // Forgets what was recorded so far, so that the list below holds the sounds of this one press.
    sounds->clear();
    sound->activate();
    EXPECT_EQ(sound->selectedIndex(), 0u);
    EXPECT_TRUE(SoundManager::switchStore()->soundEnable());
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"menuClick2.mp3"});
    sounds->clear();
    sound->activate();
    EXPECT_EQ(sound->selectedIndex(), 1u);
    EXPECT_FALSE(SoundManager::switchStore()->soundEnable());
    EXPECT_TRUE(sounds->effects().empty());
    // The music switch leaves the sound alone.
    CCMenuItemToggle* music = title->musicToggle();
    // The state is read from the store, not assumed, so the check is only that one press flips it.
    const bool musicWas = SoundManager::switchStore()->musicEnable();
    music->activate();
    EXPECT_NE(SoundManager::switchStore()->musicEnable(), musicWas);
    EXPECT_FALSE(SoundManager::switchStore()->soundEnable());
}

TEST_F(TitleFixture, TheMusicAndTheFirstSparklesComeAfterTwoAndAHalfSeconds) {
    SoundManager::singleton()->musicEnable(true);
    MainMenuLayer* title = open();
    // Later steps subtract the time already spent since this point, so the rounding of one
    // advance() does not add to the next.
    const double created = now;
    advance(2.4 - (now - created));
    EXPECT_EQ(sounds->musicStarts("bg1.m4a"), 0);
    EXPECT_TRUE(sparkles(title).empty());
    // About 2.4 s have gone by, so this moves on by about 0.2 s. The checks at 2.4 and 2.6 enclose
    // the 2.5 s mark with 0.1 s to spare on each side.
    advance(2.6 - (now - created));
    EXPECT_EQ(sounds->musicStarts("bg1.m4a"), 1);
    const auto fx = sparkles(title);
    ASSERT_EQ(fx.size(), 2u);  // the play sparkle and the first list sparkle
    for (CCParticleSystemQuad* p : fx) EXPECT_EQ(p->zOrder(), 10);
    // The play sparkle stays on the layer, while a list sparkle removes itself when it has run
    // out.
    EXPECT_FALSE(fx[0]->isAutoRemoveOnFinish());
    EXPECT_TRUE(fx[1]->isAutoRemoveOnFinish());
    // Every 2.5 s another list sparkle; the music is started once.
    advance(5.0 - (now - created) + 0.05);
    EXPECT_EQ(sounds->musicStarts("bg1.m4a"), 1);
    // Only a lower bound holds here: an earlier list sparkle may already have removed itself when
    // the next one comes.
    EXPECT_GE(sparkles(title).size(), 2u);
}

TEST_F(TitleFixture, OnTheShortScreenTheSparklesStandWhereTheFilesSayAndNoBorderArt) {
    MainMenuLayer* title = open();
    advance(2.6);
    const auto fx = sparkles(title);
    ASSERT_EQ(fx.size(), 2u);
    // The expected places are read from the same particle files the layer uses, so a change to the
    // files moves both sides.
    const CGPoint play = filePosition(MainMenuLayer::kPlaySparkle), list = filePosition(MainMenuLayer::kListSparkle);
    EXPECT_FLOAT_EQ(fx[0]->position().y, play.y);
    EXPECT_FLOAT_EQ(fx[1]->position().y, list.y);
    // 0 also shows that the picture could be loaded, since picturesOf gives -1 otherwise.
    EXPECT_EQ(picturesOf(title, "add-main-0.png"), 0);
    EXPECT_EQ(picturesOf(title, "add-main-1.png"), 0);
}

TEST_F(TallTitleFixture, OnTheTallScreenTheSparklesStand44HigherWithTheBorderArt) {
    MainMenuLayer* title = open();
    advance(2.6);
    const auto fx = sparkles(title);
    ASSERT_EQ(fx.size(), 2u);
    const CGPoint play = filePosition(MainMenuLayer::kPlaySparkle), list = filePosition(MainMenuLayer::kListSparkle);
    EXPECT_FLOAT_EQ(fx[0]->position().x, play.x);
    // Only the height moves: the play sparkle keeps the x of its file, and both sparkles go up by
    // the same 44.
    EXPECT_FLOAT_EQ(fx[0]->position().y, play.y + 44);
    EXPECT_FLOAT_EQ(fx[1]->position().y, list.y + 44);
    EXPECT_EQ(picturesOf(title, "add-main-0.png"), 1);
    EXPECT_EQ(picturesOf(title, "add-main-1.png"), 1);
}

TEST_F(TitleFixture, ReturningFromHelpReenablesTheButtonsAndKeepsTheSwitches) {
    SoundManager::singleton()->soundEnable(false);
    MainMenuLayer* title = open();
    const unsigned soundIndex = title->soundToggle()->selectedIndex();
    const unsigned musicIndex = title->musicToggle()->selectedIndex();
    sounds->clear();
    title->helpItem()->activate();
    EXPECT_FALSE(title->menu()->isTouchEnabled());
    // The click is expected in the record even though the sound switch is off at this point.
    EXPECT_EQ(sounds->effectCount("menuClick1.mp3"), 1);
    ASSERT_EQ(countOf<HelpLayer>(title), 1);
    HelpLayer* help = nullptr;
    for (NSObject* o : *title->children())
        if (auto* h = dynamic_cast<HelpLayer*>(o)) help = h;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->zOrder(), 11);
    EXPECT_EQ(help->par(), title);
    advance(0.5);
    // Closing works within the call: the menu takes touches again and the page is off the layer
    // before another frame runs.
    help->cbComfirm();
    EXPECT_TRUE(title->menu()->isTouchEnabled());
    EXPECT_EQ(countOf<HelpLayer>(title), 0);
    EXPECT_EQ(title->soundToggle()->selectedIndex(), soundIndex);
    EXPECT_EQ(title->musicToggle()->selectedIndex(), musicIndex);
}

// The layer is made on its own, without a hub or a running scene, so the exchanges must come from
// creation and not from entering. The whole list is compared, which fixes the number and the order
// of the requests; the second visit shows that they are not made just once per run.
TEST_F(TitleFixture, EveryCreationStartsTheBulletinsThenTheRedeemPermission) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        MainMenuLayer* title = MainMenuLayer::node();
        ASSERT_NE(title, nullptr);
        std::vector<int> methods;
        for (NSObject* o : *title->children())
            if (auto* b = dynamic_cast<BulletinLoadingLayer*>(o)) {
                methods.push_back(b->requestMethod());
                EXPECT_EQ(b->zOrder(), 99);
            }
        EXPECT_EQ(methods, (std::vector<int>{1, 5}));
    }
}

}  // namespace
