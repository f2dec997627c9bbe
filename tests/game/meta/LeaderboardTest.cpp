// The friends' leaderboard strip: when it scrolls, what it posts, the entry just above the player, the
// ranking from the score database (method 3) and from the wrapper's cache, malformed answers, a leaderboard
// freed before its answer, the strip's touch registration, the login button with the connecting spinner
// and its time-out on a fixed clock, and screenshots of the strip against golden thumbnails.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../commonlibs/online/OnlineFixture.h"
#include "HeadlessView.h"
#include "KXUtility/UIImage.h"
#include "MenuTouches.h"
#include "ScreenshotFiles.h"
#include "TempAppHome.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/MorvantSettingEngine.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "meta/FBConnectLayer.h"
#include "meta/FaceBook.h"
#include "app/KXScoredb.h"
#include "meta/MyKXCScrollLayer.h"
#include "meta/PaihangbangLayer.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"
#include "platform/AppFolders.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/NSData.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace boardtest {

// This id is never among the ids f1 … fN that friendsReady adds, so the wrapper knows the player
// only through myFbInfo. That is why the player's entry in a strip shows an empty name.
constexpr const char* kPlayer = "me-7";
// Rankings are cached under the level written as text, here "12". Tests that need a level with
// nothing cached use kLevel + 1, or kLevel before anything has been stored for it.
constexpr int kLevel = 12;

// Has the same shape as one element of an answer's "r" list: the id as a string under "i" and the
// score as a number under "c". It can therefore stand in the wrapper's cache in place of a ranking
// that came from the server.
NSDictionary* rankEntry(const std::string& id, int score) {
    return NSDictionary::dictionaryWithEntries(
        {{"i", NSString::stringWithUTF8String(id)}, {"c", NSNumber::numberWithInt(score)}});
}

// Keeps the order of the list and sorts nothing. The tests that put such a ranking into the cache
// write it with the highest score first; only BoardSort passes a mixed order on purpose.
NSMutableArray* rankEntries(const std::vector<std::pair<std::string, int>>& list) {
    NSMutableArray* a = NSMutableArray::array();
    for (const auto& [id, c] : list) a->addObject(rankEntry(id, c));
    return a;
}

// The length comes from the string, so an empty text gives data of zero bytes. That is a different
// input from a null NSData, and the malformed-answer test tries both.
NSData* bytesOf(const std::string& text) { return NSData::dataWithBytes(text.data(), text.size()); }

// The cast is unchecked, so the array must hold PassFriendInfo objects, as rankArray() does, and
// not the raw dictionaries of rankEntries. A null array and an empty one both give an empty
// vector; a test that must tell them apart compares rankArray() with nullptr itself.
std::vector<std::string> idsOf(NSArray* a) {
    std::vector<std::string> out;
    if (!a) return out;
    for (NSObject* o : *a) out.push_back(static_cast<PassFriendInfo*>(o)->fBId());
    return out;
}

// Every notification of one name, with its object's id (a PassFriendInfo's, "<nil>" or "<other>").
struct Listener {
    // The callback captures this, so a Listener must stay where it was made and must not be copied
    // or moved. A leaderboard with a cached ranking posts while it is being built, so the Listener
    // has to exist before the leaderboard does.
    explicit Listener(const char* name) {
        token = NSNotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [this](NSNotification* n) {
            if (!n->object()) objects.push_back("<nil>");
            else if (auto* p = dynamic_cast<PassFriendInfo*>(n->object())) objects.push_back(p->fBId());
            else objects.push_back("<other>");
        });
    }
    // The destructor body runs before the members are destroyed, so no notification can reach the
    // callback once the objects vector is gone.
    ~Listener() { NSNotificationCenter::defaultCenter()->removeObserver(token.get()); }
    Ref<NSObject> token;
    std::vector<std::string> objects;
};

// A picture for a friend: a disc of a colour on a lighter ground, w × w.
UIImage* portrait(uint8_t r, uint8_t g, uint8_t b, uint32_t w = 48) {
    std::vector<uint8_t> px;
    px.reserve(static_cast<std::size_t>(w) * w * 4);
    // For the default w of 48 the middle is 23.5. The disc's centre is raised to 0.8 of that, row
    // 18.8, which leaves room below it.
    const float c = (w - 1) / 2.0f;
    for (uint32_t y = 0; y < w; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float dx = x - c, dy = y - c * 0.8f;
            // Two shapes share the colour: a disc of radius 0.3 w, and a block under it like
            // shoulders. With w = 48 the radius is 14.4, and the block fills rows 34 to 47 and
            // columns 5 to 42.
            const bool inside = dx * dx + dy * dy < (w * 0.3f) * (w * 0.3f) || (y > w * 0.7f && std::abs(dx) < w * 0.4f);
            px.insert(px.end(), {static_cast<uint8_t>(inside ? r : 235), static_cast<uint8_t>(inside ? g : 228),
                                 static_cast<uint8_t>(inside ? b : 210), 255});
        }
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(w, w, std::move(px)));
}

// The headless stage every leaderboard test draws on: an application home (the settings store), the built
// content bundle and image archive, a view of the given size, and time that moves only when the test
// steps it.
class BoardStage {
public:
    BoardStage(float width, float height) : view(width, height) {}
    // Call this before any leaderboard is made, and assert on the result. It is kept apart from
    // the constructor because a constructor cannot report failure to an ASSERT; it gives false
    // when there is no view or when the image archive does not open.
    bool ready() {
        if (!view) return false;
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
        platform::setBundleResourcePath(OBEL_CONTENT_BUNDLE_DIR);
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
        return ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar"));
    }
    // Draws a frame without moving time.
    void draw(CCScene* scene = nullptr) {
        // Without this the director would measure the real time since the last frame and pass it
        // to the scheduler, and results would depend on how fast the machine is.
        view.director->setNextDeltaTimeZero(true);
        view.frame(scene);
    }
    // Moves time by `seconds` in steps of 1/64 s (exact in binary), then draws.
    void run(float seconds) {
        // Adding a half rounds to the nearest whole step, so run(1) makes 64 steps and run(45.25f)
        // makes 2896. The steps drive the scheduler directly and draw nothing; there is a single
        // frame at the end.
        const int steps = static_cast<int>(seconds * 64 + 0.5f);
        for (int i = 0; i < steps; ++i) view.director->scheduler()->update(1.0f / 64);
        draw();
    }

