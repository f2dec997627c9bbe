/*
 * Passes the static Analytics calls on to one process-wide sink, and formats events as JSON text
 * for the sink that writes a file. While no sink is installed the pointer is null and a call ends
 * there. The JSON sink builds a whole object first and then appends it as one line; it keeps the
 * inherited startSession, so sessions leave no line.
 */
#include "platform/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

// Built at first use, so calls made during static initialisation also find it. The reference lets
// setSink replace the pointer in place.
std::shared_ptr<AnalyticsSink>& currentSink() {
    static std::shared_ptr<AnalyticsSink> s;
    return s;
}

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative and
    // fall into the control-character branch. Here it is copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string jsonParameters(const AnalyticsParameters& p) {
    std::string out = "{";
    bool first = true;
    // The map iterates in key order, so equal parameters give equal text.
    for (const auto& [k, v] : p) {
        if (!first) out += ",";
        first = false;
        out += jsonText(k) + ":" + jsonText(v);
    }
    return out + "}";
}

}  // namespace

void JsonLinesAnalyticsSink::logEvent(const std::string& name, const AnalyticsParameters& parameters, bool timed) {
    append(std::string("{\"kind\":") + (timed ? "\"timed\"" : "\"event\"") + ",\"name\":" + jsonText(name) +
           ",\"parameters\":" + jsonParameters(parameters) + "}");
}
void JsonLinesAnalyticsSink::endTimedEvent(const std::string& name, const AnalyticsParameters& parameters) {
    append("{\"kind\":\"end\",\"name\":" + jsonText(name) + ",\"parameters\":" + jsonParameters(parameters) + "}");
}
void JsonLinesAnalyticsSink::logError(const std::string& name, const std::string& message) {
    append("{\"kind\":\"error\",\"name\":" + jsonText(name) + ",\"message\":" + jsonText(message) + "}");
}
void JsonLinesAnalyticsSink::append(const std::string& line) {
    // The file is opened anew for each line, so one removed in between is created again.
    // O_NOFOLLOW refuses a path whose last part is a symbolic link, and 0600 applies only on
    // creation.
    const int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    // The newline joins the text first so that both go out in a single write.
    const std::string all = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(fd, all.data(), all.size());
    ::close(fd);
}

void Analytics::logEvent(const std::string& name, const AnalyticsParameters& parameters) {
    // The local copy of the pointer keeps the sink alive through the call, even if the sink
    // installs another one meanwhile.
    if (auto s = currentSink()) s->logEvent(name, parameters, false);
}
void Analytics::logTimedEvent(const std::string& name, const AnalyticsParameters& parameters) {
    if (auto s = currentSink()) s->logEvent(name, parameters, true);
}
void Analytics::endTimedEvent(const std::string& name, const AnalyticsParameters& parameters) {
    if (auto s = currentSink()) s->endTimedEvent(name, parameters);
}
void Analytics::logError(const std::string& name, const std::string& message) {
    if (auto s = currentSink()) s->logError(name, message);
}
void Analytics::startSession(const std::string& appKey) {
    if (auto s = currentSink()) s->startSession(appKey);
}
void Analytics::setSink(std::shared_ptr<AnalyticsSink> sink) { currentSink() = std::move(sink); }
std::shared_ptr<AnalyticsSink> Analytics::sink() { return currentSink(); }

}  // namespace platform
