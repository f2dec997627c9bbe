#include "platform/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/LateLibrary.h"
#include "platform/SystemLog.h"
#include "platform/Threads.h"

namespace platform {

namespace {

// The game uses no effect slots: a context asked for no auxiliary sends keeps no send state in any of its
// voices (OpenAL Soft makes 256 voices a context up front, each with the state of every send).
constexpr ALCint kNoSends[] = {ALC_MAX_AUXILIARY_SENDS, 0};

struct DeviceRecord {
    ALCdevice* device = nullptr;
    ALCcontext* primary = nullptr;
    ALCcontext* companion = nullptr;
    bool loopback = false;
    bool clocked = false;  // a silent device of ours: a thread consumes the mix in real time
    bool stepped = false;  // a silent device of ours that the frames consume (advanceAudio)
    double steppedSeconds = 0;      // the seconds advanced so far
    std::size_t steppedFrames = 0;  // the output frames mixed so far
    std::vector<ALCint> attrs;
    int rate = 44100;
    bool floatOutput = true;
    std::thread clock;
    std::atomic<bool> stopClock{false};
    std::vector<AudioDeviceClient*> clients;
};

std::mutex gMutex;
std::map<ALCcontext*, std::unique_ptr<DeviceRecord>> gDevices;  // keyed by the primary context
DeviceRecord* gLoopback = nullptr;                               // the clockless loopback device, if any
bool gModeSet = false;
AudioOutputMode gMode = AudioOutputMode::Default;
std::atomic<bool> gFollowFrames{false};
std::mutex gFrameClientsMutex;
std::vector<std::weak_ptr<AudioFrameClient>> gFrameClients;

struct LoopbackFns {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThread = nullptr;
    PFNALCGETTHREADCONTEXTPROC getThread = nullptr;
};

const LoopbackFns& fns() {
    static LoopbackFns f = [] {
        LoopbackFns r;
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            r.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            r.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
                alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
            r.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        }
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            r.setThread = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            r.getThread = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        return r;
    }();
    return f;
}

// Opens a loopback device and its first context. Null on failure.
std::unique_ptr<DeviceRecord> openLoopback(double rate) {
    const LoopbackFns& f = fns();
    if (!f.open || !f.render || !f.supported) return nullptr;
    ALCdevice* dev = f.open(nullptr);
    if (!dev) return nullptr;
    auto rec = std::make_unique<DeviceRecord>();
    rec->device = dev;
    rec->loopback = true;
    rec->rate = rate >= 8000 && rate <= 192000 ? static_cast<int>(rate) : 44100;
    rec->floatOutput = f.supported(dev, rec->rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    if (!rec->floatOutput && !f.supported(dev, rec->rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(dev);
        return nullptr;
    }
    rec->attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                  rec->floatOutput ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT, ALC_FREQUENCY, rec->rate,
                  kNoSends[0], kNoSends[1], 0};
    rec->primary = alcCreateContext(dev, rec->attrs.data());
    if (!rec->primary) {
        alcCloseDevice(dev);
        return nullptr;
    }
    return rec;
}

// The sound libraries' own reports. Where no sound card answers, opening the system's default device makes
// ALSA print every error of its configuration's evaluation (eight lines on a machine without a card) and
// OpenAL print its own; the program says it once, in its own words. OpenAL's log is off unless the user asked
// for it: its level is read from the environment when the first device opens, so it is set before then,
// never over a value the user set. ALSA's errors on the opening thread are kept while the device opens (a
// handler for this thread only), the last one becoming the reason the program gives.
void quietOpenALLog() {
    static std::once_flag once;
    std::call_once(once, [] { ::setenv("ALSOFT_LOGLEVEL", "0", 0); });
}

using AlsaLocalHandler = void (*)(const char* file, int line, const char* function, int err, const char* format,
                                  va_list args);
using AlsaSetLocalHandler = AlsaLocalHandler (*)(AlsaLocalHandler handler);

thread_local std::string tAlsaLastError;

void keepAlsaError(const char*, int, const char*, int, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    tAlsaLastError = text;
}

AlsaSetLocalHandler alsaSetLocalHandler() {
    static LateLibrary alsa({"libasound.so.2"});
    static const AlsaSetLocalHandler set =
        alsa.open() ? reinterpret_cast<AlsaSetLocalHandler>(alsa.symbol("snd_lib_error_set_local")) : nullptr;
    return set;
}

// The system's default device, or null with the reason ALSA gave last (empty when it gave none).
ALCdevice* openSystemDevice(std::string& reason) {
    const AlsaSetLocalHandler setLocal = alsaSetLocalHandler();
    const AlsaLocalHandler previous = setLocal ? setLocal(keepAlsaError) : nullptr;
    tAlsaLastError.clear();
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (setLocal) setLocal(previous);
    reason = dev ? std::string() : tAlsaLastError;
    return dev;
}

// The opening of the system's device waits on whatever answers for it: a sound server that accepts the
// connection and never answers holds it about 30 s (the PulseAudio client's own limit), the time a sound server
// started on demand takes to come up, and so on. It runs on a thread of its own while the caller waits at most
// the system device's wait (setSystemDeviceWait); past that the caller goes on without sound, and a device that
// opens later is closed by that thread. (The silent device is no way out: OpenAL sets up every driver it may use,
// the hanging one too, once, under a lock that every device's opening takes, our loopback device's as well.)
std::atomic<long long> gSystemDeviceWaitMs{3000};

struct SystemDeviceOpening {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    ALCdevice* device = nullptr;
    std::string reason;
};

// The device, or null with `reason` (ALSA's, or empty) and `late` (still opening when the wait ended).
ALCdevice* openSystemDeviceWithin(std::chrono::milliseconds wait, std::string& reason, bool& late) {
    auto opening = std::make_shared<SystemDeviceOpening>();
    startThread([opening] {
        std::string why;
        ALCdevice* dev = openSystemDevice(why);
        bool abandoned = false;
        {
            std::lock_guard<std::mutex> lock(opening->m);
            abandoned = opening->abandoned;
            opening->finished = true;
            opening->device = dev;
            opening->reason = why;
        }
        opening->done.notify_all();
        if (abandoned && dev) alcCloseDevice(dev);
    }).detach();
    std::unique_lock<std::mutex> lock(opening->m);
    late = !opening->done.wait_for(lock, wait, [&] { return opening->finished; });
    if (late) {
        opening->abandoned = true;
        return nullptr;
    }
    reason = opening->reason;
    return opening->device;
}

void renderInto(DeviceRecord* rec, std::vector<float>& out, std::size_t frames) {
    out.assign(frames * 2, 0.0f);
    if (frames == 0) return;
    if (rec->floatOutput) {
        fns().render(rec->device, out.data(), static_cast<ALCsizei>(frames));
    } else {
        std::vector<int16_t> s(frames * 2);
        fns().render(rec->device, s.data(), static_cast<ALCsizei>(frames));
        for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i]) / 32768.0f;
    }
}

