// The VIP screen on the content kit's bundle with the fixed frame clock and taps through the real
// dispatcher: the saved bonus shown on opening, choosing saves at once and jumps the check mark, choosing the
// shown bonus again changes nothing on screen, the menus are off for the first 0.3 s, and back leaves 0.3 s
// after the exit moves begin. Both screen heights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DressFixture.h"
#include "harness/BotButtons.h"
#include "menus/CCMenu.h"
#include "sprites/CCSpriteFrameCache.h"

namespace viptest {

using dressfixture::WriteCounter;

template <class Base>
class VipTestOn : public Base {
protected:
    static bool showsFrame(CCSprite* s, const char* frame) {
        CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
        return s && f && s->isFrameDisplayed(f);
    }
    // The cloud's text stands at the cloud's centre plus the bonus's offset.
    void expectText(int bonus) {
        CCSprite* text = this->vip->helpTxt();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(showsFrame(text, VipLayer::kBonus[bonus].text)) << bonus;
        CCNode* cloud = this->vip->getChildByTag(VipLayer::kTagCloud);
        ASSERT_EQ(text->parent(), cloud);
        EXPECT_FLOAT_EQ(text->position().x, cloud->contentSize().width / 2 + VipLayer::kBonus[bonus].textOffset.x);
        EXPECT_FLOAT_EQ(text->position().y, cloud->contentSize().height / 2 + VipLayer::kBonus[bonus].textOffset.y);
    }
    float dy() const { return this->windowHeight() > 480 ? 44.0f : 0.0f; }
};

class VipTest : public VipTestOn<dressfixture::DressFixture> {};
class TallVipTest : public VipTestOn<dressfixture::TallDressFixture> {};

TEST_F(VipTest, AFreshPlayerSeesBonusZeroCheckedWithItsText) {
    openVip();
    advance(1.2);
    EXPECT_EQ(save()->selectedBonus(), 0);
    EXPECT_TRUE(showsFrame(vip->selected(), "duigou1-vip.png"));
    EXPECT_FLOAT_EQ(vip->selected()->position().x, 144.25f);
    EXPECT_FLOAT_EQ(vip->selected()->position().y, 168.0f);
    expectText(0);
    for (int b = 0; b < VipLayer::kBonuses; ++b) {
        CCMenuItem* button = vip->bonusButton(b);
        ASSERT_NE(button, nullptr) << b;
        EXPECT_EQ(button->tag(), VipLayer::kTagBonusBase + b);
        EXPECT_FLOAT_EQ(button->position().x, VipLayer::kBonus[b].buttonAt.x);
        EXPECT_FLOAT_EQ(button->position().y, VipLayer::kBonus[b].buttonAt.y);
    }
    // Everything has risen into place and the girl stands at her place.
    EXPECT_FLOAT_EQ(vip->menu1()->position().y, 0);
    EXPECT_FLOAT_EQ(vip->girl()->position().x, 238.25f);
    EXPECT_FLOAT_EQ(vip->getChildByTag(VipLayer::kTagTable)->position().y, 109.5f);
}

TEST_F(VipTest, TappingABonusSavesItAtOnceAndJumpsTheCheckMarkAndReopeningShowsIt) {
    struct Case {
        int bonus;
        CGPoint check;
    };
    for (const Case c : {Case{3, {255.75f, 69.5f}}, Case{1, {267.75f, 175.5f}}, Case{2, {136.25f, 70.5f}}, Case{0, {144.25f, 168.0f}}}) {
        SCOPED_TRACE(c.bonus);
        openVip();
        advance(1.2);
        WriteCounter writes;
        tapOn(vip->bonusButton(c.bonus));
        EXPECT_EQ(save()->selectedBonus(), c.bonus);
        EXPECT_EQ(writes.count, 1);
        // No animation: in place in the frame of the tap.
        EXPECT_EQ(vip->selected()->numberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(vip->selected()->position().x, c.check.x);
        EXPECT_FLOAT_EQ(vip->selected()->position().y, c.check.y);
        expectText(c.bonus);
        // The saved record holds it, and a new screen shows it once risen.
        GameDataManager::end();
        GameDataManager::singleton()->loadAll();
        ASSERT_TRUE(loadClothesInfos());
        EXPECT_EQ(save()->selectedBonus(), c.bonus);
        openVip();
        advance(0.35);
        EXPECT_FLOAT_EQ(vip->selected()->position().x, c.check.x);
        EXPECT_FLOAT_EQ(vip->selected()->position().y, c.check.y);
        expectText(c.bonus);
    }
    EXPECT_EQ(sounds->effectCount("vipsel.mp3"), 4);
}

TEST_F(VipTest, TappingTheChosenBonusAgainChangesNothingOnScreen) {
    save()->setSelectedBonus(3);
    openVip();
    advance(1.2);
    const CGPoint check = vip->selected()->position();
    CCSprite* text = vip->helpTxt();
    const CGPoint textAt = text->position();
    WriteCounter writes;
    tapOn(vip->bonusButton(3));
    EXPECT_EQ(save()->selectedBonus(), 3);
    EXPECT_EQ(writes.count, 1);  // saved again
    EXPECT_EQ(vip->selected()->position().x, check.x);
    EXPECT_EQ(vip->selected()->position().y, check.y);
    expectText(3);
    EXPECT_EQ(vip->helpTxt()->position().x, textAt.x);
    EXPECT_EQ(vip->helpTxt()->position().y, textAt.y);
}

TEST_F(VipTest, BackDoesNothingInTheFirstThreeTenthsAndLeavesThreeTenthsAfterATap) {
    openVip();
    advance(VipLayer::kMenuOffTime - 0.05);
    EXPECT_FALSE(vip->menu2()->isTouchEnabled());
    EXPECT_FALSE(vip->menu1()->isTouchEnabled());
    tapOn(vip->backButton());
    tapOn(vip->bonusButton(2));
    advance(1.0);
    EXPECT_TRUE(street->calls.empty());
    EXPECT_EQ(save()->selectedBonus(), 0);
    EXPECT_EQ(sounds->effectCount("vipsel.mp3"), 0);
    // Now it takes touches: the exit moves, then the way back.
    openVip();
    advance(VipLayer::kMenuOffTime + 0.05);
    EXPECT_TRUE(vip->menu2()->isTouchEnabled());
    tapOn(vip->backButton());
    EXPECT_GT(vip->girl()->numberOfRunningActions(), 0u);
    advance(VipLayer::kLeaveDelay - 0.05);
    EXPECT_TRUE(street->calls.empty());
    advance(0.1);
    EXPECT_EQ(street->calls, std::vector<std::string>{"toMainLayerFromVip"});
}

TEST_F(VipTest, TheBotKnowsTheBackButtonAndNoBonusButton) {
    openVip();
    const harness::BotButtonRow* row = harness::botButtonRowFor(vip->backButton());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Close);
    // The bonus buttons change the player's choice: the bot leaves them alone.
    for (int b = 0; b < VipLayer::kBonuses; ++b) EXPECT_EQ(harness::botButtonRowFor(vip->bonusButton(b)), nullptr) << b;
}

TEST_F(TallVipTest, OnATallScreenEveryRowStandsFortyFourHigher) {
    save()->setSelectedBonus(3);
    openVip();
    advance(1.2);
    EXPECT_FLOAT_EQ(vip->selected()->position().x, 255.75f);
    EXPECT_FLOAT_EQ(vip->selected()->position().y, 113.5f);
    for (int b = 0; b < VipLayer::kBonuses; ++b)
        EXPECT_FLOAT_EQ(vip->bonusButton(b)->position().y, VipLayer::kBonus[b].buttonAt.y + 44) << b;
    EXPECT_FLOAT_EQ(vip->getChildByTag(VipLayer::kTagTable)->position().y, 153.5f);
    shoot("vip_tall.png");  // the whole screen, for people to look at
    EXPECT_FLOAT_EQ(vip->girl()->position().y, 342.5f);
    EXPECT_FLOAT_EQ(vip->backButton()->position().y, 77.5f);
    expectText(3);
}

}  // namespace viptest
