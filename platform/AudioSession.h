// The application's audio session: a category, an activation state, whether other audio plays, and the
// output route. The desktop has no session to negotiate with, so this stand-in keeps the category and
// activation it is given, reports no other audio and a speaker route; tests can change what it reports.
//
// Usage:
//   platform::AudioSession& s = platform::AudioSession::shared();
//   s.setCategory(platform::AVAudioSessionCategoryAmbient);
//   bool other = s.isOtherAudioPlaying();
#pragma once

#include <string>

namespace platform {

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSession {
public:
    static AudioSession& shared();

    // Answers success; a failing session (tests) changes nothing.
    bool setCategory(const std::string& category);
    const std::string& category() const { return _category; }
    bool setActive(bool active);
    bool isActive() const { return _active; }
    bool isOtherAudioPlaying() const { return _otherAudioPlaying; }
    // The output route's name; empty means no route.
    const std::string& route() const { return _route; }

    // Test seams.
    void setOtherAudioPlaying(bool playing) { _otherAudioPlaying = playing; }
    void setRoute(const std::string& route) { _route = route; }
    // The next `count` activation calls fail.
    void failNextActivations(int count) { _failActivations = count; }
    int activationCalls() const { return _activationCalls; }
    int categoryCalls() const { return _categoryCalls; }
    // Back to the state of a fresh process.
    void reset();

private:
    std::string _category = AVAudioSessionCategorySoloAmbient;
    std::string _route = "Speaker";
    bool _active = false;
    bool _otherAudioPlaying = false;
    int _failActivations = 0;
    int _activationCalls = 0;
    int _categoryCalls = 0;
};

}  // namespace platform