std::function<void()>& mixObserver() {
    static std::function<void()> f;
    return f;
}

void startClock(DeviceRecord* rec) {
    rec->clocked = true;
    rec->clock = startThread([rec] {
        const std::size_t block = 1024;
        std::vector<float> scratch;
        auto next = std::chrono::steady_clock::now();
        const auto step = std::chrono::microseconds(static_cast<long long>(1e6 * block / rec->rate));
        while (!rec->stopClock.load()) {
            {
                // A loopback device's mix must not run while a context is made on the device (the companion
                // context reallocates the device's mixing buffers), so rendering takes the lock that
                // companionContext holds, as renderLoopback does.
                std::lock_guard<std::mutex> lock(gMutex);
                if (mixObserver()) mixObserver()();
                renderInto(rec, scratch, block);
            }
            next += step;
            std::this_thread::sleep_until(next);
        }
    });
}

// A silent device of ours: consumed by the frames while the sound follows them, else by a clock thread.
void startClockOrStep(DeviceRecord* rec) {
    if (gFollowFrames.load()) rec->stepped = true;
    else startClock(rec);
}

}  // namespace

void setSystemDeviceWait(double seconds) {
    gSystemDeviceWaitMs = static_cast<long long>(std::max(0.0, seconds) * 1000.0 + 0.5);
}

