// Pushed messages against the stand-in: the alert after the reply's delay on the overlay's clock, its
// buttons and addresses, and every kind of bad reply.
#include <cmath>

#include "KXPushMessage/KXPushMessageEngine.h"
#include "KXPushMessage/KXPushMessageView.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXLog.h"
#include "KXUtility/NSString+KXCategories.h"
#include <filesystem>
#include <fstream>
#include "OnlineFixture.h"
#include "TempAppHome.h"
#include "overlay/OverlayRoot.h"
#include "platform/Keychain.h"
#include "platform/URLOpener.h"
#include "support/PropertyList.h"

namespace {

// Drives the push message engine from request to alert, with property lists as replies. An
// activation sets the server's reply and calls update, a worker fetches it, and the result comes
// back through the main queue. The alert then waits on the overlay's clock, which moves only when
// a test calls advance, so the queue must be drained first. Shown alerts and opened addresses are
// recorded by an alert sink and a URL opener backend instead of reaching the system. The last two
// tests need no server and call the reply parser and the view layout directly.
std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)" + body + "</plist>";
}

// A message with a delay of 0.2 seconds and two buttons, of which only A has an address. One of
// the bad replies below is also cut from it.
const std::string kTwoButtons = plist(
    "<dict><key>delay</key><real>0.2</real><key>title</key><string>News</string>"
    "<key>message</key><string>Hello</string><key>buttons</key><array>"
    "<dict><key>title</key><string>A</string><key>url</key><string>https://x</string></dict>"
    "<dict><key>title</key><string>B</string></dict></array></dict>");

const std::string kPath = "/ios/pushmessage/api.php";

}  // namespace

