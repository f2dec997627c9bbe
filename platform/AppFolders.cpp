/*
 * Works out the application's folder paths from overrides, environment variables and defaults, in
 * that order. The overrides and the set of homes already prepared sit in one shared object behind
 * a mutex. The home, Documents, Library and tmp getters go through preparedHome, which makes the
 * folders before answering; the bundle path is only computed. The mutex is not recursive, so no
 * function may call another that locks it while holding it.
 */
#include "platform/AppFolders.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "platform/Environment.h"

namespace platform {

namespace {
constexpr const char* kAppFolderName = "obel";

struct Overrides {
    std::mutex mutex;
    // Empty means no override.
    std::string home, bundle;
    std::set<std::string> prepared;  // homes whose folders were made
};
Overrides& overrides() {
    static Overrides o;
    return o;
}

// With only HOME=/home/a set, this gives /home/a/.local/share/obel. OBEL_HOME_DIR is taken as it
// stands, without the folder name added.
std::string defaultHome() {
    std::string env = envOr("OBEL_HOME_DIR", "");
    if (!env.empty()) return env;
    std::string data = envOr("XDG_DATA_HOME", "");
    if (data.empty()) data = envOr("HOME", "/tmp") + "/.local/share";
    return data + "/" + kAppFolderName;
}

std::string defaultBundle() {
    std::string env = envOr("OBEL_BUNDLE_DIR", "");
    if (!env.empty()) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the result is a relative path, which depends on the working
    // directory.
    if (ec) return "bundle";
    return (exe.parent_path() / "bundle").string();
}

void makeFolder(const std::string& path) {
    std::error_code ec;
    // A folder that already exists keeps its mode. For a new one, chmod reaches only the last
    // folder of the path, not parents created along the way.
    if (std::filesystem::is_directory(path, ec)) return;
    std::filesystem::create_directories(path, ec);
    if (!ec) ::chmod(path.c_str(), 0700);
}

// The home path, with its folders made once per distinct home.
std::string preparedHome() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    std::string home = o.home.empty() ? defaultHome() : o.home;
    // The home is recorded before its folders are made, so a failed attempt is not repeated until
    // setApplicationHomePath clears the set. The home comes first in order to get its own 0700.
    if (o.prepared.insert(home).second) {
        makeFolder(home);
        for (const char* sub : {"/Documents", "/Library", "/tmp"}) makeFolder(home + sub);
    }
    return home;
}
}  // namespace

std::string applicationHomePath() { return preparedHome(); }
std::string applicationDocumentsPath() { return preparedHome() + "/Documents"; }
std::string applicationLibraryPath() { return preparedHome() + "/Library"; }
std::string applicationTmpPath() { return preparedHome() + "/tmp"; }

std::string bundleResourcePath() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.bundle.empty() ? defaultBundle() : o.bundle;
}

std::string userDefaultsPath() {
    bool homeSet;
    {
        // The lock ends with this block because applicationLibraryPath below takes the same mutex
        // and would deadlock.
        Overrides& o = overrides();
        std::lock_guard<std::mutex> lock(o.mutex);
        homeSet = !o.home.empty();
    }
    if (homeSet || !envOr("OBEL_HOME_DIR", "").empty()) return applicationLibraryPath() + "/Preferences/defaults.plist";
    std::string config = envOr("XDG_CONFIG_HOME", "");
    if (config.empty()) config = envOr("HOME", "/tmp") + "/.config";
    return config + "/" + kAppFolderName + "/defaults.plist";
}

void setApplicationHomePath(const std::string& path) {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.home = path;
    // A later request for the same home makes its folders again (a test may have removed them).
    o.prepared.clear();
}

void setBundleResourcePath(const std::string& path) {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.bundle = path;
}

ScopedApplicationHome::ScopedApplicationHome(const std::string& home, const std::string& bundle)
    : _bundleSet(!bundle.empty()) {
    {
        // Both old values are read under one lock, which is released before the setters take it
        // again.
        Overrides& o = overrides();
        std::lock_guard<std::mutex> lock(o.mutex);
        _savedHome = o.home;
        _savedBundle = o.bundle;
    }
    setApplicationHomePath(home);
    if (_bundleSet) setBundleResourcePath(bundle);
}

ScopedApplicationHome::~ScopedApplicationHome() {
    // An empty saved home brings back the default. The bundle is restored only if this object
    // replaced it, so otherwise a change made during the scope stays.
    setApplicationHomePath(_savedHome);
    if (_bundleSet) setBundleResourcePath(_savedBundle);
}

}  // namespace platform
