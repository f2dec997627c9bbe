// Synchronous HTTP requests built from a base address, a query text and header fields; the body comes
// back only for status 200. Blocks the calling thread: run it off the main thread.
//
//   NSData* d = KXHTTPUtility::sendGetRequestWithUrl("https://host/api.php", "a=1", nullptr);
//   KXHTTPHeaders h = {{"token", "…"}};
//   NSData* r = KXHTTPUtility::sendFormRequestWithUrl("https://host/f.php", std::nullopt, &h, "x=1&y=2");
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NSData;
class NSMutableURLRequest;

// Header fields in the order they are set.
using KXHTTPHeaders = std::vector<std::pair<std::string, std::string>>;

class KXHTTPUtility {
public:
    // The base address, then "?" and the query exactly as given when there is one (an empty query still
    // adds the "?"), with the header fields set in order. Autoreleased.
    static NSMutableURLRequest* requestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                               const KXHTTPHeaders* headers);
    // The body when the exchange completed with status 200; otherwise nil (the failure is logged).
    static NSData* sendRequest(NSMutableURLRequest* request);
    static NSData* sendGetRequestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                         const KXHTTPHeaders* headers);
    static NSData* sendFormRequestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                          const KXHTTPHeaders* headers, std::string_view form);
    // A form POST: Content-Type "application/x-www-form-urlencoded" replaces the caller's; with bytes,
    // Content-Length and the body; without, neither.
    static NSData* sendFormRequestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                          const KXHTTPHeaders* headers, const NSData* formData);
};
