// The girl figure and the clothes catalogue: the slots a redraw and a try-on visit, the pieces a part adds
// (pictures, depths, places at both sizes), the blinking face, a worn id the catalogue lacks, the shipped
// catalogue, and the catalogue reader's bad records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "app/ArchiveExtensions.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "menu/Girl.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"
#include "support/NSDictionary.h"
#include "support/NSData.h"
#include "ScreenshotFiles.h"

namespace {

using Slots = std::vector<int32_t>;

// Gives the figure tests their shared helpers: the texture and piece lookups read state the figure
// has already built, while the catalogue and clothes helpers change the shared game data and the
// save. A test sets up the catalogue or the worn set first, then makes a Girl, whose drawn slots,
// child sprites and textures it compares. The reader tests further down need no figure: they feed
// JSON text straight to clothesInfosFromBytes and count what was kept and skipped. The picture
// test at the end compares screenshots instead of objects.
class GirlFixture : public menustest::MenusFixture {
protected:
    // Only looks in the texture cache and loads nothing, so it gives null for a picture no one has
    // loaded yet. Make the figure before asking.
    static CCTexture2D* clothesTexture(const std::string& member) {
        return CCTextureCache::sharedTextureCache()->textureForKey(
            archiveTextureKey(member, resourceArchivePath(kClothesArchiveName)));
    }
    // Lists the child sprites in the order the children array holds them. It needs a figure with a
    // children array, and the cast relies on every child being a sprite.
    static std::vector<CCSprite*> pieces(Girl* g) {
        std::vector<CCSprite*> out;
        for (NSObject* o : *g->children()) out.push_back(static_cast<CCSprite*>(o));
        return out;
    }
    // An id the catalogue lacks counts as 0 pieces, so sums over several slots need no special
    // case.
    static int pieceCountOf(int32_t type, int32_t id) {
        GirlPartInfo* p = clothesInfoOf(type, id);
        return p ? p->pieceCount : 0;
    }
    // A catalogue of our own in place of the shipped one.
    static void useCatalogue(const std::string& json) {
        // Replaces the catalogue in the shared GameDataManager, so it must run before the figure
        // under test is made.
        GameDataManager::singleton()->setAllClothesInfos(
            clothesInfosFromBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    }
    // Takes the slot first, while the save's setter takes the id first. Id -1 empties the slot.
    void wear(int32_t slot, int32_t id) { save()->setCurrentWearingClothes(id, slot); }
};

TEST_F(GirlFixture, AFreshFigureWearsGarmentZeroHairstyleThreeAndTheBlinkingFaceTwo) {
    Girl* g = Girl::smallGirl();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->girlIsBig());
    EXPECT_EQ(g->texture(), clothesTexture("ClothesSmall/shenzi.png"));
    // Two nulls would also compare equal above, so the texture itself has to be checked.
    EXPECT_NE(g->texture(), nullptr);
    EXPECT_EQ(g->drawnSlots(), (Slots{0, 1, 2, 3, 4, 5}));
    const int garment = pieceCountOf(1, 0), hair = pieceCountOf(4, 3), face = pieceCountOf(5, 2);
    // The indexing below needs these counts: with 2 garment pieces, p[0] and p[1] are the garment
    // and p[2] starts the hairstyle. A garment of 0 pieces would put the hairstyle at p[0].
    ASSERT_GT(garment, 0);
    ASSERT_GT(hair, 0);
    // Exactly one face piece, because p.back() is taken to be the whole face.
    ASSERT_EQ(face, 1);
    const std::vector<CCSprite*> p = pieces(g);
    // The exact sum also shows that slots 0, 2 and 3, though visited, add no sprite to a fresh
    // figure.
    ASSERT_EQ(static_cast<int>(p.size()), garment + hair + face);
    // In slot order: the garment's pieces, the hairstyle's, then the face, which alone runs an action.
    EXPECT_EQ(p[0]->texture(), clothesTexture("ClothesSmall/0-1.png"));
    EXPECT_EQ(p[garment]->texture(), clothesTexture("ClothesSmall/3-1.png"));
    EXPECT_EQ(p.back()->texture(), clothesTexture("ClothesSmall/2-1.png"));
    // Written as i + 1 < size so that the last piece, the face, is left out without subtracting
    // from an unsigned size.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) EXPECT_EQ(p[i]->numberOfRunningActions(), 0u) << i;
    EXPECT_EQ(p.back()->numberOfRunningActions(), 1u);
}

TEST_F(GirlFixture, TheBigFigureTakesTheBigFolder) {
    Girl* g = Girl::bigGirl();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->girlIsBig());
    EXPECT_EQ(g->texture(), clothesTexture("Clothes/shenzi.png"));
    EXPECT_EQ(pieces(g).front()->texture(), clothesTexture("Clothes/0-1.png"));
    // The member names by size and content scale.
    EXPECT_EQ(Girl::memberName("a.png", true, 1), "Clothes/a.png");
    // Four combinations share three folders: the small figure at scale 2 reads the same folder as
    // the big one at scale 1.
    EXPECT_EQ(Girl::memberName("a.png", true, 2), "Clothes-hd/a.png");
    EXPECT_EQ(Girl::memberName("a.png", false, 1), "ClothesSmall/a.png");
    EXPECT_EQ(Girl::memberName("a.png", false, 2), "Clothes/a.png");
}

