// The passed-friend pop-up: its pages (OK turns to the next friend, after the last it removes itself), what a
// page shows, the particles 1.5 s after a page opens, the show-off button at the menu's origin, the bot's
// knowledge of its OK, refused inputs, and its picture at the 480- and 568-point profiles against golden
// thumbnails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXUtility/UIImage.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ScreenshotFiles.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "ui/TopLayer.h"
#include "harness/BotButtons.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "meta/FaceBook.h"
#include "meta/PassFriendLayer.h"
#include "particles/CCParticleSystem.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace passfriendtest {

// A stand-in portrait: a coloured ground with a light head and shoulders (w × h pixels).
UIImage* portrait(uint8_t r, uint8_t g, uint8_t b, uint32_t w = 48, uint32_t h = 48) {
    // The buffer holds four bytes per pixel, rows from the top, and must end with exactly w * h *
    // 4 bytes, so each pixel adds one RGBA group.
    std::vector<uint8_t> px;
    px.reserve(w * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Half a pixel is added so that samples fall on pixel centres and the shape stays
            // symmetric: with w = 48, fx runs from -0.49 to +0.49.
            const float fx = (x + 0.5f) / w - 0.5f, fy = (y + 0.5f) / h;  // fy from the top
            // The head is a circle of radius 0.2 around fy 0.38, so it ends at fy 0.58.
            const bool head = fx * fx + (fy - 0.38f) * (fy - 0.38f) < 0.04f;
            // The shoulders are a circle of radius 0.4 centred just below the picture, cut off
            // above fy 0.7. The ground colour shows between 0.58 and 0.7 and separates them from
            // the head.
            const bool body = fy > 0.7f && fx * fx + (fy - 1.05f) * (fy - 1.05f) < 0.16f;
            if (head || body) px.insert(px.end(), {250, 226, 196, 255});
            else px.insert(px.end(), {r, g, b, 255});
        }
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(w, h, std::move(px)));
}

class PassFriendFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure is
        // asked for here before the running scene is used.
        if (HasFatalFailure()) return;
        screen = CCLayerColor::layerWithColor(ccc4(60, 110, 170, 255));
        running()->addChild(screen);
    }

    // Adds the pop-up to the running scene and lets its entry finish.
    PassFriendLayer* show(NSArray* lines) {
        // The layer is null when the list has no friend to show. Time still advances and the null
        // goes back to the caller, so each test checks the result before using it.
        PassFriendLayer* p = PassFriendLayer::layerWithRankArray(lines);
        if (p) running()->addChild(p, 100);
        // One second is enough for the entry but short of the 1.5 s after which particles start,
        // so a page returned from here has none yet.
        advance(1.0);
        return p;
    }

    // The friends wrapper's own result: the player's 950 overtakes Ann's 900 and Bob's 700.
    NSArray* overtaking() {
        FaceBook* fb = FaceBook::getSingleton();
        // This id has to match the "me" entry below; it marks which line of the ranking is the
        // player's.
        fb->myFbInfo()->setFBId("me");
        FBInfo* ann = FBInfo::infoWithId("f1", "Ann");
        // Only Ann gets a photo. Bob and the player stay without one, which lets the page test
        // compare a stretched photo with the placeholder.
        ann->setPhoto(portrait(200, 120, 150));
        fb->addFriend(ann);
        fb->addFriend(FBInfo::infoWithId("f2", "Bob"));
        NSMutableArray* entries = NSMutableArray::array();
        // The player enters last with an old score of 100, so the new score has two friends to
        // pass.
        for (auto [id, c] : std::vector<std::pair<const char*, int>>{{"f1", 900}, {"f2", 700}, {"me", 100}})
            entries->addObject(NSDictionary::dictionaryWithEntries(
                {{"i", NSString::stringWithUTF8String(id)}, {"c", NSNumber::numberWithInt(c)}}));
        // The ranking is stored under the level number as text, so "12" must agree with the level
        // 12 passed to the update.
        fb->rankInfo()->setObject(entries, "12");
        // With 950 against 900 and 700 the player moves from third to first. The result has three
        // lines: the player at rank 1, Ann at 2, Bob at 3.
        return fb->updateRankInfoWithLevel(12, 950);
    }

    // Taps the middle of a button through the real touch path.
    void tapItem(CCMenuItem* item) {
        // This assertion leaves only the helper; the calling test runs on with the failure
        // recorded.
        ASSERT_NE(item, nullptr);
        // An item's position is in its parent's space, so the parent converts it. This keeps the
        // tap right when the menu itself is moved, as on the tall screen.
        const CGPoint at = item->parent()->convertToWorldSpace(item->position());
        menutest::TouchPlayer touches(view->view);
        // Touches count y from the top and the world from the bottom: on a 480-point window a
        // button at world y 100 is tapped at 380.
        touches.play(menutest::tap(at.x, windowHeight() - at.y));
    }

    // A missing node fails both casts and gives the marker text, so it can't be mistaken for a
    // label that is present but empty.
    static std::string textOf(CCNode* node) {
        if (auto* bm = dynamic_cast<CCLabelBMFont*>(node)) return bm->string();
        if (auto* ttf = dynamic_cast<CCLabelTTF*>(node)) return ttf->string();
        return "<not a label>";
    }
    static std::string holderText(PassFriendLayer* p, const char* holder) {
        // The page is asked for at each call, so after a page turn the same holder name reads the
        // new page's text.
        return textOf(p->currentAe()->getSpriteWithFilename(holder));
    }

    CCLayerColor* screen = nullptr;
};

