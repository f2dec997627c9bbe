// The store channel: the account and payment service the game sells through. The phone's own service does
// not exist on Linux, so the game talks to one of three implementations behind the same calls, chosen by
// the setting OBEL_STORE_CHANNEL:
//   standin (the default)  nobody is ever logged in; the login "page" is the presenter the game installs
//                          (a panel saying the store is not available here); closing it reports PageClosed.
//   sandbox                login succeeds at once with a local user id; every payment succeeds after
//                          kSandboxPaymentDelay seconds with the order serial of its record. For tests and
//                          demonstrations: the game marks sandbox payments as such and logs their grants.
//   test:SCRIPT            the scriptable test channel, its script read from the file SCRIPT (format at
//                          TestStoreChannel::loadScript); an unreadable script falls back to the stand-in.
//
//   platform::StoreChannel& c = platform::storeChannel();
//   c.setListener([](platform::StoreEvent e, const platform::StoreResult& r) { ... });
//   if (!c.isLoggedIn()) c.login(); else c.pay({{"orderSerial", serial}, ...});
//   c.advance(dt);   // every frame: answers that wait for a delay come out here
//
// Events reach the listener on the thread that called login, pay or advance (the main thread).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The fourteen notifications of the service. Only the login and payment ones carry meaning for the game.
enum class StoreEvent {
    InitSucceeded,
    InitFailed,
    LoginSucceeded,
    LoginFailed,
    PaymentSucceeded,
    PaymentFailed,
    LogoutSucceeded,
    PageClosed,
    LeftGameHelp,
    LeftSettings,
    UserPortraitChanged,
    UserInfoChanged,
    UserImprovedAccount,
    KeyboardNeedsDismiss,
};
constexpr int kStoreEventCount = 14;
// A stable lower-case name ("payment_succeeded"), for logs and scripts.
const char* storeEventName(StoreEvent event);

// The result a payment notification carries: the service's code (absent when the service sent none) and
// its object, the order serial of the payment.
struct StoreResult {
    std::optional<int64_t> code;
    std::string object;
};

// What the game hands the service when it starts.
struct StoreConfiguration {
    std::string appId;
    std::string appKey;  // a secret: never logged
    std::string platformAppId;
    std::string platformKey;  // a secret: never logged
    std::string appName;
    bool clearAutoLoginAfterLogout = false;
    std::string channelId;
    int orientations = 0;
};

using StoreListener = std::function<void(StoreEvent event, const StoreResult& result)>;
using StorePaymentRecord = std::map<std::string, std::string>;

class StoreChannel : public std::enable_shared_from_this<StoreChannel> {
public:
    virtual ~StoreChannel() = default;

    // "standin", "sandbox" or "test".
    virtual std::string kind() const = 0;
    bool isSandbox() const { return kind() == "sandbox"; }

    virtual void configure(const StoreConfiguration& configuration) { _configuration = configuration; }
    const StoreConfiguration& configuration() const { return _configuration; }
    virtual void registerApp() {}
    virtual bool isLoggedIn() const = 0;
    virtual void login() = 0;
    virtual std::string userId() const = 0;
    virtual std::string token() const { return {}; }
    // The keys of a payment record, in the service's order.
    virtual std::vector<std::string> paymentKeys() const;
    virtual void pay(const StorePaymentRecord& record) = 0;
    virtual void showUserCenter() {}
    virtual void showForum() {}

    void setListener(StoreListener listener) { _listener = std::move(listener); }
    // Moves the channel's time on: answers whose delay has run out are delivered, oldest first.
    void advance(double seconds);
    // Whether answers wait for their delay.
    bool hasWaitingAnswers() const { return !_waiting.empty(); }

protected:
    // Delivers at once (delay 0) or after `delay` seconds of `advance`.
    void answer(StoreEvent event, StoreResult result, double delay = 0);

private:
    struct Waiting {
        double remaining;
        StoreEvent event;
        StoreResult result;
    };
    StoreConfiguration _configuration;
    StoreListener _listener;
    std::deque<Waiting> _waiting;
};

// The payment keys in the order the game expects them.
const std::vector<std::string>& storeExpectedPaymentKeys();