    // Members are built in the order of declaration and destroyed in reverse, so the application
    // home exists before the view and outlives it. Keep home first.
    TempAppHome home;
    HeadlessView view;
};

// The wrapper with friends f1 … fN (names "Friend N"), the player's id, and state 5 (the friends' reach
// answered), so a leaderboard asks for its ranking at once.
void friendsReady(int friends, bool withReach = true) {
    // Returns void because the ASSERT macros leave a function with a plain return. A failure in
    // here therefore ends only this helper, and the calling test goes on unless it checks for it.
    FaceBook* fb = FaceBook::getSingleton();
    fb->myFbInfo()->setFBId(kPlayer);
    for (int i = 1; i <= friends; ++i)
        ASSERT_TRUE(fb->addFriend(FBInfo::infoWithId("f" + std::to_string(i), "Friend " + std::to_string(i))));
    // The state is reached by handing the wrapper a method 2 answer directly, with no request.
    // Without it the wrapper stays in state 0, where a leaderboard shows its login button and
    // holds the ranking back.
    if (withReach) {
        fb->didReciveScores(bytesOf(R"({"m":2,"r":[{"i":"f1","x":3}]})"));
        ASSERT_EQ(fb->state(), 5);
    }
}

// ---- Offline: the ranking from the wrapper's cache --------------------------------------------------------------

class BoardOffline : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::setMainThread();
        // Starts from a copy of the current settings, so only the two hosts differ from what the
        // other tests use.
        platform::HttpSettings s = platform::httpSettings();
        s.graphHostBase.clear();
        s.gameServerBase.clear();  // nothing may be asked here
        settings.emplace(s);
        ASSERT_TRUE(stage.ready()) << "no headless GL view or content";
        scene = CCScene::node();
    }
    // The optional lets the changed settings begin in SetUp and end here, although the scoped
    // object cannot be made in the fixture's constructor with values worked out later.
    void TearDown() override { settings.reset(); }
    // A leaderboard over a cached ranking of the level, in the running scene.
    PaihangbangLayer* boardWith(const std::vector<std::pair<std::string, int>>& ranking) {
        // The ranking goes in before the layer is made, because layerWithLevel looks in the cache
        // while it builds. Each call replaces the level's earlier ranking, which lets a test build
        // several strips for the same level in a loop.
        FaceBook::getSingleton()->rankInfo()->setObject(rankEntries(ranking), std::to_string(kLevel));
        PaihangbangLayer* b = PaihangbangLayer::layerWithLevel(kLevel);
        if (b) scene->addChild(b);
        return b;
    }

    std::optional<platform::ScopedHttpSettings> settings;
    BoardStage stage{320, 480};
    CCScene* scene = nullptr;
};

TEST_F(BoardOffline, TheStripScrollsOnlyWhenItsEntriesAreWiderThanTheWindow) {
    friendsReady(6);
    struct Case {
        int entries;
        bool scrolls;
    };
    // 85 points an entry on a 320-point window: 255 stays, 340 scrolls.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{6, true}}) {
        SCOPED_TRACE(c.entries);
        std::vector<std::pair<std::string, int>> ranking;
        for (int i = 1; i <= c.entries; ++i) ranking.emplace_back("f" + std::to_string(i), 1000 - i);
        PaihangbangLayer* board = boardWith(ranking);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(board->contentLayer(), nullptr);
        // Whether a strip scrolls is visible only as whether its scroll layer takes touches. The
        // content keeps its full width of 85 points an entry in both cases.
        EXPECT_EQ(board->scrollLayer()->isTouchEnabled(), c.scrolls);
        EXPECT_FLOAT_EQ(board->contentLayer()->contentSize().width, 85.0f * c.entries);
        ASSERT_NE(board->bg(), nullptr);
        EXPECT_EQ(board->contentLayer()->contentSize().height, board->bg()->contentSize().height);
        EXPECT_EQ(board->scrollLayer()->contentSize().width, board->bg()->contentSize().width);
        EXPECT_EQ(board->scrollLayer()->contentSize().height, board->bg()->contentSize().height);
        EXPECT_EQ(board->scrollLayer()->parent(), board->bg());
        EXPECT_EQ(board->scrollLayer()->zOrder(), PaihangbangLayer::kStripZ);
        EXPECT_EQ(board->scrollLayer()->direction(), 1);
        EXPECT_EQ(board->photoArray()->count(), static_cast<std::size_t>(c.entries));
        EXPECT_EQ(board->contentLayer()->childrenCount(), static_cast<std::size_t>(c.entries));
        // Takes the strip out before the next case, so that the scene holds one leaderboard at a
        // time.
        board->removeFromParentAndCleanup(true);
    }
}

// The comparison is with the window's width, strictly: four entries exactly as wide as the window stay.
class BoardWindow : public ::testing::TestWithParam<std::pair<float, bool>> {};

// Four entries are 4 × 85 = 340 points wide. At 340 the strip just fits and stays, at 341 there is
// a point to spare, and at 339 the last point is cut off and the strip must scroll. The fixture's
// 320-point stage cannot show this, so each case makes its own.
TEST_P(BoardWindow, FourEntriesScrollOnlyOnAWindowNarrowerThanThem) {
    const auto [width, scrolls] = GetParam();
    BoardStage stage(width, 480);
    ASSERT_TRUE(stage.ready());
    friendsReady(4);
    FaceBook::getSingleton()->rankInfo()->setObject(rankEntries({{"f1", 4}, {"f2", 3}, {"f3", 2}, {"f4", 1}}), "3");
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(3);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->scrollLayer()->isTouchEnabled(), scrolls);
}

