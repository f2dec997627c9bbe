/*
 * Streams a decoded file to an OpenAL source through a few reused buffers: a service step takes
 * back the buffers already heard, refills them from the decoder, queues them again and restarts
 * the source if it fell silent. The step runs from the worker thread, the frame clients or pump,
 * and also inside play and setCurrentTime, so one mutex guards the playback state. While the lock
 * is held a step only records what ended; the pass observer and then the finish handler are called
 * after its release. A file must be loaded before play, and a closing device undoes the load.
 */
#include "platform/StreamingPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/SystemLog.h"
#include "platform/Threads.h"

namespace platform {

namespace {
std::atomic<StreamingPlayer::Drive> gDefaultDrive{StreamingPlayer::Drive::Worker};
// Four buffers of 8192 frames hold 32768 frames, about 0.74 seconds at 44100 Hz: the longest gap
// between service steps that a full queue can bridge.
constexpr int kQueueBuffers = 4;
constexpr std::size_t kChunkFrames = 8192;

std::mutex gPassObserverMutex;
std::function<void(const std::string&)> gPassObserver;

// Calls a copy of the observer after unlocking, so an observer can itself call setPassEndObserver
// without deadlocking. Several short passes may have ended since the last step; each gets its own
// call.
void tellPassEnds(const std::string& path, int count) {
    if (count <= 0) return;
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard<std::mutex> lock(gPassObserverMutex);
        observer = gPassObserver;
    }
    if (!observer) return;
    for (int i = 0; i < count; ++i) observer(path);
}
}  // namespace

// The player's state and its service step. The methods named Locked, and also freeAL, unqueueAll,
// markPassEnd and ensureAL, expect the caller to hold m. A null ctx means that no source or
// buffers exist.
struct StreamingPlayer::Impl : AudioDeviceClient, AudioFrameClient {
    mutable std::mutex m;
    Drive drive = Drive::Worker;
    ALCcontext* ctx = nullptr;
    ALuint source = 0;
    std::vector<ALuint> buffers;
    std::deque<ALuint> freeBuffers;
    // Frames put into each queued buffer; a chunk can be shorter than kChunkFrames, so the count
    // cannot be assumed when the buffer comes back.
    std::map<ALuint, std::size_t> bufferFrames;
    AudioStreamDecoder dec;
    bool loaded = false;
    bool playing = false;
    // Nothing more will be decoded for now, though queued buffers may still be sounding. Finishing
    // needs this and an empty queue.
    bool decoderEnded = false;
    int loops = 0;
    int loopsLeft = 0;
    float vol = 1.0f;
    std::size_t framesConsumed = 0;  // frames of processed buffers in this pass
    std::string path;
    bool decodeFailed = false;  // this pass stopped on a decode error: it ends unsuccessfully, unlooped
    bool finishedOk = true;     // how the last pass ended, for the finish handler
    std::function<void(bool)> onFinish;
    std::vector<int16_t> scratch;
    // Pass ends: the queued buffer holding a pass's last frames, once processed, is a pass heard to its end.
    ALuint lastQueued = 0;
    bool lastQueuedPending = false;  // still queued
    std::set<ALuint> passEndBuffers;
    int passEndsHeard = 0;           // not yet told to the observer

    std::thread worker;
    std::condition_variable wake;
    bool stopWorker = false;

    ~Impl() override { shutdown(); }

    void audioFrameAdvanced() override { service(); }

    // One service step and what it tells: the pass ends heard, then the finish. Answers the finish.
    bool service() {
        bool finished = false;
        bool ok = true;
        int ends = 0;
        std::string file;
        std::function<void(bool)> handler;
        {
            // The mutex is not recursive, so what the callbacks need is copied here and they run
            // unlocked; a handler can then call play or load on this same player.
            std::lock_guard<std::mutex> lock(m);
            finished = serviceLocked();
            ok = finishedOk;
            handler = onFinish;
            // The count is taken in the same hold of the lock that raised it, so it belongs to the
            // path copied beside it.
            ends = std::exchange(passEndsHeard, 0);
            file = path;
        }
        tellPassEnds(file, ends);
        if (finished && handler) handler(ok);
        return finished;
    }