TEST_F(GirlFixture, ASuitHidesHeadOrnamentAndGarmentAndTryOnsFollowTheSlotRules) {
    struct Case {
        int32_t suitWorn;  // -1 none
        int32_t tryType, tryId;  // tryType -1: a plain redraw
        Slots visited;
    };
    // A suit in slot 2 hides slots 0 and 1. Trying on something for slot 0 or 1 drops the suit
    // from the drawing instead, while trying slots 3 to 5 leaves it on. For example, suit 40 with
    // garment 7 tried gives 0, 1, 3, 4, 5, but with glasses 9 tried it gives 2, 3, 4, 5.
    const Case cases[] = {
        {40, -1, 0, {2, 3, 4, 5}},
        {-1, -1, 0, {0, 1, 2, 3, 4, 5}},
        {40, 1, 7, {0, 1, 3, 4, 5}},        // the tried garment shows instead of the suit
        {40, 0, 50, {0, 1, 3, 4, 5}},
        {-1, 1, 7, {0, 1, 2, 3, 4, 5}},
        {40, 2, -1, {0, 1, 2, 3, 4, 5}},    // trying no suit draws all slots
        {-1, 2, -1, {0, 1, 2, 3, 4, 5}},
        {-1, 2, 40, {2, 3, 4, 5}},
        {40, 3, 9, {2, 3, 4, 5}},
        {40, 4, 10, {2, 3, 4, 5}},
        {40, 5, 1, {2, 3, 4, 5}},
        {-1, 5, 1, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.suitWorn) + " try " + std::to_string(c.tryType) + ":" + std::to_string(c.tryId));
        // Set in every round, -1 included, because the save keeps the suit of the case before.
        wear(2, c.suitWorn);
        Girl* g = Girl::smallGirl();
        if (c.tryType >= 0) g->changePart(c.tryType, c.tryId);
        EXPECT_EQ(g->drawnSlots(), c.visited);
        // A try-on is not saved; refresh goes back to the saved set.
        g->refresh();
        EXPECT_EQ(g->drawnSlots(), c.suitWorn != -1 ? (Slots{2, 3, 4, 5}) : (Slots{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(save()->clothesCurrentWearing(2), c.suitWorn);
    }
}

TEST_F(GirlFixture, ASuitsPiecesReplaceTheGarmentsOnTheFigure) {
    wear(2, 40);
    Girl* g = Girl::smallGirl();
    // The garment is missing from this sum because the suit hides slot 1; hairstyle and face keep
    // their defaults.
    const int expected = pieceCountOf(2, 40) + pieceCountOf(4, 3) + pieceCountOf(5, 2);
    EXPECT_EQ(static_cast<int>(pieces(g).size()), expected);
    for (CCSprite* s : pieces(g)) EXPECT_NE(s->texture(), clothesTexture("ClothesSmall/0-1.png"));
}

TEST_F(GirlFixture, EachPieceTakesItsPictureDepthAndScaledPlace) {
    // Garment 0 (of the shipped archive, whose pictures exist) given three pieces of our own.
    useCatalogue(R"([{"id": 0, "type": 1, "cost": 0, "pieces": [{"z": 7, "x": 200, "y": 100},
                                                                 {"z": -2, "x": 10, "y": 20},
                                                                 {"z": 3, "x": 0, "y": 0}]}])");
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big" : "small");
        Girl* g = big ? Girl::bigGirl() : Girl::smallGirl();
        const std::vector<CCSprite*> p = pieces(g);
        ASSERT_EQ(p.size(), 3u);  // hairstyle and face are not in this catalogue: they draw nothing
        const std::string folder = big ? "Clothes/" : "ClothesSmall/";
        EXPECT_EQ(p[0]->zOrder(), 7);
        EXPECT_EQ(p[1]->zOrder(), -2);
        EXPECT_EQ(p[2]->zOrder(), 3);
        // The children are sorted by depth when drawn; the pictures follow the piece order.
        for (CCSprite* s : p) {
            // Finds the piece from its depth, which works only because the three depths differ: 7
            // is the first piece, -2 the second, 3 the third. Picture numbers start at 1, so the
            // first piece uses 0-1.png.
            const int k = s->zOrder() == 7 ? 1 : s->zOrder() == -2 ? 2 : 3;
            EXPECT_EQ(s->texture(), clothesTexture(folder + "0-" + std::to_string(k) + ".png")) << k;
            if (k == 1) {
                // Places are scaled by 0.43 for the big figure and by half of that for the small
                // one: x 200 gives 86 and 43, y 100 gives 43 and 21.5.
                EXPECT_FLOAT_EQ(s->position().x, big ? 86.f : 43.f);
                EXPECT_FLOAT_EQ(s->position().y, big ? 43.f : 21.5f);
            }
        }
    }
}