// The generated name is the width as a whole number, so the cases are listed as 340, 339 and 341.
// Two widths that differ only after the decimal point would get the same name, which gtest
// refuses.
INSTANTIATE_TEST_SUITE_P(Widths, BoardWindow,
                         ::testing::Values(std::pair{340.0f, false}, std::pair{339.0f, true}, std::pair{341.0f, false}),
                         [](const auto& i) { return std::to_string(static_cast<int>(i.param.first)); });

TEST_F(BoardOffline, EntriesShowRankScoreNameAndThePlayerFirstPostsTheirOwnEntry) {
    friendsReady(3);
    Listener posted(PaihangbangLayer::kNotificationGetFriendScore);
    PaihangbangLayer* board = boardWith({{kPlayer, 900}, {"f2", 800}, {"f1", 700}});
    ASSERT_NE(board, nullptr);
    // The player leads the ranking, so there is nobody above and their own entry is posted in
    // place of a friend's.
    EXPECT_EQ(posted.objects, std::vector<std::string>{kPlayer});
    EXPECT_EQ(idsOf(board->rankArray()), (std::vector<std::string>{kPlayer, "f2", "f1"}));
    // Entry k stands at (85 k + 10, 0) with its rank, score and name.
    ASSERT_EQ(board->contentLayer()->childrenCount(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        auto* entry = dynamic_cast<CCNode*>(board->contentLayer()->children()->objectAtIndex(k));
        ASSERT_NE(entry, nullptr);
        EXPECT_FLOAT_EQ(entry->position().x, 85.0f * k + 10);
        EXPECT_FLOAT_EQ(entry->position().y, 0);
        // The labels are told apart by class, not by position: bitmap-font labels carry the rank
        // and the score, and the TTF label carries the name. This keeps the test independent of
        // the order in which an entry adds its children.
        std::vector<std::string> numbers, names;
        for (NSObject* o : *entry->children()) {
            if (auto* l = dynamic_cast<CCLabelBMFont*>(o)) numbers.push_back(l->string());
            if (auto* t = dynamic_cast<CCLabelTTF*>(o)) {
                names.push_back(t->string());
                EXPECT_EQ(t->fontName(), "Arial");
                EXPECT_FLOAT_EQ(t->fontSize(), 8);
                EXPECT_EQ(t->color().r, 138);
                EXPECT_EQ(t->color().g, 24);
                EXPECT_EQ(t->color().b, 2);
            }
        }
        const char* scores[] = {"900", "800", "700"};
        // Both lists are sorted as text before they are compared, since either number may come
        // first among the children. For k = 1 both become {"2", "800"}. Equality also proves that
        // an entry has exactly two such labels.
        std::sort(numbers.begin(), numbers.end());
        std::vector<std::string> want{std::to_string(k + 1), scores[k]};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(numbers, want);
        const char* expectedNames[] = {"", "Friend 2", "Friend 1"};  // the player is no friend: no name
        // The expected list has one element even for the player, so their entry must still own a
        // name label, with an empty text in it.
        EXPECT_EQ(names, std::vector<std::string>{expectedNames[k]});
    }
}

TEST_F(BoardOffline, TheEntryJustAboveThePlayer) {
    friendsReady(4);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> ranking;
        const char* above;  // nullptr: nil
    };
    // The answer is the neighbour one place higher, whatever the gap in score: with the player
    // last of four it is f3 and not the leader. With the player at the top, alone or not, it is
    // the player, and null is kept for a ranking the player is not in.
    const Case cases[] = {
        {"second", {{"f1", 900}, {kPlayer, 800}, {"f2", 700}}, "f1"},
        {"last", {{"f1", 900}, {"f2", 800}, {"f3", 700}, {kPlayer, 600}}, "f3"},
        {"first", {{kPlayer, 900}, {"f1", 800}}, kPlayer},
        {"alone", {{kPlayer, 10}}, kPlayer},
        {"absent", {{"f1", 900}, {"f2", 800}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that it hears only the strip built in this pass and the
        // comparison below can demand exactly one post.
        Listener posted(PaihangbangLayer::kNotificationGetFriendScore);
        PaihangbangLayer* board = boardWith(c.ranking);
        ASSERT_NE(board, nullptr);
        PassFriendInfo* above = board->getPassMeInfo();
        EXPECT_EQ(above ? above->fBId() : std::string("<nil>"), c.above ? c.above : "<nil>");
        // The strip posts it when built, once.
        EXPECT_EQ(posted.objects, std::vector<std::string>{c.above ? c.above : "<nil>"});
        board->removeFromParentAndCleanup(true);
    }
    // A player without an id is in no ranking, even one holding an empty id.
    FaceBook::getSingleton()->myFbInfo()->setFBId("");
    PaihangbangLayer* board = boardWith({{"f1", 5}, {"", 4}});
    EXPECT_EQ(board->getPassMeInfo(), nullptr);
}

TEST(BoardSort, HighestScoreFirstAndTiesKeepTheirOrder) {
    // The two nines come first as b, d, then the three fives as a, c, f, and the negative score
    // goes last. An unstable sort could swap equal scores, and players with the same score would
    // then change places between two answers.
    NSMutableArray* a = rankEntries({{"a", 5}, {"b", 9}, {"c", 5}, {"d", 9}, {"e", -1}, {"f", 5}});
    PaihangbangLayer::sortRankArray(a);
    std::vector<std::string> ids;
    // sortRankArray works in place on the raw dictionaries, before they are turned into
    // PassFriendInfo objects, so the ids are read from the "i" key and not through idsOf.
    for (NSObject* o : *a) ids.push_back(static_cast<NSString*>(static_cast<NSDictionary*>(o)->objectForKey("i"))->str());
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "a", "c", "f", "e"}));
    // There is nothing to compare here: the check is that a null array is accepted and the call
    // returns.
    PaihangbangLayer::sortRankArray(nullptr);
}

