// The friends wrapper: the overtaking table and the rankings, the reach answer and its validation, the
// friends' pictures fetched from the stand-in's picture host, the framed pictures, and the picture fetcher's
// operation queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../commonlibs/online/OnlineFixture.h"
#include "HeadlessView.h"
#include "KXUtility/UIImage.h"
#include "ScreenshotFiles.h"
#include "TempAppHome.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "nodes/CCScene.h"
#include "meta/FaceBook.h"
#include "app/KXScoredb.h"
#include "overlay/UIAlertView.h"
#include "platform/AppFolders.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/NSData.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace friendstest {

// Checks the friends object in stages: rank lists held in memory, answers parsed from JSON,
// pictures fetched from a local test server, and the sprites built from them. Helpers turn its
// collections into plain C++ values, so a mismatch prints as readable rows. A good reach answer
// sets the friends' reach, posts a notification and starts the picture fetches. Worker threads do
// the transfers and the main queue hands over the results, so a case has to let the fetches settle
// before it reads their pictures.
constexpr const char* kMe = "me-1";

// A rank entry {"i": id, "c": score}.
NSDictionary* entry(const std::string& id, int score) {
    return NSDictionary::dictionaryWithEntries(
        {{"i", NSString::stringWithUTF8String(id)}, {"c", NSNumber::numberWithInt(score)}});
}

// Keeps the order given. The overtaking tables are written highest score first, since a rank is
// read from the position in the list.
NSMutableArray* entries(const std::vector<std::pair<std::string, int>>& list) {
    NSMutableArray* a = NSMutableArray::array();
    for (const auto& [id, c] : list) a->addObject(entry(id, c));
    return a;
}

// Flattens the list stored for a level, whose key is the level in decimal, such as "12". A missing
// level and an empty list both come back empty, so a test that must tell them apart looks at
// rankInfo itself.
std::vector<std::pair<std::string, int>> stored(FaceBook* fb, int level) {
    std::vector<std::pair<std::string, int>> out;
    auto* a = dynamic_cast<NSArray*>(fb->rankInfo()->objectForKey(std::to_string(level)));
    if (!a) return out;
    for (NSObject* o : *a) {
        auto* d = static_cast<NSDictionary*>(o);
        out.emplace_back(static_cast<NSString*>(d->objectForKey("i"))->str(),
                         static_cast<NSNumber*>(d->objectForKey("c"))->intValue());
    }
    return out;
}

struct Line {
    std::string id;
    int score;
    int rank;
    bool operator==(const Line& o) const { return id == o.id && score == o.score && rank == o.rank; }
};
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << "{" << l.id << " " << l.score << " #" << l.rank << "}"; }

// Null becomes nullopt, which stays distinct from an empty list. An object of another type yields
// a marker row that matches no expected row, so the test fails with a message instead of reading a
// wrong type.
std::optional<std::vector<Line>> lines(NSArray* a) {
    if (!a) return std::nullopt;
    std::vector<Line> out;
    for (NSObject* o : *a) {
        auto* p = dynamic_cast<PassFriendInfo*>(o);
        if (!p) return std::vector<Line>{{"<not a PassFriendInfo>", 0, 0}};
        out.push_back({p->fBId(), p->score(), p->rank()});
    }
    return out;
}

NSData* json(const std::string& text) { return NSData::dataWithBytes(text.data(), text.size()); }

// Counts one notification and keeps the objects it carried.
struct Heard {
    // The block captures this, so the observer must be gone before the struct is. A missing object
    // is logged as "<nil>" and one that is not text as "<object>", which keeps the two apart.
    explicit Heard(const char* name) {
        token = NSNotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [this](NSNotification* n) {
            auto* s = dynamic_cast<NSString*>(n->object());
            objects.push_back(n->object() ? (s ? s->str() : std::string("<object>")) : std::string("<nil>"));
        });
    }
    // Without this the centre would go on calling a block that points at a dead struct.
    ~Heard() { NSNotificationCenter::defaultCenter()->removeObserver(token.get()); }
    Ref<NSObject> token;
    std::vector<std::string> objects;
};

// ---- The overtaking table -----------------------------------------------------------------------------------

struct OvertakeCase {
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<std::pair<std::string, int>> before;
    int score;
    // Unset when the call is expected to return null, meaning that nobody was overtaken.
    std::optional<std::vector<Line>> result;
    std::vector<std::pair<std::string, int>> after;
};

class FriendsOvertaking : public ::testing::TestWithParam<OvertakeCase> {};

// Checks two results of one call: the returned rows, with the player first and then the friends
// passed, and the list left in the record. The list can change while the return is null, as when
// the player is added at the bottom.
TEST_P(FriendsOvertaking, UpdateRankInfoWithLevel) {
    const OvertakeCase& tc = GetParam();
    FaceBook* fb = FaceBook::getSingleton();
    fb->myFbInfo()->setFBId(kMe);
    fb->rankInfo()->setObject(entries(tc.before), "12");
    fb->rankInfo()->setObject(entries({{"x", 1}}), "13");  // another level stays as it is
    EXPECT_EQ(lines(fb->updateRankInfoWithLevel(12, tc.score)), tc.result);
    EXPECT_EQ(stored(fb, 12), tc.after);
    EXPECT_EQ(stored(fb, 13), (std::vector<std::pair<std::string, int>>{{"x", 1}}));
}

// Six friends and the player, who starts last at index 6.
const std::vector<std::pair<std::string, int>> kSix = {{"a", 900}, {"b", 700}, {"c", 600}, {"d", 500},
                                                       {"e", 400}, {"f", 300}, {kMe, 100}};

