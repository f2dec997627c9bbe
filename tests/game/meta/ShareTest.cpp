// Sharing: the share preview (layout on both heights, each button acting 0.6 s after its tap, back giving
// the screen underneath its touches again, the share targets changing nothing), the facades' fixed
// answers and fresh UUIDs, the picture scaler, the micro-blog menu's positions and redirect address, and
// the preview's golden pictures.
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KXUtility/UIImage.h"
#include "SharePopupFixture.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "harness/BotButtons.h"
#include "menus/CCMenu.h"
#include "meta/SharePreviewLayer.h"
#include "meta/ShareWeibo.h"
#include "meta/ShareWeixin.h"
#include "meta/SinaMenu.h"
#include "platform/HTTP.h"
#include "platform/RasterImage.h"
#include "platform/URLOpener.h"
#include "sprites/CCSprite.h"

namespace {

using ShareCalls = std::vector<std::pair<std::string, std::string>>;

// A 320 × 320 picture of the moment: diagonal colour bands over a light ground, opaque.
UIImage* momentPicture() {
    // Four bytes a pixel, so 320 × 320 × 4 = 409600 bytes. The vector starts out zeroed, and the
    // loops below overwrite every channel of every pixel.
    std::vector<uint8_t> rgba(320u * 320u * 4u);
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 320; ++x) {
            // Rows lie one after the other without padding: pixel (1, 0) starts at byte 4 and
            // pixel (0, 1) at byte 1280.
            uint8_t* p = &rgba[(y * 320u + x) * 4u];
            // Bands are 40 pixels wide measured along x + y, and their three colours repeat. Pixel
            // (100, 60) has the sum 160, 160 / 40 = 4 and 4 % 3 = 1, so its green falls to 120
            // while red stays 250 and blue 160.
            const int band = static_cast<int>((x + y) / 40) % 3;
            p[0] = band == 0 ? 230 : 250;
            p[1] = band == 1 ? 120 : 215;
            p[2] = band == 2 ? 90 : 160;
            p[3] = 255;
        }
    // The buffer is moved into the raster picture, so rgba must not be read afterwards. The width
    // of 320 matters beyond the drawing: pictureOf finds the picture's sprite by it.
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(320, 320, std::move(rgba)));
}

// Records every facade call while it lives.
class FacadeCalls {
public:
    // Both recorders capture this object's address, so it has to stay where it is while it lives.
    // Calls to the two facades land in one list in the order they happen.
    FacadeCalls() {
        ShareWeibo::setCallRecorder([this](const std::string& op, const std::string& arg) { calls.emplace_back(op, arg); });
        ShareWeixin::setCallRecorder([this](const std::string& op, const std::string& arg) { calls.emplace_back(op, arg); });
    }
    // Taking the recorders off here keeps a later facade call from writing into a list that is
    // gone. A second recorder object must not overlap this one, since whichever ends first
    // silences both.
    ~FacadeCalls() {
        ShareWeibo::setCallRecorder({});
        ShareWeixin::setCallRecorder({});
    }
    // A copy would leave the facades pointing at the first object, and the copy's destructor would
    // take the recorders off while the first still needs them.
    FacadeCalls(const FacadeCalls&) = delete;
    FacadeCalls& operator=(const FacadeCalls&) = delete;
    ShareCalls calls;
};

// The base decides the window height, so the same helpers serve the 480 and the 568 point tests.
// The preview becomes a child of the touch-counting layer, not of the scene, which is why the
// tests compare its parent with that layer.
template <class Base>
class SharePreviewScreen : public sharepopup::PopupScene<Base> {
protected:
    // The preview as an opener adds it: its own touches off first, then the preview at z 1000.
    SharePreviewLayer* open() {
        // Switching the layer's touches off is the opener's part of the bargain; the back button's
        // test relies on it, because it checks that closing the preview switches them on again.
        this->under->setTouchEnabled(false);
        SharePreviewLayer* p = SharePreviewLayer::layerWithImage(momentPicture());
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        this->under->addChild(p, 1000);
        this->frame();
        return p;
    }
    // The type alone is not enough to pick the picture, so the width is compared too. 320 is exact
    // as a float, so the equality needs no tolerance. Without a match the answer is null, which
    // expectPreviewLayout reports.
    CCSprite* pictureOf(SharePreviewLayer* p) {
        for (NSObject* o : *p->children())
            if (auto* s = dynamic_cast<CCSprite*>(o); s && s->contentSize().width == 320.0f) return s;
        return nullptr;
    }
    // Takes the first colour layer in child order, so another colour layer placed before the card
    // among the preview's children would be returned in its place.
    CCLayerColor* cardOf(SharePreviewLayer* p) {
        for (NSObject* o : *p->children())
            if (auto* c = dynamic_cast<CCLayerColor*>(o)) return c;
        return nullptr;
    }
};

