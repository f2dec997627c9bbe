// The world around a harness run, in process: --date, --tz, --server, --event and --help-bubble read and
// refused at their limits; the fixed clock's calendar starting at a date of a zone, with the lives refill
// and the login-day count crossing the day by the saved-state rules; the server fixture's reader; and the
// life-cycle events reaching the application's delegate at their frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TempAppHome.h"
#include "app/LifeInfo.h"
#include "app/MorvantSettingEngine.h"
#include "harness/Harness.h"
#include "harness/ServerStandin.h"
#include "overlay/UIApplication.h"
#include "platform/HTTP.h"
#include "platform/WallClock.h"
#include "harness/LaunchOptions.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {

// The strings are taken by value and the program name goes in first, because argv points into
// their buffers: an insertion after the pointers were taken could move the strings and leave the
// pointers dangling. The copies live until the call returns, long enough for the parser to read
// them.
LaunchParse parseWorld(std::vector<std::string> args, LaunchOptions& o, std::string* error = nullptr) {
    args.insert(args.begin(), "obel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// 2027-02-28T23:59:58 in Shanghai (UTC+8, no daylight saving): 15:59:58 UTC.
constexpr double kShanghaiEve = 1803830398;

// The harness options of a headless run starting at a date of a zone.
harness::HarnessOptions datedRun(const std::string& date, const std::string& zone) {
    // An empty zone leaves --tz out altogether, since an empty --tz value is itself refused by the
    // parser. A failed parse is reported with EXPECT, as gtest's ASSERT cannot be used in a
    // function that returns a value; the caller then still gets options, so read the first failure
    // first.
    LaunchOptions o;
    std::vector<std::string> args = {"--headless", "--date", date};
    if (!zone.empty()) args.insert(args.end(), {"--tz", zone});
    std::string error;
    EXPECT_EQ(parseWorld(args, o, &error), LaunchParse::Run) << error;
    // Both flags are set by hand, so that the run counts frames on the fixed clock whatever the
    // parser made of the arguments. The options go back by value because the LaunchOptions they
    // sit in ends here.
    o.harness.headless = true;
    o.harness.fixedClock = true;
    return o.harness;
}

// Steps the harness's frames (no scene, no view) until frame n has been drawn.
void stepTo(harness::Harness& h, long n) {
    while (h.frame() < n) h.afterFrame(nullptr);
}

// Writes a fixture file and answers its path.
std::string fixtureFile(const TempAppHome& home, const std::string& name, const std::string& text) {
    const std::string path = home.root() + "/" + name;
    put(path, text);
    return path;
}

}  // namespace

// One full command line is read field by field, then a bare server option, then the date reader is
// called directly with dates on both sides of each limit.
TEST(HarnessWorldOptions, DatesZonesServersAndEventsAreReadAtTheirLimits) {
    LaunchOptions o;
    std::string error;
    // The events are given out of order on purpose: 2, 0.5, 2 and 3 seconds must come out as 0.5,
    // 2, 2, 3. One time carries the "s" suffix and the others do not, so both spellings are
    // covered.
    ASSERT_EQ(parseWorld({"--date", "2027-02-28T23:59:58", "--tz", "Asia/Shanghai", "--server", "standin:f.json", "--event",
                          "2:foreground", "--event", "0.5s:background", "--event", "2:memory-warning", "--event", "3:terminate",
                          "--log", "server:s.jsonl"},
                         o, &error),
              LaunchParse::Run)
        << error;
    const harness::HarnessOptions& h = o.harness;
    // This must be an ASSERT: the next lines dereference the optional date, which would be
    // undefined if it were empty.
    ASSERT_TRUE(h.date);
    EXPECT_EQ(h.date->year, 2027);
    EXPECT_EQ(h.date->month, 2);
    EXPECT_EQ(h.date->day, 28);
    EXPECT_EQ(h.date->hour, 23);
    EXPECT_EQ(h.date->minute, 59);
    EXPECT_EQ(h.date->second, 58);
    EXPECT_EQ(h.timeZone, "Asia/Shanghai");
    EXPECT_TRUE(h.serverStandin);
    EXPECT_EQ(h.serverFixture, "f.json");
    EXPECT_TRUE(h.drivesRun());
    // Events in time order; two of the same time in the order given.
    using K = harness::LifeCycleEvent::Kind;
    ASSERT_EQ(h.events.size(), 4u);
    EXPECT_EQ(h.events[0].kind, K::Background);
    EXPECT_DOUBLE_EQ(h.events[0].time, 0.5);
    EXPECT_EQ(h.events[1].kind, K::Foreground);
    EXPECT_EQ(h.events[2].kind, K::MemoryWarning);
    EXPECT_EQ(h.events[3].kind, K::Terminate);
    EXPECT_EQ(h.logs.at("server"), "s.jsonl");

    LaunchOptions plain;
    ASSERT_EQ(parseWorld({"--server", "standin"}, plain, &error), LaunchParse::Run) << error;
    EXPECT_TRUE(plain.harness.serverStandin);
    EXPECT_TRUE(plain.harness.serverFixture.empty());

    // The calendar's limits: the first and last second of 1970-2100, leap days only in leap years.
    harness::LocalDateTime d;
    // 2000 is a leap year because it divides by 400, and 2024 because it divides by 4 but not by
    // 100. 2100 divides by 100 and not by 400, so its 29 February is in the refused list below.
    for (const char* good : {"1970-01-01T00:00:00", "2100-12-31T23:59:59", "2024-02-29T12:00:00", "2000-02-29T00:00:00",
                             "2027-03-01T00:00:00"})
        EXPECT_TRUE(harness::parseLocalDateTime(good, d)) << good;
    // The first entries break a range (year, day of the month, month, hour, minute, second), the
    // later ones the form: a space for the T, a one-digit month, a trailing Z, and a sign that
    // keeps the length at 19 characters, which a check of the length alone would let through.
    for (const char* bad : {"1969-12-31T23:59:59", "2101-01-01T00:00:00", "2027-02-29T00:00:00", "2100-02-29T00:00:00",
                            "2027-04-31T00:00:00", "2027-13-01T00:00:00", "2027-00-10T00:00:00", "2027-01-00T00:00:00",
                            "2027-01-01T24:00:00", "2027-01-01T23:60:00", "2027-01-01T23:59:60", "2027-01-01 23:59:59",
                            "2027-1-01T23:59:59", "2027-01-01T23:59:59Z", "+027-01-01T23:59:59", "", "tomorrow"})
        EXPECT_FALSE(harness::parseLocalDateTime(bad, d)) << bad;
}

TEST(HarnessWorldOptions, BadDatesZonesServersAndEventsAreRefusedWithAReason) {
    // A zone must be a plain name in the database: an absolute path, a name with ".." in it and
    // the bare folder "Asia" are refused even where they lead to something that exists. The last
    // entry is refused for lack of --server, as the same log option is accepted beside "standin"
    // in the test above.
    const std::vector<std::vector<std::string>> bad = {
        {"--date", "2027-02-29T00:00:00"}, {"--date", "1969-12-31T23:59:59"}, {"--date", "2101-01-01T00:00:00"},
        {"--date", "2027-02-28"},          {"--tz", "Mars/Olympus_Mons"},     {"--tz", "../../etc/passwd"},
        {"--tz", "Asia/../Asia/Shanghai"}, {"--tz", "/usr/share/zoneinfo/UTC"}, {"--tz", "Asia"},
        {"--tz", ""},                      {"--server", "real"},             {"--server", "standin:"},
        {"--server", "standinx"},          {"--event", "1:sleep"},           {"--event", "background"},
        {"--event", "-1:background"},      {"--event", "1:"},                {"--event", "x:terminate"},
        {"--log", "server:s.jsonl"}};
    // Fresh options and a fresh error text for each case keep one refusal from hiding that the
    // next gave no reason.
    for (const auto& args : bad) {
        LaunchOptions o;
        std::string error;
        EXPECT_EQ(parseWorld(args, o, &error), LaunchParse::Error) << args[0] << " " << args.back();
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(HarnessWorldOptions, NextStartsAreKeptInTimeOrderAndABadOneIsRefused) {
    LaunchOptions o;
    std::string error;
    // The time ends at the first colon and the rest is the target, which may hold colons of its
    // own: "0.5s:street:2" becomes 0.5 and "street:2". Sorting by time must be stable, so that the
    // two starts at 6 keep classic before survival.
    ASSERT_EQ(parseWorld({"--start", "menu", "--next-start", "6:classic:0-1", "--next-start", "3:map", "--next-start",
                          "6:survival:resume", "--next-start", "0.5s:street:2"},
                         o, &error),
              LaunchParse::Run)
        << error;
    const auto& next = o.harness.nextStarts;
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0].text, "street:2");
    EXPECT_DOUBLE_EQ(next[0].time, 0.5);
    EXPECT_EQ(next[0].target.kind, harness::StartKind::Street);
    EXPECT_EQ(next[0].target.street, 2);
    EXPECT_EQ(next[1].target.kind, harness::StartKind::Map);
    EXPECT_EQ(next[2].target.kind, harness::StartKind::Classic);  // the same time: in the order given
    EXPECT_EQ(next[3].target.kind, harness::StartKind::SurvivalResume);
    EXPECT_TRUE(o.harness.drivesRun());
    // In turn: no time, no target, an unknown target, a time that is no number, a negative time,
    // and a classic level with its second number left off.
    for (const char* bad : {"map", "3:", "3:endless", "x:map", "-1:map", "3:classic:0"}) {
        LaunchOptions b;
        EXPECT_EQ(parseWorld({"--next-start", bad}, b, &error), LaunchParse::Error) << bad;
    }
}

TEST(HarnessWorldOptions, HelpBubblesAreKeptInTimeOrderAndBadOnesAreRefusedWithAReason) {
    LaunchOptions o;
    std::string error;
    // Time 0 is allowed, while -1 is refused below. The order given is 1, 0.5, 1, 0 and the order
    // kept is 0, 0.5, 1, 1, with customer still before clear at 1.
    ASSERT_EQ(parseWorld({"--help-bubble", "1:customer", "--help-bubble", "0.5s:swap", "--help-bubble", "1:clear",
                          "--help-bubble", "0:customer"},
                         o, &error),
              LaunchParse::Run)
        << error;
    using K = harness::HelpBubbleOpening::Kind;
    const auto& b = o.harness.helpBubbles;
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].kind, K::Customer);
    EXPECT_DOUBLE_EQ(b[0].time, 0);
    EXPECT_EQ(b[1].kind, K::Swap);
    EXPECT_DOUBLE_EQ(b[1].time, 0.5);
    EXPECT_EQ(b[2].kind, K::Customer);  // the same time: in the order given
    EXPECT_DOUBLE_EQ(b[2].time, 1);
    EXPECT_EQ(b[3].kind, K::Clear);
    EXPECT_DOUBLE_EQ(b[3].time, 1);
    EXPECT_TRUE(o.harness.drivesRun());
    EXPECT_STREQ(harness::helpBubbleName(K::Swap), "swap");

    // Names are matched with their case ("Customer" is refused) and nothing may follow them
    // ("1:swap:2"). A refused option must also leave the list empty, and the reason must name the
    // option.
    for (const char* bad : {"x:customer", "1:", "1:bubble", "-1:clear", "customer", "1:Customer", "1:swap:2", ""}) {
        LaunchOptions n;
        std::string why;
        EXPECT_EQ(parseWorld({"--help-bubble", bad}, n, &why), LaunchParse::Error) << bad;
        EXPECT_NE(why.find("--help-bubble"), std::string::npos) << bad << ": " << why;
        EXPECT_TRUE(n.harness.helpBubbles.empty()) << bad;
    }
}

