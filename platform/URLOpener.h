// "Open this address": hands a web address to the system's browser. Only http and https addresses are
// ever opened; every other scheme ("itms-apps:", "file:", "javascript:" …) is refused, whatever the
// backend. The backend that starts a browser belongs to the overlay layer; until one is installed (and in
// headless runs) addresses are refused, and tests install a recording backend.
//
//   platform::setURLOpenerBackend([&](const std::string& url) { opened.push_back(url); return true; });
//   platform::openURL("https://example.com/");   // true: the backend took it
//   platform::openURL("itms-apps://x");          // false: refused before any backend sees it
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// True for an address whose scheme is "http" or "https" (any letter case) followed by "://" and a host,
// with no control characters or blanks anywhere.
bool isOpenableURL(std::string_view url);

// Answers whether the address was handed on.
bool openURL(const std::string& url);

// The function that really opens an address (empty: none). It only ever sees openable addresses.
using URLOpenerBackend = std::function<bool(const std::string& url)>;
void setURLOpenerBackend(URLOpenerBackend backend);

}  // namespace platform
