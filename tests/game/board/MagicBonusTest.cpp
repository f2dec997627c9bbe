// Bonus drops: the hit radius, drops off their layer, kinds and their effects, lifetimes, the hit and fade
// sounds with the VIP gold drop, and archived drops good and bad.
#include <cmath>
#include <optional>

#include "BoardTestSupport.h"
#include "platform/FileRead.h"
#include "KeyCoder.h"
#include "app/GamePropInfo.h"
#include "app/GameSaveInfos.h"
#include "app/MorvantSettingEngine.h"
#include "math/CGGeometry.h"
#include "nodes/CCLayer.h"
#include "play/MagicBonus.h"
#include "support/NSData.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSString.h"

using boardtest::BoardTest;
using boardtest::drawFor;

namespace {
// A drop record as a file may carry it (any value may be left out), decoded: nil when refused.
MagicBonus* decoded(std::optional<int> kind, std::optional<std::string> pos, std::optional<double> life) {
    // Each value goes into the coder only when given, so a test can leave out one key and see how
    // the drop reads its absence.
    obeltest::KeyCoder c;
    if (kind) c.ints["key_magicbonusname"] = *kind;
    if (pos) c.objects["key_magicbonuspos"] = NSString::stringWithString(*pos);
    if (life) c.floats["key_magicbonuslifetime"] = *life;
    return obeltest::decodedWith<MagicBonus>(c);
}

// Answers nullptr for missing data and, through the dynamic_cast, for an archive whose root is
// some other class, so a caller needs just one null check.
MagicBonus* unarchive(NSData* d) { return d ? dynamic_cast<MagicBonus*>(NSKeyedUnarchiver::unarchiveObjectWithData(d)) : nullptr; }
}  // namespace

// Adds nothing to BoardTest but a suite name; the scene, the recorded sounds and the scripted
// draws used below come from that fixture.
class MagicBonusTest : public BoardTest {};

// The drop stands at (100, 200), so a test point's distance along one axis is its offset from
// there: 128.2 is 28.2 away and hits, 128.21 is 28.21 away and misses.
TEST_F(MagicBonusTest, APointAt282HitsAndAt2821DoesNot) {
    MagicBonus* drop = MagicBonus::bonusWithPosition(ccp(100, 200), 0);
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->hit(ccp(100, 200)));  // not on a layer yet
    drop->addToLayer(scene(), 7);
    EXPECT_EQ(sounds->effectCount("magicbonusclear.mp3"), 1);
    EXPECT_EQ(drop->body()->parent(), scene());
    EXPECT_EQ(drop->body()->zOrder(), 7);
    EXPECT_EQ(drop->body()->position(), ccp(100, 200));
    struct Case { CGPoint p; bool hit; };
    // As floats, 128.2 lies just under and 171.8 just over the decimal value, so both distances
    // come out slightly below 28.2 and rounding can't push them outside the radius.
    const Case cases[] = {{ccp(128.2f, 200), true}, {ccp(128.21f, 200), false}, {ccp(100, 171.8f), true},
                          {ccp(100, 171.79f), false}, {ccp(100, 200), true}};
    for (const Case& c : cases) EXPECT_EQ(drop->hit(c.p), c.hit) << c.p.x << "," << c.p.y;
    // A hit needs a body on a parent: once it is taken off, even the drop's own centre misses, as
    // it did before the drop was added.
    drop->body()->removeFromParentAndCleanup(true);
    EXPECT_FALSE(drop->hit(ccp(100, 200)));
}