TEST(HarnessWorldZones, TheTzDatabaseIsReadAndTheMachinesZoneDoesNotCount) {
    // Whatever zone the machine (or the test's environment) has, the run's zone decides.
    for (const char* machineZone : {":America/New_York", ":Pacific/Kiritimati", "UTC"}) {
        // The C library looks at a changed TZ for certain only after tzset, so the machine's zone
        // is made current before the run's zone replaces it. New York and Kiritimati lie on either
        // side of Shanghai, so a leak of either would show in the offset.
        ScopedEnv tz("TZ", std::string(machineZone));
        ::tzset();
        ASSERT_TRUE(platform::setLocalTimeZone("Asia/Shanghai", nullptr));
        EXPECT_EQ(platform::localUTCOffset(kShanghaiEve), 8 * 3600) << machineZone;
        EXPECT_DOUBLE_EQ(platform::momentOfLocalTime(2027, 2, 28, 23, 59, 58), kShanghaiEve) << machineZone;
        // One second after the eve is 23:59:59, still February; two seconds after is midnight, and
        // the day turns to 1 March because 2027 is no leap year.
        EXPECT_EQ(platform::localDayText(kShanghaiEve + 1), "2027-02-28");
        EXPECT_EQ(platform::localDayText(kShanghaiEve + 2), "2027-03-01");
        platform::restoreLocalTimeZone();
        // Restoring has to put back the very text of the variable, not just an equal offset, for
        // the next pass and later tests in this process read it.
        EXPECT_STREQ(std::getenv("TZ"), machineZone);
    }
    // A zone with daylight saving: the offset of the moment, not of the day the run started.
    ASSERT_TRUE(platform::setLocalTimeZone("Europe/Berlin", nullptr));
    // Berlin is an hour ahead of UTC in January and two in July. The two moments are therefore 181
    // days less one hour apart: 15638400 - 3600 = 15634800 seconds.
    EXPECT_DOUBLE_EQ(platform::momentOfLocalTime(2027, 1, 15, 12, 0, 0), 1800010800.0);  // 11:00 UTC
    EXPECT_DOUBLE_EQ(platform::momentOfLocalTime(2027, 7, 15, 12, 0, 0), 1815645600.0);  // 10:00 UTC
    platform::restoreLocalTimeZone();
    std::string error;
    EXPECT_FALSE(platform::timeZoneExists("Nowhere/Town", &error));
    EXPECT_NE(error.find("Nowhere/Town"), std::string::npos) << error;
    EXPECT_FALSE(platform::setLocalTimeZone("..", &error));
}