void setAudioFollowsFrames(bool follow) { gFollowFrames = follow; }
bool audioFollowsFrames() { return gFollowFrames.load(); }

void addAudioFrameClient(const std::shared_ptr<AudioFrameClient>& client) {
    if (!client) return;
    std::lock_guard<std::mutex> lock(gFrameClientsMutex);
    gFrameClients.push_back(client);
}

void removeAudioFrameClient(const AudioFrameClient* client) {
    std::lock_guard<std::mutex> lock(gFrameClientsMutex);
    gFrameClients.erase(std::remove_if(gFrameClients.begin(), gFrameClients.end(),
                                       [client](const std::weak_ptr<AudioFrameClient>& w) {
                                           auto c = w.lock();
                                           return !c || c.get() == client;
                                       }),
                        gFrameClients.end());
}

std::size_t advanceAudio(double seconds) {
    std::size_t first = 0;
    bool firstSeen = false;
    if (seconds > 0) {
        std::lock_guard<std::mutex> lock(gMutex);
        std::vector<float> scratch;
        for (auto& [primary, rec] : gDevices) {
            if (!rec->stepped) continue;
            rec->steppedSeconds += seconds;
            // Whole frames up to the time reached; the rounding never accumulates.
            const auto due = static_cast<std::size_t>(rec->steppedSeconds * rec->rate + 1e-6);
            const std::size_t frames = due > rec->steppedFrames ? due - rec->steppedFrames : 0;
            rec->steppedFrames += frames;
            if (mixObserver()) mixObserver()();
            renderInto(rec.get(), scratch, frames);
            if (!firstSeen) first = frames;
            firstSeen = true;
        }
    }
    // The clients are serviced outside every lock: a player's finish may make or end players.
    std::vector<std::shared_ptr<AudioFrameClient>> clients;
    {
        std::lock_guard<std::mutex> lock(gFrameClientsMutex);
        for (const auto& w : gFrameClients)
            if (auto c = w.lock()) clients.push_back(std::move(c));
    }
    for (const auto& c : clients) c->audioFrameAdvanced();
    return first;
}

void setAudioOutputMode(AudioOutputMode mode) {
    std::lock_guard<std::mutex> lock(gMutex);
    gMode = mode;
    gModeSet = true;
}

AudioOutputMode audioOutputMode() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gModeSet) return gMode;
    const char* env = std::getenv("OBEL_AUDIO");
    if (env && std::strcmp(env, "loopback") == 0) return AudioOutputMode::Loopback;
    if (env && std::strcmp(env, "silent") == 0) return AudioOutputMode::Silent;
    if (env && std::strcmp(env, "none") == 0) return AudioOutputMode::None;
    return AudioOutputMode::Default;
}

ALCcontext* openAudioOutput(double mixerRate) {
    quietOpenALLog();
    AudioOutputMode mode = audioOutputMode();
    if (mode == AudioOutputMode::None) return nullptr;
    std::unique_ptr<DeviceRecord> rec;
    if (mode == AudioOutputMode::Loopback) {
        rec = openLoopback(mixerRate);
        if (!rec) return nullptr;
    } else if (mode == AudioOutputMode::Silent) {
        rec = openLoopback(mixerRate);
        if (!rec) return nullptr;
        startClockOrStep(rec.get());
    } else {
        std::string reason;
        bool late = false;
        const std::chrono::milliseconds wait(gSystemDeviceWaitMs.load());
        ALCdevice* dev = openSystemDeviceWithin(wait, reason, late);
        if (dev) {
            rec = std::make_unique<DeviceRecord>();
            rec->device = dev;
            rec->attrs = {kNoSends[0], kNoSends[1], 0};
            rec->primary = alcCreateContext(dev, rec->attrs.data());
            if (!rec->primary) {
                alcCloseDevice(dev);
                return nullptr;
            }
        } else if (late) {
            // Still opening: the sound libraries are still setting themselves up on that thread, and every
            // other device they open (our silent one too) would wait for them. No sound this run.
            systemLogf("sound: the sound device did not open within %.1f s; the game has no sound",
                       static_cast<double>(wait.count()) / 1000.0);
            return nullptr;
        } else {
            // No sound card and no null driver: a silent device of our own keeps sounds timing as usual.
            rec = openLoopback(mixerRate);
            systemLogf("sound: no sound device opened%s%s%s; %s", reason.empty() ? "" : " (", reason.c_str(),
                       reason.empty() ? "" : ")", rec ? "the game plays silently" : "the game has no sound");
            if (!rec) return nullptr;
            startClockOrStep(rec.get());
        }
    }
    ALCcontext* ctx = rec->primary;
    std::lock_guard<std::mutex> lock(gMutex);
    if (rec->loopback && !rec->clocked && !rec->stepped) gLoopback = rec.get();
    gDevices[ctx] = std::move(rec);
    return ctx;
}

