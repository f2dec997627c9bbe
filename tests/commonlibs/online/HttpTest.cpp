// The HTTP layer, KXHTTPUtility and the stand-in's cipher, against the loopback stand-in.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "KXUtility/KXCrypto.h"
#include "KXUtility/KXHTTPUtility.h"
#include "KXUtility/NSURLRequest.h"
#include "OnlineFixture.h"
#include "support/NSData.h"

namespace {

// Runs the HTTP layer against a loopback server that OnlineTest starts for each TEST_F and stops
// after it. A test sets a route, may queue a knob that bends one coming answer, sends a request,
// then reads what the server recorded. Requests go through KXHTTPUtility, which gives data or
// null, or through platform::httpPerform, which also tells the status and the error. Null data is
// turned into "<nil>" here, so a missing answer can be told from an empty one. Settings, the
// worker switches and the main queue are shared state, so a test that shuts workers down or makes
// them serial must undo that before it ends.
std::string text(const NSData* d) { return d ? std::string(d->bytes(), d->bytes() + d->length()) : "<nil>"; }

}  // namespace

using HttpTest = OnlineTest;

// A service's address under the base a setting names: every trailing slash of the base goes (one, two or
// more), a base of slashes alone or nothing names no service, and the path stays as it is.
TEST(ServiceAddress, EveryTrailingSlashOfTheBaseIsCut) {
    struct Case {
        const char* base;
        const char* path;
        const char* address;
    };
    for (const Case& c : std::vector<Case>{{"https://h", "/ios/a.php", "https://h/ios/a.php"},
                                           {"https://h/", "/ios/a.php", "https://h/ios/a.php"},
                                           {"https://h//", "/ios/a.php", "https://h/ios/a.php"},
                                           {"http://127.0.0.1:8///", "/p?q=/", "http://127.0.0.1:8/p?q=/"},
                                           {"https://h/base/", "/p", "https://h/base/p"},
                                           {"https://h/", "", "https://h"},
                                           {"/", "/p", ""},
                                           {"///", "/p", ""},
                                           {"", "/p", ""}}) {
        EXPECT_EQ(platform::addressUnder(c.base, c.path), c.address) << c.base << " " << c.path;
    }
}

TEST_F(HttpTest, GetAnswersTheBodyOnlyForStatus200) {
    struct Case { int status; const char* expected; };
    // Every status carries the same body "hello", so a "<nil>" can come only from the status. The
    // 302 here names no new address and ends as an answer without data.
    for (const Case c : std::vector<Case>{{200, "hello"}, {204, "<nil>"}, {302, "<nil>"}, {404, "<nil>"}, {500, "<nil>"}}) {
        server.setRoute("/s", {c.status, "hello"});
        EXPECT_EQ(text(KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/s", std::nullopt, nullptr)), c.expected)
            << c.status;
    }
    // One request for each of the five cases: neither the 500 nor the 302 without a target makes
    // the client ask again.
    EXPECT_EQ(server.hits("/s"), 5u);
    for (const auto& r : server.requests("/s")) EXPECT_EQ(r.method, "GET");
}

TEST_F(HttpTest, TheQueryIsAppendedExactlyAsGiven) {
    server.setRoute("/q", {200, "ok"});
    KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/q", "a=1&b=%20x&c=d/e", nullptr);
    // An empty query and no query differ: the empty one still adds the question mark and gives
    // "/q?", while std::nullopt leaves "/q" untouched.
    KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/q", "", nullptr);
    KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/q", std::nullopt, nullptr);
    auto rs = server.requests("/q");
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].target, "/q?a=1&b=%20x&c=d/e");
    EXPECT_EQ(rs[1].target, "/q?");
    EXPECT_EQ(rs[2].target, "/q");
    EXPECT_EQ(KXHTTPUtility::requestWithUrl("http://h/p", "", nullptr)->URL(), "http://h/p?");
}