// In "from6to1" the player climbs from index 6 to index 1, which is rank 2. Five friends are
// passed, b to f, but four are returned, so f with 300 is missing from the result and still
// present in the stored list. An added player counts as starting from the end: in
// "appendedBetween" the 400 passes c alone and is returned with rank 3.
INSTANTIATE_TEST_SUITE_P(
    Table, FriendsOvertaking,
    ::testing::Values(
        // The player's old 100 at position 6 becomes 800: the player and the four friends just below.
        OvertakeCase{"from6to1", kSix, 800,
                     std::vector<Line>{{kMe, 800, 2}, {"b", 700, 3}, {"c", 600, 4}, {"d", 500, 5}, {"e", 400, 6}},
                     {{"a", 900}, {kMe, 800}, {"b", 700}, {"c", 600}, {"d", 500}, {"e", 400}, {"f", 300}}},
        // A lower new score: the stored 100 stays.
        OvertakeCase{"lowerKeepsStored", kSix, 50, std::nullopt, kSix},
        // No entry of the player, between the second and third of three: appended and sorted to position 2.
        OvertakeCase{"appendedBetween", {{"a", 900}, {"b", 500}, {"c", 300}}, 400,
                     std::vector<Line>{{kMe, 400, 3}, {"c", 300, 4}},
                     {{"a", 900}, {"b", 500}, {kMe, 400}, {"c", 300}}},
        // To the top from the bottom: at most four friends, the fifth and sixth are not in it.
        OvertakeCase{"toTheTop", kSix, 1000,
                     std::vector<Line>{{kMe, 1000, 1}, {"a", 900, 2}, {"b", 700, 3}, {"c", 600, 4}, {"d", 500, 5}},
                     {{kMe, 1000}, {"a", 900}, {"b", 700}, {"c", 600}, {"d", 500}, {"e", 400}, {"f", 300}}},
        // Exactly one friend overtaken.
        OvertakeCase{"oneOvertaken", {{"a", 900}, {"b", 500}, {kMe, 400}}, 501,
                     std::vector<Line>{{kMe, 501, 2}, {"b", 500, 3}}, {{"a", 900}, {kMe, 501}, {"b", 500}}},
        // Ties overtake nobody: an appended score equal to a friend's sorts below it…
        OvertakeCase{"tieAppended", {{"a", 900}, {"b", 500}, {"c", 300}}, 500,
                     std::vector<Line>{{kMe, 500, 3}, {"c", 300, 4}},
                     {{"a", 900}, {"b", 500}, {kMe, 500}, {"c", 300}}},
        OvertakeCase{"tieAppendedLast", {{"a", 900}, {"b", 500}}, 500, std::nullopt,
                     {{"a", 900}, {"b", 500}, {kMe, 500}}},
        // …and the stored score scored again, or raised to a friend's, moves nowhere.
        OvertakeCase{"tieWithStored", {{"a", 900}, {kMe, 400}, {"b", 300}}, 400, std::nullopt,
                     {{"a", 900}, {kMe, 400}, {"b", 300}}},
        OvertakeCase{"raisedToATie", {{"a", 900}, {"b", 500}, {kMe, 400}}, 500, std::nullopt,
                     {{"a", 900}, {"b", 500}, {kMe, 500}}},
        // One above the stored score at the top: stored, nobody overtaken.
        OvertakeCase{"alreadyFirst", {{kMe, 900}, {"a", 800}}, 901, std::nullopt, {{kMe, 901}, {"a", 800}}},
        // The player alone: fewer than two entries.
        OvertakeCase{"alone", {{kMe, 100}}, 200, std::nullopt, {{kMe, 200}}},
        // Appended below everyone.
        OvertakeCase{"appendedLast", {{"a", 900}}, 100, std::nullopt, {{"a", 900}, {kMe, 100}}}),
    [](const ::testing::TestParamInfo<OvertakeCase>& i) { return std::string(i.param.name); });

TEST(FriendsRanking, ALevelWithoutEntriesGivesNilAndStoresNothing) {
    FaceBook* fb = FaceBook::getSingleton();
    fb->myFbInfo()->setFBId(kMe);
    EXPECT_EQ(fb->updateRankInfoWithLevel(12, 800), nullptr);
    // Asking about an unknown level must not create a list for it. The count of zero also needs a
    // singleton that holds no ranks when the test begins.
    EXPECT_EQ(fb->rankInfo()->count(), 0u);
    // An empty list is treated like a missing one: the player is not added to it.
    fb->rankInfo()->setObject(NSMutableArray::array(), "12");
    EXPECT_EQ(fb->updateRankInfoWithLevel(12, 800), nullptr);
    EXPECT_TRUE(stored(fb, 12).empty());
}

TEST(FriendsRanking, AnImmutableListFromSetRankInfoIsUpdatedAsACopy) {
    FaceBook* fb = FaceBook::getSingleton();
    fb->myFbInfo()->setFBId(kMe);
    // Both the dictionary and the list inside it are immutable here, so the update cannot add the
    // player in place. The new list has to be found through rankInfo afterwards, which is where
    // stored looks.
    fb->setRankInfo(NSDictionary::dictionaryWithObject(
        NSArray::arrayWithObjects({entry("a", 900), entry("b", 500)}), "3"));
    EXPECT_EQ(lines(fb->updateRankInfoWithLevel(3, 600)), (std::vector<Line>{{kMe, 600, 2}, {"b", 500, 3}}));
    EXPECT_EQ(stored(fb, 3), (std::vector<std::pair<std::string, int>>{{"a", 900}, {kMe, 600}, {"b", 500}}));
}

TEST(FriendsRanking, RankArrayCarriesTheFriendsNamesAndPicturesInStoredOrder) {
    FaceBook* fb = FaceBook::getSingleton();
    fb->myFbInfo()->setFBId(kMe);
    FBInfo* ann = FBInfo::infoWithId("a", "Ann");
    ann->setPhoto(UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(1, 1, {1, 2, 3, 255})));
    ASSERT_TRUE(fb->addFriend(ann));
    ASSERT_TRUE(fb->addFriend(FBInfo::infoWithId("b", "Bob")));
    // A level without entries gives an empty array here, while updateRankInfoWithLevel returns
    // null for one.
    EXPECT_EQ(fb->getRankArrayWithLevel(4)->count(), 0u);
    // Ann and the player tie on 900 yet get ranks 1 and 2: the rank is the position plus one and
    // is not shared. The stranger has no friend record, so the row keeps its score and has an
    // empty name.
    fb->rankInfo()->setObject(entries({{"a", 900}, {kMe, 900}, {"stranger", 50}, {"b", 10}}), "4");
    NSArray* r = fb->getRankArrayWithLevel(4);
    EXPECT_EQ(lines(r), (std::vector<Line>{{"a", 900, 1}, {kMe, 900, 2}, {"stranger", 50, 3}, {"b", 10, 4}}));
    auto at = [&](std::size_t i) { return static_cast<PassFriendInfo*>(r->objectAtIndex(i)); };
    EXPECT_EQ(at(0)->fBName(), "Ann");
    // The very same image object is expected, not a copy of it.
    EXPECT_EQ(at(0)->photo(), ann->photo());
    EXPECT_EQ(at(1)->fBName(), "");  // the player is no friend
    EXPECT_EQ(at(1)->photo(), nullptr);
    EXPECT_EQ(at(2)->fBName(), "");
    EXPECT_EQ(at(3)->fBName(), "Bob");
    EXPECT_EQ(at(3)->photo(), nullptr);
}

