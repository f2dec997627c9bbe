// Push-token upload against the stand-in, local notifications, and the statistics facade.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "KXPushNotification/KXLocalNotification.h"
#include "KXPushNotification/KXPushNotificationManager.h"
#include "KXPushNotification/UILocalNotification.h"
#include "KXStatistics/KXStatisticsEngine.h"
#include "KXUtility/KXCrypto.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXKeyChainStore.h"
#include "KXUtility/NSData+KXCategories.h"
#include "KXUtility/NSError.h"
#include "OnlineFixture.h"
#include "TempAppHome.h"
#include "platform/DeviceProfile.h"
#include "platform/Keychain.h"
#include "support/Foundation.h"
#include "support/NSNotificationCenter.h"

namespace {

// These values return in the expected results below: the identifier in the upload's bundle header,
// the name Game in the keychain keys, and the display name with both versions in the app info
// text. Name and display name differ, so a test can tell which of the two was read.
const char* kInfoPlist =
    R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
    R"(<key>CFBundleIdentifier</key><string>com.quillaby.obel.test</string>)"
    R"(<key>CFBundleName</key><string>Game</string>)"
    R"(<key>CFBundleDisplayName</key><string>Obel</string>)"
    R"(<key>CFBundleShortVersionString</key><string>1.2</string>)"
    R"(<key>CFBundleVersion</key><string>1.2.3</string></dict></plist>)";

// Takes the length from the string, so a token with zero bytes inside keeps its full size.
NSData* bytes(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }

}  // namespace

class ServicesTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        put(home.bundle() + "/Info.plist", kInfoPlist);
    }
    void TearDown() override {
        // Runs before the base class tears down, so an upload that is still busy after five
        // seconds fails the test that started it.
        EXPECT_TRUE(KXPushNotificationManager::waitForUploads(5000));
        OnlineTest::TearDown();
    }
    // Turns the asynchronous upload into a step that has finished on return. A failed ASSERT
    // leaves only this helper, so the calling test would carry on after a timeout.
    void handOver(NSData* token) {
        KXPushNotificationManager::notificationOurServerDeviceToken(token);
        ASSERT_TRUE(KXPushNotificationManager::waitForUploads(5000));
    }
    // Returns the bytes by value, so tests compare contents and not pointers, and nullopt means
    // that no digest has been stored.
    std::optional<std::vector<uint8_t>> storedDigest() {
        NSData* d = KXPushNotificationManager::oldNotificationToken();
        if (!d) return std::nullopt;
        return d->vector();
    }
    // As a member it is built before SetUp writes the plist and destroyed only after TearDown has
    // waited for the uploads.
    TempAppHome home;
    const std::string tokenPath = "/ios/token/action/token.php";
};

TEST_F(ServicesTest, TheSameTokenTwiceIsUploadedOnce) {
    NSData* token = bytes(std::string("\x01\x02\xfe\xff token bytes of thirty-two ok", 32));
    EXPECT_EQ(KXPushNotificationManager::oldNotificationToken(), nullptr);
    handOver(token);
    handOver(token);
    EXPECT_EQ(server.hits(tokenPath), 1u);
    ASSERT_TRUE(storedDigest());
    // What is kept is the MD5 of the token and not the token, hence 16 bytes for a token of
    // whatever length. The second hand-over finds the same digest and sends nothing.
    EXPECT_EQ(*storedDigest(), md5Data(token)->vector());
    EXPECT_EQ(storedDigest()->size(), 16u);
    handOver(bytes("another token"));
    EXPECT_EQ(server.hits(tokenPath), 2u) << "a new token is uploaded";
    EXPECT_EQ(*storedDigest(), md5Data(bytes("another token"))->vector());
}