TEST_F(PassFriendFixture, TwoFriendsOkShowsTheSecondThenOkRemovesThePopup) {
    NSArray* lines = overtaking();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->count(), 3u);
    PassFriendLayer* p = show(lines);
    ASSERT_NE(p, nullptr);
    // The scene lets go of the pop-up at the last OK, and p is still read after that, so the test
    // holds a reference of its own.
    Ref<PassFriendLayer> keep(p);
    // The total counts friends, not lines: three lines less the player's make 2. The current page
    // counts from 1.
    EXPECT_EQ(p->total(), 2);
    EXPECT_EQ(p->current(), 1);
    EXPECT_EQ(holderText(p, "#xmnc_lanban_cyhy.png"), "Ann");
    EXPECT_EQ(holderText(p, "#defenshu_lanban_cyhy.png"), "900");
    EXPECT_EQ(holderText(p, "#mingcishu_lanban_cyhy.png"), "2");
    CCLayer* firstPage = p->currentAe()->layer();

    tapItem(p->okItem());
    EXPECT_EQ(p->parent(), running()) << "the first OK turns the page";
    EXPECT_EQ(p->current(), 2);
    EXPECT_EQ(holderText(p, "#xmnc_lanban_cyhy.png"), "Bob");
    EXPECT_EQ(holderText(p, "#defenshu_lanban_cyhy.png"), "700");
    EXPECT_EQ(holderText(p, "#mingcishu_lanban_cyhy.png"), "3");
    EXPECT_EQ(firstPage->parent(), nullptr) << "the first page left";
    // One page and one menu stand on the pop-up: the first page's buttons went with it.
    int menus = 0;
    for (NSObject* o : *p->children()) menus += dynamic_cast<CCMenu*>(o) ? 1 : 0;
    EXPECT_EQ(menus, 1);

    advance(1.0);
    tapItem(p->okItem());
    EXPECT_EQ(p->parent(), nullptr) << "the OK of the last page removes the pop-up";
}