TEST(FriendsRanking, SortIsByScoreHighestFirstAndKeepsTies) {
    // b and d tie on 5 and must keep their order, which calls for a stable sort. The negative
    // score checks that the order is signed.
    NSMutableArray* a = entries({{"a", 1}, {"b", 5}, {"c", 3}, {"d", 5}, {"e", -2}});
    FaceBook::sortRankArray(a);
    std::vector<std::string> ids;
    for (NSObject* o : *a) ids.push_back(static_cast<NSString*>(static_cast<NSDictionary*>(o)->objectForKey("i"))->str());
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "c", "a", "e"}));
    FaceBook::sortRankArray(nullptr);  // nothing
}

// ---- The leaderboard's answers (method 3) ---------------------------------------------------------------------

TEST(FriendsAnswers, MethodThreeKeepsOnlyTextIdsWithIntegerScores) {
    // An unset list means that the whole answer is refused and null comes back. A set one holds
    // the entries that survive, in sorted order.
    struct Case {
        const char* answer;
        std::optional<std::vector<std::pair<std::string, int>>> entries;
    };
    // The first answer arrives as 5, 9 and is expected as 9, 5, so the parser sorts as well as
    // filters. In the long answer g and f alone survive: they sit exactly on the int bounds, while
    // e with 2147483648 is one past the upper bound. Numbers sent as text, fractions and booleans
    // do not count as scores, and a bad entry is dropped without refusing the rest.
    const Case cases[] = {
        {R"({"m":3,"r":[{"i":"a","c":5},{"i":"b","c":9}]})", {{{"b", 9}, {"a", 5}}}},
        {R"({"m":3,"r":[]})", {{}}},
        {R"({"m":3,"r":[{"i":"a","c":"5"},{"i":7,"c":5},{"c":5},{"i":"b"},{"i":"c","c":5.5},{"i":"d","c":true},)"
         R"("x",[1],null,{"i":"e","c":2147483648},{"i":"f","c":-2147483648},{"i":"g","c":2147483647}]})",
         {{{"g", 2147483647}, {"f", -2147483647 - 1}}}},
        {R"({"m":2,"r":[{"i":"a","c":5}]})", std::nullopt},
        {R"({"m":"3","r":[{"i":"a","c":5}]})", std::nullopt},
        {R"({"m":3,"r":{"i":"a","c":5}})", std::nullopt},
        {R"({"m":3})", std::nullopt},
        {R"([{"m":3}])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        NSMutableArray* got = FaceBook::rankEntriesOfAnswer(json(c.answer));
        // Null or not is settled first, because the loop below may run only on a list.
        ASSERT_EQ(got != nullptr, c.entries.has_value());
        if (!got) continue;
        std::vector<std::pair<std::string, int>> seen;
        for (NSObject* o : *got) {
            auto* d = static_cast<NSDictionary*>(o);
            seen.emplace_back(static_cast<NSString*>(d->objectForKey("i"))->str(),
                              static_cast<NSNumber*>(d->objectForKey("c"))->intValue());
        }
        EXPECT_EQ(seen, *c.entries);
    }
    EXPECT_EQ(FaceBook::rankEntriesOfAnswer(nullptr), nullptr);
}

// ---- Records ---------------------------------------------------------------------------------------------------

TEST(FriendsRecords, FreshRecordsAndTheFriendList) {
    FaceBook* fb = FaceBook::getSingleton();
    EXPECT_EQ(fb->state(), 0);
    EXPECT_EQ(fb->myFbInfo()->fBId(), "");
    // A reach of -1 is the value before an answer has named the friend, which leaves 0 free as a
    // real reach.
    EXPECT_EQ(fb->myFbInfo()->reachIndex(), -1);
    EXPECT_EQ(fb->myFbInfo()->photo(), nullptr);
    EXPECT_EQ(fb->friendsInfo()->count(), 0u);
    // True with no friends at all, since there is nobody whose picture is missing. It turns false
    // once friends without pictures are added.
    EXPECT_TRUE(fb->isAllPhotoDownLoad());
    // The social network's operations change nothing.
    fb->getAppFriend();
    fb->login();
    fb->faceBook();
    fb->getFriendInfo();
    EXPECT_EQ(fb->friendsInfo()->count(), 0u);
    EXPECT_EQ(fb->state(), 0);

    // A null record and one with an empty id are both refused.
    EXPECT_FALSE(fb->addFriend(nullptr));
    EXPECT_FALSE(fb->addFriend(FBInfo::infoWithId("")));
    ASSERT_TRUE(fb->addFriend(FBInfo::infoWithId("f1", "One")));
    ASSERT_TRUE(fb->addFriend(FBInfo::infoWithId("f2", "Two")));
    // A second record with the same id is accepted, so the list now holds three. Lookups stop at
    // the first one.
    ASSERT_TRUE(fb->addFriend(FBInfo::infoWithId("f1", "Second one")));
    EXPECT_EQ(fb->getInfoWithId("f1")->fBName(), "One");  // the first in list order
    EXPECT_EQ(fb->getInfoWithId("nobody"), nullptr);
    // Sets the reach of the friend with that id, not the id. An unknown id is ignored.
    fb->setFbId("f1", 17);
    fb->setFbId("nobody", 3);
    EXPECT_EQ(fb->getInfoWithId("f1")->reachIndex(), 17);
    // The duplicate at index 2 keeps -1, because the setter changes the first match alone.
    EXPECT_EQ(static_cast<FBInfo*>(fb->friendsInfo()->objectAtIndex(2))->reachIndex(), -1);
    // The id list is built from the records as they stand, so the repeated id appears twice.
    EXPECT_EQ(Value::fromObject(fb->getFrindIdList()).toJSONString(), R"([{"i":"f1"},{"i":"f2"},{"i":"f1"}])");
    EXPECT_FALSE(fb->isAllPhotoDownLoad());
    fb->removeAllFriends();
    EXPECT_TRUE(fb->isAllPhotoDownLoad());
}

TEST(FriendsRecords, TheReachRequestIsMethodTwoWithTheIdList) {
    FaceBook* fb = FaceBook::getSingleton();
    fb->addFriend(FBInfo::infoWithId("f1"));
    // The slash checks that the id goes into the request as it is. Percent encoding belongs to
    // picture addresses alone.
    fb->addFriend(FBInfo::infoWithId("f/2"));
    fb->getFriendReachIndex();
    // The request object and the dictionary it last built stay readable after the call, which lets
    // the test inspect what was sent without a server.
    ASSERT_NE(fb->reachRequest(), nullptr);
    EXPECT_EQ(fb->reachRequest()->delegate(), fb);
    ASSERT_NE(fb->reachRequest()->lastRequest(), nullptr);
    const Value sent = Value::fromObject(fb->reachRequest()->lastRequest());
    EXPECT_EQ(sent["m"].intValue(), 2);
    EXPECT_EQ(sent["s"].toJSONString(), R"([{"i":"f1"},{"i":"f/2"}])");
}

TEST(FriendsRecords, PictureAddressPercentEncodesTheIdUnderTheHost) {
    platform::HttpSettings s = platform::httpSettings();
    s.graphHostBase = "";
    std::optional<platform::ScopedHttpSettings> scope(s);
    // Without a host there is no address to build, and the empty result tells callers to fetch
    // nothing.
    EXPECT_EQ(FaceBook::pictureURL("123"), "");
    s.graphHostBase = "https://graph.example.org/";
    scope.reset();
    scope.emplace(s);
    // The host's trailing slash and the path's own slash end up as one.
    EXPECT_EQ(FaceBook::pictureURL("123"), "https://graph.example.org/123/picture?width=100&height=100");
    EXPECT_EQ(FaceBook::pictureURL(""), "");
    // A raw slash, question mark or hash would end the path segment early, so each is encoded and
    // the id stays a single segment.
    EXPECT_EQ(FaceBook::pictureURL("a/b?c#d e"), "https://graph.example.org/a%2Fb%3Fc%23d%20e/picture?width=100&height=100");
    // Dots are encoded although addresses allow them, because a bare ".." segment would be
    // resolved as the parent directory.
    EXPECT_EQ(FaceBook::pictureURL(".."), "https://graph.example.org/%2E%2E/picture?width=100&height=100");
    // Letters, digits, hyphen, underscore and tilde pass unchanged. A percent sign becomes %25, so
    // an id that looks encoded already is still taken literally.
    EXPECT_EQ(FaceBook::pictureURL("Az09-_~%"), "https://graph.example.org/Az09-_~%25/picture?width=100&height=100");
    // One character of three UTF-8 bytes gives three escapes, so the encoding works on bytes.
    EXPECT_EQ(FaceBook::pictureURL("\xE5\xB0\x8F"), "https://graph.example.org/%E5%B0%8F/picture?width=100&height=100");
    for (const char* host : {"https://graph.example.org//", "https://graph.example.org///"}) {
        s.graphHostBase = host;
        scope.reset();
        scope.emplace(s);
        EXPECT_EQ(FaceBook::pictureURL("123"), "https://graph.example.org/123/picture?width=100&height=100") << host;
    }
    // A host made of nothing but a slash is empty once trailing slashes are cut, so it counts as
    // no host.
    s.graphHostBase = "/";
    scope.reset();
    scope.emplace(s);
    EXPECT_EQ(FaceBook::pictureURL("123"), "");
}

TEST(FriendsRecords, TheHostSettingComesFromObelGraphHost) {
    {
        ScopedEnv env("OBEL_GRAPH_HOST", std::string("https://pictures.example.org"));
        // The variable is set first and the settings are read again after it; the other way round
        // they would still hold the earlier value.
        platform::resetHttpSettings();
        EXPECT_EQ(platform::httpSettings().graphHostBase, "https://pictures.example.org");
    }
    {
        ScopedEnv env("OBEL_GRAPH_HOST", std::nullopt);
        platform::resetHttpSettings();
        EXPECT_EQ(platform::httpSettings().graphHostBase, "");
    }
    // Runs after both environment scopes have ended, so the settings no longer reflect the values
    // set above.
    platform::resetHttpSettings();
}

// ---- Against the stand-in --------------------------------------------------------------------------------------

class FriendsOnline : public OnlineTest {
protected:
    // The base set-up comes first because the server's address is needed further down, and the
    // view is created before the picture archive is opened and any sprite is made.
    void SetUp() override {
        OnlineTest::SetUp();
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
        platform::setBundleResourcePath(OBEL_CONTENT_BUNDLE_DIR);
        view.emplace(320, 480);
        ASSERT_TRUE(*view) << "no headless GL view";
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar")));
        setAlertSink(alerts);
        // Sends picture requests to the local server.
        setSettings([this](platform::HttpSettings& s) { s.graphHostBase = server.base(); });
        fb = FaceBook::getSingleton();
        fb->myFbInfo()->setFBId(kMe);
    }
    void TearDown() override {
        setAlertSink(nullptr);
        OnlineTest::TearDown();
        // The view goes last, so graphics objects released by the base teardown still find a live
        // context.
        view.reset();
    }
    // A failed ASSERT leaves this helper alone, not the test that called it, though the failure is
    // still recorded.
    void addFriends(std::initializer_list<const char*> ids) {
        for (const char* id : ids) ASSERT_TRUE(fb->addFriend(FBInfo::infoWithId(id, std::string("name ") + id)));
    }
    // Until every picture fetch has ended and its result reached the main thread (a result may start the
    // next fetch waiting in the fetcher's queue).
    void settlePictures() {
        // The drain can start fetches that were waiting, so the workers are counted again after it
        // and the loop goes round if some are running. The limit on rounds keeps a fetch that
        // never settles from hanging the test.
        for (int round = 0; round < 100; ++round) {
            EXPECT_TRUE(pumpUntil([] { return platform::runningWorkers() == 0; }, 5000));
            MainQueue::drain();
            if (platform::runningWorkers() == 0) return;
        }
    }
    std::vector<std::string> pictureTargets() const {
        std::vector<std::string> t;
        // Takes the whole target, query included. The list is sorted because parallel fetches
        // reach the server in no fixed order.
        for (const auto& r : server.requests()) t.push_back(r.target);
        std::sort(t.begin(), t.end());
        return t;
    }
    std::size_t pictureHits() const {
        std::size_t n = 0;
        for (const auto& r : server.requests())
            if (r.path.size() >= 8 && r.path.compare(r.path.size() - 8, 8, "/picture") == 0) ++n;
        return n;
    }

    std::optional<HeadlessView> view;
    std::shared_ptr<RecordingAlertSink> alerts = std::make_shared<RecordingAlertSink>();
    FaceBook* fb = nullptr;
};

// The answer names f1, f3 and a stranger. f2 is left out and keeps -1, but its picture is still
// fetched, because the fetch round goes through the friends and not through the answer. The
// stranger adds no request.
TEST_F(FriendsOnline, AReachAnswerSetsReachThenEveryPictureArrives) {
    addFriends({"f1", "f2", "f3"});
    Heard reach(FaceBook::kNotificationGetFriendReach);
    Heard photo(FaceBook::kNotificationGetFriendPhoto);
    int stateAtReach = -1;
    // Reads the state at the moment of the notification, which shows that state 5 is set before
    // observers are told.
    Ref<NSObject> peek(NSNotificationCenter::defaultCenter()->addObserverForName(
        FaceBook::kNotificationGetFriendReach, nullptr, [&](NSNotification*) { stateAtReach = fb->state(); }));
    fb->didReciveScores(json(R"({"m":2,"r":[{"i":"f1","x":12},{"i":"f3","x":0},{"i":"stranger","x":5}]})"));
    NSNotificationCenter::defaultCenter()->removeObserver(peek.get());
    EXPECT_EQ(fb->getInfoWithId("f1")->reachIndex(), 12);
    EXPECT_EQ(fb->getInfoWithId("f2")->reachIndex(), -1);
    EXPECT_EQ(fb->getInfoWithId("f3")->reachIndex(), 0);
    // The reach notification carries no object, unlike the picture notification, whose object is
    // the friend's id.
    EXPECT_EQ(reach.objects, std::vector<std::string>{"<nil>"});
    EXPECT_EQ(stateAtReach, 5);
    // The pictures are fetched off the main thread: none has come when the answer's handling returns.
    EXPECT_TRUE(photo.objects.empty());
    settlePictures();
    std::vector<std::string> arrived = photo.objects;
    // Arrival order depends on the workers, so the ids are sorted before they are compared.
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(fb->state(), 6);
    EXPECT_TRUE(fb->isAllPhotoDownLoad());
    for (const char* id : {"f1", "f2", "f3"}) {
        UIImage* p = fb->getInfoWithId(id)->photo();
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->image()->width(), 2u);
        EXPECT_EQ(p->image()->height(), 2u);
    }
    const auto got = server.requests();
    // Three friends, three requests: no picture is asked for twice.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(pictureTargets(), (std::vector<std::string>{"/f1/picture?width=100&height=100", "/f2/picture?width=100&height=100",
                                                          "/f3/picture?width=100&height=100"}));
    EXPECT_TRUE(alerts->shown.empty());
}