TEST_F(ServicesTest, AFailedUploadStoresNothingAndTheNextHandOverTriesAgain) {
    NSData* token = bytes("token-404");
    // The three hand-overs of one token meet a 404, a cut connection and a 200 in turn. Only a
    // success may store the digest, because a digest stored after a failure would keep the token
    // from being sent again.
    server.setTokenAnswer({404, "no"});
    handOver(token);
    EXPECT_EQ(server.hits(tokenPath), 1u);
    EXPECT_FALSE(storedDigest());
    // The knob cuts one answer only: the second hand-over fails on it, and the third gets the 200
    // set below.
    server.pushKnob(tokenPath, {.closeConnection = true});
    server.setTokenAnswer({200, ""});
    handOver(token);
    EXPECT_FALSE(storedDigest()) << "a cut answer is a failure too";
    handOver(token);
    EXPECT_EQ(server.hits(tokenPath), 3u);
    ASSERT_TRUE(storedDigest()) << "a 200 with an empty body stores the digest";
    EXPECT_EQ(*storedDigest(), md5Data(token)->vector());
}

TEST_F(ServicesTest, TheUploadCarriesItsHeadersAndNoBody) {
    // The explicit length is needed because the first byte is zero, and a plain C string would end
    // there. Base64 turns the 8 bytes into groups of 3, 3 and 2, so the header value has 12
    // characters and ends in a single equals sign.
    NSData* token = bytes(std::string("\x00\x10\x20\x30\x40\x50\x60\x70", 8));
    for (const auto& [profile, device] : std::vector<std::pair<std::string, std::string>>{{"phone", "1"}, {"tablet", "2"}}) {
        platform::ScopedDeviceProfile scope(profile);
        // Without this the tablet turn would find the digest stored by the phone turn and skip the
        // upload, since both use the same token.
        std::remove(KXPushNotificationManager::tokenFilePath().c_str());
        handOver(token);
        const auto r = server.requests(tokenPath).back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, tokenPath + "?api=100");
        EXPECT_EQ(r.body, "");
        EXPECT_FALSE(r.hasHeader("content-length"));
        EXPECT_EQ(r.header("token"), "ABAgMEBQYHA=");
        EXPECT_EQ(r.header("bundle"), "com.quillaby.obel.test");
        EXPECT_EQ(r.header("udid"), KXDevice::uuidForVelmora().value_or("?"));
        EXPECT_EQ(r.header("udid").size(), 32u);
        EXPECT_EQ(r.header("language"), KXDevice::localLanguageCode().empty() ? "" : r.header("language"));
        // The cast matters because std::isupper is undefined for negative char values.
        for (char c : r.header("language")) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(r.header("device"), device) << profile;
    }
}

TEST_F(ServicesTest, TheTokenAddressStandsUnderTheServiceWithoutItsTrailingSlashes) {
    // No slash, one slash and two slashes at the end must all give the same address. The prefix
    // ends in a question mark, so the query can be appended directly, as in the api=100 target
    // checked above.
    for (const char* base : {"https://maker.example.com", "https://maker.example.com/", "https://maker.example.com//"}) {
        setSettings([base](platform::HttpSettings& s) { s.makerServiceBase = base; });
        EXPECT_EQ(KXPushNotificationManager::tokenServicePrefix(), "https://maker.example.com/ios/token/action/token.php?")
            << base;
    }
    // A base made only of slashes has nothing left once they are trimmed, so it counts as no
    // service at all.
    for (const char* base : {"/", "//"}) {
        setSettings([base](platform::HttpSettings& s) { s.makerServiceBase = base; });
        EXPECT_EQ(KXPushNotificationManager::tokenServicePrefix(), std::nullopt) << base;
    }
}