    // Runs from the player's destructor and again from ~Impl; the second run finds no thread to
    // join and a null ctx. The worker is joined without holding m, which it needs in order to wake
    // and see stopWorker, and the AL objects go only after it has ended. It must not run on the
    // worker itself, since a thread cannot join itself.
    void shutdown() {
        removeAudioFrameClient(this);
        {
            std::lock_guard<std::mutex> lock(m);
            stopWorker = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
        removeAudioDeviceClient(this);
        std::lock_guard<std::mutex> lock(m);
        freeAL();
    }

    void freeAL() {
        if (!ctx) return;
        ThreadContextGuard guard(ctx);
        // The source has to let go of its buffers first, because OpenAL refuses to delete a buffer
        // that is still attached to a source.
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        alGetError();
        source = 0;
        buffers.clear();
        freeBuffers.clear();
        bufferFrames.clear();
        // The marks name buffers that are gone: a new device's buffers may bear the same numbers.
        passEndBuffers.clear();
        lastQueuedPending = false;
        ctx = nullptr;
        loaded = playing = false;
    }

    void audioDeviceWillClose() override {
        std::lock_guard<std::mutex> lock(m);
        freeAL();
        // With the decoder closed too, the file must be loaded again before play succeeds. The
        // volume, loop count and handler stay for that load.
        dec.close();
    }

    // Creates the source and buffers on first need, or again after a device closed. Whatever
    // fails, ctx stays null and nothing half made is kept, so a later load can try afresh.
    bool ensureAL() {
        if (ctx) return true;
        ALCcontext* current = alcGetCurrentContext();
        if (!current) return false;
        ALCcontext* c = companionContext(current);
        if (!c) c = current;  // not one of ours: share the listener
        ThreadContextGuard guard(c);
        // Drops any earlier error, so the checks below judge only the calls made here.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) { source = 0; return false; }
        buffers.assign(kQueueBuffers, 0);
        alGenBuffers(kQueueBuffers, buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source);
            source = 0;
            buffers.clear();
            return false;
        }
        freeBuffers.assign(buffers.begin(), buffers.end());
        alSourcef(source, AL_GAIN, vol);
        // Relative to the listener, the source stays at the listener's own position wherever that
        // moves, so mono music is neither panned nor faded by distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        ctx = c;
        addAudioDeviceClient(c, this);
        return true;
    }

    // Empties the queue and makes every buffer free again. Stopping comes first because it turns
    // all queued buffers into processed ones, and only those can be unqueued. The caller has made
    // ctx current.
    void unqueueAll() {
        alSourceStop(source);
        ALint queued = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        while (queued-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
        }
        alSourcei(source, AL_BUFFER, 0);
        alGetError();
        freeBuffers.assign(buffers.begin(), buffers.end());
        bufferFrames.clear();
        passEndBuffers.clear();
        lastQueuedPending = false;
    }

    // The decoder reached the end of a pass: it is heard to its end with the buffer queued last, or now
    // when nothing of the pass is still queued.
    void markPassEnd() {
        if (lastQueuedPending) passEndBuffers.insert(lastQueued);
        else ++passEndsHeard;
    }

    // Back to the first frame with the full loop count. passEndsHeard is left alone, so a pass end
    // counted just before the rewind still reaches the observer.
    void rewindLocked() {
        ThreadContextGuard guard(ctx);
        unqueueAll();
        dec.rewind();
        decoderEnded = false;
        decodeFailed = false;
        loopsLeft = loops;
        framesConsumed = 0;
    }