// A picture host that takes its time holds nothing still: the call returns at once, and the picture is handed
// over on the main thread when it comes.
TEST_F(FriendsOnline, ASlowPictureHostHoldsNothingStillAndThePictureArrivesOnTheMainThread) {
    addFriends({"f1", "f2"});
    // Delays f1 alone, so the two fetches can be told apart by when they finish.
    server.pushKnob("/f1/picture", {.delayMs = 400});
    const std::thread::id main = std::this_thread::get_id();
    std::vector<bool> onMain;
    Ref<NSObject> peek(NSNotificationCenter::defaultCenter()->addObserverForName(
        FaceBook::kNotificationGetFriendPhoto, nullptr, [&](NSNotification*) { onMain.push_back(std::this_thread::get_id() == main); }));
    fb->getImageWithFriendArrayIndex(0);
    EXPECT_EQ(fb->getInfoWithId("f1")->photo(), nullptr) << "fetched on the calling thread";
    EXPECT_TRUE(onMain.empty());
    // The second friend's fetch runs beside the first: its picture comes while the first is still out.
    fb->getImageWithFriendArrayIndex(1);
    // If the fetches ran one after the other, f2 could not arrive while f1 is still missing.
    EXPECT_TRUE(pumpUntil([&] { return fb->getInfoWithId("f2")->photo() != nullptr; }, 5000));
    EXPECT_EQ(fb->getInfoWithId("f1")->photo(), nullptr);
    settlePictures();
    EXPECT_NE(fb->getInfoWithId("f1")->photo(), nullptr);
    // Two deliveries, both on the thread that runs the test, although the transfers ran on
    // workers.
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    EXPECT_EQ(fb->state(), 6);
    // The block refers to local variables, so it has to be removed before they go out of scope.
    NSNotificationCenter::defaultCenter()->removeObserver(peek.get());
}

