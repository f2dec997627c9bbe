/*
 * Answers what textures the device supports, from an override if one is set and otherwise from
 * CCConfiguration, asked afresh on each call. One mutex guards the override.
 */
#include <mutex>
#include <optional>

#include "director/CCConfiguration.h"
#include "render/CCTexturePixelFormat.h"

namespace {
std::mutex& capsLock() {
    static std::mutex m;
    return m;
}
std::optional<CCTextureDeviceCaps>& overrideCaps() {
    static std::optional<CCTextureDeviceCaps> c;
    return c;
}
}  // namespace

CCTextureDeviceCaps ccTextureDeviceCaps() {
    {
        // The scope ends the lock before CCConfiguration is asked, so its code never runs under
        // this mutex.
        std::lock_guard<std::mutex> lock(capsLock());
        if (overrideCaps()) return *overrideCaps();
    }
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    CCTextureDeviceCaps caps;
    caps.supportsNPOT = conf->supportsNPOT();
    caps.supportsPVRTC = conf->supportsPVRTC();
    caps.supportsBGRA8888 = conf->supportsBGRA8888();
    caps.supportsShareableVAO = conf->supportsShareableVAO();
    caps.maxTextureSize = conf->maxTextureSize();
    caps.OSVersion = conf->OSVersion();
    return caps;
}

// Copies the given values; null removes the override.
void ccSetTextureDeviceCapsOverride(const CCTextureDeviceCaps* caps) {
    std::lock_guard<std::mutex> lock(capsLock());
    if (caps) overrideCaps() = *caps;
    else overrideCaps().reset();
}
