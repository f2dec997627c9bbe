/*
 * Performs blocking HTTP requests through libcurl and runs tasks on counted, detached threads.
 * httpPerform copies the process-wide settings, then makes one transfer per hop, following
 * redirects itself so that each address passes isAllowedURL before it is fetched. onWrite collects
 * the body up to a limit. startWorker counts a task before its thread exists, and the count drops
 * once the task has ended. Both halves share g_shuttingDown: after shutdownWorkers sets it, new
 * workers and requests are refused and running transfers are aborted, until resumeWorkers clears
 * it.
 */
#include "platform/HTTP.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/CurlCalls.h"
#include "platform/Threads.h"

namespace platform {

namespace {

// Guards the object settingsStore returns; hold it for as long as that reference is used.
std::mutex g_settingsMutex;

HttpSettings startSettings() {
    HttpSettings s;
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        // An unset variable reads as an empty string, since a std::string must not be built from a
        // null pointer.
        return std::string(v ? v : "");
    };
    s.gameServerBase = env("OBEL_GAME_SERVER");
    s.makerServiceBase = env("OBEL_MAKER_SERVICE");
    s.graphHostBase = env("OBEL_GRAPH_HOST");
    s.scoreKeyPrefix = env("OBEL_SCOREDB_KEY_PREFIX");
    s.bulletinKeyPrefix = env("OBEL_BULLETIN_KEY_PREFIX");
    s.allowPlainHttp = env("OBEL_ALLOW_PLAIN_HTTP") == "1";
    return s;
}

HttpSettings& settingsStore() {
    // Built on the first call, so the environment is read then and not at program start.
    static HttpSettings s = startSettings();
    return s;
}

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The scheme in lower case and the rest after "://"; false when there is no such form.
bool splitScheme(std::string_view url, std::string& scheme, std::string_view& rest) {
    const std::size_t p = url.find("://");
    if (p == std::string_view::npos || p == 0) return false;
    scheme = lowerASCII(url.substr(0, p));
    rest = url.substr(p + 3);
    return true;
}

// Takes the host as hostOfURL returns it, in lower case and without brackets. IPv6 loopback is
// matched only in its short spelling.
bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}

// Workers and shutdown.
std::mutex g_workerMutex;
std::condition_variable g_workerCv;
std::size_t g_workers = 0;
// Atomic because onProgress and httpPerform read it without g_workerMutex.
std::atomic<bool> g_shuttingDown{false};
// One-at-a-time workers: the ticket the next worker to run holds, and the next ticket to hand out.
bool g_serialWorkers = false;
std::uint64_t g_workerTurn = 0, g_workerTickets = 0;

struct Transfer {
    std::vector<uint8_t>* body;
    std::size_t cap;
    bool tooLarge = false;
};

// libcurl takes a return value other than the byte count as a failure. With a cap of 10 and 8
// bytes held, a chunk of 2 still fits, while a chunk of 3 is refused whole.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body->size() + n > t->cap) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body->insert(t->body->end(), data, data + n);
    return n;
}

// A non-zero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return g_shuttingDown.load() ? 1 : 0;
}

}  // namespace

// Returns a copy, so a caller keeps one consistent set while another thread changes the settings.
HttpSettings httpSettings() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return settingsStore();
}

void setHttpSettings(const HttpSettings& settings) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    settingsStore() = settings;
}

// Reads the environment afresh. The argument is built before setHttpSettings takes the lock.
void resetHttpSettings() { setHttpSettings(startSettings()); }

// Drops the base's trailing slashes and adds none, so the path must bring its own: "host//" and
// "/x" give "host/x". An empty base, or one of slashes alone, gives an empty address.
std::string addressUnder(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    if (base.empty()) return {};
    std::string out(base);
    out.append(path);
    return out;
}

// Cuts the authority out first, then the user part, then the port. In that order "u:p@Host:80/x"
// gives "host"; looking for the colon first would give "u". A bracketed IPv6 host loses its
// brackets, and an address without a scheme gives an empty string.
std::string hostOfURL(std::string_view url) {
    std::string scheme;
    std::string_view rest;
    if (!splitScheme(url, scheme, rest)) return {};
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return {};
        return lowerASCII(authority.substr(1, close - 1));
    }
    return lowerASCII(authority.substr(0, authority.find(':')));
}

bool isAllowedURL(std::string_view url, const HttpSettings& settings) {
    // Refuses spaces and control characters. The bytes are read as unsigned so that those from
    // 0x80 up do not compare as negative and get refused too.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    std::string scheme;
    std::string_view rest;
    if (!splitScheme(url, scheme, rest)) return false;
    if (scheme != "http" && scheme != "https") return false;
    const std::string host = hostOfURL(url);
    if (host.empty()) return false;
    if (scheme == "http" && !settings.allowPlainHttp && !isLoopbackHost(host)) return false;
    return true;
}