class HarnessWorldCalendar : public ::testing::Test {
protected:
    // This runs after the test's own locals, the harness among them, are gone, but before the home
    // member is destroyed, so the shared instances are dropped while their folder still stands.
    // The pool takes whatever is autoreleased on the way.
    void TearDown() override {
        AutoreleasePool pool;
        SharedInstances::resetAll();
    }
    TempAppHome home;
};

// The fixed clock starts at 23:59:58 of 28 February 2027 in Shanghai: frame n is drawn (n - 1) / 60 s later,
// so frame 121 is the first of 1 March (2027 has no 29 February). The login-day count gives 1 at the first
// consultation, 0 again on the same day, and 2 on the next calendar day; a life lost at the start refills
// 600 s later, at frame 36001, not a frame before.
TEST_F(HarnessWorldCalendar, ALivesRefillAndTheLoginDayCrossMidnightInShanghai) {
    ScopedEnv tz("TZ", std::string(":America/Los_Angeles"));  // the machine's own zone must not count
    harness::Harness h(datedRun("2027-02-28T23:59:58", "Asia/Shanghai"), nullptr);
    std::string error;
    // The date and the zone take effect in prepare, so it must succeed before a frame is stepped
    // or the wall clock is read.
    ASSERT_TRUE(h.prepare(&error)) << error;
    ASSERT_TRUE(h.dateStart());
    EXPECT_DOUBLE_EQ(*h.dateStart(), kShanghaiEve);
    AutoreleasePool pool;
    MorvantSettingEngine* settings = MorvantSettingEngine::sharedEngine();

    stepTo(h, 1);
    EXPECT_DOUBLE_EQ(platform::wallClockNow(), kShanghaiEve);
    // Asking for the count also records the login, so these calls cannot be repeated or reordered
    // freely: a second call on the same day answers 0.
    EXPECT_EQ(settings->getLoginTimes(), 1);
    Ref<LifeInfo> lives(LifeInfo::infoFirst());
    // The life is lost at frame 1, at the run's very start, so the 600 seconds count from there.
    // comput is called before the value and the countdown are looked at, here and after each jump
    // of the clock.
    lives->minusValue();
    lives->comput();
    EXPECT_EQ(lives->value(), 4);
    EXPECT_EQ(lives->timeString(), "10:00");

    stepTo(h, 120);  // 23:59:59.983
    EXPECT_EQ(platform::localDayText(platform::wallClockNow()), "2027-02-28");
    EXPECT_EQ(settings->getLoginTimes(), 0);
    stepTo(h, 121);  // 00:00:00.000
    EXPECT_EQ(platform::localDayText(platform::wallClockNow()), "2027-03-01");
    EXPECT_EQ(settings->getLoginTimes(), 2);
    EXPECT_EQ(settings->getLoginTimes(), 0);
    // The stored record keeps 2 although the last call answered 0: the 0 means "already counted
    // today" and does not overwrite the count.
    LoginInfo* login = settings->getLastLoginInfo();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->loginTimes_(), 2);
    EXPECT_EQ(platform::localDayText(login->lastLoginDate_()->timeIntervalSince1970()), "2027-03-01");

    // Frame 36000 is 35999 / 60 = 599.983 s in. The 0.017 s left show as "00:01", so the countdown
    // rounds up and does not reach zero before the life is there. At five lives it shows dashes,
    // as nothing is left to wait for.
    stepTo(h, 36000);  // 599.983 s after the loss: one second still to go
    lives->comput();
    EXPECT_EQ(lives->value(), 4);
    EXPECT_EQ(lives->timeString(), "00:01");
    stepTo(h, 36001);  // 600 s: 00:09:58 of 1 March
    lives->comput();
    EXPECT_EQ(lives->value(), 5);
    EXPECT_EQ(lives->timeString(), "-- : --");
}

