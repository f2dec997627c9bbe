/*
 * Runs an HTTP server on the loopback interface that answers a client from canned data, and holds
 * the digest and cipher helpers its signed, enciphered exchange needs. A caller stores answers
 * through the setters, calls `start`, sends requests and reads back what arrived with `requests`;
 * `stop` or the destructor ends the server thread. One handler takes both GET and POST: it copies
 * the request, takes the next queued knob for the path, builds the normal answer, records the
 * request, then lets the knob delay, replace or cut that answer. The caller and the handler share
 * state through the mutex in `Impl`.
 */
#include "GameServerStandin.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>

namespace standin {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Gives 16 bytes, exactly the key length AES-128 takes, so `requestKey` can hand its result
// straight to `aes`. The buffer starts at the largest digest size and is cut to the length OpenSSL
// reports.
Bytes md5(const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &n, EVP_md5(), nullptr);
    out.resize(n);
    return out;
}

namespace {

// AES-128 in ECB mode, which takes no initialisation vector, with OpenSSL's default block padding.
// Only the first 16 bytes of a longer key count; a shorter key gives nullopt. Deciphering also
// gives nullopt when the length is no multiple of 16 or the padding does not fit.
std::optional<Bytes> aes(const Bytes& key, const Bytes& in, bool encipher) {
    if (key.size() < 16) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return std::nullopt;
    // Padding adds 1 to 16 bytes when enciphering: 20 bytes become 32, and 16 also become 32. The
    // extra 32 bytes leave room for that; the resize below cuts the buffer to what both calls
    // wrote.
    Bytes out(in.size() + 32);
    int n1 = 0, n2 = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encipher ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, out.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}

std::string lower(std::string s) {
    // `tolower` is undefined for negative values, so a byte above 127 has to pass through unsigned
    // char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<Bytes> aesEncipher(const Bytes& key, const Bytes& plain) { return aes(key, plain, true); }
std::optional<Bytes> aesDecipher(const Bytes& key, const Bytes& sealed) { return aes(key, sealed, false); }

Bytes hmacSha1(const std::string& key, const Bytes& message) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(), &n);
    out.resize(n);
    return out;
}

// Two digits a byte, high half first: 0xAF gives "AF", or "af" when `upper` is false.
std::string hex(const Bytes& data, bool upper) {
    static const char* lo = "0123456789abcdef";
    static const char* up = "0123456789ABCDEF";
    const char* digits = upper ? up : lo;
    std::string s;
    for (uint8_t b : data) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The uuid travels in the request's query, so both ends can derive the same key from it and the
// shared prefix. The two are joined with no separator.
Bytes requestKey(const std::string& prefix, const std::string& uuid) { return md5(bytesOf(prefix + uuid)); }

// The uuid is the HMAC key and the body is taken as sent, still enciphered. The 20-byte result
// becomes 40 upper-case digits, and the handler's comparison is case-sensitive.
std::string checkValue(const std::string& uuid, const Bytes& body) { return hex(hmacSha1(uuid, body), true); }

const Bytes& GameServerStandin::picturePNG() {
    static const Bytes png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
        0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0xff, 0x19, 0x60, 0x0c, 0x00, 0x43, 0xce, 0x07,
        0xf9, 0x58, 0xed, 0x66, 0xa0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return png;
}

// `mutex` guards every field here that the caller's thread and the handler both touch, from
// `stopping` down. It is not recursive: `takeKnob` and `sleepFor` lock it themselves, so call them
// without holding it.
struct GameServerStandin::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopCv;
    bool stopping = false;
    std::vector<Recorded> recorded;
    // Keyed by request path and the integer "m" of the deciphered JSON.
    std::map<std::pair<std::string, int>, nlohmann::json> enciphered;
    std::string pushMessage;
    Route tokenAnswer;
    bool pictureIsText = false;
    std::map<std::string, Route> routes;
    std::map<std::string, std::deque<Knob>> knobs;
    std::size_t served = 0;

    // Each queued knob serves one request, oldest first. With none queued for the path, a default
    // `Knob` comes back.
    Knob takeKnob(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = knobs.find(path);
        if (it == knobs.end() || it->second.empty()) return Knob{};
        Knob k = it->second.front();
        it->second.pop_front();
        return k;
    }
    // Sleeps up to `ms`, or less when the server stops.
    void sleepFor(int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait releases the mutex, so other requests go on during a delay. The predicate
        // covers spurious wake-ups and a stop that came before the wait began.
        stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
};

GameServerStandin::GameServerStandin(Config config) : _impl(std::make_unique<Impl>()), _config(std::move(config)) {}

GameServerStandin::~GameServerStandin() { stop(); }

void GameServerStandin::setEncipheredAnswer(const std::string& path, int method, const nlohmann::json& answer) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->enciphered[{path, method}] = answer;
}
void GameServerStandin::setPushMessage(const std::string& plistBytes) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->pushMessage = plistBytes;
}
void GameServerStandin::setTokenAnswer(const Route& route) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->tokenAnswer = route;
}
void GameServerStandin::setPictureIsText(bool text) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->pictureIsText = text;
}
void GameServerStandin::setRoute(const std::string& path, const Route& route) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->routes[path] = route;
}
// Knobs queue up, where the setters above replace: two pushes for one path shape its next two
// requests in turn.
void GameServerStandin::pushKnob(const std::string& path, const Knob& knob) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->knobs[path].push_back(knob);
}