void closeAudioOutput(ALCcontext* context) {
    if (!context) return;
    std::vector<AudioDeviceClient*> clients;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gDevices.find(context);
        if (it == gDevices.end()) {
            // Not one of ours: close it plainly.
            ALCdevice* dev = alcGetContextsDevice(context);
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            if (dev) alcCloseDevice(dev);
            return;
        }
        clients = it->second->clients;
    }
    // Clients free their sources; they unregister themselves (which takes the lock).
    for (AudioDeviceClient* c : clients) c->audioDeviceWillClose();
    std::unique_ptr<DeviceRecord> rec;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gDevices.find(context);
        rec = std::move(it->second);
        gDevices.erase(it);
        if (gLoopback == rec.get()) gLoopback = nullptr;
    }
    if (rec->clocked) {
        rec->stopClock = true;
        rec->clock.join();
    }
    ALCcontext* current = alcGetCurrentContext();
    if (current == rec->primary || current == rec->companion) alcMakeContextCurrent(nullptr);
    if (fns().getThread && fns().setThread) {
        ALCcontext* t = fns().getThread();
        if (t == rec->primary || t == rec->companion) fns().setThread(nullptr);
    }
    if (rec->companion) alcDestroyContext(rec->companion);
    alcDestroyContext(rec->primary);
    alcCloseDevice(rec->device);
}

void setSilentMixObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> lock(gMutex);
    mixObserver() = std::move(observer);
}

ALCcontext* companionContext(ALCcontext* context) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gDevices.find(context);
    if (it == gDevices.end()) return nullptr;
    DeviceRecord* rec = it->second.get();
    if (!rec->companion) rec->companion = alcCreateContext(rec->device, rec->attrs.data());
    return rec->companion;
}

void addAudioDeviceClient(ALCcontext* context, AudioDeviceClient* client) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto& [primary, rec] : gDevices) {
        if (primary == context || rec->companion == context) {
            rec->clients.push_back(client);
            return;
        }
    }
}

void removeAudioDeviceClient(AudioDeviceClient* client) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto& [primary, rec] : gDevices) {
        auto& v = rec->clients;
        v.erase(std::remove(v.begin(), v.end(), client), v.end());
    }
}

ThreadContextGuard::ThreadContextGuard(ALCcontext* context) {
    const LoopbackFns& f = fns();
    if (!context || !f.setThread || !f.getThread) return;
    _previous = f.getThread();
    if (_previous == context) return;
    _switched = f.setThread(context) == ALC_TRUE;
}

ThreadContextGuard::~ThreadContextGuard() {
    if (_switched) fns().setThread(_previous);
}

bool loopbackActive() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLoopback != nullptr;
}

int loopbackRate() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLoopback ? gLoopback->rate : 0;
}

std::vector<float> renderLoopback(std::size_t frames) {
    std::vector<float> out;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gLoopback) return out;
    renderInto(gLoopback, out, frames);
    return out;
}

double rmsOfChannel(const std::vector<float>& stereo, int channel, std::size_t skip) {
    std::size_t frames = stereo.size() / 2;
    if (skip >= frames) return 0.0;
    double sum = 0.0;
    for (std::size_t i = skip; i < frames; ++i) {
        double v = stereo[i * 2 + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(frames - skip));
}

}  // namespace platform
