// A loopback stand-in of the game server and the maker's service, for tests and manual runs. It binds
// 127.0.0.1 on a free port and speaks what the clients speak:
// - "/ios/scoredb/api.php" and "/bulletin/api.php" (POST, enciphered): takes "u" from the query, derives
//   the request key MD5(prefix + u), checks "c" = upper hex HMAC-SHA1(key u, body) (strict mode answers
//   403 when it is wrong), deciphers and parses the body, records it, and answers the fixture of that
//   path and "m" (default {"m": m}) enciphered the same way. The cipher is computed here with OpenSSL
//   directly, never through the client library, so that one mistake made on both sides cannot hide.
// - "/ios/pushmessage/api.php" (GET): answers the property-list fixture.
// - "/ios/token/action/token.php" (POST): records headers and body, answers the fixture (empty 200).
// - "/<id>/picture": a small PNG, or a text body.
// - any other path: a route set by the test (status, body, Location), else 404.
// Knobs, queued per path (each request takes the next one): status, empty body, garbage body, a valid
// cipher of non-JSON, a delay, a connection closed in the middle of the body.
// The server answers at most `maxRequests` requests (503 after that), and a delay never outlasts `stop`.
//
//   standin::GameServerStandin server({"TESTPFX09", "TESTBULLETINPFX018"});
//   server.start();  server.base();   // "http://127.0.0.1:43121"
//   server.pushKnob("/ios/pushmessage/api.php", {.delayMs = 500});
//   server.requests("/ios/token/action/token.php");
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

using Bytes = std::vector<uint8_t>;

// The wire cipher of the game server, on OpenSSL.
Bytes md5(const Bytes& data);
// AES-128-ECB with PKCS#7 padding under the 16-byte key; none when deciphering fails.
std::optional<Bytes> aesEncipher(const Bytes& key, const Bytes& plain);
std::optional<Bytes> aesDecipher(const Bytes& key, const Bytes& sealed);
Bytes hmacSha1(const std::string& key, const Bytes& message);
std::string hex(const Bytes& data, bool upper);
Bytes bytesOf(const std::string& text);
// MD5(prefix + uuid).
Bytes requestKey(const std::string& prefix, const std::string& uuid);
// Upper-case hex of HMAC-SHA1 keyed with the UUID over the ciphertext.
std::string checkValue(const std::string& uuid, const Bytes& body);

struct Knob {
    int status = 200;
    enum class Body { Normal, Empty, Garbage, CipherOfNonJson } body = Body::Normal;
    int delayMs = 0;
    bool closeConnection = false;  // announce a longer body and drop the connection after a part
};

struct Route {
    Route(int status_ = 200, std::string body_ = {}, std::string contentType_ = "text/plain", std::string location_ = {})
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)), location(std::move(location_)) {}
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::string location;  // a Location header when not empty
};

struct Recorded {
    std::string method;
    std::string path;
    std::string target;  // path and query as sent
    std::map<std::string, std::string> query;
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool checkPassed = false;      // enciphered paths: "c" matched
    nlohmann::json json;           // enciphered paths: the deciphered request (null when none)
    bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

class GameServerStandin {
public:
    struct Config {
        std::string scorePrefix;
        std::string bulletinPrefix;
        bool strict = true;
        std::size_t maxRequests = 500;
    };
    explicit GameServerStandin(Config config);
    ~GameServerStandin();
    GameServerStandin(const GameServerStandin&) = delete;
    GameServerStandin& operator=(const GameServerStandin&) = delete;

    // Binds 127.0.0.1 on a free port and serves on a thread; false when it cannot bind.
    bool start();
    void stop();
    int port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // Fixtures.
    void setEncipheredAnswer(const std::string& path, int method, const nlohmann::json& answer);
    void setPushMessage(const std::string& plistBytes);
    void setTokenAnswer(const Route& route);
    void setPictureIsText(bool text);
    void setRoute(const std::string& path, const Route& route);
    void pushKnob(const std::string& path, const Knob& knob);

    std::vector<Recorded> requests() const;
    std::vector<Recorded> requests(const std::string& path) const;
    std::size_t hits(const std::string& path) const { return requests(path).size(); }

    // The PNG the picture host serves (a 2 × 2 picture).
    static const Bytes& picturePNG();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Config _config;
    int _port = 0;
};

}  // namespace standin
