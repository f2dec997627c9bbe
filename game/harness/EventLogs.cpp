/*
 * Listens at the game's outward calls during a run and turns what passes into JSON lines, one text
 * for each kind. Apart from sounds, the callbacks placed by install stamp an event with the
 * current frame and hand it to addLine, which drops kinds the run does not keep. For sounds the
 * recording sink stores requests, and their text is built when asked for. The callbacks hold a
 * plain pointer to the EventLogs, so uninstall has to run before it goes, which the destructor
 * sees to; recorded text stays readable afterwards.
 */
#include "harness/EventLogs.h"

#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "meta/zozedIAPSales.h"
#include "overlay/UIAlertView.h"
#include "platform/Analytics.h"
#include "platform/StreamingPlayer.h"
#include "platform/SafeFile.h"
#include "platform/SystemAlert.h"
#include "platform/URLOpener.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"
#include "support/Value.h"

namespace harness {
namespace {

// The logs whose sound recorder hears the music's ends (the last installed), on the main thread.
EventLogs* gMusicEndListener = nullptr;

// A pass end posted from the player's thread may arrive after uninstall, so the listener is looked
// up at the moment of the call; with none the end is dropped.
void musicPassEnded(const std::string& path) {
    if (gMusicEndListener && gMusicEndListener->sounds()) gMusicEndListener->sounds()->musicPassEnded(path);
}

// Plain and pitched effects share the name effect; the pitch field, written only for the latter,
// tells them apart in the log.
const char* soundKind(RecordingSoundSink::Kind k) {
    switch (k) {
        case RecordingSoundSink::Kind::Effect: return "effect";
        case RecordingSoundSink::Kind::EffectPitch: return "effect";
        case RecordingSoundSink::Kind::StopEffect: return "stop_effect";
        case RecordingSoundSink::Kind::Music: return "music";
        case RecordingSoundSink::Kind::StopMusic: return "stop_music";
        case RecordingSoundSink::Kind::EffectsVolume: return "effects_volume";
        case RecordingSoundSink::Kind::MusicVolume: return "music_volume";
        case RecordingSoundSink::Kind::MusicEnd: return "music_end";
    }
    return "unknown";
}

// Times and pitches in the logs keep four decimals, so that float noise never changes a line.
double rounded(double v) { return static_cast<double>(static_cast<long long>(v * 10000.0 + (v < 0 ? -0.5 : 0.5))) / 10000.0; }

Value parametersValue(const platform::AnalyticsParameters& p) {
    Value d = Value::dictionary();
    for (const auto& [k, v] : p) d.set(k, Value(v));
    return d;
}

class AnalyticsRecorder : public platform::AnalyticsSink {
public:
    explicit AnalyticsRecorder(EventLogs* logs, std::function<long()> frame) : _logs(logs), _frame(std::move(frame)) {}
    void logEvent(const std::string& name, const platform::AnalyticsParameters& p, bool timed) override {
        add(timed ? "timed" : "event", name, parametersValue(p));
    }
    void endTimedEvent(const std::string& name, const platform::AnalyticsParameters& p) override {
        add("end", name, parametersValue(p));
    }
    void logError(const std::string& name, const std::string& message) override { add("error", name, Value(message)); }

private:
    void add(const char* kind, const std::string& name, Value detail) {
        Value v = Value::dictionary({{"frame", Value(_frame())}, {"kind", Value(kind)}, {"name", Value(name)}});
        // An error carries one message string, the other kinds a dictionary of parameters, so the
        // key differs as well.
        v.set(std::string(kind) == "error" ? "message" : "parameters", std::move(detail));
        _logs->addLine("analytics", v.toJSONString());
    }
    EventLogs* _logs;
    std::function<long()> _frame;
};

// Every alert the overlay shows (the game's own UIAlertViews and the platform's alerts, which the overlay
// draws in a harness run as in the game), then whatever sink was there before.
class AlertRecorder : public AlertSink {
public:
    AlertRecorder(EventLogs* logs, std::function<long()> frame, std::shared_ptr<AlertSink> next)
        : _logs(logs), _frame(std::move(frame)), _next(std::move(next)) {}
    void alertShown(UIAlertView* alert) override {
        // Counted apart from the line, which addLine may drop: Harness::alertShowing reads this
        // count, so a run without an alerts log still meets its alert condition.
        _logs->countAlert();
        Value buttons = Value::array();
        for (const std::string& b : alert->buttonTitles()) buttons.append(Value(b));
        _logs->addLine("alerts", Value::dictionary({{"frame", Value(_frame())},
                                                    {"title", Value(alert->title())},
                                                    {"message", Value(alert->message())},
                                                    {"buttons", buttons}})
                                     .toJSONString());
        if (_next) _next->alertShown(alert);
    }
    const std::shared_ptr<AlertSink>& next() const { return _next; }

private:
    EventLogs* _logs;
    std::function<long()> _frame;
    std::shared_ptr<AlertSink> _next;
};

}  // namespace

EventLogs::EventLogs(std::function<long()> frame) : _frame(std::move(frame)) {}

EventLogs::~EventLogs() { uninstall(); }

// Also throws away what was already recorded for other kinds, so it may be called before or after
// install. An empty set records nothing, whereas an unset _kept records every kind.
void EventLogs::keepOnly(const std::set<std::string>& kinds) {
    _kept = kinds;
    for (auto it = _text.begin(); it != _text.end();)
        it = kinds.count(it->first) ? std::next(it) : _text.erase(it);
    if (!kinds.count("notifications")) _notificationLines.clear();
    if (_sounds) _sounds->setKeepsRequests(kinds.count("sounds") != 0);
}

void EventLogs::addLine(const std::string& kind, const std::string& json) {
    if (_kept && !_kept->count(kind)) return;
    std::string& text = _text[kind];
    text += json;
    text += '\n';
    // Held a second time as separate lines, for notifications().
    if (kind == "notifications") _notificationLines.push_back(json);
}

void EventLogs::install(SoundSink* soundForward) {
    if (_installed) return;
    _installed = true;
    _sounds = RecordingSoundSink::sink(soundForward);
    _sounds->setKeepsRequests(!_kept || _kept->count("sounds"));
    SoundManager::setSoundSink(_sounds.get());
    // A track's end is heard where its player is serviced: after a frame of a fixed-clock run (so on the
    // main thread, stamped with that frame), on the player's own thread in real time (then it is handed to
    // the main thread).
    gMusicEndListener = this;
    platform::StreamingPlayer::setPassEndObserver([](const std::string& path) {
        // musicPassEnded reads a global that no lock guards, hence the main thread. The posted
        // block copies the path, since the reference may be gone by the time it runs.
        if (MainQueue::isMainThread()) musicPassEnded(path);
        else MainQueue::post([path] { musicPassEnded(path); });
    });
    _observer = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [this](NSNotification* n) {
        Value v = Value::dictionary({{"frame", Value(_frame())}, {"name", Value(n->name())}});
        // A notification without an object gets no object key. The class name is the same in every
        // run, which an address would not be.
        if (n->object()) v.set("object", Value(n->object()->className()));
        addLine("notifications", v.toJSONString());
    });
    platform::Analytics::setSink(std::make_shared<AnalyticsRecorder>(this, _frame));
    // Alerts are drawn on the overlay and answered there (a script's `alert N`), and recorded as they show.
    _previousAlertPresenter = platform::alertPresenter();
    // Has to follow the saving of the presenter in place; the other way round uninstall would put
    // the overlay's presenter back instead.
    installOverlayAlertPresenter();
    // The current sink becomes the recorder's next before setAlertSink replaces it, so it keeps
    // hearing alerts and uninstall can find it again.
    _alertRecorder = std::make_shared<AlertRecorder>(this, _frame, alertSink());
    setAlertSink(_alertRecorder);
    platform::setURLOpenerBackend([this](const std::string& url) {
        addLine("urls", Value::dictionary({{"frame", Value(_frame())}, {"url", Value(url)}}).toJSONString());
        return true;
    });
    zozedIAPSales::setCallRecorder([this](const std::string& operation, const std::string& argument) {
        addLine("store", Value::dictionary({{"frame", Value(_frame())}, {"call", Value(operation)}, {"argument", Value(argument)}})
                             .toJSONString());
    });
}