TEST_F(GirlFixture, AWornIdTheCatalogueLacksDrawsNothingInItsSlot) {
    const std::size_t before = pieces(Girl::smallGirl()).size();
    wear(3, 999);   // glasses unknown to the catalogue
    wear(1, 12345); // a garment unknown
    Girl* g = Girl::smallGirl();
    // An unknown id still has its slot visited; the slot just adds no pieces.
    EXPECT_EQ(g->drawnSlots(), (Slots{0, 1, 2, 3, 4, 5}));
    // The unknown glasses add nothing, since slot 3 was empty before, and the unknown garment
    // takes away garment 0's pieces. Hairstyle and face stay.
    EXPECT_EQ(pieces(g).size(), before - pieceCountOf(1, 0));
    // An empty catalogue: the body alone.
    GameDataManager::singleton()->setAllClothesInfos(nullptr);
    Girl* bare = Girl::smallGirl();
    ASSERT_NE(bare, nullptr);
    // A node that never got a child may have no children array at all, so null counts as zero
    // here.
    EXPECT_EQ(bare->children() ? bare->children()->count() : 0u, 0u);
}

TEST_F(GirlFixture, TheFaceBlinksTwiceEveryFourPointSevenSeconds) {
    Girl* g = Girl::smallGirl();
    // The blink is an action, and actions advance only while their node is in the running scene.
    hub->addChild(g);
    // The face fills slot 5, the last one visited, so its single piece is the last child.
    CCSprite* face = pieces(g).back();
    CCTexture2D* own = clothesTexture("ClothesSmall/2-1.png");
    CCTexture2D* blink = clothesTexture("ClothesSmall/2-2.png");
    ASSERT_NE(blink, nullptr);
    // If both names led to one texture, the samples below could not tell open from closed.
    ASSERT_NE(own, blink);
    // Samples between the frame changes (0, 4.0, 4.2, 4.5, 4.7 s, then again from 4.7).
    struct Sample {
        double at;
        bool blinking;
    };
    // The eyes are closed from 4.0 to 4.2 s and from 4.5 to 4.7 s, where the cycle restarts. The
    // second round therefore closes them at 4.7 + 4.0 = 8.7 s until 8.9 s, which is why 8.65
    // expects open, 8.75 closed and 8.95 open again.
    const Sample samples[] = {{0.5, false}, {3.95, false}, {4.05, true}, {4.15, true}, {4.25, false},
                              {4.45, false}, {4.55, true}, {4.65, true}, {4.75, false}, {8.65, false},
                              {8.75, true}, {8.95, false}};
    const double start = now;
    for (const Sample& s : samples) {
        advance(start + s.at - now);  // from the start, so the whole frames do not add up
        EXPECT_EQ(face->texture(), s.blinking ? blink : own) << s.at;
    }
}