TEST_F(ServicesTest, NoServiceAddressOrNoDeviceUUIDSendsNothing) {
    setSettings([](platform::HttpSettings& s) { s.makerServiceBase.clear(); });
    EXPECT_EQ(KXPushNotificationManager::tokenServicePrefix(), std::nullopt);
    handOver(bytes("t1"));
    setSettings([this](platform::HttpSettings& s) { s.makerServiceBase = server.base(); });
    SharedInstances::resetAll();  // forget the cached device UUID
    std::filesystem::create_directories(std::filesystem::path(platform::Keychain::folderPath()).parent_path());
    // A plain file now sits where the keychain folder belongs, so the folder cannot be used and no
    // device UUID is to be had. The parent directories are created first, because an ofstream does
    // not create them and would fail silently.
    std::ofstream(platform::Keychain::folderPath()) << "in the way";
    // Checks the setup itself: with a UUID still available, the hand-over below would test
    // something else.
    ASSERT_EQ(KXDevice::uuidForVelmora(), std::nullopt);
    handOver(bytes("t2"));
    // Neither hand-over may reach the server or leave a digest behind, so both tokens can still be
    // sent later.
    EXPECT_EQ(server.hits(tokenPath), 0u);
    EXPECT_FALSE(storedDigest());
}

// Local notifications.

TEST(LocalNotification, TheIdentifierTravelsInTheUserInfo) {
    KXLocalNotification* n = KXLocalNotification::notificationWithIdentifier("obel_notification", nullptr);
    ASSERT_EQ(n->userInfo()->count(), 1u);
    EXPECT_EQ(n->identifier(), "obel_notification");
    n->setFireDate(1000.5);
    n->setTimeZone("Asia/Shanghai");
    n->setRepeatInterval(16);
    n->setAlertBody("Lives are full");
    n->setHasAction(true);
    n->setAlertAction("Play");
    n->setAlertLaunchImage("Default.png");
    n->setSoundName("ding.caf");
    n->setApplicationIconBadgeNumber(3);
    // Each property set above goes through the system object and back, and the comparisons below
    // then find one that is dropped on either leg.
    UILocalNotification* sys = n->systemObject();
    ASSERT_EQ(sys->userInfo()->count(), 1u);
    EXPECT_STREQ(static_cast<NSString*>(sys->userInfo()->objectForKey("KXLocalNotificationIdentifier"))->UTF8String(),
                 "obel_notification");
    KXLocalNotification* back = KXLocalNotification::notificationWithSystemObject(sys);
    EXPECT_EQ(back->identifier(), n->identifier());
    EXPECT_EQ(back->fireDate(), n->fireDate());
    EXPECT_EQ(back->timeZone(), n->timeZone());
    EXPECT_EQ(back->repeatInterval(), 16u);
    EXPECT_EQ(back->alertBody(), n->alertBody());
    EXPECT_TRUE(back->hasAction());
    EXPECT_EQ(back->alertAction(), n->alertAction());
    EXPECT_EQ(back->alertLaunchImage(), n->alertLaunchImage());
    EXPECT_EQ(back->soundName(), n->soundName());
    EXPECT_EQ(back->applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(back->userInfo()->isEqualToDictionary(n->userInfo()));
    EXPECT_TRUE(n->isEqualToSystemObject(sys));

    // An object of another class gives an empty notification and not a null pointer, and so does
    // null itself, whose result is dereferenced at once below.
    KXLocalNotification* empty = KXLocalNotification::notificationWithSystemObject(NSString::stringWithUTF8String("x"));
    EXPECT_EQ(empty->identifier(), std::nullopt);
    EXPECT_EQ(empty->userInfo()->count(), 0u);
    EXPECT_EQ(KXLocalNotification::notificationWithSystemObject(nullptr)->alertBody(), std::nullopt);
}

TEST(LocalNotification, OnlyAStringIdentifierMatches) {
    // The number 7 and the string 7 must not match: the stored identifier is not converted, and
    // one that is not a string reads as no identifier at all.
    KXLocalNotification* n = KXLocalNotification::notificationWithIdentifier("7", nullptr);
    UILocalNotification* numeric = UILocalNotification::notification();
    numeric->setUserInfo(NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(7), "KXLocalNotificationIdentifier"));
    UILocalNotification* other = UILocalNotification::notification();
    other->setUserInfo(NSDictionary::dictionaryWithObject(NSString::stringWithUTF8String("8"), "KXLocalNotificationIdentifier"));
    EXPECT_FALSE(n->isEqualToSystemObject(numeric));
    EXPECT_FALSE(n->isEqualToSystemObject(other));
    EXPECT_FALSE(n->isEqualToSystemObject(NSString::stringWithUTF8String("7")));
    EXPECT_FALSE(n->isEqualToSystemObject(nullptr));
    EXPECT_TRUE(n->isEqualToSystemObject(n->systemObject()));
    EXPECT_FALSE(KXLocalNotification::notificationWithSystemObject(numeric)->identifier());
}