TEST_F(HarnessWorldCalendar, ADateWithoutAZoneIsReadInUtcAndTheZoneGoesBackAfterTheRun) {
    ScopedEnv tz("TZ", std::string(":Asia/Tokyo"));
    ::tzset();
    {
        // The inner scope matters: the harness gives the zone back when it is destroyed, and the
        // checks after the brace look at that. Until then the offset is 0, not Tokyo's nine hours.
        harness::Harness h(datedRun("2027-02-28T23:59:58", ""), nullptr);
        std::string error;
        ASSERT_TRUE(h.prepare(&error)) << error;
        // 23:59:58 in UTC comes eight hours after the same clock reading in Shanghai.
        EXPECT_DOUBLE_EQ(*h.dateStart(), kShanghaiEve + 8 * 3600);
        EXPECT_EQ(platform::localUTCOffset(kShanghaiEve), 0);
    }
    EXPECT_STREQ(std::getenv("TZ"), ":Asia/Tokyo");
    EXPECT_EQ(platform::localUTCOffset(kShanghaiEve), 9 * 3600);
}

// Each of these dates passes the option parser, which judges the local calendar alone; prepare
// refuses the moment once the zone has turned it into UTC. Shanghai's 08:00 on 1 January 1970 is
// exactly second 0, and Honolulu, ten hours behind, reaches the end of 2100 UTC at 13:59:59.
TEST_F(HarnessWorldCalendar, AMomentOutside1970To2100UtcIsRefused) {
    struct Case {
        const char* date;
        const char* zone;
        bool ok;
    };
    // The first second of 1970 in Shanghai is still 1969 in UTC; the last of 2100 in Honolulu is 2101.
    for (const Case& c : std::vector<Case>{{"1970-01-01T00:00:00", "UTC", true},
                                           {"1970-01-01T00:00:00", "Asia/Shanghai", false},
                                           {"1970-01-01T08:00:00", "Asia/Shanghai", true},
                                           {"2100-12-31T23:59:59", "UTC", true},
                                           {"2100-12-31T23:59:59", "Pacific/Honolulu", false},
                                           {"2100-12-31T13:59:59", "Pacific/Honolulu", true}}) {
        harness::Harness h(datedRun(c.date, c.zone), nullptr);
        std::string error;
        EXPECT_EQ(h.prepare(&error), c.ok) << c.date << " " << c.zone << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("outside 1970-2100"), std::string::npos) << error;
        }
    }
}