class PreviewPhone : public SharePreviewScreen<scenetest::SceneFixture> {};
class PreviewTall : public SharePreviewScreen<scenetest::TallSceneFixture> {};

// One expected button: x holds for both window heights, y for the 480 point window and yTall for
// the 568 point one.
struct PreviewButtonPlace {
    SharePreviewLayer::Button button;
    const char* picture;
    float x, y, yTall;
};
// The share buttons rise by 34 points on the tall window (40.5 to 74.5) but the back button by 44
// (33.5 to 77.5), so one common offset cannot replace the yTall column. The coordinates are
// quarters of a point, which floats hold exactly, so the layout check can compare them for
// equality.
constexpr PreviewButtonPlace kPreviewButtonPlaces[] = {
    {SharePreviewLayer::kWeibo, "xy_xlwb.png", 50.75f, 40.5f, 74.5f},
    {SharePreviewLayer::kFriend, "xy_wxhy.png", 136.25f, 40.5f, 74.5f},
    {SharePreviewLayer::kMoments, "xy_pyq.png", 221.5f, 40.5f, 74.5f},
    {SharePreviewLayer::kBack, "xy_fanhui.png", 289.5f, 33.5f, 77.5f},
};

// A failed ASSERT in here ends this helper only; the calling test runs on with its next statement.
void expectPreviewLayout(SharePreviewLayer* p, CCLayerColor* card, CCSprite* picture, bool tall) {
    ASSERT_NE(p, nullptr);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(picture, nullptr);
    // The tall window has 88 points more, and card and picture move up by half of that: 256.75 +
    // 44 = 300.75.
    const float y = tall ? 300.75f : 256.75f;
    // The card is wider than the window. Centred on x = 160 it reaches from -20 to 340, so its
    // left and right edges lie 20 points outside the screen.
    EXPECT_EQ(card->contentSize().width, 360.0f);
    EXPECT_EQ(card->contentSize().height, 360.0f);
    EXPECT_EQ(card->color().r, 255);
    EXPECT_EQ(card->color().g, 255);
    EXPECT_EQ(card->color().b, 255);
    EXPECT_EQ(card->opacity(), 255);
    // A cocos2d layer normally ignores its anchor when it is placed. If this one did, the position
    // would mean its lower left corner, and the card would start in the middle of the window.
    EXPECT_FALSE(card->ignoreAnchorPointForPosition()) << "its anchor counts for its position";
    EXPECT_EQ(card->anchorPoint().x, 0.5f);
    EXPECT_EQ(card->anchorPoint().y, 0.5f);
    EXPECT_EQ(card->position().x, 160.0f);
    EXPECT_EQ(card->position().y, y);
    EXPECT_EQ(picture->position().x, 160.0f);
    EXPECT_EQ(picture->position().y, y);
    ASSERT_NE(p->menu(), nullptr);
    // With the menu at the origin, the button positions below are also positions in the preview,
    // with no offset to add.
    EXPECT_EQ(p->menu()->position().x, 0.0f);
    EXPECT_EQ(p->menu()->position().y, 0.0f);
    for (const PreviewButtonPlace& b : kPreviewButtonPlaces) {
        SCOPED_TRACE(b.picture);
        BubbleMenuItem* item = p->button(b.button);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent(), static_cast<CCNode*>(p->menu()));
        EXPECT_EQ(item->position().x, b.x);
        EXPECT_EQ(item->position().y, tall ? b.yTall : b.y);
        auto* s = dynamic_cast<CCSprite*>(item->normalImage());
        ASSERT_NE(s, nullptr);
        // Compares texture objects, not pixels. It relies on loading the same file name a second
        // time giving the texture that is already in use.
        EXPECT_EQ(s->texture(), CheatSprite::spriteWithFile(b.picture)->texture());
    }
}