TEST(LocalNotification, CancellingByIdentifierFollowsTheList) {
    using M = KXPushNotificationManager;
    // Joins the identifiers in list order, with a dash for a notification that has none, so one
    // string comparison checks both membership and order.
    auto scheduled = [] {
        std::string ids;
        for (KXLocalNotification* n : M::allScheduleLocalNotifications()) ids += n->identifier().value_or("-");
        return ids;
    };
    struct Case { const char* name; std::function<void()> cancel; const char* left; };
    // Every case starts from ABA- and names what should be left. Cancelling the first A gives BA-,
    // while cancelling all of them gives B-. The case for the value B passes a fresh notification
    // without a body, so the scheduled one is found although it is another object with other
    // contents.
    const std::vector<Case> cases = {
        {"all A", [] { M::cancelAllLocalNotificationWithIdentifier("A"); }, "B-"},
        {"first A", [] { M::cancelFirstLocalNotificationWithIdentifier("A"); }, "BA-"},
        {"unknown", [] { M::cancelAllLocalNotificationWithIdentifier("C"); }, "ABA-"},
        {"first unknown", [] { M::cancelFirstLocalNotificationWithIdentifier("C"); }, "ABA-"},
        {"the value B", [] { M::cancelLocalNotification(KXLocalNotification::notificationWithIdentifier("B", nullptr)); }, "AA-"},
        {"everything", [] { M::cancelAllLocalNotifications(); }, ""},
    };
    for (const Case& c : cases) {
        // The schedule is shared by all cases, so each one empties it before filling it again.
        M::cancelAllLocalNotifications();
        for (const char* id : {"A", "B", "A"}) {
            KXLocalNotification* n = KXLocalNotification::notificationWithIdentifier(id, nullptr);
            n->setAlertBody(std::string("body ") + id);
            M::scheduleLocalNotification(n);
        }
        // A notification without an identifier can be scheduled too, and it survives every
        // cancellation except the one that clears everything.
        M::scheduleLocalNotification(KXLocalNotification::notificationWithIdentifier(std::nullopt, nullptr));
        ASSERT_EQ(scheduled(), "ABA-");
        c.cancel();
        EXPECT_EQ(scheduled(), c.left) << c.name;
    }
    // The launch options carry the system object, and the lookup wraps it again. Options without
    // that key give null and not an empty notification.
    NSDictionary* options = NSDictionary::dictionaryWithObject(
        KXLocalNotification::notificationWithIdentifier("L", nullptr)->systemObject(),
        "UIApplicationLaunchOptionsLocalNotificationKey");
    EXPECT_EQ(M::localNotificationFromApplicationLaunchOptions(options)->identifier(), "L");
    EXPECT_EQ(M::localNotificationFromApplicationLaunchOptions(NSDictionary::dictionary()), nullptr);
}

// Statistics.

namespace {
// Keeps session keys apart from the recorded events, so starting a session does not change the
// event counts the tests rely on.
struct SessionSink : platform::RecordingAnalyticsSink {
    void startSession(const std::string& key) override { sessions.push_back(key); }
    std::vector<std::string> sessions;
    std::size_t count(Kind k, const std::string& name) const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : events) n += e.kind == k && e.name == name;
        return n;
    }
};