TEST_F(FriendsOnline, TheStateReachesSixOnlyWithTheLastPicture) {
    addFriends({"f1", "f2"});
    std::vector<int> statesAtPhoto;
    Ref<NSObject> peek(NSNotificationCenter::defaultCenter()->addObserverForName(
        FaceBook::kNotificationGetFriendPhoto, nullptr, [&](NSNotification*) { statesAtPhoto.push_back(fb->state()); }));
    fb->didReciveScores(json(R"({"m":2,"r":[{"i":"f2","x":3}]})"));
    settlePictures();
    NSNotificationCenter::defaultCenter()->removeObserver(peek.get());
    // At the first picture one is still missing, so observers see 5. At the second they see 6,
    // which means the state is raised before the last notification is posted and not after it.
    EXPECT_EQ(statesAtPhoto, (std::vector<int>{5, 6}));
}

TEST_F(FriendsOnline, ATextBodyShowsOneAlertAndNoPicture) {
    addFriends({"f1"});
    server.setPictureIsText(true);
    Heard photo(FaceBook::kNotificationGetFriendPhoto);
    fb->didReciveScores(json(R"({"m":2,"r":[{"i":"f1","x":1}]})"));
    settlePictures();
    // A response that arrives but is no picture is reported to the player, while a failed request
    // stays silent. The state remains 5 because the friend still has no picture.
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].title, "错误");
    EXPECT_EQ(alerts->shown[0].message, "取照片错误");
    EXPECT_EQ(alerts->shown[0].buttons, std::vector<std::string>{"确定"});
    EXPECT_TRUE(photo.objects.empty());
    EXPECT_EQ(fb->getInfoWithId("f1")->photo(), nullptr);
    EXPECT_EQ(fb->state(), 5);
    // One request shows that the bad body is not fetched again on its own.
    EXPECT_EQ(pictureHits(), 1u);
}

