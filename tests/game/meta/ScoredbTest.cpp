// The score database client against the loopback stand-in: the wire (address, query, check, cipher, the
// request's JSON), the answers handed to the delegate, the outcomes that are dropped, the weakly held
// delegate, the requests that are never made; and the harness's score-database fixtures served as the
// client expects them.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../commonlibs/online/OnlineFixture.h"
#include "KXUtility/KXCrypto.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/NSData+KXCategories.h"
#include "TempAppHome.h"
#include "harness/ServerStandin.h"
#include "app/KXScoredb.h"
#include "platform/Keychain.h"
#include "support/NSArray.h"
#include "support/NSData.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace scoredbtest {

// What a delegate heard: whether it had bytes, the bytes, and on which thread.
struct Heard {
    bool nil = true;
    std::string bytes;
    std::thread::id thread;
};

class ListeningDelegate : public NSObject, public KXScoredbDelegate {
public:
    // The calls go to the test's list, which outlives the delegate: a call made after the delegate was
    // freed would still show there.
    explicit ListeningDelegate(std::vector<Heard>* heard) : _heard(heard) {}
    void didReciveScores(NSData* reply) override {
        Heard h;
        h.nil = reply == nullptr;
        if (reply) h.bytes.assign(reply->bytes(), reply->bytes() + reply->length());
        h.thread = std::this_thread::get_id();
        _heard->push_back(std::move(h));
    }

private:
    std::vector<Heard>* _heard;
};

// A delegate of no object kind: it cannot be held weakly.
class PlainDelegate : public KXScoredbDelegate {};

NSString* text(const std::string& s) { return NSString::stringWithString(std::string_view(s)); }

NSDictionary* friendRef(const std::string& id) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(text(id), "i");
    return d;
}

NSDictionary* levelRecord(const std::string& level, int score, int stars) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(text(level), "l");
    d->setObject(NSNumber::numberWithInt(score), "c");
    d->setObject(NSNumber::numberWithInt(stars), "t");
    return d;
}

NSArray* arrayOf(std::initializer_list<NSObject*> items) {
    NSMutableArray* a = NSMutableArray::array();
    for (NSObject* o : items) a->addObject(o);
    return a;
}

bool isUpperHex(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
    return true;
}

std::vector<uint8_t> vec(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class ScoredbTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        uuid = KXDevice::uuidForVelmora().value_or("");
        ASSERT_EQ(uuid.size(), 32u);
    }
    void TearDown() override {
        delegate.reset();
        OnlineTest::TearDown();
    }
    // Sends one request from a client the caller lets go of at once, with `delegate` as its delegate.
    void send(int method, NSDictionary* entries) {
        AutoreleasePool pool;
        KXScoredb* db = obelCreate<KXScoredb>();
        db->setDelegate(delegate.get());
        db->asyncSendHttp(method, entries);
    }
    // Until every exchange has ended and its main-thread half has run.
    bool settle(int maxMs = 8000) {
        return pumpUntil([] { return platform::runningWorkers() == 0 && MainQueue::pendingCount() == 0; }, maxMs);
    }

    TempAppHome home;
    std::string uuid;
    std::vector<Heard> heard;
    Ref<ListeningDelegate> delegate{Ref<ListeningDelegate>::adopt(new ListeningDelegate(&heard))};
};

// The wire's pieces reproduce the protocol's reference values byte for byte.
TEST_F(ScoredbTest, TheWirePiecesMatchTheReferenceVector) {
    const std::string id = "0123456789ABCDEF0123456789ABCDEF";
    const std::vector<uint8_t> key = KXScoredb::requestKey("TESTPFX09", id);
    EXPECT_EQ(standin::hex(key, false), "cb9e026606d4eddf22b76e23ff956f98");
    const std::string json = R"({"m":4,"p":1,"a":100,"i":"u1"})";
    AutoreleasePool pool;
    NSData* body = aesEncryptData(NSData::dataWithBytes(json.data(), json.size()),
                                  NSData::dataWithBytes(key.data(), key.size()));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(standin::hex(body->vector(), false), "1fe6fae8186ed5d1372c3122f1b6af5b25f1b4d6bc1acc019db21d47aff4eab2");
    EXPECT_EQ(KXScoredb::checkValue(body->vector(), id), "C5C018B40E994E73F5E060390A240DE7A89112C0");
    EXPECT_EQ(KXScoredb::requestURL("http://h/ios/scoredb/api.php", id, "C5"),
              "http://h/ios/scoredb/api.php?u=0123456789ABCDEF0123456789ABCDEF&c=C5");
    EXPECT_EQ(KXScoredb::addressOn("http://h:1/"), "http://h:1/ios/scoredb/api.php");
    EXPECT_EQ(KXScoredb::addressOn("http://h:1//"), "http://h:1/ios/scoredb/api.php");
    EXPECT_EQ(KXScoredb::addressOn("//"), "");
    EXPECT_EQ(KXScoredb::addressOn("https://h"), "https://h/ios/scoredb/api.php");
    EXPECT_EQ(KXScoredb::addressOn(""), "");
}