TEST_F(HttpTest, HeadersAreSetInOrderAndALaterValueReplacesAnEarlierOne) {
    // Names are compared without regard to case. X-One is set to 1, x-two to 2, then X-ONE finds
    // the first field and replaces 1 with 3, so three pairs leave two fields.
    KXHTTPHeaders h = {{"X-One", "1"}, {"x-two", "2"}, {"X-ONE", "3"}};
    NSMutableURLRequest* rq = KXHTTPUtility::requestWithUrl("http://127.0.0.1/", std::nullopt, &h);
    ASSERT_EQ(rq->allHTTPHeaderFields().size(), 2u);
    EXPECT_EQ(rq->valueForHTTPHeaderField("x-one"), "3");
    server.setRoute("/h", {200, "ok"});
    KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/h", std::nullopt, &h);
    auto r = server.requests("/h").at(0);
    EXPECT_EQ(r.header("x-one"), "3");
    EXPECT_EQ(r.headers.count("x-one"), 1u);
    EXPECT_EQ(r.header("x-two"), "2");
}

TEST_F(HttpTest, AFormPostWithoutBytesSendsNoBodyAndNoContentLength) {
    server.setRoute("/f", {200, "ok"});
    // Both headers given here must be overruled. A Content-Length of 99 sent with no body would
    // leave a server waiting for bytes that never come.
    KXHTTPHeaders h = {{"Content-Length", "99"}, {"Content-Type", "text/json"}};
    // The null pointer needs its type spelled out, because the function also takes the form as
    // text, as the next test does.
    EXPECT_EQ(text(KXHTTPUtility::sendFormRequestWithUrl(server.base() + "/f", std::nullopt, &h,
                                                         static_cast<const NSData*>(nullptr))), "ok");
    auto r = server.requests("/f").at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.hasHeader("content-length"));
    EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpTest, AFormPostReplacesTheCallersContentTypeAndCountsTheBytes) {
    server.setRoute("/f", {200, "ok"});
    KXHTTPHeaders h = {{"Content-Type", "text/json"}, {"token", "t"}};
    // The query and the form stay apart: "api=1" goes into the address and "x=1&y=22" into the
    // body. The length is counted from the body alone, 3 + 1 + 4 = 8 bytes, and a header the form
    // does not own, such as token, passes through.
    EXPECT_EQ(text(KXHTTPUtility::sendFormRequestWithUrl(server.base() + "/f", "api=1", &h, "x=1&y=22")), "ok");
    auto r = server.requests("/f").at(0);
    EXPECT_EQ(r.body, "x=1&y=22");
    EXPECT_EQ(r.header("content-length"), "8");
    EXPECT_EQ(r.headers.count("content-type"), 1u);
    EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("token"), "t");
    EXPECT_EQ(r.target, "/f?api=1");
}

TEST_F(HttpTest, TheSizeCapEndsALongerAnswerWithNoData) {
    setSettings([](platform::HttpSettings& s) { s.maxResponseBytes = 1000; });
    // The cap is inclusive: with a limit of 1000, an answer of 1000 bytes passes and one of 1001
    // fails.
    for (const auto& [size, passes] : std::vector<std::pair<std::size_t, bool>>{{999, true}, {1000, true}, {1001, false}, {200000, false}}) {
        server.setRoute("/big", {200, std::string(size, 'z')});
        platform::HttpResponse r = platform::httpPerform(GET(server.base() + "/big"));
        EXPECT_EQ(r.ok(), passes) << size;
        // An answer over the cap leaves no partial body behind, so a caller cannot take the first
        // 1000 bytes for the whole.
        EXPECT_EQ(r.body.size(), passes ? size : 0u) << size;
        if (!passes) {
            EXPECT_EQ(r.error, "too large");
        }
    }
}

