#include "platform/StoreChannel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/Environment.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"

namespace platform {

namespace {

constexpr std::size_t kMaxStoreScriptBytes = 64u << 10;
// In seconds. The error texts in loadScript spell this limit out as 3600, so they have to change
// with it.
constexpr double kMaxScriptedDelay = 3600.0;

std::shared_ptr<StoreChannel>& installedStoreChannel() {
    static std::shared_ptr<StoreChannel> channel;
    return channel;
}

StandinStoreChannel::LoginPagePresenter& loginPagePresenter() {
    static StandinStoreChannel::LoginPagePresenter presenter;
    return presenter;
}

// Splits on any whitespace, so indentation, repeated blanks and a carriage return at the line's
// end vanish; a blank line gives no words.
std::vector<std::string> splitStoreWords(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool readStoreNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The whole word must be a number: "12x" stops at the x and is refused. strtod also accepts
    // "inf" and "nan", which the finite test turns away.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The delay is optional and must be the last word: for "pay succeeds 2.5" `at` is 2 and the delay
// 2.5. Without it the delay is 0, and a further word after it is an error.
bool readStoreDelay(const std::vector<std::string>& words, std::size_t at, double& delay) {
    delay = 0;
    if (words.size() <= at) return true;
    if (words.size() > at + 1) return false;
    return readStoreNumber(words[at], delay) && delay >= 0 && delay <= kMaxScriptedDelay;
}

}  // namespace

const char* storeEventName(StoreEvent event) {
    switch (event) {
        case StoreEvent::InitSucceeded: return "init_succeeded";
        case StoreEvent::InitFailed: return "init_failed";
        case StoreEvent::LoginSucceeded: return "login_succeeded";
        case StoreEvent::LoginFailed: return "login_failed";
        case StoreEvent::PaymentSucceeded: return "payment_succeeded";
        case StoreEvent::PaymentFailed: return "payment_failed";
        case StoreEvent::LogoutSucceeded: return "logout_succeeded";
        case StoreEvent::PageClosed: return "page_closed";
        case StoreEvent::LeftGameHelp: return "left_game_help";
        case StoreEvent::LeftSettings: return "left_settings";
        case StoreEvent::UserPortraitChanged: return "user_portrait_changed";
        case StoreEvent::UserInfoChanged: return "user_info_changed";
        case StoreEvent::UserImprovedAccount: return "user_improved_account";
        case StoreEvent::KeyboardNeedsDismiss: return "keyboard_needs_dismiss";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about an event missing from the switch.
    return "unknown";
}

const std::vector<std::string>& storeExpectedPaymentKeys() {
    static const std::vector<std::string> keys = {"productPrice",  "orderSerial",     "productName",
                                                  "gameServerId",  "channelServerId", "ext"};
    return keys;
}

std::vector<std::string> StoreChannel::paymentKeys() const { return storeExpectedPaymentKeys(); }

// Without a delay the listener runs inside this call, so before login or pay has returned to its
// caller. If no listener is set at delivery, the event is dropped.
void StoreChannel::answer(StoreEvent event, StoreResult result, double delay) {
    if (delay > 0) {
        _waiting.push_back({delay, event, std::move(result)});
        return;
    }
    // A copy: the listener may replace itself or the channel's listener while it runs.
    if (StoreListener listener = _listener) listener(event, result);
}

void StoreChannel::advance(double seconds) {
    // Written as a negation so that NaN is turned away together with zero and negative steps.
    if (!(seconds > 0)) return;
    // Every count goes down before any listener runs, so an answer queued by a listener during
    // this call does not lose the seconds of this step.
    for (Waiting& w : _waiting) w.remaining -= seconds;
    // Delivered in the order they were given; a listener may queue new answers meanwhile.
    while (!_waiting.empty() && _waiting.front().remaining <= 1e-9) {
        // Taken off the queue before delivery, so a listener that calls advance itself cannot
        // receive the same answer twice.
        Waiting w = std::move(_waiting.front());
        _waiting.pop_front();
        answer(w.event, std::move(w.result), 0);
    }
    // Later answers may have a shorter delay than an earlier one that still waits.
    for (std::size_t i = 0; i < _waiting.size();) {
        // With delays of 5 and then 2, advance(2) leaves 3 and 0: the loop above stops at the
        // first, and this one delivers the second. The small tolerance absorbs rounding, as 1.0
        // less ten times 0.1 leaves about 1e-16 instead of zero.
        if (_waiting[i].remaining <= 1e-9) {
            Waiting w = std::move(_waiting[i]);
            // Erasing moves the next answer into slot i, so i stays where it is in this branch.
            _waiting.erase(_waiting.begin() + static_cast<std::ptrdiff_t>(i));
            answer(w.event, std::move(w.result), 0);
        } else {
            ++i;
        }
    }
}

// ---- Stand-in -------------------------------------------------------------------------------------------

void StandinStoreChannel::setLoginPagePresenter(LoginPagePresenter presenter) {
    loginPagePresenter() = std::move(presenter);
}

void StandinStoreChannel::showPage(const char* what) {
    // Works on a copy, so the presenter can be replaced while it is running.
    LoginPagePresenter presenter = loginPagePresenter();
    if (!presenter) {
        systemLog(std::string("store: no store channel on this platform (") + what + " not shown)");
        return;
    }
    // The page may close after this channel was replaced (tests install their own): then nobody hears it.
    std::weak_ptr<StoreChannel> self = weak_from_this();
    // The callback needs a channel owned by a shared_ptr, as makeStoreChannel creates it;
    // otherwise the weak pointer is empty and the closing goes unheard. The cast is sound because
    // `self` was taken from a StandinStoreChannel.
    presenter([self] {
        if (std::shared_ptr<StoreChannel> channel = self.lock())
            static_cast<StandinStoreChannel*>(channel.get())->answer(StoreEvent::PageClosed, {});
    });
}

// ---- Sandbox --------------------------------------------------------------------------------------------

void SandboxStoreChannel::login() {
    // Set before the answer, so a listener that pays straight from the login event is already
    // accepted by pay.
    _loggedIn = true;
    answer(StoreEvent::LoginSucceeded, {});
}

void SandboxStoreChannel::pay(const StorePaymentRecord& record) {
    if (!_loggedIn) {
        // A refusal waits as long as a success does; it carries code 1 and an empty serial, where
        // a success carries code 0 and the record's orderSerial.
        answer(StoreEvent::PaymentFailed, {1, std::string()}, kSandboxPaymentDelay);
        return;
    }
    const auto serial = record.find("orderSerial");
    answer(StoreEvent::PaymentSucceeded, {0, serial == record.end() ? std::string() : serial->second},
           kSandboxPaymentDelay);
}

// ---- Test channel ---------------------------------------------------------------------------------------

void TestStoreChannel::setLoggedIn(bool loggedIn, const std::string& userId) {
    _loggedIn = loggedIn;
    // Logging out also clears the user id, whatever id was passed.
    _userId = loggedIn ? userId : std::string();
}

void TestStoreChannel::login() {
    // Recorded before the outcome is looked at, so a login that gets no answer still shows in the
    // calls.
    _calls.push_back("login");
    switch (loginOutcome) {
        case LoginOutcome::Succeeds:
            // The state changes before the event goes out, so the listener finds the user already
            // logged in.
            setLoggedIn(true, scriptedUserId);
            answer(StoreEvent::LoginSucceeded, {});
            break;
        case LoginOutcome::Fails: answer(StoreEvent::LoginFailed, {}); break;
        case LoginOutcome::NoAnswer: break;
    }
}

std::vector<std::string> TestStoreChannel::paymentKeys() const {
    // An empty list stands for the usual keys, not for a payment without keys.
    return keys.empty() ? storeExpectedPaymentKeys() : keys;
}

void TestStoreChannel::pay(const StorePaymentRecord& record) {
    _calls.push_back("pay");
    _paid.push_back(record);
    PaymentOutcome outcome;
    // Each payment uses up one scripted outcome from the front; once the queue is empty, a default
    // PaymentOutcome decides.
    if (!payments.empty()) {
        outcome = payments.front();
        payments.pop_front();
    }
    const auto serial = record.find("orderSerial");
    StoreResult result{outcome.code, serial == record.end() ? std::string() : serial->second};
    // A silent outcome leaves only after the call and its record are stored and its queue entry is
    // used up.
    if (!outcome.answers) return;
    if (outcome.succeeds)
        answer(StoreEvent::PaymentSucceeded, std::move(result), outcome.delay);
    else
        answer(StoreEvent::PaymentFailed, std::move(result), outcome.delay);
}

bool TestStoreChannel::loadScript(std::string_view script, std::string* error) {
    // The script is read into a separate channel and copied over only at the end, so a bad line
    // leaves this one unchanged.
    TestStoreChannel parsed;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "store script line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    std::size_t at = 0;
    // The comparison includes the size so that an empty last line is visited as well; `at` then
    // becomes size + 1 and ends the loop.
    while (at <= script.size()) {
        std::size_t end = script.find('\n', at);
        if (end == std::string_view::npos) end = script.size();
        const std::string_view line = script.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::vector<std::string> w = splitStoreWords(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "login" && w.size() == 3 && w[1] == "succeeds") {
            parsed.loginOutcome = LoginOutcome::Succeeds;
            parsed.scriptedUserId = w[2];
        } else if (w[0] == "login" && w.size() == 2 && w[1] == "fails") {
            parsed.loginOutcome = LoginOutcome::Fails;
        } else if (w[0] == "login" && w.size() == 2 && w[1] == "silent") {
            parsed.loginOutcome = LoginOutcome::NoAnswer;
        } else if (w[0] == "logged-in" && w.size() == 2) {
            parsed.setLoggedIn(true, w[1]);
        } else if (w[0] == "keys" && w.size() == 2) {
            // A later keys line replaces an earlier one. Empty parts are skipped, so "a,,b" gives
            // a and b, while "," gives nothing and is refused.
            parsed.keys.clear();
            std::string key;
            std::istringstream in(w[1]);
            while (std::getline(in, key, ','))
                if (!key.empty()) parsed.keys.push_back(key);
            if (parsed.keys.empty()) return fail("keys wants KEY,KEY,...");
        } else if (w[0] == "pay" && w.size() >= 2 && w[1] == "succeeds") {
            PaymentOutcome o;
            if (!readStoreDelay(w, 2, o.delay)) return fail("pay succeeds wants an optional delay of 0 to 3600 s");
            parsed.payments.push_back(o);
        } else if (w[0] == "pay" && w.size() >= 3 && w[1] == "fails") {
            PaymentOutcome o;
            o.succeeds = false;
            double code = 0;
            // The code must be whole and within a thousand million either way, so the cast to
            // int64_t below loses nothing: "7" passes, "7.5" does not.
            if (!readStoreNumber(w[2], code) || code != std::floor(code) || std::fabs(code) > 1e9)
                return fail("pay fails wants a whole code");
            o.code = static_cast<int64_t>(code);
            if (!readStoreDelay(w, 3, o.delay)) return fail("pay fails wants an optional delay of 0 to 3600 s");
            parsed.payments.push_back(o);
        } else if (w[0] == "pay" && w.size() == 2 && w[1] == "silent") {
            PaymentOutcome o;
            o.answers = false;
            parsed.payments.push_back(o);
        } else {
            return fail("unknown line \"" + std::string(line.substr(0, 80)) + "\"");
        }
    }
    // Settings the script leaves out go back to their defaults. The recorded calls and payments,
    // the listener and the waiting answers are not touched.
    loginOutcome = parsed.loginOutcome;
    scriptedUserId = parsed.scriptedUserId;
    keys = parsed.keys;
    payments = parsed.payments;
    _loggedIn = parsed._loggedIn;
    _userId = parsed._userId;
    return true;
}

// ---- Choice ---------------------------------------------------------------------------------------------

std::shared_ptr<StoreChannel> makeStoreChannel(const std::string& setting) {
    if (setting.empty() || setting == "standin") return std::make_shared<StandinStoreChannel>();
    if (setting == "sandbox") {
        systemLog("store: sandbox channel (payments complete locally, nothing is charged)");
        return std::make_shared<SandboxStoreChannel>();
    }
    // rfind with position 0 tests the prefix only; "test:a.txt" reads the file "a.txt".
    if (setting.rfind("test:", 0) == 0) {
        const std::string path = setting.substr(5);
        std::vector<uint8_t> bytes;
        const FileRead r = readFile(path, kMaxStoreScriptBytes, bytes);
        if (r != FileRead::Ok) {
            systemLogf("store: test channel script \"%s\": %s; using the stand-in", path.c_str(), describe(r));
            return std::make_shared<StandinStoreChannel>();
        }
        auto channel = std::make_shared<TestStoreChannel>();
        std::string error;
        // The bytes carry no terminating zero, so their length is passed along in the view.
        if (!channel->loadScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) {
            systemLogf("store: %s; using the stand-in", error.c_str());
            return std::make_shared<StandinStoreChannel>();
        }
        return channel;
    }
    systemLogf("store: unknown OBEL_STORE_CHANNEL \"%s\"; using the stand-in", setting.substr(0, 80).c_str());
    return std::make_shared<StandinStoreChannel>();
}

StoreChannel& storeChannel() {
    std::shared_ptr<StoreChannel>& channel = installedStoreChannel();
    // Also runs after setStoreChannel was given a null pointer, so that call makes the next use
    // read the setting again.
    if (!channel) channel = makeStoreChannel(envOr("OBEL_STORE_CHANNEL", ""));
    return *channel;
}

// References handed out by storeChannel do not keep the old channel alive; without another owner
// it is destroyed here.
void setStoreChannel(std::shared_ptr<StoreChannel> channel) { installedStoreChannel() = std::move(channel); }

}  // namespace platform