// Runs the engine against a recording sink and undoes its process-wide effects afterwards. The
// engine is purged first, while its sink is still in place, then the terminate handler is restored
// and the sink removed.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        put(home.bundle() + "/Info.plist", kInfoPlist);
        platform::Analytics::setSink(sink);
    }
    void TearDown() override {
        KXStatisticsEngine::purgeSharedInstance();
        std::set_terminate(savedHandler);
        platform::Analytics::setSink(nullptr);
    }
    TempAppHome home;
    // The fixture shares ownership with the analytics layer, so the records stay readable for the
    // whole test.
    std::shared_ptr<SessionSink> sink = std::make_shared<SessionSink>();
    // Read while the fixture is being built, before a test body creates the engine, so this is the
    // handler that was in force beforehand.
    std::terminate_handler savedHandler = std::get_terminate();
};
}  // namespace

TEST_F(StatisticsTest, EventsWaitForTheSessionAndErrorsDoNot) {
    KXStatisticsEngine* e = KXStatisticsEngine::sharedInstance();
    e->record("Other_Data", {{"Buy_Gold", "2"}});
    e->record("Plain");
    e->record("Timed", true);
    e->endTimedEvent("Timed", nullptr);
    e->recordError("Load", "no file", NSError::errorWithDomain("D", 3));
    // Of the five calls made before the session only the error gets through.
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].kind, platform::RecordingAnalyticsSink::Kind::Error);
    EXPECT_EQ(sink->events[0].name, "Load");
    e->start("ABCDEFGHIJ0123456789");
    EXPECT_EQ(sink->sessions, std::vector<std::string>{"ABCDEFGHIJ0123456789"});
    e->record("Other_Data", {{"Buy_Gold", "2"}});
    e->record("Timed", {{"k", "v"}}, true);
    e->endTimedEvent("Timed", nullptr);
    // One error from before the session plus three new records make 4, so the earlier events were
    // dropped and not held back for replay.
    ASSERT_EQ(sink->events.size(), 4u);
    EXPECT_EQ(sink->events[1].parameters.at("Buy_Gold"), "2");
    EXPECT_EQ(sink->events[2].kind, platform::RecordingAnalyticsSink::Kind::TimedEvent);
    EXPECT_EQ(sink->events[3].kind, platform::RecordingAnalyticsSink::Kind::EndTimedEvent);
}

TEST_F(StatisticsTest, RunMarkersAreKeptInTheKeychain) {
    // The bundle name Game completes the store key, and the two marker keys wrap that key between
    // a leading f or s and a trailing r.
    EXPECT_EQ(KXStatisticsEngine::storeKey(), "KXStatisticsEngine_Game");
    EXPECT_EQ(KXStatisticsEngine::firstRunKey(), "fKXStatisticsEngine_Gamer");
    EXPECT_EQ(KXStatisticsEngine::secondRunKey(), "sKXStatisticsEngine_Gamer");
    KXStatisticsEngine* e = KXStatisticsEngine::sharedInstance();
    e->start("KEY");
    auto* center = NSNotificationCenter::defaultCenter();
    // No second-run marker exists yet, so this return to the foreground records one event and then
    // stores the marker, with the key itself as its value.
    center->postNotificationName("UIApplicationWillEnterForegroundNotification", nullptr);
    EXPECT_EQ(sink->count(platform::RecordingAnalyticsSink::Kind::Event, "KXStatisticsEvent_Run_Times"), 1u);
    EXPECT_EQ(sink->events.back().parameters.at("time"), "one and more");
    EXPECT_EQ(KXKeyChainStore::stringForKey("sKXStatisticsEngine_Gamer"), "sKXStatisticsEngine_Gamer");
    center->postNotificationName("UIApplicationWillEnterForegroundNotification", nullptr);
    center->postNotificationName("UIApplicationDidBecomeActiveNotification", nullptr);
    EXPECT_EQ(sink->events.size(), 1u) << "with the second-run marker present nothing more is recorded";
    EXPECT_EQ(KXKeyChainStore::stringForKey("fKXStatisticsEngine_Gamer"), std::nullopt)
        << "launching had finished before the engine existed: the first-run marker is never set";
    // A launch seen by the engine records both, once.
    KXKeyChainStore::removeItemForKey("sKXStatisticsEngine_Gamer");
    // With the second-run marker removed and the first-run marker never set, the first launch
    // notification records two events, which brings the total from 1 to 3. The repeat finds both
    // markers and adds nothing.
    center->postNotificationName("UIApplicationDidFinishLaunchingNotification", nullptr);
    center->postNotificationName("UIApplicationDidFinishLaunchingNotification", nullptr);
    EXPECT_EQ(sink->count(platform::RecordingAnalyticsSink::Kind::Event, "KXStatisticsEvent_Run_Times"), 3u);
    KXStatisticsEngine::purgeSharedInstance();
    // Posted after the purge to show that the engine no longer listens; the count has to stay at
    // 3.
    center->postNotificationName("UIApplicationDidFinishLaunchingNotification", nullptr);
    EXPECT_EQ(sink->events.size(), 3u) << "a purged engine observes nothing";
}