TEST_F(FriendsOnline, AFailedFetchShowsNothingAndTheOthersGoOn) {
    addFriends({"f1", "f2"});
    // Applies to one request: the later round asks for the same path and gets the picture.
    server.pushKnob("/f1/picture", {.status = 404});
    Heard photo(FaceBook::kNotificationGetFriendPhoto);
    fb->didReciveScores(json(R"({"m":2,"r":[{"i":"f1","x":1}]})"));
    settlePictures();  // the fetcher's error report reaches no delegate
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_EQ(photo.objects, std::vector<std::string>{"f2"});
    EXPECT_EQ(fb->getInfoWithId("f1")->photo(), nullptr);
    // One missing picture is enough to hold the state at 5, even though f2's has arrived.
    EXPECT_EQ(fb->state(), 5);
    // A later round fetches the missing picture.
    fb->getAllPhoto();
    settlePictures();
    EXPECT_EQ(fb->state(), 6);
}

TEST_F(FriendsOnline, WithoutAPictureHostNothingIsFetched) {
    // Replaces the address given in SetUp with an empty one, so no picture address can be built.
    setSettings([](platform::HttpSettings& s) { s.graphHostBase.clear(); });
    addFriends({"f1", "f2"});
    Heard reach(FaceBook::kNotificationGetFriendReach);
    Heard photo(FaceBook::kNotificationGetFriendPhoto);
    fb->didReciveScores(json(R"({"m":2,"r":[{"i":"f1","x":4}]})"));
    EXPECT_EQ(reach.objects.size(), 1u);
    // The reach part of the answer is still handled in full; what is missing is the step to 6.
    EXPECT_EQ(fb->state(), 5);
    fb->getImageWithFriendArrayIndex(0);
    fb->getAllPhoto();
    settlePictures();
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_TRUE(photo.objects.empty());
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(FriendsOnline, IdsWithPathCharactersStayOneEncodedSegment) {
    // Joined without encoding, the first id would climb out of its segment and address the score
    // script on the same server.
    addFriends({"../ios/scoredb/api.php?x=", "a b/c#d", ".."});
    fb->getAllPhoto();
    settlePictures();
    // The rows are in byte order: a percent sign sorts before a slash, so the long first id comes
    // ahead of the bare "..".
    EXPECT_EQ(pictureTargets(), (std::vector<std::string>{"/%2E%2E%2Fios%2Fscoredb%2Fapi%2Ephp%3Fx%3D/picture?width=100&height=100",
                                                          "/%2E%2E/picture?width=100&height=100",
                                                          "/a%20b%2Fc%23d/picture?width=100&height=100"}));
    EXPECT_EQ(fb->state(), 6);  // every friend has a picture, reach or not
    EXPECT_TRUE(fb->isAllPhotoDownLoad());
    EXPECT_EQ(server.hits("/ios/scoredb/api.php"), 0u);
}

TEST_F(FriendsOnline, MalformedReachAnswersChangeNothing) {
    addFriends({"f1"});
    // These answers break different rules: a missing, empty or wrongly typed list, a wrong or
    // wrongly typed method number, an array as the outer value, and text that does not parse. The
    // two-line answer has a proper list in which no entry is usable, and it must count for as
    // little as an empty one.
    const char* answers[] = {
        R"({"m":2,"r":[]})",
        R"({"m":2})",
        R"({"m":2,"r":{"i":"f1","x":3}})",
        R"({"m":2,"r":"f1"})",
        R"({"m":3,"r":[{"i":"f1","x":3}]})",
        R"({"m":"2","r":[{"i":"f1","x":3}]})",
        R"({"m":2.5,"r":[{"i":"f1","x":3}]})",
        R"({"r":[{"i":"f1","x":3}]})",
        R"([{"m":2,"r":[{"i":"f1","x":3}]}])",
        // One answer over two lines.
        (R"({"m":2,"r":[{"i":"f1","x":"3"},{"i":1,"x":3},{"x":3},{"i":"f1"},{"i":"f1","x":3.5},{"i":"f1","x":true},)"
         R"({"i":"f1","x":null},{"i":"f1","x":2147483648},{"i":"f1","x":-2147483649},{"i":["f1"],"x":3},"f1",3,null,[]]})"),
        R"({"m":2,"r":[{"i":"f1","x":3})",
        "garbage",
        "",
    };
    Heard reach(FaceBook::kNotificationGetFriendReach);
    for (const char* a : answers) {
        SCOPED_TRACE(a);
        fb->didReciveScores(json(a));
        // Checked after each answer, so a partial update is pinned to the answer that caused it.
        EXPECT_EQ(fb->getInfoWithId("f1")->reachIndex(), -1);
        EXPECT_EQ(fb->state(), 0);
    }
    fb->didReciveScores(nullptr);
    EXPECT_TRUE(reach.objects.empty());
    // A refused answer must not start the picture round either.
    EXPECT_EQ(server.requests().size(), 0u);
    // Valid entries beside bad ones are kept; the int bounds themselves are accepted.
    fb->didReciveScores(json(R"({"m":2,"r":["x",{"i":"f1","x":2147483647},{"i":"f2","x":-2147483648}]})"));
    // f2 is not among the friends here, so its valid entry changes nothing. The one friend present
    // takes the largest int, and its single picture brings the state to 6.
    EXPECT_EQ(fb->getInfoWithId("f1")->reachIndex(), 2147483647);
    settlePictures();
    EXPECT_EQ(fb->state(), 6);
}

TEST_F(FriendsOnline, TheAnswerComesThroughTheScoreClientsDelegate) {
    addFriends({"f1"});
    fb->getFriendReachIndex();
    KXScoredbDelegate* d = fb->reachRequest()->delegate();
    // The friends object serves as the score client's delegate through one of its base classes, so
    // the comparison is made on the interface pointer.
    ASSERT_EQ(d, static_cast<KXScoredbDelegate*>(fb));
    // Calls through the interface, as the score client would, to show that the virtual call
    // reaches the friends object.
    d->didReciveScores(json(R"({"m":2,"r":[{"i":"f1","x":9}]})"));
    EXPECT_EQ(fb->getInfoWithId("f1")->reachIndex(), 9);
    settlePictures();
    EXPECT_EQ(fb->state(), 6);
}

// ---- Framed pictures -------------------------------------------------------------------------------------------

TEST_F(FriendsOnline, PhotoSpritesByType) {
    addFriends({"f1", "f2"});
    // Fetches f1's picture and leaves f2 without one, which gives both kinds of friend to compare.
    fb->getImageWithFriendArrayIndex(0);
    settlePictures();
    ASSERT_NE(fb->getInfoWithId("f1")->photo(), nullptr);
    // Gives the size that framed pictures are fitted to, and a texture to recognise the
    // placeholder by.
    CCSprite* placeholder = CheatSprite::spriteWithFile("map_photo.png");
    ASSERT_NE(placeholder->texture(), nullptr);
    const CGSize slot = placeholder->contentSize();
    const unsigned slotPixelsWide = placeholder->texture()->pixelsWide();

    // Type 2: the picture alone at 56 × 57.
    auto* alone = dynamic_cast<CCSprite*>(fb->getPhotoSprite("f1", 2));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->childrenCount(), 0u);
    ASSERT_NE(alone->texture(), nullptr);
    // The picture is resampled from 2 × 2 to 56 × 57 pixels. The size in points is the same, so
    // the sprite is not scaled on top of that.
    EXPECT_EQ(alone->texture()->pixelsWide(), 56u);
    EXPECT_EQ(alone->texture()->pixelsHigh(), 57u);
    EXPECT_FLOAT_EQ(alone->contentSize().width, 56);
    EXPECT_FLOAT_EQ(alone->contentSize().height, 57);
    // Type 2 of a friend without a picture: the placeholder.
    auto* bare = dynamic_cast<CCSprite*>(fb->getPhotoSprite("f2", 2));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->contentSize().width, slot.width);
    EXPECT_EQ(bare->texture(), placeholder->texture());

    struct Case {
        const char* id;
        int type;
        float scale;
        bool picture;
    };
    // Types 1 and 3 enlarge the frame to 1.1 and 1.4; type 0 and the unlisted type 7 leave it at
    // 1. A stranger gets the placeholder, just as a friend without a picture does.
    for (const Case& c : {Case{"f1", 0, 1.0f, true}, Case{"f1", 1, 1.1f, true}, Case{"f1", 3, 1.4f, true},
                          Case{"f1", 7, 1.0f, true}, Case{"f2", 3, 1.4f, false}, Case{"stranger", 1, 1.1f, false}}) {
        SCOPED_TRACE(std::string(c.id) + " type " + std::to_string(c.type));
        auto* frame = dynamic_cast<CCSprite*>(fb->getPhotoSprite(c.id, c.type));
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame->scale(), c.scale);
        ASSERT_EQ(frame->childrenCount(), 1u);
        auto* inside = dynamic_cast<CCSprite*>(frame->children()->objectAtIndex(0));
        ASSERT_NE(inside, nullptr);
        // A negative order draws the child before its parent, so the frame covers the picture's
        // edges.
        EXPECT_EQ(inside->zOrder(), -1);
        EXPECT_FLOAT_EQ(inside->position().x, frame->contentSize().width / 2);
        EXPECT_FLOAT_EQ(inside->position().y, frame->contentSize().height / 2);
        ASSERT_NE(inside->texture(), nullptr);
        // Holds with or without a picture: a fetched one is resampled to the placeholder's pixel
        // width.
        EXPECT_EQ(inside->texture()->pixelsWide(), slotPixelsWide);
        // The placeholder's texture must appear exactly when there is no picture. A single
        // comparison covers both directions.
        EXPECT_EQ(inside->texture() == placeholder->texture(), !c.picture);
    }
}

