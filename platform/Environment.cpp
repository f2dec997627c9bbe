/*
 * Answers questions about the process from its environment variables and finds the documents
 * folder. The variables are read again on each call; the one stored value is the folder override,
 * which its setter and documentsDirectory share under a mutex.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform {
bool isHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0) return true;
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return !(d && *d) && !(w && *w);
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

namespace {
std::mutex gFoldersMutex;
std::string gDocumentsOverride;
}  // namespace

std::string documentsDirectory() {
    std::string dir;
    {
        // The lock covers only the copy, so the file system work below runs without it.
        std::lock_guard<std::mutex> lock(gFoldersMutex);
        dir = gDocumentsOverride;
    }
    if (dir.empty()) dir = envOr("OBEL_DOCUMENTS_DIR", "");
    if (dir.empty()) {
        std::string data = envOr("XDG_DATA_HOME", "");
        if (data.empty()) {
            const std::string home = envOr("HOME", "");
            if (home.empty()) return {};
            data = home + "/.local/share";
        }
        dir = data + "/obel/Documents";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // This test decides, not the error from create_directories: an existing folder passes, and a
    // plain file at that path gives an empty result.
    if (!std::filesystem::is_directory(dir, ec)) return {};
    return dir;
}

void setDocumentsDirectory(const std::string& path) {
    std::lock_guard<std::mutex> lock(gFoldersMutex);
    gDocumentsOverride = path;
}
}  // namespace platform
