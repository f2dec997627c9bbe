/*
 * Checks an address, then hands it to a replaceable backend; the browser backend starts xdg-open
 * as a child process. Until a backend is installed, openURL answers false. Its result is the
 * backend's own: with spawnDetached, true means the spawn succeeded, not that a page opened. One
 * mutex guards the backend slot.
 */
#include "platform/URLOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/SystemLog.h"
#include "platform/Threads.h"

namespace platform {

namespace {
std::mutex& backendMutex() {
    static std::mutex m;
    return m;
}
URLOpenerBackend& backend() {
    static URLOpenerBackend b;
    return b;
}

// The prefix must be given in lower case, since only the characters of s are lowered before
// comparing.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool isOpenableURL(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    std::size_t rest;
    if (startsWithNoCase(url, "https://")) rest = 8;
    else if (startsWithNoCase(url, "http://")) rest = 7;
    else return false;
    return url.size() > rest && url[rest] != '/';
}

bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        // Only the scheme is logged: the rest of an address may carry personal data.
        std::size_t colon = url.find(':');
        std::string scheme = colon == std::string::npos ? std::string("(none)") : url.substr(0, std::min<std::size_t>(colon, 32));
        for (char& c : scheme)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = '?';
        systemLog("openURL: refused an address with the scheme \"" + scheme + "\"");
        return false;
    }
    URLOpenerBackend b;
    {
        // The backend is copied under the lock and called after its release, so a slow one blocks
        // nobody and it may itself call setURLOpenerBackend without deadlock.
        std::lock_guard<std::mutex> lock(backendMutex());
        b = backend();
    }
    if (!b) {
        systemLog("openURL: no browser available");
        return false;
    }
    return b(url);
}

void setURLOpenerBackend(URLOpenerBackend b) {
    std::lock_guard<std::mutex> lock(backendMutex());
    backend() = std::move(b);
}

extern "C" char** environ;

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        // The child receives C strings, so an embedded null would silently cut the argument short.
        if (a.find('\0') != std::string::npos) return false;
        // These pointers borrow the strings of argv, which must stay unchanged until the spawn
        // call returns.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // The child reads nothing of ours: its input is /dev/null.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // Looks the program up in PATH and returns the error number itself, so rc is tested rather
    // than errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        systemLog("openURL: could not start " + argv[0]);
        return false;
    }
    // Reaped in the background, so no finished child is left behind.
    startThread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

URLOpenerBackend browserURLOpener(ProcessSpawner spawner) {
    if (!spawner) spawner = spawnDetached;
    // The address travels as one argument of its own; with spawnDetached no shell parses it, so
    // "&" or quotes need no escaping.
    return [spawner](const std::string& url) { return spawner({"xdg-open", url}); };
}

void installBrowserURLOpener() { setURLOpenerBackend(browserURLOpener()); }

}  // namespace platform