TEST_F(HttpTest, ASlowAnswerEndsAtTheTimeOutWithNoData) {
    // The limit covers the whole transfer: the server holds its answer for 2000 ms, ten times the
    // 200 ms allowed. Connecting to loopback is not what is slow here.
    setSettings([](platform::HttpSettings& s) { s.totalTimeoutMs = 200; });
    server.setRoute("/slow", {200, "late"});
    server.pushKnob("/slow", {.delayMs = 2000});
    platform::HttpResponse r = platform::httpPerform(GET(server.base() + "/slow"));
    EXPECT_EQ(r.error, "timeout");
    EXPECT_TRUE(r.body.empty());
    // The knob is used up: the next answer is quick and arrives (under the fixture's time-out: on a loaded
    // machine a quick loopback answer can still take longer than 200 ms).
    setSettings([](platform::HttpSettings& s) { s.totalTimeoutMs = 3000; });
    EXPECT_EQ(text(KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/slow", std::nullopt, nullptr)), "late");
}

TEST_F(HttpTest, ACutTransferAndGarbageEndAsTheirFailures) {
    server.setRoute("/cut", {200, std::string(400, 'c')});
    // The route itself is a good 200 with 400 bytes, so the failure comes from the closed
    // connection alone. Whatever had arrived by then must not reach the caller.
    server.pushKnob("/cut", {.closeConnection = true});
    platform::HttpResponse r = platform::httpPerform(GET(server.base() + "/cut"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
    // closedPort binds a port, reads its number and closes it again, so connecting finds no
    // listener. Only the presence of an error is checked, not its wording.
    EXPECT_EQ(platform::httpPerform(GET("http://127.0.0.1:" + std::to_string(closedPort()) + "/")).error.empty(), false);
}

TEST_F(HttpTest, AddressesOutsideTheRulesAreRefusedBeforeAnyConnection) {
    // Left at its defaults, which take plain http to loopback hosts only. The second settings
    // object differs in the one switch that opens plain http to other hosts.
    platform::HttpSettings strict;
    platform::HttpSettings open;
    open.allowPlainHttp = true;
    struct Case { const char* url; bool strict; bool open; };
    for (const Case c : std::vector<Case>{
             {"http://127.0.0.1:8080/x", true, true},
             {"http://127.9.9.9/x", true, true},
             {"http://localhost/x", true, true},
             {"http://[::1]:80/x", true, true},
             {"HTTP://127.0.0.1/", true, true},
             {"https://example.com/x", true, true},
             {"http://example.com/x", false, true},
             {"http://10.0.0.1/x", false, true},
             {"http://128.0.0.1/x", false, true},
             {"http://127.0.0.1@example.com/x", false, true},
             {"http://127.0.0.1.example.com/x", false, true},
             {"ftp://127.0.0.1/x", false, false},
             {"file:///etc/passwd", false, false},
             {"javascript:alert(1)", false, false},
             {"http:///x", false, false},
             {"http://127.0.0.1/a b", false, false},
             {"", false, false}}) {
        EXPECT_EQ(platform::isAllowedURL(c.url, strict), c.strict) << c.url;
        EXPECT_EQ(platform::isAllowedURL(c.url, open), c.open) << c.url;
    }
    // httpPerform applies the same check with the current settings, where the fixture leaves plain
    // http closed. The utility above it turns the refusal into null.
    platform::HttpResponse r = platform::httpPerform(GET("http://example.com/"));
    EXPECT_EQ(r.error, "refused address");
    EXPECT_EQ(KXHTTPUtility::sendGetRequestWithUrl("http://example.com/", std::nullopt, nullptr), nullptr);
}

TEST_F(HttpTest, RedirectsAreFollowedAFewTimesAndOnlyWithinTheRules) {
    // The fourth field of a route is the address the redirect points to.
    server.setRoute("/r1", {302, "", "text/plain", "/r2"});
    server.setRoute("/r2", {200, "arrived"});
    EXPECT_EQ(text(KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/r1", std::nullopt, nullptr)), "arrived");

    server.setRoute("/loop", {302, "", "text/plain", "/loop"});
    EXPECT_EQ(KXHTTPUtility::sendGetRequestWithUrl(server.base() + "/loop", std::nullopt, nullptr), nullptr);
    // Three redirects are the limit: the first request plus three followed ones make 4 hits, and
    // the fourth 302 ends the call with no data.
    EXPECT_EQ(server.hits("/loop"), 4u) << "the first request and three redirects";

    server.setRoute("/out", {302, "", "text/plain", "http://example.com/"});
    // The first address is loopback and allowed, so the refusal shows that the target of a
    // redirect goes through the address check as well.
    platform::HttpResponse r = platform::httpPerform(GET(server.base() + "/out"));
    EXPECT_EQ(r.error, "refused address");

    // A POST redirected by 302 goes on as a GET without its body.
    server.setRoute("/p", {302, "", "text/plain", "/r2"});
    EXPECT_EQ(text(KXHTTPUtility::sendFormRequestWithUrl(server.base() + "/p", std::nullopt, nullptr, "a=1")), "arrived");
    // The last request recorded for /r2 is the one that followed the POST; the earlier one came
    // from /r1.
    EXPECT_EQ(server.requests("/r2").back().method, "GET");
}

TEST_F(HttpTest, ShutdownRefusesNewWorkersAndEndsWithinItsBound) {
    server.setRoute("/slow", {200, "late"});
    // The delay of 2500 ms is longer than the 2000 ms the shutdown waits below. The worker can
    // therefore end in time only if its transfer is cut short.
    server.pushKnob("/slow", {.delayMs = 2500});
    std::atomic<bool> ended{false};
    platform::HttpResponse result;
    ASSERT_TRUE(platform::startWorker([&] {
        result = platform::httpPerform(GET(server.base() + "/slow"));
        ended = true;
    }));
    // Waits until the server has the request, so the shutdown meets a transfer in progress and not
    // a worker that has yet to send.
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/slow") == 1; }, 2000));
    EXPECT_TRUE(platform::shutdownWorkers(std::chrono::milliseconds(2000)));
    EXPECT_TRUE(ended.load());
    // The plain result may be read here because the worker stored it before setting the atomic
    // flag, and the flag was seen set.
    EXPECT_EQ(result.error, "shutting down");
    EXPECT_FALSE(platform::startWorker([] {}));
    // Without this, startWorker would go on refusing, as the line above shows, and later tests in
    // the same process would get no workers.
    platform::resumeWorkers();
    EXPECT_TRUE(platform::startWorker([] {}));
}

// Serial workers (the play harness's runs against its server stand-in) run one at a time in the order
// they were started: the later ones wait while the first is held, then follow it in turn. Switched off,
// workers run side by side again (the first waits for one started after it).
TEST_F(HttpTest, SerialWorkersRunOneAtATimeInTheOrderTheyWereStarted) {
    platform::setSerialWorkers(true);
    std::mutex orderMutex;
    std::vector<int> order;
    std::atomic<bool> letFirstGo{false};
    // The list is locked because the workers would write to it at the same time if the serial
    // switch failed, and the test should then report a wrong order rather than race.
    auto note = [&](int i) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(i);
    };
    ASSERT_TRUE(platform::startWorker([&] {
        while (!letFirstGo) std::this_thread::yield();
        note(0);
    }));
    // The number is captured by value, since the loop variable changes and ends before the held
    // workers run.
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(platform::startWorker([&note, i] { note(i); }));
    // Time enough for workers side by side to end before the first is let go (serial ones never do).
    pumpUntil([] { return platform::runningWorkers() <= 1; }, 200);
    letFirstGo = true;
    // This wait does not drain the main queue. That is enough here because none of these workers
    // posts to the main thread.
    EXPECT_TRUE(platform::waitForWorkers(std::chrono::seconds(5)));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));

    platform::setSerialWorkers(false);
    std::atomic<bool> secondRan{false}, firstSawIt{false};
    // The first worker depends on the second. If they still ran serially, it would spin until its
    // own 4 second limit and see false, which still fits in the 5 second wait below.
    ASSERT_TRUE(platform::startWorker([&] {
        // Bounded, so a worker left waiting cannot outlive the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!secondRan && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        firstSawIt = secondRan.load();
    }));
    ASSERT_TRUE(platform::startWorker([&] { secondRan = true; }));
    EXPECT_TRUE(platform::waitForWorkers(std::chrono::seconds(5)));
    EXPECT_TRUE(firstSawIt.load());
}

// The stand-in's cipher is computed with OpenSSL directly; the client library's must agree with it.
TEST_F(HttpTest, TheStandinReproducesTheWireTestVector) {
    const std::string uuid = "0123456789ABCDEF0123456789ABCDEF";
    // The text is 30 bytes long, and padding brings it to two AES blocks of 16, which gives the 64
    // hex digits expected below.
    const std::string request = R"({"m":4,"p":1,"a":100,"i":"u1"})";
    const standin::Bytes key = standin::requestKey("TESTPFX09", uuid);
    EXPECT_EQ(standin::hex(key, false), "cb9e026606d4eddf22b76e23ff956f98");
    const auto body = standin::aesEncipher(key, standin::bytesOf(request));
    ASSERT_TRUE(body);
    EXPECT_EQ(standin::hex(*body, false), "1fe6fae8186ed5d1372c3122f1b6af5b25f1b4d6bc1acc019db21d47aff4eab2");
    // The check is an HMAC-SHA1 keyed with the uuid over the enciphered body, not over the plain
    // text. It is written as 40 upper-case hex digits.
    EXPECT_EQ(standin::checkValue(uuid, *body), "C5C018B40E994E73F5E060390A240DE7A89112C0");

    // The client library's transforms give the same bytes.
    NSData* clientKey = md5Data(NSData::dataWithBytes(("TESTPFX09" + uuid).data(), 9 + uuid.size()));
    NSData* clientBody = aesEncryptData(NSData::dataWithBytes(request.data(), request.size()), clientKey);
    ASSERT_TRUE(clientBody);
    EXPECT_EQ(clientBody->vector(), *body);
    EXPECT_EQ(hmacSha1Data(clientBody, uuid)->vector(), standin::hmacSha1(uuid, *body));

    // Over the wire: the stand-in checks, deciphers, records and answers in the same form.
    server.setEncipheredAnswer("/ios/scoredb/api.php", 4, {{"m", 4}, {"r", nlohmann::json::array()}});
    platform::HttpRequest rq =
        POST(server.base() + "/ios/scoredb/api.php?u=" + uuid + "&c=C5C018B40E994E73F5E060390A240DE7A89112C0", *body);
    platform::HttpResponse r = platform::httpPerform(rq);
    ASSERT_TRUE(r.ok());
    // The answer comes back under the same key as the request, so one key serves both directions.
    auto plain = standin::aesDecipher(key, r.body);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), R"({"m":4,"r":[]})");
    auto rec = server.requests("/ios/scoredb/api.php").at(0);
    EXPECT_TRUE(rec.checkPassed);
    EXPECT_EQ(rec.json["i"], "u1");
    EXPECT_EQ(rec.json["a"], 100);
}

TEST_F(HttpTest, StrictModeRefusesAWrongCheck) {
    const std::string uuid = "0123456789ABCDEF0123456789ABCDEF";
    const standin::Bytes key = standin::requestKey(kTestBulletinPrefix, uuid);
    const auto body = *standin::aesEncipher(key, standin::bytesOf(R"({"m":1})"));
    std::string check = standin::checkValue(uuid, body);
    // Changes the first digit to one it surely is not: A becomes B, anything else becomes A. The
    // length and the hex form stay valid, so only the value can cause the 403.
    check[0] = check[0] == 'A' ? 'B' : 'A';
    platform::HttpResponse r = platform::httpPerform(POST(server.base() + "/bulletin/api.php?u=" + uuid + "&c=" + check, body));
    EXPECT_EQ(r.status, 403);
    // A refused request is still recorded, with its failed check noted.
    EXPECT_FALSE(server.requests("/bulletin/api.php").at(0).checkPassed);
    // With the right check the bulletin key (the other prefix) deciphers the answer.
    r = platform::httpPerform(POST(server.base() + "/bulletin/api.php?u=" + uuid + "&c=" + standin::checkValue(uuid, body), body));
    ASSERT_EQ(r.status, 200);
    auto plain = standin::aesDecipher(key, r.body);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), R"({"m":1})");
}