// Each method goes out with its entries, passes the strict check and comes back deciphered.
TEST_F(ScoredbTest, EachMethodRoundTripsThroughTheStandin) {
    struct Case {
        int method;
        NSDictionary* entries;
        nlohmann::json request;  // what the server must read
        nlohmann::json answer;   // what it answers, and the delegate must get back
    };
    AutoreleasePool pool;
    NSMutableDictionary* m1 = NSMutableDictionary::dictionary();
    m1->setObject(text("player-7"), "i");
    m1->setObject(arrayOf({levelRecord("1", 5810, 3), levelRecord("37", 12000, 2)}), "s");
    NSMutableDictionary* m2 = NSMutableDictionary::dictionary();
    m2->setObject(arrayOf({friendRef("f1"), friendRef("f2")}), "s");
    NSMutableDictionary* m3 = NSMutableDictionary::dictionary();
    m3->setObject(text("37"), "l");
    m3->setObject(arrayOf({friendRef("f1")}), "s");
    NSMutableDictionary* m4 = NSMutableDictionary::dictionary();
    m4->setObject(text("player-7"), "i");
    const std::vector<Case> cases = {
        {1, m1,
         {{"m", 1}, {"p", 1}, {"a", 100}, {"i", "player-7"},
          {"s", {{{"l", "1"}, {"c", 5810}, {"t", 3}}, {{"l", "37"}, {"c", 12000}, {"t", 2}}}}},
         {{"m", 1}}},
        {2, m2,
         {{"m", 2}, {"p", 1}, {"a", 100}, {"s", {{{"i", "f1"}}, {{"i", "f2"}}}}},
         {{"m", 2}, {"r", {{{"i", "f1"}, {"x", 12}}, {{"i", "f2"}, {"x", 40}}}}}},
        {3, m3,
         {{"m", 3}, {"p", 1}, {"a", 100}, {"l", "37"}, {"s", {{{"i", "f1"}}}}},
         {{"m", 3}, {"r", {{{"i", "f1"}, {"c", 3400}}}}}},
        {4, m4,
         {{"m", 4}, {"p", 1}, {"a", 100}, {"i", "player-7"}},
         {{"m", 4}, {"r", {{{"l", "1"}, {"c", 5810}, {"t", 3}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method));
        server.setEncipheredAnswer(KXScoredb::kPath, c.method, c.answer);
        heard.clear();
        const std::size_t before = server.hits(KXScoredb::kPath);
        send(c.method, c.entries);
        ASSERT_TRUE(settle());
        const std::vector<standin::Recorded> rs = server.requests(KXScoredb::kPath);
        ASSERT_EQ(rs.size(), before + 1);
        const standin::Recorded& r = rs.back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_TRUE(r.checkPassed);
        EXPECT_EQ(r.json, c.request);
        EXPECT_TRUE(r.json["m"].is_number_integer());
        EXPECT_EQ(r.query.size(), 2u);
        EXPECT_EQ(r.query.at("u"), uuid);
        const std::string check = r.query.at("c");
        EXPECT_EQ(check.size(), 40u);
        EXPECT_TRUE(isUpperHex(check)) << check;
        // The check is recomputed here from what arrived, independently of the client's routines.
        EXPECT_EQ(check, standin::checkValue(uuid, vec(r.body)));
        EXPECT_EQ(r.target, std::string(KXScoredb::kPath) + "?u=" + uuid + "&c=" + check);
        EXPECT_EQ(r.body.size() % 16, 0u);
        EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
        EXPECT_EQ(r.headers.count("content-length"), 1u);
        const auto plain = standin::aesDecipher(standin::requestKey(kTestScorePrefix, uuid), vec(r.body));
        ASSERT_TRUE(plain);
        EXPECT_EQ(nlohmann::json::parse(*plain), c.request) << "the body is the JSON under MD5(prefix + UUID)";
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_FALSE(heard[0].nil);
        EXPECT_EQ(nlohmann::json::parse(heard[0].bytes, nullptr, false), c.answer);
        EXPECT_EQ(heard[0].thread, std::this_thread::get_id()) << "the delegate runs on the main thread";
    }
}

TEST_F(ScoredbTest, AnEmptyOrMissingEntriesDictionaryStillSendsTheFixedValues) {
    AutoreleasePool pool;
    send(2, NSMutableDictionary::dictionary());
    send(3, nullptr);
    ASSERT_TRUE(settle());
    const std::vector<standin::Recorded> rs = server.requests(KXScoredb::kPath);
    ASSERT_EQ(rs.size(), 2u);
    // The two requests run on their own workers: either may arrive first.
    std::vector<nlohmann::json> got = {rs[0].json, rs[1].json};
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a["m"] < b["m"]; });
    EXPECT_EQ(got[0], nlohmann::json({{"m", 2}, {"p", 1}, {"a", 100}}));
    EXPECT_EQ(got[1], nlohmann::json({{"m", 3}, {"p", 1}, {"a", 100}}));
    for (const auto& r : rs) EXPECT_TRUE(r.checkPassed);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ScoredbTest, TwoIdenticalRequestsGiveIdenticalBodiesAndChecks) {
    AutoreleasePool pool;
    NSMutableDictionary* entries = NSMutableDictionary::dictionary();
    entries->setObject(text("37"), "l");
    entries->setObject(arrayOf({friendRef("f1"), friendRef("f2")}), "s");
    send(3, entries);
    ASSERT_TRUE(settle());
    send(3, entries);
    ASSERT_TRUE(settle());
    const std::vector<standin::Recorded> rs = server.requests(KXScoredb::kPath);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].body, rs[1].body);
    EXPECT_EQ(rs[0].query.at("c"), rs[1].query.at("c"));
    EXPECT_EQ(heard.size(), 2u) << "two independent exchanges";
}