// A 4 × 4 picture: the top half red, the bottom half blue.
UIImage* redOverBlue() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Rows are written from the top, so the first two are red and the last two blue. A
            // flipped picture would swap the colours on screen.
            const bool top = y < 2;
            px.insert(px.end(), {static_cast<uint8_t>(top ? 255 : 0), 0, static_cast<uint8_t>(top ? 0 : 255), 255});
        }
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(4, 4, std::move(px)));
}

TEST_F(FriendsOnline, AFramedPictureShowsThePictureUprightInsideTheFrame) {
    FBInfo* f = FBInfo::infoWithId("f1");
    f->setPhoto(redOverBlue());
    ASSERT_TRUE(fb->addFriend(f));
    CCScene* scene = CCScene::node();
    CCNode* alone = fb->getPhotoSprite("f1", 2);
    // The view is 480 high, so the centre is row 240 whether rows are counted from the top or from
    // the bottom.
    alone->setPosition(CGPointMake(80, 240));
    scene->addChild(alone);
    CCNode* framed = fb->getPhotoSprite("f1", 3);
    framed->setPosition(CGPointMake(240, 240));
    // The frame's own picture is see-through here, so that what lies under it shows.
    static_cast<CCSprite*>(framed)->setOpacity(0);
    scene->addChild(framed);
    view->frame(scene);
    view->frame();
    auto near = [](const uint8_t* p, int r, int g, int b) {
        // Allows a difference of 8 for each colour channel, since scaling a 4 × 4 picture blends
        // neighbouring colours slightly.
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    };
    // The 56 × 57 picture spans y 211.5 … 268.5 from the bottom: rows 212 … 268 from the top.
    EXPECT_TRUE(near(view->pixel(80, 220), 255, 0, 0)) << "the top half is red";
    EXPECT_TRUE(near(view->pixel(80, 260), 0, 0, 255)) << "the bottom half is blue";
    EXPECT_FALSE(near(view->pixel(80, 205), 255, 0, 0)) << "nothing above the picture";
    EXPECT_FALSE(near(view->pixel(80, 205), 0, 0, 255));
    // Under the frame (the placeholder's size, scaled 1.4): red above the centre, blue below it.
    const float half = CheatSprite::spriteWithFile("map_photo.png")->contentSize().height * 1.4f / 2;
    // Nodes measure up from the bottom and pixel rows down from the top, so a smaller row lies
    // higher on the screen. The samples sit 3 rows inside the top and bottom edges, and the last
    // check 3 rows outside the top one, which bounds the picture's height.
    EXPECT_TRUE(near(view->pixel(240, 240 - static_cast<int>(half) + 3), 255, 0, 0));
    EXPECT_TRUE(near(view->pixel(240, 240 + static_cast<int>(half) - 3), 0, 0, 255));
    EXPECT_FALSE(near(view->pixel(240, 240 - static_cast<int>(half) - 3), 255, 0, 0));
    obeltest::writeShot(view->shot, "friends-photo-sprites.png");
}

