/*
 * Forwards usage events and errors to platform::Analytics and keeps two run markers in the
 * keychain. One table routes application notifications to member handlers; init registers its
 * entries and the destructor removes them. The shorter record overloads end in the one with three
 * parameters, which drops events until start has set _enabled, while errors skip that gate. init
 * also installs the terminate handler, which turns the current call stack into a message, reports
 * it through the shared instance and aborts.
 */
#include "KXStatisticsEngine.h"

#include <execinfo.h>

#include <cstdlib>

#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXKeyChainStore.h"
#include "KXUtility/KXNSBundleExtention.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/NSError.h"
#include "platform/DeviceProfile.h"
#include "platform/SystemLog.h"
#include "support/NSNotificationCenter.h"
#include "support/SharedSlot.h"

namespace {

SharedSlot<KXStatisticsEngine> g_sharedStatisticsEngine("KXStatisticsEngine", 0);

// Pairs a notification name with the member that handles it. The same table drives registration
// and removal, so an entry added here is covered on both sides.
struct Observation {
    const char* name;
    void (KXStatisticsEngine::*handler)(NSObject*);
};
const Observation kObservations[] = {
    {"UIApplicationDidFinishLaunchingNotification", &KXStatisticsEngine::didFinishLaunching},
    {"UIApplicationDidEnterBackgroundNotification", &KXStatisticsEngine::didEnterBackground},
    {"UIApplicationWillEnterForegroundNotification", &KXStatisticsEngine::willEnterForeground},
    {"UIApplicationDidBecomeActiveNotification", &KXStatisticsEngine::didBecomeActive},
    {"UIApplicationWillResignActiveNotification", &KXStatisticsEngine::willResignActive},
    {"UIApplicationDidReceiveMemoryWarningNotification", &KXStatisticsEngine::didReceiveMemoryWarning},
    {"UIApplicationWillTerminateNotification", &KXStatisticsEngine::willTerminate},
};

// An exception_ptr cannot be inspected directly, so it is rethrown and caught on the spot. Null
// gives an empty string, which recordError takes as no reason to append.
std::string exceptionReason(std::exception_ptr e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

KXStatisticsEngine* KXStatisticsEngine::sharedInstance() { return g_sharedStatisticsEngine.get(); }

void KXStatisticsEngine::purgeSharedInstance() { g_sharedStatisticsEngine.purge(); }

bool KXStatisticsEngine::init() {
    if (!NSObject::init()) return false;
    _enabled = false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    for (const Observation& o : kObservations)
        center->addObserver(this, static_cast<SEL_Notification>(o.handler), o.name, nullptr);
    // The handler is process-wide and stays installed when the engine is purged. It is static for
    // that reason and asks sharedInstance for an engine only when it has something to report.
    std::set_terminate(&KXStatisticsEngine::uncaughtExceptionHandler);
    return true;
}

KXStatisticsEngine::~KXStatisticsEngine() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    for (const Observation& o : kObservations) center->removeObserver(this, o.name, nullptr);
}

std::string KXStatisticsEngine::getAppInfo() {
    const Value& info = KXApplicationInformation::instance()->dictionary();
    // A key that is absent or not a string prints as "(null)", so a missing display name gives
    // "App : (null) 1.2(34)".
    auto item = [&](const char* key) { return info[key].isString() ? info[key].asString() : std::string("(null)"); };
    const bool tablet = KXDevice::userInterfaceIdiom() == 2;
    const std::string text = "App : " + item("CFBundleDisplayName") + " " + item("CFBundleShortVersionString") + "(" +
                             item("CFBundleVersion") + ")\nDevice : " + (tablet ? "iPad" : "iPhone") +
                             "\nOS Version : iPhone OS " + platform::currentProfile().systemVersion + "\n";
    platform::systemLog("Crash!!!! " + text);
    return text;
}

void KXStatisticsEngine::start(std::string_view appKey) {
    _appKey = appKey;
    platform::Analytics::startSession(std::string(appKey));
    // Set after startSession, so that no event can pass the gate in record before the session
    // exists.
    _enabled = true;
}

void KXStatisticsEngine::record(std::string_view event) { record(event, platform::AnalyticsParameters{}, false); }

void KXStatisticsEngine::record(std::string_view event, const platform::AnalyticsParameters& data) {
    record(event, data, false);
}

void KXStatisticsEngine::record(std::string_view event, bool timed) {
    record(event, platform::AnalyticsParameters{}, timed);
}

void KXStatisticsEngine::record(std::string_view event, const platform::AnalyticsParameters& parameters, bool timed) {
    // Events that arrive before start are dropped, not queued for later.
    if (!_enabled) return;
    AutoreleasePool pool;
    if (timed) platform::Analytics::logTimedEvent(std::string(event), parameters);
    else platform::Analytics::logEvent(std::string(event), parameters);
}

void KXStatisticsEngine::endTimedEvent(std::string_view event, const platform::AnalyticsParameters* parameters) {
    if (!_enabled) return;
    AutoreleasePool pool;
    // Null parameters are sent as an empty set.
    platform::Analytics::endTimedEvent(std::string(event), parameters ? *parameters : platform::AnalyticsParameters{});
}

void KXStatisticsEngine::recordError(std::string_view name, std::string_view message, std::exception_ptr exception) {
    AutoreleasePool pool;
    std::string text(message);
    const std::string reason = exceptionReason(exception);
    // The line break is added only behind existing text: "Load failed" with a reason "no file"
    // gives "Load failed\nexception: no file", an empty message just "exception: no file".
    if (!reason.empty()) text += (text.empty() ? "" : "\n") + ("exception: " + reason);
    platform::Analytics::logError(std::string(name), text);
}

// A literal nullptr as the third argument selects this overload, because a plain pointer
// conversion ranks above building an exception_ptr. A null error leaves the message as it is.
void KXStatisticsEngine::recordError(std::string_view name, std::string_view message, const NSError* error) {
    AutoreleasePool pool;
    std::string text(message);
    if (error) text += (text.empty() ? "" : "\n") + ("error: " + error->domain() + " " + std::to_string(error->code()));
    platform::Analytics::logError(std::string(name), text);
}

void KXStatisticsEngine::recordLaunchedBy(std::string_view application, std::string_view url, bool allow) {
    record("KXStatisticsEvent_ApplicationLaunchedByOther",
           {{"X0", std::string(application)}, {"X1", std::string(url)}, {"X2", allow ? "Yes" : "No"}});
}

// The bundle name is part of the key. For a bundle "Demo" the markers are
// "fKXStatisticsEngine_Demor" and "sKXStatisticsEngine_Demor"; changing this form would make
// existing installations look new.
std::string KXStatisticsEngine::storeKey() {
    return "KXStatisticsEngine_" + NSBundle_KXNSBundleExtention::bundleName().value_or("(null)");
}
std::string KXStatisticsEngine::firstRunKey() { return "f" + storeKey() + "r"; }
std::string KXStatisticsEngine::secondRunKey() { return "s" + storeKey() + "r"; }

void KXStatisticsEngine::postFirstRun() { record("KXStatisticsEvent_Run_Times", {{"time", "one"}}); }
void KXStatisticsEngine::postSecondRun() { record("KXStatisticsEvent_Run_Times", {{"time", "one and more"}}); }

void KXStatisticsEngine::didFinishLaunching(NSObject*) {
    const std::string first = firstRunKey();
    if (!KXKeyChainStore::stringForKey(first)) {
        postFirstRun();
        // The key is stored as its own value, since only its presence is tested.
        KXKeyChainStore::setString(first, first);
    }
    // Launching also counts as coming to the foreground, so with neither marker stored a single
    // call goes through both run events, "one" first.
    willEnterForeground(nullptr);
}

void KXStatisticsEngine::willEnterForeground(NSObject*) {
    const std::string second = secondRunKey();
    if (!KXKeyChainStore::stringForKey(second)) {
        postSecondRun();
        KXKeyChainStore::setString(second, second);
    }
}

// These five handlers do nothing, but the table above takes their addresses, so each needs a
// definition.
void KXStatisticsEngine::didEnterBackground(NSObject*) {}
void KXStatisticsEngine::didBecomeActive(NSObject*) {}
void KXStatisticsEngine::willResignActive(NSObject*) {}
void KXStatisticsEngine::didReceiveMemoryWarning(NSObject*) {}
void KXStatisticsEngine::willTerminate(NSObject*) {}

std::optional<std::string> KXStatisticsEngine::messageFromCallStack(const std::vector<std::string>& lines) {
    if (lines.empty()) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The last piece of splitting at every "  " from the left, without overlap.
        std::size_t start = 0;
        // Each match moves start past two blanks, so "0  App   0x1 main" ends as " 0x1 main": of
        // the three blanks the third remains. A line without a double blank is kept whole.
        for (std::size_t p = line.find("  "); p != std::string::npos; p = line.find("  ", start)) start = p + 2;
        if (i) out += '\n';
        out += line.substr(start);
    }
    return out;
}

std::vector<std::string> KXStatisticsEngine::currentCallStack() {
    void* frames[64];
    // At most 64 frames are captured; a deeper stack is cut off there.
    const int n = ::backtrace(frames, 64);
    std::vector<std::string> lines;
    if (n <= 0) return lines;
    char** symbols = ::backtrace_symbols(frames, n);
    if (!symbols) return lines;
    for (int i = 0; i < n; ++i) lines.emplace_back(symbols[i]);
    // backtrace_symbols returns one allocated block holding the pointers and their texts. Only the
    // block is freed, and only after the texts have been copied into lines.
    std::free(symbols);
    return lines;
}

void KXStatisticsEngine::uncaughtExceptionHandler() {
    // If reporting itself ends in std::terminate, the second entry finds this set and goes
    // straight to abort instead of reporting again.
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        const auto message = messageFromCallStack(currentCallStack());
        // current_exception is null when terminate was called without an active exception; the
        // report then carries the call stack alone.
        sharedInstance()->recordError("Uncaught", message.value_or("Crash! no call stack...."), std::current_exception());
    }
    // A terminate handler must not return.
    std::abort();
}