    // After a rewind: decodes and drops the frames before `seconds`, so the next queued frame is the one at
    // that time (exact whatever the codec's seeking). Past the end the pass has ended.
    void skipLocked(double seconds) {
        const int ch = dec.channels();
        const int rate = dec.sampleRate();
        if (ch <= 0 || rate <= 0) return;
        const double want = seconds * rate;
        // Rounds to the nearest frame and caps the count, as converting an infinite or huge double
        // would be undefined. At 44100 Hz, 0.5 seconds gives 22050 frames, dropped in reads of up
        // to 8192, 8192 and 5666.
        std::size_t left = want >= 1e12 ? static_cast<std::size_t>(1e12) : static_cast<std::size_t>(want + 0.5);
        scratch.resize(kChunkFrames * static_cast<std::size_t>(ch));
        while (left > 0) {
            const std::size_t got = dec.read(scratch.data(), left < kChunkFrames ? left : kChunkFrames);
            if (got == 0) {
                // Nothing is queued after the rewind, so the pass end counts at once. The loop
                // count is not consulted: a seek past the end finishes a looping player too.
                markPassEnd();
                if (dec.failed()) stopOnDecodeError();
                decoderEnded = true;
                break;
            }
            framesConsumed += got;
            left -= got;
        }
    }

    // The decoder stopped on an error. What was queued before it still plays (it has been heard in part
    // already, and the music should not cut off mid-buffer), but the pass ends there, unlooped, and the
    // finish reports failure.
    void stopOnDecodeError() {
        platform::systemLogf("music %s: %s; stopping after the part before it", path.c_str(),
                     dec.error().empty() ? "cannot read it again" : dec.error().c_str());
        decodeFailed = true;
        decoderEnded = true;
    }

    // Uncompressed music cut short plays the frames before the cut, on every pass; said once a pass.
    void noteKeptPrefix() {
        platform::systemLogf("music %s ends inside its sample data; playing the part before the cut",
                     path.c_str());
    }

