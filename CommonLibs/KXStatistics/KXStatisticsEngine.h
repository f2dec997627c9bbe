// The library's single front to the usage-analytics service (platform/Analytics.h): the session start,
// events only after it, errors always, the run-count markers in the keychain, and the handler that
// reports an uncaught exception (std::terminate) as the error "Uncaught".
//
//   KXStatisticsEngine::sharedInstance()->start("APPKEY");
//   KXStatisticsEngine::sharedInstance()->record("Other_Data", {{"Buy_Gold", "2"}});
//   KXStatisticsEngine::sharedInstance()->recordError("Load", "no file", nullptr);
//
// Created at the first activation (after launching has finished), so its launch handler does not run
// and the first-run event is never sent; the "one and more" event goes out at the first return to the
// foreground of an installation.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Analytics.h"
#include "support/NSObject.h"

class NSError;
class NSNotification;

class KXStatisticsEngine : public NSObject {
public:
    static KXStatisticsEngine* sharedInstance();
    // Forgets the shared engine (it stops observing); the next sharedInstance makes a new one.
    static void purgeSharedInstance();
    bool init() override;
    ~KXStatisticsEngine() override;

    // "App : name short(version)\nDevice : model\nOS Version : system version\n" — the device UUID is
    // left out: it is the player's server identity and never goes to the log. Also written to the
    // system log as "Crash!!!! <text>".
    static std::string getAppInfo();

    void start(std::string_view appKey);
    bool enabled() const { return _enabled; }

    void record(std::string_view event);
    void record(std::string_view event, const platform::AnalyticsParameters& data);
    void record(std::string_view event, bool timed);
    void record(std::string_view event, const platform::AnalyticsParameters& parameters, bool timed);
    void endTimedEvent(std::string_view event, const platform::AnalyticsParameters* parameters);
    void recordError(std::string_view name, std::string_view message, std::exception_ptr exception);
    void recordError(std::string_view name, std::string_view message, const NSError* error);
    void recordLaunchedBy(std::string_view application, std::string_view url, bool allow);

    static std::string storeKey();
    static std::string firstRunKey();
    static std::string secondRunKey();
    void postFirstRun();
    void postSecondRun();

    // Life-cycle observers.
    void didFinishLaunching(NSObject* notification);
    void didEnterBackground(NSObject* notification);
    void willEnterForeground(NSObject* notification);
    void didBecomeActive(NSObject* notification);
    void willResignActive(NSObject* notification);
    void didReceiveMemoryWarning(NSObject* notification);
    void willTerminate(NSObject* notification);

    // The message of the uncaught-exception report from call-stack lines: each line's text after its
    // last run of two blanks (split from the left without overlap), joined by line breaks; none for no
    // lines.
    static std::optional<std::string> messageFromCallStack(const std::vector<std::string>& lines);
    // The process's call stack as symbol lines (empty when none can be had).
    static std::vector<std::string> currentCallStack();
    // The terminate handler: reports "Uncaught" with the call stack, then aborts.
    static void uncaughtExceptionHandler();

    // The application key the session was started with (tests).
    const std::string& appKey() const { return _appKey; }

private:
    bool _enabled = false;
    std::string _appKey;
};