TEST_F(HttpTest, TheStandinKnobsShapeTheAnswer) {
    const std::string uuid = "0123456789ABCDEF0123456789ABCDEF";
    const standin::Bytes key = standin::requestKey(kTestScorePrefix, uuid);
    const auto body = *standin::aesEncipher(key, standin::bytesOf(R"({"m":2})"));
    // The check depends on the uuid and the body alone, so one address serves all four posts
    // below.
    const std::string url = server.base() + "/ios/scoredb/api.php?u=" + uuid + "&c=" + standin::checkValue(uuid, body);
    // Knobs wait in a queue for the path, and each request uses up one. The four posts below must
    // keep the order of these four lines: the 500, the empty body, the garbage, then the
    // enciphered text that is not JSON.
    server.pushKnob("/ios/scoredb/api.php", {.status = 500});
    server.pushKnob("/ios/scoredb/api.php", {.body = standin::Knob::Body::Empty});
    server.pushKnob("/ios/scoredb/api.php", {.body = standin::Knob::Body::Garbage});
    server.pushKnob("/ios/scoredb/api.php", {.body = standin::Knob::Body::CipherOfNonJson});
    EXPECT_EQ(platform::httpPerform(POST(url, body)).status, 500);
    EXPECT_TRUE(platform::httpPerform(POST(url, body)).body.empty());
    // Garbage does not decipher at all, while the next answer deciphers well and fails only later,
    // as JSON. A client has to handle both.
    EXPECT_FALSE(standin::aesDecipher(key, platform::httpPerform(POST(url, body)).body));
    auto nonJson = standin::aesDecipher(key, platform::httpPerform(POST(url, body)).body);
    ASSERT_TRUE(nonJson);
    EXPECT_EQ(std::string(nonJson->begin(), nonJson->end()), "not json {");

    platform::HttpResponse pic = platform::httpPerform(GET(server.base() + "/12345/picture?width=100&height=100"));
    EXPECT_EQ(pic.body, standin::GameServerStandin::picturePNG());
    server.setPictureIsText(true);
    pic = platform::httpPerform(GET(server.base() + "/12345/picture"));
    EXPECT_EQ(std::string(pic.body.begin(), pic.body.end()), "this is no picture");
}

TEST_F(HttpTest, ShutdownNeverJoinsAWorkerWaitingForTheMainThread) {
    std::atomic<bool> ran{false};
    // postAndWait blocks the worker until the main thread runs the task. A shutdown that joined
    // without a limit would then wait for a worker that waits for it.
    ASSERT_TRUE(platform::startWorker([&] { MainQueue::postAndWait([&] { ran = true; }); }));
    // The main thread does not drain: the worker waits for it, and the shutdown gives up at its bound.
    EXPECT_FALSE(platform::shutdownWorkers(std::chrono::milliseconds(100)));
    EXPECT_EQ(platform::runningWorkers(), 1u);
    platform::resumeWorkers();
    // pumpUntil drains the main queue, which runs the task and lets the worker end. This must
    // happen before the test returns, because the task writes to a local variable.
    ASSERT_TRUE(pumpUntil([] { return platform::runningWorkers() == 0; }, 2000));
    EXPECT_TRUE(ran.load());
}
