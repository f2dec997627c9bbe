// Device profiles: the screen, scale, idiom and system version the program pretends to run on.
//
//   auto p = platform::profileFromCommandLine(argc, argv);   // --profile NAME, else OBEL_DEVICE, else phone@2x
//   platform::setCurrentProfile(*p);
//   platform::currentProfile().pixelWidth();                  // 640 for phone@2x
//
// Names: phone (320x480), phone@2x, tall (320x568, 640x1136 screen mode), tall@2x, tablet (768x1024),
// tablet@2x. Every profile reports the system version "6.1.0".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class InterfaceIdiom { Phone, Pad };

struct DeviceProfile {
    std::string name;
    int pointsWidth = 320;   // portrait screen size in points
    int pointsHeight = 480;
    float scale = 2.0f;      // screen scale (points to pixels)
    int preferredModeWidth = 640;  // the screen's preferred mode in pixels
    int preferredModeHeight = 960;
    InterfaceIdiom idiom = InterfaceIdiom::Phone;
    std::string systemVersion = "6.1.0";
    // Height in points of the system status bar above the app; the game runs with it hidden (0).
    float statusBarHeight = 0;

    int pixelWidth() const { return static_cast<int>(pointsWidth * scale); }
    int pixelHeight() const { return static_cast<int>(pointsHeight * scale); }
};

constexpr const char* kDefaultProfileName = "phone@2x";

std::optional<DeviceProfile> profileNamed(const std::string& name);
std::vector<std::string> profileNames();

// "--profile NAME" (or "--profile=NAME") from the arguments, else OBEL_DEVICE, else the default.
// An unknown name answers nullopt (the caller reports it).
std::optional<DeviceProfile> profileFromCommandLine(int argc, char** argv);
std::optional<DeviceProfile> profileFromEnvironment();

// The profile the running program uses. Starts as OBEL_DEVICE's profile, or the default.
const DeviceProfile& currentProfile();
void setCurrentProfile(const DeviceProfile& profile);

// Sets a profile for a scope and restores the previous one (tests).
class ScopedDeviceProfile {
public:
    explicit ScopedDeviceProfile(const DeviceProfile& p) : _saved(currentProfile()) { setCurrentProfile(p); }
    explicit ScopedDeviceProfile(const std::string& name) : ScopedDeviceProfile(*profileNamed(name)) {}
    ~ScopedDeviceProfile() { setCurrentProfile(_saved); }
    ScopedDeviceProfile(const ScopedDeviceProfile&) = delete;
    ScopedDeviceProfile& operator=(const ScopedDeviceProfile&) = delete;

private:
    DeviceProfile _saved;
};

}  // namespace platform