TEST_F(BoardOffline, AnAnswerIsSortedStoredAndBuildsTheStripWithTiesInAnswerOrder) {
    friendsReady(3);
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel + 1);  // nothing cached: asks
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->rankArray(), nullptr);
    EXPECT_EQ(board->contentLayer(), nullptr);
    ASSERT_NE(board->scoreRequest(), nullptr);
    EXPECT_EQ(board->scoreRequest()->delegate(), static_cast<KXScoredbDelegate*>(board));
    // The answer is handed to the delegate method directly, as the request would do it, so the
    // whole path from bytes to strip runs without a server. The leaderboard is in no scene, and
    // the strip must be built all the same.
    board->didReciveScores(bytesOf(R"({"m":3,"r":[{"i":"f1","c":300},{"i":"f2","c":500},{"i":"f3","c":300},)"
                                   R"({"i":"me-7","c":500}]})"));
    // The scores 300, 500, 300, 500 in answer order give f2 and the player first, then f1 and f3.
    // Within each pair the one that came earlier in the answer stays ahead.
    EXPECT_EQ(idsOf(board->rankArray()), (std::vector<std::string>{"f2", kPlayer, "f1", "f3"}));
    std::vector<int> ranks;
    // Ranks are places and not shared on equal scores: f2 and the player both have 500 but are
    // ranked 1 and 2.
    for (NSObject* o : *board->rankArray()) ranks.push_back(static_cast<PassFriendInfo*>(o)->rank());
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4}));
    auto* stored = dynamic_cast<NSArray*>(FaceBook::getSingleton()->rankInfo()->objectForKey(std::to_string(kLevel + 1)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->count(), 4u);
    EXPECT_EQ(board->contentLayer()->childrenCount(), 4u);
}

TEST_F(BoardOffline, MalformedAnswersLeaveTheStripEmpty) {
    friendsReady(2);
    // Each text breaks one rule: a method number other than 3, or 3 written as a string; "r" as an
    // object, a string, a number, or missing; an array at the top level; and text that is not
    // JSON. The first two hold a ranking that would be good but for its method number.
    const char* answers[] = {
        R"({"m":2,"r":[{"i":"f1","c":5}]})",
        R"({"m":4,"r":[{"i":"f1","c":5}]})",
        R"({"m":"3","r":[{"i":"f1","c":5}]})",
        R"({"m":3,"r":{"i":"f1","c":5}})",
        R"({"m":3,"r":"f1"})",
        R"({"m":3,"r":5})",
        R"({"m":3})",
        R"([{"m":3,"r":[]}])",
        "not json",
        "",
    };
    Listener posted(PaihangbangLayer::kNotificationGetFriendScore);
    PaihangbangLayer* fresh = PaihangbangLayer::layerWithLevel(kLevel);  // nothing cached: it asks
    ASSERT_NE(fresh, nullptr);
    scene->addChild(fresh);
    for (const char* a : answers) {
        SCOPED_TRACE(a);
        fresh->didReciveScores(bytesOf(a));
        EXPECT_EQ(fresh->rankArray(), nullptr);
        EXPECT_EQ(fresh->contentLayer(), nullptr);
        // Nothing may be cached from a bad answer. A cached level is never asked for again by a
        // later leaderboard, so a stored mistake would stick to the level.
        EXPECT_EQ(FaceBook::getSingleton()->rankInfo()->count(), 0u);
    }
    fresh->didReciveScores(nullptr);
    EXPECT_EQ(fresh->rankArray(), nullptr);
    EXPECT_TRUE(posted.objects.empty());
    // An empty ranking: an empty strip that does not scroll, and nobody above the player.
    fresh->didReciveScores(bytesOf(R"({"m":3,"r":[]})"));
    // An empty ranking is a valid answer and differs from a bad one: the array exists and holds
    // nothing, where after a bad answer it is null.
    ASSERT_NE(fresh->rankArray(), nullptr);
    EXPECT_EQ(fresh->rankArray()->count(), 0u);
    ASSERT_NE(fresh->contentLayer(), nullptr);
    EXPECT_EQ(fresh->contentLayer()->contentSize().width, 0);
    EXPECT_FALSE(fresh->scrollLayer()->isTouchEnabled());
    // The Listener has been there since before the first malformed answer, so this single "<nil>"
    // also shows that none of those answers caused a post.
    EXPECT_EQ(posted.objects, std::vector<std::string>{"<nil>"});
    // Entries of the wrong kind are left out of a good answer.
    fresh->didReciveScores(bytesOf(R"({"m":3,"r":[{"i":"f1","c":"9"},{"i":2,"c":9},"f2",{"i":"f2","c":7}]})"));
    EXPECT_EQ(idsOf(fresh->rankArray()), std::vector<std::string>{"f2"});
}

TEST_F(BoardOffline, ANewPictureTakesTheOldOnesPlace) {
    friendsReady(3);
    PaihangbangLayer* board = boardWith({{"f2", 900}, {kPlayer, 800}, {"f1", 700}});
    ASSERT_NE(board, nullptr);
    stage.draw(scene);
    stage.run(1);
    ASSERT_EQ(board->photoArray()->count(), 3u);
    // The references keep both pictures alive through the exchange. Without them the replaced
    // picture could be freed, so reading its parent would touch dead memory, and the new one might
    // even get the same address and pass for the old.
    Ref<CCNode> old(static_cast<CCNode*>(board->photoArray()->objectAtIndex(2)));
    Ref<CCNode> other(static_cast<CCNode*>(board->photoArray()->objectAtIndex(0)));
    CCNode* parent = old->parent();
    ASSERT_NE(parent, nullptr);
    const CGPoint at = old->position();
    // The notification carries only the friend's id, so the picture has to be in the wrapper's
    // record before it is posted.
    FaceBook::getSingleton()->getInfoWithId("f1")->setPhoto(portrait(200, 60, 60));
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendPhoto,
                                                                NSString::stringWithUTF8String("f1"));
    auto* now = dynamic_cast<CCSprite*>(static_cast<CCNode*>(board->photoArray()->objectAtIndex(2)));
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old.get());
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(now->parent(), parent);
    EXPECT_EQ(now->zOrder(), PaihangbangLayer::kReplacedPhotoZ);
    EXPECT_EQ(now->position().x, at.x);
    EXPECT_EQ(now->position().y, at.y);
    EXPECT_FLOAT_EQ(now->scale(), 1.1f);
    // The framed picture now holds the friend's picture, not the stand-in.
    ASSERT_EQ(now->childrenCount(), 1u);
    auto* inside = static_cast<CCSprite*>(now->children()->objectAtIndex(0));
    EXPECT_NE(inside->texture(), CheatSprite::spriteWithFile("map_photo.png")->texture());
    // Others stay; an id in no entry changes nothing.
    EXPECT_EQ(board->photoArray()->objectAtIndex(0), other.get());
    // A friend may be known to the wrapper and still be missing from this level's ranking, so an
    // id without an entry must be passed over quietly.
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendPhoto,
                                                                NSString::stringWithUTF8String("stranger"));
    EXPECT_EQ(board->photoArray()->objectAtIndex(2), now);
}