TEST_F(PassFriendFixture, OneFriendIsOnePage) {
    PassFriendLayer* p = show(NSArray::arrayWithObjects({PassFriendInfo::infoWithId("me", "Me", nullptr, 500, 1),
                                                         PassFriendInfo::infoWithId("f1", "Ann", nullptr, 400, 2)}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->total(), 1);
    EXPECT_EQ(p->current(), 1);
    // Called by hand on page 1 of 1, it must change nothing, and the OK below must still close the
    // pop-up.
    p->initInterface();  // no page after the last
    EXPECT_EQ(p->current(), 1);
    tapItem(p->okItem());
    EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(PassFriendFixture, APageShowsBothSides) {
    PassFriendLayer* p = show(overtaking());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(holderText(p, "#mingcishu_fenban_cyhy.png"), "1");
    // This holder carries the player's score although its name has the same middle part as the
    // friend's holders, so the names alone do not tell the two sides apart.
    EXPECT_EQ(holderText(p, "#difenshu_lanban_cyhy.png"), "950");
    EXPECT_EQ(holderText(p, "#xmnc_fenban_cyhy.png"), "") << "the player is no friend: no name";
    auto* name = dynamic_cast<CCLabelTTF*>(p->currentAe()->getSpriteWithFilename("#xmnc_lanban_cyhy.png"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->fontName(), "Marker Felt");
    EXPECT_FLOAT_EQ(name->fontSize(), 15);
    // Colour channels can't be negative, so a sum of 0 means that all three are 0 and the text is
    // black.
    EXPECT_EQ(name->color().r + name->color().g + name->color().b, 0);
    // Ann's picture is stretched to 56 × 57; the player without one shows the placeholder at its own size.
    CCNode* annPicture = p->currentAe()->getSpriteWithFilename("#touxiang_lanban_cyhy.png");
    ASSERT_NE(annPicture, nullptr);
    EXPECT_EQ(annPicture->contentSize(), CGSizeMake(56, 57));
    EXPECT_FLOAT_EQ(annPicture->scale(), 1) << "the page's entry is over";
    ASSERT_EQ(annPicture->childrenCount(), 1u);
    auto* stretched = static_cast<CCNode*>(annPicture->children()->objectAtIndex(0));
    // Size times scale is checked rather than the scale, so the test does not depend on the
    // photo's own size. A 48 × 48 content size would need scales of about 1.167 and 1.1875, so the
    // proportions are not kept.
    EXPECT_NEAR(stretched->contentSize().width * stretched->scaleX(), 56, 1e-3);
    EXPECT_NEAR(stretched->contentSize().height * stretched->scaleY(), 57, 1e-3);
    EXPECT_EQ(stretched->position(), CGPointMake(28, 28.5f));
    auto* mine = dynamic_cast<CCSprite*>(p->currentAe()->getSpriteWithFilename("#touxiang_fenban_cyhy.png"));
    ASSERT_NE(mine, nullptr);
    // The textures are compared as pointers, which relies on sprites of the same picture file
    // sharing one texture.
    EXPECT_EQ(mine->texture(), CheatSprite::spriteWithFile("map_photo.png")->texture());
    // The show-off button sits at its menu's origin; the OK in its holder's place.
    EXPECT_EQ(p->showOffItem()->position(), CGPointZero);
    EXPECT_EQ(p->okItem()->holderName(), "#queding_cyhy.png");
    EXPECT_EQ(p->okItem()->position(), p->currentAe()->getPositionWithFileName("#queding_cyhy.png"));
    tapItem(p->showOffItem());  // an empty sharing: the pop-up stays on its page
    EXPECT_EQ(p->parent(), running());
    EXPECT_EQ(p->current(), 1);
}

// Counts the node itself and everything below it, at any depth. The node must not be null; a node
// that never had children may return a null array, which ends the descent.
int particlesUnder(CCNode* node) {
    int n = dynamic_cast<CCParticleSystem*>(node) ? 1 : 0;
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) n += particlesUnder(static_cast<CCNode*>(c->objectAtIndex(i)));
    return n;
}

TEST_F(PassFriendFixture, ParticlesStartAtThePlayersPictureAfterOneAndAHalfSeconds) {
    // The pop-up is added here and not through show, so that the wait can be measured from its
    // very first frame.
    PassFriendLayer* p = PassFriendLayer::layerWithRankArray(overtaking());
    ASSERT_NE(p, nullptr);
    running()->addChild(p, 100);
    frame();  // the page's wait starts with this frame
    advance(1.5 - 2 * kFrame);
    EXPECT_EQ(particlesUnder(p), 0) << "one frame early";
    advance(2 * kFrame);
    ASSERT_EQ(particlesUnder(p), 1);
    CCNode* picture = p->currentAe()->getSpriteWithFilename("#touxiang_fenban_cyhy.png");
    CCParticleSystem* fx = nullptr;
    for (NSObject* o : *picture->parent()->children())
        if (auto* s = dynamic_cast<CCParticleSystem*>(o)) fx = s;
    ASSERT_NE(fx, nullptr) << "beside the picture, in its parent";
    // The two positions can be compared directly because both nodes have the same parent.
    EXPECT_EQ(fx->position(), picture->position());
}

TEST_F(PassFriendFixture, APageTurnedEarlyStartsNoParticlesOfTheOldPage) {
    PassFriendLayer* p = show(overtaking());  // 1 s into the first page
    ASSERT_NE(p, nullptr);
    tapItem(p->okItem());
    advance(1.0);  // past the first page's 1.5 s, before the second's
    EXPECT_EQ(particlesUnder(p), 0);
    // The second page is now about 1.6 s old and has started its own particles. A count of 2 would
    // mean that the first page's start had survived the turn.
    advance(0.6);
    EXPECT_EQ(particlesUnder(p), 1);
}

TEST_F(PassFriendFixture, TheBotKnowsTheOk) {
    PassFriendLayer* p = show(overtaking());
    ASSERT_NE(p, nullptr);
    const harness::BotButtonRow* row = harness::botButtonRowFor(p->okItem());
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "queding_cyhy.png");
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Confirm);
    EXPECT_EQ(harness::botButtonRowFor(p->showOffItem()), nullptr) << "the bot never shows off";
}

