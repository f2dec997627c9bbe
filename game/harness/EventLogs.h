// What a harness run heard, posted, reported, showed and opened, recorded while it runs and written as
// JSON lines (one object a line, each with the frame it happened in) when the run ends; a run records only
// the kinds it writes (see keepOnly):
//   sounds         the sound manager's requests (effects with pitch, music, stops, volumes), with the time,
//                  and each end of a pass of the music as its player heard it (music_end)
//   notifications  every notification posted, by name, with the posting object's class
//   analytics      usage-analytics events, timed events and errors
//   alerts         every alert the overlay shows, with its buttons in the order their indices count
//                  (drawn as in the game; a script answers one with `alert N`)
//   urls           addresses the game asked to open (none is handed to a browser)
//   store          calls of the store front: its operation and argument (product, user id or delegate)
//
//   harness::EventLogs logs([&] { return frame; });
//   logs.install();  ... run ...  logs.write({{"sounds", "sounds.jsonl"}}, &error);  logs.uninstall();
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/NSObject.h"

class AlertSink;
class RecordingSoundSink;
class SoundSink;

namespace platform {
class AlertPresenter;
}

namespace harness {

class EventLogs {
public:
    explicit EventLogs(std::function<long()> frame);
    ~EventLogs();
    EventLogs(const EventLogs&) = delete;
    EventLogs& operator=(const EventLogs&) = delete;

    // Puts the recorders in place of the sound sink (forwarding to `soundForward` when given), the
    // notification centre's observers, the analytics sink, the alert sink (alerts are drawn on the overlay:
    // its presenter shows the platform's alerts), the address opener and the store front's call recorder.
    // Uninstalling puts the alert presenter and sink that were there back.
    void install(SoundSink* soundForward = nullptr);
    void uninstall();

    // From now on records only these kinds (those the run writes); the others are dropped as they come, so
    // a long run keeps nothing it will not write. Until called, every kind is recorded.
    void keepOnly(const std::set<std::string>& kinds);

    // The JSON lines of one kind ("" for an unknown kind).
    std::string lines(const std::string& kind) const;
    // Writes the kinds asked for through platform::writeOutputFile; false with a message naming every file
    // that could not be written (the others are written all the same).
    bool write(const std::map<std::string, std::string>& kindToFile, std::string* error) const;

    RecordingSoundSink* sounds() const { return _sounds.get(); }
    const std::vector<std::string>& notifications() const { return _notificationLines; }

    // Called by the recorders.
    void addLine(const std::string& kind, const std::string& json);
    // Alerts presented since install, whether or not the run keeps their lines.
    long alertsPresented() const { return _alertsPresented; }
    void countAlert() { ++_alertsPresented; }

private:
    std::function<long()> _frame;
    Ref<RecordingSoundSink> _sounds;
    NSObject* _observer = nullptr;  // the centre keeps the registration
    std::map<std::string, std::string> _text;  // kind → lines written as they came
    std::vector<std::string> _notificationLines;
    std::optional<std::set<std::string>> _kept;  // nullopt: every kind
    bool _installed = false;
    long _alertsPresented = 0;
    std::shared_ptr<platform::AlertPresenter> _previousAlertPresenter;
    std::shared_ptr<AlertSink> _alertRecorder;
};

}  // namespace harness
