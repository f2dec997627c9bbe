// HTTP for the online services: synchronous requests on libcurl with the safety rules every caller gets,
// and the worker threads that run them off the main thread.
//
//   platform::HttpRequest rq{"https://game.example.com/ios/scoredb/api.php?u=…", "POST"};
//   rq.body = bytes;
//   platform::HttpResponse r = platform::httpPerform(rq);   // r.ok(): no transport error and status 200
//   platform::startWorker([] { ... });                      // detached, counted
//   platform::shutdownWorkers(std::chrono::seconds(2));     // at exit: bounded wait, never a join
//
// Rules of every request:
// - only "http" and "https" addresses; plain "http" only to a loopback host (127.0.0.0/8, ::1,
//   "localhost") unless the settings allow it, so a test can never reach the outside by mistake;
// - a connect time-out and a total time-out (15 s and 60 s by default);
// - at most a few redirects (3 by default), each target checked by the same rules;
// - a cap on the response body (1 MiB by default): a longer answer ends with no data;
// - certificate and host-name checks on.
// The base addresses of the game server and of the maker's service have no default: with no address set
// the feature that needs it is off and makes no request.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct HttpSettings {
    // "https://host[:port]" of the game server (score database, bulletins, pushed messages), and of the
    // maker's service (push token). Empty: not configured.
    std::string gameServerBase;
    std::string makerServiceBase;
    // "https://host[:port]" of the social network's picture host (friends' pictures). Empty: not configured.
    std::string graphHostBase;
    // The key prefixes of the game server's enciphered exchanges (deployment values, never in the tree).
    std::string scoreKeyPrefix;
    std::string bulletinKeyPrefix;
    // Plain http to hosts other than loopback.
    bool allowPlainHttp = false;
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    std::size_t maxResponseBytes = 1u << 20;
    int maxRedirects = 3;
};

// The settings start from the environment (OBEL_GAME_SERVER, OBEL_MAKER_SERVICE, OBEL_GRAPH_HOST,
// OBEL_SCOREDB_KEY_PREFIX, OBEL_BULLETIN_KEY_PREFIX, OBEL_ALLOW_PLAIN_HTTP=1) and the defaults above.
HttpSettings httpSettings();
void setHttpSettings(const HttpSettings& settings);
// Back to the start values (tests).
void resetHttpSettings();

// Sets settings for a scope and restores the previous ones.
class ScopedHttpSettings {
public:
    explicit ScopedHttpSettings(const HttpSettings& settings) : _saved(httpSettings()) { setHttpSettings(settings); }
    ~ScopedHttpSettings() { setHttpSettings(_saved); }
    ScopedHttpSettings(const ScopedHttpSettings&) = delete;
    ScopedHttpSettings& operator=(const ScopedHttpSettings&) = delete;

private:
    HttpSettings _saved;
};

// True when a request may go to the address under the settings: http or https (any case), a host, no
// blanks or control characters, and for http a loopback host unless plain http is allowed.
bool isAllowedURL(std::string_view url, const HttpSettings& settings);
// The address's host (without port or brackets), lower case; empty when there is none.
std::string hostOfURL(std::string_view url);
// The address of `path` (from its '/') on a service whose base address a setting names: every trailing '/' of
// the base is cut, so "https://h", "https://h/" and "https://h//" name the same place; "" when the base is
// empty or only slashes (no service).
std::string addressUnder(std::string_view base, std::string_view path);

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    // In order; a later field of the same name (any case) is sent as well, so callers keep them unique.
    std::vector<std::pair<std::string, std::string>> headers;
    // None: no body and no Content-Length.
    std::optional<std::vector<uint8_t>> body;
};

struct HttpResponse {
    // "" when the exchange completed; otherwise what failed ("refused", "timeout", "too large" …).
    std::string error;
    long status = 0;
    std::vector<uint8_t> body;
    bool ok() const { return error.empty() && status == 200; }
};

// Sends the request on the calling thread under the current settings.
HttpResponse httpPerform(const HttpRequest& request);

// Runs the task on a new detached thread that is counted until it ends. Refused (false, nothing runs)
// once shutdown has begun.
bool startWorker(std::function<void()> task);
std::size_t runningWorkers();
// Blocks until no worker runs or the bound has passed; answers whether all ended.
bool waitForWorkers(std::chrono::milliseconds bound);
// Refuses new workers, cuts running transfers short and waits for the workers within the bound. A
// worker that waits for the main thread is never joined: past the bound it is left behind.
bool shutdownWorkers(std::chrono::milliseconds bound);
// Accepts workers again after a shutdown (tests).
void resumeWorkers();
// With `serial`, workers started from now on run one at a time in the order they were started (each
// waits for the one before it to end), so requests reach a server in the order they were made: the play
// harness's runs against its server stand-in are the same in every run. Off by default.
void setSerialWorkers(bool serial);

}  // namespace platform