// The buttons of a strip's entries, in entry order.
std::vector<CCMenuItem*> giveButtons(PaihangbangLayer* board) {
    std::vector<CCMenuItem*> out;
    for (NSObject* e : *board->contentLayer()->children())
        for (NSObject* o : *static_cast<CCNode*>(e)->children())
            if (auto* menu = dynamic_cast<CCMenu*>(o))
                for (NSObject* i : *menu->children()) out.push_back(static_cast<CCMenuItem*>(i));
    return out;
}

TEST_F(BoardOffline, GiveALifeMakesTheRequestRecordAndAGivenFriendsButtonIsOff) {
    friendsReady(3);
    // Recorded before the leaderboard is made, so that the strip is built with f1 already marked
    // as given.
    MorvantSettingEngine::sharedEngine()->addSendFriendArray("f1");
    PaihangbangLayer* board = boardWith({{"f2", 900}, {"f1", 700}});
    ASSERT_NE(board, nullptr);
    const std::vector<CCMenuItem*> buttons = giveButtons(board);
    ASSERT_EQ(buttons.size(), 2u);
    auto* toF2 = dynamic_cast<BubbleMenuItem*>(buttons[0]);
    auto* toF1 = dynamic_cast<BubbleMenuItem*>(buttons[1]);
    ASSERT_NE(toF2, nullptr);
    ASSERT_NE(toF1, nullptr);
    EXPECT_EQ(toF2->holderName(), "#paihangb_zs");
    NSDictionary* record = board->requestForGiveLife(toF2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count(), 2u);
    // The record names the receiver by id and says what is given. The friend is found from the
    // button pressed, which is why a null button gives no record.
    EXPECT_EQ(Value::fromObject(record)["to"].stringValue(), "f2");
    EXPECT_EQ(Value::fromObject(record)["data"].stringValue(), "addlife");
    EXPECT_EQ(board->requestForGiveLife(nullptr), nullptr);
    // Pressing it sends nothing and changes nothing stored.
    toF2->activate();
    EXPECT_FALSE(MorvantSettingEngine::sharedEngine()->isHavedGiveLife("f2"));
    // Given today: the given picture, its menu takes no touches; the other menu does.
    auto* given = dynamic_cast<CCSprite*>(toF1->normalImage());
    auto* open = dynamic_cast<CCSprite*>(toF2->normalImage());
    ASSERT_NE(given, nullptr);
    ASSERT_NE(open, nullptr);
    // Sprites made from the same file share one cached texture, so comparing textures tells which
    // picture a button shows.
    EXPECT_EQ(given->texture(), CheatSprite::spriteWithFile("paihangb_yzs.png")->texture());
    EXPECT_EQ(open->texture(), CheatSprite::spriteWithFile("paihangb_zs.png")->texture());
    // The switch is on the menu and not on the item. Each entry has its own menu, so turning off
    // f1's button leaves f2's working.
    EXPECT_FALSE(static_cast<CCMenu*>(toF1->parent())->enabled());
    EXPECT_TRUE(static_cast<CCMenu*>(toF2->parent())->enabled());
}

TEST_F(BoardOffline, ObserversGoWithTheLeaderboard) {
    friendsReady(2);
    // Other objects may be observing already, so the test compares with the count at the start and
    // not with zero.
    const std::size_t before = NSNotificationCenter::defaultCenter()->observerCount();
    {
        // The leaderboard is in no scene, so the autorelease pool holds the last claim on it and
        // leaving the block frees it. An observer left behind would be called by the post at the
        // end of the test with its owner gone.
        AutoreleasePool pool;
        PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
        ASSERT_NE(board, nullptr);
        // State 5: the friends' pictures and the time-out.
        EXPECT_EQ(NSNotificationCenter::defaultCenter()->observerCount(), before + 2);
    }
    EXPECT_EQ(NSNotificationCenter::defaultCenter()->observerCount(), before);
    // A picture arriving afterwards reaches nobody.
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendPhoto,
                                                                NSString::stringWithUTF8String("f1"));
}

// ---- Before the friends arrive: the login button and the friends' info ------------------------------------------

TEST_F(BoardOffline, BeforeTheFriendsArriveTheRankingWaitsForTheirInfo) {
    friendsReady(2, false);  // state 0
    // The ranking is cached from the start, so what holds it back is only the wrapper's state and
    // not a missing answer.
    FaceBook::getSingleton()->rankInfo()->setObject(rankEntries({{"f1", 5}, {"f2", 4}}), std::to_string(kLevel));
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
    ASSERT_NE(board, nullptr);
    scene->addChild(board);
    EXPECT_EQ(board->rankArray(), nullptr);
    ASSERT_NE(board->loginButton(), nullptr);
    // The notification alone sets the ranking going: the test does not touch the wrapper's state
    // in between, and the object is null.
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationGetFriendInfo, nullptr);
    EXPECT_EQ(idsOf(board->rankArray()), (std::vector<std::string>{"f1", "f2"}));
}

