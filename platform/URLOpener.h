// "Open this address": hands a web address to the system's browser. Only http and https addresses are
// ever opened; every other scheme ("itms-apps:", "file:", "javascript:" …) is refused with a log line,
// whatever the backend. Until a backend is installed addresses are refused; the application installs the
// browser backend (`installBrowserURLOpener`), which starts "xdg-open" with the address as its one argument
// through posix_spawnp (never a shell); tests install a recording backend or a recording spawner.
//
//   platform::setURLOpenerBackend([&](const std::string& url) { opened.push_back(url); return true; });
//   platform::openURL("https://example.com/");   // true: the backend took it
//   platform::openURL("itms-apps://x");          // false: refused before any backend sees it
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True for an address whose scheme is "http" or "https" (any letter case) followed by "://" and a host,
// with no control characters or blanks anywhere.
bool isOpenableURL(std::string_view url);

// Answers whether the address was handed on.
bool openURL(const std::string& url);

// The function that really opens an address (empty: none). It only ever sees openable addresses.
using URLOpenerBackend = std::function<bool(const std::string& url)>;
void setURLOpenerBackend(URLOpenerBackend backend);

// Starts a program found on PATH with the argument vector (argv[0] is the program), without a shell, and
// does not wait for it; answers whether it started. The child is reaped in the background.
using ProcessSpawner = std::function<bool(const std::vector<std::string>& argv)>;
bool spawnDetached(const std::vector<std::string>& argv);

// The browser backend: {"xdg-open", url} through the spawner (spawnDetached when empty).
URLOpenerBackend browserURLOpener(ProcessSpawner spawner = {});
// Installs the browser backend.
void installBrowserURLOpener();

// A spawner that records the argument vectors it is given and starts nothing (tests).
struct RecordingSpawner {
    std::vector<std::vector<std::string>> calls;
    bool result = true;
    ProcessSpawner spawner() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return result;
        };
    }
};

}  // namespace platform