class PushMessageTest : public OnlineTest {
protected:
    // The base comes first because it starts the server and names this thread the main one.
    // Info.plist must be in place before a request is built, since the id and version come from
    // it. Its "&amp;" reads back as a plain "&", which makes the version a test of escaping.
    void SetUp() override {
        OnlineTest::SetUp();
        put(home.bundle() + "/Info.plist",
            plist("<dict><key>CFBundleIdentifier</key><string>com.quillaby.obel.test</string>"
                  "<key>CFBundleVersion</key><string>1.2 beta&amp;x=1</string></dict>"));
        overlay = OverlayRoot::sharedOverlay();
        ASSERT_NE(overlay, nullptr);
        setAlertSink(alerts);
        // The backend keeps a pointer to this fixture, so TearDown has to replace it before the
        // fixture is gone. Answering true reports the address as opened.
        platform::setURLOpenerBackend([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        savedSwitch = KXLogActiveSwitch.load();
        savedMask = KXLogLevelMask.load();
    }
    // The log settings, the backend and the sink are global and are put back first. The engine is
    // purged so that no message carries over, then the base waits for the workers and stops the
    // server.
    void TearDown() override {
        KXLogActiveSwitch = savedSwitch;
        KXLogLevelMask = savedMask;
        platform::setURLOpenerBackend({});
        setAlertSink(nullptr);
        KXPushMessageEngine::purgeSharedInstance();
        OnlineTest::TearDown();
    }
    // One activation: the request, the reply handed back on the main thread.
    void activate(const std::string& reply) {
        server.setPushMessage(reply);
        // Counted beforehand because a test may activate several times and the server keeps its
        // hits.
        const std::size_t before = server.hits(kPath);
        KXPushMessageEngine::sharedInstance()->update();
        // A hit alone is too early, since the worker may still be reading the reply, so it must
        // also have ended.
        ASSERT_TRUE(pumpUntil([&] { return server.hits(kPath) == before + 1 && platform::runningWorkers() == 0; }, 3000));
        // The pump drains before it tests its condition. An answer posted between those two steps
        // would still be queued, and this drain delivers it.
        MainQueue::drain();
    }
    // Runs an activation with the error log captured; answers what was logged.
    std::string activateLogging(const std::string& reply) {
        KXLogActiveSwitch = KXLogSwitchPM;
        KXLogLevelMask = 2;
        // Standard error goes back to normal only in finish. A failed ASSERT inside activate
        // leaves just that function, so finish is still reached.
        StderrCapture capture;
        activate(reply);
        overlay->advance(0.01);
        return capture.finish();
    }

    TempAppHome home;
    OverlayRoot* overlay = nullptr;
    std::shared_ptr<RecordingAlertSink> alerts = std::make_shared<RecordingAlertSink>();
    std::vector<std::string> opened;
    uint32_t savedSwitch = 0, savedMask = 0;
};

TEST_F(PushMessageTest, TheMessageShowsAfterItsDelayWithItsButtons) {
    activate(kTwoButtons);
    // The times add up on the overlay's clock: 0.19 is short of the 0.2 delay, and the further
    // 0.02 makes 0.21. No real time has to pass.
    overlay->advance(0.19);
    EXPECT_TRUE(alerts->shown.empty()) << "not before the delay";
    overlay->advance(0.02);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].title, "News");
    EXPECT_EQ(alerts->shown[0].message, "Hello");
    EXPECT_EQ(alerts->shown[0].buttons, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(alerts->press(0, 0));
    EXPECT_EQ(opened, std::vector<std::string>{"https://x"});

    // The second activation uses the same shared engine, so a message already shown must not block
    // the next. The first number given to press picks the alert, the second the button.
    activate(kTwoButtons);
    overlay->advance(0.25);
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_TRUE(alerts->press(1, 1));
    EXPECT_EQ(opened.size(), 1u) << "B has no address: the alert just closes";
}

TEST_F(PushMessageTest, QuittingWhileTheServerIsSlowFreesTheLoad) {
    server.setPushMessage(kTwoButtons);
    server.pushKnob(kPath, {.delayMs = 10000});
    {
        AutoreleasePool pool;
        // Builds the address once before counting, so that objects made on first use and kept are
        // not taken for a leak. The pool frees the temporary ones.
        ASSERT_TRUE(KXPushMessageEngine::requestAddress());  // what the request reads is made once
    }
    const long before = NSObject::liveObjectCount();
    {
        // The pool ends right after update, so temporary objects of this thread do not hold up the
        // count at the end.
        AutoreleasePool pool;
        KXPushMessageEngine::sharedInstance()->update();
    }
    ASSERT_TRUE(pumpUntil([&] { return server.hits(kPath) == 1; }, 3000));
    // The program quits as its main function does: the transfer is cut short and the workers get a bounded
    // wait, while the main thread runs its queue no more; the worker's answer waits there for good.
    EXPECT_FALSE(platform::shutdownWorkers(std::chrono::milliseconds(200)));
    // Polls for up to 500 times 10 ms, 5 seconds, without draining: a drain would run the queued
    // answer, and the test needs it to stay pending.
    for (int i = 0; i < 500 && MainQueue::pendingCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(MainQueue::pendingCount(), 1u) << "the worker's answer is queued";
    // Then the shared instances end: the engine first, the main queue's tasks last, dropped unrun.
    KXPushMessageEngine::purgeSharedInstance();
    // Dropping the task also releases the worker that waits for it, which is why the wait below
    // can succeed although the task never ran.
    MainQueue::discardPending();
    EXPECT_TRUE(platform::waitForWorkers(std::chrono::seconds(5)));
    // The shutdown left new workers refused, so this lets later tests start theirs.
    platform::resumeWorkers();
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_EQ(NSObject::liveObjectCount(), before) << "the engine and its load are freed";
}

TEST_F(PushMessageTest, TheRequestCarriesEscapedValues) {
    activate(kTwoButtons);
    const auto r = server.requests(kPath).at(0);
    EXPECT_EQ(r.method, "GET");
    const std::string uuid = KXDevice::uuidForVelmora().value_or("?");
    // The space becomes %20, "&" becomes %26 and "=" becomes %3D. Left unescaped, "&x=1" would
    // split off as a parameter of its own and the server would read the version as "1.2 beta"
    // only.
    const std::string expected = kPath + "?api=100&id=com.quillaby.obel.test&version=1.2%20beta%26x%3D1&platform=1&os=6.1.0&device=" +
                                 uuid + "&language=" + NSString_KXURLEncodingDecoding::URLEncodedString(KXDevice::userInterfaceLanguageCode());
    EXPECT_EQ(r.target, expected);
    EXPECT_EQ(r.query.at("version"), "1.2 beta&x=1");
}

TEST_F(PushMessageTest, TheRequestStandsUnderTheServerWithoutItsTrailingSlashes) {
    for (const char* base : {"https://h.example.com", "https://h.example.com/", "https://h.example.com//"}) {
        setSettings([base](platform::HttpSettings& s) { s.gameServerBase = base; });
        const std::optional<std::string> address = KXPushMessageEngine::requestAddress();
        ASSERT_TRUE(address) << base;
        EXPECT_TRUE(address->starts_with("https://h.example.com/ios/pushmessage/api.php?api=100&")) << *address;
    }
    setSettings([](platform::HttpSettings& s) { s.gameServerBase = "/"; });
    // A base of slashes alone names no server, so there is no address at all, not one that begins
    // with the path.
    EXPECT_EQ(KXPushMessageEngine::requestAddress(), std::nullopt);
}

TEST_F(PushMessageTest, NoAddressOrNoDeviceUUIDAsksNothing) {
    setSettings([](platform::HttpSettings& s) { s.gameServerBase.clear(); });
    KXPushMessageEngine::sharedInstance()->update();
    EXPECT_EQ(KXPushMessageEngine::requestAddress(), std::nullopt);
    // The server's address is put back, so in the second half only the missing device UUID can
    // stop the request.
    setSettings([this](platform::HttpSettings& s) { s.gameServerBase = server.base(); });
    SharedInstances::resetAll();  // forgets the cached device UUID (and the overlay)
    // The reset did away with the old overlay, so the pointer the fixture holds must be fetched
    // again.
    overlay = OverlayRoot::sharedOverlay();
    std::filesystem::create_directories(std::filesystem::path(platform::Keychain::folderPath()).parent_path());
    // A plain file now stands where the keychain expects its folder, so no UUID can be read or
    // stored there. The parent folder is made first, or this file could not be created.
    std::ofstream(platform::Keychain::folderPath()) << "in the way";
    KXPushMessageEngine::sharedInstance()->update();
    // Checked at once, without pumping: update must not even start a worker.
    EXPECT_EQ(platform::runningWorkers(), 0u);
    EXPECT_EQ(server.hits(kPath), 0u);
}

TEST_F(PushMessageTest, BadRepliesShowNothingAndLogAnError) {
    struct Case { const char* name; std::string reply; const char* logged; };
    // The replies fail in two ways, each with its own log text. The first four are valid property
    // lists with a wrong type at the root or in a field; the last three cannot be read as a
    // property list. The cut one stops after 120 characters, inside the opening tag of the title's
    // text.
    const std::vector<Case> cases = {
        {"root array", plist("<array><string>x</string></array>"), "发生异常"},
        {"numeric title", plist("<dict><key>title</key><integer>5</integer></dict>"), "发生异常"},
        {"data message", plist("<dict><key>message</key><data>AAEC</data></dict>"), "发生异常"},
        {"text delay", plist("<dict><key>delay</key><string>soon</string></dict>"), "发生异常"},
        {"no plist", "hello, this is not a property list", "失败"},
        {"empty", "", "失败"},
        {"cut plist", kTwoButtons.substr(0, 120), "失败"},
    };
    for (const Case& c : cases) {
        const std::string log = activateLogging(c.reply);
        // Moves the clock far on, so an alert that was merely delayed would show up here too.
        overlay->advance(100);
        EXPECT_TRUE(alerts->shown.empty()) << c.name;
        EXPECT_NE(log.find("[Error][KXPM]"), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
    }
}

TEST_F(PushMessageTest, OddButtonsAndAddressesAreHandledSafely) {
    activate(plist("<dict><key>title</key><string>T</string><key>buttons</key><array>"
                   "<string>not a dictionary</string>"
                   "<dict><key>title</key><integer>3</integer></dict>"
                   "<dict><key>title</key><string>Evil</string><key>url</key><string>javascript:alert(1)</string></dict>"
                   "<dict><key>title</key><string>File</string><key>url</key><string>file:///etc/passwd</string></dict>"
                   "<dict><key>title</key><string>Num</string><key>url</key><integer>7</integer></dict>"
                   "</array></dict>"));
    overlay->advance(0);
    overlay->advance(0.01);
    ASSERT_EQ(alerts->shown.size(), 1u) << "no delay: shown on the next turn";
    // An entry that is not a dictionary, or whose title is not text, is dropped. A bad address
    // does not cost the button: Evil, File and Num stay.
    EXPECT_EQ(alerts->shown[0].buttons, (std::vector<std::string>{"Evil", "File", "Num"}));
    // The press itself succeeds and the alert takes it; only the opening of the address is
    // refused.
    EXPECT_TRUE(alerts->press(0, 0));
    EXPECT_TRUE(opened.empty()) << "a javascript: address is refused";
}

TEST_F(PushMessageTest, AReplyWithoutButtonsGetsACloseButton) {
    activate(plist("<dict><key>title</key><string>T</string><key>message</key><string>M</string></dict>"));
    overlay->advance(0.01);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(alerts->press(0, 0));
    EXPECT_TRUE(opened.empty());
    overlay->advance(1);
    // Holds whether the alert object is already gone or still exists but is no longer visible.
    EXPECT_FALSE(alerts->shown[0].alert.get() && alerts->shown[0].alert.get()->isVisible()) << "the alert closed";
    EXPECT_FALSE(overlay->isModalShowing());
}

TEST(PushMessageReply, DelaysTextsAndButtonCountsAreBounded) {
    struct Case { std::string delay; double expected; };
    // Delays are kept between 0 and 86400: -3 rises to 0, while 1e300 and 86401 drop to 86400. A
    // true value counts as 1. NaN compares false with both bounds, so it needs care of its own and
    // must end as 0.
    for (const Case& c : std::vector<Case>{{"<real>5</real>", 5}, {"<real>-3</real>", 0}, {"<real>1e300</real>", 86400},
                                           {"<integer>86401</integer>", 86400}, {"<integer>86400</integer>", 86400},
                                           {"<real>nan</real>", 0}, {"<true/>", 1}}) {
        const std::string bytes = plist("<dict><key>delay</key>" + c.delay + "</dict>");
        KXPushMessage* m = KXPushMessageEngine::parseReply(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (c.delay == "<real>nan</real>" && !m) continue;  // a reader may refuse the text "nan"
        ASSERT_NE(m, nullptr) << c.delay;
        EXPECT_EQ(m->delay, c.expected) << c.delay;
        EXPECT_FALSE(std::isnan(m->delay));
    }
    std::string many = "<dict><key>title</key><string>" + std::string(10000, 'x') + "</string><key>buttons</key><array>";
    // Twenty buttons go in and the first eight stay, b0 to b7. The title of 10000 characters is
    // cut to 4096.
    for (int i = 0; i < 20; ++i) many += "<dict><key>title</key><string>b" + std::to_string(i) + "</string></dict>";
    many = plist(many + "</array></dict>");
    KXPushMessage* m = KXPushMessageEngine::parseReply(reinterpret_cast<const uint8_t*>(many.data()), many.size());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title->size(), 4096u);
    EXPECT_EQ(m->buttons.size(), 8u);
    EXPECT_EQ(m->buttons.back().title, "b7");

    // The binary form reads the same.
    Value reply = Value::dictionary({{"title", Value("T")}, {"delay", Value(0.5)}});
    // 0.5 has an exact binary form, so the delay can be compared for equality after the round
    // trip.
    const std::vector<uint8_t> binary = PropertyList::write(reply, PropertyList::Format::Binary);
    m = KXPushMessageEngine::parseReply(binary.data(), binary.size());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "T");
    EXPECT_EQ(m->delay, 0.5);
}

// The drawn message view's layout, for a box picture 300 points wide.
TEST(PushMessageView, ButtonsShareTheRowOrTakeItWhole) {
    // Builds a view with the given number of buttons and lays it out for a width of 300. The
    // labels need their text first, because the heights follow from it.
    auto layout = [](int buttons) {
        KXPushMessageView* v = KXPushMessageView::viewWithFrame(CGRectZero);
        KXPushMessageAlertView* a = v->alertView();
        a->titleLabel()->setText("Title");
        a->contentLabel()->setText("Some text");
        for (int i = 0; i < buttons; ++i) a->addButton(KXPushMessageButton::buttonWithBackground("", 6, 21));
        a->layoutForBoxWidth(300);
        return a;
    };
    KXPushMessageAlertView* two = layout(2);
    // The title's height depends on the font, so it is read back and the positions below are
    // worked out from it.
    const float h = two->titleLabel()->frame().size.height;
    // A margin of 15 on each side leaves 300 - 30 = 270 for the title.
    EXPECT_EQ(two->titleLabel()->frame().origin.x, 15);
    EXPECT_EQ(two->titleLabel()->frame().size.width, 270);
    EXPECT_EQ(two->contentLabel()->frame().origin.y, h + 25);
    EXPECT_EQ(two->contentLabel()->frame().origin.x, 15);
    const float top = two->contentLabel()->frame().origin.y + two->contentLabel()->frame().size.height + 10;
    ASSERT_EQ(two->buttons().size(), 2u);
    const CGRect b0 = two->buttons()[0]->frame(), b1 = two->buttons()[1]->frame();
    // Each half of the row is 150 wide, and a button keeps 10 free on both sides: 150 - 20 = 130.
    // The first runs from 10 to 140, the second from 160 to 290.
    EXPECT_EQ(b0.size.width, 130);
    EXPECT_EQ(b1.size.width, 130);
    EXPECT_EQ(b0.origin.x, 10);
    EXPECT_EQ(b1.origin.x, 160) << "each button in its own half of the row";
    EXPECT_EQ(b0.origin.y, top);
    EXPECT_EQ(b1.origin.y, top);
    EXPECT_EQ(b0.size.height, 43);
    // The box ends 20 below the buttons, which are 43 high.
    EXPECT_EQ(two->frame().size.height, top + 43 + 20);
    EXPECT_EQ(two->frame().size.width, 300);

    KXPushMessageAlertView* one = layout(1);
    // A single button does not get half a row: it takes the same 15 to 285 as the title.
    EXPECT_EQ(one->buttons()[0]->frame().origin.x, 15);
    EXPECT_EQ(one->buttons()[0]->frame().size.width, 270);
    EXPECT_EQ(one->buttons()[0]->frame().size.height, 43);

    KXPushMessageAlertView* none = layout(0);
    // The icon size is set after the helper has already laid the view out, so the layout has to
    // run again to make room for it.
    none->setIconSize(CGSizeMake(40, 50));
    none->layoutForBoxWidth(300);
    EXPECT_EQ(none->iconView()->frame().origin.x, 15);
    // The left edge is the margin of 15, the icon's 40 and a gap of 10, which makes 65. The width
    // is 270 less that edge, so 205.
    EXPECT_EQ(none->contentLabel()->frame().origin.x, 65) << "the text starts 10 after the icon";
    EXPECT_EQ(none->contentLabel()->frame().size.width, 270 - 65);
}