TEST(HarnessServerFixture, AFixtureNamesTheAnswersAndABadOneIsRefusedWithItsReason) {
    TempAppHome home;
    harness::ServerFixture f;
    std::string error;
    const std::string good = fixtureFile(home, "good.json", R"({
        "bulletins": [{"title": "News", "content": "Hello", "m": 1, "t": 1, "id": 1}],
        "gifts": [{"title": "Gift", "content": "Gold", "m": 2, "t": 2, "id": 7, "p": {"1": 100}}],
        "friends": [{"i": "f1", "x": 12, "c": 3400}],
        "scores": [{"l": "1", "c": 5810, "t": 3}],
        "pushMessage": "<plist/>", "scorePrefix": "S1", "bulletinPrefix": "B1"})");
    ASSERT_TRUE(harness::readServerFixture(good, f, &error)) << error;
    EXPECT_EQ(f.scorePrefix, "S1");
    EXPECT_EQ(f.bulletinPrefix, "B1");
    EXPECT_EQ(f.pushMessage, "<plist/>");
    // The "(none)" answer keeps a missing entry apart from an empty list: method 5 must be there
    // and say "[]".
    auto answer = [&](const std::string& path, int method) {
        for (const auto& a : f.answers)
            if (a.path == path && a.method == method) return a.json;
        return std::string("(none)");
    };
    // Bulletins and gifts go out as one list, bulletins first, with the keys in the order the file
    // has them. A friend's entry, in contrast, is split below: x goes to method 2 and c to method
    // 3, each with the friend's i.
    EXPECT_EQ(answer("/bulletin/api.php", 1),
              R"([{"title":"News","content":"Hello","m":1,"t":1,"id":1},{"title":"Gift","content":"Gold","m":2,"t":2,"id":7,"p":{"1":100}}])");
    EXPECT_EQ(answer("/bulletin/api.php", 5), "[]");
    EXPECT_EQ(answer("/ios/scoredb/api.php", 1), R"({"m":1})");
    EXPECT_EQ(answer("/ios/scoredb/api.php", 2), R"({"m":2,"r":[{"i":"f1","x":12}]})");
    EXPECT_EQ(answer("/ios/scoredb/api.php", 3), R"({"m":3,"r":[{"i":"f1","c":3400}]})");
    EXPECT_EQ(answer("/ios/scoredb/api.php", 4), R"({"m":4,"r":[{"l":"1","c":5810,"t":3}]})");

    struct Bad {
        std::string text;
        std::string says;
    };
    // A misspelt key such as "bulletin" is an error, not ignored. The last text is valid JSON,
    // since leading spaces are allowed, but at 1048576 + 2 bytes it is refused for its size.
    for (const Bad& b : std::vector<Bad>{{"", "not a JSON object"},
                                         {"[1]", "not a JSON object"},
                                         {"{\"bulletins\": {}}", "\"bulletins\" is not a list"},
                                         {"{\"gifts\": [1]}", "an entry of \"gifts\" is not an object"},
                                         {"{\"friends\": [{\"i\": 1, \"x\": 1, \"c\": 1}]}", "a friend wants"},
                                         {"{\"pushMessage\": 3}", "\"pushMessage\" is not a text"},
                                         {"{\"bulletin\": []}", "unknown key \"bulletin\""},
                                         {std::string(1u << 20, ' ') + "{}", "too large"}}) {
        const std::string path = fixtureFile(home, "bad.json", b.text);
        // Without this the reason left by the case before could satisfy the checks below. The
        // failure text is cut to 40 characters because of the case that is a mebibyte of spaces.
        error.clear();
        EXPECT_FALSE(harness::readServerFixture(path, f, &error)) << b.text.substr(0, 40);
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_FALSE(harness::readServerFixture(home.root() + "/missing.json", f, &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

namespace {

// An application delegate that writes down what reaches it.
class CountingDelegate : public UIApplicationDelegate {
public:
    // Each call adds a word to one list, so a test can check the order of the calls as well as
    // their number.
    void applicationDidBecomeActive(UIApplication*) override { calls.push_back("active"); }
    void applicationWillResignActive(UIApplication*) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication*) override { calls.push_back("background"); }
    void applicationWillEnterForeground(UIApplication*) override { calls.push_back("foreground"); }
    void applicationDidReceiveMemoryWarning(UIApplication*) override { calls.push_back("memory"); }
    std::vector<std::string> calls;
};

}  // namespace

// Each event reaches the delegate before the first frame at or after its time: background at 0.5 s
// before frame 31 (drawn at 0.5 s), not frame 30.
TEST(HarnessWorldEvents, EachEventReachesTheDelegateBeforeTheFrameOfItsTime) {
    AutoreleasePool pool;
    LaunchOptions o;
    std::string error;
    ASSERT_EQ(parseWorld({"--headless", "--event", "0.5:background", "--event", "1:foreground", "--event", "1:memory-warning",
                          "--event", "2:terminate"},
                         o, &error),
              LaunchParse::Run)
        << error;
    o.harness.headless = o.harness.fixedClock = true;
    harness::Harness h(o.harness, nullptr);
    ASSERT_TRUE(h.prepare(&error)) << error;
    CountingDelegate delegate;
    UIApplication* app = UIApplication::sharedApplication();
    app->setDelegate(&delegate);
    app->launch();
    // Launching makes calls of its own to the delegate; they are dropped so that the list holds
    // what the events cause.
    delegate.calls.clear();
    // One turn is one frame: events due for the coming frame are delivered first, then the frame
    // is counted as drawn. With 30 frames drawn, the next turn handles frame 31, whose time is 30
    // / 60 = 0.5 s.
    auto turn = [&] {
        h.worldBeforeFrame();
        h.afterFrame(nullptr);
    };
    while (h.frame() < 30) turn();
    EXPECT_TRUE(delegate.calls.empty());
    turn();  // frame 31 at 0.5 s
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"resign", "background"}));
    while (h.frame() < 60) turn();
    // Calls are only ever added, so an unchanged size shows that nothing came between 0.5 s and 1
    // s.
    EXPECT_EQ(delegate.calls.size(), 2u);
    turn();  // frame 61 at 1 s: foreground (restored, then the focus), then the memory warning
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"resign", "background", "foreground", "active", "memory"}));
    while (h.frame() < 120) turn();
    // The event at 2 s belongs to frame 121, so after 120 frames nothing may have been asked for
    // yet. It is read from the application's flag, as the delegate here does not record a
    // termination.
    EXPECT_FALSE(app->isTerminateRequested());
    turn();
    EXPECT_TRUE(app->isTerminateRequested());
    // The delegate lives on this test's stack and the application is shared, so the pointer is
    // taken back before the delegate goes out of scope.
    app->setDelegate(nullptr);
    SharedInstances::resetAll();
}