TEST_F(MagicBonusTest, NewDropsAreKindFiveOrSixAndLiveTheSettingsTime) {
    // The scripted draw decides the kind, with the split at one half: 0.49 gives kind 5, and 0.5
    // itself already gives kind 6.
    script({drawFor(0.49)});
    EXPECT_EQ(MagicBonus::bonusWithPosition(ccp(0, 0), 3)->name(), 5);
    script({drawFor(0.5)});
    MagicBonus* six = MagicBonus::bonusWithPosition(ccp(0, 0), 3);
    EXPECT_EQ(six->name(), 6);
    EXPECT_EQ(six->lifeTime(), MorvantSettingEngine::sharedEngine()->gamePropInfo()->getFirstExistTime());
    EXPECT_EQ(six->convertToEffect(), 0);
    // A drop takes its lifetime when it is made, so the flag has to be set before each creation: 8
    // s with it on, 12 s with it off.
    MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsAddExistTime(true);
    EXPECT_EQ(MagicBonus::bonusWithPosition(ccp(0, 0), 3)->lifeTime(), 8.0f);
    MorvantSettingEngine::sharedEngine()->gamePropInfo()->setIsAddExistTime(false);
    // The flag stays off from here, so the settings answer 12 s and the 8 s of the tutorial drop
    // below can't have come from them.
    EXPECT_EQ(MagicBonus::bonusWithPosition(ccp(0, 0), 3)->lifeTime(), 12.0f);
    // The tutorial drop lives 8 s whatever the settings say.
    MagicBonus* guide = MagicBonus::bonusForGuideWithPosition(ccp(5, 6));
    EXPECT_EQ(guide->name(), 5);
    EXPECT_EQ(guide->lifeTime(), 8.0f);
    EXPECT_EQ(guide->corePosition(), ccp(5, 6));
}

TEST_F(MagicBonusTest, ARestoredKindTwoGivesTheStopEffect) {
    // Indexed by kind: 0 gives effect 4, 1 gives 1, 2 gives 3 and 3 gives 6, while kinds 4 to 6
    // give 0, no effect.
    const int effects[] = {4, 1, 3, 6, 0, 0, 0};
    for (int kind = 0; kind <= 6; ++kind) {
        // 40.5 and 3.25 have exact float values, so the reads below can be compared without a
        // tolerance.
        MagicBonus* d = decoded(kind, "{40.5, 300}", 3.25);
        ASSERT_NE(d, nullptr) << kind;
        EXPECT_EQ(d->name(), kind);
        EXPECT_EQ(d->convertToEffect(), effects[kind]) << kind;
        EXPECT_EQ(d->corePosition(), ccp(40.5f, 300));
        EXPECT_EQ(d->lifeTime(), 3.25f);
        EXPECT_EQ(d->body()->name(), kind);
    }
    // Our own archive round-trips.
    MagicBonus* guide = MagicBonus::bonusForGuideWithPosition(ccp(12.25f, 99));
    // Moves the lifetime off the 8 s it was made with, so the 2.5 read back must come from the
    // archive and not from a default set while decoding.
    guide->setLifeTime(2.5f);
    MagicBonus* back = unarchive(NSKeyedArchiver::archivedDataWithRootObject(guide));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), 5);
    EXPECT_EQ(back->corePosition(), ccp(12.25f, 99));
    EXPECT_EQ(back->lifeTime(), 2.5f);
}