TEST_F(GirlFixture, TheShippedCatalogueFillsSixDictionariesWithTheDefaultsAndEveryKeyPiece) {
    CCArray* all = GameDataManager::singleton()->allClothesInfos();
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->count(), 6u);
    for (uint32_t t = 0; t < 6; ++t) {
        auto* d = dynamic_cast<NSDictionary*>(all->objectAtIndex(t));
        ASSERT_NE(d, nullptr);
        EXPECT_GT(d->count(), 0u) << t;
    }
    EXPECT_NE(clothesInfoOf(1, 0), nullptr);
    EXPECT_NE(clothesInfoOf(4, 3), nullptr);
    EXPECT_NE(clothesInfoOf(5, 2), nullptr);
    EXPECT_EQ(clothesInfoOf(4, 0), nullptr);  // lookups are by type and id
    for (int w = 0; w < kClassicPackCount; ++w)
        for (int level : {5, 11, 17, 23}) {
            // The key id does not tell its type, so all six dictionaries are searched. The four
            // levels are the gold-mode ones, which cannot be started without their key clothes.
            const int32_t key = GameSaveInfos::keyClothes(w, level);
            bool found = false;
            for (int t = 0; t < 6; ++t) found = found || clothesInfoOf(t, key);
            EXPECT_TRUE(found) << "key clothes " << key;
        }
    // Every record of the shipped catalogue is read: none skipped.
    NSData* member = ArchiveLoader::singleton()->getData(kClothesCatalogueMember, resourceArchivePath(kClothesArchiveName));
    ASSERT_NE(member, nullptr);
    bool ok = false;
    // Starts at a value the check below rejects, so the test passes only if the reader really
    // writes the count.
    std::size_t skipped = 99;
    // Reads the raw member a second time because the installed catalogue does not show here how
    // many records were dropped.
    clothesInfosFromBytes(member->bytes(), member->length(), &ok, &skipped);
    EXPECT_TRUE(ok);
    EXPECT_EQ(skipped, 0u);
    GirlPartInfo* garment = clothesInfoOf(1, 0);
    EXPECT_EQ(garment->partID, 0);
    EXPECT_EQ(garment->partType, 1);
    // The stored count must equal the length of the piece list, since pieceCountOf and the sums
    // above rely on it.
    EXPECT_EQ(garment->pieceCount, static_cast<int32_t>(garment->spritePiece()->count()));
}

// ---- the catalogue reader ------------------------------------------------------------------------------

struct ReaderCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::string json;
    // False only when the input as a whole is not a JSON list. Bad records inside a list leave it
    // true and are counted in skipped.
    bool ok;
    std::size_t kept, skipped;
};

class ClothesReaderTable : public ::testing::TestWithParam<ReaderCase> {};

// Adds up the parts of all type dictionaries, so a case need not say which type its record landed
// in.
std::size_t keptParts(CCArray* a) {
    std::size_t n = 0;
    for (uint32_t t = 0; t < a->count(); ++t) n += static_cast<NSDictionary*>(a->objectAtIndex(t))->count();
    return n;
}

TEST_P(ClothesReaderTable, BadRecordsAreSkippedAndNothingCrashes) {
    const ReaderCase& c = GetParam();
    // Starts as the opposite of the expected result, so a reader that left it untouched would
    // fail.
    bool ok = !c.ok;
    std::size_t skipped = 99;
    CCArray* a = clothesInfosFromBytes(reinterpret_cast<const uint8_t*>(c.json.data()), c.json.size(), &ok, &skipped);
    ASSERT_NE(a, nullptr);
    // Holds for unreadable input too: the caller still gets six dictionaries, all empty.
    EXPECT_EQ(a->count(), 6u);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(keptParts(a), c.kept);
    EXPECT_EQ(skipped, c.skipped);
}

const std::string kGood = R"({"id": 1, "type": 1, "cost": 10, "pieces": [{"z": 1, "x": 2, "y": 3}]})";
// Ids run from 0 to n - 1, so none is dropped as a duplicate and only the cap can cause skips. The
// records have no cost, which the reader accepts.
std::string manyRecords(std::size_t n) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i)
        s += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "type": 0, "pieces": [{"z": 0, "x": 0, "y": 0}]})";
    return s + "]";
}
// One record with n pieces, to test the limit: 16 are kept, 17 drop the whole record.
std::string piecesRecord(std::size_t n) {
    std::string s = R"({"id": 5, "type": 3, "pieces": [)";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::string(R"({"z": 0, "x": 0, "y": 0})");
    return s + "]}";
}