HttpResponse httpPerform(const HttpRequest& request) {
    HttpResponse response;
    const HttpSettings settings = httpSettings();
    if (g_shuttingDown.load()) {
        response.error = "shutting down";
        return response;
    }
    if (std::string why; !libcurl::load(&why)) {
        response.error = why;
        return response;
    }
    // One deadline covers all hops: if the first uses 700 ms of 1000, the next gets at most 300.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.totalTimeoutMs);

    std::string url = request.url;
    std::string method = request.method;
    std::optional<std::vector<uint8_t>> body = request.body;
    for (int hop = 0;; ++hop) {
        if (!isAllowedURL(url, settings)) {
            response.error = "refused address";
            return response;
        }
        const long remaining = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // Zero must not reach CURLOPT_TIMEOUT_MS, where it means no time limit.
        if (remaining <= 0) {
            response.error = "timeout";
            return response;
        }
        CURL* curl = libcurl::curl_easy_init();
        if (!curl) {
            response.error = "no handle";
            return response;
        }
        response.body.clear();
        Transfer transfer{&response.body, settings.maxResponseBytes};
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers) {
            // After a redirect has dropped the body, the caller's length would announce bytes that
            // are never sent.
            if (!body && lowerASCII(name) == "content-length") continue;
            headers = libcurl::curl_slist_append(headers, (name + ": " + value).c_str());
        }
        // No "Expect: 100-continue" round trip, and no default Content-Type that the caller did not set.
        headers = libcurl::curl_slist_append(headers, "Expect:");
        libcurl::curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        libcurl::curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are left to this loop, which checks the next address and picks its method.
        libcurl::curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for timeouts, which does not suit a process with
        // several threads.
        libcurl::curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        libcurl::curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        libcurl::curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        libcurl::curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(settings.connectTimeoutMs, remaining));
        libcurl::curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remaining);
        // Stops early when the server announces a larger size; onWrite enforces the same limit
        // when no size is given.
        libcurl::curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxResponseBytes));
        libcurl::curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
        libcurl::curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        // Without this libcurl does not call onProgress.
        libcurl::curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        libcurl::curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        // A loopback address goes straight to the loopback host, never through a proxy of the environment.
        if (isLoopbackHost(hostOfURL(url))) libcurl::curl_easy_setopt(curl, CURLOPT_PROXY, "");
        if (method == "GET") {
            libcurl::curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        } else if (method == "POST" && body) {
            libcurl::curl_easy_setopt(curl, CURLOPT_POST, 1L);
            libcurl::curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            // libcurl does not copy these bytes, so body must stay unchanged until the transfer
            // ends. An empty vector may have a null data(), which would make libcurl ask a read
            // callback for the data instead.
            libcurl::curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->empty() ? "" : reinterpret_cast<const char*>(body->data()));
        } else {
            // A method with no body (a POST without bytes): no body, no Content-Length.
            libcurl::curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        libcurl::curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

        const CURLcode rc = libcurl::curl_easy_perform(curl);
        long status = 0;
        libcurl::curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        const char* location = nullptr;
        libcurl::curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        // Copied now because the string belongs to the handle and goes with it.
        const std::string next = location ? location : "";
        libcurl::curl_easy_cleanup(curl);
        libcurl::curl_slist_free_all(headers);

        if (rc != CURLE_OK) {
            response.body.clear();
            // tooLarge is tested first because a refusal by onWrite reaches here as a plain write
            // error.
            if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) response.error = "too large";
            else if (rc == CURLE_OPERATION_TIMEDOUT) response.error = "timeout";
            else if (rc == CURLE_ABORTED_BY_CALLBACK) response.error = "shutting down";
            else response.error = libcurl::curl_easy_strerror(rc);
            return response;
        }
        response.status = status;
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        // With maxRedirects at 2, hops 0 and 1 may lead on and hop 2 returns its redirect response
        // as the result.
        if (!redirect || next.empty() || hop >= settings.maxRedirects) return response;
        url = next;
        // 303 turns any method into GET, 301 and 302 only a POST; 307 and 308 repeat the method
        // and body.
        if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
            method = "GET";
            body.reset();
        }
    }
}

// Returns false if the task will not run, either because of shutdown or because no thread could be
// started.
bool startWorker(std::function<void()> task) {
    std::optional<std::uint64_t> ticket;
    {
        std::lock_guard<std::mutex> lock(g_workerMutex);
        if (g_shuttingDown.load()) return false;
        // Counted under the lock that guards the shutdown check, so shutdownWorkers either waits
        // for this worker or keeps it from starting.
        ++g_workers;
        if (g_serialWorkers) ticket = g_workerTickets++;
    }
    // Ends a worker's turn (if it had one) and its count.
    auto finish = [](std::optional<std::uint64_t> turn) {
        std::lock_guard<std::mutex> lock(g_workerMutex);
        if (turn) ++g_workerTurn;
        --g_workers;
        // Wakes everyone, since workers waiting for their turn and waitForWorkers share this
        // condition variable.
        g_workerCv.notify_all();
    };
    try {
        startThread([task = std::move(task), ticket, finish]() mutable {
            // A worker without a ticket starts at once, even beside ticketed ones.
            if (ticket) {
                std::unique_lock<std::mutex> lock(g_workerMutex);
                g_workerCv.wait(lock, [&] { return g_workerTurn == *ticket; });
            }
            // The task and what it holds are gone before the worker counts as ended.
            {
                auto run = std::move(task);
                run();
            }
            finish(ticket);
        }).detach();
    } catch (...) {
        // Takes the count back, or waitForWorkers would wait for a worker that never existed.
        finish(ticket);
        return false;
    }
    return true;
}

void setSerialWorkers(bool serial) {
    // Every ticket handed out advances the turn once when its worker ends, so the turn always catches up.
    std::lock_guard<std::mutex> lock(g_workerMutex);
    g_serialWorkers = serial;
}

std::size_t runningWorkers() {
    std::lock_guard<std::mutex> lock(g_workerMutex);
    return g_workers;
}

// Returns false if workers remain when the bound runs out. A worker calling this would count
// itself and use up the whole bound.
bool waitForWorkers(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(g_workerMutex);
    return g_workerCv.wait_for(lock, bound, [] { return g_workers == 0; });
}

// Workers already counted are not stopped, only their transfers; the flag stays set even when this
// returns false.
bool shutdownWorkers(std::chrono::milliseconds bound) {
    {
        std::lock_guard<std::mutex> lock(g_workerMutex);
        g_shuttingDown = true;
    }
    return waitForWorkers(bound);
}

void resumeWorkers() { g_shuttingDown = false; }

}  // namespace platform