TEST_F(BoardOffline, TheLoginButtonStartsTheSpinnerAndATimeOutSwitchesItOnAgain) {
    friendsReady(1, false);  // state 0: the login button
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
    ASSERT_NE(board, nullptr);
    scene->addChild(board);
    BubbleMenuItem* login = board->loginButton();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(board->bg(), nullptr);
    EXPECT_EQ(login->parent()->parent(), board->bg());
    EXPECT_FLOAT_EQ(login->position().x, board->bg()->contentSize().width / 2);
    EXPECT_FLOAT_EQ(login->position().y, board->bg()->contentSize().height / 2);
    EXPECT_EQ(dynamic_cast<CCSprite*>(login->normalImage())->texture(),
              CheatSprite::spriteWithFile("paihangb_f.png")->texture());
    EXPECT_TRUE(login->isEnabled());
    stage.draw(scene);

    login->activate();
    auto* wait = dynamic_cast<FBConnectLayer*>(board->getChildByTag(PaihangbangLayer::kConnectTag));
    ASSERT_NE(wait, nullptr);
    // Holds the first spinner's layer after the leaderboard lets it go, so that its parent can
    // still be read, and so that the second layer cannot reuse its address and spoil the
    // comparison.
    Ref<FBConnectLayer> firstWait(wait);
    EXPECT_EQ(wait->zOrder(), 0);
    EXPECT_FALSE(login->isEnabled());

    // The spinner gives up: the button works again; the spinner's layer stays until the login.
    stage.run(45.25f);
    EXPECT_TRUE(login->isEnabled());
    EXPECT_EQ(board->getChildByTag(PaihangbangLayer::kConnectTag), wait);
    // Only the turning picture goes at the time-out. The empty layer keeps its place and its tag,
    // which is how the next press finds it and replaces it.
    EXPECT_EQ(wait->loadCircle(), nullptr);

    // A second try replaces the spent spinner, so the login takes away the one that turns.
    login->activate();
    auto* second = dynamic_cast<FBConnectLayer*>(board->getChildByTag(PaihangbangLayer::kConnectTag));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, wait);
    EXPECT_EQ(firstWait->parent(), nullptr);
    EXPECT_NE(second->loadCircle(), nullptr);
    // The login ends both parts of the wait: the button is hidden, and the layer is looked up by
    // its tag and removed.
    NSNotificationCenter::defaultCenter()->postNotificationName(FaceBook::kNotificationLogin, nullptr);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(board->getChildByTag(PaihangbangLayer::kConnectTag), nullptr);
}

TEST_F(BoardOffline, NoLoginButtonOnceTheFriendsAreKnown) {
    friendsReady(1);
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->loginButton(), nullptr);
}

// ---- The strip's touches ----------------------------------------------------------------------------------------

TEST_F(BoardOffline, TheStripIsATargetedHandlerAtMinus128ThatDoesNotSwallow) {
    friendsReady(4);
    PaihangbangLayer* board = boardWith({{"f1", 4}, {"f2", 3}, {"f3", 2}, {"f4", 1}});
    ASSERT_NE(board, nullptr);
    // Filled by the layer added below it, with one line for each touch event that layer hears.
    menutest::Log log;
    // A layer after the strip that claims every touch: it still hears one the strip claimed.
    scene->addChild(menutest::Under::make("under", &log, 0));
    stage.draw(scene);
    stage.run(1);
    // findHandler gives null for a layer that is not registered, and the cast fails for a handler
    // that is not a targeted one, so one check covers both.
    auto* handler = dynamic_cast<CCTargetedTouchHandler*>(
        CCTouchDispatcher::sharedDispatcher()->findHandler(board->scrollLayer()));
    ASSERT_NE(handler, nullptr);
    // The dispatcher asks targeted handlers in rising order of priority, so at -128 the strip
    // hears a touch before handlers with higher numbers. It must not swallow, or those after it
    // would never learn of the touch.
    EXPECT_EQ(handler->priority(), -128);
    EXPECT_FALSE(handler->swallowsTouches());

    // A drag across the board, away from the buttons, moves the strip and reaches the layer under it.
    menutest::TouchPlayer player(stage.view.view);
    // The touch player counts y from the top of the window, while nodes count from the foot. The
    // height of the window less the node's height converts one to the other.
    const float y = 480 - 100;  // 100 points above the foot of the window
    player.play({{menutest::kDown, 250, y}, {menutest::kMove, 200, y}});
    // The finger goes from 250 to 200, and the content follows it by the same 50 points to the
    // left.
    EXPECT_FLOAT_EQ(board->contentLayer()->position().x, -50);
    player.play({{menutest::kUp, 200, y}});
    EXPECT_EQ(log, (menutest::Log{"under:began", "under:ended"}));

    // The strip in front of them keeps nothing from the give-a-life buttons on it.
    CCMenuItem* first = giveButtons(board).at(1);  // entry 1, now 50 points further left
    // Worked out after the drag, so the position already includes the shift of -50: entry 1 began
    // at 95 and now stands at 45, while entry 0 has gone partly over the left edge. The middle of
    // the button is used so that the touch is well inside it.
    const CGPoint at = first->convertToWorldSpace(CGPointMake(first->contentSize().width / 2, first->contentSize().height / 2));
    player.play({{menutest::kDown, at.x, 480 - at.y}});
    // The item is selected while the finger is down and released when it lifts, which shows that
    // both halves of the touch get past the strip to the menu.
    EXPECT_TRUE(first->isSelected());
    player.play({{menutest::kUp, at.x, 480 - at.y}});
    EXPECT_FALSE(first->isSelected());
}

TEST_F(BoardOffline, AStripThatFitsDoesNotMoveUnderADrag) {
    friendsReady(3);
    PaihangbangLayer* board = boardWith({{"f1", 4}, {"f2", 3}, {"f3", 2}});
    ASSERT_NE(board, nullptr);
    stage.draw(scene);
    stage.run(1);
    // Three entries take 255 of 320 points, so touches are off and the layer is not registered at
    // all. The drag of 100 points below then has nothing to move.
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher()->findHandler(board->scrollLayer()), nullptr);
    menutest::TouchPlayer player(stage.view.view);
    player.play({{menutest::kDown, 250, 380}, {menutest::kMove, 150, 380}, {menutest::kUp, 150, 380}});
    EXPECT_FLOAT_EQ(board->contentLayer()->position().x, 0);
}