TEST(StatisticsMessages, CallStackLinesKeepTheirTextAfterTheLastTwoBlanks) {
    struct Case { std::vector<std::string> lines; std::optional<std::string> message; };
    // Blanks are paired from the left, and the text after the last pair is kept. With three blanks
    // between a and b, the first two form a pair and the third stays in front of b; with four, two
    // pairs are used up and only b remains. A line without a pair is kept whole, a line ending in
    // a pair becomes empty, several lines are joined by a newline, and an empty list gives no
    // message.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"no double blanks here"}, "no double blanks here"},
        {{"0  Obel  0x1000 main + 12"}, "0x1000 main + 12"},
        {{"a   b"}, " b"},
        {{"a    b"}, "b"},
        {{"ends  "}, ""},
        {{"1  x", "2  y  z"}, "x\nz"},
    };
    for (const Case& c : cases) EXPECT_EQ(KXStatisticsEngine::messageFromCallStack(c.lines), c.message);
}

TEST_F(StatisticsTest, AppInfoLeavesTheDeviceUUIDOutOfTheLog) {
    // Fetched before the capture begins, so whatever the lookup itself might log is not part of
    // the text searched below.
    const std::string uuid = KXDevice::uuidForVelmora().value_or("no uuid");
    StderrCapture capture;
    const std::string text = KXStatisticsEngine::getAppInfo();
    const std::string log = capture.finish();
    // The name is the display name Obel and not Game, followed by the short version and, in
    // brackets, the bundle version.
    EXPECT_EQ(text, "App : Obel 1.2(1.2.3)\nDevice : iPhone\nOS Version : iPhone OS 6.1.0\n");
    EXPECT_NE(log.find("Crash!!!! App : Obel"), std::string::npos) << log;
    EXPECT_EQ(log.find(uuid), std::string::npos);
    EXPECT_EQ(text.find(uuid), std::string::npos);
}

// Terminating ends the process, so the exception is raised in a forked child, and the parent
// judges the exit status and the file the child leaves behind.
TEST_F(StatisticsTest, AnUncaughtExceptionIsReportedOnceAsUncaught) {
    const std::string file = home.root() + "/analytics.jsonl";
    // Empties the stdio buffers before the fork; otherwise the child would inherit a copy of
    // pending output and it could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Records held in memory would die with the child, so it writes them to a file the parent
        // can read.
        platform::Analytics::setSink(std::make_shared<platform::JsonLinesAnalyticsSink>(file));
        // Creating the engine is enough to have the exception reported; no session is started
        // here.
        KXStatisticsEngine::sharedInstance();
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // Called inside the catch block, where the exception is still the current one, so a
            // terminate handler can get at its text. Left to escape, it could be caught by the
            // test framework before terminate was reached.
            std::terminate();
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must still die by a signal after reporting. A normal exit would mean that the
    // crash had been swallowed.
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string lines = slurp(file);
    // The sink writes one line per record, so a single newline means that the exception was
    // reported exactly once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("\"Uncaught\""), std::string::npos) << lines;
    EXPECT_NE(lines.find("boom"), std::string::npos) << lines;
}
