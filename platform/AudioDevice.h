// The OpenAL output device: opened by the sound engine, with a fallback that never crashes, and a
// loopback device that renders the mix into memory for tests and headless tools.
//
// Usage:
//   - `openAudioOutput(rate)` opens what `audioOutputMode()` asks for and creates one context on it:
//       Default  - the system's default device; when that fails, a silent device of our own that consumes
//                  the mix in real time (so sounds still start and end), and when even that fails, nothing;
//       Silent   - that silent device of our own straight away (what a machine without a sound card gets);
//       Loopback - a loopback device with no clock: nothing plays until `renderLoopback(frames)` is called;
//       None     - no device (the engine then reports itself not functioning).
//     The mode comes from `setAudioOutputMode` or the environment (OBEL_AUDIO=default|silent|loopback|none).
//     The silent device's clock thread mixes under the same lock as every change of the device's contexts:
//     a context made while the mix runs reallocates the mixing buffers under it.
//   - `closeAudioOutput(context)` destroys the context and closes its device; players that share the device
//     (`AudioDeviceClient`) are told first so they can free their sources.
//   - Tests: `setAudioOutputMode(AudioOutputMode::Loopback)`, create the engine, play, then `renderLoopback`.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace platform {

enum class AudioOutputMode { Default, Silent, Loopback, None };

void setAudioOutputMode(AudioOutputMode mode);
AudioOutputMode audioOutputMode();

// Opens a device and creates a context on it (not made current). Null when no sound is possible.
ALCcontext* openAudioOutput(double mixerRate);
// Destroys the context (clearing it when current) and closes its device once no context of ours uses it.
void closeAudioOutput(ALCcontext* context);

// A second context on the device of `context` (another listener, so its gain is independent), created once
// per device and destroyed with the device. Null when it cannot be made.
ALCcontext* companionContext(ALCcontext* context);

// Tests: called on the silent device's clock thread before each block it mixes, inside the section that
// excludes every change of the devices' contexts (the observer must not call these functions). Empty: none.
void setSilentMixObserver(std::function<void()> observer);

// Something holding OpenAL objects in a context of a device: told before the device closes.
class AudioDeviceClient {
public:
    virtual ~AudioDeviceClient() = default;
    virtual void audioDeviceWillClose() = 0;
};
void addAudioDeviceClient(ALCcontext* context, AudioDeviceClient* client);
void removeAudioDeviceClient(AudioDeviceClient* client);

// Makes `context` current for this thread for the guard's life (ALC_EXT_thread_local_context), restoring
// the previous thread context afterwards. A null context leaves everything as it is.
class ThreadContextGuard {
public:
    explicit ThreadContextGuard(ALCcontext* context);
    ~ThreadContextGuard();
    ThreadContextGuard(const ThreadContextGuard&) = delete;
    ThreadContextGuard& operator=(const ThreadContextGuard&) = delete;

private:
    ALCcontext* _previous = nullptr;
    bool _switched = false;
};

// Whether the open device (if any) is a loopback device.
bool loopbackActive();
// The loopback device's output rate (44100 unless the engine asked for another).
int loopbackRate();
// Renders `frames` stereo frames of the loopback device's mix as interleaved floats (left, right).
// Empty when no loopback device is open.
std::vector<float> renderLoopback(std::size_t frames);

// Root-mean-square level of one channel (0 left, 1 right) of interleaved stereo, from frame `skip` on.
double rmsOfChannel(const std::vector<float>& stereo, int channel, std::size_t skip = 0);

}  // namespace platform