TEST_F(MagicBonusTest, BadArchivedDropsAreRefusedOrClamped) {
    // Kinds run from 0 to 6; 7 and -1 are the nearest values outside that range.
    EXPECT_EQ(decoded(7, "{1, 2}", 1), nullptr);
    EXPECT_EQ(decoded(-1, "{1, 2}", 1), nullptr);
    // A place has no default: without one the whole drop is refused, unlike the missing kind
    // further down.
    EXPECT_EQ(decoded(5, std::nullopt, 1), nullptr);
    EXPECT_EQ(decoded(5, "{1; 2}", 1), nullptr);
    EXPECT_EQ(decoded(5, "{1, nan}", 1), nullptr);
    EXPECT_NE(decoded(6, "{1, 2}", 1), nullptr);
    // Places up to 100000 points off either axis, and not one beyond.
    EXPECT_NE(decoded(5, "{100000, -100000}", 1), nullptr);
    EXPECT_EQ(decoded(5, "{100001, 2}", 1), nullptr);
    EXPECT_EQ(decoded(5, "{1, -100001}", 1), nullptr);
    EXPECT_EQ(decoded(5, "{1e30, 2}", 1), nullptr);
    MagicBonus* noKind = decoded(std::nullopt, "{1, 2}", 1);
    ASSERT_NE(noKind, nullptr);  // a missing integer reads as 0
    EXPECT_EQ(noKind->name(), 0);
    // A bad lifetime doesn't refuse the drop but is brought into 0 to kMaxLifeTime: NaN and -4
    // become 0, and 1e9 becomes the maximum.
    EXPECT_EQ(decoded(5, "{1, 2}", std::nan(""))->lifeTime(), 0.0f);
    EXPECT_EQ(decoded(5, "{1, 2}", 1e9)->lifeTime(), MagicBonus::kMaxLifeTime);
    EXPECT_EQ(decoded(5, "{1, 2}", -4)->lifeTime(), 0.0f);
}

TEST_F(MagicBonusTest, HitAndFadeSoundsAndTheVipGoldDrop) {
    // The save infos are asked for after loadAll, and the bonus selected in them decides whether
    // the gold drop plays.
    GameDataManager::singleton()->loadAll();
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    ASSERT_NE(save, nullptr);
    struct Case {
        int selected, kind;
        bool hit, classic;
        int gold;
        float pitch;
    };
    // Gold needs the right selected bonus: rows one and three differ in that alone, and 5 plays it
    // where 2 doesn't. A hit sounds at pitch 1.3 and a fade at 0.7.
    const Case cases[] = {
        {2, 5, true, true, 0, 1.3f},  {2, 6, true, true, 0, 1.3f}, {5, 5, true, true, 1, 1.3f},
        {6, 6, true, false, 0, 1.3f}, {6, 6, false, true, 0, 0.7f},
    };
    for (const Case& c : cases) {
        save->setSelectedBonus(c.selected);
        sounds->clear();
        MagicBonus* d = decoded(c.kind, "{100, 100}", 5);
        ASSERT_NE(d, nullptr);
        // A fresh layer for each case, so its child count holds this drop's nodes and nothing left
        // by the case before.
        CCLayer* layer = CCLayer::node();
        scene()->addChild(layer);
        d->addToLayer(layer, 7);
        const unsigned before = layer->children()->count();  // the body and its appear burst
        d->remove(c.hit, c.classic);
        EXPECT_EQ(d->body()->parent(), nullptr);
        EXPECT_EQ(sounds->effectCount("streetgolddrop.mp3"), c.gold) << c.selected << "/" << c.kind;
        // The body left, the burst came, and the gold drop when it plays.
        EXPECT_EQ(layer->children()->count(), before - 1 + 1 + c.gold);
        // The appearing drop plays the same sound file, so a count of the name would prove
        // nothing; the search looks for a request with this removal's pitch.
        bool pitched = false;
        for (const auto& r : sounds->requests())
            if (r.name == "magicbonusclear.mp3" && r.pitch == c.pitch) pitched = true;
        EXPECT_TRUE(pitched) << c.pitch;
    }
}

TEST_F(MagicBonusTest, ADropArchivedByAnotherWriterComesBackWithItsEffect) {
    // A hand-written XML keyed archive (the fuzz target's seed): kind 2 at {120, 200}, 4.5 s left.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(platform::readFile(std::string(OBEL_TEST_DATA_DIR) + "/magicbonus.plist", 1 << 16, bytes), platform::FileRead::Ok);
    auto* drop = dynamic_cast<MagicBonus*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->name(), 2);
    // Kind 2 gives effect 3, as in the table of the restored kinds above.
    EXPECT_EQ(drop->convertToEffect(), 3);
    EXPECT_EQ(drop->corePosition(), ccp(120, 200));
    EXPECT_EQ(drop->lifeTime(), 4.5f);
}
