// The usage-analytics service: events with text parameters, timed events and errors, as the game reports
// them. Nothing is sent over the network. The default sink drops everything; tests install a recording
// sink, and a developer may point the events at a JSON-lines file to read them.
//
//   platform::Analytics::logEvent("Other_Data", {{"Used_prop", "zha_dan"}});
//   auto rec = std::make_shared<platform::RecordingAnalyticsSink>();
//   platform::Analytics::setSink(rec);        // nullptr: back to the null sink
//   rec->events.back().name;                  // "Other_Data"
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using AnalyticsParameters = std::map<std::string, std::string>;

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void logEvent(const std::string& name, const AnalyticsParameters& parameters, bool timed) = 0;
    virtual void endTimedEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
    virtual void logError(const std::string& name, const std::string& message) = 0;
    // A session started with the application's key (again at every activation); nothing by default.
    virtual void startSession(const std::string& appKey) { (void)appKey; }
};

// Remembers every call, in order.
class RecordingAnalyticsSink : public AnalyticsSink {
public:
    enum class Kind { Event, TimedEvent, EndTimedEvent, Error };
    struct Entry {
        Kind kind;
        std::string name;
        AnalyticsParameters parameters;
        std::string message;
    };
    void logEvent(const std::string& name, const AnalyticsParameters& parameters, bool timed) override {
        events.push_back({timed ? Kind::TimedEvent : Kind::Event, name, parameters, {}});
    }
    void endTimedEvent(const std::string& name, const AnalyticsParameters& parameters) override {
        events.push_back({Kind::EndTimedEvent, name, parameters, {}});
    }
    void logError(const std::string& name, const std::string& message) override {
        events.push_back({Kind::Error, name, {}, message});
    }
    std::vector<Entry> events;
};

// Appends one JSON object per call to a file ({"kind":"event","name":…,"parameters":{…}}); a failed
// write is dropped silently (analytics never stops the game).
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::string path) : _path(std::move(path)) {}
    void logEvent(const std::string& name, const AnalyticsParameters& parameters, bool timed) override;
    void endTimedEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void logError(const std::string& name, const std::string& message) override;

private:
    void append(const std::string& line);
    std::string _path;
};

class Analytics {
public:
    static void logEvent(const std::string& name, const AnalyticsParameters& parameters = {});
    static void logTimedEvent(const std::string& name, const AnalyticsParameters& parameters = {});
    static void endTimedEvent(const std::string& name, const AnalyticsParameters& parameters = {});
    static void logError(const std::string& name, const std::string& message);
    static void startSession(const std::string& appKey);
    // Installs the sink (nullptr: the null sink).
    static void setSink(std::shared_ptr<AnalyticsSink> sink);
    static std::shared_ptr<AnalyticsSink> sink();
};

}  // namespace platform