TEST_F(PreviewPhone, LayoutOnThe480PointScreen) {
    SharePreviewLayer* p = open();
    expectPreviewLayout(p, cardOf(p), pictureOf(p), false);
    // The picture lies above the card: it is drawn after it.
    const int card = p->children()->indexOfObject(cardOf(p));
    const int picture = p->children()->indexOfObject(pictureOf(p));
    // Both nodes are looked up again in the child list; the lower index is drawn first, so a
    // reversed order would hide the picture behind the opaque card.
    EXPECT_LT(card, picture);
}

TEST_F(PreviewTall, LayoutOnThe568PointScreen) {
    SharePreviewLayer* p = open();
    expectPreviewLayout(p, cardOf(p), pictureOf(p), true);
}

// Back: the sound at the tap, the preview still there just before 0.6 s, gone from 0.6 s on, and the
// screen it was added to takes touches again.
TEST_F(PreviewPhone, BackRemovesThePreviewSixTenthsOfASecondAfterTheTapAndTheScreenTakesTouchesAgain) {
    // Recording starts before the tap, so the empty list checked later covers the whole way from
    // opening to closing.
    FacadeCalls facades;
    // The reference keeps the preview alive after it leaves its parent; without it, reading its
    // parent at the end could touch a freed object.
    Ref<SharePreviewLayer> p(open());
    ASSERT_TRUE(p);
    ASSERT_FALSE(under->isTouchEnabled());
    // The count is taken before the tap and compared as a difference, so sounds played earlier do
    // not matter.
    const int click2 = clicks("menuClick2.mp3");
    tapOn(p->button(SharePreviewLayer::kBack));
    EXPECT_EQ(clicks("menuClick2.mp3"), click2 + 1) << "the sound plays at the tap";
    // tapOn already lets one frame pass after the tap, so this stops about one frame short of 0.6
    // s. The two frames that follow then cross the mark whatever the rounding of the frame steps.
    advance(0.6 - 2 * kFrame);
    EXPECT_EQ(p->parent(), under) << "still open just before 0.6 s";
    EXPECT_FALSE(under->isTouchEnabled());
    advance(2 * kFrame);
    EXPECT_EQ(p->parent(), nullptr) << "removed 0.6 s after the tap";
    EXPECT_TRUE(under->isTouchEnabled());
    EXPECT_TRUE(facades.calls.empty());
    // Counted from here, so the check is about this one tap on the middle of the window, where the
    // preview stood until now.
    const int before = under->touches;
    tapAt(ccp(160, 240));
    EXPECT_EQ(under->touches, before + 1) << "the screen below hears touches again";
}

// While the preview is open the screen underneath hears nothing: the veil swallows every touch.
TEST_F(PreviewPhone, TheVeilSwallowsTouchesMeantForTheScreenUnderneath) {
    ASSERT_NE(open(), nullptr);
    under->setTouchEnabled(true);  // even a screen that left its touches on hears nothing
    frame();
    // One tap hits the middle and one a place 20 points from the left and upper edges. Both are
    // far above the row of buttons, so a button cannot be what takes them.
    tapAt(ccp(160, 240));
    tapAt(ccp(20, 460));
    EXPECT_EQ(under->touches, 0);
}