// Answers a copy made under the lock, so the caller can walk it while the handler goes on
// recording.
std::vector<Recorded> GameServerStandin::requests() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->recorded;
}

std::vector<Recorded> GameServerStandin::requests(const std::string& path) const {
    std::vector<Recorded> out;
    for (auto& r : requests())
        if (r.path == path) out.push_back(r);
    return out;
}

bool GameServerStandin::start() {
    // A client that drops its connection must not end the process that hosts the stand-in.
    std::signal(SIGPIPE, SIG_IGN);
    Impl& im = *_impl;
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Impl& im = *_impl;
        Recorded rec;
        rec.method = req.method;
        rec.path = req.path;
        rec.target = req.target;
        for (const auto& [k, v] : req.params) rec.query.emplace(k, v);
        // Header names ignore case in HTTP; storing them in lower case gives lookups one spelling.
        for (const auto& [k, v] : req.headers) rec.headers.emplace(lower(k), v);
        rec.body = req.body;
        {
            std::lock_guard<std::mutex> lock(im.mutex);
            // With `maxRequests` 3 the fourth request gets 503. It returns before a knob is taken
            // or the request is recorded, so it shows up in neither.
            if (++im.served > _config.maxRequests) {
                res.status = 503;
                return;
            }
        }
        const Knob knob = im.takeKnob(req.path);
        std::string answer;
        std::string contentType = "text/plain";
        int status = knob.status;

        const bool scoreDb = req.path == "/ios/scoredb/api.php";
        const bool bulletin = req.path == "/bulletin/api.php";
        Bytes key;
        if (scoreDb || bulletin) {
            const std::string uuid = req.get_param_value("u");
            key = requestKey(scoreDb ? _config.scorePrefix : _config.bulletinPrefix, uuid);
            const Bytes body = bytesOf(req.body);
            // Checked over the raw body before deciphering, so the outcome is recorded even for a
            // body that does not decipher.
            rec.checkPassed = req.get_param_value("c") == checkValue(uuid, body);
            int m = 0;
            if (auto plain = aesDecipher(key, body)) {
                // The last argument turns parse exceptions off; bad JSON comes back as a discarded
                // value, recorded as null. `m` then stays 0, and the lookup below uses 0.
                rec.json = nlohmann::json::parse(plain->begin(), plain->end(), nullptr, false);
                if (rec.json.is_discarded()) rec.json = nullptr;
                else if (rec.json.is_object() && rec.json.contains("m") && rec.json["m"].is_number_integer())
                    m = rec.json["m"].get<int>();
            }
            if (_config.strict && !rec.checkPassed) {
                status = 403;
            } else {
                // Without a stored answer the reply just echoes the method: a request with "m" 7
                // gets {"m":7}.
                nlohmann::json reply = {{"m", m}};
                {
                    std::lock_guard<std::mutex> lock(im.mutex);
                    auto it = im.enciphered.find({req.path, m});
                    if (it != im.enciphered.end()) reply = it->second;
                }
                // The non-JSON text is still enciphered with the right key, so the client
                // deciphers it successfully and fails only at parsing.
                const std::string text = knob.body == Knob::Body::CipherOfNonJson ? "not json {" : reply.dump();
                auto sealed = aesEncipher(key, bytesOf(text));
                answer.assign(sealed->begin(), sealed->end());
                contentType = "application/octet-stream";
            }
        } else if (req.path == "/ios/pushmessage/api.php") {
            std::lock_guard<std::mutex> lock(im.mutex);
            answer = im.pushMessage;
            contentType = "application/x-plist";
        } else if (req.path == "/ios/token/action/token.php") {
            std::lock_guard<std::mutex> lock(im.mutex);
            // A knob status other than 200 wins over the stored one; 200 leaves the stored status
            // in force. Routes below follow the same rule.
            if (knob.status == 200) status = im.tokenAnswer.status;
            answer = im.tokenAnswer.body;
        } else if (req.path.size() > 9 && req.path.compare(req.path.size() - 8, 8, "/picture") == 0) {
            std::lock_guard<std::mutex> lock(im.mutex);
            if (im.pictureIsText) {
                answer = "this is no picture";
            } else {
                answer.assign(picturePNG().begin(), picturePNG().end());
                contentType = "image/png";
            }
        } else {
            std::lock_guard<std::mutex> lock(im.mutex);
            auto it = im.routes.find(req.path);
            if (it == im.routes.end()) {
                status = 404;
                answer = "not found";
            } else {
                if (knob.status == 200) status = it->second.status;
                answer = it->second.body;
                contentType = it->second.contentType;
                if (!it->second.location.empty()) res.set_header("Location", it->second.location);
            }
        }
        {
            std::lock_guard<std::mutex> lock(im.mutex);
            // Recorded before the delay, so a caller can see a request whose answer is still held
            // back. The lock's scope must close first, because `sleepFor` takes the same mutex.
            im.recorded.push_back(rec);
        }
        if (knob.delayMs > 0) im.sleepFor(knob.delayMs);
        if (knob.body == Knob::Body::Empty) answer.clear();
        // These replacements come after enciphering, so on the enciphered paths the client
        // receives bytes that were never sealed. The content type stays that of the normal answer.
        if (knob.body == Knob::Body::Garbage) answer = "\x01\x02 garbage \xff\xfe not what was asked";
        res.status = status;
        if (knob.closeConnection) {
            // Announce twice the body and stop after half of it: the client sees a cut transfer.
            auto part = std::make_shared<std::string>(answer.empty() ? std::string(64, 'x') : answer);
            // A ten-byte answer is announced as 20 bytes; six are sent, then returning false
            // aborts the transfer. The provider runs after this handler has returned, hence the
            // shared ownership of `part`.
            res.set_content_provider(part->size() * 2, contentType,
                                     [part](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         sink.write(part->data(), part->size() / 2 + 1);
                                         return false;
                                     });
            return;
        }
        // HTTP allows no body with 204 or 304.
        if (status == 204 || status == 304) return;
        res.set_content(answer, contentType.c_str());
    };
    im.server.Get(".*", handle);
    // A POST without Content-Length carries no body (RFC 9112 6.3); read the body only when one is framed.
    im.server.Post(".*", [handle](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
        // The request is const and arrives without its body here, so a copy collects it for the
        // shared handler. Returning false stops the reading once more than 4 MiB has been
        // gathered.
        httplib::Request withBody = req;
        if (req.has_header("Content-Length") || req.get_header_value("Transfer-Encoding") == "chunked") {
            reader([&](const char* data, size_t n) {
                withBody.body.append(data, n);
                return withBody.body.size() <= (4u << 20);
            });
        }
        handle(withBody, res);
    });
    // One request per connection: the client has to connect anew for the next.
    im.server.set_keep_alive_max_count(1);
    im.server.set_read_timeout(5, 0);
    im.server.set_write_timeout(5, 0);
    im.server.set_payload_max_length(4u << 20);
    // The system picks a free port. Binding before the thread starts means `_port` is known when
    // `start` returns.
    _port = im.server.bind_to_any_port("127.0.0.1");
    if (_port <= 0) return false;
    im.thread = std::thread([&im] { im.server.listen_after_bind(); });
    // The server only accepts `stop` once it runs: wait for that (bounded).
    for (int i = 0; i < 2000 && !im.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return im.server.is_running();
}

void GameServerStandin::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit `stop`, and covers
    // a server that never started.
    if (!_impl->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        // Set under the mutex so that a handler between testing the flag and going to sleep cannot
        // miss the notification. Delayed handlers must be woken before the join, which would
        // otherwise wait out their delays.
        _impl->stopping = true;
    }
    _impl->stopCv.notify_all();
    _impl->server.stop();
    _impl->thread.join();
}

}  // namespace standin
