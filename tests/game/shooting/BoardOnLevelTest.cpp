// The board pieces from the level controller's side: the end warning with two chains near their holes, a
// flight of balloons and the list that forgets them, saved balloons with a bad one, bonus drops that come and
// fade, a cloud added at a place.
#include "ShootingTestSupport.h"
#include "math/CGGeometry.h"
#include "play/Balloon.h"
#include "play/Cloud.h"
#include "play/EndHead.h"
#include "play/MagicBonus.h"
#include "support/NSDictionary.h"
#include "support/NSString.h"
#include "support/NSValue.h"

using shoottest::ShootTest;

TEST_F(ShootTest, OneWarningSoundPer11SecondsWithBothChainsNearTheirEnds) {
    startLevel(4, 4);  // two paths
    ASSERT_NE(layer->endHeadLayer1, nullptr);
    ASSERT_NE(layer->endHeadLayer2, nullptr);
    layer->schedule(schedule_selector(GameLayer::playEndWaringSound));
    advance(0.5);
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 0);  // hidden: silent
    layer->showEndHeads(1);
    layer->showEndHeads(2);
    layer->showEndHeads(1);  // again: nothing more
    frame();
    frame();
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 1);  // at once
    advance(1.1 - 2 * kFrame);
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 1);
    advance(2 * kFrame);
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 2);
    advance(2.2);
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 4);
    // One chain falls back: the other still warns; both back: silence, the timer kept.
    layer->hideEndHeads(1);
    advance(1.1);
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 5);
    layer->hideEndHeads(2);
    advance(3);
    EXPECT_EQ(sounds->effectCount("endWarning.mp3"), 5);
}

TEST_F(ShootTest, AFlightIsFifteenBalloonsAndTheListForgetsThoseThatLeave) {
    startLevel(0, 1);
    layer->addBalloonWithArray(nullptr);
    ASSERT_EQ(layer->balloonArray_->count(), 15u);
    auto* first = static_cast<Balloon*>(layer->balloonArray_->objectAtIndex(0));
    EXPECT_EQ(first->parent(), layer);
    EXPECT_EQ(first->zOrder(), GameLayer::kZBalloon);
    EXPECT_EQ(first->delegate(), static_cast<BalloonRemoveDelegate*>(layer));
    // Saved balloons: one per good dictionary, a bad one skipped.
    CCArray* saved = CCArray::array();
    saved->addObject(first->saveDic());
    NSMutableDictionary* bad = NSMutableDictionary::dictionaryWithDictionary(first->saveDic());
    bad->setObject(NSString::stringWithString("{x, y}"), "key_position");
    saved->addObject(bad);
    saved->addObject(NSString::stringWithString("not a dictionary"));
    layer->addBalloonWithArray(saved);
    EXPECT_EQ(layer->balloonArray_->count(), 16u);
    // Every balloon is gone from the list within its 20 s delay and 35 s rise.
    advance(56);
    EXPECT_EQ(layer->balloonArray_->count(), 0u);
}

TEST_F(ShootTest, DropsComeAtGiftPointsAndFadeWhenTheirTimeIsUp) {
    startLevel(2, 4);  // gift points
    ASSERT_TRUE(map->gifts() && map->gifts()->count() > 0);
    layer->createMagicBonus(20);
    MagicBonus* drop = layer->magicBonusDrop();
    ASSERT_NE(drop, nullptr);
    bool atGift = false;
    for (NSObject* o : *map->gifts()) atGift |= static_cast<NSValue*>(o)->CGPointValue() == drop->corePosition();
    EXPECT_TRUE(atGift);
    EXPECT_EQ(drop->body()->parent(), layer);
    EXPECT_EQ(drop->body()->zOrder(), GameLayer::kZMagicBonus);
    // None while the first tutorial step runs.
    Ref<MagicBonus> keep = drop;
    layer->freshHelpClearProcessing = true;
    layer->createMagicBonus(20);
    EXPECT_EQ(layer->magicBonusDrop(), drop);
    layer->freshHelpClearProcessing = false;
    // Its life runs down in play.
    sounds->clear();
    layer->updateMagicBonusLife(drop->lifeTime() - 0.01f);
    EXPECT_EQ(layer->magicBonusDrop(), drop);
    layer->updateMagicBonusLife(0.02f);
    EXPECT_EQ(layer->magicBonusDrop(), nullptr);
    EXPECT_EQ(keep->body()->parent(), nullptr);
    bool faded = false;
    for (const auto& r : sounds->requests()) faded |= r.name == "magicbonusclear.mp3" && r.pitch == 0.7f;
    EXPECT_TRUE(faded);
}

// One drop at a time: a new drop takes the field from one still there, which fades as a drop whose time is
// up does and is given back (a drop only forgotten would stay on the field for ever, hittable).
TEST_F(ShootTest, ANewDropFadesOutAndReleasesTheOneStillOnTheField) {
    startLevel(2, 4);
    layer->createMagicBonus(20);
    Ref<MagicBonus> first = layer->magicBonusDrop();
    ASSERT_NE(first, nullptr);
    const uint32_t held = first->retainCount();
    sounds->clear();
    layer->createMagicBonus(20);
    MagicBonus* second = layer->magicBonusDrop();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(first->retainCount(), held - 1) << "the controller's reference is given back";
    EXPECT_EQ(first->body()->parent(), nullptr) << "the old drop left the field";
    EXPECT_EQ(second->body()->parent(), layer);
    int faded = 0;
    for (const auto& r : sounds->requests()) faded += r.name == "magicbonusclear.mp3" && r.pitch == 0.7f;
    EXPECT_EQ(faded, 1);
}

TEST_F(ShootTest, ACloudAddedAtAPlaceDriftsInItsHolder) {
    startLevel(0, 1);
    layer->addCloudWithPos(ccp(160, 380));
    ASSERT_EQ(layer->cloudArray_->count(), 1u);
    auto* cloud = static_cast<Cloud*>(layer->cloudArray_->objectAtIndex(0));
    EXPECT_EQ(cloud->cloudColor(), 1);
    EXPECT_TRUE(cloud->isMutable());
    ASSERT_NE(cloud->topCloud(), nullptr);
    EXPECT_EQ(cloud->parent(), cloud->topCloud()->parent());
    EXPECT_EQ(cloud->parent()->parent(), layer);
    EXPECT_EQ(cloud->parent()->zOrder(), GameLayer::kZCloud);
    EXPECT_EQ(cloud->position(), ccp(160, 380));
    advance(1);
    EXPECT_GT(cloud->position().x, 160);
    EXPECT_EQ(cloud->topCloud()->position(), cloud->position());
}