// A record is kept or dropped whole: one bad piece is enough to lose it. Ids must be unique across
// types, so id 1 as type 4 is skipped after id 1 as type 1. Id 4294967296 is 2^32, which would
// become 0 if cut to 32 bits. Types run from 0 to 5, cost may be missing but not negative, and a
// depth must be a whole number. Records past the cap count as skipped, so two too many give 2.
INSTANTIATE_TEST_SUITE_P(
    Records, ClothesReaderTable,
    ::testing::Values(
        ReaderCase{"empty", "", false, 0, 0}, ReaderCase{"notJson", "[{", false, 0, 0},
        ReaderCase{"object", R"({"id": 1})", false, 0, 0}, ReaderCase{"good", "[" + kGood + "]", true, 1, 0},
        ReaderCase{"notARecord", "[3, \"x\", null, " + kGood + "]", true, 1, 3},
        ReaderCase{"noId", R"([{"type": 1, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"textId", R"([{"id": "1", "type": 1, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"negativeId", R"([{"id": -1, "type": 1, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"hugeId", R"([{"id": 4294967296, "type": 1, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"typeSix", R"([{"id": 1, "type": 6, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"typeFive", R"([{"id": 1, "type": 5, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 1, 0},
        ReaderCase{"typeMinus", R"([{"id": 1, "type": -1, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"twice", "[" + kGood + "," + kGood + "]", true, 1, 1},
        ReaderCase{"twiceOtherType", "[" + kGood + R"(, {"id": 1, "type": 4, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 1, 1},
        ReaderCase{"negativeCost", R"([{"id": 1, "type": 1, "cost": -1, "pieces": [{"z": 1, "x": 2, "y": 3}]}])", true, 0, 1},
        ReaderCase{"noPieces", R"([{"id": 1, "type": 1, "pieces": []}])", true, 0, 1},
        ReaderCase{"piecesNotList", R"([{"id": 1, "type": 1, "pieces": {"z": 1}}])", true, 0, 1},
        ReaderCase{"pieceWithoutX", R"([{"id": 1, "type": 1, "pieces": [{"z": 1, "y": 3}]}])", true, 0, 1},
        ReaderCase{"hugeX", R"([{"id": 1, "type": 1, "pieces": [{"z": 1, "x": 1e300, "y": 3}]}])", true, 0, 1},
        ReaderCase{"realZ", R"([{"id": 1, "type": 1, "pieces": [{"z": 1.5, "x": 1, "y": 3}]}])", true, 0, 1},
        ReaderCase{"sixteenPieces", "[" + piecesRecord(16) + "]", true, 1, 0},
        ReaderCase{"seventeenPieces", "[" + piecesRecord(17) + "]", true, 0, 1},
        ReaderCase{"atTheCap", manyRecords(kMaxClothesRecords), true, kMaxClothesRecords, 0},
        ReaderCase{"overTheCap", manyRecords(kMaxClothesRecords + 2), true, kMaxClothesRecords, 2}),
    [](const ::testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

class GirlPictureFixture : public menustest::MenusFixture {};

// The big figure drawn on an empty scene: a dressed girl fills her box, and the blink changes only the
// face's rows.
TEST_F(GirlPictureFixture, TheBigFigureIsDrawnAndItsBlinkChangesOnlyTheFace) {
    // Clears the menu's own screens so that the figure is the only difference between the first
    // two pictures.
    hub->removeAllChildrenWithCleanup(true);
    const platform::Image empty = shoot("girl-empty.png");
    Girl* g = Girl::bigGirl();
    g->setPosition(CGPoint(160, 240));
    hub->addChild(g);
    frame();
    const platform::Image open = shoot("girl-big.png");
    // The body is 110 × 260 points around (160, 240): most of its box is covered.
    EXPECT_GT(obeltest::differingPixels(empty, open, 105, 110, 215, 370), 110 * 260 / 3);
    // Nothing outside the figure's box and its hair's reach.
    EXPECT_EQ(obeltest::differingPixels(empty, open, 0, 0, 90, 480), 0);
    // The limits 90 and 230 lie 70 points either side of the centre at 160, which leaves the hair
    // 15 points beyond the 110-point body.
    EXPECT_EQ(obeltest::differingPixels(empty, open, 230, 0, 320, 480), 0);
    // Falls inside the first closed span, 4.0 to 4.2 s after the figure starts running.
    advance(4.05);
    const platform::Image blinking = shoot("girl-big-blink.png");
    // The face's centre stands 205 points above the feet (its authored place × 0.43): only its rows change.
    const int faceRow = 480 - (240 - 130 + 205);
    // Rows count from the top while points count from the bottom, so the face at 110 + 205 = 315
    // points is row 165. The change is looked for in rows 153 to 177.
    EXPECT_GT(obeltest::differingPixels(open, blinking, 140, faceRow - 12, 180, faceRow + 12), 10);
    // Together with the next check this demands no change below row 186 or above row 144. The rows
    // between these limits and the face's band are left unchecked as a margin.
    EXPECT_EQ(obeltest::differingPixels(open, blinking, 0, faceRow + 21, 320, 480), 0);
    EXPECT_EQ(obeltest::differingPixels(open, blinking, 0, 0, 320, faceRow - 21), 0);
}

}  // namespace