// ---- The connecting spinner ----------------------------------------------------------------------------------------

TEST_F(BoardOffline, TheSpinnerTurnsOnceASecondAndTimesOutAtExactly45SecondsOnce) {
    std::vector<int> heard;
    // Marks the stretch of time in which a notification is heard: 0 before the 45th second, 1 for
    // the step that reaches it, 2 for everything later.
    int frame = 0;
    Ref<NSObject> token(NSNotificationCenter::defaultCenter()->addObserverForName(
        FBConnectLayer::kNotificationConnectTimeout, nullptr, [&](NSNotification* n) {
            EXPECT_EQ(n->object(), nullptr);
            heard.push_back(frame);
        }));
    FBConnectLayer* wait = FBConnectLayer::node<FBConnectLayer>();
    ASSERT_NE(wait, nullptr);
    scene->addChild(wait);
    CCSprite* circle = wait->loadCircle();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->parent(), wait);
    EXPECT_EQ(circle->position().x, 0);
    EXPECT_EQ(circle->position().y, 0);
    EXPECT_EQ(circle->texture(), CheatSprite::spriteWithFile("ddh.png")->texture());
    stage.draw(scene);  // enters; time starts with the next step
    CCScheduler* clock = stage.view.director->scheduler();
    // The first tick after a start only sets timers and actions to zero and counts none of its
    // time. Spending it on a step of 0 makes the next quarter of a second count in full.
    clock->update(0);
    // A quarter turn in a quarter second, a full turn in a second.
    clock->update(0.25f);
    EXPECT_NEAR(std::fmod(circle->rotation(), 360.0f), 90.0f, 0.01f);
    clock->update(0.75f);
    // After a full turn the angle may read a hair under 360 instead of 0. Adding half a degree
    // before the remainder moves it off the seam: 359.999 becomes 360.499 and then 0.499, which is
    // near 0.5.
    EXPECT_NEAR(std::fmod(circle->rotation() + 0.5f, 360.0f), 0.5f, 0.01f);
    // Up to 44.99 s: nothing.
    clock->update(43.99f);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(wait->loadCircle(), circle);
    frame = 1;
    clock->update(0.01f);  // 45 s
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(wait->loadCircle(), nullptr);
    EXPECT_EQ(wait->childrenCount(), 0u);
    EXPECT_EQ(wait->parent(), scene);  // the layer stays
    frame = 2;
    // Another 100 s, enough for two more spans of 45 s, so a timer that repeated would be heard
    // again.
    for (int i = 0; i < 200; ++i) clock->update(0.5f);
    EXPECT_EQ(heard, std::vector<int>{1});
    // The callback holds references to the test's own variables, so it has to be taken off before
    // they go out of scope.
    NSNotificationCenter::defaultCenter()->removeObserver(token.get());
}

// ---- Against the stand-in ----------------------------------------------------------------------------------------

class BoardOnline : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(stage.ready()) << "no headless GL view or content";
        scene = CCScene::node();
        stage.draw(scene);
    }
    bool settle(int maxMs = 8000) {
        // Both conditions are needed. A worker that has finished may have left its answer in the
        // main queue, and an empty queue says nothing about a worker still waiting for the server.
        return pumpUntil([] { return platform::runningWorkers() == 0 && MainQueue::pendingCount() == 0; }, maxMs);
    }
    BoardStage stage{320, 480};
    CCScene* scene = nullptr;
};

TEST_F(BoardOnline, AMethodThreeAnswerBuildsTheStripAndIsKeptForTheLevel) {
    friendsReady(3);
    // Set before the leaderboard is made, because it sends its request while being built. The
    // scores are out of order on purpose, 700, 800, 950, so that the expected ranking can come
    // only from sorting.
    server.setEncipheredAnswer(KXScoredb::kPath, 3,
                               {{"m", 3}, {"r", {{{"i", "f1"}, {"c", 700}}, {{"i", kPlayer}, {"c", 800}},
                                                 {{"i", "f3"}, {"c", 950}}}}});
    Listener posted(PaihangbangLayer::kNotificationGetFriendScore);
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
    ASSERT_NE(board, nullptr);
    scene->addChild(board);
    ASSERT_TRUE(settle());
    const auto sent = server.requests(KXScoredb::kPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].checkPassed);
    // The level goes out as a string, and the list holds the friends' ids only. The player is not
    // in it, yet may be in the answer.
    EXPECT_EQ(sent[0].json, (nlohmann::json{{"m", 3}, {"p", 1}, {"a", 100}, {"l", "12"},
                                            {"s", {{{"i", "f1"}}, {{"i", "f2"}}, {{"i", "f3"}}}}}));
    EXPECT_TRUE(sent[0].json["l"].is_string());
    EXPECT_EQ(idsOf(board->rankArray()), (std::vector<std::string>{"f3", kPlayer, "f1"}));
    EXPECT_EQ(posted.objects, std::vector<std::string>{"f3"});
    ASSERT_NE(board->contentLayer(), nullptr);
    EXPECT_EQ(board->contentLayer()->childrenCount(), 3u);
    EXPECT_FALSE(board->scrollLayer()->isTouchEnabled());

    // A second leaderboard of the level asks nothing and shows the same ranking at once.
    PaihangbangLayer* again = PaihangbangLayer::layerWithLevel(kLevel);
    ASSERT_NE(again, nullptr);
    // No request object at all shows that the cache was used; the count of hits after settling
    // confirms that nothing went out later either.
    EXPECT_EQ(again->scoreRequest(), nullptr);
    EXPECT_EQ(idsOf(again->rankArray()), (std::vector<std::string>{"f3", kPlayer, "f1"}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 1u);
    // Another level asks again.
    PaihangbangLayer* other = PaihangbangLayer::layerWithLevel(kLevel + 1);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.hits(KXScoredb::kPath), 2u);
    EXPECT_EQ(server.requests(KXScoredb::kPath)[1].json["l"], "13");
}

