// The OpenAL output device: opened by the sound engine, with a fallback that never crashes, and a
// loopback device that renders the mix into memory for tests and headless tools.
//
// Usage:
//   - `openAudioOutput(rate)` opens what `audioOutputMode()` asks for and creates one context on it:
//       Default  - the system's default device; when that fails, a silent device of our own that consumes
//                  the mix in real time (so sounds still start and end), and when even that fails, nothing.
//                  The opening waits at most 3 s (`setSystemDeviceWait`): a sound server that takes the
//                  connection and never answers would hold it about 30 s. Past the wait there is no output
//                  (OpenAL's own set-up is still under way on the opening's thread, and every other device
//                  it opens, the silent one too, would wait for it), and the system's device, should it open
//                  later, is closed again. Each fallback is said in one line of the system log ("sound: no
//                  sound device opened (REASON); the game plays silently", "sound: the sound device did not
//                  open within 3.0 s; the game has no sound"); the sound libraries' own reports of the
//                  failure (ALSA's errors, OpenAL's log) are held back, unless the user set OpenAL's log
//                  level (ALSOFT_LOGLEVEL) himself;
//       Silent   - that silent device of our own straight away (what a machine without a sound card gets);
//       Loopback - a loopback device with no clock: nothing plays until `renderLoopback(frames)` is called;
//       None     - no device (the engine then reports itself not functioning).
//     The mode comes from `setAudioOutputMode` or the environment (OBEL_AUDIO=default|silent|loopback|none).
//     The silent device's clock thread mixes under the same lock as every change of the device's contexts:
//     a context made while the mix runs reallocates the mixing buffers under it.
//   - `closeAudioOutput(context)` destroys the context and closes its device; players that share the device
//     (`AudioDeviceClient`) are told first so they can free their sources.
//   - Tests: `setAudioOutputMode(AudioOutputMode::Loopback)`, create the engine, play, then `renderLoopback`.
//   - Frame time: while `setAudioFollowsFrames(true)` holds (a run of fixed-step frames), a silent device opened
//     runs no clock thread and players made run no service thread; the loop calls `advanceAudio(step)` once a
//     frame, which mixes that much sound on the calling thread and then services every player, so a sound or
//     a track ends on the same frame in every run however busy the machine is. A sound card keeps its own
//     clock (what is heard cannot wait for frames); its players are still serviced by the frames.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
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

// How long opening the system's device may take before the silent device serves instead (3 s; tests shorten it).
void setSystemDeviceWait(double seconds);

// A second context on the device of `context` (another listener, so its gain is independent), created once
// per device and destroyed with the device. Null when it cannot be made.
ALCcontext* companionContext(ALCcontext* context);

// Tests: called before each block a silent device mixes (on its clock thread, or on the thread calling
// `advanceAudio` for a device that follows the frames), inside the section that excludes every change of
// the devices' contexts (the observer must not call these functions). Empty: none.
void setSilentMixObserver(std::function<void()> observer);

// Whether devices and players made from now on follow the frames (see above). Off by default.
void setAudioFollowsFrames(bool follow);
bool audioFollowsFrames();

// Something serviced once a frame while the sound follows the frames (a streaming player keeps its queue
// filled and finds its end there).
class AudioFrameClient {
public:
    virtual ~AudioFrameClient() = default;
    virtual void audioFrameAdvanced() = 0;
};
// Held weakly: a client that is gone is skipped and forgotten.
void addAudioFrameClient(const std::shared_ptr<AudioFrameClient>& client);
void removeAudioFrameClient(const AudioFrameClient* client);

// Mixes `seconds` of sound on every frame-following device (whole output frames; the fractions add up over
// the calls, so 60 steps of 1/60 s mix exactly one second), then services every frame client, all on the
// calling thread. Answers the output frames mixed on the first such device (0 when there is none).
std::size_t advanceAudio(double seconds);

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
