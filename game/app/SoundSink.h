// Where the game's sound requests go. The sound manager talks to a sink instead of the engine's audio
// facade directly, so that tests (the manager's and every screen's) can check what was asked for without
// listening:
//
//   auto* rec = RecordingSoundSink::sink();              // records; plays nothing
//   SoundManager::setSoundSink(rec);
//   … play …
//   EXPECT_EQ(rec->effectCount("levelgold.mp3"), 3);
//   EXPECT_EQ(rec->music(), "bg_time.mp3");
//
// EngineSoundSink (the default) forwards everything to SimpleAudioEngine::sharedEngine().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/NSObject.h"

class SoundSink : public NSObject {
public:
    // The engine's effect id (0 when none could play).
    virtual uint32_t playEffect(const std::string& file) = 0;
    virtual uint32_t playEffect(const std::string& file, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(uint32_t soundId) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
};

class EngineSoundSink : public SoundSink {
public:
    static EngineSoundSink* sink() { return obelCreate<EngineSoundSink>(); }
    uint32_t playEffect(const std::string& file) override;
    uint32_t playEffect(const std::string& file, float pitch, float pan, float gain) override;
    void stopEffect(uint32_t soundId) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void setEffectsVolume(float volume) override;
    void setBackgroundMusicVolume(float volume) override;
};

class RecordingSoundSink : public SoundSink {
public:
    // MusicEnd is not a request: the music's player heard a pass of the track to its end (see musicPassEnded).
    enum class Kind { Effect, EffectPitch, StopEffect, Music, StopMusic, EffectsVolume, MusicVolume, MusicEnd };
    struct Request {
        Kind kind;
        std::string name;   // the file; empty for stops and volumes
        float pitch = 1, pan = 0, gain = 1;
        bool loop = false;
        uint32_t soundId = 0;  // the id answered to a play, or the id asked to stop
        float volume = 0;
        double time = 0;    // the clock's reading at the request
    };

    // `forward` (optional, retained) also receives every request, e.g. the engine sink, so that a
    // recorded run can still be heard.
    static RecordingSoundSink* sink(SoundSink* forward = nullptr) {
        return obelCreate<RecordingSoundSink>([&](RecordingSoundSink* s) { return s->initWithForward(forward); });
    }
    bool initWithForward(SoundSink* forward);

    // The time stamped on each request; by default the director's last frame time (the frame clock that
    // tests drive), 0 when the director has no frame loop.
    void setClock(std::function<double()> clock) { _clock = std::move(clock); }

    uint32_t playEffect(const std::string& file) override;
    uint32_t playEffect(const std::string& file, float pitch, float pan, float gain) override;
    void stopEffect(uint32_t soundId) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void setEffectsVolume(float volume) override;
    void setBackgroundMusicVolume(float volume) override;

    // The player of the music (the forward sink's engine) reached the end of a pass of `path`, a looping
    // track's turn or a single pass's end: recorded as a MusicEnd of the music when `path` is the music's
    // file (its name as asked for, or a path ending in "/" and that name), ignored otherwise (another
    // player's track, or a track stopped since). Answers whether it was recorded.
    bool musicPassEnded(const std::string& path);
    // Ends of the music recorded.
    int musicEnds() const;

    const std::vector<Request>& requests() const { return _requests; }
    // Forgets the requests; the music and volumes stay as they are.
    void clear() { _requests.clear(); }
    // Whether requests are kept (by default they are). A sink that only stands in for the speakers of a
    // long run keeps none, so it does not grow; it still answers ids and follows the music and volumes.
    void setKeepsRequests(bool keep) {
        _keepsRequests = keep;
        if (!keep) _requests.clear();
    }
    bool keepsRequests() const { return _keepsRequests; }
    // Effect plays of the file (with or without pitch).
    int effectCount(const std::string& file) const;
    // The names of the effects played, in order.
    std::vector<std::string> effects() const;
    // The music last started and not stopped since ("" when none).
    const std::string& music() const { return _music; }
    // Music starts of the file.
    int musicStarts(const std::string& file) const;
    float effectsVolume() const { return _effectsVolume; }
    float musicVolume() const { return _musicVolume; }
    // Ids stopped, in order.
    std::vector<uint32_t> stoppedEffects() const;

private:
    Request& record(Kind kind, const std::string& name = std::string());

    std::vector<Request> _requests;
    bool _keepsRequests = true;
    Request _dropped{Kind::Effect, {}};  // the request being answered when none are kept
    std::function<double()> _clock;
    Ref<SoundSink> _forward;
    std::map<uint32_t, uint32_t> _forwardIds;  // recorded id → the forward sink's id
    uint32_t _nextId = 1;
    std::string _music;
    float _effectsVolume = 1, _musicVolume = 1;
};