TEST_F(PassFriendFixture, NoPopupWithoutAFriendAfterThePlayer) {
    EXPECT_EQ(PassFriendLayer::layerWithRankArray(nullptr), nullptr);
    EXPECT_EQ(PassFriendLayer::layerWithRankArray(NSArray::array()), nullptr);
    // A list with the player alone has nobody to show.
    EXPECT_EQ(PassFriendLayer::layerWithRankArray(
                  NSArray::arrayWithObjects({PassFriendInfo::infoWithId("me", "", nullptr, 1, 1)})),
              nullptr);
    // The second entry is a string instead of a friend's record, so the length of the list is not
    // enough: the type of the entry counts too.
    EXPECT_EQ(PassFriendLayer::layerWithRankArray(NSArray::arrayWithObjects(
                  {PassFriendInfo::infoWithId("me", "", nullptr, 1, 1), NSString::stringWithUTF8String("f1")})),
              nullptr);
}

TEST_F(PassFriendFixture, TheVeilTakesTheScreensTouches) {
    menutest::Log log;
    // This listener lies below the pop-up's z of 100 and writes down the touches that reach it.
    running()->addChild(menutest::Under::make("map", &log, 0));
    PassFriendLayer* p = show(overtaking());
    ASSERT_NE(p, nullptr);
    menutest::TouchPlayer touches(view->view);
    // The tap lands near the top left corner. The empty log shows that the touch did not pass
    // through, and the unchanged page that it did not act as an OK.
    touches.play(menutest::tap(30, 30));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(p->current(), 1);
}

// ---- Pictures ----------------------------------------------------------------------------------------------

class PassFriendShot : public PassFriendFixture {
protected:
    PassFriendLayer* expectGolden(const std::string& profile) {
        NSArray* lines = NSArray::arrayWithObjects(
            {PassFriendInfo::infoWithId("me", "Mia", portrait(120, 170, 110), 12850, 2),
             PassFriendInfo::infoWithId("f1", "Ann", portrait(110, 140, 210), 12400, 3)});
        PassFriendLayer* p = show(lines);
        // The function returns a value, so the fatal assertions, which need a void function, can't
        // be used. It records the failure and returns null for the caller to assert on.
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        watchScreen();
        // The pixels are read from what was last drawn, so a frame is drawn first.
        view->frame();
        const platform::Image shot = view->view->readPixels();
        EXPECT_EQ(shot.height, static_cast<int>(windowHeight()));
        // The full picture is written before the comparison, so it is there to look at when the
        // golden does not match.
        obeltest::writeShot(shot, "passfriend_" + profile + ".png");
        const platform::Image small = platform::boxThumbnail(shot, 4);
        std::string message;
        // The profile is part of the file name, so each new profile needs a golden thumbnail of
        // its own, reduced in the same way as the shot.
        const std::string golden = std::string(OBEL_TEST_DATA_DIR) + "/golden/passfriend_" + profile + ".png";
        EXPECT_TRUE(platform::matchesGolden(small, golden, 12, &message))
            << message;
        return p;
    }
};

class PassFriendTallShot : public PassFriendShot {
protected:
    // The tap helper and the picture's height check read this value too, so they follow the taller
    // window.
    float windowHeight() const override { return 568; }
};

TEST_F(PassFriendShot, MatchesItsGoldenOnThe480PointPhone) {
    PassFriendLayer* p = expectGolden("phone");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->currentAe()->layer()->position(), CGPointZero);
    EXPECT_EQ(p->menu()->position(), CGPointZero);
}

TEST_F(PassFriendTallShot, MatchesItsGoldenOnThe568PointPhone) {
    PassFriendLayer* p = expectGolden("tall");
    ASSERT_NE(p, nullptr);
    // The page and its menu stand 44 points higher, together.
    EXPECT_EQ(p->currentAe()->layer()->position(), CGPointMake(0, 44));
    // 44 is half of the extra height, (568 - 480) / 2. The OK takes its position from the page's
    // holder, so a menu moved by a different amount would put the button beside its place in the
    // picture.
    EXPECT_EQ(p->menu()->position(), CGPointMake(0, 44));
}

}  // namespace passfriendtest