// Every other outcome than a status-200 answer is dropped; a 200 that does not decipher gives nil.
TEST_F(ScoredbTest, AnswersThatAreNotUsableGiveNilOrNoCall) {
    struct Case {
        const char* name;
        standin::Knob knob;
        int calls;       // 0: dropped
        bool nil;        // when called
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"status 500", {.status = 500}, 0, false, ""},
        {"status 404 with an enciphered body", {.status = 404}, 0, false, ""},
        {"an empty 200", {.body = standin::Knob::Body::Empty}, 1, true, ""},
        {"a garbage 200", {.body = standin::Knob::Body::Garbage}, 1, true, ""},
        {"a 200 cut short", {.closeConnection = true}, 0, false, ""},
        {"a delay past the time-out", {.delayMs = 1500}, 0, false, ""},
        // Deciphers: the delegate gets the bytes and finds no JSON in them itself.
        {"a cipher of non-JSON", {.body = standin::Knob::Body::CipherOfNonJson}, 1, false, "not json {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the late answer meets a short time-out; the others keep the fixture's, so that on a loaded
        // machine an answer that does arrive is never cut off by the clock.
        setSettings([&](platform::HttpSettings& s) { s.totalTimeoutMs = c.knob.delayMs > 0 ? 500 : 3000; });
        heard.clear();
        server.pushKnob(KXScoredb::kPath, c.knob);
        send(4, nullptr);
        ASSERT_TRUE(settle());
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(c.calls));
        if (c.calls) {
            EXPECT_EQ(heard[0].nil, c.nil);
            EXPECT_EQ(heard[0].bytes, c.bytes);
        }
    }
    EXPECT_EQ(server.hits(KXScoredb::kPath), cases.size());
}

// The client lives on its own until its answer is delivered, its delegate does not: a delegate freed
// while the exchange runs is not called (run in the sanitizer build: a call would touch freed memory).
TEST_F(ScoredbTest, ADelegateFreedBeforeTheAnswerIsNotCalled) {
    std::vector<Heard> heardByGone;
    {
        AutoreleasePool pool;
        ListeningDelegate* gone = new ListeningDelegate(&heardByGone);
        KXScoredb* forGone = obelCreate<KXScoredb>();
        forGone->setDelegate(gone);
        EXPECT_EQ(forGone->delegate(), gone);
        server.pushKnob(KXScoredb::kPath, {.delayMs = 300});  // the answer comes after the delegate has gone
        forGone->asyncSendHttp(4, nullptr);
        gone->release();
        EXPECT_EQ(forGone->delegate(), nullptr);
    }
    send(4, nullptr);  // a living delegate of a client nobody keeps is still called
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 2u);
    EXPECT_TRUE(heardByGone.empty());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ScoredbTest, AClearedOrReplacedDelegateIsNotCalled) {
    AutoreleasePool pool;
    std::vector<Heard> heardByOther;
    Ref<ListeningDelegate> other = Ref<ListeningDelegate>::adopt(new ListeningDelegate(&heardByOther));
    KXScoredb* cleared = obelCreate<KXScoredb>();
    cleared->setDelegate(delegate.get());
    cleared->asyncSendHttp(4, nullptr);
    cleared->setDelegate(nullptr);
    KXScoredb* replaced = obelCreate<KXScoredb>();
    replaced->setDelegate(delegate.get());
    replaced->asyncSendHttp(4, nullptr);
    replaced->setDelegate(other.get());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(heardByOther.size(), 1u);
    // A delegate that cannot be held weakly is refused, not kept as a dangling pointer.
    PlainDelegate plain;
    replaced->setDelegate(&plain);
    EXPECT_EQ(replaced->delegate(), nullptr);
}