// ---- The fetcher ----------------------------------------------------------------------------------------------

class FetchRecorder : public NSObject, public ImageFetcherDelegate {
public:
    // A body that is no picture still counts as fetched and arrives with a null image. It is
    // recorded as width 0, apart from the failures below.
    void imageFetcherDidFetch(ImageFetcher*, UIImage* image) override {
        fetched.push_back(image ? static_cast<int>(image->image()->width()) : 0);
    }
    void imageFetcherDidFailToFetch(ImageFetcher*, const std::string& url) override { failed.push_back(url); }
    std::vector<int> fetched;  // picture widths (0: no picture)
    std::vector<std::string> failed;
};

TEST_F(FriendsOnline, TheFetcherRunsAtMostFiveOperationsAtOnce) {
    Ref<FetchRecorder> rec(obelCreate<FetchRecorder>());
    Ref<ImageFetcher> fetcher(obelCreate<ImageFetcher>());
    fetcher->setDelegate(rec.get());
    for (int i = 0; i < 7; ++i) {
        const std::string path = "/p" + std::to_string(i) + "/picture";
        // The delay keeps the first five operations running while the counters are read.
        server.pushKnob(path, {.delayMs = 300});
        fetcher->fetchImageWithUrl(server.base() + path);
    }
    // Seven requests are split into five running and two waiting.
    EXPECT_EQ(fetcher->runningOperations(), 5u);
    EXPECT_EQ(fetcher->waitingOperations(), 2u);
    server.pushKnob("/gone/picture", {.status = 500});
    // The eighth request joins the waiting ones. Its failure must free its place just as a success
    // does, or the counters would not return to zero.
    fetcher->fetchImageWithUrl(server.base() + "/gone/picture");
    ASSERT_TRUE(pumpUntil([&] { return rec->fetched.size() + rec->failed.size() == 8; }, 8000));
    // Seven pictures, each 2 pixels wide. The values are equal, so the order of arrival does not
    // matter.
    EXPECT_EQ(rec->fetched, std::vector<int>(7, 2));
    EXPECT_EQ(rec->failed, std::vector<std::string>{server.base() + "/gone/picture"});
    EXPECT_EQ(fetcher->runningOperations(), 0u);
    EXPECT_EQ(fetcher->waitingOperations(), 0u);
}

TEST_F(FriendsOnline, TheFetchersReportsGoToTheMainQueueAndSkipAFreedDelegate) {
    Ref<ImageFetcher> fetcher(obelCreate<ImageFetcher>());
    Ref<FetchRecorder> rec;
    {
        // Without the inner pool, the creation's own autoreleased reference would outlive the
        // reset of rec further down, and the delegate would not be freed in time.
        AutoreleasePool pool;  // the test's reference is the only one
        rec = obelCreate<FetchRecorder>();
    }
    fetcher->setDelegate(rec.get());
    // The synchronous form with a block: a picture, a text body (nil), a failure (no call, an error report).
    std::vector<int> blockCalls;
    auto block = [&](UIImage* image) { blockCalls.push_back(image ? static_cast<int>(image->image()->width()) : 0); };
    // This form blocks until the transfer ends, so the server's answer can be switched between
    // calls without a race.
    fetcher->fetchImageWithUrl(server.base() + "/a/picture", block);
    server.setPictureIsText(true);
    fetcher->fetchImageWithUrl(server.base() + "/b/picture", block);
    server.setPictureIsText(false);
    fetcher->fetchImageWithUrl(server.base() + "/nothing-here", block);
    // Two entries for three calls: the picture gives 2, the text body gives 0, and the failed
    // request does not reach the block.
    EXPECT_EQ(blockCalls, (std::vector<int>{2, 0}));
    EXPECT_TRUE(rec->failed.empty());  // queued, not yet told
    MainQueue::drain();
    EXPECT_EQ(rec->failed, std::vector<std::string>{server.base() + "/nothing-here"});
    // fetchImageSyncWithString: both results queued.
    fetcher->fetchImageSyncWithString(server.base() + "/c/picture");
    // The transfer is over by now, but its result waits in the main queue until the drain.
    EXPECT_TRUE(rec->fetched.empty());
    MainQueue::drain();
    EXPECT_EQ(rec->fetched, std::vector<int>{2});
    // A delegate freed before its report is not called.
    server.pushKnob("/d/picture", {.delayMs = 200});
    fetcher->fetchImageWithUrl(server.base() + "/d/picture");
    rec = nullptr;
    // Null at once, so the fetcher holds its delegate weakly and does not keep it alive.
    EXPECT_EQ(fetcher->delegate(), nullptr);
    // The operation still has to finish and give up its place, though there is nobody left to
    // tell.
    ASSERT_TRUE(pumpUntil([&] { return fetcher->runningOperations() == 0; }, 5000));
    // The fetcher itself may go while its operation runs: the operation holds it.
    Ref<FetchRecorder> rec2(obelCreate<FetchRecorder>());
    WeakRef<ImageFetcher> weak;
    {
        AutoreleasePool pool;  // nothing else holds the fetcher once it drains
        ImageFetcher* f = obelCreate<ImageFetcher>();
        // A weak reference watches the fetcher without prolonging its life.
        weak = f;
        f->setDelegate(rec2.get());
        server.pushKnob("/e/picture", {.delayMs = 200});
        f->fetchImageWithUrl(server.base() + "/e/picture");
    }
    // The pool has drained, so the running operation is now what keeps the fetcher alive.
    ASSERT_TRUE(weak);
    ASSERT_TRUE(pumpUntil([&] { return rec2->fetched.size() == 1; }, 5000));
    // Once the report is delivered, the operation must let go of the fetcher too, or the fetcher
    // would never be freed.
    ASSERT_TRUE(pumpUntil([&] { return !weak; }, 2000));
}

}  // namespace friendstest