// The stand-in: no one logs in; `login`, the user centre and the forum all show the one page the stand-in
// has (the service is not here) through the presenter (empty: nothing shows), which calls back when the
// player closed it; the channel then answers that its page closed.
class StandinStoreChannel : public StoreChannel {
public:
    using LoginPagePresenter = std::function<void(std::function<void()> closed)>;
    static void setLoginPagePresenter(LoginPagePresenter presenter);

    std::string kind() const override { return "standin"; }
    bool isLoggedIn() const override { return false; }
    void login() override { showPage("login page"); }
    std::string userId() const override { return {}; }
    void pay(const StorePaymentRecord&) override {}
    void showUserCenter() override { showPage("user centre"); }
    void showForum() override { showPage("forum"); }

private:
    // Shows the page through the presenter; `what` names the page asked for in the log line of a missing one.
    void showPage(const char* what);
};

// The sandbox: logged in from the first login on; payments succeed after a delay.
class SandboxStoreChannel : public StoreChannel {
public:
    static constexpr double kSandboxPaymentDelay = 0.5;
    static constexpr const char* kSandboxUserId = "sandbox-player";

    std::string kind() const override { return "sandbox"; }
    bool isLoggedIn() const override { return _loggedIn; }
    void login() override;
    std::string userId() const override { return _loggedIn ? kSandboxUserId : std::string(); }
    std::string token() const override { return _loggedIn ? "sandbox-token" : std::string(); }
    void pay(const StorePaymentRecord& record) override;

private:
    bool _loggedIn = false;
};

// The test channel: every answer is scripted, every call recorded.
class TestStoreChannel : public StoreChannel {
public:
    struct PaymentOutcome {
        bool succeeds = true;
        std::optional<int64_t> code = 0;
        double delay = 0;
        bool answers = true;  // false: the service never answers this payment
    };
    enum class LoginOutcome { Succeeds, Fails, NoAnswer };

    // Script lines (blank lines and lines starting with '#' are skipped):
    //   login succeeds USERID | login fails | login silent
    //   logged-in USERID                       (already logged in)
    //   keys KEY,KEY,...                        (the payment keys in this order)
    //   pay succeeds [DELAY] | pay fails CODE [DELAY] | pay silent
    // Payments take the scripted outcomes in order; once used up they succeed at once. Answers false with
    // the line and the reason for a script that does not read (the channel is then as it was).
    bool loadScript(std::string_view script, std::string* error);

    std::string kind() const override { return "test"; }
    bool isLoggedIn() const override { return _loggedIn; }
    void login() override;
    std::string userId() const override { return _loggedIn ? _userId : std::string(); }
    std::string token() const override { return _loggedIn ? "test-token" : std::string(); }
    std::vector<std::string> paymentKeys() const override;
    void pay(const StorePaymentRecord& record) override;
    void showUserCenter() override { _calls.push_back("showUserCenter"); }
    void showForum() override { _calls.push_back("showForum"); }
    void registerApp() override { _calls.push_back("registerApp"); }

    // Scripting from code.
    LoginOutcome loginOutcome = LoginOutcome::Succeeds;
    std::string scriptedUserId = "test-player";
    std::vector<std::string> keys;  // empty: the expected order
    std::deque<PaymentOutcome> payments;
    void setLoggedIn(bool loggedIn, const std::string& userId = "test-player");
    // Sends any notification as the service would (replays, damaged results).
    void post(StoreEvent event, StoreResult result, double delay = 0) { answer(event, std::move(result), delay); }

    // What the game did.
    const std::vector<std::string>& calls() const { return _calls; }
    const std::vector<StorePaymentRecord>& paidRecords() const { return _paid; }

private:
    bool _loggedIn = false;
    std::string _userId;
    std::vector<std::string> _calls;
    std::vector<StorePaymentRecord> _paid;
};

// The channel the game uses: the one installed, else the one OBEL_STORE_CHANNEL names (made on first use).
StoreChannel& storeChannel();
// Installs a channel (tests); nullptr forgets it, so the setting is read again on next use.
void setStoreChannel(std::shared_ptr<StoreChannel> channel);
// Makes the channel a setting value names ("", "standin", "sandbox", "test:PATH"); an unknown value or an
// unreadable script gives the stand-in, with a log line.
std::shared_ptr<StoreChannel> makeStoreChannel(const std::string& setting);

}  // namespace platform
