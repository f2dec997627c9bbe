#include "platform/URLOpener.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/SystemLog.h"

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

}  // namespace platform
