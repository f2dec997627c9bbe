/*
 * Keeps a fixed table of device profiles and the one the program currently uses. A choice goes
 * from the command line to the environment to the default name, and ends in a lookup by exact
 * name. The current profile is a separate copy, taken from the environment on first use and
 * replaced by setCurrentProfile.
 */
#include "platform/DeviceProfile.h"

#include <cstring>
#include <mutex>

#include "platform/Environment.h"

namespace platform {

namespace {
// The system version and status bar height are not set here and keep the struct's defaults.
DeviceProfile make(const char* name, int w, int h, float scale, int modeW, int modeH, InterfaceIdiom idiom) {
    DeviceProfile p;
    p.name = name;
    p.pointsWidth = w;
    p.pointsHeight = h;
    p.scale = scale;
    p.preferredModeWidth = modeW;
    p.preferredModeHeight = modeH;
    p.idiom = idiom;
    return p;
}

const std::vector<DeviceProfile>& allProfiles() {
    static const std::vector<DeviceProfile> profiles = {
        make("phone", 320, 480, 1, 320, 480, InterfaceIdiom::Phone),
        make("phone@2x", 320, 480, 2, 640, 960, InterfaceIdiom::Phone),
        // The tall phone's screen mode is 640x1136 whatever scale the program runs at.
        make("tall", 320, 568, 1, 640, 1136, InterfaceIdiom::Phone),
        make("tall@2x", 320, 568, 2, 640, 1136, InterfaceIdiom::Phone),
        make("tablet", 768, 1024, 1, 768, 1024, InterfaceIdiom::Pad),
        make("tablet@2x", 768, 1024, 2, 1536, 2048, InterfaceIdiom::Pad),
    };
    return profiles;
}

std::mutex& profileMutex() {
    static std::mutex m;
    return m;
}
DeviceProfile& storedProfile() {
    // The argument of value_or is evaluated even when the environment names a known profile, so
    // the table must keep an entry called kDefaultProfileName. An unknown OBEL_DEVICE ends up as
    // that default here.
    static DeviceProfile p = profileFromEnvironment().value_or(*profileNamed(kDefaultProfileName));
    return p;
}
}  // namespace

std::optional<DeviceProfile> profileNamed(const std::string& name) {
    for (const auto& p : allProfiles())
        if (p.name == name) return p;
    return std::nullopt;
}

std::vector<std::string> profileNames() {
    std::vector<std::string> names;
    for (const auto& p : allProfiles()) names.push_back(p.name);
    return names;
}

std::optional<DeviceProfile> profileFromEnvironment() {
    return profileNamed(envOr("OBEL_DEVICE", kDefaultProfileName));
}

std::optional<DeviceProfile> profileFromCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // As the last argument, --profile has no value and is passed over, which leaves the choice
        // to the environment.
        if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) return profileNamed(argv[i + 1]);
        // Ten is the length of "--profile=", so "--profile=tall" looks up "tall".
        if (std::strncmp(argv[i], "--profile=", 10) == 0) return profileNamed(argv[i] + 10);
    }
    return profileFromEnvironment();
}

const DeviceProfile& currentProfile() {
    std::lock_guard<std::mutex> lock(profileMutex());
    return storedProfile();
}

void setCurrentProfile(const DeviceProfile& profile) {
    std::lock_guard<std::mutex> lock(profileMutex());
    storedProfile() = profile;
}

}  // namespace platform