// The sound sink, music listener and alert sink are taken out only while they are still this
// object's own. The alert presenter and alert sink get their predecessors back; the other hooks
// are left empty. _sounds is kept, so the sound lines can still be read.
void EventLogs::uninstall() {
    if (!_installed) return;
    _installed = false;
    if (SoundManager::soundSink() == _sounds.get()) SoundManager::setSoundSink(nullptr);
    if (gMusicEndListener == this) {
        gMusicEndListener = nullptr;
        platform::StreamingPlayer::setPassEndObserver({});
    }
    if (_observer) NSNotificationCenter::defaultCenter()->removeObserver(_observer);
    _observer = nullptr;
    platform::Analytics::setSink(nullptr);
    platform::setAlertPresenter(std::move(_previousAlertPresenter));
    _previousAlertPresenter.reset();
    // The cast holds because install puts nothing but an AlertRecorder in _alertRecorder. The
    // member is reset only afterwards, as it keeps the recorder alive while its next is read.
    if (alertSink() == _alertRecorder) setAlertSink(static_cast<AlertRecorder*>(_alertRecorder.get())->next());
    _alertRecorder.reset();
    platform::setURLOpenerBackend({});
    zozedIAPSales::setCallRecorder({});
}

// Sound lines are built anew on each call from the sink's requests and carry a time instead of a
// frame; before install there are none. Other kinds return the text addLine gathered.
std::string EventLogs::lines(const std::string& kind) const {
    if (kind == "sounds") {
        std::string out;
        if (!_sounds) return out;
        for (const RecordingSoundSink::Request& r : _sounds->requests()) {
            // A time of 1.23456 is scaled to 12345.6, raised by 0.5 and cut to 12346, so 1.2346 is
            // written.
            Value v = Value::dictionary({{"time", Value(rounded(r.time))}, {"kind", Value(soundKind(r.kind))}});
            if (!r.name.empty()) v.set("file", Value(r.name));
            if (r.kind == RecordingSoundSink::Kind::EffectPitch) v.set("pitch", Value(rounded(r.pitch)));
            if (r.kind == RecordingSoundSink::Kind::Music) v.set("loop", Value(r.loop));
            // Only effects and their stops carry an id; music and volume lines go without.
            if (r.kind == RecordingSoundSink::Kind::StopEffect || r.kind == RecordingSoundSink::Kind::Effect ||
                r.kind == RecordingSoundSink::Kind::EffectPitch)
                v.set("id", Value(static_cast<int64_t>(r.soundId)));
            if (r.kind == RecordingSoundSink::Kind::EffectsVolume || r.kind == RecordingSoundSink::Kind::MusicVolume)
                v.set("volume", Value(rounded(r.volume)));
            out += v.toJSONString();
            out += '\n';
        }
        return out;
    }
    const auto it = _text.find(kind);
    return it == _text.end() ? std::string() : it->second;
}

// A kind without lines is still passed on, with empty text. The error is set only on failure and
// may be null; two failures are joined in the map's order, as in "the store log not written: ...;
// the urls log not written: ...".
bool EventLogs::write(const std::map<std::string, std::string>& kindToFile, std::string* error) const {
    // Every kind is tried, so one unwritable file does not cost the others; the message names each failure.
    std::string failures;
    for (const auto& [kind, file] : kindToFile) {
        std::string e;
        if (platform::writeOutputFile(file, lines(kind), &e)) continue;
        if (!failures.empty()) failures += "; ";
        failures += "the " + kind + " log not written: " + e;
    }
    if (failures.empty()) return true;
    if (error) *error = failures;
    return false;
}

}  // namespace harness