TEST_F(ScoredbTest, NoRequestWithoutAnAddressAKeyPrefixOrADeviceUUID) {
    AutoreleasePool pool;
    NSMutableDictionary* entries = NSMutableDictionary::dictionary();
    entries->setObject(text("player-7"), "i");
    setSettings([](platform::HttpSettings& s) { s.gameServerBase.clear(); });
    KXScoredb* db = obelCreate<KXScoredb>();
    db->asyncSendHttp(4, entries);
    ASSERT_NE(db->lastRequest(), nullptr) << "the request a call would send is kept all the same";
    EXPECT_EQ(db->lastRequest()->count(), 4u);
    EXPECT_EQ(platform::runningWorkers(), 0u);
    setSettings([this](platform::HttpSettings& s) {
        s.gameServerBase = server.base();
        s.scoreKeyPrefix.clear();
    });
    send(4, entries);
    setSettings([](platform::HttpSettings& s) { s.scoreKeyPrefix = kTestScorePrefix; });
    SharedInstances::resetAll();  // forget the cached device UUID
    std::filesystem::remove_all(platform::Keychain::folderPath());  // and make the keychain unreadable
    std::filesystem::create_directories(std::filesystem::path(platform::Keychain::folderPath()).parent_path());
    std::ofstream(platform::Keychain::folderPath()) << "in the way";
    ASSERT_EQ(KXDevice::uuidForVelmora(), std::nullopt);
    send(4, entries);
    EXPECT_EQ(platform::runningWorkers(), 0u);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(KXScoredb::kPath), 0u);
    EXPECT_TRUE(heard.empty());
}

// The score-database fixtures of the harness's server stand-in (--server standin:FIXTURE), served the way
// the harness's stand-in serves them, come back to the client as the fixture's records.
TEST_F(ScoredbTest, TheHarnessFixturesAreServedAsTheClientExpects) {
    struct Case {
        const char* file;
        int method;
        const char* fixtureKey;  // the fixture's list the answer carries
        std::vector<const char*> fields;  // the fields of each entry the answer keeps
        std::size_t atLeast;
    };
    const std::vector<Case> cases = {
        {"scoredb-merge.json", 4, "scores", {"l", "c", "t"}, 3},
        {"scoredb-reach.json", 2, "friends", {"i", "x"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(OBEL_SOURCE_DIR) + "/tools/gameserver-standin/fixtures/" + c.file;
        harness::ServerFixture fixture;
        std::string error;
        ASSERT_TRUE(harness::readServerFixture(path, fixture, &error)) << error;
        standin::GameServerStandin harnessServer({fixture.scorePrefix, fixture.bulletinPrefix, true, 50});
        for (const harness::ServerFixture::Answer& a : fixture.answers)
            harnessServer.setEncipheredAnswer(a.path, a.method, nlohmann::json::parse(a.json, nullptr, false));
        ASSERT_TRUE(harnessServer.start());
        setSettings([&](platform::HttpSettings& s) {
            s.gameServerBase = harnessServer.base();
            s.scoreKeyPrefix = fixture.scorePrefix;
        });

        std::ifstream in(path);
        const nlohmann::json file = nlohmann::json::parse(in);
        nlohmann::json expected = {{"m", c.method}, {"r", nlohmann::json::array()}};
        for (const nlohmann::json& entry : file.at(c.fixtureKey)) {
            nlohmann::json kept = nlohmann::json::object();
            for (const char* f : c.fields) kept[f] = entry.at(f);
            expected["r"].push_back(kept);
        }
        ASSERT_GE(expected["r"].size(), c.atLeast);

        heard.clear();
        AutoreleasePool pool;
        NSMutableDictionary* entries = NSMutableDictionary::dictionary();
        if (c.method == 4) entries->setObject(text("player-7"), "i");
        else entries->setObject(arrayOf({friendRef("f1")}), "s");
        send(c.method, entries);
        ASSERT_TRUE(settle());
        ASSERT_EQ(harnessServer.hits(KXScoredb::kPath), 1u);
        EXPECT_TRUE(harnessServer.requests(KXScoredb::kPath)[0].checkPassed);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(heard[0].bytes, nullptr, false), expected);
        harnessServer.stop();
    }
}

}  // namespace scoredbtest
