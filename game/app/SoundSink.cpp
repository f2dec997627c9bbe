/*
 * Carries sound requests either straight to the engine or into a list that can be queried
 * afterwards. The recording sink passes a request on to its optional forward sink first, then
 * stamps and stores it through `record`, and last updates the music name or volume it mirrors. It
 * hands out effect ids of its own and maps them to the forward sink's ids, so a later stop reaches
 * the right sound. The counting methods read the stored list alone, while the music and volumes
 * are followed separately and survive clearing it.
 */
#include "app/SoundSink.h"

#include "director/CCDirectorDisplayLink.h"
#include "sound/SimpleAudioEngine.h"

// ---- EngineSoundSink ----------------------------------------------------------------------------------
// The shared engine is looked up on every call: it may have been ended and made again meanwhile.

uint32_t EngineSoundSink::playEffect(const std::string& file) {
    return SimpleAudioEngine::sharedEngine()->playEffect(file);
}
uint32_t EngineSoundSink::playEffect(const std::string& file, float pitch, float pan, float gain) {
    return SimpleAudioEngine::sharedEngine()->playEffect(file, pitch, pan, gain);
}
void EngineSoundSink::stopEffect(uint32_t soundId) { SimpleAudioEngine::sharedEngine()->stopEffect(soundId); }
void EngineSoundSink::playBackgroundMusic(const std::string& file, bool loop) {
    SimpleAudioEngine::sharedEngine()->playBackgroundMusic(file, loop);
}
void EngineSoundSink::stopBackgroundMusic() { SimpleAudioEngine::sharedEngine()->stopBackgroundMusic(); }
void EngineSoundSink::setEffectsVolume(float volume) { SimpleAudioEngine::sharedEngine()->setEffectsVolume(volume); }
void EngineSoundSink::setBackgroundMusicVolume(float volume) {
    SimpleAudioEngine::sharedEngine()->setBackgroundMusicVolume(volume);
}

// ---- RecordingSoundSink -------------------------------------------------------------------------------

bool RecordingSoundSink::initWithForward(SoundSink* forward) {
    _forward = forward;
    // The cast yields null when the director is not the display-link kind; the time is then 0.
    _clock = [] {
        auto* d = dynamic_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        return d ? d->lastDisplayTime() : 0.0;
    };
    return true;
}

// Answers a reference for the caller to complete at once: the next `push_back` may move the stored
// requests, and without keeping, the next request overwrites the single `_dropped` slot.
RecordingSoundSink::Request& RecordingSoundSink::record(Kind kind, const std::string& name) {
    Request r{kind, name};
    r.time = _clock ? _clock() : 0;
    if (!_keepsRequests) {
        _dropped = r;
        return _dropped;
    }
    _requests.push_back(r);
    return _requests.back();
}

// The caller gets this sink's id, counted from 1, not the forward sink's. If the forward sink
// answers 57 to the first play, the caller gets 1 and the map holds 1 → 57, so `stopEffect(1)`
// forwards 57 but records 1.
uint32_t RecordingSoundSink::playEffect(const std::string& file) {
    const uint32_t forwarded = _forward ? _forward->playEffect(file) : 0;
    Request& r = record(Kind::Effect, file);
    r.soundId = _nextId++;
    if (_forward) _forwardIds[r.soundId] = forwarded;
    return r.soundId;
}

uint32_t RecordingSoundSink::playEffect(const std::string& file, float pitch, float pan, float gain) {
    const uint32_t forwarded = _forward ? _forward->playEffect(file, pitch, pan, gain) : 0;
    Request& r = record(Kind::EffectPitch, file);
    r.pitch = pitch;
    r.pan = pan;
    r.gain = gain;
    r.soundId = _nextId++;
    if (_forward) _forwardIds[r.soundId] = forwarded;
    return r.soundId;
}

void RecordingSoundSink::stopEffect(uint32_t soundId) {
    // The forward sink has ids of its own.
    if (_forward)
        if (auto it = _forwardIds.find(soundId); it != _forwardIds.end()) _forward->stopEffect(it->second);
    // Recorded even for an id that was never handed out; only the forwarding depends on the map.
    record(Kind::StopEffect).soundId = soundId;
}

void RecordingSoundSink::playBackgroundMusic(const std::string& file, bool loop) {
    if (_forward) _forward->playBackgroundMusic(file, loop);
    record(Kind::Music, file).loop = loop;
    _music = file;
}

void RecordingSoundSink::stopBackgroundMusic() {
    if (_forward) _forward->stopBackgroundMusic();
    record(Kind::StopMusic);
    // With the name empty, `musicPassEnded` ignores a late end of the stopped track.
    _music.clear();
}

void RecordingSoundSink::setEffectsVolume(float volume) {
    if (_forward) _forward->setEffectsVolume(volume);
    record(Kind::EffectsVolume).volume = volume;
    _effectsVolume = volume;
}

void RecordingSoundSink::setBackgroundMusicVolume(float volume) {
    if (_forward) _forward->setBackgroundMusicVolume(volume);
    record(Kind::MusicVolume).volume = volume;
    _musicVolume = volume;
}

bool RecordingSoundSink::musicPassEnded(const std::string& path) {
    if (_music.empty()) return false;
    // The size test comes first so that the subtraction cannot wrap below zero. For the music
    // "bg1.m4a" (7 characters), "/res/bg1.m4a" matches since index 12 - 7 - 1 = 4 holds "/", while
    // "/res/xbg1.m4a" has "x" at index 5 and is refused.
    const bool same = path == _music || (path.size() > _music.size() && path[path.size() - _music.size() - 1] == '/' &&
                                         path.compare(path.size() - _music.size(), _music.size(), _music) == 0);
    if (!same) return false;
    record(Kind::MusicEnd, _music);
    return true;
}

int RecordingSoundSink::musicEnds() const {
    int n = 0;
    for (const Request& r : _requests)
        if (r.kind == Kind::MusicEnd) ++n;
    return n;
}

// Counts kept requests only, so `clear` starts the count again from 0.
int RecordingSoundSink::effectCount(const std::string& file) const {
    int n = 0;
    for (const Request& r : _requests)
        if ((r.kind == Kind::Effect || r.kind == Kind::EffectPitch) && r.name == file) ++n;
    return n;
}

std::vector<std::string> RecordingSoundSink::effects() const {
    std::vector<std::string> out;
    for (const Request& r : _requests)
        if (r.kind == Kind::Effect || r.kind == Kind::EffectPitch) out.push_back(r.name);
    return out;
}

int RecordingSoundSink::musicStarts(const std::string& file) const {
    int n = 0;
    for (const Request& r : _requests)
        if (r.kind == Kind::Music && r.name == file) ++n;
    return n;
}

std::vector<uint32_t> RecordingSoundSink::stoppedEffects() const {
    std::vector<uint32_t> out;
    for (const Request& r : _requests)
        if (r.kind == Kind::StopEffect) out.push_back(r.soundId);
    return out;
}