// The three share targets: each hands the picture to its facade 0.6 s after the tap, and the preview
// stays open with everything as it was.
TEST_F(PreviewPhone, TheShareButtonsActAfterSixTenthsOfASecondAndChangeNothing) {
    // The second member has the shape of a recorded call, operation and then argument, so it can
    // be compared with the recorder's list directly.
    struct Row {
        SharePreviewLayer::Button button;
        std::pair<std::string, std::string> call;
    };
    const Row rows[] = {
        {SharePreviewLayer::kWeibo, {"sendWeibo", SharePreviewLayer::kShareMessage}},
        {SharePreviewLayer::kFriend, {"sendImageContent", "friend"}},
        {SharePreviewLayer::kMoments, {"sendImageContent", "moments"}},
    };
    Ref<SharePreviewLayer> p(open());
    ASSERT_TRUE(p);
    // Taken once before the first button; comparing it after each row also shows anything an
    // earlier row left behind in the preview.
    const unsigned children = p->childrenCount();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call.first + " " + row.call.second);
        // A new recorder for each row starts with an empty list. It ends with its round, before
        // the next one is installed, so the two never overlap.
        FacadeCalls facades;
        tapOn(p->button(row.button));
        advance(0.6 - 2 * kFrame);
        EXPECT_TRUE(facades.calls.empty()) << "nothing before 0.6 s";
        advance(2 * kFrame);
        EXPECT_EQ(facades.calls, ShareCalls{row.call});
        // Another second passes so that an action left repeating would show up as a second call.
        advance(1.0);
        EXPECT_EQ(facades.calls.size(), 1u) << "once";
        EXPECT_EQ(p->parent(), under) << "the preview stays open";
        EXPECT_EQ(p->childrenCount(), children);
        EXPECT_FALSE(under->isTouchEnabled()) << "the screen below stays off";
        EXPECT_NE(p->image(), nullptr);
    }
}

TEST_F(PreviewPhone, TheBotClosesThePreviewByItsBackButton) {
    SharePreviewLayer* p = open();
    ASSERT_NE(p, nullptr);
    // The lookup goes by the button itself, as the bot would do it, so the row found has to belong
    // to the very item shown in the preview.
    const harness::BotButtonRow* back = harness::botButtonRowFor(p->button(SharePreviewLayer::kBack));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->meaning, harness::ButtonMeaning::Close);
    for (auto target : {SharePreviewLayer::kWeibo, SharePreviewLayer::kFriend, SharePreviewLayer::kMoments})
        EXPECT_EQ(harness::botButtonRowFor(p->button(target)), nullptr) << "sharing is no way out";
}

TEST_F(PreviewPhone, GoldenPicture) {
    ASSERT_NE(open(), nullptr);
    // The shot is shrunk to a quarter before it is compared, here to 80 × 120 pixels and on the
    // tall window to 80 × 142, so the two heights need a golden file each.
    expectGolden("share_preview_phone.png");
}

TEST_F(PreviewTall, GoldenPicture) {
    ASSERT_NE(open(), nullptr);
    expectGolden("share_preview_tall.png");
}

// ---- the facades ----

TEST(ShareFacades, FixedAnswers) {
    EXPECT_FALSE(ShareWeixin::isInstallWeixin());
    EXPECT_TRUE(ShareWeibo::isWeiboLogin());
}

TEST(ShareFacades, TheGiftRequestOnlyRecordsItsKind) {
    FacadeCalls facades;
    // Three calls but two records: the kind is written as text, 0 and then 1, while
    // respWexinTaoxin leaves no line.
    ShareWeixin::sendWexinGift(0);
    ShareWeixin::sendWexinGift(1);
    ShareWeixin::respWexinTaoxin();
    EXPECT_EQ(facades.calls, (ShareCalls{{"sendWexinGift", "0"}, {"sendWexinGift", "1"}}));
}

