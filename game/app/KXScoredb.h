// The client of the game server's score database: the player's level records stored and fetched, the
// friends' reach on the world map and their scores on one level. One client serves one request:
//
//   KXScoredb* db = obelCreate<KXScoredb>();
//   db->setDelegate(this);                // held weakly: a delegate freed before the answer is not called
//   db->asyncSendHttp(4, body);           // {"i": user id} → {"i": …, "m": 4, "p": 1, "a": 100}; returns at once
//   // later, on the main thread: this->didReciveScores(reply), reply the deciphered answer or nil
//
// The exchange, on a worker of platform/HTTP.h (which keeps the client alive until its main-queue block has
// run, so the caller may let go of it at once):
// - POST <OBEL_GAME_SERVER>/ios/scoredb/api.php?u=<device UUID>&c=<check>, with only Content-Length set
//   here (the HTTP layer adds its own defaults);
// - the body is the request's JSON enciphered with AES-128-ECB and PKCS#7 padding under the request key,
//   MD5(key prefix + device UUID), the key prefix coming from OBEL_SCOREDB_KEY_PREFIX;
// - the check is the upper-case hex HMAC-SHA1 of the body, keyed with the UUID text;
// - a status-200 answer is deciphered under the same key and handed to the delegate, nil when it does not
//   decipher (an empty body included); any other outcome (transport error, time-out, other status) is
//   dropped silently by the score requests (no retry); the delegate hears `didFailToReach`.
// No request is made without a device UUID (the keychain cannot be read), a server address or a key
// prefix. The delegate parses the JSON itself and checks "m" first. The key prefix and the UUID are
// never logged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/NSDictionary.h"
#include "support/NSObject.h"
#include "support/WeakDelegate.h"

class NSData;

class KXScoredbDelegate {
public:
    virtual ~KXScoredbDelegate() = default;
    // The deciphered answer (JSON bytes) of an HTTP 200 answer, or nil when it does not decipher; main
    // thread.
    virtual void didReciveScores(NSData* reply) { (void)reply; }
    // The exchange failed (transport error, time-out, a status other than 200); main thread. Score
    // requests ignore it; the bulletin exchange ends its loader.
    virtual void didFailToReach() {}
};

class KXScoredb : public NSObject {
public:
    static constexpr const char* kPath = "/ios/scoredb/api.php";
    // The bulletin service: the same enciphered form under its own key prefix (OBEL_BULLETIN_KEY_PREFIX).
    static constexpr const char* kBulletinPath = "/bulletin/api.php";

    bool init() override { return true; }

    // The delegate, or nullptr once it has been freed. It is held weakly, so it must be an object of the
    // object model (every delegate of the game is); another kind of delegate is refused with a log line.
    KXScoredbDelegate* delegate() const;
    void setDelegate(KXScoredbDelegate* delegate);

    // The request's body: "m" = type, "p" = 1 and "a" = 100, then every entry of `data` (nil: none), which
    // replaces a fixed value of the same key.
    static NSMutableDictionary* requestBody(int32_t type, const NSDictionary* data);
    // Builds the request (kept as `lastRequest`) and starts the exchange on a worker; returns at once.
    // Nothing is sent when the device UUID, the server address or the key prefix is missing, or when the
    // workers are shut down.
    void asyncSendHttp(int32_t type, const NSDictionary* data);
    NSDictionary* lastRequest() const { return _lastRequest.get(); }
    // The bulletin service's exchange: `body` is sent as it is (no fixed values added) to kBulletinPath,
    // keyed with the bulletin key prefix. False when nothing was sent (no UUID, address or key prefix, or
    // the workers are shut down): then the delegate hears nothing.
    bool asyncSendBulletin(const NSDictionary* body);

    // What one exchange needs, fixed on the main thread when it starts.
    struct Exchange {
        std::string address;            // the score database's address, without the query
        std::string uuid;               // the device UUID
        std::vector<uint8_t> key;       // the request key, 16 bytes
        std::vector<uint8_t> request;   // the request's JSON
    };
    // The exchange itself, on the worker: enciphers, sends, and queues the answer's main-thread half. The
    // worker's reference to the client is handed over to the queued block.
    void requestHttp(const Exchange& exchange);
    // Main thread: deciphers a status-200 answer and calls the delegate when it is still there.
    void reportFinishVerify(NSData* answer);
    // Main thread: the exchange failed; the delegate, when still there, hears `didFailToReach`.
    void reportFailToVerify(NSData* request);

    // The wire's pieces (pure; also what a test or a server stand-in recomputes).
    // MD5 of the prefix's bytes followed by the UUID's.
    static std::vector<uint8_t> requestKey(std::string_view prefix, std::string_view uuid);
    // The upper-case hex HMAC-SHA1 of the enciphered body, keyed with the UUID text.
    static std::string checkValue(const std::vector<uint8_t>& body, std::string_view uuid);
    // address?u=UUID&c=CHECK.
    static std::string requestURL(std::string_view address, std::string_view uuid, std::string_view check);
    // The score database's address on the game server's base address ("" when there is none).
    static std::string addressOn(std::string_view serverBase, std::string_view path = kPath);

private:
    // Builds the exchange of `_lastRequest` for a path and key prefix and starts it; false when nothing
    // was sent.
    bool startExchange(std::string_view path, const std::string& prefix, const char* prefixSetting);
    // Deciphers the answer under the exchange's key and calls the delegate when it is still there.
    void deliver(NSData* answer, const std::vector<uint8_t>& key);

    // Always an object (see setDelegate).
    WeakDelegate<KXScoredbDelegate> _delegate;
    Ref<NSMutableDictionary> _lastRequest;
    // The request key of the latest exchange, for deciphering its answer.
    std::vector<uint8_t> _key;
};