    // One step under the lock; answers whether playing finished.
    bool serviceLocked() {
        // A paused player stops here, which keeps the state check below from starting its source
        // again.
        if (!loaded || !playing || !ctx) return false;
        ThreadContextGuard guard(ctx);
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
            if (alGetError() != AL_NO_ERROR) break;
            framesConsumed += bufferFrames[b];
            freeBuffers.push_back(b);
            // Done before the refill, which may hand out the same buffer again. If the decoder
            // then reports the end, markPassEnd knows the last frames were already heard.
            if (b == lastQueued) lastQueuedPending = false;
            if (passEndBuffers.erase(b) != 0) ++passEndsHeard;
        }
        const int ch = dec.channels();
        while (!freeBuffers.empty() && !decoderEnded && ch > 0) {
            scratch.resize(kChunkFrames * static_cast<std::size_t>(ch));
            std::size_t got = dec.read(scratch.data(), kChunkFrames);
            if (got == 0) {
                markPassEnd();
                // Failure is tested before the loop count, so a damaged file is not started over.
                if (dec.failed()) { stopOnDecodeError(); break; }
                if (dec.truncated()) noteKeptPrefix();
                // With loops at 2, loopsLeft goes 2, 1, 0 over the first two pass ends and the
                // third one finishes: three passes in all. A negative count never runs down.
                if (loops < 0 || loopsLeft > 0) {
                    if (loopsLeft > 0) --loopsLeft;
                    // Only the decoder rewinds. The old pass's buffers stay queued and the new
                    // pass's frames line up behind them, so the turn has no gap.
                    if (!dec.rewind()) { stopOnDecodeError(); break; }
                    std::size_t again = dec.read(scratch.data(), kChunkFrames);
                    // Without this check a file with no frames would rewind forever.
                    if (again == 0) {  // nothing to loop
                        if (dec.failed()) stopOnDecodeError();
                        decoderEnded = true;
                        break;
                    }
                    got = again;
                } else {
                    decoderEnded = true;
                    break;
                }
            }
            ALuint b = freeBuffers.front();
            freeBuffers.pop_front();
            alBufferData(b, ch == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, scratch.data(),
                         static_cast<ALsizei>(got * ch * sizeof(int16_t)), dec.sampleRate());
            alSourceQueueBuffers(source, 1, &b);
            if (alGetError() != AL_NO_ERROR) {
                freeBuffers.push_back(b);
                break;
            }
            bufferFrames[b] = got;
            lastQueued = b;
            lastQueuedPending = true;
        }
        ALint state = 0, queued = 0;
        // Read after the refill, so a source that ran dry is restarted when new data arrived and
        // finished only when none is left. Playing a stopped source begins at the head of its
        // queue, which is why the heard buffers are taken off first.
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING) {
            if (queued > 0) {
                alSourcePlay(source);  // first start, resume, or restart after an underrun
                alGetError();
            } else if (decoderEnded) {
                playing = false;
                // Must precede the rewind, which clears decodeFailed.
                finishedOk = !decodeFailed;
                rewindLocked();  // a finished player starts again from the beginning
                return true;
            }
        }
        return false;
    }

    // Called by each successful load, but starts at most one thread, which then serves later files
    // as well.
    void startWorker() {
        if (worker.joinable() || drive != Drive::Worker) return;
        worker = startThread([this] {
            std::unique_lock<std::mutex> lock(m);
            while (!stopWorker) {
                // Releases m while waiting, so other calls get in. Only shutdown notifies;
                // otherwise a step runs about every 10 ms, far shorter than the full queue lasts.
                wake.wait_for(lock, std::chrono::milliseconds(10));
                if (stopWorker) break;
                bool finished = serviceLocked();
                const int ends = std::exchange(passEndsHeard, 0);
                if (ends > 0 || (finished && onFinish)) {
                    auto handler = finished ? onFinish : nullptr;
                    bool ok = finishedOk;
                    std::string file = path;
                    // stopWorker may be set while the callbacks run unlocked; the loop condition
                    // sees it after locking again.
                    lock.unlock();
                    tellPassEnds(file, ends);
                    if (handler) handler(ok);
                    lock.lock();
                }
            }
        });
    }
};

void StreamingPlayer::setDefaultDrive(Drive drive) { gDefaultDrive = drive; }
StreamingPlayer::Drive StreamingPlayer::defaultDrive() { return gDefaultDrive; }

void StreamingPlayer::setPassEndObserver(std::function<void(const std::string& path)> observer) {
    std::lock_guard<std::mutex> lock(gPassObserverMutex);
    gPassObserver = std::move(observer);
}

StreamingPlayer::StreamingPlayer() : _impl(std::make_shared<Impl>()) {
    Drive d = gDefaultDrive;
    // Only Worker gives way to Frames; Manual stays as chosen. Registering needs the shared
    // pointer, so it happens here and not in Impl's constructor.
    if (d == Drive::Worker && audioFollowsFrames()) d = Drive::Frames;
    _impl->drive = d;
    if (d == Drive::Frames) addAudioFrameClient(_impl);
}

StreamingPlayer::Drive StreamingPlayer::drive() const { return _impl->drive; }

// The frame clients were handed the shared pointer too, so Impl might outlive this object; the
// explicit shutdown ends thread and sound now.
StreamingPlayer::~StreamingPlayer() { _impl->shutdown(); }

// Drops the previous file before opening the new one, so after a failure nothing is loaded.
// Success leaves the player silent until play.
bool StreamingPlayer::load(const std::string& path) {
    Impl& s = *_impl;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (s.ctx) {
            ThreadContextGuard guard(s.ctx);
            s.unqueueAll();
        }
        s.loaded = s.playing = false;
        s.dec.close();
        if (!s.dec.open(path)) {
            platform::systemLogf("music %s refused: %s", path.c_str(), s.dec.error().c_str());
            return false;
        }
        s.path = path;
        s.decodeFailed = false;
        if (!s.ensureAL()) {
            s.dec.close();
            return false;
        }
        s.loaded = true;
        s.decoderEnded = false;
        s.loopsLeft = s.loops;
        s.framesConsumed = 0;
    }
    s.startWorker();
    return true;
}