TEST_F(BoardOnline, MalformedAnswersFromTheServerLeaveItEmpty) {
    friendsReady(1);
    // In the second answer "r" is an object and not a list: the JSON library reads a braced list
    // of pairs that begin with strings as an object. A further pair of braces, as in the first
    // answer, makes it a list with one entry.
    const nlohmann::json answers[] = {
        {{"m", 4}, {"r", {{{"i", "f1"}, {"c", 7}}}}},
        {{"m", 3}, {"r", {{"i", "f1"}, {"c", 7}}}},
        {{"m", 3}, {"r", "f1"}},
    };
    for (const nlohmann::json& a : answers) {
        SCOPED_TRACE(a.dump());
        server.setEncipheredAnswer(KXScoredb::kPath, 3, a);
        const std::size_t before = server.hits(KXScoredb::kPath);
        PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
        ASSERT_NE(board, nullptr);
        scene->addChild(board);
        ASSERT_TRUE(settle());
        // The level is the same in every pass, so one more hit each time also proves that the bad
        // answer before it was not kept in the cache.
        ASSERT_EQ(server.hits(KXScoredb::kPath), before + 1);
        EXPECT_EQ(board->rankArray(), nullptr);
        EXPECT_EQ(board->contentLayer(), nullptr);
        EXPECT_EQ(FaceBook::getSingleton()->rankInfo()->count(), 0u);
    }
    // A garbage body and a server error: no strip either.
    for (const standin::Knob& k : {standin::Knob{.body = standin::Knob::Body::Garbage}, standin::Knob{.status = 500}}) {
        // The answer itself is good, so an empty strip can come only from the spoiled body or the
        // status 500.
        server.setEncipheredAnswer(KXScoredb::kPath, 3, {{"m", 3}, {"r", {{{"i", "f1"}, {"c", 7}}}}});
        server.pushKnob(KXScoredb::kPath, k);
        PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(settle());
        EXPECT_EQ(board->rankArray(), nullptr);
    }
}

TEST_F(BoardOnline, ALeaderboardFreedBeforeItsAnswerIsNotCalled) {
    friendsReady(2);
    server.setEncipheredAnswer(KXScoredb::kPath, 3, {{"m", 3}, {"r", {{{"i", "f1"}, {"c", 7}}}}});
    // Holds the answer back long enough for the leaderboard to be freed while its request is still
    // under way.
    server.pushKnob(KXScoredb::kPath, {.delayMs = 300});
    Listener posted(PaihangbangLayer::kNotificationGetFriendScore);
    // Weak references, so that watching the two objects does not keep them alive.
    WeakRef<PaihangbangLayer> weak;
    WeakRef<KXScoredb> request;
    {
        AutoreleasePool pool;
        PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
        ASSERT_NE(board, nullptr);
        weak = board;
        request = board->scoreRequest();
        ASSERT_TRUE(request);
    }
    EXPECT_FALSE(weak);
    // The exchange still holds the client; its delegate was cleared.
    if (request) {
        EXPECT_EQ(request.get()->delegate(), nullptr);
    }
    // Waits until the delayed answer has come and been dealt with. Only then do the checks below
    // mean anything: the request was sent, but nothing was cached or posted.
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 1u);
    EXPECT_EQ(FaceBook::getSingleton()->rankInfo()->count(), 0u);
    EXPECT_TRUE(posted.objects.empty());
    // Once the exchange is over nothing holds the request, so it must be gone too.
    EXPECT_FALSE(request);
}

// ---- Screenshots ---------------------------------------------------------------------------------------------------

class BoardShot : public ::testing::TestWithParam<std::pair<const char*, float>> {};

TEST_P(BoardShot, TheStripWithFiveFriendsMatchesItsGolden) {
    const auto& [profile, height] = GetParam();
    MainQueue::setMainThread();
    platform::HttpSettings s = platform::httpSettings();
    s.graphHostBase.clear();
    s.gameServerBase.clear();
    platform::ScopedHttpSettings settings(s);
    BoardStage stage(320, height);
    ASSERT_TRUE(stage.ready());
    friendsReady(5);
    FaceBook* fb = FaceBook::getSingleton();
    fb->getInfoWithId("f2")->setPhoto(portrait(91, 143, 217));
    fb->getInfoWithId("f4")->setPhoto(portrait(224, 100, 92));
    MorvantSettingEngine::sharedEngine()->addSendFriendArray("f3");
    // Six entries are 510 points wide and only part of them fits in 320. Those in view start at
    // 10, 95, 180 and 265, so the order puts both friends with pictures, the player and the friend
    // already given a life inside the shot.
    fb->rankInfo()->setObject(
        rankEntries({{"f4", 98200}, {"f2", 76540}, {kPlayer, 61000}, {"f3", 45300}, {"f1", 1200}, {"f5", 900}}),
        std::to_string(kLevel));
    CCScene* scene = CCScene::node();
    PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(kLevel);
    ASSERT_NE(board, nullptr);
    scene->addChild(board);
    stage.draw(scene);
    // 96 fixed steps, so whatever moves on the strip is caught at the same moment in every run.
    stage.run(1.5f);
    const platform::Image shot = stage.view.view->readPixels();
    // The full-size shot is written before the comparison, so it is there to look at when the
    // comparison fails.
    obeltest::writeShot(shot, std::string("leaderboard-") + profile + ".png");
    // Shrinking by 4 turns the 320 pixels of width into 80 and evens out small differences at
    // edges before the golden is compared.
    const platform::Image small = platform::boxThumbnail(shot, 4);
    EXPECT_EQ(small.width, 80);
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(small, std::string(OBEL_TEST_DATA_DIR) + "/leaderboard_" + profile + ".png",
                                        12, &message))
        << message;
}

// The profile's name is also part of the file names, as in leaderboard_phone.png, so a new profile
// needs a golden thumbnail of that name in the test data.
INSTANTIATE_TEST_SUITE_P(Profiles, BoardShot,
                         ::testing::Values(std::pair{"phone", 480.0f}, std::pair{"tall", 568.0f}),
                         [](const auto& i) { return std::string(i.param.first); });

}  // namespace boardtest
