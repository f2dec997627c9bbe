/*
 * Keeps the category and activation asked of one process-wide session and counts the calls,
 * refused activations included, until `reset` puts a fresh session in its place.
 */
#include "platform/AudioSession.h"

namespace platform {

AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category) {
    ++_categoryCalls;
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    ++_activationCalls;
    if (_failActivations > 0) {
        --_failActivations;
        return false;
    }
    _active = active;
    return true;
}

void AudioSession::reset() { *this = AudioSession(); }

}  // namespace platform