bool StreamingPlayer::isLoaded() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->loaded;
}

bool StreamingPlayer::play() {
    Impl& s = *_impl;
    std::function<void(bool)> handler;
    bool ok = true;
    int ends = 0;
    std::string file;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (!s.loaded) return false;
        s.playing = true;
        // Fills the queue and starts the source at once, without waiting for the drive. A file
        // with no frames finishes right here, so the handler can run on the caller's thread while
        // play still answers true.
        if (s.serviceLocked()) {
            handler = s.onFinish;
            ok = s.finishedOk;
        }
        ends = std::exchange(s.passEndsHeard, 0);
        file = s.path;
    }
    tellPassEnds(file, ends);
    if (handler) handler(ok);
    return true;
}

void StreamingPlayer::pause() {
    Impl& s = *_impl;
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.loaded) return;
    // Cleared under the same lock as the pause below, so no service step can restart the source in
    // between. The queued buffers stay, which keeps the position.
    s.playing = false;
    ThreadContextGuard guard(s.ctx);
    alSourcePause(s.source);
    alGetError();
}

void StreamingPlayer::stop() { pause(); }

// Stays true after the last frame until a service step notices the end; in Manual drive that takes
// a pump.
bool StreamingPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->loaded && _impl->playing;
}

void StreamingPlayer::setCurrentTime(double seconds) {
    Impl& s = *_impl;
    std::function<void(bool)> handler;
    bool ok = true;
    int ends = 0;
    std::string file;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (!s.loaded || !(seconds >= 0.0)) return;  // negative or not a number: ignored
        s.rewindLocked();
        if (seconds > 0.0) s.skipLocked(seconds);
        // A playing source is refilled from the new position at once. When paused this does
        // nothing, so after a seek past the end the finish comes with the next play.
        if (s.serviceLocked()) {
            handler = s.onFinish;
            ok = s.finishedOk;
        }
        ends = std::exchange(s.passEndsHeard, 0);
        file = s.path;
    }
    tellPassEnds(file, ends);
    if (handler) handler(ok);
}

std::size_t StreamingPlayer::framesPlayed() const {
    Impl& s = *_impl;
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.loaded || !s.ctx) return 0;
    ThreadContextGuard guard(s.ctx);
    ALint offset = 0;
    alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
    alGetError();
    // The offset counts from the head of the queue, including heard buffers not yet taken off, so
    // nothing is counted twice: 16384 consumed frames and an offset of 1000 give 17384.
    return s.framesConsumed + static_cast<std::size_t>(offset > 0 ? offset : 0);
}

void StreamingPlayer::setVolume(float volume) {
    Impl& s = *_impl;
    std::lock_guard<std::mutex> lock(s.m);
    // Kept even with no source yet; ensureAL sends it when it creates one.
    s.vol = volume;
    if (!s.ctx) return;
    ThreadContextGuard guard(s.ctx);
    alSourcef(s.source, AL_GAIN, volume < 0.0f ? 0.0f : volume);
    alGetError();
}

float StreamingPlayer::volume() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->vol;
}

void StreamingPlayer::setNumberOfLoops(int loops) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->loops = loops;
    // A change in mid-play counts from the current pass: setting 1 now gives the rest of this pass
    // and one more.
    _impl->loopsLeft = loops;
}

int StreamingPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->loops;
}

// A step that already copied the old handler may still call it once after this returns.
void StreamingPlayer::setFinishHandler(std::function<void(bool successfully)> handler) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->onFinish = std::move(handler);
}

bool StreamingPlayer::pump() { return _impl->service(); }

}  // namespace platform
