// A player for long sounds (music): decodes a file piece by piece and streams it through a queue of
// OpenAL buffers on a source of its own, with volume, a loop count and a notice when it finishes.
//
// Usage:
//   StreamingPlayer p;                  // after the sound engine made its OpenAL context current
//   if (p.load("music.m4a")) { p.setNumberOfLoops(-1); p.play(); }
//   p.setFinishHandler([](bool ok){ ... });  // called from `pump`, i.e. on the worker thread in Worker drive
//
// A file that cannot be opened (see platform::decodeAudioFile for what the decoder accepts) is refused by
// `load`, with the reason logged. A stream that stops on a decode error mid-way (a cut or damaged
// compressed file) plays what was decoded before the error, then ends that pass without looping, logs the
// error and calls the finish handler with `false`. Uncompressed data cut short plays the part before the
// cut on every pass (logged), like the effects' readers keep it.
//
// Drive: with `Drive::Worker` (the default) a thread decodes and keeps the queue filled; with
// `Drive::Manual` nothing happens until `pump()` is called, which makes tests deterministic (render some
// loopback frames, pump, repeat); with `Drive::Frames` the player is one of the frame clients that
// `platform::advanceAudio` services once a frame, on the frames' thread. A player made while the sound
// follows the frames (`platform::setAudioFollowsFrames`) takes `Frames` instead of `Worker`. The player plays in a companion context of the current context's device,
// so the effects' listener gain does not change the music's volume. When the device closes, the player
// frees its OpenAL objects and goes quiet.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class StreamingPlayer {
public:
    enum class Drive { Worker, Manual, Frames };
    // Drive of players created from now on.
    static void setDefaultDrive(Drive drive);
    static Drive defaultDrive();
    // Told, with the player's file, each time a pass of any player ends as heard: the last frame of the
    // pass was mixed (a looping player's every turn, a finished one's last). Called where the player is
    // serviced, before that service's finish handler; outside the player's lock. Empty: none.
    static void setPassEndObserver(std::function<void(const std::string& path)> observer);

    StreamingPlayer();
    ~StreamingPlayer();
    StreamingPlayer(const StreamingPlayer&) = delete;
    StreamingPlayer& operator=(const StreamingPlayer&) = delete;

    Drive drive() const;

    // Opens the file (resolved path). False when it cannot be decoded or no OpenAL context is current.
    bool load(const std::string& path);
    bool isLoaded() const;

    // Starts or continues from the current position. False when nothing is loaded.
    bool play();
    // Stops output and keeps the position.
    void pause();
    // Stops output and keeps the position (as the phone's player does; `setCurrentTime(0)` rewinds).
    void stop();
    bool isPlaying() const;
    // Moves the position to `seconds` from the start (0 rewinds); a time past the end ends the pass. The
    // playing state is kept. Negative values are ignored.
    void setCurrentTime(double seconds);
    // Frames played since the start of the current pass, counting frames skipped by a seek (approximate
    // while playing).
    std::size_t framesPlayed() const;

    void setVolume(float volume);
    float volume() const;
    // -1 forever, 0 once, n: n more times.
    void setNumberOfLoops(int loops);
    int numberOfLoops() const;

    // Called when a pass ends: `successfully` is false when it ended on a decode error.
    void setFinishHandler(std::function<void(bool successfully)> handler);

    // One service step: refill the queue, restart after an underrun, detect the end. Called by the worker
    // thread, or by tests in Manual drive. Answers whether the finish handler was called.
    bool pump();

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace platform