TEST(ShareFacades, GenerateUuidGivesThirtyTwoHexDigitsDifferentOnEveryCall) {
    // regex_match wants the whole string to fit, so dashes, lower-case digits or a wrong length
    // fail.
    const std::regex form("[0-9A-F]{32}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = ShareWeixin::generateUUID();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        // Without dashes the groups of 8, 4, 4, 4 and 12 digits run together. The version digit
        // opens the third group at index 8 + 4 = 12, and the variant digit opens the fourth at
        // index 16.
        EXPECT_EQ(id[12], '4') << "a random (version 4) UUID: " << id;
        EXPECT_NE(std::string("89AB").find(id[16]), std::string::npos) << "the standard variant: " << id;
        seen.insert(id);
    }
    // The set drops repeats, so a single repeated id among the 200 would make it smaller.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(ShareFacades, OriginImageDrawsThePictureIntoTheGivenSize) {
    // Two columns: left red, right blue, each 2 pixels wide.
    std::vector<uint8_t> rgba(4u * 2u * 4u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // The vector starts zeroed and green is not written, so the two colours are pure red
            // and pure blue.
            uint8_t* p = &rgba[(y * 4u + x) * 4u];
            p[0] = x < 2 ? 255 : 0;
            p[2] = x < 2 ? 0 : 255;
            p[3] = 255;
        }
    Ref<UIImage> src(UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(4, 2, std::move(rgba))));
    ASSERT_TRUE(src);
    // Halving both sides makes each target pixel cover a 2 × 2 block of a single colour, so no
    // blending can blur the result. Bytes 0 and 2 are red and blue of the left pixel, bytes 4 and
    // 6 those of the right one.
    UIImage* small = ShareWeixin::OriginImage(src.get(), CGSizeMake(2, 1));
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->image()->width(), 2u);
    ASSERT_EQ(small->image()->height(), 1u);
    const std::vector<uint8_t>& px = small->image()->pixels();
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[4], 0);
    EXPECT_EQ(px[6], 255);
    // Enlarging is checked by its size alone; the colours at the seam depend on how the scaler
    // blends.
    UIImage* big = ShareWeixin::OriginImage(src.get(), CGSizeMake(8, 4));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->image()->width(), 8u);
    EXPECT_EQ(big->image()->height(), 4u);
    // No picture, or a size that is empty, below a pixel, not a number or absurd: nil.
    EXPECT_EQ(ShareWeixin::OriginImage(nullptr, CGSizeMake(8, 8)), nullptr);
    // The sizes stand on both sides of the rules: half a pixel is too little and 8193 is one above
    // the largest side. NaN answers false to every ordered comparison, so a plain test for too
    // small or too large would let it through.
    for (CGSize bad : {CGSizeMake(0, 8), CGSizeMake(8, 0.5f), CGSizeMake(-4, 4), CGSizeMake(NAN, 4),
                       CGSizeMake(4, INFINITY), CGSizeMake(8193, 4)})
        EXPECT_EQ(ShareWeixin::OriginImage(src.get(), bad), nullptr) << bad.width << " x " << bad.height;
    EXPECT_NE(ShareWeixin::OriginImage(src.get(), CGSizeMake(8192, 1)), nullptr) << "the largest size";
}

// ---- the micro-blog menu ----

template <class Base>
class SinaMenuScreen : public Base {};
// The two fixtures add nothing to their scene; they exist so that the same checks run at both
// window heights.
class SinaPhone : public SinaMenuScreen<scenetest::SceneFixture> {};
class SinaTall : public SinaMenuScreen<scenetest::TallSceneFixture> {};

struct SinaPlace {
    int index;
    float x, y, yTall;
};
// Most places rise by 44 points on the tall window, from 31.75 to 75.75. Index 5 keeps its height,
// and the indices 9, -1 and 100 leave the button at the origin.
constexpr SinaPlace kSinaPlaces[] = {
    {0, 29.75f, 31.75f, 75.75f},  {1, 71.75f, 31.75f, 75.75f},  {2, 241.75f, 31.75f, 75.75f},
    {3, 71.75f, 31.75f, 75.75f},  {4, 241.75f, 31.75f, 75.75f}, {5, 71.75f, 31.75f, 31.75f},
    {6, 80.25f, 31.75f, 75.75f},  {7, 71.75f, 31.75f, 75.75f},  {8, 200.0f, 31.75f, 75.75f},
    {9, 0.0f, 0.0f, 0.0f},        {-1, 0.0f, 0.0f, 0.0f},       {100, 0.0f, 0.0f, 0.0f},
};

