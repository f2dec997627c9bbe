// The world around a harness run: the time zone and the date the fixed clock's calendar starts at, the
// game-server stand-in (or no server at all), and the life-cycle events delivered at their times.
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "KXUtility/KXDevice.h"
#include "director/CCDirector.h"
#include "harness/Harness.h"
#include "overlay/UIApplication.h"
#include "platform/FrameTimer.h"
#include "platform/HTTP.h"
#include "platform/SystemLog.h"
#include "platform/WallClock.h"
#include "support/MainQueue.h"
#include "support/Value.h"

namespace harness {
namespace {

// How long a frame waits for the stand-in's answers to come back before it goes on without them.
constexpr double kServerWaitSeconds = 5;

// Whether the program's handler (not the default action) takes the signal: the run loop then acts on it
// as on one sent from outside.
bool signalIsHandled(int sig) {
    struct sigaction current {};
    return ::sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

// "2027-03-01T00:00:04 Asia/Shanghai (UTC+08:00)": a moment in the run's local calendar.
std::string localText(double moment, const std::string& zone) {
    const platform::CivilDate day = platform::localDate(moment);
    const int offset = platform::localUTCOffset(moment);
    long long inDay = (static_cast<long long>(std::floor(moment)) + offset) % 86400;
    if (inDay < 0) inDay += 86400;
    const int east = offset < 0 ? -offset : offset;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:%02lld %s (UTC%c%02d:%02d)", platform::dayText(day).c_str(), inDay / 3600,
                  inDay / 60 % 60, inDay % 60, zone.c_str(), offset < 0 ? '-' : '+', east / 3600, east / 60 % 60);
    return buf;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

bool Harness::prepareWorld(std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    // The zone first: the date is read in it. A date without a zone is read in UTC, so that the run's
    // calendar is the same on every machine.
    const std::string zone = !_o.timeZone.empty() ? _o.timeZone : _o.date ? std::string("UTC") : std::string();
    if (!zone.empty()) {
        std::string e;
        if (platform::setLocalTimeZone(zone, &e)) {
            platform::setTimeZoneOffset(std::nullopt);
        } else if (zone == "UTC" && _o.timeZone.empty()) {
            platform::setTimeZoneOffset(0);  // no tz database: UTC is still known
        } else {
            return fail("--tz: " + e);
        }
        _zoneChanged = true;
    }
    if (_o.date) {
        const LocalDateTime& d = *_o.date;
        const double moment = platform::momentOfLocalTime(d.year, d.month, d.day, d.hour, d.minute, d.second);
        // 1970-01-01T00:00:00 to 2100-12-31T23:59:59, UTC.
        if (moment < 0 || moment >= 4133980800.0) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "--date %04d-%02d-%02dT%02d:%02d:%02d in %s lies outside 1970-2100 UTC", d.year,
                          d.month, d.day, d.hour, d.minute, d.second, zone.c_str());
            return fail(buf);
        }
        _dateStart = moment;
        std::printf("harness: the calendar starts at %s\n", localText(moment, zone).c_str());
        if (!(_o.headless || _o.fixedClock)) {
            // A window's real-time frames: the calendar starts at the date and runs with the steady clock.
            const double steadyStart = platform::FrameTimer::steadyNow();
            platform::setWallClock([moment, steadyStart] { return moment + platform::FrameTimer::steadyNow() - steadyStart; });
            _ownsWallClock = true;
        }
    }
    // A run the harness drives talks to no server but the stand-in it starts: an address in the
    // environment is not used.
    if (_o.drivesRun()) {
        platform::HttpSettings s = platform::httpSettings();
        s.gameServerBase.clear();
        s.makerServiceBase.clear();
        if (_o.serverStandin) {
            ServerFixture fixture = emptyServerFixture();
            std::string e;
            if (!_o.serverFixture.empty() && !readServerFixture(_o.serverFixture, fixture, &e)) return fail(e);
            _server = makeServerStandin(fixture, &e);
            if (!_server) return fail("--server: " + e);
            s.gameServerBase = s.makerServiceBase = _server->base();
            s.scoreKeyPrefix = fixture.scorePrefix;
            s.bulletinKeyPrefix = fixture.bulletinPrefix;
            s.connectTimeoutMs = 2000;
            s.totalTimeoutMs = 4000;
            // Requests made in one frame reach the stand-in in the order the game made them, so its log
            // is the same in every run.
            platform::setSerialWorkers(true);
        }
        _savedHttp = platform::httpSettings();
        platform::setHttpSettings(s);
    }
    return true;
}

std::string Harness::serverBase() const { return _server ? _server->base() : std::string(); }

void Harness::worldBeforeFrame() {
    // The time of the frame about to be drawn; a turn of the loop that drew nothing (the application
    // paused in the background) leaves the frame count where it was.
    const double upcoming = static_cast<double>(_frame) * _o.clockStep;
    const bool idle = _frame == _lastTurnFrame;
    _lastTurnFrame = _frame;
    bool delivered = false;
    while (_nextEvent < _o.events.size()) {
        const LifeCycleEvent& e = _o.events[_nextEvent];
        // While no frame is drawn the clock stands still: the next event comes at once, one a turn.
        if (!idle && e.time > upcoming + 1e-9) break;
        ++_nextEvent;
        deliverEvent(e);
        delivered = true;
        if (idle) break;
    }
    if (idle && !delivered && _nextEvent >= _o.events.size() && !_o.events.empty()) {
        UIApplication* app = UIApplication::sharedApplication();
        if (!app->isTerminateRequested()) {
            std::printf("harness: no frame is drawn and no event is left (the application stays in the background): "
                        "the run ends\n");
            app->terminate(0);
        }
    }
    // The next screen of a run that visits several.
    while (_nextStart < _o.nextStarts.size() && _o.nextStarts[_nextStart].time <= upcoming + 1e-9) {
        const HarnessOptions::TimedStart& next = _o.nextStarts[_nextStart++];
        std::printf("harness: start %s before frame %ld (%.3fs)\n", next.text.c_str(), _frame + 1, upcoming);
        std::fflush(stdout);
        CCScene* scene = _scenes ? _scenes(next.target) : nullptr;
        CCDirector* director = CCDirector::sharedDirector();
        if (!scene) {
            platform::systemLog("harness: the scene of " + next.text + " cannot be built");
            _status = 1;
        } else if (director->runningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
    }
    if (_server) collectServerRequests();
}

void Harness::deliverEvent(const LifeCycleEvent& e) {
    std::printf("harness: event %s before frame %ld (%.3fs)\n", lifeCycleEventName(e.kind), _frame + 1,
                static_cast<double>(_frame) * _o.clockStep);
    std::fflush(stdout);
    UIApplication* app = UIApplication::sharedApplication();
    using T = platform::WindowEvent::Type;
    auto windowEvent = [app](T type) {
        platform::WindowEvent w{};
        w.type = type;
        app->handleWindowEvent(w);
    };
    // The window's road: minimising, then restoring and the focus coming back; the signals' road: the
    // program's handler sets its flag and the run loop acts on it.
    auto signal = [app](int sig) {
        if (!signalIsHandled(sig)) return false;
        ::raise(sig);
        app->handleSignals();
        return true;
    };
    switch (e.kind) {
        case LifeCycleEvent::Kind::Background: windowEvent(T::Minimized); break;
        case LifeCycleEvent::Kind::Foreground:
            windowEvent(T::Restored);
            windowEvent(T::FocusGained);
            break;
        case LifeCycleEvent::Kind::MemoryWarning:
            if (!signal(SIGUSR1)) app->receiveMemoryWarning();
            break;
        case LifeCycleEvent::Kind::Terminate:
            if (!signal(SIGTERM)) app->terminate(0);
            break;
    }
}

void Harness::collectServerRequests() {
    // The answers of requests made in the last frame come back before the next one (their workers wait
    // for the main thread), so a run sees them at the same frame however fast the machine is.
    const double until = platform::FrameTimer::steadyNow() + kServerWaitSeconds;
    while (platform::runningWorkers() > 0 && platform::FrameTimer::steadyNow() < until) {
        if (MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MainQueue::drain();
    const std::vector<std::string> lines = _server->requestLines();
    if (lines.size() <= _serverSeen) return;
    // The device's identity (random for each data folder) is not part of a run's record.
    const std::optional<std::string> device = KXDevice::uuidForVelmora();
    for (std::size_t i = _serverSeen; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (device) replaceAll(line, *device, "<device>");
        if (line.size() < 2 || line.front() != '{') continue;
        _serverLines.push_back("{\"frame\":" + std::to_string(_frame) + (line.size() > 2 ? "," : "") + line.substr(1));
    }
    _serverSeen = lines.size();
}

void Harness::worldFinish() {
    // An event asked for and never delivered fails the run, as a screenshot never taken does.
    for (std::size_t i = _nextEvent; i < _o.events.size(); ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "harness: the run ended before the event %s at %.3fs",
                      lifeCycleEventName(_o.events[i].kind), _o.events[i].time);
        platform::systemLog(buf);
        _status = 1;
    }
    if (_dateStart)
        std::printf("harness: the calendar ends at %s\n",
                    localText(platform::wallClockNow(), _o.timeZone.empty() ? std::string("UTC") : _o.timeZone).c_str());
    if (!_server) return;
    collectServerRequests();
    if (_logs)
        for (const std::string& line : _serverLines) _logs->addLine("server", line);
    _serverLines.clear();
}

bool Harness::rewriteLogsAfterRun(std::string* error) {
    if (!_logs || _writtenLogs.empty()) return true;
    std::map<std::string, std::string> changed;
    for (const auto& [kind, text] : _writtenLogs)
        if (_logs->lines(kind) != text) changed[kind] = _o.logs.at(kind);
    if (changed.empty()) return true;
    for (const auto& [kind, file] : changed) _writtenLogs[kind] = _logs->lines(kind);
    return _logs->write(changed, error);
}

}  // namespace harness