void expectSinaPlaces(bool tall) {
    for (const SinaPlace& s : kSinaPlaces) {
        SCOPED_TRACE(s.index);
        // Nothing but the pool keeps the built button alive, so the checks have to run before it
        // drains. A pool for each row also frees that row's button before the next menu is built.
        AutoreleasePool inner;
        SinaMenu* menu = SinaMenu::menuWithPosition(s.index);
        ASSERT_NE(menu, nullptr);
        BubbleMenuItem* button = menu->builtButton();
        ASSERT_NE(button, nullptr) << "built";
        EXPECT_EQ(button->position().x, s.x);
        EXPECT_EQ(button->position().y, tall ? s.yTall : s.y);
        EXPECT_EQ(button->parent(), nullptr) << "never added";
        EXPECT_EQ(menu->childrenCount(), 0u) << "the menu shows nothing";
        auto* picture = dynamic_cast<CCSprite*>(button->normalImage());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->texture(), CheatSprite::spriteWithFile("sina.png")->texture());
    }
}

TEST_F(SinaPhone, ButtonPositionsByIndex) { expectSinaPlaces(false); }
TEST_F(SinaTall, ButtonPositionsByIndexRiseExceptTheHouse) { expectSinaPlaces(true); }

TEST_F(SinaPhone, TheButtonIsHeldByNobodyAndTakesNoTouch) {
    // Declared outside the pool so that the menu outlives it. The button has no such holder, and
    // that difference is what the test shows.
    Ref<SinaMenu> menu;
    {
        AutoreleasePool inner;  // the pool the screen builds it in
        menu = SinaMenu::menuWithPosition(3);
        ASSERT_TRUE(menu);
        ASSERT_NE(menu->builtButton(), nullptr);
    }
    EXPECT_EQ(menu->builtButton(), nullptr) << "nothing held the button";
    running()->addChild(menu);
    frame();
    std::vector<std::string> opened;
    // The backend writes to a local vector by reference, so it has to be taken off again before
    // the test returns.
    platform::setURLOpenerBackend([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    menutest::TouchPlayer touches(view->view);
    // The touch path counts y from the top, hence 480 - 31.75 = 448.25. That is where the button
    // for index 3 would stand if it were on the screen.
    touches.play(menutest::tap(71.75f, 480 - 31.75f));
    frame();
    platform::setURLOpenerBackend({});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), 0);
}

TEST_F(SinaPhone, TheButtonOpensTheRedirectOfThePageOnTheMakerService) {
    std::vector<std::string> opened;
    platform::setURLOpenerBackend([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Row {
        const char* base;
        const char* expected;  // "" for nothing opened
    };
    // The first three rows give the same address: trailing slashes of the base are dropped,
    // however many there are. The page is passed as a parameter, so its colon and slashes appear
    // as %3A and %2F.
    const Row rows[] = {
        {"https://maker.example.com",
         "https://maker.example.com/ad/redir.php?urlid=6&url=https%3A%2F%2Fweibo.com%2Fquillabyobel"},
        {"https://maker.example.com/",
         "https://maker.example.com/ad/redir.php?urlid=6&url=https%3A%2F%2Fweibo.com%2Fquillabyobel"},
        {"https://maker.example.com//",
         "https://maker.example.com/ad/redir.php?urlid=6&url=https%3A%2F%2Fweibo.com%2Fquillabyobel"},
        {"/", ""},
        {"", ""},
        {"itms-apps://maker.example.com", ""},  // not http(s): the opener refuses it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        opened.clear();
        // A copy of the present settings with one field changed; the scoped object installs it for
        // this row.
        platform::HttpSettings s = platform::httpSettings();
        s.makerServiceBase = row.base;
        platform::ScopedHttpSettings scoped(s);
        const int click2 = sounds->effectCount("menuClick2.mp3");
        // The button must live until activate has returned, and this pool is what holds it.
        AutoreleasePool inner;
        SinaMenu* menu = SinaMenu::menuWithPosition(1);
        ASSERT_NE(menu->builtButton(), nullptr);
        menu->builtButton()->activate();
        // The sound belongs to the tap, so it is expected in the rows that open nothing as well.
        EXPECT_EQ(sounds->effectCount("menuClick2.mp3"), click2 + 1);
        if (*row.expected)
            EXPECT_EQ(opened, std::vector<std::string>{row.expected});
        else
            EXPECT_TRUE(opened.empty());
    }
    // Taken off while the vector it writes to still exists.
    platform::setURLOpenerBackend({});
}

}  // namespace
